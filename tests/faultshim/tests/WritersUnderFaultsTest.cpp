// Every writer of the system, in the process or as its program, with the file system failing at
// each step of the save in turn: opening the file (or its temporary), each write, the sync, the
// close and the rename, with a full disk, a used-up quota, an I/O error and a read-only file
// system. After each failure the folder is byte for byte as it was (the old file kept, no
// temporary left), the writer says so (false, an exception or a status other than 0) and its
// message names the file and the reason. The faults come from the preloaded shim
// (tests/faultshim), so no special file system is needed.
#include "buildsystem/CommandLog.h"
#include "expr/loadfile/CodeBuffer.h"
#include "foundation/FileCopier.h"
#include "foundation/HException.h"
#include "foundation/Path.h"
#include "foundation/QTxFiles.h"
#include "foundation/Settings.h"
#include "foundation/XMLDocument.h"
#include "ide/editor/core/CodeEditFile.h"
#include "ide/explorer/CopyIntoProject.h"
#include "ide/packages/PackageSystem.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "project/SessionManager.h"
#include "setup/core/InstallConfigurationItem.h"
#include "target/TargetDefinitions.h"

#include "tests/common/TestUtil.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" {
void dravo_fault_set(const char *plan);
long dravo_fault_writes(void);
long dravo_fault_count(void);
}

