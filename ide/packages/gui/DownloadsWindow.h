// The "&Downloads" window: one row per visible download of the IDE's download queue, drawn with
// the file icon, the URL, a progress bar while the size is known, a stop button for downloads
// that may be stopped, and a status line (remaining minutes, or the file's size and the host at
// the end). Its context menu opens the directory of the selected download and clears the
// history. Rows are kept in step with the queue; the queue itself does the downloading.
#pragma once

#include "ui/docking/docking/OmbrelDockWindow.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"

class DownloadEntry;
class DownloadQueue;
class QFontMetrics;
class QMenu;

class DownloadsListViewItem : public OmbrelListViewItem
{
public:
    static constexpr int ItemType = OmbrelListViewItem::Type + 71;
    static constexpr int margin = 8;
    static constexpr int progressHeight = 16;

    DownloadsListViewItem(QTreeWidget *view, DownloadEntry *entry, unsigned flags);
    DownloadEntry *entry() const { return m_entry; }
    unsigned flags() const { return m_flags; }
    // Takes the entry's state: the status column, the tool tip (the address, and why a
    // download failed or that it was cancelled), the height (48, or 64 while the size is
    // known) and a repaint.
    void update();
    QString toolTipText() const;
    // The room for the address and the status beside the icon in a row of the width, and the
    // address as the row shows it there: whole, or with an ellipsis in its middle when it is
    // wider (the tool tip gives it whole).
    static int textRoom(int width);
    QString shownAddress(const QFontMetrics &metrics, int width) const;
    // Whether the stop button is shown, and where, in the row's own coordinates.
    bool stopShown() const;
    QRect stopRect(int width) const;

    void setupHeight() override;
    void paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment) override;

private:
    DownloadEntry *m_entry;
    unsigned m_flags;
};

class DownloadsListView : public OmbrelListView
{
    Q_OBJECT

public:
    DownloadsListView(DownloadQueue *queue, QWidget *parent);
    DownloadQueue *queue() const { return m_queue; }
    QPixmap urlIcon(const QUrl &url) const;
    // The row of an entry, or null.
    DownloadsListViewItem *itemOf(const DownloadEntry *entry) const;
    // The context menu as it is shown (for tests and the window dump).
    QMenu *makeContextMenu();

public slots:
    void clearHistory();
    void viewContainingDirectory();
    // Rows for the queue's entries in its order; hidden and waiting downloads have none.
    void sync();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    DownloadQueue *m_queue;
};

class DownloadsWindow : public OmbrelDockWindow
{
    Q_OBJECT

public:
    DownloadsWindow(DownloadQueue *queue, QWidget *parent);
    QString dockSite(const QString &perspective) const override;
    DownloadsListView *listView() const { return m_listView; }

private:
    DownloadsListView *m_listView;
};
