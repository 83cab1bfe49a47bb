// The package pages under dynamic://packages. Texts that come from package descriptions as
// plain text (names, titles, authors, paths) are HTML-escaped, so a description cannot add
// markup or links to a page; the description and documentation sections are HTML by their
// format and are inserted as they stand.
#include "ide/packages/PackageSystem.h"

#include "ide/packages/PackageFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// Leaves the table, the heading row and the h3 element open. The caller appends the heading text
// and then kHeadingEnd, or closes the cell itself to add further heading columns, as the package
// lists do.
const QString kSection = QStringLiteral("<table width=\"100%\" bgcolor=\"#f0f0f0\"><tr bgcolor=\"#cccccc\"><td><h3>");
// For tables whose rows have two cells: the heading spans both of them, so it must be paired with
// two-column rows.
const QString kWideSection = QStringLiteral("<table width=\"100%\" bgcolor=\"#f0f0f0\"><tr bgcolor=\"#cccccc\"><td colspan=\"2\"><h3>");
const QString kHeadingEnd = QStringLiteral("</h3></td></tr>");
const QString kSectionEnd = QStringLiteral("<tr bgcolor=\"#ffffff\"><td></td></tr></table>");
// Leaves the font element open; the text that follows has to bring its own closing tag.
const QString kRed = QStringLiteral("<font color=\"#ff0000\">");

// Double quotes are escaped as well, so the result fits inside a double-quoted attribute, which
// link() relies on.
QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

// A package name as one path segment of a link.
QString segment(const QString &name)
{
    // A space becomes %20 and a double quote %22. The encoded bytes are plain ASCII, so the
    // Latin-1 conversion loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

// The target is passed raw, because it is escaped here and would otherwise be escaped twice. The
// text is inserted as HTML, so callers escape plain text before they pass it.
QString link(const QString &target, const QString &textHtml)
{
    return QStringLiteral("<a href=\"") + esc(target) + QStringLiteral("\">") + textHtml + QStringLiteral("</a>");
}

// The link leads back into getDynamicHtmlContent, whose docs branch looks the package up by name;
// the title is only what the reader sees.
QString docsLink(const PackageSystemPackageInfo *p)
{
    return link(QStringLiteral("dynamic://packages/docs/") + segment(p->name), esc(p->title));
}

// An undefined installed version is the mark of a package that is not installed. removePackage
// resets the version to that state instead of deleting the record.
bool installed(const PackageSystemPackageInfo *p)
{
    return !p->installedVersion.isUndefined();
}

// With version 1.2 installed and 1.4 available this gives 1.2; the latest version is used just for
// packages that are not installed.
QString versionText(const PackageSystemPackageInfo *p)
{
    return installed(p) ? p->installedVersion.toString() : p->latestVersion.toString();
}

} // namespace

// The result is HTML, since one of the three states is a link, so callers insert it without
// escaping.
QString PackageSystem::packageStatusString(const PackageSystemPackageInfo *p)
{
    if (!installed(p))
        return QStringLiteral("Not Installed");
    // Both versions must be known before they are compared: 1.2 installed and 1.3 available gives
    // the update link. An installed package that no available list mentions has no latest version
    // and counts as up to date.
    if (!p->latestVersion.isUndefined() && p->installedVersion.compare(p->latestVersion) < 0)
        return link(QStringLiteral("qv://update-package/") + segment(p->name), QStringLiteral("Update Available"));
    return QStringLiteral("Installed");
}

