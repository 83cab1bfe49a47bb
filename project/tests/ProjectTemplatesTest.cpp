// Project templates: reading the templates file and building projects and configurations.
#include "ProjectTreeSupport.h"

#include "foundation/MacroSystem.h"
#include "project/ProjectTemplates.h"
#include "project/SolutionFile.h"
#include "tests/common/TestUtil.h"

#include <QTemporaryDir>

namespace {

// One line per element: tag, then its attributes in name order; two spaces per level.
QString picture(const ProjectElement *e, int depth = 0)
{
    // committedAttributes() is walked in key order, so the picture does not depend on the order in
    // which attributes were set. The function calls itself once per level; the deep nesting test
    // below walks its tree with a loop instead.
    QString out = QString(depth * 2, QLatin1Char(' ')) + e->getTagName();
    const auto &attributes = e->committedAttributes();
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        out += QStringLiteral(" %1=\"%2\"").arg(it.key(), it.value());
    out += QLatin1Char('\n');
    for (const ProjectElement *c = e->firstChild(); c; c = c->nextSibling())
        out += picture(c, depth + 1);
    return out;
}

// Puts a macro system of its own behind the global macroSystem pointer for the length of a test,
// so that $(Board) expands to STM whatever was defined before.
class ProjectTemplatesTest : public dravo::test::ProjectFixture
{
protected:
    ProjectTemplatesTest()
    {
        macros.setGlobalMacro(QStringLiteral("Board"), QStringLiteral("STM"));
        // The old pointer has to be kept before the next line overwrites it, since the destructor
        // puts it back.
        savedMacros = macroSystem;
        macroSystem = &macros;
    }
    // The destructor body runs before the members are destroyed, so the global pointer is back on
    // the old object by the time macros goes away.
    ~ProjectTemplatesTest() override { macroSystem = savedMacros; }

    // The file name is fixed, so a test has one templates file at a time. The returned path is
    // also what the warnings are expected to quote.
    QString templatesFile(const QByteArray &content)
    {
        const QString path = dir.filePath(QStringLiteral("project_templates.xml"));
        dravo::test::writeFile(path, content);
        return path;
    }

