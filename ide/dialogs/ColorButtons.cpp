/*
 * Provides buttons for picking a colour: a single swatch, a grid of standard swatches, and two
 * buttons that open the grid in a popup. A click on a swatch passes its colour by colorChanged to
 * the grid, which marks the matching swatch and passes it on to the owning button's setColor().
 * The owner in turn calls the grid's setColor(), so the signal comes back to it; the comparison
 * with m_color at the top of setColor() ends that loop. An invalid colour is a legal value and is
 * drawn hatched. One replaceable chooser function, shared by all the buttons, stands in for the
 * colour dialog.
 */
#include "ide/dialogs/ColorButtons.h"

#include "ide/dialogs/core/NamedColor.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolBar>
#include <QWidgetAction>

namespace {

// The function-local static is created on first use, and returning a reference lets
// setColorChooser() replace it.
ColorChooser &chooser()
{
    static ColorChooser c;
    return c;
}

QColor chooseWithDialog(const QColor &current, QWidget *parent)
{
    // An installed chooser takes precedence over Qt's dialog. Either way an invalid result means
    // that nothing was picked, which the callers test for.
    if (chooser())
        return chooser()(current, parent);
    return QColorDialog::getColor(current, parent);
}

// A valid colour solid; an invalid one white with black diagonal hatching (the pen then black).
void fillSwatch(QPainter &p, const QRect &r, const QColor &color)
{
    if (color.isValid()) {
        p.fillRect(r, color);
    } else {
        p.fillRect(r, Qt::white);
        // The pattern paints only its lines, so the white fill has to come first.
        p.fillRect(r, QBrush(Qt::black, Qt::BDiagPattern));
        p.setPen(Qt::black);
    }
}

void closeMenuParent(QWidget *w)
{
    // Only a direct parent counts. A swatch inside a grid has the grid as parent, so its own call
    // does nothing and the grid's call closes the popup; the automatic swatch sits in the menu
    // itself. The visibility test keeps colours set by code from closing anything.
    if (w->isVisible())
        if (auto *menu = qobject_cast<QMenu *>(w->parentWidget()))
            menu->close();
}

bool sameColor(const QColor &a, const QColor &b)
{
    // Two invalid colours are equal, and an invalid one never equals a valid one. rgb() leaves out
    // transparency, so opaque red and half-transparent red count as the same.
    return a.isValid() == b.isValid() && (!a.isValid() || a.rgb() == b.rgb());
}

QWidgetAction *widgetItem(QMenu *menu, QWidget *widget)
{
    // The action takes ownership of the widget, which is why the constructors below create these
    // widgets without a parent.
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(widget);
    menu->addAction(action);
    return action;
}

} // namespace

void setColorChooser(ColorChooser c)
{
    // Applies to all colour buttons at once; an empty chooser brings Qt's own dialog back.
    chooser() = std::move(c);
}

// ---- StaticColorToolButton -----------------------------------------------------------------

StaticColorToolButton::StaticColorToolButton(QWidget *parent, const QColor &color)
    : QToolButton(parent), m_color(color)
{
    setAutoRaise(true);
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QToolButton::clicked, this, &StaticColorToolButton::selected);
}

void StaticColorToolButton::selected()
{
    emit colorChanged(m_color);
    closeMenuParent(this);
}

void StaticColorToolButton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // With text and icon removed the style draws only the button's frame and state, and the swatch
    // goes inside it.
    option.text.clear();
    option.icon = QIcon();
    p.drawComplexControl(QStyle::CC_ToolButton, option);
    const QPen pen = p.pen();
    const QRect swatch(3, 3, width() - 6, height() - 6);
    fillSwatch(p, swatch, m_color);
    p.setPen(palette().color(QPalette::Dark));
    p.setBrush(Qt::NoBrush);
    // With a one-pixel pen drawRect() covers one pixel more than the rectangle's size, so it is
    // reduced to keep the outline on the swatch's edge. A 20 by 20 button has a swatch of 14 by 14
    // at (3, 3).
    p.drawRect(swatch.adjusted(0, 0, -1, -1));
    p.setPen(pen);
}

// ---- ColorGrid -----------------------------------------------------------------------------

ColorGrid::ColorGrid(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QGridLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    int i = 0;
    for (const QColor *c : NamedColor::standardColors()) {
        auto *button = new StaticColorToolButton(this, *c);
        button->setToolTip(NamedColor::colorName(*c));
        // swatch() finds a button by this name, so both have to build it alike.
        button->setObjectName(QStringLiteral("swatch-%1").arg(i));
        connect(button, &StaticColorToolButton::colorChanged, this, &ColorGrid::setColor);
        // Filled row by row: the button whose index equals columns starts the second row.
        layout->addWidget(button, i / columns, i % columns);
        ++i;
    }
}

