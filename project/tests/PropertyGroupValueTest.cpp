// Group values: what choosing and resetting an entry asks of the project system.
#include "project/PropertyValueGroupValue.h"

#include "project/ProjectSystem.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

#include <QHash>

using namespace dravo::test;

namespace {

// A project system that records every store and removal as one line of text and answers
// settingFor from what was stored.
class RecordingProjectSystem : public ProjectSystem
{
public:
    // Installs itself as the global projectSystem for its lifetime, which is how the values under
    // test reach it. The destructor puts the earlier pointer back, so instances must be destroyed
    // in reverse order of creation.
    RecordingProjectSystem() : m_previous(projectSystem) { projectSystem = this; }
    ~RecordingProjectSystem() override { projectSystem = m_previous; }

    void setProperty(ProjectElement *element, const PropertyClass *property,
                     const QString &configuration, const QString &value, bool flag) override
    {
        // The word "class" marks the overload that takes a PropertyClass. Expected lines can thus
        // tell a group stored through its class from an entry's property stored by its save name.
        record(element, "set class " + property->saveName(), configuration, value, flag);
        // Only this overload fills stored, under a key such as "board@Debug". Properties set by
        // save name show up in calls but cannot be read back through settingFor.
        stored[property->saveName() + '@' + configuration] = value;
    }
    void setProperty(ProjectElement *element, const QString &saveName,
                     const QString &configuration, const QString &value, bool flag) override
    {
        record(element, "set " + saveName, configuration, value, flag);
    }
    void removeProperty(ProjectElement *element, const PropertyClass *property,
                        const QString &configuration) override
    {
        record(element, "remove class " + property->saveName(), configuration, {}, {});
    }
    void removeProperty(ProjectElement *element, const QString &saveName,
                        const QString &configuration) override
    {
        record(element, "remove " + saveName, configuration, {}, {});
    }
    QString settingFor(ProjectElement *, const PropertyClass *property,
                       const QString &configuration, PropertyInheritanceInfo *) override
    {
        return stored.value(property->saveName() + '@' + configuration);
    }

    // Hands over the log and leaves it empty, so each table row compares only its own calls.
    QStringList take() { return std::exchange(calls, {}); }

    ProjectElement *expectedElement = nullptr;
    QStringList calls;
    QHash<QString, QString> stored;

private:
    // An empty optional leaves its part out of the line, as the removals do for both. A null
    // QString inside the optional is still a value and prints as (null), which keeps it apart from
    // an empty text, printed as "".
    void record(ProjectElement *element, const QString &what, const QString &configuration,
                const std::optional<QString> &value, std::optional<bool> flag)
    {
        EXPECT_EQ(element, expectedElement) << what.toStdString();
        QString line = what + " [" + configuration + "]";
        if (value)
            line += value->isNull() ? QStringLiteral(" = (null)") : " = \"" + *value + '"';
        if (flag)
            line += *flag ? " flag" : "";
        calls << line;
    }

    ProjectSystem *m_previous;
};

// Creating the fixture installs the recording system through its project member, and destroying it
// uninstalls it. The groups are loaded in SetUp, where a failed ASSERT keeps the test body from
// running.
class GroupValues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(file.load()) << file.errorText();
        project.expectedElement = element;
    }

    // A missing group is reported here but null is still returned, so the test goes on with it.
    PropertyValueGroupClass *group(const char *name)
    {
        PropertyValueGroupClass *c = file.getGroupClass(name);
        EXPECT_TRUE(c) << name;
        return c;
    }

    PropertyValueGroupFile file{sourcePath("properties/tests/data/groups/boards.xml")};
    RecordingProjectSystem project;
    // The project model is not needed here: any distinct address stands for an element.
    int elementStorage = 0;
    // This pointer may be passed on and compared but never dereferenced, since no ProjectElement
    // lives at the address. The recording system keeps to that: it compares it with
    // expectedElement and nothing more.
    ProjectElement *element = reinterpret_cast<ProjectElement *>(&elementStorage);
};

} // namespace

