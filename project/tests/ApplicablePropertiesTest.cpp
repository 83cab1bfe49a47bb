// The standard and ARM project systems: which properties apply where (against the rows in
// tests/data/applicable_properties.txt), file types, and the upgrade of old projects.
#include "ProjectTreeSupport.h"

#include "project/ARMProjectSystem.h"
#include "project/ProjectBuildServices.h"
#include "project/ProjectPropertyValue.h"
#include "project/PropertyValueGroupValue.h"
#include "properties/PropertyValue.h"
#include "tests/common/TestUtil.h"

#include <QTemporaryDir>

using namespace dravo::test;

namespace {

// The expected class lists by case name; "name [short description]" where two classes share
// a save name.
QMap<QString, QStringList> expectedLists()
{
    QMap<QString, QStringList> cases;
    QString current;
    // The file order of the lines is kept, because the tests compare whole lists in order; the
    // empty string that split leaves after a final newline is skipped like a blank line.
    for (const QString &line : QString::fromUtf8(readFile(dataPath("applicable_properties.txt"))).split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            // Dropping the first and the last character leaves the case name, so "[standard
            // solution]" becomes "standard solution". The header must end in its bracket, since a
            // trailing blank would leave the bracket in the key.
            current = line.mid(1, line.size() - 2);
            cases[current]; // a case may list nothing
        } else
            cases[current].append(line);
    }
    return cases;
}

// Gives a class the same text as its line in the data file. A plain save name would not tell apart
// the two classes that share one, so those names carry the short description as well.
QString label(const PropertyClass *c)
{
    static const QStringList shared{"build_output_file_name", "arm_linker_stack_size"};
    return shared.contains(c->saveName()) ? c->saveName() + " [" + c->shortDescription() + "]" : c->saveName();
}

// Stands in for the build engine's catalogue: one class per save name the expected lists use
// (two for the shared names), the tool classes, and the command-line generation version.
class CatalogueServices : public ProjectBuildServices
{
public:
    // Walks the expected lists of every case and makes each class they need once. It installs
    // itself first, so that a project system built later finds these classes through the installed
    // services.
    explicit CatalogueServices(const QMap<QString, QStringList> &cases)
    {
        setProjectBuildServices(this);
        QStringList seen;
        for (const QStringList &list : cases)
            for (const QString &entry : list) {
                // The same entry turns up in many cases, so only its first appearance makes a
                // class. Entries starting with "tool_" are left out because they are handed out by
                // toolPropertyClasses and not looked up by save name.
                if (seen.contains(entry) || entry.startsWith("tool_"))
                    continue;
                seen.append(entry);
                // The text before the first space is the save name: "arm_linker_stack_size [X]"
                // gives "arm_linker_stack_size".
                const QString name = entry.section(' ', 0, 0);
                // An entry with a bracket skips this lookup. Otherwise the second class of a
                // shared save name would be found as already present and never made.
                if (findPropertyClass(name) && !entry.contains('['))
                    continue; // one of the project system's own classes
                // What follows the bracket, less the closing one, becomes the short description,
                // which label() later prints again. Entries without a bracket use the save name
                // for both texts.
                const QString shortText = entry.contains('[') ? entry.section('[', 1).chopped(1) : name;
                // The list of classes gets a plain pointer while owned keeps the object. The
                // object stays at its address when the vector grows, so earlier pointers remain
                // valid.
                owned.push_back(std::make_unique<PropertyClass>(name, PropertyClass::String, "", "", shortText, "", ""));
                addPropertyClass(owned.back().get());
            }
        // These are kept apart from owned and are not added to the class list, so a project system
        // can reach them only by asking for a tool's classes. Their order here fixes the indexes
        // used in toolPropertyClasses.
        for (const char *n : {"tool_compiler_a", "tool_compiler_b", "tool_linker_a"})
            tools.push_back(std::make_unique<PropertyClass>(n, PropertyClass::String, "", "", n, "", ""));
    }
    // The classes must leave the list before owned is destroyed, which happens after this body;
    // otherwise the list would hold pointers to freed objects. The installed pointer is cleared
    // last.
    ~CatalogueServices() override
    {
        for (auto &c : owned)
            removePropertyClass(c.get());
        setProjectBuildServices(nullptr);
    }
    // The compiler has two classes so that the order of several tool classes shows in the results;
    // the linker has one, and other tools get an empty list.
    QList<PropertyClass *> toolPropertyClasses(const QString &tool) const override
    {
        if (tool == "compiler")
            return {tools[0].get(), tools[1].get()};
        return tool == "linker" ? QList<PropertyClass *>{tools[2].get()} : QList<PropertyClass *>{};
    }
    QString commandLineGenerationVersion() const override { return version; }
    // A plain member and not a constant, so that the upgrade test can switch the version between
    // rounds.
    QString version = "2.1";
    std::vector<std::unique_ptr<PropertyClass>> owned;
    std::vector<std::unique_ptr<PropertyClass>> tools;
};

