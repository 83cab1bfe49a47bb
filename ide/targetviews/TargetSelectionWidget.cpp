/*
 * Narrows a list of processors as the user types and reports the chosen one through selected().
 * Items are collected first by insertItem(); refreshMatches() then filters them by the field's
 * text, rebuilds the list and resizes the widget. Keyboard focus stays in the search field, whose
 * event filter passes navigation keys on to the list. Choosing an item or cancelling ends in
 * closeAll(), which also closes a menu that holds the widget.
 */
#include "ide/targetviews/TargetSelectionWidget.h"

#include "foundation/images/ImageGetters.h"
#include "ide/targetviews/core/TargetSelectionMatches.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"
#include "ui/toolkit/widgets/SearchBox.h"

#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

TargetSelectionWidget::TargetSelectionWidget(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : OmbrelFrame(parent, name, flags)
{
    setFrameStyle(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    m_searchBox = new SearchBox(this, nullptr, SearchBox::CloseButton);
    m_searchBox->setDescription(QStringLiteral("Search"));
    m_lineEdit = m_searchBox->lineEdit();
    m_lineEdit->setShowDescriptionWithFocus(true);
    // The filter sees the field's keys before the field does, which lets the arrows move through
    // the list while the user types.
    m_lineEdit->installEventFilter(this);
    m_list = new OmbrelListBox(this, nullptr);
    m_list->setFrameStyle(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->hide();
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_searchBox, 0, Qt::AlignTop);
    m_layout->addSpacing(2);
    m_layout->addWidget(m_list, 100, Qt::AlignTop);
    connect(m_lineEdit, &QLineEdit::textChanged, this, &TargetSelectionWidget::textChanged);
    connect(m_searchBox, &SearchBox::closeClicked, this, &TargetSelectionWidget::close);
    connect(m_list, &QListWidget::itemEntered, this, &TargetSelectionWidget::listBoxOnItem);
    connect(m_list, &QListWidget::itemClicked, this, &TargetSelectionWidget::itemClicked);
    // itemEntered is sent without a pressed button only when mouse tracking is on; listBoxOnItem()
    // depends on it.
    m_list->setMouseTracking(true);
    setFocusProxy(m_lineEdit);
    // Stands until the first refreshMatches() replaces it with an empty status or "No match".
    m_lineEdit->setStatus(QStringLiteral("Working"));
}

// Only stores the pair. The visible list stays as it is until refreshMatches() runs, so a caller
// can add many items and refresh once.
void TargetSelectionWidget::insertItem(const QString &group, const QString &name)
{
    m_items.append({group, name});
}

void TargetSelectionWidget::setMargin(int margin)
{
    m_layout->setContentsMargins(margin, margin, margin, margin);
}

// Rebuilds the list from scratch, so earlier QListWidgetItem pointers are invalid afterwards. The
// widget's own height is fixed to the result, which makes the popup shrink and grow with the
// matches.
void TargetSelectionWidget::refreshMatches()
{
    m_list->clear();
    const QPixmap *chip = getGenericChipPixmap();
    for (const TargetSelection::Row &row : TargetSelection::matches(m_items, m_lineEdit->text())) {
        if (row.title)
            new ListBoxTitle(m_list, row.text);
        else
            new QListWidgetItem(chip ? QIcon(*chip) : QIcon(), row.text, m_list);
    }
    const int rows = m_list->count();
    if (rows > 0)
        m_list->setCurrentRow(0);
    // The rows shown (at most 20) each at their own height: a title row is lower than a
    // processor row, so row 0's height times the count would clip the list.
    int height = 0;
    for (int r = 0; r < TargetSelection::visibleRows(rows); ++r)
        height += m_list->sizeHintForRow(r);
    m_list->setFixedHeight(height + (rows > 0 ? 2 * m_list->frameWidth() : 0));
    if (m_list->currentItem())
        m_list->scrollToItem(m_list->currentItem());
    // One margin stands for top and bottom, as the constructor and setMargin() give the sides
    // equal values.
    const int margin = m_layout->contentsMargins().top();
    setFixedHeight(m_searchBox->sizeHint().height() + m_list->height() * (rows > 0 ? 1 : 0) + 2 * margin);
    if (rows > 0) {
        m_list->show();
        m_lineEdit->setStatus(QString());
    } else {
        m_list->hide();
        m_lineEdit->setStatus(QStringLiteral("No match"), OmbrelLinearGradient(0xF01));
    }
}

void TargetSelectionWidget::textChanged()
{
    refreshMatches();
}

void TargetSelectionWidget::matchActivated(int index)
{
    itemClicked(m_list->item(index));
}

// The parent is fetched before closing. If it is a menu it must be closed too, or an empty popup
// would stay on screen.
void TargetSelectionWidget::closeAll()
{
    QWidget *p = parentWidget();
    OmbrelFrame::close();
    if (p && p->inherits("QMenu"))
        p->close();
}

void TargetSelectionWidget::close()
{
    closeAll();
}

// A click on a group title is ignored and leaves the popup open. Otherwise the popup closes before
// selected() is sent, so a receiver that opens a dialog is not covered by it. A null item, as when
// Enter is pressed with no match, closes without a signal.
void TargetSelectionWidget::itemClicked(QListWidgetItem *item)
{
    if (item && item->type() == ListBoxTitle::Type)
        return;
    closeAll();
    if (item)
        emit selected(item->text().simplified());
}

// The row under the pointer becomes current, so Enter chooses what is highlighted; titles are
// passed over.
void TargetSelectionWidget::listBoxOnItem(QListWidgetItem *item)
{
    if (item && item->type() != ListBoxTitle::Type)
        m_list->setCurrentItem(item);
}

// Rows out of range are ignored, so callers may pass the result of their arithmetic unchecked,
// including -1 from an empty list.
void TargetSelectionWidget::setCurrent(int row)
{
    if (row >= 0 && row < m_list->count())
        m_list->setCurrentRow(row);
}

bool TargetSelectionWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lineEdit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int rows = m_list->count();
        switch (key->key()) {
        case Qt::Key_Escape:
            closeAll();
            return false;
        // Tab and Backtab wrap round: with 5 rows, Tab on row 4 goes to row 0 and Backtab on row 0
        // goes to row 4. Returning true keeps Tab from moving the focus out of the field, even
        // when the list is empty.
        case Qt::Key_Tab:
            if (rows > 0)
                setCurrent(m_list->currentRow() + 1 >= rows ? 0 : m_list->currentRow() + 1);
            return true;
        case Qt::Key_Backtab:
            if (rows > 0)
                setCurrent(m_list->currentRow() <= 0 ? rows - 1 : m_list->currentRow() - 1);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Alt:
            // Called directly and then consumed, so the field does not also act on the key.
            keyPressEvent(key);
            return true;
        default:
            break;
        }
    }
    return OmbrelFrame::eventFilter(watched, event);
}

