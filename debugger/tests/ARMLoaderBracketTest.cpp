// The ARM target base's load bracket around the project's loader, read by the debugger's ELF
// cache: when the target is reset, a loader that does not verify, the section symbols, the end
// of the bracket, the reset scripts and the part identification by scripts.
#include "arm/target/tests/ARMTargetTestSupport.h"
#include "debugger/tests/ElfLoaderProgramsSupport.h"

#include "arm/target/ARMChannelMemoryInterface.h"

#include <gtest/gtest.h>

namespace {

BoardPrograms &programs()
{
    static BoardPrograms built(1000, false);
    return built;
}

// A target bound to an ARM project whose loader is the DCC loader, in RAM at 0x40000000.
class BracketFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(programs().ok());
        project.set("arm_target_flash_loader_file_path", programs().loader());
    }
    void sync() { target.syncSettingsWithProject(project.project(), "Debug"); }
    QString failure(const std::function<void()> &work)
    {
        try {
            work();
        } catch (const HException &e) {
            return e.message();
        }
        return QStringLiteral("no error");
    }

    ElfLoaderPrograms files;
    ARMProject project;
    RecordingHost host;
    TestARMTarget target{&host, 0x40000000, 0x8000};
};

} // namespace

TEST_F(BracketFixture, TheLoaderRunsBetweenTheOutermostLoadsOnly)
{
    project.set("arm_target_loader_reset_after_download", "No");
    sync();
    // Stopped at PC 0: no reset before the loader download.
    target.loadBegin();
    EXPECT_TRUE(target.loaderRunning());
    EXPECT_EQ(target.codeMemory(), static_cast<TargetMemoryInterface *>(target.loaderMemory()));
    EXPECT_EQ(target.dataMemory(), static_cast<TargetMemoryInterface *>(&target));
    EXPECT_EQ(target.events.filter("reset"), QStringList{});
    EXPECT_EQ(target.events.filter("start"), QStringList{"start 40000000"});
    EXPECT_EQ(target.memory.mid(1, 3), QByteArray::fromHex("d09fe5")) << "the loader's first word, ldr sp, [pc, #n]";
    target.loadBegin();
    target.loadEnd();
    EXPECT_TRUE(target.loaderRunning()) << "an inner bracket leaves the loader running";

    // The outermost end terminates the loader and, without reset after download, stops.
    target.events.clear();
    target.replies = {1};
    target.loadEnd();
    EXPECT_FALSE(target.loaderRunning());
    EXPECT_EQ(target.written.back(), 5u) << "terminate";
    EXPECT_EQ(target.events.last(), "stop");
    EXPECT_EQ(target.codeMemory(), static_cast<TargetMemoryInterface *>(&target));

    // A stopped target elsewhere than 0, and a running one, are reset first.
    for (bool running : {false, true}) {
        target.events.clear();
        target.registers()->setPC(0x100);
        target.stopped = !running;
        target.loadBegin();
        EXPECT_EQ(target.events.filter("reset"), QStringList{"reset 1 1"});
        target.replies = {1};
        target.loadEnd();
    }
}

TEST_F(BracketFixture, ALoaderThatDoesNotVerifyIsNotStarted)
{
    sync();
    target.dropWrites = true;
    EXPECT_EQ(failure([&] { target.loadBegin(); }), "Loader verify failed");
    EXPECT_FALSE(target.loaderRunning());
    EXPECT_TRUE(target.events.filter("start").isEmpty());
    // The end of that bracket does not ask the loader that never started to terminate.
    target.loadEnd();
    EXPECT_TRUE(target.written.empty());
    EXPECT_EQ(target.loadNestingLevel(), 0);

    // The same through a download: the failure is the loader's, and nothing waits on the channel.
    target.events.clear();
    EXPECT_EQ(failure([&] { target.downloadLoadFile(target.loaderFile(), "program.elf", false, false); }),
              "Loader verify failed");
    EXPECT_TRUE(target.written.empty());
    EXPECT_EQ(target.loadNestingLevel(), 0);
    EXPECT_EQ(target.events.last(), "reset 1 0") << "the target is still reset after the bracket";
}

