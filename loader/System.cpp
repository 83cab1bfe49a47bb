#include "loader/System.h"

#include "toolchain/ARMBuildSystem.h"
#include "debugger/arm/ARMDebugger.h"
#include "debugger/arm/ARMElfDwarfFile.h"
#include "debugger/arm/SemihostingExit.h"
#include "debugger/InitialBreakpoint.h"
#include "debugger/dwarf/Dwarf.h"
#include "expr/loadfile/LoadFileFactory.h"
#include "expr/loadfile/ProjectLoadFileSettings.h"
#include "foundation/HException.h"
#include "foundation/MacroSystem.h"
#include "foundation/QTxHost.h"
#include "foundation/UserData.h"
#include "loader/ARMTargetInterfaceFactory.h"
#include "loader/LoaderUsage.h"
#include "loader/TextProgressBar.h"
#include "loader/TextTargetIOServerTerminal.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "script/ESContext.h"
#include "script/ESNativeGlobal.h"
#include "script/ScriptRunner.h"
#include "arm/target/ARMSimulatorTargetInterface.h"
#include "arm/target/ARMTargetInterface.h"
#include "arm/target/DebuggerBreakpointFailure.h"
#include "script/ESErrors.h"
#include "target/debugio/TargetIOServer.h"
#include "target/TargetInterface.h"
#include "target/TargetInterfaceFactory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <utility>

System &System::instance()
{
    static System *system = new System;
    return *system;
}

System::System()
{
    onOptionGetArgAndCall("-target", false, &System::targetOption, 1);
    onOptionCall("-listtargets", &System::listTargetsOption, 1);
    onOptionGetArgAndCall("-setprop", false, &System::targetPropertyOption, 1);
    onOptionCall("-listprops", &System::listTargetPropertiesOption, 1);
    onOptionCall("-nodownload", &System::noDownloadOption, 1);
    onOptionCall("-noverify", &System::noVerifyOption, 1);
    onOptionCall("-nodifferential", &System::noDifferentialOption, 1);
    onOptionCall("-nodisconnect", &System::noDisconnectOption, 1);
    onOptionCall("-serve", &System::serveOption, 1);
    onOptionCall("-debug", &System::debugOption, 1);
    onOptionGetArgAndCall("-script", false, &System::scriptOption, 1);
    onOptionGetArgAndCall("-break", false, &System::breakOption, 1);
    onOptionCall("-quiet", &System::quietOption, 1);
    onOptionCall("-verbose", &System::verboseOption, 1);
    onOptionCall("-help", &System::helpOption, 1);
    onOptionGetArgAndCall("-solution", false, &System::solutionOption, 1);
    onOptionGetArgAndCall("-project", false, &System::projectOption, 1);
    onOptionGetArgAndCall("-config", false, &System::configOption, 1);
    onOptionGetArgAndCall("-filetype", false, &System::fileTypeOption, 1);
    onOptionGetArgAndCall("-loadaddress", false, &System::loadAddressOption, 1);
    onOptionCall("-listfiletypes", &System::listFileTypesOption, 1);
    onOptionGetArgAndCall("-OmbrelDir", false, &System::onOmbrelDirOption, 0);
    onOptionGetArgAndCall("-ombreldir", false, &System::onOmbrelDirOption, 0);
    onOptionGetArgAndCall("-rootuserdir", false, &System::onRootUserDirOption, 0);
    onOptionGetArgAndCall("-packagesdir", false, &System::onPackagesDirOption, 0);
    onOptionGetArgAndCall("-templatesfile", false, &System::onProjectTemplatesFileOption, 1);
    onOptionGetArgAndCall("-loader", false, &System::onLoaderOption, 1);
    loader.setHost(this);
    // Every target the program makes reports progress and asks its questions through the loader.
    setTargetInterfaceFactory(new ARMTargetInterfaceFactory(loader.targetInterfaceHelpers()));
    scriptClasses << &loader << &wscript;
    scriptLoadPath << QTx::rootDirectory() + QStringLiteral("/bin");
}

System::~System() = default;

void System::onArgument(const char *argument)
{
    (serve ? programArguments : loadFileNames) << QString::fromLocal8Bit(argument);
}

void System::onRootUserDirOption(const char *, const char *v)
{
    setRootUserDataDir(QString::fromLocal8Bit(v));
}

void System::listTargetsOption(const char *, const char *)
{
    std::printf("\n%s\n\n", loader.listTargets().toLocal8Bit().constData());
    std::fflush(stdout);
    listingShown = true;
}

void System::listFileTypesOption(const char *, const char *)
{
    std::printf("File Types:\n\n");
    for (const LoadFileTypeInfo &t : LoadFileFactory::instance()->types())
        std::printf("  %-21s %s File\n", t.type, t.description);
    std::printf("\n");
    std::fflush(stdout);
    listingShown = true;
}

