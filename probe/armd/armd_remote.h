// The remote driver: adapters whose firmware runs the agent's operations itself. Every entry
// it installs is one request frame over the handle's data link (an HDataLink the handle owns)
// and, for entries that return something, one reply read back. The adapter's firmware version
// decides which requests exist; for older firmware some entries fall back to sequences of
// other requests.
//
// Wire format: a request is its code byte and its fields, a reply a fixed number of bytes or a
// count and its data; no length prefix, checksum or sequence number. Multi-byte fields and the
// elements of word and halfword arrays are little-endian. A request with a data array is two
// link writes (the fixed part, then the data) unless the code is sent as one frame (39, 64,
// 78, 81, 88).
//
// Failures: a link write that takes fewer bytes than given throws HException "hardware error:
// target JTAG adapter data link write timed out", a read that delivers fewer than asked
// "hardware error: target JTAG adapter data link read timed out"; a reply count larger than
// the request asked for throws "hardware error: target JTAG adapter sent more data than
// requested". Results the adapter reports are returned unchanged.
#pragma once

#include "probe/armd/armd.h"

// Request codes. Sent to adapters: append only.
enum armd_remote_request_t : u8 {
    ARMD_RQ_OPEN = 16,
    ARMD_RQ_CLOSE = 17,
    ARMD_RQ_SET_TDI = 19,
    ARMD_RQ_SET_TMS = 20,
    ARMD_RQ_SET_TCK = 21,
    ARMD_RQ_CYCLE_TCK = 22,
    ARMD_RQ_MULTI_CYCLE_TCK = 23,
    ARMD_RQ_GET_TDO = 24,
    ARMD_RQ_GET_RTCK = 25,
    ARMD_RQ_SET_NSRST = 26,
    ARMD_RQ_SHIFT_IN_IR = 28,
    ARMD_RQ_SCAN = 29,
    ARMD_RQ_EXECUTE_INSTRUCTION_IN = 31,
    ARMD_RQ_EXECUTE_DATA_IN = 32,
    ARMD_RQ_EXECUTE_DATA_OUT = 33,
    ARMD_RQ_EXECUTE_FULL_SPEED_INSTRUCTION = 34,
    ARMD_RQ_SET_ICEBREAKER_REGISTER = 35,
    ARMD_RQ_GET_ICEBREAKER_REGISTER = 36,
    ARMD_RQ_SET_REGISTER = 37,
    ARMD_RQ_GET_REGISTER = 38,
    ARMD_RQ_SET_REGISTER_WORDS = 39,
    ARMD_RQ_GET_REGISTER_WORDS = 40,
    ARMD_RQ_ENTER_DEBUG_STATE = 41,
    ARMD_RQ_EXIT_DEBUG_STATE = 42,
    ARMD_RQ_POKE_BYTES = 43,
    ARMD_RQ_PEEK_BYTES = 44,
    ARMD_RQ_POKE_HALFWORDS = 45,
    ARMD_RQ_PEEK_HALFWORDS = 46,
    ARMD_RQ_POKE_WORDS = 47,
    ARMD_RQ_PEEK_WORDS = 48,
    ARMD_RQ_WORD_ALIGNED_POKE_BYTES = 49,
    ARMD_RQ_WORD_ALIGNED_PEEK_BYTES = 50,
    ARMD_RQ_WORD_ALIGNED_VERIFY_BYTES = 51,
    ARMD_RQ_COMM_WRITE_WORDS = 52,
    ARMD_RQ_COMM_WRITE_WORDS_NOSYNC = 53,
    ARMD_RQ_COMM_READ_WORDS = 54,
    ARMD_RQ_XSCALE_SHIFT_IN_IR = 56,
    ARMD_RQ_XSCALE_SET_SELDCSR = 57,
    ARMD_RQ_XSCALE_LOAD_MINI_ICACHE = 58,
    ARMD_RQ_XSCALE_INVALIDATE_MINI_ICACHE_LINES = 59,
    ARMD_RQ_XSCALE_COMM_READ_WORDS = 60,
    ARMD_RQ_XSCALE_COMM_WRITE_WORDS = 61,
    ARMD_RQ_XSCALE_COMM_WRITE_WORDS_HIGH_SPEED = 62,
    ARMD_RQ_SHIFT_IN_OUT_DR = 64,
    ARMD_RQ_GET_CONNECTION_STATE = 65,
    ARMD_RQ_ADIV5_SET_REGISTER = 66,
    ARMD_RQ_ADIV5_GET_REGISTER = 67,
    ARMD_RQ_ADIV5_POKE_BYTES = 69,
    ARMD_RQ_ADIV5_PEEK_BYTES = 70,
    ARMD_RQ_ADIV5_POKE_HALFWORDS = 71,
    ARMD_RQ_ADIV5_PEEK_HALFWORDS = 72,
    ARMD_RQ_ADIV5_POKE_WORDS = 73,
    ARMD_RQ_ADIV5_PEEK_WORDS = 74,
    ARMD_RQ_ADIV5_ENTER_DEBUG_STATE = 75,
    ARMD_RQ_ADIV5_EXIT_DEBUG_STATE = 76,
    ARMD_RQ_DEBUG_INTERFACE_SUPPORTED = 77,
    ARMD_RQ_SET_ARMDI_DEBUG_REGISTER = 78,
    ARMD_RQ_GET_ARMDI_DEBUG_REGISTER = 79,
    ARMD_RQ_SET_PARAMS = 80,
    ARMD_RQ_SHIFT_IN_OUT = 81,
    ARMD_RQ_RUN_TEST_IDLE = 82,
    ARMD_RQ_CLAIM_INTERFACE = 83,
    ARMD_RQ_RELEASE_INTERFACE = 84,
    ARMD_RQ_SET_MAXIMUM_JTAG_FREQUENCY = 85,
    ARMD_RQ_EXECUTE_DATA_IN_THUMB = 86,
    ARMD_RQ_EXECUTE_DATA_OUT_THUMB = 87,
    ARMD_RQ_SHIFT_IN_OUT2 = 88,
    ARMD_RQ_GET_OPERATING_VOLTAGE = 89, // DravoConnect Pro only
    ARMD_RQ_ADIV5_ENABLE_SWD = 90,
    ARMD_RQ_ADIV5_RESET_DP = 91,
    ARMD_RQ_ADIV5_SET_AP_NOT_DP = 92,
    ARMD_RQ_ADIV5_VERIFY_WORDS = 93,
    ARMD_RQ_SET_NTRST = 94,
    ARMD_RQ_ADIV5_GET_CORE_REGISTER = 95,
    ARMD_RQ_ADIV5_SET_CORE_REGISTER = 96,
    ARMD_RQ_ADIV5_GET_REGISTER2 = 97,
    ARMD_RQ_ADIV5_SET_REGISTER2 = 98,
};

