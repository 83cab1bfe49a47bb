/*
 * Gives the adapter tests their surroundings: helpers that record properties, a loader for the
 * real plug-in libraries, fake USB devices and a Cortex-M program built with the ARM tools.
 * runProgramToMainAndDone then drives a plug-in through reset, two breakpoints and a result check,
 * comparing its view with the emulated core's. Failures are reported through GoogleTest, and fatal
 * assertions in the helpers leave just the helper, not the test that called it.
 */
#include "plugins/adapters/tests/AdapterTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

// Finds the first property with this title, whatever its group; an unknown title gives an empty
// string, just like a property not yet set.
std::string RecordingHelpers::value(const std::string &title) const
{
    for (const auto &p : properties)
        if (p->title == title)
            return p->value;
    return {};
}

ARMGenericDebugInterfaceProperty *RecordingHelpers::add(const char *group, const char *title, const char *description)
{
    auto p = std::make_unique<Property>();
    p->group = group ? group : "";
    p->title = title ? title : "";
    p->description = description ? description : "";
    // Properties are held by pointer, so the address handed out as a handle stays valid when the
    // vector grows.
    properties.push_back(std::move(p));
    return reinterpret_cast<ARMGenericDebugInterfaceProperty *>(properties.back().get());
}

ARMGenericDebugInterfaceProperty *RecordingHelpers::addEnumerationProperty(const char *, const char *,
                                                                           const char *group, const char *title,
                                                                           const char *description, const char *)
{
    return add(group, title, description);
}

ARMGenericDebugInterfaceProperty *RecordingHelpers::addFilenameProperty(const char *, const char *group,
                                                                        const char *title, const char *description,
                                                                        const char *)
{
    return add(group, title, description);
}

ARMGenericDebugInterfaceProperty *RecordingHelpers::addIntegerRangeProperty(const char *, std::int32_t, std::int32_t,
                                                                            const char *, const char *,
                                                                            const char *group, const char *title,
                                                                            const char *description, std::int32_t)
{
    return add(group, title, description);
}

ARMGenericDebugInterfaceProperty *RecordingHelpers::addStatusProperty(const char *group, const char *title,
                                                                      const char *description)
{
    return add(group, title, description);
}

ARMGenericDebugInterfaceProperty *RecordingHelpers::addIntegerStatusProperty(const char *, const char *,
                                                                             const char *group, const char *title,
                                                                             const char *description)
{
    return add(group, title, description);
}

// The pointer is into the stored string and becomes invalid once the property is set again.
const char *RecordingHelpers::getPropertyValue(ARMGenericDebugInterfaceProperty *property)
{
    return reinterpret_cast<Property *>(property)->value.c_str();
}

void RecordingHelpers::setPropertyValue(ARMGenericDebugInterfaceProperty *property, const char *value)
{
    // The handle is a disguised Property pointer, so just handles from this object's add methods
    // may come back here. A null value is stored as empty.
    reinterpret_cast<Property *>(property)->value = value ? value : "";
}

LoadedPlugin::LoadedPlugin(const char *library)
{
    const std::string path = std::string(DRAVO_PLUGIN_DIR "/lib") + library + ".so";
    // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a test, and
    // RTLD_LOCAL keeps the symbols of one plug-in out of the others, which export the same two
    // function names.
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(m_handle, nullptr) << dlerror();
    if (!m_handle)
        return;
    auto allocate = reinterpret_cast<AllocateARMGenericDebugInterfaceFunction>(
        dlsym(m_handle, DRAVO_ADAPTER_ALLOCATE_EXPORT));
    // Kept for the destructor: the object has to be freed by the library that created it.
    m_release = reinterpret_cast<ReleaseARMGenericDebugInterfaceFunction>(dlsym(m_handle, DRAVO_ADAPTER_RELEASE_EXPORT));
    EXPECT_NE(allocate, nullptr);
    EXPECT_NE(m_release, nullptr);
    if (allocate) {
        m_object = allocate();
        m_object->init(&helpers);
    }
}

// Releases the object before unloading, because its code and its release function live in the
// library.
LoadedPlugin::~LoadedPlugin()
{
    if (m_object && m_release)
        m_release(m_object);
    if (m_handle)
        dlclose(m_handle);
}

