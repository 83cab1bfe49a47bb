#include "buildsystem/GCCDiagnosticParser.h"

#include "foundation/Path.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

namespace {

// Reads the location prefix of a secondary place named in the line (the first definition, an
// including file) and makes it the bookmark's place at level 1. A relative name is the tool's:
// it is looked up from the tool's working directory. The column stays as read before.
bool readPlace(const QString &workingDirectory, const QByteArray &text, diagnostics::LineReading &r)
{
    QByteArray fileName;
    int line = -1;
    int column = -1;
    if (!findFilenameAndLineColumn(text, fileName, line, column))
        return false;
    const QString location = diagnostics::resolve(workingDirectory, QString::fromUtf8(fileName));
    if (!diagnostics::placeExists(location))
        return false;
    r.level = Bookmark::Find;
    r.location = location;
    r.line = line;
    r.recognised = true;
    return true;
}

// Whether the line may open with the name of a linker program: the expressions that read
// one need "ld:" or "ld." before the first blank, and most lines of a build have neither, so
// they are spared the expressions.
bool mayNameLinker(const QString &line)
{
    const QChar *s = line.constData();
    const qsizetype n = line.size();
    for (qsizetype i = 0; i + 2 < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c == u' ' || c == u'\t')
            return false;
        if (c == u'l' && s[i + 1] == u'd' && (s[i + 2] == u':' || s[i + 2] == u'.'))
            return true;
    }
    return false;
}

// The line up to its first blank (a space or a tab), where a program's name stands.
QStringView firstWord(const QString &line)
{
    const QChar *s = line.constData();
    qsizetype i = 0;
    while (i < line.size() && s[i] != u' ' && s[i] != u'\t')
        ++i;
    return QStringView(s, i);
}

// True when the line is the linker's own: the generator is "ld", or the line opens with the
// name of a linker program ("/usr/bin/arm-none-eabi-ld: ", "ld.bfd: "), as when the GNU rules
// link through the compiler driver and the driver's ld writes on the same stream.
const QRegularExpression &linkerName()
{
    static const QRegularExpression program(QStringLiteral("^(?:\\S*/)?(?:\\S*-)?ld(?:\\.\\w+)?: "),
                                            QRegularExpression::DontCaptureOption);
    return program;
}

// The match of the linker program's name opening the line (none when it cannot open it).
QRegularExpressionMatch matchLinkerName(const QString &line)
{
    return mayNameLinker(line) ? linkerName().match(line) : QRegularExpressionMatch();
}

bool linkerLine(const QString &generator, const QString &line)
{
    return generator == QLatin1String("ld") || matchLinkerName(line).hasMatch();
}

// The location of a line without a source position is no place to open when it names a
// program (the tool that wrote the line) rather than a file of the build.
void dropProgramLocation(diagnostics::LineReading &r)
{
    if (r.location.isEmpty() || r.line > 0)
        return;
    const QFileInfo info(r.location);
    if (info.isFile() && info.isExecutable())
        r.location.clear();
}

// A linker message without a place that names an existing linker script ("... script.ld ...")
// is located at the script.
void locateNamedScript(const QString &workingDirectory, const QString &message, diagnostics::LineReading &r)
{
    static const QRegularExpression script(QStringLiteral("([^\\s`'\"]+\\.ld)\\b"));
    for (auto it = script.globalMatch(message); it.hasNext();) {
        const QString location = diagnostics::resolve(workingDirectory, it.next().captured(1));
        const QFileInfo info(location);
        if (info.isFile() && !info.isExecutable()) {
            r.location = location;
            return;
        }
    }
}

// A line of the linker, or one it writes without its name, opening with an object file's name
// ("main.o: in function `main':", "libc.a(lib_a-exit.o): in function `exit':").
bool linkerOrItsPlace(const QString &generator, const QString &line)
{
    static const QRegularExpression objectPlace(QStringLiteral("^\\S+\\.(?:o|obj|a\\([^)]*\\)): in function `"));
    return linkerLine(generator, line) || objectPlace.match(line).hasMatch();
}

} // namespace

