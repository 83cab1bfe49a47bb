// Web and help browsing: what a followed link means (focusURL), the help view's back and
// forward history, context help, the help menu's pages, the browser's text size, and the one
// way out to the external web browser.
#include "ide/mainwindow/OmbrelWindow.h"

#include "foundation/MacroSystem.h"
#include "foundation/QTxHost.h"
#include "foundation/QTxProcess.h"
#include "foundation/Release.h"
#include "ide/dialogs/AboutDialog.h"
#include "ide/explorer/gui/ProjectWindow.h"
#include "ide/explorer/gui/PropertiesWindow.h"
#include "ide/help/HelpContentsWindow.h"
#include "ide/help/HelpSystem.h"
#include "ide/help/HelpView.h"
#include "ide/help/model/HelpContents.h"
#include "ide/history/HistoryPart.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/mainwindow/core/LinkRules.h"
#include "ide/packages/PackageSystem.h"
#include "project/ProjectSystem.h"
#include "properties/EnvironmentSettings.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/dialogs/OmbrelDialog.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QApplication>
#include <QStatusBar>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMetaMethod>
#include <QUrl>

namespace {

// With no macro system the text comes back as it was given, so a link without macros still opens.
QString expandMacros(const QString &text)
{
    return macroSystem ? macroSystem->replaceMacros(MacroSystem::MacroMap(), text, true, true) : text;
}

// A relative name is placed below the installation root, so "a/b" becomes root + "/a/b". An
// absolute path passes through untouched.
QString underRoot(const QString &name)
{
    return QDir::isRelativePath(name) ? QTx::rootDirectory() + QLatin1Char('/') + name : name;
}

// Without the setting the size is 2, the same value browseMediumTextSize() sets, so stepping up or
// down starts from the middle of the 0 to 4 range.
int textSize()
{
    return environment && environment->browserTextSize ? environment->browserTextSize->toInt() : 2;
}

} // namespace

QString OmbrelWindow::makerWebServer()
{
    return QStringLiteral("http://www.brevane.example");
}

// ---- Links ---------------------------------------------------------------------------------

void OmbrelWindow::viewPackages()
{
    // focusURL() builds its BrowseHistory from m_browserPage, so clearing it first makes the
    // packages page follow on from an empty current page instead of the one being left.
    m_browserPage = QString();
    focusURL(QStringLiteral("dynamic://packages"));
    updateBrowserActions();
}

void OmbrelWindow::downloadPackages()
{
    externalBrowserShowURL(redirectURL(QStringLiteral("packages")));
}

