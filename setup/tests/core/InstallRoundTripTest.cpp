// This product's table installed from a staged medium into a temporary prefix, then found
// again and removed by a later run from the installation record: the installed folders equal
// the medium (diff -r), the prefix after removal equals the prefix before (diff -r), and the
// desktop entry and MIME types land under the system root given.
#include "setup/core/InstallApplication.h"
#include "setup/core/InstallDesktopItems.h"
#include "setup/core/InstallException.h"
#include "setup/core/InstallFileItems.h"
#include "setup/core/InstallMacros.h"
#include "setup/core/InstallSettingItems.h"
#include "setup/core/InstallStandardLists.h"

#include "setup/tests/common/SetupTestSupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Must name the same folders as the two tables in ConfigurationList: each is staged on the medium
// and compared after installation.
const char *const folders[] = {"bin", "targets", "include", "lib", "html", "samples", "tutorial", "dtl", "source", "gcc"};

// Gives each test its own temporary medium, prefix, settings file and system root, and points the
// installer's process-wide hooks at them. TearDown undoes the hooks while the prompter and the
// folder still exist, as members are destroyed only after it.
struct RoundTrip : testing::Test {
    QTemporaryDir work;
    QString medium, prefix, destination, snapshot, systemRoot;
    ScriptedPrompter prompter;

    void SetUp() override
    {
        medium = work.filePath(QStringLiteral("medium"));
        prefix = work.filePath(QStringLiteral("prefix"));
        destination = prefix + QStringLiteral("/dravoworks_for_arm_2.2");
        snapshot = work.filePath(QStringLiteral("snapshot"));
        systemRoot = work.filePath(QStringLiteral("system"));
        // A fixed seed gives the same files on each run, so a failure can be repeated.
        QRandomGenerator random(7);
        for (const char *folder : folders) {
            const QString base = medium + QLatin1Char('/') + QString::fromLatin1(folder);
            for (int i = 0; i < 4; ++i) {
                // The upper bound is exclusive: sizes run from 1 to 4999 bytes, so no file is
                // empty.
                QByteArray bytes(int(random.bounded(1, 5000)), '\0');
                for (char &b : bytes)
                    b = char(random.bounded(256));
                // Both %1 are filled: for i = 0 the path ends in "sub 0/deeper/f0.dat". This
                // brings in nested folders and a space in a name.
                writeFile(base + QStringLiteral("/sub %1/deeper/f%1.dat").arg(i), bytes);
                writeFile(base + QStringLiteral("/top%1.txt").arg(i), QByteArray("text ") + QByteArray::number(i));
            }
        }
        // The source of the installed "uninstall" copy; the installer's own file table takes it
        // from $(SrcDir)/Setup.
        writeFile(medium + QStringLiteral("/Setup"), "#!/bin/sh\n# the installer\n");
        // The MIME items refer to this icon in the installed bin folder. The tests look only for
        // its copies, never at the picture.
        writeFile(medium + QStringLiteral("/bin/DravoWorksFileIcon48x48.png"), "not really a picture");
        // Something of the user's already in the prefix stays through install and removal.
        writeFile(prefix + QStringLiteral("/other/keep.txt"), "mine");
        // Has to come after keep.txt and before any installation, as it is the state the prefix
        // must return to. The snapshot folder does not exist yet, so cp makes it a copy of prefix
        // instead of placing prefix inside it.
        ASSERT_EQ(runTool(QStringLiteral("cp"), {QStringLiteral("-a"), prefix, snapshot}), 0);
        for (const char *sub : {"/usr/share/applications", "/usr/share/mime/packages", "/usr/share/icons/hicolor/48x48/mimetypes"})
            QDir().mkpath(systemRoot + QString::fromLatin1(sub));
        setInstallSystemRoot(systemRoot);
        setInstallSettingsFile(work.filePath(QStringLiteral("registry.ini")));
        setInstallPrompter(&prompter);
        // The "to all" answers are kept for the whole process, so one given in an earlier test
        // would otherwise decide here without a question.
        InstallApplication::resetOverwriteModes();
        setDefaults();
    }
    void TearDown() override
    {
        setInstallPrompter(nullptr);
        setInstallSystemRoot(QString());
        setInstallSettingsFile(QString());
        InstallMacros::clear();
    }
    // Starts from the macros a new Setup process would have. The medium and destination come after
    // the defaults, because those set both macros themselves; what is defined through $(DestDir),
    // such as the installer's folder, follows.
    void setDefaults()
    {
        InstallMacros::clear();
        setProductDefaultMacros();
        InstallMacros::setPath(QStringLiteral("SrcDir"), medium);
        InstallMacros::setPath(QStringLiteral("DestDir"), destination);
    }
    // Passes macro text and leaves the expansion to set, so the store ends up with real paths. The
    // macros must therefore be set before this call.
    static void setKeys(InstallStandardInstallerConfigurationList &list)
    {
        list.settingKey()->set(QStringLiteral("DestDir"), QStringLiteral("$(DestDir)"));
        list.settingKey()->set(QStringLiteral("SrcDir"), QStringLiteral("$(SrcDir)"));
        list.settingKey()->set(QStringLiteral("ProgramFolderDir"), QStringLiteral("$(ProgramFolderDir)"));
    }
    void install()
    {
        ConfigurationList list;
        InstallApplication application({medium + QStringLiteral("/Setup")}, &list, false);
        // Nothing is in the destination yet, so a program path ending in Setup means a first
        // installation; the same path gives Upgrade later on.
        ASSERT_EQ(application.mode(), InstallApplication::Typical);
        setKeys(list);
        ASSERT_TRUE(list.install());
        // Saved last, once the items have been installed; the removals in the tests depend on this
        // file.
        ASSERT_TRUE(list.save(InstallStandardInstallerConfigurationList::installationRecord()));
    }
};

