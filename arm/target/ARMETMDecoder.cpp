#include "arm/target/ARMETMDecoder.h"

#include <memory>

namespace {

int signExtend(unsigned value, unsigned bits)
{
    const unsigned m = 1u << (bits - 1);
    value &= (1u << bits) - 1;
    return int((value ^ m) - m);
}

unsigned replaceBits(unsigned value, unsigned low, unsigned width, unsigned field)
{
    const unsigned mask = ((width == 32 ? 0u : (1u << width)) - 1) << low;
    return (value & ~mask) | ((field << low) & mask);
}

} // namespace

ARMETMDecoder::ARMETMDecoder(ARM::ARMInstructionSetArchitecture architecture, ARM::ARMCoreType coreType,
                             std::vector<unsigned> &output)
    : ARMNullInstructionSetDecoder(architecture, coreType), result(output)
{
}

// ---- branch callbacks: branchOffset is added to the sequential next address ------------------

void ARMETMDecoder::ThumbConditionalBranch(unsigned, unsigned imm8)
{
    if (branchTaken)
        branchOffset = signExtend(imm8 << 1, 9) + 2;
}

void ARMETMDecoder::ThumbUnconditionalBranch(unsigned imm11)
{
    branchOffset = signExtend(imm11 << 1, 12) + 2;
}

void ARMETMDecoder::ThumbCompareWithZeroAndBranch(bool, unsigned offset, unsigned)
{
    // CBZ/CBNZ branch only when the comparison holds, which the atom tells (E taken, N not).
    if (branchTaken)
        branchOffset = int(offset) + 2;
}

void ARMETMDecoder::ThumbBLBLXprefix(unsigned imm11)
{
    branchOffset = signExtend(imm11 << 12, 23) + 2;
}

void ARMETMDecoder::ThumbBLsuffix(unsigned imm11)
{
    branchOffset += int(imm11 * 2);
}

void ARMETMDecoder::ThumbBLXsuffix(unsigned imm11)
{
    branchOffset += int(imm11 * 2);
}

void ARMETMDecoder::Thumb2Branch(int offset)
{
    branchOffset = offset;
}

void ARMETMDecoder::Thumb2BranchWithLink(int offset)
{
    branchOffset = offset;
}

void ARMETMDecoder::Thumb2BranchWithLinkAndExchange(int offset)
{
    branchOffset = offset;
}

void ARMETMDecoder::Thumb2BranchConditional(unsigned, int offset)
{
    if (branchTaken)
        branchOffset = signExtend(unsigned(offset), 21);
}

namespace {

// Thumb instructions that write the PC from a register or memory, whose target only a branch
// packet gives: mask, value of the first halfword, and for 32-bit ones of the second.
struct IndirectBranchRow
{
    bool wide;
    unsigned mask1, value1, mask2, value2;
};

const IndirectBranchRow kIndirectBranches[] = {
    // 16-bit: BX/BLX Rm; POP with the PC; ADD or MOV (high registers) with Rd = PC.
    {false, 0xFF00, 0x4700, 0, 0},
    {false, 0xFF00, 0xBD00, 0, 0},
    {false, 0xFD87, 0x4487, 0, 0},
    // 32-bit: LDM/POP.W with the PC in the list; LDR.W with Rt = PC (literal included);
    // TBB/TBH; SUBS PC, LR.
    {true, 0xFE50, 0xE810, 0x8000, 0x8000},
    {true, 0xFF70, 0xF850, 0xF000, 0xF000},
    {true, 0xFFF0, 0xE8D0, 0xFFE0, 0xF000},
    {true, 0xFFFF, 0xF3DE, 0xFF00, 0x8F00},
};

bool writesPCIndirectly(unsigned first, unsigned second, bool wide)
{
    for (const IndirectBranchRow &row : kIndirectBranches)
        if (row.wide == wide && (first & row.mask1) == row.value1 && (second & row.mask2) == row.value2)
            return true;
    return false;
}

} // namespace

bool ARMETMDecoder::getNextThumb2Address(unsigned address, bool taken, unsigned &next)
{
    lastWasIndirect = false;
    const unsigned a = address & ~1u;
    unsigned first = 0;
    if (!getInstruction(a, false, first))
        return false;
    branchOffset = 0;
    branchTaken = taken;
    m_thumb32Pending = false;
    decodeThumbInstruction(first);
    unsigned length = 2;
    if (m_thumb32Pending) {
        unsigned second = 0;
        if (!getInstruction(a + 2, false, second)) {
            m_thumb32Pending = false;
            return false;
        }
        decodeThumbInstruction(second);
        m_thumb32Pending = false;
        lastWasIndirect = taken && writesPCIndirectly(first & 0xFFFF, second & 0xFFFF, true);
        // A v4T..v6 BL/BLX pair is two halfwords whose prefix already counts the second one.
        length = ARM::hasThumb2(m_architecture) ? 4 : 2;
        if (!taken && length == 2)
            length = 4;
    } else {
        lastWasIndirect = taken && writesPCIndirectly(first & 0xFFFF, 0, false);
    }
    next = (a + length + (taken ? unsigned(branchOffset) : 0u)) | 1u;
    return true;
}

