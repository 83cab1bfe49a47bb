#include "ide/startup/IdeParts.h"

#include "expr/SimpleExpressionParser.h"
#include "foundation/ServiceScope.h"
#include "ide/debugviews/gui/DebugViewsPart.h"
#include "ide/dialogs/DialogsPart.h"
#include "ide/editor/EditorPart.h"
#include "ide/explorer/gui/ExplorerPart.h"
#include "ide/forth/ForthPart.h"
#include "ide/help/HelpPart.h"
#include "ide/history/HistoryPart.h"
#include "ide/langs/gui/LangsPart.h"
#include "ide/mainwindow/WindowProviders.h"
#include "ide/mainwindow/WindowServices.h"
#include "ide/navigation/gui/NavigationPart.h"
#include "ide/packages/startpage/PackagesPart.h"
#include "ide/targetviews/TargetViewsPart.h"
#include "ide/toolwindows/ToolWindowsPart.h"
#include "ui/docking/docking/DockingPart.h"

#include <algorithm>

namespace startup {

namespace {

// name, install, needs; a stage's rows in the order they install. Each library installs its own
// seams; the main window's services come in several rows, as each needs the window at another
// point of its making. Each install is a call, so that a search for the installer finds the
// start-up.
constexpr IdePart kParts[] = {
    // The checked file's questions (a file that exists, a folder that cannot be made) are the
    // IDE's message boxes.
    {"checked-file messages", [](ServiceScope &s) { mainwindow::installCheckedFileMessages(s); }, Needs::Settings},
    // The options dialog's own editor of the floating-point display format.
    {"floating-point format editor", [](ServiceScope &s) { mainwindow::installFloatingPointEditor(s); }, Needs::Settings},
    // The constant expressions of XML directives (memory maps, GUI definitions).
    {"constant evaluator", [](ServiceScope &s) { SimpleExpressionParser::install(s); }, Needs::Settings},
    // The rows of the tool windows, each installed by the library that owns the window (the
    // roster makes them once the main window exists, in the start-up's creation order), with
    // each library's other seams; in the order of the layers.
    {"docking windows", [](ServiceScope &s) { docking::install(s); }, Needs::Settings},
    {"project explorer", [](ServiceScope &s) { ide::explorer::install(s); }, Needs::Settings},
    {"debug views", [](ServiceScope &s) { ide::debugviews::install(s); }, Needs::Settings},
    {"target views", [](ServiceScope &s) { ide::targetviews::install(s); }, Needs::Settings},
    {"packages", [](ServiceScope &s) { ide::packages::install(s); }, Needs::Settings},
    {"navigation", [](ServiceScope &s) { ide::navigation::install(s); }, Needs::Settings},
    {"history", [](ServiceScope &s) { ide::history::install(s); }, Needs::Settings},
    {"tool windows", [](ServiceScope &s) { ide::toolwindows::install(s); }, Needs::Settings},
    {"script consoles", [](ServiceScope &s) { ide::forth::install(s); }, Needs::Settings},
    {"debug views host", [](ServiceScope &s) { mainwindow::installDebugViewsHost(s); }, Needs::Settings},
    {"main window makers", [](ServiceScope &s) { mainwindow::installWindowMakers(s); }, Needs::Settings},
    {"main window hosts", [](ServiceScope &s) { mainwindow::installWindowHosts(s); }, Needs::MainWindow},
    {"target side hosts", [](ServiceScope &s) { mainwindow::installTargetHosts(s); }, Needs::MainWindow},
    {"target connection host", [](ServiceScope &s) { mainwindow::installTargetConnectionHost(s); }, Needs::MainWindow},
    {"debug session host", [](ServiceScope &s) { mainwindow::installDebugSessionHost(s); }, Needs::MainWindow},
    {"debug start host", [](ServiceScope &s) { mainwindow::installDebugStartHost(s); }, Needs::MainWindow},
    {"target access host", [](ServiceScope &s) { mainwindow::installTargetAccessHost(s); }, Needs::MainWindow},
    {"cycle counter host", [](ServiceScope &s) { mainwindow::installCounterAndInterruptsHost(s); }, Needs::MainWindow},
    {"build summary host", [](ServiceScope &s) { mainwindow::installBuildSummaryHost(s); }, Needs::MainWindow},
    {"debug stop host", [](ServiceScope &s) { mainwindow::installDebugStopHost(s); }, Needs::MainWindow},
    {"run control host", [](ServiceScope &s) { mainwindow::installRunControlHost(s); }, Needs::MainWindow},
    {"STAPL player", [](ServiceScope &s) { mainwindow::installStaplPlayer(s); }, Needs::MainWindow},
    {"main window services", [](ServiceScope &s) { mainwindow::installWindowServices(s); }, Needs::MainWindow},
    {"debugger", [](ServiceScope &s) { mainwindow::installDebugger(s); }, Needs::MainWindow},
    {"language support", [](ServiceScope &s) { ide::langs::install(s); }, Needs::MainWindow},
    {"editor services", [](ServiceScope &s) { mainwindow::installEditorServices(s); }, Needs::MainWindow},
    {"ELF views", [](ServiceScope &s) { mainwindow::installElfViews(s); }, Needs::MainWindow},
    {"editor", [](ServiceScope &s) { ide::editor::install(s); }, Needs::MainWindow},
    // The help system and browser, made after the tool windows and the HUDs, before the
    // script system.
    {"help", [](ServiceScope &s) { ide::help::install(s); }, Needs::DockWindows},
    {"common dialogs", [](ServiceScope &s) { ide::dialogs::install(s); }, Needs::ToolWindows},
    {"find services", [](ServiceScope &s) { mainwindow::installFindServices(s); }, Needs::ToolWindows},
    {"window providers", [](ServiceScope &s) { mainwindow::installWindowProviders(s); }, Needs::ToolWindows},
    {"main window peer hooks", [](ServiceScope &s) { mainwindow::installPeerHooks(s); }, Needs::ToolWindows},
};

} // namespace

std::span<const IdePart> ideParts()
{
    return kParts;
}

namespace {

std::vector<const char *> &installed()
{
    static std::vector<const char *> names;
    return names;
}

} // namespace

void installParts(Needs stage, ServiceScope &scope)
{
    for (const IdePart &part : kParts)
        if (part.needs == stage)
            installPart(part, scope);
}

void installPart(const IdePart &part, ServiceScope &scope)
{
    part.install(scope);
    const char *name = part.name;
    installed().push_back(name);
    // The scope ends last-installed first: the part leaves the list as its seams go.
    scope.atEnd([name] {
        auto &names = installed();
        names.erase(std::remove(names.begin(), names.end(), name), names.end());
    });
}

std::vector<const char *> installedParts()
{
    return installed();
}

} // namespace startup
