// The "Bookmarks" dock window: the user's line bookmarks in source files, one row each (flag
// colour, file and line, text of the line). The editor sets and clears them here; the rows
// follow lines inserted and deleted in the editors, nine of them can be numbered, they are
// stepped through in list order or per document, and they live in the session file.
#pragma once

#include "foundation/Bookmark.h"
#include "foundation/Path.h"
#include "project/SessionObject.h"
#include "ui/docking/docking/OmbrelDockWindow.h"
#include "ui/docking/output/OutputWindow.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"

#include <QList>
#include <QObject>

#include <memory>

class BookmarksWindow;
class CodeEdit;
class EnvironmentPropertyValue;
class OmbrelPopupMenu;
class OmbrelToolButton;
class PropertyClass;

// What the bookmarks window needs of the main window: the open code editors. Without an
// installed implementation no file is open.
class BookmarksWindowServices
{
public:
    virtual ~BookmarksWindowServices();
    // The open code editor of the file, or null.
    virtual CodeEdit *findEdit(const Path & /*file*/) { return nullptr; }
    // The code editor with the focus, else the one in front of the current document group.
    virtual CodeEdit *currentCodeEditor() { return nullptr; }
};

extern BookmarksWindowServices *bookmarksWindowServices;
// The window the roster made (its row "BookmarksWindow"), null before it is made and once it
// is gone.
BookmarksWindow *bookmarksWindow();

// One bookmark row. Its stored properties are what the session file keeps of it.
class BookmarkItem : public QObject, public OmbrelListViewItem
{
    Q_OBJECT
    Q_PROPERTY(QString extra READ extra WRITE setExtra)
    Q_PROPERTY(QString path READ path WRITE setPath)
    Q_PROPERTY(int line READ line WRITE setLine)
    Q_PROPERTY(int column READ column WRITE setColumn)
    Q_PROPERTY(int number READ number WRITE setNumber)
    Q_PROPERTY(int color READ color WRITE setColor)

public:
    static constexpr int itemType = OmbrelListViewItem::Type + 109;

    // An empty row: null texts, line and column -1, number 0, no colour.
    BookmarkItem(QTreeWidget *list, QTreeWidgetItem *after);
    // A row of the file (kept in its operating-system form), line and column (from 0), fill.
    BookmarkItem(QTreeWidget *list, QTreeWidgetItem *after, const Path &file, int line, int column, int fill);
    ~BookmarkItem() override;

    const QString &extra() const { return m_extra; }
    const QString &path() const { return m_path; }
    int line() const { return m_line; }
    int column() const { return m_column; }
    // 0 none; -1 to -9 numbered bookmarks 1 to 9; positive: the order rows were made in.
    int number() const { return m_number; }
    int color() const { return m_color; }
    void setExtra(const QString &text);
    void setPath(const QString &path);
    void setLine(int line);
    void setColumn(int column);
    void setNumber(int number);
    void setColor(int color);

    // The row as a location record: lines and columns from 1, the line's text as title.
    Bookmark bookmark() const;

    QVariant data(int column, int role) const override;
    // Column 0 by colour, then as column 1; column 1 by path, then line, then as column 2;
    // other columns by text. Rows of another kind come first.
    int compare(const OmbrelListViewItem *other, int column, bool ascending) const override;

    // Sorts the list again by its sort column.
    void resort();

private:
    QString m_extra;
    QString m_path;
    int m_line = -1;
    int m_column = -1;
    int m_number = 0;
    int m_color = 0;
};

// Rows by line, smallest first; the rows are not owned.
using BookmarkList = QList<BookmarkItem *>;

class BookmarkListView : public OmbrelListView
{
    Q_OBJECT
public:
    explicit BookmarkListView(QWidget *parent);
    // The selected row's record as drag data, or null without a selection (owned by the caller).
    QMimeData *dragObject() const;

protected:
    void startDrag(Qt::DropActions actions) override;
};

class BookmarksWindow : public OmbrelDockWindow, public LocateInterface, public SessionObject
{
    Q_OBJECT

public:
    BookmarksWindow(const QString &title, const QPixmap &icon, const char *windowName, QWidget *parent,
                    const char *name, Qt::WindowFlags flags = Qt::WindowFlags());
    ~BookmarksWindow() override;

