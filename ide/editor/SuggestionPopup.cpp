/*
 * Shows the editor's completion popup: a signature line on top, a short diagnostic list under it
 * and the suggestion list at the bottom. The suggestions' model reads either a shared candidate
 * set through row numbers or rows appended one by one. Its view gives all rows one height, so
 * positions are computed rather than stored; changed rows drop the cached sizes and a delayed
 * layout renews them. The popup's cursor methods move one selection across both lists, and a
 * selected diagnostic hands its ranges to the editor. A delegate paints the suggestion rows, and a
 * bold heading label stands apart from the rest.
 */
#include "ide/editor/SuggestionPopup.h"

#include "foundation/images/ImageGetters.h"
#include "ide/editor/CodeEdit.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"
#include "ui/toolkit/widgets/OmbrelToolButton.h"
#include "ui/toolkit/widgets/Separators.h"
#include "ui/toolkit/widgets/TextIconLabel.h"

#include <QBoxLayout>
#include <QPainter>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

// addDiagnostic() drops what comes after the third; the diagnostic list has its scroll bar
// switched off and relies on staying this short.
constexpr int maximumDiagnostics = 3;

// The role only names the colour; without the automatic fill a child widget would let its parent's
// background show through.
void baseBackground(QWidget *w)
{
    w->setBackgroundRole(QPalette::Base);
    w->setAutoFillBackground(true);
}

// A template because the two list classes share these calls but the caller needs its own type
// back.
template <typename List>
List *setUpList(List *list)
{
    list->setFrameShape(QFrame::NoFrame);
    baseBackground(list);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setFocusPolicy(Qt::NoFocus);
    // The viewport is a widget of its own and gets the clicks, so it has to refuse the focus as
    // well as the list.
    list->viewport()->setFocusPolicy(Qt::NoFocus);
    list->hide();
    return list;
}

OmbrelListBox *makeList(QWidget *parent)
{
    return setUpList(new OmbrelListBox(true, parent));
}

// This overload and the next let the cursor methods ask both kinds of list the same question.
bool hasSelection(const OmbrelListBox *list)
{
    return !list->selectedItems().isEmpty();
}

bool hasSelection(const SuggestionListView *list)
{
    return list->hasSelection();
}

// isHidden() tells whether the widget itself was hidden, not whether it is on the screen: the
// answer holds even while the popup around it is not shown yet.
bool shown(const QWidget *w)
{
    return !w->isHidden();
}

} // namespace

// Each row holds the index of a candidate, so filtering passes new row numbers and leaves the
// shared set untouched. Without candidates the rows are dropped too, as they would index nothing.
// Appended suggestions go as well: the model has one source at a time.
void SuggestionListModel::setCandidates(std::shared_ptr<const CompletionCandidates> candidates, std::vector<int> rows,
                                        int prefixLength, PictureOf picture)
{
    beginResetModel();
    m_candidates = std::move(candidates);
    m_rows = m_candidates ? std::move(rows) : std::vector<int>();
    m_prefixLength = prefixLength;
    m_picture = std::move(picture);
    m_added.clear();
    endResetModel();
}

// Adds to the model's own rows. If candidates are being shown they are given up first, in a reset
// of their own, so that the insertion is then announced against an empty model: after 5000
// candidates the first append leaves one row, number 0.
void SuggestionListModel::append(const CodeEditSuggestion &suggestion)
{
    if (m_candidates) {
        beginResetModel();
        m_candidates.reset();
        m_rows.clear();
        endResetModel();
    }
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    m_added << suggestion;
    endInsertRows();
}

int SuggestionListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: the rows themselves have no children.
    if (parent.isValid())
        return 0;
    return m_candidates ? int(m_rows.size()) : int(m_added.size());
}

// The bare name, empty for a row out of range.
QString SuggestionListModel::name(int row) const
{
    if (row < 0 || row >= rowCount())
        return QString();
    return m_candidates ? m_candidates->suggestions.at(m_rows[size_t(row)]).name : m_added.at(row).name;
}

QVariant SuggestionListModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row >= rowCount())
        return QVariant();
    // The two blanks set the text off from the picture; they are part of what text() returns in
    // the view, but not of name().
    if (role == Qt::DisplayRole)
        return QString(QStringLiteral("  ") + name(row));
    if (role != Qt::DecorationRole)
        return QVariant();
    if (!m_candidates)
        return QIcon(m_added.at(row).image);
    const int kind = m_candidates->suggestions.at(m_rows[size_t(row)]).cursorKind;
    // One icon is made per cursor kind and kept, so painting does not ask the picture function
    // again for each row.
    auto icon = m_icons.find(kind);
    if (icon == m_icons.end())
        icon = m_icons.insert(kind, m_picture ? QIcon(m_picture(kind)) : QIcon());
    return *icon;
}

