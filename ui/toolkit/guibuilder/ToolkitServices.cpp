#include "ui/toolkit/guibuilder/ToolkitServices.h"

#include "foundation/Seams.h"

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

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("toolkitWindowServices", "main window hosts", "widgets have no main window",
           [] { return toolkitWindowServices != nullptr; });
DRAVO_SEAM("toolkitProjectServices", "main window hosts", "choosers see no solution",
           [] { return toolkitProjectServices != nullptr; });
DRAVO_SEAM("addressFieldServices", "window providers", "the address field runs nothing",
           [] { return addressFieldServices != nullptr; });
