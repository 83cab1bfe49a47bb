/*
 * Installs and removes whole packages in a temporary directory and checks what is left on disk,
 * what the user is told and what the package list records. A test describes its members, the
 * fixture's makePackage turns them into an archive file, and PackageSystem installs that file
 * while a Recorder answers its questions and collects its messages. Many results are compared with
 * external programs such as cmp, stat, xmllint, bzip2 and diff, so the code under test is not its
 * own judge. Some tests change state of the whole process (creation mask, file-size limit, TMPDIR)
 * and put it back once the install under test is done.
 */
#include "ide/packages/PackageFiles.h"
#include "ide/packages/PackageSystem.h"
#include "ide/packages/PackageXml.h"

#include "foundation/Archive2.h"
#include "foundation/Compress.h"
#include "foundation/MacroSystem.h"
#include "foundation/Path.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Gives the trimmed standard output. A non-zero exit code is no failure here; a caller that cares
// passes status. A program that cannot be started, or that runs for more than 60 seconds, fails
// the expectation under its name.
QString run(const QString &program, const QStringList &args, int *status = nullptr)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    if (status)
        *status = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Creates missing parent folders and replaces earlier content. ASSERT_TRUE leaves this helper
// alone, not the calling test, which goes on with a recorded failure. The file is closed on
// return, so its bytes are on hand for whatever reads it next.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// setFileTime needs an open file. ReadWrite opens it without truncating, so the content stays as
// it was.
void setTime(const QString &path, const QDateTime &time)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
}

// One archive member. The time is in seconds since 1970. Because the last two fields have
// defaults, most tests give name and bytes alone, and such members all carry the same time.
struct Member {
    QString name;
    QByteArray bytes;
    bool readOnly = false;
    qint32 mtime = 1600000000;
};

// Stands in for the user: errors are confirmed, the offered directory is accepted, and messages
// are kept as "heading: text" so that a test can compare them whole. Tests that need another
// answer derive from it and override that one method; overwrite() keeps the base class's answer
// until a derived struct replaces it.
class Recorder : public PackageSystemUserInterface
{
public:
    int error(const QString &, const QString &heading, const QString &text, bool okCancel) override
    {
        errors.append(heading + QStringLiteral(": ") + text);
        return okCancel ? Ok : Ok;
    }
    QString chooseDirectory(const QString &caption, const QString &start) override
    {
        asked.append(caption);
        return start;
    }
    QStringList choosePackageFiles(const QString &) override { return chosen; }
    void setSourceDirectory(const QString &d) override { source = d; }
    void note(const QString &text) override { notes.append(text); }
    void warning(const QString &, const QString &heading, const QString &text) override
    {
        warnings.append(heading + ": " + text);
    }
    void viewPackages() override { ++pagesShown; }
    QStringList errors, asked, chosen, notes, warnings;
    QString source;
    int pagesShown = 0;
};

// Gives every test its own temporary directory, macros, user interface and package system. The
// system is declared after ui and macros and is therefore destroyed before them, so the objects it
// was given outlive it.
class PackageInstall : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        macroSystem = &macros;
        pkgDir = dir.path() + "/packages";
        // The interface is set before the directory because setPackageDirectory can already report
        // an error through it. The macros are in place earlier still, and the directory call comes
        // last since it writes the starting lists.
        system.setUserInterface(&ui);
        system.setPackageDirectory(pkgDir);
    }
    // The macros member is destroyed after this call, so the global must not keep pointing at it.
    void TearDown() override { macroSystem = nullptr; }

    // A compressed package made of the members, its bytes taken from files under src/.
    QString makePackage(const QString &file, const QList<Member> &members, bool compress = true)
    {
        Archive2 archive;
        for (const Member &m : members) {
            // The source file is named by a hash of the member name, because names such as
            // "../escaped.txt" or an absolute path cannot be used below src/. The hash is stable
            // within one process, so a test can work out the same name again and compare the
            // installed file with its source.
            const QString src = dir.path() + "/src/" + QString::number(qHash(m.name), 16);
            writeFile(src, m.bytes);
            archive.addMember(src, m.name.toLocal8Bit(), 0, int32_t(m.bytes.size()), m.readOnly, m.mtime);
        }
        const QString raw = dir.path() + "/raw.bin";
        EXPECT_EQ(archive.write(raw), 0);
        archive.close();
        const QString out = dir.path() + "/" + file;
        if (!compress) {
            // The raw archive itself becomes the package. QFile::rename does not overwrite an
            // existing target, so a package left by an earlier call has to go first.
            QFile::remove(out);
            EXPECT_TRUE(QFile::rename(raw, out));
            return out;
        }
        EXPECT_TRUE(QTx::compressFile(Path(raw), Path(out)));
        return out;
    }

    QTemporaryDir dir;
    MacroSystem macros;
    Recorder ui;
    PackageSystem system;
    QString pkgDir;
};

const char *kDescription = "<package name='foo' version='1.2' title='Foo' dravoombrel_versions='8:2.0-'>"
                           "<history><version name='1.2'><description>first</description></version></history></package>";

// Every file under root, relative, with its size: what an install left behind.
QStringList snapshot(const QString &root)
{
    QStringList files;
    // Hidden files are included so that a temporary file left by an install shows up. Links to
    // directories are not followed, which keeps what lies behind the link made by the
    // damaged-package test out of the list.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files.append(QDir(root).relativeFilePath(it.filePath()) + " " + QString::number(it.fileInfo().size()));
    }
    // The iterator promises no order; sorting makes two snapshots comparable.
    files.sort();
    return files;
}

