// The driver of the oldest of the maker's USB adapters, whose firmware runs JTAG and
// EmbeddedICE steps: every entry is one 64-byte command packet over the adapter's bulk link.
#pragma once

#include "probe/armd/armd.h"

// ARMD_init, then this driver's entries. open takes a USBDevice* as its device.
_armd_t *ARMD_initDravoConnect2USBDriver(_armd_t *armd);
// The adapter's three sampled line-level words, in reply order.
void ARMDDravoConnect_sampleLevels(_armd_t *armd, unsigned short *first, unsigned short *second,
                                   unsigned short *third);

// Command codes of the adapter's packets. Sent to the adapter: append only.
enum armd_dc2_command_t : u8 {
    DC2_TARGET_STATE = 0,
    DC2_FLAGS = 1,
    DC2_SET_PINS = 3,
    DC2_GET_PINS = 4,
    DC2_CYCLE_TCK = 5,
    DC2_SCAN = 6,
    DC2_SHIFT_IN_IR = 7,
    DC2_SHIFT_OUT_DR32 = 8,
    DC2_SET_ICE = 9,
    DC2_GET_ICE = 10,
    DC2_INSTRUCTION_IN = 11,
    DC2_FULL_SPEED = 12,
    DC2_DATA_OUT = 13,
    DC2_DATA_IN = 14,
    DC2_SET_REGISTER = 15,
    DC2_GET_REGISTER = 16,
    DC2_SET_REGISTER_WORDS = 17,
    DC2_GET_REGISTER_WORDS = 18,
    DC2_WA_POKE_BYTES = 19,
    DC2_WA_PEEK_BYTES = 20,
    DC2_WA_VERIFY_BYTES = 21,
    DC2_PEEK_WORDS = 22,
    DC2_PEEK_BYTES = 23,
    DC2_PEEK_HALFWORDS = 24,
    DC2_POKE_BYTES = 25,
    DC2_POKE_WORDS = 26,
    DC2_POKE_HALFWORDS = 27,
    DC2_COMM_WRITE = 28,
    DC2_COMM_WRITE_NOSYNC = 29,
    DC2_COMM_READ = 30,
    DC2_XSCALE_SHIFT_IN_IR = 31,
    DC2_XSCALE_SET_SELDCSR = 32,
    DC2_XSCALE_LOAD_MINI_ICACHE = 33,
    DC2_XSCALE_COMM_READ = 34,
    DC2_XSCALE_COMM_WRITE = 35,
    DC2_XSCALE_COMM_WRITE_HIGH_SPEED = 36,
    DC2_SAMPLE_LEVELS = 37,
};

// The information record of the most recent open.
const unsigned short *ARMD_DravoConnect2Info();
