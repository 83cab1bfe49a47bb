// The three looks: metric and rectangle tables, painting probed pixel by pixel against colours
// computed here, polishing and recolouring from the GUI definition.
#include "ui/toolkit/styles/OmbrelIconFactory.h"
#include "ui/toolkit/styles/OmbrelMacStyle.h"
#include "ui/toolkit/styles/OmbrelOffice2007Style.h"
#include "ui/toolkit/styles/OmbrelPaintCache.h"
#include "ui/toolkit/styles/OmbrelStyle.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelFrame.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include "WidgetSupport.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QResizeEvent>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace dravo::test;
using G = OmbrelLinearGradient;

namespace {

// Asks the looks for metrics and rectangles and has them paint small parts into magenta images,
// whose pixels are compared with colours worked out here. A drawing call goes through paint, at
// reads a pixel back, row gives the colour a gradient should have there, and EXPECT_PIXEL compares
// the two. Where a look should inherit a value, a Windows style or the base look supplies the
// expected one. The later tests load a small GUI definition and follow it through StyleCustomizer
// into palettes, fonts, opacity and gradients. Tests that touch program-wide state, such as
// menu_title_width or the paint cache switch, set it again before they end.
const QColor background(255, 0, 255);

// A new QImage has undefined contents, so the fill is what lets a probe tell an unpainted pixel
// from a painted one. The default 40 x 30 leaves room around the usual 20 to 30 pixel wide parts
// to check that nothing is drawn outside them.
QImage canvas(int w = 40, int h = 30)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(background);
    return image;
}

// Runs the drawing on a fresh canvas. The painter is ended before the image is returned, since an
// image should not be copied or handed on while a painter is still active on it.
QImage paint(const std::function<void(QPainter *)> &draw, int w = 40, int h = 30)
{
    QImage image = canvas(w, h);
    QPainter painter(&image);
    draw(&painter);
    painter.end();
    return image;
}

// The QColor made from a pixel value ignores its alpha, so comparisons through this helper are
// about red, green and blue. Coordinates must lie inside the image.
QColor at(const QImage &image, int x, int y) { return QColor(image.pixel(x, y)).toRgb(); }

// The colour a gradient painted down (or across) over span pixels gives at offset i.
QColor row(const G &g, int i, int span) { return g.colorAtFraction(float(i) / float(span)); }

// Turns a colour into "#rrggbb", so that a failed check prints something readable: QColor(1, 2, 3)
// becomes "#010203". Alpha is not part of the text, so it takes no part in the comparison.
std::string text(const QColor &c) { return c.name().toStdString(); }

// A macro and not a function, so that a failure is reported at the line of the probe, and so that
// the caller can append more text with <<, as the table tests do with the name of their case.
#define EXPECT_PIXEL(image, x, y, colour) \
    EXPECT_EQ(text(at(image, x, y)), text(colour)) << "at (" << (x) << ", " << (y) << ")"

// Makes a new Windows style that the caller owns. It is the reference for whatever the looks leave
// to the style beneath them.
std::unique_ptr<QStyle> windows() { return std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("Windows"))); }

TEST(OmbrelStyle, MetricsTable)
{
    OmbrelStyle style;
    auto reference = windows();
    QToolButton tool;
    QPushButton push;
    QToolButton ring;
    ring.setObjectName(QStringLiteral("clipboard-ring-button"));
    QToolButton ringSuffix;
    // The wide indicator of 15 belongs to the exact name of the ring button. With ":flat" appended
    // the name no longer matches, and the table expects the ordinary 10.
    ringSuffix.setObjectName(QStringLiteral("clipboard-ring-button:flat"));
    OmbrelPopupMenu widgetsOnly;
    widgetsOnly.setOnlyWidgets(true);
    OmbrelPopupMenu ordinary;
    struct Case {
        QStyle::PixelMetric metric;
        const QWidget *widget;
        int expected; // -1: the Windows value
    };
    const Case cases[] = {
        {QStyle::PM_ButtonShiftHorizontal, &tool, 0},     {QStyle::PM_ButtonShiftVertical, &tool, 0},
        {QStyle::PM_ButtonShiftHorizontal, &push, -1},    {QStyle::PM_ButtonShiftVertical, nullptr, -1},
        {QStyle::PM_MenuButtonIndicator, &ring, 15},      {QStyle::PM_MenuButtonIndicator, &ringSuffix, 10},
        {QStyle::PM_MenuButtonIndicator, nullptr, 10},    {QStyle::PM_ToolBarSeparatorExtent, nullptr, 5},
        {QStyle::PM_ToolBarHandleExtent, nullptr, 8},     {QStyle::PM_SplitterWidth, nullptr, 4},
        {QStyle::PM_MenuHMargin, &widgetsOnly, 0},        {QStyle::PM_MenuHMargin, &ordinary, 4},
        {QStyle::PM_MenuHMargin, nullptr, 4},             {QStyle::PM_ScrollBarExtent, nullptr, -1},
        {QStyle::PM_DefaultFrameWidth, &push, -1},
    };
    for (const Case &c : cases) {
        // Real metrics in this table are zero or more, which leaves -1 free as the mark for "ask
        // the reference". The reference gets the same widget, because a style may answer
        // differently for different widgets.
        const int expected = c.expected >= 0 ? c.expected : reference->pixelMetric(c.metric, nullptr, c.widget);
        EXPECT_EQ(style.pixelMetric(c.metric, nullptr, c.widget), expected)
            << "metric " << int(c.metric) << " widget " << (c.widget ? c.widget->objectName().toStdString() : "none");
    }
    // The Windows value for a push button shift is not zero, so the table shows the split.
    EXPECT_NE(reference->pixelMetric(QStyle::PM_ButtonShiftHorizontal, nullptr, &push), 0);
}

// The look on top of the base look: first the metrics it changes, next to some it passes on, then
// two style hints and the size of a tool button.
TEST(OmbrelOffice2007Style, MetricsAndHintsTable)
{
    OmbrelOffice2007Style style;
    OmbrelStyle base;
    QToolButton tool;
    QPushButton push;
    QLabel label;
    OmbrelPopupMenu scrolling;
    scrolling.setScrollable(true);
    OmbrelPopupMenu still;
    struct Case {
        QStyle::PixelMetric metric;
        const QWidget *widget;
        // Here -1 stands for the base look's answer and not the Windows one, so a metric changed
        // in OmbrelStyle is expected to reach this look as well. The label shows it: the zero
        // shift is for buttons, and another widget gets the inherited value.
        int expected; // -1: the base look's value
    };
    const Case cases[] = {
        {QStyle::PM_MenuScrollerHeight, nullptr, 10}, {QStyle::PM_ButtonShiftHorizontal, &push, 0},
        {QStyle::PM_ButtonShiftVertical, &tool, 0},   {QStyle::PM_ButtonShiftVertical, &label, -1},
        {QStyle::PM_ButtonMargin, nullptr, 0},        {QStyle::PM_ButtonDefaultIndicator, nullptr, 0},
        {QStyle::PM_SplitterWidth, nullptr, 5},       {QStyle::PM_HeaderMargin, nullptr, 4},
        {QStyle::PM_ToolBarSeparatorExtent, nullptr, 5}, {QStyle::PM_MenuButtonIndicator, nullptr, 10},
    };
    for (const Case &c : cases) {
        const int expected = c.expected >= 0 ? c.expected : base.pixelMetric(c.metric, nullptr, c.widget);
        EXPECT_EQ(style.pixelMetric(c.metric, nullptr, c.widget), expected) << "metric " << int(c.metric);
    }
    EXPECT_EQ(style.styleHint(QStyle::SH_MainWindow_SpaceBelowMenuBar), 0);
    EXPECT_EQ(style.styleHint(QStyle::SH_Menu_Scrollable, nullptr, &scrolling), 1);
    // A menu that was not made scrollable must get the answer of the Windows style, not a plain 0,
    // so the expected value is asked for instead of written down.
    EXPECT_EQ(style.styleHint(QStyle::SH_Menu_Scrollable, nullptr, &still),
              windows()->styleHint(QStyle::SH_Menu_Scrollable, nullptr, &still));
    // A tool button grows by 6 pixels in both directions: 20 x 16 becomes 26 x 22.
    EXPECT_EQ(style.sizeFromContents(QStyle::CT_ToolButton, nullptr, QSize(20, 16)), QSize(26, 22));
}

// One combo box and the three rectangles its parts should get. The tool bar flag counts just when
// the box has a parent; without one the box is a top-level widget. A null rectangle is not an
// expected result but a request to take the Windows style's.
struct ComboCase {
    const char *name;
    bool inToolBar;
    bool parent;
    QRect frame, edit, arrow; // null: the Windows layout
};

TEST(OmbrelStyle, FlatComboBoxRectangles)
{
    OmbrelStyle style;
    auto reference = windows();
    // With a width of 120, a 16 pixel arrow starts at x 104 and a 14 pixel one at x 106. The boxes
    // named with a leading "<" also keep one pixel free at the edge, so their arrow is 15 or 13
    // wide and 20 high, and the edit field starts at (1, 1).
    const int w = 120, h = 22;
    const ComboCase cases[] = {
        // A flat combo box without a parent, in a tool bar, or named with a leading "<".
        {"plain", false, false, QRect(0, 0, w, h), QRect(0, 0, w - 16, h), QRect(w - 16, 0, 16, h)},
        {"plain", true, true, QRect(0, 0, w, h), QRect(0, 0, w - 14, h), QRect(w - 14, 0, 14, h)},
        {"<chooser", false, true, QRect(0, 0, w, h), QRect(1, 1, w - 16 - 1, h - 2), QRect(w - 16, 1, 15, h - 2)},
        {"<chooser:flat", false, true, QRect(0, 0, w, h), QRect(1, 1, w - 14 - 1, h - 2), QRect(w - 14, 1, 13, h - 2)},
        // A name that begins with a letter inside a dialog: the Windows layout.
        {"chooser", false, true, QRect(), QRect(), QRect()},
        {"chooser:flat", false, true, QRect(), QRect(), QRect()},
    };
    for (const ComboCase &c : cases) {
        SCOPED_TRACE(c.name);
        QDialog dialog;
        QToolBar bar(&dialog);
        // Declared after the dialog and the tool bar, so it is destroyed before them. In the other
        // order the parent would delete a child that lives on the stack.
        QComboBox combo(c.parent ? (c.inToolBar ? static_cast<QWidget *>(&bar) : &dialog) : nullptr);
        combo.setObjectName(QString::fromLatin1(c.name));
        combo.setGeometry(0, 0, w, h);
        QStyleOptionComboBox option;
        option.initFrom(&combo);
        option.rect = combo.rect();
        const std::pair<QStyle::SubControl, QRect> subs[] = {
            {QStyle::SC_ComboBoxFrame, c.frame}, {QStyle::SC_ComboBoxEditField, c.edit}, {QStyle::SC_ComboBoxArrow, c.arrow}};
        for (const auto &[sub, expected] : subs) {
            // The reference is asked with the same option and widget, so the comparison covers
            // just the choice of layout and holds for whatever numbers the Windows style gives.
            const QRect want = expected.isNull() ? reference->subControlRect(QStyle::CC_ComboBox, &option, sub, &combo) : expected;
            EXPECT_EQ(style.subControlRect(QStyle::CC_ComboBox, &option, sub, &combo), want) << "sub-control " << int(sub);
        }
        if (c.parent && !c.inToolBar) {
            // The suffix alone decides between the two widths for a box in a dialog: 14 with
            // ":flat", 16 without, also when the rectangles themselves are the Windows ones.
            EXPECT_EQ(style.ArrowWidth(&combo), QString::fromLatin1(c.name).endsWith(QLatin1String(":flat")) ? 14 : 16);
        }
    }
    QStyleOptionComboBox none;
    // Without a widget and with an empty option the call must still return. Taking one pixel off
    // an empty rectangle leaves it at (0, 0) with a width and height of -1.
    EXPECT_EQ(style.subControlRect(QStyle::CC_ComboBox, &none, QStyle::SC_ComboBoxArrow, nullptr), QRect(0, 0, 0, 0).adjusted(0, 0, -1, -1));
}

