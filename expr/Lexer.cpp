#include "expr/Lexer.h"

#include "expr/NumberText.h"
#include "expr/ParserException.h"

#include <QHash>
#include <QMutex>

#include <bitset>

namespace {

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
    return fromStringToint64(currentText.toLatin1().constData());
}

uint64_t Lexer::uintTok() const
{
    return fromStringTouint64(currentText.toLatin1().constData());
}

double Lexer::doubleTok() const
{
    return fromStringToDouble(currentText.toLatin1().constData());
}

const char *Lexer::strTok()
{
    m_text8 = currentText.toLatin1();
    return m_text8.constData();
}

CStyleLexer::CStyleLexer()
{
    // Longer operators come before the shorter ones they begin with: the first entry that
    // matches wins. Entries after the eighth are plain text.
    addToken("[\\s]+", Tok::Space, 10);
    addToken("\"[^\"]*\"", Tok::String, 10);
    addToken("0x[0-9A-Fa-f]*", Tok::Hex, 10);
    addToken("0b[0-1]*", Tok::Binary, 10);
    addToken("\\d+\\.\\d+", Tok::Float, 10);
    addToken("\\d+", Tok::Decimal, 10);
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
