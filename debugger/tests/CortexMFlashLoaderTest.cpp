// The RAM mailbox and NVPROG RPC loader channels with real loaders: two small loaders of our
// own (C and assembly, built with arm-none-eabi-gcc) run on the emulated Cortex-M3 behind the
// emulated ST-LINK, reached through the generic plug-in target and the product's ST-LINK
// plug-in, and program the board's NOR-like flash. The flash then holds exactly what
// arm-none-eabi-objcopy -O binary makes of the program, the loaders' CRC verify tells a changed
// byte, and the loaders' failures come back as the NVPROG texts.
#include "arm/target/tests/ARMTargetTestSupport.h"
#include "debugger/tests/ElfLoaderProgramsSupport.h"

#include "arm/target/ARMGenericTargetInterface.h"
#include "arm/target/ARMRAMChannelMemoryInterface.h"
#include "arm/target/ARM_NVPROG_RPC_MemoryInterface.h"
#include "foundation/HException.h"
#include "target/tests/TargetProgramSupport.h"
#include "tests/emulated/CortexMDapAccess.h"
#include "tests/emulated/StLinkFirmware.h"
#include "tests/emulated/fakeusb/FakeUsb.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The trailing slash matters: file names such as loader.ld are appended to this string directly.
const QString kData = QStringLiteral(DRAVO_SOURCE_DIR "/arm/target/tests/data/cmloader/");
// The board's 64 KiB of flash make 64 sectors of 1 KiB. The sector size has to stay a power of
// two, because the download test rounds addresses up with a bit mask built from it.
constexpr unsigned kBoardFlashSize = 0x10000, kBoardSector = 0x400;

