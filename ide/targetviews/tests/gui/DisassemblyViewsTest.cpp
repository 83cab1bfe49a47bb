// The disassembly window and the ELF listing editor offscreen on the debugger over the
// simulator: the text is the debugger's, generated only when shown, the caret and arrow on the
// location, the locate box's description the symbol and offset of the caret's instruction; the
// ELF listing's code lines map to addresses where arm-none-eabi-objdump -d starts instructions.
#include "ide/targetviews/DisassemblyCodeEdit.h"
#include "ide/targetviews/tests/common/Crc32Session.h"
#include "ide/targetviews/tests/common/RenderSupport.h"
#include "ide/targetviews/DisassemblyWindow.h"
#include "ide/targetviews/ElfDisassemblyCodeEdit.h"

#include "debugger/arm/ARMDebugger.h"
#include "debugger/elf/Elf.h"
#include "debugger/ExpressionContext.h"
#include "expr/ExpressionType.h"
#include "debugger/elf/ElfDwarfFile.h"
#include "expr/FileMappings.h"
#include "foundation/Path.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/debugviews/gui/BreakpointWindow.h"
#include "ide/debugviews/gui/EditorDebugServices.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ide/targetviews/tests/common/StoppedProgram.h"
#include "ide/targetviews/tests/common/TargetViewsSupport.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/SearchBox.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>

namespace {

using targetviews::test::grab;
using targetviews::test::render;
using targetviews::test::renderDir;

class DisassemblySession : public Crc32Session
{
protected:
    void SetUp() override
    {
        Crc32Session::SetUp();
        if (HasFatalFailure())
            return;
        stopInProgram(session, program, debugger, host);
    }
    void TearDown() override { setDebugViewsHost(nullptr); }