StaticColorToolButton *ColorGrid::swatch(int index) const
{
    // An index without a button gives null.
    return findChild<StaticColorToolButton *>(QStringLiteral("swatch-%1").arg(index), Qt::FindDirectChildrenOnly);
}

void ColorGrid::setFrameMargin(int margin)
{
    layout()->setContentsMargins(margin, margin, margin, margin);
}

void ColorGrid::setColor(const QColor &color)
{
    closeMenuParent(this);
    const auto swatches = findChildren<StaticColorToolButton *>(QString(), Qt::FindDirectChildrenOnly);
    // Sets every swatch anew, which also undoes the toggle a click made on a checkable button. A
    // colour outside the standard set leaves them all unchecked.
    for (StaticColorToolButton *button : swatches)
        button->setChecked(sameColor(button->color(), color));
    // Emitted even when the colour is the same as before; the owning buttons filter repeats
    // themselves.
    emit colorChanged(color);
}

// ---- ColorPushButton -----------------------------------------------------------------------

ColorPushButton::ColorPushButton(const QColor &color, QWidget *parent)
    : QPushButton(parent), m_color(color)
{
    setFocusPolicy(Qt::NoFocus);
    setText(tr("Color"));
    setFixedWidth(40);
    m_grid = new ColorGrid(nullptr);
    m_popup = new OmbrelPopupMenu(this);
    widgetItem(m_popup, m_grid);
    m_automatic = new StaticColorToolButton(nullptr, QColor());
    m_automatic->setToolTip(QStringLiteral("Automatic"));
    m_automatic->setObjectName(QStringLiteral("automatic"));
    connect(m_automatic, &StaticColorToolButton::colorChanged, this, &ColorPushButton::setColor);
    widgetItem(m_popup, m_automatic);
    setMenu(m_popup);
    connect(m_grid, &ColorGrid::colorChanged, this, &ColorPushButton::setColor);
}

void ColorPushButton::setColor(const QColor &color)
{
    if (sameColor(color, m_color))
        return;
    // Stored before the grid is told: the grid emits colorChanged straight back into this method,
    // and the test above can end that inner call only if m_color is already new.
    m_color = color;
    m_grid->setColor(color);
    m_automatic->setChecked(!color.isValid());
    update();
    emit colorChanged(color);
}

void ColorPushButton::chooseColor()
{
    const QColor chosen = chooseWithDialog(m_color, this);
    // Cancelling gives an invalid colour and keeps the current one, so "Automatic" can be chosen
    // only in the popup.
    if (chosen.isValid())
        setColor(chosen);
}

void ColorPushButton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The bevel only: no text, and the drop-down arrow is drawn below.
    option.features &= ~QStyleOptionButton::HasMenu;
    p.drawControl(QStyle::CE_PushButtonBevel, option);
    const QPen pen = p.pen();
    const QRect swatch = swatchRect(size());
    fillSwatch(p, swatch, m_color);
    p.setPen(palette().color(QPalette::Text));
    p.setBrush(Qt::NoBrush);
    p.drawRect(swatch.adjusted(0, 0, -1, -1));
    // The positions right of the swatch count from its width: a dark and a light line side by side
    // at 7 and 8 form a groove, and the arrow takes 7 by 7 pixels from 11 to 17.
    const int sw = swatch.width();
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(sw + 7, swatch.top(), sw + 7, swatch.bottom());
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(sw + 8, swatch.top(), sw + 8, swatch.bottom());
    const int middle = swatch.top() + swatch.height() / 2;
    QStyleOption arrow;
    arrow.initFrom(this);
    // Draws the arrow as enabled even when the button is disabled.
    arrow.state |= QStyle::State_Enabled;
    arrow.rect = QRect(QPoint(sw + 11, middle - 2), QPoint(sw + 17, middle + 4));
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
    p.setPen(pen);
}

// ---- ColorToolButton -----------------------------------------------------------------------

ColorToolButton::ColorToolButton(const QColor &color, QWidget *parent) : QToolButton(parent)
{
    setText(tr("Color"));
    setToolTip(text());
    // A click on the colour part opens the dialog; the grid is reached through the drop-down part,
    // which mousePressEvent() handles.
    connect(this, &QToolButton::clicked, this, &ColorToolButton::chooseColor);
    auto *popup = new OmbrelPopupMenu(this);
    m_grid = new ColorGrid(nullptr);
    m_grid->setFrameMargin(5);
    connect(m_grid, &ColorGrid::colorChanged, this, &ColorToolButton::setColor);
    widgetItem(popup, m_grid);
    popup->addSeparator();
    auto *more = new QToolButton(nullptr);
    more->setAutoRaise(true);
    more->setText(QStringLiteral("More Colors..."));
    more->setObjectName(QStringLiteral("more-colors"));
    connect(more, &QToolButton::clicked, this, [this, popup] {
        // An open popup holds mouse and keyboard input, so it is closed before the dialog starts.
        popup->close();
        chooseColor();
    });
    widgetItem(popup, more);
    m_popup = popup;
    // Runs last because setColor() uses m_grid; going through it also marks the starting colour in
    // the grid.
    setColor(color);
}

