/*
 * Turns a widget into a saved picture and measures colours and log text, so that tests can assert
 * on what was drawn. hasColour is countColour compared with zero, so both share one tolerance rule
 * and one clipping rule.
 */
#include "ide/toolwindows/tests/ToolWindowsSupport.h"

#include "ui/docking/output/TextLogWidget.h"

#include <QDir>
#include <QRegularExpression>
#include <QWidget>

namespace toolwindows_test {

QImage savePicture(QWidget *widget, const QString &name)
{
    const QString dir = QStringLiteral(DRAVO_BINARY_DIR "/pictures/toolwindows");
    QDir().mkpath(dir);
    const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
    // An unset scale and a scale of "1" give the same file name, so the two runs overwrite one
    // another.
    const QString file = dir + QLatin1Char('/') + name + (scale.isEmpty() || scale == "1" ? QString() : QStringLiteral("@") + QString::fromLatin1(scale)) + QStringLiteral(".png");
    const QImage image = widget->grab().toImage();
    image.save(file);
    return image;
}

QString plainLine(const TextLogWidget *log, int line)
{
    // ESC, "[", digits or semicolons and one closing letter: "\x1b[31mred" becomes "red".
    static const QRegularExpression escape(QStringLiteral("\x1b\\[[0-9;]*[A-Za-z]"));
    return log->text(line).remove(escape);
}

int countColour(const QImage &image, const QRect &rect, const QColor &colour, int tolerance)
{
    int n = 0;
    // Clipping keeps pixelColor inside the image; a rectangle wholly outside becomes empty and
    // counts 0.
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance
                && std::abs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

bool hasColour(const QImage &image, const QRect &rect, const QColor &colour, int tolerance)
{
    return countColour(image, rect, colour, tolerance) > 0;
}

} // namespace toolwindows_test
