// Code completion in the IDE editor with the real clang library: the GUI thread never waits for
// the worker, the popup shows the collated suggestions, Return expands the chosen one, and the
// setting switches it all off.
#include "foundation/UserData.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/editor/SuggestionPopup.h"
#include "ide/editor/clang/CodeCompletionThread.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "tests/common/TestUtil.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QScreen>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

struct Environment {
    Environment()
    {
        setRootUserDataDir(root.path());
        environment = &settings;
        settings.setSaveSettings(false);
        settings.createEntries();
        settings.textEditorCodeCompletion->setValue(true);
        OmbrelCodeEdit::init();
    }
    ~Environment()
    {
        CodeCompletionThread::setRunHook({});
        CodeCompletionThread::setRunEndHook({});
        OmbrelCodeEdit::setPerKeyRunBudgetForTesting(-1);
        environment = nullptr;
    }
    QTemporaryDir root;
    EnvironmentSettings settings;
};

const char *source = "int PRIcount;\n"
                     "void printer(void);\n"
                     "void pop(void);\n"
                     "int main(void)\n"
                     "{\n"
                     "    PRI\n"
                     "}\n";

struct Editor {
    QTemporaryDir dir;
    OmbrelCodeEdit edit{nullptr, "editor", Qt::WindowFlags(), OmbrelCodeEdit::Text};
    explicit Editor(const char *text = source)
    {
        const QString path = dir.filePath(QStringLiteral("main.c"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        edit.setFilename(Path(path), true);
        EXPECT_TRUE(edit.load(Path(path)));
        // The load's parse request (which parses nothing before the first completion) ends
        // first: a request while it runs would be dropped.
        edit.waitForIndexThread();
        edit.resize(500, 300);
        edit.show();
        QApplication::processEvents();
    }
    ~Editor()
    {
        CodeEdit::clearSuggestion(true);
        QApplication::processEvents();
        // The offscreen platform cannot raise popups or grab the keyboard for them.
        for (const QString &w : warnings.take())
            EXPECT_TRUE(w == QLatin1String("This plugin does not support raise()")
                        || w == QLatin1String("This plugin does not support grabbing the keyboard"))
                << w.toStdString();
    }
    dravo::test::WarningCapture warnings;
    void finish()
    {
        edit.waitForIndexThread();
        QApplication::sendPostedEvents();
    }
    void present() { QMetaObject::invokeMethod(&edit, "presentSuggestions", Qt::DirectConnection); }
    SuggestionPopup *popup() const { return qobject_cast<SuggestionPopup *>(CodeEdit::suggestionPopup()); }
};

TEST(CompletionEditor, TheEventLoopTurnsWhileTheWorkerIsStalled)
{
    Environment env;
    Editor e;
    QSemaphore gate, entered;
    CodeCompletionThread::setRunHook([&] {
        entered.release();
        gate.acquire();
    });
    e.edit.setCaret(CodeBufferPosition(5, 7), false);
    e.edit.findSuggestions();
    ASSERT_TRUE(e.edit.completionThread());
    // The worker is held at the start of its completion run.
    ASSERT_TRUE(entered.tryAcquire(1, 60000));
    // The worker stays stalled until the gate opens at the end: were the window's thread to wait
    // for it anywhere below, the test would never get past that point. So each request and
    // key returning, with the events between them run, is the proof; no clock is read (a loaded
    // machine stretches every gap).
    int rounds = 0;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (rounds >= 10)
            return;
        ++rounds;
        // Everything the user does meanwhile returns at once: requests are dropped.
        e.edit.findSuggestions();
        e.edit.indexFile();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(&e.edit, &key);
    });
    tick.start();
    while (rounds < 10)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    tick.stop();
    EXPECT_TRUE(e.edit.completionThread()->isRunning());
    EXPECT_EQ(rounds, 10);
    EXPECT_TRUE(e.edit.lines().at(5).endsWith(QLatin1String("xxxxxxxxxx")));
    gate.release(100);
    e.finish();
    CodeCompletionThread::setRunHook({});
}

