/*
 * Turns file names, taken from a project's settings or from a command line, into load-file objects
 * and hands them to a LoadFileList. The project path runs from the settings object through type
 * lookup and creation to address assignment. The command-line path asks the virtual getters once
 * for a common type, load address and start address, then works through the names. Each new object
 * sits in a PendingLoadFile until it is released to the list or the caller, so an exception in
 * between destroys it through the factory. Both paths fill in an address or entry point only where
 * the file reports that it has none.
 */
#include "expr/loadfile/ProjectLoadFileList.h"

#include "expr/NumberText.h"
#include "expr/loadfile/LoadFile.h"
#include "expr/loadfile/LoadFileFactory.h"
#include "expr/loadfile/ProjectLoadFileSettings.h"
#include "foundation/HException.h"
#include "foundation/Path.h"
#include "foundation/Seams.h"

#include <cctype>
#include <memory>

ProjectLoadFileSettings *projectLoadFileSettings = nullptr;

namespace {

const QString detectType = QStringLiteral("Detect");

// A load file not yet handed to a list: destroyed through the factory should a step fail.
struct FactoryDelete {
    void operator()(LoadFileInterface *f) const { LoadFileFactory::instance()->destroy(f); }
};
using PendingLoadFile = std::unique_ptr<LoadFileInterface, FactoryDelete>;

QString setting(ProjectElement *element, const char *name, const QString &configuration)
{
    return projectLoadFileSettings
               ? projectLoadFileSettings->setting(element, QString::fromLatin1(name), configuration)
               : QString();
}

QString expandedSetting(ProjectElement *element, const char *name, const QString &configuration)
{
    return projectLoadFileSettings
               ? projectLoadFileSettings->expandedSetting(element, QString::fromLatin1(name), configuration)
               : QString();
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString detect(const QString &fileName)
{
    // The factory reports no match as null, which becomes the empty string that callers test for.
    const char *type = LoadFileFactory::instance()->detect(fileName);
    return type ? QString::fromLatin1(type) : QString();
}

} // namespace

ProjectLoadFileList::~ProjectLoadFileList() = default;

uint32_t ProjectLoadFileList::addressFromText(const QString &text)
{
    const QByteArray t = text.toLatin1();
    qsizetype i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t'))
        ++i;
    // The 0x prefix counts only when a hex digit follows. Otherwise the 0 selects octal and is
    // itself the first digit read, so "0x" gives 0, "010" gives 8, and "089" stops at the 8 with
    // 0.
    unsigned base = 10;
    if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')
        && i + 2 < t.size() && std::isxdigit(uchar(t[i + 2]))) {
        base = 16;
        i += 2;
    } else if (i < t.size() && t[i] == '0') {
        base = 8;
    }
    uint64_t value = 0;
    for (; i < t.size(); ++i) {
        unsigned char digit;
        if (!getValue(t[i], digit))
            break;
        if (digit >= base)
            break;
        // Checking after each digit keeps value at or below 0xFFFFFFFF before the next step, so
        // times 16 plus 15 stays well inside 64 bits. With 0x1FFFFFFFF the ninth digit passes the
        // limit and the result is clamped.
        value = value * base + digit;
        if (value > 0xFFFFFFFFu)
            return 0xFFFFFFFFu;
    }
    return uint32_t(value);
}

LoadFileInterface *ProjectLoadFileList::createLoadFile(const Path &path, const char *type, ProjectElement *,
                                                       const QString &)
{
    // Tested first so that a missing file is reported as such and not as an unknown type.
    if (!path.exists())
        throw HException(path.fileName() + QStringLiteral(" does not exist."));
    if (type && *type) {
        if (LoadFileInterface *file = LoadFileFactory::instance()->create(path.osPathQString(), type))
            return file;
    }
    throw HException(QStringLiteral("Cannot load unknown load file type ") + path.fileName());
}

bool ProjectLoadFileList::getStartAddress(uint32_t &address)
{
    address = 0;
    return true;
}

QString ProjectLoadFileList::getFileType()
{
    return detectType;
}

QString ProjectLoadFileList::getLoadFileType(const Path &path, ProjectElement *element, const QString &configuration)
{
    // Without an element there are no settings to ask, so detection alone decides.
    if (element) {
        const QString type = setting(element, "external_load_file_type", configuration);
        if (!type.isEmpty() && type != detectType)
            return type;
    }
    return detect(path.osPathQString());
}