TEST(OmbrelOffice2007Style, FlatComboBoxAndFluentButtonRectangles)
{
    OmbrelOffice2007Style style;
    QDialog dialog;
    QComboBox combo(&dialog);
    combo.setObjectName(QStringLiteral("Chooser:flat"));
    combo.setGeometry(0, 0, 100, 20);
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    EXPECT_EQ(style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxFrame, &combo), QRect(0, 0, 100, 20));
    // The arrow takes 14 of the 100 pixels and starts at 86, so the edit field ends at 85. Unlike
    // in the base look, the arrow keeps the full height of 20 here, while the edit field stays one
    // pixel inside the frame.
    EXPECT_EQ(style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo), QRect(QPoint(1, 1), QPoint(85, 18)));
    EXPECT_EQ(style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &combo), QRect(86, 0, 14, 20));
    // The drop-down list goes under the box, as wide as the box (no rows wider here).
    EXPECT_EQ(style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxListBoxPopup, &combo), QRect(0, 0, 100, 20));
}

TEST(OmbrelStyles, ComboBoxListsAreAsWideAsTheirWidestRow)
{
    // The tool-bar box of the one style, the dialog's ":flat" box of the other and a box drawn
    // by the underlying style, each with
    // short rows (the list is as wide as the box) and with a row wider than the box (the list
    // is wider: every row fits its viewport, the text's advance included).
    OmbrelStyle plain;
    OmbrelOffice2007Style office;
    struct Case
    {
        const char *what;
        QStyle *style;
        bool inToolBar;
        const char *name;
    };
    const Case cases[] = {
        {"tool bar, plain style", &plain, true, "build-configuration-combo:flat"},
        {"tool bar, office style", &office, true, "active-perspective-combo::gradient"},
        {"dialog, office style", &office, false, "project-manager-view-combo:flat"},
        {"dialog, not flat", &office, false, "chooser"},
    };
    // The two lists differ in whether a row fits a box 100 pixels wide. They are told apart below
    // by comparing their contents, so they must not become equal.
    const QStringList shortRows = {QStringLiteral("A"), QStringLiteral("Debug")};
    const QStringList longRows = {QStringLiteral("Debug"),
                                  QStringLiteral("Properties of the configuration THUMB Flash Release with a long name")};
    for (const Case &c : cases)
        for (const QStringList &rows : {shortRows, longRows}) {
            SCOPED_TRACE(std::string(c.what) + (rows == longRows ? ", long row" : ", short rows"));
            QDialog dialog;
            QToolBar bar(&dialog);
            QComboBox combo(c.inToolBar ? static_cast<QWidget *>(&bar) : &dialog);
            combo.setObjectName(QString::fromLatin1(c.name));
            combo.setStyle(c.style);
            combo.addItems(rows);
            combo.setGeometry(0, 0, 100, 20);
            dialog.resize(400, 200);
            // The box has to be on screen for its list to open, and the list takes its place and
            // width from the box's geometry, which is set before this.
            dialog.show();
            {
                // The offscreen platform says it can neither raise a pop-up nor grab the keyboard.
                dravo::test::WarningCapture platform;
                combo.showPopup();
            }
            QAbstractItemView *view = combo.view();
            QWidget *list = view->window();
            ASSERT_TRUE(list->isVisible());
            EXPECT_GE(list->width(), combo.width());
            int widest = 0;
            for (int i = 0; i < combo.count(); ++i) {
                // The view's own size hint for the row is the measure of what it needs to be shown
                // in full. The viewport is used and not the list, since the list's frame takes
                // some of its width.
                EXPECT_GE(view->viewport()->width(), view->sizeHintForIndex(combo.model()->index(i, 0)).width()) << i;
                widest = std::max(widest, view->fontMetrics().horizontalAdvance(combo.itemText(i)));
            }
            // Strictly greater, because a row needs some space beside its text. A list exactly as
            // wide as the longest text would cut it off or shorten it.
            EXPECT_GT(view->viewport()->width(), widest);
            if (rows == shortRows)
                EXPECT_EQ(list->width(), combo.width());
            else
                EXPECT_GT(list->width(), combo.width());
            // The list is a window of its own that refers to the box, so it is closed before the
            // box and the dialog go out of scope at the end of the round.
            combo.hidePopup();
        }
}

TEST(OmbrelStyle, MenuItemSizes)
{
    OmbrelStyle style;
    QMenu menu;
    struct Case {
        QStyleOptionMenuItem::MenuItemType type;
        QString text;
        bool checkable;
        int maxIconWidth;
        QSize given, expected;
    };
    // The expected widths are written as sums to show what adds to the given 50. "Open" becomes 50
    // + 20 = 70, a tab with a shortcut adds 20 more for 90, and a submenu adds 12 for 82. An icon
    // column of 16 gives 50 + 16 + 2 + 20 = 88. A separator ignores the given size and becomes 30
    // x 3. The height is at least 22, and a given height of 30 stays 30.
    const Case cases[] = {
        {QStyleOptionMenuItem::Separator, QString(), false, 0, QSize(50, 9), QSize(10 + 20, 3)},
        {QStyleOptionMenuItem::Normal, QStringLiteral("Open"), false, 0, QSize(50, 9), QSize(50 + 20, 22)},
        {QStyleOptionMenuItem::Normal, QStringLiteral("Open\tCtrl+O"), false, 0, QSize(50, 9), QSize(50 + 20 + 20, 22)},
        {QStyleOptionMenuItem::SubMenu, QStringLiteral("Recent"), false, 0, QSize(50, 9), QSize(50 + 12 + 20, 22)},
        {QStyleOptionMenuItem::Normal, QStringLiteral("Wrap"), true, 6, QSize(50, 30), QSize(50 + 22 + 14 + 2 + 20, 30)},
        {QStyleOptionMenuItem::Normal, QStringLiteral("Wrap"), false, 16, QSize(50, 9), QSize(50 + 16 + 2 + 20, 22)},
    };
    for (const Case &c : cases) {
        QStyleOptionMenuItem item;
        item.initFrom(&menu);
        item.menuItemType = c.type;
        item.text = c.text;
        item.menuHasCheckableItems = c.checkable;
        item.maxIconWidth = c.maxIconWidth;
        EXPECT_EQ(style.sizeFromContents(QStyle::CT_MenuItem, &item, c.given, &menu), c.expected) << c.text.toStdString();
    }
    // A text item is at least as high as the font plus 8.
    QStyleOptionMenuItem tall;
    tall.initFrom(&menu);
    tall.text = QStringLiteral("Tall");
    QFont big = menu.font();
    big.setPixelSize(40);
    // The height comes from the option's font metrics: the menu itself keeps its small font. At 40
    // pixels the font plus 8 is well above the lower limit of 22, so it is this rule that decides
    // the result.
    tall.fontMetrics = QFontMetrics(big);
    EXPECT_EQ(style.sizeFromContents(QStyle::CT_MenuItem, &tall, QSize(10, 5), &menu).height(), QFontMetrics(big).height() + 8);
}

TEST(OmbrelStyle, ToolButtonBevelAndDropDownColours)
{
    OmbrelStyle style;
    using S = QStyle::State;
    struct Case {
        S state;
        QColor fill;
    };
    // The same flags mean different fills in combination. Sunken or on under the mouse gives the
    // pressed colour, on without the mouse the checked one, and sunken without the mouse only the
    // hover colour. The last row has the frame-only flag: the outline is drawn and the canvas
    // shows through inside it.
    const Case cases[] = {
        {QStyle::State_AutoRaise | QStyle::State_MouseOver | QStyle::State_Sunken, OmbrelStyle::pressedColor()},
        {QStyle::State_AutoRaise | QStyle::State_MouseOver | QStyle::State_On, OmbrelStyle::pressedColor()},
        {QStyle::State_AutoRaise | QStyle::State_On, OmbrelStyle::checkedColor()},
        {QStyle::State_AutoRaise | QStyle::State_Raised | QStyle::State_MouseOver, OmbrelStyle::hoverColor()},
        {QStyle::State_AutoRaise | QStyle::State_Sunken, OmbrelStyle::hoverColor()},
        {QStyle::State_AutoRaise | OmbrelStyle::frameOnly(), background},
    };
    for (const Case &c : cases) {
        QStyleOption option;
        // This rectangle covers x 5 to 24 and y 5 to 20. So (24, 20) is its last pixel, and (25,
        // 21) is the first one diagonally outside, which must stay untouched.
        option.rect = QRect(5, 5, 20, 16);
        option.state = c.state;
        const QImage image = paint([&](QPainter *p) { style.drawPrimitive(QStyle::PE_PanelButtonTool, &option, p); });
        EXPECT_PIXEL(image, 5, 5, OmbrelStyle::frameColor());
        EXPECT_PIXEL(image, 24, 20, OmbrelStyle::frameColor());
        EXPECT_PIXEL(image, 25, 21, background);
        EXPECT_PIXEL(image, 12, 12, c.fill);
        // The drop-down part: same fill, outline one pixel further left.
        if (c.state & OmbrelStyle::frameOnly())
            continue;
        const QImage drop = paint([&](QPainter *p) { style.drawPrimitive(QStyle::PE_IndicatorButtonDropDown, &option, p); });
        EXPECT_PIXEL(drop, 4, 10, OmbrelStyle::frameColor());
        EXPECT_PIXEL(drop, 5, 10, c.fill);
        EXPECT_PIXEL(drop, 24, 10, OmbrelStyle::frameColor());
    }
}