// Appended suggestions come back as they were given. For a candidate one is put together on
// demand: its name serves as key and name, and the prefix length is the one given to
// setCandidates(). A row out of range yields a default suggestion.
CodeEditSuggestion SuggestionListModel::suggestion(int row) const
{
    if (row < 0 || row >= rowCount())
        return CodeEditSuggestion();
    if (!m_candidates)
        return m_added.at(row);
    const CollatedSuggestion &s = m_candidates->suggestions.at(m_rows[size_t(row)]);
    CodeEditTemplate t;
    t.key = s.name;
    t.name = s.name;
    t.expansion = s.expansion;
    return CodeEditSuggestion(m_picture ? m_picture(s.cursorKind) : QPixmap(), m_prefixLength, t);
}

// Returns up to n rows with the longest names, in no promised order; with n rows or fewer it
// returns them all. The widest row is then looked for among these only.
std::vector<int> SuggestionListModel::longestRows(int n) const
{
    const int count = rowCount();
    std::vector<int> rows;
    if (count <= n) {
        rows.resize(size_t(count));
        for (int i = 0; i < count; ++i)
            rows[size_t(i)] = i;
        return rows;
    }
    // The candidates' names from the longest down, each looked for among the rows (marked by
    // candidate), until n are found: no name is read. (The longest names may all be filtered
    // out, as every function's when the user types a table's name: the walk then passes them
    // one mark each.) When the rows are few against the candidates, reading their names costs
    // less.
    const size_t candidates = m_candidates ? m_candidates->byLength.size() : 0;
    // The walk needs a length order that covers all candidates, and enough rows to pay for the
    // marks: with 40000 candidates, 5000 rows take this way (5000 * 8 = 40000) and 4999 go on to
    // the reading of names below.
    if (candidates && candidates == size_t(m_candidates->suggestions.size()) && size_t(count) * 8 >= candidates) {
        // Turns the row list round: candidate to row, with -1 for a candidate that was filtered
        // out.
        std::vector<int> rowOf(candidates, -1);
        for (size_t r = 0; r < m_rows.size(); ++r)
            if (const int c = m_rows[r]; c >= 0 && size_t(c) < candidates)
                rowOf[size_t(c)] = int(r);
        rows.reserve(size_t(n));
        for (int i : m_candidates->byLength) {
            if (const int r = size_t(i) < candidates ? rowOf[size_t(i)] : -1; r >= 0) {
                rows.push_back(r);
                if (int(rows.size()) == n)
                    break;
            }
        }
        return rows;
    }
    // Each name's length read once: the selection compares plain numbers.
    std::vector<std::pair<qsizetype, int>> byLength(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const QString &name = m_candidates ? m_candidates->suggestions.at(m_rows[size_t(i)]).name : m_added.at(i).name;
        byLength[size_t(i)] = {name.size(), i};
    }
    // A full sort is not needed: this only gathers the n longest in front, unordered. The position
    // n is valid because shorter lists have returned above.
    std::nth_element(byLength.begin(), byLength.begin() + n, byLength.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    rows.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        rows.push_back(byLength[size_t(i)].second);
    return rows;
}

SuggestionListView::SuggestionListView(QWidget *parent) : SuggestionListView(parent, nullptr) {}

// Without a model given, the view makes one and owns it as its child. A model passed in is used
// but not taken over.
SuggestionListView::SuggestionListView(QWidget *parent, SuggestionListModel *model)
    : QAbstractItemView(parent), m_model(model ? model : new SuggestionListModel(this))
{
    setSelectionMode(SingleSelection);
    // A row at a time, whatever the style would have: the scroll bar's value is the top row.
    setVerticalScrollMode(ScrollPerItem);
    setModel(m_model);
    // -1 means "not measured". The icon size is part of a row's width, so a change of it discards
    // the measured value, as a change of the names or the font does.
    connect(this, &QAbstractItemView::iconSizeChanged, this, [this] { m_widest = -1; });
    // A name changed in place (none of the popup's own models does) is measured again too.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { m_widest = -1; });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { m_widest = -1; });
}

// One size serves every row and is kept until the rows or the layout change. An empty model gives
// an invalid size that is not kept, so the first rows to arrive are measured.
QSize SuggestionListView::itemSize() const
{
    if (!m_itemSize.isValid()) {
        // The last row stands for all; the names' lengths do not change the height.
        const int rows = m_model->rowCount();
        if (rows == 0)
            return QSize();
        const QModelIndex sample = m_model->index(rows - 1, 0);
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        if (const QAbstractItemDelegate *delegate = itemDelegateForIndex(sample))
            m_itemSize = delegate->sizeHint(option, sample);
    }
    return m_itemSize;
}

// 0 stands for "no height known", as with an empty model; whoever divides by the height has to
// test for it first.
int SuggestionListView::rowHeight() const
{
    const QSize size = itemSize();
    return size.isValid() ? std::max(0, size.height()) : 0;
}

// The number of whole rows in the viewport, which is also the scroll bar's page: 30 rows of 20
// pixels in 210 pixels give 10. The product is taken in 64 bits so that a very long list cannot
// overflow it.
int SuggestionListView::pageRows() const
{
    const int rows = count();
    const int height = rowHeight();
    const int room = viewport()->height();
    // All rows fit: a page is one more than there are (the bar has no range), as Qt's lists.
    if (height <= 0 || qint64(rows) * height <= room)
        return rows + 1;
    return room / height;
}

// Takes y from the top of the first row, scrolled part included: with rows of 20 pixels, 45 is row
// 2. Negative values are turned away before the division, which would round -5 / 20 to row 0.
// Below the last row the answer is -1.
int SuggestionListView::rowAtContentsY(int y) const
{
    const int height = rowHeight();
    if (y < 0 || height <= 0)
        return -1;
    const qint64 row = y / height;
    return row < count() ? int(row) : -1;
}

int SuggestionListView::currentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Moves the current row and the selection together. A row the model has no index for changes
// nothing.
void SuggestionListView::setCurrentRow(int row)
{
    const QModelIndex index = m_model->index(row, 0);
    if (index.isValid())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

QString SuggestionListView::text(int row) const
{
    return m_model->data(m_model->index(row, 0), Qt::DisplayRole).toString();
}

bool SuggestionListView::hasSelection() const
{
    return selectionModel()->hasSelection();
}

// The width in pixels, kept until something that affects it changes. An empty list measures 0,
// which counts as measured.
int SuggestionListView::widestRow() const
{
    if (m_widest >= 0)
        return m_widest;
    // The longest names are the widest but for the odd narrow or wide letter: measuring the
    // fifty longest finds the widest without measuring tens of thousands of names.
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.font = font();
    // Room for the picture is reserved even when no icon size has been set.
    option.decorationSize = iconSize().isValid() ? iconSize() : QSize(16, 16);
    option.features |= QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    int widest = 0;
    for (int row : m_model->longestRows(50))
        widest = std::max(widest, itemDelegate()->sizeHint(option, m_model->index(row, 0)).width());
    m_widest = widest;
    return widest;
}

void SuggestionListView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_widest = -1;
    QAbstractItemView::changeEvent(event);
}

// Lets the layout shrink the list as far as it needs; the width that matters is set as a minimum
// when the list is shown.
QSize SuggestionListView::minimumSizeHint() const
{
    return QSize(1, 1);
}

// The width is settled here, when the rows are known: a widest row of 300 pixels and a scroll bar
// of 15 make 335, or the parent's width if that is larger.
void SuggestionListView::showEvent(QShowEvent *event)
{
    int extra = 20;
    if (verticalScrollBar()->isVisibleTo(this))
        extra += verticalScrollBar()->width();
    const int parentWidth = parentWidget() ? parentWidget()->width() : 0;
    setMinimumWidth(std::max(widestRow() + extra, parentWidth));
    QAbstractItemView::showEvent(event);
}

void SuggestionListView::initViewItemOption(QStyleOptionViewItem *option) const
{
    QAbstractItemView::initViewItemOption(option);
    if (!iconSize().isValid()) {
        // The style's size for list icons stands in while the view has none of its own.
        const int size = style()->pixelMetric(QStyle::PM_ListViewIconSize, nullptr, this);
        option->decorationSize = QSize(size, size);
    }
    option->decorationPosition = QStyleOptionViewItem::Left;
}

// Computed from the row number alone: with rows of 20 pixels and row 5 on top, row 7 starts at 7 *
// 20 - 5 * 20 = 40.
QRect SuggestionListView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != m_model || index.column() != 0 || index.parent().isValid())
        return QRect();
    // A pending layout has to run first, since both the row height and the offset depend on it.
    // The cast is needed because Qt declares this method const.
    const_cast<SuggestionListView *>(this)->executeDelayedItemsLayout();
    const QSize size = itemSize();
    if (!size.isValid())
        return QRect();
    // As wide as the viewport (or the row, if that is wider).
    const int width = std::max(size.width(), viewport()->width());
    return QRect(-horizontalOffset(), index.row() * size.height() - verticalOffset(), width, size.height());
}

void SuggestionListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // The scroll to a pressed row after the double-click time is dropped once the user has
    // scrolled since the press.
    if (m_inTimer && m_scrolledSincePress)
        return;
    if (!index.isValid() || index.model() != m_model || index.column() != 0 || index.parent().isValid())
        return;
    const QRect rect = visualRect(index);
    if (!rect.isValid())
        return;
    const QRect area = viewport()->rect();
    // A row that is already wholly visible must not move the list; it is only repainted.
    if (hint == EnsureVisible && area.contains(rect)) {
        viewport()->update(rect);
        return;
    }
    // From here on "make visible" means the shortest way: a row above the viewport goes to its
    // top, one below to its bottom.
    if (hint == EnsureVisible) {
        if (rect.top() < area.top())
            hint = PositionAtTop;
        else if (rect.bottom() > area.bottom())
            hint = PositionAtBottom;
    }
    const int row = index.row();
    const int height = std::max(1, rect.height());
    // The rows that fit whole in the viewport ending at the row.
    const int fit = std::min(row + 1, std::max(1, area.height() / height));
    int value = verticalScrollBar()->value();
    // For row 12 with 10 rows fitting, the top row becomes 12, 3 (rows 3 to 12 show) or 7 for top,
    // bottom and centre. Near the start the fit is cut to the rows there are: row 4 at the bottom
    // gives 4 - 5 + 1 = 0.
    switch (hint) {
    case PositionAtTop:
        value = row;
        break;
    case PositionAtBottom:
        value = row - fit + 1;
        break;
    case PositionAtCenter:
        value = row - fit / 2;
        break;
    default:
        break;
    }
    // The bar holds the value within its range, so a row near the end asked to the top stops at
    // the last full page.
    verticalScrollBar()->setValue(value);
}

