// What the command-line build programs set up before they build and how they end on an
// exception.
#pragma once

#include <QString>

#include <functional>

// Defines the system macros PackagesDir (the directory, its macros expanded), TargetsDir (its
// "/targets") and SamplesDir (its "/samples").
void setupPackageMacros(const QString &packagesDir);

// Runs body and returns its result; an exception that leaves it is written to standard error
// ("error: <message>" for an HException, "load error: ..." for a solution that does not load,
// "Internal error detected" for anything else) and gives 1.
int runCatchingBuildErrors(const std::function<int()> &body);
