// The outer interpreter of the Forth system and its input sources.
#pragma once

#include "forth/ForthCode.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

// An input source: its current line and where parsing stood.
class Source
{
public:
    // Lines longer than this raise -17 "string buffer overflow" instead of growing without end
    // (a device that never sends a line end).
    static constexpr int maxLine = 1 << 20;

    virtual ~Source() = default;
    // Loads the next line and returns true, or returns false when the source is exhausted.
    virtual bool refill(FSContext *context) = 0;

    int pos = 0;
    int line = 0;
    QString fileName;
    QByteArray buffer; // the current line (Latin-1), without its terminator
};

class FileSource : public Source
{
public:
    explicit FileSource(FILE *stream) : handle(stream) {}
    ~FileSource() override { close(); }
    bool refill(FSContext *context) override;
    void close();

    FILE *handle;
};

// One line of text; line breaks inside it count as blanks.
class StringSource : public Source
{
public:
    explicit StringSource(const char *text);
    explicit StringSource(const QByteArray &text);
    bool refill(FSContext *) override { return false; }
};

struct Position {
    std::int64_t sourceId;
    Source *source;
    int in;
};

// Interprets the context's source to its end. Returns an empty string on success, else the
// text of the error that stopped it (also sent to messages).
QString interpreter(FSContext *context);
// The next word of the current line (empty at its end): blank-delimited when the delimiter is
// a space; upper-cased unless keepCase; recordPosition sets wordWhere.
QString parseWord(FSContext *context, char delimiter, bool recordPosition, bool keepCase);
// The characters from the parse position to the delimiter, which is stepped over.
QString parseTo(FSContext *context, char delimiter);
void save_position(FSContext *context, Position *position);
void restore_position(FSContext *context, Position *position);
// Skips words up to the matching [THEN] (mask bit 1) or [ELSE] (bit 2).
void discard_to(FSContext *context, unsigned mask);
// Opens a file as an input file of the context: fileId and ior 0, or ior = errno.
void file_open(FSContext *context, const QString &path, const char *mode, long long *fileId, long long *ior);
void interpret_file(FSContext *context, long long fileId);
void interpret_file(FSContext *context, const char *path);
// Pops a string cell: -3 on an empty stack, -24 "string required" for another kind.
QString forthPopString(FSContext *context);

// Converts a word as a number: true with the cell (lit or flt), false when it is none.
bool convertNumber(const QString &word, X &result);
