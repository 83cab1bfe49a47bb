#include "ide/startup/IdeParts.h"

#include "foundation/CheckedFile.h"
#include "foundation/ConstantEvaluator.h"
#include "foundation/ServiceScope.h"
#include "foundation/gui/CheckedFileMessages.h"
#include "ide/explorer/gui/ExplorerPart.h"
#include "ide/langs/MethodMatcher.h"
#include "ide/mainwindow/WindowProviders.h"
#include "ide/mainwindow/WindowServices.h"
#include "ide/navigation/MethodMatcherScanner.h"
#include "expr/SimpleExpressionParser.h"

namespace startup {

namespace {

// The checked file's questions (a file that cannot be written, a folder that cannot be made)
// are message boxes of the desktop.
void installCheckedFileMessages(ServiceScope &scope)
{
    const auto warning = QTx::QCheckedFile::warning;
    const auto critical = QTx::QCheckedFile::critical;
    QTx::installStandardCheckedFileHooks();
    scope.atEnd([warning, critical] {
        QTx::QCheckedFile::warning = warning;
        QTx::QCheckedFile::critical = critical;
    });
}

// The editor's go-to-method and go-to-include choosers read the declaration parser.
void installMethodMatcher(ServiceScope &scope)
{
    installMethodMatcherScanner();
    scope.atEnd([] { MethodMatcher::setScanner({}); });
}

// The constant expressions of XML directives (memory maps, GUI definitions) are evaluated by the
// expression library.
void installConstantEvaluator(ServiceScope &scope)
{
    SimpleExpressionParser::install();
    scope.atEnd([] {
        if (constantEvaluator == SimpleExpressionParser::instance())
            constantEvaluator = nullptr;
    });
}

// name, install, needs; a stage's rows in the order they install (each install a call, so that
// a search for the installer finds the start-up).
constexpr IdePart kParts[] = {
    {"checked-file messages", [](ServiceScope &s) { installCheckedFileMessages(s); }, Needs::Settings},
    {"constant evaluator", [](ServiceScope &s) { installConstantEvaluator(s); }, Needs::Settings},
    {"project model providers", [](ServiceScope &s) { mainwindow::installProjectModelProviders(s); }, Needs::Settings},
    {"method matcher", [](ServiceScope &s) { installMethodMatcher(s); }, Needs::Settings},
    {"project explorer", [](ServiceScope &s) { ide::explorer::install(s); }, Needs::Settings},
    {"debug views host", [](ServiceScope &s) { mainwindow::installDebugViewsHost(s); }, Needs::Settings},
    {"main window services", [](ServiceScope &s) { mainwindow::installWindowServices(s); }, Needs::MainWindow},
    {"debugger", [](ServiceScope &s) { mainwindow::installDebugger(s); }, Needs::MainWindow},
    {"editor services", [](ServiceScope &s) { mainwindow::installEditorServices(s); }, Needs::MainWindow},
    {"ELF views", [](ServiceScope &s) { mainwindow::installElfViews(s); }, Needs::MainWindow},
    {"find services", [](ServiceScope &s) { mainwindow::installFindServices(s); }, Needs::ToolWindows},
    {"window providers", [](ServiceScope &s) { mainwindow::installWindowProviders(s); }, Needs::ToolWindows},
};

} // namespace

std::span<const IdePart> ideParts()
{
    return kParts;
}

void installParts(Needs stage, ServiceScope &scope)
{
    for (const IdePart &part : kParts)
        if (part.needs == stage)
            part.install(scope);
}

} // namespace startup