// What the popup lists once it shows by itself (the worker's answer, with no further request),
// or nothing when it does not within the time.
QStringList shownByItself(const Editor &e, int milliseconds = 10000)
{
    QStringList names;
    if (!QTest::qWaitFor([&] { return e.popup() && e.popup()->isVisible(); }, milliseconds))
        return names;
    for (int i = 0; i < e.popup()->suggestionList()->count(); ++i)
        names << e.popup()->suggestionList()->text(i).trimmed();
    return names;
}

// A completion run's answer shows even when its ready event is read while the worker still
// counts as running (it posts the event just before its run returns). A request made while the
// worker parses a newly loaded text is dropped (a parse-only run posts no ready event): nothing
// shows until the next request, which is answered.
TEST(CompletionEditor, TheAnswerShowsOnceTheRunningWorkEnds)
{
    Environment env;
    enum Hold { AtTheStart, AtTheEnd };
    struct Case {
        const char *what;
        Hold hold;
        bool reload; // the file loaded anew (its parse is the run held) before the request
    };
    const Case cases[] = {
        {"asked while the newly loaded text is parsed, then asked again", AtTheStart, true},
        {"the first answer's ready event read while the worker still runs", AtTheEnd, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Editor e;
        e.edit.activateWindow();
        e.edit.setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return e.edit.hasFocus(); }, 5000));
        if (c.reload) {
            // A first completion makes the index, so that a load parses.
            e.edit.setCaret(CodeBufferPosition(5, 7), false);
            e.edit.findSuggestions();
            e.finish();
            ASSERT_TRUE(e.edit.hasIndex());
            CodeEdit::clearSuggestion(true);
        }
        // Only the first run is held: the answer's own run goes through.
        QSemaphore gate, entered;
        std::atomic<bool> held{false};
        const auto hold = [&] {
            if (held.exchange(true))
                return;
            entered.release();
            gate.acquire();
        };
        CodeCompletionThread::setRunHook(c.hold == AtTheStart ? CodeCompletionThread::RunHook(hold) : nullptr);
        CodeCompletionThread::setRunEndHook(c.hold == AtTheEnd ? CodeCompletionThread::RunHook(hold) : nullptr);
        if (c.reload) {
            ASSERT_TRUE(e.edit.load(e.edit.filePath()));
        }
        e.edit.setCaret(CodeBufferPosition(5, 7), false);
        e.edit.findSuggestions();
        ASSERT_TRUE(entered.tryAcquire(1, 10000)) << "no run started";
        // Whatever the worker posted so far is read while it is held.
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        ASSERT_TRUE(e.edit.completionThread()->isRunning());
        gate.release();
        if (c.reload) {
            EXPECT_TRUE(shownByItself(e, 1000).isEmpty()) << "a request made while the worker ran was queued";
            e.edit.findSuggestions();
        }
        const QStringList names = shownByItself(e);
        EXPECT_TRUE(names.contains(QStringLiteral("PRIcount"))) << names.join(QLatin1Char(' ')).toStdString();
        CodeCompletionThread::setRunHook({});
        CodeCompletionThread::setRunEndHook({});
        e.finish();
    }
}

