// Indentation and tabs: untabify compared with expand -t N and tabify with unexpand -a -t N
// over generated files, then the Tab, Backtab, indent, outdent, Enter and smart-indent rules.
#include "ide/editor/core/tests/ModelSupport.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using dravo::test::runTool;

namespace {

// Lines of words, blanks and tabs. With forTabify, no tabs and no blank run that reaches a tab
// stop with its first blank alone (GNU unexpand keeps such a blank, the editor makes it a tab:
// both show the same columns).
QStringList generatedLines(quint32 seed, int tab, bool forTabify)
{
    // The same seed, width and flag give the same lines, so a failure can be repeated from the
    // values in its trace.
    QRandomGenerator random(seed);
    QStringList lines;
    for (int l = 0; l < 60; ++l) {
        QString line;
        int column = 0;
        // Zero to seven pieces. Zero leaves an empty line, which the conversions must pass through
        // unchanged.
        const int pieces = random.bounded(8);
        for (int p = 0; p < pieces; ++p) {
            const int kind = random.bounded(3);
            if (kind == 0) {
                const int n = 1 + random.bounded(6);
                for (int i = 0; i < n; ++i)
                    line += QChar(u'a' + random.bounded(26));
                column += n;
            } else {
                // With a width of 4 and column 3, the next blank would reach the stop at 4 alone.
                // The "x" moves the run to column 4, so a blank that reaches a stop has another
                // before it.
                if (forTabify && column % tab == tab - 1) {
                    line += QLatin1Char('x');
                    ++column;
                }
                // The upper limit lets one run cross more than one stop: with a width of 4 it has
                // 1 to 10 characters.
                const int n = 1 + random.bounded(2 * tab + 2);
                for (int i = 0; i < n; ++i) {
                    if (!forTabify && random.bounded(3) == 0) {
                        line += QLatin1Char('\t');
                        // A tab moves to the next stop, and a full width when it already stands on
                        // one: with a width of 4, column 5 goes to 8 and column 8 to 12.
                        column = tab * (column / tab + 1);
                    } else {
                        line += QLatin1Char(' ');
                        ++column;
                    }
                }
                // The "w" keeps two runs of blanks apart. The last piece gets none, so that lines
                // can also end in blanks.
                if (p + 1 < pieces) {
                    line += QLatin1Char('w');
                    ++column;
                }
            }
        }
        lines.append(line);
    }
    return lines;
}

TEST(Untabify, EqualsExpand)
{
    DRAVO_REQUIRE_TOOL("expand");
    for (int tab : {1, 2, 3, 4, 8}) {
        for (quint32 seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(testing::Message() << "tab " << tab << " seed " << seed);
            const QStringList lines = generatedLines(seed, tab, false);
            RecordingModel e;
            e.settings().tabSize = tab;
            e.setText(lines);
            e.untabify(0, e.lineCount() - 1);
            // The tool gets a line break after the last line, which the editor's text lacks. The
            // comparison below adds the same break to the editor's side.
            const auto r = runTool(QStringLiteral("expand"), {QStringLiteral("-t"), QString::number(tab)},
                                   (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
            ASSERT_EQ(r.exitCode, 0);
            EXPECT_EQ((e.text() + QLatin1Char('\n')).toStdString(), r.out.toStdString());
            // The whole range of lines makes one undo step, however many tabs were replaced.
            ASSERT_EQ(e.undoActions().size(), 1);
            EXPECT_EQ(e.undoActions().first()->description(), QStringLiteral("Untabify"));
        }
    }
}

TEST(Tabify, EqualsUnexpandOnRunsOfTwoOrMore)
{
    DRAVO_REQUIRE_TOOL("unexpand");
    // Width 1 is missing here: each column would be a tab stop, so a blank would reach one alone,
    // the very case the generated lines avoid.
    for (int tab : {2, 3, 4, 8}) {
        for (quint32 seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(testing::Message() << "tab " << tab << " seed " << seed);
            const QStringList lines = generatedLines(seed, tab, true);
            RecordingModel e;
            e.settings().tabSize = tab;
            e.setText(lines);
            e.tabify(0, e.lineCount() - 1);
            const auto r = runTool(QStringLiteral("unexpand"), {QStringLiteral("-a"), QStringLiteral("-t"), QString::number(tab)},
                                   (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
            ASSERT_EQ(r.exitCode, 0);
            EXPECT_EQ((e.text() + QLatin1Char('\n')).toStdString(), r.out.toStdString());
        }
    }
}

TEST(Tabify, RulesOfTheOneLineForms)
{
    RecordingModel e{QStringLiteral("ab\tword")};
    e.settings().tabSize = 4;
    e.untabify();
    // The tab starts at column 2 and ends at 4, so two blanks take its place.
    EXPECT_EQ(e.text(), QStringLiteral("ab  word"));
    e.setText(QStringLiteral("abc x"));
    e.tabify();
    // The single blank fills column 3 and reaches the stop at 4, so it becomes a tab. The
    // comparison with unexpand leaves this case out.
    EXPECT_EQ(e.text(), QStringLiteral("abc\tx"));
    EXPECT_EQ(e.undoActions().first()->description(), QStringLiteral("Tabify"));
}

TEST(Indentation, TabAndBacktab)
{
    RecordingModel e{QString()};
    e.settings().tabSize = 8;
    e.settings().indentSize = 4;
    e.settings().useTabs = true;
    e.tab();
    // The indent goes to column 4, short of the first tab stop at 8, so it is written as blanks
    // even with useTabs on.
    EXPECT_EQ(e.text(), QStringLiteral("    "));
    EXPECT_EQ(e.undoActions().first()->description(), QStringLiteral("Typing"));
    e.backtab(); // to the previous indent stop, no text change
    EXPECT_EQ(e.text(), QStringLiteral("    "));
    EXPECT_EQ(e.caret(), CodeBufferPosition(0, 0));
    EXPECT_EQ(e.undoActions().size(), 1);
    e.setCaret({0, 4}, false);
    e.tab(); // the run is written again in the tab style: one tab of 8 columns
    EXPECT_EQ(e.text(), QStringLiteral("\t"));
    EXPECT_EQ(e.caret(), CodeBufferPosition(0, 1));

    RecordingModel s{QStringLiteral("0\n1\n2\na\n#define X\nb\n6")};
    s.settings().indentSize = 2;
    s.setAnchor(0, {3, 0});
    s.setAnchor(1, {5, 1});
    s.tab();
    EXPECT_EQ(s.text(), QStringLiteral("0\n1\n2\n  a\n#define X\n  b\n6"));
    EXPECT_EQ(s.selection().start(), CodeBufferPosition(3, 0));
    EXPECT_EQ(s.selection().end(), CodeBufferPosition(6, 0));
    EXPECT_EQ(s.undoActions().first()->description(), QStringLiteral("Indent"));
    s.backtab();
    EXPECT_EQ(s.text(), QStringLiteral("0\n1\n2\na\n#define X\nb\n6"));
    // The newest step stands first in the list, so this is the backtab and no longer the indent.
    EXPECT_EQ(s.undoActions().first()->description(), QStringLiteral("Outdent"));
    s.undo();
    s.undo();
    EXPECT_EQ(s.text(), QStringLiteral("0\n1\n2\na\n#define X\nb\n6"));
}

TEST(Indentation, IndentAndOutdentTheCaretLine)
{
    RecordingModel e{QStringLiteral("   x")};
    e.settings().indentSize = 4;
    e.setCaret({0, 2}, false);
    // Three blanks are less than one indent of four. The outdent takes what is there, and the
    // caret inside them goes to column 0.
    e.lineOutdent();
    EXPECT_EQ(e.text(), QStringLiteral("x"));
    EXPECT_EQ(e.caret(), CodeBufferPosition(0, 0));
    e.lineIndent();
    EXPECT_EQ(e.text(), QStringLiteral("    x"));
    EXPECT_EQ(e.caret(), CodeBufferPosition(0, 4));
    EXPECT_EQ(e.undoActions().first()->description(), QStringLiteral("Indent"));
    RecordingModel blank{QStringLiteral("   ")};
    // A line of blanks alone gets no further indentation.
    blank.lineIndent(0);
    EXPECT_EQ(blank.text(), QStringLiteral("   "));
}

TEST(Indentation, WhitespaceDeletion)
{
    RecordingModel e{QStringLiteral("a  \n\tb\t\nc")};
    e.deleteTrailingWhitespace();
    EXPECT_EQ(e.text(), QStringLiteral("a\n\tb\nc"));
    RecordingModel clean{QStringLiteral("a\nb")};
    clean.deleteTrailingWhitespace();
    // The command records a step and marks the document changed even when no line had blanks to
    // lose.
    EXPECT_TRUE(clean.modified());
    EXPECT_EQ(clean.undoActions().first()->description(), QStringLiteral("Delete"));
    // The argument is a line index, so only the tab before the "b" goes.
    e.deleteLeadingWhitespace(1);
    EXPECT_EQ(e.text(), QStringLiteral("a\nb\nc"));
}

TEST(Indentation, EnterKeepsTheIndentationVirtualUntilTyped)
{
    RecordingModel e{QStringLiteral("    int x;")};
    e.settings().indentMode = 1;
    e.setCaret({0, 10}, false);
    e.enter();
    EXPECT_EQ(e.text(), QStringLiteral("    int x;\n"));
    // The caret stands at column 4 of a line that is still empty. The four blanks are written
    // together with the first key, so an unused line gets no trailing blanks.
    EXPECT_EQ(e.caret(), CodeBufferPosition(1, 4));
    e.typeKey(QStringLiteral("y"), false);
    EXPECT_EQ(e.text(), QStringLiteral("    int x;\n    y"));
    // Splitting a line indents the moved text.
    e.setCaret({0, 8}, false);
    e.enter();
    EXPECT_EQ(e.getAllText().mid(0, 2), (QStringList{"    int ", "    x;"}));

    // Without automatic indentation a broken line starts at column 0.
    RecordingModel b{QStringLiteral("\tab")};
    b.settings().tabSize = 4;
    b.settings().indentMode = 0;
    b.setCaret({0, 2}, false);
    b.breakLine();
    EXPECT_EQ(b.text(), QStringLiteral("\ta\nb"));
    // Unlike enter, breakLine leaves the caret where it was, before the break.
    EXPECT_EQ(b.caret(), CodeBufferPosition(0, 2));
}

TEST(SmartIndent, BracesAndControlStatements)
{
    RecordingModel e{QStringLiteral("void f()\n{\n    if (x)")};
    e.settings().indentMode = 2;
    e.settings().indentSize = 4;
    e.setCaret({2, 10}, false);
    e.enter();
    // The indentation of the "if" line, 4, plus one step of 4. In this mode the blanks are in the
    // text at once.
    EXPECT_EQ(e.buffer().text(3), QStringLiteral("        "));
    EXPECT_EQ(e.screenPositionOf(e.caret()).column, 8);
    e.typeKey(QStringLiteral("{"), false);
    // On a line of blanks alone, the brace moves back under its "if", from column 8 to 4, and the
    // caret follows to stand behind it.
    EXPECT_EQ(e.buffer().text(3), QStringLiteral("    {"));
    EXPECT_EQ(e.caret(), CodeBufferPosition(3, 5));

    RecordingModel c{QStringLiteral("{\n    a;\n    ")};
    c.settings().indentMode = 2;
    c.settings().indentSize = 4;
    c.setCaret({2, 4}, false);
    c.typeKey(QStringLiteral("}"), false);
    // A closing brace takes the indentation of the line with its opening brace, here column 0.
    EXPECT_EQ(c.buffer().text(2), QStringLiteral("}"));
    // Typed into a line with other text, a brace changes nothing.
    RecordingModel d{QStringLiteral("{\n    a;\n    b")};
    d.settings().indentMode = 2;
    d.setCaret({2, 5}, false);
    d.typeKey(QStringLiteral("}"), false);
    EXPECT_EQ(d.buffer().text(2), QStringLiteral("    b}"));
    // A control word inside a longer word counts.
    RecordingModel w{QStringLiteral("format(x)")};
    w.settings().indentMode = 2;
    w.settings().indentSize = 4;
    w.setCaret({0, 9}, false);
    w.enter();
    // The "for" in "format" is enough to indent the new line by 4. The column is measured on the
    // screen, so the check holds for blanks in the text and for virtual ones.
    EXPECT_EQ(w.screenPositionOf(w.caret()).column, 4);
}

} // namespace
