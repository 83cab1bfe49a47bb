/*
 * Keeps the list of line bookmarks: tree rows that each hold a path and a zero-based line, and the
 * marks open editors show for them. Commands and list signals reach the window, which looks up the
 * row and updates the editor's mark through the services object. Going to a row emits
 * locateBookmark with a record built from it. m_current is the row last gone to, from which the
 * next and previous commands step; their in-document forms start from the caret.
 * editorLinesChanged keeps rows on their text, and sessions store the rows as XML elements.
 */
#include "ide/history/BookmarksWindow.h"

#include "foundation/Seams.h"
#include "ide/history/BookmarkDragObject.h"
#include "ide/history/HistoryServices.h"
#include "ide/history/core/HistoryManager.h"
#include "ui/docking/docking/DockWindowRoster.h"

#include "foundation/GradientFill.h"
#include "foundation/Release.h"
#include "foundation/XmlObject.h"
#include "ide/editor/CodeEdit.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/OmbrelToolButton.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QDomDocument>
#include <QDrag>
#include <QHeaderView>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

// Set from outside this file and not deleted here; services() covers the time while it is null.
BookmarksWindowServices *bookmarksWindowServices = nullptr;
// The result may be null, which is what the seam below tests for.
BookmarksWindow *bookmarksWindow()
{
    return roster::made<BookmarksWindow>("BookmarksWindow");
}

// What the part's row makes, for the start-up's wiring report.
DRAVO_SEAM("bookmarksWindow", "history", "line bookmarks are not listed and F2 finds none",
           [] { return bookmarksWindow() != nullptr; });

BookmarksWindowServices::~BookmarksWindowServices() = default;

namespace {

// Rows made by setBookmark during this run; the next plain row takes the count plus one.
int s_rowCount = 0;
// Whether deleting a row also clears the editor's mark of its line (off while the line itself
// has just been deleted in the editor).
bool s_clearEditorMarks = true;

// Falls back to a default-made object, so callers can use the reference without a null test. They
// still have to test the editor it returns.
BookmarksWindowServices &services()
{
    static BookmarksWindowServices none;
    return bookmarksWindowServices ? *bookmarksWindowServices : none;
}

// Checks the item's type before the cast, because the tree hands out plain QTreeWidgetItem
// pointers. Null and items of another type both give null, and callers pass in whatever the list
// returns without testing it first.
BookmarkItem *asRow(QTreeWidgetItem *item)
{
    return item && item->type() == BookmarkItem::itemType ? static_cast<BookmarkItem *>(item) : nullptr;
}

} // namespace

// ---- Rows -----------------------------------------------------------------------------------

BookmarkItem::BookmarkItem(QTreeWidget *list, QTreeWidgetItem *after)
    : OmbrelListViewItem(list, after, {}, itemType)
{
    // A row made this way has no path yet, so dragging stays off until setPath gives it one.
    setFlags(flags() & ~Qt::ItemIsDragEnabled);
}

BookmarkItem::BookmarkItem(QTreeWidget *list, QTreeWidgetItem *after, const Path &file, int line, int column, int fill)
    : OmbrelListViewItem(list, after, {}, itemType)
    , m_line(line)
    , m_column(column)
{
    setColor(fill);
    setPath(file.osPathQString());
    setFlags(flags() | Qt::ItemIsDragEnabled);
}

BookmarkItem::~BookmarkItem() = default;

void BookmarkItem::setExtra(const QString &text)
{
    m_extra = text;
    emitDataChanged();
}

void BookmarkItem::setPath(const QString &path)
{
    m_path = path;
    // Only a row with a path can be dragged. The test is for a null string, so an empty but
    // non-null path still turns dragging on.
    setFlags(path.isNull() ? flags() & ~Qt::ItemIsDragEnabled : flags() | Qt::ItemIsDragEnabled);
    invalidateHeight();
    emitDataChanged();
}

// Does not sort the list again. linesInserted and linesDeleted move all later rows of a file by
// the same amount, which leaves their order by line as it was.
void BookmarkItem::setLine(int line)
{
    m_line = line;
    invalidateHeight();
    emitDataChanged();
}

void BookmarkItem::setColumn(int column)
{
    m_column = column;
    invalidateHeight();
}

void BookmarkItem::setNumber(int number)
{
    m_number = number;
    resort();
}

