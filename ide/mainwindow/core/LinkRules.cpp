/*
 * Classifies followed links, keeps the help view's history and builds or checks the URLs meant for
 * the external browser. decideLink tests the special schemes first, then web and mail links, and
 * last separates pages from files by scheme and extension; it opens nothing itself and returns a
 * kind with its argument. BrowseHistory moves pages between two lists whose first entry is the
 * most recent. The remaining functions are pure text and number rules.
 */
#include "ide/mainwindow/core/LinkRules.h"

#include <QRegularExpression>
#include <QUrl>

namespace links {

namespace {

bool isLocal(const QString &scheme)
{
    return scheme.isEmpty() || scheme == QLatin1String("file");
}

} // namespace

QString completeExtension(const QString &url)
{
    // QUrl takes the name from the path alone, so a query or "#anchor" does not end up in the
    // extension.
    const QString fileName = QUrl(url).fileName();
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

LinkDecision decideLink(const QString &url)
{
    const QUrl parsed(url);
    const QString scheme = parsed.scheme();
    const QString host = parsed.host();
    const QString extension = completeExtension(url);

    if (scheme == QLatin1String("qv")) {
        if (host == QLatin1String("install-package"))
            return {LinkKind::InstallPackage, parsed.fileName()};
        if (host == QLatin1String("manage-packages"))
            return {LinkKind::ManagePackages, {}};
        if (host == QLatin1String("update-packages"))
            return {LinkKind::UpdatePackages, {}};
        if (host == QLatin1String("update-package"))
            return {LinkKind::UpdatePackage, parsed.fileName()};
        return {LinkKind::QvFile, url.mid(5)};
    }
    if (scheme == QLatin1String("action")) {
        static const QRegularExpression slashes(QStringLiteral("[\\\\/]"));
        return {LinkKind::Command, url.mid(9).remove(slashes)};
    }
    if (scheme == QLatin1String("project"))
        return {LinkKind::Project, url.mid(10)};
    if (scheme == QLatin1String("external-redirect")) {
        QString key = url.mid(20);
        if (key.endsWith(QLatin1Char('/')))
            key.chop(1);
        return {LinkKind::Redirect, key};
    }
    // Secure pages and mail addresses are no local files either: they go where http goes.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")) {
        const bool page = extension == QLatin1String("htm") || extension == QLatin1String("html");
        // An https page falls through and ends as ExternalPage, while an http page is External at
        // once.
        if (!(scheme == QLatin1String("https") && page))
            return {LinkKind::External, url};
    }

    // The three schemes are pages whatever their extension. Since the extension starts at the
    // first dot, a local "guide.en.html" yields "en.html", is no page and becomes File.
    const bool page = scheme == QLatin1String("dynamic") || scheme == QLatin1String("help") ||
                      scheme == QLatin1String("search") || extension == QLatin1String("htm") ||
                      extension == QLatin1String("html");
    if (!page) {
        if (extension == QLatin1String("wzp"))
            return {LinkKind::Solution, url};
        if (url.isEmpty())
            return {LinkKind::Nothing, {}};
        return {LinkKind::File, parsed.path()};
    }
    if (scheme == QLatin1String("dynamic"))
        return {LinkKind::DynamicPage, url};
    // Dynamic pages have already returned, so what is left here with a foreign scheme is a page by
    // its extension alone.
    if (!isLocal(scheme) && scheme != QLatin1String("help") && scheme != QLatin1String("search"))
        return {LinkKind::ExternalPage, url};
    return {LinkKind::HelpPage, url};
}

void BrowseHistory::follow(const QString &url)
{
    const QString scheme = QUrl(url).scheme();
    const bool recorded = isLocal(scheme) || scheme == QLatin1String("dynamic");
    // Following the page already shown changes neither list, so the forward pages survive; a newly
    // recorded page discards them.
    if (recorded && url != page && !page.isEmpty()) {
        forward.clear();
        back.prepend(page);
    }
    page = url;
}

bool BrowseHistory::goBack()
{
    if (back.isEmpty())
        return false;
    // With page C and back [B, A], this leaves page B, back [A] and C at the head of forward, so
    // goForward can undo the step exactly.
    forward.prepend(page);
    page = back.takeFirst();
    return true;
}

bool BrowseHistory::goForward()
{
    if (forward.isEmpty())
        return false;
    back.prepend(page);
    page = forward.takeFirst();
    return true;
}

void BrowseHistory::clear()
{
    page = QString();
    back.clear();
    forward.clear();
}

QString redirectURL(const QString &endpoint, const QString &key, const QString &platform, const QString &release)
{
    QString version = release;
    version.replace(QLatin1Char('.'), QLatin1Char('_'));
    // A key taken from a link cannot add query items of its own.
    return endpoint + QStringLiteral("/redirect.php?") + QString::fromLatin1(QUrl::toPercentEncoding(key)) +
           QLatin1Char('_') + platform.toLower() +
           QLatin1Char('_') + version;
}

QString mailtoURL(const QString &address, const QString &subject, const QString &body)
{
    // "@" and "+" stay literal in the address; a subject "A & B" becomes "A%20%26%20B".
    return QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(address, "@+")) +
           QStringLiteral("?subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject)) +
           QStringLiteral("&body=") + QString::fromLatin1(QUrl::toPercentEncoding(body));
}

bool externalSchemeAllowed(const QString &url)
{
    // Strict mode rejects malformed text instead of repairing it, so the scheme tested belongs to
    // the URL as given.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isRelative())
        return false;
    const QString scheme = parsed.scheme().toLower();
    for (const char *allowed : {"http", "https", "ftp", "file", "mailto"})
        if (scheme == QLatin1String(allowed))
            return true;
    return false;
}

int increasedTextSize(int size)
{
    // Clamping first brings stray values into range: 9 counts as 4, and (4 + 1) % 5 gives 0.
    return (clampedTextSize(size) + 1) % (largestTextSize + 1);
}

int decreasedTextSize(int size)
{
    // Adding 4 modulo 5 is one step down without a negative remainder: 0 gives 4, and 3 gives 7 %
    // 5 = 2.
    return (clampedTextSize(size) + largestTextSize) % (largestTextSize + 1);
}

int clampedTextSize(int size)
{
    return qBound(smallestTextSize, size, largestTextSize);
}

QString contextHelpPage(const QString &helpDirectory, const QStringList &objectNamesInnermostFirst)
{
    QString anchor;
    for (const QString &name : objectNamesInnermostFirst) {
        // Only an anchor met before the "$" name counts, as that name ends the search: "#speed"
        // then "$target" gives "target.htm#speed" in the help directory.
        if (name.startsWith(QLatin1Char('#')) && anchor.isEmpty())
            anchor = name;
        if (name.startsWith(QLatin1Char('$')))
            return helpDirectory + QLatin1Char('/') + name.mid(1) + QStringLiteral(".htm") + anchor;
    }
    return QString();
}

} // namespace links
