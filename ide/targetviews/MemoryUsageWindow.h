// The memory usage window: one gauge per memory segment of the active project's executable and,
// under it, one per program section placed in the segment.
#pragma once

#include "ide/targetviews/core/MemoryUsageModel.h"
#include "ui/docking/docking/OmbrelDockWindow.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"

#include <functional>

class ObjectFileInterface;

// A gauge row: name and address on the first line, the gauge, and the usage text below it.
class MeterListViewItem : public OmbrelListViewItem
{
public:
    MeterListViewItem(QTreeWidget *view, QTreeWidgetItem *after, const MeterItem &meter);
    MeterListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, const MeterItem &meter);

    const MeterItem &meter() const { return m_meter; }
    bool isSegment() const { return m_segment; }

    void setup() override;
    int width(const QFontMetrics &metrics, const QTreeWidget *view, int column) const override;
    void paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment) override;
    void paintFocus(QPainter *, const QPalette &, const QRect &) override {}

private:
    MeterItem m_meter;
    bool m_segment;
};

class MemoryUsageListView : public OmbrelListView
{
    Q_OBJECT
public:
    explicit MemoryUsageListView(QWidget *parent);

protected Q_SLOTS:
    // A press of the left button on a row opens or closes it.
    void mouseButtonPressed(int button, QTreeWidgetItem *item, const QPoint &pos, int c);
    // The menu that shows or hides a segment's sections, at pos (global).
    void contextMenuRequested(QTreeWidgetItem *item, const QPoint &pos, int col);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};

class MemoryUsageWindow : public OmbrelDockWindow
{
    Q_OBJECT
public:
    MemoryUsageWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                      const QString &objectName, Qt::WindowFlags flags = {});

    QString dockSite(const QString &perspective) const override;
    void validate();
    MemoryUsageListView *listView() const { return m_listView; }

    // The current executable's object-file interface (the main window's, loading it when
    // needed); null without one. Tests and the main window install it.
    using ExecutableProvider = std::function<ObjectFileInterface *()>;
    static void setExecutableProvider(ExecutableProvider provider);
    static bool hasExecutableProvider();

public Q_SLOTS:
    void update();
    void show();
    void invalidate();

protected:
    // However it is shown (a window group's tab, the perspective), an out-of-date list is read
    // again; show() alone is not virtual.
    void showEvent(QShowEvent *event) override;

private:
    MemoryUsageListView *m_listView;
    bool m_valid = false;
};
