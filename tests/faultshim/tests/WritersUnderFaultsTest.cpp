// Every writer of the system, in the process or as its program, with the file system failing at
// each step of the save in turn: opening the file (or its temporary), each write, the sync, the
// close and the rename, with a full disk, a used-up quota, an I/O error and a read-only file
// system. After each failure the folder is byte for byte as it was (the old file kept, no
// temporary left), the writer says so (false, an exception or a status other than 0) and its
// message names the file and the reason. The faults come from the preloaded shim
// (tests/faultshim), so no special file system is needed.
#include "buildsystem/CommandLog.h"
#include "expr/loadfile/CodeBuffer.h"
#include "foundation/Archive2.h"
#include "foundation/Compress.h"
#include "foundation/MacroSystem.h"
#include "foundation/FileCopier.h"
#include "foundation/HException.h"
#include "foundation/Path.h"
#include "foundation/QTxFiles.h"
#include "foundation/Settings.h"
#include "foundation/XMLDocument.h"
#include "foundation/uptodate/UpToDateStamp.h"
#include "ide/editor/core/CodeEditFile.h"
#include "ide/explorer/CopyIntoProject.h"
#include "ide/explorer/PackagedSolution.h"
#include "ide/packages/DownloadEntry.h"
#include "ide/toolwindows/core/FileBinaryEdit.h"
#include "ide/packages/PackageSystem.h"
#include "plugins/scc/SafeWrite.h"
#include "plugins/scc/cvs/CvsPassFile.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "project/SessionManager.h"
#include "setup/core/InstallConfigurationItem.h"
#include "target/TargetDefinitions.h"

#include "tests/faultshim/tests/FaultHarness.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Input of two cases, dravommu and dravohdr, each of which writes it to map.xml in its own folder.
// A change made for one of the programs therefore changes what the other reads. The register's
// start (+0x0) is written relative to its group, the segments' and the group's starts are
// absolute.
const char *kMemoryMap = "<!DOCTYPE Board_Memory_Definition_File>\n<Root name=\"Board\">\n"
                         "  <MemorySegment name=\"FLASH\" start=\"0x00000000\" size=\"0x40000\" />\n"
                         "  <MemorySegment name=\"SRAM\" start=\"0x20000000\" size=\"0x10000\">\n"
                         "    <RegisterGroup name=\"GPIO\" start=\"0x20000000\">\n"
                         "      <Register name=\"DATA\" start=\"+0x0\" size=\"4\" />\n"
                         "    </RegisterGroup>\n  </MemorySegment>\n</Root>\n";

// Builds a small ELF file in the case's folder with the cross compiler. The callers do not check
// for the compiler: both tests over the table look for "dravodump" in the case's name and require
// the tool then, so a new case that calls this needs that word in its name. When the compiler
// fails, the expectations below record it and the path is returned all the same.
QString armElf(const QString &dir)
{
    const QString source = in(dir, "prog.c");
    writeFile(source, "int counter;\nint main(void) { return counter + 1; }\n");
    const QString elf = in(dir, "prog.elf");
    QProcess gcc;
    // With -nostdlib there is no start-up code and so no _start symbol; main is named as the entry
    // point instead, and the one source file links by itself.
    gcc.start(QStringLiteral("arm-none-eabi-gcc"),
              {QStringLiteral("-mcpu=cortex-m3"), QStringLiteral("-mthumb"), QStringLiteral("-nostdlib"),
               QStringLiteral("-Wl,-e,main"), QStringLiteral("-o"), elf, source});
    EXPECT_TRUE(gcc.waitForFinished(60000));
    EXPECT_EQ(gcc.exitCode(), 0) << gcc.readAllStandardError().toStdString();
    // The source is taken away again, so the folder compared before and after the save holds the
    // ELF file but no prog.c.
    QFile::remove(source);
    return elf;
}

