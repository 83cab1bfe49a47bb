// The registers window offscreen on the debugger over the simulator, stopped where the same
// program stops under qemu: the processor group's values equal gdb-multiarch's "info
// registers" and the memory-mapped rows gdb's "x"; the groups popup, radixes, properties,
// filter and pins, the watch and memory commands, the text form, the dock sites and the
// session state; and pictures of the window in its states.
#include "ide/targetviews/RegistersWindow.h"
#include "ide/targetviews/tests/common/RenderSupport.h"

#include "debugger/arm/ARMDebugger.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/debugviews/gui/WatchWindow.h"
#include "ide/targetviews/MemoryWindow.h"
#include "ide/targetviews/tests/common/StoppedProgram.h"
#include "ide/targetviews/tests/common/TargetViewsSupport.h"
#include "project/MemoryMap.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"
#include "tests/common/TestUtil.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/CheckSlider.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/OmbrelToolButton.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QHeaderView>
#include <QRegularExpression>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>

namespace {

using targetviews::test::grab;
using targetviews::test::render;
using targetviews::test::renderDir;

// RAM registers of the test's memory map, read through target memory.
constexpr const char *memoryMapText = R"(<Root name="test">
  <MemorySegment name="RAM" start="0x20000000" size="0x10000">
    <RegisterGroup name="UART10" start="0x20000000" size="0x10">
      <Register name="WORD" start="+0x0" size="4" description="a word of RAM">
        <BitField name="LOW" start="0" size="4"/>
        <BitField name="MODE" start="4" size="2"><Enum name="Off" start="0"/><Enum name="On" start="1"/></BitField>
        <BitField name="FLAG" start="31" size="1"/>
      </Register>
      <Register name="HALF" start="+0x4" size="2"/>
      <Register name="BYTE" start="+0x6" size="1" access="ReadOnly"/>
      <Register name="CMD" start="+0x8" size="4" access="WriteOnly"/>
      <Register name="WIDE" start="+0xC" size="8"/>
    </RegisterGroup>
    <RegisterGroup name="UART2" start="0x20000010" size="0x10">
      <Register name="DATA" start="+0x0" size="4"/>
      <Register name="LR" start="@lr"/>
    </RegisterGroup>
  </MemorySegment>
</Root>)";

