#include "arm/target/BrevaneARMv6DebugInterface.h"

#include <algorithm>
#include <vector>

namespace {

using R = ARMRegisters::Register;

constexpr unsigned kUser = 0x10, kFiq = 0x11, kIrq = 0x12, kSupervisor = 0x13, kAbort = 0x17, kUndefined = 0x1B,
                   kSystem = 0x1F;
constexpr unsigned kThumbBit = 1u << 5, k32BitModeBit = 1u << 4;

bool userOrSystem(unsigned mode) { return mode == kUser || mode == kSystem; }

// The slots of a mode's own bank: the first slot of r13 (r8 for FIQ), how many registers
// precede the SPSR, and the SPSR's slot.
struct Bank {
    unsigned mode;
    unsigned first;
    unsigned count;
};
// In the order the other modes are read and written.
constexpr Bank kBanks[] = {
    {kFiq, 17, 7}, {kIrq, 31, 2}, {kSupervisor, 25, 2}, {kAbort, 28, 2}, {kUndefined, 34, 2},
};

const Bank *bankOf(unsigned mode)
{
    for (const Bank &b : kBanks)
        if (b.mode == mode)
            return &b;
    return nullptr;
}

unsigned raw(ARMRegisters &file, unsigned i) { return file.ARMRegisters::getRegister(R(i)); }
void setRaw(ARMRegisters &file, unsigned i, unsigned v) { file.ARMRegisters::setRegister(R(i), v); }

} // namespace

void BrevaneARMv6DebugInterface::saveRegister(ARMRegisters &registers, int i, unsigned value)
{
    setRaw(registers, unsigned(i), value);
    registerSaved[i] = true;
}

void BrevaneARMv6DebugInterface::saveCurrentModeRegisters(ARMRegisters &registers)
{
    for (unsigned i = 0; i < kNumRegisters; ++i)
        setRaw(registers, i, kUnreadFiller);
    unsigned r[15];
    for (int n = 0; n < 15; ++n)
        r[n] = readARMRegister(n);
    executeARMInstruction(MOV_R0_PC);
    const unsigned rawPC = readARMRegister(0);
    executeARMInstruction(MRS_R0_CPSR);
    const unsigned cpsr = readARMRegister(0);
    const unsigned pc = rawPC - ((cpsr & kThumbBit) ? 4 : 8);
    const unsigned mode = cpsr & 0x1F;
    unsigned spsr = 0;
    if (!userOrSystem(mode))
        spsr = readSPSR();

    std::fill(std::begin(registerSaved), std::end(registerSaved), false);
    for (int n = 0; n < 8; ++n)
        saveRegister(registers, n, r[n]);
    saveRegister(registers, 15, pc);
    saveRegister(registers, 16, cpsr);
    if (cpsr & k32BitModeBit) {
        if (userOrSystem(mode)) {
            for (int n = 8; n < 15; ++n)
                saveRegister(registers, n, r[n]);
        } else if (mode == kFiq) {
            for (int n = 8; n < 15; ++n)
                saveRegister(registers, 17 + (n - 8), r[n]);
            saveRegister(registers, 24, spsr);
        } else if (const Bank *b = bankOf(mode)) {
            for (int n = 8; n < 13; ++n)
                saveRegister(registers, n, r[n]);
            saveRegister(registers, int(b->first), r[13]);
            saveRegister(registers, int(b->first + 1), r[14]);
            saveRegister(registers, int(b->first + 2), spsr);
        }
    }
    std::fill(std::begin(registerModified), std::end(registerModified), false);
}

void BrevaneARMv6DebugInterface::saveOtherModeRegisters(ARMRegisters &registers)
{
    const unsigned mode = raw(registers, 16) & 0x1F;
    if (mode == kFiq) {
        switchMode(kSystem);
        for (int n = 8; n < 15; ++n)
            saveRegister(registers, n, readARMRegister(n));
    } else if (!userOrSystem(mode)) {
        switchMode(kSystem);
        saveRegister(registers, 13, readARMRegister(13));
        saveRegister(registers, 14, readARMRegister(14));
    }
    for (const Bank &b : kBanks) {
        if (b.mode == mode)
            continue;
        switchMode(b.mode);
        const int firstRegister = b.mode == kFiq ? 8 : 13;
        for (unsigned k = 0; k < b.count; ++k)
            saveRegister(registers, int(b.first + k), readARMRegister(firstRegister + int(k)));
        saveRegister(registers, int(b.first + b.count), readSPSR());
    }
    std::fill(std::begin(registerSaved), std::end(registerSaved), true);
}