// ---- ETMv1 ------------------------------------------------------------------------------------

bool ARMETMDecoder::checkAPOCycle(ARMETMTraceEntry &cycle, bool &trigger)
{
    if (cycle.pipelineStatus == StatusTrigger) {
        cycle.pipelineStatus = cycle.tracePacket & 0x7;
        trigger = true;
    }
    return cycle.pipelineStatus != StatusBE && cycle.pipelineStatus != StatusBEData;
}

bool ARMETMDecoder::getAddress(ETMV1PortSize portSize, const ARMETMTraceEntry *entries, unsigned count, unsigned i,
                               unsigned apo, unsigned &address, unsigned &reason)
{
    // The address starts at the (apo + 1)-th cycle with trace sync set, counting from cycle i.
    unsigned start = i;
    unsigned seen = 0;
    for (; start < count; ++start)
        if (entries[start].traceSync && seen++ == apo)
            break;
    if (start >= count)
        return false;

    // Bytes of the packets from the start on: 8-bit one a cycle, 4-bit a nibble a cycle (low
    // first), 16-bit two a cycle (low first). Gathering stops after a byte with bit 7 clear,
    // after five bytes, or at the last cycle.
    unsigned bytes[5];
    unsigned n = 0;
    bool lastContinues = true;
    for (unsigned j = start; j < count && n < 5 && lastContinues;) {
        unsigned parts[2];
        unsigned partCount = 0;
        if (portSize == ETMV1Port8Bit) {
            parts[partCount++] = entries[j++].tracePacket & 0xFF;
        } else if (portSize == ETMV1Port4Bit) {
            unsigned b = entries[j++].tracePacket & 0xF;
            if (j < count)
                b |= (entries[j++].tracePacket & 0xF) << 4;
            parts[partCount++] = b;
        } else if (portSize == ETMV1Port16Bit) {
            parts[partCount++] = entries[j].tracePacket & 0xFF;
            parts[partCount++] = (entries[j++].tracePacket >> 8) & 0xFF;
        } else {
            return false;
        }
        for (unsigned k = 0; k < partCount && n < 5 && lastContinues; ++k) {
            bytes[n] = parts[k];
            lastContinues = bytes[n++] & 0x80;
        }
    }
    if (n == 0 || lastContinues)
        return false;
    unsigned value = address;
    for (unsigned k = 0; k < n && k < 4; ++k)
        value = replaceBits(value, 7 * k, 7, bytes[k] & 0x7F);
    reason = 0xFF;
    if (n == 5) {
        value = replaceBits(value, 28, 4, bytes[4] & 0xF);
        reason = (bytes[4] >> 4) & 0x7;
    }
    address = value;
    return true;
}