TEST(OmbrelStyle, MenuHighlightCheckBoxAndSeparator)
{
    OmbrelStyle style;
    QPalette palette;
    palette.setColor(QPalette::Base, QColor(250, 250, 250));
    palette.setColor(QPalette::Button, QColor(200, 200, 200));
    palette.setColor(QPalette::Mid, QColor(90, 90, 90));
    // The highlight starts at (2, 3) and is 30 x 20, so its last pixel is (31, 22). Both corners
    // carry the frame colour, which shows that the outline lies inside the given size.
    const QImage enabled = paint([&](QPainter *p) { style.paintMenuItemBackground(p, palette, true, false, 2, 3, 30, 20); });
    EXPECT_PIXEL(enabled, 2, 3, OmbrelStyle::frameColor());
    EXPECT_PIXEL(enabled, 31, 22, OmbrelStyle::frameColor());
    EXPECT_PIXEL(enabled, 10, 10, OmbrelStyle::hoverColor());
    // An active disabled item shows the normal background: icon column and base.
    const QImage disabled = paint([&](QPainter *p) { style.paintMenuItemBackground(p, palette, true, true, 2, 3, 30, 20); });
    EXPECT_PIXEL(disabled, 2, 3, palette.color(QPalette::Button));
    // The icon column is 23 pixels wide here: it begins at x 2 and x 24 is its last column. From x
    // 25 on the background is Base.
    EXPECT_PIXEL(disabled, 24, 10, palette.color(QPalette::Button));
    EXPECT_PIXEL(disabled, 25, 10, palette.color(QPalette::Base));

    // A 20 x 30 check box becomes 20 x 20, 5 pixels down.
    for (bool active : {false, true}) {
        // The square takes the smaller side, 20, and is centred: (30 - 20) / 2 = 5 rows down. Its
        // outline lies one pixel inside that, from (1, 6) to (18, 23), so row 5 and row 24 stay
        // free.
        const QImage check = paint([&](QPainter *p) { style.paintMenuCheck(p, 0, 0, 20, 30, active, false); });
        EXPECT_PIXEL(check, 1, 5, background);
        EXPECT_PIXEL(check, 1, 6, OmbrelStyle::frameColor());
        EXPECT_PIXEL(check, 18, 23, OmbrelStyle::frameColor());
        EXPECT_PIXEL(check, 18, 24, background);
        EXPECT_PIXEL(check, 10, 15, active ? OmbrelStyle::pressedColor() : OmbrelStyle::checkedColor());
        EXPECT_PIXEL(check, 10, 25, background);
    }
    // The tool-bar separator: one Mid line in the middle column, one pixel in from both ends.
    QStyleOption option;
    option.rect = QRect(0, 0, 5, 20);
    option.palette = palette;
    const QImage sep = paint([&](QPainter *p) { style.drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, &option, p); });
    EXPECT_PIXEL(sep, 2, 0, background);
    EXPECT_PIXEL(sep, 2, 1, palette.color(QPalette::Mid));
    EXPECT_PIXEL(sep, 2, 18, palette.color(QPalette::Mid));
    EXPECT_PIXEL(sep, 2, 19, background);
    EXPECT_PIXEL(sep, 1, 10, background);
}

// The base look's scroll-bar buttons, slider and header sections, over a palette of distinct
// colours: Windows panels and shaded panels with the corner colours those give, a plain box for
// a pressed button, a Light checker for a disabled slider and an on header section.
TEST(OmbrelStyle, ScrollBarPartsAndHeaderSections)
{
    OmbrelStyle style;
    QPalette pal;
    // No two of these colours are alike, so a probed pixel names the palette role it was painted
    // with, and a role used in the wrong place cannot pass by chance.
    const QColor light(250, 240, 230), midlight(220, 210, 200), button(180, 170, 160), dark(90, 80, 70),
        shadow(20, 10, 5), window(120, 200, 120), ink(5, 5, 200);
    pal.setColor(QPalette::Light, light);
    pal.setColor(QPalette::Midlight, midlight);
    pal.setColor(QPalette::Button, button);
    pal.setColor(QPalette::Dark, dark);
    pal.setColor(QPalette::Shadow, shadow);
    pal.setColor(QPalette::Window, window);
    pal.setColor(QPalette::ButtonText, ink);
    pal.setColor(QPalette::WindowText, ink);
    const QRect r(0, 0, 17, 17);

    // Scroll-bar buttons: the box or the raised panel, and the arrow that points the right way.
    enum Points { Right, Left, Down, Up };
    // One button of a scroll bar. The last member is the side the arrow should point to: the add
    // button points right or down and the sub button left or up.
    struct Line {
        QStyle::ControlElement element;
        bool horizontal, pressed;
        Points points;
    };
    const Line lines[] = {
        {QStyle::CE_ScrollBarAddLine, true, false, Right}, {QStyle::CE_ScrollBarSubLine, true, false, Left},
        {QStyle::CE_ScrollBarAddLine, false, false, Down}, {QStyle::CE_ScrollBarSubLine, false, true, Up},
        {QStyle::CE_ScrollBarAddLine, false, true, Down},
    };
    for (const Line &l : lines) {
        SCOPED_TRACE(std::to_string(int(l.element)) + (l.horizontal ? " horizontal" : " vertical") + (l.pressed ? " pressed" : ""));
        QStyleOption option;
        option.rect = r;
        option.palette = pal;
        option.state = QStyle::State_Enabled | (l.horizontal ? QStyle::State_Horizontal : QStyle::State_None)
                       | (l.pressed ? QStyle::State_Sunken : QStyle::State_None);
        const QImage image = paint([&](QPainter *p) { style.drawControl(l.element, &option, p); });
        // A raised panel has two rings: Light outside and Midlight inside at the top left, Shadow
        // outside and Dark inside at the bottom right. A pressed button has one Dark ring and its
        // fill begins directly inside it, so the second ring's pixels show the Button colour.
        EXPECT_PIXEL(image, 0, 0, l.pressed ? dark : light);
        EXPECT_PIXEL(image, 16, 16, l.pressed ? dark : shadow);
        EXPECT_PIXEL(image, 1, 1, l.pressed ? button : midlight);
        EXPECT_PIXEL(image, 15, 15, l.pressed ? button : dark);
        EXPECT_PIXEL(image, 3, 3, button);
        EXPECT_PIXEL(image, 17, 17, background);
        // The arrow's wide end: its first column (row) holds more arrow pixels than its last.
        int first = 0, last = 0;
        // Finds the smallest rectangle around the arrow by uniting the pixels that have the ink
        // colour. This works because the panel itself uses no ink, and it leaves the arrow's exact
        // place and size open.
        const QRect box = [&] {
            QRect b;
            for (int y = 0; y < 17; ++y)
                for (int x = 0; x < 17; ++x)
                    if (at(image, x, y) == ink)
                        b |= QRect(x, y, 1, 1);
            return b;
        }();
        // Without an arrow the rectangle would be empty and its edges would lead to pixels outside
        // the image, so the test has to stop here.
        ASSERT_FALSE(box.isEmpty());
        for (int i = 0; i < 17; ++i) {
            const bool across = l.points == Right || l.points == Left;
            // For an arrow to the side this counts ink in the first and the last column of the
            // box, for one up or down in its first and last row. An arrow to the right has its
            // wide base at the left, so the first count is larger; an arrow to the left gives the
            // opposite.
            first += at(image, across ? box.left() : i, across ? i : box.top()) == ink;
            last += at(image, across ? box.right() : i, across ? i : box.bottom()) == ink;
        }
        if (l.points == Right || l.points == Down)
            EXPECT_GT(first, last);
        else
            EXPECT_LT(first, last);
    }

    // The slider: a raised Windows panel when enabled; a frameless Light checker when disabled.
    QStyleOption slider;
    slider.rect = QRect(0, 0, 17, 30);
    slider.palette = pal;
    slider.state = QStyle::State_Enabled;
    const QImage enabled = paint([&](QPainter *p) { style.drawControl(QStyle::CE_ScrollBarSlider, &slider, p); });
    EXPECT_PIXEL(enabled, 0, 0, light);
    EXPECT_PIXEL(enabled, 16, 29, shadow);
    EXPECT_PIXEL(enabled, 8, 15, button);
    slider.state = QStyle::State_None;
    const QImage disabled = paint([&](QPainter *p) { style.drawControl(QStyle::CE_ScrollBarSlider, &slider, p); });
    // The two counts must add up to the whole slider, 17 * 30 = 510 pixels, so no frame or third
    // colour can be present. The two checks after it show that neighbours differ along a row and
    // down a column, which makes the mix a checker.
    EXPECT_EQ(countColour(disabled, light) + countColour(disabled, window), 17 * 30);
    EXPECT_NE(at(disabled, 0, 0), at(disabled, 1, 0));
    EXPECT_NE(at(disabled, 0, 0), at(disabled, 0, 1));

    // Header sections: raised; sunken while pressed or on; the checker only when on and not
    // pressed (its light edges then take Midlight, as a shaded panel's edge that matches its
    // fill does).
    struct Section {
        // Says what a section with this state should look like. Being sunken swaps the top and
        // left edges from Light to Dark. The low edge has a colour of its own in the table, since
        // it depends on the checker as well.
        QStyle::State state;
        bool sunken, checker;
        QColor lowEdge; // bottom and right
    };
    const Section sections[] = {
        {QStyle::State_Enabled | QStyle::State_Raised, false, false, dark},
        {QStyle::State_Enabled | QStyle::State_Sunken, true, false, light},
        {QStyle::State_Enabled | QStyle::State_On, true, true, midlight},
        {QStyle::State_Enabled | QStyle::State_On | QStyle::State_Sunken, true, false, light},
    };
    for (const Section &c : sections) {
        SCOPED_TRACE(int(c.state));
        QStyleOptionHeader header;
        header.rect = QRect(0, 0, 40, 20);
        header.palette = pal;
        header.state = c.state;
        const QImage image = paint([&](QPainter *p) { style.drawControl(QStyle::CE_HeaderSection, &header, p); });
        EXPECT_PIXEL(image, 10, 0, c.sunken ? dark : light);
        EXPECT_PIXEL(image, 0, 10, c.sunken ? dark : light);
        EXPECT_PIXEL(image, 10, 19, c.lowEdge);
        EXPECT_PIXEL(image, 39, 10, c.lowEdge);
        if (c.checker) {
            // The test does not fix which of two neighbouring pixels is the light one. It asks
            // that they differ and that one of them is Light, so a checker shifted by a pixel
            // would pass too.
            EXPECT_NE(at(image, 10, 10), at(image, 11, 10));
            EXPECT_TRUE(at(image, 10, 10) == light || at(image, 11, 10) == light);
        } else {
            EXPECT_PIXEL(image, 10, 10, button);
            EXPECT_PIXEL(image, 11, 10, button);
        }
    }
}

