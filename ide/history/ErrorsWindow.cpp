/*
 * Keeps a build's diagnostics in an in-memory store owned by the window and shows them from there
 * as a list. addBookmark writes to the store and arms a timer but touches no row; the rows follow
 * when flush repopulates the list. Until then the list lags behind the store, which is why
 * firstError flushes before it steps.
 */
#include "ide/history/ErrorsWindow.h"

#include "foundation/Seams.h"
#include "ide/history/HistoryListView.h"
#include "ide/history/core/HistoryManager.h"
#include "ui/docking/docking/DockWindowRoster.h"

ErrorsWindow *errorsWindow()
{
    return roster::made<ErrorsWindow>("ErrorsWindow");
}

// What the part's row makes, for the start-up's wiring report.
DRAVO_SEAM("errorsWindow", "history", "a build's errors are not listed", [] { return errorsWindow() != nullptr; });

// The store is made in the call to the base constructor, which runs before any member of this
// class exists; m_ownStore takes over its ownership afterwards.
ErrorsWindow::ErrorsWindow(const QString &title, const QPixmap &icon, const char *windowName, QWidget *parent,
                           const char *name, Qt::WindowFlags flags)
    : HistoryWindow(new HistoryManager(QString::fromLatin1(""), HistoryManager::UrlAndTitleModel), title, icon,
                    windowName, parent, name, flags)
    , m_ownStore(HistoryWindow::store())
{
    // A build of thousands of diagnostics rebuilds the list once per burst, not per line.
    m_rebuild.setSingleShot(true);
    m_rebuild.setInterval(0);
    connect(&m_rebuild, &QTimer::timeout, this, &ErrorsWindow::flush);

    setFlatViewParameters(BookmarkSorter(Bookmark::NoField, Bookmark::Sequence, Bookmark::NoField));
    // Where each diagnostic is: its file, line and column.
    setGroupedViewParameters({Bookmark::Title, Bookmark::File, Bookmark::Line, Bookmark::Column, Bookmark::Project},
                             {Bookmark::NoField, Bookmark::Severity, Bookmark::File, Bookmark::Project},
                             BookmarkSorter(Bookmark::NoField, Bookmark::Sequence, Bookmark::NoField));
    m_listView->clear();
    m_store->clear();
    groupView();
}

ErrorsWindow::~ErrorsWindow() = default;

void ErrorsWindow::clear()
{
    // Drops a rebuild still pending for diagnostics that are about to be removed.
    m_rebuild.stop();
    m_listView->clear();
    m_store->clear();
}

void ErrorsWindow::addBookmark(const Bookmark &diagnostic)
{
    if (diagnostic.level() <= Bookmark::NoLevel)
        return;
    m_store->newBookmark(diagnostic);
    if (!m_rebuild.isActive())
        m_rebuild.start();
}

void ErrorsWindow::flush()
{
    if (!m_rebuild.isActive())
        return;
    m_rebuild.stop();
    m_listView->populate();
}

void ErrorsWindow::firstError()
{
    // Diagnostics that are only in the store must become rows first, or the step would move
    // through an outdated list.
    flush();
    m_listView->locateNext();
}

LocateInterface *ErrorsWindow::locateInterface() const
{
    return m_listView;
}

QString ErrorsWindow::dockSite(const QString &) const
{
    return QStringLiteral("DockBottom");
}
