/*
 * Checks the embedded image table from the outside in: the external file tool must see each entry
 * as a PNG of its listed size, then the order of names, the getters and the handling of damaged
 * bytes are tested. The last test only draws, and only on request. Decoded pixmaps and the decode
 * counter are shared by the whole process, so tests compare the counter with a value taken just
 * before. Code that calls a getter earlier in the same process changes what later tests see.
 */
#include "foundation/images/ImageCache.h"
#include "foundation/images/ImageGetters.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QTemporaryDir>

using dravo::images::imageCount;
using dravo::images::imageTable;

namespace {

// Every image is a PNG of exactly its listed size, as file(1) reads it from the bytes.
TEST(Images, FileSeesEveryImageAtItsListedSize)
{
    DRAVO_REQUIRE_TOOL("file");
    // Pinned by hand: adding or removing an image means changing this number too.
    ASSERT_EQ(imageCount, 815u);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // With -b the tool leaves out the file name, so each line starts with the text that the
    // anchored pattern below expects.
    QStringList args{QStringLiteral("-b")};
    for (unsigned i = 0; i < imageCount; ++i) {
        const QString path = dir.filePath(QString::fromLatin1(imageTable[i].name) + QStringLiteral(".png"));
        dravo::test::writeFile(path, QByteArray(reinterpret_cast<const char *>(imageTable[i].png),
                                                imageTable[i].length));
        // One run takes all paths in table order, which is what lets output line i be checked
        // against entry i.
        args << path;
    }
    const auto r = dravo::test::runTool(QStringLiteral("file"), args);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    // Without trimming, the final newline would give an empty extra element, 816 instead of 815.
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), qsizetype(imageCount));
    // Accepts RGB and RGBA; palette, greyscale and interlaced images fail to match.
    const QRegularExpression re(QStringLiteral("^PNG image data, (\\d+) x (\\d+), 8-bit/color RGBA?, non-interlaced$"));
    for (unsigned i = 0; i < imageCount; ++i) {
        const auto m = re.match(QString::fromLatin1(lines[i]));
        ASSERT_TRUE(m.hasMatch()) << imageTable[i].name << ": " << lines[i].constData();
        EXPECT_EQ(m.captured(1).toInt(), imageTable[i].width) << imageTable[i].name;
        EXPECT_EQ(m.captured(2).toInt(), imageTable[i].height) << imageTable[i].name;
    }
}

// A strict "less than" between neighbours proves both claims at once: names that differ only in
// case compare as 0 and fail as duplicates.
TEST(Images, TableIsSortedWithoutRegardToCaseAndHasNoDuplicates)
{
    for (unsigned i = 1; i < imageCount; ++i)
        EXPECT_LT(QString::compare(QString::fromLatin1(imageTable[i - 1].name), QString::fromLatin1(imageTable[i].name),
                                   Qt::CaseInsensitive),
                  0)
            << imageTable[i].name;
}

TEST(Images, GettersDecodeOnceAndKeepThePixmap)
{
    const unsigned before = dravo::images::decodedCount();
    // Has to be the first call of this getter in the process, or the counter would not rise by
    // one.
    QPixmap *first = getEditCopyPixmap();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(dravo::images::decodedCount(), before + 1);
    EXPECT_EQ(getEditCopyPixmap(), first);
    EXPECT_EQ(dravo::images::decodedCount(), before + 1);
    EXPECT_EQ(first->size(), QSize(16, 16));
    EXPECT_EQ(getSplashScreenPixmap()->size(), QSize(550, 300));
    EXPECT_EQ(getOptionDropdownPixmap()->size(), QSize(8, 5));

    // Every getter answers a pixmap of the table's size, the same one on the next call.
    for (unsigned i = 0; i < imageCount; ++i) {
        QPixmap *p = imageTable[i].getter();
        ASSERT_NE(p, nullptr) << imageTable[i].name;
        EXPECT_EQ(p->size(), QSize(imageTable[i].width, imageTable[i].height)) << imageTable[i].name;
        EXPECT_EQ(imageTable[i].getter(), p) << imageTable[i].name;
    }
}

TEST(Images, DamagedDataGivesAnEmptyPixmapEveryTime)
{
    QByteArray damaged(reinterpret_cast<const char *>(imageTable[0].png), imageTable[0].length);
    // Flips four bits of the middle byte; the cut below then takes the 12-byte end chunk and 8
    // bytes before it.
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
    damaged.truncate(damaged.size() - 20);
    const QByteArray garbage("not a png at all");
    for (const QByteArray &bytes : {damaged, garbage, QByteArray()}) {
        QPixmap *cache = nullptr;
        const unsigned before = dravo::images::decodedCount();
        QPixmap *p = dravo::images::cachedPixmap(cache, reinterpret_cast<const unsigned char *>(bytes.constData()),
                                                 unsigned(bytes.size()));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->isNull());
        EXPECT_EQ(p->size(), QSize(0, 0));
        // Passing no data shows that the second answer comes from the cache, so a failed decode is
        // kept and not tried again.
        EXPECT_EQ(dravo::images::cachedPixmap(cache, nullptr, 0), p);
        EXPECT_EQ(dravo::images::decodedCount(), before + 1);
        delete cache; // this test's own cache, unlike the getters' ones, does not live for the run
    }
}

// Writes a contact sheet of every image, twice its size with its name, when DRAVO_IMAGE_SHEET
// names a file (for review by eye; written as pages).
TEST(Images, ContactSheet)
{
    const QString out = qEnvironmentVariable("DRAVO_IMAGE_SHEET");
    if (out.isEmpty())
        GTEST_SKIP() << "set DRAVO_IMAGE_SHEET=<file.png> to write a contact sheet";
    const int cellWidth = 200, width = 8 * cellWidth;
    QPixmap sheet(width, 20000);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    int x = 0, y = 0, rowHeight = 0;
    for (unsigned i = 0; i < imageCount; ++i) {
        const QPixmap *pm = imageTable[i].getter();
        // Twice the size, but no wider than the sheet, with the height scaled to match; the
        // maximum with 1 keeps an empty pixmap from dividing by zero.
        const int w = std::min(pm->width() * 2, width), h = pm->height() * w / std::max(1, pm->width());
        // Rounded up to whole cells: a 550 pixel image is drawn 1100 wide and takes 6 cells, 1200
        // pixels.
        const int cells = (w + cellWidth - 1) / cellWidth;
        if (x + cells * cellWidth > width) {
            x = 0;
            y += rowHeight + 6;
            rowHeight = 0;
        }
        p.drawPixmap(QRect(x, y, w, h), *pm);
        p.drawText(QRect(x, y + h, cells * cellWidth, 12), Qt::AlignLeft, QString::fromLatin1(imageTable[i].name));
        x += cells * cellWidth;
        rowHeight = std::max(rowHeight, h + 12);
    }
    p.end();
    // Pages of a size an image viewer shows whole: <out>-1.png, <out>-2.png, ...
    const int pageHeight = 1200, total = y + rowHeight;
    // The last page holds just the rest: a total of 2500 gives pages of 1200, 1200 and 100.
    for (int page = 0; page * pageHeight < total; ++page) {
        const QString name = out.left(out.lastIndexOf(QLatin1Char('.'))) + QStringLiteral("-%1.png").arg(page + 1);
        EXPECT_TRUE(sheet.copy(0, page * pageHeight, width, std::min(pageHeight, total - page * pageHeight)).save(name));
    }
}

} // namespace
