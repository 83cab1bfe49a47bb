// The page-size table against the toolkit's page sizes and libpaper's paperconf (both within
// 1 point and 1 millimetre, with the committed list of known differences), and the page
// geometry of a page setup.
#include "ide/dialogs/core/PageSizes.h"

#include "tests/common/TestUtil.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>

using namespace PageSizes;

namespace {

// Holds the page-size table against two outside sources, the toolkit and the paperconf program,
// and checks names, paper sources and page-setup arithmetic with fixed figures. Both comparisons
// work alike: a size more than one unit off goes into a set of seen names, which must equal the
// set this function reads from the differences file for that source. A new difference therefore
// fails, and so does a listed one that no longer occurs. In the file, a tab ends the part that is
// read, and its first blank parts the source from the size name, so "paperconf Envelope #10" gives
// "Envelope #10".
QSet<QString> knownDifferences(const QString &oracle)
{
    QSet<QString> names;
    QFile f(dravo::test::dataPath(QStringLiteral("page-size-differences.txt")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QString head = line.section(QLatin1Char('\t'), 0, 0);
        if (head.section(QLatin1Char(' '), 0, 0) == oracle)
            names.insert(head.section(QLatin1Char(' '), 1));
    }
    return names;
}

std::string joined(const QSet<QString> &set)
{
    // A QSet has no fixed order, so the names are sorted before two sets are compared as text.
    QStringList list = set.values();
    list.sort();
    return list.join(QStringLiteral(", ")).toStdString();
}

// The limit is inclusive: 1225 against 1224 still agrees.
bool near(double a, double b) { return std::abs(a - b) <= 1.0; }

TEST(PageSizes, NamesAndSourcesByNumber)
{
    const struct {
        int value;
        const char *name;
    } sizes[] = {{A4, "A4"},       {B5, "B5 (JIS)"},          {Letter, "Letter"},   {Comm10E, "Envelope #10"},
                 {Ledger, "Ledger"}, {Custom, "Custom"},       {31, "Unknown"},      {-1, "Unknown"}};
    for (const auto &s : sizes)
        EXPECT_EQ(pageSizeString(s.value), QString::fromLatin1(s.name)) << s.value;
    EXPECT_EQ(paperSourceString(0), QStringLiteral("Only One"));
    EXPECT_EQ(paperSourceString(9), QStringLiteral("Large format"));
    EXPECT_EQ(paperSourceString(12), QStringLiteral("Form Source"));
    EXPECT_EQ(paperSourceString(13), QStringLiteral("Unknown"));
    // Custom has a name but no fixed size, so it gives the same 0 by 0 as a number outside the
    // table.
    EXPECT_EQ(pointSize(Custom), QSize(0, 0));
    EXPECT_EQ(pointSize(99), QSize(0, 0));
}

TEST(PageSizes, AgreeWithTheToolkitsPageSizes)
{
    const QSet<QString> known = knownDifferences(QStringLiteral("qt"));
    QSet<QString> seen;
    // Relies on the fixed sizes being numbered from 0 up to Custom; one numbered after it would go
    // unchecked.
    for (int s = 0; s < Custom; ++s) {
        const QPageSize q = qPageSize(s);
        const QSizeF pt = q.sizePoints();
        const QSizeF mm = q.size(QPageSize::Millimeter);
        // A millimetre is about 2.83 points, so the point comparison is the stricter one; the
        // other checks what millimetreSize returns.
        const bool same = near(pt.width(), pointSize(s).width()) && near(pt.height(), pointSize(s).height()) &&
                          near(mm.width(), millimetreSize(s).width()) && near(mm.height(), millimetreSize(s).height());
        if (!same)
            seen.insert(pageSizeString(s));
        EXPECT_TRUE(same || known.contains(pageSizeString(s)))
            << pageSizeString(s).toStdString() << ": toolkit " << pt.width() << "x" << pt.height() << " pt, "
            << mm.width() << "x" << mm.height() << " mm";
    }
    EXPECT_EQ(joined(seen), joined(known)) << "the list of known differences is out of date";
    // The oracle's own figures for the sizes the table has in other forms.
    EXPECT_EQ(QPageSize(QPageSize::Ledger).sizePoints(), QSize(1224, 792));
    EXPECT_EQ(QPageSize(QPageSize::JisB5).sizePoints(), QSize(516, 729));
    EXPECT_EQ(pointSize(Ledger), QSize(1225, 791));
}

TEST(PageSizes, AgreeWithPaperconf)
{
    const QString paperconf = dravo::test::findTool(QStringLiteral("paperconf"));
    ASSERT_FALSE(paperconf.isEmpty()) << "paperconf (libpaper-utils) is missing";
    const auto ask = [&](const QString &name) {
        const auto r = dravo::test::runTool(paperconf, {QStringLiteral("-s"), QStringLiteral("-p"), name});
        // An ASSERT macro returns without a value and cannot be used in a lambda that returns a
        // size, so a failed run is recorded and the parsing goes on.
        EXPECT_EQ(r.exitCode, 0) << name.toStdString();
        const QStringList parts = QString::fromLatin1(r.out).simplified().split(QLatin1Char(' '));
        // Output without exactly two fields becomes an invalid size of -1 by -1, which then shows
        // up as a mismatch.
        return parts.size() == 2 ? QSizeF(parts[0].toDouble(), parts[1].toDouble()) : QSizeF();
    };
    EXPECT_EQ(ask(QStringLiteral("a4")).toSize(), QSize(595, 842));

    // libpaper's names of the table's sizes (its b5 is the ISO size, as the table's).
    const struct {
        int size;
        const char *name;
    } names[] = {
        {A4, "a4"},       {B5, "b5"},       {Letter, "letter"}, {Legal, "legal"},   {Executive, "executive"},
        {A0, "a0"},       {A1, "a1"},       {A2, "a2"},         {A3, "a3"},         {A5, "a5"},
        {A6, "a6"},       {A7, "a7"},       {A8, "a8"},         {A9, "a9"},         {B0, "b0"},
        {B1, "b1"},       {B10, "b10"},     {B2, "b2"},         {B3, "b3"},         {B4, "b4"},
        {B6, "b6"},       {B7, "b7"},       {B8, "b8"},         {B9, "b9"},         {C5E, "c5"},
        {Comm10E, "comm10"}, {DLE, "dl"},   {Folio, "folio"},   {Ledger, "ledger"}, {Tabloid, "tabloid"},
    };
    const QSet<QString> known = knownDifferences(QStringLiteral("paperconf"));
    QSet<QString> seen;
    for (const auto &n : names) {
        const QSizeF oracle = ask(QString::fromLatin1(n.name));
        const QSize table = pointSize(n.size);
        // Width is compared with width, so orientation counts: an upright sheet would not match
        // Ledger's 1225 by 791.
        const bool same = near(oracle.width(), table.width()) && near(oracle.height(), table.height());
        if (!same)
            seen.insert(pageSizeString(n.size));
        EXPECT_TRUE(same || known.contains(pageSizeString(n.size)))
            << n.name << ": paperconf " << oracle.width() << "x" << oracle.height() << ", table " << table.width()
            << "x" << table.height();
    }
    // Only sizes in the list above can be seen, so a paperconf entry in the file for any other
    // size fails here.
    EXPECT_EQ(joined(seen), joined(known)) << "the list of known differences is out of date";
}

TEST(PageSizes, PageSetupGeometry)
{
    // Margins to points are rounded to the nearest point.
    EXPECT_EQ(millimetresToPoints(15), 43); // 42.52
    EXPECT_EQ(millimetresToPoints(10), 28); // 28.35
    EXPECT_EQ(millimetresToPoints(1), 3);   // 2.83

    // No page size is set, so the expected 297 by 210 also depends on the default being A4, 210 by
    // 297, turned on its side.
    PageSetup landscape;
    landscape.orientation = Landscape;
    landscape.left = landscape.right = landscape.top = landscape.bottom = 10;
    EXPECT_EQ(landscape.pageMillimetres(), QSize(297, 210));
    // The margins come off the turned page: 297 - 10 - 10 = 277 wide and 210 - 10 - 10 = 190 high,
    // starting at the left and top margins.
    EXPECT_EQ(landscape.printableMillimetres(), QRect(10, 10, 277, 190));
    // At 96 dots per inch: 10 mm = 37.8 px, 277 mm = 1046.9 px, truncated.
    EXPECT_EQ(millimetresToPixels(landscape.printableMillimetres(), 96, 96), QRect(37, 37, 1046, 718));
}

} // namespace
