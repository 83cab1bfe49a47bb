/*
 * Brings the IDE up in fixed stages, runs its event loop, and takes down what the stages
 * installed. Control goes from run through configure, handOff and build to exec, and an exit code
 * of zero or more from either of the first two ends the run early. What is made on the way is
 * recorded either as a publication, a pair of functions that fill and empty a global or a window's
 * slot, or as a named row with a scope of its own. Those records let withdraw and reinstall switch
 * one named piece off and on while the process runs.
 */
#include "ide/startup/IdeStartup.h"

#include "ide/startup/OmbrelApplication.h"
#include "ide/startup/OmbrelChooserDialog.h"
#include "ide/startup/WindowDump.h"
#include "ide/startup/core/ARMBuildSettings.h"
#include "ide/startup/core/ARMDravoOmbrelEnvironmentSettings.h"
#include "ide/startup/core/DravoOmbrelArgParse.h"
#include "ide/startup/core/OmbrelInstallations.h"
#include "ide/startup/core/StartupRules.h"

#include "buildsystem/BuildServicesScope.h"
#include "buildsystem/BuildSystem.h"
#include "buildsystem/StandardBuildSystem.h"
#include "buildsystem/GCCDiagnosticParser.h"
#include "buildsystem/gui/BuildLog.h"
#include "foundation/Bookmark.h"
#include "foundation/HException.h"
#include "foundation/MacroSystem.h"
#include "foundation/QTxHost.h"
#include "foundation/Release.h"
#include "foundation/Seams.h"
#include "foundation/ServiceScope.h"
#include "foundation/UserData.h"
#include "foundation/gui/TextUtilsGui.h"
#include "foundation/images/ImageGetters.h"
#include "ide/editor/ClipboardRingWindow.h"
#include "ide/editor/CodeEdit.h"
#include "ide/explorer/SourceCodeControlSystem.h"
#include "ide/explorer/gui/ProjectWindow.h"
#include "ide/forth/FSConsole.h"
#include "ide/navigation/gui/OutlineWindow.h"
#include "ide/help/HelpContentsWindow.h"
#include "ide/help/HelpSystem.h"
#include "ide/help/HelpView.h"
#include "ide/history/BookmarksWindow.h"
#include "ide/history/FindWindow.h"
#include "ide/history/core/FindInFiles.h"
#include "ide/history/HistoryPart.h"
#include "ide/history/HistoryWindow.h"
#include "ide/history/RSSWindow.h"
#include "ide/history/core/HistoryManager.h"
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/mainwindow/WindowPeers.h"
#include "ide/mainwindow/WindowServices.h"
#include "ide/startup/IdeParts.h"
#include "ide/startup/WiringReport.h"
#include "ide/mainwindow/Splash.h"
#include "ide/packages/PackageSystem.h"
#include "ide/packages/gui/PackageServices.h"
#include "ide/packages/gui/UpdateIcons.h"
#include "ide/packages/startpage/Dashboard.h"
#include "ide/debugviews/gui/BreakpointWindow.h"
#include "ide/debugviews/gui/VariableWindows.h"
#include "ide/debugviews/gui/WatchWindow.h"
#include "ide/targetviews/TargetWindow.h"
#include "target/TargetInterfaceFactory.h"
#include "project/ARMProjectSystem.h"
#include "properties/PropertyValue.h"
#include "project/ProjectElement.h"
#include "project/ProjectTemplates.h"
#include "project/SessionManager.h"
#include "project/SolutionFile.h"
#include "script/gui/OmbrelScriptSystem.h"
#include "toolchain/ARMBuildSystem.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/dialogs/OmbrelDialog.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "foundation/Settings.h"
#include "ui/docking/docking/HUD.h"
#include "ui/docking/docking/OmbrelDockWindow.h"
#include "ui/toolkit/actions/Fluent.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/styles/OmbrelIconFactory.h"
#include "ui/toolkit/styles/OmbrelMacStyle.h"
#include "ui/toolkit/styles/OmbrelOffice2007Style.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <cstdio>

namespace {

// A setting's text, empty when no setting has the key.
QString settingText(const QString &key)
{
    const PropertyValue *value = EnvironmentSettings::findProperty(key);
    return value ? value->propertyValue() : QString();
}

} // namespace

