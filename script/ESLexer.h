// The scanning stage of the script compiler: tokens with one token of look-ahead.
#pragma once

#include "script/ESToken.h"

#include <QString>

// Splits script source text into tokens. Identifier and string texts are handed to strlook
// (which interns them and answers the pool index), number literals to numlook (which answers
// their index in the number table of the code being compiled); every lexical error goes to
// error, which never returns. ESCompiler supplies the three.
class ESLexer
{
public:
    // Flags of parsenum and parseESValue.
    enum NumberFlags {
        AllowFraction = 0x01,   // fractions, exponents and "Infinity"
        AllowHex = 0x02,        // "0x" / "0X"
        AllowOctal = 0x04,      // a leading 0 starts an octal literal
        SkipWhite = 0x08,       // white space before and after the number
        BlankIsZero = 0x10,     // an empty or blank text reads as 0 instead of NaN
        LiteralFlags = 0x07,
    };

    // Character-class bits of the code units 0-255.
    enum CharClass {
        Lower = 0x01,
        Upper = 0x02,
        IdentExtra = 0x04,
        Digit = 0x08,
        Sign = 0x10,
        ExponentMark = 0x20,
        HexDigit = 0x40,
        OctalDigit = 0x80,
    };

    ESLexer();
    virtual ~ESLexer();
    ESLexer(const ESLexer &) = delete;
    ESLexer &operator=(const ESLexer &) = delete;

    // Makes the text the source and restarts the scan at line 1.
    void setSource(const QString &text);

    int lex();
    int look();
    void sequencepoint();
    int lexemit() { return lex(); }
    // Consumes the next token; raises "expected X found Y" when it is not the given one.
    void accept(int token);

    static QString tokname(int token);
    static int keywdlook(const QString &text);
    static int inops(int token, const int *list);
    static bool iswhite(ushort c) { return (c >= 9 && c <= 13) || c == 32; }
    static int charClass(ushort c) { return c < 256 ? s_charClass[c] : 0; }

    // Number scanners over any text (the lexer passes LiteralFlags). end receives the position
    // after what was read; a text that holds no number gives NaN.
    void parsenum(const QString &text, int start, int flags, int &end, double &value);
    void parseESValue(const QString &text, int start, int flags, int &end, double &value);
    // The digits of text in the radix, as a double; raises "digit 'c' is not radix r".
    double strtoi(const QString &text, int radix);

    int tokenValue() const { return m_tokenValue; }
    bool newlineBefore() const { return m_newlineBefore != 0; }
    int line() const { return m_line; }

    // For label recognition: true when, after spaces, tabs, vertical tabs and form feeds, the
    // raw text at the scan position continues with ':'. Does not move the position.
    bool colonFollows() const;

protected:
    virtual int strlook(const QString &text) = 0;
    virtual int numlook(double value) = 0;
    [[noreturn]] virtual void error(const QString &message) = 0;

    int m_lookahead = -1;
    int m_tokenValue = 0;
    int m_line = 1;

private:
    int scan();
    ushort peekChar() const { return m_position < m_length ? m_source.at(m_position).unicode() : 0; }
    ushort nextChar()
    {
        ++m_position;
        return peekChar();
    }
    int lexid(int start);
    int lexstring(ushort quote);
    int lexnum();
    int escchar();
    int hexDigits(int count);
    int lexcom();
    int lexmcom();

    static const int s_charClass[256];

    QString m_source;
    int m_length = 0;
    int m_position = 0;
    int m_newlineBefore = 0;
};
