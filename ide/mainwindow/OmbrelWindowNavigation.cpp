// Navigation to locations: header/source switching, bookmarks with waypoints, locating any
// record (files, pages, solutions, diagnostics), favourites, go to symbol and the search box.
#include "ide/mainwindow/OmbrelWindow.h"

#include "ide/dialogs/GotoSymbolDialog.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/help/HelpContentsWindow.h"
#include "ide/help/HelpView.h"
#include "ide/history/HistoryListView.h"
#include "ide/history/HistoryWindow.h"
#include "ide/history/HistoryPart.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/mainwindow/core/NavigationRules.h"
#include "ui/docking/docking/WindowGroup.h"
#include "ui/docking/output/OutputWindow.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelStatusBar.h"

#include <QApplication>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QUrl>

namespace {

bool isLocalUrl(const QString &url)
{
    const QString scheme = QUrl(url).scheme();
    // A path without a scheme is a local file; so is a one-letter "scheme" (a drive letter).
    return scheme.isEmpty() || scheme == QLatin1String("file") || scheme.size() == 1;
}

QString localPath(const QString &url)
{
    const QUrl parsed(url);
    return parsed.scheme() == QLatin1String("file") ? parsed.toLocalFile() : url;
}

} // namespace

WindowGroup *OmbrelWindow::focusedGroup() const
{
    for (QObject *o = QApplication::focusWidget(); o; o = o->parent())
        if (auto *group = qobject_cast<WindowGroup *>(o))
            return group;
    return m_editGroup;
}

void OmbrelWindow::goToHeader()
{
    CodeEdit *editor = currentCodeEditor(1);
    if (editor) {
        for (const QString &candidate : navigation::headerCounterparts(editor->filePath().osPathQString())) {
            if (!QFileInfo::exists(candidate))
                continue;
            if (openTextFile(Path(candidate), Edit::Writable, QString(), QPixmap()))
                return;
            break;
        }
    }
    // The catalogue's entry keeps its text under "text"; "%1" names the document.
    if (!guiBuilder)
        return;
    const QString key = QStringLiteral("messages.ombrel.cant_find_header");
    QString text = guiBuilder->message(key);
    if (text.isEmpty())
        text = guiBuilder->message(key + QStringLiteral(".text"));
    if (text.contains(QLatin1String("%1")))
        text = text.arg(editor ? QFileInfo(editor->filePath().osPathQString()).fileName()
                               : QStringLiteral("the current document"));
    showMessage(text);
}

void OmbrelWindow::goToBookmark(const Bookmark &place, const QString &text)
{
    CodeEdit *editor = openTextFile(Path(localPath(place.url())), Edit::Writable, QString(), QPixmap());
    if (!editor)
        return;
    editor->gotoLine(place.line(), place.column(), text);
    editor->showDiagnostic(place);
}

void OmbrelWindow::goToBookmark(const Bookmark &place, bool)
{
    goToBookmark(place, QString());
}

void OmbrelWindow::goToBookmarkWithSnapback(const Bookmark &place, const QString &text)
{
    waypointSnapPoint();
    goToBookmark(place, text);
    updateBrowserActions();
}

void OmbrelWindow::goToBookmarkWithSnapback(const Bookmark &place)
{
    waypointSnapPoint();
    goToBookmark(place, false);
    updateBrowserActions();
}

void OmbrelWindow::waypointSnapPoint()
{
    CodeEdit *editor = currentCodeEditor(1);
    HistoryManager *store = ide::history::store("waypointHistory");
    if (!editor || !store)
        return;
    HistoryWindow *list = ide::history::waypointWindow();
    if (list)
        store->removeBookmarksFrom(list->selectedBookmark());
    Bookmark position = editor->bookmark();
    position.setPinned(true);
    store->newBookmark(position);
    if (list)
        list->selectBookmark(position);
    showMessage(QStringLiteral("Remembered %1, line %2").arg(QFileInfo(position.url()).fileName()).arg(position.line()));
}

void OmbrelWindow::waypointBack()
{
    HistoryManager *store = ide::history::store("waypointHistory");
    HistoryWindow *list = ide::history::waypointWindow();
    const Bookmark previous = list ? list->bookmarkAbove() : Bookmark(QString());
    if (!store || previous.url().isEmpty()) {
        showMessage(QStringLiteral("No previous waypoints"));
        return;
    }
    store->setUpdatesEnabled(false);
    locateBookmark(previous);
    list->selectBookmark(previous);
    store->setUpdatesEnabled(true);
}

void OmbrelWindow::waypointForward()
{
    HistoryManager *store = ide::history::store("waypointHistory");
    HistoryWindow *list = ide::history::waypointWindow();
    const Bookmark next = list ? list->bookmarkBelow() : Bookmark(QString());
    if (!store || next.url().isEmpty()) {
        showMessage(QStringLiteral("No more waypoints"));
        return;
    }
    store->setUpdatesEnabled(false);
    locateBookmark(next);
    list->selectBookmark(next);
    store->setUpdatesEnabled(true);
}

