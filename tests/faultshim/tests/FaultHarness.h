// The harness of the writers' fault tests: a writer's save is run with the preloaded shim
// (tests/faultshim) making one step of writing its file fail, and the folder is compared byte for
// byte with what it was. Included by one test file of each executable.
#pragma once

#include "foundation/HException.h"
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

// One run: the fault given by step and at; returns the number of faults the shim made.
long runOnce(const Writer &w, const char *step, int at, const Fault &fault)
{
    SCOPED_TRACE(std::string(step) + " " + std::to_string(at) + " " + fault.errorName);
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    const std::function<Outcome()> save = w.setUp(dir);
    const QString target = in(dir, w.target);
    const std::map<QString, QByteArray> before = snapshot(dir);

    // A write is counted by at; every other step by nth (its at-th call into the file).
    const bool write = std::string(step) == "write";
    g_spec = QStringLiteral("match=%1;step=%2;%3=%4;errno=%5")
                 .arg(QFileInfo(target).fileName(), QString::fromUtf8(step), QLatin1String(write ? "at" : "nth"))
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

// Every step of the writer's save fails in turn, with each error: each open, sync, close and
// rename of the file (or its temporaries) until one past the last, then each write until one
// past the last.
void checkEveryStep(const Writer &w)
{
    SCOPED_TRACE(w.name);
    if (std::string(w.name).find("dravodump") != std::string::npos)
        DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    for (const Fault &fault : kFaults) {
        // A read-only file system refuses every call of a step, never one alone (nth=0: all).
        const bool everywhere = fault.error == EROFS;
        for (const char *step : {"open", "fsync", "close", "rename"}) {
            const long faults = runOnce(w, step, everywhere ? 0 : 1, fault);
            if ((std::string(step) != "fsync" || w.syncs) && (std::string(step) != "rename" || w.renames)) {
                EXPECT_GT(faults, 0) << "the writer never reached the step " << step;
            }
            for (int nth = 2; !everywhere && faults > 0 && nth < 20; ++nth)
                if (runOnce(w, step, nth, fault) == 0)
                    break;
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


} // namespace
