#include "loader/System.h"

#include "toolchain/ARMBuildSystem.h"
#include "debugger/ARMDebugger.h"
#include "debugger/ARMElfDwarfFile.h"
#include "debugger/Dwarf.h"
#include "expr/loadfile/LoadFileFactory.h"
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
#include "arm/target/ARMTargetInterface.h"
#include "arm/target/DebuggerBreakpointFailure.h"
#include "script/ESErrors.h"
#include "target/TargetIOServer.h"
#include "target/TargetInterface.h"
#include "target/TargetInterfaceFactory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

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
}

void System::listFileTypesOption(const char *, const char *)
{
    std::printf("File Types:\n\n");
    for (const LoadFileTypeInfo &t : LoadFileFactory::instance()->types())
        std::printf("  %-21s %s File\n", t.type, t.description);
    std::printf("\n");
    std::fflush(stdout);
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

// A Cortex-M core takes its stack pointer from word 0 of the vector table at reset; the reset
// before the download saw no program yet, so a start at the entry point does it.
void takeStackPointerFromVectorTable(TargetInterface *target, bool atEntryPoint)
{
    auto *arm = dynamic_cast<ARMTargetInterface *>(target);
    if (arm && atEntryPoint && !ARMRegisters::m_ARMnotCM3)
        arm->registers2()->setCurrentModeRegister(ARMRegisters::CurrentSP, arm->peekUint32(0));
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
        const unsigned entry = hasEntry ? mainLoadFile->entryPoint() : 0;
        const QString startText = hasEntry ? QStringLiteral("0x%1").arg(entry, 0, 16) : QString();
        if (serve || debug) {
            run(startText);
        } else {
            takeStackPointerFromVectorTable(target, hasEntry);
            target->start(hasEntry, entry);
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
    if (!loadFileNames.isEmpty())
        mainLoadFile = getLoadFileList(loadFileNames, loader.loadFiles());
    else if (activeProjectElement)
        mainLoadFile = getLoadFileList(activeProjectElement, configurationName, loader.loadFiles());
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

void System::run(const QString &startText)
{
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
    if (!firstHasSymbols) {
        const QString file = projectSetting("external_debug_symbols_file_name", true);
        if (!file.isEmpty())
            d->loadSymbols(Path(file), addressFromText(projectSetting("external_debug_symbols_load_address", false)));
    }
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
    takeStackPointerFromVectorTable(target, !startText.isEmpty());
    try {
        if (!debug) {
            d->start(startText, false);
        } else {
            bool stopAtEntry = false;
            if (!breakSymbol.isEmpty()) {
                try {
                    d->setBreakpoint(ExpressionContext{}, breakSymbol, QString(), 0, true, true, QString(), QString());
                } catch (const DebuggerBreakpointFailure &e) {
                    terminal->showOutputWithPrompt({e.message() + QStringLiteral("- stopping at entry point")});
                    stopAtEntry = true;
                }
            }
            const QStringList classes = d->getExceptionClasses();
            for (int c = 0; c < classes.size(); ++c) {
                if (!d->targetHasExceptionClass(unsigned(c)))
                    continue;
                const QList<QPair<QString, bool>> types = d->getExceptionTypes(unsigned(c));
                for (const auto &type : types)
                    d->setExceptionEnabled(type.first, type.second);
            }
            target->debugBegin();
            d->start(startText, stopAtEntry);
            if (!scriptFile.isEmpty())
                execScriptFile(scriptFile);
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
        }
    }
    exitStatus = terminal->getExitCode();
    terminal.reset();
}

void System::poll()
{
    // A running simulator comes here every few hundred instructions: standard input is looked
    // at once a millisecond at most then, and at every turn while the program waits for input
    // or the session is stopped.
    const bool running = !loader.isStopped() && !terminal->isWaitingForInput();
    if (!running || !lastInputPoll.isValid() || lastInputPoll.nsecsElapsed() >= 1000000) {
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
                terminal->showOutputWithPrompt({e.message()});
            }
        }
    }
    if (terminal->hasExited())
        return;
    TargetInterface *target = loader.targetInterface();
    if (!target->isConnected() || target->hasBeenExternallyDisconnected()) {
        terminal->showOutputWithPrompt({QStringLiteral("Target connection has been lost")});
        terminal->setExited();
        return;
    }
    SymbolicDebuggerInterface *d = debugger_.get();
    if (loader.isStopped()) {
        // Nothing runs: wait for typed input instead of spinning.
        terminal->waitForInput(1);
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
            if (startupBreakpointSeparate && matched.size() == 1) {
                d->go();
                return;
            }
        }
    }
    loader.onBreakpoint();
}

void System::updateUI()
{
    if (!terminal)
        return;
    if (terminal->hasExited())
        throw TerminalExited();
    poll();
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
