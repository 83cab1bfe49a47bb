// The Script/WScript and Debug objects with a recording console and a fake debugger.
#include "script/tests/HostObjectSupport.h"

#include "expr/ParserException.h"
#include "script/ESContext.h"
#include "script/ESString.h"
#include "script/ScriptConsole.h"
#include "script/ScriptDebugger.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

// Keeps each line the script objects write, in order, so a test can compare the whole output at
// once.
struct RecordingConsole : ScriptConsole
{
    void appendLine(const QString &line) override { lines << line; }
    QStringList lines;
};

// Points the global scriptConsole at a console for one scope. Leaving the scope sets it to null,
// not to an earlier console, so guards must not be nested. Declare the guard after its console: it
// is then destroyed first, and the global never refers to a dead object.
class ConsoleGuard
{
public:
    explicit ConsoleGuard(ScriptConsole *console) { scriptConsole = console; }
    ~ConsoleGuard() { scriptConsole = nullptr; }
};

TEST(ScriptObject, ScriptAndWScriptAreOneObject)
{
    HostObjectContext host;
    // A property set through one name is read back through the other, which works only if both
    // names share one object.
    EXPECT_EQ(host.run("Script.x = 5; WScript.x"), "5");
    EXPECT_EQ(host.run("WScript == Script"), "true");
    EXPECT_EQ(host.run("WScript.Arguments.length"), "0");
    EXPECT_EQ(host.run("WScript.Echo.length"), "0");
}

TEST(ScriptObject, ArgumentsAreLatin1Texts)
{
    ScriptContext context;
    BuiltinScript script;
    // The byte e9 is the letter e with an acute accent in Latin-1 but an incomplete sequence in
    // UTF-8, so the text expected below comes out only if install decodes the arguments as
    // Latin-1.
    const char *argv[] = {"first", "caf\xe9"};
    script.install(context.get(), 2, argv);
    EXPECT_EQ(context.run("WScript.Arguments.length + ':' + WScript.Arguments[0] + ':' + Script.Arguments[1]"),
              QString::fromUtf8("2:first:caf\u00e9"));
    EXPECT_EQ(context.run("WScript.Arguments == Script.Arguments"), "true");
}

TEST(ScriptObject, EchoSplitsLinesIntoTheConsole)
{
    // The doubled backslashes leave the escapes for the script's own parser. In the fifth case CR
    // LF counts as one break and the lone CR as another, and the final LF leaves an empty last
    // line, which gives a, b, c and an empty string.
    const struct
    {
        const char *call;
        QStringList lines;
    } cases[] = {
        {"WScript.Echo('a\\nb')", {"a", "b"}},
        {"WScript.Echo()", {"undefined"}},
        {"Script.Echo(42)", {"42"}},
        {"WScript.Echo('')", {""}},
        {"WScript.Echo('a\\r\\nb\\rc\\n')", {"a", "b", "c", ""}},
        {"WScript.Echo('\\n\\nx')", {"", "", "x"}},
    };
    for (const auto &c : cases) {
        // A new host and console for each case keep lines and globals of one call out of the next.
        HostObjectContext host;
        RecordingConsole console;
        ConsoleGuard guard(&console);
        EXPECT_EQ(host.run(QString::fromLatin1(c.call)), "undefined") << c.call;
        EXPECT_EQ(console.lines, c.lines) << c.call;
    }
    // Without a console the text goes nowhere and the call still succeeds.
    HostObjectContext host;
    EXPECT_EQ(host.run("WScript.Echo('lost')"), "undefined");
}

// Takes the place of the object that turns a debugger's result into a script value. It holds
// whatever the debugger stored last and logs how it was bound.
struct FakeBuilder : ScriptValueBuilder
{
    void init(ESContext *c) override
    {
        context = c;
        // Emptying the value on each init keeps an earlier result from being returned when the
        // debugger stores nothing.
        value = ESValue();
        bound << c;
    }
    ESValue getESValue() override { return value; }
    ESContext *context = nullptr;
    ESValue value;
    // Each init's context, in turn (null: let go).
    QList<ESContext *> bound;
};

// A debugger with predictable answers: the value of an expression is its length, one with an
// opening parenthesis fails to parse, and "nothing" ends without touching the builder. What it was
// asked is recorded for the tests to check.
struct FakeDebugger : ScriptDebugger
{
    int numcalls() override { return int(frames.size()); }
    // Index 0 is the innermost frame. An index outside the list throws from at() and does not read
    // past the end.
    Frame *getFrame(int index) override { return frames.at(std::size_t(index)); }
    void locate(Frame *frame, QString &text, QString &file, QString &otherText, int &line,
                std::uint64_t &address) override
    {
        // Remembers which frame was asked about; the fixed file and line below should turn up
        // again in the evaluation context.
        located = frame;
        text = QStringLiteral("text");
        otherText = QStringLiteral("other");
        file = QStringLiteral("/src/main.c");
        line = 42;
        address = 0x8000;
    }
    void evaluateExpression(const DebugExpressionContext &where, const QString &expression, const QString &name,
                            ScriptValueBuilder &builder) override
    {
        // Recorded before the throw and the early return, so failed and empty evaluations leave a
        // trace too.
        contexts.push_back(where);
        expressions << expression + QLatin1Char('|') + name;
        if (expression.contains(QLatin1Char('(')))
            throw ParserException(QStringLiteral("syntax error"));
        if (expression == QLatin1String("nothing"))
            return;
        // The cast holds because the fixture's factory makes nothing but FakeBuilder objects.
        auto &fake = static_cast<FakeBuilder &>(builder);
        fake.value = ESValue::fromNumber(expression.size());
    }

