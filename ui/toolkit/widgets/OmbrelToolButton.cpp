/*
 * Extends the tool button in two ways. Badge buttons draw their label on four gradients and use
 * the results as icon pixmaps for the normal and active, on and off states; changes only mark
 * these as outdated, and createPixmaps() builds them again in one go. The mouse handlers take
 * right presses on toggles and Shift or Control clicks away from Qt's handling and pass on the
 * rest.
 */
#include "ui/toolkit/widgets/OmbrelToolButton.h"

#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QContextMenuEvent>
#include <QIcon>
#include <QMouseEvent>

namespace {

bool shiftOrControl(const QMouseEvent *event)
{
    return event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
}

} // namespace

OmbrelToolButton::OmbrelToolButton(const OmbrelLinearGradient &normal, const OmbrelLinearGradient &active,
                                   const QString &text, QWidget *parent, const QFont &font)
    : QToolButton(parent)
{
    initBadge(normal, active, text, &font);
}

OmbrelToolButton::OmbrelToolButton(const OmbrelLinearGradient &normal, const OmbrelLinearGradient &active,
                                   const QString &text, QWidget *parent)
    : QToolButton(parent)
{
    initBadge(normal, active, text, nullptr);
}

OmbrelToolButton::OmbrelToolButton(Qt::ArrowType arrow, QWidget *parent, const char *name)
    : QToolButton(parent)
{
    setArrowType(arrow);
    if (name)
        setObjectName(QString::fromUtf8(name));
}

OmbrelToolButton::OmbrelToolButton(const QIcon &icon, const QString &textLabel, const QString &groupText,
                                   QObject *receiver, const char *slot, QToolBar *parent, const char *name)
    : QToolButton(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    setIcon(icon);
    QToolButton::setText(textLabel);
    setToolTip(textLabel);
    setStatusTip(groupText);
    // The connection is made by name, so the slot must be a string from the SLOT() macro; with no
    // receiver or no slot the button is left unconnected.
    if (receiver && slot)
        connect(this, SIGNAL(clicked()), receiver, slot);
    if (parent) {
        setIconSize(parent->iconSize());
        setAutoRaise(true);
        // The tool bar takes the button over as one of its items. Without a tool bar the icon size
        // and raise style stay at Qt's defaults.
        parent->addWidget(this);
    }
}

OmbrelToolButton::OmbrelToolButton(QWidget *parent, const char *name)
    : QToolButton(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
}

OmbrelToolButton::~OmbrelToolButton() = default;

void OmbrelToolButton::initBadge(const OmbrelLinearGradient &normal, const OmbrelLinearGradient &active,
                                 const QString &text, const QFont *font)
{
    setObjectName(QStringLiteral("tool-no-background"));
    m_pixmapsDirty = true;
    m_normalOff = normal;
    m_activeOff = active;
    m_normalOn = active;
    m_activeOn = active;
    // The font must be in place before createPixmaps(), which draws the label with font(). A null
    // pointer keeps the font the button already has.
    if (font)
        setFont(*font);
    QToolButton::setText(text);
    setToolTip(QString());
    createPixmaps();
    setAutoRaise(true);
}

void OmbrelToolButton::setOne(OmbrelLinearGradient &member, const OmbrelLinearGradient &g)
{
    // An equal gradient costs nothing: no mark, no repaint. setGradient() can therefore pass all
    // four each time and still build at most once.
    if (member == g)
        return;
    member = g;
    m_pixmapsDirty = true;
    update();
}

void OmbrelToolButton::setGradient(const OmbrelLinearGradient &normalOff, const OmbrelLinearGradient &normalOn,
                                   const OmbrelLinearGradient &activeOff, const OmbrelLinearGradient &activeOn,
                                   const QString &text, bool keepTip)
{
    setOne(m_normalOff, normalOff);
    setOne(m_normalOn, normalOn);
    setOne(m_activeOff, activeOff);
    setOne(m_activeOn, activeOn);
    if (text != QToolButton::text()) {
        QToolButton::setText(text);
        m_pixmapsDirty = true;
    }
    // The tip is touched only when there is one to clear, so an unchanged badge sends no tip
    // change event.
    if (!keepTip && !toolTip().isEmpty())
        setToolTip(QString());
    createPixmaps();
}

