// The console offscreen: the input line under keys, the history walk, completion from a source,
// pasted text with carriage returns, overwrite mode and the history submenu; and a picture of it
// for a look. The completion pop-up runs on a display (display/ConsoleDisplayTest).
#include "ui/docking/output/ConsoleWidget.h"

#include "ui/docking/tests/RenderSupport.h"
#include "ui/docking/tests/WordSource.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

using dravo::test::WordSource;

// An owner that answers every line as the consoles do: records it and starts the next prompt.
struct Console {
    // Without a source there is no completion. With answer false the owner never starts a new
    // prompt, which leaves the input inactive after Return.
    explicit Console(AutocompleteInterface *source = nullptr, bool answer = true) : widget(nullptr, source)
    {
        widget.resize(400, 160);
        // The handler runs while the Return key is still being handled, so when key() comes back
        // the line is recorded and the next prompt stands ready. The widget is the connection's
        // context, which ends the connection with it.
        QObject::connect(&widget, &ConsoleWidget::inputReady, &widget, [this, answer](const QString &line) {
            lines << line;
            if (answer)
                widget.startInput(QStringLiteral("> "));
        });
    }
    void type(const QString &text) { QTest::keyClicks(&widget, text); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(&widget, k, m); }
    // Read from the log itself, so the prompt is included: "> abc" for the input "abc".
    QString lastLine() const { return widget.text(widget.lines() - 1); }

    ConsoleWidget widget;
    QStringList lines;
};

TEST(ConsoleWidget, KeysBeforeTheFirstPromptChangeNothing)
{
    // startInput() is deliberately not called, so neither the letters nor Return may reach the
    // line, the history or the owner.
    Console c;
    c.type(QStringLiteral("abc"));
    c.key(Qt::Key_Return);
    EXPECT_TRUE(c.widget.inputString().isEmpty());
    EXPECT_TRUE(c.widget.historyIsEmpty());
    EXPECT_TRUE(c.lines.isEmpty());
}

