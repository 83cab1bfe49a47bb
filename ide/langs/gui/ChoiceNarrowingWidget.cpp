/*
 * Fills a list from the match source each time the search field's text changes, and keeps the
 * keyboard in the field while the list's current row serves as the selection. The event filter
 * takes Tab, Backtab and Escape before the field does; keys the field ignores travel up to
 * keyPressEvent. Choosing an entry ends in itemClicked, a virtual that does nothing here, so a
 * subclass decides what a choice means and reads it through selectedMatch. The list is empty until
 * refreshMatches first runs, which also sizes the popup form to its rows.
 */
#include "ide/langs/gui/ChoiceNarrowingWidget.h"

#include "ui/toolkit/styles/OmbrelLinearGradient.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"
#include "ui/toolkit/widgets/SearchBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QSet>
#include <QVBoxLayout>

namespace {
constexpr int RedBadge = 0xF01;
}

// The match source passes into this widget's ownership and is destroyed with it, so the caller
// must not delete it.
ChoiceNarrowingWidget::ChoiceNarrowingWidget(MatchIterator *matchIterator, QWidget *parent, const char *name,
                                             Qt::WindowFlags flags, bool popup)
    : OmbrelFrame(parent, name, flags), m_matchIterator(matchIterator), m_popup(popup)
{
    setFrameStyle(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_searchBox = new SearchBox(this, "choice-search", popup ? SearchBox::CloseButton : SearchBox::ClearButton);
    m_lineEdit = m_searchBox->lineEdit();
    m_lineEdit->setShowDescriptionWithFocus(true);
    m_lineEdit->installEventFilter(this);
    m_listBox = new OmbrelListBox(this, "choice-list");
    // A click on the list must not take the keyboard from the field, or typing would stop
    // narrowing.
    m_listBox->setFocusPolicy(Qt::NoFocus);
    if (popup) {
        m_listBox->setFrameStyle(QFrame::NoFrame);
        m_listBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_listBox->hide();
    } else {
        m_listBox->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_listBox->setLineWidth(1);
    }
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(popup ? 4 : 0, popup ? 4 : 0, popup ? 4 : 0, popup ? 4 : 0);
    m_layout->setSpacing(popup ? 0 : 5);
    m_layout->addWidget(m_searchBox);
    m_layout->addWidget(m_listBox);
    connect(m_lineEdit, &QLineEdit::textChanged, this, &ChoiceNarrowingWidget::textChanged);
    if (popup) {
        connect(m_searchBox, &SearchBox::closeClicked, this, &ChoiceNarrowingWidget::close);
        // Qt emits itemEntered only while mouse tracking is on; without it, hovering would not
        // move the current row.
        m_listBox->setMouseTracking(true);
        connect(m_listBox, &QListWidget::itemEntered, this, &ChoiceNarrowingWidget::listBoxOnItem);
    }
    setFocusProxy(m_lineEdit);
    // In a menu the keys typed once it opens narrow the list: the menu would take them as its
    // items' letters, and the field has the keyboard only once the pointer rests on it.
    if (auto *menu = qobject_cast<QMenu *>(parent))
        menu->installEventFilter(this);
    // This status stands until refreshMatches replaces it with nothing or with "No match".
    m_lineEdit->setStatus(QStringLiteral("Working"));
    connect(m_listBox, &QListWidget::itemClicked, this, &ChoiceNarrowingWidget::itemClicked);
}

ChoiceNarrowingWidget::~ChoiceNarrowingWidget() = default;

// A popup's fixed height includes these margins but is computed in refreshMatches, so a new margin
// counts there from the next refill.
void ChoiceNarrowingWidget::setMargin(int margin)
{
    m_layout->setContentsMargins(margin, margin, margin, margin);
}

void ChoiceNarrowingWidget::refreshMatches(bool keepDuplicates)
{
    // Lower case, trimmed, with inner runs of spaces made one: "  Get  Name " asks the source for
    // "get name".
    const QString filter = m_lineEdit->text().toLower().simplified();
    m_listBox->clear();
    if (!m_matchIterator)
        return;
    const QList<MatchData> matches = m_matchIterator->matches(filter);
    QSet<QString> seen;
    int current = -1;
    for (const MatchData &m : matches) {
        if (!keepDuplicates && seen.contains(m.text))
            continue;
        seen.insert(m.text);
        new MatchListBoxItem(m, m_listBox);
        // The first text that starts with the filter becomes current, else row 0. For "op" with
        // "reopen" and "open" listed in that order, row 1 is chosen.
        if (current < 0 && m.text.startsWith(filter))
            current = m_listBox->count() - 1;
    }
    if (current < 0 && m_listBox->count() > 0)
        current = 0;
    if (current >= 0)
        m_listBox->setCurrentRow(current);

    // The first row's height stands for all rows. With 50 matches of 18 pixels, 20 rows count, so
    // the height is 360 and the rest scrolls.
    const int rows = qMin(m_listBox->count(), MaximumRows);
    const int rowHeight = m_listBox->count() > 0 ? m_listBox->sizeHintForRow(0) : 0;
    const int listHeight = rows * rowHeight;
    if (m_popup)
        m_listBox->setFixedHeight(listHeight + 1);
    // Scrolling comes after the height is fixed, so it works with the final visible area.
    if (current >= 0)
        m_listBox->scrollToItem(m_listBox->item(current));
    if (m_popup) {
        const QMargins margins = m_layout->contentsMargins();
        // The popup's layout has no spacing, so list, search box and the two margins make up the
        // sum.
        setFixedHeight(listHeight + m_searchBox->sizeHint().height() + margins.top() + margins.bottom());
    }
    if (m_listBox->count() > 0) {
        if (m_popup)
            m_listBox->show();
        m_lineEdit->setStatus(QString());
    } else {
        if (m_popup)
            m_listBox->hide();
        m_lineEdit->setStatus(QStringLiteral("No match"), OmbrelLinearGradient(RedBadge));
    }
}

// When no entry has this text, the current row stays as it was.
void ChoiceNarrowingWidget::setSelection(const QString &text)
{
    for (int i = m_listBox->count() - 1; i >= 0; --i)
        if (m_listBox->item(i)->text() == text) {
            m_listBox->setCurrentRow(i);
            return;
        }
}

MatchData ChoiceNarrowingWidget::selectedMatch() const
{
    // The type check guards the cast: an item of another kind gives a default record, as an empty
    // list does.
    QListWidgetItem *item = m_listBox->currentItem();
    if (item && item->type() == MatchListBoxItem::Type)
        return static_cast<MatchListBoxItem *>(item)->match();
    return MatchData();
}

void ChoiceNarrowingWidget::textChanged()
{
    refreshMatches(true);
}

void ChoiceNarrowingWidget::matchActivated(int index)
{
    itemClicked(m_listBox->item(index));
}

// Overrides must accept null: Enter passes the current item even when the list is empty, and
// matchActivated passes null for an index out of range.
void ChoiceNarrowingWidget::itemClicked(QListWidgetItem *) {}

// Called after Tab or Backtab has moved the current row; the arrow keys do not call it.
void ChoiceNarrowingWidget::syncItem(int) {}

void ChoiceNarrowingWidget::listBoxOnItem(QListWidgetItem *item)
{
    if (item && item->type() == MatchListBoxItem::Type)
        m_listBox->setCurrentItem(item);
}

void ChoiceNarrowingWidget::close()
{
    QWidget *menu = qobject_cast<QMenu *>(parent());
    QWidget::close();
    if (menu)
        menu->close();
}

void ChoiceNarrowingWidget::closeChosen()
{
    // The parent is examined before closing. If menu A opened menu B and B holds this widget,
    // close() shuts B, the first pass shuts A and the next finds no menu and stops.
    const bool inMenu = qobject_cast<QMenu *>(parent()) != nullptr;
    close();
    // The open menus are the chain the holding menu was opened from (a popup holds the
    // pointer and keyboard: nothing else is open beside them). Bounded, should a menu refuse
    // to close.
    for (int depth = 0; inMenu && depth < 16; ++depth) {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            break;
        menu->close();
    }
}

bool ChoiceNarrowingWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Show) {
        m_lineEdit->setFocus(Qt::PopupFocusReason);
        return OmbrelFrame::eventFilter(watched, event);
    }
    if (watched != m_lineEdit || event->type() != QEvent::KeyPress)
        return OmbrelFrame::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const int n = m_listBox->count();
    switch (key->key()) {
    case Qt::Key_Escape:
        if (m_popup)
            close();
        return false;
    // Tab wraps at both ends: of 3 rows, Tab goes from 2 to 0 and Backtab from 0 to 2. The key is
    // consumed even when the list is empty, so the focus never leaves the field by it.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        if (n == 0)
            return true;
        const int row = m_listBox->currentRow();
        const int next = key->key() == Qt::Key_Tab ? (row + 1 >= n ? 0 : row + 1) : (row <= 0 ? n - 1 : row - 1);
        m_listBox->setCurrentRow(next);
        syncItem(next);
        return true;
    }
    default:
        return false;
    }
}

