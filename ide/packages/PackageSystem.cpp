/*
 * Keeps the list of installed and available packages for one package directory, and installs and
 * removes packages there. setPackageDirectory must come first: it fixes the directory, writes the
 * starter files and calls refreshPackageList, which loads the installed list and then the
 * available one, after a download if that is enabled. installPackage checks the whole archive,
 * stages its files and list entries together and commits them in one step; removePackage works
 * from the file record which that step left in the description. Questions and errors go through
 * ui(), and the results are announced by signals.
 */
#include "ide/packages/PackageSystem.h"

#include "expr/loadfile/Crc32.h"
#include "foundation/Archive2.h"
#include "foundation/Compress.h"
#include "foundation/HException.h"
#include "foundation/MacroSystem.h"
#include "foundation/Path.h"
#include "foundation/Release.h"
#include "foundation/SaveDevice.h"
#include "foundation/Seams.h"
#include "ide/packages/DownloadQueue.h"
#include "ide/packages/PackageFiles.h"
#include "ide/packages/PackageXml.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTimer>

#include <map>

namespace {

// Answers for every PackageSystem that has no interface of its own. The base class methods below
// give these answers without asking anybody.
PackageSystemUserInterface defaultInterface;

const QString kInstallError = QStringLiteral("Package installation error");

QString branding()
{
    return QString::fromLatin1(Get_OMBREL_BRANDING());
}

// Member bytes read from the archive file, bounded by the member's size.
bool readMember(FILE *file, const ArchiveChunk2 &member, QByteArray &bytes)
{
    // The size is tested before the resize and the read, since a negative value cast to size_t
    // would become a huge count.
    if (!file || member.size < 0 || std::fseek(file, member.offset, SEEK_SET) != 0)
        return false;
    bytes.resize(member.size);
    // An empty member succeeds without a read. After a short read the buffer may be partly filled,
    // so callers use it only when the result is true.
    return member.size == 0 || std::fread(bytes.data(), 1, size_t(member.size), file) == size_t(member.size);
}

// "targets/demo/samples.xml" gives "samples.xml"; a name without a slash comes back whole.
QString fileNameOf(const QString &memberName)
{
    return memberName.section(QLatin1Char('/'), -1);
}

// The path is cleaned before the comparison, so "/x/.." is recognised as the root and "a/.." as
// the current directory. Blank text is tested separately.
bool usableDirectory(const QString &directory)
{
    const QString d = QDir::cleanPath(directory);
    return !directory.trimmed().isEmpty() && d != QLatin1String("/") && d != QLatin1String(".");
}

// A missing file yields 0, so a member with a later time counts as newer and installPackage writes
// it without a question.
qint64 modificationTime(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.lastModified().toSecsSinceEpoch() : 0;
}

} // namespace

// Where a choice is offered the answer is Cancel, so an unattended installation stops at the first
// doubt instead of carrying on.
int PackageSystemUserInterface::error(const QString &, const QString &, const QString &, bool okCancel)
{
    return okCancel ? Cancel : Ok;
}

// Without a user, a file on disk that is newer than the package's is replaced.
int PackageSystemUserInterface::overwrite(const QString &)
{
    return Yes;
}

// The empty answer means cancelled: a package that needs its directory confirmed is not installed
// without a real interface.
QString PackageSystemUserInterface::chooseDirectory(const QString &, const QString &)
{
    return QString();
}

void PackageSystemUserInterface::note(const QString &) {}

void PackageSystemUserInterface::globalMacrosChanged(const QMap<QString, QString> &) {}

// With no files chosen, installPackageFiles returns at once.
QStringList PackageSystemUserInterface::choosePackageFiles(const QString &)
{
    return QStringList();
}

QString PackageSystemUserInterface::sourceDirectory()
{
    return QString();
}

void PackageSystemUserInterface::setSourceDirectory(const QString &) {}

void PackageSystemUserInterface::reopenSolution(const QString &) {}

void PackageSystemUserInterface::warning(const QString &, const QString &, const QString &) {}

void PackageSystemUserInterface::viewPackages() {}

// The first load comes from setPackageDirectory, not from here. Until then the directory is null
// and a refresh stops after clearing the list.
PackageSystem::PackageSystem(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("package-system"));
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &PackageSystem::refreshPackageList);
    // 86400000 ms are 24 hours, so a long-running program reloads its lists once a day.
    m_timer->start(86400000);
}

PackageSystem::~PackageSystem() = default;

// The pointer is kept and used at every later question, so the interface must stay alive until
// another one is set. Null brings back the default answers.
void PackageSystem::setUserInterface(PackageSystemUserInterface *ui)
{
    m_ui = ui;
}

PackageSystemUserInterface *PackageSystem::ui() const
{
    return m_ui ? m_ui : &defaultInterface;
}

// Without a macro system the text is returned unchanged, macros included.
QString PackageSystem::expand(const QString &text) const
{
    return macroSystem ? macroSystem->replaceMacros(MacroSystem::MacroMap(), text, false, true) : text;
}

