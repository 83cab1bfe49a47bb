// An environment settings object over temporary stores, with the GUI definition's catalogue.
#pragma once

#include "PropertySupport.h"

#include "properties/EnvironmentSettings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace dravo::test {

// The message catalogue of a GUI definition file: for the first messagescheme, every child
// of an item gives the entry "<item name>.<child tag>", the child's text (the null text for an
// empty child).
QHash<QString, QString> readMessageCatalogue(const QString &path);

// The repository's GUI definition, where the catalogue-defined settings take their texts.
QString guiDefinitionPath();

// Stores under a fresh DRAVOWORKS_ROOT_USER_DIR (never the developer's home), the GUI
// definition's catalogue installed, `environment` set and the catalogue created.
class EnvironmentTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes (or remakes) the settings object over the same directories.
    void makeSettings();
    void dropSettings();

    QString rootStorePath() const;
    QString productStorePath() const;
    // The store entry of a key, or "<absent>".
    QString entry(int scope, const QString &key) const;

    QTemporaryDir home;
    std::unique_ptr<FakeCatalogue> catalogue;
    std::unique_ptr<EnvironmentSettings> settings;

private:
    // Restores DRAVOWORKS_ROOT_USER_DIR in TearDown.
    std::optional<EnvironmentGuard> m_environment;
};

} // namespace dravo::test
