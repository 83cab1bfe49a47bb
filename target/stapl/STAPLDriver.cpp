// The STAPL run: the three log groups around parsing, checking and executing, and the end of
// every run, which frees all syntax-tree nodes.
#include "target/stapl/STAPLParser.h"

#include "foundation/Path.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Returns a reference to the stored pointer, so setLog and log() can assign through the call.
STAPLLog *&currentLog()
{
    static STAPLLog *log = nullptr;
    return log;
}

// Empties the node registry however the run ends.
class RunScope
{
public:
    RunScope() { STAPLTreeRegistry::setAutoDelete(true); }
    ~RunScope() { STAPLTreeRegistry::clear(); }
    RunScope(const RunScope &) = delete;
    RunScope &operator=(const RunScope &) = delete;
};

constexpr int groupFlags = 0x4100;
constexpr int resultKind = 0x100;

} // namespace

// Only the pointer is stored, so the log must outlive the runs that write to it. After a null the
// next log() call installs the fallback.
void STAPLParser::setLog(STAPLLog *log)
{
    currentLog() = log;
}

STAPLLog *STAPLParser::log()
{
    if (!currentLog()) {
        static STAPLTextLog fallback;
        currentLog() = &fallback;
    }
    return currentLog();
}

void STAPLParser::parse(const QString &runFileName, const QString &text)
{
    STAPLContext programContext;
    fileName = runFileName;
    STAPLLog *out = log();
    out->clear();
    const RunScope scope;
    out->beginGroup(QStringLiteral("Parsing STAPL Script \"%1\"").arg(QFileInfo(fileName).fileName()), groupFlags);
    source = text;
    pos = 0;
    line = 1;
    m_nesting = 0;
    m_abandoned = false;
    program = nullptr;
    getChar();
    getToken();
    parseProgram();
    out->endGroup(QString());
    // The log's error count decides whether the next phase starts, here and again after the check.
    if (out->errors()) {
        out->addMessage(QStringLiteral("Compilation failed"), resultKind);
        return;
    }
    out->addMessage(QStringLiteral("Parsing successful"), resultKind);
    if (!program)
        return;

    out->beginGroup(QStringLiteral("Semantic checking"), groupFlags);
    check(programContext);
    out->endGroup(QString());
    if (out->errors())
        return;

    out->beginGroup(QStringLiteral("Executing script"), groupFlags);
    // A failed run becomes an error in the log, and catching it here lets the lines below still
    // clear the shared target and close the group.
    try {
        compile();
    } catch (const STAPLException &e) {
        out->addError(e.message);
    }
    target = nullptr;
    out->endGroup(QString());
}

// False means only that the file could not be opened; a script that fails to parse or run still
// gives true and leaves its errors in the log.
bool STAPLParser::runFile(const QString &path)
{
    const Path file(path);
    QFile in(file.osPathQString());
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // Latin-1 maps each byte to one character, so no byte sequence can fail to decode.
    const QString text = QString::fromLatin1(in.readAll());
    in.close();
    STAPLParser parser;
    parser.parse(file.canonicalPathQString(), text);
    return true;
}

// The comparison is case-sensitive: a name ending in .JAM is not accepted.
bool STAPLParser::isSTAPLPath(const QString &canonicalPath)
{
    return canonicalPath.endsWith(QLatin1String(".jam")) || canonicalPath.endsWith(QLatin1String(".stapl"))
        || canonicalPath.endsWith(QLatin1String(".stp"));
}

// True means the path was taken as a STAPL script, not that the run succeeded.
bool STAPLParser::runScript(const QString &canonicalPath, const QString &text)
{
    if (!isSTAPLPath(canonicalPath))
        return false;
    STAPLParser parser;
    parser.parse(canonicalPath, text);
    return true;
}
