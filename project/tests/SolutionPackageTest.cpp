// Packaged solutions: unpacked with Python's zlib and the archive table, every member equals its
// source (cmp) under the name realpath gives it relative to the solution's directory.
#include "ProjectTreeSupport.h"

#include "foundation/Archive2.h"
#include "foundation/Compress.h"
#include "foundation/MacroSystem.h"
#include "foundation/Path.h"
#include "project/ProjectElement.h"
#include "tests/common/TestUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// The compressed file: 8 bytes of magic, the archive's length (32 bits, big-endian), then one
// zlib stream of the archive.
const char *const unpack =
    "import sys, zlib, struct, os\n"
    "data = open(sys.argv[1], 'rb').read()\n"
    "assert data[:8] == bytes([0x7A, 0xF4, 0x31, 0xB2, 1, 0, 0, 0]), data[:8]\n"
    "raw = zlib.decompress(data[12:])\n"
    "assert len(raw) == struct.unpack_from('>I', data, 8)[0]\n"
    "magic, count = struct.unpack_from('<Ii', raw, 0)\n"
    "assert magic == 0x4152C3C8, hex(magic)\n"
    "for i in range(count):\n"
    "    record = raw[8 + 1040 * i: 8 + 1040 * (i + 1)]\n"
    "    name = record[:1024].split(b'\\0')[0].decode()\n"
    "    offset, size, readonly, mtime = struct.unpack_from('<iiii', record, 1024)\n"
    "    open(os.path.join(sys.argv[2], str(i)), 'wb').write(raw[offset:offset + size])\n"
    "    print(i, name)\n";

// Puts a macro system of its own in the global pointer for the length of a test, so that $(SolDir)
// in a solution leads into the temporary directory.
class SolutionPackage : public dravo::test::ProjectFixture
{
protected:
    SolutionPackage()
    {
        macros.setGlobalMacro(QStringLiteral("SolDir"), path("sol"));
        savedMacros = macroSystem;
        macroSystem = &macros;
    }
    // Runs before the members are destroyed, so the global pointer never refers to a macro system
    // that is gone.
    ~SolutionPackage() override { macroSystem = savedMacros; }

    QString path(const QString &relative) const { return dir.filePath(relative); }
    void write(const QString &relative, const QByteArray &bytes) { dravo::test::writeFile(path(relative), bytes); }

    QTemporaryDir dir;
    MacroSystem macros;
    MacroSystem *savedMacros = nullptr;
};

const QByteArray header = "<!DOCTYPE DravoOmbrel_Project_File>\n";