// Runs a tool to its end and returns true only for a normal exit with code 0. A tool that cannot
// start, crashes or takes over 60 seconds adds a non-fatal test failure with its error output and
// returns false, so calls can be chained with &&. The caller's buffer is written only on success.
bool run(const QString &tool, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << (tool + " " + args.join(' ') + ": " + p.readAllStandardError()).toStdString();
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

// The two loaders and a program of several sectors, built once for the test program.
struct Programs
{
    Programs()
    {
        const QStringList cpu{"-mcpu=cortex-m3", "-mthumb", "-nostdlib", "-ffreestanding"};
        // GCC may turn plain copy and fill loops into calls to memcpy and memset. With -nostdlib
        // nothing supplies those, so the option that stops it keeps the loaders linking.
        const QStringList loader = cpu + QStringList{"-O2", "-fno-tree-loop-distribute-patterns", "-T",
                                                     kData + "loader.ld", kData + "flash.c"};
        QByteArray blob;
        // The second term shifts the pattern by 7 in each 256-byte block, so no two blocks of the
        // table are equal: byte 0 is 3, while byte 256 is (7424 + 7 + 3) & 0xFF = 10. Data
        // programmed at the wrong multiple of 256 therefore shows up in the comparison.
        for (unsigned i = 0; i < 12000; ++i)
            blob += QByteArray::number((i * 29 + (i >> 8) * 7 + 3) & 0xFF) + (i % 24 == 23 ? ",\n" : ",");
        // The const table puts the bulk of the program into its image. The vector table gives the
        // initial stack pointer and the reset handler; nothing refers to it, so the used attribute
        // keeps the compiler from dropping it.
        const QByteArray source = "const unsigned char blob[12000] = {" + blob + "};\n"
                                  "unsigned sum;\n"
                                  "int main(void) { for (unsigned i = 0; i < sizeof blob; ++i) sum += blob[i]; "
                                  "for (;;) ; }\n"
                                  "void Reset_Handler(void) { main(); }\n"
                                  "__attribute__((section(\".vectors\"), used)) static void *const vectors[] = "
                                  "{(void *)0x20009000, (void *)Reset_Handler};\n";
        QFile main(dir.filePath("main.c"));
        ok = main.open(QIODevice::WriteOnly) && main.write(source) == source.size();
        main.close();
        // The first step that fails skips the rest and leaves ok false. objcopy fills gaps between
        // sections with 0xff, the value of erased flash, so the whole image can be compared with
        // flash byte by byte.
        ok = ok
             && run("arm-none-eabi-gcc",
                    loader + QStringList{"-o", ramLoader(), kData + "ramloader.s", kData + "ramloader.c"})
             && run("arm-none-eabi-gcc",
                    loader + QStringList{"-o", rpcLoader(), kData + "rpcloader.s", kData + "rpcloader.c"})
             && run("arm-none-eabi-gcc", cpu + QStringList{"-O1", "-T", kData + "program.ld", "-o", program(),
                                                           dir.filePath("main.c")})
             && run("arm-none-eabi-objcopy", {"-O", "binary", "--gap-fill", "0xff", program(), dir.filePath("p.bin")});
        QFile bin(dir.filePath("p.bin"));
        ok = ok && bin.open(QIODevice::ReadOnly);
        image = bin.readAll();
    }
    QString ramLoader() const { return dir.filePath("ramloader.elf"); }
    QString rpcLoader() const { return dir.filePath("rpcloader.elf"); }
    QString program() const { return dir.filePath("program.elf"); }
    // Holds all the generated files and deletes them when this object is destroyed, so the paths
    // handed out above are good only while it lives.
    QTemporaryDir dir;
    QByteArray image;
    bool ok = false;
};

Programs &programs()
{
    // Built on the first call, inside a running test, so that a failure of the tools is reported
    // by that test. Later tests reuse the same files.
    static Programs p;
    return p;
}

// One test parameter. The file is a pointer to a member function rather than a path, because
// parameters are created when the test program registers its tests, and a path would force the
// tools to run then.
struct LoaderKind
{
    const char *name;
    const char *type;
    QString (Programs::*file)() const;
};

// GoogleTest prints a parameter with this operator; without it the raw bytes of the struct would
// appear in messages.
std::ostream &operator<<(std::ostream &os, const LoaderKind &k) { return os << k.name; }

class CortexMLoader : public ::testing::TestWithParam<LoaderKind>
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test goes on with
        // missing loaders or an empty image.
        ASSERT_TRUE(programs().ok);
        FakeUsb::clear();
        FakeUsbDevice device;
        device.vendorId = 0x0483;
        device.productId = 0x3748;
        device.serial = "EMU0001";
        // The fake device keeps a pointer to this fixture's firmware, so TearDown has to clear the
        // fake bus before the members are destroyed.
        device.function = &firmware;
        FakeUsb::attach(device);
        dap.system().resetAndRun();

        project.set("arm_architecture", "v7M");
        project.set("arm_core_type", "Cortex-M3");
        project.set("arm_target_debug_interface_type", "ADIv5");
        // The call binds tighter than the member pointer operator, hence the parentheses around
        // the whole selection before the final pair that calls it.
        project.set("arm_target_flash_loader_file_path", (programs().*GetParam().file)());
        project.set("arm_target_flash_loader_type", QLatin1String(GetParam().type));
        project.set("arm_target_loader_can_erase_range", "Yes");
        project.set("arm_target_loader_can_erase_all", "Yes");
        project.set("arm_target_loader_can_only_download_after_erase", "Yes");
        project.set("arm_target_loader_reset_after_download", "No");
        target.dllFileValue()->setValue(QStringLiteral(DRAVO_PLUGIN_DIR "/libdravostlink.so"));
        ASSERT_TRUE(target.isOpen()) << host.lines.join('\n').toStdString();
        target.syncSettingsWithProject(project.project(), "Debug");
        PropertyValueList list;
        target.getProperties(list);
        // The interface is chosen by the saved name of the plug-in's property, and before
        // connecting. If no property has that name, the loop changes nothing.
        for (PropertyValue *v : list)
            if (v->propertyClass()->saveName() == "tif")
                v->setValue(QStringLiteral("SWD"));
        ASSERT_TRUE(target.connect(QString(), true)) << host.lines.join('\n').toStdString();
        target.stop();
        ASSERT_NE(target.loaderMemory(), nullptr);
        program = std::make_unique<TestElfLoadFile>(programs().program());
    }
    // Runs even when SetUp stopped half way or a test returned or failed inside a load bracket,
    // hence the checks. The loader is ended while still connected, and the fake USB device goes
    // last because disconnecting may still need it.
    void TearDown() override
    {
        if (target.loaderRunning())
            target.loadEnd();
        target.clear();
        if (target.isConnected())
            target.disconnect();
        FakeUsb::clear();
    }
    // Reads the emulated memory directly, byte by byte, not through the ST-LINK or the loader.
    // What a loader claims to have written is thus checked independently of its own read path.
    QByteArray flash(unsigned address, unsigned length)
    {
        QByteArray b(int(length), 0);
        for (unsigned i = 0; i < length; ++i) {
            std::uint32_t v = 0;
            dap.system().read(address + i, 1, v);
            b[int(i)] = char(v);
        }
        return b;
    }
    void setFlash(unsigned address, unsigned char value) { dap.system().write(address, 1, value); }
    // Null when the current code memory is not a loader channel, so the tests ask for it after
    // loadBegin and check the result.
    ARMChannelMemoryInterface *channel() { return dynamic_cast<ARMChannelMemoryInterface *>(target.codeMemory()); }

    // The order of these members matters: the access port takes the address of the RAM, the
    // firmware that of the access port, and the target that of the host. Destruction runs in
    // reverse, so each user goes before what it points to.
    ARMSimulatorRAM ram;
    CortexMDapAccess dap{&ram};
    StLinkFirmware firmware{&dap};
    ElfLoaderPrograms loaderFiles;
    ARMProject project;
    RecordingHost host;
    ARMGenericTargetInterface target{&host};
    std::unique_ptr<TestElfLoadFile> program;
};

} // namespace