void BookmarkItem::setColor(int color)
{
    m_color = color;
    // A colour without a pixmap clears the icon, so the row does not go on showing the flag of its
    // former colour.
    if (QPixmap *flag = OmbrelLinearGradient::toolbuttonPixmap(color))
        setPixmap(0, *flag);
    else
        setPixmap(0, QPixmap());
    emitDataChanged();
}

// Sorts the whole list by its present column and direction, for use after a change that can move
// the row. Nothing happens for a row outside an OmbrelListView or while the sorting column is
// negative.
void BookmarkItem::resort()
{
    if (auto *view = qobject_cast<OmbrelListView *>(treeWidget()))
        if (view->sortingColumn() >= 0)
            view->sortItems(view->sortingColumn(), view->sortingAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
}

Bookmark BookmarkItem::bookmark() const
{
    Bookmark b(m_path, m_line + 1, m_column + 1, m_extra, Bookmark::NoLevel, GradientFill::Fill(m_color), 0, QString());
    const QDateTime now = QDateTime::currentDateTime();
    b.setField(Bookmark::Created, now);
    b.setField(Bookmark::LastVisited, now);
    b.setField(Bookmark::LastClosed, now);
    b.setSequence(0);
    return b;
}

// The texts are worked out from the fields on each request, so the setters only have to announce a
// change. A row for /src/main.cpp with m_line 41 shows "main.cpp : 42" in column 1. Column 0 has
// no text, and roles other than the display text go to the base class.
QVariant BookmarkItem::data(int column, int role) const
{
    if (role == Qt::DisplayRole) {
        switch (column) {
        case 1:
            return QStringLiteral("%1 : %2").arg(m_path.section(QLatin1Char('/'), -1)).arg(m_line + 1);
        case 2:
            return m_extra;
        default:
            return QString();
        }
    }
    return OmbrelListViewItem::data(column, role);
}

// A tie in one column falls through to the next: colour, then path, then line, then the base
// class's comparison of column 2. Two rows of one colour in a.cpp and b.cpp are therefore ordered
// by path, whatever their lines.
int BookmarkItem::compare(const OmbrelListViewItem *other, int column, bool ascending) const
{
    // The type is tested before the cast below; an item of another kind has no colour, path or
    // line to compare.
    if (other->type() != itemType)
        return -1;
    const auto *o = static_cast<const BookmarkItem *>(other);
    if (column == 0) {
        if (m_color != o->m_color)
            return m_color < o->m_color ? -1 : 1;
        column = 1;
    }
    if (column == 1) {
        if (const int c = QString::compare(m_path, o->m_path, Qt::CaseSensitive))
            return c < 0 ? -1 : 1;
        if (m_line != o->m_line)
            return m_line < o->m_line ? -1 : 1;
        column = 2;
    }
    return OmbrelListViewItem::compare(other, column, ascending);
}

// ---- The list -------------------------------------------------------------------------------

BookmarkListView::BookmarkListView(QWidget *parent)
    : OmbrelListView(parent)
{
    setDragEnabled(true);
}

// Only the first selected row is carried. The caller gets a new object, or null when no bookmark
// row is selected.
QMimeData *BookmarkListView::dragObject() const
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    BookmarkItem *row = asRow(selected.isEmpty() ? nullptr : selected.first());
    return row ? new BookmarkDragObject(row->bookmark()) : nullptr;
}

void BookmarkListView::startDrag(Qt::DropActions)
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    BookmarkItem *row = asRow(selected.isEmpty() ? nullptr : selected.first());
    if (!row)
        return;
    // Copy is the one action offered, so a drop never means that the row should leave the list.
    // The record is built now and does not follow later changes of the row.
    BookmarkDragObject::makeDrag(const_cast<BookmarkListView *>(this), row->bookmark())->exec(Qt::CopyAction);
}

// ---- The window -----------------------------------------------------------------------------

