/*
 * Checks the settings object against a table of expected entries: their definitions and defaults,
 * the page each is listed on, and which store a changed value ends up in. The fixture points the
 * user data root at a temporary directory, then builds the object and publishes it through two
 * globals. A test can destroy and rebuild the object over the same directory, which is how values
 * are shown to come from the stores and not from memory.
 */
#include "ide/mainwindow/core/DravoOmbrelEnvironmentSettings.h"

#include "foundation/Settings.h"
#include "foundation/UserData.h"
#include "properties/PropertyClass.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace {

class IdeSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here leaves SetUp at once. The test body is then skipped, but TearDown
        // still runs, so drop() must cope with an empty pointer.
        ASSERT_TRUE(dir.isValid());
        // The root is set before the settings object exists, so whatever it reads or writes while
        // being built is already looked up under the temporary directory.
        setRootUserDataDir(dir.path());
        make();
    }
    void TearDown() override
    {
        // The object goes before the root is reset, so anything it might write while being
        // destroyed still belongs to the temporary directory.
        drop();
        setRootUserDataDir(QString());
    }
    void make()
    {
        settings = std::make_unique<DravoOmbrelEnvironmentSettings>();
        environment = settings.get();
        // Both globals point at the new object before createEntries() runs, so code reached from
        // there can already use them.
        dravoOmbrelEnvironmentSettings = settings.get();
        settings->createEntries();
    }
    void drop()
    {
        // The destructor is expected to clear dravoOmbrelEnvironmentSettings itself. The other
        // global, environment, is cleared by hand below, or it would be left dangling.
        settings.reset();
        EXPECT_EQ(dravoOmbrelEnvironmentSettings, nullptr);
        environment = nullptr;
    }

    // Declared before settings, so it is destroyed after it: the directory outlives the object
    // that uses it.
    QTemporaryDir dir;
    std::unique_ptr<DravoOmbrelEnvironmentSettings> settings;
};

struct Entry {
    const char *key;
    PropertyClass::Type type;
    const char *page, *group, *shortDescription;
    const char *defaultText; // of an empty store
};

// The order of the rows matters. They are matched by index with the tail of the settings list, and
// one check takes row 3 to be Target/Auto Disconnect.
const Entry entries[] = {
    {"Target/Targets", PropertyClass::String, "(Internal)", "(Internal)", "(Internal)", ""},
    {"Target/Initialised Targets", PropertyClass::StringList, "(Internal)", "(Internal)", "(Internal)", ""},
    {"Target/Auto Connect", PropertyClass::Boolean, "Debugging", "Target Options",
     "Automatically Connect When Starting Debug", "Yes"},
    {"Target/Auto Disconnect", PropertyClass::Boolean, "Debugging", "Target Options",
     "Automatically Disconnect When Stopping Debug", "No"},
    {"Target/Identify", PropertyClass::Boolean, "Debugging", "Target Options", "Identify Target On Connect", "Yes"},
    {"Target/Enable Load Verification", PropertyClass::Boolean, "Debugging", "Target Options",
     "Verify Program After Download", "Yes"},
    {"Target/Enable Processor Check", PropertyClass::Boolean, "Debugging", "Target Options",
     "Check Project And Target Processor Compatibility", "Yes"},
    {"Target/Enable Differential Download", PropertyClass::Boolean, "Debugging", "Target Options",
     "Enable Differential Download", "Yes"},
    {"Build/Link Printf Default", PropertyClass::Boolean, "Building", "Building Options", "Link In printf Default",
     "Yes"},
    {"Build/Link Scanf Default", PropertyClass::Boolean, "Building", "Building Options", "Link In scanf Default",
     "Yes"},
    {"Build/Link DebugIO Default", PropertyClass::Boolean, "Building", "Building Options", "Link In debugIO Default",
     "Yes"},
};

} // namespace

