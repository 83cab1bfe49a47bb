// A flash loader of our own (C and assembly, built with arm-none-eabi-gcc) runs on the simulated
// ARM7TDMI behind the DCC loader channel and programs the board's flash: the flash then holds
// exactly what arm-none-eabi-objcopy -O binary --gap-fill 0xff makes of the program, the block
// the program places in the loader's own RAM arrives there once the loader has stopped, and the
// loader's CRC verify tells a changed byte.
//
// The program is downloaded section by section, as objcopy sees it: the alignment padding
// between two sections of one ELF segment belongs to no section, so it stays erased here and
// is 0xff in objcopy's image.
#include "arm/target/tests/ARMTargetTestSupport.h"
#include "debugger/tests/ElfLoaderProgramsSupport.h"

#include "arm/target/ARMCommsChannelMemoryInterface.h"
#include "debugger/elf/ElfDwarfFile.h"
#include "target/tests/TargetProgramSupport.h"

#include <gtest/gtest.h>

namespace {

class BoardFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(programs.ok());
        project.set("arm_architecture", "v4T");
        project.set("arm_core_type", "ARM7TDMI");
        project.set("arm_target_flash_loader_file_path", programs.loader());
        project.set("arm_target_flash_loader_type", "Comms Channel Loader");
        project.set("arm_target_loader_first_program_section", "text");
        project.set("arm_target_loader_last_program_section", "bss");
        project.set("arm_target_loader_parameter", "0x2A");
        target.connect(QString(), false);
        target.syncSettingsWithProject(project.project(), "Debug");
        ASSERT_NE(target.loaderMemory(), nullptr);
        program = std::make_unique<TestElfLoadFile>(programs.program());
    }
    void TearDown() override { target.clear(); }
    QByteArray flash(unsigned address, unsigned length) { return target.flash.contents(address, length); }
    QByteArray ram(unsigned address, unsigned length)
    {
        return QByteArray(reinterpret_cast<const char *>(target.ram.data() + (address - ARM7BoardTarget::kRamBase)),
                          int(length));
    }
    unsigned loaderSymbol(const char *name)
    {
        const std::optional<unsigned> value = loaderFiles.findSymbol(target.loaderFile(), name);
        EXPECT_TRUE(value) << name;
        return value.value_or(0);
    }

    BoardPrograms programs{20000, true};
    ElfLoaderPrograms loaderFiles;
    ARMProject project;
    RecordingHost host;
    ARM7BoardTarget target{&host};
    std::unique_ptr<TestElfLoadFile> program;
};

} // namespace

TEST_F(BoardFixture, DownloadThroughTheLoaderEqualsObjcopyBinary)
{
    const QByteArray image = programs.flashImage();
    const QByteArray block = programs.ramBlock();
    ASSERT_GT(image.size(), 4 * int(ARM7BoardTarget::kSectorSize)) << "the image spans several sectors";
    ASSERT_EQ(block.size(), 48);
    // The block lies inside the loader's own area, so only the cached region can place it.
    const unsigned loaderStart = loaderSymbol("__text_start__");
    const unsigned loaderEnd = loaderSymbol("__bss_end__");
    ASSERT_LE(loaderStart, 0x40000100u);
    ASSERT_GE(loaderEnd, 0x40000100u + 48);

    // A target that is not stopped at 0 is reset for the loader.
    target.registers()->setPC(0x100);
    target.downloadLoadFile(program.get(), programs.program().toLocal8Bit().constData(), false, false);

    const QByteArray flashed = flash(0, unsigned(image.size()));
    int firstDifference = 0;
    while (firstDifference < image.size() && flashed[firstDifference] == image[firstDifference])
        ++firstDifference;
    EXPECT_EQ(firstDifference, image.size()) << "first difference";
    EXPECT_EQ(flashed, image);
    EXPECT_EQ(flash(unsigned(image.size()), ARM7BoardTarget::kFlashSize - unsigned(image.size())),
              QByteArray(int(ARM7BoardTarget::kFlashSize) - image.size(), '\xff'))
        << "flash past the program stays erased";
    EXPECT_EQ(ram(0x40000100, 48), block) << "the cached loader area is written once the loader has stopped";
    EXPECT_FALSE(target.loaderRunning());
    EXPECT_EQ(target.codeMemory(), static_cast<TargetMemoryInterface *>(&target));
    // The loader was started at its entry with its parameter, the target reset for the loader
    // and (reset after download being the default) once more at the end.
    EXPECT_TRUE(target.events.contains("reset 1 1"));
    EXPECT_TRUE(target.events.contains("start 40000000"));
    EXPECT_EQ(target.events.last(), "reset 1 0");
    EXPECT_GT(target.wordsToTarget, unsigned(image.size()) / 4) << "the program went through the channel";
    EXPECT_TRUE(target.flash.programmedSectors.size() >= 5);

    // The loader's CRC verify: equal, then one byte changed in flash.
    EXPECT_TRUE(target.verifyLoadFile(program.get(), "program.elf", false, false));
    auto &bytes = const_cast<std::vector<unsigned char> &>(target.flash.bytes());
    bytes[0x1234] ^= 0x10;
    EXPECT_FALSE(target.verifyLoadFile(program.get(), "program.elf", false, false));
}