namespace {

// Drops the messages Qt logs. That is why the start-up's own errors go to stderr through fprintf
// and fputs, which this handler does not touch.
void releaseMsgHandler(QtMsgType, const QMessageLogContext &, const QString &) {}

// Skin 1 stands in when the environment or its skin setting is null. Office has no return of its
// own in the switch: it breaks out to the last line, which also catches a value outside the listed
// cases, so a style is returned in every case.
QStyle *selectStyle()
{
    const int skin = environment && environment->skin ? environment->skin->toInt() : 1;
    switch (startup::styleForSkin(skin)) {
    case startup::Style::Plain:
        return new OmbrelStyle();
    case startup::Style::Rounded:
        return new OmbrelMacStyle();
    case startup::Style::Office:
        break;
    }
    return new OmbrelOffice2007Style();
}

// The world of the build: the ARM project system and build rules, for the whole run.
BuildServicesScope *buildWorld = nullptr;

// The cause goes to stderr alone, while the message box shows the same fixed text for every
// failure. A null or empty cause prints nothing, but the box still appears.
void showUnrecoverableFailure(const char *what)
{
    if (what && *what)
        std::fprintf(stderr, "dravoombrel: internal error: %s\n", what);
    OmbrelMessageBox::popup(OmbrelMessageBox::Critical, nullptr, QString::fromLatin1(Get_OMBREL_BRANDING()),
                            QStringLiteral("Unrecoverable failure"),
                            QStringLiteral("Internal error detected.  DravoOmbrel must close."), OmbrelDialog::Ok);
}

} // namespace


// Makes nothing but the scope. The stages are separate calls, so that the caller can stop between
// them with an exit code.
IdeStartup::IdeStartup(QApplication &application)
    : m_app(application), m_services(std::make_unique<ServiceScope>())
{
}

IdeStartup::~IdeStartup()
{
    // The other steps' objects stay published for the rest of the process (work that is still
    // running at the exit may reach them); the reporter goes with the start-up.
    if (report == m_reporter.get())
        report = nullptr;
    // The session list only names the windows it saves; it goes with start-up.
    delete m_sessions;
    // What the start-up installed goes, the last first.
    while (!m_rows.empty())
        m_rows.pop_back();
    m_services.reset();
}

// Finds a row's scope by the text of its name, or appends a new one. The order of first use is
// therefore the order in m_rows, which the destructor undoes from the back. The returned reference
// stays good while m_rows grows, because each scope lives on the heap behind its own pointer.
ServiceScope &IdeStartup::scopeOf(const char *row)
{
    for (auto &[name, scope] : m_rows)
        if (qstrcmp(name, row) == 0)
            return *scope;
    m_rows.emplace_back(row, std::make_unique<ServiceScope>());
    return *m_rows.back().second;
}

namespace {

// The start-up's steps that publish its own objects, in the order they run.
constexpr const char *kSteps[] = {
    "macro system",  "command line", "GUI definition",          "environment settings",
    "source control", "build log",   "build world",             "history stores", "main window",
    "Project Explorer window",       "script system",           "targets window",
};

} // namespace

std::span<const char *const> IdeStartup::stepNames()
{
    return kSteps;
}

// Fills the global at once and keeps both functions for later. The global is captured by
// reference, so it has to outlive m_published, while the object is captured by value. Emptying
// checks that the global still holds this object: if another one has been put there since,
// withdrawing the step leaves the newer one in place. The object itself is not deleted.
template <class T, class U>
void IdeStartup::publish(const char *step, T *&global, U *object)
{
    T *const published = object;
    Publication publication{step, [&global, published] { global = published; }, [&global, published] {
                                if (global == published)
                                    global = nullptr;
                            }};
    publication.fill();
    m_published.push_back(std::move(publication));
}

// The form for a target that is set through a function, such as a window's setter or a keyed
// store. The caller's empty function has to make the "is it still mine" check itself, as the
// callers here do.
void IdeStartup::publish(const char *step, std::function<void()> fill, std::function<void()> empty)
{
    Publication publication{step, std::move(fill), std::move(empty)};
    publication.fill();
    m_published.push_back(std::move(publication));
}

// Gives each part a scope under its own name instead of one scope for the stage, so that withdraw
// can take away a single part.
void IdeStartup::installParts(startup::Needs stage)
{
    for (const startup::IdePart &part : startup::ideParts())
        if (part.needs == stage)
            startup::installPart(part, scopeOf(part.name));
}

// Runs the rows of one phase in table order. Rows of other phases are passed over, so the place of
// a row in the table matters only among rows of its own phase.
void IdeStartup::runRows(startup::Phase phase)
{
    for (const StartupRow &row : rows())
        if (row.phase == phase)
            row.make(*this, scopeOf(row.name));
}

QStringList IdeStartup::rowNames()
{
    QStringList names;
    for (const startup::IdePart &part : startup::ideParts())
        names << QString::fromLatin1(part.name);
    for (const StartupRow &row : rows())
        names << QString::fromLatin1(row.name);
    for (const char *step : kSteps)
        names << QString::fromLatin1(step);
    return names;
}

// Looks among the installed rows first, then among the publications. A name that is known but not
// yet installed or published gives false, as an unknown one does.
bool IdeStartup::withdraw(const QString &name)
{
    for (auto &[row, scope] : m_rows)
        if (QLatin1String(row) == name) {
            // The scope is emptied but its entry stays in m_rows, so a later reinstall finds the
            // same scope and the row keeps its place in the order of removal.
            scope->clear();
            return true;
        }
    bool published = false;
    for (const Publication &publication : m_published)
        if (QLatin1String(publication.step) == name) {
            // The loop goes on after a match because a step can have several publications:
            // withdrawing "build world" empties both projectSystem and buildSystem.
            publication.empty();
            published = true;
        }
    return published;
}

