// A saving program stopped at a known step of a save: the fault shim (tests/faultshim),
// preloaded into it, kills it without warning as it is about to make the N-th call of a step
// (open, write, fsync, close, rename) into the file, so where it stops does not depend on the
// machine's speed.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace dravo::test {

struct SavingProgram
{
    QString program;
    QStringList arguments;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString match; // the files concerned: those whose path holds this text
};

// The steps of a save the shim follows, in the order a save makes them.
inline const QStringList &saveSteps()
{
    static const QStringList steps = {QStringLiteral("open"), QStringLiteral("write"), QStringLiteral("fsync"),
                                      QStringLiteral("close"), QStringLiteral("rename")};
    return steps;
}

// Runs the program to its end (it must end by itself) under the shim and gives the number of
// calls of the step it made into the matching files; -1 when it did not end with status 0.
long callsOfStep(const SavingProgram &saving, const QString &step);

// Runs the program under the shim, which kills it at its at-th call of the step; true when it
// ended by that kill (false, with *why, when it ended otherwise or never got there).
bool killAtStep(const SavingProgram &saving, const QString &step, long at, QString *why);

} // namespace dravo::test