// Defines the three directory macros and writes the starter files in the targets directory. It
// throws HException when a file cannot be written; the macros are set by then and stay set.
void PackageSystem::setupPackageMacros(const QString &directory)
{
    const QString dir = QDir::cleanPath(expand(directory));
    const QString targets = dir + QStringLiteral("/targets");
    const QString samples = dir + QStringLiteral("/samples");
    if (macroSystem) {
        macroSystem->setSystemMacroPath(QStringLiteral("PackagesDir"), Path(dir),
                                        QStringLiteral("Path to the users packages directory e.g. /home/user/.dravoworks/packages."));
        macroSystem->setSystemMacroPath(QStringLiteral("TargetsDir"), Path(targets),
                                        QStringLiteral("Path to the targets subdirectory of the packages directory e.g. /home/user/.dravoworks/packages/targets."));
        macroSystem->setSystemMacroPath(QStringLiteral("SamplesDir"), Path(samples),
                                        QStringLiteral("Path to the samples subdirectory of the packages directory e.g. /home/user/.dravoworks/packages/samples."));
    }
    // mkpath also creates the missing parents, so the package directory itself comes into being
    // here.
    QDir().mkpath(targets);
    // The root tag "projects" of the first file must match the one installPackage names for
    // project_templates.xml, otherwise adding a package's templates to it fails.
    const struct {
        const char *name;
        const char *content;
    } files[] = {
        {"/project_templates.xml", "<!DOCTYPE Project_Templates_File>\n<projects>\n"
                                   "  <include filename=\"$(OmbrelDir)/targets/project_templates.xml\" no_root=\"1\" />\n"
                                   "</projects>\n"},
        {"/frequencies.xml", "<envelope>\n  <include filename=\"$(OmbrelDir)/targets/frequencies.xml\" />\n</envelope>\n"},
    };
    for (const auto &f : files) {
        const QString path = targets + QLatin1String(f.name);
        // An existing file is left alone, because it may already hold the includes of installed
        // packages.
        if (QFileInfo::exists(path))
            continue;
        QTx::SaveDevice out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(f.content) < 0 || !out.commit())
            throw HException(out.errorString());
    }
}

// An unusable directory clears the list and is reported. A usable one is prepared, and the lists
// are then loaded from it.
void PackageSystem::setPackageDirectory(const QString &directory)
{
    const QString expanded = macroSystem ? macroSystem->replaceMacros(MacroSystem::MacroMap(), directory, true, true) : directory;
    // Packages are installed into, and removed from, this directory: never the whole disk.
    if (!usableDirectory(expanded)) {
        // The null string is the mark that refreshPackageList tests for. installPackage refuses it
        // as well, so nothing is installed until a usable directory is set.
        m_packageDirectory = QString();
        packages.clear();
        ui()->error(branding(), QStringLiteral("Package installation failure"),
                    QStringLiteral("The package directory '%1' cannot be used: it is empty or the file-system root. "
                                   "Set Environment/Package/Destination Directory to a directory of its own.")
                        .arg(directory),
                    false);
        emit packageListChanged();
        return;
    }
    m_packageDirectory = QDir::cleanPath(expanded);
    try {
        // Gets the text before expansion and expands it itself.
        setupPackageMacros(directory);
    } catch (const HException &e) {
        // A starter file that cannot be written is reported but does not stop the load, so
        // installed packages still appear.
        ui()->error(branding(), QStringLiteral("Package installation failure"), e.message(), false);
    }
    refreshPackageList();
}

QString PackageSystem::defaultPackageSource()
{
    // Packages are code: fetched over TLS unless the user names a plain-HTTP source.
    return QStringLiteral("https://downloads.dravoworks.com/") + QString::fromLatin1(Get_PLATFORM()).toLower()
           + QStringLiteral("/packages");
}

// Installed packages are loaded at once. The available ones may follow later through
// downloadFinished, and until then the list holds the installed packages alone.
void PackageSystem::refreshPackageList()
{
    packages.clear();
    if (m_packageDirectory.isNull())
        return;
    loadPackages(m_packageDirectory + QStringLiteral("/packages/installed_packages.xml"), true);
    // For other processor numbers the refresh ends here, and the list shows installed packages
    // only.
    switch (Get_TARGET_PROCESSOR()) {
    case 4: case 8: case 9: case 18: case 19: break;
    default: return;
    }
    if (m_checkPackages && m_downloads) {
        // The index is downloaded over the copy in the packages directory and its size is bounded
        // by maxIndexBytes. The same file serves as the available list when checking is switched
        // off.
        const DownloadInfo *info = m_downloads->download(QUrl(m_source + QStringLiteral("/available_packages.xml")),
                                                         m_packageDirectory + QStringLiteral("/packages"), nullptr,
                                                         DownloadQueue::DownloadHidden | DownloadQueue::DownloadOverwrite,
                                                         maxIndexBytes);
        // The handler is bound to this object and runs when the download ends; this method returns
        // without waiting for it.
        m_downloads->whenFinished(info, this, &PackageSystem::downloadFinished);
        return;
    }
    loadPackages(m_packageDirectory + QStringLiteral("/packages/available_packages.xml"), false);
}

// Reads whatever file is on disk when the download ends, without looking at the result. If there
// is none, loadPackages returns without a change.
void PackageSystem::downloadFinished(const DownloadInfo &)
{
    loadPackages(m_packageDirectory + QStringLiteral("/packages/available_packages.xml"), false);
}

// The two lists differ in form. The installed list holds includes, each naming one description
// file, while the available list holds the package elements itself.
void PackageSystem::loadPackages(const QString &path, bool installed)
{
    QDomDocument doc;
    QString error;
    if (!PackageXml::parseFile(path, doc, &error)) {
        // A missing list means no packages; a damaged one is named in the log.
        if (QFileInfo::exists(path))
            qWarning().noquote() << error;
        // No signal is sent on this path, as nothing was added.
        return;
    }
    if (installed) {
        const QString dir = QFileInfo(path).absolutePath();
        QList<QDomElement> elements;
        // The collected elements belong to these documents, so the documents are held until
        // packages.add has run.
        QList<QDomDocument> keep;
        for (QDomElement inc = doc.documentElement().firstChildElement(QStringLiteral("include")); !inc.isNull();
             inc = inc.nextSiblingElement(QStringLiteral("include"))) {
            // The name is resolved against the directory of the list file. One that leads out of
            // it, such as "../../x.xml", gives an empty path and is skipped.
            const QString described = PackageFiles::pathInside(dir, inc.attribute(QStringLiteral("filename")));
            QDomDocument description;
            if (described.isEmpty())
                continue;
            if (!PackageXml::parseFile(described, description, &error)) {
                // A damaged description costs only its own packages; the loop goes on with the
                // next include.
                qWarning().noquote() << error;
                continue;
            }
            keep.append(description);
            const QDomNodeList list = description.elementsByTagName(QStringLiteral("package"));
            for (int i = 0; i < list.size(); ++i)
                elements.append(list.at(i).toElement());
        }
        packages.add(elements, true, true, true);
    } else {
        packages.add(doc, false, true, true);
    }
    emit packageListChanged();
}