// A file that is not a whole package is refused before anything is written or registered, with
// one message that names the file and what is wrong with it.
TEST_F(PackageInstall, DamagedForeignAndClimbingPackagesInstallNothing)
{
    const QByteArray good = "<package name='bad' version='1'/>";
    const QString elsewhere = dir.path() + "/elsewhere";
    QDir().mkpath(elsewhere);
    QDir().mkpath(pkgDir + "/linked");
    // A link inside the package directory that leads out of it. The member linked/out/x.txt looks
    // harmless by name, and its real place shows once the link is resolved.
    ASSERT_TRUE(QFile::link(elsewhere, pkgDir + "/linked/out"));
    // Keeps the given part of the file, so 0.5 leaves the first half, and returns the name so that
    // it can wrap makePackage.
    auto cut = [&](const QString &file, double part) {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        EXPECT_TRUE(f.resize(qint64(f.size() * part)));
        return file;
    };
    auto raw = [&](const QByteArray &bytes) {
        writeFile(dir.path() + "/raw.wzq", bytes);
        return dir.path() + "/raw.wzq";
    };
    // The climbing member comes last on purpose. If members were checked while being written, the
    // description and ok.txt would already be on disk by then, and the snapshot comparison would
    // notice.
    const QList<Member> withClimber = {{"bad_package.xml", good}, {"ok.txt", "fine"}, {"../escaped.txt", "x"}};
    // The packages are made by functions, not in the table itself, because the first two cases
    // share raw.wzq: built at once, the second would overwrite the empty file before the first was
    // tried.
    const struct {
        const char *what;
        std::function<QString()> make;
        QString problem;
    } cases[] = {
        {"empty", [&] { return raw(""); }, "the file is empty"},
        {"foreign", [&] { return raw("\x89PNG\r\n\x1a\n not a package at all"); }, "it is not a package archive"},
        {"compressed, cut short",
         [&] { return cut(makePackage("c.wzq", {{"bad_package.xml", good}, {"a.txt", QByteArray(4000, 'a')}}), 0.5); },
         "its compressed data are damaged or cut short"},
        {"archive data cut short",
         [&] { return cut(makePackage("r.wzq", {{"bad_package.xml", good}, {"a.txt", "aaaa"}, {"b.txt", QByteArray(3000, 'b')}}, false), 0.7); },
         "cut short"},
        {"table cut short",
         [&] { return cut(makePackage("t.wzq", {{"bad_package.xml", good}, {"a.txt", "a"}, {"b.txt", "b"}}, false), 0.6); },
         "the package archive is damaged or cut short (0 of its members are readable)"},
        {"climbing member", [&] { return makePackage("l.wzq", withClimber); },
         "its member '../escaped.txt' lies outside the installation directory"},
        {"absolute member", [&] { return makePackage("a.wzq", {{"bad_package.xml", good}, {"ok.txt", "fine"}, {elsewhere + "/abs.txt", "x"}}); },
         "its member '" + elsewhere + "/abs.txt' lies outside the installation directory"},
        {"member through a link", [&] { return makePackage("k.wzq", {{"bad_package.xml", good}, {"ok.txt", "fine"}, {"linked/out/x.txt", "x"}}); },
         "its member 'linked/out/x.txt' lies outside the installation directory"},
        {"no description", [&] { return makePackage("n.wzq", {{"ok.txt", "fine"}}); }, "it holds no package description"},
    };
    QSignalSpy installed(&system, &PackageSystem::packageInstalled);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = c.make();
        // Taken after the package is made and just before the install, so a difference can come
        // from nothing but the install.
        const QStringList before = snapshot(pkgDir);
        ui.errors.clear();
        ui.notes.clear();
        EXPECT_FALSE(system.installPackage(file, "bad", true));
        // Exactly one message: a refusal must not be followed by further errors from later stages.
        // The assertion also guards the calls to first() below.
        ASSERT_EQ(ui.errors.size(), 1) << ui.errors.join("\n").toStdString();
        EXPECT_TRUE(ui.errors.first().startsWith("Package installation error: Cannot install the package file '" + file + "': "))
            << ui.errors.first().toStdString();
        EXPECT_TRUE(ui.errors.first().contains(c.problem)) << ui.errors.first().toStdString();
        EXPECT_TRUE(ui.notes.isEmpty());
        EXPECT_EQ(snapshot(pkgDir), before);
        EXPECT_TRUE(snapshot(elsewhere).isEmpty());
        // This is where "../escaped.txt" would land, one level above the package directory.
        EXPECT_FALSE(QFileInfo::exists(dir.path() + "/escaped.txt"));
        EXPECT_EQ(system.packages.packageByName("bad"), nullptr);
        EXPECT_EQ(installed.size(), 0);
    }
    // The same package without its climbing member installs.
    EXPECT_TRUE(system.installPackage(makePackage("g.wzq", {{"bad_package.xml", good}, {"ok.txt", "fine"}}), "bad", true));
    EXPECT_TRUE(QFileInfo::exists(pkgDir + "/ok.txt"));
}

// Packages go into a directory of their own, never into the whole disk.
TEST_F(PackageInstall, EmptyOrRootPackageDirectoryIsRefused)
{
    const QString package = makePackage("r.wzq", {{"r_package.xml", "<package name='r' version='1'/>"}, {"r.txt", "x"}});
    // Two slashes count as the root and blanks count as empty.
    for (const QString &directory : {QString(), QString("/"), QString("//"), QString("  ")}) {
        SCOPED_TRACE(directory.toStdString());
        ui.errors.clear();
        system.setPackageDirectory(directory);
        ASSERT_EQ(ui.errors.size(), 1);
        EXPECT_TRUE(ui.errors.first().startsWith("Package installation failure: The package directory '" + directory + "' cannot be used"))
            << ui.errors.first().toStdString();
        // A refused directory leaves none set, so the install that follows is refused too, with a
        // message of its own. The errors are cleared in between so that both steps are counted
        // separately.
        EXPECT_TRUE(system.packageDirectory().isEmpty());
        ui.errors.clear();
        EXPECT_FALSE(system.installPackage(package, "r", true));
        ASSERT_EQ(ui.errors.size(), 1);
        EXPECT_TRUE(ui.errors.first().contains("is empty or the file-system root")) << ui.errors.first().toStdString();
        EXPECT_FALSE(QFileInfo::exists("/r.txt"));
    }
    // An installation directory of "/" named by the package is refused the same way.
    system.setPackageDirectory(pkgDir);
    // The package directory is valid again here, so the refusal that follows is due to the
    // package's own attribute.
    ui.errors.clear();
    EXPECT_FALSE(system.installPackage(makePackage("s.wzq", {{"s_package.xml", "<package name='s' version='1' installation_directory='/'/>"}, {"s.txt", "x"}}), "s", true));
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_TRUE(ui.errors.first().contains("its installation directory '/' is empty or the file-system root")) << ui.errors.first().toStdString();
    EXPECT_FALSE(QFileInfo::exists("/s.txt"));
}