// Fixture that gives each test a program stopped in the simulator and a registers window on top of
// it. Members are built in declaration order and destroyed in reverse: session needs core,
// debugger needs helper, and host must outlive window. Keep that order when adding members.
class RegistersSession : public ::testing::Test
{
protected:
    // A failed assertion here ends SetUp and keeps the test body from running, but TearDown still
    // runs, possibly with window still null.
    void SetUp() override
    {
        program = buildSimProgram(dir, core, {QStringLiteral("crc32.c")});
        ASSERT_TRUE(program.ok) << program.error.toStdString();
        stopInProgram(session, program, debugger, host);
        // The program is run to its finished point before anything is read, the same place where
        // the qemu run breaks, so both sides describe one state.
        ASSERT_TRUE(session.runToFinished(program));
        debugger.locate();
        host.setCall(0);
        // The window shows registers of the selected frame and empties itself without one, so a
        // missing frame would make the later row lookups fail for a reason that has nothing to do
        // with the window.
        ASSERT_NE(host.selectedFrame(), nullptr);

        auto map = std::make_shared<MemoryMap>();
        ASSERT_TRUE(map->loadFromString(memoryMapText)) << map->errorText();
        RegistersWindow::GroupSources sources;
        sources.cpuRegistersPath = [] { return dravo::test::sourcePath(QStringLiteral("ide/targetviews/data/cpu_registers.xml")); };
        // The lambda holds the map by shared pointer, so the map outlives SetUp for as long as
        // these sources are installed. It returns the same map whatever project and configuration
        // are asked for.
        sources.memoryMap = [map](ProjectElement *, const QString &) { return map; };
        const QString architecture = QString::fromLatin1(core.architecture);
        // The architecture is the one setting answered; other names give no value, as if the
        // project left them unset.
        sources.projectSetting = [architecture](ProjectElement *, const QString &, const QString &name) -> std::optional<QString> {
            if (name == QLatin1String("arm_architecture"))
                return architecture;
            return std::nullopt;
        };
        // The sources are shared by the whole class, not held by one window, so they go in before
        // the window is made and TearDown has to put the defaults back.
        RegistersWindow::setGroupSources(sources);
        window = std::make_unique<RegistersWindow>("Registers &1", QPixmap(), "Registers1Window", nullptr,
                                                   "$ide_register_window");
        window->resize(520, 640);
        window->resetSession();
    }
    // The window is destroyed first, while its sources and the host are still in place. The two
    // calls after it undo process-wide settings that would otherwise reach into the next test,
    // where this fixture's host no longer exists.
    void TearDown() override
    {
        window.reset();
        RegistersWindow::setGroupSources(RegistersWindow::defaultGroupSources());
        setDebugViewsHost(nullptr);
    }
    // Does what a debug session does to the window: a start for the Debug configuration, then the
    // update of a stop. Groups that a test wants listed from the beginning must be added to the
    // state's visibleGroups before this call.
    void startAndStop()
    {
        window->start(nullptr, QStringLiteral("Debug"));
        window->update();
    }
    // Finds a row by its slash-separated path, such as UART10/WORD/LOW. The search is handed the
    // first top-level row but also finds paths in the groups after it, so callers need not know a
    // group's position. With no group shown there is no first row to hand over.
    QTreeWidgetItem *row(const QString &path) const
    {
        return RegistersWindow::findNode(window->listView()->topLevelItem(0), RegisterSessionState::splitPath(path));
    }
    // The result is null both when the path finds nothing and when the row is of another type, so
    // use row() where only the tree item is needed.
    RegistersWindowListViewItem *reg(const QString &path) const
    {
        return dynamic_cast<RegistersWindowListViewItem *>(row(path));
    }
    // Makes a row current, which is what the window's actions work on. The assertion leaves only
    // this helper, not the calling test: after a failed lookup the test goes on with the
    // previously current row.
    void select(const QString &path)
    {
        QTreeWidgetItem *r = row(path);
        ASSERT_NE(r, nullptr) << path.toStdString();
        window->listView()->setCurrentItem(r);
    }
    // The values the properties window was last given: display name, value.
    QList<QPair<QString, QString>> shownProperties() const
    {
        // Stays empty when the host has no list under this key. The order is kept and names may
        // repeat, which is why pairs are returned and not a map.
        QList<QPair<QString, QString>> out;
        if (PropertyValueList *list = host.shownProperties(QStringLiteral("register-properties")))
            for (PropertyValue *v : std::as_const(*list))
                out.append({v->propertyClass()->shortDescription(), v->toString()});
        return out;
    }

    QTemporaryDir dir;
    const SimCore &core = simCore("CortexM3");
    SimSession session{core};
    SimProgram program;
    QuietHelper helper;
    ARMDebugger debugger{&helper};
    DebugViewsHost host;
    std::unique_ptr<RegistersWindow> window;
};

} // namespace

