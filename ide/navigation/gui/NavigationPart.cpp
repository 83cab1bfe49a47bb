/*
 * Wires source navigation into the IDE: the rows of two dock windows go to the roster, and the
 * method scanner is installed with its removal tied to the end of the given scope.
 */
#include "ide/navigation/gui/NavigationPart.h"

#include "foundation/ServiceScope.h"
#include "foundation/images/ImageGetters.h"
#include "ide/langs/MethodMatcher.h"
#include "ide/navigation/MethodMatcherScanner.h"
#include "ide/navigation/gui/OutlineWindow.h"
#include "ide/navigation/gui/SourceBrowserWindow.h"
#include "ui/docking/docking/DockWindowRoster.h"

namespace ide::navigation {

namespace {

constexpr RosterRow kRows[] = {
    {"OutlineWindow", "Code O&utline", getSourceBrowserMacroIconPixmap, "OutlineWindow", "$ide_outline_window", nullptr,
     roster::standard<OutlineWindow>, nullptr},
    {"SourceBrowserWindow", "Source &Navigator", getViewSourceBrowserPixmap, "SourceNavigatorWindow",
     "$ide_source_navigator", nullptr,
     roster::standard<SourceBrowserWindow>, nullptr},
};

} // namespace

void install(ServiceScope &scope)
{
    installMethodMatcherScanner();
    // An empty scanner replaces the installed one when the scope ends, so MethodMatcher does not
    // keep it any longer.
    scope.atEnd([] { MethodMatcher::setScanner({}); });
    roster::install(scope, kRows);
}

} // namespace ide::navigation
