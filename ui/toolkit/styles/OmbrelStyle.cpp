/*
 * Measures and paints menus, tool buttons, flat combo boxes, scroll-bar parts, header sections and
 * message icons in a flat look, on top of Qt's Windows style, and leaves the rest to QProxyStyle.
 * A complex control is split up: drawComplexControl works out the rectangle and state of each
 * part, then sends the parts through proxy() to drawPrimitive and drawControl, so that overrides
 * in a derived or wrapping style take effect. Layout and painting share numbers: the widths that
 * checkColumnWidth, sizeFromContents and subControlRect give out are the ones the menu and combo
 * box painting counts on, so a change to one side needs a look at the other.
 */
#include "OmbrelStyle.h"

#include "OmbrelIconFactory.h"
#include "OmbrelLinearGradient.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>
#include <qdrawutil.h>

#include <algorithm>

using G = OmbrelLinearGradient;

void ombrelOutline(QPainter *painter, const QRect &rect, const QColor &colour)
{
    if (rect.width() < 1 || rect.height() < 1)
        return;
    painter->save();
    painter->setPen(colour);
    painter->setBrush(Qt::NoBrush);
    // With a one-pixel pen drawRect touches one pixel more than the given width and height, so
    // both are cut by one to stay inside rect: a 10 x 6 rect is passed on as 9 x 5 and covers
    // exactly 10 x 6 pixels.
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

// QProxyStyle takes ownership of the base style passed to it, so nothing here has to delete it.
OmbrelStyle::OmbrelStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}

OmbrelStyle::~OmbrelStyle() = default;

namespace {

bool isToolButton(const QWidget *widget) { return widget && widget->inherits("QToolButton"); }

} // namespace

int OmbrelStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
        // Tool buttons do not move their contents when pressed. A call without a widget, like
        // those in drawMenuArrow, fails this test and gets the base style's shift instead.
        if (isToolButton(widget))
            return 0;
        break;
    case PM_MenuButtonIndicator:
        return widget && widget->objectName() == QLatin1String("clipboard-ring-button") ? 15 : 10;
    case PM_ToolBarSeparatorExtent:
        return 5;
    case PM_ToolBarHandleExtent:
        return 8;
    case PM_SplitterWidth:
        return 4;
    // The cast gives null for a plain QMenu and for a null widget, and both then get the margin of
    // 4. It drops to 0 just for an OmbrelPopupMenu whose onlyWidgets() is true.
    case PM_MenuHMargin: {
        const auto *menu = qobject_cast<const OmbrelPopupMenu *>(widget);
        return menu && menu->onlyWidgets() ? 0 : 4;
    }
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

// Width of the icon and check column at the left of a menu. With checkable items in the menu it is
// at least checkColumn; without them it is the widest icon, which may be 0. sizeFromContents
// reserves this width and drawMenuItem paints by it, so both have to take it from here.
int OmbrelStyle::checkColumnWidth(const QStyleOptionMenuItem *item)
{
    return item->menuHasCheckableItems ? qMax(item->maxIconWidth, checkColumn) : item->maxIconWidth;
}

// An auto-raise button that is not under the mouse loses its raised bit. If it is not sunken or on
// either, drawComplexControl then finds nothing to draw a bevel for and paints the parent's
// background instead.
QStyle::State OmbrelStyle::toolButtonState(QStyle::State state)
{
    if ((state & State_AutoRaise) && !(state & State_MouseOver))
        state &= ~State_Raised;
    return state;
}

// Decides both the geometry in subControlRect and the painting in drawComplexControl, so the two
// agree on which boxes are flat. It looks at the direct parent alone: a combo box inside a plain
// container on a tool bar is not flat, unless its name starts with '<'. A widget without a parent
// counts as flat, a null one does not.
bool OmbrelStyle::isFlatComboBox(const QWidget *widget)
{
    if (!widget)
        return false;
    return !widget->parentWidget() || widget->parentWidget()->inherits("QToolBar")
           || widget->objectName().startsWith(QLatin1Char('<'));
}

// Gives a rectangle at the origin that is as wide as the widget or its widest list row, whichever
// is larger, and as high as the widget itself, not the list. The widget must not be null. An empty
// combo box, a widget of another class, or a size hint of 0 or less keeps the widget's own width.
QRect OmbrelStyle::comboBoxPopupRect(const QWidget *widget)
{
    int width = widget->width();
    if (const auto *combo = qobject_cast<const QComboBox *>(widget); combo && combo->count() > 0) {
        QAbstractItemView *view = combo->view();
        const int widest = view->sizeHintForColumn(combo->modelColumn());
        if (widest > 0) {
            // The list's frame and the container's around it, and the scroll bar when the rows
            // do not all fit.
            const QStyle *style = view->style();
            // With a widest row of 180 and both frames 1 pixel wide this is 180 + 2 * (1 + 1) + 4
            // = 188, before the scroll bar is added.
            int needed = widest + 2 * (view->frameWidth() + style->pixelMetric(PM_DefaultFrameWidth, nullptr, view)) + 4;
            if (combo->count() > combo->maxVisibleItems())
                needed += style->pixelMetric(PM_ScrollBarExtent, nullptr, view);
            width = std::max(width, needed);
        }
    }
    return QRect(0, 0, width, widget->height());
}

