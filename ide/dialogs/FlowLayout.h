// A layout that places its items left to right at their preferred sizes and wraps to a new row
// when the next item would pass the right edge, like words in a paragraph; its height follows
// its width.
#pragma once

#include <QLayout>
#include <QList>

class FlowLayoutIterator;

class FlowLayout : public QLayout
{
public:
    // A top-level layout on the widget.
    FlowLayout(QWidget *parent, int margin, int spacing = -1, const char *name = nullptr);
    // A layout inside the parent layout.
    FlowLayout(QLayout *parent, int spacing = -1, const char *name = nullptr);
    // A layout to be inserted into another one later.
    explicit FlowLayout(int spacing = -1, const char *name = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    // The largest minimum width and the largest minimum height of the items; the margins take
    // no part. (0, 0) without items.
    QSize minimumSize() const override;
    QSize sizeHint() const override { return minimumSize(); }
    void setGeometry(const QRect &rect) override;
    bool hasHeightForWidth() const override { return true; }
    // Cached for the last width asked; adding or taking items and invalidate() (a spacing change
    // invalidates) drop the cache.
    int heightForWidth(int width) const override;
    void invalidate() override;

    // An iterator over the items (the layout keeps them).
    FlowLayoutIterator iterator();

    // Places the items in rect (test mode: only measures) and returns the height they need.
    int doLayout(const QRect &rect, bool testOnly) const;

private:
    QList<QLayoutItem *> m_items;
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};

// Walks and removes the items of a flow layout.
class FlowLayoutIterator
{
public:
    explicit FlowLayoutIterator(QList<QLayoutItem *> *items) : m_items(items) {}

    // The item at the position; null at or past the end.
    QLayoutItem *current() const;
    QLayoutItem *next();
    // Removes the item at the position and hands it to the caller (who then owns it); the
    // position then names the following item. Null past the end.
    QLayoutItem *takeCurrent();
    int count() const { return int(m_items->size()); }

private:
    int m_index = 0;
    QList<QLayoutItem *> *m_items;
};
