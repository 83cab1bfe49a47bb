// A core simulator (ARMSimulator or CM3Simulator) over the RAM model, with its own register
// file: the reference memory of the simulator tools, tests and benchmarks. Optional hooks: an
// address range that faults (MemoryError) and an interrupt poll. On v7-M and v7E-M unaligned
// halfword and word accesses are offered to the core's unaligned-access trap, as the Cortex-M
// memory layer does. With board devices attached, their registers answer instead of the RAM
// and, unless an interrupt poll is set, they are clocked by executed instructions and raise the
// core's interrupt lines. An observer may see every data access the core makes (a debug
// block's data watchpoints).
#pragma once

#include "arm/isa/sim/ARMBoardDevices.h"
#include "arm/isa/sim/ARMSimulatorRAM.h"
#include "arm/isa/sim/ARMSimulator.h"
#include "arm/isa/sim/CM3Simulator.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <type_traits>

namespace simdetail {
// Constructed before the simulator base, so the file exists when the core binds to it.
struct OwnRegisterFile {
    explicit OwnRegisterFile(bool classic)
    {
        ARMRegisters::m_ARMnotCM3 = classic;
        m_file.reset();
    }
    ARMRegisters m_file;
};
} // namespace simdetail

template <class Core>
class SimulatorOverRAM final : private simdetail::OwnRegisterFile, public Core
{
public:
    SimulatorOverRAM(ARMSimulatorRAM *ram, ARM::ARMInstructionSetArchitecture architecture,
                     ARM::ARMCoreType coreType)
        : simdetail::OwnRegisterFile(ARM::isARMnotCM(architecture)),
          Core(&m_file, architecture, coreType, false),
          m_ram(ram)
    {
    }

    ARMRegisters &registers() { return m_file; }

    // While no range faults, fetches are plain reads of the RAM; while, besides, no board
    // devices are attached, so are data accesses (on v7-M and v7E-M the unaligned ones still
    // come here, for the trap).
    void step() override
    {
        setUpDirectPaths();
        this->stepAs(*this);
    }
    void stepWholeInstruction() override
    {
        setUpDirectPaths();
        this->stepWholeAs(*this);
    }
    unsigned runSteps(unsigned maxSteps) override
    {
        setUpDirectPaths();
        return this->runStepsAs(*this, maxSteps);
    }

    // Accesses in [m_faultStart, m_faultEnd) throw MemoryError (empty by default).
    std::uint32_t m_faultStart = 0;
    std::uint32_t m_faultEnd = 0;
    // Answers executePollForInterrupt when set.
    std::function<int(unsigned)> m_poll;
    // The board's timer and interrupt controller, when attached (not owned).
    ARMBoardDevices *m_devices = nullptr;
    // On a classic core without Thumb-2 the devices are polled only when a timer reaches 0 or
    // after an access to them; set (before a run) to poll them before every instruction, as
    // the reference of that.
    bool m_pollDevicesEveryInstruction = false;
    // While set, sees each data access of the core once it is made (address, size, the value
    // read or written, whether it is a write); every data access then takes this memory
    // interface (fetches need not). Accesses to the core's system control space are not seen.
    std::function<void(std::uint32_t, unsigned, std::uint32_t, bool)> m_dataAccess;

