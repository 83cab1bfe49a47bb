// Settings in a temporary user directory for the store tests, with a restart that saves them
// to disk and reads them back as the next run of the IDE does.
#pragma once

#include "properties/EnvironmentSettings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace dravo::test {

class HistoryStoreFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Saves the settings to disk and makes them afresh from the same directory.
    void restart();
    // The text of the setting in the product store, as the settings hold it.
    QString storedText(const QString &key) const;
    QString settingsFile() const;

    QTemporaryDir dir;
    std::unique_ptr<EnvironmentSettings> settings;
};

} // namespace dravo::test