// decideLink() sorts the URL into a kind and, for some kinds, an argument. Most kinds only carry
// out an action and leave the page and its history alone. ExternalPage, DynamicPage and HelpPage
// set shownAsPage, and those pass through the history step at the end.
void OmbrelWindow::focusURL(const QString &url)
{
    using links::LinkKind;
    const links::LinkDecision decision = links::decideLink(url);
    HelpView *view = helpView();
    // The window's own help view comes first, then the one inside the help browser. There may be
    // neither. A page is then still recorded in the history, but nothing is displayed, which is
    // why the uses below test view.
    if (!view && helpBrowser)
        view = helpBrowser->helpView();
    // Project and Solution links share this. The solution is opened before the two windows are
    // brought up.
    const auto showSolution = [this](const QString &file) {
        openSolution(file);
        showWindow(projectWindow);
        showWindow(propertiesWindow());
    };

    bool shownAsPage = false;
    switch (decision.kind) {
    case LinkKind::InstallPackage:
        installPackage(decision.argument);
        break;
    case LinkKind::ManagePackages:
        managePackages();
        break;
    case LinkKind::UpdatePackages:
        updatePackages();
        break;
    case LinkKind::UpdatePackage:
        updatePackage(decision.argument);
        break;
    case LinkKind::QvFile:
        openFile(Path(decision.argument), Edit::Writable);
        break;
    case LinkKind::Command:
        // The leading :: is needed: inside a widget class a plain "actions" would name
        // QWidget::actions() and not the global object.
        if (::actions)
            ::actions->activate(decision.argument);
        break;
    case LinkKind::Project:
        showSolution(underRoot(decision.argument));
        break;
    case LinkKind::Redirect:
        externalBrowserShowURL(redirectURL(decision.argument));
        break;
    // External and ExternalPage both hand the URL to the outside browser. They differ in that this
    // one leaves no trace in the back and forward lists, while ExternalPage becomes the current
    // page.
    case LinkKind::External:
        externalBrowserShowURL(url);
        break;
    case LinkKind::Solution: {
        // Macros are expanded before the root is applied, because an expansion can yield an
        // absolute path, which underRoot() then leaves alone. The other order would put the root
        // in front of an unexpanded macro.
        const QString file = underRoot(expandMacros(url));
        showSolution(file);
        if (projectSystem && projectSystem->haveSolution())
            showMessage(QStringLiteral("Solution \"%1\" opened").arg(QFileInfo(file).fileName()));
        break;
    }
    case LinkKind::File:
        openFile(Path(expandMacros(decision.argument)), Edit::Writable);
        break;
    case LinkKind::Nothing:
        break;
    case LinkKind::ExternalPage:
        externalBrowserShowURL(url);
        shownAsPage = true;
        break;
    case LinkKind::DynamicPage: {
        QString content;
        QString title;
        if (QUrl(url).host() == QLatin1String("packages") && packageSystem)
            packageSystem->getDynamicHtmlContent(QUrl(url), content, title);
        setCommandEnabled(QStringLiteral("HelpSyncContents"), true);
        if (view)
            view->setContent(content, title, url);
        shownAsPage = true;
        break;
    }
    case LinkKind::HelpPage: {
        // The contents are searched by page, without the anchor. For "intro.htm#setup" the base is
        // "intro.htm" and the anchor is "#setup". The anchor keeps its "#", so it can be appended
        // to the absolute address as it is.
        const qsizetype hash = url.indexOf(QLatin1Char('#'));
        const QString base = hash < 0 ? url : url.left(hash);
        const QString anchor = hash < 0 ? QString() : url.mid(hash);
        HelpEntry *entry = helpContentsWindow ? helpContentsWindow->findURL(base) : nullptr;
        const QString title = entry ? entry->title() : QString();
        // A title that is not empty implies that entry is not null, so entry is used below without
        // another test. An entry with an empty title is handled like a page the contents do not
        // know: syncing is switched off and the URL is loaded as it came.
        if (!title.isEmpty()) {
            setCommandEnabled(QStringLiteral("HelpSyncContents"), true);
            const QString absolute = entry->url(true);
            if (view)
                view->setSource(absolute + anchor, title);
            // The stored bookmark has no anchor, so visits to different sections of one page are
            // recorded under the same address.
            if (HistoryManager *history = ide::history::store("browserHistory"))
                history->visited(Bookmark(absolute, -1, -1, title));
        } else {
            setCommandEnabled(QStringLiteral("HelpSyncContents"), false);
            if (view)
                view->setSource(url);
        }
        shownAsPage = true;
        break;
    }
    }

    if (shownAsPage) {
        if (view)
            focusWindow(view);
        // The helper works on the page and both lists together, and its results are written back
        // to the members afterwards. It is given the URL as it was followed, anchor included,
        // unlike the bookmark above.
        links::BrowseHistory history{m_browserPage, browseBackList, browseForwardList};
        history.follow(url);
        m_browserPage = history.page;
        browseBackList = history.back;
        browseForwardList = history.forward;
        emit message(QString());
    }
    updateBrowserActions();
}

void OmbrelWindow::linkClicked(const QString &url)
{
    focusURL(url);
    updateBrowserActions();
}

void OmbrelWindow::linkClicked(const QString &url, const QStringList &keywords)
{
    linkClicked(url);
    HelpView *view = helpView();
    if (!view && helpBrowser)
        view = helpBrowser->helpView();
    // The words are looked for in the page the link has just brought up, so this has to come after
    // the link is followed. Without keywords the view is left as it is.
    if (view && !keywords.isEmpty())
        view->findWords(keywords, false);
}

void OmbrelWindow::linkHighlighted(const QString &url)
{
    if (url.isEmpty())
        statusBar()->clearMessage();
    else
        showMessage(url);
    // browseOpenExternal() reads this to choose between the link and the whole page. An empty URL
    // must therefore be stored too, or a link the pointer has left would still be the one opened.
    m_highlightedLink = url;
}

void OmbrelWindow::webBrowserContextMenuRequested(const QPoint &point)
{
    OmbrelPopupMenu menu(this);
    if (guiBuilder)
        guiBuilder->populate(&menu, QStringLiteral("BrowserContextMenu"));
    // This follows populate(), since only then does the menu hold the entries it works on. The
    // menu lives on the stack, and exec() returns once it has closed.
    menu.removeAccelerators();
    menu.exec(point);
}

void OmbrelWindow::browseBack()
{
    // The members are updated before focusURL() runs, because focusURL() builds a history of its
    // own from them. For a page it then follows a URL that equals the current page, and
    // BrowseHistory::follow() has to cope with that.
    links::BrowseHistory history{m_browserPage, browseBackList, browseForwardList};
    history.goBack();
    m_browserPage = history.page;
    browseBackList = history.back;
    browseForwardList = history.forward;
    focusURL(m_browserPage);
    updateBrowserActions();
}