    void executePokeByte(unsigned address, unsigned value) override
    {
        if (device(address)) {
            syncDevices();
            m_devices->write(address, value & 0xFF);
            devicesTouched();
            if (m_dataAccess) [[unlikely]]
                m_dataAccess(address, 1, value & 0xFF, true);
            return;
        }
        check(address, 1);
        m_ram->write(address, value & 0xFF, 1);
        if (m_devicesApart) [[unlikely]]
            keepDevicesApart(address, 1);
        if (m_dataAccess) [[unlikely]]
            m_dataAccess(address, 1, value & 0xFF, true);
    }
    void executePokeShort(unsigned address, unsigned value) override
    {
        if (device(address)) {
            syncDevices();
            m_devices->write(address, value & 0xFFFF);
            devicesTouched();
            if (m_dataAccess) [[unlikely]]
                m_dataAccess(address, 2, value & 0xFFFF, true);
            return;
        }
        check(address, 2);
        m_ram->write(address, value & 0xFFFF, 2);
        if (m_devicesApart) [[unlikely]]
            keepDevicesApart(address, 2);
        if (m_dataAccess) [[unlikely]]
            m_dataAccess(address, 2, value & 0xFFFF, true);
    }
    void executePokeWord(unsigned address, unsigned value) override
    {
        if (device(address)) {
            syncDevices();
            m_devices->write(address, value);
            devicesTouched();
            if (m_dataAccess) [[unlikely]]
                m_dataAccess(address, 4, value, true);
            return;
        }
        check(address, 4);
        m_ram->write(address, value, 4);
        if (m_devicesApart) [[unlikely]]
            keepDevicesApart(address, 4);
        if (m_dataAccess) [[unlikely]]
            m_dataAccess(address, 4, value, true);
    }
    unsigned executePeekByte(unsigned address) override
    {
        const unsigned value = device(address) ? (readDevice(address) >> (8 * (address & 3))) & 0xFF
                                               : (check(address, 1), m_ram->read(address, 1));
        if (m_dataAccess) [[unlikely]]
            m_dataAccess(address, 1, value, false);
        return value;
    }
    unsigned executePeekShort(unsigned address) override
    {
        const unsigned value = device(address) ? (readDevice(address) >> (8 * (address & 3))) & 0xFFFF
                                               : (check(address, 2), m_ram->read(address, 2));
        if (m_dataAccess) [[unlikely]]
            m_dataAccess(address, 2, value, false);
        return value;
    }
    unsigned executePeekWord(unsigned address) override
    {
        const unsigned value = device(address) ? readDevice(address) : (check(address, 4), m_ram->read(address, 4));
        if (m_dataAccess) [[unlikely]]
            m_dataAccess(address, 4, value, false);
        return value;
    }
    bool executeFetchWord(unsigned address, std::uint32_t &word) override
    {
        if (faults(address))
            return false;
        word = m_ram->read(address, 4);
        return true;
    }
    bool executeFetchShort(unsigned address, std::uint16_t &halfword) override
    {
        if (faults(address))
            return false;
        halfword = std::uint16_t(m_ram->read(address, 2));
        return true;
    }
    int executePollForInterrupt(unsigned count) override
    {
        if (m_poll)
            return m_poll(count);
        if (!m_devices) {
            // Nothing can raise a line: the core need not ask again for a long while (until
            // a poll or devices are set, which setUpDirectPaths sees).
            this->pollAgainAt(count + 0x40000000u);
            return 0;
        }
        m_devices->clock(count - m_clocked);
        m_clocked = count;
        const int line = m_devices->pendingInterrupt();
        if (pollsWhenDue()) {
            // Nothing but a timer reaching 0 changes the lines between accesses to the devices
            // (each of which brings the next poll forward) and changes of the core's mode and
            // masks (which poll anyway): the next poll is due when the first timer gets there.
            this->pollAgainAt(count + std::min(m_devices->clocksUntilChange(), 0x40000000u));
        }
        if constexpr (std::is_base_of_v<ARMSimulator, Core>) {
            // The controller's lines are levels, while the classic core latches what a poll
            // reports until it can take it: a line is reported only while the core can take
            // it, so one that its handler clears is not taken a second time.
            const unsigned cpsr = m_file.getRegister(ARMRegisters::cpsr);
            if ((line == 1 && (cpsr & 0x80)) || (line == 2 && (cpsr & 0x40)))
                return 0;
        }
        return line;
    }

private:
    // Whether polls with devices attached are made only when they are due. Not where the core
    // runs blocks of Thumb-2 instructions, whose count is brought up to date only at a block's
    // end: there every instruction polls, and a block never runs.
    static constexpr bool kClassic = std::is_base_of_v<ARMSimulator, Core>;
    bool pollsWhenDue() const
    {
        return kClassic && !ARM::hasThumb2(this->m_architecture) && !m_pollDevicesEveryInstruction;
    }
    // The devices see the instruction count of the access: they are clocked up to it first
    // (polls made only when due leave them behind).
    void syncDevices()
    {
        const unsigned count = this->m_cycleCount;
        m_devices->clock(count - m_clocked);
        m_clocked = count;
    }
    // After an access that may change what the devices request: the next instruction polls.
    void devicesTouched()
    {
        if (pollsWhenDue())
            this->requestInterruptPoll();
    }
    std::uint32_t readDevice(unsigned address)
    {
        syncDevices();
        const std::uint32_t value = m_devices->read(address); // VICVectAddr's read acknowledges
        devicesTouched();
        return value;
    }
    void setUpDirectPaths()
    {
        const bool polls = m_poll || m_devices;
        if (polls != m_polls) [[unlikely]] {
            m_polls = polls;
            this->requestInterruptPoll();
        }
        const bool plain = m_faultStart >= m_faultEnd;
        const bool observed = bool(m_dataAccess);
        const bool apart = plain && !observed && m_devices && devicePagesEmpty();
        if (plain != m_plainFetch || m_devices != m_devicesSeen || apart != m_devicesApart
            || observed != m_observed) [[unlikely]] {
            m_plainFetch = plain;
            m_devicesSeen = m_devices;
            m_devicesApart = apart;
            m_observed = observed;
            this->enableDirectFetch(plain ? m_ram : nullptr);
            if (apart) {
                this->enableDirectPages(m_ram->pageTable(), m_ram->writeTable());
            } else {
                ARMSimulatorRAM *data = plain && !m_devices && !observed ? m_ram : nullptr;
                this->enableDirectMemoryAccess(data, data, checksUnaligned());
            }
        }
    }
    // With devices attached, data accesses reach the RAM's pages inline while the RAM holds
    // no page in the devices' 64 KiB: accesses there find no page and come here. A write that
    // gives the RAM such a page (next to a device's registers) ends that at once; a run or step
    // after something else gave it one does not start it.
    static bool inDevicePage(std::uint32_t address)
    {
        const std::uint32_t page = address >> ARMSimulatorRAM::kPageBits;
        return page == ARMBoardDevices::kTimerBase >> ARMSimulatorRAM::kPageBits
               || page == ARMBoardDevices::kVicBase >> ARMSimulatorRAM::kPageBits;
    }
    bool devicePagesEmpty() const
    {
        const ARMSimulatorRAM::PageTable pages = m_ram->pageTable();
        return !pages[ARMBoardDevices::kTimerBase >> ARMSimulatorRAM::kPageBits]
               && !pages[ARMBoardDevices::kVicBase >> ARMSimulatorRAM::kPageBits];
    }
    void keepDevicesApart(unsigned address, unsigned size)
    {
        if (!inDevicePage(address) && !inDevicePage(address + size - 1))
            return;
        m_devicesApart = false;
        this->enableDirectMemoryAccess(nullptr, nullptr, checksUnaligned());
    }
    bool device(unsigned address) const
    {
        return m_devices && ARMBoardDevices::claims(address);
    }
    bool faults(unsigned address) const { return address >= m_faultStart && address < m_faultEnd; }
    // The Cortex-M layer offers unaligned halfword and word accesses to the core's trap.
    bool checksUnaligned() const
    {
        if constexpr (std::is_base_of_v<CM3Simulator, Core>)
            return this->m_architecture == ARM::v7M || this->m_architecture == ARM::v7EM;
        return false;
    }
    void check(unsigned address, unsigned size)
    {
        if (faults(address))
            throw MemoryError();
        if (size > 1 && (address & (size - 1)) && checksUnaligned()) {
            if constexpr (std::is_base_of_v<CM3Simulator, Core>) {
                if (this->trapOnUnaligned())
                    throw ExceptionRaised();
            }
        }
    }

    ARMSimulatorRAM *m_ram;
    unsigned m_clocked = 0;
    // What the direct paths were last set up for.
    bool m_plainFetch = false;
    ARMBoardDevices *m_devicesSeen = nullptr;
    bool m_polls = false; // a poll or devices were set at the last step or run
    bool m_devicesApart = false; // data accesses inline beside the devices (setUpDirectPaths)
    bool m_observed = false;     // m_dataAccess was set at the last step or run
};
