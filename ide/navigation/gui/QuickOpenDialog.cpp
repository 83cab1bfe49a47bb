/*
 * Offers a filtered list of places and files and opens the one chosen. The store holds the current
 * place, its history and its entries; moving to another place goes through store.forward or
 * store.back, and its refreshVisuals signal leads to refreshMatches, which rebuilds the rows.
 * Typing calls refreshMatches directly. Each row carries the index of its entry in
 * store.matches(), which itemClicked uses to enter a folder or open a file. Focus stays in the
 * line edit, so list keys are handled by eventFilter and keyPressEvent.
 */
#include "ide/navigation/gui/QuickOpenDialog.h"

#include "foundation/images/ImageGetters.h"
#include "ide/navigation/gui/NavigationMainWindow.h"
#include "ui/docking/commands/Actions.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"
#include "ui/toolkit/widgets/MatchListBoxItem.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"
#include "ui/toolkit/widgets/SearchBox.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Paints a row: the icon, the text with the matched range in bold and the link colour, and the
// badge (the folder of rows sharing a name) in grey at the right.
class MatchDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The copy loses its text and icon so that the style paints just the background; both are
        // drawn by hand afterwards.
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        const QString text = plain.text;
        const QIcon icon = plain.icon;
        plain.text.clear();
        plain.icon = QIcon();
        plain.features &= ~QStyleOptionViewItem::HasDecoration;
        // The panel (selection and hover) alone: the base would draw the text again.
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &plain, painter, widget);
        // The icon is centred vertically: in a row 22 high it starts 3 pixels below the top.
        if (!icon.isNull())
            icon.paint(painter, QRect(option.rect.left() + 4, option.rect.top() + (option.rect.height() - 16) / 2, 16, 16));

        const bool selected = option.state & QStyle::State_Selected;
        const QPalette &palette = option.palette;
        const QColor ink = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        // Space for the icon is kept even when there is none, so the texts of all rows line up 24
        // pixels from the left edge.
        int x = option.rect.left() + 4 + 16 + 4;
        const int y = option.rect.top();
        const int h = option.rect.height();
        const int start = index.data(QuickOpenDialog::EntryRole + 10).toInt();
        const int length = index.data(QuickOpenDialog::EntryRole + 11).toInt();
        // A missing or empty range puts the whole text into the first, plain part. For
        // "NavigationPart" with start 10 and length 4 the parts are "Navigation", "Part" and an
        // empty string.
        const bool range = start >= 0 && length > 0 && start < text.size();
        const QString parts[3] = {range ? text.left(start) : text, range ? text.mid(start, length) : QString(),
                                  range ? text.mid(start + length) : QString()};
        painter->save();
        for (int i = 0; i < 3; ++i) {
            QFont font = option.font;
            font.setBold(i == 1);
            painter->setFont(font);
            painter->setPen(i == 1 && !selected ? palette.color(QPalette::Link) : ink);
            // Measured with the font of this very part: bold text is wider, and plain metrics
            // would make the next part overlap it.
            const QFontMetrics metrics(font);
            painter->drawText(QRect(x, y, option.rect.right() - x, h), Qt::AlignLeft | Qt::AlignVCenter, parts[i]);
            x += metrics.horizontalAdvance(parts[i]);
        }
        const QString badge = index.data(QuickOpenDialog::BadgeRole).toString();
        if (!badge.isEmpty()) {
            QFont font = option.font;
            font.setPointSizeF(font.pointSizeF() * 0.85);
            painter->setFont(font);
            const QFontMetrics metrics(font);
            // x now stands at the end of the text, so the badge follows the name directly with a
            // gap of 8 pixels.
            const QRect pill(x + 8, y + 2, metrics.horizontalAdvance(badge) + 10, h - 4);
            painter->setPen(Qt::NoPen);
            painter->setBrush(selected ? palette.color(QPalette::Base) : QColor(220, 220, 220));
            painter->drawRoundedRect(pill, 6, 6);
            painter->setPen(QColor(96, 96, 96));
            painter->drawText(pill, Qt::AlignCenter, badge);
        }
        // Pairs with the save above; the painter is shared by all rows, so font, pen and brush
        // must not leak into the next one.
        painter->restore();
    }
};

// The delegate above reads these two values as EntryRole + 10 and EntryRole + 11, so both places
// must change together.
constexpr int StartRole = QuickOpenDialog::EntryRole + 10;
constexpr int LengthRole = QuickOpenDialog::EntryRole + 11;

