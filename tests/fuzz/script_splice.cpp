// The script engine on programs that mostly parse: the input bytes choose productions of a
// small grammar of the language (statements, expressions, the built-in objects' names) and
// splice in whole lines of the engine's test corpus, valid scripts that use every built-in.
// Each program is compiled and run with a bound on the work, as in the plain harness.
#include "tests/fuzz/ScriptFuzzRun.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <vector>

namespace {

// Turns the input into one script text and hands it to fuzz::runScript. Generator reads the bytes
// front to back, one per choice; statement() and expression() call each other with a falling
// depth, so the nesting ends whatever the bytes are. The leaves come from the word tables through
// pick(), and whole statements also from corpusLines(), a list kept for the life of the process.
// The text depends on the bytes, the order of table entries and cases, and the corpus, so a change
// to one of these can give a saved input another meaning.
const char *const names[] = {"a", "b", "c", "o", "f", "g", "i", "s", "arguments", "this", "Math", "String",
                             "Array", "Object", "Number", "Boolean", "Date", "Function", "Error", "RangeError",
                             "TypeError", "undefined", "NaN", "Infinity", "eval", "parseInt", "isNaN"};
const char *const literals[] = {"0", "1", "-1", "2", "7", "0.5", "-0", "1e21", "4294967295", "4294967296",
                                "2147483648", "1e300", "'x'", "''", "'abc'", "'10'", "\"\\u0041\"", "null",
                                "true", "false", "[]", "{}", "[1, 2, 3]", "{p: 1, q: 'v'}", "[, , 1]"};
const char *const members[] = {"length", "prototype", "constructor", "toString", "valueOf", "push", "pop",
                               "shift", "sort", "slice", "join", "reverse", "concat", "charAt", "charCodeAt",
                               "indexOf", "lastIndexOf", "split", "substring", "toUpperCase", "fromCharCode",
                               "hasOwnProperty", "max", "min", "floor", "pow", "getTime", "toFixed", "p", "0", "1",
                               "callee", "message", "name"};
const char *const binary[] = {"+", "-", "*", "/", "%", "<<", ">>", ">>>", "<", ">", "<=", ">=", "==", "!=", "&",
                              "|", "^", "&&", "||", "=", "+=", "-=", "*=", "%=", "<<=", "|=", ","};
// The word operators carry their own blank because expression() joins operator and operand
// directly: "typeof" and "a" would otherwise run together into the name typeofa.
const char *const unary[] = {"!", "-", "+", "~", "typeof ", "void ", "delete ", "++", "--"};

// The remainder keeps every choice inside the table, but entries beyond the caller's range stay
// out of reach. With next(64) and the 27 names, choices 0, 27 and 54 all give "a"; a 65th name
// would never come up.
template<std::size_t N>
QString pick(const char *const (&table)[N], unsigned choice)
{
    return QString::fromLatin1(table[choice % N]);
}

// The corpus lines that are statements of their own, read once.
const std::vector<QString> &corpusLines()
{
    // Filled on the first call, so the corpus directory is read only once some input reaches the
    // production that splices lines.
    static const std::vector<QString> lines = [] {
        std::vector<QString> out;
        const QDir dir(QStringLiteral(DRAVO_SOURCE_DIR "/script/tests/data/corpus"));
        // Sorting by name fixes the order of the lines, and with it the line that a given index
        // picks.
        for (const QString &file : dir.entryList({QStringLiteral("*.js")}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(file));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
                const QString t = line.trimmed();
                // Only the ends of the line are looked at: "x = 1; // one" is dropped, while "}
                // while (x);" would be kept although it is no statement by itself.
                if (!t.isEmpty() && !t.startsWith(QLatin1String("//")) && t.endsWith(QLatin1Char(';')))
                    out.push_back(t);
            }
        }
        // statement() takes its index modulo the size of this list, so an empty one would mean a
        // division by zero there.
        if (out.empty())
            fuzz::fail("no corpus lines under " DRAVO_SOURCE_DIR "/script/tests/data/corpus");
        return out;
    }();
    return lines;
}

class Generator
{
public:
    // Keeps pointers into the caller's buffer and copies nothing, so the buffer must outlive the
    // generator.
    Generator(const uint8_t *data, size_t size) : m_p(data), m_end(data + size) {}

    QString program()
    {
        QString text;
        // Each pass uses at least one byte, as statement(4) starts with a choice. Empty input
        // gives an empty program, and bytes left after 40 statements are ignored.
        for (int n = 0; n < 40 && m_p != m_end; ++n)
            text += statement(4) + QLatin1Char('\n');
        return text;
    }

private:
    // The next choice among n (0 once the input is used up, the simplest production).
    unsigned next(unsigned n)
    {
        // One byte per choice, so n must lie between 1 and 256. At the end the pointer stays put
        // and the zeros complete the open statement: bytes 0, 1, 0 give "(0 + 0);", with both
        // operands and the operator filled in by zeros.
        return m_p == m_end ? 0 : *m_p++ % n;
    }

    QString name() { return pick(names, next(64)); }

