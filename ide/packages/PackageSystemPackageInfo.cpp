#include "ide/packages/PackageSystemPackageInfo.h"

#include "expr/loadfile/Crc32.h"
#include "foundation/MacroSystem.h"
#include "foundation/Release.h"
#include "ide/packages/PackageFiles.h"

#include <QDomNodeList>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <strings.h>

namespace {

QString attr(const QDomElement &e, const char *name)
{
    return e.attribute(QLatin1String(name));
}

struct TitleLT {
    bool operator()(const PackageSystemPackageInfo *a, const PackageSystemPackageInfo *b) const
    {
        return strcasecmp(a->title.toLatin1().constData(), b->title.toLatin1().constData()) < 0;
    }
};

void collect(const PackageSystemPackageInfo *p, std::vector<PackageSystemPackageInfo *> PackageSystemPackageInfo::*links,
             std::vector<PackageSystemPackageInfo *> &out, std::vector<const PackageSystemPackageInfo *> &path)
{
    path.push_back(p);
    for (PackageSystemPackageInfo *d : p->*links) {
        if (std::find(path.begin(), path.end(), d) != path.end())
            continue;
        out.push_back(d);
        collect(d, links, out, path);
    }
    path.pop_back();
}

} // namespace

void PackageSystemPackageInfo::setPackageInfo(const QDomElement &e)
{
    title = attr(e, "title");
    description = attr(e, "description");
    cpuManufacturer = attr(e, "cpu_manufacturer");
    cpuName = attr(e, "cpu_name");
    cpuFamily = attr(e, "cpu_family");
    boardManufacturer = attr(e, "board_manufacturer");
    boardName = attr(e, "board_name");
    if (boardManufacturer.isEmpty())
        boardManufacturer = cpuManufacturer;
    if (cpuName.isEmpty())
        cpuName = cpuFamily;
    const QString t = attr(e, "type");
    if (t.isEmpty())
        type = boardName.isEmpty() ? CpuPackage : BoardPackage;
    else if (t == QLatin1String("cpu"))
        type = CpuPackage;
    else if (t == QLatin1String("board"))
        type = BoardPackage;
    else if (t == QLatin1String("library"))
        type = LibraryPackage;
    else if (t == QLatin1String("core"))
        type = CorePackage;
    else
        type = OtherPackage;
    if (title.isEmpty()) {
        if (type == BoardPackage)
            title = boardManufacturer + QLatin1Char(' ') + boardName
                    + (boardName.endsWith(QLatin1String("board"), Qt::CaseInsensitive)
                           ? QStringLiteral(" Support Package")
                           : QStringLiteral(" Board Support Package"));
        else if (type == CpuPackage)
            title = cpuManufacturer + QLatin1Char(' ') + cpuName + QStringLiteral(" CPU Support Package");
    }
    if (description.isEmpty()) {
        if (type == BoardPackage)
            description = QStringLiteral("This package contains project templates, system files and example programs for the <b>")
                          + boardManufacturer + QLatin1Char(' ') + boardName + QStringLiteral("</b>.");
        else if (type == CpuPackage)
            description = QStringLiteral("This package contains project templates and system files for the <b>")
                          + cpuManufacturer + QLatin1Char(' ') + cpuName + QStringLiteral("</b>.");
    }
    author = attr(e, "author");
    if (author.isEmpty())
        author = QStringLiteral("Brevane Ltd");
}

void PackageSystemPackageInfo::setInstalledFiles(const QDomElement &package)
{
    const QDomNodeList files = package.elementsByTagName(QStringLiteral("installed_file"));
    for (int i = 0; i < files.size(); ++i) {
        const QDomElement f = files.at(i).toElement();
        QString crc = f.attribute(QStringLiteral("crc32"));
        if (crc.startsWith(QLatin1String("0x")) || crc.startsWith(QLatin1String("0X")))
            crc = crc.mid(2);
        bool ok = false;
        const uint32_t value = crc.toUInt(&ok, 16);
        installedFiles.insert(f.attribute(QStringLiteral("file_name")), ok ? value : 0);
    }
}