// A tool window's title bar: flat Dark of the active or inactive group with the title in that
// group's HighlightedText, the buttons as the common style draws them; a sub-window's title
// bar keeps the Windows drawing.
TEST(OmbrelStyle, TitleBarsAreFlatDark)
{
    OmbrelStyle style;
    auto reference = windows();
    QPalette pal;
    // The active and inactive groups get different colours for both roles, so that a bar painted
    // from the wrong group shows up. The text colours are strong ones that do not occur in the bar
    // itself.
    const QColor activeDark(30, 60, 90), inactiveDark(100, 100, 110), activeText(250, 250, 0), inactiveText(0, 250, 250);
    pal.setColor(QPalette::Active, QPalette::Dark, activeDark);
    pal.setColor(QPalette::Inactive, QPalette::Dark, inactiveDark);
    pal.setColor(QPalette::Active, QPalette::HighlightedText, activeText);
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, inactiveText);
    // Describes one title bar for both halves of the test. The active flag goes into the widget
    // state and into the title bar state, so that the two agree whichever of them the drawing
    // reads.
    auto option = [&](bool active) {
        QStyleOptionTitleBar bar;
        bar.rect = QRect(0, 0, 200, 20);
        bar.palette = pal;
        bar.text = QStringLiteral("Watch");
        bar.titleBarFlags = Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
        bar.subControls = QStyle::SC_TitleBarLabel | QStyle::SC_TitleBarCloseButton;
        bar.state = QStyle::State_Enabled | (active ? QStyle::State_Active : QStyle::State_None);
        bar.titleBarState = active ? QStyle::State_Active : QStyle::State_None;
        return bar;
    };
    QWidget tool;
    for (bool active : {true, false}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        const QStyleOptionTitleBar bar = option(active);
        const QImage image = paint([&](QPainter *p) { style.drawComplexControl(QStyle::CC_TitleBar, &bar, p, &tool); }, 200, 20);
        const QRect label = style.subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, &tool);
        // The first probe is at the left end of the top row, the second near the right end of the
        // bottom row. Equal colours at both ends rule out a ramp in either direction.
        EXPECT_PIXEL(image, label.left() + 1, 0, active ? activeDark : inactiveDark);
        EXPECT_PIXEL(image, label.right() - 2, label.bottom(), active ? activeDark : inactiveDark);
        // Letters are antialiased, so most of their pixels are blends and an exact count would
        // depend on the font. One pixel in the pure text colour is enough to show which group's
        // text colour was used.
        EXPECT_GT(countColour(image, active ? activeText : inactiveText, label.adjusted(3, 0, 4, 0)), 0);
        // No ramp: nothing but Dark, the text's (antialiased) pixels and the close button.
        EXPECT_EQ(countColour(image, pal.color(QPalette::Active, QPalette::Highlight)), 0);
        const QRect close = style.subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarCloseButton, &tool);
        ASSERT_FALSE(close.isEmpty());
        // One row below the top of the close button the bar's flat colour must be covered, which
        // shows that the button was drawn and not painted over by the flat fill.
        EXPECT_NE(at(image, close.center().x(), close.top() + 1), active ? activeDark : inactiveDark);
    }
    QMdiArea area;
    // The area takes ownership of the sub-window, so there is nothing to delete here. The same
    // option is painted by both styles, which leaves the kind of widget as the reason for the
    // different drawing.
    QMdiSubWindow *sub = area.addSubWindow(new QWidget);
    const QStyleOptionTitleBar bar = option(true);
    const QImage ours = paint([&](QPainter *p) { style.drawComplexControl(QStyle::CC_TitleBar, &bar, p, sub); }, 200, 20);
    const QImage windowsLook = paint([&](QPainter *p) { reference->drawComplexControl(QStyle::CC_TitleBar, &bar, p, sub); }, 200, 20);
    EXPECT_TRUE(ours == windowsLook);
    const QRect label = style.subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, sub);
    EXPECT_NE(at(ours, label.left() + 1, 0), activeDark);
}

