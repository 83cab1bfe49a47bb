// Every motion, selection and editing command of the editor model through one table of
// (text, caret, set-up, command) -> (text, caret, selection).
#include "ide/editor/core/tests/ModelSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Command = std::function<void(CodeEditCore &)>;
// The default selection is not valid, and the test reads that as "nothing may be selected
// afterwards". It does not mean that the selection is left unchecked.
constexpr CodeEditSelection none{};

// The rows are filled by position, so a new field in the middle would shift the values of all rows
// below. Lines and columns count from 0, and a column names the gap before a character.
struct Case {
    const char *name;
    // Read as UTF-8, with line feeds between the lines.
    const char *text;
    // Placed before the set-up runs. It may lie past the end of its line or below the last line,
    // as in the virtual space rows.
    CodeBufferPosition caret;
    Command setup; // may be null: selection, repeat count, virtual space ...
    // A callable and not just a member pointer, so that a row can pass arguments or run two
    // commands in a row. The preferred column needs this: two lineDown calls from column 20 pass
    // through a line of 5 characters and must arrive at column 20 again.
    Command command;
    // Null still compares the text, namely with the starting one, so a motion that altered the
    // text would fail.
    const char *expectText; // null: unchanged
    // Stated apart from the selection because the two need not agree. selectLine on the last line
    // selects up to (2, 0), a line that does not exist, while the caret stops at (1, 4).
    CodeBufferPosition expectCaret;
    // The first position is the fixed end and the second the one that moved, as in charLeftExtend
    // from (1, 0), which gives (1, 0) to (0, 7). Surrounding a selection keeps it around the inner
    // text: "(abc)" has columns 1 to 4 selected.
    CodeEditSelection expectSelection;
};

// The parameter types are deduced from the member pointer and again from the arguments, and both
// must come out the same. moveCaret with 2 and 1 fits because both sides give int; an argument of
// another type would not compile instead of being converted.
template <typename... A>
Command call(void (CodeEditCore::*m)(A...), A... a)
{
    // The arguments are copied into the callable, since it runs only when the test reaches its
    // row.
    return [=](CodeEditCore &e) { (e.*m)(a...); };
}
// Not a template, so the exact pointer type picks the overload without parameters. For selectWord
// this matters: the rows use it both through here and, with false, through call.
Command cmd(void (CodeEditCore::*m)())
{
    return [=](CodeEditCore &e) { (e.*m)(); };
}
// Selects from a to b before the command runs. Passing the later position first makes a selection
// that runs backwards, which the collapsing rows need: lineUp must go to the start and lineDown to
// the end whichever way the selection runs.
Command select(CodeBufferPosition a, CodeBufferPosition b)
{
    return [=](CodeEditCore &e) {
        // Anchor 0 is the end that stays and anchor 1 the one an extending command moves. With 0
        // at column 0 and 1 at column 1, charRightExtend gives 0 to 2.
        e.setAnchor(0, a);
        e.setAnchor(1, b);
    };
}
Command virtualSpace()
{
    // Lets the caret stand where there is no text. Typing there fills the gap first: "x" at column
    // 10 of "abcd" puts six blanks before it and leaves the caret at 11. deleteBack at column 5 of
    // "ab" fills up to 5 and then removes one blank, which leaves two.
    return [](CodeEditCore &e) { e.settings().virtualSpace = true; };
}
// The cases below that cross tabs or split lines were written for tab stops every 4 columns and
// no automatic indentation; the editor's defaults are 8 and "Indent".
Command tabsOf4()
{
    // With stops every 4 columns, "x" after a leading tab is drawn at screen column 4 and the line
    // ends at 5. lineDown from column 5 therefore arrives at index 2, behind the "x". With stops
    // every 8 the tab itself would cover that screen column.
    return [](CodeEditCore &e) { e.settings().tabSize = 4; };
}
// Used by the row for enter, which expects the rest of the line to move down as it is, " def" with
// its own blank, and the caret to stand at column 0.
Command noAutoIndent()
{
    return [](CodeEditCore &e) { e.settings().indentMode = 0; };
}
Command repeat(int n)
{
    return [=](CodeEditCore &e) { e.setArgument(n); };
}
// A row has one set-up slot, so two preparations are joined here. They run in the order given.
Command both(Command a, Command b)
{
    // Both callables are copied into the new one, so the temporaries they were made from may go.
    return [=](CodeEditCore &e) {
        a(e);
        b(e);
    };
}