BookmarksWindow::BookmarksWindow(const QString &title, const QPixmap &icon, const char *windowName, QWidget *parent,
                                 const char *name, Qt::WindowFlags flags)
    : OmbrelDockWindow(title, icon, QString::fromLatin1(windowName), parent, QString::fromLatin1(name), flags)
{
    // The setting is kept per caption: if captionOf gives "Bookmarks", the key is
    // "Windows/Bookmarks/Autoconfirm Delete".
    const QString key = QStringLiteral("Windows/") + captionOf(title) + QStringLiteral("/Autoconfirm Delete");
    m_confirmClass = std::make_unique<PropertyClass>(key, PropertyClass::Boolean);
    m_confirmClass->setDefault(QStringLiteral("Yes"));
    // Built from the pointer to m_confirmClass, so the class and its default have to be set up
    // first. clearAllBookmarks hands this value to its question box.
    m_confirm = std::make_unique<EnvironmentPropertyValue>(m_confirmClass.get(), EnvironmentPropertyValue::ProductScope);

    m_fillButton = new OmbrelToolButton(this, "DefaultBookmarkWidget");
    m_fillButton->hide();
    auto *fillMenu = new OmbrelPopupMenu(m_fillButton);
    auto *strip = new PaletteStrip(fillMenu, "bookmark-fill-strip", PaletteStrip::BookmarkColors, false);
    auto *stripAction = new QWidgetAction(fillMenu);
    stripAction->setDefaultWidget(strip);
    fillMenu->addAction(stripAction);
    connect(strip, qOverload<const QString &>(&PaletteStrip::selected), this, &BookmarksWindow::setDefaultBookmarkFill);
    // A click inside a widget action does not close the menu around it, so the strip's signal has
    // to.
    connect(strip, qOverload<const QString &>(&PaletteStrip::selected), fillMenu, &QMenu::close);
    m_fillButton->setMenu(fillMenu);
    m_fillButton->setPopupMode(QToolButton::InstantPopup);
    m_fillButton->setAutoRaise(true);
    m_fillButton->setToolTip(QStringLiteral("Default Bookmark Fill"));
    if (QPixmap *p = OmbrelLinearGradient::toolbuttonPixmap(defaultFill()))
        m_fillButton->setIcon(QIcon(*p));
    GUIBuilder::registerObject(m_fillButton, QStringLiteral("DefaultBookmarkWidget"));

    if (environment)
        connect(environment, &EnvironmentSettings::settingChanged, this, &BookmarksWindow::bookmarkSettingChanged);

    // The window serves every bookmark command of the IDE's table.
    const struct
    {
        const char *command;
        // The member's type also picks the overload: where a slot name such as goToBookmark or
        // clearBookmark has several forms, the one without arguments is taken.
        void (BookmarksWindow::*slot)();
    } commands[] = {
        {"BookmarkGoTo", &BookmarksWindow::goToBookmark},
        {"BookmarkEdit", &BookmarksWindow::editBookmark},
        {"BookmarkDelete", &BookmarksWindow::deleteBookmark},
        {"BookmarkNext", &BookmarksWindow::nextBookmark},
        {"BookmarkPrev", &BookmarksWindow::prevBookmark},
        {"BookmarkFirst", &BookmarksWindow::firstBookmark},
        {"BookmarkLast", &BookmarksWindow::lastBookmark},
        {"BookmarkClearAll", &BookmarksWindow::clearAllBookmarks},
        {"BookmarkNextInDocument", &BookmarksWindow::nextBookmarkInDocument},
        {"BookmarkPrevInDocument", &BookmarksWindow::prevBookmarkInDocument},
        {"BookmarkFirstInDocument", &BookmarksWindow::firstBookmarkInDocument},
        {"BookmarkLastInDocument", &BookmarksWindow::lastBookmarkInDocument},
        {"BookmarkClearAllInDocument", &BookmarksWindow::clearAllBookmarksInDocument},
        {"BookmarkClear", &BookmarksWindow::clearBookmark},
        {"BookmarkSet1", &BookmarksWindow::dropBookmark1},
        {"BookmarkSet2", &BookmarksWindow::dropBookmark2},
        {"BookmarkSet3", &BookmarksWindow::dropBookmark3},
        {"BookmarkSet4", &BookmarksWindow::dropBookmark4},
        {"BookmarkSet5", &BookmarksWindow::dropBookmark5},
        {"BookmarkSet6", &BookmarksWindow::dropBookmark6},
        {"BookmarkSet7", &BookmarksWindow::dropBookmark7},
        {"BookmarkSet8", &BookmarksWindow::dropBookmark8},
        {"BookmarkSet9", &BookmarksWindow::dropBookmark9},
        {"BookmarkGoTo1", &BookmarksWindow::goToBookmark1},
        {"BookmarkGoTo2", &BookmarksWindow::goToBookmark2},
        {"BookmarkGoTo3", &BookmarksWindow::goToBookmark3},
        {"BookmarkGoTo4", &BookmarksWindow::goToBookmark4},
        {"BookmarkGoTo5", &BookmarksWindow::goToBookmark5},
        {"BookmarkGoTo6", &BookmarksWindow::goToBookmark6},
        {"BookmarkGoTo7", &BookmarksWindow::goToBookmark7},
        {"BookmarkGoTo8", &BookmarksWindow::goToBookmark8},
        {"BookmarkGoTo9", &BookmarksWindow::goToBookmark9},
    };
    if (::actions)
        for (const auto &c : commands)
            ::actions->connectCommand(QString::fromLatin1(c.command), this, [this, slot = c.slot] { (this->*slot)(); });

    if (guiBuilder)
        guiBuilder->populate(toolbar(), QStringLiteral("BookmarkStrip"));

    m_list = new BookmarkListView(this);
    m_list->setEmptyMessage(QStringLiteral("No bookmarks"));
    m_list->setHeaderLabels({QString(), QStringLiteral("File Location"), QStringLiteral("Text")});
    m_list->setItemMargin(1);
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setStretchLastSection(true);
    m_list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    // Column 0 ascending groups rows by colour, then by path and line, as BookmarkItem::compare
    // does. The same order is what rows() returns, so changing the sorting also changes where the
    // next and previous commands lead.
    m_list->setSorting(0, true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    frameLayout()->addWidget(m_list, 100);
    setFocusProxy(m_list);

    connect(m_list, &QTreeWidget::itemActivated, this,
            qOverload<QTreeWidgetItem *>(&BookmarksWindow::goToBookmark));
    // For a scroll area such as the tree, the position comes in viewport coordinates. It therefore
    // fits itemAt and columnAt as it is, and the viewport does the mapping to the screen.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QTreeWidgetItem *item = m_list->itemAt(pos);
        bookmarkContextMenuRequested(item, m_list->viewport()->mapToGlobal(pos), m_list->columnAt(pos.x()));
    });
}