bool GCCDiagnosticParser::parse(const QString &workingDirectory, const QString &generator, const QString &line,
                                Bookmark &bookmark, bool fromStandardError)
{
    const QByteArray text = line.toUtf8();
    diagnostics::LineReading r;
    r.readLocation(workingDirectory, text);
    // The linker names a place in its script right after its own name, with no blank
    // ("arm-none-eabi-ld:app.ld:4: syntax error"): the place is read from there.
    static const QRegularExpression scriptPlace(
        QStringLiteral("^(?:\\S*/)?(?:\\S*-)?ld(?:\\.\\w+)?:(?=[^\\s:]+:[0-9])"),
        QRegularExpression::DontCaptureOption);
    const bool maybeLinker = mayNameLinker(line);
    if (maybeLinker) {
        if (const QRegularExpressionMatch m = scriptPlace.match(line); m.hasMatch()) {
            r = diagnostics::LineReading();
            r.readLocation(workingDirectory, line.mid(m.capturedLength()).toUtf8());
        }
    }
    dropProgramLocation(r);
    std::optional<QRegularExpressionMatch> linkerMatch;
    if (maybeLinker)
        linkerMatch = linkerName().match(line);
    const bool namesLinker = linkerMatch && linkerMatch->hasMatch();
    const bool fromLinker = generator == QLatin1String("ld") || namesLinker;
    // The compiler driver's summary of a failed link repeats what the linker has reported: no
    // diagnostic of its own.
    static const QRegularExpression linkSummary(
        QStringLiteral("^(?:\\S*/)?collect2(?:\\.exe)?: error: \\S*ld(?:\\.\\w+)? returned [0-9]+ exit status$"),
        QRegularExpression::DontCaptureOption);
    if (firstWord(line).contains(QLatin1String("collect2")) && linkSummary.match(line).hasMatch()) {
        bookmark = Bookmark();
        return false;
    }
    // After the linker's own name ("/usr/bin/arm-none-eabi-ld: main.c:(.text+0xa): ...") comes
    // the place of the message, as on the lines it writes without its name.
    if (namesLinker && r.location.isEmpty()) {
        diagnostics::LineReading rest;
        rest.readLocation(workingDirectory, line.mid(linkerMatch->capturedLength()).toUtf8());
        if (!rest.location.isEmpty())
            r = rest;
    }

    bool otherForms = true;
    // A keyword makes a diagnostic of its level, also without a location (as in the standard
    // parser): "ld: warning: app.elf has a LOAD segment with RWX permissions".
    const bool keyword = r.readKeyword(line);
    if (keyword)
        r.recognised = true;
    if (!keyword && r.level == Bookmark::NoLevel) {
        bool linkerForm = false;
        if (fromLinker) {
            if (line.endsWith(QLatin1String("first defined here"))) {
                const qsizetype colon = text.indexOf(':');
                readPlace(workingDirectory, colon < 0 ? QByteArray() : text.mid(colon + 1), r);
                linkerForm = r.level != Bookmark::NoLevel;
            }
            // The linker writes the multiple definition and the first one on one line
            // ("b.c:(.text+0x0): multiple definition of `f'; a.o:a.c:(.text+0x0): first defined
            // here"); when no place is read from it, it is still the error it reports.
            if (!linkerForm && fromStandardError) {
                const qsizetype at = line.indexOf(QLatin1String("ld: "));
                r.message = at < 0 ? line : line.mid(at + 4);
                r.level = Bookmark::Error;
                r.recognised = true;
                linkerForm = true;
            }
        }
        if (!linkerForm && line.contains(QLatin1String("undefined reference to"))) {
            r.level = Bookmark::Error;
            r.message = line;
            r.recognised = true;
            otherForms = false;
        }
    }

    if (otherForms) {
        if (line.contains(QLatin1String("cannot open")) || line.contains(QLatin1String("is full"))) {
            r.level = Bookmark::Error;
            r.message = line;
            r.recognised = true;
        } else if (r.level == Bookmark::NoLevel
                   && line.startsWith(QLatin1String("in file included from "), Qt::CaseInsensitive)) {
            readPlace(workingDirectory, line.mid(22).toUtf8(), r);
        } else if (r.level == Bookmark::NoLevel && line.startsWith(QLatin1Char(' '))
                   && line.trimmed().startsWith(QLatin1String("from "))) {
            // The further files of an include chain, one per line under the first.
            readPlace(workingDirectory, line.trimmed().mid(5).toUtf8(), r);
        }
    }
    // What follows the location's colon starts with a blank the text does not need.
    while (!r.message.isEmpty() && r.message.front().isSpace())
        r.message.remove(0, 1);
    if (fromLinker && r.level != Bookmark::NoLevel && r.location.isEmpty())
        locateNamedScript(workingDirectory, r.message, r);
    bookmark = r.bookmark();
    return r.recognised;
}

bool GCCDiagnosticParser::filterOut(const QString &, const QString &generator, const QString &line)
{
    // The compiler's context lines introduce the diagnostics that follow. Its quoted source lines
    // ("    6 |     return x;") and caret lines ("      |     ^") repeat source text, which may
    // hold any keyword, so they are dropped too. The linker's context line ("ld: b.o: in function
    // `dup':") introduces its located error as well; kept, it would count as a second error,
    // since everything the linker writes on standard error is one.
    // The plain tests go first; an expression runs only on a line that can match it.
    static const QRegularExpression excerpt(QStringLiteral("^\\s*[0-9]*\\s+\\|"),
                                            QRegularExpression::DontCaptureOption);
    return line.contains(QLatin1String(": In function '")) || line.contains(QLatin1String(": At top level:"))
        || (line.contains(QLatin1Char('|')) && excerpt.match(line).hasMatch())
        || (line.endsWith(QLatin1String("':")) && line.contains(QLatin1String("in function `"))
            && linkerOrItsPlace(generator, line));
}
