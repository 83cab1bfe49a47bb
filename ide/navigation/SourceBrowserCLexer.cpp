/*
 * Turns the lines of a C or C++ source into the token kinds the declaration parser works on. Text
 * flows from readLine through nextChar, which keeps one character ahead in `current`, to gettok,
 * which decides by that character and leaves `current` on the first one after the token.
 * Directives and comments are taken out on the way: directives become events and macros, block
 * comments become the pending comment, a region marker or global text. The line counter moves in
 * nextChar alone, so characters have to be fetched through it in order.
 */
#include "ide/navigation/SourceBrowserCLexer.h"

#include "ide/langs/CodeEditLineIterator.h"
#include "ide/navigation/SourceBrowserCParser.h"
#include "properties/EnvironmentSettings.h"

namespace {

struct Keyword
{
    const char *word;
    int kind;
};

// Matched exactly and case-sensitively, one after the other: the list is short.
constexpr Keyword keywords[] = {
    {"class", CTokenKind::Class},         {"extern", CTokenKind::Extern},
    {"public", CTokenKind::Public},       {"signals", CTokenKind::Public},
    {"protected", CTokenKind::Protected}, {"private", CTokenKind::Private},
    {"const", CTokenKind::Const},         {"volatile", CTokenKind::Volatile},
    {"register", CTokenKind::Register},   {"union", CTokenKind::Union},
    {"static", CTokenKind::Static},       {"virtual", CTokenKind::Virtual},
    {"enum", CTokenKind::Enum},           {"typedef", CTokenKind::Typedef},
    {"friend", CTokenKind::Friend},       {"struct", CTokenKind::Struct},
    {"using", CTokenKind::Using},         {"operator", CTokenKind::Operator},
    {"template", CTokenKind::Template},   {"throw", CTokenKind::Throw},
    {"namespace", CTokenKind::Namespace},
};

// ASCII only, while gettok continues a word with any Unicode letter or digit: a non-ASCII letter
// can stand inside a word but not open one.
bool startsWord(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
}

// These are tokens by themselves, with no look at what follows: '->' arrives as '-' and '>', and a
// nested template's '>>' as two closers that parseTemplate counts one by one. '.', ':' and '/' are
// absent because gettok has to look further before it knows what they begin.
bool isSingleCharacterToken(char16_t u)
{
    switch (u) {
    case '!': case '&': case '(': case ')': case '*': case '+': case ',': case '-': case ';':
    case '<': case '=': case '>': case '?': case '[': case ']': case '^': case '{': case '}':
    case '~':
        return true;
    default:
        return false;
    }
}

} // namespace

SourceBrowserCLexer::SourceBrowserCLexer(CodeEditLineIterator *lines, SourceBrowserEventInterface *receiver,
                                         SourceBrowserDatabase *symbols, Metrics &counters)
    : lineIterator(lines), events(receiver), metrics(counters), database(symbols)
{
    // Done in the body because nextChar relies on members declared after `current`, such as
    // `events` and `ended`, being initialised.
    current = nextChar();
    if (environment && environment->textEditorFIXMETags)
        fixmeTags = environment->textEditorFIXMETags->toStringList(false);
}

bool SourceBrowserCLexer::readLine(QString &text)
{
    // `ended` stays set and the iterator is not asked again, so gettok may be called past the end
    // and keeps giving EndOfInput.
    if (ended || !lineIterator->getLine(text)) {
        ended = true;
        return false;
    }
    // Every physical line passes here, directives and their continuations too, so the interval
    // counts lines of the file, not tokenised lines.
    if (linesRead && ++linesSinceCallback >= linesReadInterval) {
        linesSinceCallback = 0;
        (*linesRead)();
    }
    return true;
}

void SourceBrowserCLexer::countLine(const QString &text)
{
    ++metrics.lines;
    if (text.simplified().isEmpty())
        ++metrics.blankLines;
}

