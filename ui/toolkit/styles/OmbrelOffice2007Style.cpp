/*
 * Paints the blue and orange look with hard-coded colours and hands what it does not handle to
 * OmbrelStyle. The draw functions pick a look from the option's state and sub-controls; the static
 * helpers then paint bands from ombrelStops() gradients plus outlines and corner points.
 * Tool-button and menu-highlight pixels go through OmbrelPaintCache, so those painting lambdas may
 * depend on nothing but the rectangle and the state in their key. polish() and polishPopupMenu()
 * prepare palettes and roles that the drawing later reads. Sub-element painting mostly goes
 * through proxy(), so that a wrapping style can still step in.
 */
#include "OmbrelOffice2007Style.h"

#include "OmbrelLinearGradient.h"
#include "OmbrelPaintCache.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QToolButton>

using G = OmbrelLinearGradient;

// The result has no edge colours, so drawGradientDown() paints just the band and any outline is
// drawn separately. A position given twice keeps the later colour.
OmbrelLinearGradient ombrelStops(std::initializer_list<std::pair<float, QColor>> stops)
{
    G g;
    for (const auto &s : stops)
        g.setColorAt(s.first, s.second);
    return g;
}

namespace {

// Both end points are painted. The pen stays changed, so callers wrap their work in save() and
// restore().
void line(QPainter *p, int x1, int y1, int x2, int y2, const QColor &c)
{
    p->setPen(c);
    p->drawLine(x1, y1, x2, y2);
}

void points(QPainter *p, const QColor &c, std::initializer_list<QPoint> pts)
{
    p->setPen(c);
    for (const QPoint &pt : pts)
        p->drawPoint(pt);
}

// Takes n pixels off each side. A rectangle up to 2n pixels wide or high becomes empty, and
// gradient bands then paint nothing.
QRect shrunk(const QRect &r, int n) { return r.adjusted(n, n, -n, -n); }

// Shrinks the two long sides of a scroll-bar part by one pixel.
QRect longSidesIn(const QRect &r, bool horizontal)
{
    return horizontal ? r.adjusted(0, 1, 0, -1) : r.adjusted(1, 0, -1, 0);
}

// The pressed look reverses the colours but not the positions, so the sharp change stays in the
// middle: greys 242, 235, 221, 207 become 207, 221, 235, 242 from top to bottom. The array is
// taken by value, so reversing it does not reach the caller.
void paintSilver(QPainter *p, const QRect &r, bool down, std::array<QColor, 4> c)
{
    if (down)
        std::reverse(c.begin(), c.end());
    ombrelStops({{0.0f, c[0]}, {0.49f, c[1]}, {0.5f, c[2]}, {1.0f, c[3]}}).drawGradientDown(p, r);
}

// A band painted down, outlined in the rim colour when the button has a border.
void bandWithRim(QPainter *p, const QRect &r, const G &band, bool border, const QColor &rim)
{
    // The rim comes second because it covers the outermost pixels of the band.
    band.drawGradientDown(p, r);
    if (border)
        ombrelOutline(p, r, rim);
}

// The routines whose pixels are kept per size and state.
enum CachedRoutine { CachedToolbuttonNormal = 1, CachedToolbuttonActive, CachedToolbuttonPressed, CachedMenuHighlight };

} // namespace

OmbrelOffice2007Style::OmbrelOffice2007Style() = default;
OmbrelOffice2007Style::~OmbrelOffice2007Style() = default;

// The flat look takes its fill from the button's palette, which the cache key does not contain, so
// it is painted directly. The other look has fixed colours and goes through the cache.
void OmbrelOffice2007Style::drawToolbuttonNormal(const QWidget *button, QPainter *p, const QRect &r, bool flat)
{
    if (flat) {
        // Light blue, unless the button sits on a Base background, in which case it blends in with
        // that colour.
        QColor fill(169, 199, 240);
        if (button && button->backgroundRole() == QPalette::Base)
            fill = button->palette().color(QPalette::Base);
        p->fillRect(r, fill);
        ombrelOutline(p, r, QColor(127, 157, 185));
        return;
    }
    OmbrelPaintCache::draw(p, r, {CachedToolbuttonNormal, 0, {5, 5}}, [](QPainter *p, const QRect &r) {
        p->save();
        // The top and bottom lines leave out the end columns and the side strips leave out the end
        // rows, so the four corner pixels are not painted and the button looks rounded.
        const int x1 = r.left(), y1 = r.top(), x2 = r.right(), y2 = r.bottom();
        line(p, x1 + 1, y1, x2 - 1, y1, QColor(164, 191, 229));
        line(p, x1 + 2, y1 + 1, x2 - 2, y1 + 1, QColor(213, 227, 241));
        points(p, QColor(182, 203, 228), {{x1 + 1, y1 + 1}, {x2 - 1, y1 + 1}, {x1 + 1, y2 - 1}, {x2 - 1, y2 - 1}});
        line(p, x1 + 2, y2 - 1, x2 - 2, y2 - 1, QColor(227, 237, 251));
        line(p, x1 + 1, y2, x2 - 1, y2, QColor(159, 187, 223));
        // A gradient painted into a rectangle one pixel wide gives a vertical line that is darker
        // in the middle than at its ends.
        const G edges = ombrelStops({{0.0f, {135, 170, 217}}, {0.5f, {85, 124, 174}}, {1.0f, {135, 170, 217}}});
        edges.drawGradientDown(p, QRect(QPoint(x1, y1 + 1), QPoint(x1, y2 - 1)));
        edges.drawGradientDown(p, QRect(QPoint(x2, y1 + 1), QPoint(x2, y2 - 1)));
        const G inner = ombrelStops({{0.0f, {220, 233, 244}}, {0.5f, {230, 238, 248}}, {1.0f, {220, 233, 244}}});
        inner.drawGradientDown(p, QRect(QPoint(x1 + 1, y1 + 2), QPoint(x1 + 1, y2 - 2)));
        inner.drawGradientDown(p, QRect(QPoint(x2 - 1, y1 + 2), QPoint(x2 - 1, y2 - 2)));
        ombrelStops({{0.0f, {200, 219, 238}}, {0.380952f, {201, 221, 246}}, {0.381952f, {192, 212, 237}},
                     {0.428571f, {188, 208, 233}}, {0.47619f, {193, 211, 236}}, {1.0f, {208, 225, 247}}})
            .drawGradientDown(p, shrunk(r, 2));
        p->restore();
    });
}