TEST_F(BracketFixture, ALoaderWithoutItsChannelsSymbolsIsRefused)
{
    // The DCC loader links neither the NVPROG start functions nor a mailbox.
    const struct
    {
        const char *type, *message;
    } cases[] = {
        {"NVPROG RPC Loader", "Loader does not have a nvprog_rpc_loader_start or nvprog_dcc_rpc_loader_start function"},
        {"RAM Loader", "Cannot find __comm_buffer_start__ symbol in loader."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        project.set("arm_target_flash_loader_type", c.type);
        EXPECT_EQ(failure([&] { sync(); }), c.message);
        EXPECT_EQ(target.loaderMemory(), nullptr);
        EXPECT_EQ(failure([&] { target.downloadLoadFile(target.loaderFile(), "program.elf", false, false); }),
                  QStringLiteral("The loader type \"%1\" is not available on this target").arg(c.type));
        EXPECT_EQ(target.debugAccessDepth, 0) << "no debug access opened or closed";
        EXPECT_TRUE(target.events.filter("DebugAccess").isEmpty());
    }
}

TEST_F(BracketFixture, SectionSymbolsOfTheCachedRegion)
{
    project.set("arm_target_loader_first_program_section", "code");
    sync();
    // "__code_start__" is missing, so "__code_section_start__" serves.
    const unsigned start = target.getLoaderSectionSymbolAddress(target.loaderFile(), "code", "start");
    const unsigned end = target.getLoaderSectionSymbolAddress(target.loaderFile(), "code", "end");
    EXPECT_EQ(start, 0x40000000u);
    EXPECT_GT(end, start);
    target.loadBegin();
    EXPECT_TRUE(target.loaderMemory()->hasCachedRegion());
    target.replies = {1};
    target.loadEnd();

    project.set("arm_target_loader_first_program_section", "text");
    project.set("arm_target_loader_last_program_section", "nothing");
    sync();
    EXPECT_EQ(failure([&] { target.loadBegin(); }), "Cannot find __nothing_end__ symbol in loader.");
    EXPECT_FALSE(target.loaderRunning());
}

TEST_F(BracketFixture, ResetScripts)
{
    struct Case {
        const char *loaderScript;
        const char *resetScript;
        bool forLoader;
        QStringList lines;
    };
    const Case cases[] = {
        {"L();", "R();", true, {"message Executing loader reset script L();", "script \nL();"}},
        // A script that returns false fails the task it runs in, with the host's reason.
        {"L();", "R();", false,
         {"begin/4000 Preparing target for user application", "message Executing reset script R();", "script \nR();",
          "fail The script failed"}},
        {"", "R();", true,
         {"begin/4000 Preparing target for download", "message Executing reset script R();", "script \nR();",
          "fail The script failed"}},
        {"L();", "", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines.join('|').toStdString());
        project.set("target_loader_reset_script", c.loaderScript);
        project.set("target_reset_script", c.resetScript);
        sync();
        host.lines.clear();
        host.scriptResult = false;
        const bool ran = target.executeResetScript(c.forLoader);
        EXPECT_EQ(host.lines, c.lines);
        EXPECT_EQ(ran, c.lines.isEmpty()) << "the script's result, or true without one";
    }
}

TEST_F(BracketFixture, PartNameScripts)
{
    sync();
    // No part name: compatible with anything, and no script runs.
    EXPECT_TRUE(target.isCompatibleWith("LPC2138"));
    target.connect(QString(), false);
    EXPECT_TRUE(target.partName().isEmpty());

    project.set("target_get_partname_script", "GetPartName()");
    sync();
    host.lines.clear();
    host.scriptList = {"LPC2148", "ignored"};
    target.connect(QString(), false);
    EXPECT_EQ(target.partName(), "LPC2148");
    EXPECT_EQ(target.deviceId(), "LPC2148");
    EXPECT_EQ(host.lines, (QStringList{"message Executing get part name script GetPartName()", "script \nGetPartName()"}));
    // Without a match script only the same name is compatible.
    EXPECT_TRUE(target.isCompatibleWith("LPC2148"));
    EXPECT_FALSE(target.isCompatibleWith("LPC2138"));

    // The match script gets the target name through $(Target) and answers "true".
    project.set("target_match_partname_script", "Match(\"$(Target)\", \"$(ProjectName)\")");
    sync();
    host.lines.clear();
    host.scriptList = {"true"};
    EXPECT_TRUE(target.isCompatibleWith("LPC2138"));
    EXPECT_EQ(host.lines, (QStringList{"message Executing match part name script Match(\"LPC2138\", \"$(ProjectName)\")",
                                       "script \nMatch(\"LPC2138\", \"$(ProjectName)\")"}))
        << "only the macro Target is expanded";
    host.scriptList = {"false"};
    EXPECT_FALSE(target.isCompatibleWith("LPC2148"));
    host.scriptList = {};
    EXPECT_FALSE(target.isCompatibleWith("LPC2148"));
}
