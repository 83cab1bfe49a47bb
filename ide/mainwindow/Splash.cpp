/*
 * Puts up a frameless picture window and repaints it synchronously, so that its text advances
 * while the caller keeps the event loop waiting. Both constructors end in initialize(), which
 * sizes, centres, shows and paints the window; setStatus() and addPixmap() then push later changes
 * to the screen themselves. Each paint draws the frame first and then a copy of the picture
 * carrying the text. The constructors leave the global pointer alone, while the destructor clears
 * it if it names this object.
 */
#include "ide/mainwindow/Splash.h"
#include "foundation/Seams.h"

#include "foundation/Release.h"
#include "properties/EnvironmentSettings.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

Splash *splash = nullptr;

DRAVO_SEAM_OPTIONAL("splash", "splash screen",
                    "shown only while the IDE starts, and not at all with the splash screen setting off",
                    [] { return splash != nullptr; });


namespace {
constexpr Qt::WindowFlags splashFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::Tool | Qt::FramelessWindowHint |
                                        Qt::BypassWindowManagerHint | Qt::SplashScreen;
}

Splash::Splash(QWidget *parent, const QPixmap &pixmap, unsigned int timeout, const QString &message, bool flag)
    : QLabel(parent, splashFlags), m_status(message.isEmpty() ? QStringLiteral("Initializing...") : message)
{
    setObjectName(QStringLiteral("splash"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Must come before initialize(), which shows the window: a fade-in has to start from fully
    // transparent.
    if (splashSetting() == 1)
        setWindowOpacity(0.0);
    initialize(pixmap, flag, timeout);
}

Splash::Splash(QWidget *parent, const QString &pixmapFile, unsigned int timeout, const QString &message, bool flag)
    : Splash(parent, QPixmap(pixmapFile), timeout, message, flag)
{
}

Splash::~Splash()
{
    if (splash == this)
        splash = nullptr;
}

int Splash::splashSetting()
{
    // Without the setting the result is 2, which is not the fade-in value 1, so the window is
    // opaque at once.
    return environment && environment->splashScreen ? environment->splashScreen->toInt() : 2;
}

void Splash::initialize(const QPixmap &pixmap, bool, unsigned int timeout)
{
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setPixmap(pixmap);
    QFont f = font();
    f.setPointSize(10);
    setFont(f);
    resize(sizeHint());
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->geometry();
        // QRect's right() is left + width - 1: a 1920 pixel wide screen at 0 gives 959, and a
        // splash 400 wide then starts at 759.
        const QPoint centre((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
        move(centre.x() - width() / 2, centre.y() - height() / 2);
    }
    if (timeout != 0) {
        m_timer = new QTimer(this);
        m_timer->setObjectName(QStringLiteral("splash-screen-timer"));
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, &Splash::timeout);
        m_timer->start(int(timeout));
    }
    show();
    paintNow();
}

void Splash::paintNow()
{
    repaint();
    QApplication::sync();
}

void Splash::setStatus(const QString &text)
{
    m_status = text;
    paintNow();
}

void Splash::addPixmap(const QPixmap *)
{
    if (splashSetting() != 1)
        return;
    setWindowOpacity(std::min(1.0, windowOpacity() + 0.04));
    QApplication::sync();
}

void Splash::timeout()
{
    // Hiding is not closing, so WA_DeleteOnClose does not act and the object stays alive.
    hide();
}

void Splash::paintEvent(QPaintEvent *event)
{
    // QFrame's handler rather than QLabel's, which would draw the pixmap itself.
    QFrame::paintEvent(event); // the frame
    QPainter painter(this);
    drawContents(&painter);
}

void Splash::drawContents(QPainter *painter)
{
    const int w = width();
    const int h = height();
    // The text goes on a copy; on the stored picture, successive status lines would pile up.
    QPixmap copy = pixmap();
    if (copy.isNull())
        return;
    {
        QPainter onCopy(&copy);
        onCopy.setFont(painter->font());
        onCopy.setPen(QColor(64, 64, 64));
        const int baseline = 2 * h / 3;
        const QFontMetrics metrics(painter->font());
        // A line longer than the picture is elided rather than cut off at its edge.
        const int room = std::max(0, copy.width() / int(copy.devicePixelRatio()) - 310 - 24);
        // A picture 640 wide at ratio 1 leaves 640 - 310 - 24 = 306 for the text.
        onCopy.drawText(310, baseline, metrics.elidedText(m_status, Qt::ElideRight, room));
        const QString notice = QStringLiteral("\u00a9 ") + QString::fromLatin1(Get_COPYRIGHT());
        onCopy.drawText(310, baseline + metrics.lineSpacing() * 3 / 2,
                        metrics.elidedText(notice, Qt::ElideRight, room));
    }
    painter->drawPixmap(QPoint(1, 1), copy, QRect(0, 0, w, h));
}
