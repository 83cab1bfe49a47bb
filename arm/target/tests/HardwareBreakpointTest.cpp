// Software breakpoints of the hardware target on the emulated ARM7TDMI: which instruction they
// write, the watchpoint unit that pattern breakpoints share, breakpoints in flash written by
// the flash loader a sector at a time (with the RAM it borrows given back, also when writing
// fails), breakpoints patched into a program image, and breakpoints set while the core runs.
#include "EmbeddedIceSupport.h"

#include "arm/target/ARMSoftwareBreakpoint.h"
#include "arm/target/DebuggerBreakpointFailure.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

using T = ARMTargetInterface;
constexpr unsigned kArm = T::BreakExecution | T::BreakARMInstruction;
constexpr unsigned kThumb = T::BreakExecution;
constexpr unsigned kFlash = 0x80000, kFlashSize = 0x10000, kSector = 0x1000;
constexpr unsigned kLoaderCode = 0x60000;

QString messageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const HException &e) {
        return e.message();
    }
    return QString();
}

// A session with RAM below the flash and a flash loader in RAM; the flash holds known words.
struct FlashSession
{
    SectionLoadFile loaderFile;
    AddressRanges ranges;
    EmbeddedIceSession session;
    FlashLoaderStub *loader = nullptr;

    FlashSession()
    {
        ranges.add(0, kFlash - 1, AddressRange::readwrite, false);
        ranges.add(kFlash, kFlash + kFlashSize - 1, AddressRange::readonly, false);
        session.target->ranges = &ranges;
        session.connect();
        loaderFile.addSection(kLoaderCode, QByteArray(256, '\x5C'));
        loader = new FlashLoaderStub(session.target.get(), &session.rig, kFlash, kFlashSize, kSector);
        session.target->setLoader(loader, &loaderFile);
        for (unsigned a = 0; a < kFlashSize; a += 4)
            session.rig.ram.write(kFlash + a, 0xE1A00000 + a, 4); // distinct words
        // What the user's program keeps where the loader and its buffer go.
        for (unsigned a = 0; a < 0x2100; a += 4)
            session.rig.ram.write(kLoaderCode + a, 0x11110000 + a, 4);
        for (unsigned a = 0; a < 0x2000; a += 4)
            session.rig.ram.write(0x70000 + a, 0x22220000 + a, 4);
        session.target->debugBegin();
    }
    unsigned word(unsigned address) { return session.rig.ram.read(address, 4); }
    // The user's RAM under the loader and its buffer is as it was.
    bool ramRestored()
    {
        for (unsigned a = 0; a < 256; a += 4)
            if (word(kLoaderCode + a) != 0x11110000 + a)
                return false;
        for (unsigned a = 0; a < 0x2000; a += 4)
            if (word(0x70000 + a) != 0x22220000 + a)
                return false;
        return true;
    }
    ARMBreakpoint *add(unsigned address, unsigned flags = kArm)
    {
        return session.target->addBreakpoint(address, 1, 0, 0xFFFFFFFF, 0, flags, false);
    }
    QStringList programming() const { return session.host.linesStartingWith("progress 0 4 Programming"); }
};

} // namespace