BookmarksWindow::~BookmarksWindow()
{
}

QString BookmarksWindow::dockSite(const QString &) const
{
    return QStringLiteral("DockRightMiddle");
}

// Green stands in while there is no environment or it has no such setting, so callers always have
// a fill to use.
int BookmarksWindow::defaultFill()
{
    if (!environment || !environment->bookmarkDefaultFill)
        return GradientFill::FillGreen;
    return GradientFill::decodeGradient(environment->bookmarkDefaultFill->toString());
}

// Rows in the order the list shows them. The result is a separate list, so callers can delete rows
// while looping over it; the pointers to the remaining rows stay valid.
QList<BookmarkItem *> BookmarksWindow::rows() const
{
    QList<BookmarkItem *> out;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (BookmarkItem *row = asRow(m_list->topLevelItem(i)))
            out << row;
    return out;
}

BookmarkItem *BookmarksWindow::lastRow() const
{
    const QList<BookmarkItem *> all = rows();
    return all.isEmpty() ? nullptr : all.last();
}

// Null when the path is null or the services find no editor for it. Callers then change the row
// alone.
CodeEdit *BookmarksWindow::editorOf(const QString &path) const
{
    return path.isNull() ? nullptr : services().findEdit(Path(path));
}

// The one place where a row is deleted, so that the editor's mark and m_current stay in step with
// the list. Null is accepted and does nothing, which lets callers pass the result of a lookup
// straight in.
void BookmarksWindow::deleteBookmarkItem(BookmarkItem *row)
{
    if (!row)
        return;
    // Must come before the delete, since the path and line are read from the row.
    if (s_clearEditorMarks)
        if (CodeEdit *editor = editorOf(row->path()))
            editor->setBookmarkIcon(row->line(), 0);
    // Compared while the row still exists. Afterwards m_current falls back to the first row left:
    // with A, B, C and m_current on B, deleting B puts it on A, and the next command goes to C.
    const bool wasCurrent = row == m_current;
    delete row;
    if (wasCurrent) {
        const QList<BookmarkItem *> all = rows();
        m_current = all.isEmpty() ? nullptr : all.first();
    }
}