// At the program's end, the processor group shown by default equals gdb's registers at the
// same stop of the same program on qemu, and the memory-mapped rows equal gdb's reads of RAM.
TEST_F(RegistersSession, ValuesAtAStopEqualGdbOnQemu)
{
    startAndStop();
    EXPECT_EQ(window->state().visibleGroups, QStringList({"CPU - Cortex-M"}));
    window->toggleGroup(QStringLiteral("UART10"));
    window->toggleGroup(QStringLiteral("UART2"));
    QString error;
    // The program is run a second time under qemu, up to the same function, and gdb prints the
    // registers and then four pieces of RAM. The x sizes follow the register sizes in the memory
    // map: w for 4 bytes, h for 2, b for 1.
    const QByteArray out = runUnderQemu(core, program,
                                        {"break finished", "continue", "info registers", "x/1xw 0x20000000",
                                         "x/1xh 0x20000004", "x/1xb 0x20000006", "x/1xw 0x20000010"},
                                        error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // One map holds both kinds of values: registers under their names, such as pc, and memory
    // under the address text as gdb prints it, such as 0x20000004.
    std::map<QString, uint64_t> gdb;
    // Takes the name and the hex column of a line such as "r0 0x1f 31", giving r0 and 0x1f. A
    // memory line cannot match here, because its address is followed by a colon or by a symbol in
    // angle brackets, not by blanks and another hex number.
    static const QRegularExpression line(QStringLiteral("^(\\w+)\\s+(0x[0-9a-f]+)\\s"));
    // The part before the colon lets an optional symbol pass: "0x20000000 <counter>: 0x00000005"
    // gives the key 0x20000000 and the value 5.
    static const QRegularExpression memory(QStringLiteral("^(0x[0-9a-f]+)[^:]*:\\s+(0x[0-9a-f]+)"));
    for (const QByteArray &raw : out.split('\n')) {
        const QString text = QString::fromLatin1(raw);
        if (const QRegularExpressionMatch m = line.match(text); m.hasMatch())
            gdb[m.captured(1)] = m.captured(2).toULongLong(nullptr, 16);
        else if (const QRegularExpressionMatch x = memory.match(text); x.hasMatch())
            gdb[x.captured(1)] = x.captured(2).toULongLong(nullptr, 16);
    }
    // Guards against output in which nothing was recognised, and prints that output for diagnosis.
    ASSERT_TRUE(gdb.count("pc")) << out.toStdString();
    int compared = 0;
    for (int i = 0; i <= 12; ++i) {
        const QString name = QStringLiteral("r%1").arg(i);
        RegistersWindowListViewItem *r = reg(QStringLiteral("CPU - Cortex-M/") + name);
        ASSERT_NE(r, nullptr) << i;
        EXPECT_EQ(r->text(1), QString::asprintf("0x%08llx", qulonglong(gdb[name]))) << name.toStdString();
        ++compared;
    }
    for (const char *name : {"sp", "lr", "pc", "xpsr"}) {
        RegistersWindowListViewItem *r = reg(QStringLiteral("CPU - Cortex-M/") + QLatin1String(name));
        ASSERT_NE(r, nullptr) << name;
        // Indexing a std::map with a missing key inserts 0, so presence is checked first;
        // otherwise a register that gdb did not print would be compared with zero.
        ASSERT_TRUE(gdb.count(QLatin1String(name))) << name;
        EXPECT_EQ(r->text(1), QString::asprintf("0x%08llx", qulonglong(gdb[QLatin1String(name)]))) << name;
        ++compared;
    }
    // Thirteen registers from r0 to r12 and the four named ones make 17.
    EXPECT_EQ(compared, 17);
    // The number of hex digits follows the register's size: 8 for the 4-byte WORD, 4 for HALF, 2
    // for BYTE. The keys are the group's start plus the register's offset, so HALF at +0x4 is
    // 0x20000004.
    EXPECT_EQ(reg("UART10/WORD")->text(1), QString::asprintf("0x%08llx", qulonglong(gdb["0x20000000"])));
    EXPECT_EQ(reg("UART10/HALF")->text(1), QString::asprintf("0x%04llx", qulonglong(gdb["0x20000004"])));
    EXPECT_EQ(reg("UART10/BYTE")->text(1), QString::asprintf("0x%02llx", qulonglong(gdb["0x20000006"])));
    EXPECT_EQ(reg("UART2/DATA")->text(1), QString::asprintf("0x%08llx", qulonglong(gdb["0x20000010"])));
    // This register is declared with the start @lr and not an address, so its row has to show the
    // processor's link register.
    EXPECT_EQ(reg("UART2/LR")->text(1), reg("CPU - Cortex-M/lr")->text(1));
    // Write-only registers are not read; the xPSR's thumb bit shows in its field row.
    EXPECT_EQ(reg("UART10/CMD")->text(1), QString());
    EXPECT_EQ(reg("UART10/WIDE")->text(1), QString()) << "8 bytes are no memory access the debugger makes";
    // The thumb bit is bit 24: an xPSR of 0x61000000 shifted right by 24 is 0x61, whose lowest bit
    // is 1.
    EXPECT_EQ(row("CPU - Cortex-M/xpsr/T")->text(1), QString::number((gdb["xpsr"] >> 24) & 1));
    const QString listing = window->format().join('\n');
    EXPECT_TRUE(listing.contains(QStringLiteral("pc=") + reg("CPU - Cortex-M/pc")->text(1))) << listing.toStdString();
    render(window.get(), "registers-window-stopped");
}

// The popup orders the memory-map groups naturally, switches show and remove groups, and the
// rows take the radixes, edits and access rules.
TEST_F(RegistersSession, GroupsRadixesEditsAndAccess)
{
    startAndStop();
    const QList<CheckSlider *> switches = window->switches();
    QStringList names;
    for (CheckSlider *s : switches)
        names << s->text();
    // UART2 comes before UART10 although the map lists UART10 first, at the lower address, and a
    // plain text sort would also put it first. Only comparing the numbers as numbers gives this
    // order.
    EXPECT_EQ(names, QStringList({"CPU - Cortex-M", "UART2", "UART10"}));
    EXPECT_TRUE(window->groupSwitch("CPU - Cortex-M")->getSwitch());
    EXPECT_TRUE(window->groupsButton()->isEnabled());
    EXPECT_EQ(window->groupsButton()->text(), QStringLiteral("Register Groups"));
    render(window->groupsPage(), "registers-groups-popup");

    // A click on a switch adds the group at the end, opens it and reads it; another removes it.
    window->groupSwitch("UART10")->click();
    ASSERT_EQ(window->listView()->topLevelItemCount(), 2);
    EXPECT_EQ(window->listView()->topLevelItem(1)->text(0), QStringLiteral("UART10"));
    EXPECT_TRUE(window->listView()->topLevelItem(1)->isExpanded());
    EXPECT_TRUE(window->groupSwitch("UART10")->getSwitch());
    EXPECT_EQ(window->state().visibleGroups, QStringList({"CPU - Cortex-M", "UART10"}));

    // The pokes go straight to the target, without the window knowing, so the list has to be
    // updated before its rows are compared. The word at 0x20000004 covers HALF and BYTE; being
    // little-endian, it gives HALF 0x001f and BYTE 0.
    session.target->pokeUint32(0x20000000, 0xFFFFFFF5u);
    session.target->pokeUint32(0x20000004, 0x0000001Fu);
    ASSERT_EQ(session.target->peekUint32(0x20000000), 0xFFFFFFF5u);
    window->listView()->update();
    RegistersWindowListViewItem *word = reg("UART10/WORD");
    RegistersWindowListViewItem *half = reg("UART10/HALF");
    ASSERT_TRUE(word && half);
    struct Shown
    {
        int action;
        const char *word, *half;
    };
    // 0xfffffff5 is 4294967285 unsigned and, less 2^32, -11 signed; the character form shows only
    // its low 16 bits. HALF has its top bit clear, so both decimal forms give 31. Action 3 comes
    // last on purpose: it leaves both rows in hexadecimal, which the checks after the loop build
    // on.
    const Shown shown[] = {
        {0, "0b11111111111111111111111111110101", "0b0000000000011111"},
        {1, "037777777765", "000037"},
        {2, "4294967285", "31"},
        {4, "-11", "31"},
        {5, "\\ufff5", "\\u001f"},
        {3, "0xfffffff5", "0x001f"},
    };
    // An action applies to the current row, and setChecked signals only a change. Making the other
    // row current first moves the check mark to that row's own radix, so the second setChecked is
    // a change again and reaches the row.
    for (const Shown &s : shown) {
        window->listView()->setCurrentItem(word);
        window->action(s.action)->setChecked(true);
        window->listView()->setCurrentItem(half);
        window->action(s.action)->setChecked(true);
        EXPECT_EQ(word->text(1), QLatin1String(s.word)) << s.action;
        EXPECT_EQ(half->text(1), QLatin1String(s.half)) << s.action;
    }
    // Selecting a row turns its radix's action on; field rows have radixes, controller rows none.
    window->listView()->setCurrentItem(word);
    window->action(0)->setChecked(true);
    window->listView()->setCurrentItem(half);
    EXPECT_TRUE(window->action(3)->isChecked());
    window->listView()->setCurrentItem(word);
    EXPECT_TRUE(window->action(0)->isChecked());
    select("UART10/WORD/LOW");
    EXPECT_TRUE(window->action(0)->isEnabled());
    window->action(0)->setChecked(true);
    // LOW is the lowest four bits of 0xfffffff5, that is 5, padded to the field's width of four
    // digits.
    EXPECT_EQ(row("UART10/WORD/LOW")->text(1), QStringLiteral("0b0101"));
    select("UART10/WORD/FLAG");
    // FLAG is a single bit, bit 31, which is set in 0xfffffff5. Its row offers no binary form and
    // shows a plain 1.
    EXPECT_FALSE(window->action(0)->isEnabled());
    EXPECT_EQ(row("UART10/WORD/FLAG")->text(1), QStringLiteral("1"));

    // Edits: written through target memory and read back; a read-only row writes nothing; a
    // write-only row shows what was typed.
    window->listView()->setValue(word, QStringLiteral("0x1234"));
    EXPECT_EQ(session.target->peekUint32(0x20000000), 0x1234u);
    // The row was left in binary above, so the typed hexadecimal value comes back in the row's own
    // radix, padded to 32 digits.
    EXPECT_EQ(word->text(1), QStringLiteral("0b00000000000000000001001000110100"));
    // The value is taken before the attempt, because the row must go back to showing what memory
    // holds and not the rejected 0x77.
    const unsigned byteBefore = session.target->peekByte(0x20000006);
    window->listView()->setValue(reg("UART10/BYTE"), QStringLiteral("0x77"));
    EXPECT_EQ(session.target->peekByte(0x20000006), byteBefore);
    EXPECT_EQ(reg("UART10/BYTE")->text(1), QString::asprintf("0x%02x", byteBefore));
    window->listView()->setValue(reg("UART10/CMD"), QStringLiteral("0x55"));
    EXPECT_EQ(session.target->peekUint32(0x20000008), 0x55u);
    EXPECT_EQ(reg("UART10/CMD")->text(1), QStringLiteral("0x00000055"));
    // A debugger register is written through the frame.
    window->listView()->setValue(reg("CPU - Cortex-M/r7"), QStringLiteral("0x7777"));
    // Read from the session's registers and not from the row, which shows that the edit reached
    // the target and not just the text.
    EXPECT_EQ(session.registers().getRegister(ARMRegisters::Register(7)), 0x7777u);
    // Force Read reads a write-only register; a radix change before any read shows nothing.
    select("UART10/CMD");
    // The edit above left 0x55 at this address, so a real read gives the same text that typing
    // did.
    window->action(6)->trigger();
    EXPECT_EQ(reg("UART10/CMD")->text(1), QStringLiteral("0x00000055"));

    // The second click takes the group out of the tree, the switch and the state together; the
    // three checks below keep them in step.
    window->groupSwitch("UART10")->click();
    EXPECT_EQ(window->listView()->topLevelItemCount(), 1);
    EXPECT_FALSE(window->groupSwitch("UART10")->getSwitch());
    EXPECT_EQ(window->state().visibleGroups, QStringList({"CPU - Cortex-M"}));

    // Without a frame an update resets the window.
    host.setState(DebugViewsHost::Running);
    window->update();
    EXPECT_EQ(window->listView()->topLevelItemCount(), 0);
    EXPECT_FALSE(window->groupsButton()->isEnabled());
}

// Follows the current row into the things that depend on it: the properties list, the enabled
// commands, the watch expressions and the memory window's range.
TEST_F(RegistersSession, PropertiesWatchMemoryAndEnabledCommands)
{
    // Written to the state before the start, so the groups are listed from the beginning without
    // using the switches.
    window->state().visibleGroups << QStringLiteral("UART10") << QStringLiteral("UART2");
    startAndStop();
    select("UART10/WORD/MODE");
    using P = QList<QPair<QString, QString>>;
    // A bit field's own properties come first, followed by those of the register that contains it,
    // so (Name) appears twice: MODE, then WORD.
    EXPECT_EQ(shownProperties(), (P{{"(Name)", "MODE"}, {"Bit Offset", "4"}, {"Bit Size", "2"}, {"(Name)", "WORD"},
                                    {"Description", "a word of RAM"}, {"Address", "0x20000000"}, {"Size", "4"},
                                    {"Access", "Read/Write"}}));
    select("CPU - Cortex-M/pc");
    EXPECT_EQ(shownProperties(), (P{{"(Name)", "pc"}, {"Description", "Program counter"}, {"Size", "4"}, {"Access", "Read/Write"}}));
    // A processor register has no address, as its properties above show, so the two commands that
    // need one, locating memory and adding a watch, are off.
    EXPECT_FALSE(window->action(8)->isEnabled());
    EXPECT_FALSE(window->action(9)->isEnabled());
    EXPECT_TRUE(window->action(6)->isEnabled());
    EXPECT_FALSE(window->action(7)->isEnabled());
    // A group row keeps what the properties window showed.
    select("UART2");
    // The group row has no properties of its own to give, so the first value is still the pc
    // selected before it.
    EXPECT_EQ(shownProperties().value(0).second, QStringLiteral("pc"));
    EXPECT_TRUE(window->action(7)->isEnabled());
    EXPECT_FALSE(window->action(10)->isEnabled());
    EXPECT_FALSE(window->action(6)->isEnabled());

    WatchWindow watch("Watch &1", QPixmap(), "Watch1Window", nullptr, "$ide_watch_window");
    // The watch command sends its expression to this global pointer. It points to a local object
    // here, so it has to be cleared before the test ends.
    activeWatchWindow = &watch;
    MemoryWindow memory("Memory &1", QPixmap(), "Memory1Window", nullptr, "$ide_memory_window");
    struct Watch
    {
        const char *path, *expression;
    };
    // The register's size picks the C type that is dereferenced: 2 bytes give unsigned short, 1
    // gives unsigned char and 4 gives unsigned. The address is the absolute one, so BYTE at +0x6
    // becomes 0x20000006.
    for (const Watch &w : {Watch{"UART10/HALF", "*(unsigned short *)0x20000004"},
                           Watch{"UART10/BYTE", "*(unsigned char *)0x20000006"},
                           Watch{"UART10/WORD", "*(unsigned *)0x20000000"}}) {
        select(QLatin1String(w.path));
        EXPECT_TRUE(window->action(9)->isEnabled());
        window->action(9)->trigger();
    }
    // The watches as the watch window keeps them in the session.
    QDomDocument saved;
    QDomElement watchElement = saved.createElement(QStringLiteral("Watch1"));
    saved.appendChild(watchElement);
    // The watches are checked through the session text that the watch window writes, so its rows
    // need not be inspected.
    watch.saveSession(saved, watchElement);
    const QString kept = saved.toString();
    for (const char *expression : {"*(unsigned short *)0x20000004", "*(unsigned char *)0x20000006", "*(unsigned *)0x20000000"})
        EXPECT_TRUE(kept.contains(QLatin1String(expression))) << kept.toStdString();
    activeWatchWindow = nullptr;
    select("UART10/HALF");
    window->action(8)->trigger();
    // Locating fills in both of the memory window's fields, the address and the register's size in
    // bytes, so the display covers exactly HALF.
    EXPECT_EQ(memory.getAddressText(), QStringLiteral("0x20000004"));
    EXPECT_EQ(memory.getSizeText(), QStringLiteral("2"));

    EXPECT_EQ(window->dockSite("Debug"), QStringLiteral("^DockRightBottom"));
    EXPECT_EQ(window->dockSite("Standard"), QStringLiteral("DockRightBottom"));
    RegistersWindow second("Registers &2", QPixmap(), "Registers2Window", nullptr, "$ide_register_window");
    EXPECT_EQ(second.dockSite("Debug"), QStringLiteral("DockRightBottom"));
    EXPECT_TRUE(second.canformat());
}

// Takes the pin filter through a full round: on with nothing hidden, two registers unpinned, off
// so that they disappear, and then everything brought back with the unhide button.
TEST_F(RegistersSession, FilterPinsAndUnhide)
{
    window->state().visibleGroups << QStringLiteral("UART10");
    startAndStop();
    // isVisibleTo asks whether the widget would be seen if the window were shown. The fixture does
    // not show the window, and isVisible would be false for every child of a hidden window.
    EXPECT_FALSE(window->infoFrame()->isVisibleTo(window.get()));
    EXPECT_TRUE(window->listView()->isColumnHidden(2));
    window->action(11)->setChecked(true);
    EXPECT_FALSE(window->listView()->isColumnHidden(2));
    EXPECT_TRUE(window->infoFrame()->isVisibleTo(window.get()));
    EXPECT_EQ(window->infoText(), QStringLiteral(" No hidden registers"));
    EXPECT_FALSE(window->unhideButton()->isVisibleTo(window.get()));
    render(window.get(), "registers-window-filter-none-hidden");

    // Unpinning two registers with the pin column, then turning the filter off, hides them.
    for (const char *path : {"UART10/HALF", "CPU - Cortex-M/r3"}) {
        // Calling the signal stands for a mouse press in column 2, the pin column. The cast
        // selects the signal as QTreeWidget declares it.
        emit static_cast<QTreeWidget *>(window->listView())->itemPressed(row(QLatin1String(path)), 2);
    }
    // The count changes at once, while the rows themselves disappear only when the filter is
    // turned off.
    EXPECT_EQ(window->infoText(), QStringLiteral(" 2 hidden registers"));
    EXPECT_FALSE(row("UART10/HALF")->isHidden()); // the filter shows every row
    window->action(11)->setChecked(false);
    EXPECT_TRUE(window->listView()->isColumnHidden(2));
    EXPECT_TRUE(row("UART10/HALF")->isHidden());
    EXPECT_TRUE(row("CPU - Cortex-M/r3")->isHidden());
    // With the filter off the frame stays because registers are hidden; it is how the user learns
    // of them and gets them back.
    EXPECT_TRUE(window->infoFrame()->isVisibleTo(window.get()));
    EXPECT_TRUE(window->unhideButton()->isVisibleTo(window.get()));
    render(window.get(), "registers-window-two-hidden");
    window->unhideButton()->click();
    EXPECT_FALSE(row("UART10/HALF")->isHidden());
    EXPECT_FALSE(window->infoFrame()->isVisibleTo(window.get()));
    EXPECT_EQ(window->infoText(), QStringLiteral(" No hidden registers"));
}

// Ending debugging records the rows' state; the session keeps it; the next start restores it.
TEST_F(RegistersSession, SessionStateAcrossDebugSessions)
{
    // Listed before the start, so the default processor group is appended behind it; the order
    // expected of visibleGroups below depends on this.
    window->state().visibleGroups << QStringLiteral("UART10");
    startAndStop();
    row("CPU - Cortex-M/xpsr")->setExpanded(true);
    select("CPU - Cortex-M/xpsr");
    window->action(0)->setChecked(true);
    select("UART10/WORD/LOW");
    window->action(4)->setChecked(true);
    // The filter is off here, so the pin column is hidden, but a press reported for it still
    // unpins the register.
    emit static_cast<QTreeWidget *>(window->listView())->itemPressed(row("UART10/HALF"), 2);
    // The reset has to come after the changes above: it collects expansion, radixes and pins from
    // the rows and then removes them.
    window->reset();
    EXPECT_EQ(window->listView()->topLevelItemCount(), 0);
    const RegisterSessionState &state = window->state();
    // The processor group was opened by its default, the memory-map group was only listed.
    EXPECT_EQ(state.openNodes, QStringList({"CPU - Cortex-M", "CPU - Cortex-M/xpsr"}));
    EXPECT_EQ(state.binaryNodes, QStringList({"CPU - Cortex-M/xpsr"}));
    EXPECT_EQ(state.decimalNodes, QStringList({"UART10/WORD/LOW"}));
    EXPECT_EQ(state.hiddenNodes, QStringList({"UART10/HALF"}));
    // The state keeps the order in which groups were added, unlike the tree of the second window
    // below, which puts the processor group first.
    EXPECT_EQ(state.visibleGroups, QStringList({"UART10", "CPU - Cortex-M"}));

    // Through a session file into another window.
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("session"));
    document.appendChild(root);
    QDomElement element = document.createElement(QStringLiteral("Register1"));
    root.appendChild(element);
    window->saveSession(document, element);
    RegistersWindow other("Registers &2", QPixmap(), "Registers2Window", nullptr, "$ide_register_window");
    other.resetSession();
    QDomDocument reread;
    // The document goes through its text form and is parsed again, so only what really survives in
    // a session file can reach the second window.
    ASSERT_TRUE(reread.setContent(document.toString()));
    QDomElement loaded = reread.documentElement().firstChildElement(QStringLiteral("Register1"));
    // Loading comes after resetSession and before start, because start builds the rows from the
    // state it finds.
    other.loadSession(reread, loaded);
    other.start(nullptr, QStringLiteral("Debug"));
    other.update();
    // The same lookup as row(), on the second window; the fixture's helper is tied to the first.
    auto find = [&other](const char *path) {
        return RegistersWindow::findNode(other.listView()->topLevelItem(0), RegisterSessionState::splitPath(QLatin1String(path)));
    };
    // Groups in the popup's order, rows opened, radixes and the hidden register restored.
    ASSERT_EQ(other.listView()->topLevelItemCount(), 2);
    EXPECT_EQ(other.listView()->topLevelItem(0)->text(0), QStringLiteral("CPU - Cortex-M"));
    EXPECT_TRUE(find("CPU - Cortex-M/xpsr")->isExpanded());
    EXPECT_TRUE(find("CPU - Cortex-M/xpsr")->text(1).startsWith(QLatin1String("0b")));
    EXPECT_EQ(dynamic_cast<Radix *>(find("UART10/WORD/LOW"))->radix(), 10u);
    EXPECT_TRUE(find("UART10/HALF")->isHidden());
    EXPECT_EQ(other.infoText(), QStringLiteral(" 1 hidden register"));

    // Loaded state with no groups shows none, whatever the defaults say; a reset without a
    // loaded state appends the defaults again.
    QDomDocument empty;
    // The attribute is present but empty, which differs from no loaded state at all: it says that
    // the user wants no groups.
    ASSERT_TRUE(empty.setContent(QStringLiteral("<Register1><RegisterWindow visibleGroups=\"\"/></Register1>")));
    QDomElement emptyElement = empty.documentElement();
    other.reset();
    other.resetSession();
    other.loadSession(empty, emptyElement);
    other.start(nullptr, QStringLiteral("Debug"));
    EXPECT_EQ(other.listView()->topLevelItemCount(), 0);
    other.update();
    render(&other, "registers-window-no-groups");
    other.reset();
    EXPECT_TRUE(other.state().visibleGroups.isEmpty()); // an empty list keeps its lists
    // Clears the memory of having loaded a state, so the next start falls back on the defaults.
    other.resetSession();
    other.start(nullptr, QStringLiteral("Debug"));
    EXPECT_EQ(other.state().visibleGroups, QStringList({"CPU - Cortex-M"}));
    // A second start without a reset finds the default group already listed and must not add it
    // again.
    other.start(nullptr, QStringLiteral("Debug"));
    EXPECT_EQ(other.state().visibleGroups, QStringList({"CPU - Cortex-M"})); // defaults only once
}