// Every row builds a new value on the same recording system and compares the complete log, order
// included: the group's own line comes first, then one line for each property. The flag given to
// setPropertyValue is repeated on all of them. A property can name its own configuration, which is
// why choosing "Zeta" for Debug also writes arm_target_device_name for Release.
TEST_F(GroupValues, ChoosingAnEntryStoresItAndSetsItsProperties)
{
    using Action = std::function<void(PropertyValueGroupValue &)>;
    // The configuration is the one the value is built with; the expected calls may name others.
    // Eval's gcc_optimization_level, for example, is written for Debug even in a Release row.
    struct Case {
        const char *name;
        const char *group;
        const char *configuration;
        Action action;
        // Compared as a whole list, so an additional, missing or reordered call fails the row.
        QStringList calls;
    } cases[] = {
        {"entry with a property of its own configuration", "board", "Debug",
         [](PropertyValueGroupValue &v) { v.setPropertyValue("Zeta", true); },
         {"set class board [Debug] = \"Zeta\" flag",
          "set linker_memory_map_file [Debug] = \"$(TargetsDir)/zeta/memory.xml\" flag",
          "set arm_target_device_name [Release] = \"ZETA100\" flag"}},
        {"the one-argument form passes flag false", "board", "Release",
         [](PropertyValueGroupValue &v) { v.setPropertyValue("Bare"); },
         {"set class board [Release] = \"Bare\"",
          "set linker_memory_map_file [Release] = (null)", // a property without "value"
          "set arm_target_device_name [Release] = \"GENERIC\""}},
        {"setValue goes through the group", "board", "Debug",
         [](PropertyValueGroupValue &v) { v.setValue(QStringLiteral("Eval")); },
         {"set class board [Debug] = \"Eval\"",
          "set linker_memory_map_file [Debug] = \"$(TargetsDir)/eval/memory.xml\"",
          "set arm_target_loader_parameter [Debug] = \"12000000\"",
          "set gcc_optimization_level [Debug] = \"None\""}},
        {"an unknown entry stores and applies the default", "board", "Release",
         [](PropertyValueGroupValue &v) { v.setPropertyValue("zeta", true); },
         {"set class board [Release] = \"Eval\" flag",
          "set linker_memory_map_file [Release] = \"$(TargetsDir)/eval/memory.xml\" flag",
          "set arm_target_loader_parameter [Release] = \"12000000\" flag",
          "set gcc_optimization_level [Debug] = \"None\" flag"}},
        {"a default that names no entry is only stored", "runtime", "Debug",
         [](PropertyValueGroupValue &v) { v.setPropertyValue("SMALL"); },
         {"set class runtime [Debug] = \"Missing\""}},
        {"an entry without children sets only the group", "empty", "Debug",
         [](PropertyValueGroupValue &v) { v.setPropertyValue(QString()); },
         {"set class empty [Debug] = (null)"}},
        {"no configuration is Common", "runtime", "",
         [](PropertyValueGroupValue &v) { v.setPropertyValue("Small"); },
         {"set class runtime [Common] = \"Small\"",
          "set arm_library_variant [Common] = \"Small\""}},
        // The default's properties go, each for the configuration it was set for; what only
        // other entries set (arm_target_device_name) stays.
        {"reset removes the group and its default's properties", "board", "Release",
         [](PropertyValueGroupValue &v) { v.removeProperty(); },
         {"remove class board [Release]", "remove linker_memory_map_file [Release]",
          "remove arm_target_loader_parameter [Release]",
          "remove gcc_optimization_level [Debug]"}},
        {"reset with a default that names no entry", "runtime", "Debug",
         [](PropertyValueGroupValue &v) { v.removeProperty(); },
         {"remove class runtime [Debug]"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PropertyValueGroupValue value(group(c.group), element, c.configuration);
        // This also relies on take() having emptied the log at the end of the previous row.
        EXPECT_TRUE(project.calls.isEmpty()); // construction reads and writes nothing
        c.action(value);
        EXPECT_EQ(project.take(), c.calls);
    }
}

// Both writes go to the key "board@Debug", so "Bare" replaces "Zeta" in the recording system. The
// text and the index read afterwards must follow the stored value: "Zeta" gives 0, "Bare" gives 2.
TEST_F(GroupValues, ReadsBackThroughTheProjectSystem)
{
    PropertyValueGroupValue value(group("board"), element, "Debug");
    EXPECT_EQ(value.propertyClass(), group("board"));
    EXPECT_EQ(value.element(), element);
    EXPECT_EQ(value.configuration(), "Debug");
    value.setPropertyValue("Zeta");
    EXPECT_EQ(value.toString(), "Zeta");
    EXPECT_EQ(value.toInt(), 0); // the entry's index among the choices
    value.setPropertyValue("Bare");
    EXPECT_EQ(value.toInt(), 2);
}

// Without a project system there is nowhere to store: nothing happens.
TEST(GroupValuesWithoutProject, DoNothing)
{
    // A plain TEST has no fixture, so the group file is loaded here and no recording system is
    // installed.
    PropertyValueGroupFile file(sourcePath("properties/tests/data/groups/boards.xml"));
    ASSERT_TRUE(file.load());
    // The precondition of the whole test: a project system left installed by an earlier test would
    // make the calls below store something, so the test stops here instead.
    ASSERT_EQ(projectSystem, nullptr);
    PropertyValueGroupValue value(file.getGroupClass("board"), nullptr, "Debug");
    value.setPropertyValue("Zeta", true);
    value.removeProperty();
    // A null string is asked for, which is stricter than an empty one.
    EXPECT_TRUE(value.toString().isNull());
}