// Adds a row and makes it the list's current item, but leaves m_current alone, so setting a
// bookmark does not move the point from which next and previous step.
BookmarkItem *BookmarksWindow::setBookmark(const Path &file, int line, int column, int number, int fill)
{
    // A fill of 0 stands for the user's default colour.
    if (fill == 0)
        fill = defaultFill();
    const QString os = file.osPathQString();
    // One row per path and line: an existing one is deleted and replaced. That also clears the
    // editor's mark, which is why the new mark is set only further down.
    for (BookmarkItem *row : rows())
        if (row->path() == os && row->line() == line) {
            deleteBookmarkItem(row);
            break;
        }
    auto *row = new BookmarkItem(m_list, lastRow(), file, line, column, fill);
    if (number >= 0)
        number = ++s_rowCount;
    row->setNumber(number);
    m_list->setCurrentItem(row);
    m_list->scrollToItem(row);
    // Without an open editor the row is still made, but with no text. With one, the line's text is
    // stored with its white space collapsed, so "  int   x;" becomes "int x;".
    if (CodeEdit *editor = services().findEdit(file)) {
        editor->setBookmarkIcon(line, fill, digitOf(row->number()));
        row->setExtra(editor->buffer().text(line).simplified());
    }
    return row;
}

// Leaves the list as it is when no row matches both path and line. After a deletion the list's
// current item moves to the first remaining row, without going to it in an editor.
void BookmarksWindow::clearBookmark(const Path &file, int line)
{
    const QString os = file.osPathQString();
    for (BookmarkItem *row : rows()) {
        if (row->path() == os && row->line() == line) {
            deleteBookmarkItem(row);
            const QList<BookmarkItem *> all = rows();
            if (!all.isEmpty()) {
                m_list->setCurrentItem(all.first());
                m_list->scrollToItem(all.first());
            }
            return;
        }
    }
}

void BookmarksWindow::clearBookmark()
{
    if (CodeEdit *editor = services().currentCodeEditor())
        clearBookmark(editor->filePath(), editor->caret().line);
}

// Compares Path objects, while setBookmark and the line updates compare the stored strings. The
// result is ordered by line, whatever the list is sorted by, and the in-document commands depend
// on that; rows on equal lines keep their order from the list.
BookmarkList BookmarksWindow::bookmarksInFile(const Path &file) const
{
    BookmarkList out;
    for (BookmarkItem *row : rows())
        if (!row->path().isNull() && Path(row->path()) == file)
            out << row;
    std::stable_sort(out.begin(), out.end(), [](const BookmarkItem *a, const BookmarkItem *b) {
        return a->line() < b->line();
    });
    return out;
}

void BookmarksWindow::del()
{
    deleteBookmark();
}

// Works on the list's current item, which need not be m_current. With no current item the null
// passes through and nothing is deleted.
void BookmarksWindow::deleteBookmark()
{
    deleteBookmarkItem(asRow(m_list->currentItem()));
}

void BookmarksWindow::editBookmark()
{
    QPointer<BookmarkItem> row = asRow(m_list->currentItem());
    if (!row) {
        emit message(QStringLiteral("No bookmark selected to edit"));
        return;
    }
    if (!historyServices)
        return;
    // The edit dialog works on a record of a history store: the row's record goes through a
    // store kept in memory only, and its edited title comes back as the row's text (the one
    // field of the dialog a line bookmark keeps; its place stays the editor's).
    HistoryManager store(QString(), HistoryManager::UrlModel, HistoryManager::KeepOldRecords);
    // One record serves the store, the dialog and the lookup afterwards, because the lookup goes
    // by its uuid.
    const Bookmark record = row->bookmark();
    store.addBookmark(record);
    historyServices->editBookmark(&store, record, this);
    const Bookmark edited = store.find(record.uuid());
    // The row may have gone while the dialog was open (its lines deleted in an editor).
    if (!row || edited.isNull() || edited.title() == record.title())
        return;
    row->setExtra(edited.title());
    // The text can decide the row's place, as the last key of the comparison.
    row->resort();
}

void BookmarksWindow::goToBookmark()
{
    goToBookmark(m_list->currentItem(), QString());
}

// All ways of going to a bookmark end here. The message travels as the record's title; without one
// the title is built from column 1, as in "At 'main.cpp : 42'". Only the record gets this title,
// so the row keeps its own text.
void BookmarksWindow::goToBookmark(QTreeWidgetItem *item, const QString &message)
{
    BookmarkItem *row = asRow(item);
    if (!row)
        return;
    m_list->setCurrentItem(row);
    m_list->scrollToItem(row);
    // Set before the signal goes out, so the next and previous commands step from this row.
    m_current = row;
    Bookmark record = row->bookmark();
    record.setField(Bookmark::Title, message.isEmpty() ? QStringLiteral("At '%1'").arg(row->text(1)) : message);
    emit locateBookmark(record);
}

