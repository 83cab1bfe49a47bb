// The documentation pieces of a package description: version history, documentation index
// and pages, and supported targets, built when a description is read. Plain-text attributes
// and history texts are HTML-escaped; documentation sections are HTML by their format.
#include "ide/packages/PackageSystem.h"
#include "ide/packages/PackageXml.h"
#include "foundation/Seams.h"

#include "foundation/HException.h"
#include "foundation/MacroSystem.h"
#include "foundation/XHTMLFile.h"

#include <QDomDocument>
#include <QDomNodeList>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

// Turns a parsed package description into the HTML fragments and link tables that the package
// pages show. setPackageDocumentation() drives a recursive Walk over the XML, which appends link
// rows per group to docIndex, fills docSections and collects target names. The rows for the
// sections are added only after the walk, when the section map is complete. setPackageHistory() is
// separate: it builds one version table plus a map from version name to plain text. For installed
// packages the found documents are also announced through a signal of the global packageSystem,
// which may be null.
PackageSystem *packageSystem = nullptr;

// What the part's row makes, for the start-up's wiring report.
DRAVO_SEAM("packageSystem", "packages", "no package is listed, installed or updated",
           [] { return packageSystem != nullptr; });

namespace {

// The section pieces must be used together: an opening, the title, kHeadingEnd, the rows, then
// kSectionEnd, which closes the table.
const QString kSection = QStringLiteral("<table width=\"100%\" bgcolor=\"#f0f0f0\"><tr bgcolor=\"#cccccc\"><td><h3>");
// For tables whose rows have two cells, as in the version history; the heading spans both.
const QString kWideSection = QStringLiteral("<table width=\"100%\" bgcolor=\"#f0f0f0\"><tr bgcolor=\"#cccccc\"><td colspan=\"2\"><h3>");
const QString kHeadingEnd = QStringLiteral("</h3></td></tr>");
const QString kSectionEnd = QStringLiteral("<tr bgcolor=\"#ffffff\"><td></td></tr></table>");
const QString kDocs = QStringLiteral("Package Documentation");

// Quotes are escaped as well as angle brackets and ampersands, so the result can also stand inside
// a double-quoted attribute, as linkRow() needs.
QString esc(const QString &t)
{
    return t.toHtmlEscaped();
}

// The link is escaped here but textHtml is inserted as it is, so a caller passing plain text must
// run it through esc() first.
QString linkRow(const QString &link, const QString &textHtml)
{
    return QStringLiteral("<tr><td><p><a href=\"") + esc(link) + QStringLiteral("\">") + textHtml + QStringLiteral("</a></p></td></tr>");
}

// Without a macro system the text is returned unchanged, so descriptions can still be read.
QString expandSystem(const QString &text)
{
    return macroSystem ? macroSystem->replaceMacros(MacroSystem::MacroMap(), text, false, true) : text;
}

// A shell wildcard matched against a whole path: "*" any run (also of "/"), "?" one
// character, "[...]" a set.
QString wildcardPattern(const QString &wildcard)
{
    // Built one character at a time: "*.htm" becomes ".*\.htm".
    QString re;
    for (qsizetype i = 0; i < wildcard.size(); ++i) {
        const QChar c = wildcard.at(i);
        if (c == QLatin1Char('*')) {
            re += QStringLiteral(".*");
        } else if (c == QLatin1Char('?')) {
            re += QLatin1Char('.');
        } else if (c == QLatin1Char('[')) {
            // The search starts two places on, so that a "]" directly after the "[" counts as a
            // member of the set: "[]a]" matches "]" or "a".
            const qsizetype end = wildcard.indexOf(QLatin1Char(']'), i + 2);
            // With no closing bracket the "[" is an ordinary character, and the scan goes on with
            // the one after it.
            if (end < 0) {
                re += QStringLiteral("\\[");
                continue;
            }
            QString set = wildcard.mid(i + 1, end - i - 1);
            // The shell negates a set with "!", a regular expression with "^".
            if (set.startsWith(QLatin1Char('!')))
                set[0] = QLatin1Char('^');
            // A backslash in the set stands for itself, so it is doubled to keep it from escaping
            // the next member.
            set.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
            re += QLatin1Char('[') + set + QLatin1Char(']');
            i = end;
        } else {
            re += QRegularExpression::escape(QString(c));
        }
    }
    // Anchored at both ends, so "*.htm" does not match "a.html".
    return QRegularExpression::anchoredPattern(re);
}

// The index is built for packages that are not installed too, but the signal is sent only for
// installed ones, and only once the global object exists.
void announce(PackageSystemPackageInfo *p, bool installed, const QString &file, const QString &title, const QString &group)
{
    if (installed && packageSystem)
        emit packageSystem->documentedFileInstalled(p, file, title, group);
}

// Holds references to the caller's containers, so results land there directly and a Walk must not
// outlive them. The group title travels by value through run(), so a change made deeper in the
// tree does not reach the levels above.
struct Walk {
    QMap<QString, QString> &index;
    QMap<QString, QString> &sections;
    QStringList &targets;
    PackageSystemPackageInfo *package;
    bool installed;

