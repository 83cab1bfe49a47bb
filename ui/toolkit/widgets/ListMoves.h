// The keyboard moves of the IDE's single-column lists, whatever holds their rows: home and end,
// a page up or down (as many rows as the viewport shows, the top row moving with the current
// one), and a row up or down with optional wrap around.
//
// A list derives from its Qt view and from ListMoves<itself>, and supplies count(),
// currentRow(), setCurrentRow(int) (a plain move) and jumpTo(int) (a move to an end: home, end
// and the wrap, where a list may also select the row).
#pragma once

#include <QAbstractItemView>
#include <QPoint>

#include <algorithm>

template <class List>
class ListMoves
{
public:
    void home()
    {
        if (list().count() > 0)
            list().jumpTo(0);
    }

    void end()
    {
        if (list().count() > 0)
            list().jumpTo(list().count() - 1);
    }

    void pageUp()
    {
        const int visible = numItemsVisible();
        const int current = std::max(0, list().currentRow() - visible);
        const int top = std::max(0, topItem() - visible);
        list().setCurrentRow(current);
        setTopItem(top);
    }

    void pageDown()
    {
        if (list().count() == 0)
            return;
        const int visible = numItemsVisible();
        const int current = std::min(list().count() - 1, list().currentRow() + visible);
        const int top = std::min(list().count() - 1, topItem() + visible);
        list().setCurrentRow(current);
        setTopItem(top);
    }

    void cursorUp(bool wrap)
    {
        const int count = list().count();
        if (count == 0)
            return;
        const int current = list().currentRow();
        if (current != 0)
            list().setCurrentRow(current < 0 ? 0 : current - 1);
        else if (wrap)
            list().jumpTo(count - 1);
    }

    void cursorDown(bool wrap)
    {
        const int count = list().count();
        if (count == 0)
            return;
        if (list().currentRow() != count - 1)
            list().setCurrentRow(list().currentRow() + 1);
        else if (wrap)
            list().jumpTo(0);
    }

    bool atHome() const { return list().currentRow() <= 0; }
    bool atEnd() const { return list().currentRow() == list().count() - 1; }

    // The first row shown at the top, and making a row the top one.
    int topItem() const
    {
        const QModelIndex top = view().indexAt(QPoint(1, 1));
        return top.isValid() ? top.row() : 0;
    }

    void setTopItem(int row)
    {
        const QModelIndex index = view().model() ? view().model()->index(row, 0) : QModelIndex();
        if (index.isValid())
            view().scrollTo(index, QAbstractItemView::PositionAtTop);
    }

    // Rows that fit in the viewport (at least 1); all rows are taken to be as high as the first.
    int numItemsVisible() const
    {
        if (list().count() == 0)
            return 1;
        const int rowHeight = std::max(1, view().sizeHintForRow(0));
        return std::max(1, view().viewport()->height() / rowHeight);
    }

private:
    List &list() { return static_cast<List &>(*this); }
    const List &list() const { return static_cast<const List &>(*this); }
    QAbstractItemView &view() { return list(); }
    const QAbstractItemView &view() const { return list(); }
};