// The body is appended to html while title is replaced. Both stay as they were when a package page
// names an unknown package, so the caller can tell that there is no such page.
void PackageSystem::getDynamicHtmlContent(const QUrl &url, QString &html, QString &title)
{
    QString path = QDir::cleanPath(url.path(QUrl::FullyDecoded));
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // An index past the end yields an empty string, so short paths need no size check before a
    // comparison.
    auto part = [&](int i) { return i < parts.size() ? parts.at(i) : QString(); };
    const QString kind = part(0);

    if (kind == QLatin1String("docs") || kind == QLatin1String("status") || kind == QLatin1String("preinstall")) {
        PackageSystemPackageInfo *p = part(1).isEmpty() ? nullptr : packages.packageByName(part(1));
        if (!p)
            return;
        if (kind == QLatin1String("status")) {
            // A status page has no subpages, so further segments are refused, while the docs
            // branch reads them as a section name.
            if (parts.size() != 2)
                return;
            title = p->title + QStringLiteral(" - Status");
            html += statusPage(p);
        } else if (kind == QLatin1String("preinstall")) {
            title = p->title;
            html += QStringLiteral("<p>This package needs to be installed</p><p>Click ")
                    + link(QStringLiteral("qv://install-package/") + segment(p->name), QStringLiteral("Install ") + esc(p->title))
                    + QStringLiteral(" to download and install this package.</p>");
        } else if (parts.size() >= 3 && part(2) == QLatin1String("history")) {
            // This test stands before the general one for three segments, so a documentation
            // section that is itself named "history" is not reachable.
            title = p->title + QStringLiteral(" - Package Version History");
            html += p->history;
        } else if (parts.size() >= 3) {
            title = p->title + QStringLiteral(" - ") + part(2);
            // An unknown section adds nothing to the body, but the title is still set.
            html += p->docSections.value(part(2));
        } else {
            title = p->titleAndVersion(true);
            html += packagePage(p);
        }
        return;
    }

    if (kind == QLatin1String("all")) {
        title = QStringLiteral("All Packages");
        // The heading cells are written out by hand after kSection because the table has four
        // columns. For the same reason it ends with a bare table tag and not with kSectionEnd,
        // whose closing row has a single cell.
        html += kSection + QStringLiteral("Package</h3></td><td><h3>Installed Version</h3></td><td><h3>Latest Version</h3></td><td><h3>Status</h3></td></tr>");
        for (const PackageSystemPackageInfo *p : packages.byTitle)
            html += QStringLiteral("<tr><td><p>") + docsLink(p) + QStringLiteral("</p></td><td><p>") + p->installedVersion.toString()
                    + QStringLiteral("</p></td><td><p>") + p->latestVersion.toString() + QStringLiteral("</p></td><td><p>")
                    + packageStatusString(p) + QStringLiteral("</p></td></tr>\n");
        html += QStringLiteral("</table>");
        return;
    }

    // Reached for an empty path and for every first segment not handled above, so an unknown
    // address shows the installed packages.
    title = QStringLiteral("Installed Packages");
    if (packages.packagesAreInstalled()) {
        html += QStringLiteral("<p>The following support packages have been installed.  Click on the links to get more information on each package and its contents:</p>\n");
        html += kSection + QStringLiteral("Package</h3></td><td><h3>Version</h3></td><td><h3>Status</h3></td></tr>");
        for (const PackageSystemPackageInfo *p : packages.byTitle)
            if (installed(p))
                html += QStringLiteral("<tr><td><p>") + docsLink(p) + QStringLiteral("</p></td><td><p>") + p->installedVersion.toString()
                        + QStringLiteral("</p></td><td><p>") + packageStatusString(p) + QStringLiteral("</p></td></tr>\n");
        html += QStringLiteral("</table>");
    } else {
        html += QStringLiteral("<p><br/>No packages are currently installed.</p>");
    }
    html += QStringLiteral("<h5>To install, update and remove packages:</h5><ul><li>Choose <a href=\"qv://manage-packages\">Tools > Package Manager</a>.</li></ul>");
    html += QStringLiteral("<p align=\"right\"><a href=\"dynamic://packages/all\">Show All Packages</a>&nbsp;</p>");
}

QString PackageSystem::packagePage(PackageSystemPackageInfo *p) const
{
    QString html;
    // Missing requirements matter once the package itself is in use. For a package that is not
    // installed the page gives no warning.
    if (installed(p)) {
        std::vector<PackageSystemPackageInfo *> all;
        p->getAllDependencies(all);
        QString items;
        for (const PackageSystemPackageInfo *d : all)
            if (!installed(d))
                items += QStringLiteral("<li>") + esc(d->title) + QStringLiteral("</li>");
        // The list items are collected first, so that the warning and its list appear only when at
        // least one requirement is missing.
        if (!items.isEmpty())
            html += QStringLiteral("<p>") + kRed + QStringLiteral("<b>Warning:</b></font> The following required packages have not been installed:<ul>")
                    + items + QStringLiteral("</ul></p>");
    }
    html += QStringLiteral("<p>") + p->description + QStringLiteral("</p>");
    for (auto it = p->docIndex.cbegin(); it != p->docIndex.cend(); ++it)
        html += kSection + (it.key() == QLatin1String("ZZ") ? QStringLiteral("Other Files") : esc(it.key())) + kHeadingEnd + it.value()
                + kSectionEnd;
    html += QStringLiteral("<p align=\"right\">") + link(QStringLiteral("dynamic://packages/status/") + segment(p->name), QStringLiteral("Show Package Status"))
            + QStringLiteral("&nbsp;</p>");
    return html;
}

