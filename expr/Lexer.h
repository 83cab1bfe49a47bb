// Table-driven lexer of the expression language.
#pragma once

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct LexerPattern;

// One table entry: a pattern, the token code delivered when it matches and the binary-operator
// precedence delivered with the code.
struct LexerToken
{
    QRegularExpression pattern;
    int code = 0;
    int precedence = 10;
    // Set when the pattern is plain text (only escaped or ordinary characters): it is then
    // compared directly instead of being run as a regular expression.
    bool isLiteral = false;
    QString literal;
    // Set when the pattern is a plain sequence of characters and classes with * + ?
    // quantifiers, which a small backtracking matcher runs faster than the regex engine (with
    // the same result); other patterns go to QRegularExpression.
    std::shared_ptr<const LexerPattern> compiled;
};

// Token codes of the C-style table. 0 is the end of the input and 2 white space, which gettok
// never delivers.
namespace Tok {
enum Code : int {
    End = 0, Space = 2, Decimal = 3, Hex = 4, Binary = 5, Float = 6, String = 7, Identifier = 8,
    Register = 9, Semicolon = 10, Colon = 11, Scope = 12, LParen = 13, RParen = 14,
    LBracket = 15, RBracket = 16, LBrace = 17, RBrace = 18, Dot = 19, Arrow = 20, PlusPlus = 21,
    MinusMinus = 22, Tilde = 23, Not = 24, Star = 25, Slash = 26, Percent = 27, Plus = 28,
    Minus = 29, Shl = 30, Shr = 31, Ushr = 32, Lt = 33, Le = 34, Gt = 35, Ge = 36, EqEq = 37,
    NotEq = 38, Amp = 39, Caret = 40, Pipe = 41, AndAnd = 42, OrOr = 43, Question = 44,
    Assign = 45, PlusAssign = 46, MinusAssign = 47, StarAssign = 48, SlashAssign = 49,
    PercentAssign = 50, ShrAssign = 51, ShlAssign = 52, UshrAssign = 53, AmpAssign = 54,
    CaretAssign = 55, PipeAssign = 56, Comma = 57, Char = 58
};
}

// Cuts a text into tokens: at the current position the first table entry (in table order)
// whose pattern matches exactly there wins; within an entry the match is greedy.
// A character that no entry matches throws ParserException "unrecognised token: <rest>".
class Lexer
{
public:
    Lexer();

    // Appends an entry; `pattern` is a regular expression in 8-bit text.
    void addToken(const char *pattern, int code, int precedence);
    // Starts on a new text and reads its first token (as gettok).
    void reset(const QString &text);
    // Advances to the next token that is not white space; currentToken 0 at the end.
    void gettok();
    // Matches one entry at position and returns its code (white space included).
    int nexttok();
    bool identIs(const char *name) const;
    // The value of an integer constant token: decimal, 0x hex, 0b binary, or octal after a
    // leading 0. A constant that 64 bits cannot hold ("numeric constant too large") or an octal
    // one with a digit 8 or 9 ("invalid digit in octal constant") throws ParserException.
    int64_t intTok() const;
    uint64_t uintTok() const;
    // C-locale conversion of the current floating token.
    double doubleTok() const;
    // currentText as 8-bit text; valid until the current token changes.
    const char *strTok();

    int currentToken = 0;
    int currentPrecedence = 10;
    int position = 0;
    QString input;
    QString currentText;
    // The table in addToken order; change it only through addToken, which keeps the
    // first-character index in step.
    QList<LexerToken> tokens;

private:
    void buildIndex();
    bool matchAt(const LexerToken &token, int &length) const;

    // For each ASCII first character, the table entries (in order) that can match there;
    // rebuilt after addToken. Entries that may start with a non-ASCII character are in
    // m_otherCandidates.
    std::array<std::vector<int>, 128> m_candidates;
    std::vector<int> m_otherCandidates;
    bool m_indexValid = false;
    QByteArray m_text8;
};

// The C-like token table shared by every expression parser of the system.
class CStyleLexer : public Lexer
{
public:
    CStyleLexer();
};