void OmbrelOffice2007Style::drawToolbuttonActive(QPainter *painter, const QRect &rect, bool border, bool flat)
{
    // Both flags must be in the key because the pixels depend on them: border is bit 0 and flat is
    // bit 1, so a flat button with a border has the value 3.
    OmbrelPaintCache::draw(painter, rect, {CachedToolbuttonActive, int(border) | int(flat) << 1},
                           [border, flat](QPainter *p, const QRect &r) {
        // The flat look draws its outline whatever the border flag says.
        if (flat) {
            p->fillRect(r, QColor(255, 231, 162));
            ombrelOutline(p, r, QColor(255, 189, 105));
            return;
        }
        // The two middle stops are 0.001 apart, which makes a hard edge at about 38 percent of the
        // height. In a band of 20 rows, row 7 is at 0.35 and row 8 at 0.40, so no row shows a mix
        // across the edge.
        bandWithRim(p, r, ombrelStops({{0.0f, {255, 247, 214}}, {0.380952f, {250, 231, 173}},
                                       {0.381952f, {255, 208, 73}}, {1.0f, {255, 229, 159}}}),
                    border, QColor(255, 189, 105));
    });
}

void OmbrelOffice2007Style::drawToolbuttonPressed(QPainter *painter, const QRect &rect, bool border)
{
    // Just the border flag varies here, so it alone goes into the key with the routine's number.
    OmbrelPaintCache::draw(painter, rect, {CachedToolbuttonPressed, int(border)}, [border](QPainter *p, const QRect &r) {
        bandWithRim(p, r, ombrelStops({{0.0f, {204, 150, 102}}, {0.380952f, {250, 170, 70}},
                                       {0.381952f, {255, 141, 5}}, {1.0f, {255, 196, 80}}}),
                    border, QColor(251, 140, 60));
    });
}

// Paints from the outside in: the frame, a light ring inside it, then the silver face. The frame
// lines stop two pixels before each corner to leave room for the softer corner points.
void OmbrelOffice2007Style::drawPushbuttonNormal(QPainter *p, const QRect &r, bool down)
{
    p->save();
    const int x1 = r.left(), y1 = r.top(), x2 = r.right(), y2 = r.bottom();
    const QColor frame(112, 112, 112);
    line(p, x1 + 2, y1, x2 - 2, y1, frame);
    line(p, x1 + 2, y2, x2 - 2, y2, frame);
    line(p, x1, y1 + 2, x1, y2 - 2, frame);
    line(p, x2, y1 + 2, x2, y2 - 2, frame);
    ombrelOutline(p, shrunk(r, 1), QColor(252, 252, 252));
    paintSilver(p, shrunk(r, 2), down, {QColor(242, 242, 242), QColor(235, 235, 235), QColor(221, 221, 221), QColor(207, 207, 207)});
    // Three points per corner, drawn last because the diagonal one lies on the light ring and has
    // to cover it. The corner pixel itself stays as it was.
    points(p, QColor(147, 147, 147),
           {{x1 + 1, y1}, {x1, y1 + 1}, {x1 + 1, y1 + 1}, {x2 - 1, y1}, {x2 - 1, y1 + 1}, {x2, y1 + 1},
            {x1, y2 - 1}, {x1 + 1, y2}, {x1 + 1, y2 - 1}, {x2 - 1, y2}, {x2 - 1, y2 - 1}, {x2, y2 - 1}});
    p->restore();
}

// Draws two nested outlines and fills what is left. The gradient runs across the bar's short side:
// downwards in a horizontal bar, from left to right in a vertical one.
void OmbrelOffice2007Style::drawPressedScrollRegion(QPainter *p, const QRect &rect, QStyle::State flags)
{
    p->save();
    QRect r = rect;
    ombrelOutline(p, r, QColor(23, 73, 138));
    r = shrunk(r, 1);
    ombrelOutline(p, r, QColor(224, 236, 252));
    r = shrunk(r, 1);
    const G g = ombrelStops({{0.0f, {157, 189, 231}}, {0.49f, {171, 204, 246}}, {0.5f, {121, 173, 241}}, {1.0f, {187, 213, 248}}});
    if (flags & QStyle::State_Horizontal)
        g.drawGradientDown(p, r);
    else
        g.drawGradientAcross(p, r);
    p->restore();
}

int OmbrelOffice2007Style::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_MenuScrollerHeight:
        return 10;
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
        // Pressed buttons and headers keep their contents in place. Other widgets, and calls
        // without a widget, get the base style's shift.
        if (widget && (widget->inherits("QToolButton") || widget->inherits("QPushButton") || widget->inherits("QHeaderView")))
            return 0;
        break;
    case PM_ButtonMargin:
    case PM_ButtonDefaultIndicator:
        return 0;
    case PM_SplitterWidth:
        return 5;
    case PM_HeaderMargin:
        return 4;
    default:
        break;
    }
    return OmbrelStyle::pixelMetric(metric, option, widget);
}

QSize OmbrelOffice2007Style::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                              const QWidget *widget) const
{
    // The 6 pixels are the margin of 3 on each side that drawToolButton() takes off again for the
    // label, so a 16 x 16 icon gets a 22 x 22 button and its full size inside it.
    if (type == CT_ToolButton)
        return size + QSize(6, 6);
    return OmbrelStyle::sizeFromContents(type, option, size, widget);
}