    // The directory and what the test wrote into it are removed when the fixture is destroyed.
    QTemporaryDir dir;
    MacroSystem macros;
    MacroSystem *savedMacros = nullptr;
};

// Templates are found at any depth, inside a group as well as inside another project, and a
// project without template_name is not listed. For a name used twice the later entry wins, so Zeta
// has the type "second" and Debug has n="2". Below configurations the tag does not matter: the
// element called "other" is found as Release.
TEST_F(ProjectTemplatesTest, MapsHoldTheLastTemplateAndConfigurationOfEachName)
{
    ProjectTemplates templates(*system, templatesFile(
        "<projects>\n"
        "  <project template_name=\"Zeta\" type=\"first\"/>\n"
        "  <group><project template_name=\"Alpha\" type=\"a\"/></group>\n"
        "  <project template_name=\"Zeta\" type=\"second\"/>\n"
        "  <project type=\"not a template\"><project template_name=\"Inner\"/></project>\n"
        "  <configurations><configuration name=\"Debug\" n=\"1\"/><configuration name=\"Debug\" n=\"2\"/>"
        "<other name=\"Release\"/></configurations>\n"
        "</projects>\n"));
    // The list is sorted by name and holds Zeta once, although the file has it twice and before
    // Alpha.
    EXPECT_EQ(templates.listTemplates(), QStringList({"Alpha", "Inner", "Zeta"}));
    ASSERT_TRUE(templates.findTemplate(QStringLiteral("Zeta")));
    EXPECT_STREQ(templates.findTemplate(QStringLiteral("Zeta"))->attribute("type"), "second");
    EXPECT_EQ(templates.findTemplate(QStringLiteral("Missing")), nullptr);
    ASSERT_TRUE(templates.findConfiguration(QStringLiteral("Debug")));
    EXPECT_STREQ(templates.findConfiguration(QStringLiteral("Debug"))->attribute("n"), "2");
    EXPECT_TRUE(templates.findConfiguration(QStringLiteral("Release")));

    // A missing file is no error here: the object is built and simply has nothing to offer.
    ProjectTemplates none(*system, dir.filePath(QStringLiteral("absent.xml")));
    EXPECT_TRUE(none.listTemplates().isEmpty());
    EXPECT_EQ(none.findConfiguration(QStringLiteral("Debug")), nullptr);
}

// The project already has kept="mine", so the run shows both what a template adds and what it must
// leave alone.
TEST_F(ProjectTemplatesTest, BuildsFoldersFilesAndPropertiesIntoTheProject)
{
    ProjectElement *solution = load(QStringLiteral(
        "<solution Name=\"S\"><project Name=\"P\"><configuration Name=\"Common\" kept=\"mine\"/></project></solution>"));
    ProjectTemplates templates(*system, templatesFile(
        "<projects><project template_name=\"Exe\" type=\"Executable\">\n"
        "  <!-- a comment before the first entry -->\n"
        "  <folder name=\"Source Files\" filter=\"c;s\">\n"
        "    <file name=\"$(Board)_main.c\"/>\n"
        "    <!-- a comment between entries -->\n"
        "    <file name=\"$(Board)_literal.c\" expand=\"NO\"><property name=\"opt\" value=\"2\" configuration=\"Debug\"/></file>\n"
        "    <file name=\"skipped.c\" source=\"elsewhere.c\"/>\n"
        "  </folder>\n"
        "  <property name=\"kept\" value=\"template\"/>\n"
        "  <property name=\"added\" value=\"$(Board)\"/>\n"
        "  <property name=\"expanded\" value=\"$(Board)\" expand=\"Yes\"/>\n"
        "  <property name=\"novalue\"/>\n"
        "  <unknown name=\"x\"/>\n"
        "</project></projects>\n"));
    ProjectElement *project = named(QStringLiteral("P"));
    templates.createProjectFromTemplate(solution, project, templates.findTemplate(QStringLiteral("Exe")));
    // The existing value of kept wins over the template's. File names expand macros unless
    // expand="NO" is given, while property values stay as written unless expand="Yes" is. A
    // property goes to the Common configuration if it names no other, which is why opt lands in
    // Debug, and a folder's filter becomes a Common property too. The property without a value,
    // the unknown tag and the file with a source attribute leave no trace.
    EXPECT_EQ(picture(project).toStdString(),
              "project Name=\"P\"\n"
              "  configuration Name=\"Common\" added=\"$(Board)\" expanded=\"STM\" kept=\"mine\" project_type=\"Executable\"\n"
              "  folder Name=\"Source Files\"\n"
              "    configuration Name=\"Common\" filter=\"c;s\"\n"
              "    file file_name=\"STM_main.c\"\n"
              "    file file_name=\"$(Board)_literal.c\"\n"
              "      configuration Name=\"Debug\" opt=\"2\"\n");

    // A second pass finds what exists and changes nothing.
    const QString once = picture(project);
    templates.createProjectFromTemplate(solution, project, templates.findTemplate(QStringLiteral("Exe")));
    // A folder or file added twice would show up as extra lines in the picture.
    EXPECT_EQ(picture(project), once);
}

// Debug inherits ARM and Flash, and Flash inherits Debug again, so following the names without
// noting what was already handled would not end.
TEST_F(ProjectTemplatesTest, ConfigurationsComeFromTheirTemplatesAndCyclesEnd)
{
    ProjectElement *solution = load(QStringLiteral(
        "<solution Name=\"S\"><configuration Name=\"Debug\" defines=\"OLD\"/><project Name=\"P\"/></solution>"));
    ProjectTemplates templates(*system, templatesFile(
        "<projects>\n"
        "<configurations>\n"
        "  <configuration name=\"Debug\"><setting name=\"defines\" value=\"DEBUG\"/><setting name=\"opt\" value=\"0\"/>"
        "<setting name=\"empty\" value=\"\"/><setting name=\"inherited_configurations\" value=\"ARM;;Flash\"/></configuration>\n"
        "  <configuration name=\"ARM\"><setting name=\"arch\" value=\"v7M\"/></configuration>\n"
        "  <configuration name=\"Flash\"><setting name=\"placement\" value=\"flash\"/>"
        "<setting name=\"inherited_configurations\" value=\"Debug\"/></configuration>\n"
        "</configurations>\n"
        "<project template_name=\"T\" type=\"Library\">\n"
        "  <configuration name=\"Debug\"/>\n"
        "  <configuration name=\"Nowhere\"/>\n"
        "  <configuration name=\"Release\" inherited_configurations=\"ARM\"/>\n"
        "</project></projects>\n"));
    ProjectElement *project = named(QStringLiteral("P"));
    templates.createProjectFromTemplate(solution, project, templates.findTemplate(QStringLiteral("T")));
    // The solution's Debug keeps defines="OLD", and the template's "DEBUG" goes to the project's
    // own Debug configuration instead. The setting opt had no value yet and is added to the
    // solution. The empty entry in "ARM;;Flash" creates nothing, and neither does the setting with
    // an empty value. Release has no configuration template, but its inherited_configurations
    // attribute is enough to create it; Nowhere has neither and is left out.
    EXPECT_EQ(picture(solution).toStdString(),
              "solution Name=\"S\"\n"
              "  configuration Name=\"Debug\" defines=\"OLD\" inherited_configurations=\"ARM;;Flash\" opt=\"0\"\n"
              "  project Name=\"P\"\n"
              "    configuration Name=\"Common\" project_type=\"Library\"\n"
              "    configuration Name=\"Debug\" defines=\"DEBUG\"\n"
              "  configuration Name=\"ARM\" arch=\"v7M\"\n"
              "  configuration Name=\"Flash\" inherited_configurations=\"Debug\" placement=\"flash\"\n"
              "  configuration Name=\"Release\" inherited_configurations=\"ARM\"\n");
    // False means there is no template of that name. Flash below gives true although the solution
    // already has it, so the result does not tell whether something new was made.
    EXPECT_FALSE(templates.createConfiguration(solution, project, QStringLiteral("Nowhere")));
    EXPECT_TRUE(templates.createConfiguration(solution, project, QStringLiteral("Flash")));
}

// Property names that are no attribute names would make the solution unreadable once saved:
// the reader skips them with a warning naming the file and line, and takes the rest.
TEST_F(ProjectTemplatesTest, PropertyNamesThatAreNoXMLNamesAreSkippedWithAWarning)
{
    // The bad names cover a letter outside ASCII, a quote, a space, a leading dash and a leading
    // digit.
    ProjectElement *solution = load(QStringLiteral("<solution Name=\"S\"><project Name=\"P\"/></solution>"));
    const QString file = templatesFile(
        "<projects>\n"
        "<configurations><configuration name=\"Debug\"><setting name=\"1st\" value=\"x\"/>"
        "<setting name=\"ok\" value=\"1\"/></configuration></configurations>\n"
        "<project template_name=\"T\" type=\"Executable\">\n"
        "  <property name=\"caf\xc3\xa9\" value=\"1\"/>\n"
        "  <property name=\"x&quot;y\" value=\"2\"/>\n"
        "  <property name=\"a b\" value=\"3\"/>\n"
        "  <property name=\"-dash\" value=\"4\"/>\n"
        "  <property name=\"good_name-2\" value=\"5\"/>\n"
        "  <configuration name=\"Debug\"/>\n"
        "</project></projects>\n");
    ProjectTemplates templates(*system, file);
    // Capturing starts after the templates file has been read. The names are judged when a
    // template is applied, so the warnings come from the call below.
    dravo::test::WarningCapture warnings;
    templates.createProjectFromTemplate(solution, named(QStringLiteral("P")), templates.findTemplate(QStringLiteral("T")));
    const QString skipped = QStringLiteral("%1:%2: \"%3\" is not a property name (letters, digits, '_' and '-'); skipped");
    EXPECT_EQ(warnings.take(), QStringList({skipped.arg(file).arg(4).arg(QString::fromUtf8("caf\xc3\xa9")),
                                            skipped.arg(file).arg(5).arg(QStringLiteral("x\"y")),
                                            skipped.arg(file).arg(6).arg(QStringLiteral("a b")),
                                            skipped.arg(file).arg(7).arg(QStringLiteral("-dash")),
                                            skipped.arg(file).arg(2).arg(QStringLiteral("1st"))}));
    // The good entries beside the bad ones arrive: digits and dashes are fine after the first
    // character, as in good_name-2, and Debug still gets ok="1".
    EXPECT_EQ(picture(solution).toStdString(),
              "solution Name=\"S\"\n"
              "  project Name=\"P\"\n"
              "    configuration Name=\"Common\" good_name-2=\"5\" project_type=\"Executable\"\n"
              "  configuration Name=\"Debug\" ok=\"1\"\n");
}

// A property name that is no XML name, set by any other road, fails the save: the old file
// stays as it was, and what is written is always a document that loads again.
TEST_F(ProjectTemplatesTest, ASaveNeverWritesAnUnreadableDocument)
{
    // Saves a good solution first, then gives the project one bad property name at a time and
    // expects each save to fail without changing a byte of the file.
    ProjectElement *solution = system->createSolution(QStringLiteral("S"), dir.filePath(QStringLiteral("names")));
    ProjectElement *project = system->createProject(solution, QStringLiteral("P"), dir.filePath(QStringLiteral("names")), QString());
    system->loadedSolution();
    const QString path = solution->path().osPathQString();
    ASSERT_TRUE(system->saveProjectFile(solution));
    const QByteArray good = dravo::test::readFile(path);
    // Makes sure the reference content really holds the project, so that the comparisons below are
    // not made against an empty file.
    ASSERT_TRUE(good.contains("<project Name=\"P\""));
    // A letter outside ASCII, a quote, a slash, a leading digit and an empty name.
    for (const QString &name : {QString::fromUtf8("caf\xc3\xa9"), QStringLiteral("x\"y"), QStringLiteral("a/b"),
                                QStringLiteral("9"), QString()}) {
        SCOPED_TRACE(qPrintable(name));
        system->setProperty(project, name, QStringLiteral("Common"), QStringLiteral("v"), true);
        EXPECT_FALSE(system->saveProjectFile(solution));
        EXPECT_EQ(dravo::test::readFile(path), good);
        // Each name has to be gone before the next is tried, or a later save could fail because of
        // an earlier name. The save after the loop would fail too.
        system->removeProperty(project, name, QStringLiteral("Common"));
    }
    ASSERT_TRUE(system->saveProjectFile(solution));
    DRAVO_REQUIRE_TOOL("xmllint");
    // A second XML parser judges the file, independent of the program's own reader. With --noout
    // it does not print the document, and its exit code tells whether the file is well formed.
    const dravo::test::ToolResult lint = dravo::test::runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    EXPECT_EQ(lint.exitCode, 0) << lint.err.toStdString();
    // Catching the error here puts its text and the content of the file into the failure message.
    try {
        system->loadSolution(path);
    } catch (const SolutionLoadError &e) {
        FAIL() << qPrintable(e.text()) << "\n" << dravo::test::readFile(path).toStdString();
    }
    EXPECT_TRUE(system->haveSolution());
}

// Templates nest without bound in the file; the reader walks it without recursion, and the
// folders it builds stop at the nesting limit of solutions, with a warning.
TEST_F(ProjectTemplatesTest, DeepTemplatesAreReadAndCutAtTheNestingLimit)
{
    // The first template lies below 100000 nested elements, which a reader with one call per level
    // would need a very deep stack for. The second holds a chain of 40000 folders and serves to
    // test the limit when building.
    QByteArray deepFile = "<projects>";
    for (int i = 0; i < 100000; ++i)
        deepFile += "<g>";
    deepFile += "<project template_name=\"Deep\" type=\"Library\"/>";
    for (int i = 0; i < 100000; ++i)
        deepFile += "</g>";
    deepFile += "<project template_name=\"Folders\" type=\"Library\">\n";
    const int levels = 40000;
    // Each folder's name carries its index, so the place of the cut can be read from the name.
    for (int i = 0; i < levels; ++i)
        deepFile += "<folder name=\"f" + QByteArray::number(i) + "\">";
    for (int i = 0; i < levels; ++i)
        deepFile += "</folder>";
    deepFile += "</project></projects>\n";
    const QString file = templatesFile(deepFile);
    ProjectTemplates templates(*system, file);
    EXPECT_EQ(templates.listTemplates(), QStringList({"Deep", "Folders"}));

    ProjectElement *solution = load(QStringLiteral("<solution Name=\"S\"><project Name=\"P\"/></solution>"));
    ProjectElement *project = named(QStringLiteral("P"));
    // Counts the project itself and everything above it, the same way the limit counts levels.
    int projectDepth = 0;
    for (const ProjectElement *e = project; e; e = e->parent())
        ++projectDepth;
    dravo::test::WarningCapture warnings;
    templates.createProjectFromTemplate(solution, project, templates.findTemplate(QStringLiteral("Folders")));
    // The last folder made sits at the limit.
    const int lastFolder = maxSolutionNesting - projectDepth - 1;
    // f0 is one level below the project, so folder number n is at projectDepth + 1 + n. With a
    // limit of 10 and a project at level 2, the last folder would be f7. A single warning is
    // expected for the whole rest of the chain, not one for each folder dropped.
    EXPECT_EQ(warnings.take(),
              QStringList({QStringLiteral("%1:2: folders and files nest more than %2 levels deep; what \"f%3\" holds is skipped")
                               .arg(file).arg(maxSolutionNesting).arg(lastFolder)}));
    int depth = projectDepth;
    ProjectElement *deepest = project;
    // Goes down one folder per round and stops at the first element that holds no folder. The flag
    // also ends the inner scan, so a level is counted once.
    for (bool deeper = true; deeper;) {
        deeper = false;
        // The project also has a configuration among its children, so the first child can't be
        // taken for the folder without asking.
        for (ProjectElement *c = deepest->firstChild(); c && !deeper; c = c->nextSibling())
            if (c->isFolder()) {
                deepest = c;
                ++depth;
                deeper = true;
            }
    }
    EXPECT_EQ(deepest->getName(), QStringLiteral("f%1").arg(lastFolder));
    EXPECT_EQ(depth, maxSolutionNesting);
}

// The templates file of a new installation: each kind of project for each board family, and
// every template makes a project that is saved and loaded again unchanged.
TEST_F(ProjectTemplatesTest, ShippedTemplatesMakeProjectsThatSaveAndLoadUnchanged)
{
    // Reads the templates file from the source tree, so a change to that file is tested here
    // directly.
    ProjectTemplates templates(*system, dravo::test::sourcePath(QStringLiteral("project/data/project_templates.xml")));
    QStringList expected;
    // Boards and kinds are listed alphabetically because listTemplates() returns sorted names and
    // the lists are compared in order. A template added to the file needs an entry here at its
    // sorted place.
    for (const char *board : {"ARM7TDMI", "Cortex-M3"})
        for (const char *kind : {"Combining", "Executable", "Externally Built Executable", "Library", "Object file", "Staging"})
            expected.append(QStringLiteral("%1 %2").arg(QLatin1String(board), QLatin1String(kind)));
    EXPECT_EQ(templates.listTemplates(), expected);
    for (const QString &name : expected) {
        SCOPED_TRACE(qPrintable(name));
        // Each round starts without an open solution, so nothing made from the previous template
        // is left in the tree.
        system->closeSolution();
        // The template's name gives each solution a directory of its own, which keeps the rounds
        // from writing over each other's files.
        ProjectElement *solution = system->createSolution(QStringLiteral("S"), dir.filePath(name));
        ProjectElement *project = system->createProject(solution, QStringLiteral("P"), dir.filePath(name), QString());
        templates.createProjectFromTemplate(solution, project, templates.findTemplate(name));
        QString type;
        EXPECT_TRUE(project->getProperty(QStringLiteral("Common"), QStringLiteral("project_type"), type));
        // A template is named after its board and its kind, so "Cortex-M3 Library" is expected to
        // make a project of type "Library".
        EXPECT_TRUE(name.endsWith(type)) << qPrintable(type);
        // Looks in the solution, since that is where the configurations of a template are created.
        EXPECT_TRUE(system->findConfiguration(solution, QStringLiteral("THUMB Debug")));
        system->loadedSolution();
        const QString file = solution->path().osPathQString();
        ASSERT_TRUE(system->saveProjectFile(solution));
        // Read before the solution is loaded again, so it is the output of the first save that
        // gets compared.
        const QByteArray first = dravo::test::readFile(file);
        system->loadSolution(file);
        // Takes the root from the system again, because the load has replaced the tree that
        // solution pointed into. Saving under a second name leaves the first file in place, and
        // equal bytes show that nothing was lost or reordered on the way through the reader.
        ASSERT_TRUE(system->saveProjectFile(system->solutionElement(), file + QStringLiteral(".again")));
        EXPECT_EQ(dravo::test::readFile(file + QStringLiteral(".again")), first);
    }
}

} // namespace
