/*
 * Reads one log line's location first, then its keyword, and fills in the bookmark even when it
 * returns false.
 */
#include "buildsystem/StandardDiagnosticParser.h"

bool StandardDiagnosticParser::parse(const QString &workingDirectory, const QString &, const QString &line,
                                     Bookmark &bookmark, bool)
{
    diagnostics::LineReading r;
    r.readLocation(workingDirectory, line.toUtf8());
    if (r.readKeyword(line))
        r.recognised = true;
    bookmark = r.bookmark();
    return r.recognised;
}
