// Loads a debug-adapter plug-in from the build tree through its two exports, records what it
// asks of the host's call-backs, attaches an emulated adapter to the emulated libusb, and
// builds the Cortex-M3 test program with arm-none-eabi-gcc.
#pragma once

#include "probe/adapters/ARMGenericDebugInterface.h"
#include "tests/emulated/CortexMDapAccess.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class RecordingHelpers : public ARMGenericDebugInterfaceHelpers
{
public:
    struct Property {
        std::string group, title, description, value;
    };
    std::vector<std::unique_ptr<Property>> properties;
    std::vector<std::string> messages;

    // The value of the property with this title ("" when absent or never set).
    std::string value(const std::string &title) const;

    ARMGenericDebugInterfaceProperty *addEnumerationProperty(const char *, const char *, const char *, const char *,
                                                             const char *, const char *) override;
    ARMGenericDebugInterfaceProperty *addFilenameProperty(const char *, const char *, const char *, const char *,
                                                          const char *) override;
    ARMGenericDebugInterfaceProperty *addIntegerRangeProperty(const char *, std::int32_t, std::int32_t, const char *,
                                                              const char *, const char *, const char *, const char *,
                                                              std::int32_t) override;
    ARMGenericDebugInterfaceProperty *addStatusProperty(const char *group, const char *title,
                                                        const char *description) override;
    ARMGenericDebugInterfaceProperty *addIntegerStatusProperty(const char *, const char *, const char *, const char *,
                                                               const char *) override;
    const char *getPropertyValue(ARMGenericDebugInterfaceProperty *property) override;
    std::int32_t getIntegerPropertyValue(ARMGenericDebugInterfaceProperty *) override { return 0; }
    void setPropertyValue(ARMGenericDebugInterfaceProperty *property, const char *value) override;
    void setIntegerPropertyValue(ARMGenericDebugInterfaceProperty *, std::int32_t) override {}
    void outputMessage(const char *text) override { messages.emplace_back(text); }

private:
    ARMGenericDebugInterfaceProperty *add(const char *group, const char *title, const char *description);
};

// One loaded plug-in library and the object its allocate export made (released and unloaded
// on destruction, the host's way: without disconnect).
class LoadedPlugin
{
public:
    explicit LoadedPlugin(const char *library);
    ~LoadedPlugin();
    LoadedPlugin(const LoadedPlugin &) = delete;
    LoadedPlugin &operator=(const LoadedPlugin &) = delete;

    ARMGenericDebugInterface *operator->() const { return m_object; }
    ARMGenericDebugInterface *get() const { return m_object; }
    RecordingHelpers helpers;

private:
    void *m_handle = nullptr;
    ReleaseARMGenericDebugInterfaceFunction m_release = nullptr;
    ARMGenericDebugInterface *m_object = nullptr;
};

// The emulated system behind an adapter: memory, the Cortex-M3 and its DAP.
struct EmulatedTarget {
    ARMSimulatorRAM ram;
    CortexMDapAccess target{&ram};
    // Loads an image at 0 and resets the core (it runs once the adapter's traffic clocks it).
    void load(const QByteArray &image);
};

// Attaches a device with these ids served by function (interfaces as given, else one
// interface with endpoints 0x81 and 0x02).
FakeUsbDevice &attachAdapter(unsigned vendorId, unsigned productId, UsbFunction *function,
                             std::vector<std::vector<FakeUsbEndpoint>> interfaces = {});

struct CortexMProgram {
    QByteArray image;
    std::map<std::string, std::uint32_t> symbols;
};
// The test program (probe/tests/data/program.c) built for the Cortex-M3, its ELF file also
// copied to elfCopy when one is named; failures are test failures and give an empty image.
CortexMProgram buildCortexMProgram(const QString &elfCopy = QString());
std::vector<std::uint32_t> expectedProgramResult();

// Runs the program to main and then to done through the plug-in's operations alone, the way
// the generic target does: halt, catch the reset, set an FPB comparator, run, wait for the
// halt, read the registers and the result array.
void runProgramToMainAndDone(ARMGenericDebugInterface *plugin, const CortexMProgram &program,
                             EmulatedTarget &system);

// Little-endian fields of a byte string.
std::uint32_t le32At(const std::vector<unsigned char> &bytes, std::size_t offset);
