// The IDE's script system under the offscreen platform, with recorded message boxes, the two
// named actions and a host that adds a probe object to the standard ones.
#include "script/gui/OmbrelScriptSystem.h"

#include "foundation/HException.h"
#include "foundation/QTxHost.h"
#include "script/ESContext.h"
#include "script/ESString.h"
#include "script/gui/ScriptSystemHost.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include <QAction>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <new>

namespace {

struct Box
{
    OmbrelMessageBox::Icon icon;
    QWidget *parent;
    QString caption;
    QString text;
    bool operator==(const Box &) const = default;
};

void PrintTo(const Box &b, std::ostream *os)
{
    *os << "{" << b.icon << ", " << b.caption.toStdString() << ", " << b.text.toStdString() << "}";
}

class OmbrelScriptSystemTest;

// "Probe": what the test looks at from inside a run.
class Probe : public ESClass
{
public:
    enum Id { State, ThrowValue, Fatal, Nested, LoadPath, Done, OutOfMemory, Reporting };
    Probe(OmbrelScriptSystem &system, int &doneCalls) : ESClass("Probe"), m_system(system), m_doneCalls(doneCalls) {}

    ESObject *installScriptObject(ESContext *context) override
    {
        ESObject *object = ESClass::installScriptObject(context);
        const char *names[] = {"state", "throwValue", "fatal", "nested", "loadPath", "done", "outOfMemory", "reporting"};
        for (int id = State; id <= Reporting; ++id)
            biinst(context, object, Builtin(names[id], names[id], 1, false, id), context->functionPrototype, this);
        return object;
    }

    void call(ESContext *context, ESObject *function, ESObject *, int, ESValue *args) override
    {
        auto text = [](const QString &t) { return ESValue::fromString(ESStringPool::intern(t)); };
        switch (function->builtinId) {
        case State:
            args[0] = text(QStringLiteral("executing=%1 stop=%2 run=%3")
                               .arg(m_system.executing())
                               .arg(Actions::find("JavaScriptStopScript")->isEnabled())
                               .arg(Actions::find("ScriptRun")->isEnabled()));
            return;
        case ThrowValue:
            throw ESException(args[0]);
        case Fatal:
            throw ESFatalError(context->toString(args[0]));
        case Nested:
            args[0] = ESValue::fromBool(m_system.execute(context->toString(args[0]), true));
            return;
        case LoadPath:
            args[0] = text(context->globalClass->loadPath().join(';'));
            return;
        case Done:
            ++m_doneCalls;
            return;
        case OutOfMemory:
            throw std::bad_alloc();
        case Reporting: {
            // A target script started from inside the run: "ok" or "failed: <message>".
            QString failure;
            const bool ran = m_system.executeReporting(context->toString(args[0]), failure);
            args[0] = text(ran ? QStringLiteral("ok") : QStringLiteral("failed: ") + failure);
            return;
        }
        }
    }

private:
    OmbrelScriptSystem &m_system;
    int &m_doneCalls;
};

class TestHost : public ScriptSystemHost
{
public:
    explicit TestHost(OmbrelScriptSystem &system) : system(system) {}
    QWidget *messageParent() override { return &window; }
    void installScriptObjects(ESContext *context, ScriptHostClasses &classes) override
    {
        installStandardScriptObjects(context, classes);
        auto probe = std::make_unique<Probe>(system, doneCalls);
        probe->installScriptObject(context);
        classes.push_back(std::move(probe));
    }
    OmbrelScriptSystem &system;
    QWidget window;
    int doneCalls = 0;
};

class OmbrelScriptSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scriptSystemHost = &host;
        OmbrelMessageBox::setHandler([this](const OmbrelMessageBox::Request &r) {
            boxes.push_back({r.icon, r.parent, r.caption, r.text});
            EXPECT_EQ(r.buttons[0], 1); // OK alone
            EXPECT_EQ(r.buttons[1], 0);
            return 1;
        });
        run.setEnabled(true);
        stop.setEnabled(false);
        Actions::add("ScriptRun", &run);
        Actions::add("JavaScriptStopScript", &stop);
    }
    void TearDown() override
    {
        OmbrelMessageBox::setHandler(nullptr);
        scriptSystemHost = nullptr;
        // Every run leaves the idle state behind, whatever ended it.
        EXPECT_FALSE(system.executing());
        EXPECT_TRUE(run.isEnabled());
        EXPECT_FALSE(stop.isEnabled());
    }
    Box box(const char *caption, const QString &text)
    {
        return {OmbrelMessageBox::Critical, &host.window, QString::fromLatin1(caption), text};
    }

    OmbrelScriptSystem system;
    TestHost host{system};
    QAction run{nullptr};
    QAction stop{nullptr};
    std::vector<Box> boxes;
};

