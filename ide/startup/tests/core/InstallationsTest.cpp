// The version texts, their order, the registry the installer writes and the launcher's choice.
#include "ide/startup/core/OmbrelInstallations.h"

#include "foundation/QTxHost.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks the path from version texts to the launcher's decision. A text is parsed into parts,
// versions are compared part by part, and OmbrelInstallations builds a sorted list from an
// installer registry plus the running IDE. From that list decideLauncher carries on, hands the
// file over or asks for a choice. The registry tests use an INI file and scratch folders, so the
// installations of the machine do not matter.
TEST(InstallationVersion, ParsesUpToFiveParts)
{
    struct Case { const char *text; int major, minor, revision; const char *build; int source; const char *printed; };
    // Empty parts are skipped, so "2..1" is 2 and 1. A part that is missing stays -1, while one
    // that is there but is not a number becomes 0, as the "x" in "2.x.3" does. The fourth part is
    // kept as text, and white space around the whole is dropped.
    const Case cases[] = {
        {"2.2.0.2012022100.14129", 2, 2, 0, "2012022100", 14129, "2.2"},
        {"2..1", 2, 1, -1, nullptr, -1, "2.1"},
        {"2", 2, -1, -1, nullptr, -1, "2.-1"},
        {"", -1, -1, -1, nullptr, -1, "-1.-1"},
        {"2.x.3", 2, 0, 3, nullptr, -1, "2.0"},
        {"3.1.4.abc", 3, 1, 4, "abc", -1, "3.1"},
        {" 2.1.5 \n", 2, 1, 5, nullptr, -1, "2.1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const OmbrelInstallationVersion v{QString::fromLatin1(c.text)};
        EXPECT_EQ(v.majorVersionNumber(), c.major);
        EXPECT_EQ(v.minorVersionNumber(), c.minor);
        EXPECT_EQ(v.revisionNumber(), c.revision);
        EXPECT_EQ(v.buildString(), c.build ? QString::fromLatin1(c.build) : QString());
        // A null and an empty QString compare equal, so the line above cannot tell a missing build
        // text from an empty one.
        EXPECT_EQ(v.buildString().isNull(), c.build == nullptr);
        EXPECT_EQ(v.svnRevisionNumber(), c.source);
        EXPECT_EQ(v.toString(), QString::fromLatin1(c.printed));
    }
    EXPECT_TRUE(OmbrelInstallationVersion().isUndefined());
    EXPECT_FALSE(OmbrelInstallationVersion(QStringLiteral("2")).isUndefined());
}

TEST(InstallationVersion, ComparesOnlyWhatBothDefine)
{
    struct Case { const char *a; const char *b; int sign; };
    // Parts are compared as numbers, so 2.2 is below 2.10, and a part that one side lacks ends in
    // a tie. Equality therefore does not carry over: 2.1 equals both 2.1.5 and 2.1.6, yet 2.1.5 is
    // less than 2.1.6. Code that sorts or removes duplicates has to allow for this.
    const Case cases[] = {
        {"2.1", "2.1.5", 0},
        {"2.1.5", "2.1.6", -1},
        {"3", "2.9", 1},
        {"2", "2.5", 0},
        {"2.1.3.100.7", "2.1.3.200.7", 0}, // the build text never counts
        {"2.1.3.100.7", "2.1.3.100.9", -1},
        {"2.1.3.1.7", "2.1.3", 0},
        {"2.2", "2.10", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const OmbrelInstallationVersion a{QString::fromLatin1(c.a)}, b{QString::fromLatin1(c.b)};
        const int r = a.compare(b);
        // Only the sign of the result is the contract, so it is reduced to -1, 0 or 1 before the
        // check.
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
        EXPECT_EQ(a < b, c.sign < 0);
        EXPECT_EQ(a > b, c.sign > 0);
        EXPECT_EQ(a == b, c.sign == 0);
        EXPECT_EQ(a <= b, c.sign <= 0);
        EXPECT_EQ(a >= b, c.sign >= 0);
    }
}

// A registry in an INI file and installations in a scratch directory.
class InstallerRegistry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        store = std::make_unique<QSettings>(dir.filePath(QStringLiteral("registry.ini")), QSettings::IniFormat);
    }

    // Registers version `key` of the product installed in <dir>/<folder>, with a program file
    // unless told otherwise and a version file when given.
    void install(const QString &product, const QString &key, const QString &folder, bool program = true,
                 const QByteArray &versionFile = QByteArray())
    {
        const QString root = dir.filePath(folder);
        // The bin folder is made even without a program, so such an entry differs from a good one
        // only by the missing file. A failed ASSERT in this helper ends the helper, not the
        // calling test, and the entry is then not registered.
        QDir().mkpath(root + QStringLiteral("/bin"));
        if (program) {
            QFile f(root + QStringLiteral("/bin/dravoombrel"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // A null array, the default, means no version file at all.
        if (!versionFile.isNull()) {
            QFile f(root + QStringLiteral("/bin/version.txt"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(versionFile);
        }
        store->setValue(OmbrelInstallations::installerKey(product) + QLatin1Char('/') + key + QStringLiteral("/DestDir"),
                        root);
    }

    QStringList listed(const OmbrelInstallations &list) const
    {
        QStringList out;
        // toString prints only major and minor, so the revision is added. This tells the running
        // IDE, "2.2.0", from a registered "2.2", which is listed as "2.2.-1".
        for (const OmbrelInstallation &i : list.list())
            out << i.productName + QLatin1Char(' ') + i.version.toString() + QLatin1Char('.') +
                       QString::number(i.version.revisionNumber());
        return out;
    }

    QTemporaryDir dir;
    // Declared after dir, so the settings are closed before the folder with their file is removed.
    std::unique_ptr<QSettings> store;
    const QString arm = QStringLiteral("DravoWorks for ARM");
    const QString risc = QStringLiteral("DravoWorks for RISC-V");
};

TEST_F(InstallerRegistry, EmptyRegistryListsTheRunningIDE)
{
    // Product code 0 lists the installations of all products; false keeps the older versions too.
    const OmbrelInstallations list(0, false, store.get());
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.at(0).productName, arm);
    EXPECT_EQ(list.at(0).version.toString(), QStringLiteral("2.2"));
    EXPECT_EQ(list.at(0).version.buildString(), QStringLiteral("2012022100"));
    EXPECT_EQ(list.at(0).version.svnRevisionNumber(), 14129);
    EXPECT_EQ(list.at(0).programPath, QTx::appPath());
    // The running IDE's release decides, so the launcher carries on in this process.
    EXPECT_EQ(decideLauncher(dir.filePath(QStringLiteral("a.wzp")), list).action, LauncherDecision::Continue);
}

TEST_F(InstallerRegistry, SortsByProductThenNewestAndSkipsMissingPrograms)
{
    install(arm, QStringLiteral("2.1"), QStringLiteral("arm21"));
    install(arm, QStringLiteral("2.3"), QStringLiteral("arm23"));
    install(risc, QStringLiteral("1.0"), QStringLiteral("risc10"));
    install(arm, QStringLiteral("1.9"), QStringLiteral("gone"), false);
    // A version without DestDir points at "/bin/dravoombrel", which is not there.
    store->setValue(OmbrelInstallations::installerKey(arm) + QStringLiteral("/1.8/SrcDir"), QStringLiteral("/x"));
    // The running IDE was not registered, yet its 2.2 takes its sorted place between 2.3 and 2.1.
    // 1.9 is dropped because its program file is missing.
    const OmbrelInstallations list(0, false, store.get());
    EXPECT_EQ(listed(list), (QStringList{QStringLiteral("DravoWorks for ARM 2.3.-1"), QStringLiteral("DravoWorks for ARM 2.2.0"),
                                         QStringLiteral("DravoWorks for ARM 2.1.-1"),
                                         QStringLiteral("DravoWorks for RISC-V 1.0.-1")}));
    // Each product is named once, though ARM has three entries in the list.
    EXPECT_EQ(list.installedProducts(), (QStringList{arm, risc}));
}

TEST_F(InstallerRegistry, VersionFileOverridesTheSubkey)
{
    // Only the first line of the version file counts: the subkey says 2.1, the file makes it
    // 2.1.7.
    install(arm, QStringLiteral("2.1"), QStringLiteral("a"), true, "2.1.7.2011010100.99\nignored\n");
    install(arm, QStringLiteral("2.0"), QStringLiteral("b"), true, "\n2.9\n"); // empty first line: keep 2.0
    // Code 8 selects the ARM product, so the running IDE is listed here as well.
    const OmbrelInstallations list(8, false, store.get());
    EXPECT_EQ(listed(list), (QStringList{QStringLiteral("DravoWorks for ARM 2.2.0"), QStringLiteral("DravoWorks for ARM 2.1.7"),
                                         QStringLiteral("DravoWorks for ARM 2.0.-1")}));
}

TEST_F(InstallerRegistry, LatestOnlyKeepsTheNewestOfEachProduct)
{
    install(arm, QStringLiteral("2.1"), QStringLiteral("arm21"));
    install(arm, QStringLiteral("2.2"), QStringLiteral("arm22"));
    install(risc, QStringLiteral("1.0"), QStringLiteral("r10"));
    install(risc, QStringLiteral("1.1"), QStringLiteral("r11"));
    const OmbrelInstallations list(0, true, store.get());
    // The registered 2.2 and the running 2.2.0 compare equal because one has no revision. The -1
    // shows that the registered entry is the one kept.
    EXPECT_EQ(listed(list), (QStringList{QStringLiteral("DravoWorks for ARM 2.2.-1"), QStringLiteral("DravoWorks for RISC-V 1.1.-1")}));

    // With a 2.3 registered beside the running 2.2, only 2.3 is left: the file goes there.
    install(arm, QStringLiteral("2.3"), QStringLiteral("arm23"));
    // A new list is built because the first one was made before 2.3 was registered.
    const OmbrelInstallations newest(8, true, store.get());
    ASSERT_EQ(newest.count(), 1);
    EXPECT_EQ(newest.at(0).version.toString(), QStringLiteral("2.3"));
    const LauncherDecision d = decideLauncher(dir.filePath(QStringLiteral("s.wzp")), newest);
    EXPECT_EQ(d.action, LauncherDecision::HandOver);
    // The file comes first, then the option that keeps the launcher of the started IDE from
    // running again.
    EXPECT_EQ(d.arguments, (QStringList{dir.filePath(QStringLiteral("s.wzp")), QStringLiteral("-disable-launcher")}));
}

TEST_F(InstallerRegistry, AnotherProductsSolutionListsOnlyThatProduct)
{
    install(risc, QStringLiteral("1.0"), QStringLiteral("r10"));
    install(arm, QStringLiteral("2.1"), QStringLiteral("arm21"));
    // Code 12 selects the RISC-V product, which also leaves out the registered ARM 2.1. With a
    // single entry left there is nothing to choose, so the file is handed over at once.
    const OmbrelInstallations list(12, false, store.get());
    ASSERT_EQ(list.count(), 1); // the running ARM IDE is not added
    const LauncherDecision d = decideLauncher(dir.filePath(QStringLiteral("r.wzp")), list);
    EXPECT_EQ(d.action, LauncherDecision::HandOver);
    EXPECT_EQ(d.installation.programPath, dir.filePath(QStringLiteral("r10/bin/dravoombrel")));
    EXPECT_EQ(d.arguments, QStringList{dir.filePath(QStringLiteral("r.wzp"))}); // 1.0 knows no -disable-launcher

    install(risc, QStringLiteral("1.1"), QStringLiteral("r11"));
    // A second RISC-V version makes two candidates, neither of them the running IDE, so the user
    // has to pick.
    EXPECT_EQ(decideLauncher(QStringLiteral("r.wzp"), OmbrelInstallations(12, false, store.get())).action,
              LauncherDecision::Choose);
}

TEST(Launcher, HandOverArgumentsByVersion)
{
    struct Case { const char *product; const char *version; bool handOver; bool disableLauncher; };
    // The option is passed from 2.1.0 on, and a bare 2.1 does not count as that: its revision is
    // -1, although compare would call the two equal. No hand-over happens for the running product
    // with the same major and minor; RISC-V 2.2 has the same numbers but is another product.
    const Case cases[] = {
        {"DravoWorks for ARM", "2.1", true, false},
        {"DravoWorks for ARM", "2.1.0", true, true},
        {"DravoWorks for ARM", "2.1.3", true, true},
        {"DravoWorks for ARM", "2.0.9", true, false},
        {"DravoWorks for ARM", "2.3", true, true},
        {"DravoWorks for ARM", "2.2", false, false},   // the running release
        {"DravoWorks for ARM", "2.2.4", false, false}, // prints as 2.2 as well
        {"DravoWorks for RISC-V", "2.2", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.product) + " " + c.version);
        const OmbrelInstallation i(QString::fromLatin1(c.product), OmbrelInstallationVersion(QString::fromLatin1(c.version)),
                                   QStringLiteral("/opt/x/bin/dravoombrel"));
        const LauncherDecision d = launchSelection(QStringLiteral("/w/s.wzp"), i);
        EXPECT_EQ(d.action == LauncherDecision::HandOver, c.handOver);
        // When the launcher carries on in this process, the arguments are left unchecked.
        if (c.handOver) {
            EXPECT_EQ(d.arguments.contains(QStringLiteral("-disable-launcher")), c.disableLauncher);
        }
    }
}

TEST(Launcher, ProductCodeFromTheSolutionsTargetAttribute)
{
    QTemporaryDir dir;
    struct Case { const char *name; const char *content; int code; };
    // A missing attribute, one that is not a number and broken XML all give 0, the code that
    // selects no particular product. "f.wzp.bak" gives 0 in spite of its valid target 3, because
    // its last extension is not that of a solution.
    const Case cases[] = {
        {"a.wzp", "<!DOCTYPE DravoOmbrel_Solution_File>\n<solution Name=\"a\" target=\"12\" version=\"2\"/>\n", 12},
        {"b.wzp", "<solution Name=\"b\" version=\"2\"/>\n", 0},
        {"c.wzp", "<solution Name=\"c\" target=\"8\"", 0},           // not well-formed
        {"d.wzp", "<solution target=\"twelve\"/>", 0},
        {"e.tar.wzp", "<solution target=\"3\"/>", 3},                 // the last extension counts
        {"f.wzp.bak", "<solution target=\"3\"/>", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(dir.filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        // Closing writes the buffered content to disk before launcherProductCode opens the file by
        // name.
        f.close();
        EXPECT_EQ(launcherProductCode(f.fileName()), c.code);
    }
}

} // namespace
