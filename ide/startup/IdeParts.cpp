#include "ide/startup/IdeParts.h"

#include "foundation/CheckedFile.h"
#include "foundation/ConstantEvaluator.h"
#include "foundation/ServiceScope.h"
#include "foundation/gui/CheckedFileMessages.h"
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

// name, install, needs; a stage's rows in the order they install.
constexpr IdePart kParts[] = {
    {"checked-file messages", installCheckedFileMessages, Needs::Settings},
    {"constant evaluator", installConstantEvaluator, Needs::Settings},
    {"project model providers", mainwindow::installProjectModelProviders, Needs::Settings},
    {"method matcher", installMethodMatcher, Needs::Settings},
    {"debug views host", mainwindow::installDebugViewsHost, Needs::Settings},
    {"main window services", mainwindow::installWindowServices, Needs::MainWindow},
    {"debugger", mainwindow::installDebugger, Needs::MainWindow},
    {"editor services", mainwindow::installEditorServices, Needs::MainWindow},
    {"ELF views", mainwindow::installElfViews, Needs::MainWindow},
    {"find services", mainwindow::installFindServices, Needs::ToolWindows},
    {"window providers", mainwindow::installWindowProviders, Needs::ToolWindows},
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
