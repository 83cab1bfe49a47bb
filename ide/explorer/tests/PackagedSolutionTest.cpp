// Opening packaged solutions: a package that dravopack writes unpacks to the same bytes, times
// and read-only bits (cmp and stat are the judges); hostile member names never leave the chosen
// directory; and files already there are kept, asked about or replaced by their dates.
#include "ide/explorer/PackagedSolution.h"

#include "foundation/Archive2.h"
#include "foundation/Compress.h"
#include "foundation/Path.h"
#include "foundation/QTxFiles.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using dravo::test::runTool;
using dravo::test::writeFile;

namespace {

// Packages come from the dravopack program or from makePackage, which writes an Archive2 table and
// compresses it; PackagedSolution::unpack then opens them, and its written, kept and refused lists
// are checked against what is on disk. makePackage takes member names as plain bytes, so a test
// can use names that no source tree would yield. touch, cmp and stat run as separate programs to
// set times and to compare the outcome. Each test, and each row of the date table, works in its
// own QTemporaryDir, so no state passes between them.
QString dravopack()
{
    return QStringLiteral(DRAVO_BINARY_DIR "/programs/dravopack/dravopack");
}

// "@1500003600" is how touch -d takes seconds since the epoch. The helper returns void because
// ASSERT_EQ needs that; a failure leaves this helper and marks the test failed, but the caller
// carries on.
void setTime(const QString &path, qint64 secs)
{
    const auto r = runTool(QStringLiteral("touch"), {QStringLiteral("-d"), QStringLiteral("@%1").arg(secs), path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
}

// "%Y %A" as stat prints it, with only the owner's write bit kept of the mode: the unpacked
// files carry the member's read-only flag, not the source's other permission bits.
QString timeAndWriteBit(const QString &path)
{
    const auto r = runTool(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%Y %A"), path});
    EXPECT_EQ(r.exitCode, 0) << "stat is needed as the oracle: " << r.err.toStdString();
    const QStringList parts = QString::fromUtf8(r.out).trimmed().split(QLatin1Char(' '));
    // A failed stat prints nothing and gives one empty part. Two such results would compare equal,
    // so it is the EXPECT above that reports the failure.
    if (parts.size() != 2)
        return QString();
    // Character 0 of %A is the file type, 1 the owner's read bit and 2 the owner's write bit:
    // "-rw-r--r--" gives "w" and "-r--r--r--" gives "-", so a result reads "1500003600 w".
    return parts.at(0) + QLatin1Char(' ') + parts.at(1).mid(2, 1);
}

// A package of the given members (name, bytes), written as dravopack writes them.
QString makePackage(const QTemporaryDir &dir, const QList<QPair<QByteArray, QByteArray>> &members, qint32 mtime)
{
    Archive2 archive;
    int i = 0;
    for (const auto &m : members) {
        // The source is named by number, not by the member: "../../.bashrc" exists only as a name
        // inside the archive and is never used as a path here.
        const QString source = dir.filePath(QStringLiteral("member%1").arg(i++));
        writeFile(source, m.second);
        EXPECT_TRUE(archive.addMember(source, m.first, 0, int32_t(m.second.size()), false, mtime));
    }
    const QString table = dir.filePath(QStringLiteral("table"));
    EXPECT_EQ(archive.write(table), 0);
    // The archive is closed before compressFile opens the table by its path, so the package is
    // made from a finished file.
    archive.close();
    const QString package = dir.filePath(QStringLiteral("hostile.wzr"));
    EXPECT_TRUE(QTx::compressFile(Path(table), Path(package)));
    return package;
}

TEST(PackagedSolution, DravopackPackageUnpacksToTheSameFilesTimesAndReadOnlyBits)
{
    ASSERT_TRUE(QFileInfo(dravopack()).isExecutable()) << "dravopack is needed to make the package";
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    writeFile(src + QStringLiteral("/Demo.wzp"),
              "<!DOCTYPE DravoOmbrel_Project_File>\n<solution Name=\"Demo\" version=\"2\">\n"
              "  <project Name=\"App\">\n    <folder Name=\"Source Files\">\n"
              "      <file file_name=\"main.c\"/>\n      <file file_name=\"lib/util.c\"/>\n"
              "      <file file_name=\"readme.txt\"/>\n    </folder>\n  </project>\n</solution>\n");
    writeFile(src + QStringLiteral("/main.c"), "int main(void) { return 0; }\n");
    // Ten bytes repeated 500 times make 5000 bytes of very regular text, a member that really
    // shrinks when compressed.
    writeFile(src + QStringLiteral("/lib/util.c"), QByteArray("int util;\n").repeated(500));
    // The length is given because the first byte is a NUL, at which a plain C string would end and
    // leave the file empty. 3 bytes and the 8 of " binary\n" make 11. The space also ends the \xff
    // escape, since "b" is itself a hex digit.
    writeFile(src + QStringLiteral("/readme.txt"), QByteArray("\x00\x01\xff binary\n", 11));
    const QStringList files = {QStringLiteral("Demo.wzp"), QStringLiteral("main.c"), QStringLiteral("lib/util.c"),
                               QStringLiteral("readme.txt")};
    qint64 t = 1500000000;
    for (const QString &f : files)
        setTime(src + QLatin1Char('/') + f, t += 3600);
    // The write bit goes last, after the bytes and the time are in place; changing permissions
    // leaves the modification time alone.
    ASSERT_TRUE(QTx::setWriteable(src + QStringLiteral("/readme.txt"), false));

    const QString package = dir.filePath(QStringLiteral("Demo.wzr"));
    const auto made = runTool(dravopack(), {QStringLiteral("-wzr"), src + QStringLiteral("/Demo.wzp"), package});
    ASSERT_EQ(made.exitCode, 0) << made.out.toStdString() << made.err.toStdString();

    const QString out = dir.filePath(QStringLiteral("out"));
    const PackagedSolution::Result r = PackagedSolution::unpack(package, out);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.refused.isEmpty()) << r.refused.join(QLatin1Char('\n')).toStdString();
    // The solution file counts as a member too, so four files are expected, not just the three it
    // lists.
    EXPECT_EQ(r.written.size(), files.size());
    for (const QString &f : files) {
        const QString a = src + QLatin1Char('/') + f;
        const QString b = out + QLatin1Char('/') + f;
        const auto cmp = runTool(QStringLiteral("cmp"), {a, b});
        EXPECT_EQ(cmp.exitCode, 0) << f.toStdString() << ": " << cmp.out.toStdString() << cmp.err.toStdString();
        EXPECT_EQ(timeAndWriteBit(b), timeAndWriteBit(a)) << f.toStdString();
    }
    EXPECT_EQ(PackagedSolution::solutionFilesIn(out), QStringList{QStringLiteral("Demo.wzp")});

    // Unpacking again finds every file with its member's time and writes nothing.
    const PackagedSolution::Result again = PackagedSolution::unpack(package, out, [](const QString &) {
        ADD_FAILURE() << "a file with the member's own time was asked about";
        return PackagedSolution::Answer::Yes;
    });
    ASSERT_TRUE(again.ok);
    EXPECT_TRUE(again.written.isEmpty());
    EXPECT_EQ(again.kept.size(), files.size());
    // The write bits go back on before QTemporaryDir removes the tree.
    QTx::setWriteable(src + QStringLiteral("/readme.txt"), true);
    QTx::setWriteable(out + QStringLiteral("/readme.txt"), true);
}

TEST(PackagedSolution, MembersNamedOutsideTheDirectoryAreRefusedAndReported)
{
    QTemporaryDir dir;
    const QString outside = dir.filePath(QStringLiteral("home"));
    // The chosen directory lies two levels below "home", so escapes stay inside the temporary
    // directory and can be looked for: "../../.bashrc" leads to home/.bashrc and "a/../../b" to
    // home/work/b.
    const QString chosen = outside + QStringLiteral("/work/chosen");
    QDir().mkpath(chosen);
    // A link inside the chosen directory that points out of it.
    QDir().mkpath(dir.filePath(QStringLiteral("elsewhere")));
    // "link/planted" has no ".." in it, so the text of the name looks harmless; it has to be
    // refused because the link leads to "elsewhere".
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere")), chosen + QStringLiteral("/link")));
    const QString package = makePackage(dir,
                                        {{"ok.wzp", "<solution/>"},
                                         {"../../.bashrc", "evil"},
                                         {"/etc/x", "evil"},
                                         {"a/../../b", "evil"},
                                         {"link/planted", "evil"},
                                         {"sub/./deep/ok.c", "fine"}},
                                        1600000000);
    const PackagedSolution::Result r = PackagedSolution::unpack(package, chosen);
    // Refused members do not make the whole unpacking fail: ok stays true, and the good members
    // before and after them are still written.
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Written paths are absolute, in package order and without the "." part: "sub/./deep/ok.c"
    // becomes sub/deep/ok.c. The extra parentheses keep the commas inside the braces from
    // splitting the macro's arguments.
    EXPECT_EQ(r.written, (QStringList{chosen + QStringLiteral("/ok.wzp"), chosen + QStringLiteral("/sub/deep/ok.c")}));
    // A fatal check, because at(0) to at(3) below need four entries.
    ASSERT_EQ(r.refused.size(), 4) << r.refused.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(r.refused.at(0).startsWith(QStringLiteral("'../../.bashrc': would be written outside ")));
    EXPECT_EQ(r.refused.at(1), QStringLiteral("'/etc/x': an absolute name, not unpacked"));
    EXPECT_TRUE(r.refused.at(2).startsWith(QStringLiteral("'a/../../b': would be written outside ")));
    EXPECT_TRUE(r.refused.at(3).startsWith(QStringLiteral("'link/planted': would be written outside ")));
    EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("/.bashrc")));
    EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("/work/b")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("elsewhere/planted"))));
    EXPECT_EQ(dravo::test::readFile(chosen + QStringLiteral("/sub/deep/ok.c")), QByteArray("fine"));
}

