// The debug agent: one plain handle whose table of entry points a probe driver fills, with the
// generic JTAG, EmbeddedICE, ADIv5, XScale and debug-channel layers written on that table.
// Every function takes the handle first; entries that report success return nonzero for
// success and 0 for failure. The defaults throw nothing.
#pragma once

#include <cstdint>

typedef std::uint8_t u8;
typedef std::uint16_t u16;
typedef std::uint32_t u32;

// Flag bits of _armd_params_t::flags.
enum : u32 {
    ARMD_FLAG_ARM9 = 0x2,
    ARMD_FLAG_FAST_MEMORY = 0x8,
    ARMD_FLAG_THUMB = 0x10,
    ARMD_FLAG_ADAPTIVE_CLOCKING = 0x40,
    ARMD_FLAG_XSCALE_7BIT_IR = 0x80,
    ARMD_FLAG_JTAG_DIVIDER_MASK = 0xFF00,
    ARMD_FLAG_SWD = 0x80000,
    ARMD_FLAG_FEROCEON = 0x100000,
    ARMD_FLAG_BIG_ENDIAN = 0x80000000u,
};

// Bits of _armd_t::state (each layer uses its own).
enum : u32 {
    ARMD_STATE_BYPASS_BEFORE_RESTART = 0x1, // ARM7/ARM9 (Feroceon exit)
    ARMD_STATE_AP_SELECTED = 0x1,           // ADIv5
    ARMD_STATE_COLLECT_PASS = 0x2,
    ARMD_STATE_QUEUE_PASS = 0x4,
    ARMD_STATE_FAST_ADIV5 = 0x8,
};

// The connection parameters, filled from the target's properties.
struct _armd_params_t {
    u32 flags;
    u32 irBitsAfter;  // instruction bits between the target and TDO (shifted first)
    u32 irBitsBefore; // instruction bits between TDI and the target (shifted last)
    u32 drBitsAfter;  // data bits between the target and TDO
    u32 drBitsBefore; // data bits between TDI and the target
};

// The kind of debug logic asked of debugInterfaceSupported. Sent to adapters: append only.
enum armd_debug_interface_t {
    ARMD_DEBUG_INTERFACE_ARM7DI = 1,
    ARMD_DEBUG_INTERFACE_ARM7TDI = 2,
    ARMD_DEBUG_INTERFACE_ARM9TDI = 3,
    ARMD_DEBUG_INTERFACE_XSCALE = 4,
    ARMD_DEBUG_INTERFACE_XSCALE_7BIT_IR = 5,
    ARMD_DEBUG_INTERFACE_ADIV5 = 6,
    ARMD_DEBUG_INTERFACE_FEROCEON = 7,
};

// What the caller knows of the core's state when entering or leaving debug state.
enum armd_debug_state_hint_t {
    ARMD_DEBUG_STATE_FIND_OUT = 0, // every processor mode is saved or restored
    ARMD_DEBUG_STATE_ARM = 1,      // only the current mode
    ARMD_DEBUG_STATE_THUMB = 2,    // only the current mode
};

// Words of the 37-word register array of enterDebugState/exitDebugState.
enum : int {
    ARMD_REG_PC = 15,
    ARMD_REG_CPSR = 16,
    ARMD_REG_R8_FIQ = 17,
    ARMD_REG_SPSR_FIQ = 24,
    ARMD_REG_R13_SVC = 25,
    ARMD_REG_SPSR_SVC = 27,
    ARMD_REG_R13_ABT = 28,
    ARMD_REG_SPSR_ABT = 30,
    ARMD_REG_R13_IRQ = 31,
    ARMD_REG_SPSR_IRQ = 33,
    ARMD_REG_R13_UND = 34,
    ARMD_REG_SPSR_UND = 36,
    ARMD_REGISTER_ARRAY_WORDS = 37,
};

// Words of the Cortex-M register array of ADIv5_enterDebugState.
enum : int { ARMD_CM_REGISTER_ARRAY_WORDS = 20 };

struct _armd_t;
typedef _armd_t armd_t;

