// Title labels, disclosure bars and panels: the hint, the painting of the parts, the states and
// what they do to the controlled widgets, the mnemonic, the frame style and the gradient strip.
#include "ui/docking/dialogs/DisclosurePanel.h"

#include "foundation/images/ImageGetters.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Checks the title label, the disclosure bar and the panel through their public state and through
// single pixels. render() paints a widget into an image without showing it, and the title label
// tests compare hints and pixels with positions worked out from the label's own font metrics, so
// they do not depend on one particular font. The bar and panel tests that ask about visibility
// show their host first, because isVisible() is true only when all the parents are visible too.
QImage render(QWidget &w)
{
    QImage image(w.size(), QImage::Format_RGB32);
    // With DrawChildren as the only flag the widget's own background is not drawn, so whatever it
    // leaves unpainted stays white. The format has no transparency, so pixels compare directly
    // with qRgb() values.
    image.fill(Qt::white);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(TitleLabel, HintsItsPartsWidths)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    const struct {
        const char *what;
        bool withPixmap;
        const char *text;
        const char *aux;
    } cases[] = {{"nothing", false, "", ""}, {"a pixmap", true, "", ""}, {"text", false, "Title", ""},
                 {"everything", true, "Title", "summary"}};
    for (const auto &c : cases) {
        TitleLabel label(c.withPixmap ? pixmap : QPixmap(), QString::fromLatin1(c.text), nullptr);
        label.setAuxText(QString::fromLatin1(c.aux));
        const QFontMetrics fm(label.font());
        // The expected width is 6, or 22 with the 16 pixel pixmap, plus each non-empty text's
        // advance and 2. A title of 30 and an aux text of 60 with the pixmap give 22 + 32 + 62 =
        // 116.
        int w = c.withPixmap ? 22 : 6;
        // Without a pixmap or any text the height stays -1, which in a Qt size hint means no
        // preferred height.
        int h = c.withPixmap ? 16 : -1;
        for (const char *t : {c.text, c.aux})
            if (*t) {
                w += fm.horizontalAdvance(QString::fromLatin1(t)) + 2;
                h = qMax(h, fm.height());
            }
        EXPECT_EQ(label.sizeHint(), QSize(w, h)) << c.what;
        // The hint must stay the same when the aux text is switched off, so the label does not ask
        // for another size each time its bar is revealed or concealed.
        label.setShowAuxText(false);
        EXPECT_EQ(label.sizeHint(), QSize(w, h)) << c.what << ": the aux text counts even when hidden";
    }
}

TEST(TitleLabel, ScalesItsFont)
{
    // Point sizes are whole numbers: 11 x 1.1 is 12.1 and gives 12.
    const struct {
        int points;
        double scale;
        int expected;
    } cases[] = {{10, 1.0, 10}, {10, 1.5, 15}, {11, 1.1, 12}, {10, 1.3, 13}};
    for (const auto &c : cases) {
        QWidget parent;
        QFont f = parent.font();
        // The size is set on the parent before the label exists, because the scale works on the
        // font the label takes from its parent.
        f.setPointSize(c.points);
        parent.setFont(f);
        TitleLabel label(QStringLiteral("x"), &parent, c.scale);
        EXPECT_EQ(label.font().pointSize(), c.expected) << c.points << " x " << c.scale;
    }
}

