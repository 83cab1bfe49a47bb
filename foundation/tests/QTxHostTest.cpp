/*
 * Checks the QTx host functions against what the machine itself reports, by running uname,
 * realpath, date and cc and comparing their output with the functions' answers. The tests change
 * state that belongs to the whole process: environment variables, the current directory, the
 * application path and the loader's pending error text. Within a test the order of calls therefore
 * matters, since a later expectation often reads what an earlier call left behind. Opening a
 * directory is observed through a scripted xdg-open placed first on PATH.
 */
#include "foundation/QTxHost.h"

#include "foundation/MacroSystem.h"
#include "foundation/Path.h"
#include "foundation/XmlPP.h"

#include "tests/common/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace dravo::test;

namespace {

using EnvGuard = EnvironmentGuard;

} // namespace

TEST(QTxHostLocations, TemporaryDirectoryOrder)
{
    struct Case {
        const char *tmp, *temp, *tmpdir;
        const char *expected;
    };
    const Case cases[] = {
        {nullptr, "/var/t", "/x", "/var/t"},
        {"/a", "/var/t", "/x", "/a"},
        {nullptr, nullptr, "/x", "/x"},
        {nullptr, nullptr, nullptr, "/tmp"},
        {"", nullptr, "/x", "/x"}, // set but empty is passed over
    };
    // All three variables are written for each row, nulls included, so neither the surrounding
    // environment nor the row before can decide the answer. Row one has no TMP, so TEMP's /var/t
    // wins over TMPDIR's /x.
    for (const Case &c : cases) {
        EnvGuard env;
        env.set("TMP", c.tmp);
        env.set("TEMP", c.temp);
        env.set("TMPDIR", c.tmpdir);
        EXPECT_EQ(QTx::tmpDir(), QString::fromLatin1(c.expected));
    }
}

TEST(QTxHostLocations, UserDirectoriesFromHome)
{
    EnvGuard env;
    env.set("HOME", "/home/user");
    EXPECT_EQ(QTx::userHomeDirectory(), QStringLiteral("/home/user"));
    EXPECT_EQ(QTx::userLocalAppDataDirectory(QStringLiteral("My Tools")), QStringLiteral("/home/user/.my_tools"));
    // The name is lowercased, gets a leading dot, and each space becomes its own underscore: two
    // spaces give two underscores, not one.
    EXPECT_EQ(QTx::userLocalAppDataDirectory(QStringLiteral("Dravo  Works")), QStringLiteral("/home/user/.dravo__works"));
    EXPECT_EQ(QTx::userDocumentsDirectory(), QStringLiteral("/home/user/Documents"));
    EXPECT_EQ(QTx::userDesktopDirectory(), QStringLiteral("/home/user/Desktop"));
    EXPECT_TRUE(QTx::userRoamingAppDataDirectory(QStringLiteral("x")).isEmpty());
    env.set("HOME", nullptr);
    // isNull is stricter than isEmpty: without HOME the result must be a null string, not merely
    // an empty one.
    EXPECT_TRUE(QTx::userHomeDirectory().isNull());
}

TEST(QTxHostLocations, ApplicationAndRootDirectoriesResolveLinks)
{
    DRAVO_REQUIRE_TOOL("realpath");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    writeFile(tmp.filePath(QStringLiteral("opt/kit/bin/ide")), "");
    ASSERT_TRUE(QFile::link(tmp.filePath(QStringLiteral("opt/kit")), tmp.filePath(QStringLiteral("link"))));
    // The temporary directory may itself lie behind a link, so expected paths go through realpath
    // too; comparing with the raw path could fail on such a machine.
    auto realpath = [](const QString &p) {
        return QString::fromLocal8Bit(runTool(QStringLiteral("realpath"), {p}).out.trimmed());
    };

    // The second argument is how many levels the root lies above the program's directory. Here
    // link/bin resolves to opt/kit/bin, and one level up is opt/kit; with 2, as below, the root is
    // opt.
    QTx::setApplicationPath(QFile::encodeName(tmp.filePath(QStringLiteral("link/bin/ide"))).constData(), 1);
    EXPECT_EQ(QTx::applicationDirectory(), realpath(tmp.filePath(QStringLiteral("link/bin"))));
    EXPECT_EQ(QTx::rootDirectory(), realpath(tmp.filePath(QStringLiteral("opt/kit"))));
    EXPECT_EQ(QTx::installationCredentialKeyFile(), QTx::rootDirectory() + QStringLiteral("/etc/credential.key"));

    // A relative program path is taken against the current directory.
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tmp.filePath(QStringLiteral("opt"))));
    QTx::setApplicationPath("kit/bin/ide", 2);
    // The old directory is restored before the results are read, so the relative path has to be
    // resolved inside setApplicationPath; resolving it later would start from the wrong place.
    QDir::setCurrent(saved);
    EXPECT_EQ(QTx::applicationDirectory(), realpath(tmp.filePath(QStringLiteral("opt/kit/bin"))));
    EXPECT_EQ(QTx::rootDirectory(), realpath(tmp.filePath(QStringLiteral("opt"))));

    // This path comes from the running test binary, so the application paths set above have no
    // effect on it.
    EXPECT_EQ(QTx::appPath(), QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    EXPECT_EQ(QTx::appDir() + QLatin1Char('/') + QFileInfo(QTx::appPath()).fileName(), QTx::appPath());
}

