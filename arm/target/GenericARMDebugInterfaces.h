// The debug interfaces that run the ARM debug logic on a debug-adapter plug-in instead of the
// debug agent: GenericARMDIDebugInterface for ARM7/ARM9 cores with EmbeddedICE logic, and
// GenericARMv7MDebugInterface for Cortex-M cores behind an ADIv5 debug port. Each low-level
// operation is one plug-in call or a short sequence of them; a failed call throws HException
// with the plug-in's last-error text (the coprocessor and debug-register accessors answer false
// instead). The plug-in is not owned: the generic target keeps it open while these live.
#pragma once

#include "arm/target/ARMDIDebugInterface.h"

#include "probe/adapters/ARMGenericDebugInterface.h"

#include <cstdint>

namespace GenericAdapter {
// The plug-in's code for a core type; 1 (ARM7TDMI-S) for any core it has no code for.
ARMGenericDebugInterface::CoreType coreCode(ARM::ARMCoreType core);
// Throws HException with the plug-in's last-error text (or a plain text when it has none).
[[noreturn]] void fail(ARMGenericDebugInterface *plugin);
// The plug-in's selectDevice for the target's core, byte order and JTAG padding.
unsigned selectDevice(ARMGenericDebugInterface *plugin, ARMHardwareTargetInterface *target);
// cycleJTAG over count clocks with TDI low and the given TMS bits (least significant first).
void cycleTMS(ARMGenericDebugInterface *plugin, unsigned tmsBits, unsigned count);
} // namespace GenericAdapter

class GenericARMDIDebugInterface : public ARMDIDebugInterface
{
public:
    GenericARMDIDebugInterface(ARMHardwareTargetInterface *target, ARMGenericDebugInterface *plugin);

    void connect(unsigned long *idcode) override;
    void disconnect() override {}
    unsigned long idcode() override { return identification; }
    void setNSRST(bool level) override;
    void runTestIdle() override;
    void commWriteWords(unsigned n, const unsigned long *words, unsigned timeoutMs, bool noSync) override;
    bool commReadReady() override;
    unsigned getETMRegister(unsigned reg) override { return unsigned(getDebugRegister(DebugRegisters(0x1000 + reg))); }
    void setETMRegister(unsigned reg, unsigned value) override { setDebugRegister(DebugRegisters(0x1000 + reg), value); }
    unsigned getETBRegister(unsigned reg) override { return unsigned(getDebugRegister(DebugRegisters(0x2000 + reg))); }
    void setETBRegister(unsigned reg, unsigned value) override { setDebugRegister(DebugRegisters(0x2000 + reg), value); }
    void getETBData(unsigned n, unsigned *words) override;
    void resetDebugInterface2() override;
    void setDebugRegister(DebugRegisters reg, unsigned long value) override;
    unsigned long getDebugRegister(DebugRegisters reg) override;
    void resetAndStop(unsigned delayMs) override;
    void trst() override;
    void shiftIR(unsigned) override {}
    void setScanChain(unsigned) override {}
    void enterDebugState2(DebugStateHint hint) override;
    void exitDebugState2(DebugStateHint hint) override;
    void pokeBytesDirect(unsigned address, unsigned n, const unsigned char *data) override;
    void peekBytesDirect(unsigned address, unsigned n, unsigned char *data) override;
    void downloadBytesDirect(unsigned address, unsigned n, const unsigned char *data) override;
    void uploadBytesDirect(unsigned address, unsigned n, unsigned char *data) override;
    void pokeMultUint16Direct(unsigned address, unsigned n, const unsigned short *values) override;
    void peekMultUint16Direct(unsigned address, unsigned n, unsigned short *values) override;
    void pokeMultUint32Direct(unsigned address, unsigned n, const unsigned int *values) override;
    void peekMultUint32Direct(unsigned address, unsigned n, unsigned int *values) override;
    bool peekCP15(unsigned crn, unsigned crm, unsigned op1, unsigned op2, unsigned long *value) override;
    bool pokeCP15(unsigned crn, unsigned crm, unsigned op1, unsigned op2, unsigned long value) override;
    void commReadWords2(unsigned n, unsigned long *words, unsigned timeoutMs) override;
    bool currentWatchpointRegistersInvalid(int) const override { return true; }

private:
    ARMGenericDebugInterface *plugin;
    unsigned long identification = 0;
};

// Cortex-M run control over the plug-in: the plug-in halts and resumes the core and exchanges
// the register block; breakpoints are FPB comparators and watchpoints DWT comparators, written
// through the plug-in's memory operations; vector catch is DEMCR. Memory is reached while the
// core runs, so memory accesses are not bracketed by debug access.
class GenericARMv7MDebugInterface : public ARMDebugInterface
{
public:
    GenericARMv7MDebugInterface(ARMHardwareTargetInterface *target, ARMGenericDebugInterface *plugin);
    ~GenericARMv7MDebugInterface() override;