TEST_P(CortexMLoader, DownloadThroughTheLoaderEqualsObjcopyBinary)
{
    const QByteArray &image = programs().image;
    ASSERT_GT(image.size(), 8 * int(kBoardSector)) << "the image spans several sectors";
    // As the command-line loader downloads: erase, download and verify in one load bracket.
    const QByteArray name = programs().program().toLocal8Bit();
    try {
        // The steps depend on each other: flash must be erased before it can be programmed, and
        // all of them need the loader that loadBegin starts.
        target.loadBegin();
        // Started by the host, the loader runs with the Thumb bit set (clear, a Cortex-M core
        // would fault on its first instruction).
        EXPECT_TRUE(dap.system().registers().getRegister(ARMRegisters::cpsr) & (1u << 24));
        target.eraseLoadFile(program.get(), name.constData(), false, true);
        target.downloadLoadFile(program.get(), name.constData(), false, true);
        target.flushMemoryInterfaces();
        EXPECT_TRUE(target.verifyLoadFile(program.get(), name.constData(), false, false));
        target.loadEnd();
    } catch (const HException &e) {
        FAIL() << e.message().toStdString() << "\n" << host.lines.join('\n').toStdString();
    }
    EXPECT_FALSE(target.loaderRunning());
    const QByteArray flashed = flash(0, unsigned(image.size()));
    int firstDifference = 0;
    // Finds the offset of the first wrong byte, so that a failure prints one number instead of two
    // long arrays.
    while (firstDifference < image.size() && flashed[firstDifference] == image[firstDifference])
        ++firstDifference;
    EXPECT_EQ(firstDifference, image.size()) << "first difference";
    // And cmp agrees with the image file objcopy wrote.
    QTemporaryDir out;
    QFile dump(out.filePath("flash.bin"));
    ASSERT_TRUE(dump.open(QIODevice::WriteOnly));
    dump.write(flashed);
    dump.close();
    EXPECT_TRUE(run("cmp", {out.filePath("flash.bin"), programs().dir.filePath("p.bin")}));
    // The rest of the last sector the program reached was erased and left so.
    const unsigned end = (unsigned(image.size()) + kBoardSector - 1) & ~(kBoardSector - 1);
    // The end is rounded up to a sector. An image of 12100 bytes, for example, would give (12100 +
    // 1023) & ~1023 = 12288, leaving 188 bytes to check; an image that fills its last sector
    // leaves none.
    EXPECT_EQ(flash(unsigned(image.size()), end - unsigned(image.size())),
              QByteArray(int(end) - image.size(), '\xff'));

    // The loader's verify of one byte changed in flash.
    setFlash(0x1234, (unsigned char)(image[0x1234] ^ 0x10));
    // The earlier bracket ended the loader, so verifying needs a new one. The changed offset
    // 0x1234 is 4660, inside the image because its size was asserted to be above 8192.
    target.loadBegin();
    EXPECT_FALSE(target.verifyLoadFile(program.get(), "program.elf", false, false));
    target.loadEnd();
}