// Builds the table of cases; no file is touched until a case's setUp is called. The harness calls
// setUp once per run with an empty folder, takes its snapshot, sets the fault and only then calls
// the returned save. Whatever setUp writes is thus written without a fault and counts as the old
// state. The values after setUp are given by position: program, syncs, says, renames. A case's
// place in the table is part of its test's name, so one inserted in the middle renumbers those
// after it.
std::vector<Writer> writers()
{
    std::vector<Writer> list;
    list.push_back({"source file (editor save)", "main.c", [](const QString &dir) {
                        writeFile(in(dir, "main.c"), "int main(void)\n{\n    return 0;\n}\n");
                        return std::function<Outcome()>([dir] {
                            Outcome o;
                            // The new text differs from the old in one character (0 became 1) and
                            // has the same length. A save that went wrong halfway would not show
                            // in the harness's list of names and sizes, only in its comparison of
                            // the bytes.
                            o.ok = CodeEditFile::writeFile(in(dir, "main.c"), "int main(void)\n{\n    return 1;\n}\n",
                                                           &o.message);
                            return o;
                        });
                    }});
    list.push_back({"source file with a second link", "linked.c", [](const QString &dir) {
                        // Both names keep seeing one file: the new bytes are copied into it once
                        // complete, and the old ones put back when that fails.
                        writeFile(in(dir, "linked.c"), "int linked = 1;\n");
                        // A hard link: two directory entries for one inode. A save by rename would
                        // give linked.c a new inode and leave alias.c with the old text, which is
                        // why this case has renames set to false and the harness does not insist
                        // on that step.
                        EXPECT_EQ(::link(QFile::encodeName(in(dir, "linked.c")).constData(),
                                         QFile::encodeName(in(dir, "alias.c")).constData()),
                                  0);
                        return std::function<Outcome()>([dir] {
                            Outcome o;
                            // The new text is one byte longer than the old (17 against 16 bytes),
                            // so putting the old bytes back after a failure must also cut the file
                            // to its former length.
                            o.ok = CodeEditFile::writeFile(in(dir, "linked.c"), "int linked = 22;\n", &o.message);
                            // Checked after a failed save as well as after a good one: in both,
                            // the two names must show the same bytes, whether the new or the old
                            // ones.
                            EXPECT_EQ(readFile(in(dir, "alias.c")), readFile(in(dir, "linked.c")));
                            return o;
                        });
                    }, false, true, true, false});
    // dravobuild's answer to a no-op start: not synced (one cut short fails its own hash), and
    // the result alone tells (the run then removes the stamp: the next start runs the build).
    list.push_back({"up-to-date stamp", "0123456789abcdef", [](const QString &dir) {
                        writeFile(in(dir, "0123456789abcdef"), "dravo-uptodate 1\nthe old stamp\n");
                        return std::function<Outcome()>([dir] {
                            // The content is built in memory before the file is written, so each
                            // fault falls on the one call that writes the stamp. That call gives
                            // only a bool, and the message stays empty, as says = false tells the
                            // harness.
                            UpToDateBuffer content;
                            content.append("dravo-uptodate 1\n");
                            // 19 is the length of the path literal without its terminating zero; a
                            // changed literal needs a changed number. The 200 fields make the
                            // stamp far longer than its first line.
                            for (int i = 0; i < 200; ++i)
                                content.appendField("/a/consulted/path.h", 19);
                            const QByteArray path = QFile::encodeName(in(dir, "0123456789abcdef"));
                            return Outcome{upToDateWriteStamp(path.constData(), content), QString()};
                        });
                    }, false, false, false, true});
    list.push_back({"solution file", "S.wzp", [](const QString &dir) {
                        auto system = std::make_shared<ProjectSystem>();
                        // The global must point at a live ProjectSystem while the solution is made
                        // and saved. The pointer owns nothing: the shared pointer captured by the
                        // returned save keeps the object alive after setUp has ended, until the
                        // save function itself is destroyed.
                        projectSystem = system.get();
                        ProjectElement *solution = system->createSolution(QStringLiteral("S"), dir);
                        system->createProject(solution, QStringLiteral("P"), dir, QString());
                        system->loadedSolution();
                        // The first save happens with no fault set and makes the old S.wzp that a
                        // failing save has to leave untouched.
                        EXPECT_TRUE(system->saveProjectFile(solution));
                        EXPECT_TRUE(QFileInfo::exists(in(dir, "S.wzp")));
                        // A second project is added after that save, so the solution in memory
                        // differs from the file. If the failing save wrote anything through to
                        // S.wzp, the bytes would change and the comparison would find it.
                        system->createProject(solution, QStringLiteral("Q"), dir, QString());
                        return std::function<Outcome()>([system, solution] {
                            Outcome o;
                            o.ok = system->saveProjectFile(solution);
                            // The error is read before the solution is closed and belongs to the
                            // save just made.
                            o.message = system->saveError();
                            // Closing the solution makes this save usable once only. That is
                            // enough, since the harness calls setUp again for each run.
                            system->closeSolution();
                            // Cleared because the object goes away with the captured shared
                            // pointer soon after; left set, the global would dangle into the next
                            // case.
                            projectSystem = nullptr;
                            return o;
                        });
                    }});
    list.push_back({"packaged solution (Package Solution)", "S.wzr", [](const QString &dir) {
                        auto system = std::make_shared<ProjectSystem>();
                        projectSystem = system.get();
                        ProjectElement *solution = system->createSolution(QStringLiteral("S"), dir);
                        system->createProject(solution, QStringLiteral("P"), dir, QString());
                        system->loadedSolution();
                        // The solution is on disk before it is packaged, so S.wzp is part of the
                        // folder's old state and must survive a failed packaging like S.wzr does.
                        // The fault itself is aimed at the name S.wzr.
                        EXPECT_TRUE(system->saveProjectFile(solution));
                        writeFile(in(dir, "S.wzr"), "old packaged solution");
                        return std::function<Outcome()>([system, solution, dir] {
                            // The result carries both the verdict and the error text, so the
                            // solution can be closed and the global cleared before they are handed
                            // on.
                            const ProjectSystem::PackageResult r = system->packageSolution(solution, in(dir, "S.wzr"));
                            system->closeSolution();
                            projectSystem = nullptr;
                            return Outcome{r.ok, r.error};
                        });
                    }});
    list.push_back({"session file (with the bookmarks)", "S.wzs", [](const QString &dir) {
                        writeFile(in(dir, "S.wzs"), "<?xml version=\"1.0\"?>\n<session><Files/></session>\n");
                        return std::function<Outcome()>([dir] {
                            // A fresh manager with nothing opened in it: the save writes an empty
                            // session over the old one, which is enough to go through each step of
                            // the writing.
                            SessionManager sessions;
                            Outcome o;
                            o.ok = sessions.save(in(dir, "S.wzs"));
                            o.message = sessions.errorString();
                            return o;
                        });
                    }});
    list.push_back({"settings", "settings.xml", [](const QString &dir) {
                        SettingsMap old;
                        old.insert(QStringLiteral("a"), Setting(QStringLiteral("1")));
                        writeFile(in(dir, "settings.xml"), Settings::format(old));
                        // A backup already exists, so a failed save must keep two files: the
                        // settings and the older backup. As the shim finds its match within a
                        // longer name too, "settings.xml" also covers settings.xml.bak, and the
                        // counted steps can fall on either file.
                        writeFile(in(dir, "settings.xml.bak"), "older backup");
                        return std::function<Outcome()>([dir] {
                            SettingsMap map;
                            map.insert(QStringLiteral("a"), Setting(QStringLiteral("2")));
                            Outcome o;
                            o.ok = Settings::save(Path(in(dir, "settings.xml")), map, &o.message);
                            return o;
                        });
                    }});
    list.push_back({"copy into project", "copied.c", [](const QString &dir) {
                        // (A file already in the project directory is a question to the user: the
                        // copy makes a new one, and a failed copy leaves none.)
                        writeFile(in(dir, "source.c"), "int copied = 2;\n");
                        // Here the target does not exist when the save starts. The harness's
                        // comparison then asks for something else than in most cases: after a
                        // failure copied.c must be absent, with source.c unchanged.
                        return std::function<Outcome()>([dir] {
                            const CopyIntoProject::Result r =
                                CopyIntoProject::copy(in(dir, "source.c"), in(dir, "copied.c"), [] { return false; });
                            // Only the outcome Copied counts as success; any other is a failure
                            // for the harness, with whatever message came along.
                            return Outcome{r.outcome == CopyIntoProject::Outcome::Copied, r.message};
                        });
                    }});
    list.push_back({"target list", "targets.xml", [](const QString &dir) {
                        writeFile(in(dir, "targets.xml"), "<!DOCTYPE DravoOmbrel_Target_Definition_File>\n<objects>"
                                                          "<Simulator name=\"old\"/></objects>\n");
                        return std::function<Outcome()>([dir] {
                            TargetDefinitions definitions;
                            // saveToFile reports by throwing. fromException turns an HException
                            // into a failed outcome with its text; an exception of another type is
                            // not caught there and fails the test. The definitions are empty, so a
                            // completed save no longer has the old simulator in it.
                            return fromException([&] { definitions.saveToFile(in(dir, "targets.xml")); });
                        });
                    }});
    list.push_back({"command log", ".dravo_commands", [](const QString &dir) {
                        // Many more lines than names: the next record writes the log anew, whole.
                        QByteArray log;
                        // 400 records of 45 bytes (40 letters, a space, "a.o" and the line end),
                        // 18000 bytes in all, and every one for the same name a.o. Only the newest
                        // of them matters, which is what makes the log due for rewriting.
                        for (int i = 0; i < 400; ++i)
                            log += QByteArray(40, char('a' + i % 6)) + " a.o\n";
                        writeFile(in(dir, ".dravo_commands"), log);
                        return std::function<Outcome()>([dir] {
                            // The failures are kept for the whole process, not per log. Taking
                            // them first drops what an earlier run left, so the message read below
                            // comes from this record alone.
                            CommandLog::takeFailures();
                            Outcome o;
                            // The log's own path is not passed: the record is made for b.o, and
                            // the log is the one in that file's folder. When the record fails, &&
                            // leaves out the sync and the outcome is already a failure.
                            o.ok = CommandLog::record(in(dir, "b.o"), QByteArray(40, 'f')) && CommandLog::sync();
                            o.message = CommandLog::takeFailures().join(QLatin1Char('\n'));
                            return o;
                        });
                    }});
    // The last value, renames = false, belongs to the append: the new line goes into the existing
    // file, so there is no rename for the harness to insist on. The opening, the sync and the
    // close are still made to fail.
    list.push_back({"command log record appended", ".dravo_commands", [](const QString &dir) {
                        // A few records: the next one is appended. A failing disk leaves the log as
                        // it was (the line cut off again, or dropped when the sync or the close
                        // fails), and the build is told.
                        writeFile(in(dir, ".dravo_commands"),
                                  QByteArray(40, 'a') + " a.o\n" + QByteArray(40, 'c') + " c.o\n");
                        return std::function<Outcome()>([dir] {
                            CommandLog::takeFailures();
                            Outcome o;
                            o.ok = CommandLog::record(in(dir, "b.o"), QByteArray(40, 'b'));
                            // sync() stands on the left so that it runs even when the record
                            // failed; with the operands swapped, && would skip it. A failure of
                            // either step makes the outcome false.
                            o.ok = CommandLog::sync() && o.ok;
                            o.message = CommandLog::takeFailures().join(QLatin1Char('\n'));
                            return o;
                        });
                    }, false, true, true, false});
    list.push_back({"package archive (Archive2)", "pkg.arc", [](const QString &dir) {
                        writeFile(in(dir, "pkg.arc"), "old archive");
                        QByteArray member;
                        // The letters repeat from a to z, 5000 bytes in all. The size is passed to
                        // addMember separately below, taken from this same array, and so agrees
                        // with the file on disk.
                        for (int i = 0; i < 5000; ++i)
                            member += char('a' + i % 26);
                        writeFile(in(dir, "member.txt"), member);
                        return std::function<Outcome()>([dir, member] {
                            Archive2 archive;
                            archive.addMember(in(dir, "member.txt"), QStringLiteral("member.txt"), 0,
                                              int32_t(member.size()), false, 1700000000);
                            Outcome o;
                            // write() returns 0 for success, unlike the bool of most writers in
                            // this table, hence the comparison.
                            o.ok = archive.write(in(dir, "pkg.arc")) == 0;
                            // The text is copied into the outcome before close() is called on the
                            // archive it belongs to.
                            o.message = QString::fromLocal8Bit(archive.errorText);
                            archive.close();
                            return o;
                        });
                    }});
    list.push_back({"editor backups (.~N~)", "main.c", [](const QString &dir) {
                        // Two older backups of three: the new one is made whole before any moves.
                        writeFile(in(dir, "main.c"), "int version = 3;\n");
                        writeFile(in(dir, "main.c.~1~"), "int version = 2;\n");
                        // The lower number is the newer backup: version 3 is the file itself, 2 is
                        // ~1~ and 1 is ~2~. The target stays main.c although the writing goes to
                        // the backups, since their names contain main.c and so match the fault.
                        writeFile(in(dir, "main.c.~2~"), "int version = 1;\n");
                        return std::function<Outcome()>([dir] {
                            Outcome o;
                            // Up to three backups are kept, so each one moves up by a number and
                            // none is dropped. The moves are several renames, and the harness
                            // fails them one by one: a failure at a later one requires the earlier
                            // moves to be undone, or the snapshot differs.
                            o.ok = CodeEditFile::keepBackups(in(dir, "main.c"), 3, &o.message);
                            if (o.ok) {
                                EXPECT_EQ(readFile(in(dir, "main.c.~1~")), "int version = 3;\n");
                                EXPECT_EQ(readFile(in(dir, "main.c.~2~")), "int version = 2;\n");
                                EXPECT_EQ(readFile(in(dir, "main.c.~3~")), "int version = 1;\n");
                            }
                            return o;
                        });
                    }});
    list.push_back({"source-control password file (cvs)", ".cvspass", [](const QString &dir) {
                        writeFile(in(dir, ".cvspass"), "/1 :pserver:other@host:2401/repo Aold\n");
                        // Readable and writable by the owner only. The harness's snapshot holds
                        // each file's mode next to its bytes, so a failed store that changed the
                        // mode would be found too.
                        QFile::setPermissions(in(dir, ".cvspass"), QFile::ReadOwner | QFile::WriteOwner);
                        return std::function<Outcome()>([dir] {
                            std::string error;
                            Outcome o;
                            o.ok = cvspass::store(in(dir, ".cvspass").toStdString(), ":pserver:me@host:/repo", "me",
                                                  "secret", error);
                            o.message = QString::fromStdString(error);
                            // After a good store the mode must still be the owner's alone,
                            // although the file was replaced. Qt reports the rights of the running
                            // user besides those of the owner, so a file of mode 0600 owned by
                            // that user comes back with all four flags set.
                            if (o.ok)
                                EXPECT_EQ(QFileInfo(in(dir, ".cvspass")).permissions(),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
                            return o;
                        });
                    }});
    list.push_back({"source-control revision and kept files (cvs, svn)", "old.c", [](const QString &dir) {
                        writeFile(in(dir, "old.c"), "int revision = 4;\n");
                        return std::function<Outcome()>([dir] {
                            std::string error;
                            Outcome o;
                            // This interface works with std::string and fills the error through
                            // its last argument; both are converted at the border to the harness's
                            // Outcome.
                            o.ok = scc::saveFile(in(dir, "old.c").toStdString(), "int revision = 3;\n", error);
                            o.message = QString::fromStdString(error);
                            return o;
                        });
                    }});
    for (const char *type : {"hex", "srec", "bin"}) {
        // Writer keeps bare character pointers, and the list outlives this loop, so the built
        // names need storage that stays. The map is static, and its nodes do not move when another
        // type is added. With a local string the target would dangle as soon as the loop went on.
        static std::map<std::string, std::string> names;
        const std::string target = std::string("image.") + type;
        names[type] = target;
        list.push_back({type, names[type].c_str(), [type, target](const QString &dir) {
                            const QString path = dir + QLatin1Char('/') + QString::fromStdString(target);
                            writeFile(path, "old image");
                            return std::function<Outcome()>([type, path] {
                                // Making the buffer, filling it and completing the file all happen
                                // inside the guarded function, because any of them may meet the
                                // fault and throw. The buffer is also destroyed in there, so its
                                // clean-up is over before the harness looks at the folder.
                                return fromException([&] {
                                    auto buffer = CodeBuffer::make(QString::fromLatin1(type), path);
                                    // An unknown type gives no buffer; throwing turns that into a
                                    // failed case with a text instead of a call through a null
                                    // pointer.
                                    if (!buffer)
                                        throw HException(QStringLiteral("no writer"));
                                    buffer->setAddress(0x1000);
                                    // More than 256 bytes, so the values wrap: byte 255 is 0xFF,
                                    // byte 256 is 0 again and the last one, 299, is 0x2B.
                                    for (int i = 0; i < 300; ++i)
                                        buffer->addByte(unsigned(i & 0xFF));
                                    buffer->endRecord(0x1000); // completes the file
                                });
                            });
                        }});
    }
    // The target lies one folder down. The fault is matched by the bare file name, but the message
    // has to contain the whole path with the folder in it.
    list.push_back({"package list", "targets/project_templates.xml", [](const QString &dir) {
                        QDir().mkpath(in(dir, "targets"));
                        writeFile(in(dir, "targets/project_templates.xml"),
                                  "<!DOCTYPE Project_Templates_File>\n<projects>\n</projects>\n");
                        return std::function<Outcome()>([dir] {
                            // The user interface takes the message and answers Cancel.
                            struct Told : PackageSystemUserInterface
                            {
                                int error(const QString &, const QString &, const QString &text, bool) override
                                {
                                    said += text;
                                    return Cancel;
                                }
                                QString said;
                            } told;
                            PackageSystem packages;
                            // The package system is given a plain pointer. told is declared before
                            // packages and so is destroyed after it, which keeps the pointer good
                            // for the package system's whole life.
                            packages.setUserInterface(&told);
                            Outcome o;
                            o.ok = packages.addRemoveIncludeToFromXMLFile(dir, true, QStringLiteral("targets"),
                                                                          QStringLiteral("project_templates.xml"),
                                                                          QStringLiteral("projects"),
                                                                          QStringLiteral("targets/Foo/templates.xml"),
                                                                          true, QStringLiteral("Foo"));
                            // Errors come out through the user interface and not through a return
                            // value, so what it was told serves as the message.
                            o.message = told.said;
                            return o;
                        });
                    }});
    // says is false: save() gives only a bool here and no text is collected, so the harness checks
    // the result and the folder but not a message.
    list.push_back({"installer record", "install.xml", [](const QString &dir) {
                        writeFile(in(dir, "install.xml"), "<!DOCTYPE Install><configuration/>\n");
                        return std::function<Outcome()>([dir] {
                            InstallConfigurationList root;
                            Outcome o;
                            o.ok = root.save(in(dir, "install.xml"));
                            return o;
                        });
                    }, false, true, false});
    // Source and target lie in the same folder, but the fault matches installed.txt only: it is
    // the writing that fails, never the reading of package.txt.
    list.push_back({"installer file copy", "installed.txt", [](const QString &dir) {
                        writeFile(in(dir, "package.txt"), "new installed file\n");
                        writeFile(in(dir, "installed.txt"), "old installed file\n");
                        return std::function<Outcome()>([dir] {
                            Outcome o;
                            o.ok = QTx::copyFile(in(dir, "package.txt"), in(dir, "installed.txt"), false, false,
                                                 &o.message);
                            return o;
                        });
                    }});
    // The longest set-up of the table: it makes a package from two files, installs it without a
    // fault and leaves the second installation as the save. The objects are shared pointers
    // because that save uses them after setUp has returned.
    list.push_back({"installed package's description", "packages/packages/foo_package.xml", [](const QString &dir) {
                        // The package installed once; installing it again writes its description
                        // anew (the members, the same bytes and times, are written again as they
                        // were).
                        struct Told : PackageSystemUserInterface
                        {
                            int error(const QString &, const QString &, const QString &text, bool) override
                            {
                                said += text;
                                return Ok;
                            }
                            QString said;
                        };
                        auto told = std::make_shared<Told>();
                        auto macros = std::make_shared<MacroSystem>();
                        // A global without ownership, set before the package system is made. The
                        // save captures macros only to keep this pointer good, and clears it when
                        // done.
                        macroSystem = macros.get();
                        auto packages = std::make_shared<PackageSystem>();
                        packages->setUserInterface(told.get());
                        packages->setPackageDirectory(in(dir, "packages"));
                        QDir().mkpath(in(dir, "src"));
                        writeFile(in(dir, "src/description"),
                                  "<package name='foo' version='1.2' title='Foo' dravoombrel_versions='8:2.0-'>"
                                  "<history><version name='1.2'><description>first</description></version>"
                                  "</history></package>");
                        writeFile(in(dir, "src/header"), "#define FOO 1\n");
                        Archive2 archive;
                        // The size of each member is given by hand or read from the file. The 14
                        // for the header is the length of "#define FOO 1" with its line end, so
                        // editing that text means changing the number.
                        archive.addMember(in(dir, "src/description"), QByteArray("foo_package.xml"), 0,
                                          int32_t(QFileInfo(in(dir, "src/description")).size()), false, 1600000000);
                        archive.addMember(in(dir, "src/header"), QByteArray("targets/Foo/include/foo.h"), 0, 14, false,
                                          1600000000);
                        EXPECT_EQ(archive.write(in(dir, "src/raw")), 0);
                        archive.close();
                        // A package is a compressed archive: the raw one is written first, then
                        // compressed to the .wzq file that installPackage is given.
                        EXPECT_TRUE(QTx::compressFile(Path(in(dir, "src/raw")), Path(in(dir, "foo.wzq"))));
                        // This first installation must succeed, since the description it writes is
                        // the old file the faulty run has to preserve. Its collected messages are
                        // printed if it does not.
                        EXPECT_TRUE(packages->installPackage(in(dir, "foo.wzq"), QStringLiteral("foo"), false))
                            << told->said.toStdString();
                        EXPECT_TRUE(QFileInfo::exists(in(dir, "packages/packages/foo_package.xml")));
                        packages->refreshPackageList();
                        return std::function<Outcome()>([dir, told, macros, packages] {
                            // Drops what the first installation may have said, so the message
                            // checked belongs to the second one.
                            told->said.clear();
                            Outcome o;
                            o.ok = packages->installPackage(in(dir, "foo.wzq"), QStringLiteral("foo"), false);
                            o.message = told->said;
                            macroSystem = nullptr;
                            return o;
                        });
                    }});
    // Client and server share this thread: nothing is accepted, answered or received until the
    // event loop runs further down. All the objects are locals of the save and live until the loop
    // has ended.
    list.push_back({"download", "file.zip", [](const QString &dir) {
                        writeFile(in(dir, "file.zip"), "old download\n");
                        return std::function<Outcome()>([dir] {
                            // A server of one answer on the loopback interface.
                            QByteArray body;
                            for (int i = 0; i < 40000; ++i)
                                body += char('0' + i % 10);
                            QTcpServer server;
                            // No port is given, so the system picks a free one; the URL below asks
                            // the server for it. Runs side by side therefore do not compete for a
                            // port.
                            EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
                            QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, body] {
                                QTcpSocket *socket = server.nextPendingConnection();
                                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, body] {
                                    // An HTTP request's header ends with an empty line; until that
                                    // is seen nothing is answered.
                                    if (!socket->readAll().contains("\r\n\r\n"))
                                        return;
                                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                                                  + "\r\nConnection: close\r\n\r\n" + body);
                                    // The disconnect waits for the bytes still queued for writing,
                                    // so the whole body goes out before the connection ends.
                                    socket->disconnectFromHost();
                                });
                            });
                            QNetworkAccessManager manager;
                            const QUrl url(QStringLiteral("http://127.0.0.1:%1/file.zip").arg(server.serverPort()));
                            DownloadEntry entry(&manager, url, in(dir, "file.zip"), true);
                            DownloadInfo info;
                            QEventLoop loop;
                            // Connected before the download starts. The result is copied into
                            // info, because the argument is only good during the signal.
                            QObject::connect(&entry, &DownloadEntry::finished, &loop, [&](const DownloadInfo &i) {
                                info = i;
                                loop.quit();
                            });
                            Outcome o;
                            // A download that cannot begin, such as when its file cannot be
                            // opened, may throw. The exception is the outcome then, and the loop
                            // is not entered, as there would be no end to wait for.
                            try {
                                entry.download();
                            } catch (const HException &e) {
                                return Outcome{false, e.message()};
                            }
                            // (Only against a hang: a download that never ends fails the case.)
                            QTimer::singleShot(120000, &loop, &QEventLoop::quit);
                            loop.exec();
                            // Both are needed: a download can come to its end and still carry an
                            // error. If the timer ends the loop first, info is still as it was
                            // made.
                            o.ok = info.finished && info.error.isEmpty();
                            o.message = info.error;
                            if (o.ok)
                                EXPECT_EQ(readFile(in(dir, "file.zip")), body);
                            return o;
                        });
                    }});
    list.push_back({"XML document (dravoxml, memory maps)", "doc.xml", [](const QString &dir) {
                        writeFile(in(dir, "doc.xml"), "<old/>\n");
                        return std::function<Outcome()>([dir] {
                            XMLDocument document(false);
                            EXPECT_TRUE(document.loadFromString("<new a=\"1\"/>"));
                            Outcome o;
                            // This writer takes the path as encoded bytes and gives its error as
                            // UTF-8 text, so each is converted in its own way: encodeName for the
                            // path, fromUtf8 for the message.
                            o.ok = document.save(QFile::encodeName(in(dir, "doc.xml")).constData(), 2);
                            o.message = QString::fromUtf8(document.errorText());
                            return o;
                        });
                    }});

    // Unpacking a packaged solution over its folder: main.c, older than its member, is
    // replaced; the solution file, of the member's time, is kept.
    for (const bool explorer : {false, true}) {
        // Two implementations unpack the same kind of file, so the case is listed twice with the
        // same folder and expectations; only the call in the save differs.
        list.push_back({explorer ? "packaged solution unpacked (explorer)" : "packaged solution unpacked (project)", "out/main.c",
                        [explorer](const QString &dir) {
                            writeFile(in(dir, "src.wzp"), "<solution name='S'/>\n");
                            writeFile(in(dir, "src.c"), "int main(void) { return 2; }\n");
                            Archive2 archive;
                            // 21 and 29 are the lengths of the two texts written just above, line
                            // ends included; they must be changed together with the texts. The
                            // last argument is the member's time, against which the files in out
                            // are dated below.
                            archive.addMember(in(dir, "src.wzp"), QByteArray("S.wzp"), 0, 21, false, 1600000000);
                            archive.addMember(in(dir, "src.c"), QByteArray("main.c"), 0, 29, false, 1600000000);
                            EXPECT_EQ(archive.write(in(dir, "raw")), 0);
                            archive.close();
                            EXPECT_TRUE(QTx::compressFile(Path(in(dir, "raw")), Path(in(dir, "S.wzr"))));
                            // Removes the pieces the package was made from; S.wzr and the folder
                            // out remain.
                            for (const char *name : {"raw", "src.wzp", "src.c"})
                                QFile::remove(in(dir, name));
                            QDir().mkpath(in(dir, "out"));
                            writeFile(in(dir, "out/S.wzp"), "<solution name='S'/>\n");
                            writeFile(in(dir, "out/main.c"), "int main(void) { return 1; }\n");
                            for (const char *name : {"out/S.wzp", "out/main.c"}) {
                                // main.c gets a time before its member's (1500000000 against
                                // 1600000000) and is due for replacing; S.wzp gets exactly the
                                // member's time. Without setting them, both files would carry the
                                // time of the test run and be newer than the package.
                                const time_t when = std::string(name) == "out/S.wzp" ? 1600000000 : 1500000000;
                                // The first entry is the access time, the second the modification
                                // time, each in seconds and nanoseconds. The nanoseconds are zero
                                // so that the time equals the member's exactly.
                                const struct timespec times[2] = {{when, 0}, {when, 0}};
                                EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(in(dir, name)).constData(), times, 0), 0);
                            }
                            return std::function<Outcome()>([dir, explorer] {
                                Outcome o;
                                if (explorer) {
                                    const PackagedSolution::Result r = PackagedSolution::unpack(in(dir, "S.wzr"), in(dir, "out"));
                                    // The two functions return different result types; both have
                                    // the verdict and the error text, which is all the harness
                                    // needs.
                                    o = {r.ok, r.error};
                                } else {
                                    ProjectSystem system;
                                    const ProjectSystem::UnpackResult r = system.unpackSolution(in(dir, "S.wzr"), in(dir, "out"));
                                    o = {r.ok, r.error};
                                }
                                // Old and new main.c are both 29 bytes long, so the size could not
                                // tell whether the member was written; the content does.
                                if (o.ok)
                                    EXPECT_EQ(readFile(in(dir, "out/main.c")), "int main(void) { return 2; }\n");
                                return o;
                            });
                        }});
    }

    list.push_back({"binary editor save with its backups", "image.bin", [](const QString &dir) {
                        // Two backups of two: the file and both stay when the save fails.
                        writeFile(in(dir, "image.bin"), QByteArray(300, 'o'));
                        writeFile(in(dir, "image.bin.bak"), "backup one");
                        writeFile(in(dir, "image.bin.bak.2"), "backup two");
                        return std::function<Outcome()>([dir] {
                            // The depth is a static setting of the class and so holds for the
                            // whole process. It is put back to 0 after the save, on failure too,
                            // so that later cases are not run with backups.
                            FileBinaryEdit::setBackupFileDepth(2);
                            FileBinaryEdit store{Path(in(dir, "image.bin"))};
                            QByteArray bytes(5000, 'n');
                            // The store is given the address of the array, which therefore stays
                            // in scope until the save is over.
                            store.setData(&bytes);
                            store.writeByte(0, 'N');
                            Outcome o;
                            {
                                // (The store also warns of a failed save.)
                                dravo::test::WarningCapture warnings;
                                o.ok = store.save();
                            }
                            o.message = store.errorText();
                            FileBinaryEdit::setBackupFileDepth(0);
                            if (o.ok) {
                                // With a depth of two the chain moves by one: the old file becomes
                                // .bak, the former .bak becomes .bak.2, and "backup two" is
                                // dropped. That drop is only allowed once the save has succeeded;
                                // after a failure the harness expects all three files back.
                                EXPECT_EQ(readFile(in(dir, "image.bin.bak")), QByteArray(300, 'o'));
                                EXPECT_EQ(readFile(in(dir, "image.bin.bak.2")), "backup one");
                            }
                            return o;
                        });
                    }});

    // The programs.
    list.push_back({"dravopack -x", "a.txt", [](const QString &dir) {
                        // An archive as it is (not compressed, so that it is read in place), one
                        // member over an older file of the user's.
                        writeFile(in(dir, "new.txt"), QByteArray(5000, 'n'));
                        Archive2 archive;
                        archive.addMember(in(dir, "new.txt"), QStringLiteral("a.txt"), 0, 5000, false, 1600000000);
                        EXPECT_EQ(archive.write(in(dir, "pkg.wzq")), 0);
                        archive.close();
                        QFile::remove(in(dir, "new.txt"));
                        writeFile(in(dir, "a.txt"), "the user's own a.txt\n");
                        // The folder is both an argument (where to extract) and the working
                        // directory. program() only packs these up; the fault reaches the program
                        // through its environment when the save is run, since it is chosen after
                        // setUp.
                        return program(DRAVOPACK, {QStringLiteral("-x"), in(dir, "pkg.wzq"), dir}, dir);
                    }, true});
    list.push_back({"dravocopy", "copy.txt", [](const QString &dir) {
                        writeFile(in(dir, "from.txt"), "new copy\n");
                        writeFile(in(dir, "copy.txt"), "old copy\n");
                        // Staging projects make their outputs read-only: still replaced, never lost.
                        QFile::setPermissions(in(dir, "copy.txt"), QFile::ReadOwner);
                        return program(DRAVOCOPY, {in(dir, "from.txt"), in(dir, "copy.txt")}, dir);
                    }, true});
    list.push_back({"dravocopy -expandmacros", "expanded.txt", [](const QString &dir) {
                        // The text has a macro reference, and the arguments define V, so the
                        // program takes its expanding path and not the plain copy of the case
                        // before.
                        writeFile(in(dir, "from.txt"), "value $(V)\n");
                        writeFile(in(dir, "expanded.txt"), "old expanded\n");
                        return program(DRAVOCOPY,
                                       {QStringLiteral("-expandmacros"), QStringLiteral("-D"), QStringLiteral("V=1"), in(dir, "from.txt"),
                                        in(dir, "expanded.txt")},
                                       dir);
                    }, true});
    list.push_back({"dravommu", "mmu.s", [](const QString &dir) {
                        writeFile(in(dir, "map.xml"), kMemoryMap);
                        writeFile(in(dir, "mmu.s"), "@ old table\n");
                        // The map is read and the table written in the same folder. Only names
                        // containing mmu.s are made to fail, so reading map.xml goes on
                        // undisturbed.
                        return program(DRAVOMMU, {in(dir, "map.xml"), in(dir, "mmu.s")}, dir);
                    }, true});
    list.push_back({"dravohdr", "regs.h", [](const QString &dir) {
                        writeFile(in(dir, "map.xml"), kMemoryMap);
                        writeFile(in(dir, "regs.h"), "/* old header */\n");
                        return program(DRAVOHDR, {in(dir, "map.xml"), in(dir, "regs.h")}, dir);
                    }, true});
    list.push_back({"dravohtml", "page.html", [](const QString &dir) {
                        writeFile(in(dir, "t.c"), "int x;\n");
                        writeFile(in(dir, "page.html"), "<p>old page</p>\n");
                        return program(DRAVOHTML, {in(dir, "t.c"), in(dir, "page.html")}, dir);
                    }, true});
    list.push_back({"dravoxml", "out.xml", [](const QString &dir) {
                        writeFile(in(dir, "in.xml"), "<r><a/></r>\n");
                        writeFile(in(dir, "out.xml"), "<old/>\n");
                        return program(DRAVOXML, {in(dir, "in.xml"), in(dir, "out.xml")}, dir);
                    }, true});
    list.push_back({"dravodump -symbols FILE", "symbols.txt", [](const QString &dir) {
                        // The compiler runs inside setUp, before a fault is set, so its own
                        // writing of prog.elf is not disturbed. The ELF file is then part of the
                        // old state and must not change either.
                        const QString elf = armElf(dir);
                        writeFile(in(dir, "symbols.txt"), "old listing\n");
                        return program(DRAVODUMP, {QStringLiteral("-symbols"), elf, in(dir, "symbols.txt")}, dir);
                    }, true});
    list.push_back({"dravopack -c", "pkg.wzq", [](const QString &dir) {
                        QByteArray text;
                        // 2000 lines with different numbers, the last being 1999 * 7919 =
                        // 15830081, well within an int. The new package therefore takes far more
                        // writing than the 13-byte member of the old one.
                        for (int i = 0; i < 2000; ++i)
                            text += "line " + QByteArray::number(i * 7919) + '\n';
                        // The old package an archive as it is (not compressed, so that it is read
                        // in place: a compressed one is expanded beside it first, and moves to the
                        // temporary directory when that fails), made again from a changed file.
                        writeFile(in(dir, "old.txt"), "the old text\n");
                        Archive2 old;
                        old.addMember(in(dir, "old.txt"), QStringLiteral("a.txt"), 0, 13, false, 1600000000);
                        EXPECT_EQ(old.write(in(dir, "pkg.wzq")), 0);
                        old.close();
                        QFile::remove(in(dir, "old.txt"));
                        writeFile(in(dir, "a.txt"), text);
                        // The member is named a.txt without a folder; that works because the
                        // program is started with the case's folder as its working directory.
                        return program(DRAVOPACK, {QStringLiteral("-c"), in(dir, "pkg.wzq"), QStringLiteral("a.txt")}, dir);
                    }, true});
    list.push_back({"help index (dravo_helpindex)", "contents.bin", [](const QString &dir) {
                        writeFile(in(dir, "contents.xml"),
                                  "<help><contents><book title=\"Manual\" url=\"manual.htm\">"
                                  "<page url=\"start.htm\"/></book></contents><index/></help>\n");
                        writeFile(in(dir, "manual.htm"),
                                  "<html><head><title>Manual</title></head><body><p>the manual of the board</p></body></html>");
                        QByteArray words;
                        // 3000 different words on one page give the index many entries, so there
                        // is more to write than the headings alone would need.
                        for (int i = 0; i < 3000; ++i)
                            words += "word" + QByteArray::number(i) + ' ';
                        writeFile(in(dir, "start.htm"),
                                  "<html><head><title>Start</title></head><body><p>" + words + "</p></body></html>");
                        writeFile(in(dir, "contents.bin"), "old index");
                        // The program is told only of contents.xml; the target contents.bin is a
                        // name it makes itself, beside its input.
                        return program(DRAVO_HELPINDEX, {in(dir, "contents.xml")}, dir);
                    }, true});
    list.push_back({"ELF writer (dravodump -setVFPflags)", "prog.elf", [](const QString &dir) {
                        const QString elf = armElf(dir);
                        // Input and output are the same file: what must survive a failed step is
                        // the ELF file just built, with no separate old version written over it.
                        return program(DRAVODUMP, {QStringLiteral("-setVFPflags"), elf}, dir);
                    }, true});
    return list;
}