// Adds or removes one include entry in a list file. True means done, or that the user chose to go
// on after an error; false tells the caller to stop. With staging the new text waits for the
// commit, without it the file is written at once.
bool PackageSystem::addRemoveIncludeToFromXMLFile(const QString &base, bool add, const QString &subdirectory,
                                                  const QString &file, const QString &tag, const QString &path,
                                                  bool createIfMissing, const QString &packageName,
                                                  PackageFiles::StagedFiles *staging)
{
    const QString listPath = base + QLatin1Char('/') + subdirectory + QLatin1Char('/') + file;
    auto fail = [&](const QString &heading, const QString &text) {
        // Shows the error with OK and Cancel and turns OK into true, so the caller carries on as
        // if the step had succeeded.
        return ui()->error(branding(), heading, text, true) == PackageSystemUserInterface::Ok;
    };
    QByteArray content;
    // An earlier member of the same package may already have changed this list. Starting from the
    // staged text keeps that entry, which the file on disk does not hold yet.
    if (const QByteArray *staged = staging ? staging->staged(listPath) : nullptr) {
        content = *staged;
    } else if (createIfMissing && !QFileInfo::exists(listPath)) {
        // A list that does not exist yet starts as an empty root, for example "<packages/>" for
        // the tag "packages".
        content = "<" + tag.toUtf8() + "/>";
    } else {
        QFile in(listPath);
        if (!in.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("Package installation error"), QStringLiteral("Cannot access ") + listPath);
        content = in.readAll();
    }
    QDomDocument doc;
    QString why;
    if (!PackageXml::parse(content, doc, &why, listPath))
        return fail(QStringLiteral("Package installation error"), QStringLiteral("Failed to load xml file ") + why);
    QDomElement root = doc.documentElement();
    // An XML file with another root is a different kind of list and is not edited.
    if (root.tagName() != tag)
        return fail(QStringLiteral("Package installation error"), QStringLiteral("Failed to find xml tag ") + tag);
    // Entries are relative to the list's own folder, which is how loadPackages resolves them. With
    // base "/p" and subdirectory "packages", the path "packages/demo_package.xml" becomes
    // "demo_package.xml"; absolute paths are made relative in the same way.
    const QString entry = QDir(base + QLatin1Char('/') + subdirectory).relativeFilePath(
        QDir::isAbsolutePath(path) ? path : base + QLatin1Char('/') + path);
    QDomElement found;
    // The comparison is on the exact text, so removal must pass the path in the same form as
    // installation did.
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.tagName() == QLatin1String("include") && e.hasAttribute(QStringLiteral("filename"))
            && e.attribute(QStringLiteral("filename")) == entry) {
            found = e;
            break;
        }
    if (!found.isNull()) {
        // Adding an entry that is already there changes nothing, so reinstalling a package creates
        // no duplicates.
        if (add)
            return true;
        root.removeChild(found);
    } else if (add) {
        QDomElement inc = doc.createElement(QStringLiteral("include"));
        inc.setAttribute(QStringLiteral("filename"), entry);
        // Set for project templates only: the include carries the name of the package it belongs
        // to.
        if (!packageName.isEmpty()) {
            inc.setAttribute(QStringLiteral("inherit_attributes"), QStringLiteral("package_name"));
            inc.setAttribute(QStringLiteral("package_name"), packageName);
        }
        root.appendChild(inc);
    }
    // The two -1 values stand where installPackage passes permissions and a modification time for
    // a member; a list has neither to hand over.
    if (staging) {
        if (staging->makeFolders(base + QLatin1Char('/') + subdirectory)
            && staging->stage(listPath, doc.toByteArray(2), -1, -1, true))
            return true;
        ui()->error(branding(), QStringLiteral("Package installation problem"),
                    QStringLiteral("Cannot write %1").arg(staging->error()), false);
        // A staging failure offers no way to continue, unlike the other errors here, because the
        // installation must be written whole.
        return false;
    }
    QDir().mkpath(base + QLatin1Char('/') + subdirectory);
    QTx::SaveDevice out(listPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(doc.toByteArray(2)) < 0 || !out.commit())
        return fail(QStringLiteral("Package installation problem"), out.errorString());
    return true;
}

