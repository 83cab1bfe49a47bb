// The ARM level of the IDE's environment settings: the build command-line generation, the
// installation the build uses for $(OmbrelDir), the default debug I/O implementation, GCC's
// section renaming, UAL disassembly and the default GCC target. All per product.
#pragma once

#include "ide/mainwindow/core/DravoOmbrelEnvironmentSettings.h"

class ARMDravoOmbrelEnvironmentSettings : public DravoOmbrelEnvironmentSettings
{
    Q_OBJECT

public:
    ARMDravoOmbrelEnvironmentSettings() = default;

    // The levels below, then the six ARM settings in this order.
    void createEntries() override;

    PropertyClass *commandLineGenerationVersionClass = nullptr;
    EnvironmentPropertyValue *commandLineGenerationVersion = nullptr; // "ARM/Build/Command Line Generation Version"
    PropertyClass *ombrelDirDirectoryClass = nullptr;
    EnvironmentPropertyValue *ombrelDirDirectory = nullptr; // "ARM/Build/OmbrelDir Directory"
    PropertyClass *defaultDebugIOImplementationClass = nullptr;
    EnvironmentPropertyValue *defaultDebugIOImplementation = nullptr; // "ARM/Debug/Default debugIO Implementation"
    PropertyClass *gccCanRenameSectionsClass = nullptr;
    EnvironmentPropertyValue *gccCanRenameSections = nullptr; // "ARM/Build/GCC Can Rename Sections"
    PropertyClass *ualDisassembleClass = nullptr;
    EnvironmentPropertyValue *ualDisassemble = nullptr; // "ARM/Debug/UAL Disassemble"
    PropertyClass *gccTargetDefaultClass = nullptr;
    EnvironmentPropertyValue *gccTargetDefault = nullptr; // "ARM/Build/GCC Target Default"
};
