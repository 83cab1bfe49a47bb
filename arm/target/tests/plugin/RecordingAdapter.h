// The control block of the recording debug-adapter plug-in (libarmrecordingadapter.so): the
// test reaches it through the plug-in's extra export RecordingAdapterControlBlock and sets how the
// next allocation and the plug-in's operations behave; the plug-in appends every call it gets
// to calls, as "name arg arg ...".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct RecordingAdapterControl
{
    // Allocation and declaration.
    bool allocateNull = false;
    bool declareProperties = true;
    // Answers.
    bool canTrace = false;
    bool canReset = false;
    bool canListConnections = true;
    std::vector<std::string> connections{"EMU-A", "EMU-B"};
    bool connectFails = false;
    unsigned idcode = 0x3F0F0F0F;
    // Memory calls fail from now on (with lastError).
    bool memoryFails = false;
    std::string lastError = "emulated adapter failure";
    // Debug registers by number (EmbeddedICE 0-31, ETM 0x1000+, ETB 0x2000+, 0xF8 ...).
    std::map<unsigned, std::uint32_t> debugRegisters;
    // Coprocessor registers by (cp << 24 | crn << 16 | crm << 8 | op1 << 4 | op2).
    std::map<std::uint32_t, std::uint32_t> cpRegisters;
    // TDO bits answered by cycleJTAG (least significant first).
    std::uint32_t tdoBits = 0;
    std::vector<std::string> calls;
    // The values the plug-in read back through getPropertyValue at its last connect.
    std::string speedAtConnect;
    int allocations = 0, releases = 0;
};

extern "C" typedef RecordingAdapterControl *(*RecordingAdapterControlFunction)();