    QString statement(int depth)
    {
        // At the bottom only a name or a literal can follow, which is what stops the recursion.
        if (depth <= 0)
            return expression(0) + QLatin1Char(';');
        const int d = depth - 1;
        switch (next(20)) {
        case 0: return expression(d) + QLatin1Char(';');
        case 1: return QStringLiteral("var %1 = %2;").arg(name(), expression(d));
        case 2: return QStringLiteral("if (%1) %2 else %3").arg(expression(d), statement(d), statement(d));
        // Nothing here makes a loop end: "while (1) { 0; }" is a possible result, so ending it is
        // left to the bound on the run.
        case 3: return QStringLiteral("while (%1) { %2 }").arg(expression(d), statement(d));
        case 4: return QStringLiteral("do { %1 } while (%2);").arg(statement(d), expression(d));
        case 5:
            // arg() replaces every %1 with the same text, so the loop declares, tests and
            // increments one variable.
            return QStringLiteral("for (var %1 = 0; %1 < %2; %1++) %3").arg(name(), expression(d), statement(d));
        case 6: return QStringLiteral("for (var %1 in %2) %3").arg(name(), expression(d), statement(d));
        case 7: return QStringLiteral("{ %1 %2 }").arg(statement(d), statement(d));
        case 8:
            return QStringLiteral("try { %1 } catch (%2) { %3 } finally { %4 }")
                .arg(statement(d), name(), statement(d), statement(d));
        case 9: return QStringLiteral("try { %1 } catch (%2) { %3 }").arg(statement(d), name(), statement(d));
        case 10: return QStringLiteral("throw %1;").arg(expression(d));
        case 11:
            return QStringLiteral("function %1(%2, %3) { %4 return %5; }")
                .arg(name(), name(), name(), statement(d), expression(d));
        case 12:
            return QStringLiteral("switch (%1) { case %2: %3 break; default: %4 }")
                .arg(expression(d), expression(d), statement(d), statement(d));
        case 13: return QStringLiteral("with (%1) %2").arg(expression(d), statement(d));
        // The closing break ends the endless loop after one pass, unless the inner statement
        // leaves or continues it first.
        case 14: return QStringLiteral("l: for (;;) { %1 break l; }").arg(statement(d));
        // The context is not checked, so these and the return below can also land outside a loop
        // or function.
        case 15: return next(2) ? QStringLiteral("break;") : QStringLiteral("continue;");
        case 16: return QStringLiteral("return %1;").arg(expression(d));
        default: {
            const std::vector<QString> &lines = corpusLines();
            // Two bytes reach 65536 lines where one would reach 256: high 1 and low 2 give index
            // 258. Separate declarators fix which byte is read first.
            const unsigned high = next(256), low = next(256);
            return lines[(high * 256 + low) % lines.size()];
        }
        }
    }

    QString expression(int depth)
    {
        // At depth 0 the test stops before next(4), so no byte is spent on it. Higher up, one
        // value in four ends the branch early.
        if (depth <= 0 || next(4) == 0)
            return next(2) ? name() : pick(literals, next(64));
        const int d = depth - 1;
        switch (next(16)) {
        // Passing all the texts in one arg() call matters: they are put in together, so a "%1"
        // inside a spliced text is not taken for a placeholder.
        case 0: return QStringLiteral("(%1 %2 %3)").arg(expression(d), pick(binary, next(64)), expression(d));
        case 1: return pick(unary, next(16)) + expression(d);
        case 2: return expression(d) + QLatin1Char('.') + pick(members, next(64));
        case 3: return QStringLiteral("%1[%2]").arg(expression(d), expression(d));
        case 4: return QStringLiteral("%1()").arg(expression(d));
        case 5: return QStringLiteral("%1(%2)").arg(expression(d), expression(d));
        case 6: return QStringLiteral("%1(%2, %3)").arg(expression(d), expression(d), expression(d));
        case 7: return QStringLiteral("new %1(%2)").arg(expression(d), expression(d));
        case 8: return QStringLiteral("[%1, %2]").arg(expression(d), expression(d));
        case 9: return QStringLiteral("{%1: %2}").arg(pick(members, next(64)), expression(d));
        case 10:
            // The parentheses keep this an expression at the start of a statement, where a bare
            // "function" would begin a declaration and need a name.
            return QStringLiteral("(function (%1) { %2 return %3; })").arg(name(), statement(d), expression(d));
        case 11: return QStringLiteral("(%1 ? %2 : %3)").arg(expression(d), expression(d), expression(d));
        case 12: return QStringLiteral("%1.%2(%3)").arg(expression(d), pick(members, next(64)), expression(d));
        case 13: return expression(d) + (next(2) ? QStringLiteral("++") : QStringLiteral("--"));
        case 14: return QStringLiteral("%1 = %2").arg(name(), expression(d));
        default: return QStringLiteral("(%1)").arg(expression(d));
        }
    }

    const uint8_t *m_p;
    const uint8_t *m_end;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    Generator generator(data, size);
    fuzz::runScript(generator.program());
    return 0;
}
