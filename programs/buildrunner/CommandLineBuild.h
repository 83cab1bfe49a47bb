// What the command-line build programs set up before they build and how they end on an
// exception.
#pragma once

#include <QString>

#include <functional>

// Defines the system macros PackagesDir (the directory, its macros expanded), TargetsDir (its
// "/targets") and SamplesDir (its "/samples"). Writes nothing.
void setupPackageMacros(const QString &packagesDir);

// Creates $(TargetsDir) and its starting include lists project_templates.xml and
// frequencies.xml (of the installation's own, under $(OmbrelDir)/targets) when they are
// missing, before templates are looked up. Throws HException ("cannot create <path>") when a
// list cannot be written.
void writePackageStartingLists();

// Runs body and returns its result; an exception that leaves it is written to standard error
// ("error: <message>" for an HException, "load error: ..." for a solution that does not load,
// "Internal error detected" for anything else) and gives 1.
int runCatchingBuildErrors(const std::function<int()> &body);

// Ends the process with status once a build program has done its work: standard output and
// error (C and C++ streams) are flushed and the process leaves without destroying the
// solution, the rules or the application, which by then hold only memory (command logs and
// other files are committed as each step ends). Returns, leaving the teardown to the caller,
// when built with a sanitizer or when the environment variable DRAVO_FULL_TEARDOWN is set, so
// that leak checks still see every object freed.
void exitWithoutTeardown(int status);

// True when exitWithoutTeardown returns instead of ending the process.
bool fullTeardownWanted();