TEST(ConsoleWidget, EditingKeysMoveTheCaretInsideTheInputLine)
{
    // The expected line and caret leave the prompt out: they describe the input alone.
    struct Case {
        const char *name;
        std::function<void(Console &)> keys;
        QString line;
        int caret;
    };
    // For example, "left then insert" types "ac", steps back to 1 and inserts "b", giving "abc"
    // with the caret at 2. "overwrite" replaces "a" and "b" by "XY" and leaves the "c" standing.
    const Case cases[] = {
        {"typing", [](Console &c) { c.type(QStringLiteral("1 2 +")); }, QStringLiteral("1 2 +"), 5},
        {"left then insert", [](Console &c) { c.type(QStringLiteral("ac")); c.key(Qt::Key_Left); c.type(QStringLiteral("b")); },
         QStringLiteral("abc"), 2},
        {"left stops at 0", [](Console &c) { c.type(QStringLiteral("a")); for (int i = 0; i < 4; ++i) c.key(Qt::Key_Left); },
         QStringLiteral("a"), 0},
        {"right stops at the end", [](Console &c) { c.type(QStringLiteral("ab")); c.key(Qt::Key_Right); }, QStringLiteral("ab"), 2},
        {"home", [](Console &c) { c.type(QStringLiteral("xyz")); c.key(Qt::Key_Home); }, QStringLiteral("xyz"), 0},
        {"end", [](Console &c) { c.type(QStringLiteral("xyz")); c.key(Qt::Key_Home); c.key(Qt::Key_End); }, QStringLiteral("xyz"), 3},
        {"backspace", [](Console &c) { c.type(QStringLiteral("abc")); c.key(Qt::Key_Left); c.key(Qt::Key_Backspace); },
         QStringLiteral("ac"), 1},
        {"backspace at the start", [](Console &c) { c.type(QStringLiteral("ab")); c.key(Qt::Key_Home); c.key(Qt::Key_Backspace); },
         QStringLiteral("ab"), 0},
        {"delete", [](Console &c) { c.type(QStringLiteral("abc")); c.key(Qt::Key_Home); c.key(Qt::Key_Delete); },
         QStringLiteral("bc"), 0},
        {"delete at the end", [](Console &c) { c.type(QStringLiteral("abc")); c.key(Qt::Key_Delete); }, QStringLiteral("abc"), 3},
        {"overwrite", [](Console &c) { c.type(QStringLiteral("abc")); c.key(Qt::Key_Home); c.key(Qt::Key_Insert); c.type(QStringLiteral("XY")); },
         QStringLiteral("XYc"), 2},
        {"overwrite at the end appends", [](Console &c) { c.type(QStringLiteral("a")); c.key(Qt::Key_Insert); c.type(QStringLiteral("b")); },
         QStringLiteral("ab"), 2},
        {"control letters", [](Console &c) { c.type(QStringLiteral("a")); c.key(Qt::Key_B, Qt::ControlModifier); }, QStringLiteral("a"), 1},
        {"escape", [](Console &c) { c.type(QStringLiteral("a")); c.key(Qt::Key_Escape); }, QStringLiteral("a"), 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // A new console for each case keeps overwrite mode and the caret from carrying over.
        Console c;
        c.widget.startInput(QStringLiteral("> "));
        k.keys(c);
        EXPECT_EQ(c.widget.inputString(), k.line);
        EXPECT_EQ(c.widget.cursorPosition(), k.caret);
        EXPECT_EQ(c.lastLine(), QStringLiteral("> ") + k.line);
        EXPECT_EQ(c.widget.caret().line, c.widget.lines() - 1);
        // The prompt "> " takes 2 columns of the log, so the caret at 2 of "abc" stands in log
        // column 4. Input and log must agree, since the caret is drawn in the log.
        EXPECT_EQ(c.widget.caret().column, 2 + k.caret);
    }
}

TEST(ConsoleWidget, CharactersOutsidePrintableAsciiAreIgnored)
{
    Console c;
    c.widget.startInput(QString());
    // Goes through input() because a typed Tab would ask for completion. The codes 0x7f and 0x80
    // lie just above the last printable character, 0x7e, and so test the upper bound.
    c.widget.input(QString(QChar(0xe9)) + QStringLiteral("a\tb") + QChar(0x7f) + QChar(0x80));
    EXPECT_EQ(c.widget.inputString(), QStringLiteral("ab"));
}

TEST(ConsoleWidget, OverwriteModeChangesTheCaretStyle)
{
    Console c;
    c.widget.startInput(QString());
    // Input starts in insert mode, so the first press turns overwriting on and the second turns it
    // off again. The caret style has to follow both times.
    c.key(Qt::Key_Insert);
    EXPECT_TRUE(c.widget.overwrite());
    EXPECT_EQ(c.widget.caretStyle(), TextLogWidget::BlockCaret);
    c.key(Qt::Key_Insert);
    EXPECT_FALSE(c.widget.overwrite());
    EXPECT_EQ(c.widget.caretStyle(), TextLogWidget::UnderlineCaret);
}

TEST(ConsoleWidget, HistoryKeepsLinesOnceInARowAndWalksBothWays)
{
    Console c;
    c.widget.startInput(QStringLiteral("> "));
    // Before any Return, Down empties the line and moves past the (empty) history.
    c.type(QStringLiteral("draft"));
    c.key(Qt::Key_Down);
    EXPECT_EQ(c.widget.inputString(), QString());
    // An index equal to the history's size means past the newest entry, which is 0 while the
    // history is empty.
    EXPECT_EQ(c.widget.historyIndex(), 0);
    c.key(Qt::Key_Up);
    EXPECT_EQ(c.widget.inputString(), QString()) << "Up with no history does nothing";

    // An empty line goes to the owner but not into the history; Down then does nothing.
    c.key(Qt::Key_Return);
    EXPECT_EQ(c.lines, QStringList{QString()});
    EXPECT_TRUE(c.widget.historyIsEmpty());
    c.type(QStringLiteral("x"));
    c.key(Qt::Key_Down);
    EXPECT_EQ(c.widget.inputString(), QStringLiteral("x"));
    // Takes the "x" away again, or the first line entered below would be "xone".
    c.key(Qt::Key_Backspace);

    // The second "one" repeats the entry just before it and is not stored. The last one follows
    // "two" and is, so four lines make three entries and the index ends at 3, one past the newest.
    for (const char *line : {"one", "one", "two", "one"}) {
        c.type(QString::fromLatin1(line));
        c.key(Qt::Key_Return);
    }
    EXPECT_EQ(c.widget.history(), (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("one")}));
    EXPECT_EQ(c.widget.historyIndex(), 3);

    // The index goes from 3 to 2, 1 and 0 with the first three presses, and the fourth leaves it
    // at 0. Going down it passes 1 and 2, then reaches 3 with an empty line and stays there.
    c.key(Qt::Key_Up);
    EXPECT_EQ(c.widget.inputString(), QStringLiteral("one"));
    c.key(Qt::Key_Up);
    EXPECT_EQ(c.widget.inputString(), QStringLiteral("two"));
    c.key(Qt::Key_Up);
    c.key(Qt::Key_Up);
    EXPECT_EQ(c.widget.inputString(), QStringLiteral("one")) << "Up at the oldest stays";
    EXPECT_EQ(c.widget.historyIndex(), 0);
    c.key(Qt::Key_Down);
    c.key(Qt::Key_Down);
    EXPECT_EQ(c.widget.inputString(), QStringLiteral("one"));
    c.key(Qt::Key_Down);
    EXPECT_EQ(c.widget.inputString(), QString()) << "Down at the newest empties the line";
    EXPECT_EQ(c.widget.historyIndex(), 3);
    c.key(Qt::Key_Down);
    EXPECT_EQ(c.widget.historyIndex(), 3);
}

