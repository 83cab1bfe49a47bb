// Property resolution: levels, inherited configurations, "Common", lists, defaults, the
// configuration lists and the value setters.
#include "ProjectTreeSupport.h"

#include "project/ProjectBuildServices.h"
#include "project/ProjectPropertyValue.h"
#include "properties/MacroPropertyClass.h"
#include "properties/PropertyValue.h"
#include "tests/common/TestUtil.h"

#include <QTemporaryDir>
#include "properties/PropertyClass.h"

using namespace dravo::test;

namespace {

// Inherited configurations on the solution; values at the solution, the project, a file with
// its own configurations, a file without any, and an imported solution with projects of its
// own.
const char *const tree = R"(
<solution Name="S">
  <configuration Name="Common" opt="sol-common" list="sc"/>
  <configuration Name="ARM Flash Debug" inherited_configurations="ARM;;Flash;Debug"/>
  <configuration Name="Debug" opt="sol-debug"/>
  <configuration Name="Internal" hidden="Yes"/>
  <configuration Name="Other" Platform="x86"/>
  <project Name="P">
    <configuration Name="Common" opt="p-common" list="pc" empty=""/>
    <configuration Name="Flash" opt="p-flash" list="pf"/>
    <configuration Name="Debug" list="pd"/>
    <folder Name="F">
      <file file_name="a.c">
        <configuration Name="Debug" opt="a-debug" list="ad"/>
        <configuration Name="Common" list="ac"/>
      </file>
      <file file_name="b.c"/>
    </folder>
  </project>
  <solution Name="Inner">
    <configuration Name="Common" list="ic"/>
    <project Name="Q"><file file_name="q.c"/></project>
  </solution>
</solution>)";

// Loads the tree above and adds property classes whose save names match its attributes. The last
// constructor argument is the default: "unset" occurs nowhere in the tree, so it resolves to
// "none".
class Resolution : public ProjectFixture
{
protected:
    Resolution()
    {
        load(QString::fromLatin1(tree));
        classes["opt"] = std::make_unique<PropertyClass>("opt", PropertyClass::String, "", "", "", "", "dflt");
        classes["list"] = std::make_unique<PropertyClass>("list", PropertyClass::StringList, "", "", "", "", "");
        // The default "D" differs from the project's empty attribute, so a lookup that took an
        // empty text for a missing one would show up as "D".
        classes["empty"] = std::make_unique<PropertyClass>("empty", PropertyClass::String, "", "", "", "", "D");
        classes["unset"] = std::make_unique<PropertyClass>("unset", PropertyClass::String, "", "", "", "", "none");
    }
    // at() throws for a name that was not registered, where operator[] would insert a null class.
    // The map keeps ownership of what is returned.
    PropertyClass *cls(const char *name) { return classes.at(name).get(); }
    std::map<std::string, std::unique_ptr<PropertyClass>> classes;
};

// Worked example, b.c / Debug / opt: the file and its folder have no configurations, the project's
// "Debug" carries no opt, so the project's "Common" answers with p-common before the solution's
// sol-debug is reached. For the list of b.c / ARM Flash Debug, the project gives pf, pd and pc in
// the order Flash, Debug, Common, and the solution adds sc.
TEST_F(Resolution, EffectiveValuesTable)
{
    const struct {
        const char *element;
        const char *configuration;
        const char *property;
        const char *value;
    } rows[] = {
        // single values: the nearest level wins; at a level own, inherited, then "Common"
        {"a.c", "Debug", "opt", "a-debug"},
        {"a.c", "Release", "opt", "p-common"},
        {"b.c", "Debug", "opt", "p-common"},         // the project's "Common" before the solution's "Debug"
        {"b.c", "ARM Flash Debug", "opt", "p-flash"}, // inherited "Flash" before "Common"
        {"a.c", "ARM Flash Debug", "opt", "a-debug"}, // inherited "Debug" at the file
        {"b.c", "Common", "opt", "p-common"},
        {"S", "Debug", "opt", "sol-debug"},
        {"S", "Release", "opt", "sol-common"},
        {"q.c", "Debug", "opt", "sol-debug"},        // through the imported solution to the root
        {"b.c", "Debug", "empty", ""},               // an empty attribute is found
        {"b.c", "Debug", "unset", "none"},           // nothing anywhere: the default
        // lists: every level, most specific first
        {"a.c", "Debug", "list", "ad;ac;pd;pc;sc"},
        {"a.c", "Release", "list", "ac;pc;sc"},
        {"b.c", "ARM Flash Debug", "list", "pf;pd;pc;sc"},
        {"a.c", "Common", "list", "ac;pc;sc"},
        {"q.c", "Release", "list", "ic;sc"},          // the imported solution before the root
        {"b.c", "Release", "unset", "none"},
    };
    for (const auto &r : rows) {
        const QString value = system->settingFor(named(r.element), cls(r.property), r.configuration);
        EXPECT_EQ(value, QString::fromLatin1(r.value)) << r.element << " / " << r.configuration << " / " << r.property;
        // QString compares a null string equal to an empty one, so the check above cannot tell
        // them apart. This one makes sure that the empty attribute comes back as a found value.
        EXPECT_FALSE(value.isNull()) << r.element << " / " << r.configuration << " / " << r.property;
    }
}

