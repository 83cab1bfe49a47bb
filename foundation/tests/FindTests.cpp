/*
 * Checks the text search in three stages: building a regular expression from the user's text and
 * flags, finding a match from a start position, and filling the captures into a replacement.
 * Literal text is escaped first so that it matches only itself. The search reports a position, or
 * -1, together with the matched text, and can hand out the match object that the replacement step
 * needs. The last test covers the short description of the set options and the values of a fresh
 * parameter object.
 */
#include "foundation/FindParameters.h"

#include <gtest/gtest.h>

namespace {

TEST(Find, LiteralExpressionEscapesSpecialCharacters)
{
    struct Case {
        const char *text;
        const char *escaped;
    };
    // Only characters from the third case get a backslash; the hyphen and the slash stay bare.
    // Each result is also compiled and matched, so an escape that looks right but changes the
    // meaning is caught.
    const Case cases[] = {
        {"a.b(x)", "a\\.b\\(x\\)"},
        {"a-b/c", "a-b/c"},
        {"\\{}[]():?^$.+*,|", "\\\\\\{\\}\\[\\]\\(\\)\\:\\?\\^\\$\\.\\+\\*\\,\\|"},
        {"", ""},
        {"plain text", "plain text"},
    };
    for (const Case &c : cases) {
        const QString escaped = QTx::literalRegularExpressionString(QString::fromLatin1(c.text));
        EXPECT_EQ(escaped, QLatin1String(c.escaped)) << c.text;
        // The escaped text matches the original literally, as a whole.
        const QRegularExpression re(QStringLiteral("^(?:") + escaped + QStringLiteral(")$"));
        EXPECT_TRUE(re.isValid()) << c.text;
        EXPECT_TRUE(re.match(QString::fromLatin1(c.text)).hasMatch()) << c.text;
    }
}

TEST(Find, SearchHonoursCaseWholeWordsDirectionAndEmptyMatches)
{
    struct Case {
        const char *name;
        const char *pattern;
        quint32 flags;
        const char *text;
        // Forward, the first place a match may begin. Backward, the last: in "ab ab ab" a start of
        // 3 still finds the match at 3, while 2 goes back to the one at 0.
        int start;
        int position;
        // Compared only when a position is expected; the empty text in the -1 cases is not looked
        // at.
        const char *matched;
    };
    using F = FindParameters;
    const Case cases[] = {
        {"whole word skips int", "in", F::WholeWord | F::MatchCase, "int in x", 0, 4, "in"},
        {"without whole word", "in", F::MatchCase, "int in x", 0, 0, "in"},
        {"case folded", "Foo", 0, "a foo", 0, 2, "foo"},
        {"case kept", "Foo", F::MatchCase, "a foo", 0, -1, ""},
        {"literal dot", "a.c", 0, "abc a.c", 0, 4, "a.c"},
        {"regexp dot", "a.c", F::RegularExpression, "abc a.c", 0, 0, "abc"},
        {"minimal quantifier", "a.*c", F::RegularExpression, "abcabc", 0, 0, "abc"},
        // Quantifiers the user wrote lazy stay minimal too.
        {"lazy star", "a.*?c", F::RegularExpression, "abcabc", 0, 0, "abc"},
        {"lazy plus", "a.+?c", F::RegularExpression, "abcabc", 0, 0, "abc"},
        {"lazy bounds", "a.{1,}?c", F::RegularExpression, "abcabc", 0, 0, "abc"},
        {"lazy group", "(?:ab)+?", F::RegularExpression, "abab", 0, 0, "ab"},
        {"question mark in a class", "a[?]", F::RegularExpression, "ab a?", 0, 3, "a?"},
        {"escaped question mark", "a\\??", F::RegularExpression, "a?", 0, 0, "a"},
        {"braces that bound nothing", "x{a}?", F::RegularExpression, "x{a}", 0, 0, "x{a"},
        {"empty matches skipped", "x|", F::RegularExpression, "ab xx", 0, 3, "x"},
        {"minimal repetition", "x+", F::RegularExpression, "ab xx", 0, 3, "x"},
        {"only empty matches", "x*", F::RegularExpression, "abc", 0, -1, ""},
        {"start -1", "a", 0, "aaa", -1, -1, ""},
        {"start past end", "a", 0, "aaa", 9, -1, ""},
        {"word before end of text", "x", F::WholeWord, "ax x", 0, 3, "x"},
        {"underscore is a word character", "a", F::WholeWord, "_a a", 0, 3, "a"},
        {"backward from end", "ab", F::Backward, "ab ab ab", 8, 6, "ab"},
        {"backward at start", "ab", F::Backward, "ab ab ab", 3, 3, "ab"},
        {"backward before start", "ab", F::Backward, "ab ab ab", 2, 0, "ab"},
        {"backward whole word", "in", F::Backward | F::WholeWord, "in int", 6, 0, "in"},
        {"backward none", "zz", F::Backward, "ab ab", 5, -1, ""},
        {"bad expression", "(", F::RegularExpression, "(((", 0, -1, ""},
    };
    for (const Case &c : cases) {
        FindParameters p;
        p.flags = c.flags;
        p.findText = QString::fromUtf8(c.pattern);
        // The invalid "(" goes through the same two calls as the others, and the search has to
        // answer -1 for it.
        const QRegularExpression re = QTx::constructSearchRegularExpression(p);
        QString matched;
        EXPECT_EQ(QTx::search(re, QString::fromUtf8(c.text), c.start, p, matched), c.position)
            << c.name;
        if (c.position >= 0) {
            EXPECT_EQ(matched, QString::fromUtf8(c.matched)) << c.name;
        }
    }
}

TEST(Find, NonLatinNeighbourBreaksWords)
{
    // Greek alpha before "a": above U+00FF counts as a non-word character.
    const QString text = QString(QChar(0x03b1)) + QStringLiteral("a b");
    QString matched;
    const auto re = QTx::constructSearchRegularExpression(QStringLiteral("a"), false, true);
    // Index 0 holds the alpha. If it counted as a word character, the only "a" would not be a
    // whole word and the search would give -1.
    EXPECT_EQ(QTx::search(re, text, 0, true, true, matched), 1);
}

TEST(Find, ExpandSearchResultsSubstitutesOnce)
{
    // The first group is optional, so that "ac" matches with capture 1 taking no part.
    const QRegularExpression re(QStringLiteral("a(b)?(c)"));
    struct Case {
        const char *name;
        const char *subject;
        const char *replacement;
        const char *expanded;
    };
    // A backslash and a digit are replaced, by nothing if that capture is empty or does not exist.
    // A doubled backslash is no escape: in "\\1" the first one is kept and "\1" still becomes "b".
    const Case cases[] = {
        {"captures and whole match", "abc", "x\\1y\\0", "xbyabc"},
        {"capture that did not take part", "ac", "[\\1][\\2]", "[][c]"},
        {"capture beyond the expression", "abc", "<\\7>", "<>"},
        {"other backslashes kept", "abc", "\\n\\\\1\\", "\\n\\b\\"},
    };
    for (const Case &c : cases) {
        const auto m = re.match(QString::fromLatin1(c.subject));
        ASSERT_TRUE(m.hasMatch()) << c.name;
        QString replacement = QString::fromLatin1(c.replacement);
        QTx::expandSearchResults(m, replacement);
        EXPECT_EQ(replacement, QLatin1String(c.expanded)) << c.name;
    }
}

// Captured text that contains "\2" is user text: it must come out unchanged, not be expanded by
// a later substitution (replace-all would otherwise corrupt the document).
TEST(Find, ExpandedCaptureIsNotExpandedAgain)
{
    const QRegularExpression re(QStringLiteral("(\\S+)=(\\S+)"));
    QString matched;
    QRegularExpressionMatch m;
    const QString text = QStringLiteral("path=C:\\2dir");
    // The match object is asked for as well, because the matched text alone does not hold the
    // captures.
    ASSERT_EQ(QTx::search(re, text, 0, true, false, matched, &m), 0);
    QString replacement = QStringLiteral("\\2=\\1");
    // Capture 2 is "C:\2dir" and goes in first. A second pass over the result would find the "\2"
    // inside it and insert the capture again.
    QTx::expandSearchResults(m, replacement);
    EXPECT_EQ(replacement, QStringLiteral("C:\\2dir=path"));
}

TEST(Find, CompactDescriptionListsSetOptions)
{
    struct Case {
        quint32 flags;
        const char *text;
    };
    using F = FindParameters;
    // The texts come in a fixed order, whatever the order of the flags here. Backward and wrap add
    // no text, so the two together give an empty description.
    const Case cases[] = {
        {0, ""},
        {F::MatchCase | F::RegularExpression, "match case, regexp"},
        {F::Dependencies, "dependencies"},
        {F::RegularExpression | F::WholeWord | F::MatchCase | F::Dependencies | F::Backward | F::Wrap,
         "match case, whole word, regexp, dependencies"},
        {F::Backward | F::Wrap, ""},
    };
    for (const Case &c : cases) {
        FindParameters p;
        p.flags = c.flags;
        EXPECT_EQ(p.compactDescription(), QLatin1String(c.text)) << c.flags;
    }
    const FindParameters fresh;
    EXPECT_EQ(fresh.flags, 0u);
    EXPECT_EQ(fresh.choice, 0);
    // isNull() is stricter than isEmpty(): a default that assigned "" to one of these texts would
    // fail here.
    EXPECT_TRUE(fresh.findText.isNull() && fresh.replaceText.isNull() && fresh.lookIn.isNull()
                && fresh.fileTypes.isNull());
}

} // namespace