void System::printUsage(const char *programName)
{
    const auto &rows = TargetInterfaceFactory::instance()->infos;
    printLoaderUsage(programName, rows.data(), rows.size());
}

namespace {

// A whole C number (0x hexadecimal, leading 0 octal, else decimal) of at most 32 bits, blanks
// around it allowed; anything else throws "<what> \"<text>\"". A partly read text would place
// the file (and program flash) somewhere the user did not ask for.
uint32_t wholeAddress(const QString &text, const char *what)
{
    const QByteArray digits = text.trimmed().toLatin1();
    char *end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(digits.constData(), &end, 0);
    if (digits.isEmpty() || digits.startsWith('-') || *end != '\0' || errno == ERANGE
        || value > 0xFFFFFFFFull)
        throw HException(QStringLiteral("%1 \"%2\"").arg(QLatin1String(what), text));
    return uint32_t(value);
}

} // namespace

bool System::getLoadAddress(uint32_t &address)
{
    if (loadAddressText.isEmpty())
        return false;
    address = wholeAddress(loadAddressText, "invalid load address");
    return true;
}

LoadFileInterface *System::createLoadFile(const Path &path, const char *type, ProjectElement *element,
                                          const QString &configuration)
{
    auto *rules = dynamic_cast<ARMBuildSystem *>(buildSystem);
    const auto setting = [&](PropertyClass *property) {
        return property ? projectSystem->settingFor(element, property, configuration) : QString();
    };
    const QString offsetText =
        element && !configuration.isEmpty() && rules && projectSystem ? setting(rules->debug_load_file_offset) : QString();
    if (offsetText.isEmpty())
        return ProjectLoadFileList::createLoadFile(path, type, element, configuration);
    // Both values are checked before the file is opened: a mistyped setting is reported as such.
    const uint32_t offset = wholeAddress(offsetText, "invalid load offset");
    const QString limitText = setting(rules->debug_load_file_limit);
    const uint32_t limit = limitText.isEmpty() ? 0 : wholeAddress(limitText, "invalid load offset symbol limit");
    if (!path.exists())
        throw HException(path.fileName() + QStringLiteral(" does not exist."));
    // Only a program file carries the relocations and symbols that an offset moves.
    if (!ElfFile::isElfFile(path))
        throw HException(QStringLiteral("Cannot load file \"%1\": a load offset needs an ELF file").arg(path.fileName()));
    ElfDwarfFile *shared = elfDwarfFiles.get(path, true, 0);
    auto *file = dynamic_cast<ARMElfDwarfFile *>(shared);
    if (!file) {
        elfDwarfFiles.release(shared);
        throw HException(QStringLiteral("Cannot load file \"%1\": a load offset needs an ARM ELF file").arg(path.fileName()));
    }
    file->loadOffset = offset;
    if (!limitText.isEmpty())
        file->loadOffsetSymbolLimit = limit;
    file->invalidateLoadFileSections();
    return file;
}

bool System::getStartAddress(uint32_t &address)
{
    return getLoadAddress(address);
}

namespace {

// A Cortex-M core takes its stack pointer from word 0 of the vector table (at the load offset)
// at reset; the reset
// before the download saw no program yet, so a start at the entry point does it.
void takeStackPointerFromVectorTable(TargetInterface *target, bool atEntryPoint)
{
    auto *arm = dynamic_cast<ARMTargetInterface *>(target);
    if (arm && atEntryPoint && !ARMRegisters::m_ARMnotCM3)
        arm->registers2()->setCurrentModeRegister(ARMRegisters::CurrentSP, arm->peekUint32(arm->vectorTableAddress()));
}

// A Cortex-M program never starts at its vector table: word 0 is the initial stack pointer,
// no code. A file that starts where it is loaded and holds none of its own entry point (a flat
// binary placed by -loadaddress, which also gives its start) starts there as a reset does: the
// stack pointer from word 0, the handler that word 1 names (its Thumb bit kept: a clear one
// takes the INVSTATE fault as after a reset). Returns the start that replaces the entry point,
// or false where the entry point stands.
bool resetFromVectorTableAt(TargetInterface *target, LoadFileInterface *file, unsigned entry, unsigned &start)
{
    auto *arm = dynamic_cast<ARMTargetInterface *>(target);
    if (!arm || ARMRegisters::m_ARMnotCM3 || (entry & 1) || entry != file->getLoadAddress())
        return false;
    const unsigned sp = arm->peekUint32(entry);
    start = arm->peekUint32(entry + 4);
    if (sp == 0 || sp == 0xFFFFFFFFu || start == 0 || start == 0xFFFFFFFFu)
        throw HException(QStringLiteral("no usable vector table at 0x%1: initial stack pointer 0x%2, "
                                        "reset vector 0x%3")
                             .arg(entry, 8, 16, QLatin1Char('0'))
                             .arg(sp, 8, 16, QLatin1Char('0'))
                             .arg(start, 8, 16, QLatin1Char('0')));
    arm->registers2()->setCurrentModeRegister(ARMRegisters::CurrentSP, sp);
    if (!(start & 1))
        arm->enterWithThumbBitClear(start);
    return true;
}

} // namespace

