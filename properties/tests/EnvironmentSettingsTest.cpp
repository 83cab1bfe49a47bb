// Reading, writing, signalling and saving environment settings over temporary stores.
#include "EnvironmentFixture.h"

#include "foundation/FindParameters.h"
#include "tests/common/TestUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTimer>

using namespace dravo::test;

namespace {

constexpr int Root = EnvironmentPropertyValue::RootScope;
constexpr int Product = EnvironmentPropertyValue::ProductScope;

// The save name doubles as the entry name in the store and as the argument of settingChanged.
QString key(const PropertyValue *v)
{
    return v->propertyClass()->saveName();
}

// The value of a setting in a saved store file, as xmllint reads it ("<absent>" when the file
// has no such entry).
QString savedEntry(const QString &file, const QString &name)
{
    // The name is put between single quotes in the XPath, so it must not contain an apostrophe
    // itself.
    const QString xpath = QStringLiteral("/settings/setting[@name='%1']").arg(name);
    // The entries are counted first because string() gives an empty text for a missing node too,
    // which would look the same as an entry saved empty.
    const ToolResult count =
        runTool("xmllint", {"--xpath", "count(" + xpath + ")", file});
    EXPECT_EQ(count.exitCode, 0) << file.toStdString() << ": " << count.err.constData();
    if (count.out.trimmed() == "0")
        return QStringLiteral("<absent>");
    // More than one match would mean that the same key was saved twice.
    EXPECT_EQ(count.out.trimmed(), QByteArray("1"));
    const ToolResult text = runTool("xmllint", {"--xpath", "string(" + xpath + ")", file});
    QByteArray out = text.out;
    // xmllint ends its output with a newline that is not part of the value, so one newline at most
    // is taken off.
    if (out.endsWith('\n'))
        out.chop(1);
    return QString::fromUtf8(out);
}

} // namespace

// Nothing has been written yet, so each value in the first half comes from the setting's own
// default. Null and empty defaults are checked separately because the settings treat them as
// different texts.
TEST_F(EnvironmentTest, EmptyStoresGiveTheDefaultsAndReadLazily)
{
    EXPECT_EQ(settings->mainWindowState->toString(), QStringLiteral("Maximized"));
    EXPECT_EQ(settings->outputWindowView->toString(), QStringLiteral("Tasks"));
    const QString sourceDirectory = settings->packageSourceDirectory->toString();
    EXPECT_TRUE(sourceDirectory.isEmpty() && !sourceDirectory.isNull());
    EXPECT_TRUE(settings->mainWindowGeometry->toString().isNull());
    EXPECT_EQ(settings->errorDisplayTimeout->toInt(), 3);
    EXPECT_EQ(settings->skin->toInt(), 1);
    EXPECT_EQ(settings->findInFilesContext->toInt(), 2);
    EXPECT_EQ(settings->findInFilesFileType->toStringList(false), QStringList{"*.*"});
    EXPECT_EQ(settings->projectExplorerFilenameReplaceMacros->toStringList(false),
              (QStringList{"OmbrelDir", "TargetsDir", "SamplesDir"}));
    EXPECT_EQ(settings->internetHTTPProxyPort->toInt(), 0);
    EXPECT_TRUE(settings->internetHTTPProxyServer->toString().isNull());
    // The part before this ending depends on the user's documents directory, so only the ending is
    // compared.
    EXPECT_TRUE(settings->solutionDirectory->toString().endsWith("/DravoWorks Projects/"));
    EXPECT_EQ(settings->packageSourceURL->toString(),
              EnvironmentSettings::packageSiteAddress() + "arm/packages");

    // A setting reads its store at its first use, not before: an entry written behind its
    // back before then is seen; one written after it is not.
    PropertyValue *breakpoint = settings->debuggerInitialBreakpoint;
    // Writing straight to the store bypasses the value object, which is how the test can tell a
    // fresh read from a cached one.
    settings->getSettings(Product)->writeEntry(key(breakpoint), "reset_handler");
    EXPECT_FALSE(settings->debuggerInitialBreakpoint->loaded());
    EXPECT_EQ(breakpoint->toString(), QStringLiteral("reset_handler"));
    EXPECT_TRUE(settings->debuggerInitialBreakpoint->loaded());
    // The value was loaded by the toString above, so this second direct write stays unseen and the
    // text remains reset_handler.
    settings->getSettings(Product)->writeEntry(key(breakpoint), "later");
    EXPECT_EQ(breakpoint->toString(), QStringLiteral("reset_handler"));
    // A number that is no known scope gives a null pointer, not a fallback store.
    EXPECT_EQ(settings->getSettings(7), nullptr);
}