// The order of the members matters. The services are built from cases, so cases comes first;
// system comes last and so is destroyed first, while the services and the directory it uses still
// exist.
class ApplicableProperties : public ::testing::Test
{
protected:
    ApplicableProperties() : cases(expectedLists()) {}
    ~ApplicableProperties() override
    {
        // A test that never calls tree() has no system, hence the check. The solution is closed
        // while the global projectSystem still points to its system, and the global is cleared
        // before the member is destroyed.
        if (system)
            system->closeSolution();
        projectSystem = nullptr;
    }
    // A solution with one project of the type and architecture, a folder and four files.
    ProjectElement *tree(std::unique_ptr<StandardProjectSystem> s, const QString &type, const QString &arch)
    {
        // Tests call this once per row, so the solution of the previous row is closed before the
        // assignment below destroys its system.
        if (system)
            system->closeSolution();
        system = std::move(s);
        // The global has to follow at once, because the system it pointed to before is gone.
        projectSystem = system.get();
        ProjectElement *root = system->createSolution("S", dir.path());
        ProjectElement *p = system->createProject(root, "P", dir.path(), type);
        // An empty architecture leaves the property unset instead of setting it to an empty value.
        // It is set on the project, so the files below see it by inheritance.
        if (!arch.isEmpty())
            system->setProperty(p, "arm_architecture", "Common", arch, false);
        ProjectElement *f = system->createFolder(p, "F", "");
        // One file for each file type that the rows ask about; the type comes from the extension,
        // as no file_type is set.
        for (const char *name : {"a.c", "b.cpp", "c.s", "d.txt"})
            system->addFile(f, name);
        system->loadedSolution();
        return root;
    }
    QMap<QString, QStringList> cases;
    CatalogueServices services{cases};
    QTemporaryDir dir;
    std::unique_ptr<StandardProjectSystem> system;
};