void TargetSelectionWidget::keyPressEvent(QKeyEvent *event)
{
    const int rows = m_list->count();
    const int current = m_list->currentRow();
    const int visible = m_list->numItemsVisible();
    switch (event->key()) {
    case Qt::Key_Up:
        m_lineEdit->setStatus(QString());
        if (current >= 1)
            setCurrent(current - 1);
        break;
    case Qt::Key_Down:
        m_lineEdit->setStatus(QString());
        if (current + 1 < rows)
            setCurrent(current + 1);
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
        // While the field has focus, Home and End belong to its text cursor.
        if (m_lineEdit->hasFocus()) {
            event->ignore();
            return;
        }
        m_lineEdit->setStatus(QString());
        setCurrent(event->key() == Qt::Key_Home ? 0 : rows - 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        itemClicked(m_list->currentItem());
        break;
    case Qt::Key_PageUp:
        m_lineEdit->setStatus(QString());
        // Paging stops at the ends: with 50 rows and 20 visible, Page Up from row 8 gives 0 and
        // Page Down from row 45 gives 49. The scroll position moves by the same amount as the
        // current row.
        setCurrent(std::max(0, current - visible));
        m_list->setTopItem(std::max(0, m_list->topItem() - visible));
        break;
    case Qt::Key_PageDown:
        m_lineEdit->setStatus(QString());
        setCurrent(std::min(rows - 1, current + visible));
        m_list->setTopItem(std::min(rows - 1, m_list->topItem() + visible));
        break;
    case Qt::Key_Alt:
        closeAll();
        break;
    default:
        event->ignore();
        return;
    }
    event->accept();
}

void TargetSelectionWidget::syncItem(int)
{
    // The list's current row follows the keyboard and the pointer already.
}