// Width of the arrow part in a flat combo box; the edit field gets what is left. Again the direct
// parent alone decides whether the box counts as being on a tool bar.
int OmbrelStyle::ArrowWidth(const QWidget *widget) const
{
    if (!widget)
        return 16;
    const QString name = widget->objectName();
    if ((widget->parentWidget() && widget->parentWidget()->inherits("QToolBar"))
        || name.endsWith(QLatin1String(":flat")) || name.endsWith(QLatin1String(":gradient")))
        return 14;
    return 16;
}

QRect OmbrelStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                  SubControl sub, const QWidget *widget) const
{
    if (control == CC_ComboBox && (!widget || isFlatComboBox(widget))) {
        // Without a widget there is no size to lay out, so every part comes back as an invalid
        // rectangle of width and height -1. isFlatComboBox answers false for null, which is why
        // the condition above tests for it separately.
        if (!widget)
            return QRect(0, 0, 0, 0).adjusted(0, 0, -1, -1);
        // The parts are laid out from the widget's size, left to right; drawFlatComboBox mirrors
        // them where needed. For a box of 120 x 22 with a 16-pixel arrow, the edit field covers x
        // 0 to 103 and the arrow 104 to 119. If the name starts with '<', both are pulled in so
        // that a one-pixel border stays free: the field covers x 1 to 103, the arrow 104 to 118,
        // and both y 1 to 20.
        const int w = widget->width(), h = widget->height(), a = ArrowWidth(widget);
        const bool lt = widget->objectName().startsWith(QLatin1Char('<'));
        switch (sub) {
        case SC_ComboBoxFrame:
            return QRect(QPoint(0, 0), QPoint(w - 1, h - 1));
        case SC_ComboBoxEditField: {
            QRect r(0, 0, w - a, h);
            return lt ? r.adjusted(1, 1, 0, -1) : r;
        }
        case SC_ComboBoxArrow: {
            QRect r(w - a, 0, a, h);
            return lt ? r.adjusted(0, 1, -1, -1) : r;
        }
        case SC_ComboBoxListBoxPopup:
            return comboBoxPopupRect(widget);
        default:
            return QRect();
        }
    }
    // Every other combo box's list is at least as wide as its widest row too.
    if (control == CC_ComboBox && sub == SC_ComboBoxListBoxPopup && widget) {
        QRect list = QProxyStyle::subControlRect(control, option, sub, widget);
        // setWidth keeps the left edge, so a list that has to grow does so to the right; its
        // position and height stay those of the base style.
        list.setWidth(std::max(list.width(), comboBoxPopupRect(widget).width()));
        return list;
    }
    return QProxyStyle::subControlRect(control, option, sub, widget);
}