QIcon commandIcon(const char *name, QPixmap *fallback)
{
    // The command's own icon wins, so the button looks like the command elsewhere. The fallback is
    // used when the command is absent or has no icon, and may be null.
    if (QAction *action = Actions::find(QString::fromLatin1(name)); action && !action->icon().isNull())
        return action->icon();
    return fallback ? QIcon(*fallback) : QIcon();
}

} // namespace

QPixmap QuickOpenDialog::entryPixmap(const PlaceEntry &entry)
{
    // Stays null for NoIcon, in which case an empty pixmap is returned; callers test it with
    // isNull.
    QPixmap *pixmap = nullptr;
    switch (entry.icon) {
    case PlaceEntry::FileIcon:
    case PlaceEntry::DocumentIcon: pixmap = getGenericTextDocumentPixmap(); break;
    case PlaceEntry::FolderIcon: pixmap = getGenericClosedFolderPixmap(); break;
    case PlaceEntry::OpenFolderIcon: pixmap = getGenericOpenFolderPixmap(); break;
    case PlaceEntry::RootIcon: pixmap = getDeviceFixedPixmap(); break;
    case PlaceEntry::NoIcon: break;
    }
    return pixmap ? *pixmap : QPixmap();
}

namespace {

const QIcon &entryIcon(const PlaceEntry &entry)
{
    // Built on the first call and kept for the life of the program. A new icon kind needs a larger
    // array and loop, otherwise its value falls outside and gets the icon of slot 0.
    static const std::array<QIcon, 6> icons = [] {
        std::array<QIcon, 6> out;
        for (int kind = 0; kind < 6; ++kind) {
            PlaceEntry probe;
            probe.icon = PlaceEntry::Icon(kind);
            const QPixmap pixmap = QuickOpenDialog::entryPixmap(probe);
            if (!pixmap.isNull())
                out[std::size_t(kind)] = QIcon(pixmap);
        }
        return out;
    }();
    return icons[std::size_t(entry.icon) < icons.size() ? std::size_t(entry.icon) : 0];
}

} // namespace

QuickOpenDialog::QuickOpenDialog(const Where &start, QWidget *parent, const char *name, Qt::WindowFlags flags)
    : OmbrelFrame(parent, name, flags)
{
    setFrameStyle(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);

    strip = new WidgetStrip(this);
    struct Place { Where::Place place; const char *text; QPixmap *(*pixmap)(); };
    static const Place places[] = {
        {Where::SolutionFiles, "Solution Files", getSolutionIconPixmap},
        {Where::Home, "Home", getWebHomePixmap},
        {Where::Computer, "Computer", getMyComputerPixmap},
        {Where::Macros, "Macros", getMacroIconPixmap},
    };
    for (const Place &place : places) {
        const QString text = tr(place.text);
        auto *action = new OmbrelAction(text, QIcon(*place.pixmap()), text, QKeySequence(), this);
        // Indexed by the place's enum value; actionSelected turns the index back into the place,
        // so the two must agree.
        placeActions[std::size_t(place.place)] = action;
        action->addTo(strip);
        connect(action, &OmbrelAction::activated, this, [this, action] { actionSelected(action); });
    }
    strip->addStretch(100);
    upAction = new OmbrelAction(tr("Up"), QIcon(*getChangeUpPixmap()), tr("Up"), QKeySequence(), this);
    connect(upAction, &OmbrelAction::activated, this, &QuickOpenDialog::cdUp);
    upAction->addTo(strip);
    strip->addSeparator();

    backButton = new QToolButton(strip);
    backButton->setAutoRaise(true);
    backButton->setIcon(commandIcon("Browser.Back", getSourceBrowserBackPixmap()));
    backButton->setToolTip(tr("Back"));
    // The store is the context object, so the connection ends with it and the lambda cannot run on
    // a destroyed store.
    connect(backButton, &QToolButton::clicked, &store, [this] { store.back(); });
    strip->addWidget(backButton);
    forwardButton = new QToolButton(strip);
    forwardButton->setAutoRaise(true);
    forwardButton->setIcon(commandIcon("Browser.Forward", getSourceBrowserForwardPixmap()));
    forwardButton->setToolTip(tr("Forward"));
    connect(forwardButton, &QToolButton::clicked, &store, [this] { store.forward(); });
    strip->addWidget(forwardButton);

    searchBox = new SearchBox(this, nullptr, SearchBox::NoButton);
    lineEdit = searchBox->lineEdit();
    lineEdit->setShowDescriptionWithFocus(true);
    // Lets eventFilter see Tab and Backtab before Qt uses them to move the focus.
    lineEdit->installEventFilter(this);

    listBox = new OmbrelListBox(false, this);
    listBox->setFrameStyle(QFrame::NoFrame);
    // Clicking a row must not take the focus from the line edit, where typing and the key handling
    // start.
    listBox->setFocusPolicy(Qt::NoFocus);
    listBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listBox->setItemDelegate(new MatchDelegate(listBox));
    // Needed for itemEntered while no mouse button is down; listBoxOnItem relies on it to move the
    // selection under the pointer.
    listBox->setMouseTracking(true);
    // Every row is one line high: the view need not measure 20,000 rows per keystroke.
    listBox->setUniformItemSizes(true);
    listBox->hide();

    layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    // For open files there is no choice of place, so the strip is left out of the layout.
    // refreshMatches checks its hidden state to leave it out of the height too.
    if (start.place() == Where::OpenFiles) {
        strip->hide();
    } else {
        layout->addWidget(strip);
        layout->addSpacing(2);
    }
    layout->addWidget(searchBox);
    layout->addWidget(listBox);

    connect(lineEdit, &QLineEdit::textChanged, this, &QuickOpenDialog::textChanged);
    connect(searchBox, &SearchBox::closeClicked, this, &QuickOpenDialog::close);
    connect(listBox, &QListWidget::itemEntered, this, &QuickOpenDialog::listBoxOnItem);
    connect(&store, &VirtualStore::refreshVisuals, this, &QuickOpenDialog::refreshVisuals);
    connect(listBox, &QListWidget::itemClicked, this, &QuickOpenDialog::itemClicked);
    setFocusProxy(lineEdit);

    // refreshMatches takes row and widget sizes before the dialog is first shown; polishing now
    // makes the style's fonts count in them.
    ensurePolished();
    listBox->ensurePolished();
    // Comes last, because the refresh for the first place uses the widgets and connections made
    // above.
    store.forward(start);
}

