/*
 * Exercises live code editors from the outside: each test feeds one a text, file, event or setting
 * and then checks its buffer marks, painted pixels, saved bytes or the calls it made. Those calls
 * go to small recording classes, installed through static setters for breakpoints, debugger,
 * window and source control. These hooks, the settings pointer, the build log and the parser
 * registry are shared by the whole process, so a test that sets one clears it again at its end.
 * Carets and buffer lines count from 0, while the breakpoint store and the compiler count from 1,
 * and many expected values rest on that shift. Two tests also run external programs, the ARM
 * compiler and iconv, and take their output as the reference.
 */
#include "EditorSupport.h"

#include "buildsystem/GCCDiagnosticParser.h"
#include "buildsystem/gui/BuildLog.h"
#include "foundation/MacroSystem.h"
#include "foundation/TextUtils.h"
#include "foundation/UserData.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/editor/core/CodeEditRegistry.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "properties/gui/PropertyValueGui.h"
#include "tests/common/TestUtil.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Replaces any earlier content; the bytes are flushed when f is destroyed at the end. A failing
// ASSERT ends this helper but not the test that called it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, so a missing file shows up as a mismatch with the
// expected bytes.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An environment in a temporary user directory, with the per-language settings declared.
struct Environment {
    Environment()
    {
        // Directory and global pointer come first, so creating the entries and initialising the
        // editor class already work with the temporary directory and these settings.
        setRootUserDataDir(root.path());
        environment = &settings;
        settings.setSaveSettings(false);
        settings.createEntries();
        OmbrelCodeEdit::init();
    }
    // Runs before the members are destroyed, so the global never refers to settings that are gone.
    ~Environment() { environment = nullptr; }
    QTemporaryDir root;
    EnvironmentSettings settings;
};

struct RecordingStore : BreakpointMarks {
    // Keyed by file path and line counted from 1. Tests also write here directly, which does not
    // notify the editor, so they must drop its cache to have the change seen.
    QMap<QPair<QString, int>, int> states;
    // Counts the queries, which is how a test tells an answer from the editor's cache from one
    // fetched here.
    int asked = 0;
    QStringList calls;
    int breakpointState(const Path &file, int line) override
    {
        ++asked;
        return states.value({file.filePath(), line}, 1);
    }
    void setBreakpointState(const Path &file, int line, int state) override
    {
        // State 1 means no breakpoint and is also what breakpointState() answers for an absent
        // key, so storing it is the same as removing the entry.
        if (state == 1)
            states.remove({file.filePath(), line});
        else
            states[{file.filePath(), line}] = state;
    }
    void toggleBreakpointAt(const Path &, int) override {}
    bool breakpointInfo(const Path &, int, QString &) override { return false; }
    void linesChanged(const Path &file, int line, int delta) override
    {
        calls << QStringLiteral("lines %1 %2 %3").arg(file.filePath()).arg(line).arg(delta);
    }
    int expressionBreakpointState(const Path &, int, const QString &) override { return 1; }
    void setExpressionBreakpointState(const Path &, int, const QString &, int) override {}
    void addExpressionBreakpoint(const Path &file, int line, const QString &expression) override
    {
        calls << QStringLiteral("expression %1 %2 %3").arg(file.filePath()).arg(line).arg(expression);
    }
    void editBreakpoint(const Path &file, int line) override
    {
        calls << QStringLiteral("edit %1 %2").arg(file.filePath()).arg(line);
    }
};

struct FakeDebugger : CodeEditDebugServices {
    bool running = false;
    // Lines counted from 1, like those of the breakpoint store.
    QSet<int> breakable;
    QStringList calls;
    bool debugging() const override { return running; }
    // Both results are written on each call without a null test, so the caller has to pass two
    // valid pointers.
    bool canBreakAt(const Path &, int line, bool *has, bool *visible) override
    {
        *has = *visible = false;
        return breakable.contains(line);
    }
    // Address and size expressions are kept as one string with a bar between them, for example
    // &buf|sizeof(buf).
    void locateMemory(const QString &a, const QString &s) override { calls << a + QLatin1Char('|') + s; }
};

struct RecordingWindow : CodeEditWindowServices {
    QStringList urls;
    QStringList opened;
    void showURL(const QString &url) override { urls << url; }
    void openFile(const Path &p) override { opened << p.filePath(); }
};

struct RecordingControl : CodeEditSourceControl {
    // One entry for each request, repeats included, so a test can see both which file was asked
    // for and how often.
    QStringList checkedOut;
    void checkOutOnEdit(const Path &file, bool) override { checkedOut << file.filePath(); }
};

// ---------------------------------------------------------------------------------------------
// Build marks: the diagnostics of a real compiler run mark their lines and follow edits.

