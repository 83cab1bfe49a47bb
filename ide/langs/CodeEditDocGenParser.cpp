/*
 * Colours DocGen markup, either as a text of its own or inside a documentation comment of another
 * language. The virtual parse() handles one line and wraps the second overload, which does the
 * scanning and can also be called by another lexer with its own positions, state and style. The
 * scan looks at one character at a time and tries the special forms in a fixed order, with plain
 * text last. State 4 means inside a \code block and outlives the call. The command lists are
 * globals shared by all callers, and \ignore adds words to the global g_ignores while colouring.
 */
#include "ide/langs/CodeEditDocGenParser.h"

#include "ide/langs/CodeEditParserSupport.h"
#include "ide/langs/CodeEditSpelling.h"

// Commands that take one word, or an argument in braces.
QStringList wordArgumentKeywords;
// Commands whose argument counts only when it is in braces: \item{x} colours x, while \item x
// colours just the command.
QStringList optionalWordArgumentKeywords;
// Commands whose argument runs to the next backslash or the end of the line.
QStringList lineArgumentKeywords;

using namespace CodeEditCharacters;

namespace {

bool startsWith(const ushort *p, const char *word)
{
    // Cannot run past the end of the line: its terminating 0 differs from each character of the
    // word and stops the comparison.
    for (; *word; ++word, ++p) {
        if (*p != ushort(uchar(*word)))
            return false;
    }
    return true;
}

bool isCommentEnd(const ushort *p) { return p[0] == '*' && p[1] == '/'; }

// A review marker word: the word itself, not a longer word that begins with it.
bool startsMarker(const ushort *p, const char *word)
{
    return startsWith(p, word) && !isAlnum(p[qstrlen(word)]);
}

} // namespace

namespace {

// The command lists, filled once; the standard lexer's documentation comments need them even
// where no DocGen parser was made.
void fillWordLists()
{
    if (wordArgumentKeywords.isEmpty()) {
        wordArgumentKeywords = QStringList{
            QStringLiteral("b"), QStringLiteral("i"), QStringLiteral("u"), QStringLiteral("bi"),
            QStringLiteral("bu"), QStringLiteral("iu"), QStringLiteral("q"), QStringLiteral("sq"),
            QStringLiteral("a"), QStringLiteral("e"), QStringLiteral("em"), QStringLiteral("file"),
            QStringLiteral("c"), QStringLiteral("tt"), QStringLiteral("sub"), QStringLiteral("sup"),
            QStringLiteral("ref"), QStringLiteral("xref"), QStringLiteral("param"), QStringLiteral("p"),
            QStringLiteral("split"), QStringLiteral("ignore"), QStringLiteral("ui"), QStringLiteral("key"),
            QStringLiteral("menu"), QStringLiteral("table"), QStringLiteral("choose"), QStringLiteral("style"),
            QStringLiteral("show"), QStringLiteral("property"), QStringLiteral("img")};
    }
    if (optionalWordArgumentKeywords.isEmpty())
        optionalWordArgumentKeywords = QStringList{QStringLiteral("item")};
    // Filled last, so the scanning parse() can test this list alone to learn whether all three
    // were filled.
    if (lineArgumentKeywords.isEmpty()) {
        lineArgumentKeywords = QStringList{
            QStringLiteral("begin"), QStringLiteral("section"), QStringLiteral("subsection"), QStringLiteral("task"),
            QStringLiteral("side"), QStringLiteral("rem"), QStringLiteral("title"), QStringLiteral("include"),
            QStringLiteral("subtitle"), QStringLiteral("document"), QStringLiteral("contents")};
    }
}

} // namespace

CodeEditDocGenParser::CodeEditDocGenParser()
{
    fillWordLists();
}

void CodeEditDocGenParser::parse(const ushort *line, ushort *out, int &)
{
    // A null line gives an empty output and leaves m_state as it was.
    if (!line) {
        *out = 0;
        return;
    }
    int state = m_state;
    // The overload moves the two pointers, but these are this method's own copies, so just the
    // state is carried on to the next line.
    parse(&line, &out, false, state);
    m_state = state;
}

