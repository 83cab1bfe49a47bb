// The glyph strip (checked with pngcheck and pixel probes against the published glyph shapes),
// glyph and text badges, and the shared tool-button tiles.
#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include "foundation/images/ImageGetters.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPixmap>

#include <cstring>

using namespace dravo::test;
using G = OmbrelLinearGradient;

namespace {

// The glyphs, rows 0 to 5, '#' ink: the published shapes, typed here from the table.
const char *const glyphs[26] = {
    ".##./#..#/####/#..#/#..#/....", "###./#..#/###./#..#/###./....",
    ".##./#..#/#.../#..#/.##./....", "###./#..#/#..#/#..#/###./....",
    "###/#../###/#../###/...",       "###/#../###/#../#../...",
    ".###/#.../#.##/#..#/.##./....", "#..#/#..#/####/#..#/#..#/....",
    "#/#/#/#/#/.",                   "...#/...#/...#/#..#/.##./....",
    "#..#/#.#./##../#.#./#..#/....", "#../#../#../#../###/...",
    "#...#/##.##/#.#.#/#...#/#...#/.....", "#...#/##..#/#.#.#/#..##/#...#/.....",
    ".##./#..#/#..#/#..#/.##./....", "###./#..#/###./#.../#.../....",
    ".##./#..#/#..#/#..#/.##./...#", "###./#..#/###./#.#./#..#/....",
    ".###/#.../.##./...#/###./....", "###/.#./.#./.#./.#./...",
    "#..#/#..#/#..#/#..#/.##./....", "#...#/#...#/.#.#./.#.#./..#../.....",
    "#...#/#.#.#/#.#.#/#.#.#/.#.#./.....", "#...#/.#.#./..#../.#.#./#...#/.....",
    "#...#/.#.#./..#../..#../..#../.....", "###/..#/.#./#../###/...",
};
const int starts[26] = {2, 8, 14, 20, 26, 31, 36, 42, 48, 51, 57, 63, 68,
                        75, 82, 88, 94, 100, 106, 112, 117, 123, 130, 137, 144, 151};

// Splits a glyph into its six rows. The rows of one glyph are equally long, so callers take the
// length of row 0 as the glyph's width.
QStringList rowsOf(int glyph)
{
    return QString::fromLatin1(glyphs[glyph]).split(QLatin1Char('/'));
}

// Searches the image table by name and returns null when the strip isn't there, which the caller
// has to check before reading the bytes.
const dravo::images::ImageEntry *stripEntry()
{
    for (unsigned i = 0; i < dravo::images::imageCount; ++i)
        if (std::strcmp(dravo::images::imageTable[i].name, "Alphabet") == 0)
            return &dravo::images::imageTable[i];
    return nullptr;
}

// Holds the typed table against two things: the pixels of the embedded PNG, and the starts, widths
// and stops that the gradient class reports for the same glyphs.
TEST(GlyphStrip, PngcheckSizeColourTypeAndGlyphColumns)
{
    const auto *entry = stripEntry();
    ASSERT_NE(entry, nullptr);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("alphabet.png"));
    // The embedded bytes go to disk unchanged, so pngcheck judges the stored PNG itself and not a
    // copy encoded again by Qt.
    writeFile(file, QByteArray(reinterpret_cast<const char *>(entry->png), int(entry->length)));
    const QString pngcheck = findTool(QStringLiteral("pngcheck"));
    ASSERT_FALSE(pngcheck.isEmpty()) << "pngcheck is missing (scripts/install-deps)";
    const ToolResult r = runTool(pngcheck, {file});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("160x8, 24-bit RGB, non-interlaced")) << r.out.toStdString();

    // RGB32 pixels read back with full alpha, as qRgb() builds them, so the two can be compared
    // directly.
    const QImage strip = QImage(file).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(strip.size(), QSize(160, 8));
    ASSERT_TRUE(G::loadAlphabet());
    for (int g = 0; g < 26; ++g) {
        SCOPED_TRACE(char('A' + g));
        const QStringList rows = rowsOf(g);
        const int width = int(rows[0].size());
        EXPECT_EQ(G::glyphStart(g), starts[g]);
        EXPECT_EQ(G::glyphWidth(g), width);
        // The stop is the last column of the glyph, not the one after it: A runs from 2 to 2 + 4 -
        // 1 = 5.
        EXPECT_EQ(G::glyphStop(g), starts[g] + width - 1);
        const QRgb first = width == 1 ? qRgb(255, 255, 0) : qRgb(0, 255, 0);
        EXPECT_EQ(strip.pixel(starts[g], 7), first);
        if (width > 1) {
            EXPECT_EQ(strip.pixel(starts[g] + width - 1, 7), qRgb(255, 0, 0));
        }
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(strip.pixel(starts[g] + x, y), rows[y][x] == u'#' ? qRgb(0, 0, 0) : qRgb(255, 255, 255))
                    << "row " << y << " column " << x;
        // Paper on both sides, row 6 empty, and the marker row black between the marks.
        EXPECT_EQ(strip.pixel(starts[g] - 1, 2), qRgb(255, 255, 255));
        EXPECT_EQ(strip.pixel(starts[g], 6), qRgb(255, 255, 255));
        EXPECT_EQ(strip.pixel(starts[g] - 1, 7), qRgb(0, 0, 0));
    }
}