TEST(HardwareBreakpoints, TheCoreAndSettingsChooseTheBreakpointInstruction)
{
    struct Case
    {
        const char *architecture, *core, *debugType, *doNotUseBkpt;
        bool pattern;
        unsigned arm, thumb;
    };
    const Case cases[] = {
        {"v4T", "ARM7TDMI", "ARM7TDI", "No", true, 0xDFFFDFFF, 0xDFFF},
        {"v4T", "ARM9TDMI", "ARM9TDI", "No", true, 0xDFFFDFFF, 0xDFFF},
        {"v5TE", "ARM926EJ-S", "ARM9TDI", "No", false, 0xE1200070, 0xBE00},
        {"v5TE", "ARM926EJ-S", "ARM9TDI", "Yes", true, 0xDFFFDFFF, 0xDFFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.architecture) + " " + c.debugType + " " + c.doNotUseBkpt);
        EmbeddedIceSession session(EmbeddedIceTarget::ARM7, c.debugType);
        session.project.set("arm_architecture", QLatin1String(c.architecture));
        session.project.set("arm_core_type", QLatin1String(c.core));
        session.project.set("arm_target_do_not_use_bkpt", QLatin1String(c.doNotUseBkpt));
        session.connect();
        EmbeddedIceProbeTarget &t = *session.target;
        EXPECT_EQ(t.doNotUseBkptInstruction(), c.pattern);
        session.rig.ram.write(0x1000, 0xE3A00001, 4);
        session.rig.ram.write(0x2000, 0x2001, 2);
        ARMBreakpoint *arm = t.addBreakpoint(0x1000, 1, 0, 0xFFFFFFFF, 0, kArm, false);
        ARMBreakpoint *thumb = t.addBreakpoint(0x2000, 1, 0, 0xFFFFFFFF, 0, kThumb, false);
        EXPECT_EQ(t.softwareBreakpointUnitUseCount(), c.pattern ? 2u : 0u);
        t.setBreakpoints();
        EXPECT_EQ(session.rig.ram.read(0x1000, 4), c.arm);
        EXPECT_EQ(session.rig.ram.read(0x2000, 2), c.thumb);
        if (c.pattern) {
            // One unit, recognising the pattern on any fetch.
            const auto *unit = dynamic_cast<ARMDIHardwareBreakpoint *>(t.sharedSoftwareBreakpointUnit());
            ASSERT_NE(unit, nullptr);
            EXPECT_EQ(unit->registers().dataValue, 0xDFFFDFFFu);
            EXPECT_EQ(unit->registers().dataMask, 0x10001u);
            EXPECT_EQ(unit->registers().addressMask, 0xFFFFFFFFu);
        }
        t.removeBreakpoint(arm);
        EXPECT_EQ(session.rig.ram.read(0x1000, 4), 0xE3A00001u);
        t.removeBreakpoint(thumb);
        EXPECT_EQ(session.rig.ram.read(0x2000, 2), 0x2001u);
        EXPECT_EQ(t.softwareBreakpointUnitUseCount(), 0u);
        EXPECT_EQ(t.sharedSoftwareBreakpointUnit(), nullptr);
        EXPECT_EQ(t.ice()->usedUnitMask(), 0u);
    }
}

TEST(HardwareBreakpoints, RefusedBreakpoints)
{
    FlashSession f;
    EmbeddedIceProbeTarget &t = *f.session.target;
    EXPECT_EQ(messageOf([&] { t.addBreakpoint(0x1000, 8, 0, 0xFFFFFFFF, 0, kArm, false); }),
              QStringLiteral("Cannot set ranged software breakpoint"));
    ARMBreakpoint *permanent = t.addBreakpoint(0x1000, 1, 0, 0xFFFFFFFF, 0, kArm | T::BreakPermanent, false);
    EXPECT_EQ(messageOf([&] { t.removeBreakpoint(permanent); }), QStringLiteral("Cannot delete permanent breakpoint"));
    // A loader that cannot say where its sectors lie takes no flash breakpoint; RAM is no matter.
    f.loader->eraseInfo = false;
    EXPECT_EQ(messageOf([&] { f.add(kFlash + 0x10); }), QStringLiteral("Loader does not support flash breakpoints"));
    EXPECT_EQ(messageOf([&] { f.add(0x3000); }), QString());
    EXPECT_EQ(t.allBreakpoints().size(), 2u);
}