int OmbrelOffice2007Style::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                                     QStyleHintReturn *data) const
{
    switch (hint) {
    case SH_MainWindow_SpaceBelowMenuBar:
        return 0;
    case SH_Menu_Scrollable:
        // Only a menu that asks for scrolling forces the hint on; for others the base style
        // decides.
        if (const auto *menu = qobject_cast<const OmbrelPopupMenu *>(widget); menu && menu->scrollable())
            return 1;
        break;
    default:
        break;
    }
    return OmbrelStyle::styleHint(hint, option, widget, data);
}

QRect OmbrelOffice2007Style::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                            SubControl sub, const QWidget *widget) const
{
    // The rectangles here are in widget coordinates and for left-to-right layout; the drawing code
    // mirrors them with visualRect(). A combo box without a parent or the ":flat" suffix gets the
    // base geometry.
    if (control == CC_ComboBox && widget && widget->parentWidget()
        && widget->objectName().endsWith(QLatin1String(":flat"))) {
        const int w = widget->width(), h = widget->height(), a = ArrowWidth(widget);
        switch (sub) {
        case SC_ComboBoxFrame:
            return QRect(QPoint(0, 0), QPoint(w - 1, h - 1));
        case SC_ComboBoxEditField:
            // The corners are inclusive. With a width of 100, a height of 22 and an arrow width of
            // 16, the field covers columns 1 to 83 and rows 1 to 20, and the arrow part begins at
            // column 84.
            return QRect(QPoint(1, 1), QPoint(w - a - 1, h - 2));
        case SC_ComboBoxArrow:
            return QRect(w - a, 0, a, h);
        case SC_ComboBoxListBoxPopup:
            return comboBoxPopupRect(widget);
        default:
            return QRect();
        }
    }
    if (control == CC_ToolButton && widget && widget->inherits("FluentToolButton")) {
        const int w = widget->width(), h = widget->height();
        const auto *button = qobject_cast<const QToolButton *>(widget);
        // Only a button that opens its menu at once is split into two parts. In other modes the
        // button and menu sub-controls both cover the whole widget.
        const bool instant = button && button->menu() && button->popupMode() == QToolButton::InstantPopup;
        QRect all(QPoint(0, 0), QPoint(w - 1, h - 1));
        if (!instant)
            return sub == SC_ToolButton || sub == SC_ToolButtonMenu ? all : QRect();
        // The menu part takes the lowest 20 rows: at a height of 66 the button has rows 0 to 45
        // and the menu rows 46 to 65. At a height of 20 or less the button part is empty, which
        // drawToolButton() allows for when it places the label.
        if (sub == SC_ToolButton)
            return QRect(QPoint(0, 0), QPoint(w - 1, h - 21));
        if (sub == SC_ToolButtonMenu)
            return QRect(QPoint(0, h - 20), QPoint(w - 1, h - 1));
        return QRect();
    }
    return OmbrelStyle::subControlRect(control, option, sub, widget);
}

void OmbrelOffice2007Style::polish(QWidget *widget)
{
    if (qobject_cast<QMenu *>(widget)) {
        OmbrelStyle::polish(widget); // hands the menu to polishPopupMenu
        return;
    }
    // The base class goes first so that the roles, palettes and fill settings below have the last
    // word.
    OmbrelStyle::polish(widget);
    const QWidget *parent = widget->parentWidget();
    // Labels and similar widgets on a parent with the Base background take the same role, so they
    // do not stand out as patches in the window colour. CE_RadioButtonLabel reads this role later
    // to choose its text colour.
    if ((widget->inherits("QCheckBox") || widget->inherits("QComboBox") || widget->inherits("QRadioButton")
         || widget->inherits("QLabel"))
        && parent && parent->backgroundRole() == QPalette::Base)
        widget->setBackgroundRole(QPalette::Base);
    if (auto *button = qobject_cast<QToolButton *>(widget); button && widget->objectName().endsWith(QLatin1String(":flat")))
        button->setAutoRaise(true);
    // Explicit palettes are respected.
    if (widget->testAttribute(Qt::WA_SetPalette))
        return;
    // A palette for the widget itself goes before one for its class. When either was loaded the
    // automatic fill is left as it is, so a customised background can still be seen.
    if (m_customizer.loadWidgetPalette(widget) || m_customizer.loadClassPalette(widget))
        return;
    if (widget->inherits("QLabel") || widget->inherits("QSizeGrip") || widget->inherits("QRadioButton")
        || widget->inherits("QCheckBox"))
        widget->setAutoFillBackground(false); // the parent's gradient or pixmap shows through
}

void OmbrelOffice2007Style::polishPopupMenu(QMenu *menu)
{
    OmbrelStyle::polishPopupMenu(menu);
    // The fixed menu colours below are a fallback for menus that the customizer has no palette
    // for.
    if (m_customizer.loadWidgetPalette(menu) || m_customizer.loadClassPalette(menu))
        return;
    // Starts from the menu's present palette so that the roles and groups not named here keep
    // their colours.
    QPalette palette = menu->palette();
    palette.setColor(QPalette::Active, QPalette::Dark, QColor(101, 147, 207));
    palette.setColor(QPalette::Active, QPalette::Button, QColor(239, 239, 239));
    palette.setColor(QPalette::Disabled, QPalette::Button, QColor(239, 239, 239));
    palette.setColor(QPalette::Active, QPalette::WindowText, QColor(165, 165, 165));
    palette.setColor(QPalette::Active, QPalette::ButtonText, QColor(0, 0, 0));
    menu->setPalette(palette);
}

namespace {

// The white square is drawn first and one pixel further down and right, so the blue one covers
// their shared pixel and looks raised. Together they take 3 x 3 pixels.
void dot(QPainter *p, int x, int y)
{
    p->fillRect(x + 1, y + 1, 2, 2, Qt::white);
    p->fillRect(x, y, 2, 2, QColor(111, 157, 217));
}

} // namespace