// Finds the row by division instead of a search, then checks the point against its rectangle,
// which also rules out points beside the row.
QModelIndex SuggestionListView::indexAt(const QPoint &point) const
{
    const_cast<SuggestionListView *>(this)->executeDelayedItemsLayout();
    const int row = rowAtContentsY(point.y() + verticalOffset());
    if (row < 0)
        return QModelIndex();
    const QModelIndex index = m_model->index(row, 0);
    return visualRect(index).contains(point) ? index : QModelIndex();
}

void SuggestionListView::doItemsLayout()
{
    // Nothing to place: the row height is taken again, the scroll bars set from it.
    const State before = state();
    setState(ExpandingState);
    m_itemSize = QSize();
    // Cleared before the geometries are updated: while it is set they leave the bars without a
    // range.
    m_layoutPending = false;
    // Twice: the first lays the viewport out with the bars of the new rows, the second sets
    // the bars to that viewport.
    updateGeometries();
    QAbstractItemView::doItemsLayout();
    setState(before);
}

// Drops all that was measured for the old rows. Until the delayed layout has run, the pending flag
// keeps the vertical offset at 0, so a new set of rows starts at its top.
void SuggestionListView::reset()
{
    m_widest = -1;
    m_itemSize = QSize();
    m_layoutPending = true;
    m_hover = QPersistentModelIndex();
    QAbstractItemView::reset();
    scheduleDelayedItemsLayout();
}

// One new name may be the longest, so the width is measured anew as well. The layout is only
// scheduled: a series of appended suggestions is laid out once, not after each.
void SuggestionListView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    m_widest = -1;
    m_itemSize = QSize();
    m_layoutPending = true;
    scheduleDelayedItemsLayout();
    QAbstractItemView::rowsInserted(parent, start, end);
}

// Runs while the rows are still in the model, hence only marks the sizes as stale; measuring waits
// for the delayed layout, when the rows are gone.
void SuggestionListView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    m_widest = -1;
    m_itemSize = QSize();
    m_layoutPending = true;
    scheduleDelayedItemsLayout();
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

void SuggestionListView::updateGeometries()
{
    QScrollBar *vertical = verticalScrollBar();
    QScrollBar *horizontal = horizontalScrollBar();
    const int rows = count();
    // Until the rows of a new model are laid out the bars have no range (their values go to 0).
    if (geometry().isEmpty() || rows <= 0 || m_layoutPending || rowHeight() <= 0) {
        horizontal->setRange(0, 0);
        vertical->setRange(0, 0);
    } else {
        const QSize size = itemSize();
        horizontal->setSingleStep(size.width());
        horizontal->setPageStep(viewport()->width());
        // With the bar switched off the range is 0 as well, so the rows cannot be moved sideways
        // without a bar to move them back.
        horizontal->setRange(0, horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                                    ? 0
                                    : std::max(0, size.width() - viewport()->width()));
        const int page = pageRows();
        vertical->setSingleStep(1);
        vertical->setPageStep(page);
        // The largest value is the top row of the last page: 30 rows with a page of 10 give 20,
        // showing rows 20 to 29. When all rows fit, the page is one more than the rows and the
        // maximum would be -1; Qt then takes the minimum, 0, as the only value.
        vertical->setRange(0, rows - page);
    }
    QAbstractItemView::updateGeometries();
    // The viewport laid out again at once (for the bars shown or hidden), shown or not.
    setViewportMargins(viewportMargins());
}