TEST(HardwareBreakpoints, FlashBreakpointsAreWrittenASectorAtATime)
{
    FlashSession f;
    const unsigned before = f.word(kFlash + 0x18);
    f.add(kFlash + 0x10);
    f.add(kFlash + 0x100);
    EXPECT_TRUE(f.loader->events.isEmpty()) << "nothing is written before the breakpoints are applied";
    f.session.target->setBreakpoints();
    // The loader's buffer shrinks to the largest sector (and is saved and restored as well).
    EXPECT_EQ(f.loader->events,
              (QStringList{"start", "buffer 1000", "erase 80000 1000", "program 80000 1000", "terminate"}));
    EXPECT_EQ(f.programming(), QStringList{"progress 0 4 Programming 4096 bytes at address 0x80000"});
    EXPECT_EQ(f.word(kFlash + 0x10), 0xDFFFDFFFu);
    EXPECT_EQ(f.word(kFlash + 0x100), 0xDFFFDFFFu);
    EXPECT_EQ(f.word(kFlash + 0x18), before) << "the rest of the sector is kept";
    EXPECT_TRUE(f.ramRestored());
    EXPECT_TRUE(patchReadOnlyWords().empty());
    EXPECT_EQ(f.session.target->registerSetIndex(), 0);
    EXPECT_EQ(f.session.target->debugAccessNesting(), 0);
    // Reads show the program, not the breakpoint.
    EXPECT_EQ(unsigned(f.session.target->peekWord(kFlash + 0x10)), 0xE1A00010u);

    // Breakpoints in two sectors: two passes, each with its own text.
    f.loader->events.clear();
    f.session.host.lines.clear();
    f.add(kFlash + 0x2000);
    f.add(kFlash + 0x5004, kThumb);
    f.session.target->setBreakpoints();
    EXPECT_EQ(f.loader->events, (QStringList{"start", "erase 82000 1000", "program 82000 1000", "erase 85000 1000",
                                             "program 85000 1000", "terminate"}));
    EXPECT_EQ(f.programming(), (QStringList{"progress 0 4 Programming 4096 bytes at address 0x82000",
                                            "progress 0 4 Programming 4096 bytes at address 0x85000"}));
    EXPECT_EQ(f.session.rig.ram.read(kFlash + 0x5004, 2), 0xDFFFu);
    EXPECT_EQ(f.session.rig.ram.read(kFlash + 0x5006, 2), 0xE1A0u) << "the other half of the word is kept";
    EXPECT_TRUE(f.ramRestored());
}

// Removing a flash breakpoint queues the old instruction; setting it again before the core runs
// takes the queued write over, so the flash is not touched.
TEST(HardwareBreakpoints, ResettingARemovedFlashBreakpointWritesNothing)
{
    FlashSession f;
    ARMBreakpoint *b = f.add(kFlash + 0x40);
    f.session.target->setBreakpoints();
    f.loader->events.clear();
    f.session.target->removeBreakpoint(b);
    ASSERT_EQ(patchReadOnlyWords().size(), 1u);
    auto *again = dynamic_cast<ARMSoftwareBreakpoint *>(f.add(kFlash + 0x40));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isPatched());
    EXPECT_EQ(again->saved(), 0xE1A00040u);
    EXPECT_TRUE(patchReadOnlyWords().empty());
    f.session.target->setBreakpoints();
    EXPECT_TRUE(f.loader->events.isEmpty());
    EXPECT_EQ(f.word(kFlash + 0x40), 0xDFFFDFFFu);
}

// A failure while writing flash gives the user's RAM back before the error passes on.
TEST(HardwareBreakpoints, AFailedFlashWriteRestoresTheRamItBorrowed)
{
    FlashSession f;
    f.loader->failAtProgram = 1;
    f.add(kFlash + 0x10);
    EXPECT_EQ(messageOf([&] { f.session.target->setBreakpoints(); }), QStringLiteral("program failed"));
    EXPECT_TRUE(f.ramRestored());
    EXPECT_TRUE(patchReadOnlyWords().empty());
    EXPECT_EQ(f.session.target->registerSetIndex(), 0);
    EXPECT_EQ(f.session.target->debugAccessNesting(), 0);
    EXPECT_TRUE(f.loader->events.contains("terminate"));
}

// A pending write that its sector does not hold whole is refused instead of being taken first
// for ever.
TEST(HardwareBreakpoints, AWriteAcrossASectorEndIsRefused)
{
    FlashSession f;
    f.loader->shortSectorBy = 2; // the loader's sectors end two bytes early
    f.add(kFlash + kSector - 4);
    EXPECT_EQ(messageOf([&] { f.session.target->setBreakpoints(); }),
              QStringLiteral("Breakpoint at 0x80ffc does not lie within one flash sector"));
    EXPECT_TRUE(f.ramRestored());
    EXPECT_TRUE(patchReadOnlyWords().empty());
}

