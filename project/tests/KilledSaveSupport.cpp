/*
 * Runs a saving program with the fault shim preloaded, either to count its calls of one step or to
 * have it killed at a chosen call. Both functions put a plan into the program's environment, wait
 * for its end and then read the shim's report. The report lies in a temporary directory that is
 * removed when the function returns, so it must be read before that.
 */
#include "project/tests/KilledSaveSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <climits>

namespace dravo::test {

namespace {

// The shim's report: "writes=N calls=K faults=M"; the value of the field, -1 when absent.
long reported(const QString &report, const char *field)
{
    QFile file(report);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The '=' belongs to the comparison, so a field can't match a longer name that starts alike;
    // for "calls=12" the text after position 6 is "12".
    for (const QByteArray &word : file.readAll().trimmed().split(' '))
        if (word.startsWith(QByteArray(field) + '='))
            return word.mid(int(qstrlen(field)) + 1).toLong();
    return -1;
}

// The program started under the shim with the plan; its end (bounded only against a hang).
bool runUnderShim(const SavingProgram &saving, const QString &plan, QProcess &process)
{
    // A copy, so the caller's environment stays as it was and the same program can be run again
    // with another plan.
    QProcessEnvironment environment = saving.environment;
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(DRAVO_FAULTSHIM));
    environment.insert(QStringLiteral("DRAVO_FAULT"), plan);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(saving.program, saving.arguments);
    // False both when the program doesn't start and when ten minutes pass; in the second case it
    // is still running.
    return process.waitForStarted() && process.waitForFinished(600000);
}

} // namespace

long callsOfStep(const SavingProgram &saving, const QString &step)
{
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("report"));
    // A kill at a call that never comes: every call of the step is counted and made.
    QProcess process;
    const QString plan = QStringLiteral("match=%1;step=%2;action=kill;at=%3;report=%4")
                             .arg(saving.match, step)
                             .arg(LONG_MAX)
                             .arg(report);
    if (!runUnderShim(saving, plan, process) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return -1;
    return reported(report, "calls");
}

bool killAtStep(const SavingProgram &saving, const QString &step, long at, QString *why)
{
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("report"));
    QProcess process;
    const QString plan =
        QStringLiteral("match=%1;step=%2;action=kill;at=%3;report=%4").arg(saving.match, step).arg(at).arg(report);
    if (!runUnderShim(saving, plan, process)) {
        // Ends a program that hung, and waits for it so that it is gone before the QProcess is
        // destroyed.
        process.kill();
        process.waitForFinished();
        *why = QStringLiteral("did not end");
        return false;
    }
    // Both conditions are needed: a crash exit alone could be the program's own crash, and one
    // reported fault shows that the shim struck.
    if (process.exitStatus() != QProcess::CrashExit || reported(report, "faults") != 1) {
        *why = QStringLiteral("ended with status %1 after %2 calls of %3, not killed at call %4")
                   .arg(process.exitCode())
                   .arg(reported(report, "calls"))
                   .arg(step)
                   .arg(at);
        return false;
    }
    return true;
}

} // namespace dravo::test