// Draws each expected badge by hand on the plain gradient tile and compares whole images, so a
// stray pixel fails as surely as a missing one.
TEST(GlyphBadge, LayoutAndInk)
{
    struct Case {
        const char *text;
        int width;
    };
    // A badge is 8 pixels wide plus, for each capital, its width and a gap of 2, and 4 for each
    // space. "MW" gives 8 + 7 + 7 = 22. The hyphen in "A-Z" adds nothing, like the small letters.
    const Case cases[] = {
        {"AB C", 30}, // 8 + 6 + 6 + 4 + 6
        {"ab", 8},    // small letters add nothing
        {"", 8},
        {"I", 11},
        {"MW", 22},
        {"A-Z", 8 + 6 + 5},
    };
    const G gradient(0xF21); // contrast (96,96,96)
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QImage badge = gradient.statusImage(QString::fromLatin1(c.text));
        EXPECT_EQ(badge.size(), QSize(c.width, 13));
        EXPECT_EQ(gradient.statusPixmap(QString::fromLatin1(c.text)).size(), QSize(c.width, 13));
        // Every glyph pixel where it belongs; everything else the badge's own fill or frame.
        const QImage blank = gradient.gradientImage(c.width, 13);
        QImage expected = blank;
        // Ink begins at column 5 and row 4. In "AB C" the A is drawn at 5 and the B at 11, the
        // space moves x from 17 to 21, and the C covers 21 to 24. That leaves 5 columns free on
        // the right of the 30, as on the left.
        int x = 5;
        for (const char *p = c.text; *p; ++p) {
            if (*p == ' ') {
                x += 4;
                continue;
            }
            // Other characters are skipped without moving x, in step with the widths above.
            if (*p < 'A' || *p > 'Z')
                continue;
            const QStringList rows = rowsOf(*p - 'A');
            // All six rows are drawn, because the tail of Q lies in the last one and lands in
            // badge row 9.
            for (int y = 0; y < 6; ++y)
                for (int gx = 0; gx < rows[y].size(); ++gx)
                    if (rows[y][gx] == u'#')
                        expected.setPixel(x + gx, y + 4, qRgba(96, 96, 96, 255));
            x += int(rows[0].size()) + 2;
        }
        EXPECT_EQ(badge, expected);
    }
    // An invalid contrast colour draws black.
    G noContrast;
    noContrast.setColorAt(0.0f, QColor(200, 200, 200));
    // Pixel (5, 4) is the top of the I, whose single column is inked there.
    EXPECT_EQ(noContrast.statusImage(QStringLiteral("I")).pixel(5, 4), qRgba(0, 0, 0, 255));
}

TEST(TextBadges, SizesFollowTheFont)
{
    const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const QFontMetrics metrics(font);
    const G gradient(0xF0E);
    // The margins 4 and 1 apply on both sides, hence 8 more in width and 2 more in height than the
    // font's measures.
    const QPixmap text = gradient.statusPixmap(QStringLiteral("3 errors"), font, 4, 1);
    EXPECT_EQ(text.size(), QSize(metrics.boundingRect(QStringLiteral("3 errors")).width() + 8, metrics.height() + 2));
    const QPixmap sized = gradient.statusPixmap(40, 16, QStringLiteral("OK"), font);
    EXPECT_EQ(sized.size(), QSize(40, 16));
    // The text is drawn in the contrast colour (white) over the dark grey tile.
    const QImage image = sized.toImage();
    // Looks for one pure white pixel, since smoothed letter edges blend with the tile. The two
    // outermost pixels on each side are left out so that the tile's border can't pass for text.
    bool white = false;
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 38; ++x)
            white = white || image.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_TRUE(white);
}

TEST(ToolButtonTiles, SharedPerFillAndSafeForAnyStoredValue)
{
    QPixmap *red = G::toolbuttonPixmap(G::FillRed);
    ASSERT_NE(red, nullptr);
    // Compares pointers, not contents: a second request must hand out the same shared pixmap.
    EXPECT_EQ(G::toolbuttonPixmap(G::FillRed), red);
    EXPECT_EQ(red->size(), QSize(16, 16));
    // Image comparison in Qt takes the pixel format into account, so the pixmap is converted
    // before it is held against the freshly drawn gradient.
    EXPECT_EQ(red->toImage().convertToFormat(QImage::Format_ARGB32), G(int(G::FillRed) | int(G::BorderAll)).gradientImage(16, 16));
    // Edge bits above the low byte name the same fill; values beyond 50 (from a damaged or
    // newer record) get the shared tile of the row-less gradient instead of a cache overrun.
    EXPECT_EQ(G::toolbuttonPixmap(0x301), red);
    // The low byte decides the fill: 1234 is 0x4D2 and leaves 0xD2 = 210, while -1 and 0x7FFFFFFF
    // both leave 255. These values therefore lie beyond 50 and share the tile that 51 gets.
    const int stored[] = {51, 200, 255, 1234, -1, 0x7FFFFFFF};
    QPixmap *outside = G::toolbuttonPixmap(51);
    for (int value : stored) {
        SCOPED_TRACE(value);
        QPixmap *tile = G::toolbuttonPixmap(value);
        ASSERT_NE(tile, nullptr);
        if ((value & 0xFF) > 50) {
            EXPECT_EQ(tile, outside);
        }
        EXPECT_EQ(tile->size(), QSize(16, 16));
    }
    EXPECT_EQ(outside->toImage().pixel(8, 8), qRgba(0, 0, 0, 255));
}

} // namespace
