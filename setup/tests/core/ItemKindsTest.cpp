// The item kinds one by one: installation sources, the file table, setting values, environment
// values and the desktop files.
#include "setup/core/Archive.h"
#include "setup/core/InstallApplication.h"
#include "setup/core/InstallDesktopItems.h"
#include "setup/core/InstallException.h"
#include "setup/core/InstallFileItems.h"
#include "setup/core/InstallMacros.h"
#include "setup/core/InstallSettingItems.h"

#include "setup/tests/common/SetupTestSupport.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

struct Kinds : testing::Test {
    QTemporaryDir work;
    InstallConfigurationList list;
    std::unique_ptr<InstallApplication> application;
    ScriptedPrompter prompter;
    void SetUp() override
    {
        InstallMacros::clear();
        InstallMacros::setPath(QStringLiteral("Work"), work.path());
        setInstallPrompter(&prompter);
        setInstallSettingsFile(work.filePath(QStringLiteral("registry.ini")));
        setInstallSystemRoot(work.filePath(QStringLiteral("system")));
        InstallApplication::resetOverwriteModes();
    }
    void start(InstallApplication::Mode mode)
    {
        application = std::make_unique<InstallApplication>(QStringList{QStringLiteral("Setup"), QStringLiteral("-no-upgrade")},
                                                           &list, false);
        application->setMode(mode);
    }
    void TearDown() override
    {
        application.reset();
        setInstallPrompter(nullptr);
        setInstallSettingsFile(QString());
        setInstallSystemRoot(QString());
        InstallMacros::clear();
    }
};

TEST_F(Kinds, DirectoryArchivesListFilesByNameAtEachLevel)
{
    const QString root = work.filePath(QStringLiteral("tree"));
    writeFile(root + QStringLiteral("/a/x"), "12345");
    writeFile(root + QStringLiteral("/a/b/y"), "123");
    writeFile(root + QStringLiteral("/B.txt"), "1");
    QDir().mkpath(root + QStringLiteral("/e"));
    std::unique_ptr<Archive> archive(Archive::create(root));
    ASSERT_TRUE(qobject_cast<FileSystemArchive *>(archive.get()));
    EXPECT_EQ(archive->dir(), (QStringList{"a/b/y", "a/x", "B.txt"}));
    EXPECT_EQ(archive->size({"a/x", "a/b/y", "missing"}), 8);
    QSignalSpy done(archive.get(), &Archive::extractedFile);
    archive->extract(archive->dir(), QDir(work.filePath(QStringLiteral("out"))));
    ASSERT_EQ(done.count(), 3);
    EXPECT_EQ(done.at(0).at(0).toLongLong(), 3);
    EXPECT_EQ(done.at(2).at(0).toLongLong(), 9);
    EXPECT_EQ(runTool(QStringLiteral("cmp"), {root + QStringLiteral("/a/b/y"), work.filePath(QStringLiteral("out/a/b/y"))}), 0);
    EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("out/e"))));
    // A single file is one member, whatever the list asked for.
    std::unique_ptr<Archive> single(Archive::create(root + QStringLiteral("/a/x")));
    ASSERT_TRUE(qobject_cast<SingleFileArchive *>(single.get()));
    EXPECT_EQ(single->dir(), QStringList{"x"});
    EXPECT_EQ(single->size({"other"}), 5);
    EXPECT_EQ(Archive::create(root + QStringLiteral("/nothing")), nullptr);
    // Names that would leave the folder are refused.
    EXPECT_THROW(archive->extract({"../escape"}, QDir(work.filePath(QStringLiteral("out")))), InstallException);
    for (const char *bad : {"../x", "/etc/passwd", "a/../../x", "a//b", "./a", ""})
        EXPECT_FALSE(isSafeMemberName(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(isSafeMemberName(QStringLiteral("a/b c/d..e")));
}

TEST_F(Kinds, FileTableFlags)
{
    writeFile(work.filePath(QStringLiteral("src/one")), "1");
    writeFile(work.filePath(QStringLiteral("src/two")), "2");
    static const InstallFiles table[] = {
        {"$(Work)/src/one", "$(Work)/dest/d1/one", 0},
        {"$(Work)/src/two", "$(Work)/dest/d2/two", InstallFiles::keepOnRemove},
        {"$(Work)/src/none", "$(Work)/dest/d3/made-later", InstallFiles::uninstallOnly},
        {nullptr, nullptr, 0},
    };
    auto *item = new InstallFilesConfigurationItem(table, &list, QStringLiteral("files"), QString(),
                                                   InstallConfigurationItem::minimalInstallation, false,
                                                   InstallConfigurationItem::allOsTypes);
    start(InstallApplication::Typical);
    ASSERT_TRUE(list.install());
    EXPECT_TRUE(QFile::exists(work.filePath(QStringLiteral("dest/d1/one"))));
    EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("dest/d3"))));
    ASSERT_TRUE(list.checkInstalled());
    EXPECT_EQ(item->isInstalled(), InstallConfigurationItem::partiallyInstalled);
    writeFile(work.filePath(QStringLiteral("dest/d3/made-later")), "runtime");
    application->setMode(InstallApplication::Remove);
    item->setInstalled(InstallConfigurationItem::fullyInstalled);
    ASSERT_TRUE(list.uninstall());
    EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("dest/d1"))));
    EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("dest/d3"))));
    EXPECT_TRUE(QFile::exists(work.filePath(QStringLiteral("dest/d2/two"))));
}

