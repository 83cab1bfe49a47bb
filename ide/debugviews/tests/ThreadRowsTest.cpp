// The threads window's model over a threads script: the rows, columns, numeric sort columns and
// the answers of getregs and gettls equal those of the same script run under node with a Threads
// object that follows the same rules; the script's failures become rows; registers that are not
// exactly 17 words are refused with a row and change nothing.
#include "ide/debugviews/ThreadRows.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using dravo::test::dataPath;

// Words are written as unsigned decimals, the way JavaScript prints such numbers, because the
// result is compared as text with the node driver's. "-" means that no registers were saved.
QString registersText(const std::optional<ThreadRow::Registers> &registers)
{
    if (!registers)
        return QStringLiteral("-");
    QStringList words;
    for (std::uint32_t w : *registers)
        words << QString::number(w);
    return words.join(QLatin1Char(','));
}

// The model's rows in the node driver's format.
void dump(const std::vector<std::unique_ptr<ThreadRow>> &rows, int depth, QStringList &out)
{
    // Indexed by the row's kind, so the order has to follow the enumeration in ThreadRow.
    static const char *kinds[] = {"Message", "Queue", "Thread"};
    for (const auto &r : rows) {
        // One blank of indent per level, then kind, sequence, id, registers and the column texts.
        // Any change here has to be made in the node driver too.
        out << QString(depth, QLatin1Char(' '))
                   + QStringList{QString::fromLatin1(kinds[r->kind]), QString::number(r->sequence), QString::number(r->id),
                                 registersText(r->registers), r->texts.join(QLatin1Char('|'))}
                         .join(QLatin1Char(' '));
        // Children follow directly after their parent, which keeps the lines in tree order.
        dump(r->children, depth + 1, out);
    }
}

// Looks only one level down, at threads below a queue, and returns the first of that name or null.
// The row still belongs to the model, so the pointer is for use before the next update.
ThreadRow *findRow(ThreadRows &model, const QString &name)
{
    for (const auto &r : model.rows())
        for (const auto &c : r->children)
            if (c->text(0) == name)
                return c.get();
    return nullptr;
}

// Collects the text of the top-level message rows in order; threads and queues are passed over, so
// an empty list means that nothing was reported.
QStringList messages(const ThreadRows &model)
{
    QStringList out;
    for (const auto &r : model.rows())
        if (r->kind == ThreadRow::Message)
            out << r->text(0);
    return out;
}

TEST(ThreadRows, TheScriptGivesTheRowsNodeGives)
{
    const QString script = dataPath(QStringLiteral("threads/threads.js"));
    // The same ids go to the driver and to the loops below, so both sides answer the same
    // questions.
    const QStringList ids{QStringLiteral("2"), QStringLiteral("5")};
    const dravo::test::ToolResult node =
        dravo::test::runTool(QStringLiteral("node"), QStringList{dataPath(QStringLiteral("threads/run-under-node.js")), script} + ids);
    ASSERT_EQ(node.exitCode, 0) << "node is installed by scripts/install-deps: " << node.err.toStdString();

    ThreadRows model;
    model.load(script);
    ASSERT_TRUE(model.hasContext());
    // init() runs before update(), so the columns are set up by the time rows are added.
    model.init();
    model.update();
    // The lines are gathered in the order the driver prints them: columns, numeric columns, rows,
    // getregs, then gettls. The whole text is compared at once, so the order matters.
    QStringList ours;
    ours << QStringLiteral("columns ") + model.columns().join(QLatin1Char('|'));
    QStringList numeric;
    // Bit c of the mask stands for column c: a mask of 2 gives the text "1".
    for (int c = 0; c < 32; ++c)
        if (model.numericSortMask() & (1u << c))
            numeric << QString::number(c);
    ours << QStringLiteral("numeric ") + numeric.join(QLatin1Char(','));
    dump(model.rows(), 0, ours);
    // getregs through a switch to the row of that id.
    for (const QString &id : ids) {
        ThreadRow *row = nullptr;
        for (const auto &q : model.rows())
            for (const auto &c : q->children)
                if (c->id == id.toUInt())
                    row = c.get();
        // The row is passed on to switchTo, so the test has to stop if the script made no thread
        // of that id.
        ASSERT_TRUE(row) << id.toStdString();
        const ThreadRows::Switch s = model.switchTo(row);
        ASSERT_EQ(s.action, ThreadRows::Switch::Registers);
        EXPECT_EQ(model.selectedThread(), row);
        ours << QStringLiteral("getregs ") + id + QLatin1Char(' ') + registersText(s.registers);
    }
    ours << QStringLiteral("gettls null ") + model.threadLocalStorage(std::nullopt).value_or(QStringLiteral("<none>"));
    for (const QString &id : ids)
        ours << QStringLiteral("gettls ") + id + QLatin1Char(' ')
                    + model.threadLocalStorage(id.toUInt()).value_or(QStringLiteral("<none>"));
    // join() puts no line end after the last line, while the driver's output ends with one.
    EXPECT_EQ(ours.join(QLatin1Char('\n')) + QLatin1Char('\n'), QString::fromUtf8(node.out));
}

