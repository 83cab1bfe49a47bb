/*
 * Holds the one prompter of the process and passes expanded questions to it; the pointer is never
 * deleted here, so its owner must outlive its use.
 */
#include "setup/core/InstallPrompts.h"

#include "setup/core/InstallMacros.h"

namespace {
InstallPrompter *s_prompter = nullptr;
}

InstallPrompter *installPrompter()
{
    return s_prompter;
}

void setInstallPrompter(InstallPrompter *prompter)
{
    s_prompter = prompter;
}

int installAsk(const QString &caption, const QString &text, int buttons, int defaultButton)
{
    if (!s_prompter)
        return 0;
    return s_prompter->ask(InstallMacros::expand(caption), InstallMacros::expand(text), buttons, defaultButton);
}