TEST(OmbrelStyle, DisabledIconsAreSilhouettesThroughGeneratedIconPixmap)
{
    OmbrelStyle style;
    // A white square with a red diagonal. The silhouette should keep the diagonal, in the
    // palette's Dark, and make the white transparent, so (3, 3) is checked for its colour and (4,
    // 3) for its alpha.
    QImage icon(8, 8, QImage::Format_ARGB32);
    icon.fill(Qt::white);
    for (int i = 0; i < 8; ++i)
        icon.setPixel(i, i, qRgb(200, 30, 30));
    QStyleOption option;
    option.palette.setColor(QPalette::Dark, QColor(40, 60, 80));
    // Both sides are converted to one format first, because images that differ in format do not
    // compare equal even when their pixels look the same.
    const QImage made = style.generatedIconPixmap(QIcon::Disabled, QPixmap::fromImage(icon), &option).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(made, OmbrelIconFactory::generateDisabledImage(icon, QColor(40, 60, 80)).convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(QColor::fromRgba(made.pixel(3, 3)), QColor(40, 60, 80));
    EXPECT_EQ(qAlpha(made.pixel(4, 3)), 0);
    // Other modes are Qt's.
    EXPECT_EQ(style.generatedIconPixmap(QIcon::Active, QPixmap::fromImage(icon), &option).toImage().convertToFormat(QImage::Format_ARGB32), icon);
}

TEST(OmbrelStyle, MessageBoxIconsHaveTheirSizes)
{
    OmbrelStyle style;
    struct Case {
        QStyle::StandardPixmap which;
        QSize size;
        int hue; // dominant channel: 0 red, 1 green+red (yellow), 2 blue
    };
    for (const Case &c : {Case{QStyle::SP_MessageBoxInformation, QSize(32, 32), 2}, Case{QStyle::SP_MessageBoxWarning, QSize(31, 32), 1},
                          Case{QStyle::SP_MessageBoxCritical, QSize(32, 32), 0}}) {
        const QImage image = style.standardPixmap(c.which).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(image.size(), c.size);
        // A transparent corner shows that the icon's mask survived. Without it the icon would
        // stand on a filled rectangle.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        // Row 26 in the middle column lies low in the 32 row high icon. The checks compare
        // channels with a margin of 50 instead of exact values, so they tell red, yellow and blue
        // apart without fixing a shade.
        const QColor middle = QColor(image.pixel(c.size.width() / 2, 26));
        if (c.hue == 2)
            EXPECT_GT(middle.blue(), middle.red());
        else if (c.hue == 0)
            EXPECT_GT(middle.red(), middle.blue() + 50);
        else
            EXPECT_GT(qMin(middle.red(), middle.green()), middle.blue() + 50);
    }
}

TEST(OmbrelStyle, MenuItemShortcutBadgeAndOpenTitle)
{
    OmbrelStyle style;
    QMenu menu;
    struct Case {
        QString text;
        bool active, enabled;
        int badgeFill; // 0: a plain text shortcut, no badge
    };
    const QString tab = QStringLiteral("\tF7");
    // The character after the shortcut text is what asks for a badge: the first row lacks it and
    // must get plain text. With it the fill depends on the state, one for a resting item, one for
    // an active item and white for an active disabled one.
    const Case cases[] = {
        {QStringLiteral("Build") + tab, false, true, 0},
        {QStringLiteral("Build") + tab + QChar(0x21E5), false, true, 0xF21},
        {QStringLiteral("Build") + tab + QChar(0x21E5), true, true, 0xF02},
        {QStringLiteral("Build") + tab + QChar(0x21E5), true, false, int(G::FillWhite)},
    };
    for (const Case &c : cases) {
        QStyleOptionMenuItem item;
        item.initFrom(&menu);
        item.rect = QRect(0, 0, 200, 22);
        item.text = c.text;
        item.reservedShortcutWidth = 40;
        item.menuItemType = QStyleOptionMenuItem::Normal;
        item.state = (c.enabled ? QStyle::State_Enabled : QStyle::State_None) | (c.active ? QStyle::State_Selected : QStyle::State_None);
        const QImage image = paint([&](QPainter *p) { style.drawControl(QStyle::CE_MenuItem, &item, p, &menu); }, 200, 22);
        // The badge's own top-row colour appears only for badge shortcuts, in the shortcut area.
        const G badge(c.badgeFill ? c.badgeFill : 0xF21);
        QFont font = menu.font();
        font.setPointSize(qMax(1, int(font.pointSizeF() * 0.9)));
        const QImage expected = badge.statusPixmap(QStringLiteral("F7"), font, 5, 0).toImage().convertToFormat(QImage::Format_ARGB32);
        // The middle pixel of a badge painted by itself gives the colour to search for. The
        // badge's place inside the item need not be known exactly; finding this colour within the
        // shortcut area is enough.
        const QColor inner = QColor(expected.pixel(expected.width() / 2, expected.height() / 2));
        // With a width of 200 and 40 reserved for the shortcut, the area runs from x 134 to 173
        // and from y 2 to 19, which keeps the item's own frame out of the count.
        const QRect area(QPoint(200 - 40 - 26, 2), QPoint(200 - 27, 19));
        EXPECT_EQ(countColour(image, inner, area) > 0, c.badgeFill != 0) << c.text.toStdString();
        // An active disabled item keeps the normal background, an active enabled one the box.
        if (c.active) {
            EXPECT_EQ(text(at(image, 0, 0)), text(c.enabled ? OmbrelStyle::frameColor() : menu.palette().color(QPalette::Button)));
        }
    }

    // An open menu-bar title stores its width for the menu's frame.
    QStyleOptionMenuItem title;
    title.rect = QRect(0, 0, 37, 20);
    title.state = QStyle::State_Enabled | QStyle::State_Selected | QStyle::State_Sunken;
    title.text = QStringLiteral("File");
    // A global that drawing an open title writes to. It is cleared first so that the 37 can come
    // only from this drawing, and cleared again at the end so that a menu painted by a later test
    // does not find an open title.
    menu_title_width = 0;
    const QImage open = paint([&](QPainter *p) { style.drawControl(QStyle::CE_MenuBarItem, &title, p); });
    EXPECT_EQ(menu_title_width, 37);
    EXPECT_PIXEL(open, 0, 0, title.palette.color(QPalette::Dark));
    // One pixel taller than the title: the bottom line falls outside it.
    EXPECT_PIXEL(open, 0, 20, title.palette.color(QPalette::Dark));
    EXPECT_PIXEL(open, 0, 21, background);
    menu_title_width = 0;
}

// ---- Office 2007: the five painting routines ----

TEST(OmbrelOffice2007Style, RestingToolButtonLayers)
{
    const QRect r(2, 2, 30, 21); // x1 2, y1 2, x2 31, y2 22
    const QImage image = paint([&](QPainter *p) { OmbrelOffice2007Style::drawToolbuttonNormal(nullptr, p, r, false); });
    struct Probe {
        int x, y;
        QColor colour;
    };
    // The stops are written out here and not taken from the style, so the test fails when a colour
    // or a position in the style changes.
    const G edges = ombrelStops({{0.0f, {135, 170, 217}}, {0.5f, {85, 124, 174}}, {1.0f, {135, 170, 217}}});
    // Two stops 0.001 apart make a sharp step in the gradient. Over the 17 rows of the body it
    // falls between row 6 (6 / 17 = 0.353) and row 7 (7 / 17 = 0.412), so the probes at rows 0, 8
    // and 16 lie on both sides of it.
    const G body = ombrelStops({{0.0f, {200, 219, 238}}, {0.380952f, {201, 221, 246}}, {0.381952f, {192, 212, 237}},
                                {0.428571f, {188, 208, 233}}, {0.47619f, {193, 211, 236}}, {1.0f, {208, 225, 247}}});
    // The rectangle is 21 rows high. The sides leave out the first and last row, so they have 19
    // rows from y 3, and y 12 is row 9 of them. The body leaves out two at each end, so it has 17
    // rows from y 4, and y 12 is row 8 and y 20 row 16, the last.
    const Probe probes[] = {
        {2, 2, background},                 // cut corner
        {3, 2, QColor(164, 191, 229)},      // top edge
        {30, 2, QColor(164, 191, 229)},
        {4, 3, QColor(213, 227, 241)},      // top highlight
        {3, 3, QColor(182, 203, 228)},      // corner pixels
        {30, 21, QColor(182, 203, 228)},
        {10, 21, QColor(227, 237, 251)},    // bottom highlight
        {10, 22, QColor(159, 187, 223)},    // bottom edge
        {2, 3, row(edges, 0, 19)},          // outer sides painted down from y1 + 1
        {31, 12, row(edges, 9, 19)},
        {10, 4, row(body, 0, 17)},          // body: shrunk by 2
        {10, 12, row(body, 8, 17)},
        {29, 20, row(body, 16, 17)},
    };
    for (const Probe &p : probes)
        EXPECT_PIXEL(image, p.x, p.y, p.colour);

    // Flat: a fill and an outline; on a Base widget the fill is its Base colour.
    const QImage flat = paint([&](QPainter *p) { OmbrelOffice2007Style::drawToolbuttonNormal(nullptr, p, r, true); });
    EXPECT_PIXEL(flat, 2, 2, QColor(127, 157, 185));
    EXPECT_PIXEL(flat, 10, 10, QColor(169, 199, 240));
    // The widget matters for the flat drawing: one whose background role is Base passes its own
    // Base colour on to the button, while a null widget above gave the fixed blue fill.
    QWidget onBase;
    onBase.setBackgroundRole(QPalette::Base);
    QPalette pal = onBase.palette();
    pal.setColor(QPalette::Base, QColor(1, 2, 3));
    onBase.setPalette(pal);
    const QImage flatBase = paint([&](QPainter *p) { OmbrelOffice2007Style::drawToolbuttonNormal(&onBase, p, r, true); });
    EXPECT_PIXEL(flatBase, 10, 10, QColor(1, 2, 3));
}

TEST(OmbrelOffice2007Style, HoverPressedSilverAndScrollRoutines)
{
    const QRect r(0, 0, 20, 20);
    // The first gradient is the amber one under the mouse, the second the stronger orange of a
    // pressed button. Both have the sharp step just after 0.38, so the middle of a 20 row button,
    // at 10 / 20 = 0.5, lies beyond it.
    const G hover = ombrelStops({{0.0f, {255, 247, 214}}, {0.380952f, {250, 231, 173}}, {0.381952f, {255, 208, 73}}, {1.0f, {255, 229, 159}}});
    const G pressed = ombrelStops({{0.0f, {204, 150, 102}}, {0.380952f, {250, 170, 70}}, {0.381952f, {255, 141, 5}}, {1.0f, {255, 196, 80}}});
    struct Case {
        const char *what;
        std::function<void(QPainter *)> draw;
        QColor corner, inside; // inside at (10, 10)
    };
    // With a border the corner has the outline's colour; without one the gradient reaches the edge
    // and the corner shows its first row. The flat form draws its outline even though the border
    // flag is off, and fills with one colour.
    const Case cases[] = {
        {"active border", [&](QPainter *p) { OmbrelOffice2007Style::drawToolbuttonActive(p, r, true, false); }, QColor(255, 189, 105), row(hover, 10, 20)},
        {"active no border", [&](QPainter *p) { OmbrelOffice2007Style::drawToolbuttonActive(p, r, false, false); }, row(hover, 0, 20), row(hover, 10, 20)},
        {"active flat", [&](QPainter *p) { OmbrelOffice2007Style::drawToolbuttonActive(p, r, false, true); }, QColor(255, 189, 105), QColor(255, 231, 162)},
        {"pressed border", [&](QPainter *p) { OmbrelOffice2007Style::drawToolbuttonPressed(p, r, true); }, QColor(251, 140, 60), row(pressed, 10, 20)},
        {"pressed no border", [&](QPainter *p) { OmbrelOffice2007Style::drawToolbuttonPressed(p, r, false); }, row(pressed, 0, 20), row(pressed, 10, 20)},
    };
    for (const Case &c : cases) {
        const QImage image = paint(c.draw);
        EXPECT_PIXEL(image, 0, 0, c.corner) << c.what;
        EXPECT_PIXEL(image, 10, 10, c.inside) << c.what;
        EXPECT_PIXEL(image, 20, 20, background) << c.what;
    }

    // Silver push button: cut-corner frame, white inner outline, gradient (reversed when down).
    const G silver = ombrelStops({{0.0f, {242, 242, 242}}, {0.49f, {235, 235, 235}}, {0.5f, {221, 221, 221}}, {1.0f, {207, 207, 207}}});
    // The pressed form reverses the order of the colours and keeps the positions, so the step
    // stays at the middle while the button gets lighter towards the bottom.
    const G silverDown = ombrelStops({{0.0f, {207, 207, 207}}, {0.49f, {221, 221, 221}}, {0.5f, {235, 235, 235}}, {1.0f, {242, 242, 242}}});
    for (bool down : {false, true}) {
        const QImage image = paint([&](QPainter *p) { OmbrelOffice2007Style::drawPushbuttonNormal(p, r, down); });
        EXPECT_PIXEL(image, 0, 0, background);
        EXPECT_PIXEL(image, 1, 0, QColor(147, 147, 147));
        EXPECT_PIXEL(image, 2, 0, QColor(112, 112, 112));
        EXPECT_PIXEL(image, 2, 1, QColor(252, 252, 252));
        EXPECT_PIXEL(image, 1, 1, QColor(147, 147, 147));
        // The outline and the white line inside it take two rows at each end of the 20, so the
        // gradient has 16 rows: y 2 is row 0 and y 17 is row 15, the last.
        EXPECT_PIXEL(image, 10, 2, row(down ? silverDown : silver, 0, 16));
        EXPECT_PIXEL(image, 10, 17, row(down ? silverDown : silver, 15, 16));
    }

    // Pressed scroll part: two outlines, then painted down (horizontal) or across (vertical).
    const G scroll = ombrelStops({{0.0f, {157, 189, 231}}, {0.49f, {171, 204, 246}}, {0.5f, {121, 173, 241}}, {1.0f, {187, 213, 248}}});
    // Of the 14 rows the two outlines take two at each end, which leaves 10 for the gradient. y 2
    // is row 0 and y 8 is row 6, and 6 / 10 lies past the step at 0.5. The upright part repeats
    // the same numbers along x, which shows that the direction follows the state and not the
    // shape.
    const QImage horizontal = paint([&](QPainter *p) { OmbrelOffice2007Style::drawPressedScrollRegion(p, QRect(0, 0, 30, 14), QStyle::State_Horizontal); });
    EXPECT_PIXEL(horizontal, 0, 0, QColor(23, 73, 138));
    EXPECT_PIXEL(horizontal, 1, 1, QColor(224, 236, 252));
    EXPECT_PIXEL(horizontal, 15, 2, row(scroll, 0, 10));
    EXPECT_PIXEL(horizontal, 15, 8, row(scroll, 6, 10));
    const QImage vertical = paint([&](QPainter *p) { OmbrelOffice2007Style::drawPressedScrollRegion(p, QRect(0, 0, 14, 30), QStyle::State_None); });
    EXPECT_PIXEL(vertical, 2, 15, row(scroll, 0, 10));
    EXPECT_PIXEL(vertical, 8, 15, row(scroll, 6, 10));
}

TEST(OmbrelOffice2007Style, PrimitivesTable)
{
    OmbrelOffice2007Style style;
    using S = QStyle::State;
    struct Case {
        const char *what;
        QStyle::PrimitiveElement element;
        S state;
        QRect rect;
        // A list of x, y and expected colour. Its length is free, so a case that must leave the
        // canvas alone needs two entries and the handle can have six.
        std::vector<std::tuple<int, int, QColor>> probes;
    };
    const G over = ombrelStops({{0.0f, {255, 150, 57}}, {1.0f, {215, 186, 99}}});
    const G raised = ombrelStops({{0.0f, {255, 247, 206}}, {1.0f, {215, 219, 115}}});
    const G on = ombrelStops({{0.0f, {255, 207, 148}}, {1.0f, {255, 174, 74}}});
    // The auto-raise buttons are 12 rows high and have a one pixel outline, so the gradient runs
    // over 10 rows: y 1 is row 0, y 6 is row 5 and y 10 is row 9. The two lines of the separator
    // are equally long, but the white one stands one pixel to the right and one down, which the
    // pairs of probes at their ends show.
    const Case cases[] = {
        {"auto-raise pressed under mouse", QStyle::PE_PanelButtonTool, QStyle::State_AutoRaise | QStyle::State_MouseOver | QStyle::State_Sunken,
         QRect(0, 0, 20, 12), {{0, 0, QColor(255, 142, 57)}, {5, 1, row(over, 0, 10)}, {5, 6, row(over, 5, 10)}}},
        {"auto-raise hover", QStyle::PE_PanelButtonTool, QStyle::State_AutoRaise | QStyle::State_MouseOver,
         QRect(0, 0, 20, 12), {{19, 11, QColor(255, 190, 107)}, {5, 1, row(raised, 0, 10)}}},
        {"auto-raise on", QStyle::PE_PanelButtonTool, QStyle::State_AutoRaise | QStyle::State_On,
         QRect(0, 0, 20, 12), {{0, 5, QColor(255, 170, 57)}, {5, 10, row(on, 9, 10)}}},
        {"no panel", QStyle::PE_PanelButtonTool, QStyle::State_AutoRaise | OmbrelStyle::frameOnly(), QRect(0, 0, 20, 12), {{0, 0, background}, {5, 5, background}}},
        {"separator", QStyle::PE_IndicatorToolBarSeparator, QStyle::State_None, QRect(0, 0, 5, 20),
         {{2, 1, background}, {2, 2, QColor(154, 198, 255)}, {2, 16, QColor(154, 198, 255)}, {2, 17, background},
          {3, 2, background}, {3, 3, Qt::white}, {3, 17, Qt::white}, {3, 18, background}}},
        // Handle of height 20: n = 4 dots, first at y = 0 + (20 - 16) / 2 + 1 = 3, x = 19 - 4 = 15.
        {"handle", QStyle::PE_IndicatorToolBarHandle, QStyle::State_None, QRect(0, 0, 20, 20),
         {{15, 3, QColor(111, 157, 217)}, {18, 5, background}, {16, 5, Qt::white}, {17, 4, Qt::white}, {15, 15, QColor(111, 157, 217)}, {15, 19, background}}},
        {"focus rectangle", QStyle::PE_FrameFocusRect, QStyle::State_None, QRect(0, 0, 20, 20), {{0, 0, background}, {10, 10, background}}},
    };
    for (const Case &c : cases) {
        QStyleOption option;
        option.rect = c.rect;
        option.state = c.state;
        const QImage image = paint([&](QPainter *p) { style.drawPrimitive(c.element, &option, p); });
        for (const auto &[x, y, colour] : c.probes)
            EXPECT_PIXEL(image, x, y, colour) << c.what;
    }
    // The header arrow points down whatever the sort order.
    for (auto order : {QStyleOptionHeader::SortUp, QStyleOptionHeader::SortDown}) {
        // The option asks for one order and then for the other, with the same probes for both.
        // Rows 4 and 14 lie above the base and below the tip and must stay free in either case.
        QStyleOptionHeader header;
        header.rect = QRect(0, 0, 20, 20);
        header.sortIndicator = order;
        const QImage image = paint([&](QPainter *p) { style.drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &header, p); });
        // cx = 10, cy = 10: tip (9, 12), base from (5, 7) to (14, 7).
        EXPECT_PIXEL(image, 10, 8, QColor(101, 147, 207));
        EXPECT_PIXEL(image, 9, 4, background);
        EXPECT_PIXEL(image, 9, 14, background);
    }
}