QString PackageSystemPackageInfo::titleAndVersion(bool onlyWhenAmbiguous) const
{
    if (onlyWhenAmbiguous && uniqueTitle)
        return title;
    const PackageSystemVersion &v = installedVersion.isUndefined() ? latestVersion : installedVersion;
    return title + QStringLiteral(" v") + QString::number(v.majorVersionNumber());
}

QString PackageSystemPackageInfo::typeText(PackageSystemType t)
{
    switch (t) {
    case CpuPackage: return QStringLiteral("CPU Support Package");
    case BoardPackage: return QStringLiteral("Board Support Package");
    case LibraryPackage: return QStringLiteral("Library Package");
    case CorePackage: return QStringLiteral("Core Support Package");
    case OtherPackage: break;
    }
    return QStringLiteral("Package");
}

QString PackageSystemPackageInfo::typeString() const
{
    return typeText(type);
}

PackageSystemPackageInfo::PackageStatus PackageSystemPackageInfo::status() const
{
    if (installedVersion.isUndefined())
        return NotInstalled;
    if (!latestVersion.isUndefined() && installedVersion < latestVersion)
        return UpdateAvailable;
    return Installed;
}

QString PackageSystemPackageInfo::statusString() const
{
    switch (status()) {
    case NotInstalled: return QStringLiteral("Not Installed");
    case Installed: return QStringLiteral("Installed");
    case UpdateAvailable: break;
    }
    return QStringLiteral("Update Available");
}

bool PackageSystemPackageInfo::updateAvailable() const
{
    return !latestVersion.isUndefined() && installedVersion < latestVersion;
}

QString PackageSystemPackageInfo::updateVersion() const
{
    return updateAvailable() ? latestVersion.toString() : QString();
}

bool PackageSystemPackageInfo::containsString(const QString &text) const
{
    if (title.contains(text, Qt::CaseInsensitive))
        return true;
    if (!supportedTargets.isEmpty() && supportedTargets.contains(text.toLower()))
        return true;
    if (history.contains(text, Qt::CaseInsensitive))
        return true;
    for (auto it = docSections.cbegin(); it != docSections.cend(); ++it)
        if (it.value().contains(text, Qt::CaseInsensitive))
            return true;
    return !replacedBy.empty() && QStringLiteral("legacy").startsWith(text, Qt::CaseInsensitive);
}

void PackageSystemPackageInfo::insertSorted(std::vector<PackageSystemPackageInfo *> &v, PackageSystemPackageInfo *p)
{
    auto it = std::lower_bound(v.begin(), v.end(), p, PackageSystemPackageInfoLT());
    if (it == v.end() || (*it)->name != p->name)
        v.insert(it, p);
}

void PackageSystemPackageInfo::getAllDependencies(std::vector<PackageSystemPackageInfo *> &out) const
{
    std::vector<const PackageSystemPackageInfo *> path;
    collect(this, &PackageSystemPackageInfo::dependencies, out, path);
}

void PackageSystemPackageInfo::getAllDependees(std::vector<PackageSystemPackageInfo *> &out) const
{
    std::vector<const PackageSystemPackageInfo *> path;
    collect(this, &PackageSystemPackageInfo::dependees, out, path);
}

QString PackageSystemPackageInfo::expandedInstallationDirectory() const
{
    const QString dir = installationDirectory.isEmpty() ? QStringLiteral("$(PackagesDir)") : installationDirectory;
    return macroSystem ? macroSystem->replaceMacros(MacroSystem::MacroMap(), dir, false, true) : dir;
}

