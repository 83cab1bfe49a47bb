#include "ui/toolkit/widgets/CheckSlider.h"

#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

CheckSlider::CheckSlider(QWidget *parent, const char *name)
    : QToolButton(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    setAutoRaise(true);
}

CheckSlider::CheckSlider(const QString &label, QWidget *parent, const char *name)
    : CheckSlider(parent, name)
{
    setText(label);
}

void CheckSlider::setSwitch(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    ++m_repaints;
    repaint();
}

OmbrelLinearGradient CheckSlider::badgeGradient(bool on, bool hovered)
{
    const int number = on ? OmbrelLinearGradient::FillActiveBlue
                          : (hovered ? OmbrelLinearGradient::FillOrange : OmbrelLinearGradient::FillBadge);
    return OmbrelLinearGradient(number | int(OmbrelLinearGradient::BorderAll));
}

QFont CheckSlider::badgeFont() const
{
    QFont f = font();
    f.setPointSize(int(f.pointSize() * 0.9));
    return f;
}

QPixmap CheckSlider::badgePixmap() const
{
    return badgeGradient(m_on, underMouse()).statusPixmap(badgeText(m_on), badgeFont(), 5, 0);
}

QRect CheckSlider::badgeRect() const
{
    const QPixmap badge = badgePixmap();
    return QRect(width() - badge.width() - 15, (height() - badge.height()) / 2, badge.width(), badge.height());
}

QSize CheckSlider::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(2 * metrics.horizontalAdvance(QStringLiteral("OFF")) + metrics.horizontalAdvance(text()) + 30,
                 metrics.height() + 8);
}

void CheckSlider::paintEvent(QPaintEvent *)
{
    // The style's face without its label, then the label part drawn here.
    QStylePainter p(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    p.drawComplexControl(QStyle::CC_ToolButton, option);
    p.drawPixmap(badgeRect().topLeft(), badgePixmap());
    p.setPen(palette().color(QPalette::Text));
    p.drawText(QRect(QPoint(14, 0), QPoint(width() + 11, height() - 1)), Qt::AlignLeft | Qt::AlignVCenter, text());
}
