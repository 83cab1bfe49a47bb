// The dock window over one bookmark store: its list in the grouped or flat presentation, the
// grouping chosen from the header, opening, rating, pinning, editing and removing records,
// and for the waypoint window the chain of editing positions.
#pragma once

#include "ui/docking/docking/OmbrelDockWindow.h"

#include "foundation/Bookmark.h"

#include <QList>
#include <QTimer>

#include <memory>

class EnvironmentPropertyValue;
class HistoryListView;
class HistoryManager;
class PropertyClass;
class QDropEvent;
class QTreeWidgetItem;
class RSSTip;

class HistoryWindow : public OmbrelDockWindow
{
    Q_OBJECT

public:
    HistoryWindow(HistoryManager *store, const QString &title, const QPixmap &icon, const char *windowName,
                  QWidget *parent, const char *name, Qt::WindowFlags flags = Qt::WindowFlags());
    ~HistoryWindow() override;

    // Take effect at the next groupView / flatView. The grouping choices hold one field at least.
    void setGroupedViewParameters(const QList<Bookmark::Field> &columns, const QList<Bookmark::Field> &groupingChoices,
                                  const BookmarkSorter &sorter);
    void setFlatViewParameters(const BookmarkSorter &sorter);
    void setEmptyMessage(const QString &text);
    QString dockSite(const QString &perspective) const override;

    HistoryListView *listView() const { return m_listView; }
    HistoryManager *store() const { return m_store; }
    // The single-shot refill timer that store changes restart.
    const QTimer &refreshTimer() const { return m_timer; }
    // "Windows/<caption>/Autoconfirm Delete": while false the removal questions answer yes.
    EnvironmentPropertyValue *deleteConfirmation() const { return m_deleteConfirmation.get(); }

    Bookmark selectedBookmark() const { return m_current; }
    void selectBookmark(const Bookmark &record);
    Bookmark bookmarkBelow() const;
    Bookmark bookmarkAbove() const;
    Bookmark snappointBelow() const;
    Bookmark snappointAbove() const;
    // Records the editing position in the waypoint chain.
    void replaceWaypoint(const Bookmark &position);

    // Sets the rating of the selected link row's record.
    void setRating(int rating);
    // The context menu for a row (null for empty space), without running it.
    QMenu *makeContextMenu(QTreeWidgetItem *row);

public slots:
    void flatView();
    void groupView();
    void historyChanged();
    void updateHistory();
    void openBookmark();
    void editBookmark();
    void removeBookmark();
    void removeAllBookmarks();
    void removeUnpinnedBookmarks();
    void linkClicked(QTreeWidgetItem *row);
    void headerClicked(int section);
    void itemClicked(QTreeWidgetItem *row, int column);
    void itemPressed(QTreeWidgetItem *row, const QPoint &globalPos, int column);
    void contextMenuRequested(const QPoint &pos);
    void dropped(QDropEvent *event);

protected:
    // Stops the timer, refills the list and selects the current record again.
    void refresh();
    bool askRemoval(const QString &heading, const QString &what);

    HistoryListView *m_listView = nullptr;
    HistoryManager *m_store;
    QTimer m_timer;
    QList<Bookmark::Field> m_columnFields;
    QList<Bookmark::Field> m_groupingChoices;
    BookmarkSorter m_groupedSorter;
    BookmarkSorter m_flatSorter;
    Bookmark m_current;
    std::unique_ptr<PropertyClass> m_deleteClass;
    std::unique_ptr<EnvironmentPropertyValue> m_deleteConfirmation;
    RSSTip *m_tip = nullptr;
};
