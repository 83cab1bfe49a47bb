// The progress bar: the span arithmetic against a Python computation of the formulas, the
// total/progress rules and the pixels of the outline and the glass looks.
#include "ui/toolkit/widgets/OmbrelProgressBar.h"

#include "ui/toolkit/styles/OmbrelLinearGradient.h"
#include "tests/common/TestUtil.h"
#include "WidgetSupport.h"

#include <gtest/gtest.h>

#include <QPainter>

using namespace dravo::test;
using G = OmbrelLinearGradient;

namespace {

TEST(ProgressBar, SpansEqualPythonComputation)
{
    struct Bar {
        int iw, total, progress;
    };
    // Besides plain fractions the list holds the edges: a total of 0 or -1, a progress of -1 or 0,
    // a full bar, and an inner width of a single pixel.
    const Bar bars[] = {{150, 100, 1}, {150, 100, 50}, {150, 100, 100}, {99, 3, 1}, {200, 7, 3},
                        {1, 100, 1}, {150, 0, 5}, {150, -1, 5}, {150, 100, -1}, {150, 100, 0},
                        {317, 1000, 999}, {64, 65535, 1}};
    struct Range {
        int iw, total;
        uint32_t start, length;
    };
    // Two ranges run past their total, 50 + 60 over 100 and 9 + 5 over 10. The one with total
    // 0x7FFFFFFF needs products wider than 32 bits: 1000 * 0x40000000 is about 1.07e12.
    const Range ranges[] = {{99, 100, 0, 50}, {99, 100, 50, 50}, {100, 100, 50, 60}, {100, 100, 0, 100},
                            {100, 3, 1, 1}, {250, 1024, 1000, 24}, {250, 1024, 0, 1}, {77, 10, 9, 5},
                            {1000, 0x7FFFFFFF, 0x40000000u, 0x20000000u}, {50, 7, 0, 7}};
    // The script gets one line per case, bars first and then ranges, and its answers are read back
    // in that same order.
    QByteArray input;
    for (const Bar &b : bars)
        input += QByteArray("bar ") + QByteArray::number(b.iw) + ' ' + QByteArray::number(b.total) + ' '
                 + QByteArray::number(b.progress) + '\n';
    for (const Range &r : ranges)
        input += QByteArray("range ") + QByteArray::number(r.iw) + ' ' + QByteArray::number(r.total) + ' '
                 + QByteArray::number(r.start) + ' ' + QByteArray::number(r.length) + '\n';
    const QString python = findTool(QStringLiteral("python3"));
    ASSERT_FALSE(python.isEmpty());
    const ToolResult result = runTool(python, {sourcePath(QStringLiteral("ui/toolkit/tests/data/progress_spans.py"))}, input);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QList<QByteArray> lines = result.out.trimmed().split('\n');
    // Checked before any indexing, since the loops below take one line per case, 12 bars and 10
    // ranges. trimmed() drops the final newline, which would otherwise add an empty 23rd entry.
    ASSERT_EQ(lines.size(), qsizetype(std::size(bars) + std::size(ranges)));
    // One index runs on through both loops, so they must keep the order in which the input was
    // written.
    int i = 0;
    for (const Bar &b : bars) {
        // Our bar never fills past its inner box; Python's formula does not clamp.
        const int expected = std::min(lines[i++].toInt(), b.iw);
        EXPECT_EQ(OmbrelProgressBar::filledWidth(b.iw, b.total, b.progress), expected)
            << b.iw << " " << b.total << " " << b.progress;
    }
    for (const Range &r : ranges) {
        // A range is answered with two numbers, the first pixel and the width in pixels, matching
        // the pair that rangeSpan returns.
        const QList<QByteArray> f = lines[i++].split(' ');
        const auto span = OmbrelProgressBar::rangeSpan(r.iw, r.total, {r.start, r.length, QColor()});
        EXPECT_EQ(span.first, f[0].toInt()) << r.iw << " " << r.total << " " << r.start << " " << r.length;
        EXPECT_EQ(span.second, f[1].toInt()) << r.iw << " " << r.total << " " << r.start << " " << r.length;
    }
}

TEST(ProgressBar, TotalAndProgressRules)
{
    OmbrelProgressBar bar;
    EXPECT_EQ(bar.totalSteps(), 100);
    EXPECT_EQ(bar.progress(), -1);
    bar.setProgress(50);
    // The progress already stands at 50, so a total of 40 is refused and becomes -1, while 60 is
    // taken just below.
    bar.setTotalSteps(40);
    EXPECT_EQ(bar.totalSteps(), -1);
    bar.setTotalSteps(60);
    EXPECT_EQ(bar.totalSteps(), 60);
    bar.setProgress(50, 100);
    // The total is checked against the old progress of 50 and not the new 30, so 40 is refused
    // even though 30 would fit it.
    bar.setProgress(30, 40); // 50 > 40: the total falls to -1 first
    EXPECT_EQ(bar.totalSteps(), -1);
    EXPECT_EQ(bar.progress(), 30);
    // After a reset the progress is -1 again, the value a new bar starts with, and not 0.
    bar.reset();
    EXPECT_EQ(bar.progress(), -1);
    EXPECT_EQ(bar.minimumSizeHint(), bar.sizeHint());
    EXPECT_EQ(bar.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(bar.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}

TEST(ProgressBar, Pixels)
{
    const QRgb outline = qRgb(163, 163, 163);
    // 152 x 12: inner 150 x 10; progress 1 of 100 fills 2 pixels green.
    QImage image(152, 12, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter p(&image);
    // 1 of 100 on 150 inner pixels is 1.5, rounded up to 2: columns 1 and 2 are green, and grey
    // runs from column 3 to 150.
    OmbrelProgressBar::drawProgressBar(&p, 0, 0, 152, 12, 100, 1);
    p.end();
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 255)); // corners left open
    EXPECT_EQ(image.pixel(151, 11), qRgb(255, 0, 255));
    EXPECT_EQ(image.pixel(1, 0), outline);
    EXPECT_EQ(image.pixel(0, 1), outline);
    EXPECT_EQ(image.pixel(151, 10), outline);
    const G green(G::FillGreenGlass), grey(G::FillGrayGlass), red(G::FillRedGlass);
    for (int row = 0; row < 10; ++row) {
        // The gradient is sampled at row / height, so the ten rows give 0.0 to 0.9 and never reach
        // 1.0. The + 1 in the pixel rows skips the outline.
        const float f = float(row) / 10.0f;
        EXPECT_EQ(QColor(image.pixel(1, row + 1)), green.colorAtFraction(f)) << row;
        EXPECT_EQ(QColor(image.pixel(2, row + 1)), green.colorAtFraction(f)) << row;
        EXPECT_EQ(QColor(image.pixel(3, row + 1)), grey.colorAtFraction(f)) << row;
        EXPECT_EQ(QColor(image.pixel(150, row + 1)), grey.colorAtFraction(f)) << row;
    }

    // Ranges over 100 on an inner width of 99: red 0..49, green 49..98, blue draws grey.
    QImage meter(101, 6, QImage::Format_RGB32);
    meter.fill(Qt::magenta);
    QPainter q(&meter);
    // Start rounds down and length rounds up. Red begins at 0 for ceil(49.5) = 50 pixels, and
    // green at floor(49.5) = 49 for another 50, so the two share pixel 49 and the later range
    // wins.
    OmbrelProgressBar::drawProgressBar(&q, 0, 0, 101, 6, 100,
                                       {{0, 50, QColor(Qt::red)}, {50, 50, QColor(Qt::green)}, {90, 5, QColor(Qt::blue)}});
    q.end();
    const QColor redTop = red.colorAtFraction(0.0f), greenTop = green.colorAtFraction(0.0f), greyTop = grey.colorAtFraction(0.0f);
    // The 1 added to each x skips the outline, so the second number is the position inside the
    // bar. Row 1 is the top inner row, hence the gradient colours at fraction 0.
    EXPECT_EQ(QColor(meter.pixel(1 + 48, 1)), redTop);
    EXPECT_EQ(QColor(meter.pixel(1 + 49, 1)), greenTop); // green covers the last red pixel
    EXPECT_EQ(QColor(meter.pixel(1 + 88, 1)), greenTop);
    EXPECT_EQ(QColor(meter.pixel(1 + 89, 1)), greyTop); // blue: floor(89.1) for ceil(4.95) pixels
    EXPECT_EQ(QColor(meter.pixel(1 + 93, 1)), greyTop);
    // The five blue pixels end at 93, and the green painted before them shows again from 94 to the
    // last inner pixel, 98.
    EXPECT_EQ(QColor(meter.pixel(1 + 94, 1)), greenTop);
    EXPECT_EQ(QColor(meter.pixel(1 + 98, 1)), greenTop);

    // A new bar widget: the outline and grey glass only.
    OmbrelProgressBar widget;
    widget.resize(80, 14);
    const QImage w = paintWidget(&widget);
    EXPECT_EQ(QColor(w.pixel(1, 1)), grey.colorAtFraction(0.0f));
    EXPECT_EQ(QColor(w.pixel(40, 1)), grey.colorAtFraction(0.0f));
    // An exact count, 156 + 24 = 180: the top and bottom lines have 78 pixels each and the sides
    // 12 each. The four corners are not in it, so a closed corner or a broken line would change
    // the sum.
    EXPECT_EQ(countColour(w, QColor(outline)), 2 * 78 + 2 * 12);
}

} // namespace
