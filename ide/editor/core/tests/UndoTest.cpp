// Update batches, undo and redo, the save point, typing merges by undo mode, and 10,000 random
// edit sequences replayed through undo and redo.
#include "ide/editor/core/tests/ModelSupport.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

// The undo mode is set through a static function, so a change made in one test would still hold in
// the next. The guard notes the mode when it is built and puts it back when the test body is left,
// also by the early return of a failed ASSERT.
struct UndoModeGuard {
    CodeEditSettings::UndoMode saved = CodeEditCore::undoMode();
    ~UndoModeGuard() { CodeEditCore::setUndoMode(saved); }
};

// Sends one typeKey call per character. The merge tests need separate keystrokes: a text passed in
// one piece would leave nothing to merge.
void typeText(CodeEditCore &e, const QString &text)
{
    for (QChar c : text)
        e.typeKey(QString(c), false);
}

TEST(UpdateBatch, NestedBatchesMakeOneStepOfTheOutermostKindAndFinishOnce)
{
    RecordingModel e{QStringLiteral("abc")};
    e.resetCounts();
    // Three batches nest here. Only the outermost kind, IconCut, names the finished step; the
    // IconPaste inside it leaves no trace in the description.
    e.beginUpdate(IconCut);
    e.beginUpdate(IconPaste);
    // Positions refer to the text as already changed within the batch: "abc" becomes "1abc", then
    // "1abc2", and deleting column 1 to 2 takes the "a", which gives "1bc2".
    e.insertText({0, 0}, QStringLiteral("1"), true);
    e.beginUpdate();
    e.insertText({0, 4}, QStringLiteral("2"), true);
    e.endUpdate();
    e.deleteText({0, 1}, {0, 2}, true);
    e.endUpdate();
    // Two of the three batches are closed by now. The finish must wait for the last endUpdate, or
    // listeners would see a half-done step.
    EXPECT_EQ(e.finished, 0);
    e.endUpdate();
    EXPECT_EQ(e.finished, 1);
    ASSERT_EQ(e.undoActions().size(), 1);
    EXPECT_EQ(e.undoActions().first()->size(), 3);
    EXPECT_EQ(e.undoActions().first()->description(), QStringLiteral("Cut"));
    EXPECT_EQ(e.text(), QStringLiteral("1bc2"));
    e.undo();
    EXPECT_EQ(e.text(), QStringLiteral("abc"));
    EXPECT_EQ(e.redoActions().size(), 1);
}

TEST(UpdateBatch, DeselectInsideANestedBatchDropsAtOnceAndCaretOnlyBatchesKeepTheLists)
{
    RecordingModel e{QStringLiteral("abc def")};
    e.setAnchor(0, {0, 0});
    e.setAnchor(1, {0, 3});
    e.beginUpdate();
    e.beginUpdate();
    // The outer batch is still open here, so the check that follows shows that the selection is
    // dropped by the inner endUpdate and not held back until the outermost one.
    e.endUpdate(16);
    EXPECT_FALSE(e.selecting());
    e.endUpdate();

    // The undo leaves one step to redo and none to undo. The caret commands after it change no
    // text, so they must neither clear the redo list nor add an undo step.
    e.typing(QStringLiteral("x"));
    e.undo();
    ASSERT_TRUE(e.canRedo());
    e.lineEnd();
    e.charLeft();
    EXPECT_TRUE(e.canRedo());
    EXPECT_FALSE(e.canUndo());
    // A silent batch emits nothing.
    e.resetCounts();
    e.beginUpdate(CodeEditCore::Silent);
    e.endUpdate();
    EXPECT_EQ(e.finished, 0);
}

TEST(UpdateBatch, TransactionAndActionTexts)
{
    EXPECT_EQ(CodeEditTransaction::description(9), QStringLiteral("Typing"));
    EXPECT_EQ(CodeEditTransaction::description(15), QStringLiteral("Sort Ascending"));
    EXPECT_EQ(CodeEditTransaction::description(23), QStringLiteral("Macro"));
    // A number as high as 77 gets the same text as 23, so a caller gets a usable description for
    // it too.
    EXPECT_EQ(CodeEditTransaction::description(77), QStringLiteral("Macro"));
    // Long texts are cut to ten characters and three dots: the 13 characters "0123456789abc" show
    // as "0123456789...". The one-character text below is shown whole.
    EXPECT_EQ(CodeEditInsertAction(QStringLiteral("0123456789abc"), {}, {}).description(),
              QStringLiteral("Insert \"0123456789...\""));
    EXPECT_EQ(CodeEditDeleteAction(QStringLiteral("x"), {}, {}).description(), QStringLiteral("Delete \"x\""));
    // The description names the text that was replaced, not the new one.
    EXPECT_EQ(CodeEditReplaceAction(QStringLiteral("old"), QStringLiteral("new"), {}).description(),
              QStringLiteral("Replace \"old\""));
}

