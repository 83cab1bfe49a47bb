// Target scripts and menu entries over a real project: the script file found by file type, the
// snippets read from the project's properties, and a run through the script engine; and the
// project's memory map and target property as the bound target sees them.
#include "TargetProgramSupport.h"
#include "TargetTestSupport.h"

#include "buildsystem/BuildServicesScope.h"
#include "foundation/HException.h"
#include "buildsystem/StandardBuildSystem.h"
#include "project/ARMProjectSystem.h"
#include "project/MemoryMap.h"
#include "target/SimulatedFlashMemory.h"
#include "project/ProjectElement.h"
#include "tests/common/TestUtil.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace dravo::test;

namespace {

const char scriptFile[] = "function Reset() { TargetInterface.pokeUint32(0x10, 0xCAFEF00D); "
                          "TargetInterface.message('reset done'); }\n";

// A solution with one project "app" in "Debug", the standard rules and a target bound to it.
class ProjectFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scope.makeRules<StandardBuildSystem>(QStringList{});
        solution = projects->createSolution("S", dir.path());
        projects->createConfiguration(solution, "Debug");
        app = projects->createProject(solution, "app", dir.filePath("app"), "Executable");
        projects->updateProjectList();
        target = std::make_unique<MemoryTarget>(&memory, &memory, &host);
        target->syncSettingsWithProject(app, "Debug");
    }
    void TearDown() override
    {
        target.reset();
    }
    ProjectElement *addScript(const QString &name, const QString &type, const QByteArray &text)
    {
        writeFile(dir.filePath("app/" + name), text);
        ProjectElement *file = projects->addFile(app, name);
        projects->setProperty(file, "file_type", "Common", type, false);
        return file;
    }
    void set(const char *saveName, const QString &value, ProjectElement *element = nullptr,
             const char *configuration = "Common")
    {
        projects->setProperty(element ? element : app, QLatin1String(saveName), configuration, value, false);
    }

    QTemporaryDir dir;
    BuildServicesScope scope;
    GCCProjectSystem *projects = &scope.makeProjects<GCCProjectSystem>(QStringLiteral(".elf"));
    ProjectElement *solution = nullptr;
    ProjectElement *app = nullptr;
    RecordingHost host;
    ByteMemory memory{0x100};
    std::unique_ptr<MemoryTarget> target;
};

TEST_F(ProjectFixture, EachEventRunsTheScriptFileAndItsSnippet)
{
    addScript("target.js", "Target Script", scriptFile);
    struct Case {
        const char *saveName;
        std::function<bool(TargetInterface &)> run;
        QStringList lines; // after "message Loading target script file target.js"
    };
    const QString source = QString::fromLatin1(scriptFile) + "\nS();";
    const Case cases[] = {
        {"target_reset_script", [](TargetInterface &t) { return t.executeResetScript(true); },
         {"begin/4000 Preparing target for download", "message Executing reset script S();", "script " + source, "end"}},
        {"target_reset_script", [](TargetInterface &t) { return t.executeResetScript(false); },
         {"begin/4000 Preparing target for user application", "message Executing reset script S();",
          "script " + source, "end"}},
        {"target_debug_interface_reset_script", [](TargetInterface &t) { return t.executeDebugInterfaceResetScript(); },
         {"message Executing debug interface reset script S();", "script " + source}},
        {"target_attach_script", [](TargetInterface &t) { return t.attach(); },
         {"message Executing attach script S();", "script " + source}},
        {"target_go_script", [](TargetInterface &t) { return t.executeRunScript(); },
         {"message Executing run script S();", "script " + source}},
        {"target_stop_script", [](TargetInterface &t) { return t.executeStopScript(); },
         {"message Executing stop script S();", "script " + source}},
        {"target_debug_begin_script", [](TargetInterface &t) { return t.debugBegin(); },
         {"message Executing debug begin script S();", "script " + source}},
        {"target_debug_end_script", [](TargetInterface &t) { t.debugEnd(); return true; }, {"script " + source}},
        {"target_connect_script", [](TargetInterface &t) { return t.executeConnectScript(); },
         {"message Executing connect script S();", "script " + source}},
        {"target_disconnect_script", [](TargetInterface &t) { return t.executeDisconnectScript(); },
         {"message Executing disconnect script S();", "script " + source}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.saveName);
        // Nothing set: nothing runs, nothing is reported.
        host.lines.clear();
        EXPECT_TRUE(c.run(*target));
        EXPECT_EQ(host.lines, QStringList{});

        set(c.saveName, "S();");
        host.scriptResult = false;
        const bool result = c.run(*target);
        if (QLatin1String(c.saveName) != "target_debug_end_script") {
            EXPECT_FALSE(result) << "the engine's result is the operation's";
        }
        // A failed script closes its group as failed.
        QStringList failed = c.lines;
        if (failed.last() == "end")
            failed.last() = "fail The script failed";
        EXPECT_EQ(host.lines, QStringList{"message Loading target script file target.js"} + failed);
        host.lines.clear();
        host.scriptResult = true;
        EXPECT_TRUE(c.run(*target));
        EXPECT_EQ(host.lines, QStringList{"message Loading target script file target.js"} + c.lines);
        host.scriptResult = true;
        set(c.saveName, "");
    }
}

