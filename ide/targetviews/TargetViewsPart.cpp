/*
 * Describes the target tool windows as a constant table and hands it to the roster. Each row
 * carries the function that makes its window, either the roster's standard one or a wrapper here
 * that does an extra step after it. The registers windows are also recorded in registerWindows,
 * where other code can reach them by index.
 */
#include "ide/targetviews/TargetViewsPart.h"

#include "foundation/images/ImageGetters.h"
#include "ide/targetviews/CalcpadWindow.h"
#include "ide/targetviews/DebugRegisterWindows.h"
#include "ide/targetviews/DisassemblyWindow.h"
#include "ide/targetviews/MemoryUsageWindow.h"
#include "ide/targetviews/MemoryWindow.h"
#include "ide/targetviews/RegistersWindow.h"
#include "ui/docking/docking/DockWindowRoster.h"

namespace ide::targetviews {

namespace {

using roster::standard;

// The index is a template argument because a row holds a plain function pointer, which cannot
// carry a value of its own. Each instance is a separate function with its own slot: registers<2>
// fills registerWindows[2]. Two rows with the same index would overwrite each other's pointer.
template <int Index>
OmbrelDockWindow *registers(const RosterRow &row, RosterContext &c)
{
    registerWindows[Index] = static_cast<RegistersWindow *>(standard<RegistersWindow>(row, c));
    return registerWindows[Index];
}

// Roster windows are named by their help anchors, as the other tool windows are.
template <class Window>
OmbrelDockWindow *registerWindow(const RosterRow &row, RosterContext &c)
{
    OmbrelDockWindow *w = standard<Window>(row, c);
    w->setObjectName(QString::fromLatin1(row.helpAnchor));
    return w;
}

// The numbered windows share a class and a help entry, so the fourth and sixth columns must differ
// between them: Registers1Window with Register1, Registers2Window with Register2. The registers
// index counts from 0 while the names count from 1.
constexpr RosterRow kRows[] = {
    {"MemoryUsageWindow", "M&emory Usage", getViewMemoryUsagePixmap, "MemoryUsageWindow", "$ide_memory_usage_window",
     nullptr, standard<MemoryUsageWindow>, nullptr},
    {"CalcpadWindow", "Calcpad", getCalcpadIconPixmap, "CalcpadWindow", "$ide_calcpad_window", nullptr,
     standard<CalcpadWindow>, nullptr},
    {"RegistersWindow", "Registers &1", getDebugRegisters1Pixmap, "Registers1Window", "$ide_register_window",
     "Register1", registers<0>, nullptr},
    {"RegistersWindow", "Registers &2", getDebugRegisters2Pixmap, "Registers2Window", "$ide_register_window",
     "Register2", registers<1>, nullptr},
    {"RegistersWindow", "Registers &3", getDebugRegisters3Pixmap, "Registers3Window", "$ide_register_window",
     "Register3", registers<2>, nullptr},
    {"RegistersWindow", "Registers &4", getDebugRegisters4Pixmap, "Registers4Window", "$ide_register_window",
     "Register4", registers<3>, nullptr},
    {"MemoryWindow", "Memory &1", getViewMemory1Pixmap, "Memory1Window", "$ide_memory_window", "Memory1",
     standard<MemoryWindow>, nullptr},
    {"MemoryWindow", "Memory &2", getViewMemory2Pixmap, "Memory2Window", "$ide_memory_window", "Memory2",
     standard<MemoryWindow>, nullptr},
    {"MemoryWindow", "Memory &3", getViewMemory3Pixmap, "Memory3Window", "$ide_memory_window", "Memory3",
     standard<MemoryWindow>, nullptr},
    {"MemoryWindow", "Memory &4", getViewMemory4Pixmap, "Memory4Window", "$ide_memory_window", "Memory4",
     standard<MemoryWindow>, nullptr},
    {"ICEWindow", "EmbeddedICE Registers", getViewMemory1Pixmap, "ICEWindow", "$arm_ide_ice_window", nullptr,
     registerWindow<ICEWindow>, nullptr},
    {"ETMWindow", "ETM Registers", getViewMemory2Pixmap, "ETMWindow", "$arm_ide_etm_window", "ETMWindow",
     registerWindow<ETMWindow>, nullptr},
    {"DisassemblyWindow", "Disassembly", getActionDisassemblePixmap, "DisassemblyWindow", "$ide_disassembly_window",
     nullptr, standard<DisassemblyWindow>, nullptr},
};

} // namespace

// kRows has static storage, so the rows stay valid after this call.
void install(ServiceScope &scope)
{
    roster::install(scope, kRows);
}

} // namespace ide::targetviews