// A package list nested thousands of levels deep is refused whole; the lists beside it load.
TEST_F(PackageInstall, DeeplyNestedPackageListsAreRefused)
{
    // Far above the limit of 256, so a reader that descended level by level without a bound would
    // be put under real strain.
    const int depth = 20000;
    QByteArray deep = "<packages><package name='deep' version='1'>";
    for (int i = 0; i < depth; ++i)
        deep += "<group title='g'>";
    for (int i = 0; i < depth; ++i)
        deep += "</group>";
    deep += "</package></packages>";
    writeFile(pkgDir + "/packages/available_packages.xml", deep);
    {
        dravo::test::WarningCapture warnings;
        system.refreshPackageList();
        // The 257th level's start tag ends at this column.
        const int column = int(qstrlen("<packages><package name='deep' version='1'>") + 255 * qstrlen("<group title='g'>"));
        EXPECT_EQ(warnings.messages(), QStringList{pkgDir + QStringLiteral("/packages/available_packages.xml:1:%1: "
                                                                          "elements nested deeper than 256 levels")
                                                                .arg(column)});
    }
    EXPECT_EQ(system.packages.packageByName("deep"), nullptr);
    QDomDocument doc;
    QString error;
    // Called directly, the parser puts line and column in its error text but no file name; the
    // file is added where the list is read.
    EXPECT_FALSE(PackageXml::parse(deep, doc, &error));
    EXPECT_TRUE(error.startsWith("line 1, column ")) << error.toStdString();
    EXPECT_TRUE(error.endsWith(": elements nested deeper than 256 levels")) << error.toStdString();
    // 256 levels are read.
    QByteArray fits = "<packages><package name='fits' version='1'>";
    // Two outer levels and 254 groups make exactly 256, the deepest nesting that is accepted.
    for (int i = 0; i < 254; ++i)
        fits += "<group title='g'>";
    for (int i = 0; i < 254; ++i)
        fits += "</group>";
    fits += "</package></packages>";
    writeFile(pkgDir + "/packages/available_packages.xml", fits);
    system.refreshPackageList();
    EXPECT_NE(system.packages.packageByName("fits"), nullptr);

    // A list followed by a gigabyte of zero bytes (sparse: no disk space taken) is refused
    // unread, and says so.
    {
        QFile huge(pkgDir + "/packages/available_packages.xml");
        ASSERT_TRUE(huge.open(QIODevice::ReadWrite));
        // Growing the file appends zero bytes. 1 << 30 is 1073741824 bytes, 16 times the limit of
        // 67108864, while the start of the file is still the valid list from above.
        ASSERT_TRUE(huge.resize(qint64(1) << 30));
    }
    {
        dravo::test::WarningCapture warnings;
        system.refreshPackageList();
        EXPECT_EQ(warnings.messages(), QStringList{pkgDir + "/packages/available_packages.xml: the file is larger "
                                                            "than the limit of 67108864 bytes"});
    }
}

// A damaged package list or description is named in the log with its file, line and column,
// the line xmllint gives and the column its caret shows; the packages of the other lists load.
TEST_F(PackageInstall, DamagedPackageListsNameFileLineAndColumn)
{
    struct Case {
        const char *name;
        QByteArray text;
        // xmllint points at the start of an element after the root, the reader at the end
        // of its tag, where it saw it whole.
        bool columnAsXmllint = true;
    };
    // Package b stands after the damaged spot in the cases that alter the text around package a. A
    // reader that kept what it could parse would show it, so its absence below proves that the
    // list is refused whole.
    const QByteArray good = "<packages>\n <package name='a' version='1'>\n  <group title='g'/>\n </package>\n"
                            " <package name='b' version='2'/>\n</packages>\n";
    // The first case ends in the middle of a tag, after "<group tit". The second ends at a clean
    // boundary with two elements still open.
    const Case cases[] = {
        {"cut short", good.left(good.indexOf("<group") + 10)},
        {"cut at an element's end", good.left(good.indexOf("</package>"))},
        {"tags that do not match", QByteArray(good).replace("</package>", "</packet>")},
        {"text after the root", good + "<packages/>\n", false},
        {"an attribute without quotes", QByteArray(good).replace("version='2'", "version=2")},
    };
    const QString list = pkgDir + "/packages/available_packages.xml";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(list, c.text);
        const dravo::test::ToolResult lint = dravo::test::runTool("xmllint", {"--noout", list});
        ASSERT_NE(lint.exitCode, 0) << "xmllint reads the damaged list";
        const QString lintText = QString::fromUtf8(lint.err);
        // Takes two things from xmllint's report: the line number, and the blanks before the caret
        // in the third line of the message, whose count gives the column. The second line, a copy
        // of the source text, is skipped.
        const QRegularExpressionMatch lintLine =
            QRegularExpression("^" + QRegularExpression::escape(list) + ":(\\d+): parser error[^\\n]*\\n[^\\n]*\\n( *)\\^")
                .match(lintText);
        ASSERT_TRUE(lintLine.hasMatch()) << lintText.toStdString();
        dravo::test::WarningCapture warnings;
        system.refreshPackageList();
        // One message per damaged file, although several things may be wrong after the first
        // error.
        ASSERT_EQ(warnings.messages().size(), 1) << warnings.messages().join('\n').toStdString();
        const QString message = warnings.messages().first();
        const QRegularExpressionMatch ours =
            QRegularExpression("^" + QRegularExpression::escape(list) + ":(\\d+):(\\d+): \\S").match(message);
        ASSERT_TRUE(ours.hasMatch()) << message.toStdString();
        // The line has to agree exactly. The column check below allows a difference of one, except
        // for the text after the root, where the reader's column is the length of "<packages/>",
        // 11.
        EXPECT_EQ(ours.captured(1), lintLine.captured(1)) << message.toStdString() << "\n" << lintText.toStdString();
        // xmllint's caret stands on the character it stopped at (column caret + 1); the reader
        // counts the characters it took, that one among them or not.
        if (c.columnAsXmllint)
            EXPECT_LE(std::abs(ours.captured(2).toInt() - (int(lintLine.captured(2).size()) + 1)), 1)
                << message.toStdString() << "\n" << lintText.toStdString();
        else
            EXPECT_EQ(ours.captured(2).toInt(), int(qstrlen("<packages/>"))) << message.toStdString();
        EXPECT_EQ(system.packages.packageByName("b"), nullptr);
    }
    // Writing the intact list again shows that the failed rounds leave nothing behind that would
    // block a later refresh.
    writeFile(list, good);
    system.refreshPackageList();
    EXPECT_NE(system.packages.packageByName("b"), nullptr);
}

