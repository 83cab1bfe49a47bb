/*
 * Turns script text into tokens one at a time. lex and look share one look-ahead slot and call
 * scan when it is empty; scan skips blanks and comments and hands names, strings and numbers to
 * their own readers, which leave an index from strlook or numlook in m_tokenValue. That value, the
 * line and the newline flag describe the token scanned last, not the one lex returned last, so a
 * caller must take them before it looks further. parsenum and parseESValue work on the text they
 * are given and leave the scan position alone. setSource has to come first.
 */
#include "script/ESLexer.h"

#include <QHash>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace {

// Computes the CharClass bits of one code unit for the table below. A character can carry several:
// 'e' gets Lower, HexDigit and ExponentMark, 0x01 + 0x40 + 0x20 = 0x61, and '7' gets Digit,
// HexDigit and OctalDigit, 0xC8. The scanners therefore test single bits with & and do not compare
// the whole value.
constexpr int classOf(int c)
{
    int bits = 0;
    if (c >= 'a' && c <= 'z')
        bits |= ESLexer::Lower;
    if (c >= 'A' && c <= 'Z')
        bits |= ESLexer::Upper;
    if (c == '$' || c == '_')
        bits |= ESLexer::IdentExtra;
    if (c >= '0' && c <= '9')
        bits |= ESLexer::Digit | ESLexer::HexDigit;
    if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
        bits |= ESLexer::HexDigit;
    if (c == 'e' || c == 'E')
        bits |= ESLexer::ExponentMark;
    if (c >= '0' && c <= '7')
        bits |= ESLexer::OctalDigit;
    if (c == '+' || c == '-')
        bits |= ESLexer::Sign;
    return bits;
}

// Built on the first call and shared from then on, as it is a function-local static. lexid looks
// words up by text while tokname walks the table the other way, so a token number should stand
// under one word, or tokname would show whichever comes first in hash order.
const QHash<QString, int> &keywordTable()
{
    static const QHash<QString, int> table = {
        {"break", T_BREAK}, {"case", T_CASE}, {"catch", T_CATCH}, {"class", T_CLASS},
        {"const", T_CONST}, {"continue", T_CONTINUE}, {"debugger", T_DEBUGGER},
        {"default", T_DEFAULT}, {"delete", T_DELETE}, {"do", T_DO}, {"else", T_ELSE},
        {"enum", T_ENUM}, {"export", T_EXPORT}, {"extends", T_EXTENDS}, {"finally", T_FINALLY},
        {"for", T_FOR}, {"function", T_FUNCTION}, {"if", T_IF}, {"import", T_IMPORT},
        {"in", T_IN}, {"new", T_NEW}, {"return", T_RETURN}, {"super", T_SUPER},
        {"switch", T_SWITCH}, {"this", T_THIS}, {"throw", T_THROW}, {"try", T_TRY},
        {"typeof", T_TYPEOF}, {"var", T_VAR}, {"void", T_VOID}, {"while", T_WHILE},
        {"with", T_WITH}, {"true", T_TRUE}, {"false", T_FALSE}, {"null", T_NULL},
    };
    return table;
}

// Decimal text to the nearest double, independent of the process locale.
double decimalValue(const QString &digits)
{
    // Created once and kept for the life of the process. Under a locale with a decimal comma,
    // plain strtod would stop at the point and read "1.5" as 1.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const QByteArray bytes = digits.toLatin1();
    // A text too large for a double, such as 1e999, comes back as infinity. An empty one comes
    // back as 0, which parsenum has to tell apart from a real zero.
    return strtod_l(bytes.constData(), nullptr, cLocale);
}

} // namespace

// Indexed by code unit and filled from classOf through two macros that spread a start value over 4
// and 16 entries. The entries from 128 up are 0, as classOf knows ASCII alone, and charClass
// answers 0 above 255, so a non-ASCII letter outside strings and comments ends in the
// unknown-character error of scan.
const int ESLexer::s_charClass[256] = {
#define C4(n) classOf(n), classOf(n + 1), classOf(n + 2), classOf(n + 3)
#define C16(n) C4(n), C4(n + 4), C4(n + 8), C4(n + 12)
    C16(0), C16(16), C16(32), C16(48), C16(64), C16(80), C16(96), C16(112),
    C16(128), C16(144), C16(160), C16(176), C16(192), C16(208), C16(224), C16(240),
#undef C16
#undef C4
};