TEST(OmbrelOffice2007Style, ScrollSliderAndSizeGrip)
{
    OmbrelOffice2007Style style;
    QStyleOptionSlider slider;
    // The frame and the light line inside it leave 10 rows for the glass, beginning at y 3, so y 9
    // is row 6 and lies past the step at 0.5. The centre is x 20, which puts the grip lines at x
    // 17, 19, 21 and 23; column 20 between them still shows the glass.
    slider.rect = QRect(0, 0, 40, 16);
    slider.state = QStyle::State_Enabled | QStyle::State_Horizontal;
    const QImage image = paint([&](QPainter *p) { style.drawControl(QStyle::CE_ScrollBarSlider, &slider, p); });
    const G glass = ombrelStops({{0.0f, {191, 209, 234}}, {0.49f, {206, 225, 250}}, {0.5f, {176, 207, 247}}, {1.0f, {215, 231, 251}}});
    EXPECT_PIXEL(image, 5, 1, QColor(60, 100, 176));
    EXPECT_PIXEL(image, 5, 2, QColor(253, 253, 255));
    EXPECT_PIXEL(image, 5, 3, row(glass, 0, 10));
    EXPECT_PIXEL(image, 5, 9, row(glass, 6, 10));
    // Grip lines at cx -3, -1, +1, +3 from y 3 to 11.
    for (int dx : {-3, -1, 1, 3})
        EXPECT_PIXEL(image, 20 + dx, 6, QColor(125, 134, 146));
    EXPECT_PIXEL(image, 20, 6, row(glass, 3, 10));
    // Disabled: only the groove pattern, no frame.
    slider.state = QStyle::State_Horizontal;
    const QImage off = paint([&](QPainter *p) { style.drawControl(QStyle::CE_ScrollBarSlider, &slider, p); });
    // The frame colour is counted over the whole canvas and not probed at one point, so a slider
    // drawn anywhere would be noticed.
    EXPECT_EQ(countColour(off, QColor(60, 100, 176)), 0);

    // Six of the nine places in a 3 x 3 grid with steps of 4 carry a dot, forming a triangle
    // towards the lower right corner. The white pixel two to the right and two down belongs to the
    // same dot. Two places in the empty upper left half are checked to be untouched.
    QStyleOption grip;
    grip.rect = QRect(0, 0, 12, 12);
    const QImage dots = paint([&](QPainter *p) { style.drawControl(QStyle::CE_SizeGrip, &grip, p); });
    // Dots at (4i, 4(2 - j)) for j <= i: (0,8), (4,8), (4,4), (8,8), (8,4), (8,0).
    for (const QPoint pt : {QPoint(0, 8), QPoint(4, 8), QPoint(4, 4), QPoint(8, 8), QPoint(8, 4), QPoint(8, 0)}) {
        EXPECT_PIXEL(dots, pt.x(), pt.y(), QColor(111, 157, 217));
        EXPECT_PIXEL(dots, pt.x() + 2, pt.y() + 2, Qt::white);
    }
    EXPECT_PIXEL(dots, 0, 4, background);
    EXPECT_PIXEL(dots, 0, 0, background);
}

TEST(OmbrelOffice2007Style, PushButtonLooks)
{
    OmbrelOffice2007Style style;
    QStyleOptionButton button;
    button.rect = QRect(0, 0, 30, 20);
    struct Case {
        const char *what;
        QStyle::State state;
        bool isDefault;
        std::vector<std::tuple<int, int, QColor>> probes;
    };
    // The probes walk inwards from the upper left corner. A default button has blue rings where a
    // normal one has grey and white, and its body begins at row 2. With the focus it gets a
    // further light ring, so its body is probed at row 3.
    const Case cases[] = {
        // Disabled: the resting light-blue tool button, not silver.
        {"disabled", QStyle::State_None, false, {{1, 0, QColor(164, 191, 229)}, {10, 19, QColor(159, 187, 223)}}},
        {"normal", QStyle::State_Enabled, false, {{2, 0, QColor(112, 112, 112)}, {2, 1, QColor(252, 252, 252)}}},
        {"default", QStyle::State_Enabled, true,
         {{2, 0, QColor(60, 127, 177)}, {2, 1, QColor(57, 214, 253)}, {1, 0, QColor(160, 190, 212)}, {1, 1, QColor(53, 146, 195)}, {10, 2, QColor(242, 242, 242)}}},
        {"default with focus", QStyle::State_Enabled | QStyle::State_HasFocus, true,
         {{2, 1, QColor(57, 214, 253)}, {3, 2, QColor(184, 235, 249)}, {2, 2, QColor(107, 223, 252)}, {10, 3, QColor(237, 244, 248)}}},
    };
    for (const Case &c : cases) {
        button.state = c.state;
        // Being the default button is a feature of the option and not a state flag, which is why
        // the table keeps it apart from the state.
        button.features = c.isDefault ? QStyleOptionButton::DefaultButton : QStyleOptionButton::None;
        const QImage image = paint([&](QPainter *p) { style.drawControl(QStyle::CE_PushButtonBevel, &button, p); });
        for (const auto &[x, y, colour] : c.probes)
            EXPECT_PIXEL(image, x, y, colour) << c.what;
    }
}

TEST(OmbrelOffice2007Style, ToolButtonStatesAndNames)
{
    OmbrelOffice2007Style style;
    QWidget parent;
    QPalette pal = parent.palette();
    // The parent gets a colour that occurs in none of the button drawings. Where a probe finds it,
    // the button has let the parent's background through.
    pal.setColor(QPalette::Window, QColor(10, 200, 30));
    parent.setPalette(pal);
    struct Case {
        const char *name;
        QStyle::State state;
        QColor corner, inside; // at (0, 0) and (12, 3)
    };
    const G hover = ombrelStops({{0.0f, {255, 247, 214}}, {0.380952f, {250, 231, 173}}, {0.381952f, {255, 208, 73}}, {1.0f, {255, 229, 159}}});
    const QColor amberFlat(255, 231, 162);
    // An invalid inside colour means that the inside is not checked. The button without a border
    // shows the first colour of the pressed gradient in its corner, while "run" shows the outline
    // there. For the amber bevel the inside is row 3 of 20, above the gradient's step.
    const Case cases[] = {
        // "stop-button" is amber whenever raised; a longer name only under the mouse.
        {"stop-button", QStyle::State_Enabled | QStyle::State_Raised, QColor(255, 189, 105), row(hover, 3, 20)},
        {"stop-button:flat", QStyle::State_Enabled | QStyle::State_Raised, QColor(127, 157, 185), QColor(169, 199, 240)},
        {"run:flat", QStyle::State_Enabled | QStyle::State_Raised | QStyle::State_MouseOver, QColor(255, 189, 105), amberFlat},
        {"run-no-border", QStyle::State_Enabled | QStyle::State_Sunken, QColor(204, 150, 102), QColor()},
        {"run", QStyle::State_Enabled | QStyle::State_Sunken, QColor(251, 140, 60), QColor()},
        // Only the parent's background, whatever the state.
        {"tool-no-background", QStyle::State_Enabled | QStyle::State_Sunken | QStyle::State_MouseOver, QColor(10, 200, 30), QColor(10, 200, 30)},
        {"tool-no-background", QStyle::State_Enabled | QStyle::State_On, QColor(10, 200, 30), QColor(10, 200, 30)},
        {"idle", QStyle::State_Enabled, QColor(10, 200, 30), QColor(10, 200, 30)},
        // Qt marks resting auto-raise buttons raised too: they show the parent's background.
        {"resting", QStyle::State_Enabled | QStyle::State_AutoRaise | QStyle::State_Raised, QColor(10, 200, 30), QColor(10, 200, 30)},
    };
    for (const Case &c : cases) {
        QToolButton button(&parent);
        button.setObjectName(QString::fromLatin1(c.name));
        button.setGeometry(0, 0, 30, 20);
        QStyleOptionToolButton option;
        option.initFrom(&button);
        option.rect = QRect(0, 0, 30, 20);
        option.state = c.state;
        option.subControls = QStyle::SC_ToolButton;
        option.toolButtonStyle = Qt::ToolButtonTextOnly;
        const QImage image = paint([&](QPainter *p) { style.drawComplexControl(QStyle::CC_ToolButton, &option, p, &button); });
        EXPECT_PIXEL(image, 0, 0, c.corner) << c.name;
        if (c.inside.isValid()) {
            EXPECT_PIXEL(image, 12, 3, c.inside) << c.name;
        }
    }
}

TEST(OmbrelOffice2007Style, MenuHighlightLayers)
{
    OmbrelOffice2007Style style;
    QPalette palette;
    // x 0, y 0, w 40, h 20: r 40, b 20.
    const G body = ombrelStops({{0.0f, {255, 254, 237}}, {0.5f, {254, 235, 180}}, {0.51f, {255, 215, 112}}, {1.0f, {255, 230, 161}}});
    const G inner = ombrelStops({{0.0f, {255, 255, 247}}, {0.75f, {255, 244, 166}}, {1.0f, {255, 243, 94}}});
    const G outer = ombrelStops({{0.0f, {220, 206, 165}}, {0.5f, {192, 167, 118}}, {1.0f, {224, 214, 186}}});
    const QImage image = paint([&](QPainter *p) { style.paintMenuItemBackground(p, palette, true, false, 0, 0, 40, 20); }, 40, 20);
    // The top edge, then the inner side columns over its ends.
    EXPECT_PIXEL(image, 10, 0, QColor(221, 207, 155));
    EXPECT_PIXEL(image, 1, 0, row(inner, 0, 20));
    EXPECT_PIXEL(image, 10, 1, QColor(255, 255, 247));
    EXPECT_PIXEL(image, 10, 10, row(body, 10, 18));
    EXPECT_PIXEL(image, 1, 10, row(inner, 10, 20));
    EXPECT_PIXEL(image, 38, 15, row(inner, 15, 20));
    EXPECT_PIXEL(image, 0, 10, row(outer, 9, 18));
    EXPECT_PIXEL(image, 39, 10, row(outer, 9, 18));
    EXPECT_PIXEL(image, 10, 18, QColor(255, 251, 181));
    EXPECT_PIXEL(image, 10, 19, QColor(255, 216, 189));
    // The outer columns leave out the corner pixel, so the highlight looks rounded and the canvas
    // stays visible at (0, 0).
    EXPECT_PIXEL(image, 0, 0, background);
    const QImage disabled = paint([&](QPainter *p) { style.paintMenuItemBackground(p, palette, true, true, 0, 0, 40, 20); }, 40, 20);
    EXPECT_PIXEL(disabled, 10, 0, QColor(212, 212, 212));
    EXPECT_PIXEL(disabled, 10, 19, QColor(222, 222, 222));
    // Inactive items get nothing.
    const QImage inactive = paint([&](QPainter *p) { style.paintMenuItemBackground(p, palette, false, false, 0, 0, 40, 20); }, 40, 20);
    // All 800 pixels must still be magenta. This differs from the base look, which paints the icon
    // column and the base for such items.
    EXPECT_EQ(countColour(inactive, background), 40 * 20);
    // The check box: the same in every state.
    for (bool active : {false, true}) {
        const QImage check = paint([&](QPainter *p) { style.paintMenuCheck(p, 0, 0, 20, 30, active, !active); });
        EXPECT_PIXEL(check, 1, 6, QColor(242, 149, 54));
        EXPECT_PIXEL(check, 10, 15, QColor(255, 227, 149));
    }
}

