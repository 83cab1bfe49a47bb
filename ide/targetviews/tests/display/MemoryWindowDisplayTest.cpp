// The memory and disassembly windows on a virtual display with a window manager, on the
// debugger over the simulator: a double click on a cell opens its editor, the typed value and
// Return write the byte to the target, and the right button opens the context menu whose radix
// entry the mouse chooses; the pointer resting on the tool bar's buttons and on a disassembly
// word shows their tool tips; the scroll bar's arrows past either end of the disassembly fetch
// more of it.
#include "ide/targetviews/DisassemblyCodeEdit.h"
#include "ide/targetviews/MemoryWindow.h"

#include "debugger/arm/ARMDebugger.h"
#include "foundation/Path.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/targetviews/tests/common/StoppedProgram.h"
#include "ide/targetviews/tests/common/TargetViewsSupport.h"
#include "tests/common/TestUtil.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QToolTip>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

void xdotool(const QStringList &arguments)
{
    const auto r = dravo::test::runTool("xdotool", arguments);
    ASSERT_EQ(r.exitCode, 0) << "xdotool is needed (scripts/install-deps): " << r.err.constData();
}

// Rests the display's pointer on the global point and waits for a tool tip; its text, or an
// empty text when none showed.
QString tipAt(const QPoint &global)
{
    QToolTip::hideText();
    for (int i = 0; i < 100 && QToolTip::isVisible(); ++i)
        QTest::qWait(20);
    // Away first: a tip shows when the pointer comes to rest on a new place.
    xdotool({"mousemove", QString::number(global.x() + 40), QString::number(global.y() + 60)});
    QTest::qWait(100);
    xdotool({"mousemove", QString::number(global.x()), QString::number(global.y())});
    for (int i = 0; i < 150 && !QToolTip::isVisible(); ++i)
        QTest::qWait(20);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// The global centre of a scroll bar's part (SC_ScrollBarAddLine: the arrow past the end).
QPoint scrollBarPart(QScrollBar *bar, QStyle::SubControl part)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.subControls = QStyle::SC_All;
    const QRect r = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
    return bar->mapToGlobal(r.center());
}

struct DisplaySession {
    DisplaySession()
    {
        program = buildSimProgram(dir, core, {QStringLiteral("crc32.c")});
        EXPECT_TRUE(program.ok) << program.error.toStdString();
        stopInProgram(session, program, debugger, host);
    }
    ~DisplaySession() { setDebugViewsHost(nullptr); }
    QTemporaryDir dir;
    const SimCore &core = simCore("CortexM3");
    SimSession session{core};
    SimProgram program;
    QuietHelper helper;
    ARMDebugger debugger{&helper};
    DebugViewsHost host;
};

TEST(MemoryWindowDisplay, ToolBarButtonsShowTheirTips)
{
    DisplaySession s;
    ASSERT_TRUE(s.program.ok);
    MemoryWindow window("Memory &1", QPixmap(), "Memory1Window", nullptr, "$ide_memory_window");
    window.resize(760, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.update(QStringLiteral("0x100"), QStringLiteral("32"));
    struct Case {
        const char *button;
        const char *tip;
    };
    const Case cases[] = {
        {"memory-evaluate-button", "Evaluate"},
        {"memory-radix-button", "Hexadecimal"},
        {"memory-width-button", "8 Bits"},
    };
    for (const Case &c : cases) {
        auto *button = window.findChild<QToolButton *>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr) << c.button;
        EXPECT_EQ(tipAt(button->mapToGlobal(button->rect().center())), QString::fromLatin1(c.tip)) << c.button;
    }
    // The radix button's tip follows the radix chosen.
    for (QAction *a : window.contextMenu()->actions())
        if (a->text() == QLatin1String("&Signed Decimal"))
            a->trigger();
    auto *radix = window.findChild<QToolButton *>(QStringLiteral("memory-radix-button"));
    EXPECT_EQ(tipAt(radix->mapToGlobal(radix->rect().center())), "Signed Decimal");
    QToolTip::hideText();
}