// A letter typed while the popup is open keeps it open: the same popup lists the names of the
// longer prefix, filtered from the same results (clang is not asked again), the name typed
// without a case change selected. A key that is no identifier character closes it.
TEST(CompletionEditor, TypingOnFiltersTheOpenPopup)
{
    Environment env;
    Editor e;
    e.edit.setCaret(CodeBufferPosition(5, 7), false);
    e.edit.findSuggestions();
    e.finish();
    e.present();
    SuggestionPopup *popup = e.popup();
    ASSERT_TRUE(popup && popup->isVisible());
    const auto candidates = e.edit.completionThread()->candidates();
    ASSERT_TRUE(candidates);
    const auto shown = [&] {
        QStringList names;
        for (int i = 0; i < popup->suggestionList()->count(); ++i)
            names << popup->suggestionList()->text(i).trimmed();
        return names;
    };
    ASSERT_TRUE(shown().contains(QStringLiteral("PRIcount")));
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier, QStringLiteral("e"));
    QApplication::sendEvent(&e.edit, &letter);
    EXPECT_EQ(e.edit.lines().at(5), QStringLiteral("    PRIe"));
    ASSERT_EQ(e.popup(), popup) << "the letter closed the popup";
    // The letter's request: the timer, the worker's run, then its presentation.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !e.edit.suggestionTimer().isActive(); }, 5000));
    e.finish();
    e.present();
    ASSERT_EQ(e.popup(), popup) << "the popup was made anew";
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(e.edit.typedPrefix(), QStringLiteral("prie"));
    EXPECT_EQ(e.edit.completionThread()->candidates(), candidates) << "the results were collated again";
    const QStringList names = shown();
    EXPECT_TRUE(names.contains(QStringLiteral("printer"))) << names.join(' ').toStdString();
    EXPECT_FALSE(names.contains(QStringLiteral("PRIcount")));
    for (const QString &n : names)
        EXPECT_TRUE(looselyConatained(QStringLiteral("prie"), n.toLower())) << n.toStdString();
    EXPECT_EQ(popup->suggestionList()->currentText(), QStringLiteral("  printer"));
    QKeyEvent semicolon(QEvent::KeyPress, Qt::Key_Semicolon, Qt::NoModifier, QStringLiteral(";"));
    QApplication::sendEvent(&e.edit, &semicolon);
    EXPECT_FALSE(CodeEdit::popupSuggestionVisible());
    e.finish();
}

TEST(CompletionEditor, ThePopupListsTheMatchesAndSelectsTheOneTypedWithoutACaseChange)
{
    Environment env;
    Editor e;
    e.edit.setCaret(CodeBufferPosition(5, 7), false);
    e.edit.findSuggestions();
    e.finish();
    EXPECT_EQ(e.edit.typedPrefix(), QStringLiteral("pri"));
    e.present();
    QStringList names;
    for (const CodeEditSuggestion &s : e.edit.suggestions())
        names << s.name;
    EXPECT_TRUE(names.contains(QStringLiteral("PRIcount")));
    EXPECT_TRUE(names.contains(QStringLiteral("printer")));
    EXPECT_FALSE(names.contains(QStringLiteral("pop")));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    SuggestionPopup *popup = e.popup();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->isVisible());
    SuggestionListView *list = popup->suggestionList();
    ASSERT_GT(list->count(), 1);
    // printer starts with "pri" as typed; PRIcount only when lower-cased.
    EXPECT_EQ(list->currentText(), QStringLiteral("  printer"));
    EXPECT_TRUE(popup->signatureRow()->isHidden());
    EXPECT_TRUE(popup->diagnosticListBox()->isHidden());
    // Below the caret line, at the identifier's start.
    const QPoint lineTop = e.edit.mapToGlobal(QPoint(0, e.edit.screenPositionToPointY(e.edit.screenPositionOf({5, 4}))));
    EXPECT_GE(popup->y(), lineTop.y() + e.edit.lineHeight());
    // Down moves the popup's selection, not the caret; Return expands the function.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&e.edit, &down);
    EXPECT_EQ(e.edit.caret(), CodeBufferPosition(5, 7));
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(&e.edit, &up);
    const int lines = e.edit.lineCount();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&e.edit, &enter);
    EXPECT_EQ(e.edit.lines().at(5), QStringLiteral("    printer()"));
    EXPECT_EQ(e.edit.caret(), CodeBufferPosition(5, 12));
    EXPECT_EQ(e.edit.lineCount(), lines);
    EXPECT_FALSE(CodeEdit::popupSuggestionVisible());
    EXPECT_TRUE(e.edit.suggestionTimer().isActive());
}