// The phases build on each other in one prefix: install, recognise the installation, then remove
// it from its record. They cannot be reordered or run alone.
TEST_F(RoundTrip, InstallUpgradeDetectionAndRemoval)
{
    install();
    // A first installation has nothing to overwrite and must not ask; the caption of the first
    // question is printed if it did.
    EXPECT_TRUE(prompter.asked.isEmpty()) << prompter.asked.value(0).caption.toStdString();
    for (const char *folder : folders) {
        QString out;
        // The two excluded names are files the installer adds to bin and the medium lacks. Any
        // other file missing, added or changed makes diff return 1.
        EXPECT_EQ(runTool(QStringLiteral("diff"), {QStringLiteral("-r"), QStringLiteral("-x"), QStringLiteral("uninstall"),
                                                   QStringLiteral("-x"), QStringLiteral("IConf.xml"), medium + QLatin1Char('/') + QString::fromLatin1(folder),
                                                   destination + QLatin1Char('/') + QString::fromLatin1(folder)}, &out),
                  0)
            << folder << out.toStdString();
    }
    EXPECT_EQ(runTool(QStringLiteral("cmp"), {medium + QStringLiteral("/Setup"), destination + QStringLiteral("/bin/uninstall")}), 0);
    QString out;
    // With --noout xmllint prints only errors, so exit code 0 means the record is well-formed XML.
    EXPECT_EQ(runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), destination + QStringLiteral("/bin/IConf.xml")}, &out), 0)
        << out.toStdString();

    // The desktop entry and the MIME packages under the system root.
    const QString desktop = systemRoot + QStringLiteral("/usr/share/applications/brevanelimited-dravoombrel-for-arm-2.2.desktop");
    QFile entry(desktop);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << desktop.toStdString();
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\nEncoding=UTF-8\nName=DravoOmbrel for ARM 2.2\n")));
    // The newline in front ties the match to the start of a line, so a key that merely ends in
    // Exec does not count.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=") + destination + QStringLiteral("/bin/dravoombrel\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nMimeType=application/x-brevane-limited-wzp;application/x-brevane-limited-wzq;\n")));
    for (const char *type : {"wzp", "wzq", "wzr"}) {
        const QString package = systemRoot + QStringLiteral("/usr/share/mime/packages/application-x-brevane-limited-") +
                                QString::fromLatin1(type) + QStringLiteral(".xml");
        EXPECT_EQ(runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), package}, &out), 0) << out.toStdString();
        EXPECT_TRUE(QFile::exists(systemRoot + QStringLiteral("/usr/share/icons/hicolor/48x48/mimetypes/application-x-brevane-limited-") +
                                  QString::fromLatin1(type) + QStringLiteral(".png")));
    }
    // Read through a QSettings of the test's own, with the key written out in full, so a mistake
    // in how the items build their keys would show.
    QSettings registry(work.filePath(QStringLiteral("registry.ini")), QSettings::IniFormat);
    EXPECT_EQ(registry.value(QStringLiteral("/Brevane Limited/DravoWorks for ARM/Installer/2.2/DestDir")).toString(), destination);

    // The same version installed again is an upgrade.
    setDefaults();
    {
        // The block ends the application and the list before the next phase; the application is
        // declared second and so goes first, while the list it points to still exists.
        ConfigurationList list;
        InstallApplication application({medium + QStringLiteral("/Setup")}, &list, false);
        EXPECT_EQ(application.mode(), InstallApplication::Upgrade);
    }

    // The installed copy of the installer starts in removal mode; it finds the installation
    // from the record and takes it all away again.
    setDefaults();
    {
        ConfigurationList list;
        // Only the program path differs from the runs before: the name "uninstall" selects the
        // removal mode.
        InstallApplication application({destination + QStringLiteral("/bin/uninstall")}, &list, false);
        ASSERT_EQ(application.mode(), InstallApplication::Remove);
        // The order matters: load brings back what was installed, checkInstalled sets the states
        // read below, and uninstall comes last, as it takes away what they describe.
        ASSERT_TRUE(list.load(InstallStandardInstallerConfigurationList::installationRecord()));
        ASSERT_TRUE(list.checkInstalled());
        QList<InstallConfigurationItem *> archives;
        list.find(QStringLiteral("InstallArchiveConfigurationItem"), archives);
        // Eight folders from the first table and two from the last.
        ASSERT_EQ(archives.size(), 10);
        for (InstallConfigurationItem *a : std::as_const(archives))
            EXPECT_EQ(a->isInstalled(), InstallConfigurationItem::fullyInstalled) << a->name().toStdString();
        ASSERT_TRUE(list.uninstall());
    }
    // Also reports an empty folder left behind, so the destination itself must be gone, while
    // keep.txt must still be there unchanged.
    EXPECT_EQ(runTool(QStringLiteral("diff"), {QStringLiteral("-r"), snapshot, prefix}, &out), 0) << out.toStdString();
    // The desktop entry and the settings lie outside the prefix, where the diff above cannot see
    // them.
    EXPECT_FALSE(QFile::exists(desktop));
    QSettings after(work.filePath(QStringLiteral("registry.ini")), QSettings::IniFormat);
    EXPECT_FALSE(after.contains(QStringLiteral("/Brevane Limited/DravoWorks for ARM/Installer/2.2/DestDir")));
}

