// What the foundation's macro table and menu texts take from the property layer: macro
// descriptions shown as property classes, the global macros read from the environment settings,
// and the menu numbering switched by them.
#include "properties/EnvironmentSettings.h"
#include "properties/MacroPropertyClass.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"

#include "foundation/MacroSystem.h"
#include "foundation/TextUtils.h"
#include "foundation/UserData.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

namespace {

// Sets environment variables for one test and restores them afterwards; the cached root user
// data directory is cleared on both ends.
class UserEnv : public dravo::test::EnvironmentGuard
{
public:
    UserEnv() { setRootUserDataDir(QString()); }
    ~UserEnv() { setRootUserDataDir(QString()); }
};

} // namespace

// Every description of the macro table, system and build, as the property views show it.
TEST(MacroPropertyClass, DescriptionsOfTheMacroTable)
{
    UserEnv env;
    env.set("HOME", "/home/user");
    env.set("DRAVOWORKS_ROOT_USER_DIR", "/tmp/u");
    MacroSystem ms;
    setupDefaultSystemMacros(ms, QStringLiteral("/opt/kit"));
    ASSERT_GT(ms.descriptions().size(), 14);
    for (const MacroDescription &description : ms.descriptions()) {
        SCOPED_TRACE(description.name.toStdString());
        const MacroPropertyClass d(description);
        EXPECT_EQ(d.macroName(), description.name);
        EXPECT_EQ(d.saveName(), QStringLiteral("$(") + description.name + QStringLiteral(")"));
        EXPECT_EQ(d.shortDescription(), d.saveName());
        EXPECT_EQ(d.longDescription(), description.description);
        EXPECT_EQ(d.group(), QStringLiteral("System Macro Values"));
        EXPECT_EQ(d.type(), PropertyClass::String);
        EXPECT_TRUE(d.page().isEmpty());
        EXPECT_TRUE(d.defaultValue().isEmpty());
    }
    struct Case {
        const char *name;
        bool system;
        const char *group;
    };
    for (const Case &c : {Case{"OutDir", false, "Build Macro Values"}, Case{"HostOS", true, "System Macro Values"}}) {
        const MacroPropertyClass d(QString::fromLatin1(c.name), c.system, QStringLiteral("d"));
        EXPECT_EQ(d.group(), QString::fromLatin1(c.group)) << c.name;
        EXPECT_EQ(d.saveName(), QStringLiteral("$(%1)").arg(QString::fromLatin1(c.name)));
        EXPECT_EQ(d.longDescription(), QStringLiteral("d"));
    }
}

TEST(UserDataMacros, GlobalMacrosReplacedFromTheEnvironmentSettings)
{
    UserEnv env;
    env.set("DRAVOWORKS_ROOT_USER_DIR", "/tmp/u");
    MacroSystem macros;
    MacroSystem *savedMacros = macroSystem;
    macroSystem = &macros;
    macros.setGlobalMacro(QStringLiteral("Old"), QStringLiteral("1"));

    // Before the environment settings exist the global macros stay as they are.
    ASSERT_EQ(environment, nullptr);
    setupDefaultSystemMacros(QStringLiteral("/opt/kit"));
    EXPECT_EQ(macros.globalMacros().value(QStringLiteral("Old")), QStringLiteral("1"));
    EXPECT_EQ(macros.systemMacro(QStringLiteral("OmbrelDir")), QStringLiteral("/opt/kit"));

    EnvironmentSettings settings;
    PropertyClass cls(QStringLiteral("Environment/Macros/Global Macros"), PropertyClass::StringList, QString(),
                      QString(), QString(), QString());
    // Items without a value are global macros with the empty value: found, so they expand to
    // nothing and hide a system macro of the same name.
    SimplePropertyValue value(&cls, QStringLiteral("A=1;B=x=y;;C=a\\;b;D;Platform="));
    settings.globalMacros = &value;
    environment = &settings;
    setupDefaultSystemMacros(QStringLiteral("/opt/kit"));
    environment = nullptr;
    macroSystem = savedMacros;

    const MacroSystem::MacroMap expected{{QStringLiteral("A"), QStringLiteral("1")},
                                         {QStringLiteral("B"), QStringLiteral("x=y")},
                                         {QStringLiteral("C"), QStringLiteral("a;b")},
                                         {QStringLiteral("D"), QString()},
                                         {QStringLiteral("Platform"), QString()}};
    EXPECT_EQ(macros.globalMacros(), expected);
    EXPECT_EQ(macros.replaceMacros({}, QStringLiteral("[$(A)][$(D)][$(Platform)]"), true, true),
              QStringLiteral("[1][][]"));
    EXPECT_EQ(macros.replaceMacros({}, QStringLiteral("$(Platform)"), false, true), QStringLiteral("arm"));
}

TEST(TextUtils, NumberedMenuText)
{
    struct BoolValue : PropertyValue
    {
        using PropertyValue::PropertyValue;
        QString text;
        void setPropertyValue(const QString &t) override { text = t; }
        QString propertyValue() const override { return text; }
    };
    EnvironmentSettings *saved = environment;
    EXPECT_EQ(numberedMenuText(0, "Open"), "Open") << "no environment: not numbered";

    PropertyClass numberMenus("Environment/Number Menus", PropertyClass::Boolean);
    BoolValue value(&numberMenus);
    EnvironmentSettings settings;
    settings.numberMenus = &value;
    environment = &settings;
    value.setValue(QStringLiteral("Yes"));
    EXPECT_EQ(numberedMenuText(0, "Open"), "&1 Open");
    EXPECT_EQ(numberedMenuText(8, "Last"), "&9 Last");
    EXPECT_EQ(numberedMenuText(9, "Open"), "Open");
    EXPECT_EQ(numberedMenuText(-1, "Open"), "Open");
    value.setValue(QStringLiteral("No"));
    EXPECT_EQ(numberedMenuText(0, "Open"), "Open");
    settings.numberMenus = nullptr;
    environment = saved;
}

