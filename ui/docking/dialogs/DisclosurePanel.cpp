#include "ui/docking/dialogs/DisclosurePanel.h"

#include <QVBoxLayout>

DisclosureWidget::DisclosureWidget(const QString &title, QWidget *parent)
    : QToolButton(parent)
{
    setText(title);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setArrowType(Qt::RightArrow);
    connect(this, &QToolButton::clicked, this, [this] { setConcealed(!m_concealed); });
}

void DisclosureWidget::setConcealed(bool on)
{
    if (on == m_concealed)
        return;
    m_concealed = on;
    setArrowType(on ? Qt::RightArrow : Qt::DownArrow);
    if (on)
        emit concealed();
    else
        emit revealed();
}

DisclosurePanel::DisclosurePanel(const QString &title, QWidget *parent, const char *name, double fontScale)
    : QWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    m_title = new DisclosureWidget(title, this);
    QFont font = m_title->font();
    if (fontScale > 0 && font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * fontScale);
    m_title->setFont(font);
    m_body = new QWidget(this);
    m_body->hide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title, 0, Qt::AlignLeft);
    layout->addWidget(m_body, 1);
    connect(m_title, &DisclosureWidget::revealed, m_body, &QWidget::show);
    connect(m_title, &DisclosureWidget::concealed, m_body, &QWidget::hide);
}