TEST(IdeEditor, BuildMarksOfARealCompilerRunFollowInsertedLines)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("main.c"));
    writeFile(source, "int f(void)\n{\n    int unused;\n    return missing;\n}\n");
    QProcess gcc;
    gcc.setWorkingDirectory(dir.path());
    // The compiler gets a bare file name and reports it that way, so the log is later given the
    // same working directory to turn main.c into the editor's path.
    gcc.start(QStringLiteral("arm-none-eabi-gcc"), {QStringLiteral("-Wall"), QStringLiteral("-c"), QStringLiteral("main.c"),
                                                     QStringLiteral("-o"), QStringLiteral("main.o")});
    ASSERT_TRUE(gcc.waitForFinished(60000)) << "arm-none-eabi-gcc is installed by scripts/install-deps";
    EXPECT_NE(gcc.exitCode(), 0);
    const QStringList output = QString::fromUtf8(gcc.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The compiler's own line numbers: the error on line 4, the warning on line 3.
    int errorLine = 0, warningLine = 0;
    // A line such as "main.c:4:12: error: ..." splits at the colons into name, line, column and
    // severity, so the severity is part 3. The heading "main.c: In function 'f':" has only three
    // parts and is passed over. Just the first line number of each kind is kept.
    for (const QString &l : output) {
        const QStringList parts = l.split(QLatin1Char(':'));
        if (parts.size() > 3 && parts[3].contains(QLatin1String("error")) && !errorLine)
            errorLine = parts[1].toInt();
        if (parts.size() > 3 && parts[3].contains(QLatin1String("warning")) && !warningLine)
            warningLine = parts[1].toInt();
    }
    // These are ASSERTs because the two numbers index the editor's lines from here on.
    ASSERT_EQ(errorLine, 4);
    ASSERT_EQ(warningLine, 3);

    BuildLog log;
    log.setParser(new GCCDiagnosticParser);
    log.setWorkingDirectory(dir.path());
    log.beginGroup(QStringLiteral("Build"), 0);
    for (const QString &l : output)
        log.processOutput(l, true);
    log.endGroup();
    // The editor reads the build's diagnostics through this global. It points at a local, so it is
    // set back to null before the test ends.
    buildLog = &log;

    OmbrelCodeEdit e(nullptr, "editor", {}, OmbrelCodeEdit::Text);
    ASSERT_TRUE(e.load(Path(source)));
    e.setFilename(Path(source), true);
    e.updateAfterBuild();
    // Masks out the other bits of the mark, so bookmarks or cached breakpoint states cannot
    // disturb the comparison. The argument counts from 0, which is why the compiler's numbers are
    // lowered by one.
    auto marks = [&](int line) { return e.buffer().getLine(line)->mark & (QCodeLine::BuildError | QCodeLine::BuildWarning); };
    EXPECT_EQ(marks(errorLine - 1), quint32(QCodeLine::BuildError));
    EXPECT_EQ(marks(warningLine - 1), quint32(QCodeLine::BuildWarning));
    EXPECT_EQ(marks(0), 0u);
    EXPECT_EQ(marks(4), quint32(QCodeLine::BuildWarning)) << "the missing return at the closing brace";

    // Two lines inserted above: the marks move with their lines.
    e.setCaret({0, 0}, false);
    // The error moves from index 3 to 5, which is errorLine + 1, and the first warning from 2 to
    // 4. Index 3 then holds the opening brace and must be unmarked.
    e.insertText(QStringLiteral("// one\n// two\n"));
    EXPECT_EQ(marks(errorLine + 1), quint32(QCodeLine::BuildError));
    EXPECT_EQ(marks(warningLine + 1), quint32(QCodeLine::BuildWarning));
    EXPECT_EQ(marks(errorLine - 1), 0u);
    e.resize(420, 180);
    e.show();
    QApplication::processEvents();
    // The picture is for looking at; no check depends on it. The pixel ratio in its name keeps
    // runs at different scales apart.
    e.grab().save(QStringLiteral("ide-editor-build-marks-%1x.png").arg(e.devicePixelRatioF()));

    // A clean build leaves no marks; diagnostics of another file mark nothing.
    log.clear();
    log.beginGroup(QStringLiteral("Build"), 0);
    log.processOutput(dir.filePath(QStringLiteral("other.c")) + QStringLiteral(":1:1: error: elsewhere"), true);
    log.endGroup();
    e.updateAfterBuild();
    for (int i = 0; i < e.lineCount(); ++i)
        EXPECT_EQ(marks(i), 0u) << i;
    buildLog = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Breakpoints: the margin click reaches the store; the per-line cache holds bits 7-10 only.

TEST(IdeEditor, MarginClickReachesTheStoreAndTheCacheKeepsOtherMarks)
{
    RecordingStore store;
    setBreakpointMarks(&store);
    OmbrelCodeEdit editor(nullptr, "editor", {}, OmbrelCodeEdit::Text);
    OmbrelCodeEdit *e = &editor;
    e->resize(400, 300);
    e->setText(QStringLiteral("a\nb\nc\nd"));
    e->setFilename(Path(QStringLiteral("/p/main.c")), true);
    e->show();
    QApplication::processEvents();

    const QPoint margin(5, e->lineHeight() * 2 + e->lineHeight() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, margin, e->mapToGlobal(margin), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e, &press);
    // The release completes the click at the same point. It reports no button as still held, as a
    // real release of the only pressed button does.
    QMouseEvent release(QEvent::MouseButtonRelease, margin, e->mapToGlobal(margin), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(e, &release);
    EXPECT_EQ(store.states.value({QStringLiteral("/p/main.c"), 3}), 2);
    EXPECT_EQ(e->breakpointState(2, nullptr), 2);

    // The cache: a bookmark with a fill on the line keeps its bits.
    e->setBookmarkIcon(1, 3);
    e->invalidateDebugBreakpointCache();
    const QCodeLine *line = e->buffer().getLine(1);
    // The mask 0x780 covers bits 7 to 10: bit 7 says that a state is cached and bits 8 to 10 hold
    // it. The remaining bits belong to other marks and must equal this value after each query
    // below.
    const quint32 before = line->mark;
    ASSERT_EQ(before & 0x780u, 0u);
    store.asked = 0;
    EXPECT_EQ(e->breakpointState(1, line), 1);
    EXPECT_EQ(line->mark & ~0x780u, before);
    // State 1 is cached as 0x80 | 0x100 = 0x180.
    EXPECT_EQ(line->mark & 0x780u, 0x80u | (1u << 8));
    store.states[{QStringLiteral("/p/main.c"), 2}] = 3;
    EXPECT_EQ(e->breakpointState(1, line), 1) << "cached";
    EXPECT_EQ(store.asked, 1);
    e->invalidateDebugBreakpointCacheForLine(0);
    EXPECT_EQ(e->breakpointState(1, line), 1) << "line 0 names no line";
    // This call counts lines from 1, so 2 names index 1. Its cached state is dropped and the
    // store's 3 comes through.
    e->invalidateDebugBreakpointCacheForLine(2);
    EXPECT_EQ(e->breakpointState(1, line), 3);
    // Without a debug file name: -1, cached as 7.
    e->setDebugFilename(Path());
    e->invalidateDebugBreakpointCache();
    EXPECT_EQ(e->breakpointState(1, line), -1);
    // Three bits cannot hold -1, whose low bits are 111, so it is stored as 7 and handed out as -1
    // again.
    EXPECT_EQ((line->mark >> 8) & 7u, 7u);
    EXPECT_EQ(line->mark & ~0x780u, before);

    // While debugging: a line where the debugger can break and no breakpoint is set is state 0.
    FakeDebugger debugger;
    debugger.running = true;
    debugger.breakable = {1};
    OmbrelCodeEdit::setDebugServices(&debugger);
    e->setDebugFilename(Path(QStringLiteral("/p/main.c")));
    EXPECT_EQ(e->breakpointState(0, nullptr), 0);
    EXPECT_EQ(e->breakpointState(3, nullptr), 1);
    // An inserted line changes the line count and drops every cached state.
    e->breakpointState(1, line);
    e->setCaret({0, 0}, false);
    // Index 1 had just been queried, so there was a cached state to lose. The loop finds bit 7
    // clear on every line, the new one included.
    e->insertText(QStringLiteral("x\n"));
    for (int i = 0; i < e->lineCount(); ++i)
        EXPECT_EQ(e->buffer().getLine(i)->mark & 0x80u, 0u) << i;
    // The debugger is declared after the editor and is destroyed before it, so the static hook has
    // to be cleared while both still exist.
    OmbrelCodeEdit::setDebugServices(nullptr);
    setBreakpointMarks(nullptr);
}

// The store hears the editor's own line changes under its debug file name; a replacement of
// the whole text (line 0) moves nothing; the expression and edit commands name the caret line.
TEST(IdeEditor, LineChangesAndBreakpointCommandsReachTheStore)
{
    RecordingStore store;
    setBreakpointMarks(&store);
    OmbrelCodeEdit e(nullptr, "editor", {}, OmbrelCodeEdit::Text);
    e.setText(QStringLiteral("a\nb\nc\nd"));
    e.setFilename(Path(QStringLiteral("/p/m.c")), true);
    struct Case {
        const char *name;
        std::function<void()> edit;
        QStringList calls;
    };
    const Case cases[] = {
        {"two lines at the start of line 2", [&] { e.insertText({1, 0}, QStringLiteral("x\ny\n"), true); }, {"lines /p/m.c 2 2"}},
        {"a line break at the end of line 1", [&] { e.insertText({0, 1}, QStringLiteral("\n"), true); }, {"lines /p/m.c 2 1"}},
        {"the line break joined back", [&] { e.deleteText({0, 1}, {1, 0}, true); }, {"lines /p/m.c 2 -1"}},
        {"a line joined at column 0 of line 3", [&] { e.deleteText({1, 1}, {2, 0}, true); }, {"lines /p/m.c 3 -1"}},
        {"a line deleted from its start", [&] { e.deleteText({0, 0}, {1, 0}, true); }, {"lines /p/m.c 1 -1"}},
        {"typing inside a line", [&] { e.insertText({0, 0}, QStringLiteral("q"), true); }, {}},
        {"the whole text replaced", [&] { e.setText(QStringLiteral("1\n2\n3\n4\n5")); }, {}},
    };
    for (const Case &c : cases) {
        store.calls.clear();
        c.edit();
        EXPECT_EQ(store.calls, c.calls) << c.name;
    }
    store.calls.clear();
    e.setCaret({2, 0}, false);
    QMetaObject::invokeMethod(&e, "editBreakpoint");
    e.setSelection({{2, 0}, {2, 1}});
    e.setExpressionBreakpoint();
    EXPECT_EQ(store.calls, QStringList({"edit /p/m.c 3", "expression /p/m.c 3 3"}));
    // Without a debug file name the store is asked nothing.
    e.setDebugFilename(Path());
    store.calls.clear();
    // Adds a line just as the earlier cases did; the only difference is the missing debug file
    // name, which has to silence both this and the edit command.
    e.insertText({0, 0}, QStringLiteral("\n"), true);
    QMetaObject::invokeMethod(&e, "editBreakpoint");
    EXPECT_TRUE(store.calls.isEmpty()) << store.calls.join(", ").toStdString();
    setBreakpointMarks(nullptr);
}

// The breakpoint picture is painted in the margin of the line the store reports.
TEST(IdeEditor, TheStoresBreakpointIsPaintedInTheMargin)
{
    RecordingStore store;
    setBreakpointMarks(&store);
    OmbrelCodeEdit e(nullptr, "editor", {}, OmbrelCodeEdit::Text);
    e.resize(300, 200);
    e.setText(QStringLiteral("a\nb\nc"));
    e.setFilename(Path(QStringLiteral("/p/b.c")), true);
    e.show();
    QApplication::processEvents();
    // A grabbed widget is measured in device pixels, so every size taken from the editor is
    // multiplied by this factor.
    const int d = int(e.devicePixelRatioF());
    // Cuts the icon gutter beside the first three text lines. Converting to one pixel format makes
    // the two pictures comparable value by value.
    auto marginImage = [&] {
        return e.grab().toImage().convertToFormat(QImage::Format_RGB32).copy(0, 0, e.iconGutterWidth() * d, e.lineHeight() * 3 * d);
    };
    const QImage empty = marginImage();
    store.states[{QStringLiteral("/p/b.c"), 2}] = 2;
    // The breakpoint was put straight into the store, so without this the editor could paint from
    // the state it had cached for the first picture.
    e.invalidateDebugBreakpointCache();
    const QImage marked = marginImage();
    // Differing pixels are counted for each text line: with a line height of 16 and a factor of 1,
    // y = 20 falls in row 1. The index is capped at 2 so that it stays inside the array.
    int changedRows[3] = {0, 0, 0};
    for (int y = 0; y < marked.height(); ++y)
        for (int x = 0; x < marked.width(); ++x)
            if (marked.pixel(x, y) != empty.pixel(x, y))
                ++changedRows[std::min(2, y / (e.lineHeight() * d))];
    EXPECT_EQ(changedRows[0], 0);
    EXPECT_GT(changedRows[1], 20);
    EXPECT_EQ(changedRows[2], 0);
    e.grab().save(QStringLiteral("ide-editor-breakpoint-%1x.png").arg(e.devicePixelRatioF()));
    setBreakpointMarks(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Settings: every editor setting changes a live editor when it is written.

TEST(IdeEditor, EachEditorSettingChangesALiveEditor)
{
    // Declared before the editor, so the settings outlive it.
    Environment env;
    EnvironmentSettings &s = env.settings;
    OmbrelCodeEdit e(nullptr, "editor", {}, OmbrelCodeEdit::Text);
    e.resize(300, 200);
    e.setText(QStringLiteral("int x;"));
    e.setFilename(Path(QStringLiteral("/p/main.c")), true);
    e.show();
    QApplication::processEvents();
    // Finds a per-language property by its key. A key that is not in the chain ends at the column
    // guides, and a language without settings gives null, which the loop below catches before
    // using it.
    auto indent = [](const char *language, const char *key) -> EnvironmentPropertyValue * {
        OmbrelLanguageSettings *r = OmbrelCodeEdit::documentProperties(QString::fromLatin1(language));
        if (!r)
            return nullptr;
        const QString k = QString::fromLatin1(key);
        return k == QLatin1String("Tab Size") ? r->tabSize : k == QLatin1String("Size") ? r->indentSize
             : k == QLatin1String("Use Tabs") ? r->useTabs : k == QLatin1String("Indent Mode") ? r->indentMode
             : k == QLatin1String("Open Brace") ? r->indentOpeningBrace : k == QLatin1String("Close Brace") ? r->indentClosingBrace
             : k == QLatin1String("Context Lines") ? r->indentContext : k == QLatin1String("Keywords") ? r->keywords
                                                                       : r->columnGuides;
    };
    // One setting, the text written to it, and a way to read its effect from the editor. The probe
    // runs once before the write and once after it.
    struct Row {
        const char *name;
        EnvironmentPropertyValue *value;
        QString text;
        std::function<QVariant()> probe;
        QVariant before, after;
    };
    QFont big = e.font();
    big.setPointSize(15);
    // The numbered backups three saves of a new file leave.
    QTemporaryDir files;
    // Clears the numbered files first, because it runs several times on the same name. The backup
    // is made before each write, so the first save has nothing to back up. Counting stops at the
    // first missing number.
    auto backupsOfThreeSaves = [&] {
        const QString file = files.filePath(QStringLiteral("main.c"));
        for (int n = 1; n <= 9; ++n)
            QFile::remove(QStringLiteral("%1.~%2~").arg(file).arg(n));
        QFile::remove(file);
        for (int save = 0; save < 3; ++save) {
            CodeEdit::createBackupFiles(Path(file));
            dravo::test::writeFile(file, QByteArray::number(save));
        }
        int backups = 0;
        while (QFileInfo::exists(QStringLiteral("%1.~%2~").arg(file).arg(backups + 1)))
            ++backups;
        return backups;
    };
    // A file that is not UTF-8 read with the "Default" encoding: the default text file
    // encoding decides (two letters of KOI8-R, two accented ones of Latin-1).
    const QString koi8 = files.filePath(QStringLiteral("koi8.txt"));
    // The two bytes are not valid UTF-8, so the default encoding is used: as Latin-1 they are
    // U+00C1 and U+00C2, as KOI8-R U+0430 and U+0431.
    dravo::test::writeFile(koi8, QByteArray("\xc1\xc2"));
    auto readNotUtf8 = [&] {
        CodeEdit reader;
        EXPECT_TRUE(reader.load(Path(koi8), QStringLiteral("Default")));
        return reader.text();
    };
    // A copy of the first built-in scheme that differs in its background, so one pixel of empty
    // text area is enough to tell whether it was applied.
    CodeEditColorScheme red = CodeEdit::colorSchemes().value(0);
    red.background = QColor(200, 30, 30);
    // The before values are worked out while the list is built, ahead of every change; some of
    // them, such as the colour, the font size and the backups, are measured right there. Settings
    // are not put back between rows, so a row sees what the earlier ones did. The Java row depends
    // on that: the C tab size is 3 by then, and writing 6 for Java must leave this .c file at 3.
    const QList<Row> rows = {
        {"insert caret", s.textEditorInsertCaretStyle, QStringLiteral("Steady Underline"), [&] { return e.settings().insertCaretStyle; }, 6, 0},
        {"overwrite caret", s.textEditorOverwriteCaretStyle, QStringLiteral("Steady Block"), [&] { return e.settings().overwriteCaretStyle; }, 5, 1},
        {"line numbers", s.textEditorLineNumberMode, QStringLiteral("All Lines"), [&] { return int(e.lineNumberMode()); }, 4, 2},
        {"diagnostic icons", s.textEditorDiagnosticIcons, QStringLiteral("Yes"), [&] { return e.showDiagnosticIcons(); }, false, true},
        {"I-beam", s.textEditorIbeamCursor, QStringLiteral("No"), [&] { return int(e.cursor().shape()); }, int(Qt::IBeamCursor), int(Qt::ArrowCursor)},
        {"hide cursor", s.textEditorHideCursorWhenTyping, QStringLiteral("Yes"), [&] { return e.settings().hideCursorWhenTyping; }, false, true},
        {"horizontal bar", s.textEditorHScrollBar, QStringLiteral("No"), [&] { return e.settings().horizontalScrollBar; }, true, false},
        {"vertical bar", s.textEditorVScrollBar, QStringLiteral("No"), [&] { return e.settings().verticalScrollBar; }, true, false},
        {"templates", s.textEditorAutoExpandTemplates, QStringLiteral("Yes"), [&] { return e.settings().autoExpandTemplates; }, false, true},
        {"virtual space", s.textEditorEnableVirtualSpace, QStringLiteral("Yes"), [&] { return e.settings().virtualSpace; }, false, true},
        {"edit read-only", s.textEditorEditReadOnly, QStringLiteral("No"), [&] { return e.settings().editReadOnly; }, true, false},
        {"undo mode", s.textEditorUndoMode, QStringLiteral("Individual Characters"), [&] { return int(CodeEdit::undoMode()); }, 1, 0},
        {"mate matching", s.textEditorMateMatchingMode, QStringLiteral("Never Match"), [&] { return e.settings().mateMatchingMode; }, 2, 0},
        {"colour scheme", s.textEditorColorScheme, MacroSystem::stringFromStringList(OmbrelCodeEdit::encodeColorScheme(red)),
         [&] { return QColor(e.grab().toImage().pixel(e.marginWidth() + 150, e.lineHeight() / 2)); },
         QColor(e.grab().toImage().pixel(e.marginWidth() + 150, e.lineHeight() / 2)), red.background},
        {"font", s.textEditorFont, big.toString(), [&] { return e.font().pointSize(); }, e.font().pointSize(), 15},
        {"icon gutter", s.textEditorIconGutter, QStringLiteral("No"), [&] { return e.iconGutterWidth(); }, 30, 0},
        {"cursor line", s.textEditorHighlightCursorLine, QStringLiteral("Yes"), [&] { return e.highlightCursorLine(); }, false, true},
        {"fence", s.textEditorMarginsEnabled, QStringLiteral("Yes"), [&] { return CodeEdit::marginsEnabled(); }, false, true},
        {"fence top", s.textEditorMarginsTop, QStringLiteral("9"), [&] { return CodeEdit::topMargin(); }, 5, 9},
        {"fence bottom", s.textEditorMarginsBottom, QStringLiteral("2"), [&] { return CodeEdit::bottomMargin(); }, 5, 2},
        {"drag and drop", s.textEditorDragDropEditing, QStringLiteral("No"), [&] { return CodeEdit::allowDragDropEditing(); }, true, false},
        {"C tab size", indent("C and C++", "Tab Size"), QStringLiteral("3"), [&] { return e.settings().tabSize; }, 8, 3},
        {"C indent size", indent("C and C++", "Size"), QStringLiteral("5"), [&] { return e.settings().indentSize; }, 2, 5},
        {"C use tabs", indent("C and C++", "Use Tabs"), QStringLiteral("Yes"), [&] { return e.settings().useTabs; }, false, true},
        {"C indent mode", indent("C and C++", "Indent Mode"), QStringLiteral("Smart"), [&] { return e.settings().indentMode; }, 1, 2},
        {"C open brace", indent("C and C++", "Open Brace"), QStringLiteral("Yes"), [&] { return e.settings().indentOpeningBrace; }, false, true},
        {"C close brace", indent("C and C++", "Close Brace"), QStringLiteral("Yes"), [&] { return e.settings().indentClosingBrace; }, false, true},
        {"C context", indent("C and C++", "Context Lines"), QStringLiteral("7"), [&] { return e.settings().indentContext; }, 100, 7},
        {"C keywords", indent("C and C++", "Keywords"), QStringLiteral("alpha;beta"), [&] { return e.settings().userKeywords.join(QLatin1Char(',')); }, QString(), QStringLiteral("alpha,beta")},
        {"C guides", indent("C and C++", "Column Guides"), QStringLiteral("8,16;24"),
         [&] { QStringList l; for (int c : e.settings().columnGuides) l << QString::number(c); return l.join(QLatin1Char(' ')); }, QString(), QStringLiteral("8 16 24")},
        {"Java tab size (not this file's)", indent("Java", "Tab Size"), QStringLiteral("6"), [&] { return e.settings().tabSize; }, 3, 3},
        {"backup depth", s.textEditorBackupFileDepth, QStringLiteral("2"), backupsOfThreeSaves, backupsOfThreeSaves(), 2},
        {"default encoding", s.textEditorDefaultCodec, QStringLiteral("KOI8-R"), readNotUtf8,
         QStringLiteral("\u00c1\u00c2"), QStringLiteral("\u0430\u0431")},
        {"cut blank lines", s.textEditorCutBlankLines, QStringLiteral("Yes"), [&] { return CodeEditCore::cutBlankLines(); }, false, true},
        {"copy on select", s.textEditorCopyOnMouseSelect, QStringLiteral("Yes"), [&] { return CodeEdit::copyOnMouseSelect(); }, false, true},
        {"paste on middle", s.textEditorPasteOnMouseMiddleButton, QStringLiteral("Yes"), [&] { return CodeEdit::pasteOnMiddleButton(); }, false, true},
        {"popup diagnostics", s.textEditorEnablePopupDiagnostics, QStringLiteral("No"), [&] { return CodeEdit::popupDiagnostics(); }, true, false},
        {"bold diagnostics", s.textEditorBoldPopupDiagnostics, QStringLiteral("Yes"), [&] { return CodeEdit::boldPopupDiagnostics(); }, false, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Stops before a missing property would be used; the trace above names the row.
        ASSERT_NE(r.value, nullptr);
        EXPECT_EQ(r.probe(), r.before);
        // The value is written as text, the way a user's choice is spelled, so the decoding of
        // that text is tested together with its effect.
        r.value->setPropertyValue(r.text);
        // Lets queued updates and repaints happen before the second probe.
        QApplication::processEvents();
        EXPECT_EQ(r.probe(), r.after) << r.value->effectiveText().toStdString() << " / "
                                      << r.value->propertyClass()->enumerates().join(QLatin1Char(';')).toStdString();
    }
}

TEST(IdeEditor, SettingTextsAndTheLanguageOfAFile)
{
    // The steady styles are 0 to 2 for underline, block and bar, and the blinking form of each is
    // 4 higher.
    const struct {
        const char *text;
        int style;
    } carets[] = {{"Blinking Vertical Bar", 6}, {"Blinking Block", 5}, {"Blinking Underline", 4},
                  {"Steady Vertical Bar", 2},   {"Steady Block", 1},   {"Steady Underline", 0}};
    for (const auto &c : carets)
        EXPECT_EQ(OmbrelCodeEdit::decodeCaretStyle(QString::fromLatin1(c.text)), c.style) << c.text;
    // Commas, colons and semicolons all separate numbers, and empty pieces are dropped, so a text
    // of separators alone gives an empty list.
    EXPECT_EQ(CodeEditSettingsText::decodeColumnGuides(QStringLiteral("8,16;24")), (QList<int>{8, 16, 24}));
    EXPECT_EQ(CodeEditSettingsText::decodeColumnGuides(QStringLiteral(",:;")), QList<int>());
    EXPECT_EQ(CodeEditSettingsText::decodeColumnGuides(QString()), QList<int>());
    // The extension is compared with its case: a.c is C, while a.C and a.CPP fall back to Default,
    // as do a.hpp and an empty name.
    const struct {
        const char *file;
        const char *language;
        bool assembly;
    } files[] = {{"a.java", "Java", false}, {"a.c", "C and C++", false}, {"a.h", "C and C++", false}, {"a.cxx", "C and C++", false},
                 {"a.cc", "C and C++", false}, {"a.hpp", "Default", false}, {"a.C", "Default", false}, {"a.CPP", "Default", false},
                 {"a.s", "Assembly Language", true}, {"a.asm", "Assembly Language", true}, {"a.inc", "Assembly Language", true},
                 {"a.arm", "Assembly Language", true}, {"a.txt", "Default", false}, {"", "Default", false}};
    for (const auto &f : files) {
        // Starts as the opposite of the expected answer, so a call that left the flag untouched
        // would fail.
        bool assembly = !f.assembly;
        EXPECT_EQ(CodeEditSettingsText::indentLanguage(QString::fromLatin1(f.file), QStringLiteral("arm"), &assembly),
                  QString::fromLatin1(f.language)) << f.file;
        EXPECT_EQ(assembly, f.assembly) << f.file;
    }

    // A colour scheme survives its setting text; an empty element entry takes the built-in one.
    CodeEditColorScheme scheme = CodeEdit::colorSchemes().value(2);
    scheme.name = QStringLiteral("Mine");
    // A colour that is not valid stands for automatic and is written as the word Automatic, here
    // and in the style below.
    scheme.selection = QColor();
    scheme.styles[3] = {CodeEditTextStyle::Bold | CodeEditTextStyle::Italic, QColor(1, 2, 3), QColor()};
    QStringList list = OmbrelCodeEdit::encodeColorScheme(scheme);
    // Three entries precede the styles, so style n is entry n + 3 and the 18 entries hold 15
    // styles. Style 3 is therefore entry 6: bold and italic together give 3, followed by the two
    // colours.
    ASSERT_EQ(list.size(), 18);
    EXPECT_EQ(list.at(2), QStringLiteral("Automatic"));
    EXPECT_EQ(list.at(6), QStringLiteral("3,#010203,Automatic"));
    const CodeEditColorScheme back = OmbrelCodeEdit::decodeColorScheme(list);
    EXPECT_EQ(back.name, scheme.name);
    EXPECT_EQ(back.background, scheme.background);
    EXPECT_EQ(back.selection, scheme.selection);
    EXPECT_EQ(back.styles, scheme.styles);
    // Entry 5 is style 2. Once emptied, it is filled from the first built-in scheme and not from
    // the third, which this scheme was copied from; an empty list takes its name from the same
    // place.
    list[5].clear();
    EXPECT_EQ(OmbrelCodeEdit::decodeColorScheme(list).styles[2], CodeEdit::colorSchemes().value(0).styles[2]);
    EXPECT_EQ(OmbrelCodeEdit::decodeColorScheme({}).name, CodeEdit::colorSchemes().value(0).name);
}

// ---------------------------------------------------------------------------------------------
// Parsers by extension; the chosen description applies to one editor only.

TEST(IdeEditor, FileNamesChooseTheParserAndTheMenuOverridesIt)
{
    // The registry belongs to the process, so entries left from elsewhere would change the lookups
    // and the menu numbers below.
    CodeEditRegistry::clear();
    MarkupParser c, xml;
    // Accepts every text; only its address matters here, to see which checker the editor picked.
    struct Ok : CodeSyntaxChecker {
        bool check(const QString &, QString *, int *, int *, int) override { return true; }
    } checker;
    OmbrelCodeEdit::registerParser({QStringLiteral("c"), QStringLiteral("h")}, QStringLiteral("&C/C++"), &c);
    OmbrelCodeEdit::registerParser({QStringLiteral("xml")}, QStringLiteral("&XML and HTML"), &xml);
    OmbrelCodeEdit::registerSyntaxChecker({QStringLiteral("xml")}, QStringLiteral("&XML"), &checker);
    OmbrelCodeEdit e(nullptr, "editor", {}, OmbrelCodeEdit::Text);
    // The capital extension still finds the parser registered for c, unlike the language lookup
    // for indentation, where case counts.
    e.setFilename(Path(QStringLiteral("/p/A.C")), true);
    EXPECT_EQ(e.parser(), &c);
    EXPECT_EQ(e.syntaxChecker(), nullptr);
    EXPECT_EQ(e.debugFilename(), Path(QStringLiteral("/p/A.C")));
    e.setFilename(Path(QStringLiteral("/p/a.xml")), true);
    EXPECT_EQ(e.parser(), &xml);
    EXPECT_EQ(e.syntaxChecker(), &checker);
    // A name without an extension has to take away the parser chosen for the previous name.
    e.setFilename(Path(QStringLiteral("/p/README")), true);
    EXPECT_EQ(e.parser(), nullptr);
    // The menu numbers the descriptions in their order: "&C/C++" is 0.
    QMetaObject::invokeMethod(&e, "setSyntaxHighlight", Q_ARG(int, 0));
    EXPECT_EQ(e.parser(), &c);
    QMetaObject::invokeMethod(&e, "setSyntaxHighlight", Q_ARG(int, OmbrelCodeEdit::NoSyntaxHighlight));
    EXPECT_EQ(e.parser(), nullptr);
    // Named after the first editor had its highlighting switched off by hand, and it still gets
    // the parser of its own extension: the override stays with one editor.
    OmbrelCodeEdit other(nullptr, "other", {}, OmbrelCodeEdit::Text);
    other.setFilename(Path(QStringLiteral("/p/b.h")), true);
    EXPECT_EQ(other.parser(), &c);
    // A loaded file is named the same way: its language, and the name the debugger and the
    // breakpoint store know it by (before any debug session).
    QTemporaryDir dir;
    const QString loadedPath = dir.filePath(QStringLiteral("loaded.c"));
    writeFile(loadedPath, "int main(void) { return 0; }\n");
    OmbrelCodeEdit loaded(nullptr, "loaded", {}, OmbrelCodeEdit::Text);
    // Only load() is called here, with no setFilename(), so the parser and the debug name must
    // come from loading itself.
    ASSERT_TRUE(loaded.load(Path(loadedPath)));
    EXPECT_EQ(loaded.parser(), &c);
    EXPECT_EQ(loaded.debugFilename(), Path(loadedPath));
    // The parsers are locals. The editors let go of them first, then the registry is emptied so
    // that it keeps no address beyond this test.
    e.setParser(nullptr);
    other.setParser(nullptr);
    loaded.setParser(nullptr);
    CodeEditRegistry::clear();
}

// ---------------------------------------------------------------------------------------------
// Commands

TEST(IdeEditor, WebSearchEncodesTheQuery)
{
    RecordingWindow window;
    OmbrelCodeEdit::setWindowServices(&window);
    OmbrelCodeEdit e(nullptr, "editor", {}, OmbrelCodeEdit::Text);
    // The first text consists of 15 characters, so (0, 0) to (0, 15) selects all of it, including
    // signs with a meaning of their own in a URL. The second has an empty selection, which makes
    // the word at the caret the query.
    const struct {
        const char *text;
        CodeEditSelection selection;
        const char *query;
    } cases[] = {
        {"a & b #c d+e=f%", {{0, 0}, {0, 15}}, "a & b #c d+e=f%"},
        {"word rest", {{0, 0}, {0, 0}}, "word"},
    };
    for (const auto &c : cases) {
        e.setText(QString::fromUtf8(c.text));
        // The editor is reused, so the selection of the previous case is dropped before the caret
        // is placed.
        e.deselect();
        e.setCaret({0, 1}, false);
        if (c.selection.first != c.selection.second)
            e.setSelection({c.selection.first, c.selection.second});
        window.urls.clear();
        e.findWithGoogle();
        ASSERT_EQ(window.urls.size(), 1) << c.text;
        // Strict mode makes an address with badly encoded characters invalid instead of quietly
        // repairing it.
        const QUrl url(window.urls.first(), QUrl::StrictMode);
        EXPECT_EQ(url.host(), QStringLiteral("www.google.com"));
        EXPECT_EQ(url.path(), QStringLiteral("/search"));
        const QUrlQuery query(url);
        // A bare ampersand would have split the query into several items, and a bare number sign
        // would have started a fragment, so one item and no fragment show that both were encoded.
        EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 1) << window.urls.first().toStdString();
        EXPECT_EQ(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QString::fromUtf8(c.query));
        EXPECT_FALSE(url.hasFragment());
    }
    // No word at the caret: nothing is opened, and the status bar says why.
    e.setText(QStringLiteral("   "));
    e.deselect();
    e.setCaret({0, 1}, false);
    window.urls.clear();
    // Created after the text and caret are set, so only messages of the search are counted.
    QSignalSpy said(&e, &CodeEdit::message);
    e.findWithGoogle();
    EXPECT_TRUE(window.urls.isEmpty());
    ASSERT_EQ(said.count(), 1);
    EXPECT_EQ(said.at(0).at(0).toString(), QStringLiteral("Search The Web: no word at the caret"));
    OmbrelCodeEdit::setWindowServices(nullptr);
}

TEST(IdeEditor, MarkupMemoryAndAvailability)
{
    FakeDebugger debugger;
    OmbrelCodeEdit::setDebugServices(&debugger);
    OmbrelCodeEdit e(nullptr, "editor", {}, OmbrelCodeEdit::Text);
    e.setText(QStringLiteral("Title"));
    e.setSelection({{0, 0}, {0, 5}});
    e.heading3();
    EXPECT_EQ(e.getAllText().join(QLatin1Char('\n')), QStringLiteral("<h3>Title</h3>"));
    e.setText(QStringLiteral("keep"));
    e.setSelection({{0, 0}, {0, 4}});
    // The caret is placed behind the word after it was selected, so the tag follows the text
    // instead of replacing it.
    e.setCaret({0, 4}, false);
    e.horizontalLine();
    EXPECT_EQ(e.getAllText().join(QLatin1Char('\n')), QStringLiteral("keep<hr/>"));
    e.setText(QStringLiteral("x = buf;"));
    // Column 5 is the middle letter of buf. The command builds both the address and the size from
    // that word.
    e.setCaret({0, 5}, false);
    e.locateMemory();
    EXPECT_EQ(debugger.calls, QStringList(QStringLiteral("&buf|sizeof(buf)")));
    EXPECT_TRUE(e.isAvailable(28));
    EXPECT_TRUE(e.isAvailable(29));
    OmbrelCodeEdit::setDebugServices(nullptr);
}

TEST(IdeEditor, SavingCleansUpTabsAndTheFirstChangeChecksOut)
{
    Environment env;
    RecordingControl control;
    OmbrelCodeEdit::setSourceControl(&control);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    QByteArray text;
    for (int i = 0; i < 60; ++i)
        text += "\tline " + QByteArray::number(i) + "  \n";
    writeFile(path, text);
    OmbrelCodeEdit e(nullptr, "editor", {}, OmbrelCodeEdit::Text);
    // Low enough that the 60 lines do not fit, so there is a scroll position for the save to keep.
    e.resize(300, 120);
    ASSERT_TRUE(e.load(Path(path)));
    e.setFilename(Path(path), true);
    // The first change asks source control; later changes of the modified text do not.
    e.setCaret({1, 1}, false);
    e.typing(QStringLiteral("x"));
    // The first change may ask more than once; what counts is that it asked at all and for no
    // other file. The next change must add nothing to that number.
    ASSERT_FALSE(control.checkedOut.isEmpty());
    EXPECT_EQ(control.checkedOut.count(path), control.checkedOut.size());
    const qsizetype asked = control.checkedOut.size();
    e.typing(QStringLiteral("y"));
    EXPECT_EQ(control.checkedOut.size(), asked);

    // The choices come from the GUI definition's catalogue, which the test has not loaded.
    env.settings.textEditorCleanupTabsOnSave->propertyClass()->setEnumerates(
        {QStringLiteral("None"), QStringLiteral("Tabs To Spaces"), QStringLiteral("Spaces To Tabs")});
    // The value is an index into the choices set above, so 1 is Tabs To Spaces, and the 0 used
    // further down is None.
    env.settings.textEditorCleanupTabsOnSave->setValue(1);
    env.settings.textEditorDeleteTrailingSpaceOnSave->setPropertyValue(QStringLiteral("Yes"));
    e.setCaret({25, 3}, false);
    // The view is set after the caret, so moving the caret cannot scroll it away again. The top
    // line is read back because the editor may settle on another one than was asked for.
    e.setTopLine(20);
    const int top = e.topLine();
    QString error;
    ASSERT_TRUE(e.saveFile(QDir::toNativeSeparators(path), &error)) << error.toStdString();
    const QByteArray saved = readFile(path);
    EXPECT_FALSE(saved.contains('\t'));
    // The tab became eight spaces, the typed xy stands in the second line, and the two blanks at
    // each line's end are gone.
    EXPECT_TRUE(saved.startsWith("        line 0\n        xyline 1\n")) << saved.left(40).constData();
    EXPECT_EQ(e.topLine(), top);
    // Line and column are compared as numbers: the caret stays at column 3 although the tab before
    // it now takes up eight columns.
    EXPECT_EQ(e.caret(), CodeBufferPosition(25, 3));

    // With clean-up 0 nothing changes before the save.
    env.settings.textEditorCleanupTabsOnSave->setValue(0);
    env.settings.textEditorDeleteTrailingSpaceOnSave->setPropertyValue(QStringLiteral("No"));
    e.setText(QStringLiteral("\ta  "));
    ASSERT_TRUE(e.saveFile(QDir::toNativeSeparators(path), &error));
    // With both settings off, the tab, the trailing blanks and the missing final line break all
    // have to reach the disk unchanged.
    EXPECT_EQ(readFile(path), QByteArray("\ta  "));
    OmbrelCodeEdit::setSourceControl(nullptr);
}

TEST(IdeEditor, DroppedFilesAreOpenedNotInserted)
{
    RecordingWindow window;
    OmbrelCodeEdit::setWindowServices(&window);
    OmbrelCodeEdit e(nullptr, "editor", {}, OmbrelCodeEdit::Text);
    e.resize(300, 200);
    e.setText(QStringLiteral("text"));
    e.show();
    QMimeData data;
    // The events below carry a pointer to this data, so it has to live until both have been
    // handled.
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/one.c")), QUrl::fromLocalFile(QStringLiteral("/tmp/two.c"))});
    QDragEnterEvent enter(QPoint(100, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&e, &enter);
    // Accepting the enter event is what tells Qt that a drop is welcome here; the drop itself is
    // sent separately.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&e, &drop);
    // The files are opened in the order of the list, and the text below must not have received
    // their names.
    EXPECT_EQ(window.opened, (QStringList{QStringLiteral("/tmp/one.c"), QStringLiteral("/tmp/two.c")}));
    EXPECT_EQ(e.getAllText(), QStringList(QStringLiteral("text")));
    OmbrelCodeEdit::setWindowServices(nullptr);
}

} // namespace

namespace {

// iconv's name of an offered encoding.
QString iconvName(const QString &codec)
{
    // Holds the names iconv spells differently. A name that is not listed passes through
    // unchanged, apart from the blank removed below.
    static const QMap<QString, QString> names{
        {QStringLiteral("ISO-8859-8-i"), QStringLiteral("ISO-8859-8")},
        {QStringLiteral("Apple Roman"), QStringLiteral("MACINTOSH")},
        {QStringLiteral("JIS7"), QStringLiteral("ISO-2022-JP")},
        {QStringLiteral("Shift-JIS"), QStringLiteral("SHIFT_JIS")},
        {QStringLiteral("eucJP"), QStringLiteral("EUC-JP")},
        {QStringLiteral("eucKR"), QStringLiteral("EUC-KR")},
        {QStringLiteral("TIS-620"), QStringLiteral("TIS-620")},
    };
    QString name = names.value(codec, codec);
    // Turns "CP 1251" into "CP1251" and an "IBM " name likewise into one word.
    if (name.startsWith(QLatin1String("CP ")) || name.startsWith(QLatin1String("IBM ")))
        name.remove(QLatin1Char(' '));
    return name;
}

} // namespace

// Every offered encoding: a file iconv wrote in it is read as iconv reads it and saved back byte
// for byte, and the same text typed into an editor is written as iconv writes it.
TEST(IdeEditor, EachOfferedEncodingReadsAndWritesAsIconvDoes)
{
    Environment env;
    using dravo::test::findTool;
    using dravo::test::runTool;
    using dravo::test::ToolResult;
    const QString iconv = findTool(QStringLiteral("iconv"));
    ASSERT_FALSE(iconv.isEmpty()) << "iconv is missing";
    // Lines in several scripts, so most encodings can hold a part of it and few can hold it all.
    // The last line has no line break, so one added while loading or saving would show.
    const QByteArray sample = "plain ASCII: int main(void) { return 0; }\n"
                              "Latin: \xc3\xa9\xc3\xbc\xc3\x9f\xc3\xb1 \xc4\x85\xc5\x82\xc5\x91 \xc4\x9f\xc4\xb1 \xe2\x82\xac\n"
                              "Cyrillic \xd0\x96\xd1\x8f\xd1\x91 Greek \xce\xb1\xce\xa9 Hebrew \xd7\xa9 Arabic \xd8\xa7 Thai \xe0\xb8\x81\n"
                              "CJK \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xed\x95\x9c\xea\xb5\xad \xe4\xb8\xad\xe6\x96\x87 \xe3\x81\x82 Tamil \xe0\xae\x86\n"
                              "last line";
    const QStringList codecs = knownCodecList();
    ASSERT_GT(codecs.size(), 30) << "the codec module offers too few encodings";
    QTemporaryDir dir;
    int checked = 0;
    // The index is the same one setTextCodecByIndex takes. Entry 0 of the list is not part of the
    // comparison.
    for (int index = 1; index < codecs.size(); ++index) {
        const QString codec = codecs.at(index);
        SCOPED_TRACE(codec.toStdString());
        const QString name = iconvName(codec);
        // -c leaves out what the encoding has no form for; the rest is the case.
        const ToolResult to = runTool(iconv, {QStringLiteral("-c"), QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), name}, sample);
        if (to.out.isEmpty())
            continue; // iconv lacks this encoding (TSCII on some systems)
        const QByteArray bytes = to.out;
        // The bytes are read back instead of compared with the sample, because some characters
        // were left out: in KOI8-R the Cyrillic letters survive and the Chinese ones do not. What
        // iconv reads here is the text the editor must show.
        const ToolResult back = runTool(iconv, {QStringLiteral("-f"), name, QStringLiteral("-t"), QStringLiteral("UTF-8")}, bytes);
        ASSERT_EQ(back.exitCode, 0) << back.err.constData();
        const QString expected = QString::fromUtf8(back.out);
        ++checked;

        const QString file = dir.filePath(QStringLiteral("in%1.txt").arg(index));
        writeFile(file, bytes);
        OmbrelCodeEdit e(nullptr, "editor", {}, OmbrelCodeEdit::Text);
        // The encoding is chosen before loading, so the file is decoded with it. invokeMethod
        // returns false if there is no such slot, which ends the test here.
        ASSERT_TRUE(QMetaObject::invokeMethod(&e, "setTextCodecByIndex", Q_ARG(int, index)));
        EXPECT_EQ(e.codecName(), codec);
        ASSERT_TRUE(e.load(Path(file)));
        EXPECT_EQ(e.codecName(), codec);
        // The editor keeps a byte-order mark as the text's first character; iconv drops it.
        QString loaded = e.getAllText().join(QLatin1Char('\n'));
        if (codec == QLatin1String("UTF-16") && loaded.startsWith(QChar(0xFEFF)))
            loaded.remove(0, 1);
        EXPECT_EQ(loaded, expected);
        const QString copy = dir.filePath(QStringLiteral("out%1.txt").arg(index));
        QString error;
        // Saved under a second name, so the input stays as iconv wrote it. Equal bytes mean that
        // neither decoding nor encoding lost anything.
        ASSERT_TRUE(e.saveFile(QDir::toNativeSeparators(copy), &error)) << error.toStdString();
        EXPECT_EQ(readFile(copy), bytes);

        // The re-encoding direction: a text typed in the editor, saved in the chosen encoding.
        // (UTF-16 writes a byte-order mark that is not part of the text.)
        if (codec == QLatin1String("UTF-16"))
            continue;
        // A fresh editor that has not loaded a file, so the encoding and the line endings come
        // from the calls below and not from a file. Line feeds are set because the bytes from
        // iconv use them.
        OmbrelCodeEdit typed(nullptr, "editor", {}, OmbrelCodeEdit::Text);
        typed.setText(expected);
        typed.setLineEndingLF();
        ASSERT_TRUE(QMetaObject::invokeMethod(&typed, "setTextCodecByIndex", Q_ARG(int, index)));
        EXPECT_TRUE(typed.checkEncoding(false));
        ASSERT_TRUE(typed.saveFile(QDir::toNativeSeparators(copy), &error)) << error.toStdString();
        EXPECT_EQ(readFile(copy), bytes);
    }
    // Encodings that iconv lacks are skipped above, so this makes sure that enough were really
    // compared.
    EXPECT_GT(checked, 30);

    // An index outside the list keeps the encoding; a text the chosen encoding cannot hold is
    // refused by the save's check, so nothing is written in substitutes unasked.
    OmbrelCodeEdit e(nullptr, "editor", {}, OmbrelCodeEdit::Text);
    const int cyrillic = int(codecs.indexOf(QStringLiteral("KOI8-R")));
    ASSERT_GT(cyrillic, 0);
    QMetaObject::invokeMethod(&e, "setTextCodecByIndex", Q_ARG(int, cyrillic));
    // The size of the list is one past its last index, and -1 is one before the first. Both must
    // leave KOI8-R in place.
    QMetaObject::invokeMethod(&e, "setTextCodecByIndex", Q_ARG(int, int(codecs.size())));
    QMetaObject::invokeMethod(&e, "setTextCodecByIndex", Q_ARG(int, -1));
    EXPECT_EQ(e.codecName(), QStringLiteral("KOI8-R"));
    // A Cyrillic letter that KOI8-R has, followed by a Japanese character that it lacks: one
    // character without a form is enough for the refusal.
    e.setText(QString::fromUtf8("\xd0\x96 and \xe6\x97\xa5"));
    EXPECT_FALSE(e.checkEncoding(false));

    // Bytes the chosen encoding cannot read are kept one by one rather than replaced.
    const int sjis = int(codecs.indexOf(QStringLiteral("Shift-JIS")));
    ASSERT_GT(sjis, 0);
    // In Shift-JIS 0x82 opens a two-byte character, but a line feed cannot be its second byte, and
    // 0xFF and 0xFE start no character at all.
    const QByteArray broken("ok \x82\n\xff\xfe end");
    const QString file = dir.filePath(QStringLiteral("broken.txt"));
    writeFile(file, broken);
    OmbrelCodeEdit b(nullptr, "editor", {}, OmbrelCodeEdit::Text);
    QMetaObject::invokeMethod(&b, "setTextCodecByIndex", Q_ARG(int, sjis));
    ASSERT_TRUE(b.load(Path(file)));
    QString error;
    const QString copy = dir.filePath(QStringLiteral("broken-out.txt"));
    ASSERT_TRUE(b.saveFile(QDir::toNativeSeparators(copy), &error));
    // Equal bytes show that the unreadable ones went through loading and saving unchanged, and
    // that the line feed after 0x82 was not swallowed.
    EXPECT_EQ(readFile(copy), broken);
}