TEST(HardwareBreakpoints, BreakpointsArePatchedIntoTheImageBeforeDownload)
{
    EmbeddedIceSession session;
    session.connect();
    EmbeddedIceProbeTarget &t = *session.target;
    QByteArray bytes(32, '\0');
    for (int i = 0; i < 32; i += 4)
        qToLittleEndian<quint32>(0xE2800000u + unsigned(i), bytes.data() + i);
    SectionLoadFile image;
    image.addSection(0x1000, bytes);
    auto *inside = dynamic_cast<ARMSoftwareBreakpoint *>(t.addBreakpoint(0x1008, 1, 0, 0xFFFFFFFF, 0, kArm, false));
    auto *thumb = dynamic_cast<ARMSoftwareBreakpoint *>(t.addBreakpoint(0x1012, 1, 0, 0xFFFFFFFF, 0, kThumb, false));
    auto *outside = dynamic_cast<ARMSoftwareBreakpoint *>(t.addBreakpoint(0x5000, 1, 0, 0xFFFFFFFF, 0, kArm, false));
    t.patchLoadFile(&image);
    LoadFileSectionInterface *section = image.loadFileSections().sections().front();
    EXPECT_EQ(qFromLittleEndian<quint32>(section->data(true) + 8), 0xDFFFDFFFu);
    EXPECT_EQ(qFromLittleEndian<quint16>(section->data(true) + 0x12), 0xDFFFu);
    EXPECT_EQ(qFromLittleEndian<quint32>(section->data(false) + 8), 0xE2800008u) << "the loaded bytes stay";
    EXPECT_TRUE(inside->isPatched());
    EXPECT_EQ(inside->saved(), 0xE2800008u);
    EXPECT_EQ(thumb->saved(), 0xE280u);
    EXPECT_FALSE(outside->isPatched());
}

// A breakpoint whose instruction the program (or a download) overwrote is written again at
// start-up, and the new code becomes what it replaces.
TEST(HardwareBreakpoints, StartupCompleteRewritesOverwrittenBreakpoints)
{
    EmbeddedIceSession session;
    session.connect();
    EmbeddedIceProbeTarget &t = *session.target;
    session.rig.ram.write(0x1000, 0xE3A00001, 4);
    auto *b = dynamic_cast<ARMSoftwareBreakpoint *>(t.addBreakpoint(0x1000, 1, 0, 0xFFFFFFFF, 0, kArm, false));
    t.setBreakpoints();
    session.rig.ram.write(0x1000, 0xE3A00002, 4);
    t.startupComplete();
    EXPECT_EQ(session.rig.ram.read(0x1000, 4), 0xDFFFDFFFu);
    EXPECT_EQ(b->saved(), 0xE3A00002u);
}

// While debugging a running core, a new breakpoint takes effect at once: the core is halted for
// the write, runs on and stops there.
TEST(HardwareBreakpoints, ABreakpointSetWhileRunningStopsTheCore)
{
    EmbeddedIceSession session;
    session.connect();
    EmbeddedIceProbeTarget &t = *session.target;
    // A loop: add r0, r0, #1; add r1, r1, #2; b .-8
    const u32 loop[] = {0xE2800001, 0xE2811002, 0xEAFFFFFC};
    session.rig.ram.load(0x4000, loop, sizeof loop);
    session.registers().setPC(0x4000);
    t.debugBegin();
    t.go();
    EXPECT_FALSE(t.isStopped());
    t.addBreakpoint(0x4004, 1, 0, 0xFFFFFFFF, 0, kArm, false);
    EXPECT_EQ(session.rig.ram.read(0x4004, 4), 0xDFFFDFFFu);
    ASSERT_TRUE(session.waitForStop());
    EXPECT_EQ(session.registers().getPC(), 0x4004u);
    EXPECT_EQ(t.matchedBreakpoints().size(), 1u);
}

// Breakpoints reach the hardware through the debug interface: disconnecting deletes them with it.
TEST(HardwareBreakpoints, DisconnectTakesTheBreakpointsWithTheInterface)
{
    EmbeddedIceSession session;
    session.connect();
    EmbeddedIceProbeTarget &t = *session.target;
    t.addBreakpoint(0x100, 4, 0, 0xFFFFFFFF, 0, kArm, true);
    t.addBreakpoint(0x200, 1, 0, 0xFFFFFFFF, 0, kArm, false);
    ASSERT_EQ(t.allBreakpoints().size(), 2u);
    t.disconnect();
    EXPECT_TRUE(t.allBreakpoints().empty());
    EXPECT_EQ(t.sharedSoftwareBreakpointUnit(), nullptr);
    EXPECT_EQ(t.softwareBreakpointUnitUseCount(), 0u);
}