// The property classes are shared, String-typed, with the texts the properties window shows.
TEST_F(RegistersSession, PropertyClassesAndActionTexts)
{
    struct Class
    {
        PropertyClass *c;
        const char *save, *group, *shortText;
    };
    const Class classes[] = {
        {RegistersWindow::m_propertyBitSizeClass, "bitsize", "BitField Properties", "Bit Size"},
        {RegistersWindow::m_propertyBitOffsetClass, "bitoffset", "BitField Properties", "Bit Offset"},
        {RegistersWindow::m_propertyAccessClass, "access", "Register Properties", "Access"},
        {RegistersWindow::m_propertyAddressClass, "address", "Register Properties", "Address"},
        {RegistersWindow::m_propertyNameClass, "name", "Register Properties", "(Name)"},
    };
    for (const Class &c : classes) {
        ASSERT_NE(c.c, nullptr);
        EXPECT_EQ(c.c->saveName(), QLatin1String(c.save));
        EXPECT_EQ(c.c->group(), QLatin1String(c.group));
        EXPECT_EQ(c.c->shortDescription(), QLatin1String(c.shortText));
        EXPECT_EQ(c.c->type(), PropertyClass::String);
    }
    QStringList menu;
    // Separators are recorded as a dash, so the comparison covers the grouping of the menu as well
    // as its texts.
    for (QAction *a : window->contextMenu()->actions())
        menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(menu, QStringList({"&Binary", "&Octal", "&Decimal", "&Hexadecimal", "&Unsigned", "&Character", "-",
                                 "Force &Read", "Re&fresh", "-", "Locate Memor&y", "Add To &Watch", "-", "Pr&operties"}));
    EXPECT_EQ(window->action(2)->statusTip(), QStringLiteral("Show as the selected item as unsigned decimal."));
    QWidget parent;
    createRegistersWindows(&parent, nullptr);
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(registerWindows[i], nullptr);
        EXPECT_EQ(registerWindows[i]->windowTitle(), QStringLiteral("Registers %1").arg(i + 1));
        // All four windows share one object name, so the title or the index tells them apart, not
        // the object name.
        EXPECT_EQ(registerWindows[i]->objectName(), QStringLiteral("$ide_register_window"));
    }
    EXPECT_EQ(registerWindows[0]->dockSite("Debug"), QStringLiteral("^DockRightBottom"));
    // The fixture's window has not been started in this test, so the picture shows it as it looks
    // outside a debug session.
    render(window.get(), "registers-window-not-debugging");
}