// The parameter is an index into the table, not the case itself. Each test builds the table anew
// and takes its entry from it.
class WritersUnderFaults : public testing::TestWithParam<size_t>
{
};

TEST_P(WritersUnderFaults, EveryStepFailsAndTheOldFileStays)
{
    // Each step is run until a run meets no fault, and that run must succeed. A writer that makes
    // one open and three writes takes two runs for the open with ENOSPC (the second finds nothing
    // to fail) and four for the writes.
    checkEveryStep(writers().at(GetParam()));
}

// The end of the range is exclusive, so the indexes run from 0 to the table's size less one and
// at() does not throw.
INSTANTIATE_TEST_SUITE_P(AllWriters, WritersUnderFaults, testing::Range(size_t(0), writers().size()),
                         [](const testing::TestParamInfo<size_t> &info) {
                             // Test names may hold only letters, digits and underscores, and must
                             // differ from each other. Other characters become underscores, and
                             // the index in front keeps two names apart that would then be equal:
                             // entry 0, "source file (editor save)", is named
                             // 0_source_file__editor_save_.
                             std::string name = writers().at(info.param).name;
                             std::string out;
                             // The cast matters for bytes above 127: where char is signed they
                             // would be negative, for which isalnum is undefined.
                             for (char c : name)
                                 out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return std::to_string(info.param) + "_" + out;
                         });