TEST_P(CortexMLoader, TheLoaderServesEveryRequestAndReportsItsFailures)
{
    target.loadBegin();
    ASSERT_TRUE(target.loaderRunning());
    ARMChannelMemoryInterface *c = channel();
    ASSERT_NE(c, nullptr);
    if (std::string(GetParam().type) == "RAM Loader")
        EXPECT_NE(dynamic_cast<ARMRAMChannelMemoryInterface *>(c), nullptr);
    else
        EXPECT_NE(dynamic_cast<ARM_NVPROG_RPC_MemoryInterface *>(c), nullptr);

    unsigned first = 0, length = 0;
    // The range runs from 0x2010 to 0x250F and touches the sectors at 0x2000 and 0x2400. The call
    // reports what was really erased: start 0x2000, length 0x800.
    c->eraseBytes(0x2010, 0x500, &first, &length);
    EXPECT_EQ(first, 0x2000u);
    EXPECT_EQ(length, 0x800u) << "the two sectors that hold the range";
    EXPECT_EQ(flash(0x2000, 0x800), QByteArray(0x800, '\xff'));
    c->memsetBytes(0x2000, 0x30, 0x5A);
    EXPECT_EQ(flash(0x2000, 0x30), QByteArray(0x30, '\x5a'));
    // A write and read of a length that is no multiple of four, across a word boundary.
    const QByteArray data("\x01\x02\x03\x04\x05", 5);
    c->pokeBytes(0x2101, 5, reinterpret_cast<const unsigned char *>(data.constData()));
    unsigned char back[7] = {};
    // Reads one byte more on each side of the five written. Both must still be 0xff, which shows
    // that an unaligned write leaves its neighbours alone.
    c->peekBytes(0x2100, 7, back);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(back), 7), QByteArray("\xff\x01\x02\x03\x04\x05\xff", 7));
    EXPECT_EQ(flash(0x2100, 7), QByteArray("\xff\x01\x02\x03\x04\x05\xff", 7));
    EXPECT_TRUE(c->verifyBytes(0x2101, 5, reinterpret_cast<const unsigned char *>(data.constData())));
    // Only the last byte differs, so the loader's check has to cover the tail beyond the last full
    // word.
    EXPECT_FALSE(c->verifyBytes(0x2101, 5, reinterpret_cast<const unsigned char *>("\x01\x02\x03\x04\x06")));
    // A transfer longer than the mailbox or buffer (4 KiB) is split, and arrives whole.
    QByteArray big(9000, 0);
    // With 4 KiB per transfer, 9000 bytes need three: 4096, 4096 and 808.
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 + 1);
    c->eraseBytes(0x4000, unsigned(big.size()), &first, &length);
    c->pokeBytes(0x4000, unsigned(big.size()), reinterpret_cast<const unsigned char *>(big.constData()));
    EXPECT_EQ(flash(0x4000, unsigned(big.size())), big);
    QByteArray bigBack(big.size(), 0);
    c->peekBytes(0x4000, unsigned(bigBack.size()), reinterpret_cast<unsigned char *>(bigBack.data()));
    EXPECT_EQ(bigBack, big);

    // Programming a byte that is not erased is a failure, and the loader is still in step after it.
    const unsigned char zero = 0;
    c->pokeBytes(0x2200, 1, &zero);
    try {
        // The byte at 0x2200 now has all bits clear. Writing 0x01 would have to set a bit again,
        // which NOR flash can do only by an erase.
        c->pokeBytes(0x2200, 1, reinterpret_cast<const unsigned char *>("\x01"));
        ADD_FAILURE() << "wrote over programmed flash";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "Memory write operation failed");
        EXPECT_EQ(c->status(), 0);
    }
    // The neighbouring byte is still erased, so this write succeeds only if the failure before it
    // left host and loader ready for the next request.
    c->pokeBytes(0x2201, 1, &zero);
    EXPECT_EQ(flash(0x2201, 1), QByteArray(1, '\0'));

    // The sectors at 0x2000 and 0x4000 hold data from the steps above, so the check of the whole
    // flash does not pass merely because nothing was ever programmed.
    c->eraseAll();
    EXPECT_EQ(flash(0, kBoardFlashSize), QByteArray(int(kBoardFlashSize), '\xff'));
    target.loadEnd();
    EXPECT_FALSE(target.loaderRunning());
}