void CodeEditDocGenParser::parse(const ushort **inp, ushort **outp, bool commentMode, int &state, int *style)
{
    if (lineArgumentKeywords.isEmpty())
        fillWordLists();
    const ushort *p = *inp;
    CodeEditWriter w{*outp};
    // A caller that passes style resumes in the style it had; otherwise the start follows from the
    // mode, and in a comment from whether a code block is open.
    w.style = style ? *style : (commentMode ? (state == 4 ? 11 : 2) : 0);
    const bool spell = CodeEditSpelling::active();
    bool lineStart = true;
    // Copying stops at the end, and in comment mode before the comment's end.
    auto atStop = [&](const ushort *q) { return *q == 0 || (commentMode && isCommentEnd(q)); };

    while (*p) {
        const ushort c = *p;
        if (c == '\n') {
            w.put(*p++);
            lineStart = true;
            continue;
        }
        // A percent sign starts a comment only as the very first character of a line; after a
        // space it is ordinary text, as lineStart is then false. The newline is left for the
        // branch above, which sets lineStart again.
        if (!commentMode && c == '%' && lineStart) {
            w.writeSwitch(11);
            while (*p && *p != '\n')
                w.put(*p++);
            w.writeSwitch(0);
            continue;
        }
        lineStart = false;
        // Tested before the general backslash branch, which would take the marker for a command.
        // With a brace the marker ends after the first "}", otherwise with the line; in comment
        // mode the comment's end stops both.
        if (state == 0 && c == '\\' && (startsMarker(p + 1, "fixme") || startsMarker(p + 1, "review"))) {
            w.writeSwitch(11);
            w.put(*p++);
            w.writeSwitch(10);
            while (isAlpha(*p))
                w.put(*p++);
            w.writeSwitch(11);
            if (*p == '{') {
                while (*p && *p != '\n' && !(commentMode && isCommentEnd(p))) {
                    const ushort u = *p;
                    w.put(*p++);
                    if (u == '}')
                        break;
                }
            } else {
                while (*p && *p != '\n' && !(commentMode && isCommentEnd(p)))
                    w.put(*p++);
            }
            w.writeSwitch(0);
            continue;
        }
        // "@(...)" ends at its first closing parenthesis, any other "@" takes the rest of the
        // line. Inside a code block it is plain text.
        if (!commentMode && state == 0 && c == '@') {
            w.writeSwitch(6);
            w.put(*p++);
            if (*p == '(') {
                while (*p && *p != '\n') {
                    const ushort u = *p;
                    w.put(*p++);
                    if (u == ')')
                        break;
                }
            } else {
                while (*p && *p != '\n')
                    w.put(*p++);
            }
            w.writeSwitch(2);
            continue;
        }
        // Writes the highlight and falls through, so the command itself is still coloured below.
        if (c == '\\' && (startsWith(p + 1, "split") || startsWith(p + 1, "title")))
            w.writeSwitch(CodeEditParser::LineHighlight | CodeEditParser::AttributesOn);
        if (commentMode && isCommentEnd(p))
            break;
        // Without its closing character the run goes on to the end of the text or comment, across
        // newlines.
        if (c == '&' || c == '<') {
            const ushort close = c == '&' ? ';' : '>';
            w.writeSwitch(5);
            while (!atStop(p)) {
                const ushort u = *p;
                w.put(*p++);
                if (u == close)
                    break;
            }
            continue;
        }
        if (commentMode && c == '\\' && isCommentEnd(p + 1)) {
            w.put(*p++);
            break;
        }
        if (c == '|') {
            w.writeSwitch(11);
            w.put(*p++);
            continue;
        }
        if (c == '\\') {
            w.writeSwitch(11);
            w.put(*p++);
            if (!*p)
                break;
            if (*p < 255 && !isAlpha(*p)) {
                // An escaped character.
                if (!(commentMode && isCommentEnd(p)))
                    w.put(*p++);
                continue;
            }
            const ushort *wordStart = p;
            while (isAlnum(*p))
                w.put(*p++);
            const QString word = QString::fromUtf16(reinterpret_cast<const char16_t *>(wordStart), p - wordStart);
            // The state changes here and nowhere else. Commands are recognised inside a code block
            // too, or \endcode could not close it.
            if (word == QLatin1String("code")) {
                state = 4;
            } else if (word == QLatin1String("endcode")) {
                // Stands before the word-argument branches because "ignore" is in that list as
                // well. One separator is copied whatever it is, so "\ignore Foo" and
                // "\ignore{Foo}" both register Foo. The contains() test keeps a line that is
                // parsed again from adding its word twice.
                state = 0;
            } else if (word == QLatin1String("ignore")) {
                w.writeSwitch(2);
                if (!atStop(p))
                    w.put(*p++);
                while (isSpace(*p))
                    w.put(*p++);
                if (isAlnum(*p) || *p == '_') {
                    const ushort *s = p;
                    while (isAlnum(*p) || *p == '_')
                        w.put(*p++);
                    const QString ignored = QString::fromUtf16(reinterpret_cast<const char16_t *>(s), p - s);
                    if (!g_ignores.contains(ignored))
                        g_ignores.append(ignored);
                }
            } else if (*p == '{' && (wordArgumentKeywords.contains(word) || optionalWordArgumentKeywords.contains(word))) {
                w.put(*p++);
                // For these three the braces hold a target and then an optional text: in
                // "\ref{intro the start}", "intro" gets style 1 and " the start" style 12. Others,
                // such as "\b{two words}", get style 12 throughout.
                const bool target = word == QLatin1String("ref") || word == QLatin1String("xref") || word == QLatin1String("img");
                if (target) {
                    w.writeSwitch(1);
                    while (!atStop(p) && *p != ' ' && *p != '}')
                        w.put(*p++);
                }
                if (!target || *p == ' ') {
                    w.writeSwitch(12);
                    while (!atStop(p) && *p != '}')
                        w.put(*p++);
                }
                if (*p == '}') {
                    w.writeSwitch(11);
                    w.put(*p++);
                }
            } else if (wordArgumentKeywords.contains(word)) {
                w.writeSwitch(2);
                if (!atStop(p))
                    w.put(*p++);
                while (isSpace(*p))
                    w.put(*p++);
                const bool reference = word == QLatin1String("ref") || word == QLatin1String("xref");
                w.writeSwitch(reference ? 1 : 12);
                // "\b foo-bar" colours just "foo". An argument that starts with another character,
                // as in "\c ->x", runs to the next white space or backslash instead.
                if (isAlnum(*p) || *p == '_') {
                    while (isAlnum(*p) || *p == '_')
                        w.put(*p++);
                } else {
                    while (!atStop(p) && !isSpace(*p) && *p != '\\' && *p < 255)
                        w.put(*p++);
                }
            } else if (lineArgumentKeywords.contains(word)) {
                const bool include = word == QLatin1String("include");
                w.writeSwitch(include ? 1 : 12);
                // \title goes without bold; its line was already highlighted above.
                if (!include && word != QLatin1String("title"))
                    w.writeSwitch(CodeEditParser::Bold | CodeEditParser::AttributesOn);
                while (!atStop(p) && *p != '\\' && *p != '\n')
                    w.put(*p++);
            }
            continue;
        }
        // One character per round, so that a backslash or the comment's end inside the block is
        // still noticed.
        if (state == 4) {
            w.switchTo(13);
            w.put(*p++);
            continue;
        }
        w.switchTo(2);
        if (CodeEditSpelling::startsWord(c))
            CodeEditSpelling::copyWord(p, w, spell);
        else
            w.put(*p++);
    }
    w.finish();
    *inp = p;
    *outp = w.o;
    if (style)
        *style = w.style;
}
