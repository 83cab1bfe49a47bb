// The ARM settings' defaults and pages, and the target kinds made by class name.
#include "ide/startup/core/ARMDravoOmbrelEnvironmentSettings.h"
#include "ide/startup/core/ARMTargetInterfaceFactory.h"

#include "foundation/UserData.h"
#include "properties/PropertyClass.h"
#include "target/TargetInterface.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks two tables that users and stored data depend on: the ARM settings with their defaults and
// pages, and the target interfaces that a factory makes by class name. The settings are created
// over an empty user directory, so the values read are the defaults. Keys, class names and short
// names are compared literally, so renaming one breaks these tests.
TEST(ARMSettings, DefaultsAndPages)
{
    QTemporaryDir dir;
    setRootUserDataDir(dir.path());
    {
        ARMDravoOmbrelEnvironmentSettings settings;
        environment = &settings;
        settings.setSaveSettings(false);
        settings.createEntries();
        struct Case { const char *key; const char *value; const char *page; const char *group; };
        // Each row gives the key, the default as text, and the page and group under which the
        // setting is shown.
        const Case cases[] = {
            {"ARM/Build/Command Line Generation Version", "2.1", "Building", "Compatibility Options"},
            {"ARM/Build/OmbrelDir Directory", "$(OmbrelDir)", "Building", "Compatibility Options"},
            {"ARM/Debug/Default debugIO Implementation", "None", "Debugging", "Debugging Options"},
            {"ARM/Build/GCC Can Rename Sections", "Yes", "Building", "Compatibility Options"},
            {"ARM/Debug/UAL Disassemble", "Yes", "Debugging", "Debugging Options"},
            {"ARM/Build/GCC Target Default", "arm-unknown-elf", "Building", "Compatibility Options"},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.key);
            PropertyValue *v = EnvironmentSettings::findProperty(QString::fromLatin1(c.key));
            // The lines below dereference the result, so an unknown key has to stop the test here.
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->toString(), QString::fromLatin1(c.value));
            EXPECT_EQ(v->propertyClass()->page(), QString::fromLatin1(c.page));
            EXPECT_EQ(v->propertyClass()->group(), QString::fromLatin1(c.group));
        }
        // These two defaults were read as the text "Yes" above; here the same values have to
        // convert to true.
        EXPECT_TRUE(settings.gccCanRenameSections->toBool());
        EXPECT_TRUE(settings.ualDisassemble->toBool());
        // The order of the choices is checked as well as their texts; the default, 2.1, is the
        // last of them.
        EXPECT_EQ(settings.commandLineGenerationVersionClass->enumerates(),
                  (QStringList{QStringLiteral("1.5"), QStringLiteral("1.6"), QStringLiteral("1.7"), QStringLiteral("2.0"),
                               QStringLiteral("2.1")}));
        // The IDE's own level is below: its settings exist too.
        EXPECT_NE(settings.targetAutoConnect, nullptr);
        // Cleared while the settings still exist, so the global does not outlive the object it
        // points at.
        environment = nullptr;
    }
    setRootUserDataDir(QString());
}

TEST(ARMTargets, NineKindsInMenuOrderMadeByExactClassName)
{
    IdeARMTargetInterfaceFactory factory;
    // Each row holds the class name, the short name and the description, in the order in which the
    // factory must list them.
    const char *expected[][3] = {
        {"ARMSimulatorTargetInterface", "sim", "ARM Simulator"},
        {"SerialLoaderTargetInterface", "serial", "Serial Loader"},
        {"ARMUSBDravoConnectTargetInterface", "usb", "USB DravoConnect for ARM"},
        {"OlimexARMUSBOCDTargetInterface", "olimex_arm_usb_ocd", "Olimex ARM-USB-OCD"},
        {"OlimexARMUSBTinyTargetInterface", "olimex_arm_usb_tiny", "Olimex ARM-USB-TINY"},
        {"AmontecJTAGkeyTargetInterface", "amontec_jtagkey", "Amontec JTAGkey"},
        {"XverveSignalyzerHTargetInterface", "signalyzer_h", "Xverve Signalyzer H"},
        {"GenericFT2232TargetInterface", "generic_ft2232", "Generic FT2232 Device"},
        {"ARMGenericTargetInterface", "generic", "Generic"},
    };
    // The loop runs over the factory's entries and uses the same index for the expected rows, so a
    // tenth entry would read past the array if the test went on.
    ASSERT_EQ(factory.infos.size(), std::size(expected));
    for (size_t i = 0; i < factory.infos.size(); ++i) {
        EXPECT_STREQ(factory.infos[i].classname, expected[i][0]);
        EXPECT_STREQ(factory.infos[i].shortname, expected[i][1]);
        EXPECT_STREQ(factory.infos[i].description, expected[i][2]);
        // The way back from short name to class name works only while each short name is unique.
        EXPECT_STREQ(factory.classnameFromShortname(expected[i][1]), expected[i][0]);
    }
    // The flag is clear for the serial loader and set for the simulator; the other kinds' flags
    // are not checked here.
    EXPECT_FALSE(factory.infos[1].flag);
    EXPECT_TRUE(factory.infos[0].flag);

    // The caller owns what create returns, so it goes straight into a unique_ptr.
    std::unique_ptr<TargetInterface> sim(factory.create("ARMSimulatorTargetInterface"));
    ASSERT_NE(sim, nullptr);
    std::unique_ptr<TargetInterface> serial(factory.create("SerialLoaderTargetInterface"));
    EXPECT_NE(serial, nullptr);
    // Only the full class name in its exact case is accepted: a short name, a lower-case spelling,
    // an empty name and an unknown one all give null.
    for (const char *name : {"sim", "armsimulatortargetinterface", "", "NoSuchTargetInterface"})
        EXPECT_EQ(std::unique_ptr<TargetInterface>(factory.create(name)), nullptr) << name;
    // A null name is a permitted argument and gives null too.
    EXPECT_EQ(factory.create(nullptr), nullptr);
}

} // namespace