TEST(PackagedSolution, ExistingFilesByDate)
{
    const qint32 member = 1600000000;
    struct Case {
        const char *name;
        qint64 existing;           // 0: no file there
        // In the rows where nobody should be asked, the answer is the opposite of the expected
        // outcome: "older" says No yet is written, "same time" says Yes yet is kept. Acting on the
        // answer there would fail the row.
        PackagedSolution::Answer answer;
        bool asked;
        bool written;
        bool cancelled;
    } cases[] = {
        {"missing", 0, PackagedSolution::Answer::No, false, true, false},
        {"older", member - 100, PackagedSolution::Answer::No, false, true, false},
        {"same time", member, PackagedSolution::Answer::Yes, false, false, false},
        {"newer, no", member + 100, PackagedSolution::Answer::No, true, false, false},
        {"newer, yes", member + 100, PackagedSolution::Answer::Yes, true, true, false},
        {"newer, cancel", member + 100, PackagedSolution::Answer::Cancel, true, false, true},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString package = makePackage(dir, {{"a.c", "packaged"}}, member);
        const QString out = dir.filePath(QStringLiteral("out"));
        const QString target = out + QStringLiteral("/a.c");
        // With 0 neither the file nor the "out" directory exists before unpacking.
        if (c.existing) {
            writeFile(target, "local");
            setTime(target, c.existing);
        }
        bool asked = false;
        const PackagedSolution::Result r = PackagedSolution::unpack(package, out, [&](const QString &destination) {
            asked = true;
            EXPECT_EQ(destination, target);
            return c.answer;
        });
        EXPECT_EQ(asked, c.asked) << c.name;
        EXPECT_EQ(r.cancelled, c.cancelled) << c.name;
        EXPECT_EQ(r.written.contains(target), c.written) << c.name;
        if (c.written) {
            EXPECT_EQ(dravo::test::readFile(target), QByteArray("packaged")) << c.name;
            // A written file carries the member's time, not the time of unpacking; that is what
            // lets a second unpacking find it unchanged.
            EXPECT_EQ(QFileInfo(target).lastModified().toSecsSinceEpoch(), member) << c.name;
        } else if (c.existing) {
            // Reached for the same time, No and Cancel rows: the local bytes must be untouched.
            EXPECT_EQ(dravo::test::readFile(target), QByteArray("local")) << c.name;
        }
    }
}

TEST(PackagedSolution, UnreadablePackagesNameTheFile)
{
    QTemporaryDir dir;
    const QString notPackage = dir.filePath(QStringLiteral("plain.wzr"));
    writeFile(notPackage, "not compressed");
    const PackagedSolution::Result r = PackagedSolution::unpack(notPackage, dir.filePath(QStringLiteral("out")));
    EXPECT_FALSE(r.ok);
    // The message quotes the path just as it was passed to unpack.
    EXPECT_EQ(r.error, QLatin1Char('\'') + notPackage + QStringLiteral("': not a packaged solution"));
}

} // namespace
