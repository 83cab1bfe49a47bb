#include "ide/forth/ForthPart.h"

#include "foundation/ServiceScope.h"
#include "foundation/images/ImageGetters.h"
#include "ide/forth/FSConsole.h"
#include "ide/forth/ScriptWindow.h"
#include "script/ScriptConsole.h"
#include "ui/docking/docking/DockWindowRoster.h"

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

// The Forth console is a page of the script console (found among the main window's children).
void scriptPages(OmbrelDockWindow *window, RosterContext &)
{
    if (auto *script = qobject_cast<ScriptWindow *>(window))
        script->addWidget(QStringLiteral("RazazOrodoz"), new FSConsole(script));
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