TEST_F(PackageInstall, ExtractsRecordsCrcsAndRemovesCompletely)
{
    // The installed files get what the creation mask allows a new file (stat tells).
    const mode_t mask = ::umask(022);
    // One install and removal first, so that the include lists exist in the snapshot.
    system.installPackage(makePackage("bar.wzq", {{"bar_package.xml", "<package name='bar' version='1'/>"}, {"samples/Bar/samples.xml", "<examples/>"}}), "bar", true);
    system.removePackage("bar");
    const QString before = dir.path() + "/before";
    // The reference for the comparison after removal. cp -a copies the tree with its links, modes
    // and times.
    ASSERT_EQ(QProcess::execute("cp", {"-a", pkgDir, before}), 0);

    QByteArray big(300000, '\0');
    // Reproducible bytes that are not all alike. The product reaches 299999 * 7919 = 2375692081,
    // more than an int can hold, so it is computed unsigned, where it still fits. The size of
    // 300000 stays below one bzip2 block of 900000 bytes, which the CRC check below relies on.
    for (int i = 0; i < big.size(); ++i)
        big[i] = char((unsigned(i) * 7919u) >> 3);
    // Between them the members cover a read-only file with a time of its own, a large file, a
    // samples list that has to be registered, and an empty file.
    const QList<Member> members = {
        {"foo_package.xml", kDescription},
        {"targets/Foo/include/foo.h", "#define FOO 1\n", true, 1500000000},
        {"targets/Foo/big.bin", big},
        {"samples/Foo/samples.xml", "<examples/>"},
        {"targets/Foo/empty.txt", ""},
    };
    system.installPackage(makePackage("foo.wzq", members), "foo", true);
    EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join('\n').toStdString();

    // The description is left out, because it is installed under packages/ and is checked
    // separately below.
    for (const Member &m : members.mid(1)) {
        const QString path = pkgDir + "/" + m.name;
        const QString src = dir.path() + "/src/" + QString::number(qHash(m.name), 16);
        int status = -1;
        run("cmp", {src, path}, &status);
        EXPECT_EQ(status, 0) << m.name.toStdString();
        // Prints the modification time in seconds and the mode. With the mask 022 a new file gets
        // rw-r--r--, and a read-only member loses the owner's write bit as well.
        const QString st = run("stat", {"-c", "%Y %A", path});
        EXPECT_EQ(st, QString::number(m.mtime) + (m.readOnly ? " -r--r--r--" : " -rw-r--r--")) << m.name.toStdString();
    }
    // Every recorded CRC equals the one bzip2 stores for the (single) block of the file.
    PackageSystemPackageInfo *p = system.packages.packageByName("foo");
    ASSERT_NE(p, nullptr);
    // All five members are recorded, the description among them.
    EXPECT_EQ(p->installedFiles.size(), 5);
    for (auto it = p->installedFiles.cbegin(); it != p->installedFiles.cend(); ++it) {
        // An empty file has no bzip2 block, so there is no stored CRC to compare with.
        if (it.key().endsWith("_package.xml") || it.key().endsWith("empty.txt"))
            continue;
        const QString path = pkgDir + "/" + it.key();
        // A bzip2 stream starts with a 4-byte header and a 6-byte block mark, so the block's CRC
        // is the 4 bytes at offset 10, high byte first, which xxd prints as one hex number. The
        // path goes in as $1, so the shell does not interpret its characters.
        const QString oracle = run("sh", {"-c", "bzip2 -c \"$1\" | xxd -s 10 -l 4 -p", "sh", path});
        EXPECT_EQ(oracle.toUInt(nullptr, 16), it.value()) << it.key().toStdString();
    }
    const QString installed = pkgDir + "/packages/foo_package.xml";
    int status = -1;
    run("xmllint", {"--noout", installed}, &status);
    EXPECT_EQ(status, 0);
    // The entry is relative to the folder of the list: samples/Foo/samples.xml becomes
    // Foo/samples.xml. string() takes the first include, so an entry left over from bar would show
    // here too.
    EXPECT_EQ(run("xmllint", {"--xpath", "string(//include/@filename)", pkgDir + "/samples/samples.xml"}), "Foo/samples.xml");
    EXPECT_TRUE(p->modifiedFiles().isEmpty());
    writeFile(pkgDir + "/targets/Foo/big.bin", "changed");
    // The check goes by the recorded CRC, so changed content is enough to list the file.
    EXPECT_EQ(p->modifiedFiles(), QStringList{"targets/Foo/big.bin"});

    // Installing the same file again still records every member (equal times are its files).
    system.refreshPackageList();
    system.installPackage(dir.path() + "/foo.wzq", "foo", true);
    p = system.packages.packageByName("foo");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->installedFiles.size(), 5);

    system.removePackage("foo");
    // diff compares names and bytes with the copy. The search for empty folders adds something: a
    // folder left by bar's removal would be in both trees, and diff would not report it.
    run("diff", {"-r", before, pkgDir}, &status);
    EXPECT_EQ(status, 0) << run("diff", {"-r", before, pkgDir}).toStdString();
    EXPECT_EQ(run("find", {pkgDir, "-empty", "-type", "d"}), QString());
    ::umask(mask);
}

TEST_F(PackageInstall, InstalledFilesFollowTheCreationMask)
{
    // The expected modes are 0666 and 0444 with the bits of the mask taken away. For 027 that
    // gives 0640 for the plain file and 0440 for the locked one; for 002 it gives 0664 and 0444.
    struct Case {
        mode_t mask;
        const char *writable, *readOnly;
    } cases[] = {{077, "-rw-------", "-r--------"}, {027, "-rw-r-----", "-r--r-----"}, {002, "-rw-rw-r--", "-r--r--r--"}};
    int round = 0;
    for (const Case &c : cases) {
        // The mask belongs to the whole process. It is put back straight after the install, so the
        // checks and the removal run under the usual one.
        const mode_t old = ::umask(c.mask);
        // A new name for each round keeps the packages and their folders apart.
        const QString name = QStringLiteral("m%1").arg(++round);
        const QList<Member> members = {
            {name + "_package.xml", QStringLiteral("<package name='%1' version='1'/>").arg(name).toUtf8()},
            {"targets/" + name + "/plain.h", "#define PLAIN 1\n"},
            {"targets/" + name + "/locked.h", "#define LOCKED 1\n", true, 1500000000},
        };
        system.installPackage(makePackage(name + ".wzq", members), name, true);
        ::umask(old);
        EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join('\n').toStdString();
        EXPECT_EQ(run("stat", {"-c", "%A", pkgDir + "/targets/" + name + "/plain.h"}), QLatin1String(c.writable)) << c.mask;
        EXPECT_EQ(run("stat", {"-c", "%A", pkgDir + "/targets/" + name + "/locked.h"}), QLatin1String(c.readOnly)) << c.mask;
        system.removePackage(name);
    }
}

