// Painting of the Office 2007 look: 1,000 tool-button bevels and 1,000 highlighted menu items
// into an image, beside QPainter::fillRect with an equivalent QLinearGradient (the anchor);
// a 40-button tool bar; and 100 resizes of a 1920 x 1080 panel with a customised gradient
// background. Runs offscreen.
#include "ui/toolkit/styles/OmbrelOffice2007Style.h"
#include "ui/toolkit/styles/StyleCustomizer.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/widgets/OmbrelFrame.h"

#include "bench/BenchGuiMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>
#include <QStyleOption>
#include <QTemporaryDir>

namespace {

constexpr int buttons = 1000;
const QRect button(0, 0, 24, 22);

// The gradient uses the painter's coordinates, not the rectangle's, so each rectangle needs its
// own, running from its top to its bottom row.
QLinearGradient anchorGradient(const QRect &r)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, QColor(255, 247, 214));
    g.setColorAt(0.380952, QColor(250, 231, 173));
    // This stop and the one before lie 0.001 apart, which makes a hard edge instead of a blend. On
    // a button 22 high the gradient spans 21 pixels, so the edge falls at 0.381 * 21, 8 pixels
    // down.
    g.setColorAt(0.381952, QColor(255, 208, 73));
    g.setColorAt(1.0, QColor(255, 229, 159));
    return g;
}

void BM_ToolButtonBevels(benchmark::State &state)
{
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        // Buttons fill a grid of 32 columns and 27 rows, 768 x 594 pixels, which stays inside the
        // image, so none is clipped. After 864 buttons the grid starts over: button 999 is in
        // column 7 and row 31 % 27 = 4, at (168, 88).
        for (int i = 0; i < buttons; ++i)
            OmbrelOffice2007Style::drawToolbuttonActive(&p, button.translated((i % 32) * 24, (i / 32 % 27) * 22), true, false);
    }
    state.SetItemsProcessed(state.iterations() * buttons);
}
BENCHMARK(BM_ToolButtonBevels)->Unit(benchmark::kMicrosecond);

void BM_AnchorFillRectGradient(benchmark::State &state)
{
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        for (int i = 0; i < buttons; ++i) {
            // The same grid as the bevels, so both benchmarks cover the same pixels. Building the
            // gradient is timed with the fill.
            const QRect r = button.translated((i % 32) * 24, (i / 32 % 27) * 22);
            p.fillRect(r, anchorGradient(r));
        }
    }
    state.SetItemsProcessed(state.iterations() * buttons);
}
BENCHMARK(BM_AnchorFillRectGradient)->Unit(benchmark::kMicrosecond);

void BM_MenuItemHighlights(benchmark::State &state)
{
    OmbrelOffice2007Style style;
    // Room for 27 items of 22 pixels each. Item 26 starts at y = 572 and item 27 is back at 0.
    QImage image(300, 22 * 27, QImage::Format_ARGB32_Premultiplied);
    const QPalette palette;
    for (auto _ : state) {
        QPainter p(&image);
        for (int i = 0; i < buttons; ++i)
            style.paintMenuItemBackground(&p, palette, true, false, 0, (i % 27) * 22, 240, 22);
    }
    state.SetItemsProcessed(state.iterations() * buttons);
}
BENCHMARK(BM_MenuItemHighlights)->Unit(benchmark::kMicrosecond);

void BM_AnchorMenuItemFillRect(benchmark::State &state)
{
    QImage image(300, 22 * 27, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&image);
        for (int i = 0; i < buttons; ++i) {
            // The same 240 x 22 area that the style is given for a highlighted item.
            const QRect r(0, (i % 27) * 22, 240, 22);
            p.fillRect(r, anchorGradient(r));
        }
    }
    state.SetItemsProcessed(state.iterations() * buttons);
}
BENCHMARK(BM_AnchorMenuItemFillRect)->Unit(benchmark::kMicrosecond);

// A tool bar of 40 resting buttons, painted through the style as the tool bar would.
void BM_ToolBarOf40(benchmark::State &state)
{
    OmbrelOffice2007Style style;
    QImage image(40 * 24, 24, QImage::Format_ARGB32_Premultiplied);
    // One option serves all the buttons and only its rectangle changes. No widget is passed to the
    // style, so what it draws has to come from this option, which has neither icon nor text.
    QStyleOptionToolButton option;
    option.state = QStyle::State_Enabled | QStyle::State_Raised | QStyle::State_MouseOver;
    option.subControls = QStyle::SC_ToolButton;
    option.toolButtonStyle = Qt::ToolButtonIconOnly;
    for (auto _ : state) {
        QPainter p(&image);
        for (int i = 0; i < 40; ++i) {
            option.rect = button.translated(i * 24, 0);
            style.drawComplexControl(QStyle::CC_ToolButton, &option, &p, nullptr);
        }
    }
}
BENCHMARK(BM_ToolBarOf40)->Unit(benchmark::kMillisecond);

// 100 resizes of a full-screen panel whose background gradient the customiser rebuilds.
void BM_CustomisedPanelResizes(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ombrel.xml"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(R"(<ombrel><colorscheme name="Office 2007"><element name="Panel" gradient="0=#ffffff/0.5=#c4ddff/1=#6593cf"/></colorscheme></ombrel>)");
    // Closing writes out the buffered text; the builder opens the file by its path next and would
    // otherwise find it incomplete.
    file.close();
    GUIBuilder builder;
    builder.load(path);
    // The global points at a local object, so it is set before the customiser is put to work and
    // cleared before this function returns.
    guiBuilder = &builder;
    StyleCustomizer customizer;
    OmbrelFrame panel;
    // Matches the element name in the scheme above, and has to be set before the palette is
    // loaded.
    panel.setObjectName(QStringLiteral("Panel"));
    customizer.loadWidgetPalette(&panel);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            // The width alternates between 1920 and 1919, so no two resizes in a row ask for the
            // same size, not even the last of one iteration and the first of the next.
            const QSize size(1920 - (i % 2), 1080);
            panel.resize(size);
            // The panel is never shown, and Qt holds back the resize event of a hidden widget.
            // Sending one directly runs the handlers at once, inside the timed loop.
            QResizeEvent event(size, QSize());
            QApplication::sendEvent(&panel, &event);
        }
    }
    state.SetItemsProcessed(state.iterations() * 100);
    guiBuilder = nullptr;
}
BENCHMARK(BM_CustomisedPanelResizes)->Unit(benchmark::kMillisecond);

} // namespace

DRAVO_BENCHMARK_GUI_MAIN()