int System::exec(int argc, char **argv)
{
    exitStatus = 0;
    // Without arguments there is only the usage to show: it needs no settings, projects or debugger.
    if (argc <= 1) {
        printUsage(programName);
        return exitStatus;
    }
    ombrelDir = QTx::rootDirectory();
    parse(argc - 1, argv + 1, 0);
    if (report && report->errorCount > 0)
        std::exit(1);

    settings = std::make_unique<EnvironmentSettings>();
    settings->setSaveSettings(false);
    environment = settings.get();
    settings->createEntries();
    setupDefaultSystemMacros(ombrelDir);
    if (packagesDir.isEmpty() && settings->packageDestinationDirectory)
        packagesDir = settings->packageDestinationDirectory->propertyValue();
    if (setupPackageMacros)
        setupPackageMacros(packagesDir);
    if (createProjectAndBuildSystems)
        createProjectAndBuildSystems();
    debugger_ = std::make_unique<ARMDebugger>(&loader);

    parse(argc - 1, argv + 1, 1);
    if (report && report->errorCount > 0)
        std::exit(1);
    if (helpRequested) {
        printUsage(programName);
        return exitStatus;
    }
    // A listing asked for alone is the whole of the work: it ends with status 0.
    if (targetName.isEmpty() && listingShown && loadFileNames.isEmpty() && !listPropertiesRequested
        && solutionFile.isEmpty())
        return exitStatus;
    if (targetName.isEmpty())
        throw HException("no target interface specified (use -target)");
    loader.setTarget(targetName);
    for (const QString &entry : std::as_const(propertySettings)) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? entry : entry.left(equals);
        const QString value = equals < 0 ? QString() : entry.mid(equals + 1);
        if (name.isEmpty() || value.isEmpty())
            throw HException("format for option should be \"-setprop PROPERTY=VALUE\"");
        setPropertyValueFromString(name, value);
    }
    if (listPropertiesRequested) {
        listProperties();
        return exitStatus;
    }
    if (fileType.isEmpty()) {
        fileType = QStringLiteral("Detect");
    } else {
        bool known = false;
        for (const LoadFileTypeInfo &t : LoadFileFactory::instance()->types())
            known = known || fileType.compare(QLatin1String(t.type), Qt::CaseInsensitive) == 0;
        if (!known)
            throw HException(QStringLiteral("unknown file type \"%1\"").arg(fileType));
    }
    scriptLoadPath << macroTable().systemMacro(QStringLiteral("PackagesDir"));
    selectProject();
    fillLoadFiles();
    if (loader.loadFiles().isEmpty())
        return exitStatus;

    TargetInterface *target = loader.targetInterface();
    scriptClasses << target;
    loader.connectTarget();
    target->reset(true, true);
    loader.downloadLoadFiles(downloadEnabled, verifyEnabled);
    if (!mainLoadFile) {
        target->reset(false, false);
    } else {
        const bool hasEntry = mainLoadFile->hasEntryPoint();
        unsigned entry = hasEntry ? mainLoadFile->entryPoint() : 0;
        unsigned reset = 0;
        const bool fromTable = hasEntry && resetFromVectorTableAt(target, mainLoadFile, entry, reset);
        if (fromTable)
            entry = reset;
        const QString startText = hasEntry ? QStringLiteral("0x%1").arg(entry, 0, 16) : QString();
        if (serve || debug) {
            run(startText, !fromTable);
        } else {
            if (!fromTable)
                takeStackPointerFromVectorTable(target, hasEntry);
            // The simulator runs the program here, in this process: say so, and let Ctrl-C
            // stop it (a hardware target runs it on its own and the loader ends at once).
            const bool simulated = dynamic_cast<ARMSimulatorTargetInterface *>(target) != nullptr;
            if (simulated) {
                TextTargetIOServerTerminal::catchInterrupts();
                std::fprintf(stderr, "dravoload runs the program until it stops; press Ctrl-C to end it "
                                     "(-serve serves its debug I/O, -debug debugs it)\n");
                std::fflush(stderr);
            }
            target->start(hasEntry, entry);
            if (simulated && interruptedRun) {
                std::fprintf(stderr, "interrupted\n");
                exitStatus = 130;
            }
        }
    }
    if (disconnectWhenDone && target->isConnected())
        loader.disconnectTarget();
    return exitStatus;
}