TEST(MemoryWindowDisplay, DisassemblyTipsAndScrollArrowsFetchMore)
{
    DisplaySession s;
    ASSERT_TRUE(s.program.ok);
    // Data tips are the IDE main window's: the editor shows them only inside one.
    QMainWindow main;
    auto *edit = new DisassemblyCodeEdit(&main, QStringLiteral("Disassembly"));
    main.setCentralWidget(edit);
    main.resize(640, 300);
    main.move(0, 0);
    QStringList asked;
    QObject::connect(edit, &CodeEdit::dataTipRequested, edit, [&](CodeEdit *e, int, const QString &word) {
        asked << word;
        e->appendClientTooltip(QStringLiteral("word ") + word);
    });
    const unsigned mainAddress = s.program.symbol("main") & ~1u;
    edit->setLocation(mainAddress, true);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !edit->stale(); }, 30000)) << "the view was never read afresh";

    // The pointer on the first word of main's line (the instruction's code): its tip.
    const int line = edit->caret().line;
    const QString text = edit->getAllText().value(line);
    const QString word = text.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    ASSERT_FALSE(word.isEmpty()) << text.toStdString();
    const int charWidth = edit->fontMetrics().horizontalAdvance(QStringLiteral("0"));
    const int x = edit->marginWidth() + charWidth * int(text.indexOf(word) + 1) + charWidth / 2;
    const int y = (line - edit->topLine()) * edit->lineHeight() + edit->lineHeight() / 2;
    EXPECT_EQ(tipAt(edit->mapToGlobal(QPoint(x, y))), QStringLiteral("word ") + word) << text.toStdString();
    EXPECT_FALSE(asked.isEmpty());
    QToolTip::hideText();

    // The arrow past the end, held down until the last line shows and once more: the debugger
    // adds the code after it, and the text grows.
    QScrollBar *bar = edit->verticalScrollBar();
    ASSERT_NE(bar, nullptr);
    const int before = edit->lineCount();
    const QPoint down = scrollBarPart(bar, QStyle::SC_ScrollBarAddLine);
    xdotool({"mousemove", QString::number(down.x()), QString::number(down.y())});
    xdotool({"mousedown", "1"});
    for (int i = 0; i < 500 && edit->lineCount() == before; ++i)
        QTest::qWait(20);
    xdotool({"mouseup", "1"});
    EXPECT_GT(edit->lineCount(), before) << "no more text after the arrow below the end";
    QStringList expected;
    s.debugger.getDisassemblyText(expected);
    EXPECT_EQ(edit->getAllText(), expected);

    // And the arrow before the start, at the top, adds the code before it.
    edit->gotoLine(1, -1);
    QTest::qWait(20);
    const QString first = edit->getAllText().value(0);
    const int count = edit->lineCount();
    const QPoint up = scrollBarPart(bar, QStyle::SC_ScrollBarSubLine);
    xdotool({"mousemove", QString::number(up.x()), QString::number(up.y())});
    xdotool({"mousedown", "1"});
    for (int i = 0; i < 500 && edit->lineCount() == count; ++i)
        QTest::qWait(20);
    xdotool({"mouseup", "1"});
    EXPECT_GT(edit->lineCount(), count) << "no more text after the arrow above the start";
    EXPECT_NE(edit->getAllText().value(0), first);
}

TEST(MemoryWindowDisplay, DoubleClickEditsAndContextMenuChoosesRadix)
{
    QTemporaryDir dir;
    const SimCore &core = simCore("CortexM3");
    SimSession session{core};
    SimProgram program = buildSimProgram(dir, core, {QStringLiteral("crc32.c")});
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    session.connect();
    session.download(program);
    QuietHelper helper;
    ARMDebugger debugger{&helper};
    debugger.setTargetInterface(session.target.get());
    DebugViewsHost host;
    host.setDebugger(&debugger);
    host.setTargetConnected(true);
    host.setState(DebugViewsHost::Stopped);
    setDebugViewsHost(&host);
    {
        MemoryWindow window("Memory &1", QPixmap(), "Memory1Window", nullptr, "$ide_memory_window");
        window.resize(700, 300);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.update(QStringLiteral("0x100"), QStringLiteral("32"));
        ASSERT_EQ(window.listView()->topLevelItemCount(), 4);
        QTest::qWait(50);

        QTreeWidgetItem *row = window.listView()->topLevelItem(1);
        const QRect cell = window.listView()->visualItemRect(row);
        const int x = window.listView()->header()->sectionViewportPosition(2) + window.listView()->columnWidth(2) / 2;
        const QPoint global = window.listView()->viewport()->mapToGlobal(QPoint(x, cell.center().y()));
        xdotool({"mousemove", QString::number(global.x()), QString::number(global.y())});
        xdotool({"click", "--repeat", "2", "--delay", "60", "1"});
        QLineEdit *editor = nullptr;
        for (int i = 0; i < 50 && !editor; ++i) {
            QTest::qWait(20);
            editor = window.listView()->viewport()->findChild<QLineEdit *>();
        }
        ASSERT_NE(editor, nullptr) << "no cell editor opened";
        editor->selectAll();
        xdotool({"type", "--delay", "30", "3c"});
        xdotool({"key", "Return"});
        for (int i = 0; i < 50 && session.target->peekByte(0x109) != 0x3C; ++i)
            QTest::qWait(20);
        EXPECT_EQ(session.target->peekByte(0x109), 0x3C);

        // The context menu: choose "Signed Decimal" with the mouse.
        const QPoint inside = window.listView()->viewport()->mapToGlobal(QPoint(40, 20));
        QTimer::singleShot(400, [&window] {
            QMenu *menu = window.contextMenu();
            for (QAction *a : menu->actions())
                if (a->text() == QLatin1String("&Signed Decimal")) {
                    const QPoint p = menu->mapToGlobal(menu->actionGeometry(a).center());
                    xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
                    QTest::qWait(100);
                    xdotool({"click", "1"});
                }
        });
        xdotool({"mousemove", QString::number(inside.x()), QString::number(inside.y())});
        xdotool({"click", "3"});
        for (int i = 0; i < 100 && window.getRadix() != 11; ++i)
            QTest::qWait(20);
        EXPECT_EQ(window.getRadix(), 11);
        EXPECT_EQ(window.listView()->topLevelItem(1)->text(2), QStringLiteral("   60"));
    }
    setDebugViewsHost(nullptr);
}

} // namespace
