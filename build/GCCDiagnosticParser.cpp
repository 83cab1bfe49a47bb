#include "build/GCCDiagnosticParser.h"

#include "foundation/Path.h"

#include <QRegularExpression>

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
    if (!Path(location).exists())
        return false;
    r.level = Bookmark::Find;
    r.location = location;
    r.line = line;
    r.recognised = true;
    return true;
}

} // namespace

bool GCCDiagnosticParser::parse(const QString &workingDirectory, const QString &generator, const QString &line,
                                Bookmark &bookmark, bool fromStandardError)
{
    const QByteArray text = line.toUtf8();
    diagnostics::LineReading r;
    r.readLocation(workingDirectory, text);

    bool otherForms = true;
    if (!r.readKeyword(line) && r.level == Bookmark::NoLevel) {
        bool linkerForm = false;
        if (generator == QLatin1String("ld")) {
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
        }
    }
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
    static const QRegularExpression excerpt(QStringLiteral("^\\s*[0-9]*\\s+\\|"));
    return line.contains(QLatin1String(": In function '")) || line.contains(QLatin1String(": At top level:"))
        || excerpt.match(line).hasMatch()
        || (generator == QLatin1String("ld") && line.contains(QLatin1String(": in function `"))
            && line.endsWith(QLatin1String("':")));
}
