/*
 * Carries out memory operations by running functions of a loader program on the target core. The
 * constructor looks the functions up, startServer runs the loader until it reports a communication
 * buffer, and each operation then calls one function with its arguments in registers and bulk data
 * in that buffer. terminateServer flushes, lets the loader finish and checks its exit code where
 * the loader has an exit function. The loader talks either over the debug comms channel, through
 * dccChannel, or by halting with its answer in r0 to r3. Loader functions that return a status use
 * 1 for success.
 */
#include "arm/target/ARM_NVPROG_RPC_MemoryInterface.h"

#include "arm/target/ARMCommsChannelMemoryInterface.h"
#include "arm/target/ARMDIDebugInterface.h"
#include "arm/target/ARMHardwareTargetInterface.h"
#include "arm/target/LoaderProgramFiles.h"
#include "expr/loadfile/Crc32.h"
#include "foundation/HException.h"

#include <algorithm>

namespace {

// The connected target's debug interface; HException "No ARM debug interface" without one.
ARMDebugInterface &requireDebugInterface(ARMHardwareTargetInterface *target)
{
    if (!target->getDebugInterface())
        throw HException("No ARM debug interface");
    return *target->getDebugInterface();
}

// The function's address (bit 0 set for Thumb code), 0 when the loader does not link it.
unsigned bind(LoadFileInterface *file, const char *name)
{
    // Zero therefore stands for "not linked" throughout this class, and optional functions are
    // tested against it.
    return loaderProgramFiles().findFunction(file, name).value_or(0);
}

// Builds a watchpoint that halts on a given word at any address: the all-ones address mask ignores
// the address, and the zero data mask compares all 32 data bits.
constexpr ARMDIDebugInterfaceWatchpointRegisters haltOnWord(unsigned word)
{
    return {0, 0xFFFFFFFFu, word, 0, 0x100, 0xFFFFFFF7u};
}

} // namespace

ARM_NVPROG_RPC_MemoryInterface::ARM_NVPROG_RPC_MemoryInterface(LoadFileInterface *loaderFile,
                                                               ARMTargetInterface *owner, unsigned loaderTimeout,
                                                               unsigned eraseAllTimeout)
    : ARMChannelMemoryInterface(owner, loaderTimeout, eraseAllTimeout), transferMemory(owner)
{
    // A missing function is no error here. Operations with a fallback or nothing to do test the
    // address themselves, and the others call require when they are used.
    crc32Address = bind(loaderFile, "nvprog_crc32");
    eraseAddress = bind(loaderFile, "nvprog_erase");
    eraseAllAddress = bind(loaderFile, "nvprog_erase_all");
    writeAddress = bind(loaderFile, "nvprog_write");
    readAddress = bind(loaderFile, "nvprog_read");
    fillAddress = bind(loaderFile, "nvprog_fill");
    lockAddress = bind(loaderFile, "nvprog_lock");
    lockAllAddress = bind(loaderFile, "nvprog_lock_all");
    unlockAddress = bind(loaderFile, "nvprog_unlock");
    unlockAllAddress = bind(loaderFile, "nvprog_unlock_all");
    flushAddress = bind(loaderFile, "nvprog_flush");
    sectorSizeAddress = bind(loaderFile, "nvprog_get_driver_sector_size");
    const unsigned rpcStart = bind(loaderFile, "nvprog_rpc_loader_start");
    const unsigned dccStart = bind(loaderFile, "nvprog_dcc_rpc_loader_start");
    // A loader that links both start functions is driven over the comms channel. transferMemory
    // then points into the object dccChannel owns, and otherwise stays on the target.
    if (dccStart) {
        dccChannel = std::make_unique<ARMCommsChannelMemoryInterface>(owner, false, loaderTimeout, eraseAllTimeout);
        transferMemory = dccChannel.get();
        exitAddress = bind(loaderFile, "nvprog_dcc_rpc_loader_exit");
    } else if (rpcStart) {
        exitAddress = bind(loaderFile, "nvprog_rpc_loader_exit");
    } else {
        throw HException("Loader does not have a nvprog_rpc_loader_start or nvprog_dcc_rpc_loader_start function");
    }
}

ARM_NVPROG_RPC_MemoryInterface::~ARM_NVPROG_RPC_MemoryInterface() = default;

