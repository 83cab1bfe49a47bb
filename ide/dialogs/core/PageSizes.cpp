/*
 * Answers questions about page sizes and paper sources from two constant tables indexed by the
 * stored number, and works out page geometry from them. Numbers outside a table give a fallback
 * value instead of an error. A page setup goes from table size to oriented page to printable
 * rectangle, all in whole millimetres, and only millimetresToPixels() brings in a resolution.
 */
#include "ide/dialogs/core/PageSizes.h"

namespace PageSizes {

namespace {

// A row's position is its PageSize number, which is why B10 sits between B1 and B2. A new size
// goes at the end together with its enum value and the count.
struct Row {
    const char *name;
    int wPt, hPt, wMm, hMm;
    QPageSize::PageSizeId id;
};

// Portrait dimensions; Ledger is listed wider than tall.
constexpr Row rows[pageSizeCount] = {
    {"A4", 595, 842, 210, 297, QPageSize::A4},
    {"B5 (JIS)", 499, 709, 176, 250, QPageSize::B5},
    {"Letter", 612, 792, 215, 279, QPageSize::Letter},
    {"Legal", 612, 1008, 215, 355, QPageSize::Legal},
    {"Executive", 540, 720, 190, 254, QPageSize::Executive},
    {"A0", 2384, 3370, 841, 1189, QPageSize::A0},
    {"A1", 1684, 2384, 594, 841, QPageSize::A1},
    {"A2", 1191, 1684, 420, 594, QPageSize::A2},
    {"A3", 842, 1191, 297, 420, QPageSize::A3},
    {"A5", 420, 595, 148, 210, QPageSize::A5},
    {"A6", 298, 420, 105, 148, QPageSize::A6},
    {"A7", 210, 298, 74, 105, QPageSize::A7},
    {"A8", 147, 210, 52, 74, QPageSize::A8},
    {"A9", 105, 147, 37, 52, QPageSize::A9},
    {"B0", 2835, 4008, 1000, 1414, QPageSize::B0},
    {"B1", 2004, 2835, 707, 1000, QPageSize::B1},
    {"B10", 88, 125, 31, 44, QPageSize::B10},
    {"B2", 1417, 2004, 500, 707, QPageSize::B2},
    {"B3", 1001, 1417, 353, 500, QPageSize::B3},
    {"B4", 709, 1001, 250, 353, QPageSize::B4},
    {"B6", 354, 499, 125, 176, QPageSize::B6},
    {"B7", 249, 354, 88, 125, QPageSize::B7},
    {"B8", 176, 249, 62, 88, QPageSize::B8},
    {"B9", 125, 176, 44, 62, QPageSize::B9},
    {"Envelope C5", 462, 649, 163, 229, QPageSize::C5E},
    {"Envelope #10", 298, 683, 105, 241, QPageSize::Comm10E},
    {"Envelope DL", 312, 624, 110, 220, QPageSize::DLE},
    {"Folio", 595, 935, 210, 330, QPageSize::Folio},
    {"Ledger", 1225, 791, 432, 279, QPageSize::Ledger},
    {"Tabloid", 791, 1225, 279, 432, QPageSize::Tabloid},
    {"Custom", 0, 0, 0, 0, QPageSize::A4},
};

const char *const sources[paperSourceCount] = {
    "Only One", "Lower", "Middle", "Manual", "Envelope", "Envelope (Manual)", "Automatically Select",
    "Tractor", "Small Format", "Large format", "Large Capacity", "Cassette", "Form Source",
};

bool valid(int size) { return size >= 0 && size < pageSizeCount; }

} // namespace

QString pageSizeString(int size)
{
    return valid(size) ? QString::fromLatin1(rows[size].name) : QStringLiteral("Unknown");
}

QString paperSourceString(int source)
{
    return source >= 0 && source < paperSourceCount ? QString::fromLatin1(sources[source]) : QStringLiteral("Unknown");
}

QSize pointSize(int size)
{
    return valid(size) ? QSize(rows[size].wPt, rows[size].hPt) : QSize(0, 0);
}

QSize millimetreSize(int size)
{
    return valid(size) ? QSize(rows[size].wMm, rows[size].hMm) : QSize(0, 0);
}

QPageSize qPageSize(int size)
{
    // Custom needs no case of its own, as its row carries the A4 id.
    return QPageSize(valid(size) ? rows[size].id : QPageSize::A4);
}

int millimetresToPoints(int mm)
{
    // 720/254 is 72/25.4 in integers, and 127, half the divisor, rounds to nearest for lengths
    // from 0 up: 210 mm gives 151327 / 254 = 595.
    return (720 * mm + 127) / 254;
}

QSize PageSetup::pageMillimetres() const
{
    const QSize s = millimetreSize(pageSize);
    // Transposing swaps whatever the table lists, so Ledger, 432 x 279 in portrait, becomes 279 x
    // 432 in landscape.
    return orientation != Portrait ? s.transposed() : s;
}

QRect PageSetup::printableMillimetres() const
{
    const QSize page = pageMillimetres();
    return QRect(left, top, page.width() - left - right, page.height() - top - bottom);
}

QRect millimetresToPixels(const QRect &mm, int dpiX, int dpiY)
{
    const auto x = [dpiX](int v) { return int(double(v) * dpiX / 25.4); };
    const auto y = [dpiY](int v) { return int(double(v) * dpiY / 25.4); };
    // Width and height are scaled on their own, not from the far edges. At 96 dpi a left of 15 mm
    // gives 56 and a width of 180 mm gives 680, ending at 736, whereas scaling 195 mm directly
    // would give 737.
    return QRect(x(mm.x()), y(mm.y()), x(mm.width()), y(mm.height()));
}

} // namespace PageSizes
