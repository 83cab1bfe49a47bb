// The memory summary row of the build log's task list: a bar per memory segment (the sections
// placed in it, green within its size and red beyond) in the first column, and a table of the
// used bytes and percentages in the others.
#pragma once

#include "ide/targetviews/core/MemorySummary.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"

class MemorySummaryListViewItem : public OmbrelListViewItem
{
public:
    MemorySummaryListViewItem(QTreeWidget *view, QTreeWidgetItem *after, QList<memorysummary::Region> regions);

    const QList<memorysummary::Region> &regions() const { return m_regions; }

    // Twice the application font's height and 37 pixels.
    void setup() override;
    void setupHeight() override;
    // 252 pixels for the bars.
    int width(const QFontMetrics &metrics, const QTreeWidget *view, int column) const override;
    void paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment) override;

    // The bars' geometry for a cell of that width: x and width of each region's bar.
    static QList<std::pair<int, int>> barSpans(const QList<memorysummary::Region> &regions, int width);
    static constexpr int barHeight = 25;

private:
    QList<memorysummary::Region> m_regions;
};
