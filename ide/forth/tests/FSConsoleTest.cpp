// The Forth console: lines typed through key events, the prompt cycle, the IDE's words against a
// fake main window, completion from the dictionary, the start-up script, a line that never ends
// stopped from the event loop, and the Forth corpus fed line by line against forthrun.
#include "ide/forth/FSConsole.h"

#include "forth/ForthCode.h"
#include "ide/editor/CodeEdit.h"
#include "ide/forth/ScriptConsoleServices.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/commands/Actions.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Stands in for the main window: the constructor registers it as the console's services and the
// destructor takes it away again. Tests declare it before the console, so it outlives the console.
// They steer it through editor and runState and read urls and focused afterwards.
class FakeMainWindow : public ScriptConsoleServices
{
public:
    FakeMainWindow() { setScriptConsoleServices(this); }
    ~FakeMainWindow() override { setScriptConsoleServices(nullptr); }
    CodeEdit *currentCodeEditor() override { return editor; }
    int state() const override { return runState; }
    void externalBrowserShowURL(const QString &url) override { urls << url; }
    void focusWindow(QWidget *widget) override { focused = widget; }

    CodeEdit *editor = nullptr;
    int runState = 0;
    QStringList urls;
    QWidget *focused = nullptr;
};

// Output and messages as the console received them, beside the log.
class RecordingConsole : public FSConsole
{
public:
    void output(const QString &text) override
    {
        // Kept apart from text(), which also holds the typed lines, so a test can compare just
        // what Forth printed.
        printed += text;
        FSConsole::output(text);
    }
    void message(const QString &text) override
    {
        messages << text;
        FSConsole::message(text);
    }
    // Types through key events, so the line takes the same way as a user's. The call returns when
    // the line has ended, since it runs inside the Return key's handling.
    void enter(const QString &line)
    {
        QTest::keyClicks(this, line);
        QTest::keyClick(this, Qt::Key_Return);
    }
    QString lastLines(int n) const
    {
        // Text that ends in a line break splits into an empty last piece, so lastLines(2) gives
        // the last full line with its break.
        QStringList all = text().split(QLatin1Char('\n'));
        return all.mid(all.size() - n).join(QLatin1Char('\n'));
    }

    QString printed;
    QStringList messages;
};

TEST(FSConsole, LinesAnswerOnTheTypedLineWithOkOrTheDefinitionPrompt)
{
    FakeMainWindow main;
    RecordingConsole console;
    console.enter(QStringLiteral("2 3 + ."));
    // The dot word prints 5 with a blank after it and the answer brings its own blank, hence two
    // before OK.
    EXPECT_EQ(console.lastLines(2), QStringLiteral("2 3 + . 5  OK\n"));
    EXPECT_EQ(main.focused, &console) << "the console takes the focus back after each line";

    // An unfinished definition changes the prompt to > and gives no OK; the line with the
    // semicolon brings the empty prompt back.
    console.enter(QStringLiteral(": SQUARE"));
    EXPECT_EQ(console.prompt(), QStringLiteral(">"));
    EXPECT_EQ(console.lastLines(2), QStringLiteral(": SQUARE \n>"));
    console.enter(QStringLiteral("DUP * ;"));
    EXPECT_EQ(console.prompt(), QString());
    console.enter(QStringLiteral("7 SQUARE ."));
    EXPECT_EQ(console.lastLines(2), QStringLiteral("7 SQUARE . 49  OK\n"));

    console.enter(QString());
    EXPECT_EQ(console.lastLines(2), QStringLiteral("  OK\n"));

    // An error shows on its own line; the console goes on interpreting.
    console.enter(QStringLiteral("NOSUCHWORD"));
    ASSERT_FALSE(console.messages.isEmpty());
    EXPECT_TRUE(console.messages.last().contains(QStringLiteral("NOSUCHWORD"))) << qPrintable(console.messages.last());
    EXPECT_EQ(console.prompt(), QString());
    EXPECT_TRUE(console.lastLines(2).endsWith(QStringLiteral(" OK\n")));
}

