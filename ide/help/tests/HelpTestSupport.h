// Helpers of the help tests: the cache writer tool, outside programs, the fixture help tree.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// Runs a program with arguments (no shell); returns its standard output. A program that cannot
// start or exits with a status other than 0 fails the calling test.
QByteArray runTool(const QString &program, const QStringList &arguments, const QByteArray &input = QByteArray());
// Writes the cache described by the JSON text with the QDataStream writer; returns its bytes.
QByteArray writeCache(const QByteArray &json, const QString &outPath);
QByteArray readFileBytes(const QString &path);
QString fixtureDirectory();