ESLexer::ESLexer() = default;
ESLexer::~ESLexer() = default;

// Also drops a token still held in the look-ahead slot, as it belongs to the previous text.
// m_tokenValue keeps its old value until the next name, string or number is scanned.
void ESLexer::setSource(const QString &text)
{
    m_source = text;
    m_length = int(text.size());
    m_position = 0;
    m_line = 1;
    m_lookahead = -1;
    m_newlineBefore = 0;
}

// Gives the text shown in messages such as the one of accept. Single-character tokens are numbered
// by their character code, so '(' is token 40 and displays as itself.
QString ESLexer::tokname(int token)
{
    if (token >= 0 && token < 128)
        return QString(QChar(ushort(token)));
    switch (token) {
    case T_EOF: return QStringLiteral("end of input");
    case T_AND_ASSIGN: return QStringLiteral("&=");
    case T_OR_ASSIGN: return QStringLiteral("|=");
    case T_XOR_ASSIGN: return QStringLiteral("^=");
    case T_SHL_ASSIGN: return QStringLiteral("<<=");
    case T_SHR_ASSIGN: return QStringLiteral(">>=");
    case T_USHR_ASSIGN: return QStringLiteral(">>>=");
    case T_ADD_ASSIGN: return QStringLiteral("+=");
    case T_SUB_ASSIGN: return QStringLiteral("-=");
    case T_MUL_ASSIGN: return QStringLiteral("*=");
    case T_DIV_ASSIGN: return QStringLiteral("/=");
    case T_MOD_ASSIGN: return QStringLiteral("%=");
    case T_OROR: return QStringLiteral("||");
    case T_ANDAND: return QStringLiteral("&&");
    case T_IDENTICAL: return QStringLiteral("===");
    case T_NOT_IDENTICAL: return QStringLiteral("!==");
    case T_EQ: return QStringLiteral("==");
    case T_NE: return QStringLiteral("!=");
    case T_LE: return QStringLiteral("<=");
    case T_GE: return QStringLiteral(">=");
    case T_SHL: return QStringLiteral("<<");
    case T_SHR: return QStringLiteral(">>");
    case T_USHR: return QStringLiteral(">>>");
    case T_INC: return QStringLiteral("++");
    case T_DEC: return QStringLiteral("--");
    case T_NUMBER: return QStringLiteral("a number");
    case 154: return QStringLiteral("0");
    case 155: return QStringLiteral("1");
    case 156: return QStringLiteral("2");
    case 157: return QStringLiteral("3");
    case T_IDENT: return QStringLiteral("an identifier");
    case T_STRING: return QStringLiteral("a string");
    case 184: return QStringLiteral("#line");
    case 185: return QStringLiteral("#col");
    case T_POSTINC: return QStringLiteral("++");
    case T_POSTDEC: return QStringLiteral("--");
    case T_NEG: return QStringLiteral("-");
    case T_POS: return QStringLiteral("+");
    case T_CALL: return QStringLiteral("call");
    case T_NEWCALL: return QStringLiteral("newcall");
    case T_FORVAR: return QStringLiteral("forvar");
    case T_FORVARIN: return QStringLiteral("forvarin");
    case T_TRY_CATCH: return QStringLiteral("try-catch");
    case T_TRY_FINALLY: return QStringLiteral("try-finally");
    case T_TRY_CATCH_FINALLY: return QStringLiteral("try-catch-finally");
    default: break;
    }
    // The keywords display as their own text (true, false and null excepted).
    if (token != T_TRUE && token != T_FALSE && token != T_NULL) {
        // The table is keyed by text, so finding the word of a token means walking it entry by
        // entry.
        const QHash<QString, int> &table = keywordTable();
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            if (it.value() == token)
                return it.key();
        }
    }
    return QStringLiteral("token<%1>").arg(token);
}

// The comparison respects case, so "While" is no keyword. lexid takes the -1 as the sign to treat
// the word as an identifier.
int ESLexer::keywdlook(const QString &text)
{
    return keywordTable().value(text, -1);
}

