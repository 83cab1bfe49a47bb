// widgetsheet <out.png>: the widget kit's contact sheet. Runs offscreen.
#include "Sheet.h"

#include "foundation/images/ImageGetters.h"
#include "ui/toolkit/styles/OmbrelIconFactory.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include <QApplication>
#include <QFont>
#include <QPixmap>

#include <cstdio>

using G = OmbrelLinearGradient;

namespace {

QImage scaled(const QImage &image, int factor)
{
    return image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void gradients(Sheet &sheet)
{
    sheet.heading(QStringLiteral("Gradients, tiles and badges"));
    QList<QImage> fills, tiles;
    QStringList numbers;
    for (int n = 1; n <= 50; ++n) {
        fills.append(G(n | int(G::BorderAll)).gradientImage(48, 24));
        tiles.append(scaled(G::toolbuttonPixmap(n)->toImage(), 2));
        numbers.append(QString::number(n));
    }
    sheet.row(QStringLiteral("Fills 1-50, all edges"), fills, numbers);
    sheet.row(QStringLiteral("Tool-button tiles (x2)"), tiles, numbers);
    QList<QImage> badges;
    QStringList texts;
    for (int n : {1, 5, 8, 14, 33, 35, 36, 38, 40}) {
        badges.append(scaled(G(n | int(G::BorderAll)).statusImage(QStringLiteral("ABC XYZ")), 3));
        texts.append(QString::number(n));
    }
    sheet.row(QStringLiteral("Glyph badges (x3)"), badges, texts);
    sheet.row(QStringLiteral("Glyph strip A-Z (x3)"),
              {scaled(G(0x21).statusImage(QStringLiteral("ABCDEFGHIJKLM NOPQRSTUVWXYZ")), 3)});
    QList<QImage> states;
    QStringList stateNames{QStringLiteral("neutral"), QStringLiteral("selected"), QStringLiteral("focus+sel"), QStringLiteral("hover")};
    const QFont font;
    states << G::badgeGradient(false, false, false).statusPixmap(QStringLiteral("12"), font, 4, 1).toImage()
           << G::badgeGradient(false, true, false).statusPixmap(QStringLiteral("12"), font, 4, 1).toImage()
           << G::badgeGradient(true, true, false).statusPixmap(QStringLiteral("12"), font, 4, 1).toImage()
           << G::badgeGradient(false, false, true).statusPixmap(QStringLiteral("12"), font, 4, 1).toImage();
    sheet.row(QStringLiteral("Text badges"), states, stateNames);
    QList<QImage> icons;
    QStringList iconNames;
    QPalette palette = QApplication::palette();
    for (QPixmap *pm : {getEditCutPixmap(), getFileOpenPixmap(), getDebugStopPixmap(), getProjectBuildPixmap()}) {
        icons << scaled(pm->toImage(), 2)
              << scaled(OmbrelIconFactory::generateDisabledPixmap(*pm, palette).toImage(), 2);
        iconNames << QStringLiteral("normal") << QStringLiteral("disabled");
    }
    sheet.row(QStringLiteral("Disabled icons (x2)"), icons, iconNames);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: widgetsheet <out.png>\n");
        return 2;
    }
    Sheet sheet;
    gradients(sheet);
    const QImage image = sheet.render();
    if (!image.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "widgetsheet: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