// Repeats the installation through the same scope or the same fill functions. The scope is not
// cleared here, so the row is to be withdrawn first; otherwise its second installation is added to
// the first. A published step gets its former object back, since emptying did not destroy it.
bool IdeStartup::reinstall(const QString &name)
{
    for (const startup::IdePart &part : startup::ideParts())
        if (QLatin1String(part.name) == name) {
            startup::installPart(part, scopeOf(part.name));
            return true;
        }
    for (const StartupRow &row : rows())
        if (QLatin1String(row.name) == name) {
            row.make(*this, scopeOf(row.name));
            return true;
        }
    bool published = false;
    for (const Publication &publication : m_published)
        if (QLatin1String(publication.step) == name) {
            publication.fill();
            published = true;
        }
    return published;
}

QString IdeStartup::fileArgument() const
{
    return m_parser ? m_parser->fileArgument() : QString();
}

// Without a splash this does nothing, so the stages can report freely, both when the splash
// setting is off and after startUp has deleted it.
void IdeStartup::status(const QString &text)
{
    if (splash)
        splash->setStatus(text);
}

// Prepares what has to exist before a window does: macros, command line, GUI definition, settings
// and the empty source-control front end. Returns -1 to go on, or the exit code to end with. The
// command line is parsed twice, with pass 0 before the settings exist and pass 1 after their
// entries and default fonts are there.
int IdeStartup::configure(int argc, char **argv)
{
    m_argc = argc;
#ifdef __GLIBC__
    // Whole-file buffers (a large source's snapshot for the code-completion parse, the list of
    // its lines) are mapped and given back each on its own. With the C library's moving
    // threshold they are carved from the heaps once the first such buffer has been freed, and
    // the heaps keep the highest size they reached: the editor's memory would grow as the user
    // types on.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    // run has already made the macro system before it calls this, so the test keeps that one; a
    // caller that comes here directly gets a new one. Publishing the global to itself changes no
    // value, but records it so that the step can be withdrawn and filled again.
    if (!macroSystem)
        macroSystem = new MacroSystem();
    publish("macro system", macroSystem, macroSystem);
    m_reporter = std::make_unique<ErrorReporter>("dravoombrel", m_errors);
    publish("command line", report, m_reporter.get());
    m_parser = std::make_unique<DravoOmbrelArgParse>();
    m_parser->setReporter(m_reporter.get());
    m_parser->parse(argc - 1, argv + 1, 0);
    if (m_reporter->errorCount > 0) {
        const QString text = QString::fromLocal8Bit(m_errors.str());
        std::fputs(m_errors.str().c_str(), stderr);
        QMessageBox::critical(nullptr, QStringLiteral("Command Line Error"), text);
        return startup::ExitCommandLineError;
    }

    for (Qt::UIEffect effect : {Qt::UI_General, Qt::UI_AnimateMenu, Qt::UI_FadeMenu, Qt::UI_AnimateCombo,
                                Qt::UI_AnimateTooltip, Qt::UI_FadeTooltip})
        QApplication::setEffectEnabled(effect, false);

    setupDefaultSystemMacros(QTx::rootDirectory());

    // The builder is made before the settings because their settingChanged signal is connected to
    // it below. That connection in turn precedes createEntries, so a change signalled while the
    // entries or the default fonts are set reaches the builder too.
    publish("GUI definition", guiBuilder, new GUIBuilder());
    if (!guiBuilder->load(QTx::rootDirectory() + QStringLiteral("/bin/ombrel.xml"), true)) {
        std::fprintf(stderr, "dravoombrel: %s\n", qPrintable(guiBuilder->errorText()));
        OmbrelMessageBox::popup(OmbrelMessageBox::Critical, nullptr, QString::fromLatin1(Get_OMBREL_BRANDING()),
                                QStringLiteral("DravoOmbrel configuration error"),
                                QStringLiteral("'ombrel.xml' user interface configuration file can't be found or isn't "
                                               "valid XML."),
                                OmbrelDialog::Ok);
        return startup::ExitConfigurationError;
    }

    auto *settings = new ARMDravoOmbrelEnvironmentSettings();
    publish("environment settings", dravoOmbrelEnvironmentSettings, settings);
    publish("environment settings", environment, settings);
    connect(settings, &EnvironmentSettings::settingChanged, guiBuilder, &GUIBuilder::environmentSettingChanged);
    settings->createEntries();

    // Qt gives -1 as the point size of a font that was set in pixels; 10 is used then. With a 9
    // point application font the defaults are made at 9. A font the user has already chosen is not
    // empty and is left alone.
    const int points = QApplication::font().pointSize() > 0 ? QApplication::font().pointSize() : 10;
    if (settings->applicationMainFont->toString().isEmpty())
        settings->applicationMainFont->setPropertyValue(applicationFont(points).toString());
    if (settings->applicationMonospaceFont->toString().isEmpty())
        settings->applicationMonospaceFont->setPropertyValue(monospaceFont(points).toString());
    if (settings->textEditorFont->toString().isEmpty())
        settings->textEditorFont->setPropertyValue(monospaceFont(points).toString());

    // Errors of the second pass were reported in the first.
    m_parser->parse(argc - 1, argv + 1, 1);

    // The source-control front end, empty: its providers' settings are declared now (before the
    // command line's settings are applied), a provider is bound once the windows exist.
    publish("source control", sourceCodeControlSystem, new SourceCodeControlSystem());
    sourceCodeControlSystem->createEnvironmentEntries();
    return -1;
}