// The look's own combo boxes: ":flat" (white with a blue frame) and ":gradient" (gradient 30,
// 35 under the mouse), with the amber arrow under the mouse or while pressed; every other
// combo box, and a call without a widget, is drawn as the Windows style draws it.
TEST(OmbrelOffice2007Style, FlatAndGradientComboBoxPainting)
{
    OmbrelOffice2007Style style;
    // Base and highlight get values that the look does not use itself. A field filled from the
    // palette can thus be told from one filled with a fixed colour.
    const QColor frame(127, 157, 185), base(250, 251, 252), highlight(20, 40, 200);
    const G hover = ombrelStops({{0.0f, {255, 247, 214}}, {0.380952f, {250, 231, 173}}, {0.381952f, {255, 208, 73}}, {1.0f, {255, 229, 159}}});
    const int w = 100, h = 20, a = 14; // a ":flat" name gives the narrow arrow
    struct Case {
        const char *name;
        QStyle::State state;
        // Being sunken is not enough for the amber arrow: the arrow must also be the active part.
        // The third and fourth rows have the same state and differ in this flag alone.
        bool arrowPressed;
        bool amber; // the arrow shows the hover bevel
    };
    const Case cases[] = {
        {"Chooser:flat", QStyle::State_Enabled, false, false},
        {"Chooser:flat", QStyle::State_Enabled | QStyle::State_MouseOver, false, true},
        {"Chooser:flat", QStyle::State_Enabled | QStyle::State_Sunken, true, true},
        {"Chooser:flat", QStyle::State_Enabled | QStyle::State_Sunken, false, false},
        {"Chooser:gradient", QStyle::State_Enabled, false, false},
        {"Chooser:gradient", QStyle::State_Enabled | QStyle::State_MouseOver, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " state " + std::to_string(int(c.state)) + (c.arrowPressed ? " arrow pressed" : ""));
        QDialog dialog;
        OmbrelComboBox combo(&dialog, c.name);
        combo.setGeometry(0, 0, w, h);
        QPalette palette = combo.palette();
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::Highlight, highlight);
        QStyleOptionComboBox option;
        option.initFrom(&combo);
        // The palette goes into the option and is not set on the box, so the drawing has to take
        // its colours from the option to pass.
        option.palette = palette;
        option.rect = QRect(0, 0, w, h);
        option.state = c.state;
        option.subControls = QStyle::SC_ComboBoxFrame | QStyle::SC_ComboBoxEditField | QStyle::SC_ComboBoxArrow;
        option.activeSubControls = c.arrowPressed ? QStyle::SC_ComboBoxArrow : QStyle::SC_None;
        const QImage image = paint([&](QPainter *p) { style.drawComplexControl(QStyle::CC_ComboBox, &option, p, &combo); }, w, h);
        const bool flat = QString::fromLatin1(c.name).endsWith(QLatin1String(":flat"));
        // The combo's own fill at row y: Base inside the frame, or gradient 30 (35 under the mouse).
        const G gradient((c.state & QStyle::State_MouseOver) ? 0xF23 : 0xF1E);
        // The gradient spans the full height of the box from its top, so row 10 of 20 is at 0.5.
        // Inside the arrow this fill must still match when the arrow is not amber, since nothing
        // is painted over it then.
        auto fill = [&](int y) { return flat ? base : gradient.colorAtFraction(float(y) / h); };
        EXPECT_PIXEL(image, 0, 0, frame);
        EXPECT_PIXEL(image, w - 1, h - 1, frame);
        EXPECT_PIXEL(image, 40, 10, fill(10));
        // ":flat" has the look's own layout; ":gradient" keeps the base style's.
        const QRect arrow = style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &combo);
        if (flat) {
            EXPECT_EQ(arrow, QRect(w - a, 0, a, h));
        }
        const int x = arrow.left(), y = arrow.top();
        EXPECT_PIXEL(image, x + 1, y + 1, c.amber ? QColor(255, 189, 105) : fill(y + 1));
        // The amber bevel is set in by one pixel, so it has two rows less than the arrow and
        // begins one row down. The probe at y + 3 is therefore its row 2: for the 20 pixel high
        // arrow of a ":flat" box that is 2 / 18.
        EXPECT_PIXEL(image, x + 3, y + 3, c.amber ? row(hover, 2, arrow.height() - 2) : fill(y + 3));
    }

    // A combo box of ours without a look in its name: the Windows drawing, pixel for pixel. A
    // plain combo box named ":flat", and a call without a widget, go through the Windows
    // drawing too (with this style's rectangles and arrows): none of the look's frame shows.
    auto reference = windows();
    QDialog dialog;
    OmbrelComboBox plainName(&dialog, "Chooser");
    QComboBox notOurs(&dialog);
    notOurs.setObjectName(QStringLiteral("Chooser:flat"));
    for (QWidget *widget : {static_cast<QWidget *>(&plainName), static_cast<QWidget *>(&notOurs), static_cast<QWidget *>(nullptr)}) {
        SCOPED_TRACE(widget ? widget->objectName().toStdString() : std::string("no widget"));
        QStyleOptionComboBox option;
        // The last round has no widget to take the option from, so there it keeps its defaults
        // apart from the rectangle, state and parts set below.
        if (widget) {
            widget->setGeometry(0, 0, w, h);
            option.initFrom(widget);
        }
        option.rect = QRect(0, 0, w, h);
        option.state = QStyle::State_Enabled | QStyle::State_MouseOver;
        option.subControls = QStyle::SC_All;
        const QImage ours = paint([&](QPainter *p) { style.drawComplexControl(QStyle::CC_ComboBox, &option, p, widget); }, w, h);
        EXPECT_EQ(countColour(ours, frame), 0);
        if (widget == &plainName) {
            const QImage windowsLook = paint([&](QPainter *p) { reference->drawComplexControl(QStyle::CC_ComboBox, &option, p, widget); }, w, h);
            EXPECT_TRUE(ours == windowsLook);
        }
    }
}

// The kept images of the highlight and the bevels give the pixels direct painting gives: over
// opaque and translucent backgrounds, on a translated painter, into 32-bit images of each kind
// and into a pixmap, on the first paint (made) and the second (copied). Painters the cache
// cannot serve exactly (scaled, antialiased, half-transparent) paint directly.
TEST(OmbrelOffice2007Style, KeptPaintingMatchesDirectPainting)
{
    OmbrelOffice2007Style style;
    const QPalette palette;
    struct Routine {
        const char *what;
        std::function<void(QPainter *, const QRect &)> draw;
    };
    // Wraps the routines to one form, a painter and a rectangle, so that the same loops can drive
    // them. The lambdas for the highlight refer to the style and palette above, which outlive the
    // table.
    const Routine routines[] = {
        {"highlight", [&](QPainter *p, const QRect &r) { style.paintMenuItemBackground(p, palette, true, false, r.x(), r.y(), r.width(), r.height()); }},
        {"disabled highlight", [&](QPainter *p, const QRect &r) { style.paintMenuItemBackground(p, palette, true, true, r.x(), r.y(), r.width(), r.height()); }},
        {"resting", [](QPainter *p, const QRect &r) { OmbrelOffice2007Style::drawToolbuttonNormal(nullptr, p, r, false); }},
        {"active", [](QPainter *p, const QRect &r) { OmbrelOffice2007Style::drawToolbuttonActive(p, r, true, false); }},
        {"active no border", [](QPainter *p, const QRect &r) { OmbrelOffice2007Style::drawToolbuttonActive(p, r, false, false); }},
        {"active flat", [](QPainter *p, const QRect &r) { OmbrelOffice2007Style::drawToolbuttonActive(p, r, false, true); }},
        {"pressed", [](QPainter *p, const QRect &r) { OmbrelOffice2007Style::drawToolbuttonPressed(p, r, true); }},
        {"pressed no border", [](QPainter *p, const QRect &r) { OmbrelOffice2007Style::drawToolbuttonPressed(p, r, false); }},
    };
    struct Setup {
        const char *what;
        QImage::Format format;
        QColor under;
        std::function<void(QPainter *)> prepare;
    };
    // The setups vary what an image copy could get wrong: the blending over a translucent ground,
    // the offset of a moved painter, and scaling, smoothing, opacity and clipping that a copy made
    // for plain painting would not reflect.
    const Setup setups[] = {
        {"plain", QImage::Format_ARGB32, background, [](QPainter *) {}},
        {"translucent", QImage::Format_ARGB32_Premultiplied, QColor(10, 200, 30, 90), [](QPainter *) {}},
        {"rgb32 translated", QImage::Format_RGB32, QColor(0, 0, 80), [](QPainter *p) { p->translate(3, 2); }},
        {"scaled", QImage::Format_ARGB32, background, [](QPainter *p) { p->scale(1.5, 1.25); }},
        {"antialiased", QImage::Format_ARGB32, background, [](QPainter *p) { p->setRenderHint(QPainter::Antialiasing); }},
        {"half opacity", QImage::Format_ARGB32, background, [](QPainter *p) { p->setOpacity(0.5); }},
        {"clipped", QImage::Format_ARGB32, background, [](QPainter *p) { p->setClipRect(5, 4, 13, 9); }},
    };
    // Every small size (where strokes may pass the edges) and two usual ones.
    std::vector<QRect> rects = {{1, 2, 30, 20}, {0, 0, 24, 22}};
    // Adds 9 * 6 = 54 small sizes to the two above. They begin at (12, 10), away from the canvas
    // edges, so that a stroke that leaves a very small rectangle is still within the image and
    // gets compared.
    for (int w = 1; w <= 9; ++w)
        for (int h = 1; h <= 6; ++h)
            rects.emplace_back(12, 10, w, h);
    // Each picture starts from a newly filled image and a new painter, so nothing carries over
    // between two calls except what the cache keeps. The conversion at the end brings the
    // different formats together for the comparison.
    auto render = [](const Setup &setup, const std::function<void(QPainter *)> &draw) {
        QImage image(48, 36, setup.format);
        image.fill(setup.under);
        QPainter p(&image);
        setup.prepare(&p);
        draw(&p);
        p.end();
        return image.convertToFormat(QImage::Format_ARGB32);
    };
    for (const Routine &routine : routines) {
        for (const Setup &setup : setups) {
            for (const QRect &r : rects) {
                // The cache is turned off for the reference picture and on again for the two
                // passes. The first pass may have to make the image and the second can copy it;
                // both must equal the direct picture, so an error made while storing and one made
                // while copying are told apart by the pass name.
                OmbrelPaintCache::setEnabled(false);
                const QImage direct = render(setup, [&](QPainter *p) { routine.draw(p, r); });
                OmbrelPaintCache::setEnabled(true);
                for (const char *pass : {"made", "copied"}) {
                    const QImage kept = render(setup, [&](QPainter *p) { routine.draw(p, r); });
                    EXPECT_TRUE(kept == direct) << routine.what << ", " << setup.what << ", " << pass << ", "
                                                << r.width() << " x " << r.height();
                }
            }
        }
        // A pixmap, as a widget's double buffer is.
        const QRect r(2, 3, 26, 21);
        QPixmap direct(40, 30), kept(40, 30);
        for (QPixmap *pixmap : {&direct, &kept}) {
            // The switch is set in both rounds: off for the first pixmap, on for the second. It
            // applies to the whole program, so the line after the loop turns it on whatever the
            // loop did.
            OmbrelPaintCache::setEnabled(pixmap == &kept);
            pixmap->fill(background);
            QPainter p(pixmap);
            routine.draw(&p, r);
        }
        OmbrelPaintCache::setEnabled(true);
        EXPECT_TRUE(kept.toImage() == direct.toImage()) << routine.what << ", pixmap";
    }
}