// A damaged settings file whose copy cannot be made (the copy's creation or its writes fail) is
// told as such and never saved over: its readable part written back would lose the rest.
TEST(WritersUnderFaultsSettings, ADamagedFileThatCannotBeCopiedIsLeftAsItIs)
{
    // Cut off inside the closing tag of the second setting: "a" is whole and can be read, "b" is
    // not.
    const QByteArray damaged = "<!DOCTYPE DravoWorks_Settings_File>\n<settings>\n"
                               "  <setting name=\"a\">1</setting>\n  <setting name=\"b\">2</se";
    for (const Fault &fault : kFaults) {
        for (const char *step : {"open", "full", "fsync"}) {
            SCOPED_TRACE(std::string(step) + " " + fault.errorName);
            QTemporaryDir tmp;
            const QString path = in(tmp.path(), "settings.xml");
            writeFile(path, damaged);
            // The match names the copy, not settings.xml, so the damaged file itself is read
            // without a fault. The plan is set before the Settings object exists because setPath
            // both reads the file and tries to make the copy.
            dravo_fault_set(QStringLiteral("match=settings.xml.damaged-;step=%1;errno=%2")
                                .arg(QString::fromUtf8(step), QString::fromUtf8(fault.errorName))
                                .toUtf8()
                                .constData());
            QString damage;
            {
                Settings s;
                s.setPath(Path(path));
                // The fault ends here, before any saving. The save refused below is therefore
                // refused because the object remembers the damage, not because the disk still
                // fails; with the fault left on, the test could not tell the two apart.
                dravo_fault_set(nullptr);
                damage = s.takeDamage();
                // The readable part is still served to the program even though it may not be
                // written back.
                EXPECT_EQ(s.readEntry(QStringLiteral("a")), QStringLiteral("1"));
                s.writeEntry(QStringLiteral("c"), QStringLiteral("3"));
                // An entry was changed, so there is something to save, and save() must still say
                // no. sync() and the destructor at the end of the block are two more chances to
                // write; the file is compared only after all three.
                EXPECT_FALSE(s.save());
                s.sync();
            }
            // The message has two fixed ends: the file's path first, and last the sentence that
            // nothing will be saved to it. What stands between, the description of the damage, is
            // left open.
            EXPECT_TRUE(damage.startsWith(path + QStringLiteral(":"))) << damage.toStdString();
            EXPECT_TRUE(damage.endsWith(QStringLiteral("No copy of the damaged file could be kept: it is left as it is, "
                                                       "and no settings are saved to it.")))
                << damage.toStdString();
            EXPECT_EQ(readFile(path), damaged);
            // Hidden files are listed too, so a copy begun and not finished would show up here.
            EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.xml"});
        }
    }
}