// Follows a set of changes through three stages: the store entries in memory, the saved files as
// an independent XML tool reads them, and a second settings object loaded from those files.
TEST_F(EnvironmentTest, StoresKeepOnlyNonDefaultTextsInTheirScope)
{
    DRAVO_REQUIRE_TOOL("xmllint");
    EXPECT_EQ(settings->getSettings(Root)->path().osPathQString(), rootStorePath());
    EXPECT_EQ(settings->getSettings(Product)->path().osPathQString(), productStorePath());

    settings->mainWindowState->setValue(QStringLiteral("Normal"));
    settings->outputWindowView->setValue(QStringLiteral("Tasks")); // the default: no entry
    settings->mainWindowGeometry->setValue(QStringLiteral(""));   // null default: kept, empty
    // This differs from the default and belongs to the root scope, so it must turn up as "No" in
    // the root file and stay absent from the product file.
    settings->launcherEnabled->setValue(false);
    // True is the default here, so no entry may appear in the root file, just as with the output
    // window view in the product file.
    settings->launcherUseLatestInstallationsOnly->setValue(true);
    settings->numberMenus->setValue(true);
    settings->setEmailAddress(QStringLiteral("dev@example.com"));
    EXPECT_EQ(settings->emailAddress(), QStringLiteral("dev@example.com"));

    EXPECT_EQ(entry(Product, "Environment/Main Window/State"), QStringLiteral("Normal"));
    EXPECT_EQ(entry(Product, "Environment/Output Window View"), QStringLiteral("<absent>"));
    // The entry exists with an empty text. Had it been dropped like a default, entry would have
    // returned the marker instead.
    const QString geometry = entry(Product, "Environment/Main Window/Geometry");
    EXPECT_TRUE(geometry.isEmpty() && !geometry.isNull());
    EXPECT_TRUE(settings->mainWindowGeometry->toString().isEmpty());
    EXPECT_FALSE(settings->mainWindowGeometry->toString().isNull());
    EXPECT_EQ(entry(Product, "Environment/Launcher Enabled"), QStringLiteral("<absent>"));

    // The files are compared only after this call, and the remaining checks make no sense if it
    // fails, hence the assertion.
    ASSERT_TRUE(settings->saveSettings());
    // One expected entry: the file to look in, the setting's name and its text, with "<absent>"
    // for an entry that must not be there. Some names appear for both files to show that a value
    // is not saved in the wrong scope.
    struct Case {
        const QString file;
        const char *name;
        const char *text;
    } cases[] = {
        {productStorePath(), "Environment/Main Window/State", "Normal"},
        {productStorePath(), "Environment/Output Window View", "<absent>"},
        {productStorePath(), "Environment/Main Window/Geometry", ""},
        {productStorePath(), "Environment/Launcher Enabled", "<absent>"},
        {productStorePath(), "Environment/Number Menus", "Yes"},
        {rootStorePath(), "Environment/Launcher Enabled", "No"},
        {rootStorePath(), "Environment/Launcher Use Latest Installations Only", "<absent>"},
        {rootStorePath(), "/Email Address", "dev@example.com"},
        {rootStorePath(), "Environment/Main Window/State", "<absent>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(savedEntry(c.file, c.name), QString::fromUtf8(c.text))
            << QFileInfo(c.file).filePath().toStdString() << " " << c.name;

    // A new settings object over the same files reads the texts back.
    makeSettings();
    EXPECT_EQ(settings->mainWindowState->toString(), QStringLiteral("Normal"));
    EXPECT_FALSE(settings->launcherEnabled->toBool());
    EXPECT_TRUE(settings->numberMenus->toBool());
    // The empty geometry has to survive the round trip through XML as empty. If it came back null
    // it would be indistinguishable from the default.
    EXPECT_FALSE(settings->mainWindowGeometry->toString().isNull());
    EXPECT_EQ(settings->emailAddress(), QStringLiteral("dev@example.com"));
}

// Two spies watch the same changes, one on the value and one on the settings object that passes
// them on with the key. The counts are cumulative over the whole test, so each step compares
// against the total so far.
TEST_F(EnvironmentTest, SignalsOnlyForChangedTexts)
{
    EnvironmentPropertyValue *state = settings->mainWindowState;
    QSignalSpy changed(state, &EnvironmentPropertyValue::changed);
    QSignalSpy settingChanged(settings.get(), &EnvironmentSettings::settingChanged);

    state->setValue(QStringLiteral("Maximized")); // unchanged default
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(settingChanged.count(), 0);

    state->setValue(QStringLiteral("Normal"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<EnvironmentPropertyValue *>(), state);
    // Receivers that know only the QObject reach the value part by name.
    QObject *object = state;
    // qt_metacast returns an untyped pointer, so it must already point at the PropertyValue part.
    // With several base classes that address can differ from the QObject's, and a plain cast of
    // the object pointer would not do.
    EXPECT_EQ(static_cast<PropertyValue *>(object->qt_metacast("PropertyValue")),
              static_cast<PropertyValue *>(state));
    EXPECT_EQ(qobject_cast<PropertyValue *>(object), static_cast<PropertyValue *>(state));
    EXPECT_STREQ(object->metaObject()->className(), "EnvironmentPropertyValue");
    ASSERT_EQ(settingChanged.count(), 1);
    EXPECT_EQ(settingChanged.at(0).at(0).toString(), QStringLiteral("Environment/Main Window/State"));
    // Setting the same text again is no change, even though it differs from the default.
    state->setValue(QStringLiteral("Normal"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(settingChanged.count(), 1);

    // Writing the default removes the entry and still signals both.
    state->setValue(QStringLiteral("Maximized"));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(settingChanged.count(), 2);
    EXPECT_EQ(entry(Product, key(state)), QStringLiteral("<absent>"));

    // Null and empty are different texts.
    EnvironmentPropertyValue *geometry = settings->mainWindowGeometry;
    // The default is null, so null changes nothing and the count stays at 2, while the empty text
    // below raises it to 3.
    geometry->setValue(QString());
    EXPECT_EQ(settingChanged.count(), 2);
    geometry->setValue(QStringLiteral(""));
    EXPECT_EQ(settingChanged.count(), 3);

    // Resetting emits nothing and brings the default back.
    state->setValue(QStringLiteral("Normal"));
    // The count is taken after setValue, which signals by itself, so the comparison covers the
    // reset alone.
    const int before = settingChanged.count();
    state->removePropertyValue();
    EXPECT_EQ(settingChanged.count(), before);
    // The reset also drops the cached text, so the toString below has to load again and finds no
    // entry, which gives the default.
    EXPECT_FALSE(state->loaded());
    EXPECT_EQ(entry(Product, key(state)), QStringLiteral("<absent>"));
    EXPECT_EQ(state->toString(), QStringLiteral("Maximized"));
}

TEST_F(EnvironmentTest, SaveTimerAndSavingSwitchedOff)
{
    // The timer is a child of the settings object and is found by its object name, so renaming it
    // there breaks this lookup.
    const auto timers = settings->findChildren<QTimer *>("environment-settings-save-timer");
    ASSERT_EQ(timers.size(), 1);
    EXPECT_TRUE(timers[0]->isActive());
    EXPECT_FALSE(timers[0]->isSingleShot());
    // The interval is in milliseconds, so 60000 is a save once a minute for as long as the timer
    // runs.
    EXPECT_EQ(timers[0]->interval(), 60000);
    // Its timeout is the save slot: with saving on, a timeout writes the stores.
    settings->mainWindowState->setValue(QStringLiteral("Normal"));
    // Invoking the signal by name runs the connected slot at once, so the test need not wait a
    // minute.
    QMetaObject::invokeMethod(timers[0], "timeout");
    EXPECT_TRUE(QFileInfo::exists(productStorePath()));

    // Saving off: neither the slot, the timer nor the end of the settings object writes.
    QFile::remove(productStorePath());
    // Both files are removed so that a later write by any route would show up as a file that
    // exists again.
    QFile::remove(rootStorePath());
    settings->setSaveSettings(false);
    settings->mainWindowState->setValue(QStringLiteral("Minimized"));
    settings->launcherEnabled->setValue(false);
    // With saving off the call still reports success, so callers do not take it for a failed save.
    EXPECT_TRUE(settings->saveSettings());
    QMetaObject::invokeMethod(timers[0], "timeout");
    // Destroying the settings is the last chance to write, and the timer goes with them, so
    // timers[0] must not be used after this.
    dropSettings();
    EXPECT_FALSE(QFileInfo::exists(productStorePath()));
    EXPECT_FALSE(QFileInfo::exists(rootStorePath()));
    // This also catches leftovers under other names, such as a temporary file, in the top
    // directory.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

// writeOmbrelSetting takes a key and a text, finds the setting with that key and writes to the
// store of its scope. Unlike a direct store write, it also makes an already loaded value show the
// new text.
TEST_F(EnvironmentTest, SetSettingWritesToTheSettingsOwnStore)
{
    // A root-scope setting already read: the option reaches its store and its next read.
    EnvironmentPropertyValue *launcher = settings->launcherEnabled;
    // Reading here loads the value, so the later check proves that the cached text is replaced.
    // Using the opposite of what was read guarantees a real change.
    const bool before = launcher->toBool();
    QSignalSpy settingChanged(settings.get(), &EnvironmentSettings::settingChanged);
    settings->writeOmbrelSetting("Environment/Launcher Enabled", before ? "No" : "Yes");
    EXPECT_EQ(entry(Root, "Environment/Launcher Enabled"), before ? "No" : "Yes");
    EXPECT_EQ(entry(Product, "Environment/Launcher Enabled"), QStringLiteral("<absent>"));
    EXPECT_EQ(launcher->toBool(), !before);
    ASSERT_EQ(settingChanged.count(), 1);
    EXPECT_EQ(settingChanged.at(0).at(0).toString(), QStringLiteral("Environment/Launcher Enabled"));

    // Internal settings are found too; the default is written as given.
    EXPECT_EQ(settings->mainWindowState->toString(), QStringLiteral("Maximized"));
    settings->writeOmbrelSetting("Environment/Main Window/State", "Normal");
    EXPECT_EQ(settings->mainWindowState->toString(), QStringLiteral("Normal"));
    settings->writeOmbrelSetting("Environment/Main Window/State", "Maximized");
    // setValue would have removed the entry for a default text, whereas this route keeps it.
    EXPECT_EQ(entry(Product, "Environment/Main Window/State"), QStringLiteral("Maximized"));

    // Unknown keys go to the product store.
    settings->writeOmbrelSetting("Some Plug-in/Option", "42");
    EXPECT_EQ(entry(Product, "Some Plug-in/Option"), QStringLiteral("42"));
    EXPECT_EQ(entry(Root, "Some Plug-in/Option"), QStringLiteral("<absent>"));
    // One signal came from the launcher, two from the window state and one from the unknown key,
    // which makes 4.
    EXPECT_EQ(settingChanged.count(), 4);
}

// addToHistoryStringList puts a text at the front of a list, removes its first earlier occurrence
// and cuts the list to ten items. The last argument forces an empty text in.
TEST_F(EnvironmentTest, HistoryListsAreMostRecentFirstAndCapped)
{
    PropertyValue *history = settings->textEditorFindHistory;
    history->setValue(QStringList{"alpha", "beta"});
    EnvironmentSettings::addToHistoryStringList(history, "beta", false);
    EXPECT_EQ(history->toStringList(false), (QStringList{"beta", "alpha"}));

    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << QStringLiteral("item%1").arg(i);
    history->setValue(ten);
    // The semicolon separates items in the stored form of a list, so this item checks that it is
    // escaped and not split in two.
    EnvironmentSettings::addToHistoryStringList(history, "new;one", false);
    const QStringList after = history->toStringList(false);
    // Ten items plus the new one make eleven, so item9 falls off the end and item8 becomes the
    // last.
    ASSERT_EQ(after.size(), 10);
    EXPECT_EQ(after.first(), QStringLiteral("new;one"));
    EXPECT_EQ(after.last(), QStringLiteral("item8"));

    // Only the first equal item moves; later duplicates stay.
    history->setValue(QStringList{"a", "b", "a"});
    EnvironmentSettings::addToHistoryStringList(history, "a", false);
    EXPECT_EQ(history->toStringList(false), (QStringList{"a", "b", "a"}));

    // An empty text is ignored unless forced; forced, it heads the stored list.
    QSignalSpy changed(settings->textEditorFindHistory, &EnvironmentPropertyValue::changed);
    EnvironmentSettings::addToHistoryStringList(history, QString(), false);
    EnvironmentSettings::addToHistoryStringList(history, QStringLiteral(""), false);
    EXPECT_EQ(changed.count(), 0);
    EnvironmentSettings::addToHistoryStringList(history, QStringLiteral(""), true);
    EXPECT_EQ(changed.count(), 1);
    // With true the list keeps its empty items, with false they are left out. The stored list is
    // therefore "", a, b, a, but the second form shows just the last three.
    EXPECT_EQ(history->toStringList(true).first(), QStringLiteral(""));
    EXPECT_EQ(history->toStringList(false), (QStringList{"a", "b", "a"}));
}

// getFindSettings fills the record from the text editor's options and getFindInFilesSettings from
// the find-in-files options. Both start from a default record, so nothing the caller left in it
// survives.
TEST_F(EnvironmentTest, FindOptionsFromTheSettings)
{
    FindParameters p;
    p.flags = 0xffffffffu;
    p.lookIn = QStringLiteral("stale");
    settings->getFindInFilesSettings(p);
    EXPECT_EQ(p.flags, 0u);
    // Without any history the texts are empty but not null, unlike lookIn, which keeps the null of
    // the default record.
    EXPECT_TRUE(p.findText.isEmpty() && !p.findText.isNull());
    EXPECT_TRUE(p.replaceText.isEmpty() && !p.replaceText.isNull());
    EXPECT_TRUE(p.lookIn.isNull()); // reset to a default record

    // Each of the first four rows switches on one option and so pins its bit: 0x04 for case, 0x02
    // for whole word, 0x01 for the regular expression, 0x80 for dependencies. The last row
    // combines them, 0x04 + 0x02 + 0x01 = 0x07, and 0x87 with dependencies, which the editor's
    // flags never carry.
    struct Case {
        bool matchCase, wholeWord, regExp, dependencies;
        quint32 editorFlags, filesFlags;
    } cases[] = {
        {true, false, false, false, 0x04, 0x04},
        {false, true, false, false, 0x02, 0x02},
        {false, false, true, false, 0x01, 0x01},
        {false, false, false, true, 0x00, 0x80},
        {true, true, true, true, 0x07, 0x87},
    };
    for (const Case &c : cases) {
        settings->textEditorFindMatchCase->setValue(c.matchCase);
        settings->textEditorFindMatchWholeWord->setValue(c.wholeWord);
        settings->textEditorFindUseRegExp->setValue(c.regExp);
        settings->findInFilesMatchCase->setValue(c.matchCase);
        settings->findInFilesMatchWholeWord->setValue(c.wholeWord);
        settings->findInFilesUseRegExp->setValue(c.regExp);
        settings->findInFilesSearchDependencies->setValue(c.dependencies);
        FindParameters editor, files;
        // None of the options in the table sets 0x40, so it would stand out if the flags were
        // added to instead of replaced.
        editor.flags = files.flags = 0x40; // cleared by the reset
        settings->getFindSettings(editor);
        settings->getFindInFilesSettings(files);
        EXPECT_EQ(editor.flags, c.editorFlags);
        EXPECT_EQ(files.flags, c.filesFlags);
    }

    // The find text skips empty history items; the replacement keeps an empty head.
    settings->textEditorFindHistory->setValue(QStringList{"", "needle", "hay"});
    settings->textEditorReplaceHistory->setValue(QStringList{"", "pin"});
    settings->findInFilesFindHistory->setValue(QStringList{"files"});
    settings->findInFilesReplaceHistory->setValue(QStringList{"with"});
    FindParameters editor, files;
    settings->getFindSettings(editor);
    settings->getFindInFilesSettings(files);
    EXPECT_EQ(editor.findText, QStringLiteral("needle"));
    EXPECT_TRUE(editor.replaceText.isEmpty() && !editor.replaceText.isNull());
    EXPECT_EQ(files.findText, QStringLiteral("files"));
    EXPECT_EQ(files.replaceText, QStringLiteral("with"));
}

// Covers the two registries behind the settings: the page lists in g_globalPropertySettings and
// the lookup by key in findProperty.
TEST_F(EnvironmentTest, RegistryListsOncePerClassAndFindsTheNewestValue)
{
    PropertyValue *timeout = settings->errorDisplayTimeout;
    PropertyValueList *page = g_globalPropertySettings.value("Environment");
    ASSERT_NE(page, nullptr);
    const qsizetype size = page->size();
    // The timeout was listed when the settings were created, so registering it again must leave
    // the size alone.
    EnvironmentSettings::registerProperty("Environment", timeout);
    EXPECT_EQ(page->size(), size);

    // Another value of its own class under the same key: found instead, both listed.
    PropertyClass other(key(timeout), PropertyClass::IntegerRange, 0, 5, "Other Page", "",
                        "", "", 1);
    {
        EnvironmentPropertyValue newer(&other, EnvironmentPropertyValue::ProductScope);
        EXPECT_EQ(EnvironmentSettings::findProperty(key(timeout)), &newer);
        EXPECT_TRUE(page->contains(timeout));
        EXPECT_TRUE(g_globalPropertySettings.value("Other Page")->contains(&newer));
    }
    // A value that goes leaves no pointer behind in the registries.
    EXPECT_NE(EnvironmentSettings::findProperty(key(timeout)), timeout);
    // The newer value took over the key, and its end removes the key altogether; the lookup does
    // not return to the older timeout value, although that is still alive.
    EXPECT_EQ(EnvironmentSettings::findProperty(key(timeout)), nullptr);
    // The page's list itself stays registered after its last value has gone, and just becomes
    // empty.
    EXPECT_TRUE(g_globalPropertySettings.value("Other Page")->isEmpty());
    EXPECT_EQ(EnvironmentSettings::findProperty("Unknown/Key"), nullptr);
}

TEST_F(EnvironmentTest, SolutionDirectoryFollowsTheDocumentsDirectoryAtCreation)
{
    {
        // HOME is changed only while the settings are created. The guard has restored it by the
        // time of the check, so a default worked out at reading time would give another directory
        // and fail.
        EnvironmentGuard guard;
        guard.set("HOME", home.path().toLocal8Bit().constData());
        makeSettings();
    }
    EXPECT_EQ(settings->solutionDirectory->propertyClass()->defaultValue(),
              home.path() + QStringLiteral("/Documents/DravoWorks Projects/"));
}

// A store file damaged while the settings are open: the next save (the timer's, Save All's)
// emits settingsDamaged once, and the damage is there to be told; a save that finds the file
// whole again emits nothing.
TEST_F(EnvironmentTest, ASaveThatFindsAStoreFileDamagedSaysSo)
{
    settings->mainWindowState->setValue(QStringLiteral("Normal"));
    ASSERT_TRUE(settings->saveSettings());
    QSignalSpy damaged(settings.get(), &EnvironmentSettings::settingsDamaged);
    QFile file(productStorePath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Cutting the file in half leaves XML that ends too early, which is what the store must
    // notice.
    ASSERT_TRUE(file.resize(file.size() / 2));
    // The time is moved 30 seconds back so that it differs from the one the save left, however
    // coarse the file system's clock is.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-30), QFileDevice::FileModificationTime));
    file.close();
    // The save succeeds in spite of the damage, so the signal and not the return value tells of
    // it.
    EXPECT_TRUE(settings->saveSettings());
    EXPECT_EQ(damaged.count(), 1);
    // The damage text starts with the path of the file concerned, and the root store, whose file
    // was left alone, has none.
    const QString text = settings->getSettings(Product)->takeDamage();
    EXPECT_TRUE(text.startsWith(productStorePath() + ":")) << text.toStdString();
    EXPECT_TRUE(settings->getSettings(Root)->damage().isEmpty());
    EXPECT_TRUE(settings->saveSettings());
    EXPECT_EQ(damaged.count(), 1);
    // The value held in memory was written over the broken file, so the setting is not lost with
    // it.
    EXPECT_EQ(savedEntry(productStorePath(), key(settings->mainWindowState)), QStringLiteral("Normal"));
}