void BrevaneARMv6DebugInterface::writeRegisterIfModified(ARMRegisters &registers, int i)
{
    if (!registerModified[i])
        return;
    const unsigned value = raw(registers, unsigned(i));
    if (i >= 17 && i <= 21) {
        writeARMRegister(i - 9, value);
    } else if (i == 22 || i == 25 || i == 28 || i == 31 || i == 34) {
        writeARMRegister(13, value);
    } else if (i == 23 || i == 26 || i == 29 || i == 32 || i == 35) {
        writeARMRegister(14, value);
    } else if (i == 24 || i == 27 || i == 30 || i == 33 || i == 36) {
        writeARMRegister(0, value);
        executeARMInstruction(MSR_SPSR_FSXC_R0);
    } else {
        writeARMRegister(i, value);
    }
}

void BrevaneARMv6DebugInterface::restoreModifiedRegisters(ARMRegisters &registers)
{
    const unsigned cpsr = raw(registers, 16);
    const unsigned mode = cpsr & 0x1F;
    const auto anyModified = [&](unsigned first, unsigned last) {
        for (unsigned i = first; i <= last; ++i)
            if (registerModified[i])
                return true;
        return false;
    };
    // User-bank registers held in other banks.
    if (mode == kFiq && anyModified(8, 14)) {
        switchMode(kSystem);
        for (int i = 8; i <= 14; ++i)
            writeRegisterIfModified(registers, i);
    } else if (!userOrSystem(mode) && mode != kFiq && anyModified(13, 14)) {
        switchMode(kSystem);
        writeRegisterIfModified(registers, 13);
        writeRegisterIfModified(registers, 14);
    }
    // The banks of the other modes.
    for (const Bank &b : kBanks) {
        const unsigned last = b.first + b.count;
        if (b.mode == mode || !anyModified(b.first, last))
            continue;
        switchMode(b.mode);
        for (unsigned i = b.first; i <= last; ++i)
            writeRegisterIfModified(registers, int(i));
    }
    writeARMRegister(0, cpsr);
    executeARMInstruction(MSR_CPSR_FSXC_R0);
    if (ISBRequiredAfterCPSRWrite())
        executeARMInstruction(ISB);
    writeARMRegister(0, raw(registers, 15) + ((cpsr & kThumbBit) ? 1 : 0));
    executeARMInstruction(MOV_PC_R0);
    if (cpsr & k32BitModeBit) {
        if (userOrSystem(mode)) {
            for (int i = 8; i <= 14; ++i)
                writeRegisterIfModified(registers, i);
        } else if (mode == kFiq) {
            for (int i = 17; i <= 24; ++i)
                writeRegisterIfModified(registers, i);
        } else if (const Bank *b = bankOf(mode)) {
            for (int i = 8; i <= 12; ++i)
                writeRegisterIfModified(registers, i);
            for (unsigned i = b->first; i <= b->first + 2; ++i)
                writeRegisterIfModified(registers, int(i));
        }
    }
    registerModified[0] = registerModified[1] = true;
    for (int i = 0; i <= 7; ++i)
        writeRegisterIfModified(registers, i);
}

void BrevaneARMv6DebugInterface::saveUserModeRegisters(unsigned *buffer)
{
    switchMode(kSystem);
    buffer[0] = readARMRegister(13);
    buffer[1] = readARMRegister(14);
}

void BrevaneARMv6DebugInterface::saveUserModeRegistersFromFIQMode(unsigned *buffer)
{
    switchMode(kSystem);
    for (int n = 8; n <= 14; ++n)
        buffer[n - 8] = readARMRegister(n);
}

void BrevaneARMv6DebugInterface::saveFIQModeRegisters(unsigned *buffer)
{
    switchMode(kFiq);
    for (int n = 8; n <= 14; ++n)
        buffer[n - 8] = readARMRegister(n);
    buffer[7] = readSPSR();
}

void BrevaneARMv6DebugInterface::saveNonCurrentModeRegisters(ARMRegisters::OperatingMode mode, unsigned *buffer)
{
    switchMode(unsigned(mode));
    buffer[0] = readARMRegister(13);
    buffer[1] = readARMRegister(14);
    buffer[2] = readSPSR();
}

// ---- memory --------------------------------------------------------------------------------------

template <class T>
void BrevaneARMv6DebugInterface::transferUnits(unsigned address, unsigned n, T *values, bool store,
                                               unsigned instruction)
{
    preMemoryOperation();
    try {
        writeARMRegister(0, address);
        for (unsigned i = 0; i < n; ++i) {
            if (store)
                writeARMRegister(1, values[i]);
            executeARMInstruction(instruction);
            if (!store)
                values[i] = T(readARMRegister(1));
        }
    } catch (...) {
        postMemoryOperation();
        throw;
    }
    postMemoryOperation();
}