// The list must end with 0, which also means that token 0 is never found. The answer is a
// position: in the list '+', '-', 0 the token '-' gives 1.
int ESLexer::inops(int token, const int *list)
{
    for (int i = 0; list[i] != 0; ++i) {
        if (list[i] == token)
            return i;
    }
    return -1;
}

// The slot is emptied before its token is returned, so the call after that scans on. -1 marks the
// empty slot and can therefore be no token number.
int ESLexer::lex()
{
    if (m_lookahead != -1) {
        const int token = m_lookahead;
        m_lookahead = -1;
        return token;
    }
    return scan();
}

// Repeated calls return the same token without moving the scan. The scan behind the first call
// resets m_newlineBefore and can overwrite m_tokenValue and m_line, so the value of an identifier
// just returned by lex has to be saved before this is called.
int ESLexer::look()
{
    if (m_lookahead == -1)
        m_lookahead = scan();
    return m_lookahead;
}

// Forces the next token to be scanned now, so that line and newlineBefore already speak of it.
void ESLexer::sequencepoint()
{
    look();
}

// The token is consumed before it is compared. As error does not return, coming back from here
// means that the expected token was read.
void ESLexer::accept(int token)
{
    const int found = lex();
    if (found != token)
        error(QStringLiteral("expected ") + tokname(token) + QStringLiteral(" found ") + tokname(found));
}

// Starts at m_position, which lies behind a token already held in the look-ahead slot; with an
// identifier looked at, the test is about what follows that identifier. A line end or a comment
// does not count as a blank here and gives false.
bool ESLexer::colonFollows() const
{
    for (int i = m_position; i < m_length; ++i) {
        const ushort c = m_source.at(i).unicode();
        if (c == ' ' || c == '\t' || c == '\v' || c == '\f')
            continue;
        return c == ':';
    }
    return false;
}

// Each round consumes one character into ch and peeks at the following one, with 0 standing for
// the end of the text. Blanks and finished comments continue the loop; a token returns with
// m_position just past its last character.
int ESLexer::scan()
{
    m_newlineBefore = 0;
    for (;;) {
        if (m_position >= m_length)
            return T_EOF;
        const ushort ch = m_source.at(m_position).unicode();
        ++m_position;
        const ushort next = peekChar();
        switch (ch) {
        case 9: case 11: case 12: case 26: case 32:
            continue;
        // Only the line feed counts a line, so a carriage return and line feed pair advances
        // m_line once, while either of them sets the newline flag.
        case 10:
            ++m_line;
            m_newlineBefore = 1;
            continue;
        case 13:
            m_newlineBefore = 1;
            continue;
        case '(': case ')': case ',': case ':': case ';': case '?':
        case '[': case ']': case '{': case '}': case '~':
            return ch;
        case '=':
            if (next == '=') {
                // nextChar steps onto the third character, which leaves m_position right behind
                // "==" when no further '=' follows. The "!=" and shift operators below use the
                // same step.
                if (nextChar() == '=') {
                    ++m_position;
                    return T_IDENTICAL;
                }
                return T_EQ;
            }
            return '=';
        case '!':
            if (next == '=') {
                if (nextChar() == '=') {
                    ++m_position;
                    return T_NOT_IDENTICAL;
                }
                return T_NE;
            }
            return '!';
        case '<':
            if (next == '<') {
                if (nextChar() == '=') {
                    ++m_position;
                    return T_SHL_ASSIGN;
                }
                return T_SHL;
            }
            if (next == '=') {
                ++m_position;
                return T_LE;
            }
            return '<';
        case '>':
            if (next == '>') {
                // For ">>>=" m_position goes from 1 to 2 here, to 3 at the following nextChar and
                // to 4 past the '='. A shorter operator returns with the first character it did
                // not use still unread.
                const ushort third = nextChar();
                if (third == '>') {
                    if (nextChar() == '=') {
                        ++m_position;
                        return T_USHR_ASSIGN;
                    }
                    return T_USHR;
                }
                if (third == '=') {
                    ++m_position;
                    return T_SHR_ASSIGN;
                }
                return T_SHR;
            }
            if (next == '=') {
                ++m_position;
                return T_GE;
            }
            return '>';
        case '+':
        case '-':
            if (next == '=') {
                ++m_position;
                return ch == '+' ? T_ADD_ASSIGN : T_SUB_ASSIGN;
            }
            if (next == ch) {
                ++m_position;
                return ch == '+' ? T_INC : T_DEC;
            }
            return ch;
        case '*':
        case '%':
        case '^':
            if (next == '=') {
                ++m_position;
                return ch == '*' ? T_MUL_ASSIGN : ch == '%' ? T_MOD_ASSIGN : T_XOR_ASSIGN;
            }
            return ch;
        case '&':
        case '|':
            if (next == '=') {
                ++m_position;
                return ch == '&' ? T_AND_ASSIGN : T_OR_ASSIGN;
            }
            if (next == ch) {
                ++m_position;
                return ch == '&' ? T_ANDAND : T_OROR;
            }
            return ch;
        // A slash is a division, an assignment or the start of a comment; no regular expression
        // literal is read here.
        case '/':
            if (next == '=') {
                ++m_position;
                return T_DIV_ASSIGN;
            }
            if (next == '/') {
                ++m_position;
                // A line comment stops in front of its line end, so the loop meets that character
                // next and does the line count and the newline flag.
                if (lexcom() < 0)
                    return T_EOF;
                continue;
            }
            if (next == '*') {
                ++m_position;
                if (lexmcom() < 0)
                    return T_EOF;
                continue;
            }
            return '/';
        case '"':
        case '\'':
            return lexstring(ch);
        case '.':
            // A point is part of a number when a digit follows, so "a.b" keeps its '.' token. The
            // step back hands the point to lexnum, which then reads ".5" whole.
            if (charClass(next) & Digit) {
                --m_position;
                return lexnum();
            }
            return '.';
        default:
            break;
        }
        if (charClass(ch) & Digit) {
            --m_position;
            return lexnum();
        }
        // Digits were taken above, so a name cannot start with one, though lexid accepts them
        // further on. The first character is already consumed, hence the start one before
        // m_position.
        if (charClass(ch) & (Lower | Upper | IdentExtra))
            return lexid(m_position - 1);
        error(QStringLiteral("unknown character '%1'").arg(QChar(ch)));
    }
}