void BookmarksWindow::setBookmarkFlag(const QString &text)
{
    BookmarkItem *row = asRow(m_list->currentItem());
    if (!row)
        return;
    row->setColor(GradientFill::decodeGradient(text));
    // Colour is the first sort key of column 0, so the row may have to move to another group.
    row->resort();
    if (CodeEdit *editor = editorOf(row->path()))
        editor->setBookmarkIcon(row->line(), row->color(), digitOf(row->number()));
}

// Steps from m_current in list order, not from the row selected in the list. With rows A, B, C it
// goes from A to B, and from C back to A with the wrap message. If m_current is null or not in the
// list, it starts at A without that message.
void BookmarksWindow::nextBookmark()
{
    const QList<BookmarkItem *> all = rows();
    if (all.isEmpty()) {
        emit message(QStringLiteral("No bookmarks"));
        return;
    }
    const qsizetype at = m_current ? all.indexOf(m_current) : -1;
    if (at < 0)
        goToBookmark(all.first(), QString());
    else if (at + 1 < all.size())
        goToBookmark(all.at(at + 1), QString());
    else
        goToBookmark(all.first(), QStringLiteral("Search wrapped, now at first bookmark"));
}

void BookmarksWindow::prevBookmark()
{
    const QList<BookmarkItem *> all = rows();
    if (all.isEmpty()) {
        emit message(QStringLiteral("No bookmarks"));
        return;
    }
    const qsizetype at = m_current ? all.indexOf(m_current) : -1;
    // Both the first row and an unset m_current lead to the last row with the wrap message, since
    // their positions, 0 and -1, fail the same test.
    if (at > 0)
        goToBookmark(all.at(at - 1), QString());
    else
        goToBookmark(all.last(), QStringLiteral("Search wrapped, now at last bookmark"));
}

void BookmarksWindow::firstBookmark()
{
    const QList<BookmarkItem *> all = rows();
    if (all.isEmpty())
        emit message(QStringLiteral("No bookmarks"));
    else
        goToBookmark(all.first(), QString());
}

void BookmarksWindow::lastBookmark()
{
    const QList<BookmarkItem *> all = rows();
    if (all.isEmpty())
        emit message(QStringLiteral("No bookmarks"));
    else
        goToBookmark(all.last(), QString());
}

// Hands back two results so that callers can tell the cases apart: a null editor makes the
// movement commands return silently, while an editor with an empty list makes them report that the
// document has no bookmarks. The rows come ordered by line.
BookmarkList BookmarksWindow::documentRows(CodeEdit **editor) const
{
    *editor = services().currentCodeEditor();
    if (!*editor)
        return {};
    return bookmarksInFile(Path((*editor)->filePath().osPathQString()));
}

void BookmarksWindow::nextBookmarkInDocument()
{
    CodeEdit *editor = nullptr;
    const BookmarkList list = documentRows(&editor);
    if (!editor)
        return;
    if (list.isEmpty()) {
        emit message(QStringLiteral("No bookmarks in document"));
        return;
    }
    const int caret = editor->caret().line;
    for (BookmarkItem *row : list)
        if (row->line() > caret) {
            goToBookmark(row, QString());
            return;
        }
    goToBookmark(list.first(), QStringLiteral("Search wrapped, now at first bookmark"));
}

void BookmarksWindow::prevBookmarkInDocument()
{
    CodeEdit *editor = nullptr;
    const BookmarkList list = documentRows(&editor);
    if (!editor)
        return;
    if (list.isEmpty()) {
        emit message(QStringLiteral("No bookmarks in document"));
        return;
    }
    const int caret = editor->caret().line;
    // Walks the sorted rows backwards, so the first line above the caret is the nearest one. With
    // bookmarks on 5 and 20, a caret on 12 leads to 5, and a caret on 5 wraps to 20.
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        if ((*it)->line() < caret) {
            goToBookmark(*it, QString());
            return;
        }
    goToBookmark(list.last(), QStringLiteral("Search wrapped, now at last bookmark"));
}

void BookmarksWindow::firstBookmarkInDocument()
{
    CodeEdit *editor = nullptr;
    const BookmarkList list = documentRows(&editor);
    if (!editor)
        return;
    if (list.isEmpty())
        emit message(QStringLiteral("No bookmarks in document"));
    else
        goToBookmark(list.first(), QString());
}