void OmbrelWindow::browseForward()
{
    links::BrowseHistory history{m_browserPage, browseBackList, browseForwardList};
    const bool moved = history.goForward();
    m_browserPage = history.page;
    browseBackList = history.back;
    browseForwardList = history.forward;
    // With nothing to go forward to, the page is not loaded again. Only the state of the commands
    // is refreshed.
    if (moved)
        focusURL(m_browserPage);
    updateBrowserActions();
}

void OmbrelWindow::browseHome()
{
    focusURL(HelpContentsWindow::homeURL());
    updateBrowserActions();
}

void OmbrelWindow::browseOpenExternal()
{
    if (m_highlightedLink.isEmpty()) {
        externalBrowserShowURL(m_browserPage);
        return;
    }
    QString link = m_highlightedLink;
    // QUrl calls anything without a scheme relative, even "/x/y.htm", hence the second test for an
    // absolute path. A relative link is resolved against the folder of the current page:
    // "setup.htm" on "/help/guide/intro.htm" becomes "/help/guide/setup.htm". A page held as a
    // file URL is turned into a path first, because QFileInfo reads paths and not URLs.
    if (QUrl(link).isRelative() && !QDir::isAbsolutePath(link))
        link = QFileInfo(QUrl(m_browserPage).isLocalFile() ? QUrl(m_browserPage).toLocalFile() : m_browserPage)
                   .absolutePath() +
               QLatin1Char('/') + link;
    externalBrowserShowURL(link);
}

void OmbrelWindow::webClearHistory()
{
    // The displayed page stays in the view. Only the record of it goes, so the next link followed
    // starts from an empty current page.
    browseBackList.clear();
    browseForwardList.clear();
    m_browserPage = QString();
    setCommandEnabled(QStringLiteral("Browser.Forward"), false);
    setCommandEnabled(QStringLiteral("Browser.Back"), false);
}

void OmbrelWindow::viewWebBrowser()
{
    if (HelpView *view = helpView())
        focusWindow(view);
    else if (helpBrowser)
        focusWindow(helpBrowser->helpView());
}

void OmbrelWindow::viewHelpContents()
{
    if (helpContentsWindow)
        focusWindow(helpContentsWindow);
}

// ---- Help menu -----------------------------------------------------------------------------

void OmbrelWindow::helpHelpClicked()
{
    QWidget *focus = QApplication::focusWidget();
    // A widget with help of its own answers for itself.
    for (QWidget *w = focus; w; w = w->parentWidget()) {
        // The search goes from the focused widget outwards, and the nearest one with a help() slot
        // wins. indexOfSlot() also finds slots inherited from a base class and returns -1 if there
        // is none. Without a focused widget neither loop runs and names stays empty.
        const int index = w->metaObject()->indexOfSlot("help()");
        if (index >= 0) {
            w->metaObject()->method(index).invoke(w, Qt::DirectConnection);
            return;
        }
    }
    // The object names are gathered from the innermost widget to the outermost. A widget without a
    // name contributes an empty string.
    QStringList names;
    for (QWidget *w = focus; w; w = w->parentWidget())
        names << w->objectName();
    const QString home = HelpContentsWindow::homeURL();
    // Context pages are looked for in the folder of the help home page. A file URL is converted to
    // a path first, so that QFileInfo can take the folder from it.
    const QString directory = QFileInfo(QUrl(home).isLocalFile() ? QUrl(home).toLocalFile() : home).absolutePath();
    const QString page = links::contextHelpPage(directory, names);
    if (page.isEmpty())
        return;
    focusURL(page);
    updateBrowserActions();
}

void OmbrelWindow::helpAboutClicked()
{
    AboutDialog dialog(this);
    runDialog(dialog);
}

void OmbrelWindow::helpSyncContents()
{
    if (helpContentsWindow)
        helpContentsWindow->syncContents(m_browserPage);
}

void OmbrelWindow::helpReload()
{
    // The help system is set up again before the contents are synced to the current page. Without
    // a help system the sync still takes place.
    if (helpSystem)
        helpSystem->initialize();
    helpSyncContents();
}

void OmbrelWindow::helpHomePageClicked()
{
    externalBrowserShowURL(makerWebServer());
}

void OmbrelWindow::helpSupportClicked()
{
    externalBrowserShowURL(redirectURL(QStringLiteral("support")));
}

void OmbrelWindow::helpSuggestionClicked()
{
    externalBrowserShowURL(redirectURL(QStringLiteral("suggestion")));
}

