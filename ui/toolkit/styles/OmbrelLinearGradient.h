// The colour-fill model of the IDE's look: colour stops from 0 to 1, four edge colours and a
// contrast colour, painted row by row or column by column, plus the text badges and the shared
// 16 x 16 tiles of the numbered built-in gradients.
#pragma once

#include "foundation/GradientFill.h"

#include <QColor>
#include <QImage>
#include <QMap>
#include <QRect>

class QFont;
class QPainter;
class QPixmap;

// The numbers (Fill) and user names come from GradientFill, which the location records below
// this library store and the settings offer.
class OmbrelLinearGradient : public GradientFill
{
public:
    // Edge bits; the same bits ride above the low byte of a gradient number (0xF21: gradient 33
    // with all four edges).
    enum Border : int {
        BorderTop = 0x100,
        BorderBottom = 0x200,
        BorderLeft = 0x400,
        BorderRight = 0x800,
        BorderAll = 0xF00,
    };

    // No stops, all colours invalid, fill number 0.
    OmbrelLinearGradient() = default;
    // A built-in gradient: number in the low byte, edge bits above (see setGradient).
    explicit OmbrelLinearGradient(int gradient);

    // Stops, edge colours and contrast colour; the fill number is not compared.
    bool operator==(const OmbrelLinearGradient &other) const;
    bool operator!=(const OmbrelLinearGradient &other) const { return !(*this == other); }

    // Inserts the stop or replaces the colour of the stop at exactly that position.
    void setColorAt(float position, const QColor &color);
    // The colour of the stop at exactly that position (no interpolation), else invalid.
    QColor colorAt(float position) const;
    // Removes every stop; the edge and contrast colours and the fill number stay.
    void clear();
    // Sets every edge in the mask.
    void setColorAt(Border mask, const QColor &color);
    // The first edge of the mask in the order left, right, top, bottom; invalid for a mask
    // without edge bits.
    QColor colorAt(Border mask) const;
    void setContrastColor(const QColor &color) { m_contrastColor = color; }
    QColor contrastColor() const { return m_contrastColor; }

    // Turns this into built-in gradient (gradient & 0xFF), colouring the edges of the mask
    // (gradient & 0xF00). Numbers without a row (0, 26, 51..255) leave no stops; what a row
    // does not set (other edges, an unchanged contrast colour) keeps its earlier value.
    void setGradient(int gradient);
    int fill() const { return m_fill; }
    const QMap<float, QColor> &stops() const { return m_stops; }

    // The colour at fraction f by the stop walk: black with no stops, the one colour with one
    // stop; channels are truncated and clamped to 0..255. Fractions before the first stop take
    // the first stop's colour.
    QColor colorAtFraction(float f) const;

    // Fills the rectangle row by row from the top and then draws the valid edges.
    void drawGradientDown(QPainter *painter, QRect rect) const;
    // Fills the rectangle column by column from the left; no edges.
    void drawGradientAcross(QPainter *painter, QRect rect) const;
    // The gradient painted down into a width x height ARGB32 image with its corners cut; an
    // empty image for a width or height below 1.
    QImage gradientImage(int width, int height) const;
    QPixmap gradientPixmap(int width, int height) const;

    // The glyph badge: 13 pixels high, the capital letters and spaces of the text in the
    // built-in glyphs (other characters are left out).
    QPixmap statusPixmap(const QString &text) const;
    QImage statusImage(const QString &text) const;
    // The sized badge: the text centred in width x height.
    QPixmap statusPixmap(int width, int height, const QString &text, const QFont &font) const;
    // The text badge: sized to the text's bounding box plus the margins.
    QPixmap statusPixmap(const QString &text, const QFont &font, int hMargin, int vMargin) const;

    // The gradient of a list item's badge in the given state (built once, copies shared).
    static OmbrelLinearGradient badgeGradient(bool hasFocus, bool selected, bool hovering);
    // The shared 16 x 16 tile of a fill with all edges, made on first request and kept for the
    // run; callers never free it. Only the low byte names the fill (stored records may carry
    // edge bits or garbage); numbers above 50 share one tile of the row-less gradient.
    static QPixmap *toolbuttonPixmap(int fill);
    // Loads and measures the glyph strip once. False when the strip cannot be decoded or its
    // marker row does not give 26 glyphs; glyph badges then show no glyphs.
    static bool loadAlphabet();
    // First column, last column and width of glyph A + index in the strip (after loadAlphabet).
    static int glyphStart(int index);
    static int glyphStop(int index);
    static int glyphWidth(int index);

private:
    void drawRows(QPainter *painter, QRect rect, bool down) const;

    QMap<float, QColor> m_stops;
    QColor m_borders[4]; // left, right, top, bottom
    QColor m_contrastColor;
    int m_fill = 0;
};
