#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

WidgetStrip::WidgetStrip(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : OmbrelFrame(parent, name, flags)
{
    setFrameStyle(QFrame::NoFrame);
    newStrip();
}

void WidgetStrip::newStrip()
{
    if (!m_rows) {
        m_rows = new QVBoxLayout(this);
        m_rows->setContentsMargins(0, 0, 0, 0);
        m_rows->setSpacing(0);
    }
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->setAlignment(Qt::AlignLeft);
    m_rows->addLayout(row, 0);
    m_row = row;
}

void WidgetStrip::addWidget(QWidget *widget, int stretch, int alignment)
{
    m_row->addWidget(widget, stretch, Qt::Alignment(alignment));
}

void WidgetStrip::addSpacing(int pixels)
{
    m_row->addSpacing(pixels);
}

void WidgetStrip::addStretch(int stretch)
{
    m_row->addStretch(stretch);
}

void WidgetStrip::setMargin(int margin)
{
    m_rows->setContentsMargins(margin, margin, margin, margin);
}
