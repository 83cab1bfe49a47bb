// The breakpoint store: its rules without a debugger (groups, states, line tracking, the
// session element), and on the simulator target against gdb-multiarch on qemu-system-arm:
// rows set from the store stop where gdb's breakpoints and watchpoints stop.
#include "arm/isa/ARMBreakpoints.h"
#include "arm/target/ARMSimulatorTargetInterface.h"
#include "debugger/arm/ARMDebugger.h"
#include "debugger/tests/DebuggerTestSupport.h"
#include "debugger/tests/SessionSupport.h"
#include "ide/debugviews/BreakpointProperties.h"
#include "ide/debugviews/BreakpointStore.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "target/TargetReadCache.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDomDocument>
#include <QProcess>
#include <QRegularExpression>

#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

using namespace session;

namespace {

struct Rows {
    QString file;
    int line;
};

BreakpointListItem *addLine(BreakpointStore &store, const QString &file, int line)
{
    store.setBreakpoint(Path(file), line, BreakpointEnabled);
    return store.find(Path(file), line);
}

// The saved elements, one line each: the attributes as "name=value" sorted by name (the DOM
// writes attributes in no fixed order).
QStringList saved(const BreakpointStore &store)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Breakpoints"));
    doc.appendChild(root);
    store.saveSession(doc, root);
    QStringList lines;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        QStringList attributes;
        const QDomNamedNodeMap map = e.attributes();
        for (int i = 0; i < map.count(); ++i)
            attributes << map.item(i).nodeName() + QLatin1Char('=') + map.item(i).nodeValue();
        attributes.sort();
        lines << e.tagName() + QLatin1Char(' ') + attributes.join(QLatin1Char(' '));
    }
    return lines;
}

QDomDocument savedDocument(const BreakpointStore &store)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Breakpoints"));
    doc.appendChild(root);
    store.saveSession(doc, root);
    return doc;
}

TEST(BreakpointStore, GroupsAreUniqueAndTheDefaultComesBack)
{
    DebugViewsHost host;
    BreakpointStore store(&host);
    ASSERT_EQ(store.groups().size(), 1u);
    EXPECT_EQ(store.activeGroup()->name(), "Breakpoints");
    EXPECT_TRUE(store.activeGroup()->bold);
    BreakpointGroupItem *g = store.createGroup("uart");
    EXPECT_EQ(store.createGroup("uart"), g);
    EXPECT_EQ(store.groups().size(), 2u);
    store.setActiveGroup(g);
    EXPECT_FALSE(store.findGroup("Breakpoints")->bold);
    addLine(store, "/src/a.c", 3);
    EXPECT_EQ(g->rows.size(), 1u);
    store.deleteGroup(g);
    store.deleteGroup(store.findGroup("Breakpoints"));
    EXPECT_TRUE(store.groups().empty());
    EXPECT_EQ(store.activeGroupItem(), nullptr);
    // The next breakpoint makes "Breakpoints" again, bold and active.
    addLine(store, "/src/a.c", 4);
    ASSERT_EQ(store.groups().size(), 1u);
    EXPECT_EQ(store.groups()[0]->name(), "Breakpoints");
    EXPECT_TRUE(store.groups()[0]->bold);
}

TEST(BreakpointStore, TitlesStatesAndToggling)
{
    DebugViewsHost host;
    BreakpointStore store(&host);
    EXPECT_EQ(store.getState(Path("/src/a.c"), 10), BreakpointNone);
    int told = 0;
    QObject::connect(&store, &BreakpointStore::sourceBreakpointStateChanged, &store, [&] { ++told; });
    store.toggleBreakpoint(Path("/src/a.c"), 10);
    EXPECT_EQ(store.getState(Path("/src/a.c"), 10), BreakpointEnabled);
    EXPECT_EQ(store.find(Path("/src/a.c"), 10)->text, "a.c, line 10");
    store.toggleBreakpoint(Path("/src/a.c"), 10);
    EXPECT_EQ(store.getState(Path("/src/a.c"), 10), BreakpointNone);
    EXPECT_EQ(told, 2);

    struct Case {
        const char *name;
        QString file;
        int line;
        QString expression;
        bool hw;
        QString unit;
        QString title;
    } cases[] = {
        {"source line", "/x/y/main.c", 12, "", false, "", "main.c, line 12"},
        {"expression", "/x/main.c", 3, "counter == 8", false, "", "counter == 8"},
        {"no file", "", -1, "", false, "", "disassembly"},
        {"unit named", "/x/main.c", 7, "", true, "FPB 2", "main.c, line 7 - FPB 2"},
        {"unit without hardware", "/x/main.c", 7, "", false, "FPB 2", "main.c, line 7"},
        {"disassembly", "disassembly", -1, "0x1f4", false, "", "0x1f4"},
    };
    for (const Case &c : cases) {
        BreakpointListItem row(nullptr);
        row.filename = Path(c.file);
        row.line = c.line;
        row.expression = c.expression;
        row.useHW = c.hw;
        row.hardwareBreakpoint = c.unit;
        EXPECT_EQ(row.title(), c.title) << c.name;
    }

    // The window's commands on the selection: enable toggling, and delete.
    BreakpointListItem *r = addLine(store, "/src/b.c", 5);
    store.select(r);
    store.toggleBreakpointEnable();
    EXPECT_EQ(r->state, BreakpointDisabled);
    store.toggleBreakpointEnable();
    EXPECT_EQ(r->state, BreakpointEnabled);
    store.deleteBreakpoint();
    EXPECT_EQ(store.find(Path("/src/b.c"), 5), nullptr);
    EXPECT_EQ(store.check(), 0);
}