// Decides whether this process should go on at all: -1 means yes, as in configure. The launcher is
// asked first, and only for a file that exists, with both the command line and the settings
// allowing it. The check for a running instance comes after it, so a file that belongs to another
// installation is started there and not passed to a running instance of this one.
int IdeStartup::handOff(OmbrelApplication *application)
{
    const QString file = m_parser->fileArgument();
    if (m_parser->launcherEnabled() && environment->launcherEnabled->toBool() && !file.isEmpty() &&
        QFileInfo::exists(file)) {
        const int code = launcherProductCode(file);
        OmbrelInstallations installations(code, environment->launcherUseLatestInstallationsOnly->toBool());
        LauncherDecision decision = decideLauncher(file, installations);
        if (decision.action == LauncherDecision::Choose) {
            OmbrelChooserDialog chooser(installations, code);
            // Closing the chooser without accepting ends the process with the normal exit code.
            // Accepting it without a selection leaves a default decision, which goes through the
            // same HandOver test as any other.
            if (chooser.exec() != QDialog::Accepted)
                return startup::ExitOk;
            decision = chooser.selection() ? launchSelection(file, *chooser.selection()) : LauncherDecision();
        }
        if (decision.action == LauncherDecision::HandOver) {
            decision.installation.start(decision.arguments);
            return startup::ExitOk;
        }
    }

    // A null application skips the check for another instance. Otherwise the result of handOver is
    // returned as it is, and run goes on only if it is negative.
    if (application && !environment->permitMultipleOmbrelInstances->toBool())
        return application->handOver(file);
    return -1;
}

// The order is a chain of needs: the build log exists before createMainWindow gives it a parser,
// the window before its tool windows, and those before the menus that list them. Solutions are
// opened before the layout is restored because the choice of perspective depends on whether one is
// open. m_built is set last, so openSolution can tell a start-up call from a later one.
void IdeStartup::build()
{
    OmbrelIconFactory::installDefaultFactory(new OmbrelIconFactory());
    QApplication::setStyle(selectStyle());

    if (environment->splashScreen->toInt() > 0)
        splash = new Splash(nullptr, *getSplashScreenPixmap(), 1000, QString(), true);

    // The stored text is applied only if Qt can parse it as a font; otherwise the application
    // keeps the font it has.
    QFont font;
    if (font.fromString(environment->applicationMainFont->toString()))
        QApplication::setFont(font);

    // The parts that need only the settings come first: the project system made next reads
    // some of their providers.
    installParts(startup::Needs::Settings);
    createBuildLog();
    createMainWindow();
    installParts(startup::Needs::MainWindow);
    createToolWindows();
    createHuds();
    // "Creating Help System...": the help part.
    installParts(startup::Needs::DockWindows);
    createScriptSystem();
    installParts(startup::Needs::ToolWindows);
    connectPeers();
    loadGuiConfiguration();
    updatePackages();
    openSolutions();
    restoreLayout();
    startUp();
    m_built = true;
}

void IdeStartup::createBuildLog()
{
    status(QStringLiteral("Creating Build Log..."));
    publish("build log", buildLog, new BuildLog(nullptr, "#Build_Log"));
    buildLog->echoToErrorsWindow(true);
}