void BookmarksWindow::lastBookmarkInDocument()
{
    CodeEdit *editor = nullptr;
    const BookmarkList list = documentRows(&editor);
    if (!editor)
        return;
    if (list.isEmpty())
        emit message(QStringLiteral("No bookmarks in document"));
    else
        goToBookmark(list.last(), QString());
}

// Asks no question, unlike clearAllBookmarks. Without a current editor the list is empty and
// nothing is deleted.
void BookmarksWindow::clearAllBookmarksInDocument()
{
    CodeEdit *editor = nullptr;
    const BookmarkList list = documentRows(&editor);
    for (BookmarkItem *row : list)
        deleteBookmarkItem(row);
}

void BookmarksWindow::setNumberedBookmark(int number)
{
    CodeEdit *editor = services().currentCodeEditor();
    // Returns before any row is deleted, so without an editor the existing bookmarks stay.
    if (!editor)
        return;
    deleteBookmarkItem(findNumberedBookmark(number));
    const int fill = defaultFill();
    editor->setBookmarkIcon(editor->caret().line, fill, digitOf(number));
    setBookmark(editor->filePath(), editor->caret().line, editor->caret().column, number, fill);
}

void BookmarksWindow::clearNumberedBookmark(int number)
{
    deleteBookmarkItem(findNumberedBookmark(number));
}

void BookmarksWindow::goToNumberedBookmark(int number)
{
    if (BookmarkItem *row = findNumberedBookmark(number))
        goToBookmark(row, QString());
}

// The first match in list order, or null; the callers either test for null or pass it to
// deleteBookmarkItem, which accepts it.
BookmarkItem *BookmarksWindow::findNumberedBookmark(int number) const
{
    for (BookmarkItem *row : rows())
        if (row->number() == number)
            return row;
    return nullptr;
}

// An empty list returns before the question is asked. With force set there is no question at all,
// as loadSession needs when it replaces the rows.
void BookmarksWindow::clearAllBookmarks(bool force)
{
    if (m_list->topLevelItemCount() == 0)
        return;
    if (!force) {
        const int answer = OmbrelMessageBox::popup(
            OmbrelMessageBox::Warning, this, Get_OMBREL_BRANDING(), QStringLiteral("Delete all bookmarks"),
            QStringLiteral("Are you sure you wish to delete all bookmarks from the ") + caption() +
                QStringLiteral(" list?"),
            0x1001, 0x302, 0, m_confirm.get());
        // Any answer other than 1 keeps the bookmarks.
        if (answer != 1)
            return;
    }
    // Takes the top row each time, because the rows below move up after a deletion. The loop ends
    // when asRow gives null for an empty list.
    while (BookmarkItem *row = asRow(m_list->topLevelItem(0)))
        deleteBookmarkItem(row);
    m_current = nullptr;
}

void BookmarksWindow::editorLinesChanged(const Path &filename, int line, int delta)
{
    if (delta <= 0)
        linesDeleted(filename, line - 1, -delta);
    else
        linesInserted(filename, line - 1, delta);
}

void BookmarksWindow::linesInserted(const Path &filename, int line, int numberOfLines)
{
    const QString os = filename.osPathQString();
    for (BookmarkItem *row : rows())
        if (row->path() == os && row->line() > line)
            row->setLine(row->line() + numberOfLines);
}

void BookmarksWindow::linesDeleted(const Path &filename, int line, int numberOfLines)
{
    if (numberOfLines <= 0)
        return;
    const QString os = filename.osPathQString();
    // The lines from line + 1 to line + numberOfLines are gone. For linesDeleted(9, 3) rows on 10,
    // 11 and 12 are deleted, a row on 13 moves up to 10, and a row on 9 stays.
    for (BookmarkItem *row : rows()) {
        if (row->path() != os)
            continue;
        const int l = row->line();
        if (l < line + 1)
            continue;
        if (l <= line + numberOfLines) {
            // The marked line itself is gone from the editor already.
            s_clearEditorMarks = false;
            deleteBookmarkItem(row);
            // Back on straight away, since every other deletion has to clear its mark. It was off
            // because the row's line number now belongs to different text, whose own mark would
            // have been cleared.
            s_clearEditorMarks = true;
        } else {
            row->setLine(l - numberOfLines);
        }
    }
}