TEST(ConsoleWidget, HistorySubmenuListsNewestFirstAndPutsTheEntryBack)
{
    Console c;
    c.widget.startInput(QString());
    OmbrelPopupMenu empty;
    c.widget.addHistoryMenu(&empty);
    // With an empty history no submenu is added at all, not even an empty one.
    EXPECT_EQ(empty.actions().size(), 0);
    for (const char *line : {"first", "second"}) {
        c.type(QString::fromLatin1(line));
        c.key(Qt::Key_Return);
    }
    OmbrelPopupMenu menu;
    c.widget.addHistoryMenu(&menu);
    ASSERT_EQ(menu.actions().size(), 1);
    QMenu *history = menu.actions().first()->menu();
    ASSERT_TRUE(history);
    EXPECT_EQ(history->title(), QStringLiteral("History"));
    ASSERT_EQ(history->actions().size(), 2);
    EXPECT_EQ(history->actions().at(0)->text(), QStringLiteral("second"));
    EXPECT_EQ(history->actions().at(1)->text(), QStringLiteral("first"));
    // The menu shows the newest entry first, so its row 1 is history index 0. Choosing a row fills
    // the input line without entering it and moves the history index to that entry.
    history->actions().at(1)->trigger();
    EXPECT_EQ(c.widget.inputString(), QStringLiteral("first"));
    EXPECT_EQ(c.widget.historyIndex(), 0);
}

TEST(ConsoleWidget, FreshLineOnPromptPutsTheAnswerBelowTheLine)
{
    for (bool fresh : {true, false}) {
        SCOPED_TRACE(fresh);
        // Uses the widget directly because the handler has to write an answer before the next
        // prompt, which Console does not do.
        ConsoleWidget w(nullptr, nullptr);
        w.setFreshLineOnPrompt(fresh);
        QObject::connect(&w, &ConsoleWidget::inputReady, &w, [&w](const QString &) {
            w.append(QStringLiteral("5"));
            w.startInput(QStringLiteral(">"));
        });
        w.startInput(QStringLiteral(">"));
        QTest::keyClicks(&w, QStringLiteral("2 3 +"));
        QTest::keyClick(&w, Qt::Key_Return);
        // The option decides where the answer goes: below the entered line, or straight after it
        // as in ">2 3 +5". The next prompt gets a line of its own either way.
        const QStringList expected = fresh ? QStringList{QStringLiteral(">2 3 +"), QStringLiteral("5"), QStringLiteral(">")}
                                           : QStringList{QStringLiteral(">2 3 +5"), QStringLiteral(">")};
        EXPECT_EQ(w.text().split(QLatin1Char('\n')), expected);
    }
}