TEST_F(PackageInstall, MembersNeverEscapeTheInstallationDirectory)
{
    struct Case {
        const char *name;
        bool inside;
    } cases[] = {{"a/b.c", true}, {"./a", true}, {"a/../b", true}, {"../x", false}, {"/etc/x", false},
                 {"a/../../x", false}, {"", false}, {"..", false}, {"a\\..\\..\\x", false}};
    // pathInside gives an empty string for a refused name. What counts is where the path ends up:
    // a/../b is /base/b and is accepted, a/../../x climbs out by one level. A backslash is treated
    // as a separator too, and a name that is just the directory or its parent is no file inside
    // it.
    for (const Case &c : cases)
        EXPECT_EQ(!PackageFiles::pathInside("/base", QString::fromLatin1(c.name)).isEmpty(), c.inside) << c.name;

    // An archive whose table names a climbing member: nothing is written outside.
    const QString outside = dir.path() + "/escaped.txt";
    system.installPackage(makePackage("evil.wzq", {{"evil_package.xml", "<package name='evil'/>"},
                                                   {"../escaped.txt", "x"},
                                                   {"ok.txt", "fine"}}),
                          "evil", false);
    EXPECT_FALSE(QFileInfo::exists(outside));

    // A recorded file outside the directory is never deleted by removal.
    writeFile(outside, "keep");
    // The record is written by hand, as if an earlier install had noted a file above the package
    // directory.
    writeFile(pkgDir + "/packages/evil2_package.xml",
              "<package name='evil2' version='1'><installed_file file_name='../escaped.txt' crc32='0x1'/></package>");
    // The description must also be named in the list of installed packages; otherwise the refresh
    // would not load it.
    ASSERT_TRUE(system.addRemoveIncludeToFromXMLFile(pkgDir, true, "packages", "installed_packages.xml", "packages",
                                                     "packages/evil2_package.xml", true, QString()));
    system.refreshPackageList();
    // Without this check the test could pass emptily, since removing an unknown package does
    // nothing.
    ASSERT_NE(system.packages.packageByName("evil2"), nullptr);
    system.removePackage("evil2");
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST_F(PackageInstall, DirectoryOutsideThePackageDirectoryIsConfirmed)
{
    const QString elsewhere = dir.path() + "/elsewhere";
    QDir().mkpath(elsewhere);
    system.installPackage(makePackage("far.wzq", {{"far_package.xml", QString("<package name='far' version='1' installation_directory='%1'/>").arg(elsewhere).toUtf8()},
                                                  {"f.txt", "x"}}),
                          "far", false);
    // The directory lies outside the package directory, so the user is asked once, although the
    // package names no prompt. The Recorder accepts the offered path.
    EXPECT_EQ(ui.asked.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(elsewhere + "/f.txt"));
    system.removePackage("far");
    EXPECT_FALSE(QFileInfo::exists(elsewhere + "/f.txt"));
    EXPECT_TRUE(QFileInfo::exists(elsewhere)); // the chosen directory itself stays

    // A directory the user chose instead of the package's own is where removal looks.
    struct Chooser : Recorder {
        // Gives its own answer in place of the offered directory and leaves the other answers to
        // Recorder.
        QString answer;
        QString chooseDirectory(const QString &, const QString &) override { return answer; }
    } chooser;
    chooser.answer = dir.path() + "/chosen";
    QDir().mkpath(chooser.answer);
    system.setUserInterface(&chooser);
    system.installPackage(makePackage("ask.wzq", {{"ask_package.xml", "<package name='ask' version='1' installation_directory='$(PackagesDir)/ask' installation_directory_prompt='Where?'/>"},
                                                  {"g.txt", "x"}}),
                          "ask", false);
    // The chooser is a local of this test while the system lives on in the fixture, so the system
    // must not keep a pointer to it.
    system.setUserInterface(&ui);
    EXPECT_TRUE(QFileInfo::exists(chooser.answer + "/g.txt"));
    // Reads the lists from disk again, so removal has to find the chosen directory in what the
    // install stored.
    system.refreshPackageList();
    system.removePackage("ask");
    EXPECT_FALSE(QFileInfo::exists(chooser.answer + "/g.txt"));
}

TEST_F(PackageInstall, FailedOverwriteKeepsTheOldFile)
{
    writeFile(pkgDir + "/kept/file.bin", "old");
    // The member's time is later than that of the file on disk, so no overwrite question comes up.
    // The package is left uncompressed because expanding it would write a temporary copy, which
    // could hit the size limit before the file under test does.
    const QString package = makePackage("k.wzq", {{"k_package.xml", "<package name='k'/>"},
                                                  {"kept/file.bin", QByteArray(200000, 'n'), false, 2000000000}},
                                         false);
    // Writes past 64 KB fail (root included): the new file cannot be written.
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    // Lowers the soft limit alone, so that the process may raise it again afterwards.
    small.rlim_cur = 64 * 1024;
    // By default this signal ends the process. When it is ignored, the write fails with "File too
    // large" instead, and the installer gets to handle the error.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    system.installPackage(package, "k", false);
    // Limit and handler are put back before the first assertion that could leave the test, so
    // other tests are not affected.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_EQ(ui.errors.first(), "Package installation error: Cannot write '" + pkgDir
                                     + "/kept/file.bin': File too large.\n\nYour package has not been installed.");
    QFile f(pkgDir + "/kept/file.bin");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    // Hidden entries are listed as well: no half-written temporary file may stay beside the old
    // one.
    EXPECT_EQ(QDir(pkgDir + "/kept").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"file.bin"});
}