// Column 0 gives a menu with just the colour strip; the other columns give the commands, with the
// strip in a submenu. The item is only tested for being a bookmark row, and the commands and strip
// then act on the list's current item. The caller gets null for anything else and otherwise has to
// delete the menu.
OmbrelPopupMenu *BookmarksWindow::makeContextMenu(QTreeWidgetItem *item, int column)
{
    if (!asRow(item))
        return nullptr;
    auto *menu = new OmbrelPopupMenu(this);
    OmbrelPopupMenu *holder = menu;
    if (column != 0) {
        // A command that is not registered is left out of the menu.
        for (const char *command : {"BookmarkDelete", "BookmarkGoTo"})
            if (QAction *a = Actions::find(QString::fromLatin1(command)))
                menu->addAction(a);
        menu->addSeparator();
        if (QAction *a = Actions::find(QStringLiteral("BookmarkClearAll")))
            menu->addAction(a);
        holder = new OmbrelPopupMenu(menu);
        holder->setTitle(QStringLiteral("Fla&g"));
        menu->addMenu(holder);
    }
    holder->setOnlyWidgets(true);
    auto *strip = new PaletteStrip(holder, "bookmark-flag-strip", PaletteStrip::BookmarkColors, false);
    auto *action = new QWidgetAction(holder);
    action->setDefaultWidget(strip);
    holder->addAction(action);
    connect(strip, qOverload<const QString &>(&PaletteStrip::selected), this, &BookmarksWindow::setBookmarkFlag);
    // Closes the outer menu, also when the strip sits in the submenu, because a click in the strip
    // would leave it open.
    connect(strip, qOverload<const QString &>(&PaletteStrip::selected), menu, &QMenu::close);
    menu->removeAccelerators();
    return menu;
}

void BookmarksWindow::bookmarkContextMenuRequested(QTreeWidgetItem *item, const QPoint &pos, int column)
{
    // The menu has this window as parent and would otherwise stay until the window goes; here it
    // is deleted as soon as exec returns.
    std::unique_ptr<OmbrelPopupMenu> menu(makeContextMenu(item, column));
    if (menu)
        menu->exec(pos);
}

// Only stores the setting. The button's icon is redrawn in bookmarkSettingChanged, which also
// covers changes made elsewhere.
void BookmarksWindow::setDefaultBookmarkFill(const QString &fill)
{
    if (environment && environment->bookmarkDefaultFill)
        environment->bookmarkDefaultFill->setValue(fill);
}

void BookmarksWindow::bookmarkSettingChanged(const QString &key)
{
    // The signal arrives for other settings too, so the key is compared with the save name.
    // Existing rows keep their colour; only the button follows the new default.
    if (!environment || !environment->bookmarkDefaultFill ||
        key != environment->bookmarkDefaultFill->propertyClass()->saveName())
        return;
    if (QPixmap *p = OmbrelLinearGradient::toolbuttonPixmap(defaultFill()))
        m_fillButton->setIcon(QIcon(*p));
}

void BookmarksWindow::saveSession(QDomDocument &document, QDomElement &element)
{
    // Rows are stored in list order, so the file's order depends on the sorting at the time.
    for (BookmarkItem *row : rows()) {
        QDomElement stored;
        XmlObject::store(document, element, row, stored, nullptr);
        // The file names the row's object "name", as earlier releases wrote and read it.
        stored.removeAttribute(QStringLiteral("objectName"));
        stored.setAttribute(QStringLiteral("name"),
                            row->objectName().isEmpty() ? QStringLiteral("unnamed") : row->objectName());
    }
}

void BookmarksWindow::loadSession(QDomDocument &document, QDomElement &element)
{
    // The loaded session replaces the present rows instead of adding to them, and their marks in
    // open editors are cleared with them.
    clearAllBookmarks(true);
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        // Anything but a bookmark element would restore nothing and leave an unusable row.
        const QDomElement child = node.toElement();
        if (child.isNull() || child.tagName() != QLatin1String("BookmarkItem"))
            continue;
        // The row has to exist before the restore, which works on a given object; until then it
        // has no path and cannot be dragged.
        auto *row = new BookmarkItem(m_list, lastRow());
        XmlObject::restore(document, child, row);
    }
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("bookmarksWindowServices", "main window hosts", "the bookmarks window finds no editor",
           [] { return bookmarksWindowServices != nullptr; });

// The connection of this file's signals with the main window, for the start-up's wiring report.
DRAVO_SEAM("BookmarksWindow::locateBookmark", "bookmarks to the main window",
           "going to a bookmark opens nothing",
           [] { return seams::isConnected("BookmarksWindow::locateBookmark"); });
