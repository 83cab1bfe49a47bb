#include "ide/forth/ScriptConsoleServices.h"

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
