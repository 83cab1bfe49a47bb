/*
 * Adds target-connection, download and link-default settings to the generic environment settings
 * and keeps the global pointer through which they are reached. The work happens in createEntries:
 * after the base class has made its entries, two local helpers build a property class for a key,
 * wrap it in a per-product value and store both in member pointers. Those pointers are null until
 * then, so createEntries must run before they are used.
 */
#include "ide/mainwindow/core/DravoOmbrelEnvironmentSettings.h"
#include "foundation/Seams.h"

#include "properties/PropertyClass.h"

// Not set by the constructor, so the code that makes the settings object has to assign it. The
// seam's lambda reads it when called, so the answer follows the pointer's current state.
DravoOmbrelEnvironmentSettings *dravoOmbrelEnvironmentSettings = nullptr;

// The same settings, with the debugger's and the targets' own (the IDE's step "environment
// settings").
DRAVO_SEAM("dravoOmbrelEnvironmentSettings", "environment settings",
           "the targets' settings are off: no auto-disconnect, load verification, differential download, "
           "processor check or target identification",
           [] { return dravoOmbrelEnvironmentSettings != nullptr; });


DravoOmbrelEnvironmentSettings::DravoOmbrelEnvironmentSettings() = default;

DravoOmbrelEnvironmentSettings::~DravoOmbrelEnvironmentSettings()
{
    // Cleared only when it still names this object: destroying another instance must not cut off
    // the one in use, and destroying the current one must not leave a dangling pointer.
    if (dravoOmbrelEnvironmentSettings == this)
        dravoOmbrelEnvironmentSettings = nullptr;
}

void DravoOmbrelEnvironmentSettings::createEntries()
{
    EnvironmentSettings::createEntries();

    const QString internal = QStringLiteral("(Internal)");
    // The pointers are passed by reference, so one call fills a pair of members. The definition
    // has to exist before addSetting, which makes the value from it. There is no registerProperty
    // call, so this helper lists the entry on no page.
    const auto internalEntry = [&](PropertyClass *&cls, EnvironmentPropertyValue *&value, const char *key,
                                   PropertyClass::Type type) {
        cls = new PropertyClass(QString::fromLatin1(key), type, internal, internal, internal, internal, QString());
        value = addSetting(cls, EnvironmentPropertyValue::ProductScope);
    };
    // Passing a bool default instead of a type selects the other PropertyClass constructor. The
    // page text serves both the definition and the listing, so the two cannot differ.
    const auto booleanEntry = [&](PropertyClass *&cls, EnvironmentPropertyValue *&value, const char *key,
                                  const char *page, const char *group, const char *shortDescription,
                                  const char *longDescription, bool defaultValue) {
        cls = new PropertyClass(QString::fromLatin1(key), QString::fromLatin1(page), QString::fromLatin1(group),
                                QString::fromLatin1(shortDescription), QString::fromLatin1(longDescription),
                                defaultValue);
        value = addSetting(cls, EnvironmentPropertyValue::ProductScope);
        // Listing is once per class: the value made above may already stand on its page.
        registerProperty(QString::fromLatin1(page), value);
    };

    internalEntry(targetTargetsClass, targetTargets, "Target/Targets", PropertyClass::String);
    internalEntry(targetInitialisedTargetsClass, targetInitialisedTargets, "Target/Initialised Targets",
                  PropertyClass::StringList);
    booleanEntry(targetAutoConnectClass, targetAutoConnect, "Target/Auto Connect", "Debugging", "Target Options",
                 "Automatically Connect When Starting Debug",
                 "Enable automatic connection to last connected target when debug start pressed.", true);
    // The one boolean here that defaults to false: stopping debug keeps the target connected
    // unless the user turns this on.
    booleanEntry(targetAutoDisconnectClass, targetAutoDisconnect, "Target/Auto Disconnect", "Debugging",
                 "Target Options", "Automatically Disconnect When Stopping Debug",
                 "Enable automatic disconnection on debug stop.", false);
    booleanEntry(targetIdentifyClass, targetIdentify, "Target/Identify", "Debugging", "Target Options",
                 "Identify Target On Connect",
                 "Note that turning this off may make a malfunctioning target connection appear as if it is working.",
                 true);
    booleanEntry(targetEnableLoadVerificationClass, targetEnableLoadVerification, "Target/Enable Load Verification",
                 "Debugging", "Target Options", "Verify Program After Download",
                 "Verify that a program has been successfully downloaded after download.", true);
    booleanEntry(targetEnableProcessorCheckClass, targetEnableProcessorCheck, "Target/Enable Processor Check",
                 "Debugging", "Target Options", "Check Project And Target Processor Compatibility",
                 "Verify that the project-defined processor is compatible with the connected target processor.", true);
    booleanEntry(targetEnableDifferentialDownloadClass, targetEnableDifferentialDownload,
                 "Target/Enable Differential Download", "Debugging", "Target Options", "Enable Differential Download",
                 "Verify the contents of memory prior to download and only download the code and data that is "
                 "different.",
                 true);
    booleanEntry(buildLinkPrintfDefaultClass, buildLinkPrintfDefault, "Build/Link Printf Default", "Building",
                 "Building Options", "Link In printf Default",
                 "Specifies the default for printf to be linked into an executable.", true);
    booleanEntry(buildLinkScanfDefaultClass, buildLinkScanfDefault, "Build/Link Scanf Default", "Building",
                 "Building Options", "Link In scanf Default",
                 "Specifies the default for scanf to be linked into an executable.", true);
    booleanEntry(buildLinkDebugIODefaultClass, buildLinkDebugIODefault, "Build/Link DebugIO Default", "Building",
                 "Building Options", "Link In debugIO Default",
                 "Specifies the default for debugio to be linked into an executable.", true);
}