TEST(FSConsole, IdeWordsReachTheEditorTheDebugStateTheBrowserAndTheCommands)
{
    FakeMainWindow main;
    RecordingConsole console;

    // No editor: EDIT-INSERT still takes its string.
    console.enter(QStringLiteral("S\" lost\" EDIT-INSERT DEPTH ."));
    // A depth of 0 shows that EDIT-INSERT removed its whole argument though there was nowhere to
    // put it.
    EXPECT_TRUE(console.printed.endsWith(QStringLiteral("0 "))) << qPrintable(console.printed);

    CodeEdit editor(nullptr);
    main.editor = &editor;
    // The first insertion leaves the caret after "int x;", the toggle moves it to the line start
    // and the second string lands there. The blank after S" is only a delimiter; the one before
    // the closing quote belongs to the string.
    console.enter(QStringLiteral("S\" int x;\" EDIT-INSERT EDIT-LINE-START-TOGGLE S\" // \" EDIT-INSERT"));
    EXPECT_EQ(editor.text(), QStringLiteral("// int x;"));
    console.enter(QStringLiteral("EDIT-UNDO"));
    EXPECT_EQ(editor.text(), QStringLiteral("int x;"));

    // States 2 and 3 count as debugging. printed is cleared in each round because it grows with
    // each line.
    for (int state : {0, 1, 2, 3, 4}) {
        main.runState = state;
        console.printed.clear();
        console.enter(QStringLiteral("DEBUGGING? ."));
        EXPECT_EQ(console.printed, (state == 2 || state == 3) ? QStringLiteral("1 ") : QStringLiteral("0 ")) << state;
    }

    console.enter(QStringLiteral("S\" https://example.org/a b\" LAUNCH-BROWSER"));
    EXPECT_EQ(main.urls, QStringList{QStringLiteral("https://example.org/a b")});

    // The argument errors are Forth errors.
    console.messages.clear();
    console.enter(QStringLiteral("LAUNCH-BROWSER"));
    ASSERT_EQ(console.messages.size(), 1);
    EXPECT_TRUE(console.messages.first().contains(QStringLiteral("stack underflow"))) << qPrintable(console.messages.first());
    console.messages.clear();
    // The stack is not empty here, so this is the mistyped argument, not the missing one.
    console.enter(QStringLiteral("5 EDIT-INSERT"));
    ASSERT_EQ(console.messages.size(), 1);
    EXPECT_TRUE(console.messages.first().contains(QStringLiteral("string required"))) << qPrintable(console.messages.first());

    // The action words fire the registered command as its menu entry does.
    OmbrelAction go(QStringLiteral("Go"), QStringLiteral("&Go"), QKeySequence(), nullptr, "Debug.Go");
    // go is a local object; it is taken out again below, both to try the word without its command
    // and before the object dies.
    Actions::add(QStringLiteral("Debug.Go"), &go);
    int fired = 0;
    QObject::connect(&go, &OmbrelAction::activated, &go, [&fired] { ++fired; });
    console.enter(QStringLiteral("DEBUG-GO DEBUG-GO"));
    EXPECT_EQ(fired, 2);
    Actions::remove(QStringLiteral("Debug.Go"));
    console.enter(QStringLiteral("DEBUG-GO"));
    EXPECT_EQ(fired, 2) << "without the command the word does nothing";

    // No debugger: .LOCALS prints nothing.
    console.printed.clear();
    console.enter(QStringLiteral(".LOCALS"));
    EXPECT_EQ(console.printed, QString());
}

TEST(FSConsole, CompletionOffersDictionaryWordsIncludingDefinedOnes)
{
    FakeMainWindow main;
    RecordingConsole console;
    // A prefix in lower case finds the upper-case names.
    const QStringList edit = console.match(QStringLiteral("ed"));
    ASSERT_FALSE(edit.isEmpty());
    for (const QString &w : edit)
        EXPECT_TRUE(w.startsWith(QStringLiteral("EDIT-"))) << qPrintable(w);
    QStringList sorted = edit;
    sorted.sort();
    EXPECT_EQ(edit, sorted);
    // Adding or removing an EDIT- word changes this number.
    EXPECT_EQ(edit.size(), 28) << "every EDIT- word of the IDE, once";
    EXPECT_TRUE(console.match(QStringLiteral("nosuchprefix")).isEmpty());

    // Defined in mixed case, offered in upper case.
    console.enter(QStringLiteral(": my-Word 1 ;"));
    EXPECT_TRUE(console.match(QStringLiteral("MY-")).contains(QStringLiteral("MY-WORD")));
    // Tab replaces just the last word, keeps the 1 before it and adds a blank after the match.
    QTest::keyClicks(&console, QStringLiteral("1 DEBUGG"));
    QTest::keyClick(&console, Qt::Key_Tab);
    EXPECT_EQ(console.inputString(), QStringLiteral("1 DEBUGGING? "));
}

