// The base of the ARM probe targets. What is here so far is the table of the 22 script methods
// (ids 49 to 70) that the hardware targets, their debug interfaces and the simulator offer
// target scripts: each class installs the rows it serves and serves those ids in its call.
// Connection, run control and memory access through a debug interface come with the probe layer.
#pragma once

#include "arm/target/ARMTargetInterface.h"

class ARMHardwareTargetInterface : public ARMTargetInterface
{
public:
    // Script dispatch ids of the table.
    enum HardwareScriptMethod : int {
        ScriptSetICEBreakerBreakpoint = 49, ScriptSetICEBreakerRegister, ScriptGetICEBreakerRegister,
        ScriptWaitForDebugState, ScriptSetNSRST, ScriptSetNTRST, ScriptBeginDebugAccess, ScriptEndDebugAccess,
        ScriptResetDebugInterface, ScriptIdcode, ScriptSetDBGRQ, ScriptRunTestIdle, ScriptStopAndReset,
        ScriptResetAndStop, ScriptResetAndStopAtZero, ScriptDownloadDebugHandler, ScriptSetMaximumJTAGFrequency,
        ScriptSetDebugInterfaceProperty, ScriptExecuteMCR, ScriptExecuteMRC, ScriptGetDebugRegister,
        ScriptSetDebugRegister,
        FirstHardwareScriptMethod = ScriptSetICEBreakerBreakpoint,
        LastHardwareScriptMethod = ScriptSetDebugRegister,
    };

    // One row of the table.
    struct ScriptMethodRow
    {
        int id;
        const char *name;
        const char *fullName;
        int argumentCount;
        const char *help;
    };

    using ARMTargetInterface::ARMTargetInterface;

    // The row of id, or null outside 49 to 70.
    static const ScriptMethodRow *scriptMethodRow(int id);
    // Installs the method of id on the script object (a host function of hostClass); an id
    // outside the table installs nothing.
    static void installScriptObjectMethod(ESContext *context, ESClass *hostClass, ESObject *object, int id);
    // All 22, in id order.
    static void installAllScriptObjectMethods(ESContext *context, ESClass *hostClass, ESObject *object);
};