QRect ColorToolButton::buttonRect() const
{
    if (!m_popup)
        return rect();
    // This and dropdownRect() split the width without gap or overlap. Without a popup the whole
    // widget is the button part and the drop-down is empty.
    return QRect(0, 0, width() - dropdownWidth, height());
}

QRect ColorToolButton::dropdownRect() const
{
    if (!m_popup)
        return QRect();
    return QRect(width() - dropdownWidth, 0, dropdownWidth, height());
}

QSize ColorToolButton::sizeHint() const
{
    // Icons of 32 pixels or more give 47 by 36 with a popup, smaller ones 31 by 20.
    const int side = iconSize().height() >= 32 ? 36 : 20;
    return QSize(side + (m_popup ? 11 : 0), side);
}

QPoint ColorToolButton::popupPosition(const QRect &button, const QSize &popup, const QRect &desktop,
                                      bool verticalToolBar)
{
    if (verticalToolBar) {
        const QPoint right(button.right() + 1, button.top());
        if (right.x() + popup.width() <= desktop.width())
            return right;
        return QPoint(button.left() - popup.width(), button.top());
    }
    // Prefers the place below and goes above when the popup would cross the desktop's height. For
    // a 31 by 20 button at (100, 50), a 150 by 120 popup and a height of 600 the result is (100,
    // 70); with the button at y 560 the lower edge would be 700, so it is (100, 440). The added 1
    // is needed because QRect's bottom() is the last row inside.
    const QPoint below(button.left(), button.bottom() + 1);
    if (below.y() + popup.height() <= desktop.height())
        return below;
    return QPoint(button.left(), button.top() - popup.height());
}

void ColorToolButton::setColor(const QColor &color)
{
    if (sameColor(color, m_color))
        return;
    m_color = color;
    m_grid->setColor(color);
    if (!text().isEmpty()) {
        // The colour's name is added to the tool tip only while the button sits somewhere inside a
        // main window; elsewhere the tip stays as it is.
        for (QWidget *w = this; w; w = w->parentWidget()) {
            if (qobject_cast<QMainWindow *>(w)) {
                setToolTip(QStringLiteral("%1 (%2)").arg(text(), NamedColor::colorName(color)));
                break;
            }
        }
    }
    update();
    emit colorChanged(color);
}

void ColorToolButton::chooseColor()
{
    const QColor chosen = chooseWithDialog(m_color, this);
    if (chosen.isValid())
        setColor(chosen);
}

void ColorToolButton::mousePressEvent(QMouseEvent *event)
{
    // Only presses on the colour part reach QToolButton, so a press on the drop-down does not also
    // produce a click that opens the dialog.
    if (buttonRect().contains(event->position().toPoint())) {
        QToolButton::mousePressEvent(event);
        return;
    }
    m_popupRunning = true;
    if (!m_popup)
        return;
    const bool repeat = autoRepeat();
    // exec() returns only after the popup has closed, so auto-repeat is suspended for that time
    // and restored afterwards.
    setAutoRepeat(false);
    const auto *bar = qobject_cast<QToolBar *>(parentWidget());
    const QRect global(mapToGlobal(QPoint(0, 0)), size());
    const QRect desktop = screen() ? screen()->geometry() : QRect(0, 0, 1 << 16, 1 << 16);
    m_popup->exec(popupPosition(global, m_popup->sizeHint(), desktop, bar && bar->orientation() == Qt::Vertical));
    m_popupRunning = false;
    if (repeat)
        setAutoRepeat(true);
    // paintEvent() draws the button sunken while m_popupRunning is set, so it has to be repainted
    // once the flag is cleared.
    update();
}

void ColorToolButton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    if (m_popupRunning)
        option.state |= QStyle::State_Sunken;
    p.drawComplexControl(QStyle::CC_ToolButton, option);
    // The colour as a bar across the foot of the button part, the drop-down as an arrow.
    const QRect button = buttonRect();
    const QRect swatch(button.left() + 3, button.top() + 3, button.width() - 6, button.height() - 6);
    fillSwatch(p, swatch, m_color);
    p.setPen(palette().color(QPalette::Dark));
    p.setBrush(Qt::NoBrush);
    p.drawRect(swatch.adjusted(0, 0, -1, -1));
    if (m_popup) {
        const QRect drop = dropdownRect();
        QStyleOption arrow;
        arrow.initFrom(this);
        // The arrow is 7 pixels high, centred on the drop-down part, with one pixel free on either
        // side.
        arrow.rect = QRect(drop.left() + 1, drop.center().y() - 3, drop.width() - 2, 7);
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &p, this);
    }
}