TEST(BreakpointStore, RowsFollowInsertedAndDeletedLines)
{
    struct Case {
        const char *name;
        int line, delta;
        std::vector<int> before, after; // lines of a.c; b.c's row at 10 never moves
    } cases[] = {
        {"delete 10-12", 10, -3, {10, 11, 12, 15, 9}, {12, 9}},
        {"insert 2 at 5", 5, 2, {5, 4}, {7, 4}},
        {"delta 0 deletes nothing", 5, 0, {5, 6}, {5, 6}},
        {"delete one line", 6, -1, {5, 6, 7}, {5, 6}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DebugViewsHost host;
        BreakpointStore store(&host);
        for (int l : c.before)
            addLine(store, "/src/a.c", l);
        addLine(store, "/src/b.c", 10);
        store.editorLinesChanged(Path("/src/a.c"), c.line, c.delta);
        std::vector<int> lines;
        for (BreakpointListItem *r : store.rows())
            if (r->filename == Path("/src/a.c")) {
                lines.push_back(r->line);
                EXPECT_EQ(r->text, QStringLiteral("a.c, line %1").arg(r->line));
            }
        EXPECT_EQ(lines, c.after);
        EXPECT_NE(store.find(Path("/src/b.c"), 10), nullptr);
    }
}

TEST(BreakpointStore, SessionRoundTripsEveryKindOfRow)
{
    DebugViewsHost host;
    BreakpointStore store(&host);
    BreakpointListItem *line = addLine(store, "/src/a.c", 42);
    line->counter = 3;
    line->useHW = true;
    line->hardwareBreakpoint = "FPB 1";
    line->action = "Stop";
    line->condition = "n > 3 && flags";
    store.setActiveGroup(store.createGroup("data"));
    store.setBreakpoint(Path("/src/a.c"), 7, QStringLiteral("counter == 8"));
    BreakpointListItem *data = store.find(QStringLiteral("counter == 8"));
    data->trigger = "Write";
    store.setBreakpoint(Path("disassembly"), -1, QStringLiteral("0x1f4"), BreakpointEnabled);
    BreakpointListItem *off = addLine(store, "/src/b.c", 9);
    store.setState(off, BreakpointDisabled);

    const QStringList text = saved(store);
    ASSERT_EQ(text.size(), 4);
    EXPECT_EQ(text[0], "BreakpointListItem action=Stop condition=n > 3 && flags counter=3 expression= filename=/src/a.c group=Breakpoints "
                       "hardwareBreakpoint=FPB 1 isFunctionBreakpoint=false line=42 state=2 trigger= type=Breakpoint "
                       "useHWbreakpoint=true");
    EXPECT_EQ(text[2], "BreakpointListItem action= counter=0 expression=0x1f4 filename=disassembly group=data "
                       "hardwareBreakpoint= isFunctionBreakpoint=false line=-1 state=2 trigger= type=Breakpoint "
                       "useHWbreakpoint=false");

    QDomDocument doc = savedDocument(store);
    QDomElement root = doc.documentElement();
    BreakpointStore back(&host);
    back.loadSession(doc, root);
    EXPECT_EQ(saved(back), text);
    EXPECT_EQ(back.find(Path("/src/a.c"), 42)->condition, "n > 3 && flags");
    // A disassembly row keeps its line -1.
    BreakpointListItem *dis = back.find(QStringLiteral("0x1f4"));
    ASSERT_NE(dis, nullptr);
    EXPECT_EQ(dis->line, -1);
    EXPECT_EQ(back.find(Path("/src/b.c"), 9)->state, BreakpointDisabled);
    EXPECT_EQ(back.activeGroup()->name(), "Breakpoints");

    // What is not loaded: removed rows, the built-in exception classes; missing attributes
    // read as empty and zero; "Default" is the empty trigger.
    const char *odd = "<Breakpoints>"
                      "<BreakpointListItem group=\"g\" state=\"1\" filename=\"/a.c\" line=\"1\"/>"
                      "<BreakpointListItem group=\"ARM Exceptions\" type=\"Exception\" state=\"3\" expression=\"Reset\"/>"
                      "<BreakpointListItem group=\"Cortex-M3 Exceptions\" type=\"Exception\" state=\"3\" expression=\"HardFault\"/>"
                      "<BreakpointListItem group=\"g\" type=\"Weird\" state=\"2\" expression=\"f\" trigger=\"Default\"/>"
                      "</Breakpoints>";
    QDomDocument d2;
    ASSERT_TRUE(d2.setContent(QByteArray(odd)));
    QDomElement r2 = d2.documentElement();
    BreakpointStore other(&host);
    other.loadSession(d2, r2);
    ASSERT_EQ(other.rows().size(), 1u);
    BreakpointListItem *f = other.rows()[0];
    EXPECT_EQ(f->group(), "g");
    EXPECT_EQ(f->type, 0);
    EXPECT_EQ(f->counter, 0u);
    EXPECT_TRUE(f->trigger.isEmpty());
    EXPECT_EQ(f->text, "f");
}

TEST(BreakpointStore, NavigationThroughGroupsAndRows)
{
    DebugViewsHost host;
    BreakpointStore store(&host);
    BreakpointListItem *a = addLine(store, "/src/a.c", 1);
    BreakpointListItem *b = addLine(store, "/src/a.c", 2);
    store.setActiveGroup(store.createGroup("second"));
    BreakpointListItem *c = addLine(store, "/src/a.c", 3);
    BreakpointGroupItem *first = store.findGroup("Breakpoints");
    store.select(b);
    store.nextBreakpoint(); // last of its siblings: the first top-level item
    EXPECT_EQ(store.selected(), first);
    store.select(c);
    store.previousBreakpoint(); // first row of its group: the group row
    EXPECT_EQ(store.selected(), store.findGroup("second"));
    store.select(nullptr);
    store.previousBreakpoint();
    EXPECT_EQ(store.selected(), c);
    store.select(a);
    store.nextBreakpoint();
    EXPECT_EQ(store.selected(), b);
    ASSERT_FALSE(host.records.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// On the simulator, against gdb on qemu

struct DebugRun {
    explicit DebugRun(const QString &elf) : run("CortexM3", elf)
    {
        host.setDebugger(&run.debugger);
        host.setTargetConnected(true);
        host.setState(DebugViewsHost::Running);
    }
    unsigned pc() { return run.sim.target->registers2()->getPC(); }

    SimulatorDebugSession run;
    DebugViewsHost host;
};

TEST(BreakpointStoreOnTarget, RowsStopWhereGdbStops)
{
    RegisterModel model(false);
    const QString elf = program("cm3");
    ASSERT_FALSE(elf.isEmpty());
    const QString source = QStringLiteral(DRAVO_SOURCE_DIR "/debugger/tests/data/session/cm3.c");
    const int leafLine = lineIn(source, "leaf-body");
    const int countLine = lineIn(source, "accumulate-count");
    unsigned scale = 0;
    {
        SimulatorDebugSession probe("CortexM3", elf);
        scale = probe.symbol("scale") & ~1u;
    }
    struct Case {
        const char *name;
        QString file;
        int line;
        QString expression;
        QString trigger;
        unsigned counter;
        QStringList gdb; // the breakpoint, then commands before the continues
        int stops;
        QString condition = {};
    } cases[] = {
        {"line", source, countLine, "", "", 0, {QStringLiteral("break cm3.c:%1").arg(countLine)}, 5},
        {"function", source, 0, "fib", "", 0, {"break fib"}, 6},
        {"address", "disassembly", -1, QStringLiteral("0x%1").arg(scale, 0, 16), "", 0,
         {QStringLiteral("break *0x%1").arg(scale, 0, 16)}, 3},
        {"conditional data", "", 0, "counter == 8", "Write", 0, {"watch counter if counter == 8"}, 1},
        {"counted line", source, leafLine, "", "", 2, {QStringLiteral("break cm3.c:%1").arg(leafLine), "ignore 1 2"}, 3},
        {"conditional line", source, countLine, "", "", 0, {QStringLiteral("break cm3.c:%1 if i == 3").arg(countLine)}, 3,
         "i == 3"},
        {"conditional function", source, 0, "leaf", "", 0, {"break leaf if x == 1 && counter > 9"}, 3,
         "x == 1 && counter > 9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // gdb: the commands run before each continue (an ignore count: gdb ignores the hits
        // once, the debugger counts again after every stop, so the count is given again each
        // time); their own records, where nothing ran, are dropped.
        const QStringList before = c.gdb.mid(1);
        QStringList steps;
        for (int n = 0; n < c.stops; ++n)
            steps << before << QStringLiteral("continue");
        std::vector<StopRecord> all = recordWithGdb(elf, cortexM3Board(), {c.gdb[0]}, 0, steps);
        ASSERT_EQ(all.size(), size_t(steps.size()));
        std::vector<StopRecord> theirs;
        for (size_t i = 0; i < all.size(); ++i)
            if (steps[int(i)] == QLatin1String("continue"))
                theirs.push_back(all[i]);

        DebugRun d(elf);
        BreakpointStore store(&d.host);
        BreakpointListItem *row = store.appendRow(store.activeGroup());
        row->filename = Path(c.file);
        row->line = c.line;
        row->expression = c.expression;
        row->trigger = c.trigger;
        row->counter = c.counter;
        row->condition = c.condition;
        row->action = QStringLiteral("Stop");
        ASSERT_GT(store.check(), 0) << row->reason.toStdString();
        ASSERT_NE(row->breakpoint, nullptr);
        EXPECT_EQ(d.run.debugger.breakpointCondition(row->breakpoint), c.condition);
        for (int n = 0; n < c.stops; ++n) {
            ASSERT_TRUE(d.run.resume(n == 0)) << "stop " << n;
            d.host.setState(DebugViewsHost::Stopped);
            store.update();
            // The same hit, not only the same place: the stack and the first argument too.
            EXPECT_EQ(d.pc(), theirs[size_t(n)].pc) << "stop " << n;
            EXPECT_EQ(d.run.sim.target->registers2()->getSP(), theirs[size_t(n)].registers.at("sp")) << "stop " << n;
            EXPECT_EQ(d.run.sim.target->registers2()->getRegister(ARMRegisters::r0), theirs[size_t(n)].registers.at("r0"))
                << "stop " << n;
            EXPECT_TRUE(row->matched) << "stop " << n;
            EXPECT_EQ(store.selected(), row);
            d.host.setState(DebugViewsHost::Running);
        }
    }
}

TEST(BreakpointStoreOnTarget, RefusedRowsAndExceptionsAndDebugStop)
{
    RegisterModel model(false);
    const QString elf = program("cm3");
    ASSERT_FALSE(elf.isEmpty());
    const QString source = QStringLiteral(DRAVO_SOURCE_DIR "/debugger/tests/data/session/cm3.c");
    DebugRun d(elf);
    BreakpointStore store(&d.host);
    // Past the file's last line with code (a line before code moves on to it, as gdb's break
    // does): the debugger refuses and says why.
    const int nowhere = 100000;
    BreakpointListItem *none = addLine(store, source, nowhere);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->state, BreakpointInvalid);
    EXPECT_EQ(none->reason, "No code for breakpoint");
    QString info;
    EXPECT_TRUE(store.getInfo(Path(source), nowhere, info));
    EXPECT_EQ(info, "No code for breakpoint");
    // Moving it onto code and enabling again retries.
    none->line = lineIn(source, "leaf-body");
    store.setState(none, BreakpointEnabled);
    EXPECT_EQ(none->state, BreakpointEnabled);
    EXPECT_TRUE(none->reason.isEmpty());
    EXPECT_NE(none->breakpoint, nullptr);
    // Disabling clears the debugger's breakpoint.
    store.setState(none, BreakpointDisabled);
    EXPECT_EQ(none->breakpoint, nullptr);
    EXPECT_EQ(store.check(), 0);

    // A condition that does not parse: refused with the parser's reason, the row invalid, and
    // nothing left planted that would stop at every hit. Mended, it applies.
    const size_t planted = d.run.sim.target->allBreakpoints().size();
    none->condition = QStringLiteral("x ==");
    store.setState(none, BreakpointEnabled);
    EXPECT_EQ(none->state, BreakpointInvalid);
    EXPECT_EQ(none->breakpoint, nullptr);
    EXPECT_TRUE(none->reason.startsWith("Error in the breakpoint condition \"x ==\": ")) << none->reason.toStdString();
    EXPECT_EQ(d.run.sim.target->allBreakpoints().size(), planted);
    EXPECT_EQ(d.host.lastError(), "cm3.c, line " + QString::number(none->line) + ": " + none->reason);
    // The store retries the refused row at every check while the program runs: the status bar
    // says the refusal once, and again only when the refusal changes (another reason, or the
    // row enabled again after it was disabled).
    d.host.showError(QString());
    for (int i = 0; i < 3; ++i)
        store.check();
    EXPECT_EQ(d.host.lastError(), QString());
    EXPECT_EQ(none->state, BreakpointInvalid);
    none->condition = QStringLiteral("(x");
    store.check();
    EXPECT_TRUE(d.host.lastError().endsWith(none->reason)) << d.host.lastError().toStdString();
    EXPECT_TRUE(none->reason.startsWith("Error in the breakpoint condition \"(x\": ")) << none->reason.toStdString();
    d.host.showError(QString());
    store.check();
    EXPECT_EQ(d.host.lastError(), QString());
    store.setState(none, BreakpointDisabled);
    store.setState(none, BreakpointEnabled);
    EXPECT_TRUE(d.host.lastError().endsWith(none->reason)) << d.host.lastError().toStdString();
    none->condition = QStringLiteral("x == 1");
    store.setState(none, BreakpointEnabled);
    EXPECT_EQ(none->state, BreakpointEnabled);
    ASSERT_NE(none->breakpoint, nullptr);
    EXPECT_EQ(d.run.debugger.breakpointCondition(none->breakpoint), "x == 1");
    store.setState(none, BreakpointDisabled);
    EXPECT_EQ(store.check(), 0);

    // Vector catch: the target's classes become exception groups after the ordinary ones; their
    // rows never go while debugging, and check() does not count them.
    store.updateExceptions();
    const QStringList classes = d.run.debugger.getExceptionClasses();
    ASSERT_FALSE(classes.isEmpty());
    BreakpointGroupItem *exceptions = store.findGroup(classes[0]);
    ASSERT_NE(exceptions, nullptr);
    EXPECT_TRUE(exceptions->exceptionGroup);
    EXPECT_EQ(store.groups().back().get(), exceptions);
    const auto &types = d.run.debugger.getExceptionTypes(0);
    ASSERT_EQ(exceptions->rows.size(), size_t(types.size()));
    for (int i = 0; i < types.size(); ++i) {
        EXPECT_EQ(exceptions->rows[size_t(i)]->expression, types[i].first);
        EXPECT_EQ(exceptions->rows[size_t(i)]->state, types[i].second ? BreakpointEnabled : BreakpointDisabled);
    }
    int exceptionRows = 0;
    for (const QString &l : saved(store))
        if (l.contains(QLatin1String("type=Exception"))) {
            ++exceptionRows;
            EXPECT_EQ(l.count(QLatin1Char('=')), 5) << l.toStdString(); // counter group type state expression
        }
    EXPECT_EQ(exceptionRows, types.size());
    store.setState(exceptions->rows[0].get(), BreakpointEnabled);
    store.setAllBreakpointState(BreakpointNone);
    EXPECT_EQ(exceptions->rows.size(), size_t(types.size()));
    EXPECT_EQ(store.check(), 0);

    // Debug stop: pointers forgotten, states kept; disassembly rows go when asked.
    BreakpointListItem *line = addLine(store, source, lineIn(source, "leaf-body"));
    store.setBreakpoint(Path("disassembly"), -1, QStringLiteral("0x%1").arg(d.run.symbol("leaf") & ~1u, 0, 16),
                        BreakpointEnabled);
    EXPECT_NE(line->breakpoint, nullptr);
    d.host.setState(DebugViewsHost::Idle);
    store.clearBreakpoints(true);
    EXPECT_EQ(line->breakpoint, nullptr);
    EXPECT_EQ(line->state, BreakpointEnabled);
    for (BreakpointListItem *r : store.rows())
        EXPECT_FALSE(r->filename == Path("disassembly"));
}

} // namespace

namespace {

QStringList shown(const PropertyValueList &list)
{
    QStringList out;
    for (const PropertyValue *v : list)
        out << v->propertyClass()->saveName() + QLatin1Char('=') + v->propertyValue() + (v->readOnly() ? " (read-only)" : "");
    return out;
}

} // namespace

// Each editable property writes its field; "permanent" and the read-only ones write none; the
// line stays signed, so an address row's -1 survives an edit of its empty line text.
TEST(BreakpointProperties, EditsWriteTheirFields)
{
    DebugViewsHost host;
    BreakpointStore store(&host);
    struct Case {
        const char *property;
        const char *text;
        std::function<bool(const BreakpointListItem &)> holds;
    };
    const Case cases[] = {
        {"filename", "/src/b.c", [](const BreakpointListItem &r) { return r.filename == Path("/src/b.c"); }},
        {"linenumber", "42", [](const BreakpointListItem &r) { return r.line == 42; }},
        {"linenumber", "not a number", [](const BreakpointListItem &r) { return r.line == 0; }},
        {"expression", "count > 3", [](const BreakpointListItem &r) { return r.expression == "count > 3"; }},
        {"condition", " n == 13 ", [](const BreakpointListItem &r) { return r.condition == "n == 13"; }},
        {"count", "5", [](const BreakpointListItem &r) { return r.counter == 5; }},
        {"useHW", "Yes", [](const BreakpointListItem &r) { return r.useHW; }},
        {"useHW", "No", [](const BreakpointListItem &r) { return !r.useHW; }},
        {"hardware", "Unit 1", [](const BreakpointListItem &r) { return r.hardwareBreakpoint == "Unit 1"; }},
        {"trigger", "Write", [](const BreakpointListItem &r) { return r.trigger == "Write"; }},
        {"trigger", "Default", [](const BreakpointListItem &r) { return r.trigger.isEmpty(); }},
        {"action", "Stop", [](const BreakpointListItem &r) { return r.action == "Stop"; }},
        {"permanent", "Yes", [](const BreakpointListItem &r) { return !r.permanent && r.line == 7; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.property) + " " + c.text);
        store.clear();
        BreakpointListItem *row = addLine(store, "/src/a.c", 7);
        ASSERT_NE(row, nullptr);
        std::unique_ptr<PropertyValueList> list = breakpointProperties(row, &store);
        PropertyValue *value = nullptr;
        for (PropertyValue *v : *list)
            if (v->propertyClass()->saveName() == QLatin1String(c.property))
                value = v;
        ASSERT_NE(value, nullptr);
        EXPECT_FALSE(value->readOnly());
        value->setPropertyValue(QString::fromUtf8(c.text));
        EXPECT_EQ(value->propertyValue(), QString::fromUtf8(c.text));
        EXPECT_TRUE(c.holds(*row));
    }

    // An address row shows no line and keeps -1 when the empty text is written back.
    store.clear();
    store.setBreakpoint(Path("disassembly"), -1, QStringLiteral("0x80"), BreakpointEnabled);
    BreakpointListItem *address = store.find(QStringLiteral("0x80"));
    ASSERT_NE(address, nullptr);
    std::unique_ptr<PropertyValueList> list = breakpointProperties(address, &store);
    EXPECT_EQ(shown(*list).mid(0, 2), QStringList({"filename=disassembly", "linenumber="}));
    list->at(1)->setPropertyValue(QString());
    EXPECT_EQ(address->line, -1);

    // A row that went: its key is cleared, and the list still held changes nothing.
    host.records.clear();
    store.setState(address, BreakpointNone);
    ASSERT_FALSE(host.records.isEmpty());
    EXPECT_EQ(host.records.last().what, "clearProperties");
    EXPECT_EQ(host.records.last().arguments, QStringList{"breakpoint-properties"});
    list->at(1)->setPropertyValue(QStringLiteral("9"));
    EXPECT_TRUE(store.rows().empty());
}

// On the target: the debugger's breakpoint adds its current values; its address is the
// breakpoint line's as addr2line reads the program; a refused row shows the reason instead.
TEST(BreakpointStoreOnTarget, PropertiesShowTheDebuggersBreakpoint)
{
    RegisterModel model(false);
    const QString elf = program("cm3");
    ASSERT_FALSE(elf.isEmpty());
    const QString source = QStringLiteral(DRAVO_SOURCE_DIR "/debugger/tests/data/session/cm3.c");
    DebugRun d(elf);
    BreakpointStore store(&d.host);
    const int leaf = lineIn(source, "leaf-body");
    BreakpointListItem *row = addLine(store, source, leaf);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->breakpoint, nullptr);
    std::unique_ptr<PropertyValueList> list = breakpointProperties(row, &store);
    const QStringList values = shown(*list);
    ASSERT_EQ(values.size(), 13) << values.join(", ").toStdString();
    EXPECT_EQ(values.mid(0, 4), QStringList({"filename=" + Path(source).osPathQString(), "linenumber=" + QString::number(leaf),
                                             "count=0", "useHW=No"}));
    EXPECT_EQ(values.mid(5, 2), QStringList({"expression=", "condition="}));
    EXPECT_EQ(values.at(9), "permanent=No");
    EXPECT_TRUE(values.at(10).startsWith("currentcount=") && values.at(10).endsWith("(read-only)"));
    const QString address = list->at(11)->propertyValue();
    const dravo::test::ToolResult where = dravo::test::runTool(QStringLiteral("arm-none-eabi-addr2line"), {"-e", elf, address});
    ASSERT_EQ(where.exitCode, 0) << "arm-none-eabi-addr2line is installed by scripts/install-deps";
    const QString answer = QString::fromUtf8(where.out).trimmed().section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(answer, source + QLatin1Char(':') + QString::number(leaf)) << address.toStdString();
    // A new ignore count re-applies the breakpoint with it.
    list->at(2)->setPropertyValue(QStringLiteral("5"));
    EXPECT_EQ(row->counter, 5u);
    ASSERT_NE(row->breakpoint, nullptr);
    EXPECT_EQ(shown(*breakpointProperties(row, &store)).at(2), "count=5");

    // An expression typed over the line that the debugger cannot place (a condition in the
    // Expression property): the row is refused and the status bar says why at once.
    d.host.showError(QString());
    std::unique_ptr<PropertyValueList> edited = breakpointProperties(row, &store);
    for (PropertyValue *v : *edited)
        if (v->propertyClass()->saveName() == QLatin1String("expression"))
            v->setPropertyValue(QStringLiteral("nosuch == 13"));
    EXPECT_EQ(row->state, BreakpointInvalid);
    EXPECT_FALSE(row->reason.isEmpty());
    EXPECT_EQ(d.host.lastError(), "nosuch == 13: " + row->reason);

    // A condition the debugger refuses, committed twice with the same text (the field gives its
    // text again when it loses the keyboard): said once.
    const int call = lineIn(source, "scale-call");
    BreakpointListItem *conditioned = addLine(store, source, call);
    ASSERT_NE(conditioned, nullptr);
    auto commitCondition = [&](const QString &text) {
        std::unique_ptr<PropertyValueList> values = breakpointProperties(conditioned, &store);
        for (PropertyValue *v : *values)
            if (v->propertyClass()->saveName() == QLatin1String("condition"))
                v->setPropertyValue(text);
    };
    d.host.showError(QString());
    commitCondition(QStringLiteral("nosuch == 1"));
    EXPECT_EQ(conditioned->state, BreakpointInvalid);
    EXPECT_EQ(d.host.lastError(), "cm3.c, line " + QString::number(call) + ": " + conditioned->reason);
    EXPECT_EQ(conditioned->reason,
              "Error in the breakpoint condition \"nosuch == 1\": No symbol \"nosuch\" in current context.");
    d.host.showError(QString());
    commitCondition(QStringLiteral("nosuch == 1 "));
    EXPECT_EQ(d.host.lastError(), QString());
    commitCondition(QStringLiteral("x == 1"));
    EXPECT_EQ(conditioned->state, BreakpointEnabled);
    EXPECT_EQ(d.host.lastError(), QString());

    BreakpointListItem *refused = addLine(store, source, 100000); // past the last line with code
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(shown(*breakpointProperties(refused, &store)).last(), "currentreason=No code for breakpoint (read-only)");
}

namespace {

// Where a breakpoint of the debugger on the simulator stops (0: no place).
unsigned breakpointAddress(DebuggerBreakpoint *breakpoint)
{
    auto *ranged = dynamic_cast<ARMRangedBreakpoint *>(breakpoint);
    return ranged ? ranged->m_address : 0;
}

// A debug host whose target worker is busy while `busy` is set: the target accesses and
// operations asked meanwhile wait, in order, until the test lets them run; what waits for the
// worker to be idle waits too.
struct BusyHost : DebugViewsHost
{
    bool targetBusy() const override { return busy; }
    bool targetOnWorker() const override { return onWorker; }
    void accessTarget(QObject *context, std::function<void()> op, std::function<void(const QString &)> done) override
    {
        waiting.push_back([context = QPointer<QObject>(context), op = std::move(op), done = std::move(done)] {
            DebugViewsHost::accessAtOnce(context, op, done);
        });
    }
    void runOnTarget(std::function<void()> op) override
    {
        if (!busy)
            op();
        else
            waiting.push_back(std::move(op));
    }
    void whenTargetIdle(QObject *, std::function<void()> fn) override { idle.push_back(std::move(fn)); }
    // The worker gets through what was asked (and what that asks), then is idle.
    void finish()
    {
        while (!waiting.empty()) {
            std::function<void()> next = std::move(waiting.front());
            waiting.erase(waiting.begin());
            next();
        }
        busy = false;
        for (std::function<void()> &fn : std::exchange(idle, {}))
            fn();
    }
    bool busy = true;
    bool onWorker = false;
    std::vector<std::function<void()>> waiting, idle;
};

} // namespace

// A line's breakpoint set while the target worker is busy (or over a probe at all) is made by
// the worker in turn, not by the window once it is idle: the row takes it (or the refusal) when it is back, and one
// taken out meanwhile leaves nothing planted. A conditional one and one on an expression go the
// same way: the window's thread checks the condition and works out the expression's place, the
// worker plants it and keeps the condition.
TEST(BreakpointStoreOnTarget, ALineSetWhileTheWorkerIsBusyIsMadeInTurn)
{
    RegisterModel model(false);
    const QString elf = program("cm3");
    ASSERT_FALSE(elf.isEmpty());
    const QString source = QStringLiteral(DRAVO_SOURCE_DIR "/debugger/tests/data/session/cm3.c");
    SimulatorDebugSession run("CortexM3", elf);
    BusyHost host;
    host.setDebugger(&run.debugger);
    host.setTargetConnected(true);
    host.setState(DebugViewsHost::Running);
    BreakpointStore store(&host);
    const size_t planted = run.sim.target->allBreakpoints().size();

    BreakpointListItem *leaf = addLine(store, source, lineIn(source, "leaf-body"));
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->breakpoint, nullptr) << "made while the worker was busy";
    EXPECT_EQ(run.sim.target->allBreakpoints().size(), planted);
    EXPECT_EQ(host.waiting.size(), 1u) << "one operation of the worker, after what is out";
    store.check(); // the store's check while the program runs asks nothing again
    EXPECT_EQ(host.waiting.size(), 1u);

    // Set and taken out before the worker got to it: made, then taken out again.
    BreakpointListItem *count = addLine(store, source, lineIn(source, "accumulate-count"));
    ASSERT_NE(count, nullptr);
    store.setState(count, BreakpointNone);
    // Past the last line with code: the worker's refusal is the row's reason.
    BreakpointListItem *none = addLine(store, source, 100000);
    ASSERT_NE(none, nullptr);
    // A condition is checked here and kept by the worker with the breakpoint it plants.
    BreakpointListItem *conditional = store.appendRow(store.activeGroup());
    conditional->filename = Path(source);
    conditional->line = lineIn(source, "accumulate-count");
    conditional->condition = QStringLiteral("i == 3");
    store.setState(conditional, BreakpointEnabled);
    EXPECT_EQ(conditional->breakpoint, nullptr);
    // One the check refuses never reaches the worker: refused at once, as when it is idle.
    BreakpointListItem *unknown = store.appendRow(store.activeGroup());
    unknown->filename = Path(source);
    unknown->line = lineIn(source, "scale-call");
    unknown->condition = QStringLiteral("nosuch == 1");
    host.showError(QString());
    store.setState(unknown, BreakpointEnabled);
    EXPECT_EQ(unknown->state, BreakpointInvalid);
    EXPECT_EQ(unknown->reason,
              "Error in the breakpoint condition \"nosuch == 1\": No symbol \"nosuch\" in current context.");
    EXPECT_EQ(host.lastError(), unknown->title() + ": " + unknown->reason);
    // On an expression (a function's name): its place is worked out here, planted there.
    BreakpointListItem *function = store.appendRow(store.activeGroup());
    function->expression = QStringLiteral("leaf");
    store.setState(function, BreakpointEnabled);
    EXPECT_EQ(function->breakpoint, nullptr);
    EXPECT_EQ(host.waiting.size(), 5u) << "the three lines, the conditional one and the function's";
    EXPECT_EQ(host.idle.size(), 0u) << "nothing waits for the worker to be idle";
    EXPECT_EQ(run.sim.target->allBreakpoints().size(), planted);

    host.finish();
    ASSERT_NE(leaf->breakpoint, nullptr);
    EXPECT_EQ(leaf->state, BreakpointEnabled);
    EXPECT_EQ(store.find(Path(source), lineIn(source, "accumulate-count")), conditional);
    EXPECT_EQ(none->state, BreakpointInvalid);
    EXPECT_EQ(none->reason, "No code for breakpoint");
    ASSERT_NE(conditional->breakpoint, nullptr);
    EXPECT_EQ(run.debugger.breakpointCondition(conditional->breakpoint), "i == 3");
    ASSERT_NE(function->breakpoint, nullptr) << function->reason.toStdString();
    EXPECT_EQ(function->state, BreakpointEnabled);
    // The function's breakpoint is where the window's own making puts it.
    DebuggerBreakpoint *direct = run.debugger.setBreakpoint(ExpressionContext{}, QStringLiteral("leaf"), QString(), 0,
                                                            false, false, QStringLiteral("Stop"), QString());
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(breakpointAddress(direct), breakpointAddress(function->breakpoint));
    run.debugger.clearBreakpoint(direct);
    EXPECT_EQ(run.sim.target->allBreakpoints().size(), planted + 3) << "leaf's, the conditional one and the function's";
    store.setState(function, BreakpointNone);
    EXPECT_EQ(run.sim.target->allBreakpoints().size(), planted + 2);

    // Over a probe the worker makes a line's breakpoint even when it is idle: the window's
    // thread leaves the probe to it.
    host.onWorker = true;
    BreakpointListItem *idle = addLine(store, source, lineIn(source, "accumulate-count") + 1);
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->breakpoint, nullptr);
    EXPECT_EQ(host.waiting.size(), 1u);
    host.finish();
    EXPECT_NE(idle->breakpoint, nullptr) << idle->reason.toStdString();
    store.setState(idle, BreakpointNone);

    // The program stops on the leaf's line, where the worker planted it.
    ASSERT_TRUE(run.resume(true));
    host.setState(DebugViewsHost::Stopped);
    store.update();
    EXPECT_TRUE(leaf->matched || conditional->matched);
}

