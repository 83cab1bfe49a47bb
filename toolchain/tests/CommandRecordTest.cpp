// The commands recorded beside each output: a step whose commands differ from those that made
// its output is out of date, whichever setting changed them, and one whose commands are the
// same is not.
#include "ARMRulesSupport.h"
#include "buildsystem/tests/StepLoopSupport.h"

#include "buildsystem/BuildServicesScope.h"
#include "buildsystem/CommandLog.h"
#include "foundation/MacroSystem.h"
#include "project/ARMProjectSystem.h"
#include "project/ProjectElement.h"
#include "properties/PropertyValue.h"
#include "tests/common/TestUtil.h"
#include "toolchain/ARMBuildSystem.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QDir>
#include <QFile>

using namespace dravo::test;

namespace {

TEST(CommandLog, RecordsALinePerOutputBesideIt)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("out/a.o");
    const QString b = dir.filePath("out/b c.o");
    QDir().mkpath(dir.filePath("out"));
    const QByteArray h1 = CommandLog::hash({{"cc", "-O1", "a.c"}});
    const QByteArray h2 = CommandLog::hash({{"cc", "-O2", "a.c"}});
    EXPECT_NE(h1, h2);
    EXPECT_NE(CommandLog::hash({{"cc", "-O1 a.c"}}), CommandLog::hash({{"cc", "-O1", "a.c"}})) << "word bounds count";
    EXPECT_NE(CommandLog::hash({{"cc"}, {"-O1"}}), CommandLog::hash({{"cc", "-O1"}})) << "command bounds count";
    EXPECT_TRUE(CommandLog::recorded(a).isEmpty());
    ASSERT_TRUE(CommandLog::record(a, h1));
    ASSERT_TRUE(CommandLog::record(b, h2));
    ASSERT_TRUE(CommandLog::record(a, h2));
    EXPECT_EQ(CommandLog::recorded(a), h2);
    EXPECT_EQ(CommandLog::recorded(b), h2);
    // Appended: the later line of a name is its record.
    EXPECT_EQ(readFile(CommandLog::pathFor(a)), h1 + " a.o\n" + h2 + " b c.o\n" + h2 + " a.o\n");
    CommandLog::forget(a);
    EXPECT_TRUE(CommandLog::recorded(a).isEmpty());
    EXPECT_EQ(CommandLog::recorded(b), h2);
    // A damaged line is no record; a name that cannot stay on one line is not recorded.
    writeFile(CommandLog::pathFor(a), "xyz a.o\n" + h1.left(39) + " b c.o\n");
    EXPECT_TRUE(CommandLog::recorded(a).isEmpty());
    EXPECT_TRUE(CommandLog::recorded(b).isEmpty());
    EXPECT_FALSE(CommandLog::record(dir.filePath("out/new\nline.o"), h1));
}

// The texts a property may take other than its current one: every other choice, the other
// Boolean, and for free texts one changed text.
QStringList otherValues(const PropertyClass *p, const QString &current)
{
    switch (p->type()) {
    case PropertyClass::Boolean:
        return {current == u"Yes" ? QStringLiteral("No") : QStringLiteral("Yes")};
    case PropertyClass::Enumeration: {
        QStringList others = p->enumerates();
        others.removeAll(current);
        return others;
    }
    case PropertyClass::Integer:
    case PropertyClass::IntegerHex:
    case PropertyClass::IntegerRange:
        return {QStringLiteral("12")};
    case PropertyClass::StringList:
    case PropertyClass::DirPathList:
        return {current.isEmpty() ? QStringLiteral("changed") : current + QStringLiteral(";changed")};
    default:
        return {current + QStringLiteral("changed")};
    }
}