void SuggestionListView::resizeEvent(QResizeEvent *event)
{
    // A new model's bars are set when its rows are laid out.
    if (m_layoutPending || event->size() == event->oldSize())
        return;
    QAbstractItemView::resizeEvent(event);
}

int SuggestionListView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

// Turns the bar's value, a row number, into pixels: top row 5 with rows of 20 pixels is 100. A
// value that names no row counts as 0.
int SuggestionListView::verticalOffset() const
{
    if (m_layoutPending)
        return 0;
    const int value = verticalScrollBar()->value();
    return value < count() ? value * rowHeight() : 0;
}

bool SuggestionListView::isIndexHidden(const QModelIndex &) const
{
    return false;
}

// Moves stop at the first and last row; wrapping around is left to others. With no current row
// (-1), one step up or down leads to row 0. When all rows fit, a page is longer than the list, so
// a page move goes straight to its first or last row.
QModelIndex SuggestionListView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int rows = count();
    if (rows == 0)
        return QModelIndex();
    const int current = currentRow();
    int row = current;
    switch (action) {
    case MoveUp:
    case MovePrevious:
        row = current < 0 ? 0 : current - 1;
        break;
    case MoveDown:
    case MoveNext:
        row = current + 1;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    case MovePageUp:
        row = current - std::max(1, pageRows());
        break;
    case MovePageDown:
        row = current + std::max(1, pageRows());
        break;
    default:
        break;
    }
    // The clamp also catches the actions not handled above when there is no current row: -1
    // becomes 0.
    return m_model->index(std::clamp(row, 0, rows - 1), 0);
}

void SuggestionListView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    // The rows under the rectangle's first and last points, and those between.
    const int first = rowAtContentsY(rect.top() + verticalOffset());
    const int last = rowAtContentsY(rect.bottom() + verticalOffset());
    QItemSelection selection;
    // If either end lies off the rows the selection stays empty, but it is still applied below, so
    // that a command that clears does clear.
    if (first >= 0 && last >= 0)
        selection.select(m_model->index(std::min(first, last), 0), m_model->index(std::max(first, last), 0));
    selectionModel()->select(selection, command);
}

QRegion SuggestionListView::visualRegionForSelection(const QItemSelection &selection) const
{
    // Each range as one band, cut to the rows shown: a range of any length costs the same.
    QRegion region;
    const int height = rowHeight();
    if (height <= 0)
        return region;
    const QRect area = viewport()->rect();
    for (const QItemSelectionRange &range : selection) {
        if (!range.isValid() || range.model() != m_model || range.parent().isValid())
            continue;
        const qint64 top = qint64(range.top()) * height - verticalOffset();
        const qint64 bottom = qint64(range.bottom() + 1) * height - verticalOffset();
        // The band may reach one pixel past either edge of the viewport. With rows of 20 pixels,
        // rows 0 to 29999 selected, row 100 on top and a height of 210, -2000 to 598000 is cut to
        // -1 to 211; only then is it narrowed to int.
        const qint64 from = std::max<qint64>(top, area.top() - 1);
        const qint64 to = std::min<qint64>(bottom, area.bottom() + 2);
        if (from < to)
            region += QRect(area.left(), int(from), area.width(), int(to - from));
    }
    return region;
}

// Paints just the rows the exposed rectangle touches, so the cost does not grow with the list.
void SuggestionListView::paintEvent(QPaintEvent *event)
{
    executeDelayedItemsLayout();
    const int height = rowHeight();
    if (height <= 0 || !itemDelegate())
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QPainter painter(viewport());
    const QRect area = event->rect();
    const int offset = verticalOffset();
    // Viewport pixels 45 to 104 at an offset of 100 give 145 / 20 = 7 to 204 / 20 = 10.
    const int first = std::max(0, (area.top() + offset) / height);
    const int last = std::min(count() - 1, (area.bottom() + offset) / height);
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QStyle::State state = option.state;
    const bool enabled = state & QStyle::State_Enabled;
    QItemSelectionModel *selections = selectionModel();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_model->index(row, 0);
        option.rect = visualRect(index);
        option.rect.setWidth(std::min(viewport()->width(), option.rect.width()));
        // Each row starts again from the common state; otherwise the selected or focus flag of one
        // row would carry over to those after it.
        option.state = state;
        if (selections && selections->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (enabled) {
            QPalette::ColorGroup group = QPalette::Normal;
            if (!(m_model->flags(index) & Qt::ItemIsEnabled)) {
                option.state &= ~QStyle::State_Enabled;
                group = QPalette::Disabled;
            }
            option.palette.setCurrentColorGroup(group);
        }
        if (focus && current == index)
            option.state |= QStyle::State_HasFocus;
        option.state.setFlag(QStyle::State_MouseOver, index == m_hover);
        if (QAbstractItemDelegate *delegate = itemDelegateForIndex(index))
            delegate->paint(&painter, option, index);
    }
}

