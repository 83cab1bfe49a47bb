// The questions the installer asks while it works. The install items and the overwrite
// decisions ask through the prompter the program installs (the wizard's message box and
// find-file dialog); a headless run installs its own answers.
#pragma once

#include <QString>

// The buttons of the installer's question box; a mask selects them and the answer is the bit
// of the button pressed, or 0 when the box was closed without one (Escape).
enum InstallButton : int {
    InstallYes = 0x1,
    InstallYesToAll = 0x2,
    InstallOk = 0x4,
    InstallRetry = 0x8,
    InstallNo = 0x10,
    InstallNoToAll = 0x20,
    InstallIgnore = 0x40,
    InstallIgnoreAll = 0x80,
    InstallCancel = 0x100,
};

class InstallPrompter
{
public:
    virtual ~InstallPrompter() = default;
    // The question box: caption and text already macro-expanded. Returns the button's bit or 0.
    virtual int ask(const QString &caption, const QString &text, int buttons, int defaultButton) = 0;
    // Lets the user locate a missing installation file; returns the new reference, or a null
    // text when the user gives up.
    virtual QString locateFile(const QString &reference) = 0;
    // Lets the user choose a folder (starting folder and caption expanded); empty when none.
    virtual QString chooseDirectory(const QString &start, const QString &caption) = 0;
};

// The prompter in use; null until the program installs one (questions are then answered 0,
// files are not located and no folder is chosen).
InstallPrompter *installPrompter();
void setInstallPrompter(InstallPrompter *prompter);

// Asks through the prompter, expanding the installer's macros in caption and text.
int installAsk(const QString &caption, const QString &text, int buttons, int defaultButton);
