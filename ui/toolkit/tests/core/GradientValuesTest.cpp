// Gradient values, names and row painting into a QImage, without a QGuiApplication; the row
// colours are compared with an independent Python computation of the stop table.
#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>

using namespace dravo::test;
using G = OmbrelLinearGradient;

namespace {

// The cast gives null both without an application object and with a plain QCoreApplication, so
// either kind of test main passes. A main that creates a QGuiApplication fails here.
TEST(GradientValues, NeedNoGuiApplication)
{
    EXPECT_EQ(qobject_cast<QGuiApplication *>(QCoreApplication::instance()), nullptr);
}

// Calls setGradient() repeatedly on one object to see what survives, then builds fresh objects to
// see what each number sets by itself.
TEST(GradientValues, SetGradientKeepsWhatARowDoesNotSet)
{
    // The low byte, 0x21, picks the stops and the contrast colour. The bits above it pick the
    // edges to colour: 0x100 top, 0x200 bottom, 0x400 left, 0x800 right, so 0xF00 asks for all
    // four.
    G g(0xF21);
    EXPECT_EQ(g.fill(), 0xF21);
    ASSERT_EQ(g.stops().size(), 1);
    EXPECT_EQ(g.colorAt(0.0f), QColor(232, 232, 232));
    for (G::Border b : {G::BorderLeft, G::BorderRight, G::BorderTop, G::BorderBottom})
        EXPECT_EQ(g.colorAt(b), QColor(224, 224, 224));
    EXPECT_EQ(g.contrastColor(), QColor(96, 96, 96));

    g.setGradient(1); // no edge bits: the edges stay, the contrast turns white
    EXPECT_EQ(g.colorAt(G::BorderTop), QColor(224, 224, 224));
    EXPECT_EQ(g.contrastColor(), QColor(255, 255, 255));
    // The stops are replaced, not added to: the single stop of 0x21 is gone and the two of
    // gradient 1 are there.
    EXPECT_EQ(g.stops().size(), 2);
    g.setGradient(3); // contrast unchanged
    EXPECT_EQ(g.contrastColor(), QColor(255, 255, 255));
    EXPECT_EQ(g.colorAt(1.0f), QColor(255, 204, 83));

    struct Case {
        int number;
        int stops;
        QColor top, bottom, left, right;
    };
    // A default QColor is invalid, which is what colorAt() returns for an edge that was not set.
    const QColor none;
    const QColor ice(184, 214, 251), match(255, 218, 117), red(167, 29, 35);
    // Example: 0xD01 is 0x100 + 0x400 + 0x800 over gradient 1, so top, left and right are red and
    // the bottom stays invalid. Numbers 0, 26 and 60 yield no stops at all.
    const Case cases[] = {
        {26, 0, none, none, none, none},
        {60, 0, none, none, none, none},
        {0, 0, none, none, none, none},
        {27, 2, ice, ice, ice, ice},           // fixed edges, whatever the mask
        {0x123, 2, match, none, none, none},   // top only, the bottom bit is ignored
        {0x223, 2, match, none, none, none},
        {0xD01, 2, red, none, red, red},
        {0x121, 1, QColor(224, 224, 224), none, none, none},
        {46, 4, none, none, none, none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        const G fresh(c.number);
        EXPECT_EQ(fresh.stops().size(), c.stops);
        EXPECT_EQ(fresh.colorAt(G::BorderTop), c.top);
        EXPECT_EQ(fresh.colorAt(G::BorderBottom), c.bottom);
        EXPECT_EQ(fresh.colorAt(G::BorderLeft), c.left);
        EXPECT_EQ(fresh.colorAt(G::BorderRight), c.right);
    }
    // 0x32B holds the top and bottom bits, 0x100 + 0x200, over gradient 0x2B. The left edge stays
    // unset, and Border(0) names no edge, so it has no colour either.
    EXPECT_EQ(G(0x32B).colorAt(G::BorderTop), QColor(101, 147, 207));
    EXPECT_EQ(G(0x32B).colorAt(G::BorderBottom), QColor(101, 147, 207));
    EXPECT_FALSE(G(0x32B).colorAt(G::BorderLeft).isValid());
    EXPECT_FALSE(G(0x32B).colorAt(G::Border(0)).isValid());
}

// Two gradients are equal when their colours agree, however they were made. 0x121 and 0x221 share
// their stops but colour different edges, so they differ.
TEST(GradientValues, EqualityIgnoresTheFillNumber)
{
    EXPECT_NE(G(0x121), G(0x221));
    // Rebuilds gradient 0x21 through the setters. Its fill() stays 0, as only a gradient number
    // sets it, yet it equals G(0x21).
    G byHand;
    byHand.setColorAt(0.0f, QColor(232, 232, 232));
    byHand.setContrastColor(QColor(96, 96, 96));
    EXPECT_EQ(G(0x21), byHand);
    EXPECT_EQ(byHand.fill(), 0);
    // BorderAll sets the four edges in one call, matching the 0xF00 bits of the number compared
    // next.
    byHand.setColorAt(G::BorderAll, QColor(224, 224, 224));
    EXPECT_EQ(G(0xF21), byHand);
    // A copy shares until one side changes.
    G copy = byHand;
    // Writing to the copy must not reach byHand, which is why byHand is asked for the new stop at
    // 0.5 and must not have it.
    copy.setColorAt(0.5f, QColor(1, 2, 3));
    EXPECT_NE(copy, byHand);
    EXPECT_FALSE(byHand.colorAt(0.5f).isValid());
    // clear() drops the stops but keeps the edge colours.
    copy.clear();
    EXPECT_TRUE(copy.stops().isEmpty());
    EXPECT_EQ(copy.colorAt(G::BorderLeft), QColor(224, 224, 224));
}

TEST(GradientValues, BadgeGradients)
{
    struct Case {
        bool focus, selected, hovering;
        int number; // low byte of the expected built-in gradient
    };
    // In these rows selected with focus gives orange whether hovering or not, and selected without
    // focus gives sky. When not selected, hovering decides between sky and badge, and focus alone
    // changes nothing.
    const Case cases[] = {
        {false, true, false, G::FillSky},    {true, false, true, G::FillSky},
        {true, true, false, G::FillOrange},  {true, true, true, G::FillOrange},
        {false, false, false, G::FillBadge}, {true, false, false, G::FillBadge},
        {false, false, true, G::FillSky},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.focus << c.selected << c.hovering);
        // The expected gradient carries all four edges. For FillBadge the contrast colour is also
        // replaced, because badgeGradient() gives that fill a darker one than the number alone
        // does.
        G expected(c.number | G::BorderAll);
        if (c.number == G::FillBadge)
            expected.setContrastColor(QColor(48, 48, 48));
        EXPECT_EQ(G::badgeGradient(c.focus, c.selected, c.hovering), expected);
    }
}

// Tests run in the order of their definition by default, so this one must stay ahead of NameLists,
// whose calls for the lists could otherwise set up the table first.
TEST(GradientValues, DecodeBeforeTheListIsAskedFor)
{
    // The first call in this process: the name table must exist already.
    EXPECT_EQ(G::decodeGradient(QStringLiteral("Dark Gray")), 14);
    // Names match by exact letter case. An unknown or null name gives 0, the number of a gradient
    // without stops.
    EXPECT_EQ(G::decodeGradient(QStringLiteral("dark gray")), 0);
    EXPECT_EQ(G::decodeGradient(QStringLiteral("Charcoal")), 15);
    EXPECT_EQ(G::decodeGradient(QString()), 0);
}

TEST(GradientValues, NameLists)
{
    const QStringList user = G::userGradientList();
    ASSERT_EQ(user.size(), 25);
    // A name's place in the list fixes its number: index 0 decodes to 1 and index 13, "Dark Gray",
    // to 14. Reordering the list would change what a name decodes to.
    for (int i = 0; i < user.size(); ++i)
        EXPECT_EQ(G::decodeGradient(user[i]), i + 1) << user[i].toStdString();
    const QStringList bookmark = G::bookmarkGradientList();
    ASSERT_EQ(bookmark.size(), 20);
    EXPECT_EQ(bookmark.mid(0, 2), (QStringList{QStringLiteral("Red"), QStringLiteral("Orange")}));
    // mid(18) takes everything from index 18 on, so this also proves that these two names end the
    // list.
    EXPECT_EQ(bookmark.mid(18), (QStringList{QStringLiteral("Dark Purple"), QStringLiteral("Dark Maroon")}));
    for (const char *grey : {"Steel", "Dark Steel", "Gray", "Dark Gray", "Charcoal"})
        EXPECT_FALSE(bookmark.contains(QLatin1String(grey)));
}

// Paints every gradient number down a 40 x height image and compares sampled rows with the
// Python computation; also across a transposed image, which must give the same colours.
TEST(GradientValues, RowColoursEqualPythonComputation)
{
    const QString python = findTool(QStringLiteral("python3"));
    ASSERT_FALSE(python.isEmpty()) << "python3 is missing";
    for (int height : {10, 13, 16, 64, 100, 301}) {
        SCOPED_TRACE(height);
        QStringList args{sourcePath(QStringLiteral("ui/toolkit/tests/data/gradient_rows.py")), QString::number(height)};
        // Up to height 20 every row is sampled, above it every third. The last row is appended in
        // any case, so height 10 passes row 9 twice.
        std::vector<int> sampled;
        for (int y = 0; y < height; y += (height > 20 ? 3 : 1))
            sampled.push_back(y);
        sampled.push_back(height - 1);
        for (int y : sampled)
            args << QString::number(y);
        const ToolResult r = runTool(python, args);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QList<QByteArray> lines = r.out.split('\n');
        int compared = 0;
        int lastNumber = -1;
        // Kept outside the line loop, as each pair of images serves all the lines of one gradient
        // number.
        QImage down, across;
        for (const QByteArray &line : lines) {
            const QList<QByteArray> f = line.split(' ');
            // A result line has five fields: number, row, red, green, blue. Others are skipped,
            // such as the empty piece after the final line break.
            if (f.size() != 5)
                continue;
            const int number = f[0].toInt(), y = f[1].toInt();
            // Repaints only when the number changes; the initial -1 makes the first line paint.
            if (number != lastNumber) {
                lastNumber = number;
                const G g(number); // no edge bits: no edges over the rows
                down = QImage(40, height, QImage::Format_RGB32);
                // Magenta shows up as a mismatch wherever the gradient left a pixel unpainted.
                down.fill(Qt::magenta);
                across = QImage(height, 7, QImage::Format_RGB32);
                across.fill(Qt::magenta);
                // Both painters end with this block, before any pixel is read.
                QPainter p(&down);
                g.drawGradientDown(&p, down.rect());
                QPainter q(&across);
                g.drawGradientAcross(&q, across.rect());
            }
            const QColor expected(f[2].toInt(), f[3].toInt(), f[4].toInt());
            // 27, 29, 32 and 35 colour fixed edges whatever the mask: probe inside them.
            const bool fixedEdges = number == 27 || number == 29 || number == 32 || number == 35;
            // The first and last rows may be covered by a fixed edge, as may columns 0 and 39, so
            // those gradients are compared only at x = 17 on inner rows.
            const bool edgeRow = y == 0 || y == height - 1;
            for (int x : {0, 17, 39}) {
                if (!fixedEdges || (x == 17 && !edgeRow)) {
                    ASSERT_EQ(down.pixelColor(x, y), expected) << "gradient " << number << " row " << y;
                }
            }
            // Row y of the first image corresponds to column y here; 3 is the middle of the seven
            // rows.
            ASSERT_EQ(across.pixelColor(y, 3), expected) << "gradient " << number << " column " << y;
            ++compared;
        }
        // Guards against output that is empty or stops early: the last line must belong to
        // gradient 50, and without any line lastNumber would still be -1.
        EXPECT_EQ(lastNumber, 50);
        EXPECT_GT(compared, 49);
    }
}

TEST(GradientValues, PaintingEdgesAndFlatFills)
{
    // Red to blue over 10 rows: row 0 exactly red, row 9 at t = 0.9.
    G g;
    g.setColorAt(0.0f, QColor(255, 0, 0));
    g.setColorAt(1.0f, QColor(0, 0, 255));
    QImage image(5, 10, QImage::Format_RGB32);
    {
        // The inner block ends the painter before the image is read.
        QPainter p(&image);
        g.drawGradientDown(&p, image.rect());
    }
    EXPECT_EQ(image.pixelColor(2, 0), QColor(255, 0, 0));
    // 255 - 0.9 x 255 = 25.5 and 0.9 x 255 = 229.5, truncated.
    EXPECT_EQ(image.pixelColor(2, 9), QColor(25, 0, 229));

    // No stops: black; one stop: flat; edges drawn in the order left, bottom, top, right.
    struct Case {
        int number;
        QColor inside;
        QColor topLeft, bottomLeft, topRight, bottomMiddle;
    };
    // An invalid colour for inside, bottomLeft or bottomMiddle means that the point is not
    // checked. The two top corners are compared in every row, and for 0x123 they show that the top
    // edge spans the full width.
    const Case cases[] = {
        {0xF60, QColor(0, 0, 0), QColor(0, 0, 0), QColor(0, 0, 0), QColor(0, 0, 0), QColor(0, 0, 0)},
        {0xF21, QColor(232, 232, 232), QColor(224, 224, 224), QColor(224, 224, 224), QColor(224, 224, 224),
         QColor(224, 224, 224)},
        {0x123, QColor(), QColor(255, 218, 117), QColor(), QColor(255, 218, 117), QColor()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        QImage canvas(12, 8, QImage::Format_RGB32);
        canvas.fill(Qt::magenta);
        QPainter p(&canvas);
        // The rectangle covers x 1 to 10 and y 1 to 6, leaving a magenta margin. Its corners are
        // therefore (1, 1), (10, 1) and (1, 6), the points probed below.
        G(c.number).drawGradientDown(&p, QRect(1, 1, 10, 6));
        // Ended by hand, since p lives until the end of the iteration and the pixels are read
        // before that.
        p.end();
        if (c.inside.isValid()) {
            EXPECT_EQ(canvas.pixelColor(5, 3), c.inside);
        }
        EXPECT_EQ(canvas.pixelColor(0, 0), QColor(Qt::magenta)); // outside untouched
        EXPECT_EQ(canvas.pixelColor(1, 1), c.topLeft);
        if (c.bottomLeft.isValid()) {
            EXPECT_EQ(canvas.pixelColor(1, 6), c.bottomLeft);
        }
        EXPECT_EQ(canvas.pixelColor(10, 1), c.topRight);
        if (c.bottomMiddle.isValid()) {
            EXPECT_EQ(canvas.pixelColor(5, 6), c.bottomMiddle);
        }
    }
}

TEST(GradientValues, GlassGradientsStepHard)
{
    struct Case {
        int number;
        float before, after; // fractions either side of the step
    };
    for (const Case &c : {Case{46, 0.49f, 0.5f}, Case{48, 0.4f, 0.41f}, Case{49, 0.4f, 0.41f},
                          Case{50, 0.4f, 0.41f}}) {
        // colorAt() looks up a stop stored at exactly that position, while colorAtFraction() works
        // out the colour for any position. On a stop both must agree, and the two stops of each
        // step lie only 0.01 apart.
        const G g(c.number);
        EXPECT_EQ(g.colorAtFraction(c.before), g.colorAt(c.before)) << c.number;
        EXPECT_EQ(g.colorAtFraction(c.after), g.colorAt(c.after)) << c.number;
    }
}

TEST(GradientValues, GradientImageCutsCorners)
{
    // An invalid left edge: corners transparent, inner corners keep what was painted.
    const QImage plain = G(0x21).gradientImage(16, 16);
    ASSERT_EQ(plain.format(), QImage::Format_ARGB32);
    // Three pixels at each corner: the corner itself and its neighbour along either side.
    const QPoint cuts[] = {{0, 0}, {0, 1}, {1, 0}, {0, 15}, {1, 15}, {0, 14},
                           {15, 0}, {14, 0}, {15, 1}, {15, 15}, {14, 15}, {15, 14}};
    for (const QPoint &p : cuts)
        EXPECT_EQ(plain.pixel(p), 0u) << p.x() << "," << p.y();
    // One pixel diagonally in from each corner, plus the middle; none of them is cut, so they show
    // the flat fill.
    for (const QPoint &p : {QPoint(1, 1), QPoint(1, 14), QPoint(14, 1), QPoint(14, 14), QPoint(8, 8)})
        EXPECT_EQ(plain.pixel(p), qRgba(232, 232, 232, 255));
    // The first pixel of the top row beyond the cut, which ends at x = 1.
    EXPECT_EQ(plain.pixel(2, 0), qRgba(232, 232, 232, 255));

    // A valid left edge colours the inner corners; other edges only as set (0x421: left only).
    const QImage framed = G(0x421).gradientImage(16, 16);
    for (const QPoint &p : {QPoint(1, 1), QPoint(1, 14), QPoint(14, 1), QPoint(14, 14), QPoint(0, 8)})
        EXPECT_EQ(framed.pixel(p), qRgba(224, 224, 224, 255)) << p.x() << "," << p.y();
    // The right edge has no bit in 0x421, so the flat fill reaches the border there.
    EXPECT_EQ(framed.pixel(15, 8), qRgba(232, 232, 232, 255));
    for (const QPoint &p : cuts)
        EXPECT_EQ(framed.pixel(p), 0u);

    // Tiny images: the cut skips pixels outside; nothing below 1 pixel.
    EXPECT_EQ(G(0xF21).gradientImage(1, 1).pixel(0, 0), 0u);
    // Width 2 is smaller than the cuts from both sides together, yet the image keeps the size
    // asked for.
    EXPECT_EQ(G(0xF21).gradientImage(2, 3).size(), QSize(2, 3));
    // A zero width gives a null image, even though the height is valid.
    EXPECT_TRUE(G(0xF21).gradientImage(0, 5).isNull());
}

} // namespace
