/*
 * Collects headings and labelled picture rows in a list and paints them, top to bottom in the
 * order added, onto one image of fixed width. The pictures are finished images when they are
 * added, so a widget has to be grabbed first and may be destroyed afterwards. Painting runs the
 * same layout code twice: the first pass has no painter and yields the height, the second draws on
 * an image of exactly that height.
 */
#include "Sheet.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {
constexpr int labelWidth = 170;
constexpr int gap = 8;
constexpr int captionHeight = 14;
constexpr int sheetWidth = 1400;
} // namespace

void Sheet::heading(const QString &text)
{
    m_rows.append({text, {}, {}, true});
}

void Sheet::row(const QString &label, const QList<QImage> &pictures, const QStringList &captions)
{
    m_rows.append({label, pictures, captions, false});
}

QImage Sheet::grab(QWidget *widget)
{
    widget->ensurePolished();
    // A size set by the caller is kept; only an empty one is replaced by the size hint.
    if (widget->size().isEmpty())
        widget->resize(widget->sizeHint());
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(widget->palette().window().color());
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
    return image;
}

QImage Sheet::render() const
{
    // Lay out once to find the height, then paint.
    auto layout = [&](QPainter *p) {
        int y = gap;
        for (const Row &r : m_rows) {
            if (r.heading) {
                if (p) {
                    QFont f = p->font();
                    f.setBold(true);
                    f.setPointSize(11);
                    p->setFont(f);
                    p->setPen(Qt::black);
                    p->drawText(gap, y + 16, r.label);
                    p->drawLine(gap, y + 21, sheetWidth - gap, y + 21);
                    p->setFont(QFont());
                }
                y += 28;
                continue;
            }
            int x = labelWidth;
            int rowHeight = 16;
            int lineTop = y;
            for (qsizetype i = 0; i < r.pictures.size(); ++i) {
                const QImage &img = r.pictures[i];
                // Wraps when the picture would cross the right margin at 1400 - 8 = 1392.
                // Captioned pictures 48 wide step by 60 + 8 = 68 from 170, so 18 fit on a line.
                // The test on x keeps a picture that is too wide by itself from leaving an empty
                // line first.
                if (x + img.width() > sheetWidth - gap && x > labelWidth) {
                    x = labelWidth;
                    lineTop += rowHeight + gap;
                    rowHeight = 16;
                }
                if (p) {
                    p->drawImage(x, lineTop, img);
                    if (i < r.captions.size()) {
                        p->setPen(Qt::darkGray);
                        p->drawText(QRect(x, lineTop + img.height() + 1, std::max(img.width(), 60), captionHeight),
                                    Qt::AlignLeft | Qt::AlignTop, r.captions[i]);
                    }
                }
                const int h = img.height() + (r.captions.isEmpty() ? 0 : captionHeight);
                rowHeight = std::max(rowHeight, h);
                x += std::max(img.width(), r.captions.isEmpty() ? 0 : 60) + gap;
            }
            if (p) {
                p->setPen(Qt::black);
                p->drawText(QRect(gap, y, labelWidth - 2 * gap, 32), Qt::AlignLeft | Qt::TextWordWrap, r.label);
            }
            y = lineTop + rowHeight + gap;
        }
        return y;
    };
    const int height = layout(nullptr);
    QImage sheet(sheetWidth, height, QImage::Format_RGB32);
    sheet.fill(QColor(250, 250, 250));
    QPainter p(&sheet);
    layout(&p);
    return sheet;
}
