// The ribbon: panels' stacks and strips, their frames, and the Office 2007 parts of its buttons.
#include "ui/toolkit/actions/Fluent.h"
#include "ui/toolkit/styles/OmbrelOffice2007Style.h"
#include "ui/toolkit/styles/StyleCustomizer.h"

#include "WidgetSupport.h"

#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QMenu>
#include <QStyleOption>

using namespace dravo::test;

namespace {

TEST(FluentPanel, StacksAndStrips)
{
    FluentRibbon band;
    FluentPanel panel(QStringLiteral("Build"), &band);
    EXPECT_EQ(band.rowLayout()->indexOf(&panel), 0);
    EXPECT_EQ(panel.caption()->text(), QStringLiteral("Build"));
    EXPECT_EQ(panel.frameStyle(), int(QFrame::Box | QFrame::Plain));
    EXPECT_EQ(panel.rowLayout()->count(), 0);

    // The first widget starts a stack by itself and sits left-aligned in it.
    QWidget a, b, c, d;
    panel.addWidget(&a);
    ASSERT_NE(panel.currentStack(), nullptr);
    EXPECT_EQ(panel.rowLayout()->count(), 1);
    const int ia = panel.currentStack()->indexOf(&a);
    ASSERT_EQ(ia, 0);
    EXPECT_EQ(panel.currentStack()->itemAt(ia)->alignment(), Qt::AlignLeft);
    EXPECT_EQ(panel.currentStack()->spacing(), 2);

    // After startStrip, widgets go side by side in the strip.
    panel.startStrip();
    panel.addWidget(&b);
    panel.addWidget(&c);
    ASSERT_NE(panel.currentStrip(), nullptr);
    EXPECT_EQ(panel.currentStrip()->indexOf(&b), 0);
    EXPECT_EQ(panel.currentStrip()->indexOf(&c), 1);
    EXPECT_EQ(panel.currentStack()->count(), 2); // a and the strip

    // A new stack ends the strip: the next widget goes into the new column.
    panel.startTopAlignedStack();
    panel.addWidget(&d);
    EXPECT_EQ(panel.rowLayout()->count(), 2);
    EXPECT_EQ(panel.currentStack()->indexOf(&d), 0);
    EXPECT_EQ(panel.currentStrip(), nullptr);

    // A strip in a panel without a stack starts one instead of failing.
    FluentPanel fresh(QStringLiteral("Fresh"), &band);
    fresh.startStrip();
    ASSERT_NE(fresh.currentStack(), nullptr);
    QWidget e;
    fresh.addWidget(&e);
    EXPECT_EQ(fresh.currentStrip()->indexOf(&e), 0);

    // done ends the row with a stretch of 100; on an empty ribbon that is all there is.
    FluentRibbon empty;
    empty.done();
    ASSERT_EQ(empty.rowLayout()->count(), 1);
    EXPECT_NE(empty.rowLayout()->itemAt(0)->spacerItem(), nullptr);
    EXPECT_EQ(empty.rowLayout()->stretch(0), 100);
}

TEST(FluentPanel, FrameColoursAndLine)
{
    FluentRibbon band;
    FluentPanel panel(QStringLiteral("Debug"), &band);
    panel.setFixedSize(60, 40);
    QPalette pal = panel.palette();
    pal.setColor(QPalette::Mid, QColor(20, 30, 40));
    panel.setPalette(pal);
    struct Case {
        QColor set;
        int style;
        QColor expected;
        QPoint on, off;
    };
    const Case cases[] = {
        {QColor(200, 0, 0), QFrame::Box | QFrame::Plain, QColor(200, 0, 0), QPoint(0, 20), QPoint(30, 20)},
        {QColor(), QFrame::Box | QFrame::Plain, QColor(20, 30, 40), QPoint(59, 39), QPoint(30, 20)},
        {QColor(0, 0, 200), QFrame::HLine | QFrame::Plain, QColor(0, 0, 200), QPoint(30, 20), QPoint(0, 0)},
    };
    for (const Case &c : cases) {
        panel.setFrameColor(c.set);
        panel.setFrameStyle(c.style);
        EXPECT_EQ(panel.frameColor(), c.set);
        const QImage image = paintWidget(&panel);
        EXPECT_EQ(QColor(image.pixel(c.on)), c.expected);
        EXPECT_NE(QColor(image.pixel(c.off)), c.expected);
    }
}

TEST(FluentToolButton, InstantMenuTakesTheBottom20PixelsInTheOffice2007Look)
{
    OmbrelOffice2007Style style;
    QMenu menu;
    struct Case {
        int height;
        bool instant;
        QRect button, menuPart;
    };
    const Case cases[] = {
        {60, true, QRect(QPoint(0, 0), QPoint(39, 39)), QRect(QPoint(0, 40), QPoint(39, 59))},
        {60, false, QRect(0, 0, 40, 60), QRect(0, 0, 40, 60)},
        // Lower than 21 pixels: no button part, the menu part covers the button.
        {15, true, QRect(QPoint(0, 0), QPoint(39, -6)), QRect(QPoint(0, -5), QPoint(39, 14))},
    };
    for (const Case &c : cases) {
        FluentToolButton button;
        button.resize(40, c.height);
        button.setMenu(&menu);
        button.setPopupMode(c.instant ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup);
        QStyleOptionToolButton option;
        option.initFrom(&button);
        const QRect b = style.subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, &button);
        EXPECT_EQ(b, c.button) << c.height;
        EXPECT_EQ(style.subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, &button), c.menuPart);
        if (c.height < 21) {
            EXPECT_TRUE(b.isEmpty());
        }
    }
}

TEST(FluentPanel, CustomiserSetsItsFrameColour)
{
    CatalogueScope scope(R"(<ombrel><colorscheme name="Office 2007"><element name="Panel" frame="#102030"/></colorscheme></ombrel>)");
    FluentRibbon band;
    FluentPanel panel(QStringLiteral("P"), &band);
    panel.setObjectName(QStringLiteral("Panel"));
    StyleCustomizer customizer;
    ASSERT_TRUE(customizer.loadWidgetPalette(&panel));
    EXPECT_EQ(panel.frameColor(), QColor(0x10, 0x20, 0x30));
}

} // namespace
