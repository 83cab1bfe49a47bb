// The ARM settings applied to the build: $(OmbrelDir), the generation version's reload of an
// open solution, and the projects' default GCC target.
#include "ide/startup/core/ARMBuildSettings.h"
#include "ide/startup/core/ARMDravoOmbrelEnvironmentSettings.h"

#include "buildsystem/BuildServicesScope.h"
#include "foundation/MacroSystem.h"
#include "foundation/QTxHost.h"
#include "foundation/UserData.h"
#include "project/ARMProjectSystem.h"
#include "properties/PropertyClass.h"
#include "toolchain/ARMBuildSystem.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Changes ARM settings one at a time and checks what ARMBuildSettings passes on to the macro
// system, the build rules and a reload callback. The globals macroSystem and environment point at
// objects local to the test, so they are set before the binding is made and cleared before those
// objects go.
TEST(ARMBuildSettings, OmbrelDirReloadAndGccTarget)
{
    QTemporaryDir dir;
    QTx::setApplicationPath((dir.path() + QStringLiteral("/install/bin/dravoombrel")).toLocal8Bit().constData(), 1);
    MacroSystem macros;
    macroSystem = &macros;
    setRootUserDataDir(dir.filePath(QStringLiteral("user")));
    {
        ARMDravoOmbrelEnvironmentSettings settings;
        environment = &settings;
        settings.setSaveSettings(false);
        settings.createEntries();
        BuildServicesScope world;
        world.makeProjects<ARMProjectSystem>();
        ARMBuildSystem &rules = world.makeRules<ARMBuildSystem>(QStringList());
        int reloads = 0;
        // The callback only counts, so the test sees how often a reload is asked for. It holds
        // reloads by reference, which is why the counter is declared first and outlives the
        // binding.
        ARMBuildSettings binding(settings, rules, [&] { ++reloads; });

        const auto expand = [&] { return macros.replaceMacros({}, QStringLiteral("$(OmbrelDir)"), false, true); };
        EXPECT_EQ(expand(), QTx::rootDirectory());
        settings.ombrelDirDirectory->setPropertyValue(QStringLiteral("/opt/dravo-2.1"));
        EXPECT_EQ(expand(), QStringLiteral("/opt/dravo-2.1"));
        // A value that is the macro's own name has to give the root directory, not refer back to
        // itself.
        settings.ombrelDirDirectory->setPropertyValue(QStringLiteral("$(OmbrelDir)"));
        EXPECT_EQ(expand(), QTx::rootDirectory());
        // No solution open: nothing to reload.
        settings.commandLineGenerationVersion->setPropertyValue(QStringLiteral("1.7"));
        EXPECT_EQ(reloads, 0);

        projectSystem->createSolution(QStringLiteral("s"), dir.filePath(QStringLiteral("solutions")));
        // With a solution open, one change of the version asks for exactly one reload; the earlier
        // change to 1.7 left the count at 0.
        settings.commandLineGenerationVersion->setPropertyValue(QStringLiteral("2.0"));
        EXPECT_EQ(reloads, 1);
        projectSystem->closeSolution();

        EXPECT_EQ(rules.arm_gcc_target->defaultValue(), QStringLiteral("arm-unknown-elf"));
        settings.gccTargetDefault->setPropertyValue(QStringLiteral("arm-unknown-eabi"));
        EXPECT_EQ(rules.arm_gcc_target->defaultValue(), QStringLiteral("arm-unknown-eabi"));
        environment = nullptr;
    }
    setRootUserDataDir(QString());
    macroSystem = nullptr;
}

} // namespace