TEST(TitleLabel, PaintsPixmapTextAuxTextAndRule)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor(0, 200, 0));
    TitleLabel label(pixmap, QStringLiteral("Options"), nullptr);
    label.setAuxText(QStringLiteral("match case"));
    label.setLineColor(QColor(255, 0, 255));
    label.setTextColor(QColor(200, 0, 0));
    label.resize(400, 24);
    QImage image = render(label);
    const QFontMetrics fm(label.font());
    EXPECT_EQ(image.pixel(8, 12), qRgb(0, 200, 0)) << "the pixmap at the left, centred";
    // The 16 pixel pixmap centred in a height of 24 covers rows 4 to 19, so row 3 is the last one
    // above it. The top right corner serves as the sample of bare background.
    EXPECT_EQ(image.pixel(8, 3), image.pixel(399, 0)) << "above the pixmap: the background";
    // Text is antialiased: a glyph's core is within a small distance of the pen's colour.
    auto has = [&](QRgb colour, int from, int to) {
        // The image is captured by reference, so after each new render the same lambda searches
        // the new picture. Columns run from "from" up to but not including "to", which must not
        // pass the image's width.
        for (int x = from; x < to; ++x)
            for (int y = 0; y < image.height(); ++y) {
                const QRgb p = image.pixel(x, y);
                // The differences of the three channels are added up. For a pen of (200, 0, 0), a
                // pixel (215, 20, 20) is 55 away and counts; white is 565 away and does not.
                if (qAbs(qRed(p) - qRed(colour)) + qAbs(qGreen(p) - qGreen(colour)) + qAbs(qBlue(p) - qBlue(colour)) < 60)
                    return true;
            }
        return false;
    };
    const int textEnd = 16 + fm.horizontalAdvance(QStringLiteral("Options"));
    EXPECT_TRUE(has(qRgb(200, 0, 0), 16, textEnd + 1)) << "the text in its colour";
    const int auxStart = textEnd + fm.horizontalAdvance(QLatin1Char(' '));
    const int auxEnd = auxStart + fm.horizontalAdvance(QStringLiteral("match case"));
    EXPECT_TRUE(has(TitleLabel::auxTextColor().rgb(), auxStart, auxEnd + 2)) << "the aux text in dark blue";
    // One space parts the title from the aux text, two spaces part the aux text from the rule.
    // With a space of 4, a title of 50 and an aux text of 70: title to 66, aux text from 70 to
    // 140, rule from 148, sampled at 150.
    const int lineStart = auxEnd + 2 * fm.horizontalAdvance(QLatin1Char(' '));
    EXPECT_EQ(image.pixel(lineStart + 2, 12), qRgb(255, 0, 255)) << "the rule at half height";
    // 400 - 5 = 395 must still lie on the rule and 397 must not, so its end may differ by a pixel
    // without failing.
    EXPECT_EQ(image.pixel(395, 12), qRgb(255, 0, 255));
    EXPECT_NE(image.pixel(397, 12), qRgb(255, 0, 255)) << "the rule ends 5 pixels from the right";

    label.setShowAuxText(false);
    image = render(label);
    EXPECT_FALSE(has(TitleLabel::auxTextColor().rgb(), 0, 400)) << "a hidden aux text is not drawn";

    label.setIconAlignment(Qt::AlignRight);
    image = render(label);
    // The pixmap's left edge is at 400 - 16 - 5 = 379; adding 8 samples its middle, column 387.
    EXPECT_EQ(image.pixel(400 - 16 - 5 + 8, 12), qRgb(0, 200, 0)) << "the pixmap 5 pixels from the right";
    EXPECT_FALSE(has(qRgb(255, 0, 255), 0, 400)) << "no rule with the icon at the right";

    TitleLabel filled(QStringLiteral("x"), nullptr);
    filled.resize(100, 20);
    // Both ends have the same colour, so the expected pixel does not depend on the gradient's
    // direction or on how it is interpolated. The sample at column 90 keeps clear of the "x" at
    // the left.
    OmbrelLinearGradient g;
    g.setColorAt(0.0f, QColor(10, 20, 30));
    g.setColorAt(1.0f, QColor(10, 20, 30));
    filled.setBackgroundFill(g);
    EXPECT_EQ(render(filled).pixel(90, 10), qRgb(10, 20, 30)) << "the gradient background";
}

