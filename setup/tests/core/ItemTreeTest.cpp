// The install-item tree: which items each mode installs or removes, the selection cascade, the
// announcements, the order of the passes and the installation record.
#include "setup/core/InstallApplication.h"
#include "setup/core/InstallConfigurationItem.h"
#include "setup/core/InstallException.h"
#include "setup/core/InstallMacros.h"

#include "setup/tests/common/SetupTestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Item = InstallConfigurationItem;

// An item that records its work and can be told to fail.
class Probe : public InstallConfigurationItem
{
public:
    Probe(Item *parent, const QString &name, InstallationLevel level, QStringList *log, OsType os = allOsTypes)
        : InstallConfigurationItem(parent, name, QString(), level, true, os), m_log(log)
    {
    }
    bool failInstall = false, failUninstall = false;
    InstalledState found = notInstalled;

protected:
    void installItem() override
    {
        *m_log << QStringLiteral("install ") + name();
        if (failInstall)
            throw InstallException(QStringLiteral("disk full"));
    }
    void uninstallItem() override
    {
        *m_log << QStringLiteral("remove ") + name();
        if (failUninstall)
            throw InstallException(QStringLiteral("busy"));
    }
    void installedItem() override { setInstalledState(found); }

private:
    QStringList *m_log;
};

struct Tree : testing::Test {
    QStringList log;
    InstallConfigurationList list;
    Probe *group = new Probe(&list, QStringLiteral("group"), Item::minimalInstallation, &log);
    Probe *minimal = new Probe(group, QStringLiteral("minimal"), Item::minimalInstallation, &log);
    Probe *typical = new Probe(group, QStringLiteral("typical"), Item::typicalInstallation, &log);
    Probe *full = new Probe(group, QStringLiteral("full"), Item::fullInstallation, &log);
    Probe *optional = new Probe(group, QStringLiteral("optional"), Item::optionalInstallation, &log);
    Probe *elsewhere = new Probe(&list, QStringLiteral("elsewhere"), Item::minimalInstallation, &log, 0x1);
    std::unique_ptr<InstallApplication> application =
        std::make_unique<InstallApplication>(QStringList{QStringLiteral("/cd/Setup"), QStringLiteral("-no-upgrade")}, &list, false);
    ScriptedPrompter prompter;
    void SetUp() override { setInstallPrompter(&prompter); }
    void TearDown() override { setInstallPrompter(nullptr); }
    QString willInstall() const
    {
        QString s;
        for (Item *i : {static_cast<Item *>(minimal), static_cast<Item *>(typical), static_cast<Item *>(full),
                        static_cast<Item *>(optional), static_cast<Item *>(elsewhere)})
            s += i->willInstall() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
};

TEST_F(Tree, WhatEachModeInstalls)
{
    struct Case {
        InstallApplication::Mode mode;
        bool selectOptional, deselectFull;
        const char *expected; // minimal typical full optional elsewhere
    } cases[] = {
        {InstallApplication::Minimal, false, false, "10000"}, {InstallApplication::Typical, false, false, "11000"},
        {InstallApplication::Full, false, false, "11100"},    {InstallApplication::Full, true, false, "11110"},
        {InstallApplication::Custom, false, false, "11000"},  {InstallApplication::Custom, true, false, "11010"},
        {InstallApplication::Remove, true, false, "00000"},   {InstallApplication::Upgrade, false, false, "11000"},
    };
    for (const Case &c : cases) {
        optional->setInstall(c.selectOptional);
        application->setMode(c.mode);
        EXPECT_EQ(willInstall(), QString::fromLatin1(c.expected)) << int(c.mode);
    }
    // Removal: everything not to be installed goes, except in repair and upgrade, where all does.
    application->setMode(InstallApplication::Remove);
    optional->setInstall(false);
    EXPECT_TRUE(minimal->willUninstall());
    EXPECT_TRUE(elsewhere->willUninstall());
    application->setMode(InstallApplication::Repair);
    EXPECT_TRUE(minimal->willInstall());
    EXPECT_TRUE(minimal->willUninstall());
    minimal->setUninstall(false);
    EXPECT_FALSE(minimal->willUninstall());
}

TEST_F(Tree, SelectingCascadesToMinimalAndTypicalChildrenOnly)
{
    application->setMode(InstallApplication::Custom);
    group->setInstall(false);
    EXPECT_EQ(willInstall(), QStringLiteral("00000"));
    EXPECT_TRUE(minimal->isSelected()); // deselecting changes no child
    typical->setInstall(false);
    full->setInstall(false);
    group->setInstall(true);
    EXPECT_TRUE(typical->isSelected());
    EXPECT_FALSE(full->isSelected());
    group->setInstall(true, true);
    EXPECT_TRUE(full->isSelected());
    EXPECT_TRUE(optional->isSelected());
    EXPECT_TRUE(list.isConfigurable());
    EXPECT_FALSE(minimal->isConfigurable());
}

TEST_F(Tree, ChangesAreAnnouncedOnce)
{
    QSignalSpy spy(full, &Item::willInstallChanged);
    list.checkWillInstall();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 0);
    list.checkWillInstall();
    EXPECT_EQ(spy.count(), 1);
    // The mode change reaches the item below its unchanged parents.
    application->setMode(InstallApplication::Full);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 1);
}

