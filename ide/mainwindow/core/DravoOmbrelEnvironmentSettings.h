// The IDE's own layer of the environment settings: how target connections are made, checked
// and ended and how programs are downloaded, the IDE-wide defaults of three linker options, and
// the two internal settings in which the targets window keeps the target definitions.
#pragma once

#include "properties/EnvironmentSettings.h"

class PropertyClass;

class DravoOmbrelEnvironmentSettings : public EnvironmentSettings
{
    Q_OBJECT

public:
    // Opens the stores (as the base does); no setting exists until createEntries runs.
    DravoOmbrelEnvironmentSettings();
    ~DravoOmbrelEnvironmentSettings() override;

    // The generic settings first, then the eleven below in this order. Derived settings
    // classes call this first and then declare their own.
    void createEntries() override;

    // Every value is of the per-product store; definitions and values live as long as the
    // settings object.
    PropertyClass *targetTargetsClass = nullptr;
    EnvironmentPropertyValue *targetTargets = nullptr;                       // "Target/Targets"
    PropertyClass *targetInitialisedTargetsClass = nullptr;
    EnvironmentPropertyValue *targetInitialisedTargets = nullptr;            // "Target/Initialised Targets"
    PropertyClass *targetAutoConnectClass = nullptr;
    EnvironmentPropertyValue *targetAutoConnect = nullptr;                   // "Target/Auto Connect"
    PropertyClass *targetAutoDisconnectClass = nullptr;
    EnvironmentPropertyValue *targetAutoDisconnect = nullptr;                // "Target/Auto Disconnect"
    PropertyClass *targetIdentifyClass = nullptr;
    EnvironmentPropertyValue *targetIdentify = nullptr;                      // "Target/Identify"
    PropertyClass *targetEnableLoadVerificationClass = nullptr;
    EnvironmentPropertyValue *targetEnableLoadVerification = nullptr;        // "Target/Enable Load Verification"
    PropertyClass *targetEnableProcessorCheckClass = nullptr;
    EnvironmentPropertyValue *targetEnableProcessorCheck = nullptr;          // "Target/Enable Processor Check"
    PropertyClass *targetEnableDifferentialDownloadClass = nullptr;
    EnvironmentPropertyValue *targetEnableDifferentialDownload = nullptr;    // "Target/Enable Differential Download"
    PropertyClass *buildLinkPrintfDefaultClass = nullptr;
    EnvironmentPropertyValue *buildLinkPrintfDefault = nullptr;              // "Build/Link Printf Default"
    PropertyClass *buildLinkScanfDefaultClass = nullptr;
    EnvironmentPropertyValue *buildLinkScanfDefault = nullptr;               // "Build/Link Scanf Default"
    PropertyClass *buildLinkDebugIODefaultClass = nullptr;
    EnvironmentPropertyValue *buildLinkDebugIODefault = nullptr;             // "Build/Link DebugIO Default"
};

// The IDE's one settings object seen as this class (the same object as `environment`); null in
// programs without it.
extern DravoOmbrelEnvironmentSettings *dravoOmbrelEnvironmentSettings;