// The flag lets scrollTo() recognise calls made from the base class's timers. It has to fall again
// at once: the note of a scroll stays set until the next press, and with both set scrollTo() does
// nothing.
void SuggestionListView::timerEvent(QTimerEvent *event)
{
    m_inTimer = true;
    QAbstractItemView::timerEvent(event);
    m_inTimer = false;
}

void SuggestionListView::mousePressEvent(QMouseEvent *event)
{
    m_scrolledSincePress = false;
    QAbstractItemView::mousePressEvent(event);
}

void SuggestionListView::setHover(const QModelIndex &index)
{
    // Mouse moves arrive in numbers within one row; only a change of row repaints, and then both
    // the row left and the row entered.
    if (QModelIndex(m_hover) == index)
        return;
    update(m_hover);
    update(index);
    m_hover = index;
}

bool SuggestionListView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        // Hover positions are in viewport coordinates, which is what indexAt() expects.
        setHover(indexAt(static_cast<QHoverEvent *>(event)->position().toPoint()));
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        setHover(QModelIndex());
        break;
    default:
        break;
    }
    return QAbstractItemView::viewportEvent(event);
}

// Shifts the pixels already painted, so that only the uncovered strip is painted anew. When the
// bar goes from 2 to 5, dy is -3: before is 2, now is 5, and with rows of 20 pixels the contents
// move by -60, upwards.
void SuggestionListView::scrollContentsBy(int dx, int dy)
{
    m_scrolledSincePress = true;
    // dy is in rows: the contents move by as many row heights.
    const int rows = count();
    const int value = verticalScrollBar()->value();
    const int now = std::clamp(value, 0, rows);
    const int before = std::clamp(value + dy, 0, rows);
    const int pixels = (before - now) * rowHeight();
    viewport()->scroll(dx, pixels);
}

// Draws the selection itself, as a gradient, then has the style draw picture and text. The
// selected flag must be read before it is cleared, which is why the gradient comes first.
void SuggestionBoxDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    if (o.state & QStyle::State_Selected) {
        painter->save();
        // As wide as the whole widget, not the item, so the gradient runs from edge to edge.
        const QRect row(0, o.rect.top(), o.widget ? o.widget->width() : o.rect.width(), o.rect.height());
        OmbrelLinearGradient(selectionGradient).drawGradientDown(painter, row);
        painter->restore();
    }
    // Picture and text over it, without the style's own selection colour.
    o.state &= ~QStyle::State_Selected;
    o.state &= ~QStyle::State_HasFocus;
    o.backgroundBrush = Qt::NoBrush;
    const QWidget *w = o.widget;
    // The style comes from the widget; an option without one gets no picture or text.
    QStyle *style = w ? w->style() : nullptr;
    if (style)
        style->drawControl(QStyle::CE_ItemViewItem, &o, painter, w);
}

