/*
 * Paints one row that shows memory regions twice: as bars in column 0 and as a table of used bytes
 * and percentages in any other column. Both come from the region list given at construction.
 * barSpans shares out the cell's width and paintCell places names, bars and sizes by its answer,
 * so spans and regions must keep the same order.
 */
#include "ide/targetviews/MemorySummaryListViewItem.h"

#include "foundation/TextUtils.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/styles/OmbrelOffice2007Style.h"
#include "ui/toolkit/widgets/OmbrelProgressBar.h"

#include <QApplication>
#include <QPainter>

MemorySummaryListViewItem::MemorySummaryListViewItem(QTreeWidget *view, QTreeWidgetItem *after,
                                                     QList<memorysummary::Region> regions)
    : OmbrelListViewItem(view, after), m_regions(std::move(regions))
{
    setup();
    // The bars are painted: what they show, as a text (a screen reader's, the window dump's).
    QStringList said;
    for (const memorysummary::Region &region : std::as_const(m_regions))
        said << QStringLiteral("%1 %2 of %3 bytes").arg(region.name).arg(region.used).arg(region.size);
    setData(0, Qt::AccessibleTextRole, said.join(QStringLiteral("; ")));
}

void MemorySummaryListViewItem::setup()
{
    OmbrelListViewItem::setup();
}

void MemorySummaryListViewItem::setupHeight()
{
    // Fits the three layers of column 0: with a font height of 16 the row is 69 high, the names
    // start at 3, the bars run from 22 to 47 and the sizes from 50 to 66. The offsets in paintCell
    // must change with it.
    setHeight(2 * QFontMetrics(QApplication::font()).height() + 37);
}

int MemorySummaryListViewItem::width(const QFontMetrics &metrics, const QTreeWidget *view, int column) const
{
    return column == 0 ? 252 : OmbrelListViewItem::width(metrics, view, column);
}

QList<std::pair<int, int>> MemorySummaryListViewItem::barSpans(const QList<memorysummary::Region> &regions, int width)
{
    QList<std::pair<int, int>> out;
    quint64 total = 0;
    for (const memorysummary::Region &r : regions)
        total += r.size;
    const qint64 n = regions.size();
    int x = 16;
    for (const memorysummary::Region &r : regions) {
        // The bars share what is left after 10 pixels for each region and 6 more, by size and
        // rounded down. At width 252, regions of 768 and 256 bytes share 226 pixels: 169 at x 16
        // and 56 at x 195. A total of 0 gives bars of no width instead of a division by zero.
        const int w = total ? int((qint64(width) - 10 * n - 6) * qint64(r.size) / qint64(total)) : 0;
        out.append({x, w});
        x += w + 10;
    }
    return out;
}

void MemorySummaryListViewItem::paintCell(QPainter *painter, const QPalette &palette, int column, int width, int)
{
    const int h = height();
    const QRect rect(0, 0, width, h);
    QTreeWidget *view = treeWidget();
    bool paintedSelected = false;
    // The selected background needs this style and the focus in the list; otherwise the current
    // row looks like the rest.
    if (view && qobject_cast<OmbrelOffice2007Style *>(view->style()) && view->currentItem() == this
        && view->hasFocus()) {
        paintSelected(painter, palette, rect);
        paintedSelected = true;
    } else {
        painter->fillRect(rect, palette.color(QPalette::Base));
    }
    const QFontMetrics fm = painter->fontMetrics();
    const int fh = fm.height();
    const bool separator = itemAbove() && !paintedSelected;

    if (column == 0) {
        const int unit = environment && environment->sizeDisplayUnit ? environment->sizeDisplayUnit->toInt() : 0;
        const QList<std::pair<int, int>> spans = barSpans(m_regions, width);
        quint64 total = 0;
        for (const memorysummary::Region &r : m_regions)
            total += r.size;
        int nameX = 16;
        for (qsizetype i = 0; i < m_regions.size(); ++i) {
            const memorysummary::Region &r = m_regions[i];
            painter->setPen(palette.color(QPalette::Text));
            painter->drawText(nameX, fm.ascent() + 3, r.name);
            painter->drawText(nameX, fm.ascent() + fh + 34, bSize(r.used, SizeUnitFormat(unit), true));
            const int nameEnd = nameX + fm.horizontalAdvance(r.name);
            const auto [barX, w] = spans[i];
            // The bar takes its total as an int: segments beyond 2 GB are drawn in coarser units.
            int shift = 0;
            // A size of 0x80000000 gives a shift of 1 and a total of 0x40000000. The ranges are
            // shifted alike, so their shares of the bar stay the same.
            while ((quint64(r.size) >> shift) > quint64(INT_MAX))
                ++shift;
            QList<OmbrelProgressBarRange> ranges;
            for (const memorysummary::Range &range : r.ranges)
                ranges.append({range.start >> shift, range.size >> shift, QColor(range.color)});
            OmbrelProgressBar::drawProgressBar(painter, barX, fh + 6, w, barHeight, int(quint64(r.size) >> shift), ranges);
            nameX = barX + w + 10;
            // A name longer than its bar pushes the next name along, but not the next bar. After a
            // bar at 16 of width 40 the next name would start at 66; if this name ends at 80, a
            // comma follows it and the next one starts at 90.
            if (nameEnd >= nameX) {
                painter->setPen(palette.color(QPalette::Text));
                painter->drawText(nameEnd, fm.ascent() + 3, QStringLiteral(","));
                nameX = nameEnd + 10;
            }
        }
        if (separator) {
            painter->setPen(palette.color(QPalette::Button));
            painter->drawLine(0, 0, width - 1, 0);
        }
        return;
    }

    if (separator) {
        painter->setPen(palette.color(QPalette::Button));
        painter->drawLine(0, 0, width - 1, 0);
    }
    painter->setPen(palette.color(QPalette::Text));
    QFont bold = view ? view->font() : painter->font();
    bold.setWeight(QFont::Bold);
    bold.setUnderline(true);
    // Saved so that the table below is drawn in the plain font again.
    painter->save();
    painter->setFont(bold);
    painter->drawText(QRect(QPoint(2, 3), QPoint(width - 3, fh + 2)), Qt::AlignCenter, QStringLiteral("Summary"));
    painter->restore();
    int y = fh + 6;
    const int half = width / 2;
    for (const memorysummary::Region &r : m_regions) {
        painter->drawText(QRect(QPoint(0, y), QPoint(half - 5, y + fh)), Qt::AlignRight | Qt::AlignVCenter,
                          qCommaizeUint(r.used));
        painter->drawText(QRect(QPoint(half + 2, y), QPoint(2 * half - 3, y + fh)), Qt::AlignLeft | Qt::AlignVCenter,
                          r.name);
        // Multiplied in 64 bits before the division and rounded down: 1023 of 1024 bytes is 99%,
        // and an overfull region goes beyond 100, as 1536 of 1024 is 150%. A region of size 0 gets
        // no percentage.
        if (r.size != 0)
            painter->drawText(QRect(QPoint(half + 2, y), QPoint(2 * half - 7, y + fh)),
                              Qt::AlignRight | Qt::AlignVCenter,
                              QStringLiteral("%1%").arg(quint64(r.used) * 100 / r.size));
        y += fh;
    }
}
