#include "expr/Lexer.h"

#include "expr/NumberText.h"
#include "expr/ParserException.h"
#include "foundation/HexDigit.h"

#include <QHash>
#include <QMutex>

#include <bitset>

// A pattern of atoms (a character or a class) each with an optional * + ? quantifier.
struct LexerPattern
{
    struct Atom {
        std::bitset<128> ascii; // which ASCII characters the atom matches
        bool negated = false;    // a [^...] class: characters above 127 match unless listed
        bool unicodeSpace = false; // the set holds \s, which also lists the non-ASCII blanks
        int min = 1, max = 1;   // max -1: unbounded
    };
    std::vector<Atom> atoms;

    // White space is every character that QChar::isSpace accepts (a no-break space pasted from a
    // document separates tokens like a blank); the other classes stay ASCII.
    static bool matches(const Atom &a, char16_t c)
    {
        if (c < 128)
            return a.ascii.test(c);
        return a.negated != (a.unicodeSpace && QChar::isSpace(char32_t(c)));
    }

    // The end of the match that the regex engine would report (greedy, backtracking), or -1.
    qsizetype matchFrom(const QString &text, size_t atom, qsizetype pos) const
    {
        if (atom == atoms.size())
            return pos;
        const Atom &a = atoms[atom];
        qsizetype count = 0;
        while ((a.max < 0 || count < a.max) && pos + count < text.size()
               && matches(a, text.at(pos + count).unicode()))
            ++count;
        for (; count >= a.min; --count) {
            const qsizetype end = matchFrom(text, atom + 1, pos + count);
            if (end >= 0)
                return end;
        }
        return -1;
    }
};