TEST(QTxHostQuestions, SmallAnswers)
{
    // The limit is Latin-1, not ASCII: U+00FF is the last character that still answers false,
    // while U+03B1 and U+20AC lie above it.
    EXPECT_FALSE(QTx::stringContainsUnicode(QString::fromUtf8("\u00c0 la cr\u00e8me br\u00fbl\u00e9e \u00ff")));
    EXPECT_TRUE(QTx::stringContainsUnicode(QString::fromUtf8("alpha \u03b1")));
    EXPECT_TRUE(QTx::stringContainsUnicode(QString::fromUtf8("\u20ac")));
    EXPECT_FALSE(QTx::stringContainsUnicode(QString()));
    // The starting values are markers: when the answer is false, both output arguments must be
    // left as they were.
    QString server = QStringLiteral("unchanged");
    int port = 7;
    EXPECT_FALSE(QTx::getProxyServerAndPort(server, port));
    EXPECT_EQ(server, QStringLiteral("unchanged"));
    EXPECT_EQ(port, 7);
    QString volume = QStringLiteral("x");
    QTx::VolumeType type = QTx::VolumeRemote;
    QTx::getVolumeInformation(QStringLiteral("/"), volume, type);
    EXPECT_TRUE(volume.isNull());
    EXPECT_EQ(type, 0);
    // The effective user id counts, not the real one, and 0 is root.
    EXPECT_EQ(OS_userIsAdministrator(), ::geteuid() == 0);
}

// Every reader of the host's facts gives the same answer, and it is uname's.
TEST(QTxHostQuestions, HostFactsAreTheSameEverywhere)
{
    const ToolResult system = runTool(QStringLiteral("uname"), {QStringLiteral("-s")});
    const ToolResult machine = runTool(QStringLiteral("uname"), {QStringLiteral("-m")});
    ASSERT_EQ(system.exitCode, 0);
    ASSERT_EQ(machine.exitCode, 0);
    // Only the system name is lowercased, so "Linux" becomes "linux"; the machine name keeps its
    // case.
    const QString os = QString::fromLatin1(system.out).trimmed().toLower();
    const QString arch = QString::fromLatin1(machine.out).trimmed();
    EXPECT_EQ(QTx::hostFacts().os, os);
    EXPECT_EQ(QTx::hostFacts().arch, arch);
    EXPECT_EQ(QString::fromLatin1(OS_nativeArchitectureString()), arch);
    EXPECT_EQ(XmlPP().getdefine(QStringLiteral("host_os")), os);
    MacroSystem &macros = macroTable();
    // The brackets make the empty executable suffix visible. On an x86_64 Linux machine the whole
    // text is "linux x86_64 [] .so".
    EXPECT_EQ(macros.replaceMacros({}, QStringLiteral("$(HostOS) $(HostArch) [$(HostEXE)] $(HostDLL)"), false, true),
              os + QLatin1Char(' ') + arch + QStringLiteral(" [] .so"));
}

TEST(QTxHostTime, TicksFollowTheClockAndSleepWaits)
{
    DRAVO_REQUIRE_TOOL("date");
    // GNU date's milliseconds since the epoch, cut to 32 bits like ticks().
    const ToolResult r = runTool(QStringLiteral("date"), {QStringLiteral("+%s%3N")});
    // ticks() is read after date has run, so the difference can't be negative, which would wrap to
    // a huge number. Unsigned subtraction also survives the 32-bit rollover: clock 4294967290 and
    // now 10 give 16.
    const uint32_t now = QTx::ticks();
    const uint32_t clock = static_cast<uint32_t>(r.out.trimmed().toULongLong());
    EXPECT_LT(uint32_t(now - clock), 5000u);

    const uint32_t before = QTx::ticks();
    QTx::sleep(50);
    // Only the lower bound is checked, because a busy machine may sleep longer than asked.
    EXPECT_GE(uint32_t(QTx::ticks() - before), 50u);
}

