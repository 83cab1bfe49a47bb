// A target script run by an operation of the target worker: it runs on the worker in an engine
// of its own (the window's script system never runs it), its target calls are made there, its
// messages and echoes reach the window's thread in order without the worker waiting for that
// thread, it has the objects the window's runs have, its failures are the operation's, and the
// worker's stop or the operation's Cancel end it with its own message.
#include "ide/targetviews/TargetCallbacks.h"
#include "ide/targetviews/WorkerScriptRun.h"

#include "foundation/HException.h"
#include "script/ScriptConsole.h"
#include "script/ScriptDebugger.h"
#include "script/gui/ScriptSystem.h"
#include "target/TargetReadCache.h"
#include "target/TargetWorker.h"
#include "target/tests/TargetTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

namespace {

using ide::targetviews::TargetCallbacksHost;

// Runs the window's event loop until done holds; bounded only against a hang.
template <class Done>
bool spinUntil(Done done)
{
    QDeadlineTimer hang(120000);
    while (!done() && !hang.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Memory that records the threads its calls come on.
class ThreadMemory : public ByteMemory
{
public:
    ThreadMemory() : ByteMemory(0x1000) {}
    void pokeBytes(unsigned address, unsigned length, const unsigned char *data) override
    {
        note();
        ByteMemory::pokeBytes(address, length, data);
    }
    void peekBytes(unsigned address, unsigned length, unsigned char *data) override
    {
        // As a probe's target: a thread whose reads come from the read cache does not read.
        if (gate && gate->throughCache()) {
            gate->lookup({address, 1, length}, data);
            return;
        }
        note();
        ByteMemory::peekBytes(address, length, data);
    }
    TargetReadCache *gate = nullptr;
    std::set<std::thread::id> threads()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_threads;
    }

private:
    void note()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_threads.insert(std::this_thread::get_id());
    }
    std::mutex m_lock;
    std::set<std::thread::id> m_threads;
};

// The window's script system: any run of it is counted (a worker's script must never get here).
class CountingScriptSystem : public ScriptSystem
{
public:
    bool execute(const QString &, bool) override { return ++runs, true; }
    bool executeReporting(const QString &, QString &) override { return ++runs, true; }
    bool executing() const override { return false; }
    bool stopRequested() const override { return false; }
    void requestStop() override {}
    std::atomic<int> runs{0};
};

// The console lines and the thread they came on.
class RecordingScriptConsole : public ScriptConsole
{
public:
    void appendLine(const QString &line) override
    {
        lines << line;
        threads.insert(std::this_thread::get_id());
    }
    QStringList lines;
    std::set<std::thread::id> threads;
};

// A target made on the window's thread whose call-backs are the IDE's, as the targets are.
class CallbackTarget : public MemoryTarget
{
public:
    CallbackTarget(TargetMemoryInterface *memory, RecordingHost *recording) : MemoryTarget(memory, memory, recording)
    {
        hostCallbacks = ide::targetviews::targetCallbacks();
    }
};

struct Host : TargetCallbacksHost {
    TargetWorker *targetWorker() const override { return worker; }
    bool operationCancelled() const override { return cancelled; }
    TargetInterface *scriptTarget() const override { return target; }
    ScriptSystem *scriptSystem() const override { return scripts; }
    TargetWorker *worker = nullptr;
    ScriptSystem *scripts = nullptr;
    TargetInterface *target = nullptr;
    bool cancelled = false;
};

struct Fixture {
    Fixture() : target(&memory, &recording)
    {
        host.worker = &worker;
        host.target = &target;
        host.scripts = &system;
        ide::targetviews::setTargetCallbacksHost(&host);
        savedConsole = scriptConsole;
        scriptConsole = &console;
        target.connected = true;
    }
    ~Fixture()
    {
        scriptConsole = savedConsole;
        ide::targetviews::setTargetCallbacksHost(nullptr);
    }

