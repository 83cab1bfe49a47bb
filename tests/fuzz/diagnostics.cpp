// The diagnostic parsers: every line of the input through the GCC, the standard and a
// regular-expression parser, as each generator and from either stream. A recognised line makes
// a bookmark whose location, when it has one, is an existing file.
#include "buildsystem/GCCDiagnosticParser.h"
#include "buildsystem/RegexpDiagnosticParser.h"
#include "buildsystem/StandardDiagnosticParser.h"
#include "foundation/Bookmark.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    // Byte 0 chooses the generator and the stream, so an empty input has nothing to choose with.
    if (size < 1)
        return 0;
    // A real file in the work directory lets a line such as "main.c:1: error: x" name something
    // that exists.
    static const QString work = QFileInfo(fuzz::writeScratch("main.c", QByteArray("int x;\n"))).absolutePath();
    static GCCDiagnosticParser gcc;
    static StandardDiagnosticParser standard;
    static RegexpDiagnosticParser regexp = [] {
        RegexpDiagnosticParser p;
        p.setRegexp(Bookmark::Error, QRegularExpression(QStringLiteral("^(.*):([0-9]+): error: (.*)$")));
        p.setRegexp(Bookmark::Warning, QRegularExpression(QStringLiteral("^(.*):([0-9]+): warning: (.*)$")));
        return p;
    }();
    static const QString generators[] = {QStringLiteral("cc1"), QStringLiteral("as"), QStringLiteral("ld"),
                                         QStringLiteral("gcc"), QStringLiteral("arm-none-eabi-ld")};
    // The remainder picks the generator and bit 3 the stream: byte 13 gives index 3, "gcc", from
    // standard error, while byte 5 gives "cc1" from the other stream.
    const QString &generator = generators[data[0] % 5];
    const bool fromStandardError = data[0] & 8;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        for (DiagnosticParser *parser : {static_cast<DiagnosticParser *>(&gcc), static_cast<DiagnosticParser *>(&standard),
                                         static_cast<DiagnosticParser *>(&regexp)}) {
            (void)parser->filterOut(work, generator, line);
            // Made anew for each parser, so that a location set by one cannot pass for the result
            // of the next.
            Bookmark bookmark;
            // The regular-expression parser runs but its bookmark is not checked: its patterns
            // take any text before the line number as the name, so "nowhere:3: error: x" matches
            // too.
            if (!parser->parse(work, generator, line, bookmark, fromStandardError) || parser == &regexp)
                continue;
            // A recognised line may have no location, and then there is no file to look for.
            if (!bookmark.url().isEmpty())
                fuzz::check(QFileInfo::exists(bookmark.url()), "a location names no file",
                            (line + QStringLiteral(" -> ") + bookmark.url()).toUtf8());
        }
    }
    return 0;
}
