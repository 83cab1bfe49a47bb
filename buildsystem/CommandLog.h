// The record of the commands that made each build output, kept beside the outputs as ninja
// keeps its log: a step whose commands differ from those that made its output is out of date,
// whatever setting or rule changed them.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace CommandLog {

// The file of an output directory: "<directory>/.dravo_commands". One line per record of an
// output made in that directory: the hash of its commands (40 lower-case hex digits), one blank
// and the output's file name, up to the line end. Records are appended: a later line of a name
// replaces an earlier one, and a line whose hash is 40 '-' forgets the name. A last line
// without its line end (cut short by a crash) is no record. A file with many more lines than
// names is written anew, whole, through a safe save, before the next record is appended.
QString pathFor(const QString &outputPath);

// The hash of a step's commands: SHA-1 over each command's words, every word followed by a
// zero byte and every command by a newline, as 40 lower-case hex digits.
QByteArray hash(const QList<QStringList> &commands);

// The hash recorded for the output; empty when there is none (no record file, no line, or a
// damaged one).
QByteArray recorded(const QString &outputPath);

// Records the hash for the output by appending a line (nothing when it is already the record).
// False when the file cannot be written or the name cannot be kept on one line. The line is
// in the file (the system's, not yet the disk's) when this returns: a build killed after it
// leaves it readable.
bool record(const QString &outputPath, const QByteArray &hash);

// Drops the output's record (a step that failed: its output is not what the commands make).
void forget(const QString &outputPath);

// Beside the log, "<directory>/.dravo_formed", in the same format: for each output the key of
// what formed its recorded commands (StandardBuildSystem::formationKey) bound to their hash,
// so that a build that finds the same key need not form the commands again to compare them.
// Nothing else depends on it: a damaged or removed file only has the commands formed again.
QByteArray recordedFormation(const QString &outputPath);
// Whether that record is key (never for an empty key): recordedFormation(outputPath) == key
// without a copy of the record.
bool recordedFormationIs(const QString &outputPath, QByteArrayView key);
bool recordFormation(const QString &outputPath, const QByteArray &key);

// A build pass: from beginPass() to its endPass(), a record file read or appended to here is
// taken as it was then, without looking at the file again; the next pass looks at it once
// more (the IDE keeps the process from build to build, and another program may have built in
// between). Outside a pass every lookup looks at the file. Passes nest: the outermost counts.
void beginPass();
void endPass();

// Beside the log, "<directory>/.dravo_depends", in the same format but for the hash a word of
// the caller's (printable, without blanks, not 40 '-'): for each object what its dependency
// file listed (DependencyFile::keptList), so that a build need not read every object's
// dependency file again. Nothing else depends on it either. Empty, or false, as above.
QByteArray recordedDependencies(const QString &outputPath);
// The same record where the kept file holds it, without a copy: valid until the next call
// into CommandLog, which may drop or replace the kept file.
QByteArrayView recordedDependenciesInPlace(const QString &outputPath);
bool recordDependencies(const QString &outputPath, const QByteArray &word);
// Every record of that file beside the output, as (name, word) in the order the names were
// first recorded, in place and valid as above; empty when there is none.
QList<std::pair<QByteArrayView, QByteArrayView>> dependencyRecordsInPlace(const QString &outputPath);

// Writes the records appended since the last sync through to the disk and closes the files;
// the build calls it when it ends, also when it is stopped or fails. False when a file could
// not be synced or closed: the records appended to it since the last sync are then dropped
// (their outputs are built again next time) and the bytes it had before are kept.
bool sync();

// The failures to write a record file since the last call (an append, a rewrite, a sync or a
// close that failed), each once: "Could not record the build commands in "FILE": REASON".
// A failed record is never silent: the build tells these.
QStringList takeFailures();

// Makes an interrupt, a termination or a hang-up (those not ignored) first write the open
// record files through to the disk, then end the process as the signal would have. For the
// programs that build from the command line; the IDE syncs when a stopped build returns.
void syncOnInterruption();

} // namespace CommandLog