TEST_F(ProjectFixture, ScriptFileChoice)
{
    set("target_reset_script", "Go();");
    // No script file: only the snippet runs.
    EXPECT_TRUE(target->executeResetScript(true));
    EXPECT_EQ(host.linesStartingWith("script"), QStringList{"script \nGo();"});

    // A reset script file serves when there is no target script file; an excluded target
    // script file does not count.
    addScript("reset.js", "Reset Script", "var r;");
    ProjectElement *excluded = addScript("target.js", "Target Script", "var t;");
    set("build_exclude_from_build", "Yes", excluded, "Debug");
    host.lines.clear();
    target->executeResetScript(true);
    EXPECT_EQ(host.linesStartingWith("script"), QStringList{"script var r;\nGo();"});
    EXPECT_EQ(host.linesStartingWith("message Loading"), QStringList{"message Loading target script file reset.js"});

    set("build_exclude_from_build", "No", excluded, "Debug");
    host.lines.clear();
    target->executeResetScript(true);
    EXPECT_EQ(host.linesStartingWith("script"), QStringList{"script var t;\nGo();"});

    // A script file that cannot be read stops the operation with the cache's error.
    QFile::remove(dir.filePath("app/target.js"));
    host.lines.clear();
    try {
        target->executeResetScript(true);
        ADD_FAILURE() << "no exception";
    } catch (const HException &e) {
        EXPECT_TRUE(e.message().startsWith("Cannot open ")) << e.message().toStdString();
    }
    EXPECT_TRUE(host.linesStartingWith("script").isEmpty());

    // Without a configuration nothing is bound.
    target->syncSettingsWithProject(app, QString());
    EXPECT_TRUE(target->propertyValue(BuildSystem::findPropertyClass("target_reset_script"), false).isNull());
    EXPECT_TRUE(target->executeResetScript(true));
}

TEST_F(ProjectFixture, ScriptsRunInTheEngineAgainstTheTarget)
{
    addScript("target.js", "Target Script", scriptFile);
    set("target_reset_script", "Reset();");
    host.runScript = [&](const QString &source) { return !runTargetScript(*target, source).startsWith("throw"); };
    EXPECT_TRUE(target->executeResetScript(false));
    EXPECT_EQ(memory.bytes.mid(0x10, 4).toHex(), "0df0feca");
    EXPECT_EQ(host.linesStartingWith("message"),
              (QStringList{"message Loading target script file target.js", "message Executing reset script Reset();",
                           "message reset done"}));

    set("target_reset_script", "NoSuchFunction();");
    EXPECT_FALSE(target->executeResetScript(false)) << "a script error is a false result";
}