QStringList PackageSystemPackageInfo::modifiedFiles() const
{
    QStringList result;
    const QString dir = expandedInstallationDirectory();
    for (auto it = installedFiles.cbegin(); it != installedFiles.cend(); ++it) {
        if (it.key().endsWith(QLatin1String("_package.xml")))
            continue;
        const QString path = PackageFiles::pathInside(dir, it.key());
        if (path.isEmpty() || !QFileInfo(path).isFile())
            continue;
        bool ok = false;
        const uint32_t crc = PackageFiles::fileCrc32(path, &ok);
        if (ok && crc != it.value())
            result.append(it.key());
    }
    return result;
}

int PackageSystemPackageInfoList::numberOfPackagesOfType(PackageSystemPackageInfo::PackageSystemType t) const
{
    return int(std::count_if(byName.begin(), byName.end(), [t](auto *p) { return p->type == t; }));
}

int PackageSystemPackageInfoList::numberOfInstalledPackages() const
{
    return int(std::count_if(byName.begin(), byName.end(), [](auto *p) { return !p->installedVersion.isUndefined(); }));
}

int PackageSystemPackageInfoList::numberOfUpdatesAvailable() const
{
    return int(std::count_if(byName.begin(), byName.end(),
                             [](auto *p) { return p->status() == PackageSystemPackageInfo::UpdateAvailable; }));
}

PackageSystemPackageInfo *PackageSystemPackageInfoList::packageByName(const QString &name) const
{
    auto it = std::lower_bound(byName.begin(), byName.end(), name,
                               [](const PackageSystemPackageInfo *p, const QString &n) { return p->name < n; });
    return it != byName.end() && (*it)->name == name ? *it : nullptr;
}

std::vector<PackageSystemPackageInfo *> PackageSystemPackageInfoList::packagesOfType(PackageSystemPackageInfo::PackageSystemType t) const
{
    std::vector<PackageSystemPackageInfo *> out;
    for (auto *p : byTitle)
        if (p->type == t)
            out.push_back(p);
    return out;
}

std::vector<PackageSystemPackageInfo *> PackageSystemPackageInfoList::missingPackages() const
{
    std::vector<PackageSystemPackageInfo *> out;
    for (auto *p : byName) {
        if (p->installedVersion.isUndefined())
            continue;
        for (auto *d : p->dependencies) {
            if (!d->installedVersion.isUndefined())
                continue;
            auto it = std::lower_bound(out.begin(), out.end(), d, PackageSystemPackageInfoLT());
            if (it == out.end() || (*it)->name != d->name)
                out.insert(it, d);
        }
    }
    return out;
}

PackageSystemPackageInfo *PackageSystemPackageInfoList::remove(const QString &name)
{
    PackageSystemPackageInfo *p = packageByName(name);
    if (!p)
        return nullptr;
    byName.erase(std::find(byName.begin(), byName.end(), p));
    byTitle.erase(std::find(byTitle.begin(), byTitle.end(), p));
    return p;
}

void PackageSystemPackageInfoList::clear()
{
    for (auto *p : byName)
        delete p;
    byName.clear();
    byTitle.clear();
}

bool PackageSystemPackageInfoList::isSafePackageName(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1String("..")))
        return false;
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

bool PackageSystemPackageInfoList::isCompatible(const QString &versions, PackageSystemVersionRange *rangeOut)
{
    const QStringList parts = versions.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return true;
    bool isNumber = false;
    const unsigned processor = parts.at(0).toUInt(&isNumber, 10);
    if (isNumber && processor != Get_TARGET_PROCESSOR())
        return false;
    if (parts.size() < 2)
        return true;
    PackageSystemVersionRange range(parts.at(1));
    if (rangeOut)
        *rangeOut = range;
    return range.versionWithinRange(PackageSystemVersion(Get_RELEASE_MAJOR_NUMBER(), Get_RELEASE_MINOR_NUMBER(),
                                                         Get_RELEASE_REVISION_NUMBER()));
}