// Builds a new tree for each row, asks for the values of one element in "Debug" and compares their
// labels with the data file.
TEST_F(ApplicableProperties, RowsAgreeWithTheExpectedLists)
{
    const struct {
        // Serves both as the trace text and as the key of the case in the data file, so the two
        // must match to the letter.
        const char *name;
        bool arm;
        const char *projectType;
        const char *arch;
        const char *element; // by name; "[Common]" the project's configuration
    } rows[] = {
        {"standard solution", false, "Executable", "", "S"},
        {"standard project Executable", false, "Executable", "", "P"},
        {"standard project Library", false, "Library", "", "P"},
        {"standard project Object file", false, "Object file", "", "P"},
        {"standard project Staging", false, "Staging", "", "P"},
        {"standard project Combining", false, "Combining", "", "P"},
        {"standard project Externally Built Executable", false, "Externally Built Executable", "", "P"},
        {"standard project Other", false, "Other", "", "P"},
        {"standard folder in Executable", false, "Executable", "", "F"},
        {"standard folder in Staging", false, "Staging", "", "F"},
        {"standard folder in Combining", false, "Combining", "", "F"},
        {"standard file C", false, "Executable", "", "a.c"},
        {"standard file C++", false, "Executable", "", "b.cpp"},
        {"standard file Assembly", false, "Executable", "", "c.s"},
        {"standard file Text", false, "Executable", "", "d.txt"},
        {"standard file C in Staging", false, "Staging", "", "a.c"},
        {"standard configuration", false, "Executable", "", "[Common]"},
        {"ARM file C v7M", true, "Executable", "v7M", "a.c"},
        {"ARM file C v4T", true, "Executable", "v4T", "a.c"},
        {"ARM file Assembly v6M", true, "Executable", "v6M", "c.s"},
        {"ARM project Executable v7M", true, "Executable", "v7M", "P"},
        {"ARM project Executable v4T", true, "Executable", "v4T", "P"},
        {"ARM project Executable v7A", true, "Executable", "v7A", "P"},
        {"ARM solution unknown", true, "Executable", "", "S"},
    };
    // Together with the contains check below, this ties the table to the data file both ways: a
    // case that no row uses fails here, and a row without a case fails there.
    ASSERT_EQ(cases.size(), qsizetype(std::size(rows)));
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        // Needed because value() gives an empty list for an unknown name, which would look like a
        // case that lists nothing.
        ASSERT_TRUE(cases.contains(r.name));
        std::unique_ptr<StandardProjectSystem> s;
        if (r.arm)
            s = std::make_unique<ARMProjectSystem>();
        else
            s = std::make_unique<StandardProjectSystem>();
        ProjectElement *root = tree(std::move(s), r.projectType, r.arch);
        // The project is the solution's first child. Its configuration is reached through it, as
        // "[Common]" is not the name of an element in the tree.
        ProjectElement *element = QString(r.element) == "[Common]" ? root->firstChild()->getConfigurationElement("Common")
                                                                   : elementNamed(root, r.element);
        // The caller owns the returned list, so it is held here and freed at the end of each row.
        std::unique_ptr<PropertyValueList> values(system->applicableSettingsFor(element, "Debug"));
        ASSERT_NE(values, nullptr);
        QStringList got;
        for (PropertyValue *v : *values) {
            got.append(label(v->propertyClass()));
            // The cast is unchecked and relies on each value being a ProjectPropertyValue. The
            // node must be the element asked about, even where a setting is inherited from the
            // project.
            EXPECT_EQ(static_cast<ProjectPropertyValue *>(v)->node(), element);
        }
        // Order and repeats count: a class appended twice must also stand twice in the data file.
        EXPECT_EQ(got, cases.value(r.name));
    }
}

// Property groups follow the class rows for a solution and for executables, when the groups
// file is named.
TEST_F(ApplicableProperties, PropertyGroupsForSolutionsAndExecutables)
{
    const struct {
        const char *projectType;
        const char *element;
        // Says whether the solution names a groups file. The first and the last row differ only in
        // this, which shows that an executable alone does not bring groups.
        bool named;
        bool groups;
    } rows[] = {
        {"Executable", "P", true, true},
        {"Externally Built Executable", "P", true, true},
        {"Library", "P", true, false},
        {"Executable", "S", true, true},
        {"Executable", "F", true, false},
        {"Executable", "P", false, false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.projectType) + " " + r.element + (r.named ? "" : " (no file)"));
        ProjectElement *root = tree(std::make_unique<ARMProjectSystem>(), r.projectType, "");
        // The path is set on the solution, yet the rows for "P" expect groups too, so the project
        // must inherit it.
        if (r.named)
            system->setProperty(root, "property_groups_file_path", "Common", dataPath("groups.xml"), false);
        ProjectElement *element = elementNamed(root, r.element);
        std::unique_ptr<PropertyValueList> values(system->applicableSettingsFor(element, "Debug"));
        QStringList groups;
        // The dynamic cast picks out the group values; the class values that come before them are
        // passed over.
        for (PropertyValue *v : *values)
            if (auto *g = dynamic_cast<PropertyValueGroupValue *>(v)) {
                groups.append(g->propertyClass()->shortDescription());
                EXPECT_EQ(g->node(), element);
            }
        EXPECT_EQ(groups, r.groups ? QStringList({"Board", "Runtime"}) : QStringList());
        EXPECT_FALSE(dynamic_cast<PropertyValueGroupValue *>(values->first())) << "the classes come first";
    }
}

