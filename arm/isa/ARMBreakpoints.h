// The breakpoints planted in an ARM target: the common state (ignore count, flags), the
// address-range breakpoint every concrete ARM breakpoint derives from, and the set that plants
// them, decides after a stop which were hit, and removes them.
#pragma once

#include "target/DebuggerBreakpoint.h"

#include <QString>

#include <cstdint>
#include <set>

class ARMBreakpoint : public DebuggerBreakpoint
{
public:
    // Flag bits; bits 3 (data read), 4 (data write) and the others belong to the concrete
    // classes.
    enum Flags : std::uint32_t {
        Inverted = 1u << 0,  // hit when the address is outside the range
        Temporary = 1u << 1,
        MatchStopAddress = 1u << 2,
        Permanent = 1u << 6,
    };

    ARMBreakpoint();
    ARMBreakpoint(int count, unsigned flags);

    int getCount() override { return m_count; }
    bool isPermanent() override { return m_flags & Permanent; }

    void setCount(int count);
    void setTemporary(bool temporary);
    bool isTemporary() const { return m_flags & Temporary; }
    bool isInverted() const { return m_flags & Inverted; }

    // Remove from / plant in the target.
    virtual void clear() = 0;
    virtual void set() = 0;
    // Whether a stop at address is this breakpoint's; counted is set when an ignored hit was
    // counted down.
    virtual bool hasHit(unsigned address, bool &counted) = 0;
    // True when resuming at address must first step one instruction with it removed.
    virtual bool requireSingleStep(unsigned address) = 0;
    virtual bool isInRange(unsigned address) = 0;
    virtual void dump() = 0;

    // The ignore-count step of a hit test: with a count configured, hits are ignored (and
    // counted) until the count runs out; the count then reloads.
    bool doCount(bool hit, bool &counted);

    int m_count;
    int m_countReload;
    std::uint32_t m_flags;
    std::uint32_t m_reserved[2] = {0, 0};
    // The breakpoints the debugger made for one request (one source line can need several
    // addresses): the one made before this one, and the one made after it.
    ARMBreakpoint *older = nullptr;
    ARMBreakpoint *newer = nullptr;
    // A function breakpoint's location past the function's prologue (not one of its inlined
    // instances): at a stop there, the code inlined from that address on is no frame of its
    // own (gdb's rule), the function is.
    bool functionStop = false;
    // A temporary breakpoint that stays over the stops elsewhere (a step's, another breakpoint's)
    // and goes at the first stop at its place: taking the temporary breakpoints out leaves it.
    bool heldUntilHit = false;
};

class ARMRangedBreakpoint : public ARMBreakpoint
{
public:
    ARMRangedBreakpoint();
    ARMRangedBreakpoint(unsigned address, unsigned size, unsigned dataValue, unsigned dataMask,
                        int count, unsigned flags);

    // "0x%08x-0x%08x" (first and last address) when the size is above 1, else "0x%08x".
    QString getDescription() override;
    // "0x" and the address in lower-case hexadecimal without leading zeros.
    QString getAddress() override;
    unsigned getSize() override { return m_size; }
    bool hasHit(unsigned address, bool &counted) override;
    bool isInRange(unsigned address) override;
    void dump() override;

    std::uint32_t m_address;
    std::uint32_t m_size;
    std::uint32_t m_dataValue;
    std::uint32_t m_dataMask;
};

class ARMBreakpoints
{
public:
    using Set = std::set<ARMBreakpoint *>;

    ARMBreakpoints() = default;
    // Empties both sets without deleting the breakpoints.
    ~ARMBreakpoints();
    ARMBreakpoints(const ARMBreakpoints &) = delete;
    ARMBreakpoints &operator=(const ARMBreakpoints &) = delete;

    Set &breakpoints() { return m_breakpoints; }
    Set &matchedBreakpoints() { return m_matchedBreakpoints; }

    bool add(ARMBreakpoint *breakpoint);
    // False when not held; neither clears it from the target nor deletes it.
    bool remove(ARMBreakpoint *breakpoint);
    ARMBreakpoint *isSet(unsigned address, bool includeTemporary);
    ARMBreakpoint *requireSingleStep(unsigned address);
    void set();
    // The stop analysis: every breakpoint's hit test; the non-temporary ones that hit become
    // the matched set.
    bool hasHit(unsigned address, bool &counted);
    void clearMatchedBreakpoints() { m_matchedBreakpoints.clear(); }
    // Deletes every breakpoint (or only the temporary ones); the target is not touched.
    void removeBreakpoints(bool temporaryOnly);
    void clearAndRemoveBreakpoints(bool temporaryOnly);

private:
    Set m_breakpoints;
    Set m_matchedBreakpoints;
};