    DebugViewsHost host;
};

TEST_F(DisassemblySession, WindowFollowsLocationAndDescribesTheCaret)
{
    DisassemblyWindow window("Disassembly", QPixmap(), "DisassemblyWindow", nullptr, "$ide_disassembly_window");
    window.resize(640, 420);
    EXPECT_EQ(window.dockSite("Debug"), "*DockLeftTop");
    EXPECT_EQ(window.dockSite("Standard"), "DockLeftTop");
    EXPECT_EQ(window.locateBox()->lineEdit()->description(), "Location");
    DisassemblyCodeEdit *edit = window.codeEdit();
    const unsigned main = program.symbol("main") & ~1u;

    // Hidden: nothing is generated until the window shows.
    edit->setLocation(main, true);
    EXPECT_TRUE(edit->stale());
    EXPECT_EQ(edit->lineCount() <= 1, true);
    window.show();
    QApplication::processEvents();
    ASSERT_FALSE(edit->stale());
    QStringList expected;
    debugger.getDisassemblyText(expected);
    EXPECT_EQ(edit->getAllText(), expected);
    const int mainLine = debugger.getDisassemblyLineNumber(main);
    ASSERT_GT(mainLine, 0);
    EXPECT_EQ(edit->executionLine(), mainLine - 1);
    EXPECT_EQ(edit->caret().line, mainLine - 1);
    EXPECT_EQ(edit->lineAddress(mainLine - 1), int(main));
    window.updateLocation();
    EXPECT_EQ(window.locateBox()->lineEdit()->description(), "main");
    render(&window, "disassembly-window");

    // A caret further into main: "main + 0x<offset>" of the first instruction at or below it.
    edit->gotoLine(mainLine + 2, -1);
    window.updateLocation();
    int line = mainLine + 1;
    while (edit->lineAddress(line) == -1)
        ++line;
    const unsigned at = unsigned(edit->lineAddress(line));
    EXPECT_EQ(window.locateBox()->lineEdit()->description(),
              "main + 0x" + QString::number(at - main, 16));

    // A second location in the same range leaves the text and moves the caret.
    const QStringList before = edit->getAllText();
    edit->setLocation(at, false);
    EXPECT_EQ(edit->getAllText(), before);
    EXPECT_EQ(edit->executionLine(), -1);

    // The locate box: a name moves there; a text that names nothing changes nothing; both clear the box.
    // (The debugger evaluates a bare function name to its code, not its address: an address.)
    window.locateBox()->lineEdit()->setText("  0x" + QString::number(main, 16) + " ");
    window.locate();
    EXPECT_EQ(edit->caret().line, mainLine - 1);
    EXPECT_TRUE(window.locateBox()->lineEdit()->text().isEmpty());
    window.locateBox()->lineEdit()->setText("no_such_symbol_here");
    window.locate();
    EXPECT_EQ(edit->caret().line, mainLine - 1);
    EXPECT_TRUE(window.locateBox()->lineEdit()->text().isEmpty());

    // The context menu offers the modes with the current one checked, then Refresh.
    OmbrelPopupMenu menu;
    edit->addContextMenuExtras(&menu);
    QStringList entries;
    for (QAction *a : menu.actions())
        entries << a->text();
    EXPECT_EQ(entries, QStringList({"Disassembl&y Mode", "Refresh"}));
    QStringList modes;
    for (QAction *a : menu.actions()[0]->menu()->actions())
        modes << a->text() + (a->isChecked() ? "*" : "");
    EXPECT_EQ(modes.size(), debugger.getDisassemblyModes().size());
    EXPECT_TRUE(modes.contains(debugger.getDisassemblyMode() + "*"));

    // A breakpoint set in the disassembly margin is a row of the breakpoints window (file
    // "disassembly", line -1, the address expression) applied to the debugger; a source editor
    // shows it at the line addr2line gives for the address; clearing it there clears both.
    {
        BreakpointWindow breakpoints(nullptr, &host);
        EditorDebugServices services(&host);
        OmbrelCodeEdit::setDebugServices(&services);
        edit->setBreakpointState(mainLine - 1, CodeEdit::BreakpointActive);
        const QString expression = "0x" + QString::number(main, 16);
        BreakpointListItem *row = breakpoints.store().find(expression);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->filename, Path(QStringLiteral("disassembly")));
        EXPECT_EQ(row->line, -1);
        EXPECT_EQ(row->state, BreakpointEnabled);
        EXPECT_TRUE(row->breakpoint) << "applied to the debugger";
        EXPECT_TRUE(breakpoints.itemOf(row));
        EXPECT_EQ(edit->breakpointState(mainLine - 1, nullptr), CodeEdit::BreakpointActive);
        EXPECT_EQ(edit->breakpointState(mainLine, nullptr), CodeEdit::NoBreakpoint);

        QProcess addr2line;
        addr2line.start(QStringLiteral("arm-none-eabi-addr2line"), {QStringLiteral("-e"), program.elf, QString::number(main, 16)});
        ASSERT_TRUE(addr2line.waitForFinished()) << "arm-none-eabi-addr2line is installed by scripts/install-deps";
        const QString answer = QString::fromUtf8(addr2line.readAllStandardOutput()).trimmed();
        const qsizetype colon = answer.lastIndexOf(QLatin1Char(':'));
        ASSERT_GT(colon, 0) << answer.toStdString();
        const Path source(answer.left(colon));
        const int sourceLine = answer.mid(colon + 1).section(QLatin1Char(' '), 0, 0).toInt();
        ASSERT_GT(sourceLine, 0) << answer.toStdString();
        OmbrelCodeEdit editor(nullptr, "source", {}, OmbrelCodeEdit::Text);
        ASSERT_TRUE(editor.load(source)) << source.filePath().toStdString();
        editor.setFilename(source, true);
        auto marked = [&editor] {
            QList<int> lines;
            for (int i = 0; i < editor.lineCount(); ++i)
                if (editor.breakpointState(i, nullptr) == CodeEdit::BreakpointActive)
                    lines << i + 1;
            return lines;
        };
        EXPECT_EQ(marked(), QList<int>{sourceLine});
        editor.resize(520, 300);
        editor.gotoLine(sourceLine, -1);
        render(&editor, "disassembly-breakpoint-in-source");
        breakpoints.resize(420, 160);
        render(&breakpoints, "disassembly-breakpoint-row");

        edit->setBreakpointState(mainLine - 1, CodeEdit::NoBreakpoint);
        EXPECT_FALSE(breakpoints.store().find(expression));
        editor.invalidateDebugBreakpointCache();
        EXPECT_TRUE(marked().isEmpty());
        OmbrelCodeEdit::setDebugServices(nullptr);
    }

