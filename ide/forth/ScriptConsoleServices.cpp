#include "ide/forth/ScriptConsoleServices.h"

#include "foundation/Seams.h"
#include "script/gui/ScriptSystemHost.h"

#include <QWidget>

namespace {
ScriptConsoleServices defaultServices;
ScriptConsoleServices *installed = &defaultServices;
}

void ScriptConsoleServices::focusWindow(QWidget *widget)
{
    if (!widget)
        return;
    if (QWidget *window = widget->window(); window && !window->isVisible())
        window->show();
    widget->setFocus(Qt::OtherFocusReason);
}

void ScriptConsoleServices::installScriptObjects(ESContext *context, std::vector<std::unique_ptr<ESClass>> &classes)
{
    installHostScriptObjects(context, classes);
}

ScriptConsoleServices *scriptConsoleServices()
{
    return installed;
}

void setScriptConsoleServices(ScriptConsoleServices *services)
{
    installed = services ? services : &defaultServices;
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("setScriptConsoleServices", "main window services", "the consoles reach no editor",
           [] { return installed != &defaultServices; });