// The word is taken whole before the lookup, so "inside" is not split into "in" and a rest. A
// keyword returns without touching m_tokenValue; an identifier sets it to what strlook answers.
int ESLexer::lexid(int start)
{
    while (m_position < m_length
           && (charClass(m_source.at(m_position).unicode()) & (Lower | Upper | IdentExtra | Digit)))
        ++m_position;
    const QString text = m_source.mid(start, m_position - start);
    const int keyword = keywdlook(text);
    if (keyword >= 0)
        return keyword;
    m_tokenValue = strlook(text);
    return T_IDENT;
}

// scan has consumed the opening quote, and the closing one must be the same character, so a
// double-quoted text can hold an apostrophe. The text is collected decoded, which means that equal
// contents written with different escapes reach strlook as the same text.
int ESLexer::lexstring(ushort quote)
{
    QString text;
    for (;;) {
        if (m_position >= m_length)
            error(QStringLiteral("end of file in string constant"));
        const ushort ch = m_source.at(m_position).unicode();
        if (ch == 10 || ch == 13)
            error(QStringLiteral("newline in string constant"));
        ++m_position;
        if (ch == quote)
            break;
        if (ch == '\\') {
            // escchar reads at m_position without testing for the end, so a backslash that is the
            // last character must not get there. The next round then raises the end-of-file error.
            if (m_position < m_length)
                text.append(QChar(ushort(escchar())));
            continue;
        }
        text.append(QChar(ch));
    }
    m_tokenValue = strlook(text);
    return T_STRING;
}

// Reads exactly count digits. At the end of the text c is 0, which has no HexDigit bit and so
// raises too. Four digits give at most 0xFFFF, which fits the single QChar that lexstring makes of
// it.
int ESLexer::hexDigits(int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const ushort c = m_position < m_length ? m_source.at(m_position).unicode() : 0;
        if (!(charClass(c) & HexDigit))
            error(QStringLiteral("malformed hex escape sequence"));
        ++m_position;
        // Setting bit 0x20 turns an upper-case letter into its lower-case one: 'F' is 0x46,
        // becomes 0x66 and gives 15. "41" builds up as 4, then 4 * 16 + 1 = 65.
        value = value * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return value;
}