// Steps of an ARM project with real ARM rules, whose outputs exist and are newer than
// everything they are made from, with the commands recorded that the step forms now.
class CommandRecords : public ::testing::Test
{
protected:
    void SetUp() override
    {
        projects = &scope.makeProjects<ARMProjectSystem>();
        rules = &scope.makeRules<ARMBuildSystem>(QStringList{"elf"});
        ProjectElement *solution = projects->createSolution("S", dir.path());
        projects->createConfiguration(solution, "Debug");
        project = projects->createProject(solution, "P", dir.filePath("p"), "Executable");
        projects->setProperty(project, "arm_core_type", "Common", "ARM7TDMI", false);
        source = projects->addFile(project, "a.c");
        assembly = projects->addFile(project, "s.s");
        writeFile(dir.filePath("p/a.c"), "int a;\n");
        writeFile(dir.filePath("p/s.s"), "nop\n");
        projects->loadedSolution();
    }
    struct Step {
        StandardBuildSystem::BuildAction action;
        QString out, outputPath;
        QStringList inputs;
    };
    Step step(ProjectElement *element)
    {
        Step s;
        s.action = rules->buildAction(element, "Debug");
        s.out = rules->output(s.action, element, "Debug", false);
        s.outputPath = QFileInfo(QDir(dir.filePath("p")), s.out).filePath();
        if (element->isFile())
            s.inputs = {element->getFileName()};
        else
            rules->findOutputs(element->firstChild(), "Debug", s.inputs, false);
        // The link reads the additional files too, as the step loop gives them.
        if (s.action == StandardBuildSystem::LinkExecutable)
            s.inputs += rules->stringListSetting(QString(), element, rules->linker_additional_files, "Debug", true, false);
        return s;
    }
    QList<QStringList> commands(ProjectElement *element)
    {
        const Step s = step(element);
        return rules->stepCommands(element, "Debug", s.action, s.out, s.outputPath, s.inputs, true);
    }
    // Makes the element's output (and, for the link, its objects and companion files) newer
    // than its sources and records the commands it forms now.
    void built(ProjectElement *element)
    {
        const Step s = step(element);
        const QStringList made = element->isFile() ? QStringList{s.outputPath}
                                                   : QStringList{dir.filePath("p/Debug/a.o"), dir.filePath("p/Debug/s.o"),
                                                                 s.outputPath, dir.filePath("p/Debug/P.map")};
        // A day ahead of now and a year back: newer and older than any file the test writes
        // (a fixed date ahead stops being ahead when the clock reaches it).
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const QString later = QStringLiteral("@%1").arg(now + 86400);
        const QString earlier = QStringLiteral("@%1").arg(now - 365 * 86400);
        for (const QString &f : made) {
            writeFile(f, "made\n");
            ASSERT_EQ(runTool("touch", {"-d", later, f}).exitCode, 0);
        }
        for (const char *f : {"p/a.c", "p/s.s"})
            ASSERT_EQ(runTool("touch", {"-d", earlier, dir.filePath(f)}).exitCode, 0);
        ASSERT_TRUE(CommandLog::record(s.outputPath, CommandLog::hash(commands(element))));
    }
    // Whether the step loop would run the element's step (nothing runs).
    bool outOfDate(ProjectElement *element)
    {
        const bool run = rules->platformBuild(element, "Debug", nullptr,
                                              BuildSystem::Quiet | BuildSystem::NoExecution
                                                  | BuildSystem::ThisElementOnly);
        EXPECT_FALSE(rules->m_failed);
        return run;
    }

    QTemporaryDir dir;
    BuildServicesScope scope;
    ARMProjectSystem *projects = nullptr;
    ARMBuildSystem *rules = nullptr;
    ProjectElement *project = nullptr;
    ProjectElement *source = nullptr;
    ProjectElement *assembly = nullptr;
};

// Every applicable property of a compile, an assemble and a link step, set to each other value
// with its change time then forgotten (so that the hand-kept lists of the properties that shape
// a command cannot see it): the step is out of date exactly when its commands changed.
TEST_F(CommandRecords, EveryPropertyThatChangesTheWordsMakesTheStepOutOfDate)
{
    DRAVO_REQUIRE_TOOL("touch");
    // Settings whose change takes the step out of the loop or always runs it, and the property
    // groups file (a changed name is a file that does not exist): no command decides those.
    const QStringList notCommands = {"build_exclude_from_build", "build_always_rebuild", "file_type",
                                     "project_type", "Name", "file_name", "property_groups_file_path"};
    struct Element {
        const char *name;
        ProjectElement *element;
    };
    const Element elements[] = {{"compile", source}, {"assemble", assembly}, {"link", project}};
    int changedWords = 0;
    for (const Element &e : elements) {
        SCOPED_TRACE(e.name);
        std::unique_ptr<PropertyValueList> values(projects->applicableSettingsFor(e.element, "Debug"));
        ASSERT_NE(values, nullptr);
        QList<const PropertyClass *> classes;
        for (PropertyValue *v : *values)
            if (!classes.contains(v->propertyClass()) && !notCommands.contains(v->propertyClass()->saveName()))
                classes.append(v->propertyClass());
        ASSERT_GT(classes.size(), 20);
        built(e.element);
        ASSERT_FALSE(outOfDate(e.element)) << "as built";
        const QList<QStringList> before = commands(e.element);
        for (const PropertyClass *p : classes) {
            const QString saved = projects->settingFor(e.element, p, "Debug");
            for (const QString &value : otherValues(p, saved)) {
                SCOPED_TRACE(p->saveName().toStdString() + " = " + value.toStdString());
                projects->setProperty(e.element, p->saveName(), "Common", value, false);
                ProjectElement *common = e.element->getConfigurationElement("Common");
                ASSERT_NE(common, nullptr);
                common->clearChangeTimes();
                const bool changed = commands(e.element) != before;
                changedWords += changed;
                EXPECT_EQ(outOfDate(e.element), changed)
                    << (changed ? "the words changed, so the step is out of date"
                                : "the words are the same, so the step is up to date");
                projects->setProperty(e.element, p->saveName(), "Common", saved, false);
                common->clearChangeTimes();
            }
        }
        ASSERT_FALSE(outOfDate(e.element)) << "every value put back";
    }
    EXPECT_GT(changedWords, 50) << "the sweep reaches the command words";
}