namespace {

// A target over a probe whose worker has not read the watched bytes for the window's thread yet:
// the first `pending` reads of them are "reading..." (TargetReadPending), as the window's read
// cache answers until the worker has made the read.
struct PendingReadsTarget : ScriptedARMTarget
{
    void peekBytes(unsigned address, unsigned length, unsigned char *data) override
    {
        if (address < watched + 4 && address + length > watched) {
            ++asked;
            if (pending > 0) {
                --pending;
                throw TargetReadPending();
            }
        }
        ScriptedARMTarget::peekBytes(address, length, data);
    }
    unsigned watched = 0;
    int pending = 0;
    int asked = 0;
};

// What gdb-multiarch prints for each expression ("print/x"), from the ELF file alone.
std::vector<unsigned> gdbValues(const QString &elf, const QStringList &expressions)
{
    QStringList args = {"-q", "-batch", "-nx"};
    for (const QString &e : expressions)
        args << "-ex" << QStringLiteral("print/x %1").arg(e);
    QProcess gdb;
    gdb.start(QStringLiteral("gdb-multiarch"), args << elf);
    std::vector<unsigned> values;
    if (!gdb.waitForFinished(120000))
        return values;
    static const QRegularExpression re(QStringLiteral(R"(^\$\d+ = 0x([0-9a-f]+)$)"), QRegularExpression::MultilineOption);
    for (auto it = re.globalMatch(QString::fromLocal8Bit(gdb.readAllStandardOutput())); it.hasNext();)
        values.push_back(it.next().captured(1).toUInt(nullptr, 16));
    return values;
}

} // namespace