void EmulatedTarget::load(const QByteArray &image)
{
    // The image, vector table first, must be in place before the reset, which starts the core from
    // it.
    ram.load(0, image.constData(), std::size_t(image.size()));
    target.system().resetAndRun();
}

// The function is passed as a plain pointer, so the caller keeps it alive while the device is
// attached. Empty interfaces leave the device's default ones in place.
FakeUsbDevice &attachAdapter(unsigned vendorId, unsigned productId, UsbFunction *function,
                             std::vector<std::vector<FakeUsbEndpoint>> interfaces)
{
    FakeUsbDevice d;
    d.vendorId = std::uint16_t(vendorId);
    d.productId = std::uint16_t(productId);
    d.serial = "EMU0001";
    d.function = function;
    if (!interfaces.empty())
        d.interfaces = std::move(interfaces);
    return FakeUsb::attach(d);
}

namespace {

// Fails when the tool does not start, takes over 60 seconds, crashes or exits with a nonzero code;
// error then holds the command and its error output. out may be null.
bool run(const QString &tool, const QStringList &args, QByteArray *out, QString &error)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error = tool + " " + args.join(' ') + ": " + p.readAllStandardError();
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

} // namespace

// Compiles and links the test program, extracts its raw code and collects its symbols. The work
// directory vanishes on return, so the image is read into memory and the ELF file copied out
// before that.
CortexMProgram buildCortexMProgram(const QString &elfCopy)
{
    CortexMProgram b;
    QTemporaryDir dir;
    const QString elf = dir.filePath("p.elf"), bin = dir.filePath("p.bin");
    const QString data = QStringLiteral(DRAVO_SOURCE_DIR "/probe/tests/data/");
    QString error;
    const QStringList args = {"-mcpu=cortex-m3", "-mthumb", "-O1", "-nostdlib", "-nostartfiles", "-ffreestanding",
                              "-T", data + "program.ld", "-o", elf, data + "program.c"};
    EXPECT_TRUE(run("arm-none-eabi-gcc", args, nullptr, error)) << error.toStdString();
    // Keeps just the .text section as plain bytes, so that offset 0 of the image is the section's
    // first byte.
    EXPECT_TRUE(run("arm-none-eabi-objcopy", {"-O", "binary", "-j", ".text", elf, bin}, nullptr, error))
        << error.toStdString();
    QByteArray nm;
    EXPECT_TRUE(run("arm-none-eabi-nm", {elf}, &nm, error)) << error.toStdString();
    for (const QByteArray &line : nm.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        // A defined symbol prints as address, type and name: 00000040 T main stores 0x40 under
        // main. Lines that do not split into three fields are skipped.
        if (f.size() == 3)
            b.symbols[f[2].toStdString()] = f[0].toUInt(nullptr, 16);
    }
    QFile file(bin);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    b.image = file.readAll();
    // QFile::copy does not overwrite, so elfCopy must name a file that does not exist yet.
    if (!elfCopy.isEmpty())
        EXPECT_TRUE(QFile::copy(elf, elfCopy));
    return b;
}

// Computes Fibonacci numbers 10 to 17 on the host, from 55 to 1597, to compare with the program's
// result array.
std::vector<std::uint32_t> expectedProgramResult()
{
    std::vector<std::uint32_t> r;
    for (std::uint32_t i = 0; i < 8; ++i) {
        std::uint32_t a = 0, c = 1;
        for (std::uint32_t n = i + 10; n > 0; --n) {
            const std::uint32_t t = a + c;
            a = c;
            c = t;
        }
        r.push_back(a);
    }
    return r;
}

