// The C lexer: token kinds, line numbers, counters, directives, macros, FIXME tags, region
// markers and the pending comment.
#include "NavigationSupport.h"

#include "foundation/Path.h"
#include "ide/langs/CodeEditLineIterator.h"
#include "ide/navigation/SourceBrowserCLexer.h"

#include <gtest/gtest.h>

using namespace CTokenKind;

namespace {

// The outcome of lexing one text to its end. kinds and lines have one entry per token and share
// their indexes; words has entries for identifiers only, so its indexes differ from theirs.
struct Lexed
{
    QList<int> kinds;
    QStringList words; // identifier texts, in order
    QList<int> lines;  // y() of each token
    Metrics metrics;
    QStringList events;
    QStringList macros;
    QString globalComments;
};

// Writes the text to a file, draws tokens until EndOfInput and collects what the lexer returned,
// sent to the receiver and stored in the database. The lexer counts straight into out.metrics.
Lexed lex(const QByteArray &text, const QStringList &fixmeTags = {})
{
    navtest::SourceFile file(text);
    CodeEditLineIterator lines{Path(file.path())};
    navtest::RecordingReceiver receiver;
    SourceBrowserDatabase database;
    Lexed out;
    {
        SourceBrowserCLexer lexer(&lines, &receiver, &database, out.metrics);
        Q_UNUSED(fixmeTags);
        // The bound stops a lexer that never reports the end; the two checks after the loop would
        // then fail instead of the test hanging.
        for (int guard = 0; guard < 10000; ++guard) {
            const int kind = lexer.gettok();
            if (kind == EndOfInput)
                break;
            out.kinds << kind;
            out.lines << lexer.y();
            if (kind == Identifier)
                out.words << lexer.tokenText;
        }
        // The end must be repeatable: asking again after EndOfInput gives EndOfInput again.
        EXPECT_EQ(lexer.gettok(), EndOfInput);
        EXPECT_EQ(lexer.gettok(), EndOfInput);
        out.globalComments = lexer.globalComments;
    }
    out.events = receiver.events;
    for (const SourceBrowserMacro *macro : database.root.macroList())
        out.macros << macro->name + QLatin1Char('=') + macro->definition;
    // Sorted so that expectations don't depend on the order in which the database lists macros.
    out.macros.sort();
    return out;
}

TEST(CLexer, TokenKinds)
{
    // The rows fix some less obvious rules: "signals" counts as Public while "slots" and "inline"
    // give no token, 1.5 is three tokens, two dots are not an ellipsis, and keywords are
    // case-sensitive. An unclosed string ends with its line unless a backslash continues it.
    struct Case
    {
        const char *text;
        QList<int> kinds;
    } cases[] = {
        {"printf(\"say \\\"hi\\\"\");", {Identifier, '(', StringLiteral, ')', ';'}},
        {"L\"wide\" Lx L'c'", {StringLiteral, Identifier, Constant}},
        {"a::b a:b", {Identifier, ScopeOperator, Identifier, Identifier, ':', Identifier}},
        {"f(...) a..b", {Identifier, '(', Ellipsis, ')', Identifier, '.', '.', Identifier}},
        {"signals: public slots:", {Public, ':', Public, ':'}},
        {"inline int Q_OBJECT x", {Identifier, Identifier}},
        {"0x1F 10UL 1.5", {Constant, Constant, Constant, '.', Constant}},
        {"class struct union enum typedef namespace operator template using",
         {Class, Struct, Union, Enum, Typedef, Namespace, Operator, Template, Using}},
        {"a % b | c @ d $e \\ `f", {Identifier, Identifier, Identifier, Identifier, Identifier, Identifier}},
        {"x / y /* c */ z // d\nw", {Identifier, '/', Identifier, Identifier, Identifier}},
        {"'\\x41' '\\101' '\\''", {Constant, Constant, Constant}},
        {"s = \"open\nt", {Identifier, '=', StringLiteral, Identifier}},
        {"s = \"joined \\\nhere\" t", {Identifier, '=', StringLiteral, Identifier}},
        {"Class Const _x1$y caf\xc3\xa9", {Identifier, Identifier, Identifier, Identifier}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lex(c.text).kinds, c.kinds) << c.text;
    // A dollar sign and letters beyond ASCII belong to an identifier, and the two UTF-8 bytes of
    // the last letter become one character.
    EXPECT_EQ(lex("_x1$y caf\xc3\xa9").words, (QStringList{QStringLiteral("_x1$y"), QStringLiteral("caf\u00e9")}));
}

TEST(CLexer, DirectivesLinesAndCounters)
{
    const Lexed first = lex("#include <x.h>\nint a;\n");
    EXPECT_EQ(first.events, QStringList{QStringLiteral("pp 0 #include <x.h>")});
    ASSERT_FALSE(first.lines.isEmpty());
    // Token lines count from 1 while event lines count from 0: the directive on the first line is
    // "pp 0", and int on the second line has y() 2.
    EXPECT_EQ(first.lines.first(), 2);

    const Lexed continued = lex("/* about A */\n#define A(x) \\\n   ((x) + 1)\n  #define B 2\nint z;\n\n");
    EXPECT_EQ(continued.macros, QStringList{QStringLiteral("A=#define A(x) \\\n   ((x) + 1)")});
    // The event carries only the first line of a continued directive, whereas the macro's
    // definition keeps both. The indented B sends an event but adds no macro.
    EXPECT_EQ(continued.events,
              (QStringList{QStringLiteral("pp 1 #define A(x) \\"), QStringLiteral("pp 3   #define B 2")}));
    EXPECT_EQ(continued.metrics.lines, 6);
    EXPECT_EQ(continued.metrics.preprocessorLines, 3);
    EXPECT_EQ(continued.metrics.blankLines, 1);
    EXPECT_EQ(continued.metrics.commentLines, 1);
    EXPECT_EQ(continued.lines, (QList<int>{5, 5, 5}));

    const Lexed block = lex("\n\n/* three\n\n\n\nseven */\nx\n");
    EXPECT_EQ(block.metrics.commentLines, 5);
    EXPECT_EQ(block.lines, QList<int>{8});
}

TEST(CLexer, MacroCommentsOnlyFromCloseComments)
{
    // A comment ending on line 4 is taken by a #define on line 5 or 6, not 7.
    for (const auto &[gap, taken] : {std::pair{0, true}, std::pair{1, true}, std::pair{2, false}}) {
        // Lexes by hand instead of through lex(), because Lexed keeps a macro's name and
        // definition but not its comment.
        QByteArray text = "\n\n/* doc\n */\n";
        text += QByteArray(gap, '\n');
        text += "#define M 1\n";
        navtest::SourceFile file(text);
        CodeEditLineIterator lines{Path(file.path())};
        navtest::RecordingReceiver receiver;
        SourceBrowserDatabase database;
        Metrics metrics;
        SourceBrowserCLexer lexer(&lines, &receiver, &database, metrics);
        while (lexer.gettok() != EndOfInput) {
        }
        SourceBrowserMacro *macro = database.findMacro(QStringLiteral("M"));
        // The macro must be recorded for every gap; only its comment depends on the distance.
        ASSERT_TRUE(macro);
        EXPECT_EQ(macro->comment.contains(QLatin1String("doc")), taken) << gap;
    }
}

TEST(CLexer, RegionsOverviewsAndFixmeTags)
{
    const Lexed regions = lex("/*! \\region Low level I/O */\nint a;\n/*! \\endregion */\n/*!! Module overview */\n");
    // Markers inside comments are reported like preprocessor lines, and still count as comment
    // lines in the metrics below.
    EXPECT_EQ(regions.events,
              (QStringList{QStringLiteral("pp 0 #region Low level I/O"), QStringLiteral("pp 2 #endregion")}));
    // The blank before the closing delimiter is kept, the one after the opening is not.
    EXPECT_EQ(regions.globalComments, QStringLiteral("Module overview "));
    EXPECT_EQ(regions.metrics.commentLines, 3);
}

} // namespace

#include "foundation/UserData.h"
#include "properties/EnvironmentSettings.h"

namespace {

TEST(CLexer, FixmeTagsComeFromTheSetting)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    setRootUserDataDir(root.path());
    EnvironmentSettings settings;
    // The tags reach the lexer through this global pointer, so it has to be set, and the setting
    // filled, before lex() runs.
    environment = &settings;
    settings.createEntries();
    ASSERT_TRUE(settings.textEditorFIXMETags);
    settings.textEditorFIXMETags->setValue(QStringList{QStringLiteral("FIXME"), QStringLiteral("TODO")});
    const Lexed tagged = lex("int a; // FIXME: leaks\n// fixme lower\n//TODO\n// NOTE FIXME\n");
    // Reset before settings is destroyed at the end of the test, as the global would otherwise
    // outlive the object it points to.
    environment = nullptr;
    EXPECT_EQ(tagged.events, (QStringList{QStringLiteral("fixme 0 FIXME"), QStringLiteral("fixme 2 TODO")}));
    EXPECT_EQ(tagged.metrics.commentLines, 4);
}

} // namespace