// The lines have 7 and 4 characters, so their ends are (0, 7) and (1, 4). Many rows depend on
// these numbers, and changing the text means working out their expected positions again.
const char *const twoLines = "abc def\nghij";
// Chosen for the word motions: punctuation between blanks, an indented line, an empty one, one of
// blanks only, and a word with an underscore and a digit, which must count as one word. wordLeft
// from column 6 of the last line goes to column 0, not to the underscore.
const char *const code = "int foo = bar;\n    x = 1\n\n    \nfoo_bar2(x)";

// Behaviour at the limits is spelled out here, and some of it is easy to take for a slip.
// wordRightEnd lands at the start of the next word, just as wordRight does. wordLeft stops behind
// a word when it comes over punctuation, so from column 10 of the first code line it goes to 7,
// behind "foo". The chunk motions go five lines, from 7 to 2 and from 1 to 6. With a repeat count
// and a selection, the first run only collapses: charRight three times over columns 1 to 3 goes to
// 3, then 4, then 5.
const Case cases[] = {
    // Character motions.
    {"charLeft at file start", twoLines, {0, 0}, nullptr, cmd(&CodeEditCore::charLeft), nullptr, {0, 0}, none},
    {"charLeft wraps", twoLines, {1, 0}, nullptr, cmd(&CodeEditCore::charLeft), nullptr, {0, 7}, none},
    {"charLeft collapses to the start", twoLines, {0, 5}, select({0, 5}, {0, 2}), cmd(&CodeEditCore::charLeft), nullptr, {0, 2}, none},
    {"charLeft counted", twoLines, {1, 2}, repeat(4), cmd(&CodeEditCore::charLeft), nullptr, {0, 6}, none},
    {"charLeftNoWrap stays at column 0", twoLines, {1, 0}, nullptr, cmd(&CodeEditCore::charLeftNoWrap), nullptr, {1, 0}, none},
    {"charLeftExtend", twoLines, {1, 0}, nullptr, cmd(&CodeEditCore::charLeftExtend), nullptr, {0, 7}, {{1, 0}, {0, 7}}},
    {"charRight wraps", twoLines, {0, 7}, nullptr, cmd(&CodeEditCore::charRight), nullptr, {1, 0}, none},
    {"charRight stays at the end of the last line", twoLines, {1, 4}, nullptr, cmd(&CodeEditCore::charRight), nullptr, {1, 4}, none},
    {"charRight into virtual space", twoLines, {1, 4}, virtualSpace(), cmd(&CodeEditCore::charRight), nullptr, {1, 5}, none},
    {"charRight counted, first run collapses", twoLines, {0, 1}, both(select({0, 1}, {0, 3}), repeat(3)), cmd(&CodeEditCore::charRight), nullptr, {0, 5}, none},
    {"charRightNoWrap at a line end", twoLines, {0, 7}, nullptr, cmd(&CodeEditCore::charRightNoWrap), nullptr, {0, 7}, none},
    {"charRightExtend keeps extending", twoLines, {0, 1}, select({0, 0}, {0, 1}), cmd(&CodeEditCore::charRightExtend), nullptr, {0, 2}, {{0, 0}, {0, 2}}},
    // Word motions.
    {"wordRight from a word", code, {0, 0}, nullptr, cmd(&CodeEditCore::wordRight), nullptr, {0, 4}, none},
    {"wordRight from punctuation", code, {0, 8}, nullptr, cmd(&CodeEditCore::wordRight), nullptr, {0, 10}, none},
    {"wordRight from a blank", code, {0, 3}, nullptr, cmd(&CodeEditCore::wordRight), nullptr, {0, 4}, none},
    {"wordRight at a line end goes to the next first non-blank", code, {0, 14}, nullptr, cmd(&CodeEditCore::wordRight), nullptr, {1, 4}, none},
    {"wordRight at the end of the last line", code, {4, 11}, nullptr, cmd(&CodeEditCore::wordRight), nullptr, {4, 11}, none},
    {"wordRight drops the selection", code, {0, 0}, select({0, 0}, {0, 2}), cmd(&CodeEditCore::wordRight), nullptr, {0, 4}, none},
    {"wordRightExtend", code, {0, 0}, nullptr, cmd(&CodeEditCore::wordRightExtend), nullptr, {0, 4}, {{0, 0}, {0, 4}}},
    {"wordRightEnd moves as wordRight", code, {0, 0}, nullptr, cmd(&CodeEditCore::wordRightEnd), nullptr, {0, 4}, none},
    {"wordLeft over punctuation stops after the word", code, {0, 10}, nullptr, cmd(&CodeEditCore::wordLeft), nullptr, {0, 7}, none},
    {"wordLeft at column 0 goes to the previous end", code, {1, 0}, nullptr, cmd(&CodeEditCore::wordLeft), nullptr, {0, 13}, none},
    {"wordLeft at the file start", code, {0, 0}, nullptr, cmd(&CodeEditCore::wordLeft), nullptr, {0, 0}, none},
    {"wordLeft from inside a word", code, {4, 6}, nullptr, cmd(&CodeEditCore::wordLeft), nullptr, {4, 0}, none},
    {"wordLeftExtend", code, {4, 6}, nullptr, cmd(&CodeEditCore::wordLeftExtend), nullptr, {4, 0}, {{4, 6}, {4, 0}}},
    {"wordLeftEnd onto the last char of the word before", "foo bar", {0, 7}, nullptr, cmd(&CodeEditCore::wordLeftEnd), nullptr, {0, 2}, none},
    {"wordLeftEnd from punctuation", "ab == c", {0, 5}, nullptr, cmd(&CodeEditCore::wordLeftEnd), nullptr, {0, 1}, none},
    {"wordLeftEndExtend", "foo bar", {0, 7}, nullptr, cmd(&CodeEditCore::wordLeftEndExtend), nullptr, {0, 2}, {{0, 7}, {0, 2}}},
    // Line motions.
    {"lineDown keeps the preferred column", "aaaaaaaaaaaaaaaaaaaaaaaa\nbbbbb\ncccccccccccccccccccccccc", {0, 20}, nullptr,
     [](CodeEditCore &e) { e.lineDown(); e.lineDown(); }, nullptr, {2, 20}, none},
    {"lineDown through a short line", "aaaaaaaaaaaaaaaaaaaaaaaa\nbbbbb\ncccccccccccccccccccccccc", {0, 20}, nullptr, cmd(&CodeEditCore::lineDown), nullptr, {1, 5}, none},
    {"lineUp on the first line", twoLines, {0, 3}, nullptr, cmd(&CodeEditCore::lineUp), nullptr, {0, 3}, none},
    {"lineDown on the last line", twoLines, {1, 2}, nullptr, cmd(&CodeEditCore::lineDown), nullptr, {1, 2}, none},
    {"lineUp collapses to the start first", "0123\n0123\n0123", {2, 3}, select({1, 1}, {2, 3}), cmd(&CodeEditCore::lineUp), nullptr, {0, 1}, none},
    {"lineDown collapses to the end first", "0123\n0123\n0123", {0, 1}, select({1, 1}, {0, 1}), cmd(&CodeEditCore::lineDown), nullptr, {2, 1}, none},
    {"lineUpExtend", "01234\n01234\n01234\n01234\n01234\n01234", {5, 3}, nullptr, cmd(&CodeEditCore::lineUpExtend), nullptr, {4, 3}, {{5, 3}, {4, 3}}},
    {"lineDownExtend", "01234\n01234", {0, 3}, nullptr, cmd(&CodeEditCore::lineDownExtend), nullptr, {1, 3}, {{0, 3}, {1, 3}}},
    {"lineUpChunk", "0\n1\n2\n3\n4\n5\n6\n7", {7, 0}, nullptr, cmd(&CodeEditCore::lineUpChunk), nullptr, {2, 0}, none},
    {"lineDownChunk", "0\n1\n2\n3\n4\n5\n6\n7", {1, 0}, nullptr, cmd(&CodeEditCore::lineDownChunk), nullptr, {6, 0}, none},
    {"lineDown across a tab keeps the screen column", "abcdefgh\n\tx", {0, 5}, tabsOf4(), cmd(&CodeEditCore::lineDown), nullptr, {1, 2}, none},
    // Line start and end.
    {"lineStartToggle to the first non-blank", "    x = 1", {0, 7}, nullptr, cmd(&CodeEditCore::lineStartToggle), nullptr, {0, 4}, none},
    {"lineStartToggle from the first non-blank", "    x = 1", {0, 4}, nullptr, cmd(&CodeEditCore::lineStartToggle), nullptr, {0, 0}, none},
    {"lineStartToggle on a blank line", "a\n   ", {1, 3}, nullptr, cmd(&CodeEditCore::lineStartToggle), nullptr, {1, 0}, none},
    {"lineStartToggleExtend", "    x = 1", {0, 7}, nullptr, cmd(&CodeEditCore::lineStartToggleExtend), nullptr, {0, 4}, {{0, 7}, {0, 4}}},
    {"lineEnd", twoLines, {0, 1}, nullptr, cmd(&CodeEditCore::lineEnd), nullptr, {0, 7}, none},
    {"lineEndExtend", twoLines, {0, 1}, nullptr, cmd(&CodeEditCore::lineEndExtend), nullptr, {0, 7}, {{0, 1}, {0, 7}}},
    {"lineStart drops the selection", "    x", {0, 5}, select({0, 1}, {0, 5}), cmd(&CodeEditCore::lineStart), nullptr, {0, 0}, none},
    {"lineStartFirstNonSpace", "    x", {0, 0}, nullptr, cmd(&CodeEditCore::lineStartFirstNonSpace), nullptr, {0, 4}, none},
    {"lineStartFirstNonSpace on a blank line goes to its end", "   ", {0, 0}, nullptr, cmd(&CodeEditCore::lineStartFirstNonSpace), nullptr, {0, 3}, none},
    {"textStart keeps the selection", "  ab", {0, 4}, select({0, 2}, {0, 4}), cmd(&CodeEditCore::textStart), nullptr, {0, 2}, {{0, 2}, {0, 4}}},
    {"lineNextEnd to an empty line", "abc def\n\nxyz", {0, 3}, nullptr, cmd(&CodeEditCore::lineNextEnd), nullptr, {1, 0}, none},
    {"lineNextEnd to a line end", "abc\n  xyz", {0, 1}, nullptr, cmd(&CodeEditCore::lineNextEnd), nullptr, {1, 5}, none},
    // Document and window.
    {"documentStart", twoLines, {1, 3}, nullptr, cmd(&CodeEditCore::documentStart), nullptr, {0, 0}, none},
    {"documentStartExtend", twoLines, {1, 3}, nullptr, cmd(&CodeEditCore::documentStartExtend), nullptr, {0, 0}, {{1, 3}, {0, 0}}},
    {"documentEnd", twoLines, {0, 0}, nullptr, cmd(&CodeEditCore::documentEnd), nullptr, {1, 4}, none},
    {"documentEndExtend", twoLines, {0, 2}, nullptr, cmd(&CodeEditCore::documentEndExtend), nullptr, {1, 4}, {{0, 2}, {1, 4}}},
    {"topOfWindow with argument 3", "a\n  b\n   c\nd\ne", {4, 0}, repeat(3), cmd(&CodeEditCore::topOfWindow), nullptr, {2, 3}, none},
    {"topOfWindow", "a\n  b\n   c\nd\ne", {4, 0}, nullptr, cmd(&CodeEditCore::topOfWindow), nullptr, {0, 0}, none},
    {"topOfWindowExtend without a selection", "  a\nb", {1, 1}, nullptr, cmd(&CodeEditCore::topOfWindowExtend), nullptr, {0, 2}, {{1, 1}, {0, 2}}},
    // Selection commands.
    {"selectAll", twoLines, {0, 3}, nullptr, cmd(&CodeEditCore::selectAll), nullptr, {1, 4}, {{0, 0}, {1, 4}}},
    {"selectLine", twoLines, {0, 3}, nullptr, cmd(&CodeEditCore::selectLine), nullptr, {1, 0}, {{0, 0}, {1, 0}}},
    {"selectLine on the last line", twoLines, {1, 1}, nullptr, cmd(&CodeEditCore::selectLine), nullptr, {1, 4}, {{1, 0}, {2, 0}}},
    {"selectWord in blanks selects the next word", "a   b", {0, 2}, nullptr, cmd(&CodeEditCore::selectWord), nullptr, {0, 5}, {{0, 4}, {0, 5}}},
    {"selectWord in trailing blanks turns back", "foo   ", {0, 4}, nullptr, cmd(&CodeEditCore::selectWord), nullptr, {0, 3}, {{0, 0}, {0, 3}}},
    {"selectWord on punctuation", "f(x)", {0, 1}, nullptr, cmd(&CodeEditCore::selectWord), nullptr, {0, 2}, {{0, 1}, {0, 2}}},
    {"selectWord(false) on punctuation drops", "f(x)", {0, 1}, select({0, 0}, {0, 1}), call(&CodeEditCore::selectWord, false), nullptr, {0, 1}, none},
    {"selectWord on a blank line drops", "   ", {0, 1}, select({0, 0}, {0, 1}), cmd(&CodeEditCore::selectWord), nullptr, {0, 1}, none},
    {"swapAnchors", twoLines, {0, 5}, select({0, 1}, {0, 5}), cmd(&CodeEditCore::swapAnchors), nullptr, {0, 1}, {{0, 5}, {0, 1}}},
    {"swapAnchors without a selection", twoLines, {0, 5}, nullptr, cmd(&CodeEditCore::swapAnchors), nullptr, {0, 5}, none},
    {"setSelection puts the caret at the later end", twoLines, {0, 0},
     nullptr, [](CodeEditCore &e) { e.setSelection(CodeEditSelection({1, 2}, {0, 1})); }, nullptr, {1, 2}, {{1, 2}, {0, 1}}},
    {"makeWholeLineSelection on an upward selection", "0\n1\n2222\n3\n4\n5555\n6", {2, 4},
     select({5, 3}, {2, 4}), cmd(&CodeEditCore::makeWholeLineSelection), nullptr, {2, 4}, {{2, 0}, {6, 0}}},
    {"moveCaret drops the selection", twoLines, {0, 0}, select({0, 0}, {0, 3}), call(&CodeEditCore::moveCaret, 2, 1), nullptr, {1, 2}, none},
    {"limitCursor", twoLines, {1, 9}, virtualSpace(), cmd(&CodeEditCore::limitCursor), nullptr, {1, 4}, none},
    // Editing.
    {"deleteBack joins lines", twoLines, {1, 0}, nullptr, cmd(&CodeEditCore::deleteBack), "abc defghij", {0, 7}, none},
    {"deleteBack at the file start", twoLines, {0, 0}, nullptr, cmd(&CodeEditCore::deleteBack), nullptr, {0, 0}, none},
    {"deleteBack removes a whole tab", "a\tb", {0, 2}, nullptr, cmd(&CodeEditCore::deleteBack), "ab", {0, 1}, none},
    {"deleteBack deletes the selection", twoLines, {0, 7}, select({0, 7}, {0, 3}), cmd(&CodeEditCore::deleteBack), "abc\nghij", {0, 3}, none},
    {"deleteBack in virtual space fills first", "ab", {0, 5}, virtualSpace(), cmd(&CodeEditCore::deleteBack), "ab  ", {0, 4}, none},
    {"deleteForward removes the line break", twoLines, {0, 7}, nullptr, cmd(&CodeEditCore::deleteForward), "abc defghij", {0, 7}, none},
    {"deleteForward counted", twoLines, {0, 0}, repeat(3), cmd(&CodeEditCore::deleteForward), " def\nghij", {0, 0}, none},
    {"deleteForward at the text end", twoLines, {1, 4}, nullptr, cmd(&CodeEditCore::deleteForward), nullptr, {1, 4}, none},
    {"insertText at the caret", twoLines, {0, 3}, nullptr, [](CodeEditCore &e) { e.insertText(QStringLiteral("X\nY")); }, "abcX\nY def\nghij", {1, 1}, none},
    {"typing in virtual space fills", "abcd", {0, 10}, virtualSpace(), [](CodeEditCore &e) { e.typing(QStringLiteral("x")); }, "abcd      x", {0, 11}, none},
    {"typing below the last line adds lines", "a", {3, 0}, virtualSpace(), [](CodeEditCore &e) { e.typing(QStringLiteral("x")); }, "a\n\n\nx", {3, 1}, none},
    {"enter splits the line", twoLines, {0, 3}, noAutoIndent(), cmd(&CodeEditCore::enter), "abc\n def\nghij", {1, 0}, none},
    {"breakLine keeps the caret", twoLines, {0, 3}, nullptr, cmd(&CodeEditCore::breakLine), "abc\n def\nghij", {0, 3}, none},
    {"insertLineBelow", twoLines, {0, 3}, nullptr, cmd(&CodeEditCore::insertLineBelow), "abc def\n\nghij", {1, 0}, none},
    {"insertLineAbove", twoLines, {1, 3}, nullptr, cmd(&CodeEditCore::insertLineAbove), "abc def\n\nghij", {1, 0}, none},
    {"replaceCharAtCaret", twoLines, {0, 1}, nullptr, [](CodeEditCore &e) { e.replaceCharAtCaret(QChar(u'Z')); }, "aZc def\nghij", {0, 2}, none},
    {"typed key replaces the selection", twoLines, {0, 3}, select({0, 0}, {0, 3}),
     [](CodeEditCore &e) { e.typeKey(QStringLiteral("a"), false); }, "a def\nghij", {0, 1}, none},
    {"typed ( surrounds the selection", twoLines, {0, 3}, select({0, 0}, {0, 3}),
     [](CodeEditCore &e) { e.typeKey(QStringLiteral("("), false); }, "(abc) def\nghij", {0, 4}, {{0, 1}, {0, 4}}},
    {"typed } surrounds with braces", twoLines, {0, 3}, select({0, 0}, {0, 3}),
     [](CodeEditCore &e) { e.typeKey(QStringLiteral("}"), false); }, "{abc} def\nghij", {0, 4}, {{0, 1}, {0, 4}}},
    {"Shift+Ctrl+Space types a middle dot", "ab", {0, 1}, nullptr,
     [](CodeEditCore &e) { e.typeKey(QStringLiteral(" "), true); }, "a\u00B7b", {0, 2}, none},
};