void OmbrelWindow::locateBookmark(const Bookmark &place)
{
    const QString &url = place.url();
    const bool page = !url.isEmpty() && place.line() < 1 &&
                      (url.endsWith(QLatin1String(".htm")) || url.endsWith(QLatin1String(".html")));
    if (!isLocalUrl(url) || url.endsWith(QLatin1String(".wzp")) || page) {
        focusURL(url);
        updateBrowserActions();
        return;
    }
    if (url.isEmpty()) {
        switch (place.level()) {
        case Bookmark::Find:
            m_statusBar->find(place.title());
            break;
        case Bookmark::Note:
            m_statusBar->note(place.title());
            break;
        case Bookmark::Warning:
            m_statusBar->warning(place.title());
            break;
        case Bookmark::Error:
        case Bookmark::Fatal:
            m_statusBar->error(place.title());
            break;
        default:
            showMessage(place.title());
            break;
        }
        return;
    }
    auto *editor = qobject_cast<OmbrelCodeEdit *>(openTextFile(Path(localPath(url)), Edit::Writable, QString(), QPixmap()));
    if (!editor)
        return;
    if (place.line() > 0) {
        editor->gotoLine(place.line(), -1);
        if (place.column() > 0)
            editor->setCaretX(place.column() - 1, false);
    }
    // Without a column the mark starts where the caret stands.
    editor->putCursorOn(place.column() > 0 ? place.column() - 1 : editor->caret().column, place.length());
    if (place.level() >= Bookmark::Note && place.level() <= Bookmark::Fatal) {
        const QString quoted = navigation::quotedIdentifier(place.title());
        if (!quoted.isEmpty())
            editor->putCursorOn(quoted);
        editor->showDiagnostic(place);
    }
}

void OmbrelWindow::linkClicked(const Bookmark &place)
{
    locateBookmark(place);
}

void OmbrelWindow::locateNext()
{
    if (m_locateTarget)
        m_locateTarget->locateNext();
}

void OmbrelWindow::locatePrevious()
{
    if (m_locateTarget)
        m_locateTarget->locatePrevious();
}

std::optional<Bookmark> OmbrelWindow::favoritePlace() const
{
    WindowGroup *group = focusedGroup();
    QWidget *top = group ? group->topWidget() : nullptr;
    if (!top)
        return std::nullopt;
    if (auto *editor = qobject_cast<CodeEdit *>(top))
        return editor->filePath().isEmpty() ? std::nullopt : std::optional<Bookmark>(editor->bookmark());
    HelpView *view = qobject_cast<HelpView *>(top);
    if (auto *browser = qobject_cast<HelpBrowser *>(top))
        view = browser->helpView();
    if (view && !view->url().isEmpty())
        return Bookmark(view->url(), -1, -1, view->title());
    return std::nullopt;
}

void OmbrelWindow::addToFavorites()
{
    HistoryManager *favorites = ide::history::store("favoritesHistory");
    if (!favorites)
        return;
    if (const std::optional<Bookmark> place = favoritePlace())
        favorites->visited(*place);
}

void OmbrelWindow::goToSymbolClicked()
{
    GotoSymbolDialog dialog(this, QString());
    runDialog(dialog);
}

void OmbrelWindow::searchOmbrel()
{
    if (!m_searchBox)
        return;
    const QString text = navigation::searchText(m_searchBox->currentText());
    if (!text.isEmpty()) {
        auto *results = new HistoryManager(QString(), HistoryManager::UrlAndTitleModel, HistoryManager::KeepOldRecords);
        const auto visited = [results](const Bookmark &b) { results->visited(b); };
        QList<QObject *> sources = findChildren<QObject *>();
        sources << this;
        for (QObject *source : std::as_const(sources)) {
            if (auto *editor = qobject_cast<CodeEdit *>(source)) {
                editor->spotlightFind(text, visited);
            } else if (auto *contents = qobject_cast<HelpContentsWindow *>(source)) {
                for (const HelpSpotlightHit &hit : contents->spotlightFind(text)) {
                    results->addBookmark(hit.bookmark);
                    results->setRelevance(hit.bookmark, int(hit.relevance));
                    if (!hit.content.isNull())
                        results->setContent(hit.bookmark, hit.content, QStringLiteral("text/html"));
                }
            }
        }
        auto *view = new HistoryListView(results, nullptr, "Search");
        // The results live as long as their view.
        results->setParent(view);
        view->setWindowTitle(QStringLiteral("Search"));
        view->newsView(BookmarkSorter(Bookmark::Field(26), Bookmark::Field(1), Bookmark::Field(0)));
        addWindow(view);
    }
    const QSignalBlocker blocker(m_searchBox);
    if (QLineEdit *edit = m_searchBox->lineEdit()) {
        const QSignalBlocker editBlocker(edit);
        edit->clear();
    }
}

void OmbrelWindow::connectNavigation()
{
    if (m_searchBox) {
        if (QLineEdit *edit = m_searchBox->lineEdit())
            connect(edit, &QLineEdit::returnPressed, this, [this] {
                if (!m_searchBox->currentText().isEmpty())
                    searchOmbrel();
            });
    }
    GotoSymbolDialog::setGoTo([](const Bookmark &place, const QString &title) {
        if (ombrelWindow)
            ombrelWindow->goToBookmarkWithSnapback(place, title);
    });
}