    // Runs the script with the call-backs' executeJavaScriptWithResult on the worker; the
    // operation's outcome once its done has run on this thread.
    TargetWorker::Outcome run(const QString &script, QStringList *result = nullptr, bool spin = true)
    {
        bool done = false;
        TargetWorker::Outcome outcome;
        QObject context;
        worker.post(
            &context,
            [this, script, result] {
                const QStringList texts = ide::targetviews::targetCallbacks()->executeJavaScriptWithResult(script);
                if (result)
                    *result = texts;
                ended = true;
            },
            [&](const TargetWorker::Outcome &o) {
                outcome = o;
                done = true;
            });
        if (!spin) {
            // The window's thread is kept from its event loop until the operation has ended
            // on the worker: a hand-off that waited for this thread would never end.
            // Bounded only against such a hang.
            QDeadlineTimer hang(60000);
            while (!ended && !hang.hasExpired())
                std::this_thread::yield();
            EXPECT_TRUE(ended) << "the script's run waited for the window's thread";
        }
        EXPECT_TRUE(spinUntil([&] { return done; }));
        return outcome;
    }

    ThreadMemory memory;
    RecordingHost recording;
    CallbackTarget target;
    TargetWorker worker;
    Host host;
    CountingScriptSystem system;
    RecordingScriptConsole console;
    ScriptConsole *savedConsole = nullptr;
    std::atomic<bool> ended{false};
};

} // namespace

