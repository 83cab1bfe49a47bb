// The record of the commands that made each build output, kept beside the outputs as ninja
// keeps its log: a step whose commands differ from those that made its output is out of date,
// whatever setting or rule changed them.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace CommandLog {

// The file of an output directory: "<directory>/.dravo_commands". One line per output made in
// that directory: the hash of its commands (40 lower-case hex digits), one blank and the
// output's file name, up to the line end.
QString pathFor(const QString &outputPath);

// The hash of a step's commands: SHA-1 over each command's words, every word followed by a
// zero byte and every command by a newline, as 40 lower-case hex digits.
QByteArray hash(const QList<QStringList> &commands);

// The hash recorded for the output; empty when there is none (no record file, no line, or a
// damaged one).
QByteArray recorded(const QString &outputPath);

// Records the hash for the output, replacing its line, through a safe save of the whole file.
// False when the file cannot be written or the name cannot be kept on one line.
bool record(const QString &outputPath, const QByteArray &hash);

// Drops the output's line (a step that failed: its output is not what the commands make).
void forget(const QString &outputPath);

} // namespace CommandLog