// Checks three views of one lookup: the levels recorded in the information, the configuration used
// at the element itself, and nonDefault(). Parts from "Common" are missing from the record even
// when they are in the value: a.c / Debug / list resolves to ad;ac;pd;pc;sc, but only ad and pd
// are recorded.
TEST_F(Resolution, InheritanceInformationAndConfigurationUsed)
{
    struct Item {
        const char *value;
        const char *configuration;
        const char *element; // null: the default
    };
    // configurationUsedFor looks no further than the given element. For opt in Release, P answers
    // "Common" because it holds the value itself, while b.c, which gets the same value from P,
    // answers none.
    const struct {
        const char *element;
        const char *configuration;
        const char *property;
        std::vector<Item> items;
        const char *used; // configurationUsedFor at the element; null: none
        bool nonDefault;
    } rows[] = {
        {"a.c", "ARM Flash Debug", "opt", {{"a-debug", "Debug", "a.c"}}, "Debug", true},
        // A value from "Common" is not recorded, so it looks like no level.
        {"b.c", "Release", "opt", {}, nullptr, false},
        {"P", "Release", "opt", {}, "Common", false},
        {"b.c", "Debug", "unset", {{"none", "", nullptr}}, nullptr, false},
        {"a.c", "Debug", "list", {{"ad", "Debug", "a.c"}, {"pd", "Debug", "P"}}, "Debug", true},
        {"P", "ARM Flash Debug", "list", {{"pf", "Flash", "P"}, {"pd", "Debug", "P"}}, "Flash", true},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::string(r.element) + " / " + r.configuration + " / " + r.property);
        PropertyInheritanceInformation info;
        system->settingFor(named(r.element), cls(r.property), r.configuration, &info);
        // Must be an ASSERT: the loop below indexes info by the expected count. A mismatch ends
        // the test, so later rows do not run.
        ASSERT_EQ(info.size(), qsizetype(r.items.size()));
        for (size_t i = 0; i < r.items.size(); ++i) {
            EXPECT_EQ(info[i].value, r.items[i].value);
            EXPECT_EQ(info[i].configuration, r.items[i].configuration);
            EXPECT_EQ(info[i].element, r.items[i].element ? named(r.items[i].element) : nullptr);
        }
        EXPECT_EQ(system->configurationUsedFor(named(r.element), cls(r.property), r.configuration),
                  r.used ? QString::fromLatin1(r.used) : QString());
        // In this table nonDefault() is true just where an element was recorded. A value from
        // "Common" therefore counts as default, like the class's own default.
        ProjectPropertyValue value(cls(r.property), r.configuration, named(r.element));
        EXPECT_EQ(value.nonDefault(), r.nonDefault);
    }
}