void BrevaneARMv6DebugInterface::pokeBytes(unsigned address, unsigned n, const unsigned char *bytes)
{
    transferUnits(address, n, const_cast<unsigned char *>(bytes), true, STRB_R1_R0_POST1);
}

void BrevaneARMv6DebugInterface::peekBytes(unsigned address, unsigned n, unsigned char *bytes)
{
    transferUnits(address, n, bytes, false, LDRB_R1_R0_POST1);
}

void BrevaneARMv6DebugInterface::pokeShorts(unsigned address, unsigned n, const unsigned short *values)
{
    transferUnits(address & ~1u, n, const_cast<unsigned short *>(values), true, STRH_R1_R0_POST2);
}

void BrevaneARMv6DebugInterface::peekShorts(unsigned address, unsigned n, unsigned short *values)
{
    transferUnits(address & ~1u, n, values, false, LDRH_R1_R0_POST2);
}

namespace {

unsigned wordOf(const unsigned char *b, bool bigEndian)
{
    return bigEndian ? unsigned(b[0]) << 24 | unsigned(b[1]) << 16 | unsigned(b[2]) << 8 | b[3]
                     : unsigned(b[3]) << 24 | unsigned(b[2]) << 16 | unsigned(b[1]) << 8 | b[0];
}

void bytesOf(unsigned w, unsigned char *b, bool bigEndian)
{
    for (unsigned k = 0; k < 4; ++k)
        b[k] = static_cast<unsigned char>(w >> (8 * (bigEndian ? 3 - k : k)));
}

} // namespace

void BrevaneARMv6DebugInterface::downloadBytes(unsigned address, unsigned n, const unsigned char *bytes,
                                               bool bigEndian)
{
    if (n && (address & 3)) {
        const unsigned head = std::min(4 - (address & 3), n);
        pokeBytes(address, head, bytes);
        address += head;
        bytes += head;
        n -= head;
    }
    if (const unsigned words = n / 4) {
        std::vector<unsigned> body(words);
        for (unsigned i = 0; i < words; ++i)
            body[i] = wordOf(bytes + 4 * i, bigEndian);
        pokeWords(address, words, body.data());
        address += 4 * words;
        bytes += 4 * words;
        n -= 4 * words;
    }
    if (n)
        pokeBytes(address, n, bytes);
}

void BrevaneARMv6DebugInterface::uploadBytes(unsigned address, unsigned n, unsigned char *bytes, bool bigEndian)
{
    if (n && (address & 3)) {
        const unsigned head = std::min(4 - (address & 3), n);
        peekBytes(address, head, bytes);
        address += head;
        bytes += head;
        n -= head;
    }
    if (const unsigned words = n / 4) {
        std::vector<unsigned> body(words);
        peekWords(address, words, body.data());
        for (unsigned i = 0; i < words; ++i)
            bytesOf(body[i], bytes + 4 * i, bigEndian);
        address += 4 * words;
        bytes += 4 * words;
        n -= 4 * words;
    }
    if (n)
        peekBytes(address, n, bytes);
}

// ---- coprocessors and single instructions --------------------------------------------------------

bool BrevaneARMv6DebugInterface::executeMCR(unsigned coprocessor, unsigned op1, unsigned crn, unsigned crm,
                                            unsigned op2, unsigned long value)
{
    writeARMRegister(0, unsigned(value));
    executeARMInstruction(coprocessorTransfer(false, coprocessor, op1, crn, crm, op2));
    return true;
}

bool BrevaneARMv6DebugInterface::executeMRC(unsigned coprocessor, unsigned op1, unsigned crn, unsigned crm,
                                            unsigned op2, unsigned long &value)
{
    executeARMInstruction(coprocessorTransfer(true, coprocessor, op1, crn, crm, op2));
    value = readARMRegister(0);
    return true;
}

bool BrevaneARMv6DebugInterface::executeInstruction(unsigned long instruction, int inputs, int outputs,
                                                    unsigned long *r0, unsigned long *r1)
{
    if (inputs != 0)
        writeARMRegister(0, unsigned(*r0));
    if (inputs == 2)
        writeARMRegister(1, unsigned(*r1));
    executeARMInstruction(unsigned(instruction));
    if (outputs != 0)
        *r0 = readARMRegister(0);
    if (outputs == 2)
        *r1 = readARMRegister(1);
    return true;
}
