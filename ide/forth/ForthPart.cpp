#include "ide/forth/ForthPart.h"

#include "foundation/Seams.h"
#include "foundation/ServiceScope.h"
#include "foundation/images/ImageGetters.h"
#include "ide/forth/FSConsole.h"
#include "ide/forth/ScriptWindow.h"
#include "script/ScriptConsole.h"
#include "ui/docking/docking/DockWindowRoster.h"

FSConsole *razazOrodozConsole = nullptr;

// What the part's row makes, for the start-up's wiring report.
DRAVO_SEAM("razazOrodozConsole", "script consoles", "the Forth console is missing",
           [] { return razazOrodozConsole != nullptr; });

namespace ide::forth {

namespace {

// WScript.Echo of the scripts the IDE runs prints in the script console (once it is made).
struct ScriptEcho : ScriptConsole
{
    void appendLine(const QString &line) override
    {
        if (javaScriptConsole)
            javaScriptConsole->appendLine(line);
    }
} scriptEcho;

// The Forth console is a page of the script console.
void scriptPages(OmbrelDockWindow *window, RosterContext &)
{
    if (auto *script = qobject_cast<ScriptWindow *>(window)) {
        razazOrodozConsole = new FSConsole(script);
        script->addWidget(QStringLiteral("RazazOrodoz"), razazOrodozConsole);
    }
}

constexpr RosterRow kRows[] = {
    {"ScriptWindow", "&Script Console", getViewJavaScriptConsolePixmap, "ScriptWindow", "$ide_script_console_window",
     nullptr, roster::standard<ScriptWindow>, scriptPages},
};

} // namespace

void install(ServiceScope &scope)
{
    scope.set(scriptConsole, &scriptEcho);
    roster::install(scope, kRows);
}

} // namespace ide::forth
