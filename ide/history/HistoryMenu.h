// The main window's menus of recent and most visited files, projects and pages, favourites and
// tasks: rebuilt from a store each time they are about to show, grouped under title rows, and
// ending with the command that shows the store's window.
#pragma once

#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include "ide/history/core/BookmarkPresenter.h"

#include "foundation/Bookmark.h"

#include <QList>
#include <QPointer>

class BookmarkPresenter;
class HistoryManager;
class QAction;

class HistoryMenu : public OmbrelPopupMenu
{
    Q_OBJECT

public:
    // A named menu is registered with the GUI builder under its name. None of the pointers is
    // owned; the action may be null.
    HistoryMenu(HistoryManager *manager, BookmarkSorter *sorter, BookmarkPresenter *presenter, QWidget *parent,
                const char *name, int maximumLength, QAction *action);
    ~HistoryMenu() override;

    void setMaximumLength(int length) { m_maximumLength = length; }
    int maximumLength() const { return m_maximumLength; }
    // The records the last rebuild listed, by entry number.
    const QList<Bookmark> &listed() const { return m_listed; }

public slots:
    void populateMenu();
    // Goes to the record listed under the entry number when the menu was built: the store's
    // current copy when it still holds it, else the copy shown. Other numbers do nothing.
    void selectMenuItem(int id);

private:
    HistoryManager *m_manager;
    BookmarkSorter *m_sorter;
    BookmarkPresenter *m_presenter;
    int m_maximumLength;
    QPointer<QAction> m_action;
    QList<Bookmark> m_listed;
};

// The menus the start-up sequence makes, each over the store named by its global, ending with
// the command that shows that store's window; all list at most 20 entries.
struct HistoryMenuDefinition {
    const char *objectName;
    const char *store; // the global's name, as in historyStoreDefinitions
    Bookmark::Field sortField;
    Bookmark::Field groupField;
    BookmarkPresenter::Presentation presentation;
};
extern const HistoryMenuDefinition historyMenuDefinitions[8];