TEST_F(OmbrelScriptSystemTest, CompletionValuesBecomeTexts)
{
    const struct
    {
        const char *script;
        QStringList texts;
    } cases[] = {
        {"42", {"42"}},
        {"6 * 7 + 'x'", {"42x"}},
        {"var u; u", {}},
        {"null", {"null"}},
        {"false", {"false"}},
        {"var o = new Object(); o.a = 1; o.b = 'x'; o", {"a", "1", "b", "x"}},
        {"var o = new Object(); o", {}},
        {"var o = new Object(); o.z = 0.5; o.y = new Object(); o", {"z", "0.5", "y", "[object Object]"}},
    };
    for (const auto &c : cases) {
        QStringList output{"kept"};
        EXPECT_TRUE(system.execute(QString::fromLatin1(c.script), false, output)) << c.script;
        EXPECT_EQ(output, QStringList{"kept"} + c.texts) << c.script;
        EXPECT_EQ(system.executeWithResult(QString::fromLatin1(c.script), false), c.texts) << c.script;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(OmbrelScriptSystemTest, FailuresAreReportedWithTheirCaptions)
{
    const struct
    {
        const char *script;
        const char *caption;
        const char *text;
    } cases[] = {
        // An Error object shows its message alone.
        {"var f = 1;\nf()", "Script Runtime Error", "line 2: not a function object"},
        {"Debug.go()", "Script Runtime Error", "line 1: Not supported"},
        {"var = ;", "Script Runtime Error", nullptr}, // a syntax error, message checked below
        // Any other thrown value is shown with its ToString.
        {"Probe.throwValue(7)", "Script Runtime Error", "Uncaught exception: 7"},
        {"Probe.throwValue('text')", "Script Runtime Error", "Uncaught exception: text"},
        {"Probe.fatal('engine limit')", "Script Fatal Error", "engine limit"},
        // C++ exceptions of the host, in the run and in turning its value into texts.
        {"1 +\nProbe.outOfMemory()", "Script Runtime Error", "line 2: out of memory"},
        {"var o = new Object(); o.a = { toString: Probe.outOfMemory }; o", "Script Runtime Error", "out of memory"},
    };
    for (const auto &c : cases) {
        boxes.clear();
        QStringList output;
        EXPECT_FALSE(system.execute(QString::fromLatin1(c.script), false, output)) << c.script;
        EXPECT_TRUE(output.isEmpty()) << c.script;
        ASSERT_EQ(boxes.size(), 1u) << c.script;
        if (c.text)
            EXPECT_EQ(boxes[0], box(c.caption, QString::fromLatin1(c.text))) << c.script;
        else
            EXPECT_TRUE(boxes[0].text.startsWith("line 1: ")) << boxes[0].text.toStdString();
        EXPECT_EQ(boxes[0].caption, c.caption);
        EXPECT_TRUE(system.executeWithResult(QString::fromLatin1(c.script), false).isEmpty());
    }
}

// A value whose ToString throws is reported like an uncaught exception, not let out.
TEST_F(OmbrelScriptSystemTest, ThrowingConversionOfTheCompletionIsReported)
{
    QStringList output;
    EXPECT_FALSE(system.execute("var o = new Object(); o.toString = 1; o.valueOf = 2; var r = new Object(); "
                                "r.bad = o; r",
                                false, output));
    EXPECT_TRUE(output.isEmpty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Script Runtime Error");
    EXPECT_TRUE(boxes[0].text.startsWith("line ")) << boxes[0].text.toStdString();
}

TEST_F(OmbrelScriptSystemTest, ActionsFollowTheRun)
{
    EXPECT_EQ(system.executeWithResult("Probe.state()", false), QStringList{"executing=1 stop=1 run=0"});
    // An action that is missing from the table is skipped.
    Actions::remove("ScriptRun");
    EXPECT_TRUE(system.execute("1", false));
    Actions::add("ScriptRun", &run);
}

TEST_F(OmbrelScriptSystemTest, RefusesANestedRun)
{
    // The nested run is refused with its box; the outer run goes on and its state is untouched.
    EXPECT_EQ(system.executeWithResult("var r = Probe.nested('1'); r + ' ' + Probe.state()", true),
              QStringList{"false executing=1 stop=1 run=0"});
    EXPECT_EQ(boxes, std::vector<Box>{box("Error", "Script already running.")});
}

// A run for a caller that reports the failure: the script's message and no box, alone or inside
// another run (whose state it leaves alone), nested to a bound; Ombrel.SetError passes on.
TEST_F(OmbrelScriptSystemTest, ReportingRunsGiveTheMessageAndNest)
{
    const struct
    {
        const char *script;
        bool ran;
        const char *failure;
    } cases[] = {
        {"var f = 1;\nf()", false, "line 2: not a function object"},
        {"Probe.throwValue('no power')", false, "Uncaught exception: no power"},
        {"Probe.fatal('engine limit')", false, "engine limit"},
        {"Probe.done(); 1", true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        QString failure;
        EXPECT_EQ(system.executeReporting(QString::fromLatin1(c.script), failure), c.ran);
        EXPECT_EQ(failure, QLatin1String(c.failure));
        EXPECT_EQ(system.executeWithResult(QStringLiteral("Probe.reporting(%1)").arg(
                                               QString::fromLatin1(c.script).replace("\n", "\\n").prepend('"').append('"')),
                                           false),
                  QStringList{c.ran ? QStringLiteral("ok") : QStringLiteral("failed: ") + QLatin1String(c.failure)});
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(host.doneCalls, 2);
    // The nested run leaves the outer run's state as it was.
    EXPECT_EQ(system.executeWithResult("Probe.reporting('Probe.state()') + ' ' + Probe.state()", false),
              QStringList{"ok executing=1 stop=1 run=0"});
    // Runs nested ten deep (each level fails when the one inside it failed) end at the bound.
    QString script = QStringLiteral("1");
    for (int i = 0; i < 10; ++i) {
        QString quoted = script;
        quoted.replace('\\', QLatin1String("\\\\")).replace('\'', QLatin1String("\\'"));
        script = QStringLiteral("var r = Probe.reporting('") + quoted + QStringLiteral("'); if (r != 'ok') throw r; r");
    }
    QString failure;
    EXPECT_FALSE(system.executeReporting(script, failure));
    EXPECT_TRUE(failure.endsWith("failed: target scripts nested more than 8 deep")) << failure.toStdString();
    try {
        system.executeReporting("Ombrel.SetError('no target')", failure);
        ADD_FAILURE() << "no exception";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "no target");
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(OmbrelScriptSystemTest, StopFromATimerEndsALoopingScript)
{
    // The timer fires only when the running script pumps events; the slot sets the flag.
    QTimer::singleShot(20, &system, &OmbrelScriptSystem::requestStop);
    system.execute("var i = 0; while (i < 1e9) i++; Probe.done()", true);
    EXPECT_EQ(host.doneCalls, 0);
    EXPECT_TRUE(system.stopRequested());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(OmbrelScriptSystemTest, StopRequestsBelongToOneRun)
{
    // A request while idle is cleared by the next run.
    system.requestStop();
    EXPECT_EQ(system.executeWithResult("var i = 0; while (i < 5000) i++; i", false), QStringList{"5000"});
    EXPECT_FALSE(system.stopRequested());
    // Without event pumping a pending timer cannot stop the run.
    bool fired = false;
    QTimer::singleShot(0, &system, [&] {
        fired = true;
        system.requestStop();
    });
    EXPECT_EQ(system.executeWithResult("var i = 0; while (i < 200000) i++; i", false), QStringList{"200000"});
    EXPECT_FALSE(fired);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fired);
}

TEST_F(OmbrelScriptSystemTest, EveryRunHasAFreshContext)
{
    EXPECT_TRUE(system.execute("g = 5; WScript.mark = 1; g", false));
    EXPECT_EQ(system.executeWithResult("typeof g + ' ' + typeof WScript.mark", false),
              QStringList{"undefined undefined"});
}

TEST_F(OmbrelScriptSystemTest, LoadPathIsTheRootsBinThenTheRoot)
{
    QTx::setApplicationPath(DRAVO_BINARY_DIR "/script", 1);
    const QString root = QTx::rootDirectory();
    ASSERT_FALSE(root.isEmpty());
    EXPECT_EQ(system.executeWithResult("Probe.loadPath()", false), QStringList{root + "/bin;" + root});
}

TEST_F(OmbrelScriptSystemTest, SetErrorPassesOnWithTheStateRestored)
{
    try {
        system.execute("Ombrel.Delay(1); Ombrel.SetError('no target'); Probe.done()", false);
        ADD_FAILURE() << "no exception";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "no target");
    }
    EXPECT_EQ(host.doneCalls, 0);
    EXPECT_TRUE(boxes.empty());
    // The system takes the next run.
    EXPECT_EQ(system.executeWithResult("Probe.state()", false), QStringList{"executing=1 stop=1 run=0"});
}

// Without a host the runs get the standard objects and boxes have no parent.
TEST_F(OmbrelScriptSystemTest, StandardObjectsWithoutAHost)
{
    scriptSystemHost = nullptr;
    EXPECT_EQ(system.executeWithResult("typeof Ombrel.SetError + typeof WScript.Echo + typeof Debug.evaluate + "
                                       "typeof DWSys.run + typeof Probe",
                                       false),
              QStringList{"functionfunctionfunctionfunctionundefined"});
    EXPECT_FALSE(system.execute("Debug.go()", false));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].parent, nullptr);
}

} // namespace