TEST_F(PackageInstall, StartingFilesAndIncludeLists)
{
    // Nothing has been installed yet; setting the package directory in SetUp is enough to create
    // this list.
    QFile templates(pkgDir + "/targets/project_templates.xml");
    ASSERT_TRUE(templates.open(QIODevice::ReadOnly));
    EXPECT_EQ(templates.readAll(), QByteArray("<!DOCTYPE Project_Templates_File>\n<projects>\n"
                                              "  <include filename=\"$(OmbrelDir)/targets/project_templates.xml\" no_root=\"1\" />\n"
                                              "</projects>\n"));
    EXPECT_FALSE(QFileInfo::exists(pkgDir + "/samples"));

    const QString list = pkgDir + "/targets/project_templates.xml";
    ASSERT_TRUE(system.addRemoveIncludeToFromXMLFile(pkgDir, true, "targets", "project_templates.xml", "projects",
                                                     "targets/Foo/project_templates.xml", true, "Foo"));
    const QDateTime written = QFileInfo(list).lastModified();
    // The time is moved back by 100 seconds so that a rewrite would be visible even if it happened
    // within the same clock tick.
    setTime(list, written.addSecs(-100));
    // The same entry as before: it must be neither doubled nor written again.
    ASSERT_TRUE(system.addRemoveIncludeToFromXMLFile(pkgDir, true, "targets", "project_templates.xml", "projects",
                                                     "targets/Foo/project_templates.xml", true, "Foo"));
    EXPECT_EQ(QFileInfo(list).lastModified(), written.addSecs(-100)); // not rewritten
    // xmllint reads the attributes back. The file name has lost its "targets/" part, because it is
    // relative to the folder of the list.
    for (const auto &[attribute, value] : {std::pair{"filename", "Foo/project_templates.xml"},
                                           std::pair{"inherit_attributes", "package_name"}, std::pair{"package_name", "Foo"}}) {
        QProcess xpath;
        xpath.start("xmllint", {"--xpath", QString("string(//include[@package_name='Foo']/@%1)").arg(attribute), list});
        ASSERT_TRUE(xpath.waitForFinished());
        EXPECT_EQ(QString::fromUtf8(xpath.readAllStandardOutput()).trimmed(), QLatin1String(value)) << attribute;
    }

    ui.errors.clear();
    // The first call finds no element of the wanted name, the second finds no file to remove from.
    // Both problems go to the user interface, and the calls still return true.
    EXPECT_TRUE(system.addRemoveIncludeToFromXMLFile(pkgDir, true, "targets", "frequencies.xml", "target_support", "x", true, QString()));
    EXPECT_TRUE(system.addRemoveIncludeToFromXMLFile(pkgDir, false, "samples", "samples.xml", "examples", "x", false, QString()));
    EXPECT_EQ(ui.errors, (QStringList{"Package installation error: Failed to find xml tag target_support",
                                      "Package installation error: Cannot access " + pkgDir + "/samples/samples.xml"}));
}

TEST_F(PackageInstall, NewerFilesFollowTheOverwriteAnswers)
{
    // Hands out the prepared answers in turn. Once they are used up it gives 0, which cancels, so
    // a question too many would make the test fail.
    struct Answers : Recorder {
        QList<int> answers;
        int overwrite(const QString &) override { return answers.isEmpty() ? 0 : answers.takeFirst(); }
    };
    const qint32 older = 1500000000;
    for (const char *f : {"a.txt", "b.txt", "c.txt"}) {
        writeFile(pkgDir + "/o/" + f, "mine");
        // The files on disk are 1000 seconds newer than the members, which is what raises the
        // overwrite question.
        setTime(pkgDir + "/o/" + f, QDateTime::fromSecsSinceEpoch(older + 1000));
    }
    const QList<Member> members = {{"o_package.xml", "<package name='o'/>"},
                                   {"o/a.txt", "new", false, older}, {"o/b.txt", "new", false, older}, {"o/c.txt", "new", false, older}};
    auto content = [&](const char *f) {
        QFile file(pkgDir + "/o/" + f);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    };
    Answers yes;
    // Two answers for three files: No keeps a.txt, YesToAll replaces b.txt and covers c.txt
    // without another question.
    yes.answers = {PackageSystemUserInterface::No, PackageSystemUserInterface::YesToAll};
    system.setUserInterface(&yes);
    system.installPackage(makePackage("o.wzq", members), "o", false);
    EXPECT_EQ(content("a.txt"), "mine");
    EXPECT_EQ(content("b.txt"), "new");
    EXPECT_EQ(content("c.txt"), "new");
    PackageSystemPackageInfo *p = system.packages.packageByName("o");
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->installedFiles.contains("o/a.txt")); // kept by the user: not the package's
    EXPECT_TRUE(p->installedFiles.contains("o/c.txt"));
    system.setUserInterface(&ui);
}

// Installing is all or nothing without a disk fault too: Cancel at an overwrite question part
// way (after a new file in a new folder and the package's entry in the installed list were
// ready) leaves the package directory as it was, file for file and byte for byte.
TEST_F(PackageInstall, ACancelPartWayLeavesTheDirectoryAsItWas)
{
    struct Cancel : Recorder {
        int overwrite(const QString &) override { return 0; }
    } cancel;
    const qint32 older = 1500000000;
    writeFile(pkgDir + "/o/mine.txt", "mine");
    setTime(pkgDir + "/o/mine.txt", QDateTime::fromSecsSinceEpoch(older + 1000));
    // Stricter than snapshot(): it lists directories too and holds the full bytes in hex, so an
    // empty folder left behind or a change of equal length would show.
    const auto tree = [this] {
        QStringList entries;
        QDirIterator it(pkgDir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            QFile f(it.filePath());
            entries << it.filePath() + (f.open(QIODevice::ReadOnly) ? " " + QString::fromLatin1(f.readAll().toHex()) : QString());
        }
        entries.sort();
        return entries;
    };
    const QStringList before = tree();
    system.setUserInterface(&cancel);
    // The new file stands before the contested one, so there is already something to undo when the
    // question comes.
    EXPECT_FALSE(system.installPackage(makePackage("c.wzq", {{"c_package.xml", "<package name='c'/>"},
                                                             {"fresh/new.txt", "new file in a new folder"},
                                                             {"o/mine.txt", "the package's", false, older}}),
                                       "c", false));
    system.setUserInterface(&ui);
    EXPECT_EQ(cancel.errors, QStringList{"Package installation cancelled: The package installation was cancelled."});
    EXPECT_TRUE(tree() == before) << "the package directory changed:\n"
                                  << tree().join('\n').toStdString() << "\nwas\n" << before.join('\n').toStdString();
    const PackageSystemPackageInfo *p = system.packages.packageByName("c");
    // The package may be unknown or known without an installed version; both mean that it is not
    // installed.
    EXPECT_TRUE(!p || p->installedVersion.isUndefined());
}

