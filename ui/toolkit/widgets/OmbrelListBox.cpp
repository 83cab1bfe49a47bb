/*
 * Sizes and paints list rows by item type and closes a parentless list on an outside press.
 * ListBoxDelegate fetches the item behind an index from the list and branches on its type(), so
 * titles and separators carry no painting code themselves. itemWidth hands the same delegate's
 * size hint back to the list, and showEvent uses it to widen a popup. Presses reach
 * hideOnOutsidePress by two ways, mousePressEvent and event.
 */
#include "ui/toolkit/widgets/OmbrelListBox.h"

#include "ui/toolkit/styles/OmbrelLinearGradient.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

// Text items are as wide as their text plus 6 pixels (3 on each side) and as high as a line;
// titles are 20 pixels wider, separators as high as an empty text item.
class ListBoxDelegate : public QStyledItemDelegate
{
public:
    explicit ListBoxDelegate(OmbrelListBox *list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QListWidgetItem *item = m_list->item(index.row());
        const QFontMetrics metrics(option.font);
        const int textWidth = metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 6;
        // The text width is only a lower bound; a larger hint from Qt, for an icon say, wins. An
        // advance of 80 gives at least 86, and a title at least 106.
        const QSize text = QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(textWidth, 0));
        if (item && item->type() == ListBoxTitle::Type)
            return QSize(text.width() + 20, text.height());
        return text;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QListWidgetItem *item = m_list->item(index.row());
        const QRect r = option.rect;
        if (item && item->type() == ListBoxTitle::Type) {
            // The band starts at 0 and takes the viewport's width, not the item's, so the heading
            // is centred in the visible list even when rows are wider.
            const QRect band(0, r.top(), m_list->viewport()->width(), r.height());
            OmbrelLinearGradient(int(OmbrelLinearGradient::FillPaleSteel) | int(OmbrelLinearGradient::BorderTop)
                                 | int(OmbrelLinearGradient::BorderBottom))
                .drawGradientDown(painter, band);
            // The view goes on to paint other rows with this painter, so the bold font and the pen
            // must not leak out.
            painter->save();
            QFont bold = option.font;
            bold.setWeight(QFont::Bold);
            painter->setFont(bold);
            painter->setPen(m_list->palette().color(QPalette::Text));
            painter->drawText(band, Qt::AlignCenter, item->text());
            painter->restore();
            return;
        }
        if (item && item->type() == ListBoxSeparator::Type) {
            painter->fillRect(r, m_list->palette().base());
            painter->setPen(m_list->palette().color(QPalette::Mid));
            const int y = r.top() + r.height() / 2;
            painter->drawLine(0, y, m_list->viewport()->width() - 1, y);
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    OmbrelListBox *m_list;
};

} // namespace

OmbrelListBox::OmbrelListBox(bool popup, QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QListWidget(parent)
    , m_popup(popup)
{
    if (flags)
        setWindowFlags(flags);
    if (name)
        setObjectName(QString::fromUtf8(name));
    setItemDelegate(new ListBoxDelegate(this));
    // Uniform sizes would let Qt measure one row and apply the result to all, but titles are wider
    // than text rows.
    setUniformItemSizes(false);
}

OmbrelListBox::OmbrelListBox(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : OmbrelListBox(false, parent, name, flags)
{
}

void OmbrelListBox::jumpTo(int row)
{
    setCurrentRow(row);
    // item() gives null for a row out of range, and titles and separators lack the selectable
    // flag; neither case selects anything.
    if (QListWidgetItem *it = item(row); it && (it->flags() & Qt::ItemIsSelectable))
        it->setSelected(true);
}

int OmbrelListBox::itemWidth(const QListWidgetItem *it) const
{
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.font = font();
    return itemDelegate()->sizeHint(option, indexFromItem(it)).width();
}

QSize OmbrelListBox::minimumSizeHint() const
{
    // A popup claims almost no size of its own, leaving its width to the minimum that showEvent
    // sets.
    return m_popup ? QSize(1, 1) : QListWidget::minimumSizeHint();
}

void OmbrelListBox::showEvent(QShowEvent *event)
{
    if (m_popup) {
        int widest = 0;
        for (int i = 0; i < count(); ++i)
            widest = std::max(widest, itemWidth(item(i)));
        int extra = 20;
        if (verticalScrollBar()->isVisibleTo(this))
            extra += verticalScrollBar()->width();
        const int parentWidth = parentWidget() ? parentWidget()->width() : 0;
        // The parent's width is the floor: a widest row of 106 without a scroll bar gives 126,
        // which a parent 200 wide raises to 200.
        setMinimumWidth(std::max(widest + extra, parentWidth));
    }
    QListWidget::showEvent(event);
}

bool OmbrelListBox::hideOnOutsidePress(QMouseEvent *event)
{
    // A list with a parent does not close this way, and a press on the list's own window is left
    // to normal handling.
    if (parentWidget() || QApplication::topLevelAt(event->globalPosition().toPoint()) == this)
        return false;
    // A click outside a parentless list closes it and goes no further.
    hide();
    event->accept();
    return true;
}

void OmbrelListBox::mousePressEvent(QMouseEvent *event)
{
    if (!hideOnOutsidePress(event))
        QListWidget::mousePressEvent(event);
}

bool OmbrelListBox::event(QEvent *event)
{
    // Presses that a mouse grab delivers to the list itself rather than to its viewport.
    if (event->type() == QEvent::MouseButtonPress && hideOnOutsidePress(static_cast<QMouseEvent *>(event)))
        return true;
    return QListWidget::event(event);
}

ListBoxTitle::ListBoxTitle(QListWidget *list, const QString &text)
    : QListWidgetItem(text, list, Type)
{
    // Enabled but not selectable, so neither a click nor jumpTo can choose the heading.
    setFlags(Qt::ItemIsEnabled);
}

ListBoxSeparator::ListBoxSeparator(QListWidget *list)
    : QListWidgetItem(QString(), list, Type)
{
    setFlags(Qt::ItemIsEnabled);
}