ARMETMDecoder::DecodedARMETMTraceEntry *ARMETMDecoder::decode(ETMV1PortSize portSize,
                                                              const ARMETMTraceEntry *entries, unsigned count,
                                                              unsigned &decodedCount,
                                                              DecodedARMETMTraceEntry *&trigger)
{
    auto out = std::make_unique<DecodedARMETMTraceEntry[]>(count ? count : 1);
    decodedCount = 0;
    trigger = nullptr;
    unsigned current = 0;
    bool valid = false;
    unsigned lastBranch = 0;
    bool triggerPending = false;
    long triggerIndex = -1;
    auto record = [&](unsigned status) -> DecodedARMETMTraceEntry & {
        DecodedARMETMTraceEntry &e = out[decodedCount];
        e.address = current;
        e.status = std::uint8_t(status);
        e.addressValid = valid;
        e.reason = 0xFF;
        if (triggerPending) {
            triggerIndex = decodedCount;
            triggerPending = false;
        }
        ++decodedCount;
        return e;
    };

    unsigned i = 0;
    ARMETMTraceEntry cycle{};
    bool reuse = false; // a trigger cycle handled again with its real status
    while (i < count) {
        if (!reuse)
            cycle = entries[i];
        reuse = false;
        const bool thumb = current & 1;
        switch (cycle.pipelineStatus) {
        case StatusIE: {
            record(StatusIE);
            unsigned step = 1;
            if (valid) {
                const unsigned a = current & ~1u;
                unsigned insn = 0;
                if (!getInstruction(a, !thumb, insn)) {
                    valid = false;
                    current += thumb ? 2 : 4;
                } else if (thumb) {
                    insn &= 0xFFFF;
                    if ((insn & 0xF000) == 0xD000) {
                        current = (a + 4 + unsigned(signExtend(insn, 8) * 2)) | 1;
                    } else if ((insn & 0xF800) == 0xE000) {
                        current = (a + 4 + unsigned(signExtend(insn, 11) * 2)) | 1;
                    } else if ((insn & 0xF800) == 0xF000) {
                        unsigned second = 0;
                        if (!getInstruction(a + 2, false, second)) {
                            valid = false;
                            current += 2;
                        } else {
                            second &= 0xFFFF;
                            unsigned target = a + 4 + unsigned(signExtend(insn, 11) * 4096) + (second & 0x7FF) * 2;
                            if ((second & 0xF800) == 0xE800)
                                current = target & ~3u;
                            else
                                current = target | 1;
                            step = 2; // the cycle of the second halfword
                        }
                    } else {
                        current = (a + 2) | 1;
                    }
                } else if (((insn >> 25) & 7) == 5) {
                    current = current + 8 + unsigned(signExtend(insn, 24) * 4);
                } else {
                    current += 4;
                }
            } else {
                current += thumb ? 2 : 4;
            }
            i += step;
            break;
        }
        case StatusIN:
            record(StatusIN);
            current += thumb ? 2 : 4;
            ++i;
            break;
        case StatusTrigger:
            triggerPending = true;
            cycle.pipelineStatus = cycle.tracePacket & 0x7;
            reuse = cycle.pipelineStatus != StatusTrigger; // a trigger of a trigger is just a cycle
            if (!reuse)
                ++i;
            break;
        case StatusBE: {
            if (i + 2 >= count) {
                i = count;
                break;
            }
            ARMETMTraceEntry first = entries[i + 1], second = entries[i + 2];
            bool marked = false;
            if (!checkAPOCycle(first, marked)) {
                ++i;
                break;
            }
            if (!checkAPOCycle(second, marked)) {
                i += 2;
                break;
            }
            const unsigned apo = first.pipelineStatus + 4u * second.pipelineStatus;
            DecodedARMETMTraceEntry &e = record(StatusBE);
            if (marked)
                triggerIndex = long(&e - out.get());
            unsigned address = lastBranch, reason = 0xFF;
            if (getAddress(portSize, entries, count, i, apo, address, reason)) {
                lastBranch = address;
                current = address;
                valid = true;
                e.reason = std::uint8_t(reason);
            } else {
                valid = false;
            }
            i += 3;
            break;
        }
        default:
            ++i;
            break;
        }
    }
    if (triggerIndex >= 0 && unsigned(triggerIndex) < decodedCount)
        trigger = &out[triggerIndex];
    return out.release();
}

void ARMETMDecoder::decodeV1Trace(ETMV1PortSize portSize, const ARMETMTraceEntry *entries, unsigned count)
{
    unsigned n = 0;
    DecodedARMETMTraceEntry *trigger = nullptr;
    std::unique_ptr<DecodedARMETMTraceEntry[]> decoded(decode(portSize, entries, count, n, trigger));
    for (unsigned k = 0; k < n; ++k) {
        const DecodedARMETMTraceEntry &e = decoded[k];
        // Reason code 3 is the exit from debug state, not an executed branch.
        if (e.addressValid && (e.status == StatusIE || (e.status == StatusBE && e.reason != 3)))
            result.push_back(e.address);
    }
}

// ---- ETMv3 ------------------------------------------------------------------------------------

bool ARMETMDecoder::getAsync(ETMv3Packet &packet)
{
    packet.kind = ETMv3Packet::ASync;
    unsigned zeros = 0;
    unsigned char b = 0;
    bool ended = false;
    while (getNextTraceByte(b)) {
        if (b == 0) {
            ++zeros;
        } else if (zeros >= 4 && b == 0x80) {
            ended = true;
            break;
        }
    }
    // Only the byte alignment is restored: the address stays as it was, as for a periodic
    // synchronisation, where the I-sync follows at once.
    return ended;
}

bool ARMETMDecoder::getIsync(ETMv3Packet &packet)
{
    packet.kind = ETMv3Packet::ISync;
    unsigned char b = 0;
    if (!getNextTraceByte(b))
        return false;
    packet.information = b;
    unsigned address = 0;
    for (unsigned k = 0; k < 4; ++k) {
        if (!getNextTraceByte(b))
            return false;
        address |= unsigned(b) << (8 * k);
    }
    currentAddress = address;
    packetAddress = address;
    synchronized = true;
    addressKnown = true;
    awaitingBranch = false;
    packet.address = address;
    return true;
}

