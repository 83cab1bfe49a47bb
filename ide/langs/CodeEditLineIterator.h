// A line source for one file, for the tools that read sources line by line (the declaration
// parser, find in files): the open editor's text when the file is open in the IDE, unsaved
// changes included, otherwise the file on disk, decoded as the editor would decode it (UTF-8, else
// the locale's encoding, else ISO-8859-1; lines end at LF, CR LF or a lone CR).
#pragma once

#include "foundation/Path.h"

#include <QFile>
#include <QString>
#include <QTextStream>

#include <functional>
#include <memory>

// The lines of an open editor's buffer, as the main window hands them out.
class CodeEditLineSource
{
public:
    virtual ~CodeEditLineSource() = default;
    virtual int lineCount() const = 0;
    virtual QString line(int index) const = 0;
};

class CodeEditLineIterator
{
public:
    // Gives the buffer of the editor open on the path, or null when none is open. The main
    // window installs it; without one every file is read from disk.
    using OpenDocumentLookup = std::function<std::unique_ptr<CodeEditLineSource>(const Path &)>;
    static void setOpenDocumentLookup(OpenDocumentLookup lookup);
    static bool hasOpenDocumentLookup();

    explicit CodeEditLineIterator(const Path &file);
    ~CodeEditLineIterator();

    CodeEditLineIterator(const CodeEditLineIterator &) = delete;
    CodeEditLineIterator &operator=(const CodeEditLineIterator &) = delete;

    // Files larger than this are read as unreadable ones are.
    static constexpr qint64 maximumFileSize = qint64(512) << 20;

    // Stores the next line, without its line end, and returns true; false at the end, at once
    // for a file that cannot be read, and on every later call. A line end at the very end of
    // the file starts no further line.
    bool getLine(QString &line);

private:
    std::unique_ptr<CodeEditLineSource> m_buffer;
    int m_next = 0;
    // A file on disk: its text as the editor would decode it, and where the next line starts.
    QString m_text;
    qsizetype m_position = 0;
    bool m_done = false;
};