TEST_F(Kinds, SettingValues)
{
    auto *key = new InstallSettingKeyConfigurationItem(QStringLiteral("Owner\\Product/Installer/$(Version)"), &list,
                                                       QStringLiteral("keys"), QString(),
                                                       InstallConfigurationItem::minimalInstallation, false);
    InstallMacros::set(QStringLiteral("Version"), QStringLiteral("2.2"));
    EXPECT_EQ(formatSettingKey(QStringLiteral("a\\b")), QStringLiteral("/a/b"));
    EXPECT_EQ(formatSettingKey(QStringLiteral("/a")), QStringLiteral("/a"));
    key->registerKey(QStringLiteral("DestDir"));
    key->registerKey(QStringLiteral("Count"));
    try {
        key->get(QStringLiteral("Other"), QString());
        FAIL();
    } catch (const InstallException &e) {
        EXPECT_EQ(e.reason(), QStringLiteral("Unregistered key: Other"));
    }
    EXPECT_EQ(key->get(QStringLiteral("DestDir"), QStringLiteral("$(Version)")), QStringLiteral("2.2"));
    key->set(QStringLiteral("DestDir"), QStringLiteral("/opt/$(Version)"));
    start(InstallApplication::Custom);
    ASSERT_TRUE(list.checkInstalled());
    EXPECT_EQ(key->isInstalled(), InstallConfigurationItem::partiallyInstalled);
    key->set(QStringLiteral("Count"), 3);
    QSettings store(work.filePath(QStringLiteral("registry.ini")), QSettings::IniFormat);
    EXPECT_EQ(store.value(QStringLiteral("/Owner/Product/Installer/2.2/DestDir")).toString(), QStringLiteral("/opt/2.2"));
    EXPECT_EQ(store.value(QStringLiteral("/Owner/Product/Installer/2.2/Count")).toInt(), 3);
    application->setMode(InstallApplication::Remove);
    key->setInstalled(InstallConfigurationItem::fullyInstalled);
    ASSERT_TRUE(list.uninstall());
    QSettings after(work.filePath(QStringLiteral("registry.ini")), QSettings::IniFormat);
    EXPECT_FALSE(after.contains(QStringLiteral("/Owner/Product/Installer/2.2/DestDir")));
}

// An environment variable kept in the test.
class TestVariable : public InstallEnvironmentConfigurationItem
{
public:
    using InstallEnvironmentConfigurationItem::InstallEnvironmentConfigurationItem;
    QString stored;
    QString getValue() override { return stored; }
    void setValue(const QString &value) override { stored = value; }
    void runInstall() { installItem(); }
    void runUninstall() { uninstallItem(); }
    void runCheck() { installedItem(); }
};