unsigned ARM_NVPROG_RPC_MemoryInterface::executeFunction(unsigned address, unsigned r0, unsigned r1, unsigned r2,
                                                         unsigned r3, unsigned sp, unsigned timeout, unsigned *r1Out)
{
    // Counted before the call, so calls that throw are included.
    ++calls;
    if (dccChannel)
        return dccChannel->executeFunction(address, r0, r1, r2, r3, sp, int(timeout), r1Out);
    return target->executeFunction(address, r0, r1, r2, r3, sp, int(timeout), r1Out);
}

unsigned ARM_NVPROG_RPC_MemoryInterface::call(unsigned address, unsigned r0, unsigned r1, unsigned r2, unsigned r3,
                                              unsigned timeout)
{
    // Functions run on the stack pointer captured when the loader halted in startServer. With the
    // comms channel, startServer does not capture one.
    return executeFunction(address, r0, r1, r2, r3, serverStackPointer, timeout);
}

void ARM_NVPROG_RPC_MemoryInterface::require(unsigned address, const char *name) const
{
    if (!address)
        throw HException(QStringLiteral("The function \"") + QLatin1String(name)
                         + QStringLiteral("\" has not been linked into the loader executable"));
}

// Resumes the core and waits for it to halt again. False means it did not halt in time, and the
// caller chooses the message.
bool ARM_NVPROG_RPC_MemoryInterface::runLoader(unsigned timeout)
{
    if (auto *h = dynamic_cast<ARMHardwareTargetInterface *>(target)) {
        ARMDebugInterface &di = requireDebugInterface(h);
        di.go();
        if (!di.waitForDebugState(int(timeout)))
            return false;
        // The core has halted in the loader: the target learns its registers.
        target->stop();
        return true;
    }
    return target->gowait(timeout);
}

void ARM_NVPROG_RPC_MemoryInterface::startServer(unsigned long entry, int hasParameter, unsigned long parameter,
                                                 bool flag)
{
    ARMChannelMemoryInterface::startServer(entry, hasParameter, parameter, flag);
    // Stays false until the loader's record has been accepted, so after a failed start
    // terminateServer does nothing and communicationBuffer reports no buffer.
    serverRunning = false;
    ARMRegisters *file = target->registers2();
    using C = ARMRegisters::CurrentModeRegister;
    // Bit 0 of r0 says whether r1 carries a parameter and bit 31 carries the flag, so both
    // together give 0x80000001.
    file->setCurrentModeRegister(C(0), (hasParameter ? 1u : 0u) | (flag ? 0x80000000u : 0u));
    file->setCurrentModeRegister(C(1), hasParameter ? unsigned(parameter) : 0u);
    // Bit 0 of the entry address selects Thumb state and is not part of the PC: 0x20000101 starts
    // Thumb code at 0x20000100.
    file->setThumbState(entry & 1);
    file->setPC(unsigned(entry) & ~1u);
    unsigned record[4] = {};
    if (dccChannel) {
        try {
            auto *h = dynamic_cast<ARMHardwareTargetInterface *>(target);
            if (!h)
                throw HException("no debug interface");
            // The core is only started, not waited for, because the loader sends its four words
            // over the comms channel while it runs.
            requireDebugInterface(h).go();
            unsigned long words[4] = {};
            target->commReadWords(4, words, kStartTimeout);
            // unsigned long is 64 bits wide on some hosts, so the words are narrowed to the 32-bit
            // record.
            std::copy(words, words + 4, record);
        } catch (const HException &) {
            // Every HException in the block ends up with this one text, including a missing debug
            // interface.
            throw HException("NVPROG DCC RPC loader has not initialized correctly.");
        }
    } else {
        // On a target that must not use the BKPT instruction, a watchpoint has to halt the core
        // when the loader reports. It must be in place before the loader runs.
        auto *h = dynamic_cast<ARMHardwareTargetInterface *>(target);
        if (h && h->doNotUseBkptInstruction())
            if (auto *ice = dynamic_cast<ARMDIDebugInterface *>(&requireDebugInterface(h)))
                ice->setBreakpoint2(0, haltOnWord(0xDFFFDFFFu), false);
        if (!runLoader(kStartTimeout))
            throw HException("NVPROG RPC loader has not initialized correctly.");
        // The halted loader leaves in r0 to r3 the same four words that the comms channel would
        // deliver.
        for (unsigned i = 0; i < 4; ++i)
            record[i] = file->getCurrentModeRegister(C(i));
    }
    // The signature is checked first, since the other three words mean nothing if some other
    // program stopped the core.
    if (record[3] != kSignature)
        throw HException("Loader is not a NVPROG RPC loader");
    // Tag 0 means the server is ready, with the first and last buffer address in words 0 and 1.
    // Tag 1 means the loader has already ended, with its exit code and a text address there
    // instead.
    switch (record[2]) {
    case 0: {
        bufferStart = record[0];
        const unsigned end = record[1];
        if (!dccChannel) {
            // These must be read while the core is still halted in the loader: later calls run on
            // this stack, and terminateServer resumes at this return address.
            serverStackPointer = file->getCurrentModeRegister(ARMRegisters::CurrentSP);
            serverReturnAddress = file->getCurrentModeRegister(ARMRegisters::CurrentLR);
        }
        // The sum is made in 64 bits so that a buffer near the top of the address space cannot
        // wrap round and pass. eraseBytes2 needs the first 8 bytes for its results.
        if (std::uint64_t(bufferStart) + 8 > end)
            throw HException("Loader communication buffer too small");
        // The end address is inclusive: 0x20000000 to 0x20000FFF gives 0x1000 bytes.
        bufferSize = end - bufferStart + 1;
        serverRunning = true;
        return;
    }
    case 1:
        // handleExit throws the more exact error when the loader gave one. The general text below
        // is reached for an exit code it accepts.
        handleExit(record[0], record[1]);
        throw HException("NVPROG RPC loader has exited without starting server");
    default:
        throw HException("Unknown NVPROG RPC loader tag");
    }
}

