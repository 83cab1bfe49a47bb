/*
 * Paints its own border instead of Qt's: paintEvent goes straight to drawFrame, which picks rule
 * or box from the frame style and takes its pen from outlineColor, while showSizeGrip and
 * resizeEvent share the grip's corner position.
 */
#include "ui/toolkit/widgets/OmbrelFrame.h"

#include <QPainter>
#include <QSizeGrip>

OmbrelFrame::OmbrelFrame(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QFrame(parent, flags)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
}

void OmbrelFrame::setFrameColor(const QColor &color)
{
    m_frameColor = color;
    update();
}

QColor OmbrelFrame::outlineColor() const
{
    return m_frameColor.isValid() ? m_frameColor : palette().color(QPalette::Mid);
}

void OmbrelFrame::showSizeGrip()
{
    if (m_sizeGrip)
        return;
    // No layout manages the grip, so it is sized and placed by hand here and moved again in
    // resizeEvent; a child added to an already visible parent also needs the explicit show.
    m_sizeGrip = new QSizeGrip(this);
    m_sizeGrip->resize(m_sizeGrip->sizeHint());
    m_sizeGrip->move(width() - m_sizeGrip->width(), height() - m_sizeGrip->height());
    m_sizeGrip->raise();
    m_sizeGrip->show();
}

void OmbrelFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
}

void OmbrelFrame::drawFrame(QPainter *painter)
{
    const int style = frameStyle();
    // Only the exact pair of HLine and Plain gives a rule; HLine with Sunken gets the box. A
    // 21-pixel-high frame puts the rule at y = 10.
    if (style == (QFrame::HLine | QFrame::Plain)) {
        const QPen saved = painter->pen();
        const QRect r = frameRect();
        const int y = r.height() / 2;
        painter->setPen(outlineColor());
        painter->drawLine(r.left(), y, r.right() + 1, y);
        painter->setPen(saved);
    } else if (style != QFrame::NoFrame) {
        // Always one pixel round the whole widget, whatever the line width and shadow.
        painter->setPen(outlineColor());
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(0, 0, width() - 1, height() - 1);
    }
}

void OmbrelFrame::resizeEvent(QResizeEvent *)
{
    if (m_sizeGrip)
        m_sizeGrip->move(width() - m_sizeGrip->width(), height() - m_sizeGrip->height());
}