// Builds all sections hidden. addDiagnostic() shows its list itself, while addSuggestion() and
// addSignature() only store what they get.
SuggestionPopup::SuggestionPopup(QWidget *parent, const char *name, Qt::WindowFlags flags, CodeEdit *editor)
    : OmbrelFrame(parent, name, flags), m_editor(editor)
{
    setObjectName(QStringLiteral("SuggestionPopup"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    // Popup, lists and buttons all refuse the focus, so opening the popup or clicking in it leaves
    // the keyboard with whatever had it; the cursor methods below move the selection instead.
    setFocusPolicy(Qt::NoFocus);

    m_diagnosticList = makeList(this);
    m_diagnosticList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_diagnosticList, &QListWidget::currentRowChanged, this, &SuggestionPopup::diagnosticSelected);

    m_diagnosticsSeparator = new WidgetSeparator(5, this, Qt::Horizontal);
    baseBackground(m_diagnosticsSeparator);
    m_diagnosticsSeparator->hide();

    m_signatureRow = new QWidget(this);
    baseBackground(m_signatureRow);
    m_signatureRow->hide();
    m_signatureLabel = new TextIconLabel(m_signatureRow);
    baseBackground(m_signatureLabel);
    m_signatureLabel->setIconSet(0, *getSourceBrowserPublicFunctionPixmap());
    m_previous = new OmbrelToolButton(m_signatureRow);
    m_previous->setIcon(QIcon(*getWindowHideToolbarPixmap()));
    m_previous->setAutoRaise(true);
    baseBackground(m_previous);
    m_previous->setToolTip(QStringLiteral("Previous Signature"));
    m_previous->setFocusPolicy(Qt::NoFocus);
    connect(m_previous, &QToolButton::clicked, this, &SuggestionPopup::prevPrototype);
    m_next = new OmbrelToolButton(m_signatureRow);
    m_next->setIcon(QIcon(*getWindowRevealToolbarPixmap()));
    m_next->setAutoRaise(true);
    baseBackground(m_next);
    m_next->setToolTip(QStringLiteral("Next Signature"));
    m_next->setFocusPolicy(Qt::NoFocus);
    connect(m_next, &QToolButton::clicked, this, &SuggestionPopup::nextPrototype);

    m_suggestionsSeparator = new WidgetSeparator(5, this, Qt::Horizontal);
    baseBackground(m_suggestionsSeparator);
    m_suggestionsSeparator->hide();

    m_suggestions = setUpList(new SuggestionListView(this));
    m_suggestions->verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    // The view does not take ownership of a delegate, so the view is made its parent to have it
    // deleted along.
    m_suggestions->setItemDelegate(new SuggestionBoxDelegate(m_suggestions));

    auto *row = new QHBoxLayout(m_signatureRow);
    row->setContentsMargins(3, 3, 3, 3);
    row->addWidget(m_signatureLabel, 100);
    row->addSpacing(5);
    row->addWidget(m_next);
    row->addWidget(m_previous);

    auto *column = new QVBoxLayout(this);
    // One pixel on each side, the width of the frame's line.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    // The order from top to bottom is what the cursor methods assume: diagnostics above
    // suggestions.
    column->addWidget(m_signatureRow);
    column->addWidget(m_diagnosticsSeparator);
    column->addWidget(m_diagnosticList);
    column->addWidget(m_suggestionsSeparator);
    column->addWidget(m_suggestions);
}

void SuggestionPopup::addSuggestion(const CodeEditSuggestion &suggestion)
{
    m_suggestions->suggestions()->append(suggestion);
}

void SuggestionPopup::addSignature(const CodeEditSignature &signature)
{
    m_signatures << signature;
}

void SuggestionPopup::addDiagnostic(const CodeEditDiagnostic &diagnostic)
{
    m_diagnosticList->show();
    if (m_diagnostics.size() >= maximumDiagnostics)
        return;
    // The record goes in before the list item, so a row reported by the list already has its
    // entry. Rows and records share their numbers.
    m_diagnostics << diagnostic;
    new QListWidgetItem(QIcon(diagnostic.bookmark.pixmap(19)), diagnostic.bookmark.title(), m_diagnosticList);
}

// Shows the parts side by side with the current one in bold; parts beyond the label's slots are
// left out. It does not move the position from which the previous and next buttons step.
void SuggestionPopup::setCurrentSignature(const CodeEditSignature &signature)
{
    m_signatureLabel->clearAll();
    m_signatureLabel->setIconSet(0, *getSourceBrowserPublicFunctionPixmap());
    for (int i = 0; i < signature.parts.size() && i < TextIconLabel::slotCount; ++i) {
        m_signatureLabel->setText(i, signature.parts.at(i));
        m_signatureLabel->setBold(i, i == signature.current);
    }
}

void SuggestionPopup::prevPrototype()
{
    const int n = int(m_signatures.size());
    if (n == 0)
        return;
    // Adding n keeps the sum from going negative: with 3 signatures, 0 leads to (0 + 3 - 1) % 3 =
    // 2.
    m_currentSignature = (m_currentSignature + n - 1) % n;
    setCurrentSignature(m_signatures.at(m_currentSignature));
}

void SuggestionPopup::nextPrototype()
{
    const int n = int(m_signatures.size());
    if (n == 0)
        return;
    // The last signature leads back to the first: (2 + 1) % 3 = 0.
    m_currentSignature = (m_currentSignature + 1) % n;
    setCurrentSignature(m_signatures.at(m_currentSignature));
}

void SuggestionPopup::diagnosticSelected(int diagnostic)
{
    // The list reports -1 when no row is current; that is passed over, as is a popup without an
    // editor.
    if (m_editor && diagnostic >= 0 && diagnostic < m_diagnostics.size())
        m_editor->tieBraces(m_diagnostics.at(diagnostic).ranges);
}

// A selection counts only in a list that is shown; one left behind in a hidden list does not.
bool SuggestionPopup::selecting() const
{
    return (shown(m_suggestions) && hasSelection(m_suggestions)) || (shown(m_diagnosticList) && hasSelection(m_diagnosticList));
}

// The rows and their selection stay in the list.
void SuggestionPopup::hideSuggestions()
{
    m_suggestions->hide();
}

// Empty when nothing is selected. It looks at the selection alone, not at whether the list is
// shown; selecting() tells that.
std::optional<CodeEditSuggestion> SuggestionPopup::selectedSuggestion() const
{
    const QModelIndexList selected = m_suggestions->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return std::nullopt;
    return m_suggestions->suggestions()->suggestion(selected.first().row());
}

// D is the diagnostic list above, S the suggestion list below; shown, the two behave as one
// list that wraps around. Neither shown: Up and Down step through the signatures.
void SuggestionPopup::cursorUp()
{
    OmbrelListBox *d = m_diagnosticList;
    SuggestionListView *s = m_suggestions;
    const bool dShown = shown(d), sShown = shown(s);
    if (dShown && sShown) {
        // With nothing selected, Up enters from below, at the last suggestion, and cursorDown()
        // from above, at the diagnostics.
        if (!hasSelection(d) && !hasSelection(s)) {
            s->end();
        } else if (hasSelection(d)) {
            if (d->atHome()) {
                // Only one list may hold a selection: D is tested first, so one left there would
                // keep S from being moved by the next key.
                d->clearSelection();
                s->end();
            } else {
                d->cursorUp(false);
            }
        } else if (s->atHome()) {
            // Up from the first suggestion leads to the last diagnostic, the row just above it on
            // the screen.
            d->end();
            s->clearSelection();
        } else {
            s->cursorUp(false);
        }
    } else if (dShown) {
        d->cursorUp(true);
    } else if (sShown) {
        s->cursorUp(true);
    } else {
        prevPrototype();
    }
}

void SuggestionPopup::cursorDown()
{
    OmbrelListBox *d = m_diagnosticList;
    SuggestionListView *s = m_suggestions;
    const bool dShown = shown(d), sShown = shown(s);
    if (dShown && sShown) {
        if (!hasSelection(d) && !hasSelection(s)) {
            d->cursorDown(true);
        } else if (hasSelection(d)) {
            if (d->atEnd()) {
                d->clearSelection();
                s->home();
            } else {
                d->cursorDown(false);
            }
        } else if (s->atEnd()) {
            // S is sent home before its selection goes, because clearing a selection leaves the
            // current row where it was.
            s->home();
            s->clearSelection();
            d->home();
        } else {
            s->cursorDown(false);
        }
    } else if (dShown) {
        d->cursorDown(true);
    } else if (sShown) {
        s->cursorDown(true);
    } else {
        nextPrototype();
    }
}

// Paging is for the suggestions; without them it is a single step, through the few diagnostics or
// the signatures.
void SuggestionPopup::pageUp()
{
    if (shown(m_suggestions))
        m_suggestions->pageUp();
    else
        cursorUp();
}

void SuggestionPopup::pageDown()
{
    if (shown(m_suggestions))
        m_suggestions->pageDown();
    else
        cursorDown();
}

// Works in two stages when both lists are shown: from the eighth suggestion it goes to the first
// one, and from there to the first diagnostic. With neither shown it does nothing, unlike
// cursorUp().
void SuggestionPopup::home()
{
    OmbrelListBox *d = m_diagnosticList;
    SuggestionListView *s = m_suggestions;
    const bool dShown = shown(d), sShown = shown(s);
    if (dShown && sShown) {
        if (hasSelection(d)) {
            d->home();
        } else if (s->atHome()) {
            d->home();
            s->clearSelection();
        } else {
            s->home();
        }
    } else if (dShown) {
        d->home();
    } else if (sShown) {
        s->home();
    }
}

// The counterpart of home(): from within the diagnostics to their last row, from that to the last
// suggestion. A selection among the suggestions, or none at all, goes straight to the last
// suggestion.
void SuggestionPopup::end()
{
    OmbrelListBox *d = m_diagnosticList;
    SuggestionListView *s = m_suggestions;
    const bool dShown = shown(d), sShown = shown(s);
    if (dShown && sShown) {
        if (hasSelection(d)) {
            if (d->atEnd()) {
                d->clearSelection();
                s->end();
            } else {
                d->end();
            }
        } else {
            s->end();
        }
    } else if (dShown) {
        d->end();
    } else if (sShown) {
        s->end();
    }
}

SimpleLabel::SimpleLabel(const QString &text, QWidget *parent, const char *name) : QLabel(text, parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    QFont f = font();
    f.setWeight(QFont::Bold);
    setFont(f);
    // The 10 pixels beyond the font's height leave room for the rule at the bottom and the gap
    // above it.
    setMinimumHeight(QFontMetrics(f).height() + 10);
}

// Arrow, text and rule are placed from the bottom edge, so they stay together in a label taller
// than its minimum. With a font height of 15 and a label of 25, the arrow starts at 25 - 14 - 2 =
// 9, the text ends at 20 and the rule lies at 24.
void SimpleLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int w = width(), h = height(), f = QFontMetrics(font()).height();
    p.drawPixmap(10, h - (f + 14) / 2 - 2, *getFolderArrowOpenPixmap());
    p.setPen(palette().color(QPalette::Text));
    p.drawText(QRect(QPoint(24, 0), QPoint(w - 1, h - 5)), Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, text());
    p.setPen(OmbrelListView::ruleColor());
    p.drawLine(0, h - 1, w - 1, h - 1);
}