TEST_F(BoardFixture, TheLoaderTakesItsParameterAndServesEveryRequest)
{
    target.loadBegin();
    ASSERT_TRUE(target.loaderRunning());
    auto *channel = dynamic_cast<ARMCommsChannelMemoryInterface *>(target.codeMemory());
    ASSERT_NE(channel, nullptr);
    EXPECT_FALSE(channel->fast());

    // Fill, write, read back, CRC, erase range with the loader's sector report.
    channel->memsetBytes(0x2000, 0x30, 0x5A);
    EXPECT_EQ(flash(0x2000, 0x30), QByteArray(0x30, '\x5a'));
    const QByteArray data("\x01\x02\x03\x04\x05", 5);
    channel->pokeBytes(0x3001, 5, reinterpret_cast<const unsigned char *>(data.constData()));
    unsigned char back[7] = {};
    channel->peekBytes(0x3000, 7, back);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(back), 7), QByteArray("\xff\x01\x02\x03\x04\x05\xff", 7));
    EXPECT_TRUE(channel->verifyBytes(0x3001, 5, reinterpret_cast<const unsigned char *>(data.constData())));
    unsigned first = 0, length = 0;
    channel->eraseBytes(0x2010, 0x1100, &first, &length);
    EXPECT_EQ(first, 0x2000u);
    EXPECT_EQ(length, 0x2000u) << "the two sectors that hold the range";
    EXPECT_EQ(flash(0x2000, 0x30), QByteArray(0x30, '\xff'));

    // Programming a byte that is not erased, and a locked sector, are NVPROG failures.
    const unsigned char zero = 0;
    channel->pokeBytes(0x3000, 1, &zero);
    try {
        channel->pokeBytes(0x3000, 1, reinterpret_cast<const unsigned char *>("\x01"));
        ADD_FAILURE() << "wrote over programmed flash";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "Memory write operation failed");
        EXPECT_EQ(channel->status(), 0);
    }
    target.flash.lockBytes(0x5000, 1);
    try {
        channel->pokeBytes(0x5000, 1, &zero);
        ADD_FAILURE() << "wrote a locked sector";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "Memory write operation failed: memory is locked");
        EXPECT_EQ(channel->status(), -2);
    }
    // The loader is still in step after the failures.
    channel->pokeBytes(0x3100, 1, &zero);
    EXPECT_EQ(flash(0x3100, 1), QByteArray(1, '\0'));

    // The parameter the loader was started with.
    EXPECT_EQ(ram(loaderSymbol("parameters"), 4), QByteArray("\x2a\0\0\0", 4));
    target.loadEnd();
    EXPECT_FALSE(target.loaderRunning());
}