void System::setPropertyValueFromString(const QString &name, const QString &value)
{
    PropertyValueList list;
    loader.targetInterface()->getProperties(list);
    for (PropertyValue *v : std::as_const(list)) {
        if (v->propertyClass()->shortDescription() == name) {
            v->setValue(value);
            return;
        }
    }
    throw HException(QStringLiteral("unknown property: ") + name);
}

void System::listProperties()
{
    std::printf("\"%s\" Properties:\n\n", targetName.toLocal8Bit().constData());
    PropertyValueList list;
    loader.targetInterface()->getProperties(list);
    static const QRegularExpression tags(QStringLiteral("<.*>"), QRegularExpression::InvertedGreedinessOption);
    for (PropertyValue *v : std::as_const(list)) {
        PropertyClass *c = v->propertyClass();
        if (c->readOnly())
            continue;
        std::printf("  Name:        %s\n", c->shortDescription().toLocal8Bit().constData());
        QString plain = c->longDescription();
        plain.remove(tags);
        plain.replace(QLatin1String("&#8212;"), QLatin1String("-"));
        QString wrapped;
        int column = 15;
        for (const QString &word : plain.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const int n = int(word.size());
            if (column + n < 80) {
                if (column != 15) {
                    wrapped += QLatin1Char(' ');
                    ++column;
                }
                wrapped += word;
                column += n;
            } else {
                wrapped += QLatin1Char('\n') + QString(15, QLatin1Char(' ')) + word;
                column = 15 + n;
            }
        }
        std::printf("  Description: %s\n", wrapped.toLocal8Bit().constData());
        std::printf("  Value      : %s\n", v->propertyValue().toLocal8Bit().constData());
        std::printf("\n");
    }
    std::fflush(stdout);
}

void System::selectProject()
{
    auto projectLines = [&](const QMap<QString, ProjectElement *> &projects) {
        QString text = QStringLiteral("\n\nProjects in \"%1\":\n").arg(QFileInfo(solutionFile).fileName());
        for (auto it = projects.cbegin(); it != projects.cend(); ++it)
            text += QStringLiteral("\n  ") + it.key();
        return text;
    };
    if (solutionFile.isEmpty()) {
        const TargetInterfaceInfo *info = loader.targetInfo();
        if (info && info->flag)
            throw HException("no solution specified (use -solution)");
        return;
    }
    projectSystem->loadSolution(QFileInfo(solutionFile).absoluteFilePath());
    const QMap<QString, ProjectElement *> projects =
        projectSystem->haveSolution() ? projectSystem->solutionProjects(projectSystem->solutionElement())
                                      : QMap<QString, ProjectElement *>();
    if (projectName.isEmpty())
        throw HException(QStringLiteral("no project specified (use -project)") + projectLines(projects));
    if (!projectSystem->haveSolution())
        throw HException("no solution specified (use -solution)");
    const QString given = projectName;
    for (auto it = projects.cbegin(); it != projects.cend(); ++it)
        if (it.key().simplified() == projectName)
            projectName = it.key();
    activeProjectElement = projectSystem->findProject(projectSystem->solutionElement(), projectName);
    if (!activeProjectElement)
        throw HException(QStringLiteral("invalid project \"%1\"").arg(given) + projectLines(projects));
    const QStringList all = projectSystem->configurations(activeProjectElement, 7);
    if (all.isEmpty())
        throw HException("project has no configurations");
    QStringList offered = projectSystem->configurations(activeProjectElement, 4);
    if (offered.isEmpty())
        offered = all;
    const QString list = QStringLiteral("\n\nBuild configurations for \"%1\":\n\n  ").arg(projectName) +
                         offered.join(QStringLiteral("\n  "));
    if (configurationName.isEmpty()) {
        if (offered.size() != 1)
            throw HException(QStringLiteral("no build configuration specified (use -config)") + list);
        configurationName = offered.first();
    } else if (!all.contains(configurationName)) {
        throw HException(QStringLiteral("invalid build configuration \"%1\"").arg(configurationName) + list);
    }
}

