// What a followed link means to the IDE (its link schemes), the back and forward history of the
// help view, the redirect and mail addresses handed to the external browser, the browser's
// text sizes and the page that context help shows.
#pragma once

#include <QString>
#include <QStringList>

namespace links {

// Append only: the tests name the kinds.
enum class LinkKind {
    InstallPackage,  // qv://install-package/<file>: argument the file name
    ManagePackages,  // qv://manage-packages
    UpdatePackages,  // qv://update-packages
    UpdatePackage,   // qv://update-package/<name>: argument the name
    QvFile,          // qv://<other>: argument the text after "qv://", opened as a file
    Command,         // action://<name>: argument the command name, slashes removed
    Project,         // project://<solution>: argument the solution file
    Redirect,        // external-redirect://<key>[/]: argument the key
    External,        // http: the URL itself to the external browser
    Solution,        // a .wzp file: argument the URL text (macros still to expand)
    File,            // any other non-page: argument the URL's path (macros still to expand)
    Nothing,         // an empty non-page URL
    ExternalPage,    // a page that is neither local nor dynamic nor help/search (https .html)
    DynamicPage,     // dynamic://...
    HelpPage,        // a page shown in the help view
};

struct LinkDecision
{
    LinkKind kind;
    QString argument;
};

// The extension of a URL's file name: everything after its first dot ("index.en.html" has
// "en.html").
QString completeExtension(const QString &url);
// Decides a URL by the IDE's link schemes: qv, action, project, external-redirect, http, then
// pages (dynamic, help, search, or a .htm/.html file) and other files.
LinkDecision decideLink(const QString &url);

// The help view's browsing history: the page shown, earlier pages (most recent first) and
// pages left by going back (most recent first).
struct BrowseHistory
{
    QString page;
    QStringList back;
    QStringList forward;

    // A page shown by following a link: pages of protocol none, "file" or "dynamic" push the
    // page left behind (when there is one and it differs); "help" and "search" pages push
    // nothing, so the page before them is dropped. The URL becomes the page.
    void follow(const QString &url);
    // The page to show again after going back or forward; false when the list was empty (the
    // page stays).
    bool goBack();
    bool goForward();
    void clear();
};

// The maker's redirect service for a key: the endpoint's "/redirect.php" with the query
// key (percent-encoded) + "_" + the lower-case platform + "_" + the release with dots made
// underscores.
QString redirectURL(const QString &endpoint, const QString &key, const QString &platform, const QString &release);

// A mailto URL with the subject and body percent-encoded, so that "&", "?", "#" or spaces
// in them cannot cut or corrupt the query; the address is encoded as a path.
QString mailtoURL(const QString &address, const QString &subject, const QString &body);

// Whether a URL may be handed to the external browser: an absolute URL of scheme http, https,
// ftp, file or mailto. Anything else (no scheme, "javascript:", a text starting with '-') is
// refused.
bool externalSchemeAllowed(const QString &url);

// Browser text sizes 0 (smallest) to 4 (largest).
constexpr int smallestTextSize = 0;
constexpr int largestTextSize = 4;
int increasedTextSize(int size); // wraps 4 to 0
int decreasedTextSize(int size); // wraps 0 to 4
int clampedTextSize(int size);

// Context help: the object names from the focus widget up to the top, innermost first. The
// first "#name" gives the anchor; the first "$name" gives the page helpDirectory/name.htm with
// that anchor. Empty when no name starts with "$".
QString contextHelpPage(const QString &helpDirectory, const QStringList &objectNamesInnermostFirst);

} // namespace links
