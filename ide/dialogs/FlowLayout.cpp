/*
 * Keeps the items in one list and works out their places in a single pass, doLayout(), which has
 * two uses: setGeometry() moves the items, heightForWidth() only measures. The measured height is
 * remembered for one width, and setting m_cachedWidth to -1 makes the next query measure again.
 * The iterator works on the layout's own list, so it must not outlive the layout.
 */
#include "ide/dialogs/FlowLayout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget *parent, int margin, int spacing, const char *name) : QLayout(parent)
{
    setContentsMargins(margin, margin, margin, margin);
    setSpacing(spacing);
    if (name)
        setObjectName(QString::fromLatin1(name));
}

FlowLayout::FlowLayout(QLayout *parent, int spacing, const char *name) : QLayout()
{
    setSpacing(spacing);
    if (name)
        setObjectName(QString::fromLatin1(name));
    if (parent)
        parent->addItem(this);
}

FlowLayout::FlowLayout(int spacing, const char *name) : QLayout()
{
    setSpacing(spacing);
    if (name)
        setObjectName(QString::fromLatin1(name));
}

FlowLayout::~FlowLayout()
{
    // takeAt() returns null once the list is empty, which ends the loop. Deleting a widget's item
    // does not delete the widget.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    m_cachedWidth = -1;
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    m_cachedWidth = -1;
    return m_items.takeAt(index);
}

QSize FlowLayout::minimumSize() const
{
    QSize size(0, 0);
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    return size;
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

int FlowLayout::heightForWidth(int width) const
{
    if (width == m_cachedWidth)
        return m_cachedHeight;
    m_cachedHeight = doLayout(QRect(0, 0, width, 0), true);
    m_cachedWidth = width;
    return m_cachedHeight;
}

void FlowLayout::invalidate()
{
    m_cachedWidth = -1;
    QLayout::invalidate();
}

FlowLayoutIterator FlowLayout::iterator()
{
    // The caller may take items through it: the cache cannot know, so it goes now.
    m_cachedWidth = -1;
    return FlowLayoutIterator(&m_items);
}

// Example with a rectangle 100 wide at (0, 0), spacing 5 and three items of 40 by 20: the first
// two go to x 0 and 45. The third would end at 90 + 40 = 130, past right() = 99, so it starts a
// row at y 25. The result is 25 + 20 = 45, with no spacing after the last row.
int FlowLayout::doLayout(const QRect &rect, bool testOnly) const
{
    const int s = spacing();
    int x = rect.x();
    int y = rect.y();
    int rowHeight = 0;
    for (QLayoutItem *item : m_items) {
        const QSize hint = item->sizeHint();
        int nextX = x + hint.width() + s;
        // The first item of a row never wraps: one wider than the rectangle overflows alone.
        if (x + hint.width() > rect.right() && rowHeight > 0) {
            x = rect.x();
            y = y + rowHeight + s;
            nextX = x + hint.width() + s;
            rowHeight = 0;
        }
        if (!testOnly)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x = nextX;
        rowHeight = qMax(rowHeight, hint.height());
    }
    return y + rowHeight - rect.y();
}

QLayoutItem *FlowLayoutIterator::current() const
{
    return m_index >= 0 && m_index < m_items->size() ? m_items->at(m_index) : nullptr;
}

QLayoutItem *FlowLayoutIterator::next()
{
    ++m_index;
    return current();
}

QLayoutItem *FlowLayoutIterator::takeCurrent()
{
    if (m_index < 0 || m_index >= m_items->size())
        return nullptr;
    return m_items->takeAt(m_index);
}