    // Makes or replaces the row of the file and line (line from 0); a number of 0 or more takes
    // the next running number, a negative one is kept. Marks the line in an open editor.
    BookmarkItem *setBookmark(const Path &file, int line, int column, int number, int fill);
    void clearBookmark(const Path &file, int line);
    // The rows of the file, by line.
    BookmarkList bookmarksInFile(const Path &file) const;
    // "Environment/Bookmark Default Fill" decoded (green without settings).
    static int defaultFill();
    // The digit an editor draws on the mark of a row of this number (0: not a numbered one).
    static int digitOf(int number) { return number <= -1 && number >= -9 ? -number : 0; }
    void deleteBookmarkItem(BookmarkItem *row);
    void setNumberedBookmark(int number);
    void clearNumberedBookmark(int number);
    void goToNumberedBookmark(int number);
    BookmarkItem *findNumberedBookmark(int number) const;

    QString dockSite(const QString &perspective) const override;
    void saveSession(QDomDocument &document, QDomElement &element) override;
    void loadSession(QDomDocument &document, QDomElement &element) override;

    BookmarkListView *listView() const { return m_list; }
    BookmarkItem *currentBookmark() const { return m_current; }
    QList<BookmarkItem *> rows() const;
    OmbrelToolButton *defaultFillButton() const { return m_fillButton; }
    EnvironmentPropertyValue *deleteConfirmation() const { return m_confirm.get(); }
    // The context menu for a row and column, not run; null for no bookmark row.
    OmbrelPopupMenu *makeContextMenu(QTreeWidgetItem *item, int column);

public slots:
    void clearBookmark();
    void del();
    void deleteBookmark();
    void editBookmark();
    void goToBookmark();
    void setBookmarkFlag(const QString &text);
    void dropBookmark1() { setNumberedBookmark(-1); }
    void dropBookmark2() { setNumberedBookmark(-2); }
    void dropBookmark3() { setNumberedBookmark(-3); }
    void dropBookmark4() { setNumberedBookmark(-4); }
    void dropBookmark5() { setNumberedBookmark(-5); }
    void dropBookmark6() { setNumberedBookmark(-6); }
    void dropBookmark7() { setNumberedBookmark(-7); }
    void dropBookmark8() { setNumberedBookmark(-8); }
    void dropBookmark9() { setNumberedBookmark(-9); }
    void goToBookmark1() { goToNumberedBookmark(-1); }
    void goToBookmark2() { goToNumberedBookmark(-2); }
    void goToBookmark3() { goToNumberedBookmark(-3); }
    void goToBookmark4() { goToNumberedBookmark(-4); }
    void goToBookmark5() { goToNumberedBookmark(-5); }
    void goToBookmark6() { goToNumberedBookmark(-6); }
    void goToBookmark7() { goToNumberedBookmark(-7); }
    void goToBookmark8() { goToNumberedBookmark(-8); }
    void goToBookmark9() { goToNumberedBookmark(-9); }
    void nextBookmark();
    void prevBookmark();
    void firstBookmark();
    void lastBookmark();
    void clearAllBookmarks() { clearAllBookmarks(false); }
    void clearAllBookmarks(bool force);
    void nextBookmarkInDocument();
    void prevBookmarkInDocument();
    void firstBookmarkInDocument();
    void lastBookmarkInDocument();
    void clearAllBookmarksInDocument();
    void locateNext() override { nextBookmark(); }
    void locatePrevious() override { prevBookmark(); }
    // line counts from 1; a positive delta inserts lines after it, a negative one deletes.
    void editorLinesChanged(const Path &filename, int line, int delta);

signals:
    void locateBookmark(const Bookmark &mark);
    void message(const QString &note);

private slots:
    void bookmarkContextMenuRequested(QTreeWidgetItem *item, const QPoint &pos, int column);
    void setDefaultBookmarkFill(const QString &fill);
    void goToBookmark(QTreeWidgetItem *item) { goToBookmark(item, QString()); }
    void goToBookmark(QTreeWidgetItem *item, const QString &message);
    void linesInserted(const Path &filename, int line, int numberOfLines);
    void linesDeleted(const Path &filename, int line, int numberOfLines);
    void bookmarkSettingChanged(const QString &key);

private:
    BookmarkItem *lastRow() const;
    CodeEdit *editorOf(const QString &path) const;
    BookmarkList documentRows(CodeEdit **editor) const;

    BookmarkListView *m_list;
    BookmarkItem *m_current = nullptr;
    OmbrelToolButton *m_fillButton;
    std::unique_ptr<PropertyClass> m_confirmClass;
    std::unique_ptr<EnvironmentPropertyValue> m_confirm;
};