void IdeStartup::createMainWindow()
{
    status(QStringLiteral("Creating Ombrel Window..."));
    buildWorld = new BuildServicesScope();
    buildWorld->makeProjects<ARMProjectSystem>();
    ARMBuildSystem &rules = buildWorld->makeRules<ARMBuildSystem>(QStringList());
    // projectSystem is published with the value it holds once makeProjects has run, so this line
    // has to stay below that call.
    publish("build world", projectSystem, projectSystem);
    publish("build world", buildSystem, &rules);
    buildLog->setParser(new GCCDiagnosticParser());
    new ARMBuildSettings(*static_cast<ARMDravoOmbrelEnvironmentSettings *>(environment), rules,
                         [this] {
                             // Opens the current solution again from its own path. The path is
                             // copied into a local first, so it does not depend on the project
                             // system while the open replaces the solution.
                             const QString path = projectSystem->solutionFilePath().osPathQString();
                             openSolution(path);
                         },
                         this);
    // The history stores are made before the window, which records its first visits in them;
    // they are the history library's, which the window and the roster's windows read.
    m_roster.stores = ide::history::createStores(&m_app);
    for (const auto &[name, store] : m_roster.stores) {
        // The key points into the name held by m_roster.stores, and both functions below keep that
        // pointer. The entries must therefore not be removed or renamed while the publications can
        // still be used. The store is held through a QPointer, which turns null when the store is
        // deleted, so a later fill sets null and not a dangling pointer.
        const char *const key = name.c_str();
        const QPointer<HistoryManager> made(store);
        publish(
            "history stores", [key, made] { ide::history::setStore(key, made); },
            [key, made] {
                if (ide::history::store(key) == made)
                    ide::history::setStore(key, nullptr);
            });
    }
    DravoOmbrelWindow::targetFactorySource = &TargetInterfaceFactory::instance;
    m_window = new ARMDravoOmbrelWindow();
    publish("main window", ombrelWindow, m_window);
    publish("main window", ::ribbon, ::ribbon);
    m_app.installEventFilter(m_window);
    OmbrelIconFactory::setMainWidget(m_window);
    m_window->setWindowIcon(*getDravoWorksIcon48x48Pixmap());
}

void IdeStartup::createToolWindows()
{
    // The hook works the path out on every call, so a change to the project templates setting or
    // to a macro in it counts from the next call on.
    ProjectTemplates::setProjectTemplatesFileHook([] {
        return macroSystem->replaceMacros(MacroSystem::MacroMap(), environment->projectTemplates->toString(), false, true);
    });

    // The session manager is made before the explorer and the roster's windows because they are
    // registered with it or handed it. The destructor deletes it.
    m_sessions = new SessionManager();
    // The explorer's commands are the window's own default, which it owns.
    m_window->createProjectWindow();
    publish("Project Explorer window", projectWindow, projectWindow);
    m_sessions->registerObject(projectWindow, QStringLiteral("Project"));

    // The roster has to be filled in before createDockWindows, which gets everything through it.
    // The status function turns a caption such as "Find" into "Creating Find..." on the splash.
    m_roster.mainWindow = m_window;
    m_roster.sessions = m_sessions;
    m_roster.installationDir = QTx::rootDirectory();
    m_roster.status = [this](const QString &caption) { status(QStringLiteral("Creating %1...").arg(caption)); };
    startup::createDockWindows(m_roster);
}

void IdeStartup::createHuds()
{
    status(QStringLiteral("Creating HUDs..."));
    // One HUD for each stored identifier. The main window is passed as the first argument, and no
    // pointer to the HUD is kept here.
    for (const QString &id : environment->hudList->toStringList(false))
        new HUD(m_window, QUuid(id));
}

// Puts the script system and the targets window into the main window's slots, loads the targets,
// and turns source control on if the setting says so. The rows of the ScriptSystem phase run last,
// so they find both slots filled.
void IdeStartup::createScriptSystem()
{
    status(QStringLiteral("Creating Script System..."));
    // The script system is the main window's, which runs the scripts and stops them.
    ARMDravoOmbrelWindow *const window = m_window;
    const QPointer<ScriptSystem> scripts(new OmbrelScriptSystem());
    publish(
        "script system", [window, scripts] { window->setScriptSystem(scripts); },
        [window, scripts] {
            if (window->scriptSystem() == scripts)
                window->setScriptSystem(nullptr);
        });

    // The targets window is the main window's, which it is parented to.
    auto *targets = new TargetWindow(QStringLiteral("&Targets"), *getViewBoardSimulatorPixmap(), "TargetsWindow",
                                     m_window, "$ide_targets_window");
    const QPointer<TargetWindow> made(targets);
    publish(
        "targets window", [window, made] { window->setTargetsWindow(made); },
        [window, made] {
            if (window->targetsWindow() == made)
                window->setTargetsWindow(nullptr);
        });
    m_sessions->registerObject(targets, QStringLiteral("TargetWindow"));
    // A failure to load the targets, thrown as HException, does not stop the start-up: its message
    // is shown in the window and the build goes on. An exception with an empty message is passed
    // over silently. Enabling source control below follows the same rule.
    try {
        targets->load();
    } catch (const HException &e) {
        if (!e.message().isEmpty())
            m_window->showError(e.message());
    }

    // The comparison is with the exact text "Yes". A missing setting reads as empty text and so
    // counts as off.
    if (settingText(QStringLiteral("Environment/Source Code Control/Enabled")) == QLatin1String("Yes")) {
        try {
            sourceCodeControlSystem->enable();
        } catch (const HException &e) {
            if (!e.message().isEmpty())
                m_window->showError(e.message());
        }
    }
    runRows(startup::Phase::ScriptSystem);
}

