/*
 * Paints a menu heading entirely by itself: QLabel supplies the text, the font and the size
 * computation, but its own painting is not called, so the margin set by the constructors counts
 * only towards the reported size.
 */
#include "ui/toolkit/guibuilder/MenuTitle.h"

#include <QPainter>

MenuTitle::MenuTitle(QWidget *parent)
    : QLabel(parent)
{
    setMargin(3);
}

MenuTitle::MenuTitle(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setMargin(3);
}

MenuTitle::~MenuTitle() = default;

QSize MenuTitle::sizeHint() const
{
    return minimumSizeHint();
}

QSize MenuTitle::minimumSizeHint() const
{
    QSize size = QLabel::minimumSizeHint();
    // An invalid size has width -1 and must stay invalid; adding 30 would turn it into a plausible
    // 29.
    if (size.width() >= 0)
        size.rwidth() += 30;
    return size;
}

void MenuTitle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.save();
    QRect r = rect();
    painter.fillRect(r, QColor(235, 242, 247));
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    painter.setFont(bold);
    painter.setPen(QColor(207, 216, 235));
    painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter.drawLine(r.left(), r.top(), r.right(), r.top());
    // The text inset of 10 comes out of the 30 extra pixels of minimumSizeHint; the rest gives
    // room to the bold text, which QLabel measured in the label's own font.
    r.setLeft(r.left() + 10);
    r.setTop(r.top() + 1);
    painter.setPen(palette().color(QPalette::Base));
    painter.drawLine(r.left(), r.top(), r.right(), r.top());
    painter.setPen(QColor(76, 96, 122));
    painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text());
    painter.restore();
}