// ---- Polishing and recolouring ----

const QByteArray definition = R"(<ombrel><colorscheme name="Office 2007">
  <color name="Panel" value="#123456"/>
  <element name="Special" button="Panel" fontbold="1"/>
  <element name="BoldOnly" fontbold="0"/>
  <element name="Half" opacity="0.5"/>
  <element name="Zero" opacity="0"/>
  <element name="TooMuch" opacity="1.5"/>
  <element name="Word" opacity="abc"/>
  <element name="Framed" frame="#ff0000"/>
  <element name="Glow" gradient="0=#ff0000/1=#0000ff" active="0=#00ff00/1=#00ff00" pressed="0=#010203/1=#010203"/>
  <element name="Painted" background="#445566" text="nonsense-colour"/>
  <class name="QAbstractButton" button="#00ff00"/>
  <class name="QPushButton" base="#0000ff"/>
  <class name="QObject" mid="#654321"/>
</colorscheme></ombrel>)";

// Gives each test a definition and a customizer of its own. The order of the members matters: the
// catalogue is in place before the customizer is made and is still there when the customizer is
// destroyed.
class Customizer : public ::testing::Test
{
protected:
    CatalogueScope scope{definition};
    StyleCustomizer customizer;
};

TEST_F(Customizer, ElementWinsOverClassAndClassChainIsWalked)
{
    // This button could also match the entry for its class, which sets Base. The element of its
    // name is used, and its colour is a name that the catalogue resolves to #123456. The loop
    // checks that the colour reaches the three palette groups.
    QPushButton special;
    special.setObjectName(QStringLiteral("Special"));
    ASSERT_TRUE(customizer.loadWidgetPalette(&special));
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        EXPECT_EQ(special.palette().color(group, QPalette::Button), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(special.font().weight(), QFont::Bold);

    // No element: the most derived class with an entry wins.
    QPushButton push;
    QToolButton tool;
    QLabel label;
    // The return value tells whether an entry was found. A false here is what lets a caller go on
    // to the class entries, which are a separate call.
    EXPECT_FALSE(customizer.loadWidgetPalette(&push));
    ASSERT_TRUE(customizer.loadClassPalette(&push));
    EXPECT_EQ(push.palette().color(QPalette::Base), QColor(0, 0, 255));
    ASSERT_TRUE(customizer.loadClassPalette(&tool));
    // There is no entry for QToolButton, so the search goes up to QAbstractButton and finds green.
    // The label has to go further, up to QObject, the root of the chain.
    EXPECT_EQ(tool.palette().color(QPalette::Button), QColor(0, 255, 0));
    ASSERT_TRUE(customizer.loadClassPalette(&label));
    EXPECT_EQ(label.palette().color(QPalette::Mid), QColor(0x65, 0x43, 0x21));
}

TEST_F(Customizer, FontOpacityFrameAndColoursTable)
{
    QLabel bold;
    bold.setObjectName(QStringLiteral("BoldOnly"));
    const QPalette before = bold.palette();
    ASSERT_TRUE(customizer.loadWidgetPalette(&bold));
    EXPECT_EQ(bold.palette(), before);
    // A fontbold of 0 is a setting and not the same as no setting: the font counts as set
    // explicitly, with normal weight, while the palette is left as it was.
    EXPECT_TRUE(bold.testAttribute(Qt::WA_SetFont));
    EXPECT_EQ(bold.font().weight(), QFont::Normal);

    struct Case {
        const char *name;
        double opacity;
    };
    // Covers the range and bad input: 0 is accepted and makes the window fully transparent, 1.5 is
    // limited to 1, and a word that is not a number leaves the window opaque.
    for (const Case &c : {Case{"Half", 0.5}, Case{"Zero", 0.0}, Case{"TooMuch", 1.0}, Case{"Word", 1.0}}) {
        QWidget window;
        window.setObjectName(QString::fromLatin1(c.name));
        customizer.loadWidgetPalette(&window);
        // Qt keeps the window opacity in steps of 1 / 255, so 0.5 comes back as 127 / 255, about
        // 0.498. An exact comparison would fail.
        EXPECT_NEAR(window.windowOpacity(), c.opacity, 0.01) << c.name;
    }
    OmbrelFrame frame;
    frame.setObjectName(QStringLiteral("Framed"));
    customizer.loadWidgetPalette(&frame);
    EXPECT_EQ(frame.frameColor(), QColor(255, 0, 0));
    // The same entry on a plain label changes nothing in its palette, because a frame colour needs
    // a widget that can take one.
    QLabel framedLabel;
    framedLabel.setObjectName(QStringLiteral("Framed"));
    const QPalette labelBefore = framedLabel.palette();
    customizer.loadWidgetPalette(&framedLabel);
    EXPECT_EQ(framedLabel.palette(), labelBefore);

    // An unparsable colour leaves its role; background sets the window colour.
    QWidget painted;
    painted.setObjectName(QStringLiteral("Painted"));
    // Read before the entry is applied, so the later comparison shows that the role kept its value
    // and was not set to black or to an invalid colour.
    const QColor text = painted.palette().color(QPalette::Text);
    customizer.loadWidgetPalette(&painted);
    EXPECT_EQ(painted.palette().color(QPalette::Text), text);
    EXPECT_EQ(painted.palette().color(QPalette::Window), QColor(0x44, 0x55, 0x66));
}

TEST_F(Customizer, BackgroundGradientFollowsEveryResize)
{
    QWidget glow;
    glow.setObjectName(QStringLiteral("Glow"));
    ASSERT_TRUE(customizer.loadWidgetPalette(&glow));
    const G expected = guiBuilder->lookupGradient(QStringLiteral("0=#ff0000/1=#0000ff"));
    for (QSize size : {QSize(30, 10), QSize(40, 50)}) {
        glow.resize(size);
        // Qt holds back the resize event of a hidden widget until it is shown. The test sends one
        // itself, so that the background is made anew for the current size.
        QResizeEvent resize(size, QSize());
        QApplication::sendEvent(&glow, &resize);
        const QImage image = paintWidget(&glow);
        ASSERT_EQ(image.size(), size);
        // The gradient spans the widget's height: the last row of the first size is at 9 / 10 and
        // that of the second at 49 / 50. A background left over from the first size would fail at
        // the second.
        EXPECT_PIXEL(image, 3, 0, row(expected, 0, size.height()));
        EXPECT_PIXEL(image, 3, size.height() - 1, row(expected, size.height() - 1, size.height()));
    }
    ASSERT_NE(customizer.activeGradient(&glow), nullptr);
    // The background shows the normal gradient, while the ones for hover and press are kept by the
    // customizer and looked up by widget. Each has equal colours at both ends here, so the
    // position asked for makes no difference.
    EXPECT_EQ(customizer.activeGradient(&glow)->colorAt(0.0f), QColor(0, 255, 0));
    EXPECT_EQ(customizer.pressedGradient(&glow)->colorAt(1.0f), QColor(1, 2, 3));
}

TEST_F(Customizer, DestroyedWidgetsLeaveNoStaleLook)
{
    // A widget that dies takes its gradients with it, so a later widget at the same address
    // never inherits the hover and pressed looks.
    auto *glow = new QToolButton;
    glow->setObjectName(QStringLiteral("Glow"));
    customizer.loadWidgetPalette(glow);
    // After the delete this pointer serves as a key alone. The lookups must compare it and not
    // follow it, since no object is there any more.
    const QWidget *address = glow;
    ASSERT_NE(customizer.activeGradient(address), nullptr);
    EXPECT_EQ(customizer.trackedWidgets(), 1);
    // Re-polishing replaces the entries and adds no second connection.
    customizer.loadWidgetPalette(glow);
    EXPECT_EQ(customizer.trackedWidgets(), 1);
    delete glow;
    EXPECT_EQ(customizer.trackedWidgets(), 0);
    EXPECT_EQ(customizer.activeGradient(address), nullptr);
    EXPECT_EQ(customizer.pressedGradient(address), nullptr);
    EXPECT_EQ(customizer.normalGradient(address), nullptr);
}

TEST_F(Customizer, StylesPolishThroughTheirCustomizer)
{
    OmbrelOffice2007Style office;
    OmbrelMacStyle mac;
    for (QStyle *style : {static_cast<QStyle *>(&office), static_cast<QStyle *>(&mac)}) {
        // An explicit palette is respected by widgets ...
        QPushButton own;
        // Setting a palette marks it as the widget's own. The second button has none, and it gets
        // the blue Base of its class entry from the same call, so the mark is what makes the
        // difference.
        QPalette explicitPalette = own.palette();
        explicitPalette.setColor(QPalette::Base, QColor(9, 9, 9));
        own.setPalette(explicitPalette);
        style->polish(&own);
        EXPECT_EQ(own.palette().color(QPalette::Base), QColor(9, 9, 9));
        QPushButton plain;
        style->polish(&plain);
        EXPECT_EQ(plain.palette().color(QPalette::Base), QColor(0, 0, 255));
        // ... a ":flat" tool button becomes auto-raise; others keep their setting.
        QToolButton flat;
        flat.setObjectName(QStringLiteral("go:flat"));
        QToolButton other;
        other.setObjectName(QStringLiteral("go"));
        // The suffix in the object name is what the style looks at, so the name must be set before
        // polishing. A name given afterwards would have no effect on this call.
        style->polish(&flat);
        style->polish(&other);
        EXPECT_TRUE(flat.autoRaise());
        EXPECT_FALSE(other.autoRaise());
        // ... and a menu gets the customizer's palette even with one of its own.
        QMenu menu;
        QPalette menuPalette = menu.palette();
        menuPalette.setColor(QPalette::Mid, QColor(7, 7, 7));
        menu.setPalette(menuPalette);
        style->polish(&menu);
        // The colour comes from the entry for QObject, the nearest one a menu has in this
        // definition. It replaces the menu's own Mid, which the buttons above would have kept.
        EXPECT_EQ(menu.palette().color(QPalette::Mid), QColor(0x65, 0x43, 0x21));
    }
}

TEST(OmbrelOffice2007StyleMenus, DefaultMenuColoursWithoutAnEntry)
{
    // An empty definition has neither an element nor a class entry for the menu, not even one for
    // QObject, so the style has to fall back on its built-in colours.
    CatalogueScope scope("<ombrel/>");
    OmbrelOffice2007Style office;
    QMenu menu;
    QPalette own = menu.palette();
    // The menu's own Dark must be gone after polishing. Had it been respected, the check below
    // would find (1, 1, 1) instead of the blue.
    own.setColor(QPalette::Dark, QColor(1, 1, 1));
    menu.setPalette(own);
    office.polish(&menu);
    EXPECT_EQ(menu.palette().color(QPalette::Active, QPalette::Dark), QColor(101, 147, 207));
    EXPECT_EQ(menu.palette().color(QPalette::Active, QPalette::Button), QColor(239, 239, 239));
    EXPECT_EQ(menu.palette().color(QPalette::Disabled, QPalette::Button), QColor(239, 239, 239));
    EXPECT_EQ(menu.palette().color(QPalette::Active, QPalette::WindowText), QColor(165, 165, 165));
    EXPECT_EQ(menu.palette().color(QPalette::Active, QPalette::ButtonText), QColor(0, 0, 0));
}

} // namespace