void IdeStartup::connectPeers()
{
    runRows(startup::Phase::Peers);
}

// The window menus are added once the GUI configuration is loaded, because addWindowMenus looks
// for the View and Debug menus in the menu bar. The GuiConfiguration rows run before
// makeConnections and the Connections rows after it, so a row's phase decides which side of that
// call it is on.
void IdeStartup::loadGuiConfiguration()
{
    status(QStringLiteral("Loading GUI Configuration..."));
    m_window->loadGUIConfiguration();
    addWindowMenus();
    runRows(startup::Phase::GuiConfiguration);
    status(QStringLiteral("Making Connections..."));
    m_window->makeConnections();
    runRows(startup::Phase::Connections);

}

void IdeStartup::updatePackages()
{
    status(QStringLiteral("Updating Packages..."));
    // Without a package system the directory is skipped, but the Packages rows and the two window
    // calls below still run.
    if (packageSystem)
        packageSystem->setPackageDirectory(settingText(QStringLiteral("Environment/Package/Destination Directory")));
    runRows(startup::Phase::Packages);
    m_window->refreshReleaseUpdateAvailableIcon();
    m_window->updateFeeds();
}

// A solution on the command line goes first. If there is none, or opening it left no solution
// open, the last visited one is tried, provided the startupAction setting is on. Its file is
// checked beforehand, so a solution that has since been deleted or moved is passed over without an
// attempt to open it.
void IdeStartup::openSolutions()
{
    const QString file = m_parser ? m_parser->fileArgument() : QString();
    if (m_argc > 1 && !file.isEmpty() && startup::fileKind(file) == startup::FileKind::Solution) {
        status(QStringLiteral("Opening Solution..."));
        m_openedSolution = openSolution(file);
    }
    // The display stays off from here until restoreLayout turns it on again, after the dock window
    // list has been set.
    m_window->setDisplayEnabled(false);
    if (!m_openedSolution && environment->startupAction->toBool())
        if (HistoryManager *projects = m_roster.store("projectHistory")) {
            const QList<Bookmark> last = projects->history(Bookmark::LastVisited, 1);
            if (!last.isEmpty() && QFileInfo(last.first().path().osPathQString()).isFile()) {
                status(QStringLiteral("Opening Last Solution..."));
                openSolution(last.first().path().osPathQString());
            }
        }
}

void IdeStartup::restoreLayout()
{
    status(QStringLiteral("Restoring Layout..."));
    // The list is a snapshot of the dock windows under the main window at this moment, so it has
    // to be taken after the stages that create them and before the perspective is set. A dock
    // window made later is not in it.
    mainwindow::setDockWindowList(m_window->findChildren<OmbrelDockWindow *>());
    m_window->setDisplayEnabled(true);
    m_window->setPerspective(projectSystem->haveSolution() ? QStringLiteral("Standard") : QStringLiteral("Welcome"));
    m_window->refreshState();
    m_window->restoreWindow();
}

void IdeStartup::startUp()
{
    status(QStringLiteral("Starting Up..."));
    // The pointer is cleared along with the delete because status tests it; a later status call
    // then does nothing instead of using a deleted splash.
    delete splash;
    splash = nullptr;

    runRows(startup::Phase::Shown);
    m_window->show();
    // Handles waiting events for up to about 100 milliseconds, so the window can be drawn before
    // the remaining steps run.
    QApplication::processEvents(QEventLoop::AllEvents, 100);
    if (CodeEdit *edit = m_window->currentCodeEditor(1))
        edit->setFocus();
    m_window->setDisplayEnabled(true);
    // A command that no part of the IDE serves shows disabled.
    if (::actions)
        ::actions->disableUnhandled();
    startup::installWindowDump(m_window);
    startup::writeWiringReportIfAsked();
    // The damage the settings files were read with is told as a later one is.
    if (auto *settings = qobject_cast<EnvironmentSettings *>(environment))
        emit settings->settingsDamaged();
    // The user's start-up script runs once the window is up, as an operation that Escape and the
    // status bar's Stop end: a script that loops for good would otherwise hold every start.
    if (FSConsole *forth = m_window->findChild<FSConsole *>()) {
        const QString script = ombrelUserDataDir() + QStringLiteral("/startup.fs");
        if (QFileInfo::exists(script)) {
            QPointer<ARMDravoOmbrelWindow> window = m_window;
            QPointer<FSConsole> console = forth;
            // The zero timer leaves the script to the event loop, after build has returned. The
            // window is the timer's context, so the call is dropped if the window is destroyed
            // first, and the QPointers reach runStartupScript as null if their object has gone.
            QTimer::singleShot(0, m_window, [window, console, script] { runStartupScript(window, console, script); });
        }
    }
    // A plain file on the command line opens in its editor once the window is up.
    const QString file = fileArgument();
    // Solutions were dealt with in openSolutions, so only a file of the Other kind is opened here.
    // The test on the argument count means that a start without arguments opens nothing.
    if (m_argc > 1 && !file.isEmpty() && startup::fileKind(file) == startup::FileKind::Other)
        m_window->openCommandLineFile(file);
}