TEST_F(Tree, PassesVisitParentsFirstToInstallAndChildrenFirstToRemove)
{
    application->setMode(InstallApplication::Full);
    QSignalSpy starting(&list, &InstallConfigurationList::starting);
    ASSERT_TRUE(list.install());
    EXPECT_EQ(log, (QStringList{"install group", "install minimal", "install typical", "install full"}));
    EXPECT_EQ(starting.count(), 5); // the root list and the four
    EXPECT_EQ(full->isInstalled(), Item::fullyInstalled);
    log.clear();
    ASSERT_TRUE(list.install()); // nothing installed twice
    EXPECT_TRUE(log.isEmpty());
    application->setMode(InstallApplication::Remove);
    ASSERT_TRUE(list.uninstall());
    EXPECT_EQ(log, (QStringList{"remove full", "remove typical", "remove minimal", "remove group"}));
    EXPECT_EQ(list.count(Item::notInstalled, false), list.count());
}

TEST_F(Tree, AFailedItemAsksWhetherToStop)
{
    application->setMode(InstallApplication::Typical);
    minimal->failInstall = true;
    prompter.answers = {InstallNo};
    ASSERT_TRUE(list.install());
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].caption, QStringLiteral("minimal Installation Failed"));
    EXPECT_EQ(prompter.asked[0].text,
              QStringLiteral("<p>The installation of the minimal component has failed.</p><p>disk full.</p><p>Do you want "
                             "to terminate the installation? Click Yes to terminate installation or No to continue.</p>"));
    EXPECT_EQ(prompter.asked[0].defaultButton, int(InstallYes));
    EXPECT_EQ(minimal->isInstalled(), Item::notInstalled);
    EXPECT_EQ(typical->isInstalled(), Item::fullyInstalled);
    prompter.answers = {InstallYes};
    EXPECT_THROW(list.install(), InstallUserCancelException);
    // A removal failure in a repair passes silently.
    application->setMode(InstallApplication::Repair);
    typical->failUninstall = true;
    prompter.asked.clear();
    EXPECT_TRUE(list.uninstall());
    EXPECT_TRUE(prompter.asked.isEmpty());
}

TEST_F(Tree, CheckFindsStatesAndSelectsWhatIsInstalled)
{
    application->setMode(InstallApplication::Custom);
    full->found = Item::partiallyInstalled;
    QSignalSpy starting(&list, &InstallConfigurationList::starting);
    ASSERT_TRUE(list.checkInstalled());
    EXPECT_EQ(starting.count(), list.count() - 1);
    EXPECT_EQ(full->isInstalled(), Item::partiallyInstalled);
    EXPECT_TRUE(full->isSelected());
    EXPECT_TRUE(full->willInstall());
}

TEST_F(Tree, TheRecordKeepsSelectionsAndStates)
{
    QTemporaryDir dir;
    application->setMode(InstallApplication::Full);
    ASSERT_TRUE(list.install());
    const QString record = dir.filePath(QStringLiteral("IConf.xml"));
    ASSERT_TRUE(list.save(record));
    QString out;
    EXPECT_EQ(runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), record}, &out), 0) << out.toStdString();

    // A second tree of the same shape, as a later run builds it, starts from the record.
    QStringList otherLog;
    InstallConfigurationList other;
    auto *g = new Probe(&other, QStringLiteral("group"), Item::minimalInstallation, &otherLog);
    new Probe(g, QStringLiteral("minimal"), Item::minimalInstallation, &otherLog);
    new Probe(g, QStringLiteral("typical"), Item::typicalInstallation, &otherLog);
    auto *f = new Probe(g, QStringLiteral("full"), Item::fullInstallation, &otherLog);
    auto *o = new Probe(g, QStringLiteral("optional"), Item::optionalInstallation, &otherLog);
    new Probe(&other, QStringLiteral("elsewhere"), Item::minimalInstallation, &otherLog, 0x1);
    ASSERT_TRUE(other.load(record));
    EXPECT_TRUE(f->isSelected());
    EXPECT_FALSE(o->isSelected());
    EXPECT_EQ(f->isInstalled(), Item::fullyInstalled);
    EXPECT_EQ(o->isInstalled(), Item::notInstalled);

    // A record of another shape is refused.
    InstallConfigurationList bigger;
    new Probe(&bigger, QStringLiteral("a"), Item::minimalInstallation, &otherLog);
    new Probe(&bigger, QStringLiteral("b"), Item::minimalInstallation, &otherLog);
    new Probe(&bigger, QStringLiteral("c"), Item::minimalInstallation, &otherLog);
    EXPECT_FALSE(bigger.load(record));
    writeFile(dir.filePath(QStringLiteral("broken.xml")), "<!DOCTYPE Install><configuration><Other/></configuration>");
    EXPECT_FALSE(other.load(dir.filePath(QStringLiteral("broken.xml"))));
    EXPECT_FALSE(other.load(dir.filePath(QStringLiteral("missing.xml"))));
}

} // namespace