// The flags add up: 1 asks for "Common", 2 for hidden configurations, 4 for the remaining ones, so
// 5 gives "Common" and the visible ones. No flags at all still give "Common". The names come out
// sorted and not in document order, where "Common" is first. "Other", which has Platform="x86", is
// in none of the lists.
TEST_F(Resolution, ConfigurationListsByFlags)
{
    const struct {
        int flags;
        QStringList list;
    } rows[] = {
        {0, {"Common"}},
        {1, {"Common"}},
        {2, {"Internal"}},
        {3, {"Common", "Internal"}},
        {4, {"ARM Flash Debug", "Debug"}},
        {5, {"ARM Flash Debug", "Common", "Debug"}},
        {7, {"ARM Flash Debug", "Common", "Debug", "Internal"}},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(system->configurations(named("b.c"), r.flags), r.list) << r.flags;
        // A null element stands for the root of the solution and must give the same lists.
        EXPECT_EQ(system->configurations(nullptr, r.flags), r.list) << r.flags << " (root)";
    }
    // The attribute hides a configuration by being there, even with an empty value. Flag 4 then
    // finds nothing, and an empty result is replaced by "Common".
    load(R"(<solution Name="S"><configuration Name="Common"/><configuration Name="Hidden" hidden=""/></solution>)");
    EXPECT_EQ(system->configurations(root(), 4), QStringList({"Common"}));
}

// Patterns are stored for one configuration and expanded to real configuration names when read.
// They are set for "Common" and read for "Debug" here, so the reading also goes through the
// fallback to "Common".
TEST_F(Resolution, BatchBuildPatterns)
{
    load(R"(<solution Name="S"><configuration Name="ARM Debug"/><configuration Name="ARM Release"/>
              <configuration Name="THUMB Debug"/><configuration Name="debug"/><configuration Name="Hidden Debug" hidden="1"/>
              <project Name="P"/></solution>)");
    ProjectElement *p = named("P");
    // Results follow the order of the patterns, so "ARM Release" comes after both matches of
    // "*Debug". The wildcard respects case and leaves out "debug", while the plain name "arm
    // release" finds "ARM Release". Hidden configurations are not matched, and "nothing", which
    // names no configuration, adds no entry.
    system->setBatchBuildConfigurations(p, "Common", {"*Debug", "arm release", "nothing"});
    EXPECT_EQ(system->getBatchBuildConfigurations(p, "Debug"),
              QStringList({"ARM Debug", "THUMB Debug", "ARM Release"}));
    // "Common" is accepted although this tree has no configuration element of that name.
    system->setBatchBuildConfigurations(p, "Common", {"Common"});
    EXPECT_EQ(system->getBatchBuildConfigurations(p, "Debug"), QStringList({"Common"}));
    // Duplicates are kept: "debug" is matched by "*" and again by its own name, so it is listed
    // twice.
    system->setBatchBuildConfigurations(p, "Common", {"*", "debug"});
    EXPECT_EQ(system->getBatchBuildConfigurations(p, "Debug"),
              QStringList({"ARM Debug", "ARM Release", "THUMB Debug", "debug", "debug"}));
}

TEST_F(Resolution, InheritedConfigurationsAreKeptOnTheSolution)
{
    ProjectElement *s = root();
    ProjectElement *file = named("b.c");
    // The stored text is "ARM;;Flash;Debug"; the empty part between the two semicolons is dropped.
    EXPECT_EQ(system->getInheritedConfigurations(file, "ARM Flash Debug"), QStringList({"ARM", "Flash", "Debug"}));
    // Clears the flags first, so that modified() below reports on the next call alone.
    s->clearModifiedTree(true);
    // The comparison is between lists, not texts: the stored attribute has an additional semicolon
    // that a rewrite would lose, yet the element must stay unmodified.
    system->setInheritedConfigurations(file, "ARM Flash Debug", {"ARM", "Flash", "Debug"});
    EXPECT_FALSE(s->getConfigurationElement("ARM Flash Debug")->modified()) << "an equal list changes nothing";

    // The solution has no "Release" element before this call, so the setter has to create it, and
    // it does so on the solution although a file was passed. With "Flash" inherited, opt for b.c
    // in Release changes from p-common to p-flash.
    system->setInheritedConfigurations(file, "Release", {"Flash"});
    EXPECT_EQ(s->getConfigurationElement("Release")->attribute("inherited_configurations"), "Flash");
    EXPECT_EQ(system->settingFor(file, cls("opt"), "Release"), "p-flash");
    // The imported solution has no list of its own and uses the root's.
    EXPECT_EQ(system->getInheritedConfigurations(named("q.c"), "Release"), QStringList());
    EXPECT_EQ(system->settingFor(named("Q"), cls("opt"), "Release"), "sol-common");
}