// The file table is built first, in its own string, although it is shown second: checking the
// files sets the modified flag, which the version row of the information table above it needs.
QString PackageSystem::statusPage(PackageSystemPackageInfo *p) const
{
    const QString base = p->expandedInstallationDirectory();
    QString files = kWideSection + QStringLiteral("Installed Files") + kHeadingEnd;
    bool modified = false;
    for (auto it = p->installedFiles.cbegin(); it != p->installedFiles.cend(); ++it) {
        const QString full = base + QLatin1Char('/') + it.key();
        // The description is recorded with checksum 0 and a path relative to the package
        // directory, not to this base, so comparing it here would report it wrongly.
        if (full.endsWith(QLatin1String("_package.xml")))
            continue;
        QString state;
        if (QFileInfo::exists(full)) {
            // The recorded checksum was taken after any path rewriting during installation, so a
            // file that the installer rewrote still matches.
            if (PackageFiles::fileCrc32(full) == it.value()) {
                state = QStringLiteral("OK");
            } else {
                state = kRed + QStringLiteral("Modified</font>");
                modified = true;
            }
        } else {
            state = kRed + QStringLiteral("Removed</font>");
            modified = true;
        }
        files += QStringLiteral("<tr><td><p>") + link(full, esc(it.key())) + QStringLiteral("</p></td><td>") + state + QStringLiteral("</td></tr>\n");
    }
    files += kSectionEnd;

    QString html = kWideSection + QStringLiteral("Package Information") + kHeadingEnd;
    // Both branches close the cell and the row, so the markup stays balanced whichever is taken.
    html += QStringLiteral("<tr><td><p><b>Installed Version</b></p></td><td>") + p->installedVersion.toString()
            + (modified ? QStringLiteral(" ") + kRed + QStringLiteral("(modified)</font></td></tr>") : QStringLiteral("</td></tr>")) + QLatin1Char('\n');
    html += QStringLiteral("<tr><td><p><b>Latest Version</b></p></td><td>") + p->latestVersion.toString() + QStringLiteral("</td></tr>\n");
    if (!p->author.isEmpty())
        html += QStringLiteral("<tr><td><p><b>Author</b></p></td><td>") + esc(p->author) + QStringLiteral("</td></tr>\n");
    // An empty directory stands for the package directory, so its macro is shown in place of a
    // blank cell.
    html += QStringLiteral("<tr><td><p><b>Installation Directory</b></p></td><td>")
            + (p->installationDirectory.isEmpty() ? QStringLiteral("$(PackagesDir)") : esc(p->installationDirectory))
            + QStringLiteral("</td></tr>\n");
    html += kSectionEnd + files;

    // Appends one table to html, which it captures by reference. A missing package is shown in red
    // only if it is required and p is installed; for a package still to be installed, an absent
    // requirement is no fault yet.
    auto rows = [&](const char *heading, const std::vector<PackageSystemPackageInfo *> &list, bool required) {
        html += kWideSection + QLatin1String(heading) + kHeadingEnd;
        for (const PackageSystemPackageInfo *d : list) {
            QString state = installed(d) ? QStringLiteral("Installed")
                            : (required && installed(p)) ? kRed + QStringLiteral("Not Installed</font>")
                                                         : QStringLiteral("Not Installed");
            html += QStringLiteral("<tr><td><p>") + docsLink(d) + QStringLiteral("</p></td><td>") + state + QStringLiteral("</td></tr>\n");
        }
        html += QStringLiteral("</table>");
    };
    if (!p->dependencies.empty()) {
        std::vector<PackageSystemPackageInfo *> all;
        // The direct dependencies merely decide whether the section appears; its rows come from
        // the list that getAllDependencies fills.
        p->getAllDependencies(all);
        rows("Required Packages", all, true);
    }
    // Dependees are passed as not required, so an absent one is never shown in red.
    if (!p->dependees.empty())
        rows("Associated Packages", p->dependees, false);
    // Serves both directions of replacement. The version stands inside the link text, for example
    // "Demo 1.2" for a package titled Demo with 1.2 installed.
    auto replaced = [&](const char *heading, const std::vector<PackageSystemPackageInfo *> &list) {
        html += kSection + QLatin1String(heading) + kHeadingEnd;
        for (const PackageSystemPackageInfo *d : list)
            html += QStringLiteral("<tr><td><p>")
                    + link(QStringLiteral("dynamic://packages/docs/") + segment(d->name), esc(d->title) + QLatin1Char(' ') + versionText(d))
                    + QStringLiteral("</p></td></tr>\n");
        html += QStringLiteral("</table>");
    };
    if (!p->replacedBy.empty())
        replaced("Replaced By Packages", p->replacedBy);
    if (!p->replaces.empty())
        replaced("Replaces Packages", p->replaces);
    return html;
}