// A data breakpoint over a probe whose object's place needs a read of the target the worker has
// not made (an element indexed by a variable): the row is tried again once the worker has had
// its turn, and made on the element gdb names; one whose reads never come is refused after a few
// rounds, with the reason.
TEST(BreakpointStoreOnTarget, AnExpressionsReadNotMadeYetIsTriedAgainAfterTheWorkersTurn)
{
    RegisterModel model(false);
    const QString elf = program("cm3");
    ASSERT_FALSE(elf.isEmpty());
    const std::vector<unsigned> theirs = gdbValues(elf, {"(unsigned)&ticks", "(unsigned)&table[3]"});
    ASSERT_EQ(theirs.size(), 2u);
    const unsigned ticks = theirs[0], element = theirs[1];
    const QString never = QStringLiteral("the breakpoint's expression needs more of the target's memory than can "
                                         "be read for it");
    // The symbols' evaluator reads the index; a dereference leaves the object to the debugging
    // information's evaluator, which reads it there.
    struct Case {
        const char *name;
        const char *expression;
        int pending;
        int state;
        QString reason;
    } cases[] = {
        {"one read pending", "table[ticks & 7]", 1, BreakpointEnabled, QString()},
        {"two reads pending", "table[ticks & 7]", 2, BreakpointEnabled, QString()},
        {"the reads never made", "table[ticks & 7]", 1000, BreakpointInvalid, never},
        {"one read pending, through a dereference", "table[*&ticks]", 1, BreakpointEnabled, QString()},
        {"the reads never made, through a dereference", "table[*&ticks]", 1000, BreakpointInvalid, never},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PendingReadsTarget target;
        loadImage(target, elf);
        target.setWord(ticks, 3);
        RecordingDebuggerHelper helper;
        ARMDebugger debugger(&helper);
        debugger.setTargetInterface(&target);
        debugger.loadSymbols(Path(elf), 0);
        target.watched = ticks;
        target.pending = c.pending;
        BusyHost host;
        host.onWorker = true;
        host.setDebugger(&debugger);
        host.setTargetConnected(true);
        host.setState(DebugViewsHost::Stopped);
        BreakpointStore store(&host);
        BreakpointListItem *row = store.appendRow(store.activeGroup());
        row->expression = QString::fromLatin1(c.expression);
        row->trigger = QStringLiteral("Write");
        row->action = QStringLiteral("Stop");
        store.setState(row, BreakpointEnabled);
        EXPECT_EQ(row->breakpoint, nullptr);
        // The worker's turns, each followed by the window's event loop.
        for (int turn = 0; turn < 40 && !row->breakpoint && row->state != BreakpointInvalid; ++turn) {
            QCoreApplication::processEvents();
            host.finish();
        }
        EXPECT_EQ(row->state, c.state);
        EXPECT_EQ(row->reason, c.reason);
        EXPECT_GT(target.asked, 1) << "asked again after the pending read";
        if (c.state == BreakpointEnabled) {
            ASSERT_NE(row->breakpoint, nullptr);
            EXPECT_EQ(breakpointAddress(row->breakpoint), element);
            EXPECT_EQ(target.pending, 0);
        } else {
            EXPECT_EQ(row->breakpoint, nullptr);
            EXPECT_LE(target.asked, 16) << "asked again without end";
        }
    }
}

