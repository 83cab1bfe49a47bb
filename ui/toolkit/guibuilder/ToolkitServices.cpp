#include "ui/toolkit/guibuilder/ToolkitServices.h"

ToolkitWindowServices *toolkitWindowServices = nullptr;
ToolkitProjectServices *toolkitProjectServices = nullptr;
AddressFieldServices *addressFieldServices = nullptr;

namespace toolkit {

QObject *mainWindow()
{
    return toolkitWindowServices ? toolkitWindowServices->window() : nullptr;
}

QString activePerspective()
{
    return toolkitWindowServices ? toolkitWindowServices->activePerspective() : QStringLiteral("Standard");
}

QString buildConfiguration()
{
    return toolkitWindowServices ? toolkitWindowServices->buildConfiguration() : QString();
}

QStringList configurations(ProjectElement *element, int flags)
{
    if (toolkitProjectServices)
        return toolkitProjectServices->configurations(element, flags);
    return (flags & 1) ? QStringList{QStringLiteral("Common")} : QStringList();
}

} // namespace toolkit