namespace {

// Adds the characters of an escape (\d, \s, \w or an escaped punctuation character) to a
// set; false for an escape this matcher does not know. \s also sets unicodeSpace.
bool addEscape(QChar e, std::bitset<128> &set, bool &unicodeSpace)
{
    const char16_t c = e.unicode();
    if (c == 's')
        unicodeSpace = true;
    if (c == 'd') {
        for (char16_t d = '0'; d <= '9'; ++d)
            set.set(d);
    } else if (c == 's') {
        for (char16_t w : {u' ', u'\t', u'\n', u'\v', u'\f', u'\r'})
            set.set(w);
    } else if (c == 'w') {
        for (char16_t d = 0; d < 128; ++d)
            if ((d >= '0' && d <= '9') || (d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z') || d == '_')
                set.set(d);
    } else if (c < 128 && !e.isLetterOrNumber()) {
        set.set(c);
    } else {
        return false;
    }
    return true;
}

// Compiles the supported subset; null for anything else (alternation, groups, anchors,
// counted repeats, non-ASCII or the dot), which the regex engine then handles.
std::shared_ptr<const LexerPattern> compileSimple(const QString &p)
{
    auto pattern = std::make_shared<LexerPattern>();
    qsizetype i = 0;
    while (i < p.size()) {
        LexerPattern::Atom atom;
        const char16_t c = p.at(i).unicode();
        if (c >= 128)
            return nullptr;
        if (c == '[') {
            ++i;
            bool negate = false;
            if (i < p.size() && p.at(i) == QLatin1Char('^')) {
                negate = true;
                ++i;
            }
            std::bitset<128> set;
            bool first = true;
            while (i < p.size() && (p.at(i) != QLatin1Char(']') || first)) {
                first = false;
                char16_t lo = p.at(i).unicode();
                if (lo >= 128 || lo == '[')
                    return nullptr;
                if (lo == '\\') {
                    if (i + 1 >= p.size() || !addEscape(p.at(i + 1), set, atom.unicodeSpace))
                        return nullptr;
                    i += 2;
                    continue;
                }
                if (i + 2 < p.size() && p.at(i + 1) == QLatin1Char('-') && p.at(i + 2) != QLatin1Char(']')) {
                    const char16_t hi = p.at(i + 2).unicode();
                    if (hi >= 128 || hi == '\\' || hi < lo)
                        return nullptr;
                    for (char16_t x = lo; x <= hi; ++x)
                        set.set(x);
                    i += 3;
                    continue;
                }
                set.set(lo);
                ++i;
            }
            if (i >= p.size())
                return nullptr;
            ++i; // ']'
            atom.ascii = negate ? ~set : set;
            atom.negated = negate;
        } else if (c == '\\') {
            if (i + 1 >= p.size() || !addEscape(p.at(i + 1), atom.ascii, atom.unicodeSpace))
                return nullptr;
            i += 2;
        } else if (QStringLiteral(".^$|?*+(){}]").contains(QChar(c))) {
            return nullptr;
        } else {
            atom.ascii.set(c);
            ++i;
        }
        if (i < p.size()) {
            const QChar q = p.at(i);
            if (q == QLatin1Char('*') || q == QLatin1Char('+') || q == QLatin1Char('?')) {
                atom.min = q == QLatin1Char('+') ? 1 : 0;
                atom.max = q == QLatin1Char('?') ? 1 : -1;
                ++i;
                if (i < p.size() && (p.at(i) == QLatin1Char('?') || p.at(i) == QLatin1Char('+')
                                     || p.at(i) == QLatin1Char('{')))
                    return nullptr; // lazy or possessive forms
            } else if (q == QLatin1Char('{')) {
                return nullptr;
            }
        }
        pattern->atoms.push_back(atom);
    }
    if (pattern->atoms.empty())
        return nullptr;
    return pattern;
}

// The text a pattern stands for when it is plain text, or false when it uses any regular
// expression syntax.
bool literalText(const QString &pattern, QString &text)
{
    static const QString meta = QStringLiteral(".^$|?*+()[]{}\\");
    text.clear();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\')) {
            if (i + 1 >= pattern.size())
                return false;
            const QChar next = pattern.at(i + 1);
            if (next.isLetterOrNumber())
                return false; // a class such as \d or \s
            text.append(next);
            ++i;
        } else if (meta.contains(c)) {
            return false;
        } else {
            text.append(c);
        }
    }
    return !text.isEmpty();
}

// Which ASCII characters can begin a match of the pattern: a string starting with c can
// match only if c alone is a full or partial match. Computed once per pattern text.
std::bitset<129> firstCharacters(const QRegularExpression &re)
{
    static QMutex mutex;
    static QHash<QString, std::bitset<129>> cache;
    QMutexLocker lock(&mutex);
    auto it = cache.constFind(re.pattern());
    if (it != cache.constEnd())
        return *it;
    std::bitset<129> set;
    for (int c = 0; c < 128; ++c) {
        const QString probe = QString(QChar(char16_t(c)));
        const QRegularExpressionMatch m =
            re.match(probe, 0, QRegularExpression::PartialPreferFirstMatch,
                     QRegularExpression::AnchorAtOffsetMatchOption);
        if (m.hasMatch() || m.hasPartialMatch())
            set.set(c);
    }
    // Bit 128: whether a non-ASCII character may begin a match; assumed unless the pattern
    // is known to start with ASCII only, which no probe can show.
    set.set(128);
    cache.insert(re.pattern(), set);
    return set;
}

} // namespace

Lexer::Lexer() = default;

void Lexer::addToken(const char *pattern, int code, int precedence)
{
    LexerToken token;
    const QString text = QString::fromLatin1(pattern);
    token.pattern = QRegularExpression(text);
    token.code = code;
    token.precedence = precedence;
    token.isLiteral = literalText(text, token.literal);
    if (!token.isLiteral)
        token.compiled = compileSimple(text);
    tokens.append(token);
    m_indexValid = false;
}