namespace {

// The shim must come before the C library in the process's lookup order: the test starts itself
// again with the shim preloaded (linked in, it would come after the C library).
const bool g_preloaded = [] {
    const char *preload = std::getenv("LD_PRELOAD");
    if (preload && std::strstr(preload, DRAVO_FAULTSHIM))
        return true;
    std::string cmdline;
    if (FILE *f = std::fopen("/proc/self/cmdline", "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            cmdline.append(buffer, n);
        std::fclose(f);
    }
    std::vector<char *> argv;
    for (size_t at = 0; at < cmdline.size(); at += std::strlen(cmdline.c_str() + at) + 1)
        argv.push_back(cmdline.data() + at);
    argv.push_back(nullptr);
    ::setenv("LD_PRELOAD", DRAVO_FAULTSHIM, 1);
    ::execv("/proc/self/exe", argv.data());
    return false; // not started again: the runs below find no fault made and say so
}();

using dravo::test::readFile;
using dravo::test::writeFile;

struct Outcome
{
    bool ok = false;
    QString message; // what the writer said: its error, or a program's standard error
};

// The fault the current run makes; a program gets it through its environment.
QString g_spec;

// A program run with the shim preloaded and the fault of the run.
Outcome runProgram(const QString &program, const QStringList &arguments, const QString &workDir,
                   long *faults)
{
    QTemporaryDir reportDir;
    const QString report = reportDir.filePath(QStringLiteral("report"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(DRAVO_FAULTSHIM));
    if (!g_spec.isEmpty())
        env.insert(QStringLiteral("DRAVO_FAULT"), g_spec + QStringLiteral(";report=") + report);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workDir);
    p.start(program, arguments);
    EXPECT_TRUE(p.waitForFinished(120000)) << program.toStdString();
    Outcome o;
    o.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    o.message = QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput());
    const QByteArray counts = readFile(report);
    const int at = counts.indexOf("faults=");
    *faults = at >= 0 ? counts.mid(at + 7).trimmed().toLong() : 0;
    return o;
}

// One writer: set up makes the folder's old files and inputs and returns the save to run.
struct Writer
{
    const char *name;
    const char *target; // the file written, in the case's folder
    std::function<std::function<Outcome()>(const QString &dir)> setUp;
    bool program = false;
    bool syncs = true; // waits for the disk before replacing the file
    bool says = true;  // gives a message of its own (else only its result tells)
    bool renames = true; // replaces the file by a rename (a linked file is copied into)
};

QString in(const QString &dir, const char *name)
{
    return dir + QLatin1Char('/') + QLatin1String(name);
}

// What a program is run with: its path and arguments, the fault counted through the shim's
// report.
std::function<Outcome()> program(const char *path, QStringList arguments, const QString &dir)
{
    return [path, arguments, dir] {
        long faults = 0;
        Outcome o = runProgram(QString::fromUtf8(path), arguments, dir, &faults);
        // (The count of faults travels in the message's place for programs.)
        o.message += QStringLiteral("\n#faults=%1").arg(faults);
        return o;
    };
}

Outcome fromException(const std::function<void()> &save)
{
    try {
        save();
        return {true, QString()};
    } catch (const HException &e) {
        return {false, e.message()};
    }
}

const char *kMemoryMap = "<!DOCTYPE Board_Memory_Definition_File>\n<Root name=\"Board\">\n"
                         "  <MemorySegment name=\"FLASH\" start=\"0x00000000\" size=\"0x40000\" />\n"
                         "  <MemorySegment name=\"SRAM\" start=\"0x20000000\" size=\"0x10000\">\n"
                         "    <RegisterGroup name=\"GPIO\" start=\"0x20000000\">\n"
                         "      <Register name=\"DATA\" start=\"+0x0\" size=\"4\" />\n"
                         "    </RegisterGroup>\n  </MemorySegment>\n</Root>\n";

QString armElf(const QString &dir)
{
    const QString source = in(dir, "prog.c");
    writeFile(source, "int counter;\nint main(void) { return counter + 1; }\n");
    const QString elf = in(dir, "prog.elf");
    QProcess gcc;
    gcc.start(QStringLiteral("arm-none-eabi-gcc"),
              {QStringLiteral("-mcpu=cortex-m3"), QStringLiteral("-mthumb"), QStringLiteral("-nostdlib"),
               QStringLiteral("-Wl,-e,main"), QStringLiteral("-o"), elf, source});
    EXPECT_TRUE(gcc.waitForFinished(60000));
    EXPECT_EQ(gcc.exitCode(), 0) << gcc.readAllStandardError().toStdString();
    QFile::remove(source);
    return elf;
}

std::vector<Writer> writers()
{
    std::vector<Writer> list;
    list.push_back({"source file (editor save)", "main.c", [](const QString &dir) {
                        writeFile(in(dir, "main.c"), "int main(void)\n{\n    return 0;\n}\n");
                        return std::function<Outcome()>([dir] {
                            Outcome o;
                            o.ok = CodeEditFile::writeFile(in(dir, "main.c"), "int main(void)\n{\n    return 1;\n}\n",
                                                           &o.message);
                            return o;
                        });
                    }});
    list.push_back({"source file with a second link", "linked.c", [](const QString &dir) {
                        // Both names keep seeing one file: the new bytes are copied into it once
                        // complete, and the old ones put back when that fails.
                        writeFile(in(dir, "linked.c"), "int linked = 1;\n");
                        EXPECT_EQ(::link(QFile::encodeName(in(dir, "linked.c")).constData(),
                                         QFile::encodeName(in(dir, "alias.c")).constData()),
                                  0);
                        return std::function<Outcome()>([dir] {
                            Outcome o;
                            o.ok = CodeEditFile::writeFile(in(dir, "linked.c"), "int linked = 22;\n", &o.message);
                            EXPECT_EQ(readFile(in(dir, "alias.c")), readFile(in(dir, "linked.c")));
                            return o;
                        });
                    }, false, true, true, false});
    list.push_back({"solution file", "S.wzp", [](const QString &dir) {
                        auto system = std::make_shared<ProjectSystem>();
                        projectSystem = system.get();
                        ProjectElement *solution = system->createSolution(QStringLiteral("S"), dir);
                        system->createProject(solution, QStringLiteral("P"), dir, QString());
                        system->loadedSolution();
                        EXPECT_TRUE(system->saveProjectFile(solution));
                        EXPECT_TRUE(QFileInfo::exists(in(dir, "S.wzp")));
                        system->createProject(solution, QStringLiteral("Q"), dir, QString());
                        return std::function<Outcome()>([system, solution] {
                            Outcome o;
                            o.ok = system->saveProjectFile(solution);
                            o.message = system->saveError();
                            system->closeSolution();
                            projectSystem = nullptr;
                            return o;
                        });
                    }});
    list.push_back({"session file (with the bookmarks)", "S.wzs", [](const QString &dir) {
                        writeFile(in(dir, "S.wzs"), "<?xml version=\"1.0\"?>\n<session><Files/></session>\n");
                        return std::function<Outcome()>([dir] {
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
                        return std::function<Outcome()>([dir] {
                            const CopyIntoProject::Result r =
                                CopyIntoProject::copy(in(dir, "source.c"), in(dir, "copied.c"), [] { return false; });
                            return Outcome{r.outcome == CopyIntoProject::Outcome::Copied, r.message};
                        });
                    }});
    list.push_back({"target list", "targets.xml", [](const QString &dir) {
                        writeFile(in(dir, "targets.xml"), "<!DOCTYPE DravoOmbrel_Target_Definition_File>\n<objects>"
                                                          "<Simulator name=\"old\"/></objects>\n");
                        return std::function<Outcome()>([dir] {
                            TargetDefinitions definitions;
                            return fromException([&] { definitions.saveToFile(in(dir, "targets.xml")); });
                        });
                    }});
    list.push_back({"command log", ".dravo_commands", [](const QString &dir) {
                        // Many more lines than names: the next record writes the log anew, whole.
                        QByteArray log;
                        for (int i = 0; i < 400; ++i)
                            log += QByteArray(40, char('a' + i % 6)) + " a.o\n";
                        writeFile(in(dir, ".dravo_commands"), log);
                        return std::function<Outcome()>([dir] {
                            Outcome o;
                            o.ok = CommandLog::record(in(dir, "b.o"), QByteArray(40, 'f')) && CommandLog::sync();
                            return o;
                        });
                    }, false, true, false});
    for (const char *type : {"hex", "srec", "bin"}) {
        static std::map<std::string, std::string> names;
        const std::string target = std::string("image.") + type;
        names[type] = target;
        list.push_back({type, names[type].c_str(), [type, target](const QString &dir) {
                            const QString path = dir + QLatin1Char('/') + QString::fromStdString(target);
                            writeFile(path, "old image");
                            return std::function<Outcome()>([type, path] {
                                return fromException([&] {
                                    auto buffer = CodeBuffer::make(QString::fromLatin1(type), path);
                                    if (!buffer)
                                        throw HException(QStringLiteral("no writer"));
                                    buffer->setAddress(0x1000);
                                    for (int i = 0; i < 300; ++i)
                                        buffer->addByte(unsigned(i & 0xFF));
                                    buffer->endRecord(0x1000); // completes the file
                                });
                            });
                        }});
    }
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
                            packages.setUserInterface(&told);
                            Outcome o;
                            o.ok = packages.addRemoveIncludeToFromXMLFile(dir, true, QStringLiteral("targets"),
                                                                          QStringLiteral("project_templates.xml"),
                                                                          QStringLiteral("projects"),
                                                                          QStringLiteral("targets/Foo/templates.xml"),
                                                                          true, QStringLiteral("Foo"));
                            o.message = told.said;
                            return o;
                        });
                    }});
    list.push_back({"installer record", "install.xml", [](const QString &dir) {
                        writeFile(in(dir, "install.xml"), "<!DOCTYPE Install><configuration/>\n");
                        return std::function<Outcome()>([dir] {
                            InstallConfigurationList root;
                            Outcome o;
                            o.ok = root.save(in(dir, "install.xml"));
                            return o;
                        });
                    }, false, true, false});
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
    list.push_back({"XML document (dravoxml, memory maps)", "doc.xml", [](const QString &dir) {
                        writeFile(in(dir, "doc.xml"), "<old/>\n");
                        return std::function<Outcome()>([dir] {
                            XMLDocument document(false);
                            EXPECT_TRUE(document.loadFromString("<new a=\"1\"/>"));
                            Outcome o;
                            o.ok = document.save(QFile::encodeName(in(dir, "doc.xml")).constData(), 2);
                            o.message = QString::fromUtf8(document.errorText());
                            return o;
                        });
                    }});

    // The programs.
    list.push_back({"dravocopy", "copy.txt", [](const QString &dir) {
                        writeFile(in(dir, "from.txt"), "new copy\n");
                        writeFile(in(dir, "copy.txt"), "old copy\n");
                        // Staging projects make their outputs read-only: still replaced, never lost.
                        QFile::setPermissions(in(dir, "copy.txt"), QFile::ReadOwner);
                        return program(DRAVOCOPY, {in(dir, "from.txt"), in(dir, "copy.txt")}, dir);
                    }, true});
    list.push_back({"dravocopy -expandmacros", "expanded.txt", [](const QString &dir) {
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
                        const QString elf = armElf(dir);
                        writeFile(in(dir, "symbols.txt"), "old listing\n");
                        return program(DRAVODUMP, {QStringLiteral("-symbols"), elf, in(dir, "symbols.txt")}, dir);
                    }, true});
    list.push_back({"ELF writer (dravodump -setVFPflags)", "prog.elf", [](const QString &dir) {
                        const QString elf = armElf(dir);
                        return program(DRAVODUMP, {QStringLiteral("-setVFPflags"), elf}, dir);
                    }, true});
    return list;
}

