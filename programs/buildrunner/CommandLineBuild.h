// What the command-line build programs set up before they build and how they end on an
// exception.
#pragma once

#include "buildsystem/BuildProjectServices.h"

#include <QString>

#include <functional>
#include <memory>

class ARMBuildSystem;
class ARMProjectSystem;

// The ARM project system ("*.elf" executables) and the ARM build rules with their services,
// stored in the globals projectSystem, buildSystem and standardBuildSystem while the object
// lives.
class CommandLineBuildWorld
{
public:
    CommandLineBuildWorld();
    ~CommandLineBuildWorld();
    CommandLineBuildWorld(const CommandLineBuildWorld &) = delete;
    CommandLineBuildWorld &operator=(const CommandLineBuildWorld &) = delete;

    ARMProjectSystem &projects() const { return *m_projects; }
    ARMBuildSystem &rules() const { return *m_rules; }

private:
    BuildProjectServices m_services;
    std::unique_ptr<ARMProjectSystem> m_projects;
    std::unique_ptr<ARMBuildSystem> m_rules;
};

// Defines the system macros PackagesDir (the directory, its macros expanded), TargetsDir (its
// "/targets") and SamplesDir (its "/samples").
void setupPackageMacros(const QString &packagesDir);

// Runs body and returns its result; an exception that leaves it is written to standard error
// ("error: <message>" for an HException, "load error: ..." for a solution that does not load,
// "Internal error detected" for anything else) and gives 1.
int runCatchingBuildErrors(const std::function<int()> &body);
