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
// The index's words of a page by its rules, one character at a time: outside tags ('<' to the
// next '>'; a tag that never ends ends the page), the seven entity references read as their
// characters (&middot; as no word character), runs of word characters, lower-cased.
QStringList textPageWords(const QByteArray &page);