// The eleven entries come right after the generic settings, in order, with their definitions,
// and an empty store yields every default.
TEST_F(IdeSettingsTest, DeclaresTheEntriesAfterTheGenericOnes)
{
    const QList<EnvironmentPropertyValue *> all = settings->settingsInOrder();
    const qsizetype count = qsizetype(std::size(entries));
    // Strictly greater, because generic settings must come first. It also keeps the index computed
    // in the loop from going negative.
    ASSERT_GT(all.size(), count);
    for (qsizetype i = 0; i < count; ++i) {
        const Entry &e = entries[i];
        // Counts from the end: with 20 settings and 11 rows, row 0 is compared with index 9 and
        // row 10 with index 19.
        EnvironmentPropertyValue *value = all.at(all.size() - count + i);
        const PropertyClass *cls = value->propertyClass();
        ASSERT_NE(cls, nullptr) << e.key;
        EXPECT_EQ(cls->saveName(), QString::fromLatin1(e.key));
        EXPECT_EQ(cls->type(), e.type) << e.key;
        EXPECT_EQ(cls->page(), QString::fromLatin1(e.page)) << e.key;
        EXPECT_EQ(cls->group(), QString::fromLatin1(e.group)) << e.key;
        EXPECT_EQ(cls->shortDescription(), QString::fromLatin1(e.shortDescription)) << e.key;
        EXPECT_EQ(value->scope(), EnvironmentPropertyValue::ProductScope) << e.key;
        EXPECT_EQ(value->toString(), QString::fromLatin1(e.defaultText)) << e.key;
    }
    // Compares pointers: the named member and the list must share one object, so a change through
    // either is seen by both.
    EXPECT_EQ(settings->targetAutoDisconnect, all.at(all.size() - count + 3));
    EXPECT_FALSE(settings->targetAutoDisconnect->toBool());
    EXPECT_TRUE(settings->targetIdentify->toBool());
    EXPECT_EQ(settings->buildLinkDebugIODefaultClass->longDescription(),
              QStringLiteral("Specifies the default for debugio to be linked into an executable."));
}

// The two internal settings stand on no page; the nine others on theirs, each exactly once.
TEST_F(IdeSettingsTest, ListsEachVisibleSettingOnceOnItsPage)
{
    for (const Entry &e : entries) {
        // Counts over all pages, so a setting listed twice on one page, or on two pages, gives 2
        // and fails.
        int listed = 0;
        for (auto it = g_globalPropertySettings.cbegin(); it != g_globalPropertySettings.cend(); ++it)
            for (PropertyValue *value : *it.value())
                if (value->propertyClass() && value->propertyClass()->saveName() == QLatin1String(e.key)) {
                    ++listed;
                    EXPECT_EQ(it.key(), QString::fromLatin1(e.page)) << e.key;
                }
        EXPECT_EQ(listed, QLatin1String(e.page) == QLatin1String("(Internal)") ? 0 : 1) << e.key;
    }
}

// A changed value goes to the per-product store only while it differs from the default, and
// a new settings object over the same stores reads it back.
TEST_F(IdeSettingsTest, ChangesLiveInTheProductStore)
{
    QStringList changed;
    // The settings object is also the context, so the connection ends with it in drop(). The
    // lambda refers to the local list, which outlives that.
    QObject::connect(settings.get(), &EnvironmentSettings::settingChanged, settings.get(),
                     [&](const QString &key) { changed << key; });
    // Auto Disconnect moves from No to Yes and stays there. Identify goes from Yes to No and back,
    // and both steps must be signalled even though it ends at its default, hence three keys.
    settings->targetAutoDisconnect->setPropertyValue(QStringLiteral("Yes"));
    settings->targetIdentify->setPropertyValue(QStringLiteral("No"));
    settings->targetIdentify->setPropertyValue(QStringLiteral("Yes"));
    EXPECT_EQ(changed, (QStringList{"Target/Auto Disconnect", "Target/Identify", "Target/Identify"}));
    settings->saveSettings();
    drop();
    make();
    EXPECT_TRUE(settings->targetAutoDisconnect->toBool());
    EXPECT_TRUE(settings->targetIdentify->toBool());
    // Starts as the opposite of what the first check expects, so readEntry() has to write it for
    // the check to pass.
    bool found = true;
    settings->getSettings(EnvironmentPropertyValue::RootScope)->readEntry(QStringLiteral("Target/Auto Disconnect"),
                                                                          QString(), &found);
    EXPECT_FALSE(found);
    // Back at its default, the entry is gone from the product store as well.
    settings->getSettings(EnvironmentPropertyValue::ProductScope)->readEntry(QStringLiteral("Target/Identify"),
                                                                             QString(), &found);
    EXPECT_FALSE(found);
    settings->getSettings(EnvironmentPropertyValue::ProductScope)
        ->readEntry(QStringLiteral("Target/Auto Disconnect"), QString(), &found);
    EXPECT_TRUE(found);
}
