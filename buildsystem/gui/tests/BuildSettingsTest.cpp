// The settings the build log and the step runner follow, with the IDE's command table and
// environment settings in place: the pane's option toggles, raw or parsed diagnostic texts, the
// echoed command lines and the main log's context-menu toggles.
#include "buildsystem/GCCDiagnosticParser.h"
#include "buildsystem/gui/BuildLog.h"
#include "buildsystem/gui/OmbrelBuilder.h"
#include "foundation/UserData.h"
#include "properties/EnvironmentSettings.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/tests/CommandTableFixture.h"
#include "ui/toolkit/actions/PropertyAction.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The command table is the global one, as the build log's toggles expect.
struct SettingsFixture : dravo::test::CommandTableFixture
{
    SettingsFixture() : CommandTableFixture(true) {}
};

TEST_F(SettingsFixture, OptionsAreOneListOfFourToggles)
{
    BuildLog log;
    PropertyAction *const *options = BuildLog::getOptions(&log);
    EXPECT_EQ(BuildLog::getOptions(&log), options);
    const EnvironmentPropertyValue *expected[] = {environment->buildShowCommandLines,
                                                  environment->buildShowUnparsedErrorOutput,
                                                  environment->buildShowBuildInformation,
                                                  environment->buildShowErrorWindowOnBuildError};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(options[i], nullptr) << i;
        EXPECT_EQ(options[i]->propertyValue(), expected[i]) << i;
    }
    EXPECT_EQ(options[4], nullptr);
}

TEST_F(SettingsFixture, UnparsedOutputShowsTheRawLine)
{
    const QString line = QStringLiteral("/tmp/a.c:3:7: warning: unused variable 'q' [-Wunused-variable]");
    for (const bool raw : {false, true}) {
        environment->buildShowUnparsedErrorOutput->setValue(raw);
        BuildLog log;
        log.setParser(new GCCDiagnosticParser);
        BuildLogItem *item = log.processOutput(line, true);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->message(), raw ? line : QStringLiteral("unused variable 'q' [-Wunused-variable]"));
        EXPECT_EQ(item->m_warnings, 1);
    }
}

TEST_F(SettingsFixture, EchoedCommandLinesQuoteWordsWithSpaces)
{
    environment->buildShowCommandLines->setValue(true);
    BuildLog log;
    OmbrelBuilder step(&log);
    step.init();
    step.setDirectory(dir.path());
    step.setCommand({"/bin/sh", "-c", "exit 0", "two words"});
    step.doit();
    const QTreeWidget *list = log.taskListView();
    ASSERT_GE(list->topLevelItemCount(), 1);
    const BuildLogItem *echo = BuildLogItem::fromItem(list->topLevelItem(0));
    EXPECT_EQ(echo->message(), "/bin/sh -c \"exit 0\" \"two words\"");
    EXPECT_EQ(echo->m_flags, 0x80400);
    EXPECT_TRUE(echo->monospace());
}

// The echoed line shows where the build is shown: the groups around it open, a group made
// outside the list (the build's card) once it joins the list.
TEST_F(SettingsFixture, EchoedCommandLinesOpenTheirGroups)
{
    environment->buildShowCommandLines->setValue(true);
    for (const bool whole : {false, true}) {
        BuildLog log;
        BuildLogItem *card = log.beginGroup("Building", whole ? BuildLog::JoinsWhenEnded : 0);
        BuildLogItem *compile = log.beginGroup("Compiling a.c", 0);
        OmbrelBuilder step(&log);
        step.init();
        step.setDirectory(dir.path());
        step.setCommand({"/bin/sh", "-c", "exit 0"});
        step.doit();
        log.endGroup();
        log.endGroup();
        ASSERT_EQ(log.taskListView()->topLevelItemCount(), 1) << whole;
        EXPECT_TRUE(card->isExpanded()) << whole;
        EXPECT_TRUE(compile->isExpanded()) << whole;
        ASSERT_EQ(compile->childCount(), 1) << whole;
        EXPECT_EQ(BuildLogItem::fromItem(compile->child(0))->message(), "/bin/sh -c \"exit 0\"") << whole;
    }
    // Not echoed: the groups stay as they were made.
    environment->buildShowCommandLines->setValue(false);
    BuildLog log;
    BuildLogItem *card = log.beginGroup("Building", 0);
    OmbrelBuilder step(&log);
    step.init();
    step.setDirectory(dir.path());
    step.setCommand({"/bin/sh", "-c", "exit 0"});
    step.doit();
    log.endGroup();
    EXPECT_FALSE(card->isExpanded());
}

} // namespace