TEST(DisclosureWidget, StartsConcealedAndControlsItsWidgets)
{
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *bar = new DisclosureWidget(QStringLiteral("&Options"), &host);
    bar->titleLabel()->setAuxText(QStringLiteral("summary"));
    auto *a = new QWidget(&host), *b = new QWidget(&host);
    layout->addWidget(bar);
    layout->addWidget(a);
    layout->addWidget(b);
    // Without a visible host, every isVisible() below would be false whatever the bar does.
    host.show();
    EXPECT_TRUE(bar->isConcealed());
    EXPECT_TRUE(bar->titleLabel()->showAuxText());
    EXPECT_EQ(bar->discloseButton()->objectName(), "disclosure-no-background");
    EXPECT_GE(bar->minimumHeight(), 22);
    bar->addControlledWidget(a);
    bar->addControlledWidget(a);
    bar->addControlledWidget(nullptr);
    EXPECT_EQ(bar->controlledWidgets(), QList<QWidget *>{a}) << "no null and no widget twice";
    EXPECT_FALSE(a->isVisible()) << "added while concealed: hidden at once";

    // Connected only now, so the counts below start after the set-up and cover just the calls that
    // follow.
    QSignalSpy revealed(bar, &DisclosureWidget::revealed), concealed(bar, &DisclosureWidget::concealed);
    bar->setRevealTooltip(QStringLiteral("Show"));
    bar->setConcealTooltip(QStringLiteral("Hide"));
    // Both tooltips were set while concealed; the button carries the one for what a click would do
    // next.
    EXPECT_EQ(bar->discloseButton()->toolTip(), "Show");
    bar->reveal();
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(bar->titleLabel()->showAuxText()) << "the summary shows only while concealed";
    EXPECT_EQ(bar->discloseButton()->toolTip(), "Hide");
    bar->addControlledWidget(b);
    EXPECT_TRUE(b->isVisible()) << "added while revealed: shown at once";
    bar->conceal();
    bar->conceal();
    // A listener therefore must not take the signal as proof that the state changed.
    EXPECT_EQ(concealed.count(), 2) << "conceal() emits again on a concealed widget";
    // Adding b to the revealed bar showed it without emitting revealed() a second time.
    EXPECT_EQ(revealed.count(), 1);
    EXPECT_FALSE(a->isVisible() || b->isVisible());

    // Presses: the left button toggles, the right one does nothing.
    QTest::mousePress(bar, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(bar->isConcealed());
    // No release is sent: the bar toggles on the press alone.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(bar->isConcealed());
    bar->discloseButton()->click();
    EXPECT_TRUE(bar->isConcealed());

    // A controlled widget deleted by its owner drops out.
    delete a;
    // The bar does not own its widgets. Had it kept the pointer to the deleted one, reveal() would
    // now work on freed memory.
    bar->reveal();
    EXPECT_EQ(bar->controlledWidgets(), QList<QWidget *>{b});
}

TEST(DisclosureWidget, TheMnemonicFollowsTheText)
{
    QWidget host;
    auto *bar = new DisclosureWidget(QStringLiteral("Find &Options"), &host);
    // The ampersand stands before the O, so the key is Alt+O.
    EXPECT_EQ(bar->shortcutKey(), QKeySequence(Qt::ALT | Qt::Key_O));
    bar->setText(QStringLiteral("No mnemonic"));
    EXPECT_TRUE(bar->shortcutKey().isEmpty()) << "a text without an ampersand removes the shortcut";
    EXPECT_EQ(bar->text(), "No mnemonic");
}

TEST(DisclosureWidget, StylesChooseTheIconsAndTheButtonsVisibility)
{
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    // The wide margins move the bar away from the host's corner, where a resting pointer would
    // count as hovering and make the button appear.
    layout->setContentsMargins(40, 40, 40, 40);
    auto *bar = new DisclosureWidget(DisclosureWidget::ButtonLeft, QStringLiteral("Left"), &host);
    layout->addWidget(bar);
    host.show();
    // The pointer is nowhere near the bar (offscreen it rests at the screen's corner).
    ASSERT_NE(QApplication::widgetAt(QCursor::pos()), bar->discloseButton());
    // The width follows the icon: 16 + 4 = 20 here, 24 + 4 = 28 with the larger vista arrow below.
    EXPECT_EQ(bar->discloseButton()->width(), 16 + 4) << "a left button as wide as its arrow";
    EXPECT_FALSE(bar->showAlways());
    EXPECT_FALSE(bar->discloseButton()->isVisible()) << "office style: only while the pointer is over the bar";
    // The two styles read the other way round: here a concealed bar carries the reveal icon, the
    // action to come, while a concealed vista bar carries the conceal icon, its present state.
    EXPECT_EQ(bar->discloseButton()->icon().pixmap(16, 16).toImage(), getWindowRevealToolbarPixmap()->toImage());
    bar->setVistaPanelStyle();
    EXPECT_EQ(bar->discloseButton()->width(), 24 + 4);
    EXPECT_TRUE(bar->showAlways());
    EXPECT_TRUE(bar->discloseButton()->isVisible());
    EXPECT_EQ(bar->discloseButton()->icon().pixmap(24, 24).toImage(), getBigConcealNormalPixmap()->toImage());
    bar->reveal();
    EXPECT_EQ(bar->discloseButton()->icon().pixmap(24, 24).toImage(), getBigRevealNormalPixmap()->toImage());
    // Takes back what the vista style switched on; with the pointer elsewhere the button
    // disappears again.
    bar->setShowAlways(false);
    EXPECT_FALSE(bar->discloseButton()->isVisible());
}

TEST(DisclosurePanel, HidesItsBodyAndStylesItsFrame)
{
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    auto *panel = new DisclosurePanel(QStringLiteral("Extension"), &host);
    layout->addWidget(panel);
    panel->panelLayout()->addWidget(new QWidget(panel->panel()));
    host.show();
    EXPECT_TRUE(panel->titleWidget()->isConcealed());
    EXPECT_FALSE(panel->panel()->isVisible());
    panel->reveal();
    EXPECT_TRUE(panel->panel()->isVisible());
    panel->conceal();
    EXPECT_FALSE(panel->panel()->isVisible());
    EXPECT_EQ(panel->frameStyle(), 0);

    panel->setFrameStyle(QFrame::Box | QFrame::Plain);
    EXPECT_EQ(panel->lineWidth(), 1);
    // The margin of 1 keeps the contents off the one pixel line the frame draws.
    EXPECT_EQ(panel->layout()->contentsMargins(), QMargins(1, 1, 1, 1));
    // A fresh panel, so that the margins the box style set on the first one cannot influence the
    // result.
    DisclosurePanel sunken(QStringLiteral("x"), nullptr);
    sunken.setFrameStyle(QFrame::Box | QFrame::Sunken);
    EXPECT_EQ(sunken.frameStyle(), QFrame::Box | QFrame::Sunken);
    EXPECT_EQ(sunken.layout()->contentsMargins(), QMargins(0, 0, 0, 0)) << "another style changes the style only";

    EXPECT_FALSE(panel->gradientStrip()->isVisible());
    panel->setGradient(OmbrelLinearGradient(33));
    // Lets the layout run, so that the strip has its real width when it is measured.
    QApplication::processEvents();
    EXPECT_TRUE(panel->gradientStrip()->isVisible());
    EXPECT_EQ(panel->gradientStrip()->width(), 25);
    // A default-constructed gradient has number 0, which is how a panel is told to have no strip.
    panel->setGradient(OmbrelLinearGradient());
    EXPECT_FALSE(panel->gradientStrip()->isVisible()) << "gradient number 0 hides the strip";
}

} // namespace
