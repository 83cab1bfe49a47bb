// Turning lines of tool output into located diagnostics for the build log and the error list.
#pragma once

#include "foundation/Bookmark.h"

#include <QByteArray>
#include <QString>

#include <optional>

// One parser serves every line of one build log. parse() reads a line into the bookmark; its
// result says whether one of the parser's rules applied, the bookmark's level whether the line
// is a diagnostic at all (level 0: it is not). filterOut() tells the log to drop a line unseen.
class DiagnosticParser
{
public:
    virtual ~DiagnosticParser();

    // workingDirectory: where the tool ran; generator: the file name of the program that wrote
    // the line (for example "ld"); line: without its line end; fromStandardError: the stream.
    virtual bool parse(const QString &workingDirectory, const QString &generator, const QString &line,
                       Bookmark &bookmark, bool fromStandardError) = 0;
    virtual bool filterOut(const QString &workingDirectory, const QString &generator, const QString &line);
};

// Reads the location prefix "file:line:column" of a line given as 8-bit (UTF-8) text.
// The file name starts at the first "/" or "./" that opens the text or follows a space, else at
// the start; it ends at the first ":" after that. Line and column are -1 when absent. Returns
// the position just after the parsed location, or nothing when there is no ":".
std::optional<qsizetype> findFilenameAndLineColumn(const QByteArray &text, QByteArray &fileName,
                                                   int &line, int &column);

namespace diagnostics {

// A file named in tool output, as a path to look up: absolute names stay, relative ones are
// taken from the working directory (from the current directory when that is empty).
QString resolve(const QString &workingDirectory, const QString &fileName);

// Whether a place named in tool output exists, and its canonical form. A build names the same
// few files in thousands of lines, so what the file system said of a place is kept for a
// moment (a second) on the reading thread instead of being asked again for every line.
bool placeExists(const QString &location);
QString canonicalPlace(const QString &location);

// The state shared by the GCC and standard parsers while they read one line.
struct LineReading
{
    bool recognised = false;
    Bookmark::Level level = Bookmark::NoLevel;
    QString message;
    QString location;
    int line = -1;
    int column = -1;

    // The location step: the line's location prefix, the file resolved and kept only when it
    // exists, and level 4 with the rest of the line when a line number precedes a text.
    void readLocation(const QString &workingDirectory, const QByteArray &text);
    // The keyword table ("error: ", "Error: ", "warning: ", "Warning: ", "note: ", "Info: ", in
    // this order; the first found decides wherever it stands). True on a match.
    bool readKeyword(const QString &lineText);
    Bookmark bookmark() const;
};

} // namespace diagnostics
