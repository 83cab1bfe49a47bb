/*
 * Adds palette customisation and strip-button painting to the base look. polish() and
 * polishPopupMenu() run the base class first and then let the customizer replace palettes.
 * drawComplexControl() takes over tool buttons that sit directly in a WidgetStrip or whose name
 * ends in "-no-background", and passes other controls on to the base class.
 */
#include "OmbrelMacStyle.h"

#include "OmbrelOffice2007Style.h"

#include <QMenu>
#include <QPainter>
#include <QStyleOption>
#include <QToolButton>

using G = OmbrelLinearGradient;

OmbrelMacStyle::OmbrelMacStyle() = default;
OmbrelMacStyle::~OmbrelMacStyle() = default;

G OmbrelMacStyle::greyGlass()
{
    // The stops at 0.49 and 0.5 lie so close together that the blend looks like a sharp line
    // halfway down, the edge of the glass reflection.
    return ombrelStops({{0.0f, {165, 165, 165}}, {0.49f, {158, 158, 158}}, {0.5f, {150, 150, 150}}, {1.0f, {150, 150, 150}}});
}

void OmbrelMacStyle::polish(QWidget *widget)
{
    OmbrelStyle::polish(widget);
    if (qobject_cast<QMenu *>(widget))
        return; // polishPopupMenu did the rest
    if (widget->inherits("QLabel") || widget->inherits("QSizeGrip"))
        widget->setAutoFillBackground(false); // the parent's gradient or pixmap runs on behind it
    if (auto *button = qobject_cast<QToolButton *>(widget); button && widget->objectName().endsWith(QLatin1String(":flat")))
        button->setAutoRaise(true);
    // A palette set explicitly on the widget is left alone; otherwise one for this widget goes
    // before one for its class.
    if (!widget->testAttribute(Qt::WA_SetPalette) && !m_customizer.loadWidgetPalette(widget))
        m_customizer.loadClassPalette(widget);
}

void OmbrelMacStyle::unpolish(QWidget *widget)
{
    OmbrelStyle::unpolish(widget);
}

void OmbrelMacStyle::polishPopupMenu(QMenu *menu)
{
    OmbrelStyle::polishPopupMenu(menu);
    if (!m_customizer.loadWidgetPalette(menu))
        m_customizer.loadClassPalette(menu);
}

void OmbrelMacStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                   const QWidget *widget) const
{
    if (element == PE_FrameDockWidget)
        return;
    OmbrelStyle::drawPrimitive(element, option, painter, widget);
}

void OmbrelMacStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                        const QWidget *widget) const
{
    const auto *tb = qstyleoption_cast<const QStyleOptionToolButton *>(option);
    if (control != CC_ToolButton || !tb || !widget)
        return OmbrelStyle::drawComplexControl(control, option, painter, widget);
    const bool noBackground = widget->objectName().endsWith(QLatin1String("-no-background"));
    const bool inStrip = widget->parentWidget() && widget->parentWidget()->inherits("WidgetStrip");
    if (!noBackground && !inStrip)
        return OmbrelStyle::drawComplexControl(control, option, painter, widget);
    painter->save();
    // The parent's background goes first, so a button in none of the states below looks
    // transparent.
    paintParentBackground(painter, widget, tb->rect, tb->palette);
    State s = toolButtonState(tb->state);
    if (tb->activeSubControls & SC_ToolButton)
        s |= State_Sunken;
    if (!noBackground) {
        const bool on = s & State_On;
        // A checked button gets the glass when hovered or not raised; raised buttons otherwise
        // stay bare, and the aqua glass is left for a press on an unchecked one. The grey glass
        // stops one row short of the bottom.
        if ((on && (s & State_MouseOver)) || (on && !(s & State_Raised)))
            greyGlass().drawGradientDown(painter, tb->rect.adjusted(0, 0, 0, -1));
        else if (s & State_Raised)
            ;
        else if (s & State_Sunken)
            G(G::FillAquaGlass).drawGradientDown(painter, tb->rect);
    }
    painter->restore();
    QStyleOptionToolButton label(*tb);
    // Matches the frame of 3 pixels per side that surrounds the contents of a tool button.
    label.rect = tb->rect.adjusted(3, 3, -3, -3);
    label.state = s;
    proxy()->drawControl(CE_ToolButtonLabel, &label, painter, widget);
}