TEST(CompletionEditor, APopupNearTheBottomOfTheScreenOpensAboveTheLine)
{
    Environment env;
    Editor e;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The caret line two lines above the bottom of the screen.
    const int lineY = e.edit.screenPositionToPointY(e.edit.screenPositionOf({5, 4}));
    e.edit.move(area.left() + 10, area.bottom() - lineY - 3 * e.edit.lineHeight());
    QApplication::processEvents();
    e.edit.setCaret(CodeBufferPosition(5, 7), false);
    e.edit.findSuggestions();
    e.finish();
    e.present();
    SuggestionPopup *popup = e.popup();
    ASSERT_TRUE(popup);
    const int lineTop = e.edit.mapToGlobal(QPoint(0, e.edit.screenPositionToPointY(e.edit.screenPositionOf({5, 4})))).y();
    EXPECT_EQ(popup->geometry().bottom(), lineTop - 1) << "right above the line";
    // A letter more narrows the open list: its window shrinks to the rows left (it kept the
    // height of the rows before, the rows in the middle of an empty band) and stays against
    // the line.
    SuggestionListView *list = popup->suggestionList();
    const int before = list->count();
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier, QStringLiteral("e"));
    QApplication::sendEvent(&e.edit, &letter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !e.edit.suggestionTimer().isActive(); }, 5000));
    e.finish();
    e.present();
    ASSERT_EQ(e.popup(), popup);
    ASSERT_LT(list->count(), std::min(before, 9)) << "the letter left as many rows";
    QApplication::processEvents();
    EXPECT_EQ(list->height(), std::min(list->count(), 9) * list->sizeHintForRow(0));
    EXPECT_LE(list->geometry().top(), 2) << "a band above the rows";
    EXPECT_EQ(popup->height() - 1 - list->geometry().bottom(), list->geometry().top()) << "a band below the rows";
    // Above the line, or below it now that the fewer rows fit there.
    const QRect placed = popup->geometry();
    EXPECT_TRUE(placed.bottom() == lineTop - 1 || placed.top() == lineTop + e.edit.lineHeight() + 1)
        << placed.top() << "-" << placed.bottom() << " against the line at " << lineTop;
}

TEST(CompletionEditor, TheSettingOffReleasesTheClangStateAndOnMakesANewIndex)
{
    Environment env;
    Editor e;
    e.edit.setCaret(CodeBufferPosition(5, 7), false);
    e.edit.findSuggestions();
    e.finish();
    ASSERT_TRUE(e.edit.hasIndex());
    ASSERT_NE(e.edit.translationUnit(), nullptr);
    env.settings.textEditorCodeCompletion->setValue(false);
    e.edit.findSuggestions();
    EXPECT_FALSE(e.edit.hasIndex());
    EXPECT_EQ(e.edit.translationUnit(), nullptr);
    env.settings.textEditorCodeCompletion->setValue(true);
    e.edit.findSuggestions();
    e.finish();
    EXPECT_TRUE(e.edit.hasIndex());
}

TEST(CompletionEditor, AParseRequestWithoutAnEditStartsNothing)
{
    Environment env;
    Editor e; // the load made a parse request (with no index yet it parsed nothing)
    e.edit.findSuggestions(); // makes the index and parses
    e.finish();
    ASSERT_NE(e.edit.translationUnit(), nullptr);
    e.edit.completionThread()->hasNewResults(); // the presentation may have taken it already
    // The text has not changed since the load's request.
    e.edit.indexFile();
    e.finish();
    EXPECT_FALSE(e.edit.completionThread()->hasNewResults());
    // An edit makes the next request parse again, once.
    e.edit.setCaret(CodeBufferPosition(6, 1), false);
    e.edit.paste(QStringLiteral("\n"));
    e.edit.indexFile();
    e.finish();
    EXPECT_TRUE(e.edit.completionThread()->hasNewResults());
    e.edit.indexFile();
    e.finish();
    EXPECT_FALSE(e.edit.completionThread()->hasNewResults());
}