// Returns quietly for an accepted exit code and throws otherwise. Code 1 is success, and code 0
// with a text address takes the message from target memory, at most 1024 characters.
void ARM_NVPROG_RPC_MemoryInterface::handleExit(unsigned code, unsigned textAddress)
{
    if (code == 1)
        return;
    if (code == 0 && textAddress != 0)
        throw HException(QStringLiteral("Loader error: ") + target->peekString(textAddress, 1024));
    // terminateServer can pass m_status to the loader in r0, so a loader that merely hands it back
    // is not treated as having a new error.
    if (int(code) == m_status)
        return;
    throwNvprogException(int(code), QStringLiteral("Loader error"));
}

void ARM_NVPROG_RPC_MemoryInterface::terminateServer()
{
    if (!serverRunning)
        return;
    // Cleared before anything can throw, so a second call after a failed exit does not talk to the
    // loader again.
    serverRunning = false;
    // The flush function runs on the core like any other, so it has to come before the loader is
    // told to exit.
    flush();
    if (exitAddress && dccChannel) {
        unsigned long words[4] = {};
        try {
            // Once the channel's server has ended, the loader sends a final four-word record,
            // which must carry the signature and tag 1.
            dccChannel->terminateServer();
            target->commReadWords(4, words, m_loaderTimeout);
        } catch (const HException &) {
            throw HException("NVPROG DCC RPC loader exit timed out.");
        }
        if (words[3] != kSignature || words[2] != 1)
            throw HException("NVPROG DCC RPC loader exit failed");
        handleExit(unsigned(words[0]), unsigned(words[1]));
        return;
    }
    ARMRegisters *file = target->registers2();
    using C = ARMRegisters::CurrentModeRegister;
    if (exitAddress) {
        // Resumes the loader where its start function would return, with m_status in r0 as that
        // function's result. The loader then runs to its exit and halts with a tag 1 record in r0
        // to r3.
        file->setThumbState(serverReturnAddress & 1);
        file->setPC(serverReturnAddress & ~1u);
        file->setCurrentModeRegister(C(0), unsigned(m_status));
        if (!runLoader(m_loaderTimeout))
            throw HException("NVPROG RPC loader exit timed out");
        if (file->getCurrentModeRegister(C(3)) != kSignature || file->getCurrentModeRegister(C(2)) != 1)
            throw HException("NVPROG RPC loader exit failed");
        handleExit(file->getCurrentModeRegister(C(0)), file->getCurrentModeRegister(C(1)));
        return;
    }
    // Without an exit function there is no record to check. The loader is just allowed to return,
    // and on a target that is not hardware nothing is done.
    auto *h = dynamic_cast<ARMHardwareTargetInterface *>(target);
    if (!h)
        return;
    ARMDebugInterface &di = requireDebugInterface(h);
    auto *ice = dynamic_cast<ARMDIDebugInterface *>(&di);
    // 0xEAFFFFFE is the ARM instruction that branches to itself, so a program that ends in such a
    // loop is halted there.
    if (ice)
        ice->setBreakpoint2(0, haltOnWord(0xEAFFFFFEu), false);
    file->setThumbState(serverReturnAddress & 1);
    file->setPC(serverReturnAddress & ~1u);
    di.go();
    // The wait depends on the watchpoint set above. With any other debug interface the core is
    // left running.
    if (ice) {
        if (!di.waitForDebugState(int(m_loaderTimeout)))
            throw HException("NVPROG RPC exit timed out.");
        target->stop();
    }
}