namespace {

// What gdb-multiarch answers to "break <place> if <condition>" over the ELF file: empty when it
// makes the breakpoint, else its error line.
QString gdbConditionRefusal(const QString &elf, const QString &place, const QString &condition)
{
    QProcess gdb;
    gdb.start(QStringLiteral("gdb-multiarch"),
              {"-q", "-batch", "-nx", "-ex", QStringLiteral("break %1 if %2").arg(place, condition), elf});
    if (!gdb.waitForFinished(120000))
        return QStringLiteral("gdb did not end");
    const QString out = QString::fromLocal8Bit(gdb.readAllStandardOutput() + gdb.readAllStandardError());
    if (out.contains(QRegularExpression(QStringLiteral("^Breakpoint 1 at "), QRegularExpression::MultilineOption)))
        return QString();
    return out.trimmed();
}

} // namespace

// A condition on an expression's breakpoint (a function's name, an address) over a probe: its
// names are looked up where the expression's place is worked out, on the window's thread, as on
// a line. One naming what the place does not know is refused there, in gdb's words, and told
// once: nothing is planted, so no hit stops on it or goes past it in silence.
TEST(BreakpointStoreOnTarget, AnExpressionsConditionIsCheckedAtItsPlaceBeforeTheWorkerPlantsIt)
{
    RegisterModel model(false);
    const QString elf = program("cm3");
    ASSERT_FALSE(elf.isEmpty());
    const QString source = QStringLiteral(DRAVO_SOURCE_DIR "/debugger/tests/data/session/cm3.c");
    SimulatorDebugSession run("CortexM3", elf);
    const QString leafBody = QStringLiteral("0x%1").arg(
        run.debugger.getLineAddress(QString(), Path(source), lineIn(source, "leaf-body")), 0, 16);
    struct Case {
        const char *name;
        QString expression;
        QString gdbPlace;
        const char *condition;
    } cases[] = {
        {"a function, its parameter", "leaf", "leaf", "x == 1"},
        {"a function, a global", "leaf", "leaf", "counter > 9"},
        {"a function, an unknown name", "leaf", "leaf", "nosuch == 1"},
        {"a function, another function's local", "leaf", "leaf", "y == 1"},
        {"an address, its function's parameter", leafBody, "*" + leafBody, "x == 1"},
        {"an address, an unknown name", leafBody, "*" + leafBody, "nosuch == 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString condition = QString::fromLatin1(c.condition);
        const QString gdbSays = gdbConditionRefusal(elf, c.gdbPlace, condition);
        ASSERT_FALSE(gdbSays.contains(QLatin1String("did not end")));
        BusyHost host;
        host.onWorker = true;
        host.setDebugger(&run.debugger);
        host.setTargetConnected(true);
        host.setState(DebugViewsHost::Running);
        BreakpointStore store(&host);
        const size_t planted = run.sim.target->allBreakpoints().size();
        int told = 0;
        QString lastTold;
        BreakpointListItem *row = store.appendRow(store.activeGroup());
        row->expression = c.expression;
        row->condition = condition;
        row->action = QStringLiteral("Stop");
        host.showError(QString());
        store.setState(row, BreakpointEnabled);
        // The store checks its rows again while the program runs; the worker gets its turns.
        for (int turn = 0; turn < 3; ++turn) {
            if (!host.lastError().isEmpty() && host.lastError() != lastTold) {
                ++told;
                lastTold = host.lastError();
            }
            host.finish();
            store.check();
        }
        if (gdbSays.isEmpty()) {
            ASSERT_NE(row->breakpoint, nullptr) << row->reason.toStdString();
            EXPECT_EQ(row->state, BreakpointEnabled);
            EXPECT_EQ(run.debugger.breakpointCondition(row->breakpoint), condition);
            EXPECT_EQ(told, 0) << lastTold.toStdString();
        } else {
            // gdb: 'No symbol "nosuch" in current context.'
            EXPECT_EQ(row->breakpoint, nullptr);
            EXPECT_EQ(row->state, BreakpointInvalid);
            EXPECT_EQ(row->reason, QStringLiteral("Error in the breakpoint condition \"%1\": %2").arg(condition, gdbSays));
            EXPECT_EQ(told, 1) << "told " << told << " times";
            EXPECT_EQ(run.sim.target->allBreakpoints().size(), planted) << "planted though refused";
        }
        store.setState(row, BreakpointNone);
        host.finish();
    }
}