void OmbrelOffice2007Style::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *p,
                                          const QWidget *widget) const
{
    const QRect r = option->rect;
    const int x1 = r.left(), y1 = r.top(), x2 = r.right(), y2 = r.bottom(), w = r.width(), h = r.height();
    const QStyle::State s = option->state;
    switch (element) {
    // Painting nothing is deliberate here: passing these on would let the base style draw its own
    // frames.
    case PE_FrameFocusRect:
    case PE_FrameDockWidget:
        return;
    case PE_IndicatorToolBarHandle: {
        p->save();
        // Dots are 4 pixels apart and the column is centred in the height. For h = 24 there are 5
        // dots, at offsets 3, 7, 11, 15 and 19; below a height of 8 none is drawn.
        const int n = (h - 4) / 4;
        for (int i = 0; i < n; ++i)
            dot(p, x2 - 4, y1 + (h - 4 * n) / 2 + 1 + 4 * i);
        p->restore();
        return;
    }
    case PE_IndicatorToolBarSeparator: {
        p->save();
        // A blue line with a white one to its right and one pixel lower, which looks like an
        // engraved groove.
        const int cx = (x1 + x2) / 2;
        line(p, cx, y1 + 2, cx, y2 - 3, QColor(154, 198, 255));
        line(p, cx + 1, y1 + 3, cx + 1, y2 - 2, Qt::white);
        p->restore();
        return;
    }
    case PE_IndicatorHeaderArrow: {
        p->save();
        const int cx = x1 + w / 2, cy = y1 + h / 2;
        const QPoint tri[] = {{cx - 1, cy + 2}, {cx - 5, cy - 3}, {cx + 4, cy - 3}};
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(101, 147, 207));
        p->drawPolygon(tri, 3);
        p->restore();
        return;
    }
    case PE_PanelButtonTool:
        // Buttons that do not auto-raise get the base style's panel.
        if (!(s & State_AutoRaise))
            break;
        // drawToolButton() adds this flag for the clipboard ring button, which has drawn its own
        // outline; an auto-raise panel with it must stay unpainted.
        if (s & frameOnly())
            return;
        {
            p->save();
            const bool over = s & State_MouseOver;
            QColor pen, top, bottom;
            // Three looks: checked or pressed under the mouse, any unchecked state that is left,
            // and checked without the mouse. A button pressed while the mouse is elsewhere
            // therefore counts as unchecked.
            if (over && (s & (State_Sunken | State_On))) {
                pen = QColor(255, 142, 57), top = QColor(255, 150, 57), bottom = QColor(215, 186, 99);
            } else if (!(s & State_On)) {
                pen = QColor(255, 190, 107), top = QColor(255, 247, 206), bottom = QColor(215, 219, 115);
            } else {
                pen = QColor(255, 170, 57), top = QColor(255, 207, 148), bottom = QColor(255, 174, 74);
            }
            ombrelOutline(p, r, pen);
            ombrelStops({{0.0f, top}, {1.0f, bottom}}).drawGradientDown(p, shrunk(r, 1));
            p->restore();
        }
        return;
    case PE_IndicatorButtonDropDown: {
        const bool over = s & State_MouseOver;
        // A checked part looks pressed with or without the mouse, but one that is merely sunken
        // does so just under the mouse.
        if ((over && (s & (State_Sunken | State_On))) || (s & State_On))
            drawToolbuttonPressed(p, r, true);
        else
            drawToolbuttonActive(p, r, true, false);
        return;
    }
    case PE_IndicatorSpinUp:
    case PE_IndicatorSpinDown: {
        p->save();
        const int fw = proxy()->pixelMetric(PM_DefaultFrameWidth, option, widget);
        p->fillRect(r.adjusted(fw, fw, -fw, -fw), option->palette.brush(QPalette::Base));
        // Sizes the arrow from the button's width and keeps sw odd so that the tip falls on a
        // middle pixel. A width of 17 gives 13, then 13 - 2 = 11, and a height of 11 / 2 + 2 = 7:
        // the base runs from 0 to 10 and the tip is at 5.
        int sw = w - 4;
        if (sw % 2 == 0)
            --sw;
        // Buttons less than 7 pixels wide get their background but no arrow.
        if (sw >= 3) {
            // Takes off an even number, so an odd width stays odd.
            sw -= 2 * (sw / 7);
            const int sh = sw / 2 + 2;
            int bx = x1 + w / 2 - sw / 2 - 1, by = y1 + h / 2 - sh / 2 - 1;
            // The shift for a pressed button is asked for through proxy(), so it follows what
            // pixelMetric() gives for this widget.
            if (s & State_Sunken) {
                bx += proxy()->pixelMetric(PM_ButtonShiftHorizontal, option, widget);
                by += proxy()->pixelMetric(PM_ButtonShiftVertical, option, widget);
            }
            p->translate(bx, by);
            p->setPen(option->palette.color(QPalette::ButtonText));
            p->setBrush(option->palette.color(QPalette::ButtonText));
            if (element == PE_IndicatorSpinUp) {
                const QPoint tri[] = {{0, sh - 1}, {sw - 1, sh - 1}, {sh - 2, 1}};
                p->drawPolygon(tri, 3);
            } else {
                const QPoint tri[] = {{0, 1}, {sw - 1, 1}, {sh - 2, sh - 1}};
                p->drawPolygon(tri, 3);
            }
        }
        p->restore();
        return;
    }
    default:
        break;
    }
    OmbrelStyle::drawPrimitive(element, option, p, widget);
}

