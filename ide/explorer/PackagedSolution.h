// Opening a packaged solution (.wzr): its members are written below the directory the user
// chose, each under its own name, unless the file there already has the member's time; a file
// dated later than the member is only replaced when the caller agrees. Member names that are
// absolute or climb out of the directory are refused and reported, never written.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace PackagedSolution {

// The answer to "exists and is dated later than package file - overwrite?".
enum class Answer { No, Yes, Cancel };

struct Result
{
    bool ok = false;         // every member was looked at (refused ones included)
    bool cancelled = false;  // the caller answered Cancel; files written so far stay
    QString error;           // why the package could not be read, naming the file
    QStringList written;     // destinations written, in member order
    QStringList kept;        // destinations left alone (same time, or the caller said No)
    QStringList refused;     // one line per refused member: "'<name>': <why>"
};

// Unpacks the package into directory (which is created when missing). `newer` is asked, with
// the destination path, for each destination dated later than its member; without it such a
// file is kept.
Result unpack(const QString &package, const QString &directory,
              const std::function<Answer(const QString &destination)> &newer = {});

// The solution files (*.wzp) directly in the directory, sorted by name.
QStringList solutionFilesIn(const QString &directory);

} // namespace PackagedSolution
