#include "ide/startup/IdeParts.h"

#include "foundation/ServiceScope.h"
#include "ide/mainwindow/WindowServices.h"

namespace startup {

namespace {

// name, install, needs; a stage's rows in the order they install.
constexpr IdePart kParts[] = {
    {"debug views host", mainwindow::installDebugViewsHost, Needs::Settings},
    {"main window services", mainwindow::installWindowServices, Needs::MainWindow},
    {"debugger", mainwindow::installDebugger, Needs::MainWindow},
    {"find services", mainwindow::installFindServices, Needs::ToolWindows},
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
