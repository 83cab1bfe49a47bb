#include "ui/toolkit/actions/Fluent.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

FluentPanel::FluentPanel(const QString &title, QWidget *ribbon)
    : QFrame(ribbon)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(1);
    m_row = new QHBoxLayout;
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    m_row->setAlignment(Qt::AlignLeft);
    column->addLayout(m_row, 1);
    m_caption = new QLabel(title, this);
    m_caption->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_caption);
}

void FluentPanel::addWidget(QWidget *widget)
{
    m_row->addWidget(widget);
}

QString FluentPanel::title() const
{
    return m_caption->text();
}
