// Find, replace and mark: replace all compared with perl -pe over a table of files and
// expressions, then the find primitive's wrap-around and reports, counts and the go-to family.
#include "ide/editor/core/tests/ModelSupport.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

using dravo::test::runTool;

namespace {

// Runs find, replace, count, mark and go-to on short texts held in memory and checks the resulting
// text, selection, caret and messages. FindModel catches the notes and errors the editor reports
// and lets a test confine replacing to the selection. The find settings are one object shared
// through CodeEditCore::findSettings(): the find and replace tests hold a SettingsGuard, write
// flags and texts through a reference, and the editor calls then work from them. For replace all
// and for counting, perl runs on the same text as an independent reference.
class FindModel : public RecordingModel
{
public:
    using RecordingModel::RecordingModel;
    // Filled in call order and never emptied by the model, so a test either clears them, compares
    // the whole list or looks at last().
    QStringList notes, errors;
    // The answer replaceInSelection() gives to the editor; false makes replaceAll work on the
    // whole text.
    bool inSelection = false;

protected:
    void notifyNote(const QString &t) override { notes.append(t); }
    void notifyError(const QString &t) override { errors.append(t); }
    bool replaceInSelection() const override { return inSelection; }
};

// Copies the shared settings when made and puts them back when destroyed, also when a failed
// ASSERT leaves the test early. It has to be declared before the settings are changed.
struct SettingsGuard {
    FindParameters saved = CodeEditCore::findSettings();
    ~SettingsGuard() { CodeEditCore::findSettings() = saved; }
};

// Has alpha in three spellings and inside longer words, several matches on one line, a tab, an
// empty line and trailing blanks, so that the rows below meet case, anchors and line ends.
const char *const sourceFile =
    "int alpha = 10;\n"
    "int beta=20; int gamma = 3;\n"
    "\tcall(alpha, beta);  // alpha again\n"
    "\n"
    "ALPHA Alpha alpha_1 alphabet\n"
    "x=1;y=22;z=333\n"
    "trailing   \n";

const char *const listingFile =
    "00000000 <main>:\n"
    "   0:\tb580      \tpush\t{r7, lr}\n"
    "   2:\taf00      \tadd\tr7, sp, #0\n"
    "   4:\t2300      \tmovs\tr3, #0\n"
    "   6:\t4618      \tmov\tr0, r3\n"
    "   8:\tbd80      \tpop\t{r7, pc}\n";

// The editor's expressions are minimal (every quantifier as short as it can be), so each case
// gives perl the same expression with lazy quantifiers; replacement references are \1 for the
// editor and ${1} for perl.
struct PerlCase {
    // The text itself, not a path; it goes both into the model and to perl's standard input.
    const char *file;
    const char *find;
    const char *perlFind;
    const char *replace;
    const char *perlReplace;
    // When false, the editor runs without MatchCase and perl's substitution gets the i modifier.
    bool matchCase;
};

TEST(ReplaceAll, EqualsPerlSubstitution)
{
    DRAVO_REQUIRE_TOOL("perl");
    SettingsGuard guard;
    // Minimal matching shows in the results: "[0-9]+" takes one digit at a time, so 10 becomes
    // <1><0>, and "^ +" removes a single blank per line. An anchor at the end still stretches the
    // match: " +$" removes all three blanks after "trailing".
    const PerlCase cases[] = {
        {sourceFile, "alpha", "alpha", "omega", "omega", true},
        {sourceFile, "alpha", "alpha", "X", "X", false},
        {sourceFile, "(\\w+) *= *(\\d+);", "(\\w+?) *?= *?(\\d+?);", "\\2 -> \\1;", "${2} -> ${1};", true},
        {sourceFile, "[0-9]+", "[0-9]+?", "<\\0>", "<$&>", true},
        {sourceFile, "^int", "^int", "long", "long", true},
        {sourceFile, "; *$", "; *?$", ";", ";", true},
        {sourceFile, " +$", " +?$", "", "", true},
        {sourceFile, "\\t", "\\t", "    ", "    ", true},
        {sourceFile, "(a)(l)(p)(h)(a)", "(a)(l)(p)(h)(a)", "\\5\\4\\3\\2\\1", "${5}${4}${3}${2}${1}", true},
        {sourceFile, "[a-z]+_[0-9]", "[a-z]+?_[0-9]", "id", "id", true},
        {sourceFile, "b(et)?a", "b(et)??a", "[\\1]", "[${1}]", true},
        {listingFile, "\\t([a-z]+)\\t", "\\t([a-z]+?)\\t", " \\1 ", " ${1} ", true},
        {listingFile, "r([0-9])", "r([0-9])", "R\\1", "R${1}", true},
        {listingFile, "#0", "#0", "#zero", "#zero", true},
        {listingFile, "\\{(.*)\\}", "\\{(.*?)\\}", "(\\1)", "(${1})", true},
        {listingFile, "^ +", "^ +?", "", "", true},
    };
    for (const PerlCase &c : cases) {
        SCOPED_TRACE(c.find);
        const QString text = QString::fromUtf8(c.file);
        FindModel e{text};
        // A reference to the shared settings, so the assignments below are what replaceAll works
        // from.
        FindParameters &p = CodeEditCore::findSettings();
        p.flags = FindParameters::RegularExpression | (c.matchCase ? quint32(FindParameters::MatchCase) : 0u);
        p.findText = QString::fromUtf8(c.find);
        p.replaceText = QString::fromUtf8(c.replace);
        e.replaceAll();
        // The slash delimits perl's substitution, so no expression or replacement in the table may
        // contain one. With -p perl handles one line at a time, which makes ^ and $ mean the ends
        // of a line, as in the editor.
        const QString program = QStringLiteral("s/%1/%2/g%3").arg(QString::fromUtf8(c.perlFind),
            QString::fromUtf8(c.perlReplace), c.matchCase ? QString() : QStringLiteral("i"));
        const auto r = runTool(QStringLiteral("perl"), {QStringLiteral("-pe"), program}, text.toUtf8());
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(e.text().toStdString(), r.out.toStdString());
        // One undo step restores everything.
        if (e.canUndo()) {
            // Rows with several matches must still leave a single undo action, or one undo would
            // bring back just part of the text.
            EXPECT_EQ(e.undoActions().size(), 1);
            e.undo();
            EXPECT_EQ(e.text(), text);
        }
    }
}

TEST(ReplaceAll, MessagesAndTheSelection)
{
    SettingsGuard guard;
    FindParameters &p = CodeEditCore::findSettings();
    // No flags: plain text, ignoring case.
    p.flags = 0;
    p.findText = QStringLiteral("a");
    p.replaceText = QStringLiteral("bb");
    FindModel e{QStringLiteral("a a")};
    e.replaceAll();
    EXPECT_EQ(e.text(), QStringLiteral("bb bb"));
    EXPECT_EQ(e.messages.last(), QStringLiteral("2 occurrences have been replaced."));
    // The first run left no "a", so this one replaces nothing and the count of 0 takes the plural.
    e.replaceAll();
    EXPECT_EQ(e.messages.last(), QStringLiteral("0 occurrences have been replaced."));
    p.findText = QStringLiteral("bb bb");
    e.replaceAll();
    EXPECT_EQ(e.messages.last(), QStringLiteral("1 occurrence has been replaced."));

    // In the selection: the matches up to its end, also after earlier replacements made the
    // line longer; nothing outside it. An anchor matches the line as it was.
    FindModel s{QStringLiteral("a a a\na a a a")};
    s.inSelection = true;
    p.findText = QStringLiteral("a");
    s.setAnchor(0, {0, 2});
    s.setAnchor(1, {1, 5});
    s.replaceAll();
    EXPECT_EQ(s.text(), QStringLiteral("a bb bb\nbb bb bb a"));
    EXPECT_EQ(s.messages.last(), QStringLiteral("5 occurrences have been replaced."));
    p.flags = FindParameters::RegularExpression;
    p.findText = QStringLiteral("^ ");
    p.replaceText = QString();
    // Removing the first blank brings the next one to column 0, yet it must stay: three blanks
    // become two, not none.
    FindModel anchored{QStringLiteral("   x")};
    anchored.replaceAll();
    EXPECT_EQ(anchored.text(), QStringLiteral("  x"));
}

TEST(Find, WrapsAndReports)
{
    SettingsGuard guard;
    FindParameters &p = CodeEditCore::findSettings();
    p.flags = 0;
    p.findText = QStringLiteral("zzz");
    FindModel e{QStringLiteral("one\ntwo\nthree")};
    // Starts in the middle, so the search runs to the end and goes on from the top before it gives
    // up. That explains a note as well as an error, and a failed search must leave the caret and
    // selection as they were.
    e.setCaret({1, 1}, false);
    e.findNext();
    EXPECT_EQ(e.messages, QStringList{"Ready"});
    EXPECT_EQ(e.notes, QStringList{"Passed the end of file"});
    EXPECT_EQ(e.errors, QStringList{"Can't find 'zzz'"});
    EXPECT_FALSE(e.selecting());
    EXPECT_EQ(e.caret(), CodeBufferPosition(1, 1));

    p.findText = QStringLiteral("o");
    e.setCaret({2, 3}, false);
    e.notes.clear();
    e.findNext(); // after the last match: wraps to the first
    EXPECT_EQ(e.selection(), CodeEditSelection({0, 0}, {0, 1}));
    EXPECT_EQ(e.notes, QStringList{"Passed the end of file"});

    FindModel a{QStringLiteral("aaaa")};
    p.findText = QStringLiteral("aa");
    a.setAnchor(0, {0, 0});
    a.setAnchor(1, {0, 2});
    // The search goes on one character after the start of the selected match, not after its end,
    // so overlapping matches are found: from columns 0-2 to 1-3.
    a.findNext();
    EXPECT_EQ(a.selection(), CodeEditSelection({0, 1}, {0, 3}));

    FindModel b{QStringLiteral("x\nx\nx\nx\nx\nx")};
    p.findText = QStringLiteral("x");
    b.setAnchor(0, {5, 0});
    b.setAnchor(1, {5, 1});
    b.setCaret({5, 1}, false);
    b.findPrev();
    EXPECT_EQ(b.selection(), CodeEditSelection({4, 0}, {4, 1}));
    b.setCaret({0, 0}, false);
    b.setAnchor(0, {0, 0});
    b.setAnchor(1, {0, 1});
    // Nothing precedes the first line, so the search wraps to the last one and the note names the
    // start of the file.
    b.findPrev();
    EXPECT_EQ(b.notes.last(), QStringLiteral("Passed the start of file"));
    EXPECT_EQ(b.selection(), CodeEditSelection({5, 0}, {5, 1}));
}

// The incremental bar's "k of N" under the find options: N is the number of places where a
// match starts (perl counts them with a look-ahead, ignoring case unless asked), and stepping
// find() forward from the start of the text visits exactly N matches, the k-th numbered k.
TEST(Find, CountsUnderOptions)
{
    DRAVO_REQUIRE_TOOL("perl");
    SettingsGuard guard;
    struct Case
    {
        const char *file;
        const char *find;
        quint32 flags;
        // Also false for "alpha(", which is not a valid expression and would make perl fail.
        bool perl; // compared with perl's count (whole words are this editor's own rule)
    };
    const quint32 re = FindParameters::RegularExpression;
    const quint32 mc = FindParameters::MatchCase;
    const quint32 ww = FindParameters::WholeWord;
    const Case cases[] = {
        {"one function, two Functions, a functional one\nnone\n", "functio.", re, true},
        {"one function, two Functions, a functional one\nnone\n", "functio.", re | mc, true},
        {"one function, two Functions\n", "functio.", 0, true},
        {sourceFile, "al+pha", re, true},
        {sourceFile, "[0-9]+", re, true},
        {sourceFile, "^int", re, true},
        {sourceFile, "a.", re | mc, true},
        {sourceFile, "alpha", mc, true},
        {sourceFile, "alpha", ww, false},
        {sourceFile, "alpha", ww | mc, false},
        {sourceFile, "alpha(", re, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.find);
        FindModel e{QString::fromUtf8(c.file)};
        FindParameters options;
        options.flags = c.flags;
        const QString text = QString::fromUtf8(c.find);
        const int count = e.countMatches(text, options);
        if (c.perl) {
            // Plain text is escaped so that perl takes it literally: without the expression flag
            // the dot in "functio." matches just a dot, and the count is 0.
            const QString expression = c.flags & re ? text : QRegularExpression::escape(text);
            // The look-ahead consumes nothing, so overlapping matches count too: "aa" in "aaaa"
            // gives 3. Adding 0 makes perl print 0 instead of nothing when there was no match.
            const QString program = QStringLiteral("$n++ while /(?=%1)/g%2; END { print $n + 0 }")
                                        .arg(expression, c.flags & mc ? QString() : QStringLiteral("i"));
            const auto r = runTool(QStringLiteral("perl"), {QStringLiteral("-ne"), program}, QByteArray(c.file));
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            EXPECT_EQ(QByteArray::number(count), r.out.trimmed());
        }
        // The unclosed parenthesis makes the expression invalid; it counts as 0 matches and there
        // is nothing to step through.
        if (c.flags & re && !QRegularExpression(text).isValid()) {
            EXPECT_EQ(count, 0);
            continue;
        }
        // A copy for find() to work with, so that options stays the same for matchNumber.
        FindParameters step = options;
        e.setCaret({0, 0}, false);
        int visited = 0;
        // This find() has to return false after the last match instead of wrapping, as that is
        // what ends the loop.
        while (e.find(e.caret(), text, step)) {
            ++visited;
            EXPECT_EQ(e.matchNumber(text, options), visited);
            // Stops the test if a search stays in place or starts over and would never end.
            ASSERT_LE(visited, 1000);
        }
        EXPECT_EQ(visited, count);
    }
    // With no options the counts are those of the plain text, ignoring case.
    FindModel plain{QStringLiteral("AB ab\nxAbx")};
    EXPECT_EQ(plain.countMatches(QStringLiteral("ab"), FindParameters()), plain.countMatches(QStringLiteral("ab")));
}

TEST(Find, SelectedTextCountsAndMarks)
{
    SettingsGuard guard;
    FindModel e{QStringLiteral("AB ab\nxAbx")};
    EXPECT_EQ(e.countMatches(QStringLiteral("ab")), 3);
    e.setAnchor(0, {1, 1});
    e.setAnchor(1, {1, 3});
    e.setCaret({1, 3}, false);
    // AB, ab and the Ab inside xAbx are the matches in text order; the selected one is the third.
    EXPECT_EQ(e.matchNumber(QStringLiteral("ab")), 3);

    FindModel w{QStringLiteral("foo bar\nbar foo\nfoobar")};
    w.setCaret({0, 1}, false);
    // Nothing is selected, so the word around the caret, foo, is searched for and becomes the
    // shared find text as well.
    w.findNextSelected();
    EXPECT_EQ(w.selection(), CodeEditSelection({1, 4}, {1, 7}));
    EXPECT_EQ(CodeEditCore::findSettings().findText, QStringLiteral("foo"));

    FindModel m{QStringLiteral("a a a\nb\nxa\n")};
    FindParameters p;
    p.findText = QStringLiteral("a");
    m.markAll(p);
    // Counts marked lines, not matches: "a a a" has three matches but gets one bookmark, as does
    // "xa".
    EXPECT_EQ(m.messages.last(), QStringLiteral("2 occurrences have been marked."));
    EXPECT_TRUE(m.buffer().data(0) & QCodeLine::Bookmark);
    EXPECT_FALSE(m.buffer().data(1) & QCodeLine::Bookmark);
    EXPECT_TRUE(m.buffer().data(2) & QCodeLine::Bookmark);
    m.setCaret({1, 0}, false);
    m.markAllSelected();
    EXPECT_EQ(m.messages.last(), QStringLiteral("1 occurrence has been marked."));
}

TEST(Find, ReplaceNextUsesTheCapturesOfTheLastMatch)
{
    SettingsGuard guard;
    FindParameters &p = CodeEditCore::findSettings();
    p.flags = FindParameters::RegularExpression | FindParameters::MatchCase;
    p.findText = QStringLiteral("(\\w)=(\\w)");
    p.replaceText = QStringLiteral("\\2=\\1");
    FindModel e{QStringLiteral("a=b c=d")};
    e.findNext();
    EXPECT_EQ(e.getSelectedText(), QStringLiteral("a=b"));
    // Replaces the match findNext selected, with the groups captured then (a and b turn a=b into
    // b=a), and goes on to select the next match.
    e.replaceNext();
    EXPECT_EQ(e.text(), QStringLiteral("b=a c=d"));
    EXPECT_EQ(e.getSelectedText(), QStringLiteral("c=d"));
}

TEST(GoTo, LinesTextsAndTheCursor)
{
    FindModel e{QStringLiteral("0\n1\n2\n3\nfoo\nbar\n6\n7\n8\n    text here")};
    e.gotoLine(10, -1);
    EXPECT_EQ(e.caret(), CodeBufferPosition(9, 4));
    e.gotoLine(10, 3);
    EXPECT_EQ(e.caret(), CodeBufferPosition(9, 2));
    e.gotoLine(5, QStringLiteral("ar"));
    EXPECT_EQ(e.caret(), CodeBufferPosition(5, 1));
    EXPECT_EQ(CodeEditCore::highlightFindExpression().pattern(), QStringLiteral("ar"));
    e.gotoLineAndSelect(10, QStringLiteral("here"));
    EXPECT_EQ(e.selection(), CodeEditSelection({9, 9}, {9, 13}));
    e.setCaret({5, 0}, false);
    // The match lies on the line before the caret, so the search must look backwards too; it moves
    // the caret without selecting.
    e.putCursorOn(QStringLiteral("oo"));
    EXPECT_EQ(e.caret(), CodeBufferPosition(4, 1));
    EXPECT_FALSE(e.selecting());
}

} // namespace