    // The walk descends one level per call: a tree deeper than the package readers accept
    // (PackageXml::maxDepth) is not descended into further.
    void run(QDomNode node, QString group, int depth = 0)
    {
        if (depth > PackageXml::maxDepth)
            return;
        for (; !node.isNull(); node = node.nextSibling()) {
            if (!node.isElement()) {
                run(node.firstChild(), group, depth + 1);
                continue;
            }
            const QDomElement e = node.toElement();
            const QString tag = e.tagName();
            if (tag == QLatin1String("file")) {
                // Macros are expanded before the extension tests and the link below, which both
                // work on the real path.
                const QString location = expandSystem(e.attribute(QStringLiteral("file_name")));
                const QString title = e.attribute(QStringLiteral("title"));
                QString g = e.attribute(QStringLiteral("group"));
                // The group is chosen in order: the element's own attribute, then the inherited
                // title, then one derived from the extension.
                if (g.isEmpty())
                    g = group;
                // With no group given, "guide.html" goes to the package documentation, "demo.wzp"
                // to the solution files and "data.bin" to "ZZ".
                if (g.isEmpty())
                    g = location.endsWith(QLatin1String(".wzp")) ? QStringLiteral("Solution Files")
                        : (location.endsWith(QLatin1String(".htm")) || location.endsWith(QLatin1String(".html"))) ? kDocs
                                                                                                                   : QStringLiteral("ZZ");
                // "(Internal)" files get no index row but are still announced below. Before
                // installation the row leads to the package's preinstall page instead of to a
                // file.
                if (g != QLatin1String("(Internal)"))
                    index[g] += linkRow(installed ? QStringLiteral("file:") + location
                                                  : QStringLiteral("dynamic://packages/preinstall/") + package->name,
                                        esc(title));
                announce(package, installed, location, title, g);
                // Children receive the inherited group, not g, so a file's own group attribute
                // applies to that file alone.
                run(e.firstChild(), group, depth + 1);
            } else if (tag == QLatin1String("files")) {
                // The wildcard is matched against the list of installed files, so a package that
                // is not installed gets no rows from this element.
                if (installed) {
                    QString pattern = e.attribute(QStringLiteral("wildcard"));
                    if (pattern.isEmpty())
                        pattern = QStringLiteral("*");
                    const QString g = e.attribute(QStringLiteral("group"));
                    const QRegularExpression re(wildcardPattern(pattern));
                    const QString base = package->expandedInstallationDirectory();
                    for (auto it = package->installedFiles.cbegin(); it != package->installedFiles.cend(); ++it) {
                        // The keys are paths relative to the installation directory, and the
                        // pattern is matched against the whole key, not just the file name.
                        if (!re.match(it.key()).hasMatch())
                            continue;
                        const QString full = base + QLatin1Char('/') + it.key();
                        // The last path component is the default title: "docs/intro.htm" gives
                        // "intro.htm".
                        QString title = it.key().section(QLatin1Char('/'), -1);
                        if (full.endsWith(QLatin1String(".htm"))) {
                            try {
                                XHTMLFile page;
                                page.loadFile(full, XHTMLFile::Unspecified);
                                if (!page.title().isEmpty())
                                    title = page.title();
                            } catch (const HException &) {
                                // not XHTML: the file name stays the title
                            }
                        }
                        // The package's own description and files gone from the disk get no row;
                        // the announcement below is made for every match regardless.
                        if (!full.endsWith(QLatin1String("_package.xml")) && QFileInfo::exists(full))
                            index[g] += linkRow(QStringLiteral("file:") + full, esc(title));
                        announce(package, installed, full, title, g);
                    }
                }
                run(e.firstChild(), group, depth + 1);
            } else if (tag == QLatin1String("group")) {
                // Assigning the parameter makes this title the default for the element's children
                // and also for the siblings that follow it at this level.
                group = e.attribute(QStringLiteral("title"));
                run(e.firstChild(), group, depth + 1);
            } else if (tag == QLatin1String("documentation")) {
                // Only the sections are stored here; setPackageDocumentation() adds their index
                // rows afterwards.
                PackageSystem::getPackageDocumentation(e.firstChild(), sections);
            } else if (tag == QLatin1String("history")) {
                const QString link = QStringLiteral("dynamic://packages/docs/") + package->name + QStringLiteral("/history");
                index[kDocs] += linkRow(link, QStringLiteral("Package Version History"));
                announce(package, installed, link, QStringLiteral("Package Version History"), kDocs);
            } else if (tag == QLatin1String("targets")) {
                QString html = kWideSection + QStringLiteral("Supported Targets") + kHeadingEnd;
                supportedTargets(e.firstChild(), html);
                // Stored as an ordinary section, so it gets its index row together with the
                // others.
                sections[QStringLiteral("Supported Targets")] = html + kSectionEnd;
            } else {
                run(e.firstChild(), group, depth + 1);
            }
        }
    }