// Without a fault every writer succeeds: the table itself is sound.
TEST(WritersUnderFaultsTable, EveryWriterSucceedsOnASoundDisk)
{
    // The same cases with no fault set. The harness's loops rely on each writer's last run
    // succeeding; here a broken set-up shows up directly, without the runs that fail on purpose.
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.name);
        if (std::string(w.name).find("dravodump") != std::string::npos)
            DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
        QTemporaryDir tmp;
        const std::function<Outcome()> save = w.setUp(tmp.path());
        // For a program the message still ends in the "#faults=" line that runOnce would strip,
        // with 0 after it. It shows only when the case fails.
        const Outcome o = save();
        EXPECT_TRUE(o.ok) << o.message.toStdString();
        EXPECT_TRUE(QFileInfo::exists(in(tmp.path(), w.target)));
        // Nothing but what the writer writes is left beside it.
        for (const QString &name : QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(name.contains(QStringLiteral(".save-"))) << name.toStdString();
    }
}

} // namespace

namespace {

// The C library's streams and the C++ file streams over them reach the shim like open(2) and
// write(2) do: each step of writing through one fails as asked, with the error asked for.
TEST(FaultShimStreams, EveryStepOfAStreamFails)
{
    // Without the preloaded shim the stream calls would go straight to the C library, no fault
    // would be made, and each case below would fail for the wrong reason. The test stops here
    // instead.
    ASSERT_TRUE(g_preloaded);
    QTemporaryDir tmp;
    const std::string path = in(tmp.path(), "stream.txt").toStdString();
    struct Case
    {
        const char *step;
        // Writes the file; false at the first failing call, with errno.
        std::function<bool()> write;
    };
    // Makes a writer for one fopen mode. The inner function holds the path by reference, which is
    // good as long as path, declared before the cases, lives.
    const auto viaStdio = [&path](const char *mode, bool sync) {
        return [&path, mode, sync] {
            FILE *f = std::fopen(path.c_str(), mode);
            if (!f)
                return false;
            // The text is 10001 bytes with its line end. The stream may hold part of it in its
            // buffer, so the flush is needed to bring out a failing write here and not only at the
            // close.
            bool ok = std::fprintf(f, "%s\n", std::string(10000, 'x').c_str()) > 0 && std::fflush(f) == 0
                && !std::ferror(f);
            if (ok && sync)
                ok = ::fsync(::fileno(f)) == 0;
            // fclose may change errno, so the number of the first failure is kept aside and put
            // back. When only the close fails, nothing is put back and errno is the one fclose
            // set.
            const int err = errno;
            const bool closed = std::fclose(f) == 0;
            if (!ok)
                errno = err;
            return ok && closed;
        };
    };
    const auto viaOfstream = [&path] {
        std::ofstream out(path, std::ios::binary);
        if (!out)
            return false;
        // Flush and close are checked separately: a failing write shows after the flush, a failing
        // close sets the stream's fail bit, which the last line returns.
        out << std::string(10000, 'y');
        out.flush();
        if (!out)
            return false;
        out.close();
        return bool(out);
    };
    // The order counts: the first six cases use C streams, the last three C++ streams, and the
    // check of errno further down goes by the index. A new C stream case belongs before the
    // ofstream ones, with the 6 there raised.
    const std::vector<Case> cases = {
        {"open", viaStdio("w", false)},  {"open", viaStdio("a+", false)}, {"write", viaStdio("w", false)},
        {"full", viaStdio("wb", false)}, {"fsync", viaStdio("w", true)},  {"close", viaStdio("w", false)},
        {"open", viaOfstream},           {"write", viaOfstream},          {"close", viaOfstream},
    };
    for (const Fault &fault : kFaults) {
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(std::string(cases[i].step) + " case " + std::to_string(i) + " " + fault.errorName);
            dravo_fault_set(QStringLiteral("match=stream.txt;step=%1;errno=%2")
                                .arg(QString::fromUtf8(cases[i].step), QString::fromUtf8(fault.errorName))
                                .toUtf8()
                                .constData());
            // Cleared so that a number left from an earlier call cannot pass for the fault's.
            errno = 0;
            const bool ok = cases[i].write();
            const int err = errno;
            // Read before the plan is taken away, and after errno has been kept. At least one
            // fault is asked for and not exactly one, since a stream can try again at its close to
            // write what it still holds.
            const long faults = dravo_fault_count();
            dravo_fault_set(nullptr);
            EXPECT_FALSE(ok);
            EXPECT_GE(faults, 1);
            // (The C++ streams keep no error number of their own.)
            if (i < 6) {
                EXPECT_EQ(err, fault.error) << std::strerror(err);
            }
            // Without a fault the same writing succeeds and the bytes are there.
            EXPECT_TRUE(cases[i].write());
            // A lower bound, as the size depends on the case: 10000 bytes through the C++ stream,
            // 10001 through "w", and more through "a+", which adds to what the file already holds.
            EXPECT_GE(readFile(QString::fromStdString(path)).size(), 10000);
        }
    }
    // A stream that only reads, and one of another file, are the library's own.
    dravo_fault_set("match=stream.txt;step=open");
    // The plan fails the opening of this very file, yet opening it to read must succeed: only
    // openings for writing count as a step. The file is there from the cases above.
    FILE *reading = std::fopen(path.c_str(), "r");
    EXPECT_NE(reading, nullptr);
    if (reading)
        std::fclose(reading);
    FILE *other = std::fopen(in(tmp.path(), "other.txt").toStdString().c_str(), "w");
    EXPECT_NE(other, nullptr);
    if (other)
        std::fclose(other);
    // Neither of the two streams may have been counted: the first matches by name but only reads,
    // the second writes but has another name.
    EXPECT_EQ(dravo_fault_count(), 0);
    dravo_fault_set(nullptr);
}