    // System control space and debug registers used here.
    enum : std::uint32_t {
        DFSR = 0xE000ED30u, DHCSR = 0xE000EDF0u, DEMCR = 0xE000EDFCu, AIRCR = 0xE000ED0Cu,
        FP_CTRL = 0xE0002000u, FP_COMP0 = 0xE0002008u,
        DWT_CTRL = 0xE0001000u, DWT_COMP0 = 0xE0001020u,
    };
    enum : std::uint32_t { DHCSR_S_HALT = 1u << 17, DHCSR_S_RESET_ST = 1u << 25, DEMCR_VC_CORERESET = 1u };
    // The DWT FUNCTION register's MATCHED flag.
    static constexpr std::uint32_t DWT_FUNCTION_MATCHED = 1u << 24;

    void connect(unsigned long *idcode) override;
    void disconnect() override {}
    unsigned long idcode() override { return identification; }
    void setNSRST(bool level) override;
    void runTestIdle() override;
    void reset() override;
    void go() override;
    void step() override;
    void stop() override;
    bool goBreakAt(unsigned address, unsigned timeoutMs) override;
    void attach() override {}
    void poll(bool &stopped, bool &commDataReady) override;
    int getStoppedReason() override;
    ARMRangedBreakpoint *createBreakpoint(unsigned address, unsigned length, unsigned dataValue, unsigned dataMask,
                                          int count, unsigned flags) override;
    void resetAllocatedBreakpoints() override;
    // Cortex-M has no communications channel.
    void commWriteWords(unsigned, const unsigned long *, unsigned, bool) override;
    void commReadWords(unsigned, unsigned long *, unsigned) override;
    bool commReadReady() override { return false; }
    bool hasVectorCatch() override { return true; }
    void setVectorCatch(unsigned mask) override;
    unsigned getVectorCaught() override { return vectorCaught; }
    bool hasInterruptsEnabled() override { return false; }
    void setInterruptsEnabled(bool) override {}
    void pokeBytes(unsigned address, unsigned n, const unsigned char *data) override;
    void peekBytes(unsigned address, unsigned n, unsigned char *data) override;
    void downloadBytes(unsigned address, unsigned n, const unsigned char *data) override;
    void uploadBytes(unsigned address, unsigned n, unsigned char *data) override;
    void pokeMultUint16(unsigned address, unsigned n, const unsigned short *values) override;
    void peekMultUint16(unsigned address, unsigned n, unsigned short *values) override;
    void pokeMultUint32(unsigned address, unsigned n, const unsigned int *values) override;
    void peekMultUint32(unsigned address, unsigned n, unsigned int *values) override;
    void pokeWord(unsigned address, unsigned long long value) override;
    unsigned long long peekWord(unsigned address) override;
    bool canAttach() const override { return true; }
    bool canCycleCount() const override { return false; }
    bool waitForDebugState(int timeoutMs) override;
    bool executeMCR(unsigned coprocessor, unsigned op1, unsigned crn, unsigned crm, unsigned op2,
                    unsigned long value) override;
    bool executeMRC(unsigned coprocessor, unsigned op1, unsigned crn, unsigned crm, unsigned op2,
                    unsigned long &value) override;
    bool executeInstruction(unsigned long instruction, int inputs, int outputs, unsigned long *first,
                            unsigned long *second) override;
    void resetDebugInterface2() override;

    // The MEM-AP BASE register (the ROM table address); 0 when the plug-in cannot read it.
    unsigned getROMBaseAddress();
    // The register block from the plug-in; stoppedState set.
    void enterDebugState();
    // The register block to the plug-in (step: one instruction, else run); stoppedState cleared.
    void exitDebugState(bool step);
    void resetAndStop(unsigned delayMs);
    bool getDebugRegister2(unsigned reg, unsigned &value);
    bool setDebugRegister2(unsigned reg, unsigned value);
    bool isStopped() const { return stoppedState; }
    unsigned freeCodeComparators() const;

private:
    class Comparator;
    friend class Comparator;
    std::uint32_t read32(std::uint32_t address);
    void write32(std::uint32_t address, std::uint32_t value);
    void releaseUnit(bool code, unsigned unit);
    void disableUnit(bool code, unsigned unit);
    void discoverUnits();

    ARMGenericDebugInterface *plugin;
    unsigned long identification = 0;
    unsigned codeUnits = 0, dataUnits = 0;
    unsigned usedCode = 0, usedData = 0;
    unsigned vectorCatchMask = 0, vectorCaught = 0;
    int lastStopReason = StoppedOther;
};