bool ARMETMDecoder::getException(ETMv3Packet &packet)
{
    packet.exception = true;
    unsigned char b = 0;
    if (!getNextTraceByte(b))
        return false;
    unsigned number = (b >> 1) & 0xF;
    if (b & 0x80) {
        if (!getNextTraceByte(b))
            return false;
        number |= unsigned(b & 0x1F) << 4;
        if (b & 0x80 && !getNextTraceByte(b))
            return false;
    }
    packet.exceptionNumber = number;
    return true;
}

bool ARMETMDecoder::getBranch(unsigned header, ETMv3Packet &packet)
{
    packet.kind = ETMv3Packet::BranchAddress;
    // The bits a packet leaves out are those of the last address a packet gave, not of the
    // address the decoder has followed to since.
    unsigned address = replaceBits(packetAddress, 1, 6, header >> 1);
    unsigned char b = header;
    unsigned n = 1;
    bool exception = false;
    while (b & 0x80) {
        if (!getNextTraceByte(b))
            return false;
        ++n;
        if (n <= 4) {
            const unsigned low = 7 * (n - 1);
            if (b & 0x80) {
                address = replaceBits(address, low, 7, b & 0x7F);
            } else {
                address = replaceBits(address, low, 6, b & 0x3F);
                exception = b & 0x40;
            }
        } else {
            address = replaceBits(address, 28, 4, b & 0xF);
            exception = b & 0x40;
            break;
        }
    }
    packetAddress = address;
    packet.address = address;
    if (synchronized) {
        currentAddress = address;
        addressKnown = true;
        awaitingBranch = false;
    }
    if (exception)
        return getException(packet);
    return true;
}

void ARMETMDecoder::decodeV3Trace()
{
    unsigned char header = 0;
    bool aligned = !alignmentRequired;
    unsigned zeros = 0;
    while (getNextTraceByte(header)) {
        if (!aligned) {
            // The architecture's alignment: five zero bytes or more, then 0x80.
            if (header == 0x00) {
                ++zeros;
                continue;
            }
            aligned = header == 0x80 && zeros >= 5;
            zeros = 0;
            if (aligned) {
                ETMv3Packet packet;
                packet.kind = ETMv3Packet::ASync;
                packetDecoded(packet);
            }
            continue;
        }
        ETMv3Packet packet;
        packet.header = header;
        packet.synchronized = synchronized && addressKnown;
        bool complete = true;
        if (header == 0x00) {
            complete = getAsync(packet);
        } else if (header == 0x08) {
            complete = getIsync(packet);
        } else if ((header & 0x83) == 0x80 || (header & 0x83) == 0x82) {
            // Format 1 (1NEEEE00): E atoms then an optional N; format 2 (1000AB10): two atoms, E
            // where the bit is 0. Each atom is one instruction, followed while the address is
            // known; an instruction that cannot be fetched leaves a break and the address
            // unknown until the next branch packet or I-sync.
            const bool format1 = (header & 0x83) == 0x80;
            packet.kind = format1 ? ETMv3Packet::PHeaderFormat1 : ETMv3Packet::PHeaderFormat2;
            if (format1) {
                const unsigned e = (header >> 2) & 0xF;
                packet.atomCount = e + ((header & 0x40) ? 1 : 0);
                packet.atomExecuted = (1u << e) - 1;
            } else {
                packet.atomCount = 2;
                packet.atomExecuted = ((header & 0x8) ? 0 : 1) | ((header & 0x4) ? 0 : 2);
            }
            packetDecoded(packet);
            for (unsigned k = 0; k < packet.atomCount && synchronized; ++k) {
                if (!addressKnown) {
                    // Atoms after an indirect branch that no branch packet followed: the
                    // program is lost until one comes.
                    if (awaitingBranch) {
                        result.push_back(kBreak);
                        awaitingBranch = false;
                    }
                    break;
                }
                unsigned next = 0;
                if (getNextThumb2Address(currentAddress, packet.atomExecuted & (1u << k), next)) {
                    result.push_back(currentAddress);
                    currentAddress = next;
                    if (lastWasIndirect) {
                        addressKnown = false;
                        awaitingBranch = true;
                    }
                } else {
                    result.push_back(kBreak);
                    addressKnown = false;
                }
            }
            continue;
        } else if (header & 1) {
            complete = getBranch(header, packet);
        } else {
            if (synchronized)
                message(QString::asprintf("unknown packet 0x%02x\n", header));
            packet.kind = ETMv3Packet::Unknown;
        }
        if (!complete)
            return;
        packetDecoded(packet);
    }
}