TEST_F(PackageInstall, CompatibilityQuestions)
{
    // A row gives the version text, the number of error boxes expected and a part of the message.
    // Taken together, the rows place the running release after 2.1 and before 3.0: "2.0-" is
    // accepted, "-2.1" and "3.0-" are refused.
    struct Case {
        const char *versions;
        int boxes;
        const char *text;
    } cases[] = {
        {"8:2.0-", 0, ""},
        {":2.0-", 0, ""}, // the range alone reads as no processor code: nothing is checked
        {"7", 1, "<p>The package you are installing is incompatible with this release of DravoWorks.</p>"},
        {"8:3.0-", 1, "incompatible with this release of DravoWorks - version 3.0 or later is required.</p>"},
        {"8:-2.1", 1, "version 2.1 or earlier is required"},
    };
    int n = 0;
    for (const Case &c : cases) {
        ui.errors.clear();
        const QString name = QString("c%1").arg(n++);
        system.installPackage(makePackage(name + ".wzq", {{name + "_package.xml",
                                                           QString("<package name='%1' dravoombrel_versions='%2'/>").arg(name, c.versions).toUtf8()}}),
                              name, false);
        // The assertion stops the test before first() could be called on an empty list.
        ASSERT_EQ(ui.errors.size(), c.boxes) << c.versions;
        if (c.boxes)
            EXPECT_TRUE(ui.errors.first().contains(QLatin1String(c.text))) << ui.errors.first().toStdString();
    }
}

TEST_F(PackageInstall, RemovalProgressAndSolutionLists)
{
    QSignalSpy progress(&system, &PackageSystem::progress);
    QSignalSpy removed(&system, &PackageSystem::packageRemoved);
    // Removing a package that is not there is a quiet no-op, with no removal signal.
    system.removePackage("nothing");
    EXPECT_EQ(removed.count(), 0);
    system.installPackage(makePackage("sol.wzr", {{"sol_package.xml", "<package name='sol' version='1'/>"}, {"s/samples.xml", "<examples/>"}}),
                          "sol", false);
    EXPECT_FALSE(QFileInfo::exists(pkgDir + "/samples/samples.xml")); // a solution registers no samples
    // The install sends progress too; clearing makes the count below that of the removal alone.
    progress.clear();
    system.removePackage("sol");
    ASSERT_EQ(progress.count(), 2);
    // The arguments are the total and the running count: two files, so (2, 1) and then (2, 2).
    EXPECT_EQ(progress.at(0), (QList<QVariant>{2, 1}));
    EXPECT_EQ(progress.at(1), (QList<QVariant>{2, 2}));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_FALSE(QFileInfo::exists(pkgDir + "/s"));
    // The entry itself stays in the list after removal; what it loses is its installed version.
    EXPECT_TRUE(system.packages.packageByName("sol")->installedVersion.isUndefined());
}

TEST_F(PackageInstall, ExpandedCopyIsAPrivateTemporaryRemovedAfterwards)
{
    const QString tmp = dir.path() + "/tmp";
    QDir().mkpath(tmp);
    const QByteArray saved = qgetenv("TMPDIR");
    // Points temporary files to a folder of the test's own, where whatever appears must come from
    // the install.
    qputenv("TMPDIR", tmp.toLocal8Bit());
    struct Watch : Recorder {
        QString tmp;
        QStringList seen;
        int overwrite(const QString &) override { return Yes; }
        // The note arrives while the install is still running, so this is the moment to look at
        // the temporary copy. The number appended is the group and other read bits, 0 if the owner
        // alone may read the file.
        void note(const QString &) override
        {
            for (const QFileInfo &f : QDir(tmp).entryInfoList(QDir::Files))
                seen.append(f.fileName() + " " + QString::number(int(f.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup))));
        }
    } watch;
    watch.tmp = tmp;
    system.setUserInterface(&watch);
    // The package has to be a compressed one, since that is what gets expanded into a temporary
    // file.
    system.installPackage(makePackage("t.wzq", {{"t_package.xml", "<package name='t'/>"}, {"t.txt", "x"}}), "t", true);
    qputenv("TMPDIR", saved);
    system.setUserInterface(&ui);
    // While the install ran the copy was there, readable by its owner alone; then it is gone.
    ASSERT_EQ(watch.seen.size(), 1);
    EXPECT_TRUE(watch.seen.first().startsWith("kem")) << watch.seen.first().toStdString();
    EXPECT_TRUE(watch.seen.first().endsWith(" 0"));
    EXPECT_TRUE(QDir(tmp).isEmpty());
}

TEST_F(PackageInstall, InstalledDescriptionKeepsNonLatin1Text)
{
    system.installPackage(makePackage("u.wzq", {{"u_package.xml", QString("<package name='u' title='Ω-Board 中文'/>").toUtf8()}}), "u", false);
    QFile f(pkgDir + "/packages/u_package.xml");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The title mixes Greek and Chinese characters, which Latin-1 cannot hold, so it comes back
    // whole only if the description was written as Unicode.
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(QString("Ω-Board 中文")));
}

// A description that cannot be written (its name taken by a folder here; a full disk in the
// writers' fault test) fails the installation with the file and the reason, and the package
// is not shown as installed.
TEST_F(PackageInstall, APackageWhoseDescriptionCannotBeWrittenIsNotShownInstalled)
{
    // A folder of that name blocks the write even for root, which a missing write permission would
    // not.
    ASSERT_TRUE(QDir().mkpath(pkgDir + "/packages/foo_package.xml"));
    QSignalSpy installed(&system, &PackageSystem::packageInstalled);
    EXPECT_FALSE(system.installPackage(makePackage("foo.wzq", {{"foo_package.xml", kDescription}}), "foo", true));
    EXPECT_EQ(ui.errors,
              QStringList{"Package installation problem: Cannot write '" + pkgDir
                          + "/packages/foo_package.xml': Is a directory.\n\nYour package has not been installed."});
    EXPECT_EQ(installed.count(), 0);
    const PackageSystemPackageInfo *p = system.packages.packageByName("foo");
    EXPECT_TRUE(!p || p->installedVersion.isUndefined());
    EXPECT_TRUE(ui.notes.isEmpty());
    // Nor does the list of installed packages name it, at the next start or for xmllint.
    int status = -1;
    // string() gives an empty text when no include exists, so an empty result means that no
    // package is listed.
    const QString included = run("xmllint", {"--xpath", "string(//include/@filename)", pkgDir + "/packages/installed_packages.xml"}, &status);
    EXPECT_EQ(included, QString()) << status;
    // A second system on the same directory plays the next program start: it knows what is on disk
    // and nothing from the failed attempt.
    PackageSystem again;
    again.setUserInterface(&ui);
    again.setPackageDirectory(pkgDir);
    const PackageSystemPackageInfo *later = again.packages.packageByName("foo");
    EXPECT_TRUE(!later || later->installedVersion.isUndefined());
}