    void supportedTargets(QDomNode node, QString &html, int depth = 0)
    {
        if (depth > PackageXml::maxDepth)
            return;
        // Kept per level: the first cpu among these siblings opens the paragraph, later ones add a
        // comma, and the end of the level closes it. Two siblings A and B give "A, B.".
        bool seen = false;
        for (; !node.isNull(); node = node.nextSibling()) {
            if (node.isElement()) {
                const QDomElement e = node.toElement();
                if (e.tagName() == QLatin1String("cpu")) {
                    // Both names go into the target list in lower case, while the HTML shows only
                    // the main name as written.
                    for (const char *a : {"name", "alt_name"}) {
                        const QString v = e.attribute(QLatin1String(a));
                        if (!v.isEmpty())
                            targets.append(v.toLower());
                    }
                    html += seen ? QStringLiteral(", ") : QStringLiteral("<tr><td><p>");
                    seen = true;
                    html += esc(e.attribute(QStringLiteral("name")));
                } else if (e.tagName() == QLatin1String("category")) {
                    html += QStringLiteral("<tr bgcolor=\"#dedede\"><td><h4>") + esc(e.attribute(QStringLiteral("name")))
                            + QStringLiteral("</h4></td></tr>");
                }
            }
            supportedTargets(node.firstChild(), html, depth + 1);
        }
        if (seen)
            html += QStringLiteral(".</p></td></tr>");
    }
};

} // namespace