TEST_F(ApplicableProperties, FileTypesByNameContentsAndSetting)
{
    // The name in the document type decides, not the root element, which is named differently
    // here. The files lie in the project's directory, where the relative names in the rows are
    // looked up.
    writeFile(dir.path() + "/map.xml", "<!DOCTYPE Board_Memory_Definition_File>\n<root/>\n");
    writeFile(dir.path() + "/place.xml", "<!DOCTYPE Linker_Placement_File>\n<Root/>\n");
    writeFile(dir.path() + "/t.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE DravoOmbrel_Target_Definition_File>\n<x/>\n");
    // Without a document type the extension alone gives no file type, so the result is empty, just
    // as for a file that does not exist.
    writeFile(dir.path() + "/other.xml", "<x/>\n");
    for (const bool arm : {false, true}) {
        SCOPED_TRACE(arm ? "ARM" : "standard");
        std::unique_ptr<StandardProjectSystem> s;
        if (arm)
            s = std::make_unique<ARMProjectSystem>();
        else
            s = std::make_unique<StandardProjectSystem>();
        ProjectElement *root = tree(std::move(s), "Executable", "");
        ProjectElement *folder = elementNamed(root, "F");
        const struct {
            const char *file;
            const char *setting; // file_type in "Common"; null: none
            // The two systems differ only for "x.o", "x.a" and both spellings of "x.elf", which
            // only the ARM system knows. The upper-case rows show that the case of an extension
            // does not matter.
            const char *standard;
            const char *armType;
        } rows[] = {
            {"x.C", nullptr, "C", "C"},
            {"x.cc", nullptr, "C++", "C++"},
            {"x.tar.s", nullptr, "Assembly", "Assembly"},
            {"x.arm", nullptr, "Assembly", "Assembly"},
            {"x.ASM", "Default", "Assembly", "Assembly"},
            {"x.c", "", "C", "C"},
            {"x.c", "Threads Script", "Threads Script", "Threads Script"},
            {"link.ld", nullptr, "Linker Script", "Linker Script"},
            {"x.o", nullptr, "", "Object file"},
            {"x.elf", nullptr, "", "Executable"},
            {"x.ELF", nullptr, "", "Executable"},
            {"x.CPP", nullptr, "C++", "C++"},
            {"x.a", nullptr, "", "Library"},
            {"map.xml", nullptr, "Memory Map", "Memory Map"},
            {"place.xml", nullptr, "Section Placement", "Section Placement"},
            {"t.xml", nullptr, "Target Definitions", "Target Definitions"},
            {"other.xml", nullptr, "", ""},
            {"missing.xml", nullptr, "", ""},
            {"README", nullptr, "", ""},
        };
        for (const auto &r : rows) {
            ProjectElement *file = system->addFile(folder, r.file);
            // Null and "" are different cases: null leaves the setting out, while "" stores an
            // empty value that must be ignored as "Default" is.
            if (r.setting)
                system->setProperty(file, system->fileTypeClass(), "Common", r.setting, false);
            EXPECT_EQ(system->getFileType(file), arm ? r.armType : r.standard) << r.file;
        }
    }
    // A derived type is cached; a setting still wins over the cache, and an empty result is
    // asked again.
    ProjectElement *file = system->addFile(elementNamed(system->solutionElement(), "F"), "late.xml");
    // The file does not exist yet, so there is no document type to read. The system in use is the
    // ARM one left by the last round of the loop.
    EXPECT_EQ(system->getFileType(file), "");
    writeFile(dir.path() + "/late.xml", "<!DOCTYPE Linker_Placement_File>\n<Root/>\n");
    EXPECT_EQ(system->getFileType(file), "Section Placement");
    // A new look at the file would now give an empty type, as for "other.xml", so the unchanged
    // answer below can only come from the cache.
    writeFile(dir.path() + "/late.xml", "<x/>\n");
    EXPECT_EQ(system->getFileType(file), "Section Placement");
    system->setProperty(file, system->fileTypeClass(), "Common", "Reset Script", false);
    EXPECT_EQ(system->getFileType(file), "Reset Script");
    EXPECT_EQ(filetypes().size(), 14);
    // The setting offers "Default" before the 14 names, while the project type has no such extra
    // choice.
    EXPECT_EQ(system->fileTypeClass()->enumerates(), QStringList{"Default"} + filetypes());
    EXPECT_EQ(system->projectTypeClass()->enumerates(), projecttypes());
}