// A solution whose files lie above its directory ("../up/up.c", as packaging names them)
// unpacks with every member inside the chosen directory and beside the solution as before:
// the unpacked solution loads and names the same bytes.
TEST_F(SolutionPackage, UnpackingKeepsFilesAboveTheSolutionInsideTheDestination)
{
    DRAVO_REQUIRE_TOOL("cmp");
    write("up/up.c", "int up;\n");
    write("top.c", "int top;\n");
    write("sol/app/main.c", "int main;\n");
    // The solution lies two levels down, in sol/app, so "../../up/up.c" means up/up.c directly
    // under the temporary directory.
    write("sol/app/app.wzp", header +
          "<solution Name=\"App\" version=\"2\"><project Name=\"P\"><file file_name=\"../../up/up.c\"/>"
          "<file file_name=\"../../top.c\"/><file file_name=\"main.c\"/></project></solution>\n");
    system->loadSolution(path("sol/app/app.wzp"));
    ASSERT_TRUE(system->packageSolution(root(), path("app.wzr")).ok);

    QDir().mkpath(path("dest"));
    const auto unpacked = system->unpackSolution(path("app.wzr"), path("dest"));
    ASSERT_TRUE(unpacked.ok) << qPrintable(unpacked.error);
    // The three source files and the solution itself.
    EXPECT_EQ(unpacked.written.size(), 4);
    for (const QString &file : unpacked.written)
        EXPECT_TRUE(file.startsWith(path("dest") + "/")) << qPrintable(file);
    // Two levels below the destination, as many as the names climb: from dest/app/app,
    // "../../up/up.c" leads to dest/up/up.c, which is still inside dest.
    EXPECT_EQ(unpacked.solutionFile, path("dest/app/app/app.wzp"));
    system->loadSolution(unpacked.solutionFile);
    // In the order of the file elements in the solution, because the loop below pairs them by
    // position.
    const QStringList sources = {path("up/up.c"), path("top.c"), path("sol/app/main.c")};
    qsizetype i = 0;
    for (ProjectElement *file = root()->firstChild()->firstChild(); file; file = file->nextSibling(), ++i) {
        // Stops before the list is read past its end, should the loaded project have more files
        // than expected.
        ASSERT_LT(i, sources.size());
        file->checkDoFileStuff();
        const QString unpackedFile = file->path().osPathQString();
        SCOPED_TRACE(qPrintable(unpackedFile));
        EXPECT_TRUE(unpackedFile.startsWith(path("dest") + "/"));
        EXPECT_EQ(dravo::test::runTool(QStringLiteral("cmp"), {unpackedFile, sources[i]}).exitCode, 0);
        // Compared in whole seconds, so a fraction that the file system keeps for the source does
        // not matter.
        EXPECT_EQ(QFileInfo(unpackedFile).lastModified().toSecsSinceEpoch(),
                  QFileInfo(sources[i]).lastModified().toSecsSinceEpoch());
    }
    // The loop alone would also pass with too few files, or with none.
    EXPECT_EQ(i, sources.size());
    // Again: every file already has its member's time and stays as it is.
    EXPECT_TRUE(system->unpackSolution(path("app.wzr"), path("dest")).written.isEmpty());

    // Members that climb other than at the start of their names, or past the depth the
    // solution is placed at, are refused.
    struct Case {
        const char *name;
        const char *member;
    };
    // From dest2 the first name resolves to x.c beside that directory, which is the path checked
    // at the end of the loop.
    const Case unsafe[] = {
        {"a parent inside the name", "a/../../x.c"},
        {"an absolute name", "/tmp/x.c"},
    };
    for (const Case &c : unsafe) {
        SCOPED_TRACE(c.name);
        Archive2 archive;
        ASSERT_TRUE(archive.addMember(path("top.c"), QStringLiteral("bad.wzp"), 0, 9, false, 0));
        ASSERT_TRUE(archive.addMember(path("top.c"), QString::fromLatin1(c.member), 0, 9, false, 0));
        ASSERT_EQ(archive.write(path("bad.arc")), 0);
        // The archive is finished and closed before it is read again for compressing. The package
        // is built by hand here because packageSolution makes its own member names.
        archive.close();
        ASSERT_TRUE(QTx::compressFile(Path(path("bad.arc")), Path(path("bad.wzr"))));
        const auto refused = system->unpackSolution(path("bad.wzr"), path("dest2"));
        EXPECT_FALSE(refused.ok);
        EXPECT_FALSE(refused.error.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(path("x.c")));
    }
}