void ARM_NVPROG_RPC_MemoryInterface::pokeBytes2(unsigned address, unsigned length, const unsigned char *data)
{
    require(writeAddress, "nvprog_write");
    // Data goes through the buffer in pieces: with a 0x1000 byte buffer, a length of 0x2800 takes
    // pieces of 0x1000, 0x1000 and 0x800. A length of 0 makes no call, and pieces written before a
    // failure stay written.
    for (unsigned done = 0; done < length;) {
        const unsigned m = std::min(bufferSize, length - done);
        transferMemory->downloadBytes(bufferStart, m, data + done);
        const int status = int(call(writeAddress, address + done, bufferStart, m, 0, m_loaderTimeout));
        if (status != 1)
            throwNvprogException(status, QStringLiteral("Memory write operation failed"));
        done += m;
    }
}

void ARM_NVPROG_RPC_MemoryInterface::peekBytes2(unsigned address, unsigned length, unsigned char *data)
{
    // Without a read function the memory is read directly, with no use of the communication
    // buffer.
    if (!readAddress) {
        transferMemory->uploadBytes(address, length, data);
        return;
    }
    for (unsigned done = 0; done < length;) {
        const unsigned m = std::min(bufferSize, length - done);
        // The destination comes first, as in the write call, so here the buffer is r0 and the
        // memory address is r1. The buffer can be uploaded only after the function has filled it.
        const int status = int(call(readAddress, bufferStart, address + done, m, 0, m_loaderTimeout));
        if (status != 1)
            throwNvprogException(status, QStringLiteral("Memory read operation failed"));
        transferMemory->uploadBytes(bufferStart, m, data + done);
        done += m;
    }
}

void ARM_NVPROG_RPC_MemoryInterface::memsetBytes2(unsigned address, unsigned length, unsigned char value)
{
    require(fillAddress, "nvprog_fill");
    // The loader fills the whole range in one call, so the single timeout has to cover the full
    // length.
    const int status = int(call(fillAddress, address, value, length, 0, m_loaderTimeout));
    if (status != 1)
        throwNvprogException(status, QStringLiteral("Memory set operation failed"));
}

void ARM_NVPROG_RPC_MemoryInterface::eraseBytes2(unsigned address, unsigned length, unsigned *erasedStart,
                                                 unsigned *erasedLength)
{
    require(eraseAddress, "nvprog_erase");
    unsigned first = address, erased = length;
    // The last two arguments tell the loader where to store the start and length it really erased.
    // They take the first 8 bytes of the communication buffer, overwriting what was there.
    int status = int(call(eraseAddress, address, length, bufferStart, bufferStart + 4, m_loaderTimeout));
    // Status -2 leads to one unlock and one more try, provided the loader has an unlock function.
    // A second -2 is reported like any other failure.
    if (status == -2 && unlockAddress) {
        const int unlocked = int(call(unlockAddress, address, length, 0, 0, m_loaderTimeout));
        if (unlocked != 1)
            throwNvprogException(unlocked, QStringLiteral("Memory unlock operation failed"));
        status = int(call(eraseAddress, address, length, bufferStart, bufferStart + 4, m_loaderTimeout));
    }
    if (status != 1)
        throwNvprogException(status, QStringLiteral("Memory erase operation failed"));
    // Read only after success, since a failed erase need not have stored a result. The range can
    // differ from the one requested.
    first = transferMemory->peekUint32(bufferStart);
    erased = transferMemory->peekUint32(bufferStart + 4);
    if (erasedStart)
        *erasedStart = first;
    if (erasedLength)
        *erasedLength = erased;
}

void ARM_NVPROG_RPC_MemoryInterface::eraseAll()
{
    require(eraseAllAddress, "nvprog_erase_all");
    // Both erase attempts get the separate erase-all timeout, while the unlock between them uses
    // the ordinary one.
    int status = int(call(eraseAllAddress, 0, 0, 0, 0, m_eraseAllTimeout));
    if (status == -2 && unlockAllAddress) {
        const int unlocked = int(call(unlockAllAddress, 0, 0, 0, 0, m_loaderTimeout));
        if (unlocked != 1)
            throwNvprogException(unlocked, QStringLiteral("Memory unlock operation failed"));
        status = int(call(eraseAllAddress, 0, 0, 0, 0, m_eraseAllTimeout));
    }
    if (status != 1)
        throwNvprogException(status, QStringLiteral("Memory erase all operation failed"));
}