void OmbrelOffice2007Style::drawScrollBarPart(ControlElement element, const QStyleOption *option, QPainter *p,
                                              const QWidget *widget) const
{
    const QRect r = option->rect;
    const bool horizontal = option->state & State_Horizontal;
    p->save();
    // The slider paints the groove behind itself as well, since its long sides are then drawn one
    // pixel further in.
    if (element == CE_ScrollBarSlider) {
        const QBrush light = option->palette.brush(QPalette::Light);
        p->setPen(Qt::NoPen);
        // The gaps of the dither pattern are filled with the painter's background colour instead
        // of showing what was there before.
        p->setBackgroundMode(Qt::OpaqueMode);
        p->fillRect(r, light.texture().isNull() ? QBrush(light.color(), Qt::Dense4Pattern) : light);
        // A disabled bar shows the patterned groove without a slider.
        if (option->state & State_Enabled) {
            QRect sr = longSidesIn(r, horizontal);
            if (option->state & State_Sunken) {
                drawPressedScrollRegion(p, sr, option->state);
            } else {
                ombrelOutline(p, sr, QColor(60, 100, 176));
                sr = shrunk(sr, 1);
                ombrelOutline(p, sr, QColor(253, 253, 255));
                sr = shrunk(sr, 1);
                const G g = ombrelStops({{0.0f, {191, 209, 234}}, {0.49f, {206, 225, 250}}, {0.5f, {176, 207, 247}}, {1.0f, {215, 231, 251}}});
                // The gradient crosses the short side of the bar, so the sharp change of colour
                // runs along its length.
                if (horizontal)
                    g.drawGradientDown(p, sr);
                else
                    g.drawGradientAcross(p, sr);
            }
            const int length = horizontal ? r.width() : r.height();
            // The four grip lines span 7 pixels around the middle, so sliders of 10 pixels or less
            // go without them.
            if (length > 10) {
                p->setPen(QColor(125, 134, 146));
                if (horizontal) {
                    const int cx = r.left() + r.width() / 2;
                    for (int dx : {-3, -1, 1, 3})
                        p->drawLine(cx + dx, r.top() + 3, cx + dx, r.bottom() - 4);
                } else {
                    const int cy = r.top() + r.height() / 2;
                    for (int dy : {-3, -1, 1, 3})
                        p->drawLine(r.left() + 3, cy + dy, r.right() - 4, cy + dy);
                }
            }
        }
        p->restore();
        return;
    }
    // From here on the part is an arrow button; anything that is not CE_ScrollBarAddLine gets the
    // arrow for the backward direction.
    p->fillRect(r, option->palette.color(QPalette::Window));
    if (option->state & State_Sunken)
        drawPressedScrollRegion(p, longSidesIn(r, horizontal), option->state);
    QStyleOption arrow(*option);
    const bool add = element == CE_ScrollBarAddLine;
    const PrimitiveElement pe = horizontal ? (add ? PE_IndicatorArrowRight : PE_IndicatorArrowLeft)
                                           : (add ? PE_IndicatorArrowDown : PE_IndicatorArrowUp);
    proxy()->drawPrimitive(pe, &arrow, p, widget);
    p->restore();
}

void OmbrelOffice2007Style::drawPushButton(const QStyleOption *option, QPainter *p, const QWidget *) const
{
    const QRect r = option->rect;
    const bool down = option->state & State_Sunken;
    // A disabled button borrows the normal tool-button look. Passing no widget is fine there,
    // because the button is read only for the flat look.
    if (!(option->state & State_Enabled)) {
        drawToolbuttonNormal(nullptr, p, r, false);
        return;
    }
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    // An option of another type counts as an ordinary button, since the default flag cannot be
    // read from it.
    if (!button || !(button->features & QStyleOptionButton::DefaultButton)) {
        drawPushbuttonNormal(p, r, down);
        return;
    }
    const bool focus = option->state & State_HasFocus;
    p->save();
    const int x1 = r.left(), y1 = r.top(), x2 = r.right(), y2 = r.bottom();
    const QColor frame(60, 127, 177);
    line(p, x1 + 2, y1, x2 - 2, y1, frame);
    line(p, x1 + 2, y2, x2 - 2, y2, frame);
    line(p, x1, y1 + 2, x1, y2 - 2, frame);
    line(p, x2, y1 + 2, x2, y2 - 2, frame);
    ombrelOutline(p, shrunk(r, 1), QColor(57, 214, 253));
    // Focus adds a ring between the cyan outline and the face, so the face is one pixel smaller on
    // each side than without focus.
    if (focus) {
        ombrelOutline(p, shrunk(r, 2), QColor(184, 235, 249));
        paintSilver(p, shrunk(r, 3), down, {QColor(237, 244, 248), QColor(231, 240, 245), QColor(210, 228, 239), QColor(193, 217, 230)});
    } else {
        paintSilver(p, shrunk(r, 2), down, {QColor(242, 242, 242), QColor(235, 235, 235), QColor(221, 221, 221), QColor(207, 207, 207)});
    }
    // The corner points come after the rings and the face because some of them lie on top of
    // these: the darker ones on the cyan ring, and the ones for focus on the ring inside it.
    points(p, QColor(160, 190, 212), {{x1 + 1, y1}, {x1, y1 + 1}, {x2 - 1, y1}, {x2, y1 + 1}, {x1 + 1, y2}, {x1, y2 - 1}, {x2 - 1, y2}, {x2, y2 - 1}});
    points(p, QColor(53, 146, 195), {{x1 + 1, y1 + 1}, {x2 - 1, y1 + 1}, {x1 + 1, y2 - 1}, {x2 - 1, y2 - 1}});
    if (focus)
        points(p, QColor(107, 223, 252), {{x1 + 2, y1 + 2}, {x2 - 2, y1 + 2}, {x1 + 2, y2 - 2}, {x2 - 2, y2 - 2}});
    p->restore();
}

