// The driver of JTAG/SWD adapters built on FTDI's FT2232 family: MPSSE command bytes over the
// FTDI data link, under the shift-in/out remote layer. The agent is an _armd_ftd2xx_t: the
// handle of the agent library followed by this driver's fields.
#pragma once

#include "probe/armd/armd.h"

#include <string>

// A byte store for MPSSE commands not yet sent.
class Buffer
{
public:
    explicit Buffer(int size) : start(new u8[size_t(size)]), end(start + size), write(start) {}
    virtual ~Buffer() { delete[] start; }
    Buffer(const Buffer &) = delete;
    Buffer &operator=(const Buffer &) = delete;
    u8 *start, *end, *write;
};

// The adapter's pin assignment, from the target's properties (the 16 MPSSE lines: low byte
// 0-7, high byte 8-15; lines 0 TCK, 1 TDI, 2 TDO, 3 TMS and 7 RTCK are fixed).
struct armd_ftd2xx_pins_t {
    u16 outputValue, outputDirection, outputValue2;
    u16 trstMask, trstXORMask, srstMask, srstXORMask;
    u16 swdEnableMask, swdEnableXORMask, swdDirectionMask, swdDirectionXORMask;
    u16 connectedLedMask, connectedLedXORMask, runningLedMask, runningLedXORMask;
};

struct _armd_ftd2xx_t {
    _armd_t armd;
    u16 pinState, pinDirection;
    armd_ftd2xx_pins_t pins;
    Buffer *commandBuffer; // created by open
};

enum : int { ARMD_FTD2XX_COMMAND_BUFFER = 131072 };

// The shift-in/out remote driver, the pin settings (SWD lines defaulted from the nTRST lines
// when both SWD masks are 0; line 1 always joins swdEnableMask), this driver's entries (the SWD
// transfers when params holds ARMD_FLAG_SWD), and a new FTDI link on {vid, pid, serial} and
// the channel in link. A link that cannot be opened throws its HException.
void ARMD_initFtd2xxDriver(_armd_ftd2xx_t *agent, _armd_params_t *params, int vendorId, int productId,
                           const std::string &serialNumber, const armd_ftd2xx_pins_t &pins, int channel,
                           const char *unused = nullptr);
// The serial number of the opened chip.
std::string ARMD_ftd2xxGetSerialNumber(_armd_t *agent);
