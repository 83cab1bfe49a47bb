/*
 * Draws a thin line over a base-coloured ground for both separator widgets through one shared
 * helper. Each widget passes its orientation and its own colour; the size hints give only the
 * thickness and leave the length at 0 for the layout to stretch.
 */
#include "ui/toolkit/widgets/Separators.h"

#include <QPainter>

namespace {

void paintSeparator(QWidget *w, Qt::Orientation orientation, const QColor &line)
{
    QPainter p(w);
    p.fillRect(w->rect(), w->palette().base());
    p.setPen(line);
    // At a thickness of 3, 3 / 2 = 1 puts the horizontal line in the middle row; the vertical line
    // is fixed at column 1, the middle of three.
    if (orientation == Qt::Horizontal)
        p.drawLine(0, w->height() / 2, w->width(), w->height() / 2);
    else
        p.drawLine(1, 1, 1, w->height() - 1);
}

} // namespace

OmbrelMenuSeparator::OmbrelMenuSeparator(QWidget *parent, Qt::Orientation orientation)
    : QWidget(parent)
    , m_orientation(orientation)
{
    // paintSeparator fills the whole rectangle, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (orientation == Qt::Horizontal)
        setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

QSize OmbrelMenuSeparator::sizeHint() const
{
    return m_orientation == Qt::Horizontal ? QSize(0, 3) : QSize(3, 0);
}

void OmbrelMenuSeparator::paintEvent(QPaintEvent *)
{
    paintSeparator(this, m_orientation, palette().color(QPalette::Mid));
}

WidgetSeparator::WidgetSeparator(QWidget *parent, Qt::Orientation orientation)
    : WidgetSeparator(3, parent, orientation)
{
}

WidgetSeparator::WidgetSeparator(int thickness, QWidget *parent, Qt::Orientation orientation)
    : QWidget(parent)
    , m_orientation(orientation)
    , m_thickness(thickness)
{
    if (orientation == Qt::Horizontal)
        setFixedHeight(thickness);
    else
        setFixedWidth(thickness);
}

QSize WidgetSeparator::sizeHint() const
{
    return m_orientation == Qt::Horizontal ? QSize(0, m_thickness) : QSize(m_thickness, 0);
}

void WidgetSeparator::paintEvent(QPaintEvent *)
{
    paintSeparator(this, m_orientation, QColor(204, 204, 204));
}
