// The wizard's reading of the project templates file, the configurations it applies and the
// projects it makes; every installed template, applied with each configuration it offers, is
// built by dravobuild.
#include "ide/dialogs/core/ProjectTemplateSet.h"

#include "buildsystem/BuildServicesScope.h"
#include "foundation/MacroSystem.h"
#include "foundation/UserData.h"
#include "project/ARMProjectSystem.h"
#include "project/ProjectElement.h"
#include "tests/common/TestUtil.h"
#include "toolchain/ARMBuildSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using dravo::test::runTool;

// DRAVO_BINARY_DIR has to be a string literal, because it is joined to the rest of the path by
// literal concatenation at compile time. The tests that use this path read the real file, so a
// change to that file can change their results.
const QString installedTemplates = QStringLiteral(DRAVO_BINARY_DIR "/targets/project_templates.xml");

// Puts seven fields into one string so that a whole template compares, and prints on failure, as
// one line. An empty field still keeps its bar: a template without description and package ends in
// two bars, as in "LM3S|Luminary|EK|Luminary|Executable||". The kind is not part of the string and
// needs its own check.
QString describe(const ProjectTemplateInfo &t)
{
    return QStringList{t.cpuName, t.cpuManufacturer, t.boardName, t.boardManufacturer, t.projectType,
                       t.projectDescription, t.packageName}
        .join(QLatin1Char('|'));
}

// Gives each test its own temporary directory, build services and project system, since the
// framework constructs a new fixture for every test. Nothing a test creates in the project system
// or writes to the directory is there for the next one.
class TemplateSetTest : public ::testing::Test
{
protected:
    // The services are created here because the tests use the project system from their first
    // lines. The rules are made with an empty list, and the system macros are set up from the
    // build tree's directory.
    TemplateSetTest()
    {
        projects = &world.makeProjects<ARMProjectSystem>();
        world.makeRules<ARMBuildSystem>(QStringList());
        setupDefaultSystemMacros(QStringLiteral(DRAVO_BINARY_DIR));
    }

    // Every call writes the same t.xml, so the directory holds only the content written last. A
    // set loaded from an earlier content is still used after a second call in one of the tests, so
    // it must not need the file again once it is loaded.
    QString write(const QByteArray &content)
    {
        const QString path = dir.filePath(QStringLiteral("t.xml"));
        dravo::test::writeFile(path, content);
        return path;
    }

    // xmllint's count of the project elements that are not inside another project.
    static int xmllintProjects(const QString &path)
    {
        // The condition looks at project ancestors only, so a project inside a group is counted
        // and one inside another project is not. This gives a count made by an independent XML
        // reader to hold against the one from ProjectTemplateSet.
        const auto r = runTool(QStringLiteral("xmllint"),
                               {QStringLiteral("--xpath"), QStringLiteral("count(//project[not(ancestor::project)])"), path});
        // A fatal ASSERT cannot be used in a function that returns a value. If the tool gives no
        // number, toInt returns 0 and the caller's comparison normally fails as well, so this
        // message is what tells the reason.
        EXPECT_EQ(r.exitCode, 0) << "xmllint is needed (scripts/install-deps installs it): " << r.err.toStdString();
        return r.out.trimmed().toInt();
    }

    // Counts the templates that come from a processor or a board. One caption list can give
    // several Standard templates for a single element, so these are left out to make the number
    // comparable with a count of elements. In the rules test five templates less two Standard ones
    // leave three, and xmllint's five top-level projects less the two special ones also leave
    // three.
    static int nonCaptionTemplates(const ProjectTemplateSet &set)
    {
        int n = 0;
        // The comparison adds 0 or 1 for each template.
        for (const ProjectTemplateInfo &t : set.templates())
            n += t.kind() != ProjectTemplateInfo::Standard;
        return n;
    }