void OmbrelOffice2007Style::drawControl(ControlElement element, const QStyleOption *option, QPainter *p,
                                        const QWidget *widget) const
{
    const QRect r = option->rect;
    switch (element) {
    case CE_PushButtonBevel:
        drawPushButton(option, p, widget);
        return;
    case CE_ScrollBarAddLine:
    case CE_ScrollBarSubLine:
    case CE_ScrollBarSlider:
        drawScrollBarPart(element, option, p, widget);
        return;
    case CE_HeaderSection: {
        p->save();
        // A pressed section swaps the two colours, so the blue end of the gradient moves from the
        // bottom to the top.
        const bool down = option->state & State_Sunken;
        (down ? ombrelStops({{0.0f, {196, 221, 255}}, {1.0f, Qt::white}}) : ombrelStops({{0.0f, Qt::white}, {1.0f, {196, 221, 255}}}))
            .drawGradientDown(p, r);
        line(p, r.left(), r.bottom(), r.right(), r.bottom(), QColor(101, 147, 207));
        line(p, r.left(), r.top() + 3, r.left(), r.bottom() - 3, QColor(154, 198, 255));
        p->restore();
        return;
    }
    case CE_SizeGrip: {
        p->save();
        p->translate(r.topLeft());
        // Column i gets i + 1 dots counted from the bottom, six in all: (0,8), then (4,8) and
        // (4,4), then (8,8), (8,4) and (8,0). They form a triangle in the lower right.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j <= i; ++j)
                dot(p, 4 * i, 4 * (2 - j));
        p->restore();
        return;
    }
    case CE_Splitter:
        return;
    case CE_RadioButtonLabel:
        // polish() gives radio buttons on a Base parent the Base role. Their label then needs the
        // Text colour, which belongs to Base, so a copy of the option carries it in the WindowText
        // role.
        if (widget && widget->backgroundRole() == QPalette::Base) {
            QStyleOption copy(*option);
            if (const auto *b = qstyleoption_cast<const QStyleOptionButton *>(option)) {
                QStyleOptionButton button(*b);
                button.palette.setColor(QPalette::WindowText, button.palette.color(QPalette::Text));
                OmbrelStyle::drawControl(element, &button, p, widget);
                return;
            }
        }
        break;
    case CE_MenuItem:
        OmbrelStyle::drawControl(element, option, p, widget);
        // After painting, the item's rectangle is handed to the menu for its tool tips, so the
        // menu knows an item's place once that item has been drawn. The cast removes const because
        // painting gets a const widget while setItemRect() changes the menu.
        if (auto *menu = qobject_cast<OmbrelPopupMenu *>(const_cast<QWidget *>(widget)); menu && menu->hasItemToolTips())
            if (QAction *action = menu->actionAt(r.center()))
                menu->setItemRect(action, r);
        return;
    case CE_MenuBarItem: {
        p->save();
        p->fillRect(r, option->palette.brush(QPalette::Button));
        const bool active = option->state & State_Selected;
        // Selected and sunken is a title whose menu is open; selected alone is one under the mouse
        // or the keyboard cursor.
        if (active && (option->state & State_Sunken)) {
            // Keeps the width of the open title in a member, overwritten each time an open title
            // is painted.
            menu_title_width = r.width();
            p->fillRect(r, option->palette.color(QPalette::Midlight));
            // One row higher than the item, so the bottom line falls below it and the title looks
            // joined to the menu underneath.
            ombrelOutline(p, QRect(r.x(), r.y(), r.width(), r.height() + 1), option->palette.color(QPalette::Dark));
        } else if (active) {
            ombrelStops({{0.0f, {255, 245, 204}}, {1.0f, {255, 218, 117}}}).drawGradientDown(p, r);
            ombrelOutline(p, r, QColor(255, 189, 105));
        }
        if (const auto *mi = qstyleoption_cast<const QStyleOptionMenuItem *>(option))
            drawItemText(p, r, Qt::AlignCenter | Qt::TextShowMnemonic, mi->palette, mi->state & State_Enabled, mi->text,
                         QPalette::ButtonText);
        p->restore();
        return;
    }
    default:
        break;
    }
    OmbrelStyle::drawControl(element, option, p, widget);
}

