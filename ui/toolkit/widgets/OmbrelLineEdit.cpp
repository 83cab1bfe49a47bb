/*
 * Lets QLineEdit paint and edit, then draws the description, status and flat box on top. The
 * setters change stored state and repaint at once; paintEvent decides from focus, text and free
 * width what appears. badgeRect gives the mouse handlers the badge's place, and m_overBadge
 * carries the hover state from them back to the painting. A focusing click runs through
 * focusInEvent, mousePressEvent and mouseReleaseEvent in that order, tied together by
 * m_ignoreClick.
 */
#include "ui/toolkit/widgets/OmbrelLineEdit.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

OmbrelLineEdit::OmbrelLineEdit(const QString &text, QWidget *parent, const char *name)
    : QLineEdit(text, parent)
{
    init(name);
}

OmbrelLineEdit::OmbrelLineEdit(QWidget *parent, const char *name)
    : QLineEdit(parent)
{
    init(name);
}

void OmbrelLineEdit::init(const char *name)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    setDragEnabled(false);
    // Without tracking, moves arrive only while a button is down, and the badge could not react to
    // hovering.
    setMouseTracking(true);
    // The name has to be set before this test, which reads it back; "search:flat" turns the flat
    // look on.
    if (objectName().endsWith(QLatin1String(":flat"))) {
        // The flat look: Qt's frame off, a one-pixel box in the mid colour drawn here.
        m_flat = true;
        setFrame(false);
        setTextMargins(1, 1, 1, 1);
    }
}

void OmbrelLineEdit::setDescription(const QString &description)
{
    if (description == m_description)
        return;
    m_description = description;
    repaint();
}

void OmbrelLineEdit::setStatus(const QString &status)
{
    if (status == m_status && !isSet(m_statusGradient))
        return;
    m_status = status;
    m_statusGradient = OmbrelLinearGradient();
    m_badgeGradient = OmbrelLinearGradient();
    repaint();
}

void OmbrelLineEdit::setStatus(const QString &status, const OmbrelLinearGradient &gradient)
{
    if (status == m_status && sameNumber(gradient, m_statusGradient))
        return;
    m_status = status;
    m_statusGradient = gradient;
    m_badgeGradient = OmbrelLinearGradient();
    repaint();
}

void OmbrelLineEdit::setStatus(const QString &status, const OmbrelLinearGradient &gradient,
                               const OmbrelLinearGradient &hover)
{
    // Gradients are compared by the low byte of their fill alone, the same byte that isSet tests
    // against zero.
    if (status == m_status && sameNumber(gradient, m_statusGradient) && sameNumber(hover, m_badgeGradient))
        return;
    m_status = status;
    m_statusGradient = gradient;
    m_badgeGradient = hover;
    repaint();
}

void OmbrelLineEdit::setShowDescriptionWithFocus(bool show)
{
    if (show == m_showDescriptionWithFocus)
        return;
    m_showDescriptionWithFocus = show;
    repaint();
}

void OmbrelLineEdit::setShowStatusWithFocus(bool show)
{
    if (show == m_showStatusWithFocus)
        return;
    m_showStatusWithFocus = show;
    repaint();
}

QPixmap OmbrelLineEdit::badgePixmap(const OmbrelLinearGradient &gradient) const
{
    return gradient.statusPixmap(m_status, font(), 5, 0);
}

bool OmbrelLineEdit::statusFits() const
{
    // The 20 pixels are spare room and the test is strict: a text of 100 and a status of 40,
    // trailing space included, need a width of at least 161.
    const QFontMetrics metrics(font());
    return metrics.horizontalAdvance(displayText()) + metrics.horizontalAdvance(m_status + QLatin1Char(' ')) + 20
           < width();
}

QRect OmbrelLineEdit::badgeRect() const
{
    // Focus may hide the status and a long text may push it out; the null rectangle then contains
    // no point, so the hover and click tests fail without a check of their own.
    if (m_status.isEmpty() || (hasFocus() && !m_showStatusWithFocus) || !statusFits())
        return QRect();
    const QRect cr = contentsRect();
    const QPixmap pixmap = badgePixmap(m_badgeGradient);
    // Same right-hand offset as in paintEvent: in contents from 0 to 199 a 50-pixel badge starts
    // at 199 - 50 - 3 = 146.
    return QRect((cr.right() - cr.left()) - pixmap.width() - 3, cr.top() + (cr.height() - pixmap.height()) / 2,
                 pixmap.width(), pixmap.height());
}

void OmbrelLineEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    QPainter p(this);
    const QRect cr = contentsRect();
    const QFontMetrics metrics(font());
    // The text that the status must leave room for; it becomes the description when that is drawn
    // instead.
    QString shown = displayText();
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    if ((m_showDescriptionWithFocus || !hasFocus()) && text().isEmpty() && !m_description.isEmpty()) {
        p.setPen(grey);
        shown = QLatin1Char(' ') + m_description;
        p.drawText(cr, Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
    if ((m_showStatusWithFocus || !hasFocus()) && !m_status.isEmpty()) {
        const int w1 = metrics.horizontalAdvance(shown);
        const int w2 = metrics.horizontalAdvance(m_status + QLatin1Char(' '));
        if (w1 + w2 + 20 < width()) {
            if (isSet(m_statusGradient)) {
                const QPixmap pixmap = badgePixmap(m_overBadge ? m_badgeGradient : m_statusGradient);
                p.drawPixmap((cr.right() - cr.left()) - pixmap.width() - 3, (height() - pixmap.height()) / 2, pixmap);
            } else {
                p.setPen(grey);
                p.drawText(cr, Qt::AlignRight | Qt::AlignVCenter, m_status + QLatin1Char(' '));
            }
        }
    }
    if (m_flat) {
        p.setPen(palette().color(QPalette::Mid));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void OmbrelLineEdit::mouseMoveEvent(QMouseEvent *event)
{
    QLineEdit::mouseMoveEvent(event);
    const bool over = isSet(m_badgeGradient) && badgeRect().contains(event->position().toPoint());
    setCursor(over ? Qt::ArrowCursor : Qt::IBeamCursor);
    // Redraws only when the hover state changes, and only the badge's area, since moves come in
    // quick succession.
    if (over != m_overBadge) {
        m_overBadge = over;
        update(badgeRect());
    }
}

void OmbrelLineEdit::leaveEvent(QEvent *event)
{
    if (m_overBadge) {
        m_overBadge = false;
        update(badgeRect());
    }
    QLineEdit::leaveEvent(event);
}

void OmbrelLineEdit::mousePressEvent(QMouseEvent *event)
{
    // The badge is tested first and its press does not reach QLineEdit, so cursor and selection
    // stay as they are.
    if (isSet(m_badgeGradient) && badgeRect().contains(event->position().toPoint())) {
        event->accept();
        emit badgeClicked();
        return;
    }
    // QLineEdit would place the cursor on this press and drop the selection that focusInEvent has
    // just made.
    if (m_ignoreClick) {
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void OmbrelLineEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_ignoreClick) {
        // The release ends the swallowed click, so the next press edits normally.
        m_ignoreClick = false;
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void OmbrelLineEdit::focusInEvent(QFocusEvent *event)
{
    if (event->reason() == Qt::MouseFocusReason)
        selectAll();
    QLineEdit::focusInEvent(event);
    // Qt selects or deselects by reason inside its own handling; a focusing click keeps all.
    if (event->reason() == Qt::MouseFocusReason)
        selectAll();
    m_ignoreClick = true;
}

void OmbrelLineEdit::focusOutEvent(QFocusEvent *event)
{
    repaint();
    QLineEdit::focusOutEvent(event);
}