TEST_F(PackageInstall, InstallCommandNamesMissingDependenciesOnce)
{
    // The boards depend on cpu1, which is offered here but not installed. Its title differs from
    // its name, so the warning shows which of the two is used.
    writeFile(pkgDir + "/packages/available_packages.xml",
              "<packages><package name='cpu1' title='CPU One' version='1'/>"
              "<package name='board1' version='1' dependencies='cpu1'/><package name='board2' version='1' dependencies='cpu1'/></packages>");
    ui.chosen = {makePackage("board1.wzq", {{"board1_package.xml", "<package name='board1' version='1' board_name='B1' dependencies='cpu1'/>"}}),
                 makePackage("board2.wzq", {{"board2_package.xml", "<package name='board2' version='1' board_name='B2' dependencies='cpu1'/>"}})};
    QSignalSpy changed(&system, &PackageSystem::packageListChanged);
    system.refreshPackageList();
    EXPECT_EQ(changed.count(), 1); // no installed list yet: the available list alone announces, at once
    system.installPackage();
    // The folder of the chosen files is remembered as the source directory.
    EXPECT_EQ(ui.source, dir.path());
    EXPECT_EQ(ui.notes, (QStringList{"Installed package 'board1'", "Installed package 'board2'", "Installed 2 packages"}));
    changed.clear();
    system.refreshPackageList();
    EXPECT_EQ(changed.count(), 2); // both lists read at once
    // The first command is done; what follows is counted for the second one alone.
    ui.warnings.clear();
    system.installPackageFiles(ui.chosen);
    // Both boards miss the same package, yet there is one warning, and it names the package once,
    // by its title.
    ASSERT_EQ(ui.warnings.size(), 1);
    EXPECT_EQ(ui.warnings.first(), "Package dependency warning: The packages you have just manually installed require the following additional\n"
                                   "packages to also be installed before they will function correctly:\n\n  \"CPU One\"\n\n");
    // The package page was shown once for each of the two install commands.
    EXPECT_EQ(ui.pagesShown, 2);
}

TEST_F(PackageInstall, PackageFileIsCheckedAgainstTheIndexDigest)
{
    const QString file = makePackage("v.wzq", {{"v_package.xml", "<package name='v'/>"}});
    QProcess sha;
    sha.start("sha256sum", {file});
    ASSERT_TRUE(sha.waitForFinished());
    PackageSystemPackageInfo info;
    // Without a digest in the index there is nothing to compare, which is reported as a state of
    // its own and not as a mismatch.
    EXPECT_EQ(PackageSystem::verifyPackageFile(file, info), PackageSystem::Verification::Unverified);
    // sha256sum prints 64 hex digits before the file name. Turning them to upper case shows that
    // letter case does not matter.
    info.sha256 = QString::fromLatin1(sha.readAllStandardOutput().left(64)).toUpper();
    EXPECT_EQ(PackageSystem::verifyPackageFile(file, info), PackageSystem::Verification::Verified);
    // Changes one digit to a value that is certain to differ, so a single wrong digit must be
    // noticed.
    info.sha256[0] = info.sha256[0] == '0' ? '1' : '0';
    EXPECT_EQ(PackageSystem::verifyPackageFile(file, info), PackageSystem::Verification::Mismatch);
}

TEST_F(PackageInstall, ReferencesToMissingInstallationFilesMoveToThePackageDirectory)
{
    const QString ombrel = dir.path() + "/ombrel";
    writeFile(ombrel + "/targets/exists.txt", "x");
    macros.setSystemMacro("OmbrelDir", ombrel, QString());
    // The first reference has no delimiter before it and is no candidate. The others follow a
    // quote, a semicolon or a blank, and the last one ends with a full stop that is not part of
    // the file name.
    const QByteArray page = "$(OmbrelDir)/start.htm <a href=\"$(OmbrelDir)/targets/exists.txt\">a</a>\n"
                            "<a href=\"$(OmbrelDir)/targets/missing.h\">b</a> ;$(OmbrelDir)/doc/gone.pdf;\n"
                            " $(OmbrelDir)/targets/exists.txt. end\n";
    const QString original = dir.path() + "/page.htm";
    writeFile(original, page);
    // The candidate references as grep finds them in the original text.
    QProcess grep;
    grep.start("grep", {"-oP", "[\\s\">;]\\$\\(OmbrelDir\\)/.*?[\\s\"<;]", original});
    ASSERT_TRUE(grep.waitForFinished());
    // Each match is printed on a line of its own, so the lines are the candidates: exists.txt
    // twice, missing.h and gone.pdf.
    const QStringList candidates = QString::fromLatin1(grep.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(candidates.size(), 4);
    int resolving = 0;
    for (const QString &c : candidates)
        resolving += c.contains("exists.txt");
    system.installPackage(makePackage("rw.wzq", {{"rw_package.xml", "<package name='rw'/>"}, {"doc/page.htm", page}, {"doc/page.html", page}}),
                          "rw", false);
    QProcess count;
    count.start("sh", {"-c", "grep -o -F '$(PackagesDir)' \"$1\" | wc -l", "sh", pkgDir + "/doc/page.htm"});
    ASSERT_TRUE(count.waitForFinished());
    // Two of the four candidates exist and stay as they are, so 4 - 2 = 2 references must now name
    // the package directory.
    EXPECT_EQ(QString::fromLatin1(count.readAllStandardOutput()).trimmed().toInt(), candidates.size() - resolving);
    EXPECT_EQ(QProcess::execute("cmp", {original, pkgDir + "/doc/page.html"}), 0); // ".html" is not rewritten
    // The record is the CRC of the bytes as written.
    PackageSystemPackageInfo *p = system.packages.packageByName("rw");
    ASSERT_NE(p, nullptr);
    // If the record held the CRC of the archived bytes, the rewritten page would look modified
    // right after the install.
    EXPECT_EQ(PackageFiles::fileCrc32(pkgDir + "/doc/page.htm"), p->installedFiles.value("doc/page.htm"));
}

} // namespace
