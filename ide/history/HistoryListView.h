// The list view over one bookmark store: the grouped presentation (one column per field, link
// rows under group headings) and the flat one (tall news rows with their content below);
// keyboard rating, dragging records out, pasting and dropping them in, stepping through rows.
#pragma once

#include "ui/docking/output/OutputWindow.h"
#include "ui/toolkit/listview/OmbrelListView.h"

#include "foundation/Bookmark.h"

#include <QList>

class HistoryManager;
class QMimeData;

class HistoryListView : public OmbrelListView, public LocateInterface
{
    Q_OBJECT

public:
    enum Presentation { Flat = 0, Grouped = 1, NoPresentation = 2 };

    HistoryListView(HistoryManager *store, QWidget *parent, const char *name = nullptr);
    ~HistoryListView() override;

    void groupedView(const BookmarkSorter &sorter, const QList<Bookmark::Field> &fields);
    void newsView(const BookmarkSorter &sorter);
    // Changes the order and grouping and fills again; nothing when the order is the current one.
    void setSorter(const BookmarkSorter &sorter);
    BookmarkSorter sorter() const { return m_sorter; }
    Presentation presentation() const { return m_presentation; }
    HistoryManager *store() const { return m_store; }

    void addFieldColumn(Bookmark::Field field);
    // NoField outside the columns.
    Bookmark::Field columnField(int column) const;
    const QList<Bookmark::Field> &columnFields() const { return m_columnFields; }

    void updateBookmarkView();
    void updateNewsView();
    // Lays the flat presentation's rows out for the viewport's width.
    void calculateCellDimensions();

    // Stores a dragged or copied record, or a text, in the store under the category "Inbox".
    void paste(const QMimeData *data);
    bool acceptMimeData(const QMimeData *data) const;
    // The drag data of the selected link or news row, else null (owned by the caller).
    QMimeData *dragObject() const;

    // The record of a link or news row, else null.
    static const Bookmark *recordOf(const QTreeWidgetItem *row);

    void locateNext() override;
    // Steps backwards as locateNext steps forwards, wrapping to the last row.
    void locatePrevious() override;

public slots:
    void populate();
    void paste();
    void openRSSItem(QTreeWidgetItem *row);

signals:
    // Return or Enter on a row; a mouse press with its global position and column; something
    // dropped on the view.
    void returnPressed(QTreeWidgetItem *row);
    void pressed(QTreeWidgetItem *row, const QPoint &globalPos, int column);
    void dropped(QDropEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void startDrag(Qt::DropActions actions) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void selectRow(QTreeWidgetItem *row);
    QTreeWidgetItem *lastRow() const;

    Presentation m_presentation = NoPresentation;
    QList<Bookmark::Field> m_columnFields;
    BookmarkSorter m_sorter;
    HistoryManager *m_store;
};