// A unit whose clang runs outlast the gap between two keys is not reparsed at each key: the
// request waits for a pause in the typing, and a request at the place of the kept results (no
// clang call) still runs at once. A unit that is quick again completes at each key.
TEST(CompletionEditor, ASlowUnitCompletesOnceTheTypingPauses)
{
    Environment env;
    Editor e;
    std::atomic<int> runs{0};
    CodeCompletionThread::setRunHook([&] { ++runs; });
    e.edit.setCaret(CodeBufferPosition(5, 7), false);
    e.edit.findSuggestions();
    e.finish();
    CodeCompletionThread *thread = e.edit.completionThread();
    ASSERT_TRUE(thread);
    ASSERT_EQ(runs, 1);
    ASSERT_GE(thread->lastClangMilliseconds(), 0);
    // Every run is too slow from now on.
    OmbrelCodeEdit::setPerKeyRunBudgetForTesting(-1);

    // The same place (the identifier typed on): the kept results are filtered again at once.
    e.edit.setCaret(CodeBufferPosition(5, 6), false);
    e.edit.findSuggestions();
    EXPECT_FALSE(e.edit.completionWaitsForPause());
    e.finish();
    EXPECT_EQ(runs, 2);

    // A new place would reparse: nothing starts until the pause.
    e.edit.setCaret(CodeBufferPosition(3, 9), false);
    e.edit.findSuggestions();
    EXPECT_TRUE(e.edit.completionWaitsForPause());
    e.finish();
    EXPECT_EQ(runs, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !e.edit.completionWaitsForPause(); }, 5000));
    e.finish();
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(thread->lastColumn(), 9);
    EXPECT_EQ(thread->lastLine(), 3);

    // Switching completion off drops the waiting request.
    e.edit.setCaret(CodeBufferPosition(4, 1), false);
    e.edit.findSuggestions();
    ASSERT_TRUE(e.edit.completionWaitsForPause());
    env.settings.textEditorCodeCompletion->setValue(false);
    e.edit.findSuggestions();
    EXPECT_FALSE(e.edit.completionWaitsForPause());
    env.settings.textEditorCodeCompletion->setValue(true);
    // A new index, but the file's runs are known to be slow: the parse waits for the pause too.
    e.edit.findSuggestions();
    EXPECT_TRUE(e.edit.completionWaitsForPause());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !e.edit.completionWaitsForPause(); }, 5000));
    e.finish();
    EXPECT_NE(e.edit.translationUnit(), nullptr);
    EXPECT_EQ(runs, 4);

    // Quick runs again: each request at a new place starts its run.
    OmbrelCodeEdit::setPerKeyRunBudgetForTesting(std::nullopt);
    e.edit.setCaret(CodeBufferPosition(3, 9), false);
    e.edit.findSuggestions();
    EXPECT_FALSE(e.edit.completionWaitsForPause());
    e.finish();
    EXPECT_EQ(runs, 5);
}

} // namespace