// The programs' hosts throw the script's error: the reset script's group closes as failed with
// that message and the error passes on to the operation; a script outside a group passes it on.
TEST_F(ProjectFixture, AScriptErrorFailsItsGroupWithTheMessage)
{
    host.runScript = [&](const QString &source) {
        const QString result = runTargetScript(*target, source);
        if (result.startsWith("throw "))
            throw HException(result.mid(6));
        return true;
    };
    struct Case {
        const char *saveName;
        std::function<bool(TargetInterface &)> run;
        const char *script;
        QString lastLine; // empty: no group
    };
    const Case cases[] = {
        {"target_reset_script", [](TargetInterface &t) { return t.executeResetScript(false); },
         "TargetInterface.noSuchMethod();", "fail line 2: not a function object"},
        {"target_reset_script", [](TargetInterface &t) { return t.executeResetScript(true); },
         "throw new Error('board not powered');", "fail board not powered"},
        {"target_attach_script", [](TargetInterface &t) { return t.attach(); }, "throw 'no power';", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        host.lines.clear();
        set(c.saveName, c.script);
        QString message;
        try {
            c.run(*target);
        } catch (const HException &e) {
            message = e.message();
        }
        EXPECT_FALSE(message.isEmpty()) << "the failure passes on";
        EXPECT_TRUE(host.linesStartingWith("end").isEmpty()) << "never closed as a success";
        if (c.lastLine.isEmpty()) {
            EXPECT_TRUE(host.linesStartingWith("begin").isEmpty());
            EXPECT_TRUE(host.linesStartingWith("fail").isEmpty());
        } else {
            EXPECT_EQ(host.lines.last(), c.lastLine);
            EXPECT_EQ("fail " + message, c.lastLine);
        }
        set(c.saveName, "");
    }
}

TEST_F(ProjectFixture, MenuEntries)
{
    addScript("target.js", "Target Script", "function ShowInfo() {}");
    set("target_extras_script", "Extras();");
    host.scriptList = {"Erase", "EraseAll();", "Info", "ShowInfo();", "Odd"};
    EXPECT_EQ(target->getMenuEntries(), QStringList{}) << "a disconnected target offers none";
    EXPECT_TRUE(host.lines.isEmpty());

    target->connected = true;
    EXPECT_EQ(target->getMenuEntries(), (QStringList{"Erase", "Info", "Odd"}));
    EXPECT_EQ(host.linesStartingWith("message Executing"), QStringList{"message Executing target extras script Extras();"});
    host.lines.clear();
    target->executeMenuEntry("Info");
    EXPECT_EQ(host.lines, (QStringList{"message Loading target script file target.js",
                                       "message Executing target extra Info", "script function ShowInfo() {}\nShowInfo();"}));
    host.lines.clear();
    target->executeMenuEntry("Odd");
    target->executeMenuEntry("Missing");
    EXPECT_TRUE(host.lines.isEmpty()) << "a label without a command, or an unknown one, does nothing";
}

TEST_F(ProjectFixture, MemoryMapAndTargetPropertyOfTheBoundProject)
{
    EXPECT_TRUE(target->memoryMapFile().isEmpty());
    QString name;
    EXPECT_EQ(target->memoryMap(name), nullptr) << "no memory map file in the project";

    writeFile(dir.filePath("app/board.xml"),
              "<!DOCTYPE Board_Memory_Definition_File>\n<Board name=\"B\">\n"
              " <MemorySegment name=\"FLASH\" start=\"0x08000000\" size=\"0x10000\"/>\n"
              " <MemorySegment name=\"RAM\" start=\"0x20000000\" size=\"0x4000\"/>\n</Board>\n");
    projects->addFile(app, "board.xml");
    EXPECT_EQ(target->memoryMapFile(), dir.filePath("app/board.xml"));
    const std::shared_ptr<MemoryMap> map = target->memoryMap(name);
    EXPECT_EQ(name, dir.filePath("app/board.xml"));
    ASSERT_NE(map, nullptr);

    // The map describes the memory; a real program fits it, a section past flash does not.
    SimulatedFlashMemory flash(kFlashBase, kFlashSize, 1024);
    flash.addressRanges()->clear();
    TargetInterface::addMemoryMapSegments(*map, *flash.addressRanges());
    MemoryTarget flashTarget(&flash, &flash, &host);
    TestProgram program;
    ASSERT_TRUE(program.ok());
    TestElfLoadFile elf(program.elf());
    flashTarget.checkLoadFileFits(&elf);
    TestLoadFile tooLong;
    tooLong.addSection(".text", 0x0800FFF0, QByteArray(0x20, '\1'));
    try {
        flashTarget.checkLoadFileFits(&tooLong);
        ADD_FAILURE() << "fits";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "The 0x0800FFF0 - 0x0801000F load section does not fit the target description.");
    }

    EXPECT_TRUE(target->targetPropertyValue().isEmpty());
    set("Target", "LPC2148");
    EXPECT_EQ(target->targetPropertyValue(), "LPC2148");
}

} // namespace
