/*
 * Makes disabled icon pixmaps as one-colour silhouettes and lets Qt make the rest. Callers go
 * through the static pixmap(), which asks the installed factory's createPixmap() and falls back to
 * the icon itself on a null result. The factory, the main widget and the counter that stops
 * recursion are shared by the whole process and have no lock, so calls belong on the GUI thread,
 * like the pixmaps they return.
 */
#include "ui/toolkit/styles/OmbrelIconFactory.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {

OmbrelIconFactory *installed = nullptr;
// A QPointer turns null when the widget is destroyed, so createPixmap() then goes back to the
// application's palette instead of reading a dead widget.
QPointer<QWidget> mainWidget;
// Set while a disabled pixmap is being made: the Normal pixmap asked for then must come from
// Qt, never from here again.
int making = 0;

} // namespace

QPixmap OmbrelIconFactory::createPixmap(const QIcon &icon, const QSize &size, QIcon::Mode mode,
                                        QIcon::State state)
{
    if (mode != QIcon::Disabled || state != QIcon::Off || making)
        return QPixmap();
    ++making;
    const QPixmap normal = icon.pixmap(size, QIcon::Normal, QIcon::Off);
    QPixmap result;
    // An icon without a Normal pixmap in this size leaves the result null, which pixmap() takes as
    // the sign to ask Qt.
    if (!normal.isNull())
        result = generateDisabledPixmap(normal, mainWidget ? mainWidget->palette() : QApplication::palette());
    --making;
    return result;
}

QImage OmbrelIconFactory::generateDisabledImage(const QImage &image, const QColor &dark)
{
    // The loop reads each pixel as one plain QRgb, so indexed, 16-bit or premultiplied images must
    // be brought to ARGB32 first.
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    QImage result(source.size(), QImage::Format_ARGB32);
    const QRgb ink = dark.rgb() | 0xFF000000u;
    for (int y = 0; y < source.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const QRgb p = in[x];
            const QRgb colour = p & 0xFFFFFFu;
            // For example 0xFF000080 becomes ink, while 0xFFFFFFFF, 0xFFC0C0C0 and the
            // half-transparent 0x80000080 all become 0.
            out[x] = (qAlpha(p) == 255 && colour != 0xFFFFFFu && colour != 0xC0C0C0u) ? ink : 0;
        }
    }
    return result;
}

QPixmap OmbrelIconFactory::generateDisabledPixmap(const QPixmap &pixmap, const QPalette &colours)
{
    return QPixmap::fromImage(generateDisabledImage(pixmap.toImage(), colours.color(QPalette::Dark)),
                              Qt::ColorOnly);
}

void OmbrelIconFactory::installDefaultFactory(OmbrelIconFactory *factory)
{
    installed = factory;
}

OmbrelIconFactory *OmbrelIconFactory::defaultFactory()
{
    return installed;
}

void OmbrelIconFactory::setMainWidget(QWidget *widget)
{
    mainWidget = widget;
}

QPixmap OmbrelIconFactory::pixmap(const QIcon &icon, const QSize &size, QIcon::Mode mode,
                                  QIcon::State state)
{
    if (installed) {
        const QPixmap made = installed->createPixmap(icon, size, mode, state);
        if (!made.isNull())
            return made;
    }
    return icon.pixmap(size, mode, state);
}