// Runs each row on a model of its own, in a fixed order: caret, set-up, command, checks. The
// checks do not stop the test, so one run reports all the rows that fail.
TEST(CommandTable, EveryCommandFromItsStartState)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, so no caret, selection or text is left from the row before. The
        // text is decoded as UTF-8 here and again for the expected one, because the middle dot
        // takes two bytes in the literal but is one character in the model.
        RecordingModel e{QString::fromUtf8(c.text)};
        e.setCaret(c.caret, true);
        // An empty callable would throw when called, hence the test for rows with no set-up.
        if (c.setup)
            c.setup(e);
        c.command(e);
        // The text is compared for the motions as well, with the starting text standing in where
        // the row names none.
        EXPECT_EQ(e.text(), QString::fromUtf8(c.expectText ? c.expectText : c.text));
        EXPECT_EQ(e.caret(), c.expectCaret) << e.caret().line << "," << e.caret().column;
        // Validity of the expected selection chooses the check: a valid one must match exactly,
        // while an invalid one demands that the model is not selecting at all.
        if (c.expectSelection.isValid())
            EXPECT_EQ(e.selection(), c.expectSelection)
                << e.selection().first.line << "," << e.selection().first.column << " "
                << e.selection().second.line << "," << e.selection().second.column;
        else
            EXPECT_FALSE(e.selecting());
        // Whatever update levels a command opens must be closed again when it returns. That
        // includes the commands that find nothing to do, such as charLeft at the file start, where
        // an early return could leave a level open.
        EXPECT_EQ(e.updateDepth(), 0);
    }
}

} // namespace