// Every file below the folder with its bytes (a link with what it names).
std::map<QString, QByteArray> snapshot(const QString &root)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = QDir(root).relativeFilePath(it.filePath());
        if (info.isSymLink())
            files[name] = "-> " + info.symLinkTarget().toUtf8();
        else if (info.isDir())
            files[name] = "<dir>";
        else
            files[name] = readFile(it.filePath()) + " mode " + QByteArray::number(int(info.permissions()), 8);
    }
    return files;
}

std::string names(const std::map<QString, QByteArray> &files)
{
    std::string text;
    for (const auto &[name, bytes] : files)
        text += name.toStdString() + " (" + std::to_string(bytes.size()) + ") ";
    return text;
}

struct Fault
{
    const char *errorName;
    int error;
};
const Fault kFaults[] = {{"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EIO", EIO}, {"EROFS", EROFS}};

class WritersUnderFaults : public testing::TestWithParam<size_t>
{
};

// One run: the fault given by step and at; returns the number of faults the shim made.
long runOnce(const Writer &w, const char *step, int at, const Fault &fault)
{
    SCOPED_TRACE(std::string(step) + (std::string(step) == "write" ? " " + std::to_string(at) : "") + " "
                 + fault.errorName);
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    const std::function<Outcome()> save = w.setUp(dir);
    const QString target = in(dir, w.target);
    const std::map<QString, QByteArray> before = snapshot(dir);

    g_spec = QStringLiteral("match=%1;step=%2;at=%3;errno=%4")
                 .arg(QFileInfo(target).fileName(), QString::fromUtf8(step))
                 .arg(at)
                 .arg(QString::fromUtf8(fault.errorName));
    long faults = 0;
    Outcome o;
    if (w.program) {
        o = save();
        const qsizetype mark = o.message.lastIndexOf(QStringLiteral("\n#faults="));
        faults = o.message.mid(mark + 9).toLong();
        o.message.truncate(mark);
    } else {
        dravo_fault_set(g_spec.toUtf8().constData());
        o = save();
        faults = dravo_fault_count();
        dravo_fault_set(nullptr);
    }
    g_spec.clear();

    if (faults == 0) {
        EXPECT_TRUE(o.ok) << "nothing failed, yet the writer failed: " << o.message.toStdString();
        return 0;
    }
    EXPECT_FALSE(o.ok) << "the writer reported success on a failing disk";
    const std::map<QString, QByteArray> after = snapshot(dir);
    EXPECT_EQ(names(after), names(before)) << "a file was left or lost";
    EXPECT_TRUE(after == before) << "a file changed: " << readFile(target).left(200).toStdString();
    if (w.says) {
        EXPECT_TRUE(o.message.contains(target))
            << "the message does not name " << target.toStdString() << ": " << o.message.toStdString();
        const QString reason = QString::fromLocal8Bit(std::strerror(fault.error));
        EXPECT_TRUE(o.message.contains(reason))
            << "the message does not say " << reason.toStdString() << ": " << o.message.toStdString();
    }
    return faults;
}

