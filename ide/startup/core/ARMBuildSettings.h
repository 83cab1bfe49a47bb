// Ties three ARM settings to the build: the command-line generation version and the
// installation that $(OmbrelDir) names (an open solution is closed and opened again so that its
// commands are formed anew), and the default GCC target of the projects.
#pragma once

#include <QObject>

#include <functional>

class ARMBuildSystem;
class ARMDravoOmbrelEnvironmentSettings;
class EnvironmentPropertyValue;

class ARMBuildSettings : public QObject
{
    Q_OBJECT

public:
    // Applies the settings at once. reopenSolution is called after a change of the first two
    // settings while a solution is open (it may refuse to close it: the settings stay applied).
    ARMBuildSettings(ARMDravoOmbrelEnvironmentSettings &settings, ARMBuildSystem &rules,
                     std::function<void()> reopenSolution, QObject *parent = nullptr);

public slots:
    void commandLineGenerationVersionChanged(EnvironmentPropertyValue *setting = nullptr);
    void gccTargetDefaultChanged(EnvironmentPropertyValue *setting = nullptr);

private:
    void apply();

    ARMDravoOmbrelEnvironmentSettings &m_settings;
    ARMBuildSystem &m_rules;
    std::function<void()> m_reopenSolution;
};