// Answers the code unit that the characters after the backslash stand for and moves past them. A
// quote or a second backslash matches no case and stands for itself.
int ESLexer::escchar()
{
    const ushort c = m_source.at(m_position).unicode();
    ++m_position;
    switch (c) {
    case 'b': return 8;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case 'x': return hexDigits(2);
    case 'u': return hexDigits(4);
    default: break;
    }
    if (charClass(c) & OctalDigit) {
        int value = c - '0';
        if (charClass(peekChar()) & OctalDigit) {
            value = value * 8 + (peekChar() - '0');
            ++m_position;
            // A third octal digit is read just while the result stays within 255, as 31 * 8 + 7 =
            // 255. "\377" is one character, but "\400" stops at 4 * 8 + 0 = 32 and leaves the last
            // 0 as ordinary text.
            if (value <= 31 && (charClass(peekChar()) & OctalDigit)) {
                value = value * 8 + (peekChar() - '0');
                ++m_position;
            }
        }
        return value;
    }
    return c;
}

// scan calls this with m_position on a digit, or on a point with a digit behind it, so at least
// one character is read and the scan moves on. A minus sign in front is a token of its own.
int ESLexer::lexnum()
{
    int end = m_position;
    double value = 0;
    parsenum(m_source, m_position, LiteralFlags, end, value);
    m_position = end;
    m_tokenValue = numlook(value);
    return T_NUMBER;
}

// Returns 0 with the line end unread, or -1 when the text ends first, which scan turns into T_EOF.
int ESLexer::lexcom()
{
    while (m_position < m_length) {
        const ushort c = m_source.at(m_position).unicode();
        if (c == 10 || c == 13)
            return 0;
        ++m_position;
    }
    return -1;
}

int ESLexer::lexmcom()
{
    while (m_position < m_length) {
        const ushort c = m_source.at(m_position).unicode();
        ++m_position;
        if (c == 10)
            ++m_line;
        else if (c == '*' && peekChar() == '/') {
            ++m_position;
            return 0;
        }
    }
    return -1;
}

// Handles what surrounds a number (blanks, sign, Infinity) and leaves the digits to parseESValue.
// end can lie behind blanks and a sign although no number followed, so failure shows as NaN and
// not as end equal to start. A caller that wants the whole text used has to compare end with its
// length as well.
void ESLexer::parsenum(const QString &text, int start, int flags, int &end, double &value)
{
    const int length = int(text.size());
    int i = start;
    if (flags & SkipWhite) {
        while (i < length && iswhite(text.at(i).unicode()))
            ++i;
    }
    if (i >= length) {
        if (flags & BlankIsZero) {
            value = 0;
            end = i;
        } else {
            value = std::numeric_limits<double>::quiet_NaN();
            end = start;
        }
        return;
    }
    bool negative = false;
    if (text.at(i) == u'+' || text.at(i) == u'-') {
        negative = text.at(i) == u'-';
        ++i;
    }
    // Eight characters are compared, and text behind them is left for the caller to notice through
    // end. In script source Infinity starts with a letter, so scan reads it as an identifier and
    // does not come here.
    if ((flags & AllowFraction) && QStringView(text).mid(i, 8) == u"Infinity") {
        value = std::numeric_limits<double>::infinity();
        i += 8;
    } else {
        int stop = i;
        parseESValue(text, i, flags, stop, value);
        // decimalValue gives 0 for an empty text, so "abc" would read as 0 without this test for
        // no progress.
        if (stop == i)
            value = std::numeric_limits<double>::quiet_NaN();
        i = stop;
    }
    // Applied after the conversion, so "-0" gives negative zero and "-Infinity" needs no case of
    // its own.
    if (negative)
        value = -value;
    if (flags & SkipWhite) {
        while (i < length && iswhite(text.at(i).unicode()))
            ++i;
    }
    end = i;
}

