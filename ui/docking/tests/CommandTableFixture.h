// The shipped GUI definition (with the command catalogue), environment settings over fresh stores, and a
// main-window stand-in as the command table's parent. A fixture made with installActions also
// makes the table the global `actions` while it lives, as the main window does.
#pragma once

#include "foundation/UserData.h"
#include "properties/EnvironmentSettings.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/tests/DockingTestValues.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"

#include <QDir>
#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace dravo::test {

class CommandTableFixture : public ::testing::Test
{
protected:
    explicit CommandTableFixture(bool installActions = false) : m_installActions(installActions) {}

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        builder = std::make_unique<GUIBuilder>();
        ASSERT_TRUE(builder->load(QStringLiteral(DRAVO_SOURCE_DIR "/ui/toolkit/data/ombrel.xml")))
            << builder->errorText().toStdString();
        guiBuilder = builder.get();
        setRootUserDataDir(dir.filePath(QStringLiteral("user")));
        settings = std::make_unique<EnvironmentSettings>();
        environment = settings.get();
        settings->createEntries();
        table = std::make_unique<Actions>(&window);
        if (m_installActions)
            ::actions = table.get();
    }
    void TearDown() override
    {
        if (m_installActions)
            ::actions = nullptr;
        table.reset();
        environment = nullptr;
        settings.reset();
        setRootUserDataDir(QString());
        guiBuilder = nullptr;
    }

    QTemporaryDir dir;
    std::unique_ptr<GUIBuilder> builder;
    std::unique_ptr<EnvironmentSettings> settings;
    QObject window;
    std::unique_ptr<Actions> table;

private:
    bool m_installActions;
};

} // namespace dravo::test