QChar SourceBrowserCLexer::nextChar()
{
    if (column < lineLength)
        return line.at(column++);
    // The line break is a character of its own, delivered before the next line is fetched. Until
    // then `line` and `lineNumber` still describe the finished line, which gettok needs to cut out
    // a word at its end and blockComment to note where a comment ends.
    if (column == lineLength) {
        ++column;
        return QLatin1Char('\n');
    }
    QString text;
    if (!readLine(text))
        return QChar(EndOfInputChar);
    countLine(text);
    // Directives are taken out here, before any tokenising (inside block comments too).
    while (text.trimmed().startsWith(QLatin1Char('#'))) {
        // `lineNumber` still counts only the lines before this one, so events get a zero-based
        // line: a directive on the fifth line is reported as 4.
        const int directiveLine = lineNumber;
        ++metrics.preprocessorLines;
        events->preprocessorLine(text, directiveLine);
        QString joined = text;
        QString last = text;
        while (last.endsWith(QLatin1Char('\\'))) {
            if (!readLine(last))
                return QChar(EndOfInputChar);
            joined += QLatin1String("\n   ") + last.trimmed();
            ++lineNumber;
            ++metrics.preprocessorLines;
            ++metrics.lines;
        }
        recordDefine(joined, directiveLine);
        if (!readLine(text))
            return QChar(EndOfInputChar);
        // Accounts for the directive's last line; the increment after the loop accounts for the
        // line that is tokenised.
        ++lineNumber;
        countLine(text);
    }
    line = text;
    lineLength = int(line.size());
    ++lineNumber;
    // For an empty line this is already past the end, so the line break returned below is its only
    // character.
    column = 1;
    if (line.isEmpty())
        return QLatin1Char('\n');
    return line.at(0);
}

void SourceBrowserCLexer::recordDefine(const QString &joined, int directiveLine)
{
    if (!database || !joined.startsWith(QLatin1String("#define")))
        return;
    qsizetype i = 7;
    while (i < joined.size() && joined.at(i).isSpace())
        ++i;
    const qsizetype start = i;
    // The name stops at the first character that is not an ASCII letter, digit or underscore:
    // '#define MAX(a, b)' gives 'MAX', while the definition keeps the whole joined text.
    while (i < joined.size() && (joined.at(i).isLetterOrNumber() || joined.at(i) == QLatin1Char('_')) &&
           joined.at(i).unicode() < 0x80)
        ++i;
    auto *macro = new SourceBrowserMacro;
    macro->name = joined.mid(start, i - start);
    macro->definition = joined;
    if (commentLastLine >= 0 && (directiveLine == commentLastLine || directiveLine == commentLastLine + 1)) {
        macro->comment = comment;
        comment.clear();
        commentFirstLine = -1;
        commentLastLine = -1;
    }
    database->addObject(macro);
}

QChar SourceBrowserCLexer::peek(int ahead) const
{
    // `current` sits at column - 1, hence the offset.
    const int at = column + ahead - 1;
    if (at < lineLength)
        return line.at(at);
    return QLatin1Char('\n');
}

void SourceBrowserCLexer::pushBack(int kind, const QString &text)
{
    pushedBack.prepend(CToken{kind, text});
}

int SourceBrowserCLexer::gettok()
{
    if (!pushedBack.isEmpty()) {
        const CToken token = pushedBack.takeFirst();
        tokenText = token.text;
        return token.kind;
    }
    for (;;) {
        while (current.unicode() != EndOfInputChar && current.isSpace())
            current = nextChar();
        tokenLine = lineNumber;
        const char16_t c = current.unicode();
        if (c == EndOfInputChar)
            return CTokenKind::EndOfInput;
        if (isSingleCharacterToken(c)) {
            current = nextChar();
            return c;
        }
        if (c == '"' || c == '\'') {
            current = nextChar();
            scanLiteral(QChar(c));
            return c == '"' ? CTokenKind::StringLiteral : CTokenKind::Constant;
        }
        if (c == 'L' && (peek(1) == QLatin1Char('"') || peek(1) == QLatin1Char('\''))) {
            current = nextChar();
            const QChar quote = current;
            current = nextChar();
            scanLiteral(quote);
            return quote == QLatin1Char('"') ? CTokenKind::StringLiteral : CTokenKind::Constant;
        }
        if (c == '.') {
            if (peek(1) == QLatin1Char('.') && peek(2) == QLatin1Char('.')) {
                current = nextChar();
                current = nextChar();
                current = nextChar();
                return CTokenKind::Ellipsis;
            }
            current = nextChar();
            return '.';
        }
        if (c == ':') {
            current = nextChar();
            if (current == QLatin1Char(':')) {
                current = nextChar();
                return CTokenKind::ScopeOperator;
            }
            return ':';
        }
        if (c == '/') {
            current = nextChar();
            if (current == QLatin1Char('/')) {
                lineComment();
                continue;
            }
            if (current == QLatin1Char('*')) {
                blockComment();
                continue;
            }
            return '/';
        }
        if (c >= '0' && c <= '9') {
            // Suffixes and hexadecimal digits are taken along, but a dot ends the run: 1.5 arrives
            // as a constant, '.' and a constant.
            do
                current = nextChar();
            while (current.unicode() != EndOfInputChar && current.isLetterOrNumber());
            return CTokenKind::Constant;
        }
        if (startsWord(current)) {
            // `column` is one past `current` here and after the loop. For "int x" at the start of
            // a line, start is 0, the loop stops on the space with column 4, and mid(0, 3) is the
            // word.
            const int start = column - 1;
            do
                current = nextChar();
            while (current.unicode() != EndOfInputChar &&
                   (current.isLetterOrNumber() || current == QLatin1Char('_') || current == QLatin1Char('$')));
            // In a skipped group only the brackets matter, so the copy and the keyword search are
            // saved; tokenText keeps its older value.
            if (skipping)
                return CTokenKind::Identifier;
            tokenText = line.mid(start, column - 1 - start);
            // Dropped here so that the parser never meets them: 'public slots:' arrives as Public
            // and ':'.
            if (tokenText == QLatin1String("inline") || tokenText == QLatin1String("Q_OBJECT") ||
                tokenText == QLatin1String("slots"))
                continue;
            for (const Keyword &keyword : keywords) {
                if (tokenText == QLatin1String(keyword.word))
                    return keyword.kind;
            }
            return CTokenKind::Identifier;
        }
        current = nextChar(); // anything else is passed over
    }
}

