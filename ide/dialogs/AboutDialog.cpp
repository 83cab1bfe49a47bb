/*
 * Builds the modal About box in its constructor and works out the text and geometry in static
 * helpers. The splash picture's size drives the label, the button, the text area and the dialog's
 * fixed size, so another picture moves them together. Only the frame and its label sit in layouts;
 * the button and the text are children of the dialog, placed by hand over the picture.
 */
#include "ide/dialogs/AboutDialog.h"

#include "foundation/Release.h"
#include "foundation/images/ImageGetters.h"
#include "ui/toolkit/widgets/OmbrelFrame.h"
#include "ui/toolkit/widgets/OmbrelLabel.h"

#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("AboutDialog"));
    // Frameless, the title shows only in the window manager's lists (and to a screen reader).
    setWindowTitle(QStringLiteral("About ") + QString::fromLatin1(Get_OMBREL_BRANDING()));
    setModal(true);
    const QPixmap *splash = getSplashScreenPixmap();
    // The device-independent size lets a picture of 1100 by 600 pixels at ratio 2 still take 550
    // by 300, the size also used when there is no picture.
    const QSize picture = splash ? splash->deviceIndependentSize().toSize() : QSize(550, 300);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *frame = new OmbrelFrame(this, "about-dialog-frame");
    frame->setFrameColor(Qt::black);
    layout->addWidget(frame);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    auto *label = new OmbrelLabel(frame);
    label->setFrameStyle(QFrame::NoFrame);
    if (splash)
        label->setPixmap(*splash);
    label->setFixedSize(picture);
    frameLayout->addWidget(label);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("help-dialog-ok-button"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    ok->setGeometry(buttonGeometry(picture));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *text = new QTextEdit(this);
    text->setObjectName(QStringLiteral("help-dialog-version-info"));
    text->setReadOnly(true);
    text->setFrameStyle(QFrame::NoFrame);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = text->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Window, Qt::white);
    text->setPalette(palette);
    text->setHtml(versionText());
    text->setGeometry(textGeometry(picture));
    text->raise();
    ok->raise();
    // The picture and its one-pixel frame.
    setFixedSize(picture + QSize(2, 2));
}

QRect AboutDialog::buttonGeometry(QSize picture)
{
    // Measured from the lower right corner: over a 550 by 300 picture the button lies at (440,
    // 250), with 30 pixels free to its right and 26 below.
    return QRect(picture.width() - 110, picture.height() - 50, 80, 24);
}

QRect AboutDialog::textGeometry(QSize picture)
{
    const int y = picture.height() / 2;
    // The text ends where the button begins, so it follows any change to buttonGeometry(): for 550
    // by 300 it is 240 wide and 100 high at (310, 150).
    return QRect(310, y, picture.width() - 310, buttonGeometry(picture).y() - y);
}

QString AboutDialog::buildNumberText()
{
    // The full version ends in the build date (with its sequence) and the build number.
    const QStringList parts = QString::fromLatin1(Get_FULL_BUILD_VERSION()).split(QLatin1Char('.'));
    const QString date = parts.size() >= 2 ? parts[parts.size() - 2] : QString();
    const QString number = parts.isEmpty() ? QString() : parts.last();
    // Short parts are filled with zeros on the left ("42" becomes "00042") and long ones lose
    // their last characters ("1234567" becomes "12345"), so the widths stay fixed even for a
    // version with missing parts.
    return date.rightJustified(10, QLatin1Char('0'), true) + QLatin1Char('.') +
           number.rightJustified(5, QLatin1Char('0'), true);
}

QString AboutDialog::versionText()
{
    return QStringLiteral("<font color=\"#808080\">") + QString::fromLatin1(Get_PRODUCT_GENERIC_NAME()) +
           QStringLiteral("<br/>Release ") + QString::fromLatin1(Get_SOFTWARE_RELEASE()) + QLatin1Char('.') +
           QString::number(unsigned(quint8(Get_RELEASE_REVISION_NUMBER()))) + QLatin1Char('.') + buildNumberText() +
           QStringLiteral("<br/><br/>") + QChar(0x00A9) + QLatin1Char(' ') + QString::fromLatin1(Get_COPYRIGHT()) +
           QStringLiteral("</font>");
}