// Works in three steps: the background of the button part, chosen by name and state, then the menu
// part, then the label. The two parts have separate state flags, so pressing one does not make the
// other look pressed.
void OmbrelOffice2007Style::drawToolButton(const QStyleOptionToolButton *tb, QPainter *p, const QWidget *widget) const
{
    // subControlRect() gives positions for left-to-right layout; visualRect() mirrors them for
    // right-to-left.
    const QRect button = visualRect(tb->direction, tb->rect, subControlRect(CC_ToolButton, tb, SC_ToolButton, widget));
    const QRect menu = visualRect(tb->direction, tb->rect, subControlRect(CC_ToolButton, tb, SC_ToolButtonMenu, widget));
    State bflags = toolButtonState(tb->state), mflags = bflags;
    // The active sub-control says which part is held down, and just that part becomes sunken.
    if (tb->activeSubControls & SC_ToolButton)
        bflags |= State_Sunken;
    if (tb->activeSubControls & SC_ToolButtonMenu)
        mflags |= State_Sunken;
    const QString name = widget ? widget->objectName() : QString();
    const bool border = !name.endsWith(QLatin1String("-no-border"));
    const bool flat = name.endsWith(QLatin1String(":flat"));
    p->save();
    // The first match wins. The special names come before any state, then checked under the mouse,
    // raised, checked and sunken; a raised button that is also checked therefore gets the raised
    // look unless the mouse is over it.
    if (name.endsWith(QLatin1String("-no-background"))) {
        paintParentBackground(p, widget, tb->rect, tb->palette);
    } else if (name == QLatin1String("clipboard-ring-button")) {
        if (bflags & (State_Raised | State_On))
            ombrelOutline(p, tb->rect, QColor(255, 189, 105));
        // Checked under the mouse gets the full pressed band. Otherwise the panel primitive is
        // called with frameOnly(), which this style leaves unpainted for auto-raise buttons, so
        // just the outline above is seen.
        if ((bflags & State_MouseOver) && (bflags & State_On)) {
            drawToolbuttonPressed(p, tb->rect, true);
        } else {
            QStyleOption bevel(*tb);
            bevel.state = bflags | frameOnly();
            proxy()->drawPrimitive(PE_PanelButtonTool, &bevel, p, widget);
        }
    } else if ((bflags & State_MouseOver) && (bflags & State_On)) {
        // A gradient from the customizer replaces the built-in band together with its rim. A null
        // pointer means there is none for this widget.
        if (const G *g = m_customizer.pressedGradient(widget))
            g->drawGradientDown(p, button);
        else
            drawToolbuttonPressed(p, button, border);
    } else if (bflags & State_Raised) {
        // The same rule for the raised look. Without a customised gradient the stop button is
        // drawn in the active colours even when the mouse is elsewhere.
        if (const G *g = m_customizer.activeGradient(widget))
            g->drawGradientDown(p, button);
        else if (name == QLatin1String("stop-button") || (bflags & State_MouseOver))
            drawToolbuttonActive(p, button, border, flat);
        else
            drawToolbuttonNormal(widget, p, button, flat);
    } else if (bflags & State_On) {
        // Checked without the mouse has a band of its own, lighter than the pressed one but with
        // the same rim colour.
        bandWithRim(p, button, ombrelStops({{0.0f, {235, 209, 180}}, {0.380952f, {254, 199, 120}},
                                            {0.381952f, {254, 180, 86}}, {1.0f, {253, 235, 159}}}),
                    border, QColor(251, 140, 60));
    } else if (bflags & State_Sunken) {
        drawToolbuttonPressed(p, button, border);
    } else if (flat) {
        drawToolbuttonNormal(widget, p, button, true);
    } else if ((tb->subControls & SC_ToolButton) && widget && widget->parentWidget()) {
        paintParentBackground(p, widget, button, tb->palette);
    }

    if (tb->subControls & SC_ToolButtonMenu) {
        // The class name is compared exactly, so unlike with inherits() a subclass with its own
        // meta-object does not match.
        const QByteArray cls = widget ? QByteArray(widget->metaObject()->className()) : QByteArray();
        if (mflags & (State_Raised | State_On | State_Sunken)) {
            QStyleOption drop(*tb);
            drop.rect = menu;
            drop.state = mflags;
            proxy()->drawPrimitive(PE_IndicatorButtonDropDown, &drop, p, widget);
        } else if ((cls == "DirectoryToolButton" || cls == "ProjectToolButton") && !(mflags & State_Sunken)) {
            QStyleOption arrow(*tb);
            arrow.rect = menu;
            // Keeps just the enabled flag, so the arrow shows no trace of the mouse or of a press.
            arrow.state = tb->state & State_Enabled;
            proxy()->drawPrimitive(PE_IndicatorArrowRight, &arrow, p, widget);
        } else {
            drawMenuArrow(p, menu, tb->state & State_Enabled, tb->state & State_Sunken, tb->palette);
        }
    }
    p->restore();
    // The label is drawn from a copy after restore(), so pen and brush changes from the background
    // do not reach it.
    QStyleOptionToolButton label(*tb);
    // A button part squeezed out by the menu part (a low ribbon button) leaves the label the
    // whole button.
    label.rect = (button.isEmpty() ? tb->rect : button).adjusted(3, 3, -3, -3);
    label.state = bflags;
    proxy()->drawControl(CE_ToolButtonLabel, &label, p, widget);
}

void OmbrelOffice2007Style::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                               QPainter *p, const QWidget *widget) const
{
    switch (control) {
    case CC_ToolButton:
        if (const auto *tb = qstyleoption_cast<const QStyleOptionToolButton *>(option)) {
            drawToolButton(tb, p, widget);
            return;
        }
        break;
    case CC_SpinBox:
        if (const auto *spin = qstyleoption_cast<const QStyleOptionSpinBox *>(option)) {
            if (spin->subControls & SC_SpinBoxFrame)
                ombrelOutline(p, spin->rect, QColor(127, 157, 185));
            // Draws each button that was asked for from its own copy of the option, so the
            // rectangle, palette group and state of one do not carry over to the other.
            for (const auto sub : {SC_SpinBoxUp, SC_SpinBoxDown}) {
                if (!(spin->subControls & sub))
                    continue;
                const bool up = sub == SC_SpinBoxUp;
                QStyleOptionSpinBox part(*spin);
                part.rect = subControlRect(CC_SpinBox, spin, sub, widget);
                const bool enabled = spin->stepEnabled & (up ? QAbstractSpinBox::StepUpEnabled : QAbstractSpinBox::StepDownEnabled);
                // The arrow is drawn in ButtonText from the current colour group, so switching the
                // group greys it when no further step is possible.
                if (!enabled)
                    part.palette.setCurrentColorGroup(QPalette::Disabled);
                // Taken from the Active group of the unchanged palette, so this background stays
                // the same when the step is disabled.
                p->fillRect(part.rect, spin->palette.brush(QPalette::Active, QPalette::Base));
                const bool active = (spin->activeSubControls & sub) && (spin->state & State_Sunken);
                // Built from scratch instead of copied, so flags such as the mouse state do not
                // reach the arrow. The enabled flag is set even at the end of the range; the
                // greying comes from the palette group.
                part.state = State_Enabled | (active ? State_Sunken | State_On : State_Raised);
                const bool plus = spin->buttonSymbols == QAbstractSpinBox::PlusMinus;
                proxy()->drawPrimitive(plus ? (up ? PE_IndicatorSpinPlus : PE_IndicatorSpinMinus)
                                            : (up ? PE_IndicatorSpinUp : PE_IndicatorSpinDown),
                                       &part, p, widget);
            }
            return;
        }
        break;
    case CC_ComboBox: {
        const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
        const QString name = widget ? widget->objectName() : QString();
        const bool flat = name.endsWith(QLatin1String(":flat")), gradient = name.endsWith(QLatin1String(":gradient"));
        // Combo boxes without one of the two suffixes bypass OmbrelStyle and go straight to the
        // style that this proxy wraps.
        if (!combo || !widget || !widget->inherits("OmbrelComboBox") || !(flat || gradient))
            return QProxyStyle::baseStyle()->drawComplexControl(control, option, p, widget);
        const QRect r = combo->rect;
        const bool over = combo->state & State_MouseOver;
        p->save();
        // 0xF1E is gradient 30 with all four edges; under the mouse 0xF23 gives gradient 35, whose
        // row colours the top edge only.
        if (flat)
            p->fillRect(shrunk(r, 1), combo->palette.brush(QPalette::Base));
        else
            G(over ? 0xF23 : 0xF1E).drawGradientDown(p, r);
        if (combo->subControls & SC_ComboBoxArrow) {
            QRect a = visualRect(combo->direction, r, subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget));
            ombrelOutline(p, r, QColor(127, 157, 185));
            // One pixel in, so the highlight does not cover the outline; the second shrink below
            // keeps the arrow off the highlight's rim.
            a = shrunk(a, 1);
            const bool arrowActive = (combo->activeSubControls & SC_ComboBoxArrow) && (combo->state & State_Sunken);
            const bool overArrow = widget->property("mouseOverArrow").toBool();
            // The whole box under the mouse is enough to light up the arrow part; the mouse need
            // not be on the arrow itself.
            if (overArrow || arrowActive || over)
                drawToolbuttonActive(p, a, true, false);
            a = shrunk(a, 1);
            QStyleOption arrow(*combo);
            arrow.rect = a;
            arrow.palette.setColor(QPalette::ButtonText, QColor(127, 157, 185));
            arrow.state = (widget->isEnabled() ? State_Enabled : State_None) | (arrowActive ? State_Sunken : State_None);
            proxy()->drawPrimitive(PE_IndicatorArrowDown, &arrow, p, widget);
        }
        p->restore();
        if (combo->subControls & SC_ComboBoxEditField) {
            const QRect e = visualRect(combo->direction, r, subControlRect(CC_ComboBox, combo, SC_ComboBoxEditField, widget));
            const bool focus = widget->hasFocus();
            if (focus && !combo->editable)
                p->fillRect(e, combo->palette.brush(QPalette::Highlight));
            // Set after restore(), so pen and background are still in place on the painter when
            // this function returns.
            p->setPen(combo->palette.color(focus ? QPalette::HighlightedText : QPalette::Text));
            p->setBackground(combo->palette.color(focus ? QPalette::Highlight : QPalette::Window));
        }
        return;
    }
    default:
        break;
    }
    OmbrelStyle::drawComplexControl(control, option, p, widget);
}

