// The STAPL player's lexer, parser and checker over any text (read as ISO 8859-1, as program
// files are): every input ends with the log's result message or checked, all syntax-tree
// nodes freed, and no error without a location before the run would start (there is no
// target, so execution stops at its first step).
#include "target/stapl/STAPLParser.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    STAPLTextLog log;
    STAPLParser::setLog(&log);
    {
        STAPLParser parser;
        parser.parse(QStringLiteral("fuzz.stp"), text);
    }
    fuzz::check(STAPLTreeRegistry::count() == 0, "syntax-tree nodes left after a run");
    int unlocated = 0;
    for (const STAPLTextLog::Entry &e : log.entries())
        if (e.kind == STAPLTextLog::Entry::Error && e.file.isEmpty())
            ++unlocated;
    // Only the run start reports without a location, and only once.
    fuzz::check(unlocated <= 1, "more than one error without a location", log.text().toUtf8());
    fuzz::check(log.errors() <= 101 + 1, "parsing went on past the error limit", log.text().toUtf8());
    STAPLParser::setLog(nullptr);
    return 0;
}