TEST_F(Resolution, SettingAndRemovingValues)
{
    ProjectElement *file = named("b.c");
    system->setProperty(file, cls("opt"), "Debug", "mine", false);
    EXPECT_EQ(system->specificSettingFor(file, cls("opt"), "Debug"), "mine");
    // specificSettingFor does not look at other levels or at "Common", where p-common would be
    // found; a missing value comes back null.
    EXPECT_TRUE(system->specificSettingFor(file, cls("opt"), "Release").isNull());
    EXPECT_EQ(system->settingFor(file, cls("opt"), "Debug"), "mine");

    // The last value of a configuration child takes the child with it.
    system->setProperty(file, "other", "Debug", "x", false);
    system->removeProperty(file, cls("opt"), "Debug");
    EXPECT_NE(file->getConfigurationElement("Debug"), nullptr);
    const qsizetype alive = ProjectElement::instances();
    system->removeProperty(file, "other", "Debug");
    EXPECT_EQ(file->getConfigurationElement("Debug"), nullptr);
    // Outside a transaction the emptied child is freed at once, so pointers to it must not be kept
    // across removeProperty.
    EXPECT_EQ(ProjectElement::instances(), alive - 1);
    // Removing from a configuration that the element does not have is allowed.
    system->removeProperty(file, "other", "Nothing");

    // In a transaction the child waits in the removed list until the commit frees it.
    system->setProperty(file, cls("opt"), "Debug", "again", false);
    system->startTransaction();
    system->removeProperty(file, cls("opt"), "Debug");
    // The removal counts for lookups before the commit: b.c has no value of its own any more, so
    // the project's "Common" answers.
    EXPECT_EQ(system->settingFor(file, cls("opt"), "Debug"), "p-common");
    EXPECT_EQ(file->getConfigurationElement("Debug"), nullptr) << "not even the committed attribute keeps it";
    EXPECT_EQ(file->removedChildren().size(), 1);
    // Counted while the removed child is still alive, so the drop by one can only come from the
    // commit.
    const qsizetype before = ProjectElement::instances();
    system->commitTransaction();
    EXPECT_EQ(ProjectElement::instances(), before - 1);
}

// The editor's view differs from the resolved value for lists: settingFor gives ad;ac;pd;pc;sc for
// this element and configuration, while the value shows the part set at exactly this place. Single
// values show what is in effect, inherited or not.
TEST_F(Resolution, ProjectValuesForTheEditor)
{
    ProjectElement *file = named("a.c");
    ProjectPropertyValue list(cls("list"), "Debug", file);
    EXPECT_EQ(list.propertyValue(), "ad") << "a list shows only the element's own part";
    EXPECT_FALSE(list.inherited());
    EXPECT_TRUE(list.transient());
    ProjectPropertyValue single(cls("opt"), "Release", file);
    EXPECT_EQ(single.propertyValue(), "p-common");
    EXPECT_TRUE(single.inherited());
    // Writes to the file itself, which had no "Release" child, and leaves the project's value
    // alone. The same object then reports that it is no longer inherited, so that state follows
    // the tree.
    single.setPropertyValue("set-here");
    EXPECT_EQ(file->getConfigurationElement("Release")->attribute("opt"), "set-here");
    EXPECT_FALSE(single.inherited());

    PropertyClass shared("shared", PropertyClass::String, "", "", "", "", "");
    // With this off, a value asked for "Debug" moves to "Common", both in what configuration()
    // reports and in where it stores.
    shared.setPerConfiguration(false);
    ProjectPropertyValue common(&shared, "Debug", file);
    EXPECT_EQ(common.configuration(), "Common");
    common.setPropertyValue("all");
    EXPECT_EQ(file->getConfigurationElement("Common")->attribute("shared"), "all");
}

} // namespace