void OmbrelOffice2007Style::paintMenuItemBackground(QPainter *p, const QPalette &, bool active, bool disabled,
                                                    int x, int y, int w, int h) const
{
    if (!active)
        return;
    // Every pixel depends only on the size and the enabled state.
    OmbrelPaintCache::draw(p, QRect(x, y, w, h), {CachedMenuHighlight, int(disabled), {7, 3}}, [disabled](QPainter *p, const QRect &item) {
        p->save();
        // Here r and b lie one past the last column and row, unlike QRect::right() and bottom().
        // The last painted column is therefore r - 1 and the last row b - 1.
        const int x = item.x(), y = item.y(), r = x + item.width(), b = y + item.height();
        const bool e = !disabled;
        (e ? ombrelStops({{0.0f, {255, 254, 237}}, {0.5f, {254, 235, 180}}, {0.51f, {255, 215, 112}}, {1.0f, {255, 230, 161}}})
           : ombrelStops({{0.0f, {245, 245, 245}}, {0.5f, {227, 227, 227}}, {0.51f, {201, 201, 201}}, {1.0f, {213, 213, 213}}}))
            .drawGradientDown(p, QRect(QPoint(x + 2, y), QPoint(r - 3, b - 3)));
        line(p, x + 1, y, r - 2, y, e ? QColor(221, 207, 155) : QColor(212, 212, 212));
        line(p, x + 2, y + 1, r - 4, y + 1, e ? QColor(255, 255, 247) : QColor(250, 250, 250));
        const G inner = e ? ombrelStops({{0.0f, {255, 255, 247}}, {0.75f, {255, 244, 166}}, {1.0f, {255, 243, 94}}})
                          : ombrelStops({{0.0f, {211, 211, 211}}, {0.75f, {195, 195, 195}}, {1.0f, {255, 243, 94}}});
        // The inner columns run the full height and replace the ends of the lines drawn before
        // them; the bottom line comes later and covers their last pixel.
        inner.drawGradientDown(p, QRect(QPoint(x + 1, y), QPoint(x + 1, b - 1)));
        inner.drawGradientDown(p, QRect(QPoint(r - 2, y), QPoint(r - 2, b - 1)));
        // The outer columns leave out the first and last row, so the four corner pixels keep the
        // menu's background and the highlight looks rounded.
        const G outer = ombrelStops({{0.0f, {220, 206, 165}}, {0.5f, {192, 167, 118}}, {1.0f, e ? QColor(224, 214, 186) : QColor(216, 216, 216)}});
        outer.drawGradientDown(p, QRect(QPoint(r - 1, y + 1), QPoint(r - 1, b - 2)));
        outer.drawGradientDown(p, QRect(QPoint(x, y + 1), QPoint(x, b - 2)));
        line(p, x + 2, b - 2, r - 5, b - 2, e ? QColor(255, 251, 181) : QColor(230, 230, 230));
        line(p, x + 1, b - 1, r - 2, b - 1, e ? QColor(255, 216, 189) : QColor(222, 222, 222));
        p->restore();
    });
}

void OmbrelOffice2007Style::paintMenuCheck(QPainter *p, int x, int y, int w, int h, bool, bool) const
{
    // A narrow column gets a centred square: for w = 16 and h = 22, y moves down by 3 and the
    // height becomes 16. A column wider than it is high keeps its shape.
    if (w < h) {
        y += (h - w) / 2;
        h = w;
    }
    p->fillRect(x + 1, y + 2, w - 2, h - 3, QColor(255, 227, 149));
    // Drawn after the fill because it covers the fill's left, right and bottom pixels; its top
    // line lies one row above the fill.
    ombrelOutline(p, QRect(x + 1, y + 1, w - 2, h - 2), QColor(242, 149, 54));
}
