// A remote-protocol back end for the emulated ICDI adapter that forwards to qemu's own
// gdbstub (qemu-system-arm -M mps2-an385 -cpu cortex-m3 -S, gdbstub on a UNIX socket in a
// temporary directory): the emulated adapter turns the probe's packets into the stub's and
// maps the probe's register numbers to qemu's M-profile numbering. Test-only.
#pragma once

#include "tests/emulated/IcdiFirmware.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <string>

class QemuGdbstub : public RspBackend
{
public:
    QemuGdbstub() = default;
    ~QemuGdbstub() override;
    QemuGdbstub(const QemuGdbstub &) = delete;
    QemuGdbstub &operator=(const QemuGdbstub &) = delete;

    // Starts qemu stopped, with these extra arguments (e.g. -kernel image.elf); false, with
    // error() saying why, when it does not come up.
    bool start(const QStringList &extraArguments);
    const std::string &error() const { return m_error; }

    // One exchange with the stub itself: the reply's payload, or "" with error() set.
    std::string query(const std::string &payload);
    std::string handle(const std::string &payload) override;

    // The last qSupported reply the stub gave.
    std::string stubFeatures;

private:
    bool sendAll(const std::string &bytes);
    bool receive(std::string &payload);

    QTemporaryDir m_dir;
    QProcess m_qemu;
    int m_socket = -1;
    std::string m_error, m_pending;
    // The stack-pointer and special registers qemu's gdbstub does not offer for this core.
    std::uint32_t m_psp = 0, m_special = 0;
};

// The target side of the ST-LINK/V2 and OSJTAG emulators over the same stub: memory through
// m and M packets, core registers through the stub's register mapping above.
class QemuTargetSide : public DebugTargetSide
{
public:
    explicit QemuTargetSide(QemuGdbstub *stub) : m_stub(stub) {}
    bool read(std::uint32_t address, unsigned size, std::uint32_t &value) override;
    bool write(std::uint32_t address, unsigned size, std::uint32_t value) override;
    bool readCore(unsigned n, std::uint32_t &value) override;
    bool writeCore(unsigned n, std::uint32_t value) override;

private:
    QemuGdbstub *m_stub;
};