void System::fillLoadFiles()
{
    if (!loadFileNames.isEmpty()) {
        // A file that cannot be read is named with the system's reason before its type is
        // guessed from a name that may not exist.
        for (const QString &name : std::as_const(loadFileNames)) {
            const QByteArray path = QFile::encodeName(name);
            const int fd = ::open(path.constData(), O_RDONLY);
            if (fd < 0)
                throw HException(QStringLiteral("cannot open %1: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno))));
            ::close(fd);
        }
        mainLoadFile = getLoadFileList(loadFileNames, loader.loadFiles());
    } else if (activeProjectElement) {
        mainLoadFile = getLoadFileList(activeProjectElement, configurationName, loader.loadFiles());
    }
    // A file with no loadable contents (an ELF file without a loaded segment, an object file)
    // would download nothing and start whatever the target holds.
    for (const LoadFileListItem &item : loader.loadFiles())
        if (item.loadFile->loadFileSections().length() == 0)
            throw HException(QStringLiteral("nothing to load in %1").arg(QString::fromLocal8Bit(item.name)));
}

QString System::projectSetting(const char *name, bool expand)
{
    auto *rules = dynamic_cast<StandardBuildSystem *>(buildSystem);
    if (!activeProjectElement || !rules || !projectSystem)
        return QString();
    PropertyClass *property = nullptr;
    if (qstrcmp(name, "external_debug_symbols_file_name") == 0)
        property = rules->external_debug_symbols_file_name;
    else if (qstrcmp(name, "external_debug_symbols_load_address") == 0)
        property = rules->external_debug_symbols_load_address;
    else if (qstrcmp(name, "debug_startup_completion_point") == 0)
        property = rules->debug_startup_completion_point;
    if (!property)
        return QString();
    const QString value = projectSystem->settingFor(activeProjectElement, property, configurationName);
    return expand ? macroTable().replaceMacros(MacroSystem::MacroMap(), value, false, true) : value;
}

QString System::projectElfOutput()
{
    if (!activeProjectElement || !projectLoadFileSettings)
        return QString();
    const QString output = projectLoadFileSettings->output(activeProjectElement, configurationName, true);
    if (output.isEmpty() || !QFileInfo::exists(output) || !ElfFile::isElfFile(Path(output)))
        return QString();
    return output;
}

// ---- the run --------------------------------------------------------------------------------

void System::showOutput(const QStringList &lines)
{
    if (terminal) {
        terminal->showOutputWithPrompt(lines);
        return;
    }
    for (const QString &line : lines)
        if (!line.isEmpty())
            std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

void System::quit()
{
    if (terminal)
        terminal->setExited();
}

void System::run(const QString &startText, bool stackFromVectorTable)
{
    TextTargetIOServerTerminal::catchInterrupts();
    terminal = std::make_unique<TextTargetIOServerTerminal>(programArguments, debugger_.get());
    lastInputPoll.invalidate();
    inputOpen = true;
    SymbolicDebuggerInterface *d = debugger_.get();
    TargetInterface *target = loader.targetInterface();
    d->setTargetInterface(target);
    d->setTargetIOServer(terminal->ioServer());
    // The architecture, core and default debug I/O come from the project, as in the IDE.
    d->syncSettingsWithProject(activeProjectElement, configurationName);
    bool first = true;
    bool firstHasSymbols = false;
    for (const LoadFileListItem &item : loader.loadFiles()) {
        const bool symbols = item.loadFile->hasSymbols();
        if (first)
            firstHasSymbols = symbols;
        first = false;
        if (symbols)
            d->loadSymbols(Path(QString::fromLocal8Bit(item.name)), item.loadFile->getLoadAddress());
    }
    bool anySymbols = firstHasSymbols;
    if (!firstHasSymbols) {
        const QString file = projectSetting("external_debug_symbols_file_name", true);
        if (!file.isEmpty()) {
            d->loadSymbols(Path(file), addressFromText(projectSetting("external_debug_symbols_load_address", false)));
            anySymbols = true;
        } else if (const QString elf = projectElfOutput(); !elf.isEmpty()) {
            // A hex or binary image of the project's program: its ELF output has the symbols
            // (the debug I/O channel's among them).
            d->loadSymbols(Path(elf), 0);
            anySymbols = true;
        }
    }
    for (const LoadFileListItem &item : loader.loadFiles())
        anySymbols = anySymbols || item.loadFile->hasSymbols();
    // Serving needs the channel's symbols: without any the program would spin unanswered.
    if (serve && !debug && !anySymbols)
        throw HException(QStringLiteral("no debug I/O channel can be served: %1 has no symbols (load the program's ELF "
                                        "file, or name the solution, project and configuration that build it)")
                             .arg(QString::fromLocal8Bit(loader.loadFiles().begin()->name)));
    const QString startup = projectSetting("debug_startup_completion_point", true);
    startupBreakpoint = nullptr;
    if (startup.isEmpty()) {
        d->setStartupComplete(true);
    } else {
        d->setStartupComplete(false);
        try {
            startupBreakpoint = d->setBreakpoint(ExpressionContext{}, startup, QString(), 0, true, false, QString(),
                                                 QString());
        } catch (const DebuggerBreakpointFailure &e) {
            terminal->showOutputWithPrompt({e.message() + QStringLiteral("- setting startup completion breakpoint")});
        }
        if (startupBreakpoint) {
            startupBreakpointSeparate = startup != breakSymbol;
            if (!startupBreakpointSeparate)
                breakSymbol.clear();
        }
    }
    if (stackFromVectorTable)
        takeStackPointerFromVectorTable(target, !startText.isEmpty());
    // A classic core's semihosting call is a SWI: catch it to serve the program's exit.
    bool swiVectorCatch = false;
    if (!debug && exceptionClass(d) == 0) {
        d->setExceptionEnabled(QStringLiteral("SWI"), true);
        swiVectorCatch = !dynamic_cast<ARMSimulatorTargetInterface *>(target);
    } else if (!debug && exceptionClass(d) < 0) {
        catchSWIByBreakpoint(d, target);
    }
    try {
        if (!debug) {
            // A probe applies breakpoints and vector catch only to a program being debugged: the
            // one that serves the semihosting calls needs them.
            if (swiBreakpoint || swiVectorCatch)
                target->debugBegin();
            d->start(startText, false);
        } else {
            bool stopAtEntry = false;
            if (!breakSymbol.isEmpty()) {
                try {
                    setInitialBreakpoint(*d, breakSymbol);
                } catch (const DebuggerBreakpointFailure &e) {
                    terminal->showOutputWithPrompt({e.message() + QStringLiteral("- stopping at entry point")});
                    stopAtEntry = true;
                }
            }
            // The target's own class (its number, not its place in the list of class names).
            if (const int c = exceptionClass(d); c >= 0) {
                const QList<QPair<QString, bool>> types = d->getExceptionTypes(unsigned(c));
                for (const auto &type : types)
                    d->setExceptionEnabled(type.first, type.second);
            }
            // The program's semihosting exit ends the session as it ends a served run; a classic
            // core's SWI is caught for it by a breakpoint the user's views do not show.
            catchSWIByBreakpoint(d, target);
            terminal->setExitAnnounced(true);
            target->debugBegin();
            // The start returns once the program runs, so that the script and the prompt come.
            startReturning([&] { d->start(startText, stopAtEntry); });
            if (!scriptFile.isEmpty()) {
                try {
                    execScriptFile(scriptFile);
                } catch (const HException &) {
                    // A script that failed because the probe went away ends as a lost
                    // connection does, not with the failed call's own text.
                    if (!endRunIfTargetLost())
                        throw;
                }
            }
            if (!terminal->hasExited())
                terminal->setPromptString(QStringLiteral(">"));
        }
    } catch (const TerminalExited &) {
        // The program ended while it was being started or scripted.
    }
    while (!terminal->hasExited()) {
        try {
            poll();
        } catch (const TerminalExited &) {
        } catch (const HException &) {
            // The running program's probe went away: the run ends as a lost connection does.
            if (!endRunIfTargetLost())
                throw;
        }
    }
    exitStatus = terminal->getExitCode();
    terminal.reset();
}

void System::catchSWIByBreakpoint(SymbolicDebuggerInterface *d, TargetInterface *target)
{
    // A classic core on a probe without vector catch (ARM7), or any classic core being debugged
    // (where the user decides whether SWI is caught): a breakpoint on the SWI vector catches the
    // semihosting call instead.
    if ((!debug && dynamic_cast<ARMSimulatorTargetInterface *>(target)) || !semihosting::classicCore(target) ||
        !dynamic_cast<ARMDebugger *>(d))
        return;
    try {
        swiBreakpoint = semihosting::catchSWIByBreakpoint(d, target);
    } catch (const HException &e) {
        swiBreakpoint = false;
        terminal->showOutputWithPrompt(
            {QStringLiteral("semihosting exit cannot be caught on this core (%1)").arg(e.message())});
        return;
    }
    if (!swiBreakpoint)
        terminal->showOutputWithPrompt({QStringLiteral("semihosting exit cannot be caught on this core")});
}

int System::exceptionClass(SymbolicDebuggerInterface *d)
{
    // The debugger names only the target's own class; its number is the one the target has.
    for (unsigned c = 0; c < 8; ++c)
        if (d->targetHasExceptionClass(c))
            return int(c);
    return -1;
}

bool System::serveStop()
{
    SymbolicDebuggerInterface *d = debugger_.get();
    TargetInterface *target = loader.targetInterface();
    if (const auto call = semihosting::callAtStop(d, target, swiBreakpoint)) {
        if (call->isExit()) {
            terminal->exitOccurred(int(call->argument));
            return true;
        }
        if (debug)
            return false;
        terminal->showOutputWithPrompt(
            {QStringLiteral("semihosting call 0x%1 is not served").arg(call->operation, 0, 16)});
        terminal->endRun(1);
        return true;
    }
    // A stop that is only the SWI catch's, for a SWI of the program's own, never comes here:
    // the debugger lets the program's handler run on by itself. One at the vector that does
    // come is the user's (a step that ended there, a breakpoint of theirs).
    if (debug)
        return false;
    // A SWI of the program's own: let its handler run.
    if (d->lastMatchedException() == QLatin1String("SWI") || (swiBreakpoint && semihosting::atSWIVector(target))) {
        d->go();
        return true;
    }
    // Without -debug nobody could resume the program: report where it stopped and end.
    loader.onBreakpoint();
    terminal->showOutputWithPrompt({QStringLiteral("the program stopped (run with -debug to debug it)")});
    terminal->endRun(1);
    return true;
}

void System::poll()
{
    // The turns left out since the last poll count as made.
    runningPolls += 1 + (quietTurnsGranted - quietTurns);
    quietTurns = quietTurnsGranted = 0;
    if (TextTargetIOServerTerminal::takeInterrupt())
        interrupt();
    if (terminal->hasExited())
        return;
    // A running simulator comes here every few hundred instructions: standard input is looked
    // at once a millisecond at most then (the clock itself read every 8th turn: a few thousand
    // instructions, microseconds apart), and at every turn while the program waits for input
    // or the session is stopped.
    const bool running = !loader.isStopped() && !terminal->isWaitingForInput();
    bool look = !running || !lastInputPoll.isValid();
    if (!look && runningPolls >= 8) {
        runningPolls = 0;
        look = lastInputPoll.nsecsElapsed() >= 1000000;
    }
    if (look) {
        lastInputPoll.start();
        inputOpen = terminal->poll();
    }
    // At the prompt of a stopped session, the end of standard input ends the run, as quit does.
    if (!inputOpen && debug && loader.isStopped() && terminal->inputLines() == 0) {
        terminal->setExited();
        return;
    }
    // Typed lines are commands at the prompt of a stopped debugging session; otherwise they are
    // the running program's console input (the debug I/O server takes them from the terminal).
    if (debug && loader.isStopped()) {
        const QString line = terminal->getInputLine();
        if (!line.isEmpty()) {
            try {
                execute(line);
            } catch (const HException &e) {
                if (endRunIfTargetLost())
                    return;
                terminal->showOutputWithPrompt({e.message()});
            }
        }
    }
    if (terminal->hasExited())
        return;
    TargetInterface *target = loader.targetInterface();
    if (endRunIfTargetLost())
        return;
    SymbolicDebuggerInterface *d = debugger_.get();
    if (loader.isStopped()) {
        // Nothing runs: wait for typed input instead of spinning.
        paused = false;
        terminal->waitForInput(1);
        return;
    }
    if (paused) {
        // Let the paused program go on: the target's run returns at its next stop (or pause).
        if (pauseRequested())
            return;
        paused = false;
        target->go();
        return;
    }
    if (!d->isStopped()) {
        // The program waits for a line that has not been typed yet: sleep on standard input.
        if (terminal->isWaitingForInput() && terminal->inputLines() == 0)
            terminal->waitForInput(1);
        return;
    }
    if (terminal->hasExited())
        return;
    if (!d->isStartupComplete()) {
        const auto matched = d->lastMatchedBreakpoints();
        if (startupBreakpoint && matched.count(startupBreakpoint)) {
            d->clearBreakpoint(startupBreakpoint);
            startupBreakpoint = nullptr;
            d->setStartupComplete(true);
            // Passed on the way to the -break breakpoint (held until hit, so this stop leaves
            // it), unless a breakpoint of the script's is here too.
            if (startupBreakpointSeparate && matched.size() == 1) {
                d->go();
                return;
            }
        }
    }
    if (serveStop())
        return;
    loader.onBreakpoint();
}

bool System::endRunIfTargetLost()
{
    if (!terminal || terminal->hasExited() || !loader.hasTargetInterface())
        return false;
    TargetInterface *target = loader.targetInterface();
    QString reason;
    try {
        if (target->isConnected() && !target->hasBeenExternallyDisconnected())
            return false;
        reason = target->externalDisconnectionReason();
    } catch (const HException &) {
    }
    QStringList lines;
    if (!reason.isEmpty())
        lines << reason;
    lines << QStringLiteral("Target connection has been lost");
    terminal->showOutputWithPrompt(lines);
    // A run whose target went away did not succeed.
    terminal->endRun(1);
    return true;
}

void System::interrupt()
{
    SymbolicDebuggerInterface *d = debugger_.get();
    if (debug) {
        // At the prompt of a debugging session Ctrl-C stops the running target, as breaknow.
        if (!loader.isStopped()) {
            d->stop();
            paused = false;
        } else {
            terminal->showOutputWithPrompt({QStringLiteral("Debug.quit() or the end of input ends the session")});
        }
        return;
    }
    if (loader.hasTargetInterface())
        loader.targetInterface()->stop();
    terminal->flushOutput();
    std::fprintf(stderr, "interrupted\n");
    std::fflush(stderr);
    terminal->endRun(130);
}

void System::startReturning(const std::function<void()> &operation)
{
    const bool before = returnToCaller;
    returnToCaller = true;
    // The run the operation starts hands the turn back at its first call of updateUI.
    quietTurns = quietTurnsGranted = 0;
    try {
        operation();
    } catch (...) {
        returnToCaller = before;
        throw;
    }
    returnToCaller = before;
}

void System::pauseAfter(qint64 ms)
{
    quietTurns = quietTurnsGranted = 0;
    if (ms < 0) {
        pauseDeadline = -1;
        return;
    }
    if (!pauseClock.isValid())
        pauseClock.start();
    pauseDeadline = pauseClock.elapsed() + ms;
}

bool System::pauseRequested()
{
    return returnToCaller || (pauseDeadline >= 0 && pauseClock.elapsed() >= pauseDeadline);
}

void System::pause()
{
    // A call from a target operation before the run has begun (a memory access while the
    // debugger prepares a step) leaves the request for the run.
    TargetInterface *target = loader.targetInterface();
    if (target->isStopped())
        return;
    returnToCaller = false;
    paused = true;
    target->stop();
}

namespace {
// Full turns of a running program at most 8 apart: the clock's look for input, Ctrl-C, a lost
// connection and the debug I/O channel are all seen within a few thousand instructions.
constexpr unsigned kMostQuietTurns = 7;
} // namespace

void System::updateUI()
{
    // The common turn of a served run: a load and a store.
    if (quietTurns != 0) [[likely]] {
        --quietTurns;
        return;
    }
    if (!terminal) {
        // A program started on the simulator without serving: Ctrl-C stops it, seen within 8
        // turns.
        if (TextTargetIOServerTerminal::takeInterrupt()) {
            interruptedRun = true;
            if (loader.hasTargetInterface())
                loader.targetInterface()->stop();
            return;
        }
        quietTurns = quietTurnsGranted = kMostQuietTurns;
        return;
    }
    if (terminal->hasExited())
        throw TerminalExited();
    // Inside the simulator's run: hand the turn back to a script that waits for it.
    if (pauseRequested() && !loader.isStopped() && !paused) {
        pause();
        return;
    }
    poll();
    quietTurns = quietTurnsGranted = turnsToLeaveOut();
}

unsigned System::updateUICallsToSkip()
{
    // The run makes none of the quiet turns: they count as made (poll adds them up).
    const unsigned turns = quietTurns;
    quietTurns = 0;
    return turns;
}

unsigned System::turnsToLeaveOut()
{
    if (!terminal || terminal->hasExited() || loader.isStopped() || terminal->isWaitingForInput() || paused
        || returnToCaller || pauseDeadline >= 0 || !loader.hasTargetInterface())
        return 0;
    TargetInterface *target = loader.targetInterface();
    SymbolicDebuggerInterface *d = debugger_.get();
    if (!d || !target->isConnected() || target->isStopped())
        return 0;
    return std::min(kMostQuietTurns, d->pollsToLeaveOut());
}

bool System::execute(const QString &source)
{
    std::unique_ptr<ESContext> context(mkexec());
    for (const QString &dir : std::as_const(scriptLoadPath))
        context->globalClass->addToLoadPath(dir);
    for (ESClass *c : std::as_const(scriptClasses))
        c->installScriptObject(context.get());
    ESCompletion completion;
    try {
        completion = context->eval(source);
    } catch (const QString &message) {
        throw HException(message);
    }
    checkESCompletion(context.get(), completion);
    return true;
}

void System::execScriptFile(const QString &path)
{
    QFile f(QDir::toNativeSeparators(path));
    if (!f.open(QIODevice::ReadOnly))
        throw HException(QStringLiteral("cannot open script file \"%1\"").arg(path));
    execute(QString::fromLocal8Bit(f.readAll()) + QLatin1Char('\n'));
}

void System::quietOption(const char *, const char *)
{
    quiet_ = true;
    // The DWARF readers' diagnostics are not the program's output and not wanted under -quiet.
    DwarfFile::setDiagnosticsQuiet(true);
}