namespace {

// References to installation files that the installation lacks are sent to the package
// directory: $(OmbrelDir)/x becomes $(PackagesDir)/x.
bool rewritePaths(QByteArray &bytes)
{
    // Latin-1 maps each byte to one character and back, so the text round-trips unchanged whatever
    // its real encoding is.
    QString text = QString::fromLatin1(bytes);
    // A reference must stand between delimiters: white space, a quote, ">" or ";" before it, and
    // white space, a quote, "<" or ";" after it. The lazy match ends it at the first closing
    // delimiter.
    static const QRegularExpression reference(QStringLiteral("[\\s\">;](\\$\\(OmbrelDir\\)/.*?)[\\s\"<;]"),
                                              QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression macro(QStringLiteral("\\$\\(.*\\)"));
    bool changed = false;
    qsizetype pos = 0;
    for (;;) {
        const QRegularExpressionMatch m = reference.match(text, pos);
        if (!m.hasMatch())
            break;
        QString ref = m.captured(1);
        const qsizetype p = m.capturedStart(1);
        // A full stop at the end belongs to the sentence around the reference, not to the path.
        if (ref.endsWith(QLatin1Char('.')))
            ref.chop(1);
        QString resolved = macroSystem ? macroSystem->replaceMacros(MacroSystem::MacroMap(), ref, false, true) : ref;
        // Macros that did not resolve become a wildcard, so "/opt/lib_$(Arch).a" is looked up as
        // "/opt/lib_*.a". Any matching file counts, and the reference is then kept.
        resolved.replace(macro, QStringLiteral("*"));
        const QFileInfo info(resolved);
        const bool resolves = QDir(info.path()).exists()
                              && !QDir(info.path()).entryList({info.fileName()}, QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty();
        if (resolves) {
            // The search resumes at the end of the reference, so its closing delimiter can also
            // open the next one, as in a list separated by semicolons.
            pos = p + ref.size();
        } else {
            // "$(OmbrelDir)" has 12 characters and "$(PackagesDir)" 14, so the macro alone is
            // replaced and the search goes on right behind the new one.
            text.replace(p, 12, QStringLiteral("$(PackagesDir)"));
            changed = true;
            pos = p + 14;
        }
    }
    if (changed)
        bytes = text.toLatin1();
    return changed;
}

} // namespace

namespace {

// A package file opened for installing: the expanded copy of a compressed file (removed with
// the object) and its archive with every member checked. Nothing is written anywhere.
struct OpenedPackage {
    // The file is created only when open() calls expanded.open(); for a package that is not
    // compressed it is never made.
    QTemporaryFile expanded{QDir::tempPath() + QStringLiteral("/kemXXXXXX")};
    Archive2 archive;
    // The stream is closed before the members are destroyed, and the temporary file goes with
    // them. installPackage closes the archive earlier, so close() has to bear a second call.
    ~OpenedPackage() { archive.close(); }

    // False with the problem ("what is wrong", without the file's name) when the file is no
    // whole package: unreadable, empty, compressed data that do not expand, not an archive, a
    // member table or member data cut short, or a member whose name is not a path inside the
    // installation directory.
    bool open(const QString &file, QString &problem)
    {
        const QFileInfo info(file);
        if (!info.isFile()) {
            problem = QStringLiteral("the file does not exist");
            return false;
        }
        QFile probe(file);
        if (!probe.open(QIODevice::ReadOnly)) {
            problem = QStringLiteral("the file cannot be read");
            return false;
        }
        if (probe.size() == 0) {
            problem = QStringLiteral("the file is empty");
            return false;
        }
        probe.close();
        // An uncompressed package is read in place; the path changes only when an expanded copy is
        // made.
        QString path = file;
        if (QTx::isCompressedFile(Path(file))) {
            if (!expanded.open()) {
                problem = QStringLiteral("no temporary file for expanding it");
                return false;
            }
            // Opening created the file and fixed its unique name. It is closed again because
            // decompressFile writes to it by name.
            expanded.close();
            if (!QTx::decompressFile(Path(file), Path(expanded.fileName()))) {
                problem = QStringLiteral("its compressed data are damaged or cut short");
                return false;
            }
            path = expanded.fileName();
        }
        FILE *stream = std::fopen(QFile::encodeName(path).constData(), "rb");
        if (!stream) {
            problem = QStringLiteral("the file cannot be read");
            return false;
        }
        // Every name is taken here and checked below, so that a climbing member refuses the
        // whole package instead of ending the table where it stands.
        const int result = archive.open(stream, path, Archive2::Names::Any);
        // The archive owns the stream once it has stored it. If it did not, the stream is closed
        // here, or it would leak.
        if (!archive.file)
            std::fclose(stream);
        if (result == 1) {
            problem = QStringLiteral("it is not a package archive");
            return false;
        }
        // The number of members read must equal the count the archive states, which catches a
        // table that ends early.
        if (result != 0 || archive.members.size() != archive.count) {
            problem = QStringLiteral("the package archive is damaged or cut short (%1 of its members are readable)")
                          .arg(archive.members.size());
            return false;
        }
        // The real size of the file is the limit for the data of every member tested below.
        std::fseek(archive.file, 0, SEEK_END);
        const long size = std::ftell(archive.file);
        for (const ArchiveChunk2 &member : std::as_const(archive.members)) {
            const QString name = QString::fromLocal8Bit(member.name);
            // The real installation directory is not known before the description is read, so an
            // arbitrary base is used: the test is only whether the name climbs out.
            if (PackageFiles::pathInside(QStringLiteral("/base"), name).isEmpty()) {
                problem = QStringLiteral("its member '%1' lies outside the installation directory").arg(name);
                return false;
            }
            // The sum is formed in 64 bits so that it cannot wrap. Offset 900 and size 200 in a
            // file of 1000 bytes give 1100, so the member is cut short.
            if (member.size < 0 || member.offset < 0 || qint64(member.offset) + member.size > size) {
                problem = QStringLiteral("the package archive is cut short: the member '%1' ends after the end of the file").arg(name);
                return false;
            }
        }
        return true;
    }
};

// The first existing directory on the way from installDir to the destination, followed through
// links, must still lie inside installDir (followed too): a link inside the directory never
// leads a member out of it. The destination itself may not be a link.
bool staysInside(const QString &installDir, const QString &destination)
{
    // Empty when installDir does not exist yet, which the last line treats as not inside.
    const QString root = QFileInfo(installDir).canonicalFilePath();
    if (QFileInfo(destination).isSymLink())
        return false;
    QString dir = QFileInfo(destination).path();
    // If "/p/a" is a link to "/etc" and the destination is "/p/a/b/f", the climb stops at "/p/a",
    // the first part that exists. Its real path "/etc" is not inside "/p", so the member is
    // refused. Stopping at the length of installDir keeps the climb from going above it.
    while (!QFileInfo::exists(dir) && dir.size() > installDir.size())
        dir = QFileInfo(dir).path();
    if (!QFileInfo::exists(dir))
        return true; // nothing of the way exists yet, not even the directory
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    return !root.isEmpty() && PackageFiles::isInside(root, canonical);
}

} // namespace

// A trial opening with the same archive checks as installPackage, but without asking the user or
// writing to the package directory. One readable description with a package element is enough;
// problem may be null.
bool PackageSystem::checkPackageFile(const QString &file, QString *problem)
{
    OpenedPackage opened;
    QString why;
    if (!opened.open(file, why)) {
        if (problem)
            *problem = QStringLiteral("'%1': %2").arg(file, why);
        return false;
    }
    // Holds the first parse error only. Later descriptions are parsed without an error target, so
    // they do not overwrite it.
    QString damage;
    for (const ArchiveChunk2 &member : std::as_const(opened.archive.members)) {
        const QString memberName = QString::fromLocal8Bit(member.name);
        if (!memberName.endsWith(QLatin1String("_package.xml")))
            continue;
        QByteArray bytes;
        QDomDocument doc;
        // A damaged description is named as the member of the package file it is.
        if (readMember(opened.archive.file, member, bytes)
            && PackageXml::parse(bytes, doc, damage.isEmpty() ? &damage : nullptr,
                                 QStringLiteral("%1(%2)").arg(file, memberName))
            && !doc.elementsByTagName(QStringLiteral("package")).at(0).toElement().isNull())
            return true;
    }
    // Tells a package without a description from one whose description could not be parsed.
    if (problem)
        *problem = damage.isEmpty() ? QStringLiteral("'%1': it holds no package description").arg(file)
                                    : QStringLiteral("'%1': its package description is damaged: %2").arg(file, damage);
    return false;
}

// The name argument is a default, used when the description has no name of its own. The result is
// false for a failure and for a cancellation alike, and the user has been told in both cases.
bool PackageSystem::installPackage(QString file, QString name, bool notify)
{
    const QString given = file;
    // Taken from the file name, "wzr" for "demo.wzr", and used as the file type if the description
    // gives none.
    const QString extension = file.section(QLatin1Char('.'), -1);
    // Reports and returns false, so a check can end the installation with "return refuse(...)".
    auto refuse = [&](const QString &what) {
        ui()->error(branding(), kInstallError,
                    QStringLiteral("Cannot install the package file '%1': %2.\n\nYour package has not been installed.").arg(given, what),
                    false);
        return false;
    };
    if (!usableDirectory(m_packageDirectory))
        return refuse(QStringLiteral("the package directory '%1' is empty or the file-system root").arg(m_packageDirectory));
    OpenedPackage opened;
    QString problem;
    if (!opened.open(file, problem))
        return refuse(problem);
    Archive2 &archive = opened.archive;

    QDomDocument description;
    QDomElement package;
    QString descriptionPath;
    QString installDir;
    QString macroName;
    bool solution = false;
    PackageSystemVersionRange range;
    // The loop has no break, so if several members are usable descriptions the last one decides
    // the name, the directory and the version range.
    for (const ArchiveChunk2 &member : std::as_const(archive.members)) {
        const QString memberName = QString::fromLocal8Bit(member.name);
        if (!memberName.endsWith(QLatin1String("_package.xml")))
            continue;
        QByteArray bytes;
        // Unreadable or malformed descriptions are passed over here; the test after the loop
        // refuses the package if none is left.
        if (!readMember(archive.file, member, bytes))
            continue;
        QDomDocument doc;
        if (!PackageXml::parse(bytes, doc))
            continue;
        QDomElement e = doc.elementsByTagName(QStringLiteral("package")).at(0).toElement();
        if (e.isNull())
            continue;
        // The description goes into the packages folder under its bare file name, whatever folder
        // it had in the archive: "x/demo_package.xml" becomes "packages/demo_package.xml".
        descriptionPath = QStringLiteral("packages/") + fileNameOf(memberName);
        // A missing name is written into the element, so the installed copy carries it and later
        // loads see the same name.
        if (e.hasAttribute(QStringLiteral("name")))
            name = e.attribute(QStringLiteral("name"));
        else
            e.setAttribute(QStringLiteral("name"), name);
        const QString dir = expand(e.attribute(QStringLiteral("installation_directory")));
        if (!dir.isEmpty()) {
            const QString prompt = e.attribute(QStringLiteral("installation_directory_prompt"));
            installDir = dir;
            // A directory outside the package directory is confirmed by the user even when the
            // package asks nothing: files there would otherwise be replaced silently.
            if (!prompt.isEmpty() || !PackageFiles::isInside(m_packageDirectory, QDir(dir).absolutePath())) {
                installDir = ui()->chooseDirectory(prompt.isEmpty() ? QStringLiteral("Confirm installation directory") : prompt, dir);
                if (installDir.isEmpty()) {
                    ui()->error(branding(), QStringLiteral("Installation cancelled"),
                                QStringLiteral("Package installation cancelled."), false);
                    return false;
                }
            }
            // Defined once the package has passed every check below.
            macroName = e.attribute(QStringLiteral("installation_directory_global_macro_name"));
        } else {
            installDir = m_packageDirectory;
            // Cleared because an earlier description in the same archive may have set it.
            macroName.clear();
        }
        QString filetype = e.attribute(QStringLiteral("filetype"));
        if (filetype.isEmpty()) {
            filetype = extension;
            e.setAttribute(QStringLiteral("filetype"), filetype);
        }
        // Solution packages keep their templates, samples and target support to themselves: none
        // of them is entered in the shared lists below.
        solution = filetype == QLatin1String("wzr");
        // The form is "processor:range". The first part is compared with the running processor
        // number if it is a number, and the second gives the accepted releases; a missing part is
        // not checked.
        const QStringList parts = e.attribute(QStringLiteral("dravoombrel_versions")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (!parts.isEmpty()) {
            bool isNumber = false;
            const unsigned processor = parts.at(0).toUInt(&isNumber, 10);
            if (isNumber && processor != Get_TARGET_PROCESSOR()
                && ui()->error(QStringLiteral("Package Manager"), QStringLiteral("Installing incompatible package"),
                               QStringLiteral("<p>The package you are installing is incompatible with this release of DravoWorks.</p>"
                                              "<p>We recommend that you terminate the installation as it is unlikely that the package will function correctly.</p>"
                                              "<p>Click <b>Cancel</b> to cancel the installation or <b>OK</b> to continue.</p>"),
                               true) != PackageSystemUserInterface::Ok)
                return false;
            if (parts.size() > 1) {
                // The range is needed again further down, where its lower end decides whether XML
                // files are rewritten.
                range.setVersionRange(parts.at(1));
                const PackageSystemVersion running(Get_RELEASE_MAJOR_NUMBER(), Get_RELEASE_MINOR_NUMBER(),
                                                   Get_RELEASE_REVISION_NUMBER());
                if (!range.versionWithinRange(running)
                    && ui()->error(QStringLiteral("Package Manager"), QStringLiteral("Installing incompatible package"),
                                   QStringLiteral("<p>The package you are installing is incompatible with this release of DravoWorks - version ")
                                       + range.toString()
                                       + QStringLiteral(" is required.</p><p>We recommend that you terminate the installation as it is unlikely that the package will function correctly.</p>"
                                                        "<p>Click <b>Cancel</b> to cancel the installation or <b>OK</b> to continue.</p>"),
                                   true) != PackageSystemUserInterface::Ok)
                    return false;
            }
        }
        // The element refers into this document, so both are kept: changes made through package
        // end up in the text that description writes.
        description = doc;
        package = e;
    }
    // Without a description the installation directory is unknown: nothing is installed.
    if (package.isNull())
        return refuse(QStringLiteral("it holds no package description (a member named *_package.xml)"));
    // Checked again because this directory comes from the description or from the user, not from
    // m_packageDirectory alone.
    if (!usableDirectory(installDir))
        return refuse(QStringLiteral("its installation directory '%1' is empty or the file-system root").arg(installDir));
    // Every destination is checked before the first is written: a package is installed whole
    // or not at all.
    for (const ArchiveChunk2 &member : std::as_const(archive.members)) {
        const QString memberName = QString::fromLocal8Bit(member.name);
        // Descriptions are left out because they go to the package directory and not to
        // installDir.
        if (memberName.endsWith(QLatin1String("_package.xml")))
            continue;
        const QString destination = PackageFiles::pathInside(installDir, memberName);
        if (destination.isEmpty() || !staysInside(installDir, destination))
            return refuse(QStringLiteral("its member '%1' lies outside the installation directory").arg(memberName));
    }
    // Nothing is in place before everything is written: a failure anywhere (or a cancel)
    // leaves the installed tree as it was.
    PackageFiles::StagedFiles staging;
    // Keeps a "to all" answer for the remaining members of this package; the next installation
    // starts by asking again.
    enum { AskEach, AllYes, AllNo } answer = AskEach;
    // Holds the files that will be recorded as the package's own. Members the user declines to
    // overwrite are left out, so removing the package does not delete them.
    std::map<QString, uint32_t> checksums;
    const int count = int(archive.members.size());
    int index = 0;
    for (const ArchiveChunk2 &member : std::as_const(archive.members)) {
        ++index;
        const QString memberName = QString::fromLocal8Bit(member.name);
        const QString destination = PackageFiles::pathInside(installDir, memberName);
        if (destination.isEmpty()) {
            if (ui()->error(branding(), kInstallError,
                            QStringLiteral("The package member '%1' lies outside the installation directory; it is not installed.").arg(memberName),
                            true) != PackageSystemUserInterface::Ok)
                return false;
            emit progress(count, index);
            continue;
        }
        const bool isDescription = memberName.endsWith(QLatin1String("_package.xml"));
        if (!isDescription) {
            // With a member time of 200, a file from 100 is replaced without a question, one from
            // 200 is recorded but not written, and one from 300 is newer, so the user is asked.
            const qint64 existing = modificationTime(destination);
            bool write = false;
            bool record = false;
            if (existing == member.mtime) {
                // The same file as the package's: still one of its files.
                record = true;
            } else if (existing < member.mtime) {
                write = true;
            } else if (answer == AllYes) {
                write = true;
            } else if (answer == AskEach) {
                switch (ui()->overwrite(destination)) {
                case PackageSystemUserInterface::Yes: write = true; break;
                case PackageSystemUserInterface::YesToAll: write = true; answer = AllYes; break;
                case PackageSystemUserInterface::No: break;
                // From here on newer files match none of the branches, so they are neither written
                // nor recorded.
                case PackageSystemUserInterface::NoToAll: answer = AllNo; break;
                default:
                    ui()->error(branding(), QStringLiteral("Package installation cancelled"),
                                QStringLiteral("The package installation was cancelled."), false);
                    return false;
                }
            }
            // A file that is only recorded is still read, because its checksum is needed. For one
            // that is written, a creation mask of 022 gives the mode 0644, or 0444 if the member
            // is read-only.
            if (write || record) {
                QByteArray bytes;
                if (!readMember(archive.file, member, bytes)) {
                    if (ui()->error(branding(), kInstallError,
                                    QStringLiteral("Cannot read ") + memberName + QStringLiteral(" from the package."), true)
                        != PackageSystemUserInterface::Ok)
                        return false;
                } else {
                    // Pages and .wzp files are rewritten in every package. Other XML files are
                    // rewritten only outside solution packages, and only if the version range
                    // starts below major version 2.
                    const bool rewrite = Get_TARGET_PROCESSOR() == 8
                                         && (memberName.endsWith(QLatin1String(".htm")) || memberName.endsWith(QLatin1String(".wzp"))
                                             || (memberName.endsWith(QLatin1String(".xml")) && !solution
                                                 && range.from().majorVersionNumber() < 2));
                    if (rewrite)
                        rewritePaths(bytes);
                    // The archive says only whether a member is read-only: the file gets the
                    // permissions a new file of that kind has under the creation mask.
                    if (write
                        && !(staging.makeFolders(QFileInfo(destination).path())
                             && staging.stage(destination, bytes, int((member.readOnly ? 0444 : 0666) & ~QTx::fileCreationMask()),
                                              member.mtime))) {
                        ui()->error(branding(), kInstallError,
                                    QStringLiteral("Cannot write %1.\n\nYour package has not been installed.").arg(staging.error()),
                                    false);
                        return false;
                    }
                    // Taken after the rewriting, so it matches the bytes on disk that the status
                    // page checks later.
                    checksums[memberName] = calc_crc32(bytes.constData(), int32_t(bytes.size()));
                }
            }
        }
        const QString fileName = fileNameOf(destination);
        // One row for each shared list: its folder and file, the root tag it must have, the
        // message on failure, and whether the entry carries the package name.
        struct List {
            const char *sub, *file, *root, *failure;
            bool named;
        };
        const List *list = nullptr;
        static const List lists[] = {
            {"packages", "installed_packages.xml", "packages", "Error updating package list.\n\nYour package has not been installed.", false},
            {"targets", "project_templates.xml", "projects", "Error installing project templates.\n\nYour package has not been installed.", true},
            {"samples", "samples.xml", "examples", "Error installing sample projects.\n\nYour package has not been installed.", false},
            {"targets", "target_support.xml", "target_support", "Error installing target support.\n\nYour package has not been installed.", false},
        };
        // A description is registered by its path below the package directory. The other lists get
        // the absolute destination, because installDir may lie elsewhere.
        QString registered = memberName;
        if (isDescription) {
            list = &lists[0];
            registered = descriptionPath;
        } else if (!solution) {
            // The choice goes by file name alone, so a list entry is made even if the user kept a
            // newer file on disk; an entry that exists already is not doubled.
            if (fileName == QLatin1String("project_templates.xml") || fileName == QLatin1String("project_templates_dtl.xml"))
                list = &lists[1];
            else if (fileName == QLatin1String("samples.xml"))
                list = &lists[2];
            else if (fileName == QLatin1String("target_support.xml"))
                list = &lists[3];
            if (list)
                registered = destination;
        }
        if (list
            && !addRemoveIncludeToFromXMLFile(m_packageDirectory, true, QLatin1String(list->sub), QLatin1String(list->file),
                                              QLatin1String(list->root), registered, true, list->named ? name : QString(),
                                              &staging)) {
            ui()->error(branding(), QStringLiteral("Package installation failed"), QString::fromLatin1(list->failure), false);
            return false;
        }
        emit progress(count, index);
    }
    archive.close();

    // The description records itself, so that removePackage finds it and its list entry. The
    // checksum is 0 because the text is not final yet, and the status page skips it.
    checksums[descriptionPath] = 0;
    for (const auto &[path, crc] : checksums) {
        QDomElement f = description.createElement(QStringLiteral("installed_file"));
        f.setAttribute(QStringLiteral("file_name"), path);
        // A checksum of 255 is written as "0xff".
        f.setAttribute(QStringLiteral("crc32"), QStringLiteral("0x") + QString::number(crc, 16));
        package.appendChild(f);
    }
    // Installed descriptions record their directory as chosen, so removal finds the files.
    if (installDir != m_packageDirectory
        && installDir != expand(package.attribute(QStringLiteral("installation_directory"))))
        package.setAttribute(QStringLiteral("installation_directory"), installDir);
    // The package is shown as installed only once its description, its files and its lists
    // are all in place: one that cannot be written installs nothing.
    const QString target = m_packageDirectory + QLatin1Char('/') + descriptionPath;
    // Evaluated from left to right: the commit runs only after the description itself has been
    // staged, so a failure before it leaves all files and lists unchanged.
    if (!staging.makeFolders(QFileInfo(target).path()) || !staging.stage(target, description.toByteArray(2), -1, -1, true)
        || !staging.commit()) {
        ui()->error(branding(), QStringLiteral("Package installation problem"),
                    QStringLiteral("Cannot write %1.\n\nYour package has not been installed.").arg(staging.error()), false);
        return false;
    }
    // Set after the commit, so a failed installation does not leave a macro pointing to a
    // directory without the package.
    if (!macroName.isEmpty() && macroSystem) {
        macroSystem->setGlobalMacro(macroName, installDir);
        ui()->globalMacrosChanged(macroSystem->globalMacros());
    }
    // The package enters the running list straight from its element, without a reload of the list
    // files.
    emit packageInstalled(packages.add(QList<QDomElement>{package}, true, true, true));
    if (notify)
        ui()->note(QStringLiteral("Installed package '%1'").arg(QFileInfo(given).completeBaseName()));
    return true;
}

// The visitor is called during the loop, once for each matching package, and each hit leads to the
// package's documentation page.
void PackageSystem::spotlightFind(const QString &text, const std::function<void(const Bookmark &)> &visited) const
{
    for (const PackageSystemPackageInfo *p : packages.byName)
        if (p->containsString(text))
            visited(Bookmark(QStringLiteral("dynamic://packages/docs/") + p->name, -1, -1, p->title, Bookmark::Find,
                             GradientFill::NoFill, 0, QStringLiteral("Packages"), 0));
}

void PackageSystem::installPackage()
{
    // The chosen files may be none, after a cancelled dialog for instance, and installPackageFiles
    // accepts that.
    installPackageFiles(ui()->choosePackageFiles(ui()->sourceDirectory()));
}

void PackageSystem::installPackageFiles(const QStringList &files)
{
    if (files.isEmpty())
        return;
    // The folder of the first file is remembered as the starting point for the next choice.
    ui()->setSourceDirectory(QFileInfo(files.first()).absolutePath());
    // The default name ends at the first dot, so "demo.v2.wzp" offers "demo". A package that fails
    // does not keep the others from being tried.
    for (const QString &file : files)
        installPackage(file, QFileInfo(file).fileName().section(QLatin1Char('.'), 0, 0), true);
    if (files.size() == 1)
        ui()->note(QStringLiteral("Installed package '%1'").arg(QFileInfo(files.first()).completeBaseName()));
    else
        ui()->note(QStringLiteral("Installed %1 packages").arg(files.size()));
    // Done once after all files, not after each one.
    ui()->reopenSolution(QStringLiteral("Install Package"));
    // Filled after every file has been tried, so a requirement that another file of the same
    // selection brought in is not reported as missing.
    std::vector<PackageSystemPackageInfo *> missing;
    for (const QString &file : files) {
        PackageSystemPackageInfo *p = packages.packageByName(QFileInfo(file).completeBaseName());
        if (!p)
            continue;
        std::vector<PackageSystemPackageInfo *> all;
        p->getAllDependencies(all);
        for (PackageSystemPackageInfo *d : all) {
            if (!d->installedVersion.isUndefined())
                continue;
            // The binary search keeps the vector in the order of PackageSystemPackageInfoLT, so a
            // package required by two files is found again at its place and listed once.
            auto it = std::lower_bound(missing.begin(), missing.end(), d, PackageSystemPackageInfoLT());
            if (it == missing.end() || (*it)->name != d->name)
                missing.insert(it, d);
        }
    }
    if (missing.empty())
        return;
    QString text = QStringLiteral("The packages you have just manually installed require the following additional\n"
                                  "packages to also be installed before they will function correctly:\n\n");
    for (const PackageSystemPackageInfo *d : missing)
        text += QStringLiteral("  \"") + d->title + QStringLiteral("\"\n");
    text += QLatin1Char('\n');
    ui()->warning(branding(), QStringLiteral("Package dependency warning"), text);
    ui()->viewPackages();
}

// Compares a package file with the SHA-256 digest of its list entry. No digest gives Unverified, a
// state of its own, so the caller can tell an unchecked file from a wrong one.
PackageSystem::Verification PackageSystem::verifyPackageFile(const QString &file, const PackageSystemPackageInfo &info)
{
    if (info.sha256.isEmpty())
        return Verification::Unverified;
    QFile f(file);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A file that cannot be read counts as a mismatch and not as unverified.
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f))
        return Verification::Mismatch;
    // toHex gives lower-case digits, so the listed digest is lowered first and "AB12" compares
    // equal to "ab12".
    return hash.result().toHex() == info.sha256.toLower().toLatin1() ? Verification::Verified : Verification::Mismatch;
}

// Deletes the recorded files, takes their entries out of the shared lists and then removes folders
// left empty. Unlike an installation it is not staged: each step takes effect on disk at once.
void PackageSystem::removePackage(const QString &name)
{
    PackageSystemPackageInfo *p = packages.packageByName(name);
    if (!p || p->installedVersion.isUndefined())
        return;
    // Cleaned because it is compared with cleaned paths when folders are removed.
    const QString installDir = QDir::cleanPath(p->expandedInstallationDirectory());
    QStringList directories;
    const int n = int(p->installedFiles.size());
    int i = 1;
    for (auto it = p->installedFiles.cbegin(); it != p->installedFiles.cend(); ++it, ++i) {
        const QString &key = it.key();
        const bool isDescription = key.endsWith(QLatin1String("_package.xml"));
        // Only paths inside their directory: the record comes from a file others can write.
        const QString full = PackageFiles::pathInside(isDescription ? m_packageDirectory : installDir, key);
        if (!full.isEmpty()) {
            const QString dir = QFileInfo(full).path();
            // Each folder is noted once, and folders are dealt with after the loop, when all files
            // are gone.
            if (!directories.contains(dir))
                directories.append(dir);
            // The result is not used: a file that the user deleted before does not stop the
            // removal.
            QFile::remove(full);
            const QString last = fileNameOf(key);
            // The key has the form used at installation, "packages/demo_package.xml", so it gives
            // the same list entry. The other lists get the full path, because they were registered
            // by absolute destination.
            if (isDescription)
                addRemoveIncludeToFromXMLFile(m_packageDirectory, false, QStringLiteral("packages"),
                                              QStringLiteral("installed_packages.xml"), QStringLiteral("packages"), key,
                                              false, QString());
            else if (!p->isSolutionPackage) {
                if (last == QLatin1String("project_templates.xml") || last == QLatin1String("project_templates_dtl.xml"))
                    addRemoveIncludeToFromXMLFile(m_packageDirectory, false, QStringLiteral("targets"),
                                                  QStringLiteral("project_templates.xml"), QStringLiteral("projects"), full,
                                                  false, QString());
                else if (last == QLatin1String("samples.xml"))
                    addRemoveIncludeToFromXMLFile(m_packageDirectory, false, QStringLiteral("samples"),
                                                  QStringLiteral("samples.xml"), QStringLiteral("examples"), full, false,
                                                  QString());
                else if (last == QLatin1String("target_support.xml"))
                    addRemoveIncludeToFromXMLFile(m_packageDirectory, false, QStringLiteral("targets"),
                                                  QStringLiteral("target_support.xml"), QStringLiteral("target_support"),
                                                  full, false, QString());
            }
        }
        // Counts skipped records too, so the progress still reaches n.
        emit progress(n, i);
    }
    // The record stays in the list as a package that is not installed, so it can be offered again.
    // The file list is cleared only here, because the loop above walks through it.
    p->installedVersion = PackageSystemVersion();
    p->clearInstalledFiles();
    // A folder may go only if it lies strictly below the package directory or the installation
    // directory; the two roots themselves are kept even when empty.
    auto mayDelete = [&](const QString &dir) {
        const QString d = QDir::cleanPath(dir);
        return (PackageFiles::isInside(m_packageDirectory, d) && d != QDir::cleanPath(m_packageDirectory))
               || (PackageFiles::isInside(installDir, d) && d != installDir);
    };
    // Climbs from each folder towards its root. With "/p" as root, "/p/targets/demo" is removed,
    // then "/p/targets" if nothing else is in it, and the climb ends at "/p".
    for (QString dir : std::as_const(directories)) {
        while (mayDelete(dir) && QDir(dir).exists() && QDir(dir).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot)
               && dir != QLatin1String("/")) {
            // The filter does not count hidden files, so a folder can seem empty and still be
            // refused here. Leaving the loop then prevents trying the same folder forever.
            if (!QDir().rmdir(dir))
                break;
            dir = QFileInfo(dir).path();
        }
    }
    // Sent last, when files, lists and folders are done and the record already shows the package
    // as not installed.
    emit packageRemoved(p);
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("PackageSystem::packageListChanged", "package list to the main window",
           "the status bar's package icon never lights for new packages",
           [] { return seams::isConnected("PackageSystem::packageListChanged"); });

// The connection of this file's signals with the main window, for the start-up's wiring report.
DRAVO_SEAM("PackageSystem::documentedFileInstalled", "package records to the histories",
           "an installed package's documents are not in the package history",
           [] { return seams::isConnected("PackageSystem::documentedFileInstalled"); });