PackageSystemPackageInfo *PackageSystemPackageInfoList::insertNew(const QString &name, const QDomElement &e)
{
    auto p = std::make_unique<PackageSystemPackageInfo>();
    p->name = name;
    p->setPackageInfo(e);
    PackageSystemPackageInfo *raw = p.get();
    byName.insert(std::lower_bound(byName.begin(), byName.end(), raw, PackageSystemPackageInfoLT()), raw);
    // Before the packages whose titles compare equal.
    byTitle.insert(std::lower_bound(byTitle.begin(), byTitle.end(), raw, TitleLT()), raw);
    for (auto *other : byName)
        if (other != raw && other->title == raw->title)
            other->uniqueTitle = raw->uniqueTitle = false;
    return p.release();
}

PackageSystemPackageInfo *PackageSystemPackageInfoList::add(const QList<QDomElement> &packages, bool installed,
                                                            bool checkCompatibility, bool readDocumentation)
{
    PackageSystemPackageInfo *last = nullptr;
    QList<QPair<PackageSystemPackageInfo *, QDomElement>> taken;
    for (const QDomElement &e : packages) {
        const QString name = attr(e, "name");
        if (!isSafePackageName(name))
            continue;
        PackageSystemVersionRange range;
        const QString versions = attr(e, "dravoombrel_versions");
        if (checkCompatibility && !isCompatible(versions))
            continue;
        isCompatible(versions, &range);
        PackageSystemPackageInfo *p = packageByName(name);
        if (!p)
            p = insertNew(name, e);
        QString filetype = attr(e, "filetype");
        if (filetype.isEmpty())
            filetype = QStringLiteral("wzq");
        // The type becomes the file's extension: letters and digits only, or the file name
        // would reach another folder ("../x") or be no name at all.
        static const QRegularExpression plainType(QStringLiteral("^[A-Za-z0-9]{1,16}$"));
        p->fileProblem = plainType.match(filetype).hasMatch()
                             ? QString()
                             : QStringLiteral("the package list gives the file type \"%1\", which is not a file extension "
                                              "(letters and digits only)")
                                   .arg(filetype);
        p->fileName = name + QLatin1Char('.') + filetype;
        p->isSolutionPackage = filetype == QLatin1String("wzr");
        p->supportedReleases = range;
        p->setPackageHistory(e);
        bool documentation = readDocumentation;
        if (installed) {
            p->installedVersion.setVersion(attr(e, "version"));
            p->installationDirectory = attr(e, "installation_directory");
            p->setInstalledFiles(e);
        } else {
            p->latestVersion.setVersion(attr(e, "version"));
            p->sha256 = attr(e, "sha256");
            bool sized = false;
            const qint64 size = attr(e, "file_size").toLongLong(&sized);
            p->fileSize = sized && size >= 0 ? size : -1;
            // An installed package keeps the documentation of its installed description.
            documentation = documentation && p->installedVersion.isUndefined();
        }
        if (documentation)
            p->setPackageDocumentation(e, installed);
        taken.append({p, e});
        last = p;
    }
    for (const auto &[p, e] : std::as_const(taken)) {
        for (const QString &d : attr(e, "dependencies").split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (PackageSystemPackageInfo *q = packageByName(d)) {
                p->addDependency(q);
                q->addDependee(p);
            }
        for (const QString &r : attr(e, "replaces").split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (PackageSystemPackageInfo *q = packageByName(r)) {
                p->addReplaces(q);
                q->addReplacedBy(p);
            }
    }
    return last;
}

PackageSystemPackageInfo *PackageSystemPackageInfoList::add(const QDomDocument &document, bool installed,
                                                            bool checkCompatibility, bool readDocumentation)
{
    QList<QDomElement> elements;
    const QDomNodeList list = document.elementsByTagName(QStringLiteral("package"));
    for (int i = 0; i < list.size(); ++i)
        elements.append(list.at(i).toElement());
    return add(elements, installed, checkCompatibility, readDocumentation);
}