void Lexer::buildIndex()
{
    for (auto &list : m_candidates)
        list.clear();
    m_otherCandidates.clear();
    for (int i = 0; i < tokens.size(); ++i) {
        const LexerToken &token = tokens.at(i);
        if (token.isLiteral) {
            const char16_t first = token.literal.at(0).unicode();
            if (first < 128)
                m_candidates[first].push_back(i);
            else
                m_otherCandidates.push_back(i);
            continue;
        }
        if (!token.pattern.isValid())
            continue; // matches nothing
        const std::bitset<129> set = firstCharacters(token.pattern);
        for (int c = 0; c < 128; ++c) {
            if (set.test(c))
                m_candidates[c].push_back(i);
        }
        if (set.test(128))
            m_otherCandidates.push_back(i);
    }
    m_indexValid = true;
}

bool Lexer::matchAt(const LexerToken &token, int &length) const
{
    if (token.isLiteral) {
        if (QStringView(input).mid(position).startsWith(token.literal)) {
            length = int(token.literal.size());
            return true;
        }
        return false;
    }
    if (token.compiled) {
        const qsizetype end = token.compiled->matchFrom(input, 0, position);
        if (end <= position)
            return false;
        length = int(end - position);
        return true;
    }
    const QRegularExpressionMatch m = token.pattern.match(
        input, position, QRegularExpression::NormalMatch,
        QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.hasMatch() || m.capturedLength(0) == 0)
        return false;
    length = int(m.capturedLength(0));
    return true;
}

void Lexer::reset(const QString &text)
{
    input = text;
    position = 0;
    gettok();
}

int Lexer::nexttok()
{
    if (!m_indexValid)
        buildIndex();
    const char16_t c = position < input.size() ? input.at(position).unicode() : 0;
    const std::vector<int> &candidates = c < 128 ? m_candidates[c] : m_otherCandidates;
    for (int index : candidates) {
        const LexerToken &token = tokens.at(index);
        int length = 0;
        if (matchAt(token, length)) {
            currentText = input.mid(position, length);
            currentPrecedence = token.precedence;
            position += length;
            return token.code;
        }
    }
    throw ParserException(QStringLiteral("unrecognised token: ") + input.mid(position));
}

void Lexer::gettok()
{
    for (;;) {
        if (position >= input.size()) {
            currentToken = 0;
            return;
        }
        currentToken = nexttok();
        if (currentToken != Tok::Space)
            return;
    }
}

bool Lexer::identIs(const char *name) const
{
    return currentText == QLatin1String(name);
}

int64_t Lexer::intTok() const
{
    return static_cast<int64_t>(uintTok());
}

uint64_t Lexer::uintTok() const
{
    const QString &t = currentText;
    unsigned base = 10;
    qsizetype i = 0;
    if (t.startsWith(QLatin1String("0x"))) {
        base = 16;
        i = 2;
    } else if (t.startsWith(QLatin1String("0b"))) {
        base = 2;
        i = 2;
    } else if (t.startsWith(QLatin1Char('0'))) {
        base = 8;
        i = 1;
    }
    uint64_t value = 0;
    for (; i < t.size(); ++i) {
        const int v = hexDigitValue(char32_t(t[i].unicode()));
        if (v < 0)
            break; // the suffix (u, l, ul, ll...): the token's pattern lets nothing else through
        const unsigned digit = unsigned(v);
        if (digit >= base) {
            if (base == 8 && digit < 10)
                throw ParserException(QStringLiteral("invalid digit in octal constant"));
            break;
        }
        if (value > (~uint64_t(0) - digit) / base)
            throw ParserException(QStringLiteral("numeric constant too large"));
        value = value * base + digit;
    }
    return value;
}

double Lexer::doubleTok() const
{
    // strtod stops at the suffix; an f suffix makes the constant a float, as in C.
    const double value = fromStringToDouble(currentText.toLatin1().constData());
    if (currentText.endsWith(QLatin1Char('f')) || currentText.endsWith(QLatin1Char('F')))
        return double(float(value));
    return value;
}

const char *Lexer::strTok()
{
    m_text8 = currentText.toLatin1();
    return m_text8.constData();
}