    window.clear();
    EXPECT_EQ(window.locateBox()->lineEdit()->description(), "Location");
}

// The listing of the program's ELF file: code through the debugger's section disassembler,
// every code line's address an instruction start of objdump's.
TEST_F(DisassemblySession, ElfListingLinesAreObjdumpInstructions)
{
    ElfDisassemblyCodeEdit::setSectionDisassembler(
        [this](ElfDwarfFile *file, ElfSection *section, QStringList &lines, FileMappings *mappings) {
            const Elf32_Shdr *h = section->header;
            QByteArray bytes(reinterpret_cast<const char *>(section->data), int(h->sh_size));
            bytes.append(QByteArray(4, 0));
            debugger.disassemble(file, section, h->sh_addr, h->sh_addr + h->sh_size - 1,
                                 reinterpret_cast<const unsigned char *>(bytes.constData()), 1,
                                 file->elfFile->endian(), QString(), lines, mappings, true, false, false);
        });
    ElfDisassemblyCodeEdit edit(nullptr, Path(program.elf));
    edit.resize(700, 500);
    edit.generate(true);
    const QStringList lines = edit.getAllText();
    ASSERT_TRUE(lines.contains("section .text")) << lines.mid(0, 10).join('\n').toStdString();

    // objdump's instruction starts, and the starts of its data dumps (16 bytes a line, zeros
    // elided), which run up to the next instruction.
    std::set<unsigned> starts, dataStarts;
    const QRegularExpression row("^\\s+([0-9a-f]+):\\s+(.*)$");
    const QRegularExpression dataRow("^(([0-9a-f]{2}|[0-9a-f]{8}) ){2,}");
    for (const QByteArray &raw : runChecked("arm-none-eabi-objdump", {"-d", program.elf}).split('\n')) {
        const QRegularExpressionMatch m = row.match(QString::fromLatin1(raw));
        if (!m.hasMatch())
            continue;
        (dataRow.match(m.captured(2)).hasMatch() ? dataStarts : starts).insert(m.captured(1).toUInt(nullptr, 16));
    }
    auto inData = [&](unsigned address) {
        auto d = dataStarts.upper_bound(address);
        if (d == dataStarts.begin())
            return false;
        const unsigned from = *std::prev(d);
        auto next = starts.upper_bound(from);
        return next == starts.end() || address < *next;
    };
    ASSERT_FALSE(starts.empty());
    int code = 0;
    const qsizetype text = lines.indexOf("section .text");
    for (qsizetype l = text + 1; l < lines.size() && !lines[l].isEmpty(); ++l) {
        const int address = edit.lineAddress(int(l));
        if (address == -1)
            continue;
        ++code;
        EXPECT_TRUE(starts.count(unsigned(address)) || inData(unsigned(address))) << std::hex << address << " " << lines[l].toStdString();
    }
    EXPECT_GT(code, 20);
    edit.locate(program.symbol("main") & ~1u);
    EXPECT_EQ(edit.lineAddress(edit.executionLine()), int(program.symbol("main") & ~1u));
    render(&edit, "elf-disassembly");
    ElfDisassemblyCodeEdit::setSectionDisassembler({});

    // A file that is not ELF: an empty editor and the message.
    QStringList boxes;
    OmbrelMessageBox::setHandler([&boxes](const OmbrelMessageBox::Request &r) {
        boxes << r.text;
        return 1;
    });
    const QString bad = dir.filePath("bad.elf");
    writeFile(bad, "not an elf file");
    ElfDisassemblyCodeEdit broken(nullptr, Path(bad));
    broken.generate(true);
    EXPECT_EQ(boxes, QStringList{"Error disassembling"});
    EXPECT_TRUE(broken.getAllText().join(QString()).isEmpty());
    broken.updateAfterBuild();
    EXPECT_EQ(boxes.size(), 1);
    OmbrelMessageBox::setHandler({});
}

} // namespace
