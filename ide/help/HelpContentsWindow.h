// The help's dock window: previous and next topic and the search box on its tool bar, above a
// stack of the table of contents, the search results and the (never raised) word index.
#pragma once

#include "ide/help/model/HelpIndex.h"
#include "ui/docking/docking/OmbrelDockWindow.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"

#include <QPointer>

class HelpContents;
class HelpEntry;
class HelpIndexModel;
class HelpStore;
class QAction;
class QListView;
class QStackedWidget;
class SearchBox;

// What the help needs of the main window, installed by it at start-up; the defaults do nothing
// (and refuse the change of solution).
class HelpHost
{
public:
    virtual ~HelpHost() = default;
    virtual void linkClicked(const QString &url) { Q_UNUSED(url); }
    virtual void externalBrowserShowURL(const QString &url) { Q_UNUSED(url); }
    virtual void showWindow(QWidget *window) { Q_UNUSED(window); }
    virtual void focusWindow(QWidget *window) { Q_UNUSED(window); }
    // Asks "Change solution?" for a solution file of the contents; true to go on.
    virtual bool confirmSolutionChange(const QString &title) { Q_UNUSED(title); return false; }
    // The documentation files of installed support packages (the package history).
    virtual QList<Bookmark> packageDocuments() { return {}; }
    // A short note for the user (the status bar).
    virtual void showMessage(const QString &text) { Q_UNUSED(text); }
};
extern HelpHost *helpHost;

class ContentsListViewItem : public OmbrelListViewItem
{
public:
    static constexpr int Type = OmbrelListViewItem::Type + 40;
    ContentsListViewItem(QTreeWidget *view, QTreeWidgetItem *after, HelpEntry *entry);
    ContentsListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, HelpEntry *entry);
    HelpEntry *entry() const;
    quint64 serial() const { return m_serial; }
    // The icon of the entry (none for top-level entries).
    QPixmap icon() const;

private:
    quint64 m_serial;
    HelpContents *m_contents;
};

class ContentsListView : public OmbrelListView
{
    Q_OBJECT

public:
    ContentsListView(HelpContents &contents, QWidget *parent);
    // Rebuilds the rows from the table of contents, keeping open state and current entry.
    void rebuild();
    ContentsListViewItem *itemOf(const HelpEntry *entry) const;
    HelpEntry *currentEntry() const;
    HelpEntry *selectedEntry() const;
    void setCurrentEntry(HelpEntry *entry);
    HelpContents &contents() const { return m_contents; }

public slots:
    void showContextMenu(QTreeWidgetItem *item, const QPoint &globalPos);
    void openWithExternalBrowser();

private:
    void add(QTreeWidgetItem *parent, HelpEntry *entry);
    HelpContents &m_contents;
    QHash<quint64, ContentsListViewItem *> m_items;
};

class HelpSearchList : public OmbrelListView
{
    Q_OBJECT

public:
    explicit HelpSearchList(QWidget *parent);
    void show(const QList<HelpSearchResultList::Row> &rows);
};

class HelpContentsWindow : public OmbrelDockWindow
{
    Q_OBJECT

public:
    HelpContentsWindow(HelpStore &store, const QString &title, const QPixmap &icon, const QString &name,
                       QWidget *parent, const QString &helpAnchor, Qt::WindowFlags flags = Qt::WindowFlags());
    ~HelpContentsWindow() override;

    QString dockSite(const QString &layout) const override;
    static QString homeURL();

    ContentsListView *contentsView() const { return m_contents; }
    HelpSearchList *searchList() const { return m_search; }
    QListView *indexView() const { return m_indexView; }
    SearchBox *searchBox() const { return m_searchBox; }
    QStackedWidget *stack() const { return m_stack; }
    QAction *prevAction() const { return m_prev; }
    QAction *nextAction() const { return m_next; }

    HelpEntry *findUrl(const QString &url) const { return findURL(url); }
    HelpEntry *findURL(const QString &url) const;
    bool urlIsInContents(const QString &url) const;
    QStringList path(const HelpEntry *entry) const;
    // One occurrence of the word on the entry's page, for the index builder.
    void indexWord(const QString &word, HelpEntry *entry);
    // The index position of the lower-cased word, or -1.
    int findIndexWord(const QString &word) const;
    HelpEntry *syncContents(const QString &url);
    void updateActions();
    QTreeWidgetItem *getNextTopic() const;
    QTreeWidgetItem *getPreviousTopic() const;
    // The global find: title matches of the contents ("Contents") and the index's hits ("Index").
    QList<HelpSpotlightHit> spotlightFind(const QString &text);
    // Shows the rows again after the table of contents or the index changed.
    void contentsChanged();
    void clear();

public slots:
    void find() { focusSearchEdit(); }
    void focusSearchEdit();
    void doSearch();
    void searchTextChanged();
    void nextTopic();
    void previousTopic();
    void resultClicked(QTreeWidgetItem *item);
    void contentsClicked(QTreeWidgetItem *item);
    void contentsDoubleClicked(QTreeWidgetItem *item);
    void setTopic(QTreeWidgetItem *item);
    void populatePackages();
    void showHelpOnKeyword(const QString &keyword);

private:
    HelpStore &m_store;
    ContentsListView *m_contents;
    HelpSearchList *m_search;
    QListView *m_indexView;
    HelpIndexModel *m_indexModel;
    QStackedWidget *m_stack;
    SearchBox *m_searchBox;
    QPointer<QAction> m_prev;
    QPointer<QAction> m_next;
    quint64 m_packageRoot = 0;
};

extern HelpContentsWindow *helpContentsWindow;
