// The start-up shared by the command-line programs that read memory maps and projects
// (dravohdr, dravommu, dravobuild): the Qt application, the macro system, the application path,
// and the settings, which these programs declare as every program does but never save.
#pragma once

#include "foundation/MacroSystem.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

class EnvironmentSettings;
class MemoryMap;

class ProgramStartup
{
public:
    // argc must outlive the object (Qt keeps the reference).
    ProgramStartup(int &argc, char **argv);
    ~ProgramStartup();
    ProgramStartup(const ProgramStartup &) = delete;
    ProgramStartup &operator=(const ProgramStartup &) = delete;

    // Declares the settings, never saved, as the program's environment.
    EnvironmentSettings &createSettings();

    // A generator's input: sets $(OmbrelDir) to the installation root, creates the settings and
    // loads the map file with its macro definitions ("name=value;..."). False when the map
    // cannot be used; the reason is then written to standard error.
    bool loadMemoryMap(MemoryMap &map, const QString &fileName, const QString &mapMacros, const char *program);

private:
    QCoreApplication m_application;
    MacroSystem m_macros;
    std::unique_ptr<EnvironmentSettings> m_settings;
};
