// The IDE's command line. Pass 0 (before any setting exists): -rootuserdir. Pass 1: -D,
// -set-setting, -save-settings-off, -disable-launcher and the file argument (the last plain
// word, made absolute). Errors go to the global reporter as "dravoombrel: error: ...".
#pragma once

#include "foundation/ArgParse.h"

#include <QString>

class DravoOmbrelArgParse : public ArgParse
{
public:
    DravoOmbrelArgParse();

    // The absolute path of the last plain argument; null when none was given.
    QString fileArgument() const { return m_file; }
    bool launcherEnabled() const { return m_launcherEnabled; }

protected:
    void onArgument(const char *argument) override;

private:
    void onRootUserDir(const char *option, const char *argument);
    void onDefineMacro(const char *option, const char *argument);
    void onSaveSettingsOff(const char *option, const char *argument);
    void onSetSetting(const char *option, const char *argument);
    void onDisableLauncher(const char *option, const char *argument);

    QString m_file;
    bool m_launcherEnabled = true;
};