// With nth=N only the N-th call of the step fails: each of a writer's files can be made to fail
// in turn.
TEST(FaultShimStreams, OnlyTheNthCallFails)
{
    ASSERT_TRUE(g_preloaded);
    QTemporaryDir tmp;
    for (int nth = 1; nth <= 3; ++nth) {
        // The match "nth-" is a part of the names nth-1, nth-2 and nth-3, so the calls are counted
        // across the three files together and not for each file from one.
        dravo_fault_set(QStringLiteral("match=nth-;step=open;nth=%1").arg(nth).toUtf8().constData());
        std::vector<bool> opened;
        for (int i = 1; i <= 3; ++i) {
            // The files opened in an earlier round still exist. O_CREAT and O_TRUNC together make
            // the opening work either way, so the rounds do not depend on each other.
            const int fd = ::open(QFile::encodeName(in(tmp.path(), "nth-") + QString::number(i)).constData(),
                                  O_WRONLY | O_CREAT | O_TRUNC, 0644);
            opened.push_back(fd >= 0);
            if (fd >= 0)
                ::close(fd);
        }
        // Exactly one, although three calls matched. With nth=2 the results are opened, refused,
        // opened.
        EXPECT_EQ(dravo_fault_count(), 1);
        dravo_fault_set(nullptr);
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(opened[size_t(i - 1)], i != nth) << "open " << i << " with nth=" << nth;
    }
}

} // namespace