bool ARM_NVPROG_RPC_MemoryInterface::verifyBytes2(unsigned address, unsigned length, const unsigned char *data)
{
    // Without a CRC function the verify is left to the transfer interface, which gets the expected
    // data itself.
    if (!crc32Address)
        return transferMemory->verifyBytes(address, length, data);
    if (length == 0)
        return true;
    // The loader starts from all ones and returns the running CRC without the final inversion. It
    // is inverted here to compare with calc_crc32. The result is a checksum, not a status, so 1
    // has no special meaning.
    const unsigned crc = call(crc32Address, address, length, 0xFFFFFFFFu, 0, m_loaderTimeout);
    return ~crc == calc_crc32(data, int32_t(length));
}

void ARM_NVPROG_RPC_MemoryInterface::lockBytes(unsigned address, unsigned length)
{
    require(lockAddress, "nvprog_lock");
    const int status = int(call(lockAddress, address, length, 0, 0, m_loaderTimeout));
    if (status != 1)
        throwNvprogException(status, QStringLiteral("Memory lock operation failed"));
}

void ARM_NVPROG_RPC_MemoryInterface::lockAll()
{
    // A missing function is an error here, unlike in flush: the caller asked for a lock and must
    // not believe it was made.
    require(lockAllAddress, "nvprog_lock_all");
    const int status = int(call(lockAllAddress, 0, 0, 0, 0, m_loaderTimeout));
    if (status != 1)
        throwNvprogException(status, QStringLiteral("Memory lock all operation failed"));
}

void ARM_NVPROG_RPC_MemoryInterface::unlockBytes(unsigned address, unsigned length)
{
    // An explicit unlock insists on the function, whereas eraseBytes2 simply skips its unlock step
    // when none is linked.
    require(unlockAddress, "nvprog_unlock");
    const int status = int(call(unlockAddress, address, length, 0, 0, m_loaderTimeout));
    if (status != 1)
        throwNvprogException(status, QStringLiteral("Memory unlock operation failed"));
}

void ARM_NVPROG_RPC_MemoryInterface::unlockAll()
{
    require(unlockAllAddress, "nvprog_unlock_all");
    const int status = int(call(unlockAllAddress, 0, 0, 0, 0, m_loaderTimeout));
    if (status != 1)
        throwNvprogException(status, QStringLiteral("Memory unlock all operation failed"));
}

void ARM_NVPROG_RPC_MemoryInterface::flush()
{
    // Having no flush function counts as nothing to flush, which lets terminateServer call this
    // for every loader. A failing flush throws and so ends terminateServer before the loader's
    // exit.
    if (!flushAddress)
        return;
    const int status = int(call(flushAddress, 0, 0, 0, 0, m_loaderTimeout));
    if (status != 1)
        throwNvprogException(status, QStringLiteral("Memory flush operation failed"));
}

void ARM_NVPROG_RPC_MemoryInterface::getEraseInfo(unsigned address, unsigned, unsigned &start, unsigned &size)
{
    const unsigned s = sectorSizeAddress ? call(sectorSizeAddress, address, 0, 0, 0, m_loaderTimeout) : 0;
    // Rounds down to the sector start, which needs a power-of-two size: with 0x1000, address
    // 0x08001234 gives 0x08001000. Without a size function s is 0, the mask becomes 0, and both
    // start and size come out as 0.
    start = address & (0u - s);
    size = s;
}

bool ARM_NVPROG_RPC_MemoryInterface::communicationBuffer(unsigned &address, unsigned &size) const
{
    if (!serverRunning)
        return false;
    address = bufferStart;
    size = bufferSize;
    return true;
}

void ARM_NVPROG_RPC_MemoryInterface::setCommunicationBufferSize(unsigned size)
{
    // The size can only shrink and never below 8: from 0x1000, a request for 0x400 gives 0x400, 2
    // gives 8 and 0x2000 leaves 0x1000. The test is needed because std::clamp requires its lower
    // bound not to exceed the upper. The next successful startServer sets the size anew.
    if (bufferSize >= 8)
        bufferSize = std::clamp(size, 8u, bufferSize);
}