LoadFileInterface *ProjectLoadFileList::getLoadFile(const Path &path, const char *type, ProjectElement *element,
                                                    const QString &configuration)
{
    PendingLoadFile file(createLoadFile(path, type, element, configuration));
    if (!file->hasLoadAddress()) {
        // The element's own address wins; getLoadAddress is asked only when the setting is empty.
        // A text without a number is not empty, so it yields address 0 and not the exception.
        const QString text = element ? setting(element, "external_load_address", configuration) : QString();
        uint32_t address = 0;
        if (!text.isEmpty())
            address = addressFromText(text);
        else if (!getLoadAddress(address))
            throw HException("No load address specified");
        file->setLoadAddress(address);
    }
    // An entry point found in the file is kept, and an empty setting leaves the file without one.
    if (!file->hasEntryPoint() && element) {
        const QString start = setting(element, "external_start_address", configuration);
        if (!start.isEmpty())
            file->setEntryPoint(addressFromText(start));
    }
    // From here the caller owns the file.
    return file.release();
}

void ProjectLoadFileList::addAdditionalLoadFiles(ProjectElement *element, const QString &configuration,
                                                 LoadFileList &list, bool owned)
{
    const QString fileName = expandedSetting(element, "debug_additional_load_file", configuration);
    if (fileName.isEmpty())
        return;
    QString type = setting(element, "debug_additional_load_file_type", configuration);
    if (type.isEmpty() || type == detectType)
        type = detect(fileName);
    // The virtual createLoadFile gets a null element here, so an override must cope with that. An
    // undetected type arrives as an empty string, which the base implementation answers with its
    // unknown-type exception.
    PendingLoadFile file(createLoadFile(Path(fileName), type.toLatin1().constData(), nullptr, QString()));
    // getLoadAddress is not consulted for the additional file: an empty address setting parses to
    // 0.
    if (!file->hasLoadAddress())
        file->setLoadAddress(addressFromText(setting(element, "debug_additional_load_file_address", configuration)));
    list.add(file.release(), fileName.toLocal8Bit().constData(), owned);
}

LoadFileInterface *ProjectLoadFileList::getLoadFileList(ProjectElement *element, const QString &configuration,
                                                        LoadFileList &list)
{
    const QString output =
        projectLoadFileSettings ? projectLoadFileSettings->output(element, configuration, true) : QString();
    if (output.isEmpty())
        return nullptr;
    const Path path(output);
    const QString type = getLoadFileType(path, element, configuration);
    PendingLoadFile file(getLoadFile(path, type.toLatin1().constData(), element, configuration));
    // Runs after the output file was created, so a failure there leaves the list unchanged, and
    // before the output is added, so the additional file goes in first.
    addAdditionalLoadFiles(element, configuration, list, true);
    // Taken before release(), which leaves the smart pointer null.
    LoadFileInterface *result = file.get();
    list.add(file.release(), path.osPath(), true);
    return result;
}

LoadFileInterface *ProjectLoadFileList::getLoadFileList(const QStringList &fileNames, LoadFileList &list)
{
    if (fileNames.isEmpty())
        return nullptr;
    const QString fileType = getFileType();
    uint32_t loadAddress = 0;
    // Having no load address is not an error yet; it becomes one only when a file needs it.
    const bool haveLoadAddress = getLoadAddress(loadAddress);
    uint32_t startAddress = 0;
    const bool haveStart = getStartAddress(startAddress);

    LoadFileInterface *last = nullptr;
    for (const QString &name : fileNames) {
        const Path path(name);
        QString type = fileType;
        if (type == detectType)
            type = detect(name);
        if (type.isEmpty())
            throw HException(QStringLiteral("Cannot determine type of file ") + quoted(path.fileName()));
        // Goes straight to the factory, so an override of createLoadFile has no effect on
        // command-line files.
        PendingLoadFile file(LoadFileFactory::instance()->create(path.osPathQString(), type.toLatin1().constData()));
        if (!file)
            throw HException(QStringLiteral("Cannot load file ") + quoted(path.fileName()));
        if (!file->hasLoadAddress()) {
            // Looks at the whole list, including entries from before this call, so a file without
            // addresses has to come first: a raw image after a hex file is refused, while the
            // reverse order passes.
            if (!list.isEmpty())
                throw HException("only one load file without address information can be specified");
            if (!haveLoadAddress)
                throw HException("no load address specified (-loadaddress option)");
            file->setLoadAddress(loadAddress);
        }
        // The default getStartAddress returns true with 0, so these files get entry point 0 unless
        // it is overridden.
        if (!file->hasEntryPoint() && haveStart)
            file->setEntryPoint(startAddress);
        last = file.get();
        list.add(file.release(), path.osPath(), true);
    }
    return last;
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("projectLoadFileSettings", "main window", "load files see no project settings",
           [] { return projectLoadFileSettings != nullptr; });
