// The STAPL player's host over the main window: the player's pane added to the output window
// (its locate and messages reaching the window) and shown at the first run, and the window's
// current target. The start-up installs it with the player's hooks as the part "STAPL player";
// the scope removes them.
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/mainwindow/WindowServices.h"

#include "buildsystem/gui/BuildLog.h"
#include "foundation/ServiceScope.h"
#include "ide/targetviews/StaplPlayer.h"
#include "ide/targetviews/TargetAccess.h"
#include "ui/docking/output/OutputWindow.h"

namespace {

struct MainWindowStaplPlayer : ide::targetviews::StaplPlayerHost
{
    void addLogPane(BuildLog *log, const QString &caption) override
    {
        if (!ombrelWindow)
            return;
        ombrelWindow->addBuildLog(log, caption, nullptr);
        if (outputWindow()) {
            outputWindow()->showTab(caption);
            ombrelWindow->showWindow(outputWindow(), false);
        }
    }
    TargetInterface *currentTarget() const override
    {
        auto *window = qobject_cast<DravoOmbrelWindow *>(ombrelWindow);
        return window ? window->targetInterface() : nullptr;
    }
    Handed toTargetWorker(std::function<void(TargetWorker &)> work, std::function<void()> done) override
    {
        ide::targetviews::TargetAccess *access = ombrelWindow ? ombrelWindow->targetAccess() : nullptr;
        if (!access)
            return Handed::Here;
        bool here = false;
        if (access->postOperation(std::move(work), std::move(done), here))
            return Handed::Posted;
        return here ? Handed::Here : Handed::Refused;
    }
    void showStatus(const QString &text) override
    {
        if (ombrelWindow)
            ombrelWindow->showError(text);
    }
} mainWindowStaplPlayer;

} // namespace

namespace mainwindow {

void installStaplPlayer(ServiceScope &scope)
{
    ide::targetviews::setStaplPlayerHost(&mainWindowStaplPlayer);
    ide::targetviews::installStaplPlayer(scope);
    scope.atEnd([] {
        if (ide::targetviews::staplPlayerHost() == &mainWindowStaplPlayer)
            ide::targetviews::setStaplPlayerHost(nullptr);
    });
}

} // namespace mainwindow