TEST(ConsoleWidget, PastedCarriageReturnEntersTheLine)
{
    // The owner restarts input from its handler: the fragment lands on the new line.
    Console answering;
    answering.widget.startInput(QStringLiteral("> "));
    // Without its line feed "first\nline" becomes "firstline", which the carriage return enters.
    // The handler then starts a new prompt in the middle of the paste, and "second" goes there.
    QApplication::clipboard()->setText(QStringLiteral("first\nline\rsecond"));
    answering.widget.paste();
    EXPECT_EQ(answering.lines, QStringList{QStringLiteral("firstline")}) << "line feeds are dropped";
    EXPECT_EQ(answering.widget.inputString(), QStringLiteral("second"));

    // An owner that does not: input is inactive after the return, the rest is ignored, and a
    // further return does not enter the same line twice.
    Console silent(nullptr, false);
    silent.widget.startInput(QStringLiteral("> "));
    silent.widget.input(QStringLiteral("a\rb\rc"));
    // Had input stayed active, the second return would have entered another line and the list
    // would hold two.
    EXPECT_EQ(silent.lines, QStringList{QStringLiteral("a")});
    EXPECT_FALSE(silent.widget.inputActive());
}

TEST(ConsoleWidget, TabCompletesTheWordLeftOfTheCaret)
{
    struct Case {
        const char *name;
        QString typed;
        QString line;
    };
    // "1 DU" matches DUP and DUP2, whose common beginning is DUP; no space follows because the
    // word is not settled yet. SWAP is the sole match for "SW" and gets one. The "1 " before the
    // word stays as typed.
    const Case cases[] = {
        {"common prefix of two", QStringLiteral("1 DU"), QStringLiteral("1 DUP")},
        {"one candidate gets a space", QStringLiteral("1 SW"), QStringLiteral("1 SWAP ")},
        {"lower case takes the candidate's case", QStringLiteral("sw"), QStringLiteral("SWAP ")},
        {"no candidate", QStringLiteral("ROT"), QStringLiteral("ROT")},
    };
    // Declared before the consoles that are given its address, so it outlives them.
    WordSource source;
    source.words = {QStringLiteral("DUP"), QStringLiteral("DUP2"), QStringLiteral("SWAP")};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Console c(&source);
        c.widget.startInput(QString());
        c.type(k.typed);
        c.key(Qt::Key_Tab);
        EXPECT_EQ(c.widget.inputString(), k.line);
        // None of these cases may open the list, not even the one with two candidates, where the
        // first Tab just extends the word.
        EXPECT_EQ(c.widget.completionList(), nullptr);
    }
    // Text right of the caret is dropped.
    Console c(&source);
    c.widget.startInput(QString());
    c.type(QStringLiteral("SW tail"));
    // Five steps left from the end of "SW tail", at 7, put the caret at 2, right after "SW".
    // Completion then replaces the word and drops " tail".
    for (int i = 0; i < 5; ++i)
        c.key(Qt::Key_Left);
    c.key(Qt::Key_Tab);
    EXPECT_EQ(c.widget.inputString(), QStringLiteral("SWAP "));
    // No completion source: Tab does nothing.
    Console none;
    none.widget.startInput(QString());
    none.type(QStringLiteral("SW"));
    none.key(Qt::Key_Tab);
    EXPECT_EQ(none.widget.inputString(), QStringLiteral("SW"));
}

TEST(ConsoleWidget, ClearKeepsThePrompt)
{
    Console c;
    c.widget.startInput(QStringLiteral("$ "));
    // The final line feed leaves an empty last line, so the next prompt starts at the left edge.
    c.widget.append(QStringLiteral("old\nlines\n"));
    c.widget.startInput(QStringLiteral("$ "));
    c.type(QStringLiteral("x"));
    // The typed "x" goes together with the old output, and the prompt is written again with input
    // still active, so typing can go on without another startInput().
    c.widget.clear();
    EXPECT_EQ(c.widget.text(), QStringLiteral("$ "));
    EXPECT_TRUE(c.widget.inputActive());
}

TEST(ConsoleWidget, Renders)
{
    WordSource source;
    // The source has no words, but no Tab is pressed here, so "DU" stays as typed.
    Console c(&source);
    c.widget.resize(360, 140);
    c.widget.append(QStringLiteral("DravoOmbrel console\n"));
    c.widget.startInput(QStringLiteral("> "));
    c.type(QStringLiteral("1 2 + ."));
    c.key(Qt::Key_Return);
    c.type(QStringLiteral("DU"));
    c.widget.show();
    // Lets the pending show and paint events run before the picture is taken.
    QApplication::processEvents();
    // The test fails just when saveRender() reports failure; how the picture looks is not compared
    // with anything.
    EXPECT_TRUE(dravo::test::saveRender(&c.widget, QStringLiteral("console")));
}

} // namespace
