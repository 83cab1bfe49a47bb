#include "ui/toolkit/OmbrelLinearGradient.h"

#include <QColor>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

namespace {

// Light and dark ends of each fill (Tango palette), indexed by Fill.
struct Colours {
    QRgb light;
    QRgb dark;
};
constexpr Colours fills[] = {
    {0, 0},                    // NoFill
    {0xffef2929, 0xffa40000},  // Red
    {0xfffcaf3e, 0xffce5c00},  // Orange
    {0xfffce94f, 0xffc4a000},  // Yellow
    {0xff8ae234, 0xff4e9a06},  // Green
    {0xff729fcf, 0xff204a87},  // Blue
    {0xffad7fa8, 0xff5c3566},  // Purple
    {0xffb4c7dc, 0xff5f7e9e},  // Steel
    {0xffd3d7cf, 0xff555753},  // Grey
};
constexpr int fillCount = int(sizeof fills / sizeof fills[0]);

} // namespace

QPixmap *OmbrelLinearGradient::toolbuttonPixmap(Fill fill)
{
    // Kept for the program's life and never destroyed: a pixmap must not outlive the
    // application object, and callers hold these pointers until exit.
    static auto *cache = new QHash<int, QPixmap *>;
    const int key = (fill > NoFill && fill < fillCount) ? int(fill) : int(NoFill);
    if (QPixmap *p = cache->value(key))
        return p;
    auto *pixmap = new QPixmap(16, 16);
    pixmap->fill(Qt::transparent);
    if (key != NoFill) {
        QPainter painter(pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(0, 0, 0, 16);
        gradient.setColorAt(0, QColor::fromRgba(fills[key].light));
        gradient.setColorAt(1, QColor::fromRgba(fills[key].dark));
        painter.setPen(QColor::fromRgba(fills[key].dark).darker(120));
        painter.setBrush(gradient);
        painter.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    }
    cache->insert(key, pixmap);
    return pixmap;
}