namespace {

// A first installation of a package whose files go to new and to existing places, each of the
// files it writes failing at each step in turn (its open, each write, the sync, the close, each
// rename, the N-th call of the step into that file): a member in a folder the package makes, a
// member replacing an older file, a member that adds to the project templates' list, that list,
// the list of installed packages and the package's description. Whatever fails, the package
// directory stays byte for byte as it was (no temporary, no folder made, the replaced file
// back), the package is not shown installed, and the message names the file and the reason.
struct InstallRun
{
    // Declared first and so destroyed last: the folder is still there while the package system and
    // the others are taken down. In the same way told and macros outlive packages, which has a
    // pointer to told.
    QTemporaryDir tmp;
    QString pk, package;
    struct Told : PackageSystemUserInterface
    {
        int error(const QString &, const QString &, const QString &text, bool) override
        {
            // One failed installation may report more than one error, so they are gathered line by
            // line and the checks look for their text anywhere in the whole.
            said += text + QLatin1Char('\n');
            return Ok;
        }
        // The question whether an existing file may be replaced is answered with Yes, so the
        // installation goes on to write old.h instead of stopping at it.
        int overwrite(const QString &) override { return Yes; }
        QString said;
    } told;
    MacroSystem macros;
    PackageSystem packages;

    InstallRun()
    {
        // The members are already built at this point; the global is set before the first call
        // that follows. As the destructor sets it back to null, only one InstallRun may live at a
        // time.
        macroSystem = &macros;
        pk = in(tmp.path(), "pk");
        QDir().mkpath(pk);
        packages.setUserInterface(&told);
        packages.setPackageDirectory(pk);
        // Only the include folder exists beforehand. targets/Foo/src does not, so the installation
        // has to make it for foo.c and remove it again when it fails.
        QDir().mkpath(in(pk, "targets/Foo/include"));
        writeFile(in(pk, "targets/Foo/include/old.h"), "#define OLD 1\n");
        // Older than the member's time given below (1500000000 against 1600000000), so the
        // package's version is the newer one and replaces it.
        setTime(in(pk, "targets/Foo/include/old.h"), 1500000000);
        QDir().mkpath(in(tmp.path(), "src"));
        const struct
        {
            const char *member;
            QByteArray bytes;
        } members[] = {
            {"foo_package.xml", "<package name='foo' version='1.0' title='Foo'/>"},
            {"targets/Foo/include/old.h", "#define OLD 2 /* from the package */\n"},
            {"targets/Foo/src/foo.c", QByteArray(3000, 'c') + "\nint foo;\n"},
            {"targets/Foo/project_templates.xml", "<projects/>\n"},
        };
        Archive2 archive;
        int i = 0;
        for (const auto &m : members) {
            // The sources are named 0 to 3 in the order of the table; the names they have in the
            // package come from member. Each size is taken from the bytes themselves, so the texts
            // can be edited freely.
            const QString source = in(tmp.path(), "src/") + QString::number(i++);
            writeFile(source, m.bytes);
            archive.addMember(source, QByteArray(m.member), 0, int32_t(m.bytes.size()), false, 1600000000);
        }
        EXPECT_EQ(archive.write(in(tmp.path(), "src/raw")), 0);
        archive.close();
        package = in(tmp.path(), "foo.wzq");
        EXPECT_TRUE(QTx::compressFile(Path(in(tmp.path(), "src/raw")), Path(package)));
        // Leaves just the package file and the package directory, which together make up the
        // snapshot.
        QDir(in(tmp.path(), "src")).removeRecursively();
    }
    ~InstallRun() { macroSystem = nullptr; }

