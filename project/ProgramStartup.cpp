/*
 * Sets up the process-wide state a command-line program needs before it reads a map. Constructing
 * the object publishes its macro system through a global, and createSettings does the same for the
 * settings; loadMemoryMap builds on both. The destructor withdraws those globals where they still
 * point at this object.
 */
#include "project/ProgramStartup.h"

#include "foundation/Path.h"
#include "foundation/QTxHost.h"
#include "project/MemoryMap.h"
#include "properties/EnvironmentSettings.h"

#include <cstdio>

ProgramStartup::ProgramStartup(int &argc, char **argv) : m_application(argc, argv)
{
    macroSystem = &m_macros;
    QTx::setApplicationPath(QTx::appPath().toLocal8Bit().constData(), 1);
}

ProgramStartup::~ProgramStartup()
{
    // The global is cleared before the settings are freed, and only if it still points at them, so
    // an environment installed later by someone else stays in place.
    if (m_settings && environment == m_settings.get())
        environment = nullptr;
    m_settings.reset();
    if (macroSystem == &m_macros)
        macroSystem = nullptr;
}

EnvironmentSettings &ProgramStartup::createSettings()
{
    m_settings = std::make_unique<EnvironmentSettings>();
    // Nothing these programs do changes a setting: nothing is written back to the user's stores.
    m_settings->setSaveSettings(false);
    environment = m_settings.get();
    m_settings->createEntries();
    return *m_settings;
}

bool ProgramStartup::loadMemoryMap(MemoryMap &map, const QString &fileName, const QString &mapMacros,
                                   const char *program)
{
    m_macros.setSystemMacroPath(QStringLiteral("OmbrelDir"), Path(QTx::rootDirectory()), QString());
    createSettings();
    const QString refused = map.loadForGenerating(fileName, mapMacros, QString::fromLocal8Bit(program));
    if (refused.isEmpty())
        return true;
    std::fputs(refused.toLocal8Bit().constData(), stderr);
    return false;
}