TEST_P(CortexMLoader, ALockedSectorIsUnlockedForAnEraseOnlyByTheRpcLoader)
{
    target.loadBegin();
    ARMChannelMemoryInterface *c = channel();
    ASSERT_NE(c, nullptr);
    auto *rpc = dynamic_cast<ARM_NVPROG_RPC_MemoryInterface *>(c);
    if (!rpc) {
        // The mailbox protocol has no lock request.
        EXPECT_THROW(c->lockBytes(0x3000, 1), HException);
        // Leaves the loader running; TearDown ends it.
        return;
    }
    unsigned start = 0, size = 0;
    // Address 0x3123 lies in the sector from 0x3000 to 0x33FF, and the answer describes that whole
    // sector.
    rpc->getEraseInfo(0x3123, 1, start, size);
    EXPECT_EQ(start, 0x3000u);
    EXPECT_EQ(size, kBoardSector);
    rpc->getEraseInfo(0x20000010, 1, start, size);
    EXPECT_EQ(size, 0u) << "RAM has no sectors";
    c->lockBytes(0x3000, 1);
    unsigned first = 0, length = 0;
    // The sector was locked just above, yet the erase must pass without an exception and cover the
    // full sector, though only 0x10 bytes were asked for.
    c->eraseBytes(0x3000, 0x10, &first, &length);
    EXPECT_EQ(first, 0x3000u);
    EXPECT_EQ(length, kBoardSector);
    // Locked again, programming fails with the locked text.
    c->lockBytes(0x3000, 1);
    const unsigned char zero = 0;
    try {
        c->pokeBytes(0x3000, 1, &zero);
        ADD_FAILURE() << "wrote a locked sector";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "Memory write operation failed: memory is locked");
        // This failure leaves its code readable in the channel's status, unlike the write over
        // programmed flash in the test before, after which the status is 0.
        EXPECT_EQ(c->status(), -2);
    }
    c->unlockBytes(0x3000, 1);
    c->pokeBytes(0x3000, 1, &zero);
    EXPECT_EQ(flash(0x3000, 1), QByteArray(1, '\0'));
    // The loader exits with the host's last failure, which is not reported again.
    target.loadEnd();
    // The pointer is used after loadEnd, so the test relies on the interface object outliving the
    // load bracket.
    EXPECT_FALSE(rpc->serverIsRunning());
}

// Runs each test once per loader. The last argument makes the loader's name the suffix of the test
// name, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Loaders, CortexMLoader,
                         ::testing::Values(LoaderKind{"RamMailbox", "RAM Loader", &Programs::ramLoader},
                                           LoaderKind{"NvprogRpc", "NVPROG RPC Loader", &Programs::rpcLoader}),
                         [](const ::testing::TestParamInfo<LoaderKind> &info) { return std::string(info.param.name); });
