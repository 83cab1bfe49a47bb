// Painted pieces of a look kept as images: a routine that paints the same pixels for the same
// size and state (a highlighted menu item, a tool-button bevel) paints once into a transparent
// image, and later calls copy that image onto the painter. Pixels the routine leaves untouched
// stay transparent, so what lies below shows through exactly as with direct painting.
#pragma once

#include <QRect>

#include <functional>

class QPainter;

namespace OmbrelPaintCache {

// What the pixels depend on besides the size: the routine (any number unique to it) and its
// state bits; and the smallest size from which on the routine paints only inside its rectangle
// (smaller ones are painted directly, their strokes past the edges included).
struct Key {
    int routine = 0;
    int state = 0;
    QSize smallest{1, 1};
};

// Paints paint(painter, rect) on the painter, through the cache where the result is the same
// pixel for pixel: a raster painter with at most a whole-pixel translation, the normal
// composition mode, full opacity, a device pixel ratio of 1 and a 32-bit target, and a rectangle
// of bounded size. Otherwise it calls paint directly. paint must depend only on the rectangle's
// size and the key, and set every pen and brush it uses.
void draw(QPainter *painter, const QRect &rect, Key key,
          const std::function<void(QPainter *, const QRect &)> &paint);

// Turns the cache off (every draw paints directly) or back on; for comparing the two paths.
void setEnabled(bool enabled);

} // namespace OmbrelPaintCache