void OmbrelToolButton::setGradient(const OmbrelLinearGradient &normal, const OmbrelLinearGradient &active,
                                   const QString &text)
{
    setGradient(normal, active, active, active, text);
}

void OmbrelToolButton::setGradient(const OmbrelLinearGradient &normal, const OmbrelLinearGradient &active)
{
    setOne(m_normalOff, normal);
    setOne(m_normalOn, active);
    setOne(m_activeOff, active);
    setOne(m_activeOn, active);
    createPixmaps();
}

void OmbrelToolButton::setTextLabel(const QString &text, bool tipToo)
{
    // Read before setText(), or the comparison below would find the texts equal every time.
    const QString previous = QToolButton::text();
    QToolButton::setText(text);
    if (tipToo)
        setToolTip(text);
    // A non-zero low byte of the fill marks a badge. Its label is part of the pixmaps, so a new
    // text needs new ones; other buttons let Qt draw the text.
    if (text != previous && (m_activeOff.fill() & 0xFF) != 0) {
        m_pixmapsDirty = true;
        createPixmaps();
        update();
        setToolTip(QString());
    }
    updateGeometry();
}

void OmbrelToolButton::createPixmaps()
{
    if (!m_pixmapsDirty)
        return;
    QIcon icon;
    const QString label = text();
    const QPixmap normalOff = m_normalOff.statusPixmap(label, font(), 5, 0);
    icon.addPixmap(normalOff, QIcon::Normal, QIcon::Off);
    icon.addPixmap(m_normalOn.statusPixmap(label, font(), 5, 0), QIcon::Normal, QIcon::On);
    icon.addPixmap(m_activeOff.statusPixmap(label, font(), 5, 0), QIcon::Active, QIcon::Off);
    icon.addPixmap(m_activeOn.statusPixmap(label, font(), 5, 0), QIcon::Active, QIcon::On);
    setIcon(icon);
    // The icon area takes the size of the normal face, so that face is shown unscaled.
    setIconSize(normalOff.size());
    // The label is already drawn into the pixmaps; showing the button text as well would print it
    // twice.
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_pixmapsDirty = false;
    ++m_pixmapBuilds;
}

void OmbrelToolButton::openPopup()
{
    // The accelerators must go before showMenu(), which does not return until the menu is closed.
    // The cast gives null for a plain QMenu or no menu, and the step is skipped.
    if (auto *popup = qobject_cast<OmbrelPopupMenu *>(menu()))
        popup->removeAccelerators();
    showMenu();
}

void OmbrelToolButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton && isCheckable()) {
        event->accept();
        // A right press only switches on: a second one leaves the button checked. It emits
        // toggled() on a change but no clicked().
        setChecked(true);
        return;
    }
    if (event->button() == Qt::LeftButton && shiftOrControl(event)) {
        // The press is kept from QToolButton, so the button does not go down, no clicked() follows
        // and no menu opens. Only whether it hit the button is remembered for the release.
        m_shiftPressPending = hitButton(event->position().toPoint());
        event->accept();
        return;
    }
    m_shiftPressPending = false;
    // In these popup modes the base handler below can open the menu during the press itself, so
    // the accelerators have to be removed first.
    if (event->button() == Qt::LeftButton && menu() && popupMode() != QToolButton::DelayedPopup) {
        if (auto *popup = qobject_cast<OmbrelPopupMenu *>(menu()))
            popup->removeAccelerators();
    }
    QToolButton::mousePressEvent(event);
}

void OmbrelToolButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && shiftOrControl(event)) {
        // Press and release must both hit the button with Shift or Control held. If the key is let
        // go before the mouse button, the plain path below drops the pending press and no signal
        // is sent.
        if (m_shiftPressPending && hitButton(event->position().toPoint()))
            emit shiftClicked();
        m_shiftPressPending = false;
        event->accept();
        return;
    }
    m_shiftPressPending = false;
    QToolButton::mouseReleaseEvent(event);
}

void OmbrelToolButton::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_contextMenu) {
        event->accept();
        // popup() returns at once, so the menu must outlive this call. The pointer tested above
        // turns null by itself when the menu is destroyed.
        m_contextMenu->popup(event->globalPos());
        return;
    }
    QToolButton::contextMenuEvent(event);
}