// Edits the saved record by hand and removes from it: the removal must succeed and clear the
// installation, yet leave the user's file beside it.
TEST_F(RoundTrip, ARecordNamingFilesOutsideTheInstallationDeletesNothingThere)
{
    install();
    const QString outside = prefix + QStringLiteral("/other/keep.txt");
    QFile record(destination + QStringLiteral("/bin/IConf.xml"));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    // Latin-1 maps each byte to one character and back, so the rest of the record is written again
    // exactly as it was read.
    QString xml = QString::fromLatin1(record.readAll());
    record.close();
    // The member lists also name the user's file, up and out of the folder, and a system file.
    ASSERT_TRUE(xml.contains(QStringLiteral("files=\"sub 0/deeper/f0.dat")));
    // From a folder such as prefix/dravoworks_for_arm_2.2/bin, two steps up lead to prefix and so
    // to other/keep.txt. The names are parted by &#xa; because an XML reader turns a plain line
    // break in an attribute into a space.
    xml.replace(QStringLiteral("files=\"sub 0/deeper/f0.dat"),
                QStringLiteral("files=\"../../other/keep.txt&#xa;/etc/hostname&#xa;sub 0/deeper/f0.dat"));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly | QIODevice::Truncate));
    record.write(xml.toLatin1());
    record.close();

    setDefaults();
    ConfigurationList list;
    InstallApplication application({destination + QStringLiteral("/bin/uninstall")}, &list, false);
    ASSERT_TRUE(list.load(InstallStandardInstallerConfigurationList::installationRecord()));
    ASSERT_TRUE(list.uninstall());
    EXPECT_TRUE(QFile::exists(outside));
    // The genuine names in the same lists must still be removed: refusing the whole record would
    // keep keep.txt too, but would fail here.
    EXPECT_FALSE(QFile::exists(destination));
}