// Blocks input except for the cancel button while the script runs, and puts the earlier state back
// afterwards. The console asks the stop check whether the user has cancelled. A false result from
// load is reported as a stop, both in the console and in the status message, while a true one
// clears the message.
void IdeStartup::runStartupScript(OmbrelWindow *window, FSConsole *console, const QString &script)
{
    if (!window || !console)
        return;
    window->showOperationCancelButton();
    window->showMessage(QStringLiteral("Running %1 (Escape stops it)").arg(QDir::toNativeSeparators(script)));
    mainwindow::InputBlocking *const blocking = mainwindow::inputBlocking();
    const bool blocked = blocking ? blocking->setInputBlocked(true, window->operationCancelButton()) : false;
    // The window can go away while the script runs, so from here on it is reached through this
    // guard. The stop check then answers false, and the code after the load returns before
    // touching the window.
    const QPointer<OmbrelWindow> guard = window;
    console->setStopCheck([guard] { return guard && guard->operationCancelled(); });
    const bool ended = console->load(script);
    console->setStopCheck({});
    // The blocking object is compared with the current one because it may have been replaced or
    // removed during the script; the old state is restored only on the object it was read from.
    if (blocking && blocking == mainwindow::inputBlocking())
        blocking->setInputBlocked(blocked, nullptr);
    if (!guard)
        return;
    guard->hideOperationCancelButton();
    if (ended) {
        guard->showMessage(QString());
        return;
    }
    const QString text = QStringLiteral("%1 was stopped before its end (Escape or Stop)").arg(QDir::toNativeSeparators(script));
    console->message(text);
    guard->showMessage(text);
}

void IdeStartup::reportDamagedSettings(ServiceScope &scope)
{
    // What of a damaged (or too large) settings file was read, and where its original was kept:
    // told through this connection once the window is up (startUp) and for a file that turns
    // bad while the IDE runs, found by a later sync (Save All, the timed save).
    QPointer<ARMDravoOmbrelWindow> window = m_window;
    const auto tell = [window] {
        QStringList damage;
        if (auto *settings = qobject_cast<EnvironmentSettings *>(environment))
            for (int scope : {0, 1})
                if (Settings *store = settings->getSettings(scope))
                    if (const QString text = store->takeDamage(); !text.isEmpty())
                        damage << text;
        if (damage.isEmpty() || !window)
            return;
        // The box is opened from the event loop and not inside the signal, so the sync that found
        // the damage has returned by then. The window is tested again because it may have been
        // closed or hidden in between.
        QTimer::singleShot(0, window, [window, damage] {
            // (A sync at the exit finds the window gone: the original is kept all the same.)
            if (!window || !window->isVisible())
                return;
            OmbrelMessageBox::popup(OmbrelMessageBox::Warning, window, QStringLiteral("DravoOmbrel"),
                                    QStringLiteral("The settings file could not be read"),
                                    damage.join(QStringLiteral("\n\n")),
                                    OmbrelDialog::Ok | OmbrelDialog::Default | OmbrelDialog::Escape);
        });
    };
    if (auto *settings = qobject_cast<EnvironmentSettings *>(environment))
        seams::connected("EnvironmentSettings::settingsDamaged",
                         QObject::connect(settings, &EnvironmentSettings::settingsDamaged, m_window, tell));
    // The name has to match the one given to seams::connected above, since the connection is found
    // again by that text when the row's scope ends.
    scope.atEnd([] { seams::disconnect("EnvironmentSettings::settingsDamaged"); });
}

