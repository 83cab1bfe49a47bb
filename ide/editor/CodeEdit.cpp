#include "ide/editor/CodeEdit.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPaintEvent>

CodeEdit::CodeEdit(QWidget *parent, const Path &path)
    : QWidget(parent), m_path(path)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void CodeEdit::setText(const QStringList &lines)
{
    m_lines = lines;
    updateGeometry();
    update();
}

void CodeEdit::clear()
{
    m_lines.clear();
    updateGeometry();
    update();
}

QSize CodeEdit::sizeHint() const
{
    return QSize(fontMetrics().averageCharWidth() * 60, fontMetrics().lineSpacing() * 20);
}

void CodeEdit::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::Text));
    const int h = fontMetrics().lineSpacing();
    const int first = std::max(0, event->rect().top() / h);
    const int last = std::min<int>(int(m_lines.size()) - 1, event->rect().bottom() / h);
    for (int i = first; i <= last; ++i)
        p.drawText(4, i * h + fontMetrics().ascent(), m_lines.at(i));
}