void ChoiceNarrowingWidget::keyPressEvent(QKeyEvent *event)
{
    const int n = m_listBox->count();
    const int row = m_listBox->currentRow();
    switch (event->key()) {
    // Unlike Tab, the arrows stop at the first and last row.
    case Qt::Key_Up:
        m_lineEdit->setStatus(QString());
        if (row > 0)
            m_listBox->setCurrentRow(row - 1);
        return;
    case Qt::Key_Down:
        m_lineEdit->setStatus(QString());
        if (row + 1 < n)
            m_listBox->setCurrentRow(row + 1);
        return;
    case Qt::Key_Home:
    case Qt::Key_End:
        // While the field has the focus, Home and End belong to its text cursor and not to the
        // list.
        if (m_lineEdit->hasFocus()) {
            event->ignore();
            return;
        }
        m_lineEdit->setStatus(QString());
        if (n > 0)
            m_listBox->setCurrentRow(event->key() == Qt::Key_Home ? 0 : n - 1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        itemClicked(m_listBox->currentItem());
        return;
    case Qt::Key_PageDown:
        m_lineEdit->setStatus(QString());
        m_listBox->pageDown();
        return;
    case Qt::Key_PageUp:
        m_lineEdit->setStatus(QString());
        m_listBox->pageUp();
        return;
    case Qt::Key_Alt:
        if (m_popup)
            close();
        return;
    default:
        event->ignore();
    }
}