namespace {

// A project system whose applicable settings are empty, and build services with two macros.
class EditorProjectSystem : public ProjectSystem
{
public:
    // Hands out a new, empty list on every call, so the rows expected below are just those that
    // settingsFor adds itself.
    PropertyValueList *applicableSettingsFor(ProjectElement *, const QString &) override
    {
        return new PropertyValueList(false);
    }
};

// The table has entries for two of the three macro classes. "Unused" has none and must therefore
// be missing from the rows of the project.
class TwoMacros : public ProjectBuildServices
{
public:
    MacroSystem::MacroMap macros(ProjectElement *, const QString &configuration) override
    {
        return {{"ProjectName", "P"}, {"Configuration", configuration}};
    }
    // The casts are needed because the method is const but the list holds non-const pointers; the
    // members themselves are not const objects. They stay owned by this object, which must outlive
    // any use of the list.
    QList<MacroPropertyClass *> macroPropertyClasses() const override
    {
        return {const_cast<MacroPropertyClass *>(&configurationClass),
                const_cast<MacroPropertyClass *>(&unusedClass),
                const_cast<MacroPropertyClass *>(&nameClass)};
    }
    MacroPropertyClass configurationClass{"Configuration", false, "the configuration"};
    MacroPropertyClass unusedClass{"Unused", false, "not in the table"};
    MacroPropertyClass nameClass{"ProjectName", false, "the project"};
};

// Writes each value as "saveName=value" in list order, so one comparison covers names, values and
// order.
QStringList describe(const PropertyValueList &list)
{
    QStringList rows;
    for (PropertyValue *v : list)
        rows.append(v->propertyClass()->saveName() + "=" + v->propertyValue());
    return rows;
}

// Uses real files in a temporary directory and installs both globals by hand, since there is no
// fixture. The locals are destroyed in reverse order, so values goes before the build services and
// the project system that its entries were made from.
TEST(SettingsForTheEditor, ValuesByKindThenBuildMacros)
{
    QTemporaryDir dir;
    EditorProjectSystem system;
    projectSystem = &system;
    TwoMacros build;
    setProjectBuildServices(&build);
    system.createSolution("S", dir.path());
    ProjectElement *p = system.createProject(system.solutionElement(), "P", dir.path() + "/p", "Library");
    system.setProperty(p, system.macrosClass(), "Debug", "A=1", false);
    ProjectElement *folder = system.createFolder(p, "F", "c");
    ProjectElement *file = system.addFile(folder, "a.c");
    // The file has to exist on disk before its settings are read, or there would be no
    // modification time to show.
    writeFile(dir.path() + "/p/a.c", "int x;\n");

    std::unique_ptr<PropertyValueList> values(system.settingsFor(p, "Debug"));
    EXPECT_EQ(describe(*values),
              QStringList({"Name=P", "Platform=ARM", "project_type=Library", "project_directory=p",
                           "full_project_directory=" + dir.path() + "/p", "macros=A=1", "project_dependencies=",
                           "$(Configuration)=Debug", "$(ProjectName)=P"}));
    values.reset(system.settingsFor(folder, "Debug"));
    // Only the first five rows are compared. The save name "filter" occurs twice among them, first
    // with the folder's "c" and then empty, so rows must be told apart by position.
    EXPECT_EQ(describe(*values).mid(0, 5),
              QStringList({"Name=F", "filter=c", "path=", "filter=", "recurse="}));
    values.reset(system.settingsFor(file, "Debug"));
    const QStringList rows = describe(*values);
    EXPECT_EQ(rows.mid(0, 3), QStringList({"Name=a.c", "full_path=" + dir.path() + "/p/a.c", "file_name=a.c"}));
    EXPECT_TRUE(rows[4].startsWith("date_modified=")) << rows[4].toStdString();
    EXPECT_NE(rows[4], "date_modified=(not available)");

    // The path goes through "..", and the expected text is the canonical one. Using
    // canonicalFilePath() here also covers a temporary directory that is reached through a
    // symbolic link.
    values.reset(system.settingsFor(Path(dir.path() + "/p/../p/a.c")));
    EXPECT_EQ(describe(*values).first(), "full_path=" + QFileInfo(dir.path() + "/p/a.c").canonicalFilePath());
    EXPECT_TRUE(values->transient());

    // Both globals point to locals of this test and have to be cleared before it returns. The
    // solution is closed while projectSystem is still set.
    setProjectBuildServices(nullptr);
    system.closeSolution();
    projectSystem = nullptr;
}

} // namespace