// Each run parses the text as edited since the last one: lines inserted and removed above the
// caret (the lines after them move), a line changed in place with the line count kept.
TEST(CompletionEditor, EachRunSeesTheTextAsEditedSinceTheLast)
{
    Environment env;
    Editor e;
    const auto replaceLine = [&](int line, const QString &text) {
        e.edit.deleteText(CodeBufferPosition(line, 0), CodeBufferPosition(line, int(e.edit.lines().at(line).size())), true);
        e.edit.insertText(CodeBufferPosition(line, 0), text, true);
    };
    const struct {
        const char *what;
        std::function<void()> edit;
        CodeBufferPosition caret;
        QStringList shown, absent;
    } steps[] = {
        {"as loaded", [] {}, {5, 7}, {"PRIcount"}, {"PRInew"}},
        {"a line inserted at the top",
         [&] { e.edit.insertText(CodeBufferPosition(0, 0), QStringLiteral("int PRInew;\n"), true); },
         {6, 7}, {"PRInew", "PRIcount"}, {}},
        {"that line replaced by two",
         [&] {
             e.edit.deleteText(CodeBufferPosition(0, 0), CodeBufferPosition(1, 0), true);
             e.edit.insertText(CodeBufferPosition(0, 0), QStringLiteral("int PRIother;\nint PRIthird;\n"), true);
         },
         {7, 7}, {"PRIother", "PRIthird", "PRIcount"}, {"PRInew"}},
        {"both removed",
         [&] { e.edit.deleteText(CodeBufferPosition(0, 0), CodeBufferPosition(2, 0), true); },
         {5, 7}, {"PRIcount"}, {"PRIother", "PRIthird"}},
        {"the first line renamed, a blank line added below the brace",
         [&] {
             replaceLine(0, QStringLiteral("int PRIrenamed;"));
             e.edit.insertText(CodeBufferPosition(5, 0), QStringLiteral("\n"), true);
         },
         {6, 7}, {"PRIrenamed"}, {"PRIcount"}},
        {"the first line renamed again, the line count kept",
         [&] {
             replaceLine(0, QStringLiteral("int PRIlast;"));
             replaceLine(5, QStringLiteral("  PRI"));
         },
         {5, 5}, {"PRIlast"}, {"PRIrenamed"}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        step.edit();
        e.edit.setCaret(step.caret, false);
        e.edit.findSuggestions();
        e.finish();
        e.present();
        QStringList names;
        for (const CodeEditSuggestion &s : e.edit.suggestions())
            names << s.name;
        for (const QString &n : step.shown)
            EXPECT_TRUE(names.contains(n)) << n.toStdString() << " in " << names.join(' ').toStdString();
        for (const QString &n : step.absent)
            EXPECT_FALSE(names.contains(n)) << n.toStdString() << " in " << names.join(' ').toStdString();
        CodeEdit::clearSuggestion(true);
    }
}

// The text a run takes is kept from the run before and brought up to date: after each kind of
// edit a user makes it equals the editor's whole text, line for line.
TEST(CompletionEditor, TheTextARunTakesEqualsTheEditorsTextAfterEachKindOfEdit)
{
    Environment env;
    Editor e;
    const QString path = e.dir.filePath(QStringLiteral("main.c"));
    const auto paste = [&](CodeBufferPosition at, const QString &text) {
        QApplication::clipboard()->setText(text);
        e.edit.setCaret(at, false);
        e.edit.paste();
    };
    QString many;
    for (int i = 0; i < 300; ++i)
        many += QStringLiteral("int pasted%1;\n").arg(i);
    const struct {
        const char *what;
        std::function<void()> edit;
    } steps[] = {
        {"as loaded", [] {}},
        {"a key typed", [&] { e.edit.insertText(CodeBufferPosition(5, 7), QStringLiteral("c"), true); }},
        {"a paste of many lines", [&] { paste(CodeBufferPosition(3, 0), many); }},
        {"a delete across lines", [&] { e.edit.deleteText(CodeBufferPosition(10, 3), CodeBufferPosition(250, 2), true); }},
        {"that delete undone", [&] { e.edit.undo(); }},
        {"the paste undone too", [&] { e.edit.undo(); }},
        {"both redone", [&] { e.edit.redo(); e.edit.redo(); }},
        {"a change at the start", [&] { e.edit.insertText(CodeBufferPosition(0, 0), QStringLiteral("/* a */\n"), true); }},
        {"a change at the end",
         [&] {
             const int last = int(e.edit.lines().size()) - 1;
             e.edit.insertText(CodeBufferPosition(last, int(e.edit.lines().at(last).size())), QStringLiteral("\nint tail;"), true);
         }},
        {"everything undone", [&] { e.edit.undoAll(); }},
        {"a reload of another text",
         [&] {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("int other;\nint more;\n");
             f.close();
             ASSERT_TRUE(e.edit.load(Path(path)));
         }},
        {"a key after the reload", [&] { e.edit.insertText(CodeBufferPosition(1, 4), QStringLiteral("x"), true); }},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        step.edit();
        EXPECT_EQ(e.edit.completionTextForTesting(), e.edit.lines());
    }
    EXPECT_EQ(e.edit.lines().size(), 3);
}