// Once a step's formation is recorded beside the log (its commands are then not formed to be
// compared), a change at any level above the file, of a macro its settings name, or of a file
// of options they read still takes the step out of date; put back, the step is up to date.
TEST_F(CommandRecords, ARecordedFormationStillSeesEveryChange)
{
    DRAVO_REQUIRE_TOOL("touch");
    ProjectElement *solution = project->parent();
    ASSERT_NE(solution, nullptr);
    writeFile(dir.filePath("p/options.txt"), "-DFROM_FILE=1\n");
    struct Case {
        const char *name;
        std::function<void()> change, putBack;
    };
    const auto untimed = [](ProjectElement *at) {
        for (ProjectElement *c : at->configurationTable())
            c->clearChangeTimes();
    };
    const auto setting = [&](ProjectElement *at, const char *property, const char *value) {
        auto saved = std::make_shared<QString>();
        return Case{property,
                    [=] {
                        *saved = projects->specificSettingFor(at, BuildSystem::findPropertyClass(property), "Common");
                        projects->setProperty(at, property, "Common", value, false);
                        untimed(at);
                    },
                    [=] {
                        if (saved->isNull())
                            projects->removeProperty(at, property, "Common");
                        else
                            projects->setProperty(at, property, "Common", *saved, false);
                        untimed(at);
                    }};
    };
    const Case cases[] = {
        setting(source, "gcc_optimization_level", "Level 2"),
        setting(project, "c_preprocessor_definitions", "X=1"),
        setting(solution, "c_user_include_directories", "inc"),
        setting(project, "arm_core_type", "Cortex-M3"),
        {"a global macro the settings name",
         [&] {
             macroTable().setGlobalMacro("Mine", "1");
             projects->setProperty(project, "c_preprocessor_definitions", "Common", "M=$(Mine)", false);
             untimed(project);
             built(source);
             ASSERT_FALSE(outOfDate(source));
             macroTable().setGlobalMacro("Mine", "2");
         },
         [&] {
             macroTable().setGlobalMacro("Mine", "1");
         }},
        {"the file of options the settings name",
         [&] {
             projects->setProperty(source, "c_additional_options_from_file", "Common", dir.filePath("p/options.txt"),
                                   false);
             untimed(source);
             built(source);
             ASSERT_FALSE(outOfDate(source));
             writeFile(dir.filePath("p/options.txt"), "-DFROM_FILE=2\n");
         },
         [&] { writeFile(dir.filePath("p/options.txt"), "-DFROM_FILE=1\n"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        built(source);
        ASSERT_FALSE(outOfDate(source)) << "as built: the formation is recorded";
        ASSERT_FALSE(outOfDate(source)) << "up to date from the recorded formation";
        ASSERT_TRUE(QFileInfo::exists(dir.filePath("p/Debug/.dravo_formed")));
        c.change();
        EXPECT_TRUE(outOfDate(source));
        c.putBack();
        EXPECT_FALSE(outOfDate(source)) << "put back";
        EXPECT_FALSE(outOfDate(source)) << "put back, from the recorded formation";
    }
}

// The properties the hand-kept lists missed: with the change made (and its change time
// forgotten), the step loop runs the step again.
TEST_F(CommandRecords, ThePropertiesTheListsMissed)
{
    DRAVO_REQUIRE_TOOL("touch");
    struct Case {
        ProjectElement *element;
        const char *property;
        const char *value;
    };
    const Case cases[] = {
        {source, "c_ignore_includes", "Yes"},
        {source, "arm_compiler_variant", "clang"},
        {project, "arm_linker_variant", "ld.gold"},
        {project, "arm_target_use_debug_handler", "Yes"},
        {project, "arm_target_debug_interface_type", "ADIv5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.property);
        ProjectElement *element = c.element;
        projects->setProperty(project, "linker_DebugIO_enabled", "Common", "Yes", false);
        projects->setProperty(project, "arm_link_debugio_type", "Common", "Default", false);
        project->getConfigurationElement("Common")->clearChangeTimes();
        built(element);
        ASSERT_FALSE(outOfDate(element));
        const QList<QStringList> before = commands(element);
        projects->setProperty(project, c.property, "Common", c.value, false);
        project->getConfigurationElement("Common")->clearChangeTimes();
        EXPECT_NE(commands(element), before) << "the property shapes the words";
        EXPECT_TRUE(outOfDate(element));
        projects->removeProperty(project, c.property, "Common");
    }
}

} // namespace
