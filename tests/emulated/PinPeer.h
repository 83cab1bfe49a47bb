// The pin seam between a probe driver and an emulated target: the JTAG/SWD lines as a wire
// sees them. A clock is one full TCK period: the falling edge (TDO changes), then the rising
// edge (TMS and TDI are sampled).
#pragma once

class PinPeer
{
public:
    virtual ~PinPeer() = default;
    virtual void setTDI(int level) = 0;
    virtual void setTMS(int level) = 0;
    virtual void fallingEdge() = 0;
    virtual void risingEdge() = 0;
    void clock()
    {
        fallingEdge();
        risingEdge();
    }
    // The level on TDO (in SWD mode: on SWDIO) now.
    virtual int tdo() = 0;
    virtual int rtck() { return 0; }
    virtual void setNTRST(int) {}
    virtual void setNSRST(int) {}
};