TEST_F(ApplicableProperties, MungeRewritesOldInstallationPaths)
{
    // Covers a path below a target folder, the bare folder, a file directly in it, and lists with
    // several paths. The name hides the fixture's tree(), which is not needed here because munge
    // works on a bare element tree.
    const QString tree = R"(<project Name="P">
        <file file_name="$(OmbrelDir)/targets/Board/board.c"/>
        <file file_name="$(OmbrelDir)/targets"/>
        <file file_name="$(OmbrelDir)/targets/plain.c"/>
        <file file_name="x;$(OmbrelDir)/targets/A/a.c;$(OmbrelDir)/targets/B/b.c"/>
        <configuration Name="Debug" linker_memory_map_file="$(OmbrelDir)/targets/M/map.xml"
            other_file="$(OmbrelDir)/targets/M/map.xml"
            linker_additional_files="$(OmbrelDir)/lib/libchip_v4.a;$(OmbrelDir)/lib/libchip_v2.a;$(OmbrelDir)/lib/libchip_v4.a"/>
      </project>)";
    // Only a path with a further folder after "targets" changes, and in a list only the first such
    // path: A is rewritten and B stays.
    const QStringList rewritten{
        "$(TargetsDir)/Board/board.c",
        "$(OmbrelDir)/targets",
        "$(OmbrelDir)/targets/plain.c",
        "x;$(TargetsDir)/A/a.c;$(OmbrelDir)/targets/B/b.c",
    };
    for (const char *version : {"2.1", "1.5"}) {
        SCOPED_TRACE(version);
        // Set before munge runs: at "2.1" the paths are rewritten, at "1.5" the tree keeps its old
        // ones.
        services.version = version;
        ARMProjectSystem arm;
        std::unique_ptr<ProjectElement> p(buildTree(tree));
        p->firstChild()->setAttribute("x", "1"); // a change time the upgrade clears
        arm.munge(p.get());
        const bool upgrade = QString(version) != "1.5";
        QStringList names;
        // Only files are collected; the configuration is checked by its attributes further down.
        for (ProjectElement *c = p->firstChild(); c; c = c->nextSibling())
            if (c->isFile())
                names.append(c->getFileName());
        EXPECT_EQ(names, upgrade ? rewritten
                                 : QStringList({"$(OmbrelDir)/targets/Board/board.c", "$(OmbrelDir)/targets",
                                                "$(OmbrelDir)/targets/plain.c",
                                                "x;$(OmbrelDir)/targets/A/a.c;$(OmbrelDir)/targets/B/b.c"}));
        ProjectElement *debug = p->getConfigurationElement("Debug");
        EXPECT_EQ(debug->attribute("linker_memory_map_file"),
                  upgrade ? "$(TargetsDir)/M/map.xml" : "$(OmbrelDir)/targets/M/map.xml");
        // Holds the same path as linker_memory_map_file but stays as it is in both rounds: the
        // attribute's name decides whether a value is rewritten.
        EXPECT_EQ(debug->attribute("other_file"), "$(OmbrelDir)/targets/M/map.xml");
        // The first table pattern that matches (v2 before v4) rewrites its first match only.
        EXPECT_EQ(debug->attribute("linker_additional_files"),
                  upgrade ? "$(OmbrelDir)/lib/libchip_v4.a;$(PackagesDir)/lib/libchip_v2.a;$(OmbrelDir)/lib/libchip_v4.a"
                          : "$(OmbrelDir)/lib/libchip_v4.a;$(OmbrelDir)/lib/libchip_v2.a;$(OmbrelDir)/lib/libchip_v4.a");
        QDateTime when;
        EXPECT_EQ(p->firstChild()->hasModifiedProperty("x", when), !upgrade) << "change times cleared";
        // The rewriting itself must leave no change time either, since the up-to-date checks would
        // take one for a change made by the user.
        EXPECT_FALSE(debug->hasModifiedProperty("linker_memory_map_file", when));
    }
    EXPECT_EQ(ARMProjectSystem().executableFileExtension(), ".elf");
}

} // namespace