OmbrelAction *QuickOpenDialog::placeAction(Where::Place place) const
{
    // Null for a value outside the table, so callers have to check the result.
    return int(place) >= 0 && std::size_t(place) < placeActions.size() ? placeActions[std::size_t(place)] : nullptr;
}

void QuickOpenDialog::setMargin(int margin)
{
    // refreshMatches reads these margins back from the layout when it next computes the fixed
    // height.
    layout->setContentsMargins(margin, margin, margin, margin);
}

void QuickOpenDialog::refreshMatches()
{
    // Outer blanks are dropped and inner runs become one space: "  Outline  Win " filters by
    // "outline win".
    filter = lineEdit->text().toLower().simplified();
    listBox->setUpdatesEnabled(false);
    listBox->clear();
    // A reference on purpose: the match range is written back into the store's entries, including
    // the ones that are not listed.
    QList<PlaceEntry> &entries = store.matches();
    int current = -1;
    QListWidgetItem *previous = nullptr;
    for (int i = 0; i < entries.size(); ++i) {
        PlaceEntry &entry = entries[i];
        // An empty filter is found at 0 with length 0, so every entry is listed and none is
        // highlighted.
        const int found = filter.isEmpty() ? 0 : int(entry.text.toLower().indexOf(filter));
        entry.start = found;
        entry.length = found >= 0 ? int(filter.size()) : 0;
        if (found < 0)
            continue;
        MatchData match;
        match.start = entry.start;
        match.length = entry.length;
        match.text = entry.text;
        auto *row = new MatchListBoxItem(match);
        // One icon per kind, shared by the rows, instead of one made per row.
        row->setIcon(entryIcon(entry));
        // The entry's index, not the row number, since filtered entries leave gaps. If the second
        // of three entries does not match, the two rows carry 0 and 2.
        row->setData(EntryRole, i);
        row->setData(StartRole, entry.start);
        row->setData(LengthRole, entry.length);
        // Compares with the last listed row, so equal names get badges when they are neighbours in
        // the list. The badge is the containing folder's name: "/src/ui/Path.h" gives "ui".
        if (previous && previous->text() == entry.text) {
            const int before = previous->data(EntryRole).toInt();
            previous->setData(BadgeRole, QFileInfo(QFileInfo(entries[before].path).path()).fileName());
            row->setData(BadgeRole, QFileInfo(QFileInfo(entry.path).path()).fileName());
        }
        listBox->addItem(row);
        // The stored name and the filter are both compared lower-cased, so that a name that
        // starts with a capital letter is preselected too.
        if (current < 0 && entry.text.toLower().startsWith(filter))
            current = listBox->count() - 1;
        previous = row;
    }
    listBox->setUpdatesEnabled(true);
    const int rows = listBox->count();
    // No name starts with the filter, so the first row that contains it is taken and Return still
    // has a target.
    if (current < 0 && rows > 0)
        current = 0;
    if (current >= 0)
        listBox->setCurrentRow(current);

    // Row 0 stands for all rows, as they share one height. Three rows of 18 pixels, if that many
    // may be visible, give 54 and a list fixed at 55.
    const int rowHeight = rows > 0 ? std::max(listBox->sizeHintForRow(0), 1) : 0;
    const int listHeight = rowHeight * std::min(rows, maxVisibleRows);
    listBox->setFixedHeight(listHeight + 1);
    if (QListWidgetItem *item = listBox->currentItem())
        listBox->scrollToItem(item);
    const QMargins margins = layout->contentsMargins();
    int height = listHeight + searchBox->sizeHint().height() + margins.top() + margins.bottom();
    // isHidden reports an explicit hide, whereas isVisible would also be false for a strip whose
    // dialog is not shown yet. The 2 is the spacing the constructor put below the strip.
    if (!strip->isHidden())
        height += strip->sizeHint().height() + 2;
    // The extra pixel matches the one added to the list's height and is left out when the list is
    // hidden.
    setFixedHeight(height + (rows > 0 ? 1 : 0));

    if (rows > 0) {
        listBox->show();
        lineEdit->setStatus(QString());
    } else {
        listBox->hide();
        lineEdit->setStatus(tr("No match"), OmbrelLinearGradient(0xF01));
    }
}