TEST(QTxHostLibraries, LoadsATinySharedLibrary)
{
    DRAVO_REQUIRE_TOOL("cc");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString source = tmp.filePath(QStringLiteral("answer.c"));
    const QString library = tmp.filePath(QStringLiteral("libanswer.so"));
    // Compiled as C, the function keeps its plain symbol name, which the lookup below needs; C++
    // would mangle it.
    writeFile(source, "int dravo_answer(int x) { return x * 6; }\n");
    const ToolResult cc = runTool(QStringLiteral("cc"), {QStringLiteral("-shared"), QStringLiteral("-fPIC"),
                                                          QStringLiteral("-o"), library, source});
    ASSERT_EQ(cc.exitCode, 0) << cc.err.constData();

    void *handle = QTx::loadDLL(QFile::encodeName(library).constData());
    ASSERT_NE(handle, nullptr) << QTx::getloadDLLerror();
    using Fn = int (*)(int);
    auto fn = reinterpret_cast<Fn>(QTx::getDLLAddress(handle, "dravo_answer"));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(7), 42);
    // The failed lookup leaves an error text pending, which the next call fetches; another fetch
    // in between would consume it.
    EXPECT_EQ(QTx::getDLLAddress(handle, "dravo_missing"), nullptr);
    const char *error = QTx::getloadDLLerror();
    ASSERT_NE(error, nullptr);
    EXPECT_NE(std::string(error).find("dravo_missing"), std::string::npos);
    EXPECT_EQ(QTx::getloadDLLerror(), nullptr); // fetching cleared it
    QTx::unloadDLL(handle);

    const QByteArray missing = QFile::encodeName(tmp.filePath(QStringLiteral("libnone.so")));
    EXPECT_EQ(QTx::loadDLL(missing.constData()), nullptr);
    error = QTx::getloadDLLerror();
    ASSERT_NE(error, nullptr);
    EXPECT_NE(std::string(error).find("libnone.so"), std::string::npos);
}

TEST(QTxHostDesktop, OpenInExplorerStartsXdgOpenOnTheDirectory)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString bin = tmp.filePath(QStringLiteral("bin"));
    // The script writes to a temporary name and then renames it, so the polling loop sees either
    // no log or a complete one. Each argument is followed by a bar, so a path split at its space
    // would show as two pieces.
    const QString log = tmp.filePath(QStringLiteral("log"));
    // A stand-in for the desktop's opener that records its arguments.
    writeFile(bin + QStringLiteral("/xdg-open"),
              QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(log).toLocal8Bit());
    ASSERT_TRUE(QFile::setPermissions(bin + QStringLiteral("/xdg-open"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString dir = tmp.filePath(QStringLiteral("p q"));
    ASSERT_TRUE(QDir().mkpath(dir));

    EnvGuard env;
    // The scripted opener's directory comes first so that it hides an installed xdg-open; the
    // system directories stay because the script needs mv.
    env.set("PATH", QFile::encodeName(bin + QStringLiteral(":/usr/bin:/bin")).constData());
    struct Case {
        QString path;
        QString expected;
    };
    // An existing directory is passed on as it is, otherwise the parent is opened. Neither r.c nor
    // file.c is created, so the file need not exist.
    const Case cases[] = {
        {QStringLiteral("/p/q/r.c"), QStringLiteral("/p/q|")},
        {dir, dir + QLatin1Char('|')},
        {dir + QStringLiteral("/file.c"), dir + QLatin1Char('|')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Without this the loop would read the previous row's log and stop too early.
        QFile::remove(log);
        EXPECT_TRUE(QTx::openInExplorer(Path(c.path)));
        QByteArray seen;
        // The opener runs as a separate process and may finish after the call returns, so the log
        // is polled for at least 60 seconds (6000 times 10 ms) before giving up.
        for (int i = 0; i < 6000 && seen.isEmpty(); ++i) {
            QThread::msleep(10);
            seen = readFile(log);
        }
        EXPECT_EQ(QString::fromLocal8Bit(seen), c.expected);
    }

    // No opener on the search path: reported, not pretended.
    env.set("PATH", QFile::encodeName(tmp.filePath(QStringLiteral("empty"))).constData());
    EXPECT_FALSE(QTx::openInExplorer(Path(dir)));
    EXPECT_FALSE(QTx::openSystemBrowser(QStringLiteral("https://example.invalid/")));
}