namespace {

constexpr std::uint32_t DHCSR = 0xE000EDF0u, DEMCR = 0xE000EDFCu, AIRCR = 0xE000ED0Cu, FP_CTRL = 0xE0002000u,
                        FP_COMP0 = 0xE0002008u;

void poke(ARMGenericDebugInterface *p, std::uint32_t address, std::uint32_t value)
{
    ASSERT_TRUE(p->writeWords(address, 1, &value)) << p->getLastError();
}

// Builds a flash breakpoint word: the word address, a top bit pair choosing the lower or upper
// half-word, and the enable bit. 0x43 loses its Thumb bit, becomes 0x42 and gives 0x80000041; 0x40
// gives 0x40000041.
std::uint32_t comparator(std::uint32_t address)
{
    address &= ~1u;
    return (address & 0x1FFFFFFCu) | ((address & 2) ? 0x80000000u : 0x40000000u) | 1;
}

// Runs until the core halts; the halted register block.
void runToHalt(ARMGenericDebugInterface *p, std::uint32_t *regs)
{
    // regs goes both ways: its contents are written to the core before it runs, and the block is
    // refilled once it has halted.
    ASSERT_TRUE(p->exitDebugState(regs, false)) << p->getLastError();
    std::uint32_t dhcsr = 0;
    // Polls the halt bit of DHCSR at most 500 times, so a core that misses its breakpoint fails
    // the test instead of hanging it.
    for (int i = 0; i < 500 && !(dhcsr & 0x20000); ++i)
        ASSERT_TRUE(p->readWords(DHCSR, 1, &dhcsr)) << p->getLastError();
    ASSERT_TRUE(dhcsr & 0x20000) << "the core did not halt";
    ASSERT_TRUE(p->enterDebugState(regs)) << p->getLastError();
}

} // namespace

// Needs the symbols main, done and result, and a plug-in that is already connected to system.
void runProgramToMainAndDone(ARMGenericDebugInterface *p, const CortexMProgram &program, EmulatedTarget &system)
{
    ASSERT_TRUE(program.symbols.count("main") && program.symbols.count("done") && program.symbols.count("result"));
    // Halt, and reset with the reset vector caught: the core stops before its first instruction.
    poke(p, DHCSR, 0xA05F0003u);
    // The catch has to be set before the reset is requested, or the core would run into the
    // program.
    poke(p, DEMCR, 0x1);
    poke(p, AIRCR, 0x05FA0004u);
    std::uint32_t regs[ARMGenericDebugInterface::RegisterBlockWords] = {};
    ASSERT_TRUE(p->enterDebugState(regs)) << p->getLastError();
    std::uint32_t resetVector = 0;
    ASSERT_TRUE(p->readWords(4, 1, &resetVector)) << p->getLastError();
    EXPECT_EQ(regs[15], resetVector & ~1u);
    EXPECT_EQ(regs[ARMGenericDebugInterface::MSP], 0x20001000u); // the vector table's stack
    // Disarms the catch now that the core has stopped.
    poke(p, DEMCR, 0);

    // Switches the breakpoint unit on; its comparator 0 serves for both stops.
    poke(p, FP_CTRL, 0x3);
    poke(p, FP_COMP0, comparator(program.symbols.at("main")));
    runToHalt(p, regs);
    EXPECT_EQ(regs[15], program.symbols.at("main") & ~1u);
    EXPECT_EQ(regs[15], system.target.system().registers().getRegister(ARMRegisters::r15));

    // Reusing the comparator moves the breakpoint, so main no longer stops the core on its way to
    // done.
    poke(p, FP_COMP0, comparator(program.symbols.at("done")));
    runToHalt(p, regs);
    EXPECT_EQ(regs[15], program.symbols.at("done") & ~1u);
    std::vector<std::uint32_t> result(8);
    ASSERT_TRUE(p->readWords(program.symbols.at("result"), 8, result.data())) << p->getLastError();
    EXPECT_EQ(result, expectedProgramResult());
    // Compares r0 to r14 with the simulator's own registers; the PC was checked above.
    for (unsigned n = 0; n < 15; ++n)
        EXPECT_EQ(regs[n], system.target.system().simulator().getRegister(n, true)) << "r" << n;
}

// Reads four bytes without a bounds check, so o + 4 must not exceed the vector's size.
std::uint32_t le32At(const std::vector<unsigned char> &b, std::size_t o)
{
    return std::uint32_t(b[o]) | std::uint32_t(b[o + 1]) << 8 | std::uint32_t(b[o + 2]) << 16
           | std::uint32_t(b[o + 3]) << 24;
}