// Calls the decision directly with a source's time and size against an existing target, one answer
// after another. Each step depends on the answers remembered from the one before.
TEST_F(RoundTrip, OverwriteDecisions)
{
    const QString source = work.filePath(QStringLiteral("new.txt"));
    writeFile(source, "new contents");
    const QString target = work.filePath(QStringLiteral("out/old.txt"));
    writeFile(target, "old");
    const QFileInfo from(source);
    // Same time and size: never replaced, without a question, even after Yes to All.
    const QFileInfo existing(target);
    EXPECT_FALSE(InstallApplication::checkFileWrite(existing.lastModified(), quint64(existing.size()), target));
    EXPECT_TRUE(prompter.asked.isEmpty());
    prompter.answers = {InstallNoToAll};
    // An hour is added so that the source is clearly newer than the target, though both files were
    // written moments apart.
    EXPECT_FALSE(InstallApplication::checkFileWrite(from.lastModified().addSecs(3600), quint64(from.size()), target));
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].caption, QStringLiteral("Older version of old.txt already exists"));
    EXPECT_EQ(prompter.asked[0].text, QStringLiteral("Do you want to overwrite \"") + target + QStringLiteral("\" with newer file?"));
    EXPECT_EQ(prompter.asked[0].defaultButton, int(InstallYes));
    // A size of 1 differs from the 3 bytes of "old", so this is not the identical-file case: only
    // the remembered answer keeps it from asking.
    EXPECT_FALSE(InstallApplication::checkFileWrite(from.lastModified(), 1, target)); // No to All holds
    EXPECT_EQ(prompter.asked.size(), 1);
    // Forgets No to All; otherwise the next call would return false without a question and nothing
    // would be thrown.
    InstallApplication::resetOverwriteModes();
    prompter.answers = {InstallCancel};
    // Ten seconds after the epoch is far older than the target, which turns the caption and the
    // default button round. Cancel leaves by exception, so it cannot be mistaken for a No.
    EXPECT_THROW(InstallApplication::checkFileWrite(QDateTime::fromSecsSinceEpoch(10), 1, target), InstallUserCancelException);
    EXPECT_EQ(prompter.asked.last().caption, QStringLiteral("Newer version of old.txt already exists"));
    EXPECT_EQ(prompter.asked.last().defaultButton, int(InstallNo));
    prompter.answers = {InstallYesToAll};
    EXPECT_TRUE(InstallApplication::checkFileWrite(QDateTime::fromSecsSinceEpoch(10), 1, target));
    // The list of questions is not cleared in this test, so the count before the call shows that
    // Yes to All asks nothing more.
    const int before = int(prompter.asked.size());
    EXPECT_TRUE(InstallApplication::checkFileWrite(QDateTime::fromSecsSinceEpoch(20), 2, target));
    EXPECT_EQ(prompter.asked.size(), before);
}

TEST_F(RoundTrip, ARemovalThatFailsOffersRetryIgnoreAndCancel)
{
    const QString folder = work.filePath(QStringLiteral("locked"));
    const QString busy = folder + QStringLiteral("/busy.txt");
    writeFile(busy, "x");
    // A file that cannot be deleted: immutable for the super-user, in a read-only folder for others.
    const bool root = geteuid() == 0;
    // The super-user may delete from a read-only folder, so permissions alone would not make the
    // removal fail.
    if (root)
        ASSERT_EQ(runTool(QStringLiteral("chattr"), {QStringLiteral("+i"), busy}), 0) << "chattr (e2fsprogs) makes the file immutable";
    else
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    // The first attempt fails and asks, Retry tries again and asks a second time, and Ignore
    // returns with the file still there: two questions in all.
    prompter.answers = {InstallRetry, InstallIgnore};
    installRemoveFile(busy);
    ASSERT_EQ(prompter.asked.size(), 2);
    EXPECT_EQ(prompter.asked[0].caption, QStringLiteral("Cannot remove busy.txt"));
    EXPECT_EQ(prompter.asked[0].text, QStringLiteral("The file ") + busy +
                                          QStringLiteral(" cannot be removed, please check that it is not in use.<p>Click "
                                                         "Retry to remove file, Ignore to skip the file or Cancel to "
                                                         "terminate installation."));
    EXPECT_EQ(prompter.asked[0].buttons, 0x148);
    EXPECT_EQ(prompter.asked[0].defaultButton, int(InstallRetry));
    EXPECT_TRUE(QFile::exists(busy));
    prompter.answers = {InstallCancel};
    EXPECT_THROW(installRemoveFile(busy), InstallUserCancelException);
    // Lifts the lock again, both for the removal below and so that the temporary folder can be
    // deleted at the end.
    if (root)
        runTool(QStringLiteral("chattr"), {QStringLiteral("-i"), busy});
    else
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Once it can go, it goes without a question; a folder or nothing is left alone.
    prompter.asked.clear();
    // Deletes the file for good; with no answers left, a question here would show up in the
    // emptied list.
    installRemoveFile(busy);
    installRemoveFile(folder);
    installRemoveFile(folder + QStringLiteral("/never-there"));
    EXPECT_FALSE(QFile::exists(busy));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(prompter.asked.isEmpty());
}

} // namespace