CStyleLexer::CStyleLexer()
{
    // Longer operators come before the shorter ones they begin with: the first entry that
    // matches wins. Entries after the ninth are plain text.
    addToken("[\\s]+", Tok::Space, 10);
    addToken("\"[^\"]*\"", Tok::String, 10);
    // Integer and floating literals take C's suffixes (10u, 0x9565ul, 2.5e2f); character
    // constants C's escapes, the octal and hex ones included ('\\101', '\\x41').
    addToken("0x[0-9A-Fa-f]*(?:[uU](?:ll|LL|l|L)?|(?:ll|LL|l|L)[uU]?)?", Tok::Hex, 10);
    addToken("0b[0-1]*(?:[uU](?:ll|LL|l|L)?|(?:ll|LL|l|L)[uU]?)?", Tok::Binary, 10);
    addToken("(?:\\d+\\.\\d+(?:[eE][+-]?\\d+)?|\\d+[eE][+-]?\\d+)[fFlL]?", Tok::Float, 10);
    addToken("'(?:\\\\(?:[0-7]{1,3}|x[0-9A-Fa-f]+|.)|[^'\\\\])'", Tok::Char, 10);
    addToken("\\d+(?:[uU](?:ll|LL|l|L)?|(?:ll|LL|l|L)[uU]?)?", Tok::Decimal, 10);
    addToken("[A-Za-z_$][A-Za-z_0-9$]*", Tok::Identifier, 10);
    addToken("@[A-Za-z_0-9]*", Tok::Register, 10);
    addToken(";", Tok::Semicolon, 10);
    addToken("::", Tok::Scope, 10);
    addToken(":", Tok::Colon, 10);
    addToken("\\(", Tok::LParen, 10);
    addToken("\\)", Tok::RParen, 10);
    addToken("\\[", Tok::LBracket, 10);
    addToken("\\]", Tok::RBracket, 10);
    addToken("\\{", Tok::LBrace, 10);
    addToken("\\}", Tok::RBrace, 10);
    addToken("\\.", Tok::Dot, 10);
    addToken("->", Tok::Arrow, 10);
    addToken("\\+\\+", Tok::PlusPlus, 10);
    addToken("--", Tok::MinusMinus, 10);
    addToken("!=", Tok::NotEq, 5);
    addToken("!", Tok::Not, 10);
    addToken("~", Tok::Tilde, 10);
    addToken("\\*=", Tok::StarAssign, -3);
    addToken("\\*", Tok::Star, 9);
    addToken("/=", Tok::SlashAssign, -3);
    addToken("/", Tok::Slash, 9);
    addToken("%=", Tok::PercentAssign, -3);
    addToken("%", Tok::Percent, 9);
    addToken("\\+=", Tok::PlusAssign, -3);
    addToken("\\+", Tok::Plus, 8);
    addToken("-=", Tok::MinusAssign, -3);
    addToken("-", Tok::Minus, 8);
    addToken("<<=", Tok::ShlAssign, -3);
    addToken("<<", Tok::Shl, 7);
    addToken(">>>=", Tok::UshrAssign, -3);
    addToken(">>>", Tok::Ushr, 7);
    addToken(">>=", Tok::ShrAssign, -3);
    addToken(">>", Tok::Shr, 7);
    addToken("<=", Tok::Le, 6);
    addToken("<", Tok::Lt, 6);
    addToken(">=", Tok::Ge, 6);
    addToken(">", Tok::Gt, 6);
    addToken("==", Tok::EqEq, 5);
    addToken("\\^=", Tok::CaretAssign, -3);
    addToken("\\^", Tok::Caret, 3);
    addToken("&=", Tok::AmpAssign, -3);
    addToken("&&", Tok::AndAnd, 1);
    addToken("&", Tok::Amp, 4);
    addToken("\\|=", Tok::PipeAssign, -3);
    addToken("\\|\\|", Tok::OrOr, 0);
    addToken("\\|", Tok::Pipe, 2);
    addToken("\\?", Tok::Question, -1);
    addToken("=", Tok::Assign, -2);
    addToken(",", Tok::Comma, -4);
}