void QuickOpenDialog::clearAndFocus()
{
    const QSignalBlocker blocker(searchBox);
    searchBox->clearAndFocus();
}

void QuickOpenDialog::itemClicked(QListWidgetItem *item)
{
    if (!item || item->type() != MatchListBoxItem::Type)
        return;
    const int index = item->data(EntryRole).toInt();
    // Guards against a row whose index no longer fits the store's current entries.
    if (index < 0 || index >= store.matches().size())
        return;
    // Copied, because moving the store to another place may replace the entries while this one is
    // still in use.
    const PlaceEntry entry = store.matches().at(index);
    // Entries whose text starts with "$" go straight to their folder, without the existence test
    // applied to the others.
    if (entry.text.startsWith(QLatin1Char('$'))) {
        clearAndFocus();
        store.forward(QDir(entry.path));
        return;
    }
    const QFileInfo info(entry.path);
    // A path that has vanished does nothing, and the dialog stays open for another choice.
    if (!info.exists())
        return;
    if (info.isDir()) {
        clearAndFocus();
        store.forward(QDir(info.absoluteFilePath()));
        return;
    }
    close();
    navigationMainWindow()->openFile(entry.path, 0);
}

void QuickOpenDialog::matchActivated(int index)
{
    // Here the index is a row of the list, not an entry. A row out of range yields null, which
    // itemClicked ignores.
    itemClicked(listBox->item(index));
}

void QuickOpenDialog::listBoxOnItem(QListWidgetItem *item)
{
    if (item)
        listBox->setCurrentItem(item);
}

void QuickOpenDialog::actionSelected(OmbrelAction *action)
{
    for (std::size_t i = 0; i < placeActions.size(); ++i) {
        if (placeActions[i] && placeActions[i] == action) {
            store.forward(Where(Where::Place(i)));
            return;
        }
    }
}

void QuickOpenDialog::cdUp()
{
    const Where here = store.front();
    // A collection is not a directory, so there is no parent to go to.
    if (here.isCollection())
        return;
    {
        // Blocked so that clearing the filter does not rebuild the rows of the place that is about
        // to be left.
        const QSignalBlocker blocker(lineEdit);
        lineEdit->clear();
    }
    QDir dir = here.dir();
    // Above a root comes the Computer place; any other directory moves to its parent, for example
    // from "/usr/lib" to "/usr".
    if (dir.isRoot()) {
        store.forward(Where(Where::Computer));
        return;
    }
    dir.cdUp();
    store.forward(Where(dir));
}