// A state machine first finds how far the number reaches, then that piece is converted in one go.
// Leading blanks and signs are not accepted here. When not even a first character fits, end comes
// back equal to start, which is what parsenum checks.
void ESLexer::parseESValue(const QString &text, int start, int flags, int &end, double &value)
{
    enum State { Decimal, Octal, Hex, FractionStart, Fraction, Exponent, ExponentSign, ExponentDigits };
    const int length = int(text.size());
    auto at = [&](int i) { return i < length ? text.at(i).unicode() : ushort(0); };
    if (start >= length) {
        value = std::numeric_limits<double>::quiet_NaN();
        end = start;
        return;
    }
    State state = Decimal;
    int i = start;
    const ushort first = at(start);
    if (first == '.' && (flags & AllowFraction)) {
        state = FractionStart;
        i = start + 1;
    } else if (first == '0') {
        if (start + 1 >= length) {
            value = 0;
            end = start + 1;
            return;
        }
        const ushort second = at(start + 1);
        // The 0 already counts as a digit, so "0." goes straight to Fraction and is the number 0,
        // while a lone point stays in FractionStart and gives NaN below.
        if (second == '.' && (flags & AllowFraction)) {
            state = Fraction;
            i = start + 2;
        } else if ((second == 'x' || second == 'X') && (flags & AllowHex)) {
            state = Hex;
            i = start + 2;
        } else {
            // i stays on the 0, which is read again as a first digit and adds nothing: "017" is 1
            // * 8 + 7 = 15 with AllowOctal and 17 without.
            state = (flags & AllowOctal) ? Octal : Decimal;
        }
    }
    bool running = true;
    while (running && i < length) {
        const int cls = charClass(at(i));
        const ushort c = at(i);
        switch (state) {
        case Decimal:
            if (cls & Digit)
                ++i;
            else if ((cls & ExponentMark) && (flags & AllowFraction)) {
                ++i;
                state = Exponent;
            } else if (c == '.' && (flags & AllowFraction)) {
                ++i;
                state = Fraction;
            } else
                running = false;
            break;
        case Octal:
            if (cls & OctalDigit)
                ++i;
            else
                running = false;
            break;
        case Hex:
            if (cls & HexDigit)
                ++i;
            else
                running = false;
            break;
        case FractionStart:
        case Fraction:
            if (cls & Digit) {
                ++i;
                state = Fraction;
            } else if (cls & ExponentMark) {
                ++i;
                state = Exponent;
            } else
                running = false;
            break;
        case Exponent:
            if (cls & Sign) {
                ++i;
                state = ExponentSign;
            } else if (cls & Digit) {
                ++i;
                state = ExponentDigits;
            } else
                running = false;
            break;
        case ExponentSign:
        case ExponentDigits:
            if (cls & Digit) {
                ++i;
                state = ExponentDigits;
            } else
                running = false;
            break;
        }
    }
    if (state == FractionStart) {
        value = std::numeric_limits<double>::quiet_NaN();
        end = start;
        return;
    }
    // An exponent mark without digits is left out of the conversion but still counts as read:
    // "2e+" converts "2" and sets end to 3.
    int digitsEnd = i;
    if (state == Exponent)
        digitsEnd -= 1;
    else if (state == ExponentSign)
        digitsEnd -= 2;
    // For hex the two characters of the prefix are cut off, so "0x1F" converts "1F" to 31. A
    // prefix with nothing behind it passes an empty text and gives NaN.
    if (state == Octal)
        value = strtoi(text.mid(start, digitsEnd - start), 8);
    else if (state == Hex)
        value = strtoi(text.mid(start + 2, digitsEnd - start - 2), 16);
    else
        value = decimalValue(text.mid(start, digitsEnd - start));
    end = i;
}

// Sums up in a double, so a long input loses low digits beyond 2^53 instead of overflowing. "7F"
// in radix 16 gives 7 * 16 + 15 = 127, and a '9' in radix 8 raises the error.
double ESLexer::strtoi(const QString &text, int radix)
{
    if (text.isEmpty())
        return std::numeric_limits<double>::quiet_NaN();
    double value = 0;
    for (const QChar qc : text) {
        const ushort c = qc.unicode();
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'z')
            digit = c - 'a' + 10;
        else
            digit = int(c) - 'A' + 10;
        if (digit < 0 || digit >= radix)
            error(QStringLiteral("digit '%1' is not radix %2").arg(qc).arg(radix));
        value = value * radix + digit;
    }
    return value;
}
