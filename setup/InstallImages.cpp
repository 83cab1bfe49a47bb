/*
 * Paints the installer's icons and state pictures in code, so no image files are loaded. The macro
 * near the end turns a size and a few paint statements into an accessor; on the first call it runs
 * them through draw() and keeps the pixmap in a function-local static. box() and drive() hold the
 * shapes that several pictures share, and differ by colour and marks. QPixmap needs a running GUI
 * application, so an accessor may be called only once that object exists.
 */
#include "setup/InstallImages.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

const QColor kBlue(0, 0, 156);
const QColor kRed(206, 0, 0);
const QColor kGreen(0, 140, 60);
const QColor kGrey(128, 128, 128);

// The fill must come first, because a new QPixmap starts with undefined pixels and the paint
// callbacks cover just part of the area. Antialiasing is on by default here; a callback that wants
// hard edges, as the logo does, switches it off itself.
QPixmap draw(int w, int h, const std::function<void(QPainter &)> &paint)
{
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return pixmap;
}

// A box with its lid open: the installer's icon.
void box(QPainter &p, int size, const QColor &accent)
{
    // The shapes below are laid out on a 48-unit grid and the painter is scaled to fit: size 48
    // gives a factor of 1, size 24 would give 0.5, pen width included.
    const qreal s = size / 48.0;
    p.scale(s, s);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(QColor(214, 170, 96));
    p.drawRect(QRectF(8, 20, 32, 22));
    p.setBrush(QColor(190, 140, 70));
    p.drawPolygon(QPolygonF({QPointF(8, 20), QPointF(2, 10), QPointF(22, 10), QPointF(24, 20)}));
    p.drawPolygon(QPolygonF({QPointF(40, 20), QPointF(46, 10), QPointF(26, 10), QPointF(24, 20)}));
    p.setBrush(accent);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({QPointF(24, 2), QPointF(32, 12), QPointF(27, 12), QPointF(27, 18), QPointF(21, 18),
                             QPointF(21, 12), QPointF(16, 12)}));
}

// The state pictures of the feature tree: a drive, and a mark beside it.
void drive(QPainter &p, int w, int h, const QColor &mark, bool sub, bool cross)
{
    // The body is centred on h / 2, so a height of 16 puts it from 3 to 13 and a height of 17 from
    // 3.5 to 13.5. That lets the two picture sizes share this code.
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(220, 220, 220));
    p.drawRoundedRect(QRectF(1.5, h / 2.0 - 5, 18, 10), 2, 2);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(15, h / 2.0), 1.5, 1.5);
    // Drawn after the body so that the cross lies over it. The mark colour takes effect here
    // alone; without a cross the picture doesn't depend on it.
    if (cross) {
        p.setPen(QPen(mark, 2.5));
        p.drawLine(QPointF(4, 2), QPointF(17, h - 2));
        p.drawLine(QPointF(17, 2), QPointF(4, h - 2));
    }
    // A second, smaller box at the lower right stands for the subfeatures. It comes after the
    // cross and covers part of it.
    if (sub) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(220, 220, 220));
        p.drawRect(QRectF(8.5, h / 2.0 + 1, 8, 5));
    }
    // The drop-down arrow: these pictures open the feature menu.
    p.setPen(Qt::NoPen);
    // Measured from the right edge, so it keeps its place as the width changes: for w = 32 it
    // spans 22 to 29 with its tip at 25.5.
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygonF({QPointF(w - 10, h / 2.0 - 2), QPointF(w - 3, h / 2.0 - 2), QPointF(w - 6.5, h / 2.0 + 2)}));
}

} // namespace

// The body becomes a lambda without captures, so it can use p and the constants above but no
// locals. It may hold several statements, yet each comma must sit inside parentheses, or the
// preprocessor would take it as the start of another macro argument. The static is built once and
// the returned reference stays valid until program exit.
#define DRAVO_SETUP_PIXMAP(function, w, h, body)                                                                        \
    const QPixmap &function()                                                                                           \
    {                                                                                                                  \
        static const QPixmap pixmap = draw(w, h, [](QPainter &p) { body; });                                           \
        return pixmap;                                                                                                 \
    }

DRAVO_SETUP_PIXMAP(getSetupIconRCPixmap, 48, 48, box(p, 48, kBlue))
DRAVO_SETUP_PIXMAP(getSetupIconPixmap, 48, 48, box(p, 48, kBlue))
DRAVO_SETUP_PIXMAP(getSetupIcon2Pixmap, 48, 48, box(p, 48, kRed))
DRAVO_SETUP_PIXMAP(getSetupDiskPixmap, 31, 31, p.setBrush(kGrey); p.drawEllipse(QRectF(2, 2, 27, 27));
                   p.setBrush(Qt::white); p.drawEllipse(QRectF(12, 12, 7, 7)))
DRAVO_SETUP_PIXMAP(getSetupModifyPixmap, 31, 31, p.setPen(QPen(kBlue, 3)); p.drawLine(6, 25, 25, 6);
                   p.setPen(QPen(kRed, 3)); p.drawLine(6, 25, 10, 21))
DRAVO_SETUP_PIXMAP(getSetupRepairPixmap, 31, 31, p.setPen(QPen(kGrey, 4)); p.drawLine(7, 24, 20, 11);
                   p.setBrush(kGrey); p.drawEllipse(QRectF(17, 4, 10, 10)))
DRAVO_SETUP_PIXMAP(getSetupRemovePixmap, 31, 31, p.setPen(QPen(kRed, 4)); p.drawLine(7, 7, 24, 24); p.drawLine(24, 7, 7, 24))
DRAVO_SETUP_PIXMAP(getSetupInstalledItemPixmap, 33, 17, drive(p, 33, 17, kGreen, false, false))
DRAVO_SETUP_PIXMAP(getSetupNotInstalledItemPixmap, 33, 17, drive(p, 33, 17, kRed, false, true))
DRAVO_SETUP_PIXMAP(getSetupInstalledPixmap, 32, 16, drive(p, 32, 16, kGreen, false, false))
DRAVO_SETUP_PIXMAP(getSetupInstalledSubPixmap, 32, 16, drive(p, 32, 16, kGreen, true, false))
DRAVO_SETUP_PIXMAP(getSetupNotInstalledPixmap, 32, 16, drive(p, 32, 16, kRed, false, true))
DRAVO_SETUP_PIXMAP(getSetupNotInstalledSubPixmap, 32, 16, drive(p, 32, 16, kRed, true, true))
DRAVO_SETUP_PIXMAP(getSetupInstallWhenRequiredPixmap, 32, 16, drive(p, 32, 16, kBlue, false, false);
                   p.setPen(kBlue); p.drawText(QRectF(0, 0, 20, 16), Qt::AlignCenter, QStringLiteral("1")))
DRAVO_SETUP_PIXMAP(getSetupLogoPixmap, 50, 30, p.setRenderHint(QPainter::Antialiasing, false); p.setPen(Qt::NoPen);
                   p.setBrush(kBlue); p.drawRect(0, 0, 30, 30); p.setBrush(kRed); p.drawRect(30, 8, 20, 22))