TEST_P(WritersUnderFaults, EveryStepFailsAndTheOldFileStays)
{
    const Writer w = writers().at(GetParam());
    SCOPED_TRACE(w.name);
    if (std::string(w.name).find("dravodump") != std::string::npos)
        DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    for (const Fault &fault : kFaults) {
        for (const char *step : {"open", "fsync", "close", "rename"}) {
            const long faults = runOnce(w, step, 1, fault);
            if ((std::string(step) != "fsync" || w.syncs) && (std::string(step) != "rename" || w.renames))
                EXPECT_GT(faults, 0) << "the writer never reached the step " << step;
        }
        // Each write in turn, to the one after the last: that run succeeds.
        int at = 1;
        for (; at < 200; ++at)
            if (runOnce(w, "write", at, fault) == 0)
                break;
        EXPECT_GT(at, 1) << "the writer wrote nothing";
        EXPECT_LT(at, 200);
    }
}

INSTANTIATE_TEST_SUITE_P(AllWriters, WritersUnderFaults, testing::Range(size_t(0), writers().size()),
                         [](const testing::TestParamInfo<size_t> &info) {
                             std::string name = writers().at(info.param).name;
                             std::string out;
                             for (char c : name)
                                 out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return std::to_string(info.param) + "_" + out;
                         });

