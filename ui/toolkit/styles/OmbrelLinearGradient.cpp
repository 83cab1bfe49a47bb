/*
 * Holds a gradient as sorted colour stops, four edge colours and a contrast colour, and paints it
 * onto painters, images and text badges. A built-in number is looked up in a constant table by
 * setGradient(), which fills the same fields that callers can set by hand. Painting runs through
 * drawRows(), which asks colorAtFraction() for one colour per row or column; gradientImage() adds
 * edges and cut corners, and the badges put text on that. Two caches are shared by the process:
 * the measured glyph strip, filled by loadAlphabet(), and the 16 x 16 tiles.
 */
#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include "foundation/images/ImageGetters.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

#include <cstring>

namespace {

// Indexes m_borders. The order differs from that of the Border bits, where top is the lowest, so
// an index cannot be had by shifting a mask; setColorAt() and colorAt() test bit by bit instead.
enum EdgeIndex { Left, Right, Top, Bottom };

// One built-in gradient. Stops are (position, 0xRRGGBB); edge is 0xRRGGBB or -1 (none);
// edges: 0 colours the edges of the caller's mask, otherwise the fixed edge bits of the row;
// contrast is 0xRRGGBB or -1 (left unchanged).
struct Row {
    int number;
    int stopCount;
    // Entries past stopCount are zero-filled and must not be read, since a zero entry would look
    // like a black stop at position 0.
    struct { float position; int rgb; } stops[4];
    int edge;
    int edges;
    int contrast;
};

constexpr int White = 0xFFFFFF;
constexpr int Black = 0x000000;
constexpr int Keep = -1;
constexpr int All = OmbrelLinearGradient::BorderAll;
constexpr int TopOnly = OmbrelLinearGradient::BorderTop;

// The built-in gradients by number; 0 and 26 have no row.
constexpr Row rows[] = {
    {1, 2, {{0.0f, 0xF2B1B1}, {1.0f, 0xE56A6F}}, 0xA71D23, 0, White},
    {2, 2, {{0.0f, 0xF9CCA7}, {1.0f, 0xF49758}}, 0xAD4D0D, 0, 0x202020},
    {3, 2, {{0.0f, 0xFFE9A8}, {1.0f, 0xFFCC53}}, 0xB48002, 0, Keep},
    {4, 2, {{0.0f, 0xFFFCB3}, {1.0f, 0xFFF959}}, 0x9A9519, 0, Keep},
    {5, 2, {{0.0f, 0xC4E8BE}, {1.0f, 0x86D27E}}, 0x377E2D, 0, Keep},
    {6, 2, {{0.0f, 0xB9E8DA}, {1.0f, 0x7FD3B7}}, 0x2C7E65, 0, Keep},
    {7, 2, {{0.0f, 0xD8E1C6}, {1.0f, 0xB3C38E}}, 0x64743E, 0, Keep},
    {8, 2, {{0.0f, 0xB7C9EE}, {1.0f, 0x769DDA}}, 0x28518E, 0, Keep},
    {9, 2, {{0.0f, 0xCABBE8}, {1.0f, 0x957BD2}}, 0x4D318D, 0, White},
    {10, 2, {{0.0f, 0xE3C4D2}, {1.0f, 0xC587A5}}, 0x813D5F, 0, White},
    {11, 2, {{0.0f, 0xEBE9ED}, {1.0f, 0xC7CEDE}}, 0x455677, 0, Keep},
    {12, 2, {{0.0f, 0x7C89A4}, {1.0f, 0x4B5978}}, 0x2F394D, 0, Keep},
    {13, 2, {{0.0f, 0xD1D1D1}, {1.0f, 0xA8A8A8}}, 0x4F4F4F, 0, Black},
    {14, 2, {{0.0f, 0x808080}, {1.0f, 0x505050}}, 0x333333, 0, White},
    {15, 2, {{0.0f, 0x5B5B5B}, {1.0f, 0x070707}}, 0x000000, 0, White},
    {16, 2, {{0.0f, 0xD62430}, {1.0f, 0xAA1D24}}, 0x661217, 0, White},
    {17, 2, {{0.0f, 0xF06D15}, {1.0f, 0xB14F0D}}, 0x662E08, 0, White},
    {18, 2, {{0.0f, 0xD8AA40}, {1.0f, 0xAB7B05}}, 0x664901, 0, Keep},
    {19, 2, {{0.0f, 0xCAC400}, {1.0f, 0x999400}}, 0x7A7A1D, 0, Keep},
    {20, 2, {{0.0f, 0x44A639}, {1.0f, 0x35792B}}, 0x2C6625, 0, White},
    {21, 2, {{0.0f, 0x3CB08B}, {1.0f, 0x2E7D64}}, 0x266652, 0, Keep},
    {22, 2, {{0.0f, 0x869A55}, {1.0f, 0x5F6C3A}}, 0x434D29, 0, Keep},
    {23, 2, {{0.0f, 0x3467B8}, {1.0f, 0x2A5191}}, 0x1F3A66, 0, White},
    {24, 2, {{0.0f, 0x694AB3}, {1.0f, 0x50328F}}, 0x2B1B4D, 0, White},
    {25, 2, {{0.0f, 0xA44F79}, {1.0f, 0x82375F}}, 0x4D2539, 0, White},
    {27, 2, {{0.0f, 0xFAFBFD}, {1.0f, 0xEBF3FD}}, 0xB8D6FB, All, Black},
    {28, 2, {{0.0f, 0xDCEBFC}, {1.0f, 0xC1DBFC}}, 0x7DA2CE, 0, Black},
    {29, 1, {{0.0f, White}}, 0x7DA2CE, All, Black},
    {30, 2, {{0.0f, 0xEFF3F9}, {1.0f, 0xB9D6FC}}, 0x7DA2CE, 0, Black},
    {31, 2, {{0.0f, 0xF3FF15}, {1.0f, 0xDAEB00}}, 0x98A300, 0, Keep},
    {32, 1, {{0.0f, White}}, 0xC0C0C0, All, 0x404040},
    {33, 1, {{0.0f, 0xE8E8E8}}, 0xE0E0E0, 0, 0x606060},
    {34, 1, {{0.0f, 0xA0A0A0}}, 0x808080, 0, White},
    {35, 2, {{0.0f, 0xFFF5CC}, {1.0f, 0xFFDA75}}, 0xFFDA75, TopOnly, Black},
    {36, 2, {{0.0f, 0x177715}, {1.0f, 0x40B13C}}, Keep, 0, White},
    {37, 2, {{0.0f, 0xF2B100}, {1.0f, 0xFECD48}}, Keep, 0, Black},
    {38, 2, {{0.0f, 0xAC0000}, {1.0f, 0xDD0000}}, Keep, 0, White},
    {39, 2, {{0.0f, 0xA8A8A8}, {1.0f, 0xD1D1D1}}, Keep, 0, Black},
    {40, 2, {{0.0f, 0x084173}, {1.0f, 0x18799C}}, Keep, 0, White},
    {41, 2, {{0.0f, 0xF7B200}, {1.0f, 0xFFD34A}}, Keep, 0, Black},
    {42, 2, {{0.0f, 0xAD0000}, {1.0f, 0xEB0200}}, Keep, 0, White},
    {43, 2, {{0.0f, 0xE2F6FC}, {1.0f, 0xB8C8D9}}, 0x6593CF, 0, Keep},
    {44, 2, {{0.0f, 0x5D94D5}, {1.0f, 0x1956AD}}, 0x4580C8, 0, White},
    {45, 2, {{0.0f, 0xF5F5F5}, {1.0f, 0xD6D6D6}}, 0xBDBDBD, 0, Keep},
    {46, 4, {{0.0f, 0x8AB0E4}, {0.49f, 0x9CCCEF}, {0.5f, 0x5AAEE6}, {1.0f, 0x82DEF9}}, Keep, 0, Keep},
    {47, 2, {{0.0f, 0xF9FCFD}, {1.0f, 0xD3DBE9}}, 0x9EB6CE, 0, Keep},
    {48, 4, {{0.0f, 0xC5FFC2}, {0.4f, 0x8EDC98}, {0.41f, 0x22CF1D}, {1.0f, 0x28C823}}, Keep, 0, Keep},
    {49, 4, {{0.0f, 0xFFC5C2}, {0.4f, 0xF9A083}, {0.41f, 0xE41707}, {1.0f, 0xF71F0F}}, Keep, 0, Keep},
    {50, 4, {{0.0f, 0xF0F0F0}, {0.4f, 0xD1D1D1}, {0.41f, 0xBDB5BD}, {1.0f, 0xE5E5E5}}, Keep, 0, Keep},
};

// Returns a pointer into the constant table, valid for the whole run, or null for a number without
// a row.
const Row *findRow(int number)
{
    for (const Row &row : rows)
        if (row.number == number)
            return &row;
    return nullptr;
}

// The caller must rule out Keep first: -1 has all bits set and would come out as white.
QColor rgb(int value)
{
    return QColor((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

int clampChannel(double value)
{
    // Interpolated channels are cut, not rounded, so 235.5 gives 235. Rounding here would shift
    // many painted colours by one.
    const int v = int(value); // truncation toward zero
    return v <= 0 ? 0 : (v >= 255 ? 255 : v);
}

// The glyph strip: decoded and measured once by loadAlphabet.
struct Alphabet {
    // Set before the first decoding attempt, so a strip that fails to load is not decoded again
    // for each badge.
    bool tried = false;
    bool ok = false;
    QPixmap *pixmap = nullptr;
    QImage image;
    int start[26] = {};
    int stop[26] = {};
    int width[26] = {};
};

// The static inside the function is built on the first call, which keeps the QImage out of the
// program's static start-up.
Alphabet &alphabet()
{
    static Alphabet a;
    return a;
}

} // namespace

OmbrelLinearGradient::OmbrelLinearGradient(int gradient)
{
    setGradient(gradient);
}

bool OmbrelLinearGradient::operator==(const OmbrelLinearGradient &other) const
{
    // Keys and values are compared as two lists in position order. Positions are floats compared
    // exactly, so 0.5 and 0.51 make two gradients differ even with the same colours.
    if (m_contrastColor != other.m_contrastColor || m_stops.keys() != other.m_stops.keys()
        || m_stops.values() != other.m_stops.values())
        return false;
    for (int i = 0; i < 4; ++i)
        if (m_borders[i] != other.m_borders[i])
            return false;
    return true;
}

void OmbrelLinearGradient::setColorAt(float position, const QColor &color)
{
    // QMap keeps the stops sorted by position, so they may be added in any order.
    // colorAtFraction() depends on that ascending order.
    m_stops.insert(position, color);
}

QColor OmbrelLinearGradient::colorAt(float position) const
{
    return m_stops.value(position);
}

void OmbrelLinearGradient::clear()
{
    m_stops.clear();
}

void OmbrelLinearGradient::setColorAt(Border mask, const QColor &color)
{
    if (mask & BorderLeft)
        m_borders[Left] = color;
    if (mask & BorderRight)
        m_borders[Right] = color;
    if (mask & BorderTop)
        m_borders[Top] = color;
    if (mask & BorderBottom)
        m_borders[Bottom] = color;
}

QColor OmbrelLinearGradient::colorAt(Border mask) const
{
    if (mask & BorderLeft)
        return m_borders[Left];
    if (mask & BorderRight)
        return m_borders[Right];
    if (mask & BorderTop)
        return m_borders[Top];
    if (mask & BorderBottom)
        return m_borders[Bottom];
    return QColor();
}

// Rebuilds the stops from the table row but leaves alone the edges and contrast colour that the
// row does not set, so reusing an object can carry these over from its earlier gradient. For 0xF21
// the low byte is 33: one stop 0xE8E8E8, and 0xE0E0E0 on all four edges because the mask is 0xF00.
void OmbrelLinearGradient::setGradient(int gradient)
{
    // The whole argument is kept, edge bits included, and before the lookup, so fill() gives back
    // 0xF21 rather than 33, and also keeps a number that has no row.
    m_fill = gradient;
    m_stops.clear();
    const Row *row = findRow(gradient & 0xFF);
    if (!row)
        return;
    for (int i = 0; i < row->stopCount; ++i)
        setColorAt(row->stops[i].position, rgb(row->stops[i].rgb));
    // A row with fixed edges overrides the caller's mask: 0xF23 asks for four edges, but row 35
    // colours just the top one. With no edge bits on either side the mask is 0 and no edge is set.
    if (row->edge != Keep)
        setColorAt(Border(row->edges ? row->edges : (gradient & BorderAll)), rgb(row->edge));
    if (row->contrast != Keep)
        m_contrastColor = rgb(row->contrast);
}

// Finds the pair of neighbouring stops around f and blends them linearly per channel. Halfway
// through gradient 1, red runs from 242 to 229 and gives 235.5, cut to 235.
QColor OmbrelLinearGradient::colorAtFraction(float f) const
{
    if (m_stops.isEmpty())
        return QColor(Qt::black);
    auto it = m_stops.constBegin();
    if (m_stops.size() == 1 || f <= it.key())
        return it.value();
    float lowPos = it.key();
    QColor low = it.value();
    // These stand in for the upper stop when f lies past the last one: the colour then runs
    // towards white at 1.0. With stops at 0 and 0.5, f = 0.75 gives the midpoint between the
    // second stop's colour and white.
    float highPos = 1.0f;
    QColor high(Qt::white);
    for (++it; it != m_stops.constEnd(); ++it) {
        if (f >= lowPos && f <= it.key()) {
            highPos = it.key();
            high = it.value();
            break;
        }
        lowPos = it.key();
        low = it.value();
    }
    // Reached with equal positions when the last stop is at 1.0 and f is larger; without this test
    // the division below would be by zero.
    if (highPos == lowPos)
        return low;
    const double t = (double(f) - lowPos) / (double(highPos) - lowPos);
    return QColor(clampChannel(low.red() + t * (high.red() - low.red())),
                  clampChannel(low.green() + t * (high.green() - low.green())),
                  clampChannel(low.blue() + t * (high.blue() - low.blue())));
}

// Paints the plain band without edges. It sets no pen and puts back the one render hint it
// changes, so drawGradientAcross() can call it without saving the painter.
void OmbrelLinearGradient::drawRows(QPainter *painter, QRect rect, bool down) const
{
    if (rect.isEmpty())
        return;
    // With fewer than two stops the colour does not vary, so one fill does for the whole
    // rectangle.
    if (m_stops.size() < 2) {
        painter->fillRect(rect, m_stops.isEmpty() ? QColor(Qt::black) : m_stops.first());
        return;
    }
    const int first = down ? rect.top() : rect.left();
    const int last = down ? rect.bottom() : rect.right();
    // Row i gets the fraction i / n, so the first row has exactly 0 and the last stays short of 1:
    // in a 16-pixel tile the last row is at 15/16 = 0.9375.
    const float span = float(last - first + 1);
    // The colours are worked out row by row (or column by column). Narrow bands go into a
    // one-pixel strip that one stretched image draw puts on the painter: the same pixels as a
    // line per row, without the painter's per-call cost for every row.
    const int n = last - first + 1;
    // Wide bands are filled directly: there the fill dominates, and a plain fill is cheaper
    // than stretching an image.
    if ((down ? rect.width() : rect.height()) > 64) {
        for (int i = 0; i < n; ++i) {
            const QColor colour = colorAtFraction(float(i) / span);
            if (down)
                painter->fillRect(QRect(rect.left(), first + i, rect.width(), 1), colour);
            else
                painter->fillRect(QRect(first + i, rect.top(), 1, rect.height()), colour);
        }
        return;
    }
    QImage strip(down ? 1 : n, down ? n : 1, QImage::Format_RGB32);
    for (int i = 0; i < n; ++i) {
        const QRgb colour = colorAtFraction(float(i) / span).rgb();
        if (down)
            strip.setPixel(0, i, colour);
        else
            strip.setPixel(i, 0, colour);
    }
    // Smooth scaling would blend neighbouring strip pixels, so it is off during the stretch and
    // each strip pixel is simply repeated across the band. The caller's setting is put back
    // afterwards.
    const bool smooth = painter->testRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(rect, strip);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void OmbrelLinearGradient::drawGradientDown(QPainter *painter, QRect rect) const
{
    painter->save();
    // Without antialiasing each edge line covers exactly one row or column of pixels.
    painter->setRenderHint(QPainter::Antialiasing, false);
    drawRows(painter, rect, true);
    // Edges are drawn even over an empty rectangle.
    const int l = rect.left(), r = rect.right(), t = rect.top(), b = rect.bottom();
    // The order decides who owns the corner pixels: top is drawn over left, bottom over left, and
    // right over both top and bottom.
    if (m_borders[Left].isValid()) {
        painter->setPen(m_borders[Left]);
        painter->drawLine(l, t, l, b);
    }
    if (m_borders[Bottom].isValid()) {
        painter->setPen(m_borders[Bottom]);
        painter->drawLine(l, b, r, b);
    }
    if (m_borders[Top].isValid()) {
        painter->setPen(m_borders[Top]);
        painter->drawLine(l, t, r, t);
    }
    if (m_borders[Right].isValid()) {
        painter->setPen(m_borders[Right]);
        painter->drawLine(r, t, r, b);
    }
    painter->restore();
}

void OmbrelLinearGradient::drawGradientAcross(QPainter *painter, QRect rect) const
{
    drawRows(painter, rect, false);
}

QImage OmbrelLinearGradient::gradientImage(int width, int height) const
{
    if (width < 1 || height < 1)
        return QImage();
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage has uninitialised memory, so it is given a defined content before anything is
    // painted.
    image.fill(Qt::black);
    {
        // The inner block ends the painter before the image is converted and replaced; a QImage
        // must not be reassigned while a painter is active on it.
        QPainter painter(&image);
        drawGradientDown(&painter, QRect(0, 0, width, height));
    }
    // RGB32 has no alpha. After this conversion the value 0 written to the corners really is
    // transparent.
    image = image.convertToFormat(QImage::Format_ARGB32);
    const int w = width, h = height;
    // Small sizes make points such as w - 2 negative, so each write is checked against the image
    // instead of requiring a minimum size.
    auto put = [&](int x, int y, QRgb value) {
        if (x >= 0 && y >= 0 && x < w && y < h)
            image.setPixel(x, y, value);
    };
    // Three pixels per corner: the corner itself and its neighbour along each side.
    const QPoint cuts[] = {{0, 0},         {0, 1},         {1, 0},         {0, h - 1},
                           {1, h - 1},     {0, h - 2},     {w - 1, 0},     {w - 2, 0},
                           {w - 1, 1},     {w - 1, h - 1}, {w - 2, h - 1}, {w - 1, h - 2}};
    for (const QPoint &p : cuts)
        put(p.x(), p.y(), 0);
    // Joins the outline across the cut corners by colouring the pixel diagonally inside each one.
    // The left edge's colour stands for the whole frame here, whatever the other edges have. It
    // must follow the cuts, because in images two pixels wide or high both touch the same pixels
    // and the frame has to win.
    if (m_borders[Left].isValid()) {
        const QRgb frame = m_borders[Left].rgb() | 0xFF000000u;
        for (const QPoint &p : {QPoint(1, 1), QPoint(1, h - 2), QPoint(w - 2, 1), QPoint(w - 2, h - 2)})
            put(p.x(), p.y(), frame);
    }
    return image;
}

QPixmap OmbrelLinearGradient::gradientPixmap(int width, int height) const
{
    return QPixmap::fromImage(gradientImage(width, height));
}

// Finds the glyph columns from marker pixels in row 7 of the strip: a pixel with green in it
// starts a glyph, and the next one with red in it, counted from the start pixel on, ends it. A
// start at column 3 and a stop at column 7 give a width of 5, both markers included.
bool OmbrelLinearGradient::loadAlphabet()
{
    Alphabet &a = alphabet();
    if (a.tried)
        return a.ok;
    a.tried = true;
    // The image is decoded from the embedded bytes, so badges can be made as images without a
    // display; the shared pixmap is taken only where one can exist.
    for (unsigned i = 0; i < dravo::images::imageCount; ++i) {
        const auto &entry = dravo::images::imageTable[i];
        if (std::strcmp(entry.name, "Alphabet") == 0) {
            a.image = QImage::fromData(entry.png, int(entry.length), "PNG");
            break;
        }
    }
    // A QPixmap needs a GUI application, so under a plain QCoreApplication the pointer stays null
    // and just the image is used.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        a.pixmap = getAlphabetPixmap();
    // Row 7 holds the markers, so an image with fewer than 8 rows cannot be measured.
    if (a.image.isNull() || a.image.height() < 8)
        return false;
    a.image = a.image.convertToFormat(QImage::Format_RGB32);
    int glyph = 0;
    for (int x = 0; x < a.image.width() && glyph < 26; ++x) {
        if (qGreen(a.image.pixel(x, 7)) == 0)
            continue;
        int stop = x;
        while (stop < a.image.width() && qRed(a.image.pixel(stop, 7)) == 0)
            ++stop;
        // A start marker without a stop ends the scan. The glyph is not counted, so the total
        // stays below 26 and loading reports failure.
        if (stop == a.image.width())
            break;
        a.start[glyph] = x;
        a.stop[glyph] = stop;
        a.width[glyph] = stop - x + 1;
        ++glyph;
        // The loop's own increment then steps past the stop marker, so it is not taken for the
        // start of the next glyph.
        x = stop;
    }
    a.ok = glyph == 26;
    return a.ok;
}

int OmbrelLinearGradient::glyphStart(int index)
{
    // Does not load the strip itself: before loadAlphabet() the measurements are still 0, the same
    // value as for an index outside 0..25.
    return index >= 0 && index < 26 ? alphabet().start[index] : 0;
}

int OmbrelLinearGradient::glyphStop(int index)
{
    return index >= 0 && index < 26 ? alphabet().stop[index] : 0;
}

int OmbrelLinearGradient::glyphWidth(int index)
{
    return index >= 0 && index < 26 ? alphabet().width[index] : 0;
}

// Goes over the text twice, first to find the width and then to draw, and both passes must skip
// and advance alike or glyphs would run past the image. With two glyphs of width 5, "A B" needs 8
// + 7 + 4 + 7 = 26 pixels; the glyphs start at 5 and 16, which leaves 5 columns free on either
// side.
QImage OmbrelLinearGradient::statusImage(const QString &text) const
{
    const bool haveGlyphs = loadAlphabet();
    const Alphabet &a = alphabet();
    auto glyphOf = [&](QChar c) { return c >= u'A' && c <= u'Z' && haveGlyphs ? c.unicode() - u'A' : -1; };
    int width = 8;
    for (QChar c : text) {
        if (c == u' ')
            width += 4;
        else if (int g = glyphOf(c); g >= 0)
            width += a.width[g] + 2;
    }
    QImage image = gradientImage(width, 13);
    // An invalid contrast colour draws as black.
    const QRgb ink = (m_contrastColor.isValid() ? m_contrastColor.rgb() : qRgb(0, 0, 0)) | 0xFF000000u;
    int x = 5;
    for (QChar c : text) {
        if (c == u' ') {
            x += 4;
            continue;
        }
        const int g = glyphOf(c);
        if (g < 0)
            continue;
        // Rows 0 to 5 of the strip land on rows 4 to 9 of the badge. Black strip pixels are set in
        // the ink colour and the others leave the gradient visible.
        for (int row = 0; row < 6; ++row)
            for (int column = a.start[g]; column <= a.stop[g]; ++column)
                if (qRed(a.image.pixel(column, row)) == 0)
                    image.setPixel(x + column - a.start[g], row + 4, ink);
        x += a.width[g] + 2;
    }
    return image;
}

QPixmap OmbrelLinearGradient::statusPixmap(const QString &text) const
{
    return QPixmap::fromImage(statusImage(text));
}

QPixmap OmbrelLinearGradient::statusPixmap(int width, int height, const QString &text,
                                           const QFont &font) const
{
    QPixmap pixmap = gradientPixmap(width, height);
    // A width or height below 1 gives a null pixmap, on which a QPainter cannot be opened.
    if (pixmap.isNull())
        return pixmap;
    QPainter painter(&pixmap);
    painter.setFont(font);
    painter.setPen(m_contrastColor.isValid() ? m_contrastColor : QColor(Qt::black));
    // Both corner points are inclusive, so the text area is the badge less one pixel on each side,
    // clear of the edge lines.
    painter.drawText(QRect(QPoint(1, 1), QPoint(width - 2, height - 2)), Qt::AlignCenter, text);
    return pixmap;
}

QPixmap OmbrelLinearGradient::statusPixmap(const QString &text, const QFont &font, int hMargin,
                                           int vMargin) const
{
    const QFontMetrics metrics(font);
    const QRect bounds = metrics.boundingRect(text);
    // The width follows the text's bounds but the height comes from the font, so badges in one
    // font are equally high with or without descenders.
    QPixmap pixmap = gradientPixmap(bounds.width() + 2 * hMargin, metrics.height() + 2 * vMargin);
    if (pixmap.isNull())
        return pixmap;
    QPainter painter(&pixmap);
    painter.setFont(font);
    painter.setPen(m_contrastColor.isValid() ? m_contrastColor : QColor(Qt::black));
    painter.drawText(hMargin, vMargin + metrics.ascent(), text);
    return pixmap;
}

OmbrelLinearGradient OmbrelLinearGradient::badgeGradient(bool hasFocus, bool selected, bool hovering)
{
    // Built on the first call and returned by value, so a caller may change its copy. Selection
    // with focus is tested first; selection without focus looks the same as hovering, and focus
    // alone changes nothing.
    static const struct Badges {
        OmbrelLinearGradient neutral{int(FillBadge) | int(BorderAll)};
        OmbrelLinearGradient focusedSelection{int(FillOrange) | int(BorderAll)};
        OmbrelLinearGradient selection{int(FillSky) | int(BorderAll)};
        Badges() { neutral.setContrastColor(QColor(48, 48, 48)); }
    } badges;
    if (selected && hasFocus)
        return badges.focusedSelection;
    if (selected || hovering)
        return badges.selection;
    return badges.neutral;
}

QPixmap *OmbrelLinearGradient::toolbuttonPixmap(int fill)
{
    // One slot per fill 0..50 and one shared by the numbers without a row above them. Kept
    // for the program's life and never destroyed: callers hold these pointers until exit.
    static QPixmap *cache[lastFill + 2] = {};
    // 0xF21 and 33 name the same tile. A number such as 200 goes to the shared slot, where having
    // no stops gives a black tile with cut corners.
    const int number = fill & 0xFF;
    const int slot = number <= lastFill ? number : lastFill + 1;
    if (!cache[slot])
        cache[slot] = new QPixmap(OmbrelLinearGradient(number | BorderAll).gradientPixmap(16, 16));
    return cache[slot];
}