// Builds two submenus from the show actions of the explorer, the targets window and the roster's
// windows, and puts each at the top of its menu. The list holds roster keys, not captions, so a
// new debug window has to be added to it under its key or it appears under View.
void IdeStartup::addWindowMenus()
{
    // The debugger's and the target's windows go under Debug, every other one under View.
    static const QStringList debugWindows = {
        QStringLiteral("BreakpointsWindow"), QStringLiteral("LocalsWindow"), QStringLiteral("GlobalsWindow"),
        QStringLiteral("AutosWindow"), QStringLiteral("Watch1Window"), QStringLiteral("Watch2Window"),
        QStringLiteral("Watch3Window"), QStringLiteral("Watch4Window"), QStringLiteral("CallsWindow"),
        QStringLiteral("ThreadsWindow"), QStringLiteral("DebugImmediateWindow"), QStringLiteral("Registers1Window"),
        QStringLiteral("Registers2Window"), QStringLiteral("Registers3Window"), QStringLiteral("Registers4Window"),
        QStringLiteral("Memory1Window"), QStringLiteral("Memory2Window"), QStringLiteral("Memory3Window"),
        QStringLiteral("Memory4Window"), QStringLiteral("MemoryUsageWindow"), QStringLiteral("DisassemblyWindow"),
        QStringLiteral("ExecutionTraceWindow"), QStringLiteral("ExecutionCountsWindow")};
    QMenu *view = nullptr, *debug = nullptr;
    for (QAction *top : m_window->menuBar()->actions()) {
        // The menu bar's items carry their caption padded with a space on each side.
        const QString text = top->text().remove(QLatin1Char('&')).trimmed();
        if (top->menu() && text == QLatin1String("View"))
            view = top->menu();
        if (top->menu() && text == QLatin1String("Debug"))
            debug = top->menu();
    }
    if (!view)
        view = m_window->menuBar()->addMenu(QStringLiteral("&View"));
    if (!debug)
        debug = m_window->menuBar()->addMenu(QStringLiteral("&Debug"));
    auto *tools = new QMenu(QStringLiteral("Tool &Windows"), view);
    auto *debugging = new QMenu(QStringLiteral("Debug W&indows"), debug);
    // A window that is null or has no show action gets no entry. An action without text takes the
    // window's caption, so that the entry is not blank.
    const auto entry = [](QMenu *menu, OmbrelDockWindow *window) {
        if (!window || !window->showAction())
            return;
        QAction *show = window->showAction();
        if (show->text().isEmpty())
            show->setText(window->caption());
        menu->addAction(show);
    };
    entry(tools, projectWindow);
    entry(tools, m_window->targetsWindow());
    // The key is looked up backwards from the window. A window that is not in the map gives an
    // empty key, which is not in the list, so it goes under Tool Windows.
    for (OmbrelDockWindow *window : std::as_const(m_roster.order))
        entry(debugWindows.contains(m_roster.windows.key(window)) ? debugging : tools, window);
    // The first action is read before the insertion so that it can serve as the position. In an
    // empty menu it is null: insertMenu then appends, and no separator is added.
    QAction *first = view->actions().value(0);
    view->insertMenu(first, tools);
    if (first)
        view->insertSeparator(first);
    first = debug->actions().value(0);
    debug->insertMenu(first, debugging);
    if (first)
        debug->insertSeparator(first);
}

// Returns false at once while the project system, the explorer or the window is not there.
// Otherwise the result is whether a solution is open afterwards, asked of the project system and
// not of the open call. During the start-up a failed open also switches to the Welcome
// perspective; once m_built is set, the user's perspective is left as it is.
bool IdeStartup::openSolution(const QString &path)
{
    if (!projectSystem || !projectWindow || !m_window)
        return false;
    // The window opens it with its session: documents, carets, active project and configuration.
    m_window->openSolution(path);
    if (!m_built && !projectSystem->haveSolution())
        m_window->setPerspective(QStringLiteral("Welcome"));
    m_window->updateGUI();
    return projectSystem->haveSolution();
}

// A message that comes before the main window exists is dropped, not kept for later.
void IdeStartup::handleMessage(const QString &text)
{
    if (m_window)
        m_window->handleMessage(text);
}

// An exception that leaves the event loop does not end the IDE: a cancel is swallowed, an
// HException is shown in the window, and the loop is entered again. Only a normal return from the
// event loop gives an exit code. Exceptions of other types pass through to guarded.
int IdeStartup::exec()
{
    for (;;) {
        try {
            return QApplication::exec();
        } catch (const OmbrelCancelException &) {
        } catch (const HException &e) {
            // The last resort, for a failure thrown outside any event's delivery.
            if (m_window)
                m_window->showFailure(e.message());
        }
    }
}

// The macro system, the message handler and the application path are set before the application
// object is made. The IdeStartup object is declared after the application, so it is destroyed
// first and its removals still run with the application in place.
int IdeStartup::run(int argc, char **argv)
{
    macroSystem = new MacroSystem();
    qInstallMessageHandler(releaseMsgHandler);
    QTx::setApplicationPath(QTx::appPath().toLocal8Bit().constData(), 1);
    OmbrelApplication app(argc, argv);
    IdeStartup ide(app);
    int status = ide.configure(argc, argv);
    if (status >= 0)
        return status;
    status = ide.handOff(&app);
    if (status >= 0)
        return status;
    return guarded([&ide] {
        ide.build();
        return ide.exec();
    });
}

// Turns an exception out of the work into a message and a fixed exit code, so that it does not
// reach the caller. HException is caught first for its own message; something that is neither that
// nor a std::exception has no text, and null is passed on.
int IdeStartup::guarded(const std::function<int()> &work)
{
    try {
        return work();
    } catch (const HException &e) {
        showUnrecoverableFailure(e.message().toLocal8Bit().constData());
    } catch (const std::exception &e) {
        showUnrecoverableFailure(e.what());
    } catch (...) {
        showUnrecoverableFailure(nullptr);
    }
    return startup::ExitUnrecoverableFailure;
}