void OmbrelWindow::helpFAQClicked()
{
    externalBrowserShowURL(redirectURL(QStringLiteral("faq")));
}

void OmbrelWindow::externalBrowserShowRedirect(const QString &name)
{
    externalBrowserShowURL(redirectURL(name));
}

// Support, suggestion, FAQ and package links all get their address here, so the server, platform
// and release are put together in one place.
QString OmbrelWindow::redirectURL(const QString &name)
{
    return links::redirectURL(makerWebServer(), name, QString::fromLatin1(Get_PLATFORM()),
                              QString::fromLatin1(Get_SOFTWARE_RELEASE()));
}

// ---- The external browser ------------------------------------------------------------------

void OmbrelWindow::externalBrowserShowURL(const QString &url)
{
    if (url.isEmpty())
        return;
    // A local path goes out as a file URL; anything but web, mail and file addresses stays in.
    QUrl target = QUrl::fromUserInput(url, QDir::currentPath(), QUrl::AssumeLocalFile);
    if (QUrl(url).scheme().isEmpty() && QDir::isAbsolutePath(url))
        target = QUrl::fromLocalFile(url);
    // Encoded, so that a mail subject keeps its "&" and "#" and nothing is lost to 8-bit text.
    const QString formed = target.toString(QUrl::FullyEncoded);
    // The test is made on the encoded form, the same string that is handed to the browser program
    // below, so what is checked is what is opened. The warning shows the URL as the caller gave
    // it.
    if (!links::externalSchemeAllowed(formed)) {
        showWarning(QStringLiteral("Not opened outside the IDE: ") + url);
        return;
    }
    // There are three cases. Without the setting object the command is "firefox", a setting that
    // is blank after trimming leaves the choice to the desktop, and other text is taken as the
    // program to start.
    const QString command = environment && environment->externalWebBrowser
                                ? environment->externalWebBrowser->toString().trimmed()
                                : QStringLiteral("firefox");
    if (command.isEmpty()) {
        // Without a browser of the user's choice the desktop's own handler of the scheme.
        if (QDesktopServices::openUrl(target))
            return;
        // Reached only when the desktop could not open the address either.
        OmbrelMessageBox::popup(
            OmbrelMessageBox::Warning, this, QStringLiteral("Warning"), QString(),
            QStringLiteral("<p>No external web browser command line specified.</p><p>You can select the external "
                           "web browser command line by clicking <b>Tools > Options</b> and setting the "
                           "<b>Environment > Web Browser Options > External Web Browser</b> environment "
                           "option.</p>"),
            OmbrelDialog::Ok);
        return;
    }
    // The program and the URL as two arguments: no shell sees either.
    if (QTx::spawnProcess({command, formed}, false, QString(), false, nullptr, nullptr) < 0)
        OmbrelMessageBox::popup(
            OmbrelMessageBox::Critical, this, QString::fromLatin1(Get_OMBREL_BRANDING()),
            QStringLiteral("Cannot start external web browser"),
            QStringLiteral("<p>You can select the external web browser command line by choosing <b>Tools > "
                           "Options</b> and setting <b>Environment > Web Browser Options > External Web "
                           "Browser</b> to your preferred browser.</p>"),
            OmbrelDialog::Ok);
}

// Mail takes the same way out as web links, so the scheme test and the choice of program apply to
// it as well.
void OmbrelWindow::sendMail(const QString &address, const QString &subject, const QString &body)
{
    externalBrowserShowURL(links::mailtoURL(address, subject, body));
}

// ---- Text size -----------------------------------------------------------------------------

void OmbrelWindow::setWebBrowserTextSize(int size)
{
    // The size is clamped here, so callers may pass a value outside the range. Without the setting
    // the request is dropped.
    if (environment && environment->browserTextSize)
        environment->browserTextSize->setValue(links::clampedTextSize(size));
}

void OmbrelWindow::browseIncreaseTextSize()
{
    // The step starts from the stored setting and not from the view, so repeated calls add up.
    setWebBrowserTextSize(links::increasedTextSize(textSize()));
}

void OmbrelWindow::browseDecreaseTextSize()
{
    setWebBrowserTextSize(links::decreasedTextSize(textSize()));
}

void OmbrelWindow::browseSmallestTextSize()
{
    setWebBrowserTextSize(0);
}

void OmbrelWindow::browseSmallerTextSize()
{
    setWebBrowserTextSize(1);
}

void OmbrelWindow::browseMediumTextSize()
{
    setWebBrowserTextSize(2);
}

void OmbrelWindow::browseLargerTextSize()
{
    setWebBrowserTextSize(3);
}

void OmbrelWindow::browseLargestTextSize()
{
    setWebBrowserTextSize(4);
}