QSize OmbrelStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                    const QWidget *widget) const
{
    if (type == CT_MenuItem) {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        // Menu items measured for something other than a QMenu keep the size passed in, and an
        // option that is not a menu item goes to the base style. drawControl makes the same QMenu
        // test before it paints an item itself.
        if (!widget || !widget->inherits("QMenu") || !item)
            return item ? size : QProxyStyle::sizeFromContents(type, option, size, widget);
        int w = size.width(), h = size.height();
        const int maxpmw = item->maxIconWidth;
        // Qt passes the text's size alone: the icon and check column comes first.
        if (item->menuItemType != QStyleOptionMenuItem::Separator)
            w += checkColumnWidth(item);
        // The size passed in is dropped here, but the additions further down still apply to a
        // separator: with no icons or checkable items in the menu it ends up 10 + 20 = 30 wide and
        // 3 high.
        if (item->menuItemType == QStyleOptionMenuItem::Separator) {
            w = 10;
            h = 3;
        } else {
            // The height is the largest of several needs: a font 16 pixels high asks for 24, a
            // 16-pixel icon for 20, and no item other than a separator is lower than 22.
            if (!item->text.isNull())
                h = qMax(h, item->fontMetrics.height() + 8);
            if (!item->icon.isNull()) {
                const int small = pixelMetric(PM_SmallIconSize, option, widget);
                h = qMax(h, item->icon.actualSize(QSize(small, small)).height() + 4);
            }
            h = qMax(h, 22);
        }
        // Room for the gap before a shortcut, or else for the submenu arrow. An item with both
        // gets just the 20 for the shortcut.
        if (!item->text.isNull() && item->text.contains(QLatin1Char('\t')))
            w += 20;
        else if (item->menuItemType == QStyleOptionMenuItem::SubMenu)
            w += 12;
        const bool checkable = item->menuHasCheckableItems;
        if (checkable && maxpmw < 20)
            w += 20 - maxpmw;
        if (checkable || maxpmw > 0)
            w += 2;
        // An item with 100 pixels of text in a menu with 16-pixel icons and nothing checkable
        // comes to 100 + 16 + 2 + 20 = 138, without shortcut or submenu.
        w += 20;
        return QSize(w, h);
    }
    if (type == CT_HeaderSection) {
        QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
        return QSize(s.width(), s.height() - 2);
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

namespace {

// The style's own message-box images: a blue information disc, a yellow warning triangle and a
// red critical disc, with transparency.
QPixmap messageIcon(QStyle::StandardPixmap which)
{
    // The odd width puts the triangle's tip, at x = 15.5, exactly in the middle of the image.
    const int width = which == QStyle::SP_MessageBoxWarning ? 31 : 32;
    QImage image(width, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = QApplication::font();
    font.setBold(true);
    // The size is set in pixels so that the exclamation mark fits the fixed 32-pixel image
    // whatever the application font's point size is.
    font.setPixelSize(20);
    p.setFont(font);
    QLinearGradient shade(0, 0, 0, 32);
    if (which == QStyle::SP_MessageBoxWarning) {
        shade.setColorAt(0, QColor(255, 236, 120));
        shade.setColorAt(1, QColor(230, 180, 20));
        QPainterPath path;
        path.moveTo(15.5, 1.5);
        path.lineTo(30, 30.5);
        path.lineTo(1, 30.5);
        path.closeSubpath();
        p.setPen(QPen(QColor(150, 110, 0), 1.5));
        p.setBrush(shade);
        p.drawPath(path);
        p.setPen(Qt::black);
        p.drawText(QRect(0, 8, width, 22), Qt::AlignCenter, QStringLiteral("!"));
    } else {
        // Callers pass just the three message-box kinds, so what is neither a warning nor
        // information is the critical disc with its cross.
        const bool info = which == QStyle::SP_MessageBoxInformation;
        shade.setColorAt(0, info ? QColor(110, 170, 240) : QColor(245, 100, 90));
        shade.setColorAt(1, info ? QColor(20, 80, 190) : QColor(170, 20, 20));
        p.setPen(QPen(info ? QColor(10, 50, 130) : QColor(110, 0, 0), 1.5));
        p.setBrush(shade);
        p.drawEllipse(QRectF(1, 1, 30, 30));
        p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
        if (info) {
            // A single point drawn with a 3.5-pixel pen and round caps comes out as a round dot,
            // the one over the stroke of the letter i.
            p.drawPoint(QPointF(16, 9));
            p.drawLine(QPointF(16, 14), QPointF(16, 24));
        } else {
            p.drawLine(QPointF(10.5, 10.5), QPointF(21.5, 21.5));
            p.drawLine(QPointF(21.5, 10.5), QPointF(10.5, 21.5));
        }
    }
    p.end();
    return QPixmap::fromImage(image);
}

} // namespace

// Qt asks for these images both as a pixmap and as an icon, so standardIcon has to treat the same
// three cases. Nothing is kept: each request paints the image anew.
QPixmap OmbrelStyle::standardPixmap(StandardPixmap pixmap, const QStyleOption *option, const QWidget *widget) const
{
    switch (pixmap) {
    case SP_MessageBoxInformation:
    case SP_MessageBoxWarning:
    case SP_MessageBoxCritical:
        return messageIcon(pixmap);
    default:
        return QProxyStyle::standardPixmap(pixmap, option, widget);
    }
}

QIcon OmbrelStyle::standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const
{
    switch (icon) {
    case SP_MessageBoxInformation:
    case SP_MessageBoxWarning:
    case SP_MessageBoxCritical:
        return QIcon(messageIcon(icon));
    default:
        return QProxyStyle::standardIcon(icon, option, widget);
    }
}

QPixmap OmbrelStyle::generatedIconPixmap(QIcon::Mode mode, const QPixmap &pixmap, const QStyleOption *option) const
{
    // Disabled icons are flat silhouettes in the palette's dark colour.
    if (mode == QIcon::Disabled && !pixmap.isNull())
        return OmbrelIconFactory::generateDisabledPixmap(pixmap, option ? option->palette : QApplication::palette());
    return QProxyStyle::generatedIconPixmap(mode, pixmap, option);
}

void OmbrelStyle::polish(QWidget *widget)
{
    // The base style goes first, so the margins that polishPopupMenu sets on a menu are not
    // overwritten by it. polishPopupMenu is virtual, and a derived style can change the menu
    // treatment without overriding polish.
    QProxyStyle::polish(widget);
    if (auto *menu = qobject_cast<QMenu *>(widget))
        polishPopupMenu(menu);
}

void OmbrelStyle::unpolish(QWidget *widget)
{
    QProxyStyle::unpolish(widget);
}

void OmbrelStyle::polishPopupMenu(QMenu *menu)
{
    if (menu->inherits("OmbrelPopupMenu"))
        return;
    // A plain one-pixel box round the menu (the popup menu draws its own frame).
    menu->setContentsMargins(0, 0, 0, 0);
}

// Makes a part look transparent by painting what the parent would show there. rect is in the
// widget's own coordinates.
void OmbrelStyle::paintParentBackground(QPainter *painter, const QWidget *widget, const QRect &rect,
                                        const QPalette &colours)
{
    const QWidget *parent = widget ? widget->parentWidget() : nullptr;
    if (parent) {
        const QBrush back = parent->palette().brush(parent->backgroundRole());
        if (!back.texture().isNull()) {
            // The last argument is the point in the texture where tiling starts. For a widget at
            // (30, 4) in its parent and a rect at (2, 2) that is (32, 6), so the pattern carries
            // on from the parent's without a seam.
            painter->drawTiledPixmap(rect, back.texture(), widget->pos() + rect.topLeft());
            return;
        }
    }
    // With no texture to continue, a widget whose background role is Base keeps the Base colour of
    // the palette passed in. Others take the parent's background colour, and Window serves when
    // there is no parent.
    if (widget && widget->backgroundRole() == QPalette::Base)
        painter->fillRect(rect, colours.color(QPalette::Base));
    else if (parent)
        painter->fillRect(rect, parent->palette().color(parent->backgroundRole()));
    else
        painter->fillRect(rect, colours.color(QPalette::Window));
}

namespace {

// Picks the fill of a tool-button part. The order of the tests matters: an on button under the
// mouse gets the pressed colour, and the checked colour once the mouse has left. A button that is
// sunken but neither on nor under the mouse falls through to the hover colour.
QColor threeWay(QStyle::State state)
{
    const bool over = state & QStyle::State_MouseOver;
    if (over && (state & (QStyle::State_Sunken | QStyle::State_On)))
        return OmbrelStyle::pressedColor();
    if (state & QStyle::State_On)
        return OmbrelStyle::checkedColor();
    return OmbrelStyle::hoverColor();
}

} // namespace

void OmbrelStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                const QWidget *widget) const
{
    const QRect r = option->rect;
    const QPalette &pal = option->palette;
    switch (element) {
    case PE_PanelButtonTool:
        // Buttons without auto-raise go on to the base style. frameOnly() is an extra bit that
        // drawComplexControl puts into the state to ask for the outline without the fill, so that
        // what lies below stays visible.
        if (option->state & State_AutoRaise) {
            if (!(option->state & frameOnly()))
                painter->fillRect(r, threeWay(option->state));
            ombrelOutline(painter, r, frameColor());
            return;
        }
        break;
    case PE_IndicatorButtonDropDown:
        painter->fillRect(r, threeWay(option->state));
        // The outline starts one pixel to the left of the part, so where the button part adjoins,
        // its right edge and this left edge share one line instead of showing two.
        ombrelOutline(painter, QRect(r.x() - 1, r.y(), r.width() + 1, r.height()), frameColor());
        return;
    case PE_IndicatorToolBarSeparator: {
        painter->save();
        painter->setPen(pal.color(QPalette::Mid));
        // With the separator extent of 5, a part from x 10 to 14 gets its line at 12, with two
        // free pixels on either side.
        const int x = (r.left() + r.right()) / 2;
        painter->drawLine(x, r.top() + 1, x, r.bottom() - 1);
        painter->restore();
        return;
    }
    // Returning here also keeps the base style from painting, so these elements show nothing but
    // their background.
    case PE_IndicatorDockWidgetResizeHandle:
    case PE_PanelMenuBar:
    case PE_FrameStatusBarItem:
        return;
    case PE_FrameMenu:
        qDrawPlainRect(painter, r, pal.color(QPalette::WindowText), 1);
        return;
    // For a window with this name the break leaves the switch and the base style draws the frame.
    // Other windows get a flat Dark box, one pixel wide if the option gives no usable line width.
    case PE_FrameWindow:
        if (widget && widget->objectName() == QLatin1String("qt_workspacechild"))
            break;
        {
            const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
            qDrawPlainRect(painter, r, pal.color(QPalette::Dark), frame ? qMax(1, frame->lineWidth) : 1);
        }
        return;
    case PE_IndicatorHeaderArrow: {
        painter->save();
        const int left = r.left(), top = r.top();
        const int w = r.right() - left + 1, h = r.bottom() - top + 1;
        const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option);
        const bool up = header && header->sortIndicator == QStyleOptionHeader::SortUp;
        if (up) {
            painter->setPen(pal.color(QPalette::Light));
            painter->drawLine(left + w, top, left + w / 2, h);
            painter->setPen(pal.color(QPalette::Dark));
            const QPoint pts[] = {{left + w / 2, h}, {left, top}, {left + w, top}};
            painter->drawPolyline(pts, 3);
        } else {
            painter->setPen(pal.color(QPalette::Light));
            const QPoint pts[] = {{left, h}, {left + w, h}, {left + w / 2, top}};
            painter->drawPolyline(pts, 3);
            painter->setPen(pal.color(QPalette::Dark));
            painter->drawLine(left, h, left + w / 2, top);
        }
        painter->restore();
        return;
    }
    case PE_IndicatorBranch: {
        // A 9 x 9 box round the row's middle for expandable rows; no dotted lines.
        if (!(option->state & State_Children))
            return;
        painter->save();
        const int cy = r.top() + r.height() / 2;
        // For a row at left 0 and top 0 that is 20 high, cy is 10 and the box covers 6 to 14 both
        // ways, so cy is its middle line. The minus runs from x 8 to 12; a closed row adds the
        // upright at x 10 from y 8 to 12, which makes it a plus.
        const QRect box(r.left() + 6, cy - 4, 9, 9);
        ombrelOutline(painter, box, pal.color(QPalette::Dark));
        painter->setPen(pal.color(QPalette::Text));
        painter->drawLine(box.left() + 2, cy, box.left() + 6, cy);
        if (!(option->state & State_Open))
            painter->drawLine(box.left() + 4, cy - 2, box.left() + 4, cy + 2);
        painter->restore();
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

// Called by drawMenuItem for the selected item. If that item is disabled it gets no highlight: the
// Base background and a Button-coloured strip of 23 pixels are painted instead, the strip cut to w
// for a narrower item.
void OmbrelStyle::paintMenuItemBackground(QPainter *painter, const QPalette &colours, bool, bool disabled,
                                          int x, int y, int w, int h) const
{
    if (disabled) {
        painter->fillRect(x, y, w, h, colours.brush(QPalette::Base));
        painter->fillRect(x, y, qMin(23, w), h, colours.brush(QPalette::Button));
        return;
    }
    painter->fillRect(x, y, w, h, hoverColor());
    ombrelOutline(painter, QRect(x, y, w, h), frameColor());
}

void OmbrelStyle::paintMenuCheck(QPainter *painter, int x, int y, int w, int h, bool active, bool disabled) const
{
    // An area taller than wide is reduced to a centred square: 20 x 24 becomes 20 x 20, moved down
    // by 2. The fill below starts one row lower than the outline, whose top edge covers that row.
    if (h > w) {
        y += (h - w) / 2;
        h = w;
    }
    painter->fillRect(x + 1, y + 2, w - 2, h - 3, active && !disabled ? pressedColor() : checkedColor());
    ombrelOutline(painter, QRect(x + 1, y + 1, w - 2, h - 2), frameColor());
}

// Paints one menu item from back to front: background, check box, icon or check mark, text,
// shortcut, submenu arrow. Later steps draw over earlier ones, so the order has to stay. Pen
// changes are undone by the restore at the end, and the separator returns early with a restore of
// its own.
void OmbrelStyle::drawMenuItem(const QStyleOptionMenuItem *item, QPainter *painter, const QWidget *widget) const
{
    const QPalette &pal = item->palette;
    const QRect r = item->rect;
    const int x = r.x(), y = r.y(), w = r.width(), h = r.height();
    const int tab = item->reservedShortcutWidth;
    const int checkcol = checkColumnWidth(item);
    const bool dis = !(item->state & State_Enabled);
    const bool act = item->state & State_Selected;

    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        painter->save();
        painter->fillRect(x, y, 23, h, pal.brush(QPalette::Button));
        painter->fillRect(x + 23, y, w - 23, h, pal.brush(QPalette::Base));
        painter->setPen(pal.color(QPalette::Dark));
        painter->drawLine(x + 29, y + h / 2, x + w + 3 - 6, y + h / 2);
        painter->restore();
        return;
    }
    painter->save();
    if (act)
        paintMenuItemBackground(painter, pal, act, dis, x, y, w, h);
    else {
        // The two fills meet without gap or overlap: with a column of 20 in an item 200 wide they
        // cover 0 to 20 and 21 to 199.
        painter->fillRect(x, y, checkcol + 1, h, pal.brush(QPalette::Button));
        painter->fillRect(x + checkcol + 1, y, w - checkcol - 1, h, pal.brush(QPalette::Base));
    }
    const QColor disabledPen = pal.color(QPalette::WindowText);
    const bool checked = item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked;
    if (checked)
        paintMenuCheck(painter, x, y, checkcol, h, act, dis);

    if (!item->icon.isNull()) {
        const int small = proxy()->pixelMetric(PM_SmallIconSize, item, widget);
        // Disabled wins over selected. The On image for a checked item is picked apart from the
        // mode, so an icon can show both at once.
        const QIcon::Mode mode = dis ? QIcon::Disabled : act ? QIcon::Active : QIcon::Normal;
        const QPixmap pm = item->icon.pixmap(QSize(small, small), mode, checked ? QIcon::On : QIcon::Off);
        // On a high-resolution screen the pixmap has more pixels than it takes up: 32 x 32 at a
        // ratio of 2 is 16 x 16 here. Centring has to use the latter.
        const QSize ps = pm.deviceIndependentSize().toSize();
        painter->drawPixmap(x + (checkcol - ps.width()) / 2 + 1, y + (h - ps.height()) / 2, pm);
    } else if (checked) {
        // A check mark is drawn just for items without an icon; a checked item with an icon shows
        // its state by the box behind it. The copy lets rectangle and state change without
        // touching the caller's option.
        QStyleOption mark(*item);
        mark.rect = QRect(QPoint(x + 2, y + 2), QPoint(x + checkcol - 5, y + h - 3));
        mark.state = (dis ? State_None : State_Enabled) | (act ? State_On : State_None);
        proxy()->drawPrimitive(PE_IndicatorMenuCheckMark, &mark, painter, widget);
    }

    painter->setPen(dis ? disabledPen : pal.color(QPalette::ButtonText));
    const QRect textArea(QPoint(x + checkcol + 7, y + 2), QPoint(x + w - tab - 1, y + h - 3));
    QString text = item->text;
    const int t = text.indexOf(QLatin1Char('\t'));
    if (t >= 0) {
        // The shortcut has to be taken out before truncate removes it from the text along with the
        // tab.
        QString shortcut = text.mid(t + 1);
        text.truncate(t);
        // With x 0, a width of 200 and 50 reserved for shortcuts this covers 124 to 173, exactly
        // those 50 pixels, and leaves 26 at the right edge for the submenu arrow.
        const QRect keyArea(QPoint(x + w - tab - 26, y + 2), QPoint(x + w - 27, y + h - 3));
        // This last character is a marker and is not shown. It is cut off, and the rest of the
        // shortcut is drawn as a small badge instead of plain text.
        if (shortcut.endsWith(QChar(0x21E5))) {
            shortcut.chop(1);
            QFont font = painter->font();
            // Nine tenths of the size, rounded down: 10 points become 9. qMax keeps the value
            // positive, since setPointSize does not accept 0 or less.
            font.setPointSize(qMax(1, int(font.pointSizeF() * 0.9)));
            const G badge(dis ? int(G::FillWhite) : act ? 0xF02 : 0xF21);
            const QPixmap pm = badge.statusPixmap(shortcut, font, 5, 0);
            const QSize ps = pm.deviceIndependentSize().toSize();
            // right() is the last pixel inside the rectangle, hence the + 1: a badge 30 wide in an
            // area ending at 173 starts at 144 and ends flush with it.
            painter->drawPixmap(keyArea.right() - ps.width() + 1, keyArea.top() + (keyArea.height() - ps.height()) / 2, pm);
        } else {
            painter->drawText(keyArea, Qt::AlignRight | Qt::AlignVCenter, shortcut);
        }
    }
    painter->drawText(textArea, Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine | Qt::AlignLeft, text);

    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        // An item 22 high gives a square of 9 from y + 7 to y + 15, centred on the middle line y +
        // 11, with 8 pixels left free at the right edge.
        const int dim = (h - 4) / 2;
        QStyleOption arrow(*item);
        arrow.rect = QRect(x + w - 8 - dim, y + h / 2 - (h - 4) / 4, dim, dim);
        arrow.state = dis ? State_None : State_Enabled;
        if (act) {
            arrow.palette.setColor(QPalette::ButtonText, dis ? disabledPen : QColor(Qt::black));
            arrow.palette.setColor(QPalette::WindowText, dis ? disabledPen : QColor(Qt::black));
        }
        proxy()->drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
    }
    painter->restore();
}

void OmbrelStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    switch (element) {
    case CE_MenuBarItem: {
        const QRect r = option->rect;
        painter->fillRect(r, option->palette.brush(QPalette::Button));
        const bool active = option->state & State_Selected;
        if (active && (option->state & State_Sunken)) {
            // Painting has a side effect here: the width of the open menu's title is kept in
            // menu_title_width, and the title painted last in this state sets it.
            menu_title_width = r.width();
            painter->fillRect(r, option->palette.color(QPalette::Midlight));
            // One pixel taller than the item, so the bottom edge falls just below it and the title
            // is not closed off inside its own rectangle.
            ombrelOutline(painter, QRect(r.x(), r.y(), r.width(), r.height() + 1), option->palette.color(QPalette::Dark));
        } else if (active && (option->state & State_HasFocus || option->state & State_MouseOver)) {
            painter->fillRect(r, hoverColor());
            ombrelOutline(painter, r, frameColor());
        }
        if (const auto *mi = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            QStyleOptionMenuItem copy(*mi);
            copy.state &= ~(State_Selected | State_Sunken);
            QCommonStyle::drawItemText(painter, r, Qt::AlignCenter | Qt::TextShowMnemonic, copy.palette,
                                       copy.state & State_Enabled, copy.text, QPalette::ButtonText);
        }
        return;
    }
    case CE_MenuItem:
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            if (widget && widget->inherits("QMenu")) {
                drawMenuItem(item, painter, widget);
                return;
            }
        }
        break;
    case CE_ToolButtonLabel:
        if (const auto *tb = qstyleoption_cast<const QStyleOptionToolButton *>(option)) {
            QStyleOptionToolButton copy(*tb);
            // The label changes to BrightText just when the button is both under the mouse and
            // pressed or on. The colours come from the widget's own palette when there is one, not
            // from the option's, and go into both text roles so that either gives the same result.
            const bool hot = (tb->state & State_MouseOver) && (tb->state & (State_Sunken | State_On));
            const QPalette &own = widget ? widget->palette() : tb->palette;
            const QColor text = own.color(QPalette::Active, hot ? QPalette::BrightText : QPalette::Text);
            copy.palette.setColor(QPalette::ButtonText, text);
            copy.palette.setColor(QPalette::WindowText, text);
            if ((tb->state & State_AutoRaise) && (tb->state & State_On) && !(tb->state & State_MouseOver)) {
                // An on auto-raise button shows its Active icon only under the mouse.
                copy.state &= ~State_On;
                // With the on bit gone the base style would pick the icon's Off image, so the On
                // image is rendered beforehand into an icon of its own. The larger side of the
                // icon size is used for both directions.
                const int size = qMax(copy.iconSize.width(), copy.iconSize.height());
                copy.icon = QIcon(tb->icon.pixmap(QSize(size, size), QIcon::Normal, QIcon::On));
            }
            QProxyStyle::drawControl(element, &copy, painter, widget);
            return;
        }
        break;
    case CE_Splitter:
        return;
    case CE_ScrollBarAddLine:
    case CE_ScrollBarSubLine: {
        // A plain box while pressed, else a raised Windows panel; then the arrow with the same
        // state.
        const QRect r = option->rect;
        const QPalette &pal = option->palette;
        if (option->state & State_Sunken) {
            painter->save();
            painter->setPen(pal.color(QPalette::Dark));
            painter->setBrush(pal.brush(QPalette::Button));
            painter->drawRect(r.adjusted(0, 0, -1, -1));
            painter->restore();
        } else {
            const QBrush fill = pal.brush(QPalette::Button);
            qDrawWinPanel(painter, r, pal, false, &fill);
        }
        const bool add = element == CE_ScrollBarAddLine;
        const PrimitiveElement arrow = option->state & State_Horizontal
                                           ? (add ? PE_IndicatorArrowRight : PE_IndicatorArrowLeft)
                                           : (add ? PE_IndicatorArrowDown : PE_IndicatorArrowUp);
        proxy()->drawPrimitive(arrow, option, painter, widget);
        return;
    }
    case CE_ScrollBarSlider: {
        const QRect r = option->rect;
        const QPalette &pal = option->palette;
        if (option->state & State_Enabled) {
            QStyleOption bevel(*option);
            // The state is fixed to enabled and raised, so pressing the thumb or moving the mouse
            // over it changes nothing in this drawing. The panel is then painted over the same
            // rectangle.
            bevel.state = State_Enabled | State_Raised;
            proxy()->drawPrimitive(PE_PanelButtonBevel, &bevel, painter, widget);
            const QBrush fill = pal.brush(QPalette::Button);
            qDrawWinPanel(painter, r, pal, false, &fill);
            return;
        }
        // Disabled: a checker of the Light colour over the window colour, no frame.
        painter->save();
        painter->setPen(Qt::NoPen);
        // A pattern brush leaves its gaps unpainted in the default transparent mode; the opaque
        // mode fills them with the background brush. A Light brush that has a texture is used as
        // it is. Without a pen drawRect fills exactly r, so nothing is taken off its size.
        painter->setBackgroundMode(Qt::OpaqueMode);
        painter->setBackground(pal.brush(QPalette::Window));
        const QBrush light = pal.brush(QPalette::Light);
        painter->setBrush(light.texture().isNull() ? QBrush(light.color(), Qt::Dense4Pattern) : light);
        painter->drawRect(r);
        painter->restore();
        return;
    }
    case CE_HeaderSection: {
        // A one-pixel shaded panel, sunken while pressed or on; an on section that is not
        // pressed is filled with a checker of the Light colour.
        const QPalette &pal = option->palette;
        const bool down = option->state & State_Sunken, on = option->state & State_On;
        const QBrush fill = on && !down ? QBrush(pal.color(QPalette::Light), Qt::Dense4Pattern) : pal.brush(QPalette::Button);
        qDrawShadePanel(painter, option->rect, pal, down || on, 1, &fill);
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

// Draws a small downward triangle from rows of 5, 3 and 1 pixels, lined up on the column one to
// the left of the centre of m. When down is set the whole triangle moves by the button shift.
void OmbrelStyle::drawMenuArrow(QPainter *painter, const QRect &m, bool enabled, bool down, const QPalette &colours) const
{
    painter->save();
    QPoint c = m.center();
    if (down)
        c += QPoint(pixelMetric(PM_ButtonShiftHorizontal), pixelMetric(PM_ButtonShiftVertical));
    painter->translate(c);
    painter->setPen(colours.color(enabled ? QPalette::ButtonText : QPalette::Mid));
    painter->drawLine(-3, -1, 1, -1);
    painter->drawLine(-2, 0, 0, 0);
    painter->drawPoint(-1, 1);
    painter->restore();
}

// Paints the field, the arrow part and the focus colours of a flat combo box, but no text. The
// widget is used without a test, so the caller must pass one; drawComplexControl checks that
// first.
void OmbrelStyle::drawFlatComboBox(const QStyleOptionComboBox *combo, QPainter *painter, const QWidget *widget) const
{
    const QPalette &pal = combo->palette;
    const QRect r = combo->rect;
    painter->fillRect(r.adjusted(1, 1, -1, -1), pal.brush(QPalette::Base));
    if (combo->subControls & SC_ComboBoxArrow) {
        // subControlRect lays out from left to right, and visualRect mirrors the result for
        // right-to-left text: in a box 120 wide an arrow at 104 to 119 moves to 0 to 15.
        QRect ar = visualRect(combo->direction, r, subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget));
        if (widget->objectName().startsWith(QLatin1Char('<'))) {
            QStyleOption bevel(*combo);
            bevel.rect = ar;
            bevel.state = State_Raised | (combo->state & State_Enabled);
            QProxyStyle::drawPrimitive(PE_PanelButtonBevel, &bevel, painter, widget);
            ar.setLeft(ar.left() + 1);
        } else {
            // The frame goes first, so the arrow box painted next lies over its edge on that side.
            ombrelOutline(painter, r, pal.color(QPalette::Mid));
            painter->save();
            painter->setPen(pal.color(QPalette::Dark));
            painter->setBrush(pal.brush(QPalette::Button));
            painter->drawRect(ar.adjusted(0, 0, -1, -1));
            painter->restore();
        }
        QStyleOption arrow(*combo);
        arrow.rect = ar.adjusted(2, 2, -2, -2);
        // The arrow looks pressed just when the box is sunken and the arrow is the active part; a
        // press elsewhere leaves it as it is.
        arrow.state = (combo->state & State_Enabled)
                      | ((combo->activeSubControls & SC_ComboBoxArrow) && (combo->state & State_Sunken) ? State_Sunken : State_None);
        proxy()->drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
    }
    if ((combo->subControls & SC_ComboBoxEditField) && widget->inherits("QComboBox")) {
        const QRect e = visualRect(combo->direction, r, subControlRect(CC_ComboBox, combo, SC_ComboBoxEditField, widget));
        const bool focus = combo->state & State_HasFocus;
        if (focus && !combo->editable)
            painter->fillRect(e, pal.brush(QPalette::Highlight));
        if (focus) {
            painter->save();
            painter->setPen(pal.color(QPalette::Button));
            painter->drawLine(e.left(), e.top() - 1, e.width(), e.top() - 1);
            painter->drawLine(e.left(), e.bottom() + 1, e.width(), e.bottom() + 1);
            painter->restore();
        }
        // Set outside save and restore, so the pen and background colour stay on the painter after
        // the return and apply to the text the caller paints next.
        painter->setPen(pal.color(focus ? QPalette::HighlightedText : QPalette::Text));
        painter->setBackground(pal.color(focus ? QPalette::Highlight : QPalette::Window));
    }
}

void OmbrelStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                     const QWidget *widget) const
{
    if (control == CC_ToolButton) {
        const auto *tb = qstyleoption_cast<const QStyleOptionToolButton *>(option);
        if (!tb)
            return QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (widget && widget->objectName() == QLatin1String("qt_close_button1")) {
            // setAutoRaise asks for a repaint, so it is called just while the property is still
            // off; otherwise each paint would bring on the next. The const_cast is needed because
            // painting gets the widget as const.
            if (auto *button = qobject_cast<QToolButton *>(const_cast<QWidget *>(widget)); button && !button->autoRaise())
                button->setAutoRaise(true);
            return QProxyStyle::drawComplexControl(control, option, painter, widget);
        }
        const QRect button = subControlRect(control, tb, SC_ToolButton, widget);
        const QRect menu = subControlRect(control, tb, SC_ToolButtonMenu, widget);
        // The button and its menu arrow start from the same state and then go separate ways: the
        // part named in activeSubControls becomes sunken, so pressing the arrow does not show the
        // button itself as pressed.
        State bflags = toolButtonState(tb->state), mflags = bflags;
        if (tb->activeSubControls & SC_ToolButton)
            bflags |= State_Sunken;
        if (tb->activeSubControls & SC_ToolButtonMenu)
            mflags |= State_Sunken;
        if (tb->subControls & SC_ToolButton) {
            QStyleOption bevel(*tb);
            bevel.rect = button;
            bevel.state = bflags;
            if (widget && widget->objectName() == QLatin1String("clipboard-ring-button"))
                bevel.state |= frameOnly();
            if (bflags & (State_Sunken | State_On | State_Raised))
                proxy()->drawPrimitive(PE_PanelButtonTool, &bevel, painter, widget);
            else
                paintParentBackground(painter, widget, button, tb->palette);
        }
        if (tb->subControls & SC_ToolButtonMenu) {
            QStyleOption drop(*tb);
            drop.rect = menu;
            drop.state = mflags;
            if (mflags & (State_Sunken | State_On | State_Raised))
                proxy()->drawPrimitive(PE_IndicatorButtonDropDown, &drop, painter, widget);
            drawMenuArrow(painter, menu, tb->state & State_Enabled, mflags & State_Sunken, tb->palette);
        }
        QStyleOptionToolButton label(*tb);
        // A button part squeezed out by the menu part (a low ribbon button) leaves the label the
        // whole button.
        label.rect = (button.isEmpty() ? tb->rect : button).adjusted(3, 3, -3, -3);
        proxy()->drawControl(CE_ToolButtonLabel, &label, painter, widget);
        return;
    }
    if (control == CC_ComboBox && widget && isFlatComboBox(widget)) {
        if (const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option)) {
            drawFlatComboBox(combo, painter, widget);
            return;
        }
    }
    // Title bars of floating tool windows: flat Dark instead of the colour ramp, the title in
    // HighlightedText; the buttons as the common style draws them. Sub-window title bars of a
    // multiple-document area keep the Windows drawing.
    if (control == CC_TitleBar && widget && !widget->inherits("QMdiSubWindow")) {
        if (const auto *bar = qstyleoption_cast<const QStyleOptionTitleBar *>(option)) {
            // The active bit is accepted from either of the two state fields, and the group then
            // picks both the background and the title colour.
            const QPalette::ColorGroup group = (bar->titleBarState & State_Active) || (bar->state & State_Active)
                                                   ? QPalette::Active
                                                   : QPalette::Inactive;
            if (bar->subControls & SC_TitleBarLabel) {
                // This fills the whole bar, not just the label area, so it has to come before the
                // buttons are drawn.
                painter->fillRect(bar->rect, bar->palette.color(group, QPalette::Dark));
                const QRect label = proxy()->subControlRect(CC_TitleBar, bar, SC_TitleBarLabel, widget);
                painter->save();
                painter->setPen(bar->palette.color(group, QPalette::HighlightedText));
                painter->drawText(label.adjusted(3, 0, 4, 0), Qt::AlignVCenter | Qt::TextSingleLine, bar->text);
                painter->restore();
            }
            QStyleOptionTitleBar buttons(*bar);
            // Taking the label out of the copy keeps the common style from painting its own title
            // bar over the flat one; what remains is the buttons.
            buttons.subControls &= ~SC_TitleBarLabel;
            QCommonStyle::drawComplexControl(control, &buttons, painter, widget);
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}