void QuickOpenDialog::textChanged()
{
    const QString text = lineEdit->text();
    // Works as a shortcut when the character is the whole text; "$x" is an ordinary filter. The
    // text was copied beforehand, since the field is cleared before the place is chosen.
    if (text == QLatin1String("$") || text == QLatin1String("~")) {
        {
            const QSignalBlocker blocker(lineEdit);
            lineEdit->clear();
        }
        store.forward(Where(text == QLatin1String("$") ? Where::Macros : Where::Home));
        return;
    }
    refreshMatches();
}

void QuickOpenDialog::refreshVisuals()
{
    // The buttons follow the store's history, so this has to run after each move, whether it came
    // from a button, a row or a shortcut.
    forwardButton->setEnabled(store.forwardAvailable());
    backButton->setEnabled(store.backAvailable());
    upAction->setEnabled(int(store.front().place()) > 7);
    refreshMatches();
    lineEdit->setDescription(store.front().description());
}

void QuickOpenDialog::close()
{
    QWidget::close();
    // Inside a popup menu, closing this widget alone would leave an empty menu open, so the menu
    // is closed as well.
    if (QWidget *parent = parentWidget(); parent && parent->inherits("QMenu"))
        parent->close();
}

void QuickOpenDialog::clearBadge()
{
    lineEdit->setStatus(QString());
}

bool QuickOpenDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Events other than key presses in the line edit take the normal route.
    if (watched != lineEdit || event->type() != QEvent::KeyPress)
        return OmbrelFrame::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const int rows = listBox->count();
    switch (key->key()) {
    case Qt::Key_Escape:
        close();
        // False lets the key travel on to the line edit after the dialog has closed.
        return false;
    case Qt::Key_O:
        // Only plain Ctrl+O is a command; an "o" or "O" being typed goes on to the line edit.
        if (key->modifiers() != Qt::ControlModifier)
            return false;
        key->accept();
        close();
        // The dialog's parent is passed on, as this dialog has just been closed.
        navigationMainWindow()->runProjectOpenDialog(parentWidget(), int(Where::SolutionFiles));
        return true;
    case Qt::Key_Tab: {
        const int row = listBox->currentRow();
        // Wraps around: with three rows, Tab on row 2 goes to row 0, and Backtab on row 0 goes to
        // row 2. True is returned even without rows, so the focus never leaves the field.
        if (rows > 0)
            listBox->setCurrentRow(row < 0 || row + 1 >= rows ? 0 : row + 1);
        return true;
    }
    case Qt::Key_Backtab: {
        const int row = listBox->currentRow();
        if (rows > 0)
            listBox->setCurrentRow(row <= 0 ? rows - 1 : row - 1);
        return true;
    }
    default:
        return false;
    }
}

void QuickOpenDialog::keyPressEvent(QKeyEvent *event)
{
    // Receives the keys that the focused line edit leaves unhandled and passes up. Unlike Tab, the
    // arrow keys stop at the first and last row.
    const int rows = listBox->count();
    const int row = listBox->currentRow();
    const bool controlOnly = event->modifiers() == Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Up:
        clearBadge();
        if (row > 0)
            listBox->setCurrentRow(row - 1);
        return;
    case Qt::Key_Down:
        clearBadge();
        // Without a current row, row is -1, and Down selects row 0 if there is one.
        if (row + 1 < rows)
            listBox->setCurrentRow(row < 0 ? 0 : row + 1);
        return;
    case Qt::Key_Home:
    case Qt::Key_End:
        // In the line edit, Home and End belong to the text cursor; Ctrl alone with them moves
        // through the list instead.
        if (!controlOnly && lineEdit->hasFocus())
            break;
        clearBadge();
        if (rows > 0)
            listBox->setCurrentRow(event->key() == Qt::Key_Home ? 0 : rows - 1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Without a current row this passes null, which itemClicked ignores.
        itemClicked(listBox->currentItem());
        return;
    case Qt::Key_PageDown:
        clearBadge();
        listBox->pageDown();
        return;
    case Qt::Key_PageUp:
        clearBadge();
        listBox->pageUp();
        return;
    case Qt::Key_Alt:
        close();
        // Leaves the switch instead of returning, so the event is ignored below and Alt still
        // reaches the parent.
        break;
    default:
        break;
    }
    event->ignore();
}
