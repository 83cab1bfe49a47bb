/*
 * Turns a value and a total into whole pixels inside a one-pixel outline and fills the parts with
 * shared gradients. The setters store the numbers and repaint; paintEvent() passes them to the
 * static one-part drawProgressBar(), which uses nothing of the widget and so works on any painter.
 * The range version lays coloured spans over a grey base instead. The pixel arithmetic sits in
 * filledWidth() and rangeSpan(), apart from the painting.
 */
#include "ui/toolkit/widgets/OmbrelProgressBar.h"

#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>

#include <cmath>

namespace {

const QColor outline(163, 163, 163);

// The gradients are built on first use and then shared by all bars. The comparison is exact, so an
// invalid QColor() and Qt::darkGreen both give grey.
const OmbrelLinearGradient &look(const QColor &color)
{
    static const OmbrelLinearGradient grey(OmbrelLinearGradient::FillGrayGlass);
    static const OmbrelLinearGradient green(OmbrelLinearGradient::FillGreenGlass);
    static const OmbrelLinearGradient red(OmbrelLinearGradient::FillRedGlass);
    if (color == QColor(Qt::red))
        return red;
    if (color == QColor(Qt::green))
        return green;
    return grey;
}

} // namespace

OmbrelProgressBar::OmbrelProgressBar(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QFrame(parent, flags)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    // Qt no longer clears the background before a paint, so paintEvent() must fill the whole
    // widget, including the four corner pixels that the outline leaves out.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFrameStyle(QFrame::NoFrame);
}

void OmbrelProgressBar::reset()
{
    m_progress = -1;
    repaint();
}

void OmbrelProgressBar::setTotalSteps(int total)
{
    m_total = m_progress > total ? -1 : total;
    repaint();
}

void OmbrelProgressBar::setProgress(int progress)
{
    m_progress = progress;
    // repaint() paints at once instead of waiting for the event loop, so the bar also moves while
    // a long operation keeps the loop from running.
    repaint();
}

void OmbrelProgressBar::setProgress(int progress, int total)
{
    if (total != m_total)
        setTotalSteps(total);
    setProgress(progress);
}

QSize OmbrelProgressBar::sizeHint() const
{
    ensurePolished();
    const QFontMetrics metrics(font());
    QStyleOptionProgressBar option;
    option.initFrom(this);
    const int chunk = style()->pixelMetric(QStyle::PM_ProgressBarChunkWidth, &option, this);
    const QSize size(7 * chunk + 4 * metrics.horizontalAdvance(QLatin1Char('0')), metrics.height() + 8);
    return style()->sizeFromContents(QStyle::CT_ProgressBar, &option, size, this);
}

void OmbrelProgressBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = contentsRect();
    p.fillRect(rect(), palette().window());
    drawProgressBar(&p, r.x(), r.y(), r.width(), r.height(), m_total, m_progress);
}

void OmbrelProgressBar::drawProgressBarFrame(QPainter *painter, int x, int y, int w, int h)
{
    painter->setPen(outline);
    painter->drawLine(x + 1, y, x + w - 2, y);
    painter->drawLine(x + 1, y + h - 1, x + w - 2, y + h - 1);
    painter->drawLine(x, y + 1, x, y + h - 2);
    painter->drawLine(x + w - 1, y + 1, x + w - 1, y + h - 2);
}

void OmbrelProgressBar::drawMeterRect(QPainter *painter, const QRect &rect, const QColor &color, int)
{
    if (rect.width() <= 0)
        return;
    look(color).drawGradientDown(painter, rect);
}

int OmbrelProgressBar::filledWidth(int innerWidth, int total, int progress)
{
    if (total <= 0 || progress <= 0)
        return 0;
    // Rounding up makes the smallest progress visible: 1 of 1000 on 100 pixels is 0.1 and gives 1
    // pixel.
    const int filled = int(std::ceil(double(progress) / total * innerWidth));
    return std::min(filled, innerWidth);
}

// The total must be above 0, which the range drawing checks before it calls this.
QPair<int, int> OmbrelProgressBar::rangeSpan(int innerWidth, int total, const OmbrelProgressBarRange &range)
{
    const int position = int(std::floor(double(range.start) / total * innerWidth));
    int width = int(std::ceil(double(range.length) / total * innerWidth));
    // Only one pixel is taken off here, the clip does the rest: start 3, length 2, total 4 on 10
    // pixels gives position 7 and width 5, cut to 4, which still ends at 11.
    if (position + width > innerWidth)
        width -= 1;
    return {position, width};
}

void OmbrelProgressBar::drawProgressBar(QPainter *painter, int x, int y, int w, int h, int total, int progress)
{
    drawProgressBarFrame(painter, x, y, w, h);
    const QRect inner(x + 1, y + 1, w - 2, h - 2);
    const int filled = filledWidth(inner.width(), total, progress);
    if (filled > 0) {
        // With a full bar this grey rest has width 0 and drawMeterRect() skips it.
        drawMeterRect(painter, QRect(inner.x() + filled, inner.y(), inner.width() - filled, inner.height()), QColor());
        drawMeterRect(painter, QRect(inner.x(), inner.y(), filled, inner.height()), QColor(Qt::green));
    } else {
        drawMeterRect(painter, inner, QColor());
    }
}

void OmbrelProgressBar::drawProgressBar(QPainter *painter, int x, int y, int w, int h, int total,
                                        const QList<OmbrelProgressBarRange> &ranges)
{
    drawProgressBarFrame(painter, x, y, w, h);
    const QRect inner(x + 1, y + 1, w - 2, h - 2);
    drawMeterRect(painter, inner, QColor());
    if (total <= 0)
        return;
    // The painter belongs to the caller, so its clip is put back afterwards; intersecting also
    // keeps a clip the caller had set. Ranges are drawn in list order, a later one over an earlier
    // one.
    painter->save();
    // A range that reaches past the total stays inside the bar.
    painter->setClipRect(inner, Qt::IntersectClip);
    for (const OmbrelProgressBarRange &range : ranges) {
        const auto [position, width] = rangeSpan(inner.width(), total, range);
        drawMeterRect(painter, QRect(inner.x() + position, inner.y(), width, inner.height()), range.color);
    }
    painter->restore();
}
