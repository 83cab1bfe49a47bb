/*
 * Keeps the ARM build rules in step with the environment settings, once at construction and again
 * on each change signal. Two of the settings share one slot, which reapplies both and then has an
 * open solution reopened; the GCC target has its own slot and touches no solution. The settings'
 * entries must exist before construction, because their pointers are dereferenced there.
 */
#include "ide/startup/core/ARMBuildSettings.h"

#include "ide/startup/core/ARMDravoOmbrelEnvironmentSettings.h"

#include "foundation/MacroSystem.h"
#include "foundation/Path.h"
#include "foundation/QTxHost.h"
#include "project/ProjectSystem.h"
#include "properties/PropertyClass.h"
#include "toolchain/ARMBuildSystem.h"

ARMBuildSettings::ARMBuildSettings(ARMDravoOmbrelEnvironmentSettings &settings, ARMBuildSystem &rules,
                                   std::function<void()> reopenSolution, QObject *parent)
    : QObject(parent), m_settings(settings), m_rules(rules), m_reopenSolution(std::move(reopenSolution))
{
    connect(settings.ombrelDirDirectory, &EnvironmentPropertyValue::changed, this,
            &ARMBuildSettings::commandLineGenerationVersionChanged);
    connect(settings.commandLineGenerationVersion, &EnvironmentPropertyValue::changed, this,
            &ARMBuildSettings::commandLineGenerationVersionChanged);
    connect(settings.gccTargetDefault, &EnvironmentPropertyValue::changed, this,
            &ARMBuildSettings::gccTargetDefaultChanged);
    // The signals report later changes only, so the current values are pushed here by hand.
    apply();
    gccTargetDefaultChanged();
}

void ARMBuildSettings::apply()
{
    m_rules.setCommandLineGenerationVersion(m_settings.commandLineGenerationVersion->toString());
    // The literal default names the running installation; any other directory another one's
    // tools, libraries and include files.
    const QString dir = m_settings.ombrelDirDirectory->toString();
    // A setting left at its literal default cannot be passed on as it stands, since it would
    // define the macro by itself; QTx::rootDirectory() takes its place.
    if (macroSystem)
        macroSystem->setSystemMacroPath(QStringLiteral("OmbrelDir"),
                                        Path(dir == QLatin1String("$(OmbrelDir)") ? QTx::rootDirectory() : dir),
                                        QString());
}

void ARMBuildSettings::commandLineGenerationVersionChanged(EnvironmentPropertyValue *)
{
    // The new values must be in place before the solution is reopened, or its commands would be
    // formed from the old ones. An empty m_reopenSolution skips the reopening.
    apply();
    if (projectSystem && projectSystem->haveSolution() && m_reopenSolution)
        m_reopenSolution();
}

void ARMBuildSettings::gccTargetDefaultChanged(EnvironmentPropertyValue *)
{
    if (m_rules.arm_gcc_target)
        m_rules.arm_gcc_target->setDefault(m_settings.gccTargetDefault->toString());
}
