/*
 * Builds settings over a temporary user directory for each test, publishes them through the shared
 * environment pointer, and can save and rebuild them to imitate a restart.
 */
#include "ide/history/tests/core/HistoryStoreFixture.h"

#include "foundation/Settings.h"
#include "foundation/UserData.h"

namespace dravo::test {

void HistoryStoreFixture::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    setRootUserDataDir(dir.filePath(QStringLiteral("user")));
    settings = std::make_unique<EnvironmentSettings>();
    environment = settings.get();
}

void HistoryStoreFixture::TearDown()
{
    // Cleared first so that environment does not point at destroyed settings.
    environment = nullptr;
    settings.reset();
}

void HistoryStoreFixture::restart()
{
    // Saved first, since reset() discards what is only in memory.
    ASSERT_TRUE(settings->saveSettings());
    environment = nullptr;
    settings.reset();
    settings = std::make_unique<EnvironmentSettings>();
    environment = settings.get();
}

QString HistoryStoreFixture::storedText(const QString &key) const
{
    return settings->getSettings(1)->readEntry(key);
}

QString HistoryStoreFixture::settingsFile() const
{
    return settings->getSettings(1)->path().canonicalPathQString();
}

} // namespace dravo::test