// The handle. The 89 entries come first, in slot order; a driver's initialiser fills them.
struct _armd_t {
    int (*open)(_armd_t *, void *device, _armd_params_t *params, char *identification);   // 0
    int (*close)(_armd_t *);                                                              // 1
    int (*setParams)(_armd_t *, _armd_params_t *params);                                  // 2
    int (*getConnectionState)(_armd_t *);                                                 // 3
    int (*setMaximumJTAGFrequency)(_armd_t *, u32 hz);                                    // 4
    const char *(*getInterfaceVersion)(_armd_t *, u32 *major, u32 *minor);                // 5
    int (*debugInterfaceSupported)(_armd_t *, armd_debug_interface_t kind);               // 6
    void (*claimInterface)(_armd_t *);                                                    // 7
    void (*releaseInterface)(_armd_t *);                                                  // 8
    void (*setTDI)(_armd_t *, int level);                                                 // 9
    void (*setTargetState)(_armd_t *, int state);                                         // 10
    void (*setTMS)(_armd_t *, int level);                                                 // 11
    void (*setTCK)(_armd_t *, int level);                                                 // 12
    void (*cycleTCK)(_armd_t *);                                                          // 13
    void (*multiCycleTCK)(_armd_t *, int count);                                          // 14
    int (*getTDO)(_armd_t *);                                                             // 15
    int (*getRTCK)(_armd_t *);                                                            // 16
    void (*setNSRST)(_armd_t *, int level);                                               // 17
    void (*setNTRST)(_armd_t *, int level);                                               // 18
    int (*getOperatingVoltage)(_armd_t *);                                                // 19
    void (*flush)(_armd_t *);                                                             // 20
    void (*trst)(_armd_t *);                                                              // 21
    void (*runTestIdle)(_armd_t *);                                                       // 22
    void (*multiRunTestIdle)(_armd_t *, int count);                                       // 23
    void (*shiftInIR)(_armd_t *, u8 instruction);                                         // 24
    void (*scan)(_armd_t *, u8 chain);                                                    // 25
    u32 (*shiftOutDR32)(_armd_t *);                                                       // 26
    int (*maxShiftInOutBits)(_armd_t *);                                                  // 27
    void (*shiftInOut)(_armd_t *, int bits, int count, const u8 *in, u8 *out, int ir);    // 28
    void (*shiftInOut2)(_armd_t *, int bits, int count, const u8 *in, u8 *out, u32 flags); // 29
    void (*shiftInOutDR)(_armd_t *, int bits, int count, const u8 *in, u8 *out);          // 30
    void (*executeInstructionIn)(_armd_t *, u32 instruction, int flag);                   // 31
    void (*executeDataIn)(_armd_t *, u32 data);                                           // 32
    void (*executeDataInThumb)(_armd_t *, u32 data);                                      // 33
    u32 (*executeDataOut)(_armd_t *);                                                     // 34
    u32 (*executeDataOutThumb)(_armd_t *);                                                // 35
    void (*ARM9_executeDataInPrime)(_armd_t *, u32 data, u32 next);                       // 36
    void (*ARM9_executeDataInPump)(_armd_t *, u32 next);                                  // 37
    void (*executeFullSpeedInstruction)(_armd_t *, u32 instruction, int thumb);           // 38
    void (*setICEBreakerRegister)(_armd_t *, int reg, u32 value);                         // 39
    u32 (*getICEBreakerRegister)(_armd_t *, int reg);                                     // 40
    void (*setARMDIDebugRegister)(_armd_t *, u32 address, u8 addressBits, u8 chain,
                                  const u32 *values, int count);                          // 41
    void (*getARMDIDebugRegister)(_armd_t *, u32 address, u8 addressBits, u8 chain,
                                  u32 *values, int count);                                // 42
    void (*setRegister)(_armd_t *, int reg, u32 value);                                   // 43
    u32 (*getRegister)(_armd_t *, int reg);                                               // 44
    void (*setRegisterWords)(_armd_t *, int base, u32 mask, int count, const u32 *values); // 45
    void (*getRegisterWords)(_armd_t *, int base, u32 mask, int count, u32 *values);      // 46
    int (*enterDebugState)(_armd_t *, u32 *registers, armd_debug_state_hint_t hint);      // 47
    int (*exitDebugState)(_armd_t *, u32 *registers, armd_debug_state_hint_t hint);       // 48
    void (*pokeBytes)(_armd_t *, u32 address, int count, const u8 *data);                 // 49
    void (*peekBytes)(_armd_t *, u32 address, int count, u8 *data);                       // 50
    void (*pokeHalfWords)(_armd_t *, u32 address, int count, const u16 *data);            // 51
    void (*peekHalfWords)(_armd_t *, u32 address, int count, u16 *data);                  // 52
    void (*pokeWords)(_armd_t *, u32 address, int count, const u32 *data);                // 53
    void (*peekWords)(_armd_t *, u32 address, int count, u32 *data);                      // 54
    void (*wordAlignedPokeBytes)(_armd_t *, u32 address, int bytes, const u8 *data, int bigEndian); // 55
    void (*wordAlignedPeekBytes)(_armd_t *, u32 address, int bytes, u8 *data, int bigEndian);      // 56
    int (*wordAlignedVerifyBytes)(_armd_t *, u32 address, int bytes, const u8 *expected,
                                  int bigEndian);                                         // 57
    int (*commWriteWords)(_armd_t *, int count, const u32 *words);                        // 58
    int (*commWriteWordsNoSync)(_armd_t *, int count, const u32 *words);                  // 59
    int (*commReadWords)(_armd_t *, int count, u32 *words);                               // 60
    int (*commReadReady)(_armd_t *);                                                      // 61
    void (*XScale_shiftInIR)(_armd_t *, u8 instruction);                                  // 62
    void (*XScale_setSELSCSR)(_armd_t *, int holdReset, int externalBreak, u32 dcsr);     // 63
    void (*XScale_loadMiniICache)(_armd_t *, u32 address, const u32 *words, u32 lines);   // 64
    void (*XScale_invalidateMiniICacheLines)(_armd_t *, u32 address, u32 lines);          // 65
    int (*XScale_commReadWords)(_armd_t *, int count, u32 *words);                        // 66
    int (*XScale_commWriteWords)(_armd_t *, int count, const u32 *words);                 // 67
    void (*XScale_commWriteWordsHighSpeed)(_armd_t *, int count, const u32 *words);       // 68
    int (*ADIv5_enableSWD)(_armd_t *, int enable);                                        // 69
    void (*ADIv5_resetDP)(_armd_t *);                                                     // 70
    void (*ADIv5_setAPnotDP)(_armd_t *, int accessPort);                                  // 71
    int (*ADIv5_setRegister)(_armd_t *, u32 reg, u32 value);                              // 72
    int (*ADIv5_getRegister)(_armd_t *, u32 reg, u32 mode, u32 *value);                   // 73
    int (*ADIv5_setMemoryAccessMode)(_armd_t *, u8 mode);                                 // 74
    int (*ADIv5_checkStickyError)(_armd_t *);                                             // 75
    int (*ADIv5_pokeBytes)(_armd_t *, u32 address, int count, const u8 *data);            // 76
    int (*ADIv5_peekBytes)(_armd_t *, u32 address, int count, u8 *data);                  // 77
    int (*ADIv5_pokeHalfWords)(_armd_t *, u32 address, int count, const u16 *data);       // 78
    int (*ADIv5_peekHalfWords)(_armd_t *, u32 address, int count, u16 *data);             // 79
    int (*ADIv5_pokeWords)(_armd_t *, u32 address, int count, const u32 *data);           // 80
    int (*ADIv5_peekWords)(_armd_t *, u32 address, int count, u32 *data);                 // 81
    int (*ADIv5_verifyWords)(_armd_t *, u32 address, int count, const u32 *expected);     // 82
    int (*ADIv5_enterDebugState)(_armd_t *, u32 *registers);                              // 83
    int (*ADIv5_exitDebugState)(_armd_t *, u32 *registers, int step);                     // 84
    int (*ADIv5_getCoreRegister)(_armd_t *, u32 number, u32 *value);                      // 85
    int (*ADIv5_setCoreRegister)(_armd_t *, u32 number, u32 value);                       // 86
    int (*ADIv5_getRegister2)(_armd_t *, u32 reg, int count, u32 *values);                // 87
    int (*ADIv5_setRegister2)(_armd_t *, u32 reg, int count, const u32 *values);          // 88

