/*
 * Hands the docking layer's two window rows to the roster for the life of the given scope.
 */
#include "ui/docking/docking/DockingPart.h"

#include "foundation/images/ImageGetters.h"
#include "ui/docking/docking/DockWindowRoster.h"
#include "ui/docking/docking/WindowsWindow.h"
#include "ui/docking/output/OutputWindow.h"

namespace docking {

namespace {

// Needs static storage: the roster keeps pointers to these rows. The makers differ in whether the
// constructor takes names as QString or C strings.
constexpr RosterRow kRows[] = {
    {"WindowsWindow", "&Windows", getWindowWindowsPixmap, "WindowsWindow", "$ide_windows_window", nullptr,
     roster::standard<WindowsWindow>, nullptr},
    {"OutputWindow", "&Output", getViewOutputPixmap, "OutputWindow", "$ide_output_window", nullptr,
     roster::standardChars<OutputWindow>, nullptr},
};

} // namespace

void install(ServiceScope &scope)
{
    roster::install(scope, kRows);
}

} // namespace docking
