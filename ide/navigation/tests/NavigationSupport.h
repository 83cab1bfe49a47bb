// Shared helpers of the source navigation tests: parsing a text, recording events and
// diagnostics, and listing a database.
#pragma once

#include "foundation/Bookmark.h"
#include "ide/navigation/SourceBrowserCParser.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace navtest {

// Every event as one line of text.
class RecordingReceiver : public SourceBrowserEventInterface
{
public:
    void preprocessorLine(const QString &text, int line) override;
    void fixmeComment(const QString &tag, int line) override;
    void declareContainer(SourceBrowserObject::Phylum phylum, const QString &name, const QString &text,
                          const QString &scope, int line) override;
    void endContainer() override;
    void declareObject(SourceBrowserObject::Phylum phylum, const QString &name, const QString &text,
                       int line) override;
    void visibilityChange(SourceBrowserObject::Access access, int line) override;

    QStringList events;
};

class RecordingLog : public SourceBrowserLog
{
public:
    void beginGroup(const QString &text, int flags) override;
    void endGroup(const QString &text) override;
    void addResult(const Bookmark &record, int flags) override;

    QStringList lines; // "line: message" for each diagnostic, groups as "[text" and "]"
};

// A source text in a temporary file named `name`.
class SourceFile
{
public:
    SourceFile(const QByteArray &text, const QString &name = QStringLiteral("test.c"));
    QString path() const { return m_path; }
    void rewrite(const QByteArray &text);

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// Each reachable entry of the database as "kind scope.name line" (1-based declaration or
// definition line), sorted; kinds as ctags names them.
QStringList listEntries(const SourceBrowserDatabase &database);

QString phylumName(int phylum);

} // namespace navtest