TEST_F(SolutionPackage, MembersAreTheFilesUnderTheirPathsFromTheSolution)
{
    DRAVO_REQUIRE_TOOL("python3");
    DRAVO_REQUIRE_TOOL("cmp");
    DRAVO_REQUIRE_TOOL("realpath");
    write("outside.c", "int outside;\n");
    write("sol/src/a.c", "int a;\n");
    write("sol/b.c", "int b;\n");
    write("sol/sub/lib.c", "int lib;\n");
    write("sol/main_package.xml", "<package/>\n");
    QDir().mkpath(path("sol/adir"));
    write("sol/sub/lib.wzp", header + "<solution Name=\"Lib\" version=\"2\"><project Name=\"L\"><file file_name=\"lib.c\"/>"
                                      "</project></solution>\n");
    // Several entries name the same file: src/a.c appears again in a folder, and b.c again through
    // the macro. Each is expected once in the package. The entry "adir" is a directory, and the
    // import brings in a second solution with a file of its own.
    write("sol/main.wzp", header +
          "<solution Name=\"Main\" version=\"2\"><project Name=\"P\">"
          "<file file_name=\"src/a.c\"/><file file_name=\"b.c\"/><folder Name=\"F\"><file file_name=\"src/a.c\"/></folder>"
          "<file file_name=\"../outside.c\"/><file file_name=\"$(SolDir)/b.c\"/><file file_name=\"adir\"/>"
          "</project><import file_name=\"sub/lib.wzp\"/></solution>\n");
    system->loadSolution(path("sol/main.wzp"));

    const auto result = system->packageSolution(root(), path("main.wzr"), path("sol/main_package.xml"));
    ASSERT_TRUE(result.ok) << qPrintable(result.error);
    // A directory cannot be a member; it is reported here while the packaging as a whole still
    // succeeds.
    EXPECT_EQ(result.skipped, QStringList({path("sol/adir")}));
    // Packaging only reads the solution and must not leave it waiting to be saved.
    EXPECT_FALSE(system->modified());

    QDir().mkpath(path("out"));
    // The script writes member number i to out/i and prints a line with i and the name, which ties
    // the contents to the names below.
    const auto r = dravo::test::runTool(QStringLiteral("python3"),
                                        {QStringLiteral("-c"), QString::fromLatin1(unpack), path("main.wzr"), path("out")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    // The order counts: the solution, its files as first met, the imported solution followed by
    // its file, and the package description last.
    const QStringList sources = {"sol/main.wzp", "sol/src/a.c", "sol/b.c", "outside.c",
                                 "sol/sub/lib.wzp", "sol/sub/lib.c", "sol/main_package.xml"};
    const QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Has to hold before the loop, which uses one index for both lists.
    ASSERT_EQ(lines.size(), sources.size()) << r.out.constData();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString source = path(sources[i]);
        // Everything after the first space, so a name that contains spaces would stay whole.
        const QString name = lines[i].section(QLatin1Char(' '), 1);
        SCOPED_TRACE(qPrintable(name));
        const auto same = dravo::test::runTool(QStringLiteral("cmp"), {path(QStringLiteral("out/%1").arg(i)), source});
        EXPECT_EQ(same.exitCode, 0) << same.out.constData();
        if (i == 0) {
            EXPECT_EQ(name, QStringLiteral("main.wzp")); // the solution's own file by its bare name
            continue;
        }
        // For outside.c this gives "../outside.c", and for the imported solution's file
        // "sub/lib.c": names are relative to the main solution, not to the one that lists the
        // file.
        const auto relative = dravo::test::runTool(QStringLiteral("realpath"),
                                                   {QStringLiteral("--relative-to=") + path("sol"), source});
        // realpath ends its output with a newline, which is not part of the name.
        EXPECT_EQ(name, QString::fromUtf8(relative.out).trimmed());
    }
}

TEST_F(SolutionPackage, AFailedWriteIsReportedAndLeavesNoTemporaryFile)
{
    dravo::test::EnvironmentGuard env;
    QDir().mkpath(path("tmp"));
    // Set before packaging starts, so that temporary files go to a directory that holds nothing
    // else and can be checked for leftovers.
    env.set("TMPDIR", path("tmp").toLocal8Bit().constData());
    write("sol/main.wzp", header + "<solution Name=\"Main\" version=\"2\"/>\n");
    system->loadSolution(path("sol/main.wzp"));
    // The target's directory does not exist, so creating the package fails although the solution
    // itself is in order.
    const auto result = system->packageSolution(root(), path("no/such/dir/main.wzr"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "Could not save \"" + path("no/such/dir/main.wzr") + "\": No such file or directory");
    // Hidden files are counted too, since a temporary file may have a name with a leading dot. The
    // entries "." and ".." are left out, or no directory would be empty.
    EXPECT_TRUE(QDir(path("tmp")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    // The same solution can be packaged right after the failure, and success has to clean up as
    // well. A solution without projects is enough for this.
    const auto written = system->packageSolution(root(), path("main.wzr"));
    EXPECT_TRUE(written.ok) << qPrintable(written.error);
    EXPECT_TRUE(written.skipped.isEmpty());
    EXPECT_TRUE(QDir(path("tmp")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

} // namespace