TEST(WorkerScriptRun, TheScriptRunsOnTheWorkerWithItsOwnEngineAndHandsItsOutputOver)
{
    Fixture f;
    QStringList result;
    const TargetWorker::Outcome outcome = f.run(
        QStringLiteral("TargetInterface.pokeUint32(0x100, 0xC0FFEE);"
                       "TargetInterface.message('told'); WScript.Echo('first'); Script.Echo('second\\nthird');"
                       "var seen = [typeof Ombrel.Delay, typeof Ombrel.SetError, typeof Debug.evaluate, "
                       "            typeof DWSys.fileExists, typeof TargetInterface.peekBytes].join(' ');"
                       "Ombrel.Delay(1);"
                       "[TargetInterface.peekUint32(0x100), seen]"),
        &result, false);
    EXPECT_TRUE(outcome.ok()) << outcome.error.toStdString();
    // The completion's texts as the window's runs give them: an array's elements and length.
    EXPECT_EQ(result, (QStringList{"0", "12648430", "1", "function function function function function", "length", "2"}));
    EXPECT_EQ(f.system.runs, 0) << "the window's script system ran the worker's script";
    EXPECT_EQ(f.memory.threads(), std::set<std::thread::id>{f.worker.threadId()})
        << "the script's target calls were made off the worker";
    // The echoes came after the worker went on, on the window's thread, in order.
    EXPECT_EQ(f.console.lines, (QStringList{"first", "second", "third"}));
    EXPECT_EQ(f.console.threads, std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(f.memory.bytes.mid(0x100, 4), QByteArray("\xEE\xFF\xC0\x00", 4));
}

// What ends a run early, and the failures a run passes on as the operation's.
TEST(WorkerScriptRun, FailuresAndStopsEndTheOperationWithTheirMessages)
{
    struct Case {
        const char *name;
        const char *script;
        const char *error; // the operation's error
        bool cancelFromWindow; // the operation's Cancel is set once the script runs
        bool stopWorker; // the worker's cancel (a Disconnect) once the script runs
    };
    const QString stopped = ide::targetviews::stoppedText();
    const Case cases[] = {
        {"a thrown value", "throw 'board not powered'", "Uncaught exception: board not powered", false, false},
        {"an engine error", "TargetInterface.noSuchMethod()", "line 1: not a function object", false, false},
        {"Ombrel.SetError", "Ombrel.SetError('no power')", "no power", false, false},
        // A target call that fails (as a silent probe's does) ends the script with its failure,
        // which a script cannot catch.
        {"a failed target call", "try { TargetInterface.peekUint32(0x10000) } catch (e) {} 'caught'",
         "memory access outside 0x0-0xfff", false, false},
        {"a busy loop, the worker stopped", "for (;;) {}", nullptr, false, true},
        {"a waiting loop, the worker stopped", "for (;;) Ombrel.Delay(1000)", nullptr, false, true},
        {"a busy loop, the task's Cancel", "for (;;) {}", nullptr, true, false},
        {"a waiting loop, the task's Cancel", "for (;;) Ombrel.Delay(5)", nullptr, true, false},
        // The target's own delay ends with the run too (the stop comes once the script has
        // written, so that it comes during the delay).
        {"a long target delay, the worker stopped",
         "TargetInterface.pokeUint32(0x200, 1); for (;;) TargetInterface.delay(1000000)", nullptr, false, true},
        {"a long target delay, the task's Cancel",
         "TargetInterface.pokeUint32(0x200, 1); for (;;) TargetInterface.delay(1000000)", nullptr, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        bool done = false;
        TargetWorker::Outcome outcome;
        QObject context;
        std::atomic<bool> started{false};
        f.worker.post(
            &context,
            [&] {
                started = true;
                ide::targetviews::targetCallbacks()->executeJavaScript(QString::fromLatin1(c.script));
            },
            [&](const TargetWorker::Outcome &o) {
                outcome = o;
                done = true;
            });
        while (!started)
            std::this_thread::yield();
        // A script that writes first is stopped once it has, and a moment later, inside its
        // delay. (The moment only gives the delay time to begin: a stop before it passes as
        // well.)
        if (QByteArray(c.script).startsWith("TargetInterface.poke")) {
            while (f.memory.threads().empty())
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        if (c.cancelFromWindow)
            f.host.cancelled = true;
        if (c.stopWorker)
            f.worker.cancel();
        ASSERT_TRUE(spinUntil([&] { return done; }));
        EXPECT_EQ(outcome.error, c.error ? QString::fromLatin1(c.error) : stopped);
        EXPECT_EQ(f.system.runs, 0);
    }
}

// The target's properties and the debugger are the window's: a worker's script reads and sets
// them on the window's thread while it waits, its arguments made texts on the worker first (an
// object's toString is script code, run where the script runs).
TEST(WorkerScriptRun, PropertiesAreReadAndSetOnTheWindowsThread)
{
    Fixture f;
    std::thread::id where;
    QObject context;
    bool done = false;
    f.worker.post(
        &context,
        [&] { EXPECT_TRUE(ide::targetviews::targetCallbacks()->onPropertiesThread([&] { where = std::this_thread::get_id(); })); },
        [&](const TargetWorker::Outcome &) { done = true; });
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_EQ(where, std::this_thread::get_id());

    QStringList result;
    const TargetWorker::Outcome outcome = f.run(
        QStringLiteral("var o = {toString: function() { return 'board-' + (3 + 4) }};"
                       "TargetInterface.setTargetProperty('device_id', o);"
                       "[TargetInterface.getTargetProperty('device_id'), Debug.evaluate('counter + 1')]"),
        &result);
    EXPECT_TRUE(outcome.ok()) << outcome.error.toStdString();
    // Debug.evaluate is asked on the window's thread too: with no program frames the debugger
    // gives the expression back.
    EXPECT_EQ(result, (QStringList{"0", "board-7", "1", "counter + 1", "length", "2"}));
    EXPECT_EQ(f.target.deviceId(), QStringLiteral("board-7"));
}

namespace {

// The window's debugger as the script's Debug object sees it: "*A" is the word at A, "**A" the
// word at the word at A (read byte by byte from the target's memory, a failed read swallowed
// as the debugger's evaluation swallows it); the threads it evaluated on are kept.
struct MemoryDebugger : ScriptDebugger
{
    int numcalls() override { return 1; }
    Frame *getFrame(int) override { return nullptr; }
    void locate(Frame *, QString &, QString &, QString &, int &, std::uint64_t &) override {}
    void evaluateExpression(const DebugExpressionContext &, const QString &expression, const QString &,
                            ScriptValueBuilder &builder) override
    {
        threads.insert(std::this_thread::get_id());
        QString text = expression;
        int depth = 0;
        while (text.startsWith(QLatin1Char('*'))) {
            text.remove(0, 1);
            ++depth;
        }
        unsigned value = text.toUInt(nullptr, 16);
        try {
            for (int i = 0; i < depth; ++i) {
                unsigned char bytes[4];
                target->dataMemory()->peekBytes(value, 4, bytes);
                value = unsigned(bytes[0]) | unsigned(bytes[1]) << 8 | unsigned(bytes[2]) << 16 | unsigned(bytes[3]) << 24;
            }
        } catch (const HException &) {
            return; // no value
        }
        static_cast<NumberBuilder &>(builder).value = ESValue::fromNumber(double(value));
    }
    struct NumberBuilder : ScriptValueBuilder {
        void init(ESContext *) override { value = ESValue(); }
        ESValue getESValue() override { return value; }
        ESValue value;
    };
    TargetInterface *target = nullptr;
    std::set<std::thread::id> threads;
};

} // namespace

// Debug.evaluate in a worker's script over a target whose reads wait on a probe: the window's
// thread evaluates, but reads nothing of the target itself; what the evaluation wants is read by
// the waiting worker, round by round (a pointer's target after the pointer), and the answers are
// the values in the target's memory.
TEST(WorkerScriptRun, DebugEvaluateIsAnsweredOnTheWindowsThreadFromReadsTheWorkerMakes)
{
    Fixture f;
    f.memory.gate = &f.target.windowReads();
    const unsigned char pointer[4] = {0x40, 0, 0, 0};
    const unsigned char word[4] = {0xEE, 0xFF, 0xC0, 0x00};
    f.memory.ByteMemory::pokeBytes(0x20, 4, pointer); // set up here, not counted
    f.memory.ByteMemory::pokeBytes(0x40, 4, word);
    MemoryDebugger debugger;
    debugger.target = &f.target;
    ScriptDebugger *savedDebugger = scriptDebugger;
    const auto savedFactory = scriptValueBuilderFactory;
    scriptDebugger = &debugger;
    scriptValueBuilderFactory = [] {
        return std::unique_ptr<ScriptValueBuilder>(std::make_unique<MemoryDebugger::NumberBuilder>());
    };
    struct Restore {
        ScriptDebugger *debugger;
        std::function<std::unique_ptr<ScriptValueBuilder>()> factory;
        ~Restore()
        {
            scriptDebugger = debugger;
            scriptValueBuilderFactory = factory;
        }
    } restore{savedDebugger, savedFactory};

    QStringList result;
    std::thread::id worker;
    const TargetWorker::Outcome outcome = f.run(
        QStringLiteral("var here = [Debug.evaluate('*20'), Debug.evaluate('**20')];"
                       "TargetInterface.pokeUint32(0x40, 7);"
                       "here.push(Debug.evaluate('**20'));"
                       "here"),
        &result);
    EXPECT_TRUE(outcome.ok()) << outcome.error.toStdString();
    EXPECT_EQ(result, (QStringList{"0", "64", "1", "12648430", "2", "7", "length", "3"}))
        << "the word written by the script is read afresh";
    EXPECT_EQ(debugger.threads, std::set<std::thread::id>{std::this_thread::get_id()}) << "evaluated on the window's thread";
    const std::set<std::thread::id> readers = f.memory.threads();
    EXPECT_EQ(readers.count(std::this_thread::get_id()), 0u) << "the window's thread read the target";
    EXPECT_EQ(readers.size(), 1u) << "the worker made the reads";
}
