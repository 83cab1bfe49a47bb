// The target side's hosts over the main window: what the target layer's call-backs ask of it
// (its worker, its error box, the operation's Cancel, the settings, the debugger). The start-up
// installs them as the part "target side hosts"; the scope removes them.
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/mainwindow/WindowServices.h"

#include "foundation/ServiceScope.h"
#include "ide/mainwindow/core/DravoOmbrelEnvironmentSettings.h"
#include "ide/targetviews/TargetCallbacks.h"
#include "properties/EnvironmentSettings.h"

namespace {

bool settingIsYes(EnvironmentPropertyValue *setting)
{
    return environment && setting && environment->readSetting(setting) == QLatin1String("Yes");
}

// The target layer's call-backs answer in the window that is there (none: the defaults).
struct MainWindowTargetCallbacks : ide::targetviews::TargetCallbacksHost
{
    TargetWorker *targetWorker() const override { return dravoOmbrelWindow ? dravoOmbrelWindow->targetWorker() : nullptr; }
    QWidget *window() const override { return dravoOmbrelWindow; }
    void displayError(const QString &text) override
    {
        if (dravoOmbrelWindow)
            dravoOmbrelWindow->displayError(text);
    }
    bool operationCancelled() const override { return dravoOmbrelWindow && dravoOmbrelWindow->operationCancelled(); }
    bool differentialDownloadEnabled() const override
    {
        return dravoOmbrelEnvironmentSettings &&
               settingIsYes(dravoOmbrelEnvironmentSettings->targetEnableDifferentialDownload);
    }
    SymbolicDebuggerInterface *debugger() const override { return ::debugger; }
} mainWindowTargetCallbacks;

} // namespace

namespace mainwindow {

void installTargetHosts(ServiceScope &scope)
{
    ide::targetviews::setTargetCallbacksHost(&mainWindowTargetCallbacks);
    scope.atEnd([] {
        if (ide::targetviews::targetCallbacksHost() == &mainWindowTargetCallbacks)
            ide::targetviews::setTargetCallbacksHost(nullptr);
    });
}

} // namespace mainwindow