void SourceBrowserCLexer::scanLiteral(QChar quote)
{
    for (;;) {
        const char16_t c = current.unicode();
        // An unterminated literal ends with its line, so a stray quote costs no more than the rest
        // of that line.
        if (c == EndOfInputChar || c == '\n')
            return;
        current = nextChar();
        if (c == quote.unicode())
            return;
        if (c != '\\')
            continue;
        // Consumed without being compared with the quote, so an escaped quote does not end the
        // literal, and a backslash at the end of a line carries it on to the next.
        const QChar escaped = current;
        if (escaped.unicode() == EndOfInputChar)
            return;
        current = nextChar();
        if (escaped >= QLatin1Char('0') && escaped <= QLatin1Char('7')) {
            while (current >= QLatin1Char('0') && current <= QLatin1Char('9'))
                current = nextChar();
        } else if (escaped == QLatin1Char('x')) {
            while (current.unicode() != EndOfInputChar && current.isLetterOrNumber())
                current = nextChar();
        }
    }
}

void SourceBrowserCLexer::lineComment()
{
    const QString rest = line.mid(column).simplified();
    qsizetype end = 0;
    while (end < rest.size() && rest.at(end).isLetterOrNumber())
        ++end;
    const QString word = rest.left(end);
    if (events && !word.isEmpty() && fixmeTags.contains(word))
        events->fixmeComment(word, lineNumber - 1);
    column = lineLength;
    current = nextChar();
    ++metrics.commentLines;
}

void SourceBrowserCLexer::blockComment()
{
    commentFirstLine = tokenLine;
    comment.clear();
    QChar c = nextChar(); // the character after "/*"
    for (;;) {
        if (c.unicode() == EndOfInputChar) {
            current = c;
            break;
        }
        if (c == QLatin1Char('*')) {
            const QChar after = nextChar();
            if (after == QLatin1Char('/')) {
                current = nextChar();
                break;
            }
            comment += c;
            c = after;
            continue;
        }
        comment += c;
        c = nextChar();
    }
    commentLastLine = lineNumber;
    metrics.commentLines += commentLastLine - commentFirstLine + 1;

    const QString simple = comment.simplified();
    if (simple.startsWith(QLatin1String("!!")) || simple.startsWith(QLatin1String("! \\overview"))) {
        qsizetype from = 0;
        while (from < comment.size() && (comment.at(from) == QLatin1Char('!') || comment.at(from) == QLatin1Char(' ')))
            ++from;
        globalComments += comment.mid(from);
    } else if (simple.startsWith(QLatin1String("! \\region")) || simple.startsWith(QLatin1String("! \\group"))) {
        // Split at spaces, '!' is field 0 and the marker field 1; everything from field 2 on is
        // the name, inner spaces included.
        regionName = simple.section(QLatin1Char(' '), 2);
        events->preprocessorLine(QStringLiteral("#region ") + regionName, lineNumber - 1);
    } else if (simple.startsWith(QLatin1String("! \\endregion")) || simple.startsWith(QLatin1String("! \\endgroup"))) {
        regionName.clear();
        events->preprocessorLine(QStringLiteral("#endregion"), lineNumber - 1);
    } else {
        return; // stays pending for the next declaration
    }
    comment.clear();
    commentFirstLine = -1;
    commentLastLine = -1;
}
