/*
 * Fills a popup menu from a history store whenever it is about to show, and opens the record
 * behind a chosen entry. A rebuild takes the store's sorted records, places the entries under
 * group titles and keeps the records it showed in m_listed, so an entry's number is also its index
 * there. A choice goes from that number to the record and on to historyServices. The table
 * describes the menus that are made over the stores.
 */
#include "ide/history/HistoryMenu.h"

#include "foundation/Seams.h"
#include "ide/history/HistoryServices.h"
#include "ide/history/core/BookmarkPresenter.h"
#include "ide/history/core/HistoryManager.h"

#include "foundation/TextUtils.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/guibuilder/MenuTitle.h"

#include <QSet>
#include <QWidgetAction>

HistoryServices *historyServices = nullptr;

// The first field orders the entries and the second one groups them, and they may differ: the most
// visited menus are ordered by visit count but take their titles from the last visit.
const HistoryMenuDefinition historyMenuDefinitions[8] = {
    {"RecentFilesMenu", "fileHistory", Bookmark::LastVisited, Bookmark::LastVisited, BookmarkPresenter::ShortPath},
    // A file's record is titled with the line it was visited at: the menu names the file and
    // its folder only (the line would make the menu as wide as the source).
    {"MostVisitedFilesMenu", "fileHistory", Bookmark::VisitCount, Bookmark::LastVisited,
     BookmarkPresenter::ShortPath},
    {"RecentProjectsMenu", "projectHistory", Bookmark::LastVisited, Bookmark::LastVisited,
     BookmarkPresenter::TitleWithUrlTip},
    {"MostVisitedProjectsMenu", "projectHistory", Bookmark::VisitCount, Bookmark::LastVisited,
     BookmarkPresenter::ShortPath},
    {"FavoritesMenu", "favoritesHistory", Bookmark::Rating, Bookmark::Rating, BookmarkPresenter::TitleWithUrlTip},
    {"BrowserHistoryMenu", "browserHistory", Bookmark::LastVisited, Bookmark::LastVisited,
     BookmarkPresenter::TitleWithUrlTip},
    {"MostVisitedPagesMenu", "browserHistory", Bookmark::VisitCount, Bookmark::LastVisited,
     BookmarkPresenter::TitleWithUrlTip},
    {"TasksMenu", "taskHistory", Bookmark::Rating, Bookmark::Rating, BookmarkPresenter::TitleWithUrlTip},
};

namespace {

void addTitle(QMenu *menu, const QString &text)
{
    // The title is a child of the menu, so the clear in populateMenu deletes it together with the
    // old entries. It is disabled because it only labels what follows.
    auto *title = new QWidgetAction(menu);
    title->setDefaultWidget(new MenuTitle(text, menu));
    title->setEnabled(false);
    menu->addAction(title);
}

} // namespace

HistoryMenu::HistoryMenu(HistoryManager *manager, BookmarkSorter *sorter, BookmarkPresenter *presenter,
                         QWidget *parent, const char *name, int maximumLength, QAction *action)
    : OmbrelPopupMenu(parent, name)
    , m_manager(manager)
    , m_sorter(sorter)
    , m_presenter(presenter)
    , m_maximumLength(maximumLength)
    , m_action(action)
{
    connect(this, &QMenu::aboutToShow, this, &HistoryMenu::populateMenu);
    if (name && *name)
        GUIBuilder::registerObject(this);
}

HistoryMenu::~HistoryMenu() = default;

void HistoryMenu::populateMenu()
{
    m_listed = m_manager->history(*m_sorter, 9999);
    clear();
    if (m_listed.isEmpty()) {
        insertItem(QStringLiteral("(No History)"))->setEnabled(false);
        return;
    }
    // Remembers the titles already shown, so a group gets one title even when its records are not
    // next to each other, as can happen when order and grouping use different fields.
    QSet<QString> titles;
    const int n = int(std::min<qsizetype>(m_maximumLength, m_listed.size()));
    for (int i = 0; i < n; ++i) {
        const Bookmark &b = m_listed.at(i);
        const QString group = m_presenter->group(b);
        if (!group.isEmpty() && !titles.contains(group)) {
            titles.insert(group);
            addTitle(this, group);
        }
        QAction *entry = insertItem(numberedMenuText(i, m_presenter->entry(b)), i);
        const QPixmap icon = b.pixmap(Bookmark::Title);
        if (!icon.isNull())
            entry->setIcon(QIcon(icon));
        const QString tip = m_presenter->tip(b);
        setToolTip(i, tip);
        entry->setToolTip(tip);
        // The number is captured by value and stays right until the next rebuild replaces m_listed
        // and the entries together.
        connect(entry, &QAction::triggered, this, [this, i] { selectMenuItem(i); });
    }
    // Cut to what was shown: with 50 records and a maximum length of 20, numbers 0 to 19 remain
    // and selectMenuItem ignores 20 and above.
    m_listed.resize(n);
    // The guarded pointer becomes null if the action is destroyed, and the menu then ends with its
    // last record.
    if (m_action) {
        addTitle(this, QStringLiteral("Manage %1  ").arg(m_action->text()));
        addAction(m_action);
    }
}

void HistoryMenu::selectMenuItem(int id)
{
    if (id < 0 || id >= m_listed.size())
        return;
    Bookmark chosen = m_listed.at(id);
    if (m_manager->contains(chosen))
        chosen = m_manager->find(chosen.uuid());
    if (historyServices)
        historyServices->linkClicked(chosen);
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("historyServices", "main window services", "history records open nothing",
           [] { return historyServices != nullptr; });