    // The last driver failure, or null; the ARM target interfaces append it to their message
    // and clear it.
    const char *errorText;
    _armd_params_t params;
    u32 state;  // driver state bits, cleared by every open
    void *link; // the driver's private object (a data link for the adapter drivers; owned)
};

// Clears errorText and installs every default (ARMD_dynamic_init). Returns the handle.
_armd_t *ARMD_init(_armd_t *armd);
// Installs the default of every entry but getOperatingVoltage; touches no data field.
_armd_t *ARMD_dynamic_init(_armd_t *armd);

// Scan-chain buffers: bit i is bit 7 - (i mod 8) of byte i / 8; bit 0 is shifted first.
// Positions run upward when first <= last, downward otherwise; bit first holds value bit 0.
void ARMD_packScanChain(u8 *buffer, u32 value, int first, int last);
u32 ARMD_unpackScanChain(const u8 *buffer, u32 first, u32 last);
void ARMD_copyScanChain(u8 *destination, u32 destinationBit, const u8 *source, u32 sourceBit,
                        u32 count);
void ARMD_fillScanChain(u8 *buffer, int value, u32 first, u32 last);

// Runs one ARM instruction at system speed and waits for it: 1 when the core signalled
// completion (or without waiting with ARMD_FLAG_FAST_MEMORY), 0 after the time limit.
int ARMD_executeARMInstruction(_armd_t *armd, u32 instruction);

// The partial driver for probes that shift whole bit streams (the concrete driver installs
// shiftInOut and its connection entries afterwards).
_armd_t *ARMD_initShiftInOutDriver(_armd_t *armd);

// The text errorText holds when a memory entry's system-speed access did not finish.
extern const char ARMD_TEXT_SYSTEM_SPEED_TIMEOUT[];

// The defaults, by entry name (installed by ARMD_dynamic_init; drivers may call them).
void ARMD_shiftInIR(_armd_t *, u8 instruction);
void ARMD_XScale_shiftInIR(_armd_t *, u8 instruction);
void ARMD_scan(_armd_t *, u8 chain);
u32 ARMD_shiftOutDR32(_armd_t *);
void ARMD_shiftInOut(_armd_t *, int bits, int count, const u8 *in, u8 *out, int ir);
void ARMD_shiftInOut2(_armd_t *, int bits, int count, const u8 *in, u8 *out, u32 flags);
void ARMD_shiftInOutDR(_armd_t *, int bits, int count, const u8 *in, u8 *out);