// A damaged settings file whose copy cannot be made (the copy's creation or its writes fail) is
// told as such and never saved over: its readable part written back would lose the rest.
TEST(WritersUnderFaultsSettings, ADamagedFileThatCannotBeCopiedIsLeftAsItIs)
{
    const QByteArray damaged = "<!DOCTYPE DravoWorks_Settings_File>\n<settings>\n"
                               "  <setting name=\"a\">1</setting>\n  <setting name=\"b\">2</se";
    for (const Fault &fault : kFaults) {
        for (const char *step : {"open", "full", "fsync"}) {
            SCOPED_TRACE(std::string(step) + " " + fault.errorName);
            QTemporaryDir tmp;
            const QString path = in(tmp.path(), "settings.xml");
            writeFile(path, damaged);
            dravo_fault_set(QStringLiteral("match=settings.xml.damaged-;step=%1;errno=%2")
                                .arg(QString::fromUtf8(step), QString::fromUtf8(fault.errorName))
                                .toUtf8()
                                .constData());
            QString damage;
            {
                Settings s;
                s.setPath(Path(path));
                dravo_fault_set(nullptr);
                damage = s.takeDamage();
                EXPECT_EQ(s.readEntry(QStringLiteral("a")), QStringLiteral("1"));
                s.writeEntry(QStringLiteral("c"), QStringLiteral("3"));
                EXPECT_FALSE(s.save());
                s.sync();
            }
            EXPECT_TRUE(damage.startsWith(path + QStringLiteral(":"))) << damage.toStdString();
            EXPECT_TRUE(damage.endsWith(QStringLiteral("No copy of the damaged file could be kept: it is left as it is, "
                                                       "and no settings are saved to it.")))
                << damage.toStdString();
            EXPECT_EQ(readFile(path), damaged);
            EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.xml"});
        }
    }
}

// Without a fault every writer succeeds: the table itself is sound.
TEST(WritersUnderFaultsTable, EveryWriterSucceedsOnASoundDisk)
{
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.name);
        if (std::string(w.name).find("dravodump") != std::string::npos)
            DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
        QTemporaryDir tmp;
        const std::function<Outcome()> save = w.setUp(tmp.path());
        const Outcome o = save();
        EXPECT_TRUE(o.ok) << o.message.toStdString();
        EXPECT_TRUE(QFileInfo::exists(in(tmp.path(), w.target)));
        // Nothing but what the writer writes is left beside it.
        for (const QString &name : QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(name.contains(QStringLiteral(".save-"))) << name.toStdString();
    }
}

} // namespace