// Registers must be exactly r0-r15 and the status register; anything else is a row saying so,
// and neither the rows nor the selected thread change.
TEST(ThreadRows, RegistersOtherThanSeventeenWordsAreRefused)
{
    struct Case {
        const char *name;
        const char *script; // defines update() and getregs(id)
        const char *message;
    };
    // The first three cases are refused while update() runs, so no thread row appears. In the
    // other three the thread is added with id 7 and the refusal comes from switchTo. An object
    // that merely has a length of 17 does not count as registers.
    const Case cases[] = {
        {"add with three words", "function update() { Threads.add('t', [1, 2, 3]); }", "add: 17 registers expected"},
        {"add with an empty array", "function update() { Threads.add('t', []); }", "add: 17 registers expected"},
        {"add with eighteen words",
         "function update() { var r = []; for (var i = 0; i < 18; i++) r[i] = i; Threads.add('t', r); }",
         "add: 17 registers expected"},
        {"getregs with five words",
         "function update() { Threads.add('t', 7); } function getregs(id) { return [1, 2, 3, 4, 5]; }",
         "getregs: 17 registers expected"},
        {"getregs with an object",
         "function update() { Threads.add('t', 7); } function getregs(id) { return {length: 17}; }",
         "getregs: 17 registers expected"},
        {"getregs with an empty array", "function update() { Threads.add('t', 7); } function getregs(id) { return []; }",
         "getregs: 17 registers expected"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ThreadRows model;
        model.loadText(QString::fromUtf8(c.script));
        model.update();
        ThreadRow *thread = nullptr;
        // These scripts open no queue, so an added thread is a top-level row.
        for (const auto &r : model.rows())
            if (r->kind == ThreadRow::Thread)
                thread = r.get();
        // Null for the add cases, where only the message is left to check.
        if (thread) {
            EXPECT_EQ(thread->id, 7u);
            const ThreadRows::Switch s = model.switchTo(thread);
            // A refused answer must leave no trace: no action for the caller, no registers kept in
            // the row, and no thread selected.
            EXPECT_EQ(s.action, ThreadRows::Switch::Nothing);
            EXPECT_FALSE(thread->registers);
            EXPECT_EQ(model.selectedThread(), nullptr);
        }
        // Comparing the whole list also shows that the refusal is reported once and not repeated.
        EXPECT_EQ(messages(model), QStringList{QString::fromUtf8(c.message)});
    }
}

// What the script does wrong, or answers that are not what the window asks for, become rows.
TEST(ThreadRows, ScriptFailuresAndValuesBecomeRows)
{
    struct Case {
        const char *name;
        const char *script;
        QStringList rows;
    };
    // A thrown Error gives its bare message without the type name, and any other thrown value gets
    // a prefix. The last two cases contain no throw of their own, and their messages begin with
    // the line number.
    const Case cases[] = {
        {"a thrown Error shows its message", "function update() { throw new Error('no kernel here'); }", {"no kernel here"}},
        {"a thrown TypeError too", "function update() { throw new TypeError('bad record'); }", {"bad record"}},
        {"a thrown value of another kind", "function update() { throw 42; }", {"Uncaught exception: 42"}},
        {"a value other than undefined", "function update() { return 'stale list'; }", {"stale list"}},
        {"a non-array object for add", "function update() { Threads.add('t', {}); }", {"line 1: array argument expected"}},
        {"no update function", "function other() {}", {"line 1: not a function object"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ThreadRows model;
        model.loadText(QString::fromUtf8(c.script));
        model.update();
        EXPECT_EQ(messages(model), c.rows);
    }
    // A file that cannot be opened leaves the model without a script context, but the reason still
    // appears as a row.
    ThreadRows missing;
    missing.load(QStringLiteral("/no/such/dir/threads.js"));
    EXPECT_FALSE(missing.hasContext());
    EXPECT_EQ(messages(missing), QStringList{"Cannot open: /no/such/dir/threads.js"});
}

TEST(ThreadRows, OrderSwitchesAndLifecycle)
{
    ThreadRows model;
    // The last argument of add decides how a thread can be switched to: b has the id 1, a has a
    // text, c has 0, and d brings its own 17 registers. getregs answers a plain number, so b can
    // never deliver registers.
    model.loadText(QStringLiteral(
        "function init() { Threads.setColumns('Name', 'Priority', 'State'); Threads.setSortByNumber('Priority'); }\n"
        "function update() { Threads.clear(); Threads.newqueue('Ready');\n"
        "  Threads.add('b', 10, 'runnable', 1); Threads.add('a', 9, 'waiting', 'x'); Threads.add('c', 'n/a', 'executing', 0);\n"
        "  var r = []; for (var i = 0; i < 17; i++) r[i] = 0x20000000 + i; Threads.add('d', 11, 'blocked', r); }\n"
        "function getregs(id) { return 7; }\n"
        "function gettls(id) { return id == null ? '__tls' : 3; }\n"));
    model.init();
    model.update();
    // Taken after update(), which creates the rows.
    ThreadRow *b = findRow(model, "b"), *a = findRow(model, "a"), *c = findRow(model, "c"), *d = findRow(model, "d");
    ASSERT_TRUE(a && b && c && d);
    // Column 0 keeps the script's order; Priority is numeric ("n/a" reads 0); State by text.
    EXPECT_EQ(model.compare(*b, *a, 0), -1);
    // Compared as text, "10" would come before "9"; setSortByNumber makes the column compare as
    // numbers.
    EXPECT_EQ(model.compare(*a, *b, 1), -1) << "9 before 10";
    EXPECT_EQ(model.compare(*c, *a, 1), -1);
    EXPECT_EQ(model.compare(*b, *a, 2), -1) << "runnable before waiting";
    // The icon follows the state text: runnable is yellow, waiting red and executing green, while
    // blocked gets steel.
    EXPECT_EQ(QStringList({b->stateIcon(), a->stateIcon(), c->stateIcon(), d->stateIcon()}),
              QStringList({"yellow", "red", "green", "steel"}));

    // Saved registers switch without getregs; id 0 or a text id go back to the processor; a
    // getregs that answers no object changes nothing.
    ThreadRows::Switch s = model.switchTo(d);
    EXPECT_EQ(s.action, ThreadRows::Switch::Registers);
    // Word 16 is the last of the 17, the status register: 0x20000000 + 16 is 0x20000010.
    EXPECT_EQ(s.registers[16], 0x20000010u);
    EXPECT_EQ(model.selectedThread(), d);
    // getregs answers 7 for b, so the switch does nothing and d stays selected.
    EXPECT_EQ(model.switchTo(b).action, ThreadRows::Switch::Nothing);
    EXPECT_EQ(model.selectedThread(), d);
    // Going back to the processor also clears the selection, which is why null is expected next.
    EXPECT_EQ(model.switchTo(a).action, ThreadRows::Switch::Processor);
    EXPECT_EQ(model.selectedThread(), nullptr);
    EXPECT_EQ(model.switchTo(model.rows().front().get()).action, ThreadRows::Switch::Nothing) << "a queue heading";
    EXPECT_EQ(model.threadLocalStorage(std::nullopt), std::optional<QString>(QStringLiteral("__tls")));
    // gettls answers 3 for a real id. Only a text is taken as an expression, so the result is
    // empty.
    EXPECT_EQ(model.threadLocalStorage(1u), std::nullopt) << "a number is no expression";
    // None of the switches above adds a message: a getregs answer that is no object is passed over
    // silently, unlike an array of the wrong length.
    EXPECT_TRUE(messages(model).isEmpty());

    // A reload keeps the numeric columns; the end of the debugging clears them.
    model.switchTo(d);
    // d was selected again just before, so the null below is the work of update(). The rows are
    // rebuilt here, and the pointers taken earlier are not used again.
    model.update();
    EXPECT_EQ(model.selectedThread(), nullptr) << "each update starts on the processor's thread";
    model.unload();
    EXPECT_FALSE(model.hasContext());
    EXPECT_TRUE(model.rows().empty());
    // The mask outlives unload(): bit 1 is column 1, Priority. Only reset() brings it back to 0.
    EXPECT_EQ(model.numericSortMask(), 2u);
    model.reset();
    EXPECT_EQ(model.numericSortMask(), 0u);
}

} // namespace
