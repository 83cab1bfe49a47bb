#include "ui/docking/output/OutputLog.h"

#include "foundation/gui/TextUtilsGui.h"

OutputLog::OutputLog(QWidget *parent, const char *name)
    : TextLogWidget(parent, name)
{
    setFont(monospaceFont(10));
}
