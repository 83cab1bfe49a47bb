/*
 * Paints in three layers, with QLabel's own text drawing between the background below and the flat
 * box above. setGradient stores the fill that drawBackground reads and recolours the palette
 * QLabel writes with; double clicks and menu requests end here as signals.
 */
#include "ui/toolkit/widgets/OmbrelLabel.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

OmbrelLabel::OmbrelLabel(const QString &text, QWidget *parent, const char *name, Qt::WindowFlags flags)
    : OmbrelLabel(parent, name, flags)
{
    setText(text);
}

OmbrelLabel::OmbrelLabel(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QLabel(parent, flags)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
}

void OmbrelLabel::setGradient(const OmbrelLinearGradient &gradient)
{
    m_gradient = gradient;
    QPalette pal = palette();
    pal.setColor(QPalette::Text, gradient.contrastColor());
    pal.setColor(QPalette::WindowText, gradient.contrastColor());
    setPalette(pal);
    update();
}

void OmbrelLabel::drawBackground(QPainter *painter)
{
    // A parent's background picture (a textured window brush) continues under the label.
    if (QWidget *parent = parentWidget()) {
        // The label's position is the tile offset, which keeps the pattern in step with the
        // parent: a label at (30, 10) starts at pixel (30, 10) of the picture.
        const QPixmap texture = parent->palette().brush(parent->backgroundRole()).texture();
        if (texture.width() != 0)
            painter->drawTiledPixmap(rect(), texture, pos());
    }
    if ((m_gradient.fill() & 0xFF) != 0)
        m_gradient.drawGradientAcross(painter, contentsRect());
}

void OmbrelLabel::drawFlatFrame(QPainter *painter)
{
    if (frameShape() != QFrame::Box || frameShadow() != QFrame::Plain)
        return;
    painter->setPen(palette().color(QPalette::Mid));
    painter->setBrush(Qt::NoBrush);
    const QRect r = frameRect();
    // Each ring lies one pixel further in; the extra -1 is there because drawRect's outline covers
    // one pixel more than the size it is given.
    for (int i = 0; i < lineWidth(); ++i)
        painter->drawRect(r.adjusted(i, i, -1 - i, -1 - i));
}

void OmbrelLabel::paintEvent(QPaintEvent *event)
{
    {
        // This painter must end before QLabel paints, since a widget takes one active painter at a
        // time.
        QPainter p(this);
        drawBackground(&p);
    }
    QLabel::paintEvent(event);
    QPainter p(this);
    drawFlatFrame(&p);
}

void OmbrelLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    emit doubleClicked();
}

void OmbrelLabel::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    emit contextMenuRequested(event->globalPos());
}