    // Sets the access and modification times to the same whole second. A failure is recorded as an
    // expectation, but the set-up goes on.
    static void setTime(const QString &path, time_t when)
    {
        const struct timespec times[2] = {{when, 0}, {when, 0}};
        EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }
    bool shownInstalled() const
    {
        // Two conditions, because a package can be known to the list without being installed: it
        // must be found, and its installed version must be defined. The answer comes from the
        // object in memory, not from the disk.
        const PackageSystemPackageInfo *p = packages.packages.packageByName(QStringLiteral("foo"));
        return p && !p->installedVersion.isUndefined();
    }
};

TEST(PackageInstallUnderFaults, EveryFileAtEveryStepLeavesTheTreeAsItWas)
{
    ASSERT_TRUE(g_preloaded);
    // The first three are members of the package, the other three are files the package system
    // writes about it. Two of them are called project_templates.xml, one in targets/Foo and one in
    // targets.
    const char *files[] = {"targets/Foo/include/old.h", "targets/Foo/src/foo.c", "targets/Foo/project_templates.xml",
                           "targets/project_templates.xml", "packages/installed_packages.xml", "packages/foo_package.xml"};
    // Picked by position, so reordering kFaults changes what is tested here. Unlike in
    // checkEveryStep, EROFS too is made at a single call each time.
    const Fault faults[] = {kFaults[0], kFaults[2], kFaults[3]}; // ENOSPC, EIO, EROFS
    for (const char *file : files) {
        for (const Fault &fault : faults) {
            for (const char *step : {"open", "write", "fsync", "close", "rename"}) {
                int n = 1;
                for (; n < 20; ++n) {
                    SCOPED_TRACE(std::string(file) + " " + step + " " + std::to_string(n) + " " + fault.errorName);
                    // A new folder, package and package system for each run, so a failed
                    // installation cannot influence the next one.
                    InstallRun run;
                    const QString path = in(run.pk, file);
                    const std::map<QString, QByteArray> before = snapshot(run.tmp.path());
                    const bool write = std::string(step) == "write";
                    // The whole path is the match here, not the bare file name as in runOnce. By
                    // name alone the two project_templates.xml files could not be told apart, and
                    // the N-th call would be counted over both.
                    dravo_fault_set(QStringLiteral("match=%1;step=%2;%3=%4;errno=%5")
                                        .arg(path, QString::fromUtf8(step), write ? "at" : "nth")
                                        .arg(n)
                                        .arg(QString::fromUtf8(fault.errorName))
                                        .toUtf8()
                                        .constData());
                    const bool ok = run.packages.installPackage(run.package, QStringLiteral("foo"), false);
                    const long made = dravo_fault_count();
                    dravo_fault_set(nullptr);
                    // No fault made means n has passed the file's last call of this step. With two
                    // writes, n = 1 and n = 2 fail, n = 3 runs through and ends the loop.
                    if (made == 0) {
                        // Past the last call of the step: the installation is whole.
                        EXPECT_TRUE(ok) << run.told.said.toStdString();
                        EXPECT_TRUE(run.shownInstalled());
                        EXPECT_EQ(readFile(in(run.pk, "targets/Foo/include/old.h")), "#define OLD 2 /* from the package */\n");
                        // The general list must now refer to the package's own list; that
                        // reference is what the member project_templates.xml adds.
                        EXPECT_TRUE(readFile(in(run.pk, "targets/project_templates.xml")).contains("Foo/project_templates.xml"));
                        break;
                    }
                    EXPECT_FALSE(ok) << "the installation reported success on a failing disk";
                    // The object in memory must agree with the disk: a list rolled back on disk
                    // while the package still shows as installed would pass the snapshot but not
                    // this check.
                    EXPECT_FALSE(run.shownInstalled());
                    const std::map<QString, QByteArray> after = snapshot(run.tmp.path());
                    EXPECT_EQ(names(after), names(before)) << "a file or folder was left or lost";
                    EXPECT_TRUE(after == before) << "a file changed";
                    EXPECT_TRUE(run.told.said.contains(path))
                        << "the message does not name " << path.toStdString() << ": " << run.told.said.toStdString();
                    const QString reason = QString::fromLocal8Bit(std::strerror(fault.error));
                    EXPECT_TRUE(run.told.said.contains(reason)) << "the message does not say " << reason.toStdString()
                                                                << ": " << run.told.said.toStdString();
                }
                // A loop that stops at n = 1 met no fault in its very first run, so the file never
                // went through this step and nothing was tested. Reaching 20 would mean that
                // faults were still being made at the 19th call.
                EXPECT_GT(n, 1) << file << ": the installation never reached the step " << step;
                EXPECT_LT(n, 20);
            }
        }
    }
}

} // namespace
