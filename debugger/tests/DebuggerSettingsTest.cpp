// What the debugger takes from the project's ARM settings.
#include "arm/architecture/ARMArchitecture.h"
#include "arm/target/tests/SimulatorTargetSupport.h"
#include "debugger/arm/ARMDebugger.h"
#include "debugger/tests/DebuggerTestSupport.h"

#include <gtest/gtest.h>

// The core type names its architecture, as the build rules and the targets take it: a
// project that names only its core (or an architecture that does not go with it) steps and
// disassembles with the core's instruction set.
TEST(DebuggerSettings, TheArchitectureFollowsTheCoreType)
{
    struct Case
    {
        const char *core;
        const char *architectureSetting;
        ARM::ARMInstructionSetArchitecture expected;
    } cases[] = {
        {"Cortex-M3", "v4T", ARM::v7M},
        {"Cortex-M3", "v7M", ARM::v7M},
        {"ARM7TDMI", "v7M", ARM::v4T},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.core);
        ARMProject project;
        project.set("arm_core_type", QString::fromLatin1(c.core));
        project.set("arm_architecture", QString::fromLatin1(c.architectureSetting));
        RecordingDebuggerHelper helper;
        ARMDebugger debugger(&helper);
        debugger.syncSettingsWithProject(project.project(), QStringLiteral("Debug"));
        EXPECT_EQ(debugger.architecture(), c.expected);
    }
}