// The first byte of the adapter's answer to open.
enum : u8 { ARMD_REMOTE_OPEN_ACK = 0xEF };

// The largest bit streams the bit-stream requests carry (bits × count).
enum : int {
    ARMD_REMOTE_SHIFT_IN_OUT2_BITS = 8192, // request 88
    ARMD_REMOTE_SHIFT_IN_OUT_BITS = 512,   // request 81
    ARMD_REMOTE_SHIFT_IN_OUT_DR_BYTES = 63, // request 64: data bytes one frame carries
};

// ARMD_init, then the remote entries. The version cache is cleared.
_armd_t *ARMD_initRemoteDriver(_armd_t *armd);
// ARMD_initRemoteDriver, then claimInterface sends 83 and releaseInterface 84.
_armd_t *ARMD_initRemoteMulticonnDriver(_armd_t *armd);
// Request 85 (the adapter sets its own clock for the frequency in Hz); returns 1. Not an
// entry of the table: the adapter drivers call it.
int ARMD_REMOTE_setMaximumJTAGFrequency(_armd_t *armd, u32 frequency);

// "After m.n": major > m, or major = m and minor > n. "Up to m.n" is its negation.
inline bool ARMD_REMOTE_versionAfter(u32 major, u32 minor, u32 m, u32 n)
{
    return major > m || (major == m && minor > n);
}

// The link of the handle, checked; each throws the timeout texts above on a short transfer
// and does nothing for a length of 0 or less. For the adapter drivers' own requests.
void ARMD_REMOTE_write(_armd_t *armd, const u8 *bytes, int count);
void ARMD_REMOTE_read(_armd_t *armd, u8 *bytes, int count);
// The remote open after the model's own preamble: copies the parameters, clears state, sends
// request 16 and checks the answer (see the entry). Frees the link when it throws.
int ARMD_REMOTE_open(_armd_t *armd, void *device, _armd_params_t *params, char *versionText);
