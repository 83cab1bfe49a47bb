/*
 * Paints a bar and a text from three values, progress, total and text, which the setters change
 * and the stack saves and restores as one unit. Setters skip unchanged values; `popState()` leaves
 * the repaint to the caller.
 */
#include "ide/dialogs/ProgressLabel.h"

#include "foundation/gui/TextUtilsGui.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include <QPainter>
#include <qdrawutil.h>

ProgressLabel::ProgressLabel(QWidget *parent, const char *name, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

void ProgressLabel::pushState()
{
    m_stack.prepend({m_progress, m_total, m_text});
}

bool ProgressLabel::popState()
{
    if (m_stack.isEmpty())
        return false;
    const State state = m_stack.takeFirst();
    m_progress = state.progress;
    m_total = state.total;
    m_text = state.text;
    return true;
}

// One pixel at either end is the frame. A bar of 150 at step 1 of 3 gives 148 / 3 = 49; at the
// full total the whole inside is returned. The 64-bit product keeps large step counts from
// overflowing.
int ProgressLabel::doneWidth(int bar, int progress, int total)
{
    const int inside = qMax(0, bar - 2);
    if (progress == total)
        return inside;
    return int(qint64(progress) * inside / qMax(1, total));
}

QSize ProgressLabel::sizeHint() const
{
    return QSize(300, fontMetrics().height() + 4);
}

void ProgressLabel::setTotalSteps(int totalSteps)
{
    if (totalSteps == m_total || totalSteps <= 0)
        return;
    m_total = totalSteps;
    // Keeps the progress within the new total, as `setProgress()` does for new values.
    if (m_progress > m_total)
        m_progress = m_total;
    update();
}

void ProgressLabel::setProgress(int progress)
{
    progress = qMin(progress, m_total);
    if (progress == m_progress)
        return;
    m_progress = progress;
    repaint();
}

void ProgressLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

void ProgressLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int w = width();
    const int h = height();
    const int b = barWidth(w);
    qDrawPlainRect(&p, 0, 0, b, h, palette().color(QPalette::Midlight), 1);
    // A negative progress draws no done part.
    const int done = qMax(0, doneWidth(b, m_progress, m_total));
    // Done part and rest together fill the inside of the frame, without gap or overlap.
    const int rest = qMax(0, b - 2 - done);
    if (done > 0)
        OmbrelLinearGradient(48).drawGradientDown(&p, QRect(1, 1, done, h - 2));
    if (rest > 0)
        OmbrelLinearGradient(50).drawGradientDown(&p, QRect(1 + done, 1, rest, h - 2));
    p.setPen(palette().color(QPalette::WindowText));
    const QString shown = qEllipsifyText(m_text, fontMetrics(), w - b - 5);
    p.drawText(QRect(b + 5, 0, qMax(0, w - b - 5), h), Qt::AlignLeft | Qt::AlignVCenter, shown);
}