TEST(FSConsole, StartupScriptRunsBeforeTheFirstLineAndAMissingOneIsSilent)
{
    FakeMainWindow main;
    QTemporaryDir dir;
    RecordingConsole console;
    // Nothing has written the file yet, so this load meets a missing one.
    console.load(dir.filePath(QStringLiteral("startup.fs")));
    EXPECT_TRUE(console.messages.isEmpty());
    EXPECT_EQ(console.printed, QString());

    QFile file(dir.filePath(QStringLiteral("startup.fs")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The comment opens on one line and closes on the next, which works only if the load carries
    // its state across line ends.
    file.write(": GREET .\" hello\" ;\n( a comment\nover two lines )\nGREET\n");
    file.close();
    console.load(file.fileName());
    EXPECT_TRUE(console.messages.isEmpty()) << qPrintable(console.messages.join(QLatin1Char('|')));
    EXPECT_TRUE(console.printed.startsWith(QStringLiteral("hello"))) << qPrintable(console.printed);
    console.enter(QStringLiteral("GREET"));
    EXPECT_TRUE(console.lastLines(2).startsWith(QStringLiteral("GREET hello"))) << qPrintable(console.lastLines(2));
    EXPECT_TRUE(console.match(QStringLiteral("GRE")).contains(QStringLiteral("GREET")));
}

// A start-up script that loops for good ends when its stop check says so (the IDE's cancel):
// the load says it was stopped, Forth reports the interrupt, nothing after the loop runs, and
// the console takes lines again.
TEST(FSConsole, AStartupScriptThatLoopsEndsAtTheStopCheck)
{
    FakeMainWindow main;
    QTemporaryDir dir;
    RecordingConsole console;
    QFile file(dir.filePath(QStringLiteral("startup.fs")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(": spin begin again ;\nspin\n.( after the loop)\n");
    file.close();
    int asked = 0;
    // The check answers yes at the third question only. asked stays 3 afterwards, so the load
    // neither gave up early nor asked on after the yes.
    console.setStopCheck([&asked] { return ++asked == 3; });
    EXPECT_FALSE(console.load(file.fileName()));
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(console.running());
    EXPECT_FALSE(console.printed.contains(QStringLiteral("after the loop"))) << qPrintable(console.printed);
    // The interrupt may be reported as a message or as output; either will do.
    EXPECT_TRUE((console.messages.join(u'|') + console.printed).contains(QStringLiteral("user interrupt")))
        << qPrintable(console.messages.join(u'|') + console.printed);
    console.setStopCheck({});

    // A script that ends by itself is no stopped one.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(": five 5 ;\nfive drop\n");
    file.close();
    EXPECT_TRUE(console.load(file.fileName()));
    console.enter(QStringLiteral("five ."));
    EXPECT_TRUE(console.lastLines(2).startsWith(QStringLiteral("five . 5"))) << qPrintable(console.lastLines(2));
}

TEST(FSConsole, OneLinerShowsNothingAndGivesTheError)
{
    FakeMainWindow main;
    RecordingConsole console;
    // The result 3 is not shown, and an empty return value means no error.
    EXPECT_EQ(console.oneLiner(QStringLiteral("1 2 + .")), QString());
    EXPECT_EQ(console.printed, QString());
    EXPECT_FALSE(console.oneLiner(QStringLiteral("NOSUCHWORD")).isEmpty());
    // The error goes to the caller only, and the console is again the receiver of the context's
    // messages. The cast gives the interface pointer to compare with.
    EXPECT_TRUE(console.messages.isEmpty());
    EXPECT_EQ(console.context()->messages, static_cast<RazazOrodozMessageInterface *>(&console));
}

TEST(FSConsole, AnEndlessLineIsStoppedFromTheEventLoop)
{
    FakeMainWindow main;
    RecordingConsole console;
    bool sawStop = false;
    // Set before the line is typed, because enter does not return while FOREVER loops. The timer
    // can fire only if the running line lets the event loop turn, and the menu then offers Stop.
    QTimer::singleShot(50, &console, [&] {
        EXPECT_TRUE(console.running());
        std::unique_ptr<OmbrelPopupMenu> menu(console.buildContextMenu());
        for (QAction *a : menu->actions())
            if (a->text() == QLatin1String("Stop")) {
                sawStop = true;
                a->trigger();
            }
    });
    console.enter(QStringLiteral(": FOREVER BEGIN AGAIN ; FOREVER"));
    EXPECT_TRUE(sawStop);
    EXPECT_FALSE(console.running());
    ASSERT_FALSE(console.messages.isEmpty());
    EXPECT_TRUE(console.messages.last().contains(QStringLiteral("user interrupt"))) << qPrintable(console.messages.last());
    // The stop ends the line, not the console: the next one is interpreted as usual.
    console.printed.clear();
    console.enter(QStringLiteral("1 ."));
    EXPECT_EQ(console.printed, QStringLiteral("1 "));
}

// Each corpus file, with the prelude and the tester, typed into the console one line at a time:
// what Forth prints equals what forthrun prints for the same files read whole, and errors are
// reported for the same files, but for the files listed in console-differences.txt.
TEST(FSConsole, CorpusTypedLineByLinePrintsWhatTheEngineDoes)
{
    const QString forthrun = QStringLiteral(DRAVO_BINARY_DIR "/tests/tools/forthrun/forthrun");
    ASSERT_TRUE(QFile::exists(forthrun)) << qPrintable(forthrun);
    const QString gforthData = QStringLiteral(DRAVO_SOURCE_DIR "/forth/tests/data/gforth/");
    const QStringList files = QDir(gforthData + QStringLiteral("corpus")).entryList({QStringLiteral("*.fs")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    QSet<QString> listed;
    // An entry is the file name up to the first colon; lines that start with # and blank lines are
    // skipped.
    for (const QString &line : QString::fromUtf8(dravo::test::readFile(dravo::test::dataPath(QStringLiteral("console-differences.txt")))).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1Char('#')) && !line.trimmed().isEmpty())
            listed.insert(line.section(QLatin1Char(':'), 0, 0).trimmed());
    }
    FakeMainWindow main;
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        // The order matters: the corpus file comes last, as it builds on the words of the two
        // before it.
        const QStringList paths{gforthData + QStringLiteral("prelude-s.fs"), gforthData + QStringLiteral("tester.fs"),
                                gforthData + QStringLiteral("corpus/") + file};
        const dravo::test::ToolResult engine = dravo::test::runTool(forthrun, paths);
        ASSERT_NE(engine.exitCode, -1);
        // A new console for each file keeps the definitions of one out of the next.
        RecordingConsole console;
        for (const QString &path : paths) {
            // Latin-1 turns each byte into one character, and the tool's output is read the same
            // way, so the two compare byte for byte.
            const QString text = QString::fromLatin1(dravo::test::readFile(path));
            // A user types blanks where the files hold tabs (Tab completes).
            for (const QString &line : text.split(QLatin1Char('\n')))
                console.enter(QString(line).replace(QLatin1Char('\t'), QLatin1Char(' ')));
        }
        // Errors are compared only by whether there were some: no message must go with exit code
        // 0.
        const bool same = console.printed == QString::fromLatin1(engine.out)
                          && console.messages.isEmpty() == (engine.exitCode == 0);
        // A listed file has to differ. Once it behaves the same, the test fails until its entry is
        // taken out of the list.
        if (listed.contains(file)) {
            EXPECT_FALSE(same) << "the listed difference has gone";
            continue;
        }
        EXPECT_EQ(console.printed.toStdString(), QString::fromLatin1(engine.out).toStdString());
        EXPECT_EQ(console.messages.isEmpty(), engine.exitCode == 0) << qPrintable(console.messages.join(QLatin1Char('\n')));
    }
    // Catches an entry whose file was renamed or removed, which the loop above would never meet.
    for (const QString &file : std::as_const(listed))
        EXPECT_TRUE(files.contains(file)) << "listed but not in the corpus: " << file.toStdString();
}

} // namespace