    std::vector<Frame *> frames;
    Frame *located = nullptr;
    std::vector<DebugExpressionContext> contexts;
    QStringList expressions;
};

// Wires the fakes into the global hooks around each test. The host is declared last and so
// destroyed first, while the fake debugger still exists.
class DebugObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the host is built, so the factory is already in place while the Debug object
        // is installed.
        scriptValueBuilderFactory = [this] {
            auto b = std::make_unique<FakeBuilder>();
            // Ownership moves to the caller with the return; the fixture keeps a plain pointer for
            // looking inside, valid only as long as that owner keeps the builder.
            builder = b.get();
            return std::unique_ptr<ScriptValueBuilder>(std::move(b));
        };
        host = std::make_unique<HostObjectContext>();
        scriptDebugger = &debugger;
    }
    void TearDown() override
    {
        // Both hooks refer to this fixture, the factory through its captured this, so they must be
        // cleared before it is destroyed.
        scriptDebugger = nullptr;
        scriptValueBuilderFactory = nullptr;
    }

    FakeDebugger debugger;
    FakeBuilder *builder = nullptr;
    std::unique_ptr<HostObjectContext> host;
};

TEST_F(DebugObjectTest, WithoutFramesTheArgumentComesBack)
{
    EXPECT_EQ(host->run("Debug.evaluate('x')"), "x");
    EXPECT_EQ(host->run("typeof Debug.evaluate(7)"), "number");
    EXPECT_EQ(host->run("Debug.evaluate()"), "undefined");
    EXPECT_TRUE(debugger.expressions.isEmpty());
    // The view is bound and emptied even when there is nothing to evaluate, and let go of the
    // context once the call is over (a run's own engine may go before the class does).
    ESContext *const c = host->get();
    // Three evaluate calls have run, each binding the context and then releasing it with null,
    // which makes six entries.
    EXPECT_EQ(builder->bound, (QList<ESContext *>{c, nullptr, c, nullptr, c, nullptr}));
    EXPECT_EQ(builder->context, nullptr);
    // No debugger at all behaves the same.
    scriptDebugger = nullptr;
    EXPECT_EQ(host->run("Debug.evaluate('x')"), "x");
}

TEST_F(DebugObjectTest, EvaluatesInTheInnermostLocatedFrame)
{
    // The frames are only compared as addresses and never dereferenced, so two array elements are
    // enough to give distinct non-null pointers.
    int storage[2];
    Frame *inner = reinterpret_cast<Frame *>(&storage[0]);
    Frame *outer = reinterpret_cast<Frame *>(&storage[1]);
    debugger.frames = {inner, outer};
    // The fake answers with the expression's length, so 'abc' gives 3.
    EXPECT_EQ(host->run("Debug.evaluate('abc')"), "3");
    EXPECT_EQ(debugger.located, inner);
    ASSERT_EQ(debugger.contexts.size(), 1u);
    EXPECT_EQ(debugger.contexts[0].frame, inner);
    EXPECT_EQ(debugger.contexts[0].file, "/src/main.c");
    EXPECT_EQ(debugger.contexts[0].line, 42);
    EXPECT_EQ(debugger.contexts[0].text, "");
    // The part after the bar is the name handed over with the expression; here both are the same
    // text.
    EXPECT_EQ(debugger.expressions, QStringList{"abc|abc"});
    // The expression is the argument's ToString.
    EXPECT_EQ(host->run("Debug.evaluate(1234)"), "4");
    // An expression the debugger cannot parse raises an Error with the debugger's reason.
    EXPECT_EQ(host->run("Debug.evaluate('f(')"), "throw Error: line 1: syntax error");
    EXPECT_EQ(host->run("var m; try { Debug.evaluate('f('); } catch (e) { m = e.message; } m"), "line 1: syntax error");
    // A value from an earlier evaluation does not leak into one that reports nothing.
    EXPECT_EQ(host->run("Debug.evaluate('nothing')"), "undefined");
}

TEST_F(DebugObjectTest, EveryOtherMethodIsNotSupported)
{
    // The names are called one by one with two arguments, and each must raise the same script
    // error; the name is added to a failure message to show which one differed.
    const char *names[] = {"breakexpr", "breakline", "breaknow", "deletebreak", "showbreak", "showexceptions",
                           "enableexception", "stepinto", "stepover", "stepout", "go", "print", "printlocals",
                           "printglobals", "wait", "stopped", "quit", "locate", "locatepc", "locateregisters",
                           "where", "disassembly", "source", "getfilename", "getlinenumber", "setprintradix",
                           "setprintarray", "setprintstring", "echo"};
    for (const char *name : names)
        EXPECT_EQ(host->run(QStringLiteral("Debug.%1(1, 2)").arg(QLatin1String(name))),
                  "throw Error: line 1: Not supported")
            << name;
    EXPECT_EQ(host->run("var m; try { Debug.go(); } catch (e) { m = e.message; } m"), "line 1: Not supported");
}

} // namespace