// Both outputs are reset first, so nothing of an earlier description remains. Each version's rows
// are collected with a sort key and joined only after sorting.
void PackageSystem::getPackageHistory(QDomNode first, QString &html, QMap<QString, QString> &descriptions)
{
    descriptions.clear();
    html = kWideSection + QStringLiteral("Package Version History") + kHeadingEnd;
    struct HistoryItem {
        uint32_t sortKey;
        QString rowsHtml;
    };
    std::vector<HistoryItem> items;
    for (QDomNode n = first; !n.isNull(); n = n.nextSibling()) {
        if (!n.isElement() || n.toElement().tagName() != QLatin1String("version"))
            continue;
        const QDomElement v = n.toElement();
        const QString name = v.attribute(QStringLiteral("name"));
        QString rows = QStringLiteral("<tr bgcolor=\"#dedede\"><td><h4>") + esc(name) + QStringLiteral("</h4></td><td></td></tr>");
        QString text;
        for (QDomNode c = v.firstChild(); !c.isNull(); c = c.nextSibling()) {
            if (c.isElement() && c.toElement().tagName() == QLatin1String("description")) {
                const QString t = c.toElement().text();
                rows += QStringLiteral("<tr><td></td><td>") + esc(t) + QStringLiteral("</td></tr>");
                if (!text.isEmpty())
                    text += QLatin1Char(' ');
                text += t;
            }
            // Several descriptions of one version are joined with spaces. A version without child
            // nodes gets no entry, though its heading still appears in the table.
            descriptions[name] = text;
        }
        const QStringList parts = name.split(QLatin1Char('.'), Qt::SkipEmptyParts);
        // A part that is missing, not a number or above 32767 counts as 0.
        auto number = [&](int i) -> uint32_t {
            bool ok = false;
            const short value = i < parts.size() ? parts.at(i).toShort(&ok, 10) : 0;
            return ok ? uint16_t(value) : 0;
        };
        // Only the first two parts order the versions, and they compare as numbers: 2.10 gives
        // 131082 and 2.9 gives 131081, so 2.10 ranks higher. 1.2.3 and 1.2.9 share the key 65538.
        items.push_back({(number(0) << 16) | number(1), rows});
    }
    std::stable_sort(items.begin(), items.end(), [](const HistoryItem &a, const HistoryItem &b) { return a.sortKey < b.sortKey; });
    // Walking the ascending order backwards puts the highest version on top; versions with equal
    // keys appear in the reverse of their document order.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        html += it->rowsHtml;
    html += kSectionEnd;
}

void PackageSystem::getPackageDocumentation(QDomNode first, QMap<QString, QString> &sections)
{
    for (QDomNode n = first; !n.isNull(); n = n.nextSibling()) {
        if (!n.isElement() || n.toElement().tagName() != QLatin1String("section"))
            continue;
        QDomDocument doc;
        // importNode() makes a deep copy. Appending c itself would move it out of the
        // description's tree and break this walk over its siblings.
        for (QDomNode c = n.firstChild(); !c.isNull(); c = c.nextSibling())
            doc.appendChild(doc.importNode(c, true));
        const QString name = n.toElement().attribute(QStringLiteral("name"));
        // The name is escaped but the body is inserted as markup. A later section of the same name
        // replaces the earlier one.
        sections[name] = kSection + esc(name) + QStringLiteral("</h3></td></tr><tr><td>") + doc.toString(1)
                         + QStringLiteral("</td></tr>") + kSectionEnd;
    }
}

void PackageSystemPackageInfo::setPackageHistory(const QDomElement &package)
{
    // Takes the first history element at any depth. Without one, the history fields keep their
    // present values.
    const QDomElement h = package.elementsByTagName(QStringLiteral("history")).at(0).toElement();
    if (!h.isNull())
        PackageSystem::getPackageHistory(h.firstChild(), history, versionHistory);
}

void PackageSystemPackageInfo::setPackageDocumentation(const QDomElement &package, bool installed)
{
    docIndex.clear();
    docSections.clear();
    Walk walk{docIndex, docSections, supportedTargets, this, installed};
    // The walk must finish before the loop below, since it fills docSections.
    walk.run(package.firstChild(), QString());
    for (auto it = docSections.cbegin(); it != docSections.cend(); ++it) {
        // The two-argument arg() replaces both places in one pass, so a "%2" inside the package
        // name is not taken for a place to fill.
        const QString link = QStringLiteral("dynamic://packages/docs/%1/%2").arg(name, it.key());
        docIndex[kDocs] += linkRow(link, esc(it.key()));
        announce(this, installed, link, it.key(), kDocs);
    }
}