TEST_F(Kinds, EnvironmentValues)
{
    struct Case {
        InstallEnvironmentConfigurationItem::Mode mode;
        const char *before, *after;
    } cases[] = {
        {InstallEnvironmentConfigurationItem::appendValue, "", "two"},
        {InstallEnvironmentConfigurationItem::appendValue, "one", "one:two"},
        {InstallEnvironmentConfigurationItem::prependValue, "one", "two:one"},
        {InstallEnvironmentConfigurationItem::replaceValue, "one", "two"},
    };
    for (const Case &c : cases) {
        TestVariable v(0, c.mode, QLatin1Char(':'), QStringLiteral("PATH"), QStringLiteral("two"), nullptr,
                       QStringLiteral("v"), QString(), InstallConfigurationItem::minimalInstallation, true,
                       InstallConfigurationItem::allOsTypes);
        v.stored = QString::fromLatin1(c.before);
        v.runInstall();
        EXPECT_EQ(v.stored, QString::fromLatin1(c.after));
        v.runCheck();
        EXPECT_EQ(v.isInstalled(), InstallConfigurationItem::fullyInstalled);
        v.runUninstall();
        v.runCheck();
        EXPECT_EQ(v.isInstalled(), InstallConfigurationItem::notInstalled);
    }
    auto *system = new InstallSystemEnvironmentConfigurationItem(
        0, InstallEnvironmentConfigurationItem::appendValue, QLatin1Char(':'), QStringLiteral("PATH"), QStringLiteral("x"),
        &list, QStringLiteral("s"), QString(), InstallConfigurationItem::minimalInstallation, true,
        InstallConfigurationItem::allOsTypes);
    EXPECT_FALSE(system->isVisible());
    start(InstallApplication::Full);
    EXPECT_FALSE(system->willInstall());
}

TEST_F(Kinds, DesktopFiles)
{
    const QString system = work.filePath(QStringLiteral("system"));
    auto &noMenu = *new InstallFreeDesktopShortcutConfigurationItem(
        QStringLiteral("Brevane Limited"), QStringLiteral("My Tool 2.2"), QStringLiteral("/opt/my tools/bin/tool"), QString(),
        true, false, QString(), QString(), &list, QStringLiteral("s"), QString(),
        InstallConfigurationItem::minimalInstallation, false);
    EXPECT_EQ(noMenu.desktopFile(), system + QStringLiteral("/usr/share/applications/brevanelimited-my-tool-2.2.desktop"));
    start(InstallApplication::Typical);
    ASSERT_TRUE(list.install()); // no applications folder: nothing written, no error
    EXPECT_FALSE(QFile::exists(noMenu.desktopFile()));
    QDir().mkpath(system + QStringLiteral("/usr/share/applications"));
    QDir().mkpath(system + QStringLiteral("/usr/share/mime/packages"));
    auto &plain = *new InstallFreeDesktopMimeTypeConfigurationItem(
        QStringLiteral("application/x-test"), QString(), QString(), QStringLiteral(".tst"), QString(), &list,
        QStringLiteral("m"), QString(), InstallConfigurationItem::minimalInstallation, false);
    list.setInstalled(InstallConfigurationItem::notInstalled, true);
    ASSERT_TRUE(list.install());
    EXPECT_EQ(readAll(noMenu.desktopFile()),
              QStringLiteral("[Desktop Entry]\nEncoding=UTF-8\nName=My Tool 2.2\nComment=My Tool 2.2\nType=Application\n"
                             "Exec=/opt/my\\ tools/bin/tool\nTerminal=true\nStartupNotify=false\nNoDisplay=true\n"));
    const QString package = readAll(plain.packageFile());
    EXPECT_EQ(package.count(QLatin1Char('\n')), 6);
    EXPECT_TRUE(package.contains(QStringLiteral("    <glob pattern=\"*.tst\"/>\n")));
    QString out;
    EXPECT_EQ(runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), plain.packageFile()}, &out), 0) << out.toStdString();
    // Removal takes the entry away and leaves the type registered.
    application->setMode(InstallApplication::Remove);
    ASSERT_TRUE(list.uninstall());
    EXPECT_FALSE(QFile::exists(noMenu.desktopFile()));
    EXPECT_TRUE(QFile::exists(plain.packageFile()));
}

} // namespace