    // Declared before the services so that it is destroyed after them, as members are destroyed in
    // reverse order. The files therefore still exist while the project system is taken down.
    QTemporaryDir dir;
    BuildServicesScope world;
    // Points to the object that makeProjects returned by reference. The fixture never deletes it.
    ARMProjectSystem *projects = nullptr;
};

// Each element of the sample file stands for one reading rule, and the expected list below shows
// the outcome in document order. A new element in the sample also changes the xmllint comparison
// at the end, where the number of elements without a processor or board template is written as 2.
TEST_F(TemplateSetTest, ReadsTemplatesByTheWizardsRules)
{
    ProjectTemplateSet set;
    ASSERT_TRUE(set.load(write(R"(<!DOCTYPE Project_Templates_File>
<projects>
  <project caption="Empty;Staging" type="Staging" description="two standard templates"/>
  <project cpu_generic_name="Cortex-M0" type="Executable" description="processor only"/>
  <project cpu_name="LM3S" cpu_generic_name="ignored" cpu_manufacturer="Luminary" board_name="EK"
           type="Executable"/>
  <!-- a comment between two templates: the templates after it still count -->
  <group package_name="NoSuchPackage">
    <project cpu_name="STM32" cpu_manufacturer="ST" board_name="Disco" board_manufacturer="Board Co"
             type="Library" description="in a package">
      <configuration name="NotADefinition"/>
      <project cpu_name="Nested" type="Executable"/>
    </project>
  </group>
  <project type="Executable" description="no cpu: ignored"/>
  <configurations>
    <configuration name="Debug"><property name="a" value="1"/></configuration>
  </configurations>
  <configuration name="Debug"><property name="a" value="2"/></configuration>
</projects>
)")));
    // The caption "Empty;Staging" is split at the semicolon into two entries. With
    // cpu_generic_name alone, the board becomes "Generic Cortex-M0" and its manufacturer
    // "Generic". Where both names are given, cpu_name wins, so "ignored" appears nowhere. The EK
    // board has no manufacturer of its own and takes the processor's, Luminary. The STM32 entry
    // takes its package name from the group around it, and the project nested in it gives no
    // entry.
    const QStringList expected = {
        "Empty|Brevane|(Standard Projects)|Brevane|Staging|two standard templates|",
        "Staging|Brevane|(Standard Projects)|Brevane|Staging|two standard templates|",
        "Cortex-M0||Generic Cortex-M0|Generic|Executable|processor only|",
        "LM3S|Luminary|EK|Luminary|Executable||",
        "STM32|ST|Disco|Board Co|Library|in a package|NoSuchPackage",
    };
    QStringList got;
    for (const ProjectTemplateInfo &t : set.templates())
        got.append(describe(t));
    EXPECT_EQ(got, expected);
    // One kind for each expected entry, in the same order. The two lists have to be changed
    // together.
    const ProjectTemplateInfo::Kind kinds[] = {ProjectTemplateInfo::Standard, ProjectTemplateInfo::Standard,
                                               ProjectTemplateInfo::ProcessorOnly, ProjectTemplateInfo::Board,
                                               ProjectTemplateInfo::Board};
    // The comparison of the lists above does not stop the test when it fails, so the loop is
    // bounded by both lengths and never reads past either one.
    for (int i = 0; i < set.templates().size() && i < 5; ++i)
        EXPECT_EQ(set.templates()[i].kind(), kinds[i]) << i;
    // This compares the element pointers, not the contents: both entries were made from the one
    // project element with the caption list.
    EXPECT_EQ(set.templates()[0].element, set.templates()[1].element) << "a caption list shares its element";
    // Debug is defined twice in the sample, once inside a configurations element and once directly
    // under the root, yet its name is listed once.
    EXPECT_EQ(set.definitionNames(), QStringList{"Debug"}) << "a configuration inside a project is no definition";
    // Fatal, because the next statement goes through the returned pointer.
    ASSERT_TRUE(set.configurationDefinition("Debug"));
    EXPECT_STREQ(set.configurationDefinition("Debug")->firstChildElement()->attribute("value"), "2")
        << "a later definition replaces an earlier one";
    // Entry 4 is the STM32 library. The names offered come from the configuration elements inside
    // the project, and a name is offered even if the file holds no definition for it.
    EXPECT_EQ(ProjectTemplateSet::offeredConfigurations(set.templates()[4].element), QStringList{"NotADefinition"});

    // xmllint counts every top-level project; the caption list and the one without a cpu are the
    // ones that make no processor or board template.
    EXPECT_EQ(xmllintProjects(dir.filePath("t.xml")) - 2, nonCaptionTemplates(set));
}

// Both failures have to look the same to a caller: load returns false, the list of templates is
// empty and there is a text to show.
TEST_F(TemplateSetTest, AFileThatCannotBeReadGivesNoTemplates)
{
    const struct {
        const char *what;
        // A null array marks the case in which no file is written at all. A null QByteArray
        // differs from an empty one, so an empty file could be added as a case of its own.
        QByteArray content;
    } cases[] = {{"missing", QByteArray()}, {"not well-formed", "<projects><project cpu_name=\"x\"></projects>"}};
    for (const auto &c : cases) {
        // The name absent.xml is never written in this directory. In the other case the project
        // element is still open when the end tag of projects comes, which no XML reader may
        // accept.
        const QString path = c.content.isNull() ? dir.filePath("absent.xml") : write(c.content);
        ProjectTemplateSet set;
        EXPECT_FALSE(set.load(path)) << c.what;
        EXPECT_TRUE(set.templates().isEmpty()) << c.what;
        // The pointer is tested before its first character is read, so both a null text and an
        // empty one count as a failure.
        EXPECT_TRUE(set.errorText() && *set.errorText()) << c.what;
    }
}

// Follows one solution with two projects. What createConfiguration writes depends on which project
// it is called for and on what the solution already holds, so the order of the calls below is part
// of the test.
TEST_F(TemplateSetTest, ConfigurationsKeepTheFirstProjectsValuesAndRecordDifferences)
{
    ProjectTemplateSet set;
    // "THUMB Debug" has no values of its own except the list of what it inherits, and one name in
    // that list has no definition. "Loop" names itself as the configuration it inherits.
    ASSERT_TRUE(set.load(write(R"(<projects><configurations>
  <configuration name="Debug">
    <property name="gcc_optimization_level" value="None"/>
    <property name="build_debug_information" value="Yes"/>
    <property name="c_preprocessor_definitions" value=""/>
  </configuration>
  <configuration name="THUMB"><property name="arm_instruction_set" value="THUMB"/></configuration>
  <configuration name="THUMB Debug"><property name="inherited_configurations" value="THUMB;Debug;Missing"/></configuration>
  <configuration name="Loop"><property name="inherited_configurations" value="Loop"/></configuration>
</configurations></projects>)")));
    ProjectElement *solution = projects->createSolution(QStringLiteral("s"), dir.path());
    // The order of creation matters: this project is the one whose values become the solution's,
    // and the one made after it is compared with them.
    ProjectElement *first = projects->createProject(solution, QStringLiteral("a"), dir.path(), QStringLiteral("Executable"));
    ProjectElement *second = projects->createProject(solution, QStringLiteral("b"), dir.path(), QStringLiteral("Executable"));

    // A name without a definition is refused and leaves nothing behind in the solution.
    EXPECT_FALSE(set.createConfiguration(*projects, solution, first, QStringLiteral("Undefined")));
    EXPECT_EQ(projects->findConfiguration(solution, QStringLiteral("Undefined")), nullptr);

    // One call creates three configurations in the solution: the one named and the two defined
    // ones it inherits. The undefined name Missing does not make the call fail, and the inherited
    // list is stored unchanged with that name still in it.
    ASSERT_TRUE(set.createConfiguration(*projects, solution, first, QStringLiteral("THUMB Debug")));
    ProjectElement *debug = projects->findConfiguration(solution, QStringLiteral("Debug"));
    ASSERT_TRUE(debug);
    EXPECT_EQ(debug->attribute("gcc_optimization_level"), "None");
    // An attribute with an empty value would count as set, so the test asks for the attribute's
    // absence and not for an empty text.
    EXPECT_FALSE(debug->hasAttribute("c_preprocessor_definitions")) << "an empty value leaves the property alone";
    ASSERT_TRUE(projects->findConfiguration(solution, QStringLiteral("THUMB")));
    EXPECT_EQ(projects->findConfiguration(solution, QStringLiteral("THUMB Debug"))->attribute("inherited_configurations"),
              "THUMB;Debug;Missing");
    // The solution has a Debug configuration at this point, so this also shows that a lookup on a
    // project does not fall back to the solution's.
    EXPECT_EQ(projects->findConfiguration(first, QStringLiteral("Debug")), nullptr)
        << "the first project's values go to the solution only";

    // A second project whose definition differs in one value records only that difference.
    ProjectTemplateSet differing;
    // This replaces t.xml with a definition in which the optimization level differs and the debug
    // information is equal, one value for each of the two outcomes checked below.
    ASSERT_TRUE(differing.load(write(R"(<projects><configuration name="Debug">
    <property name="gcc_optimization_level" value="Level 1"/>
    <property name="build_debug_information" value="Yes"/>
  </configuration></projects>)")));
    ASSERT_TRUE(differing.createConfiguration(*projects, solution, second, QStringLiteral("Debug")));
    // The pointer was obtained before this call, so the check is made on the same solution
    // configuration that the first project filled.
    EXPECT_EQ(debug->attribute("gcc_optimization_level"), "None") << "the solution keeps the first project's value";
    ProjectElement *own = projects->findConfiguration(second, QStringLiteral("Debug"));
    ASSERT_TRUE(own) << "the second project records its difference";
    EXPECT_EQ(own->attribute("gcc_optimization_level"), "Level 1");
    EXPECT_FALSE(own->hasAttribute("build_debug_information")) << "an equal value writes nothing to the project";

    // Following the inherited names without noting those already visited would never end here. The
    // call uses the set that was loaded first, although its file has been replaced since.
    EXPECT_TRUE(set.createConfiguration(*projects, solution, first, QStringLiteral("Loop")))
        << "a definition that inherits itself is applied once";
}

// Checks what createProject adds to the solution by itself, before any template is applied. The
// result depends on the project type and on what the solution already has.
TEST_F(TemplateSetTest, ExecutablesAndLibrariesGetDebugAndRelease)
{
    // The Executable row starts with a Debug configuration in the solution, so only Release may be
    // added. The Library row starts without one and gets both, in this order. The other two types
    // get none.
    const struct {
        const char *type;
        bool hadDebug;
        QStringList made;
    } cases[] = {
        {"Executable", true, {"Release"}},
        {"Library", false, {"Debug", "Release"}},
        {"Staging", false, {}},
        {"Combining", false, {}},
    };
    for (const auto &c : cases) {
        ProjectElement *solution = projects->createSolution(QStringLiteral("s"), dir.path());
        if (c.hadDebug)
            projects->createConfiguration(solution, QStringLiteral("Debug"));
        // The children are noted by name before the project is made, so that a configuration the
        // solution already had is not taken for a new one. In the Executable row this keeps Debug
        // out of the result.
        QStringList before;
        for (ProjectElement *e = solution->firstChild(); e; e = e->nextSibling())
            before.append(e->getName());
        ProjectElement *project =
            ProjectTemplateSet::createProject(*projects, solution, QStringLiteral("p"), dir.path(), QString::fromLatin1(c.type));
        ASSERT_TRUE(project) << c.type;
        QStringList made;
        // The new project is itself a child of the solution, so the tag has to be checked as well
        // as the name.
        for (ProjectElement *e = solution->firstChild(); e; e = e->nextSibling())
            if (e->getTagName() == u"configuration" && !before.contains(e->getName()))
                made.append(e->getName());
        EXPECT_EQ(made, c.made) << c.type;
        // Each row creates a solution named "s" in the same directory, so the previous one is
        // closed first.
        projects->closeSolution();
    }
}

// The template holds three kinds of file: one with its text in the template, one that exists in
// the project directory already, and one copied from a source path.
TEST_F(TemplateSetTest, FinishingWritesTheTemplatesFilesButNeverOverwritesOne)
{
    dravo::test::writeFile(dir.filePath("source.c"), "int from_source;\n");
    // Has to exist before finishProject runs, with a text that differs from the template's, or the
    // check could not tell the two apart.
    dravo::test::writeFile(dir.filePath("p/kept.c"), "int mine;\n");
    ProjectTemplateSet set;
    // The marker %1 becomes the temporary directory, which makes the source path absolute. The
    // line break before the end of each CDATA section belongs to the text, and so the written file
    // ends with a newline.
    ASSERT_TRUE(set.load(write(QStringLiteral(R"(<projects>
  <project cpu_name="X" type="Library">
    <folder name="Source Files" filter="c">
      <file name="new.c"><![CDATA[int from_cdata;
]]></file>
      <file name="kept.c"><![CDATA[int theirs;
]]></file>
      <file name="copied.c" source="%1/source.c"/>
    </folder>
    <property name="c_preprocessor_definitions" value="ONE"/>
    <property name="build_output_directory" configuration="Release" value="out"/>
  </project>
</projects>)").arg(dir.path()).toUtf8())));
    ASSERT_EQ(set.templates().size(), 1);
    ProjectElement *solution = projects->createSolution(QStringLiteral("s"), dir.path());
    ProjectElement *project =
        ProjectTemplateSet::createProject(*projects, solution, QStringLiteral("p"), dir.filePath("p"), QStringLiteral("Library"));
    // The empty list means that no configurations are applied. What is checked below therefore
    // comes from the template's own folder, files and properties.
    set.finishProject(*projects, solution, project, set.templates()[0].element, {});
    EXPECT_EQ(dravo::test::readFile(dir.filePath("p/new.c")), "int from_cdata;\n");
    EXPECT_EQ(dravo::test::readFile(dir.filePath("p/copied.c")), "int from_source;\n");
    EXPECT_EQ(dravo::test::readFile(dir.filePath("p/kept.c")), "int mine;\n") << "an existing file is never overwritten";
    // Counts new.c and copied.c. The file that was kept is not reported as written.
    EXPECT_EQ(set.writtenFiles().size(), 2);
    ProjectElement *folder = projects->findFolder(project, QStringLiteral("Source Files"));
    ASSERT_TRUE(folder);
    EXPECT_TRUE(projects->findFile(folder, QStringLiteral("kept.c"))) << "the file is in the project all the same";
    // A property without a configuration attribute goes to the project's Common configuration, and
    // one that names a configuration goes to that one in the project.
    EXPECT_EQ(projects->findConfiguration(project, QStringLiteral("Common"))->attribute("c_preprocessor_definitions"), "ONE");
    ASSERT_TRUE(projects->findConfiguration(project, QStringLiteral("Release")));
    EXPECT_EQ(projects->findConfiguration(project, QStringLiteral("Release"))->attribute("build_output_directory"), "out");
}

// Every template of the installed file, applied with each configuration it offers the way the
// wizard applies it, gives a solution that dravobuild builds; the board's memory map is what
// the user picks on the settings page.
TEST_F(TemplateSetTest, EveryInstalledTemplateBuildsInEachOfItsConfigurations)
{
    ProjectTemplateSet set;
    QStringList warnings;
    // Set before the load, so that a warning given while reading is collected together with those
    // given while projects are finished.
    set.setWarningSink([&](const QString &w) { warnings.append(w); });
    const auto wellFormed = runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), installedTemplates});
    EXPECT_EQ(wellFormed.exitCode, 0) << "xmllint: " << wellFormed.err.toStdString();
    // The error text may be null, and a null character pointer must not be streamed into the
    // message.
    ASSERT_TRUE(set.load(installedTemplates)) << (set.errorText() ? set.errorText() : "");
    // Nothing is subtracted here, unlike in the test of the sample file. A caption list or a
    // project without a processor in the installed file would make the counts differ.
    EXPECT_EQ(xmllintProjects(installedTemplates), nonCaptionTemplates(set))
        << "every installed project element is a template the wizard lists";
    // With no templates the loops below would run zero times and check nothing.
    ASSERT_FALSE(set.templates().isEmpty());
    dravo::test::EnvironmentGuard env;
    // The programs started below inherit this environment, so their home is inside the temporary
    // directory and not the user's own.
    env.set("HOME", qPrintable(dir.filePath("home")));
    int builds = 0;
    for (const ProjectTemplateInfo &t : set.templates()) {
        for (const QString &configuration : ProjectTemplateSet::offeredConfigurations(t.element)) {
            // Common is not built by itself. It is applied along with each of the others in the
            // call to finishProject.
            if (configuration == u"Common")
                continue;
            const QString what = t.templateName + QStringLiteral(" / ") + configuration;
            // A new directory for every build, removed at the end of the pass, so that a file left
            // by one build cannot satisfy the checks of another.
            QTemporaryDir work;
            ProjectElement *solution = projects->createSolution(QStringLiteral("s"), work.path());
            ProjectElement *project = ProjectTemplateSet::createProject(*projects, solution, QStringLiteral("p"),
                                                                        work.path(), t.projectType);
            ASSERT_TRUE(project) << what.toStdString();
            set.finishProject(*projects, solution, project, t.element, {QStringLiteral("Common"), configuration});
            const bool cortexM = t.cpuName.startsWith(QLatin1String("Cortex-M"));
            // The macro is stored as text in the property and is not expanded here. Only the file
            // name is chosen by this test: a processor name that starts with "Cortex-M" gets the
            // first map and any other name the second.
            projects->setProperty(project, QStringLiteral("linker_memory_map_file"), QStringLiteral("Common"),
                                  QStringLiteral("$(OmbrelDir)/targets/%1")
                                      .arg(cortexM ? "lm3s6965evb_memory_map.xml" : "versatilepb_memory_map.xml"),
                                  false);
            // This project type builds nothing itself and names a file made elsewhere. Plain text
            // is enough here, because this test never runs the result.
            if (t.projectType == u"Externally Built Executable")
                dravo::test::writeFile(work.filePath("p.elf"), "stands for the externally built program\n");
            // dravobuild is a separate process that reads the solution from disk, so what was set
            // up in memory has to be saved first.
            ASSERT_TRUE(projects->saveProjectFile(solution, work.filePath("s.wzp"))) << what.toStdString();
            const auto r = runTool(QStringLiteral(DRAVO_DRAVOBUILD), {QStringLiteral("-config"), configuration,
                                                                    QStringLiteral("s.wzp")},
                                   QByteArray(), 300000, work.path());
            // The directory is gone after this pass, so the message carries both outputs and the
            // saved solution.
            EXPECT_EQ(r.exitCode, 0) << what.toStdString() << "\n" << r.out.toStdString() << r.err.toStdString()
                                     << "\n" << dravo::test::readFile(work.filePath("s.wzp")).toStdString();
            if (t.projectType == u"Executable") {
                EXPECT_TRUE(QFileInfo::exists(work.filePath(configuration + "/p.elf"))) << what.toStdString();
            }
            if (t.projectType == u"Library") {
                // Either form of the library's name is accepted, and the message lists what the
                // directory really holds.
                EXPECT_TRUE(QFileInfo::exists(work.filePath(configuration + "/libp.a"))
                            || QFileInfo::exists(work.filePath(configuration + "/p.a")))
                    << what.toStdString() << " " << QDir(work.filePath(configuration)).entryList().join(' ').toStdString();
            }
            projects->closeSolution();
            ++builds;
        }
    }
    EXPECT_GT(builds, 0);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// Every installed template, made as the wizard makes it and built by dravobuild with the link
// defaults the IDE gives a new project ("Link In printf Default", "Link In scanf Default" and
// "Link In debugIO Default" are "Yes": printf, scanf and the debug I/O channel supported), builds
// in each configuration it offers; the executables link the I/O routines and run on the
// simulator under dravoload -serve, printing the template program's line and ending with 0. An
// externally built executable is given the program of its core's Executable template as the
// file it names, and runs the same way.
TEST_F(TemplateSetTest, EveryTemplateLinksWithTheIDEsIODefaultsAndItsProgramRuns)
{
    const char *const hello = "Hello from the new project\n";
    // The rows are matched to the installed templates by position, so they have to stay in the
    // order of the installed file.
    const struct {
        const char *name;
        const char *output; // the output of dravoload -serve; null: nothing to run
        const char *file;   // what the build leaves in the configuration's directory; null: nothing
    } expected[] = {
        {"Cortex-M3 Executable", hello, "p.elf"},
        {"Cortex-M3 Library", nullptr, "p.a"},
        {"Cortex-M3 Object file", nullptr, "main.o"},
        {"Cortex-M3 Staging", nullptr, nullptr},
        {"Cortex-M3 Combining", nullptr, nullptr},
        {"Cortex-M3 Externally Built Executable", hello, nullptr},
        {"ARM7TDMI Executable", hello, "p.elf"},
        {"ARM7TDMI Library", nullptr, "p.a"},
        {"ARM7TDMI Object file", nullptr, "main.o"},
        {"ARM7TDMI Staging", nullptr, nullptr},
        {"ARM7TDMI Combining", nullptr, nullptr},
        {"ARM7TDMI Externally Built Executable", hello, nullptr},
    };
    ProjectTemplateSet set;
    ASSERT_TRUE(set.load(installedTemplates)) << (set.errorText() ? set.errorText() : "");
    QStringList installed;
    for (const ProjectTemplateInfo &t : set.templates())
        installed.append(t.templateName);
    QStringList listed;
    for (const auto &e : expected)
        listed.append(QString::fromLatin1(e.name));
    // Fatal, because the loop below uses a template's position as an index into the table. With a
    // longer installed list it would read past the table's end.
    ASSERT_EQ(installed, listed) << "the templates the New Project dialog offers";

    dravo::test::EnvironmentGuard env;
    env.set("HOME", qPrintable(dir.filePath("home")));
    QMap<QString, QString> programs; // "<core>|<configuration>": the Executable template's ELF file
    int runs = 0;
    for (int i = 0; i < set.templates().size(); i++) {
        const ProjectTemplateInfo &t = set.templates()[i];
        for (const QString &configuration : ProjectTemplateSet::offeredConfigurations(t.element)) {
            if (configuration == u"Common")
                continue;
            const std::string what = (t.templateName + QStringLiteral(" / ") + configuration).toStdString();
            QTemporaryDir work;
            ProjectElement *solution = projects->createSolution(QStringLiteral("s"), work.path());
            ProjectElement *project = ProjectTemplateSet::createProject(*projects, solution, QStringLiteral("p"),
                                                                        work.path(), t.projectType);
            ASSERT_TRUE(project) << what;
            set.finishProject(*projects, solution, project, t.element, {QStringLiteral("Common"), configuration});
            // Set after finishProject, so these values are the last word on the three properties.
            // No memory map is set in this test, unlike in the build test above.
            for (const char *name : {"linker_printf_enabled", "linker_scanf_enabled", "linker_DebugIO_enabled"})
                projects->setProperty(project, QString::fromLatin1(name), QStringLiteral("Common"), QStringLiteral("Yes"),
                                      false);
            const QString key = t.cpuName + QLatin1Char('|') + configuration;
            // The table has the Executable row of each core before its externally built one, which
            // puts the program in the map by the time it is needed. QFile::copy fails if the
            // target exists, and the new directory ensures that it does not.
            if (t.projectType == u"Externally Built Executable") {
                ASSERT_TRUE(programs.contains(key)) << what << ": the Executable template comes first";
                ASSERT_TRUE(QFile::copy(programs.value(key), work.filePath("p.elf"))) << what;
            }
            ASSERT_TRUE(projects->saveProjectFile(solution, work.filePath("s.wzp"))) << what;
            const auto built = runTool(QStringLiteral(DRAVO_DRAVOBUILD), {QStringLiteral("-config"), configuration,
                                                                        QStringLiteral("s.wzp")},
                                       QByteArray(), 300000, work.path());
            // Fatal, since the steps after it inspect, copy and run what the build made.
            ASSERT_EQ(built.exitCode, 0) << what << "\n" << built.out.toStdString() << built.err.toStdString();
            if (const char *file = expected[i].file) {
                EXPECT_TRUE(QFileInfo::exists(work.filePath(configuration + QLatin1Char('/') + QLatin1String(file))))
                    << what << ": " << QDir(work.filePath(configuration)).entryList().join(' ').toStdString();
            }
            if (t.projectType == u"Executable") {
                const QString elf = work.filePath(configuration + QStringLiteral("/p.elf"));
                // In the output of nm a capital T marks a global symbol in the code section. The
                // newline in the searched text ends the name, so "__vfprintf_int" cannot pass for
                // "__vfprintf".
                const auto nm = runTool(QStringLiteral("arm-none-eabi-nm"), {elf});
                EXPECT_TRUE(nm.out.contains(" T __vfprintf\n") && nm.out.contains(" T __vfprintf_int\n")
                            && nm.out.contains(" T __vfscanf_int\n"))
                    << what << ": the default printf and scanf builds are linked";
                // The working directory disappears after this pass, so the program is copied to
                // the fixture's directory for the externally built template. The map's size gives
                // the name: 0.elf, then 1.elf and so on, and it grows with each new key.
                const QString kept = dir.filePath(QString::number(programs.size()) + QStringLiteral(".elf"));
                ASSERT_TRUE(QFile::copy(elf, kept)) << what;
                programs.insert(key, kept);
            }
            if (const char *output = expected[i].output) {
                // The saved solution is named relative to the working directory, and the project
                // and configuration select the program to run.
                const auto ran = runTool(QStringLiteral(DRAVO_DRAVOLOAD),
                                         {QStringLiteral("-target"), QStringLiteral("sim"), QStringLiteral("-solution"),
                                          QStringLiteral("s.wzp"), QStringLiteral("-project"), QStringLiteral("p"),
                                          QStringLiteral("-config"), configuration, QStringLiteral("-quiet"),
                                          QStringLiteral("-serve")},
                                         QByteArray(), 120000, work.path());
                EXPECT_EQ(ran.exitCode, 0) << what << "\n" << ran.err.toStdString();
                EXPECT_EQ(ran.out.toStdString(), output) << what << "\n" << ran.err.toStdString();
                ++runs;
            }
            projects->closeSolution();
        }
    }
    // The Executable and the externally built template run for each core: 2 x 2 for Cortex-M3 and
    // 2 x 4 for ARM7TDMI, which makes 4 + 8 = 12. A configuration added to the installed file or
    // removed from it changes this number.
    EXPECT_EQ(runs, 12) << "two configurations of each Cortex-M3 program, four of each ARM7TDMI one";
}

} // namespace