TEST(Undo, TypingMergesByUndoMode)
{
    UndoModeGuard guard;
    // steps is the size of the undo list after typing, afterOneUndo the text left by a single
    // undo. With IndividualWords, "ab cd" makes the steps "ab" and " cd": the space opens the
    // second step, so one undo leaves "ab".
    struct Case {
        CodeEditSettings::UndoMode mode;
        const char *typed;
        int steps;
        const char *afterOneUndo;
    } cases[] = {
        {CodeEditSettings::IndividualCharacters, "abc", 3, "ab"},
        {CodeEditSettings::IndividualWords, "ab cd", 2, "ab"},
        {CodeEditSettings::WholeOfLastInsertion, "ab cd", 1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        CodeEditCore::setUndoMode(c.mode);
        RecordingModel e{QString()};
        typeText(e, QString::fromLatin1(c.typed));
        EXPECT_EQ(e.text(), QString::fromLatin1(c.typed));
        EXPECT_EQ(e.undoActions().size(), c.steps);
        e.undo();
        EXPECT_EQ(e.text(), QString::fromLatin1(c.afterOneUndo));
        // The text is a single line typed from its start, so a caret column equal to the text's
        // length means that undo put the caret behind the last remaining character.
        EXPECT_EQ(e.caret().column, e.text().size());
    }
    // Individual words: the space and the second word go with one undo, the first with the next.
    CodeEditCore::setUndoMode(CodeEditSettings::IndividualWords);
    RecordingModel e{QString()};
    typeText(e, QStringLiteral("ab cd"));
    e.undo();
    e.undo();
    EXPECT_EQ(e.text(), QString());
    // Merging concerns the undo list alone: five keys are still reported one by one, though they
    // made two steps.
    EXPECT_EQ(e.typed, QStringList({"a", "b", " ", "c", "d"}));
}

TEST(Undo, MovingTheCaretOrAnUndoEndsTheMerge)
{
    UndoModeGuard guard;
    // This mode merges the most, so a second step can come only from the caret move or the undo,
    // not from the kind of character typed.
    CodeEditCore::setUndoMode(CodeEditSettings::WholeOfLastInsertion);
    RecordingModel e{QString()};
    typeText(e, QStringLiteral("ab"));
    e.charLeft();
    typeText(e, QStringLiteral("X"));
    EXPECT_EQ(e.text(), QStringLiteral("aXb"));
    EXPECT_EQ(e.undoActions().size(), 2);
    e.undo();
    // The undo took back the "X" and left the step for "ab". Had "Y" merged into that step, the
    // list would hold one entry instead of two.
    typeText(e, QStringLiteral("Y"));
    EXPECT_EQ(e.undoActions().size(), 2);
    EXPECT_EQ(e.text(), QStringLiteral("aYb"));
}

TEST(Undo, VirtualSpaceFillGoesWithTheTypedKey)
{
    RecordingModel e{QStringLiteral("abcd")};
    e.settings().virtualSpace = true;
    // Column 10 lies six columns past the end of "abcd". The key has to write six blanks before
    // the "x", and both must go in the same step, or one undo would leave trailing blanks behind.
    e.setCaret({0, 10}, false);
    e.typeKey(QStringLiteral("x"), false);
    EXPECT_EQ(e.text(), QStringLiteral("abcd      x"));
    ASSERT_EQ(e.undoActions().size(), 1);
    e.undo();
    EXPECT_EQ(e.text(), QStringLiteral("abcd"));
}

TEST(Undo, SavePointAndModified)
{
    UndoModeGuard guard;
    CodeEditCore::setUndoMode(CodeEditSettings::IndividualCharacters);
    RecordingModel e{QStringLiteral("x")};
    EXPECT_FALSE(e.modified());
    e.typing(QStringLiteral("a"));
    EXPECT_TRUE(e.modified());
    // Marks the current place in the undo history as saved. Undo then leaves that place and redo
    // returns to it, and modified() follows both ways.
    e.resetModified();
    EXPECT_FALSE(e.modified());
    e.undo();
    EXPECT_TRUE(e.modified());
    e.redo();
    EXPECT_FALSE(e.modified());
    e.undo();
    // Typing after the undo replaces the step that led to the saved text. The save point can no
    // longer be reached, so modified() stays true even after the "b" is undone: the text is then
    // "x", while the saved one also held the "a".
    e.typing(QStringLiteral("b"));
    EXPECT_TRUE(e.modified());
    e.undo();
    EXPECT_TRUE(e.modified());
    // setText changes nothing of it; clear sets the save point.
    e.setText(QStringLiteral("other"));
    EXPECT_TRUE(e.modified());
    e.clear();
    EXPECT_FALSE(e.modified());
    EXPECT_FALSE(e.canUndo());
}

// A merge into the saved step would leave the document changed while modified() said it was not.
TEST(Undo, TypingAfterASaveIsANewStep)
{
    UndoModeGuard guard;
    CodeEditCore::setUndoMode(CodeEditSettings::WholeOfLastInsertion);
    RecordingModel e{QString()};
    typeText(e, QStringLiteral("ab"));
    e.resetModified();
    // In this mode the three letters would otherwise share one step. Two steps show that setting
    // the save point ends the merge by itself, with no caret move between.
    typeText(e, QStringLiteral("c"));
    EXPECT_TRUE(e.modified());
    EXPECT_EQ(e.undoActions().size(), 2);
}

TEST(Undo, UndoAllAndRedoAllReportTheirCounts)
{
    RecordingModel e{QStringLiteral("")};
    // These calls go to typing() directly and make three steps, which is where the 3 in both
    // messages comes from.
    e.typing(QStringLiteral("a"));
    e.typing(QStringLiteral("b"));
    e.typing(QStringLiteral("c"));
    e.undoAll();
    EXPECT_EQ(e.messages.last(), QStringLiteral("Undone 3 actions"));
    EXPECT_EQ(e.text(), QString());
    e.redoAll();
    EXPECT_EQ(e.messages.last(), QStringLiteral("Redone 3 actions"));
    EXPECT_EQ(e.text(), QStringLiteral("abc"));
    EXPECT_NE(std::find(e.commands.begin(), e.commands.end(), int(Edit::RedoAll)), e.commands.end());
}

TEST(Undo, ReadOnlyAndLockedDocuments)
{
    RecordingModel e{QStringLiteral("abc")};
    // With editReadOnly off, the key is refused and the refusal is reported. The check asks for at
    // least one report, not for an exact number.
    e.setModState(Edit::ReadOnlyFile, false);
    e.settings().editReadOnly = false;
    e.typeKey(QStringLiteral("x"), false);
    EXPECT_EQ(e.text(), QStringLiteral("abc"));
    EXPECT_GE(e.readOnlyEdits, 1);
    EXPECT_FALSE(e.isAvailable(30));
    EXPECT_TRUE(e.isAvailable(17));
    // The file state is still ReadOnlyFile. The setting alone decides that the same key now goes
    // in.
    e.settings().editReadOnly = true;
    e.typeKey(QStringLiteral("x"), false);
    EXPECT_EQ(e.text(), QStringLiteral("xabc"));

    // The second argument decides whether a lock can be lifted. Setting Writable with false leaves
    // the document Locked, and the same call with true unlocks it. In between, even undo must
    // leave the text alone.
    e.setModState(Edit::Locked, true);
    e.setModState(Edit::Writable, false);
    EXPECT_EQ(e.modState(), Edit::Locked);
    e.undo();
    EXPECT_EQ(e.text(), QStringLiteral("xabc"));
    e.setModState(Edit::Writable, true);
    EXPECT_EQ(e.modState(), Edit::Writable);
}

TEST(Undo, AvailabilityTable)
{
    RecordingModel e{QStringLiteral("abc")};
    // Expected answers for an editor with text but no selection, no undo or redo steps and no
    // syntax checker. The lines after the loop change one of these conditions at a time and ask
    // again: 39 becomes available by typing, 40 by an undo, 119 by a syntax checker.
    struct Row {
        int command;
        bool available;
    } rows[] = {{0, true}, {1, false}, {7, true}, {28, false}, {39, false}, {40, false}, {46, true},
                {114, false}, {117, false}, {118, false}, {119, false}, {120, true}, {200, true}};
    for (const Row &r : rows)
        EXPECT_EQ(e.isAvailable(r.command), r.available) << r.command;
    e.typing(QStringLiteral("x"));
    EXPECT_TRUE(e.isAvailable(39));
    EXPECT_TRUE(e.isAvailable(41));
    e.undo();
    EXPECT_TRUE(e.isAvailable(40));
    e.setHasSyntaxChecker(true);
    EXPECT_TRUE(e.isAvailable(119));
    // A lock takes away commands 7 and 43 but not 104, so availability under a lock has to be
    // decided per command.
    e.setModState(Edit::Locked, true);
    EXPECT_FALSE(e.isAvailable(7));
    EXPECT_FALSE(e.isAvailable(43));
    EXPECT_TRUE(e.isAvailable(104));
}

TEST(Primitives, LineCountChangesAreReported)
{
    RecordingModel e{QStringLiteral("0\n1\n2\n3\n4\n5\n6")};
    e.resetCounts();
    // The line reported is the 1-based number of the first line that went.
    e.setCaret({5, 0}, false);
    // At column 0 this joins line index 5 to the one above. The line that went is number 6 counted
    // from 1, hence (6, -1).
    e.deleteBack();
    ASSERT_EQ(e.linesChanged.size(), 1u);
    EXPECT_EQ(e.linesChanged[0], std::make_pair(6, -1));
    e.resetCounts();
    // The deletion starts inside line index 2, which therefore stays; the first line to go is
    // index 3, reported as 4. In f below it starts at column 0, so index 2 itself goes and 3 is
    // reported.
    e.deleteText({2, 1}, {4, 0}, true);
    EXPECT_EQ(e.linesChanged[0], std::make_pair(4, -2));
    RecordingModel f{QStringLiteral("0\n1\n2\n3\n4\n5")};
    f.deleteText({2, 0}, {4, 0}, true);
    // f was not reset after construction, so the last entry is the one to compare.
    EXPECT_EQ(f.linesChanged.back(), std::make_pair(3, -2));
    RecordingModel g{QStringLiteral("ab")};
    g.resetCounts();
    g.insertText({0, 1}, QStringLiteral("x\ny"), true);
    EXPECT_EQ(g.linesChanged[0], std::make_pair(1, 1));
    EXPECT_EQ(g.caret(), CodeBufferPosition(1, 1));
    EXPECT_EQ(g.sequenceNumber(), 1);
    EXPECT_TRUE(g.needsParsing());
    // Asking clears the flag, so the second call in a row is false until the text changes again. A
    // caller must act on the first answer.
    EXPECT_FALSE(g.needsParsing());
}

TEST(Primitives, TextAccess)
{
    RecordingModel e{QStringLiteral("a\n")};
    EXPECT_EQ(e.text(), QStringLiteral("a\n"));
    EXPECT_EQ(e.getAllText(), QStringList({"a", ""}));
    e.clear();
    EXPECT_EQ(e.text(), QString());
    RecordingModel f{QStringLiteral("foo_bar2(x)")};
    f.setCaret({0, 5}, false);
    EXPECT_EQ(f.currentWord(), QStringLiteral("foo_bar2"));
    // Column 8 is the bracket right after the word. A character that belongs to no word is
    // returned alone, and at the end of the line, column 11, the result is a null string.
    f.setCaret({0, 8}, false);
    EXPECT_EQ(f.currentWord(), QStringLiteral("("));
    f.setCaret({0, 11}, false);
    EXPECT_TRUE(f.currentWord().isNull());
    EXPECT_EQ(f.charAt({0, 1}), QChar(u'o'));
    EXPECT_EQ(f.charAt({0, 11}), QChar(0));
    EXPECT_EQ(f.charBeforeCaret(), QChar(u')'));
    RecordingModel g{QStringLiteral("abc\ndef\nghi")};
    g.setCaret({0, 1}, false);
    g.setAnchor(0, {0, 1});
    g.setAnchor(1, {1, 2});
    bool word = false;
    // The selection spans two lines, so the word at the caret is returned and the flag is set. A
    // selection within one line is returned as it is, with the flag cleared.
    EXPECT_EQ(g.getCurrentText(&word), QStringLiteral("abc"));
    EXPECT_TRUE(word);
    EXPECT_TRUE(g.isInSelection({0, 1}));
    // The end of a selection does not belong to it.
    EXPECT_FALSE(g.isInSelection({1, 2}));
    g.setAnchor(1, {0, 3});
    EXPECT_EQ(g.getCurrentText(&word), QStringLiteral("bc"));
    EXPECT_FALSE(word);
    g.setAnchor(0, {2, 4});
    g.setAnchor(1, {5, 0});
    EXPECT_EQ(g.wholeLineSelection(), CodeEditSelection({2, 0}, {5, 0}));
    g.setAnchor(1, {5, 1});
    EXPECT_EQ(g.wholeLineSelection(), CodeEditSelection({2, 0}, {6, 0}));
    // After lineUpExtend from (5, 3) the anchors are (5, 3) and (4, 3).
    RecordingModel h{QStringLiteral("000000\n111111\n222222\n333333\n444444\n555555")};
    h.setCaret({5, 3}, false);
    h.lineUpExtend();
    EXPECT_EQ(h.selection(), CodeEditSelection({5, 3}, {4, 3}));
    EXPECT_EQ(h.getSelectedText(), QStringLiteral("444\n555"));
    h.setCaret({5, 0}, false);
    h.selectLine();
    // The last line has no line break in the text, yet the selected text of a whole line ends with
    // one.
    EXPECT_EQ(h.getSelectedText(), QStringLiteral("555555\n"));
}

// Random edits through every primitive and command that changes text; undoing all of them gives
// back the exact original text, redoing all of them the exact final text.
TEST(Undo, TenThousandRandomSequencesReplayExactly)
{
    UndoModeGuard guard;
    // A fixed seed makes the runs repeat, so the sequence number in a failure message leads to the
    // same edits again.
    QRandomGenerator rng(20261229);
    const QString alphabet = QStringLiteral("ab \t(){}x_\n");
    auto randomText = [&](int max) {
        QString s;
        const int n = int(rng.bounded(max + 1));
        for (int i = 0; i < n; ++i)
            s += alphabet.at(int(rng.bounded(int(alphabet.size()))));
        return s;
    };
    // Positions may lie outside the text on purpose: with three lines, the line is 0 to 4 and the
    // column 0 to 11. The editing calls have to cope with them, and undo has to restore what they
    // did.
    auto randomPos = [&](CodeEditCore &e) {
        const int line = int(rng.bounded(e.lineCount() + 2));
        return CodeBufferPosition(line, int(rng.bounded(12)));
    };
    for (int sequence = 0; sequence < 10000; ++sequence) {
        // The remainder by 3 picks the undo mode and the remainder by 2 the virtual space. Six
        // sequences in a row thus cover each pairing.
        CodeEditCore::setUndoMode(CodeEditSettings::UndoMode(sequence % 3));
        RecordingModel e{randomText(40)};
        e.settings().virtualSpace = sequence % 2;
        e.setOverwrite(false);
        const QString original = e.text();
        const int steps = 1 + int(rng.bounded(12));
        for (int s = 0; s < steps; ++s) {
            e.setCaret(randomPos(e), false);
            // About one step in four works on a selection that runs from a random place to the
            // caret, in either direction.
            if (rng.bounded(4) == 0) {
                e.setAnchor(0, randomPos(e));
                e.setAnchor(1, e.caret());
            }
            switch (rng.bounded(12)) {
            case 0: e.insertText(randomPos(e), randomText(6), true); break;
            case 1: {
                CodeBufferPosition a = randomPos(e), b = randomPos(e);
                // The two random ends are put in order first, so that deleteText gets its start
                // before its end.
                if (b < a)
                    std::swap(a, b);
                e.beginUpdate(IconDelete);
                e.deleteText(a, b, true);
                e.endUpdate();
                break;
            }
            case 2: e.typeKey(randomText(1).left(1).isEmpty() ? QStringLiteral("q") : randomText(1).left(1), false); break;
            case 3: e.deleteBack(); break;
            case 4: e.setArgument(int(rng.bounded(4))); e.deleteForward(); break;
            case 5: e.enter(); break;
            case 6: e.typing(randomText(5)); break;
            case 7: e.replaceCharAtCaret(QChar(u'R')); break;
            case 8: {
                // The line must exist here, because the old text passed to replaceText is read
                // from it. It may be shorter than two characters or empty, and then the
                // replacement partly or wholly inserts.
                const CodeBufferPosition p{int(rng.bounded(std::max(1, e.lineCount()))), 0};
                const QString line = e.buffer().text(p.line);
                e.beginUpdate();
                e.replaceText(p, line.left(2), QStringLiteral("ZZZ"), true);
                e.endUpdate();
                break;
            }
            case 9: e.insertLineBelow(); break;
            case 10: e.tab(); break;
            // Overwriting is switched on for a single key and off again, so that the steps after
            // it insert.
            default: e.setOverwrite(true); e.typeKey(QStringLiteral("o"), false); e.setOverwrite(false); break;
            }
        }
        const QString final = e.text();
        e.undoAll();
        ASSERT_EQ(e.text(), original) << "sequence " << sequence;
        e.redoAll();
        ASSERT_EQ(e.text(), final) << "sequence " << sequence;
        // The second undo checks that redoAll rebuilt an undo list as good as the first one, not
        // just the right text.
        e.undoAll();
        ASSERT_EQ(e.text(), original) << "sequence " << sequence;
    }
    // The call goes to a temporary editor that is gone at once, so it matters only for overwrite
    // state that editors share.
    RecordingModel().setOverwrite(false);
}

} // namespace
