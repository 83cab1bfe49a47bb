// The lexer half of STAPLParser: characters to tokens, one token of lookahead.
#include "target/stapl/STAPLParser.h"

namespace {

// Keyword texts in token order from STAPL_TOKEN_ACTION (36) to STAPL_TOKEN_IRUPDATE (106); the
// empty entry is 75, STAPL_TOKEN_REQUIRED, which has no keyword.
const char *const keywordTexts[] = {
    "ACTION", "BOOLEAN", "CALL", "CRC", "DATA", "DRSCAN", "DRSTOP", "ENDDATA", "ENDPROC", "EXIT",
    "EXPORT", "FOR", "GOTO", "IF", "INTEGER", "IRSCAN", "IRSTOP", "NEXT", "NOTE", "POP", "POSTDR",
    "POSTIR", "PREDR", "PREIR", "PRINT", "PROCEDURE", "PUSH", "STATE", "TRST", "WAIT", "BOOL",
    "CAPTURE", "CHR$", "COMPARE", "CYCLES", "INT", "MAX", "OPTIONAL", "RECOMMENDED", "", "STEP",
    "THEN", "TO", "USES", "USEC", "VECTOR", "VMAP", "FREQUENCY", "BEGIN", "END", "ELSE", "WHILE",
    "WEND", "REPEAT", "UNTIL", "RESET", "IDLE", "DRSELECT", "DRCAPTURE", "DRSHIFT", "DREXIT1",
    "DRPAUSE", "DREXIT2", "DRUPDATE", "IRSELECT", "IRCAPTURE", "IRSHIFT", "IREXIT1", "IRPAUSE",
    "IREXIT2", "IRUPDATE",
};
static_assert(std::size(keywordTexts) == STAPL_TOKEN_IRUPDATE - STAPL_TOKEN_ACTION + 1);

// Display names of the special tokens and the punctuation (0 to 35).
const char *const punctuationNames[] = {
    "end of file", "unknown", "identifier", "decimal number", "bit vector", "unknown", "string",
    "';'", "'='", "'=='", "'!='", "'<='", "'>='", "'<'", "'>'", "','", "'['", "']'", "'('", "')'",
    "'*'", "'/'", "'+'", "'-'", "'%'", "'&'", "'&&'", "'|'", "'||'", "'!'", "'~'", "'^'", "'<<'",
    "'>>'", "'..'", "':'",
};
static_assert(std::size(punctuationNames) == STAPL_TOKEN_COLON + 1);

bool isLetter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

int hexDigit(int c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// White space inside constants.
bool isConstantSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

STAPLValue STAPLParser::constantValue = [] {
    STAPLValue v;
    v.type = STAPLValue::BooleanArray;
    return v;
}();

STAPLParser::STAPLParser()
{
    for (int i = 0; i < int(std::size(keywordTexts)); ++i)
        if (*keywordTexts[i])
            keywords.insert(QLatin1String(keywordTexts[i]), STAPLToken(STAPL_TOKEN_ACTION + i));
}

QString STAPLParser::tokenName(int token) const
{
    if (token >= 0 && token <= STAPL_TOKEN_COLON)
        return QLatin1String(punctuationNames[token]);
    for (auto it = keywords.begin(); it != keywords.end(); ++it)
        if (it.value() == token)
            return it.key();
    return QStringLiteral("unknown");
}

int STAPLParser::getChar()
{
    for (;;) {
        if (pos >= unsigned(source.size())) {
            ch = 0;
            return 0;
        }
        ch = source.at(qsizetype(pos)).unicode();
        ++pos;
        if (ch == '\r')
            continue; // never delivered: CR LF reads as LF, a lone CR is dropped
        if (ch == '\n')
            ++line;
        return ch;
    }
}

void STAPLParser::parseDecimalConstant()
{
    std::uint32_t n = 0; // wraps on overflow, as 32-bit two's complement
    while (isDigit(ch)) {
        n = n * 10u + std::uint32_t(ch - '0');
        getChar();
    }
    number = std::int32_t(n);
}

// #0101: the first digit written is element 0.
void STAPLParser::parseBinaryConstant()
{
    constantValue.elements.clear();
    constantValue.type = STAPLValue::BooleanArray;
    for (;;) {
        if (ch == '0' || ch == '1') {
            constantValue.elements.append(ch - '0');
            getChar();
        } else if (isConstantSpace(ch)) {
            getChar();
        } else {
            return;
        }
    }
}

// $1F: element i is bit i of the whole number, so the last digit written gives elements 0 to
// 3. The digits are gathered first and laid out once, keeping long constants linear.
void STAPLParser::parseHexConstant()
{
    constantValue.elements.clear();
    constantValue.type = STAPLValue::BooleanArray;
    std::vector<std::uint8_t> digits;
    for (;;) {
        const int v = hexDigit(ch);
        if (v >= 0) {
            digits.push_back(std::uint8_t(v));
            getChar();
        } else if (isConstantSpace(ch)) {
            getChar();
        } else {
            break;
        }
    }
    constantValue.elements.reserve(qsizetype(digits.size()) * 4);
    for (size_t i = digits.size(); i-- > 0;)
        for (int b = 0; b < 4; ++b)
            constantValue.elements.append((digits[i] >> b) & 1);
}

STAPLToken STAPLParser::getToken()
{
    for (;;) {
        if (ch == 0)
            return token = STAPL_TOKEN_EOF;
        if (isLetter(ch)) {
            tokenText.clear();
            while (isLetter(ch) || isDigit(ch) || ch == '_' || ch == '$') {
                tokenText.append(QChar(ch).toUpper());
                getChar();
            }
            const auto it = keywords.constFind(tokenText);
            return token = it != keywords.constEnd() ? it.value() : STAPL_TOKEN_IDENTIFIER;
        }
        if (ch == '\t' || ch == '\n' || ch == '\v' || ch == ' ') {
            getChar();
            continue;
        }
        if (ch == '\'') {
            while (ch != 0 && ch != '\n')
                getChar();
            continue;
        }
        if (ch == '"') {
            tokenText.clear();
            getChar();
            while (ch != 0 && ch != '"' && ch != '\n') {
                tokenText.append(QChar(ch));
                getChar();
            }
            if (ch == '"')
                getChar();
            return token = STAPL_TOKEN_STRING;
        }
        if (isDigit(ch)) {
            parseDecimalConstant();
            return token = STAPL_TOKEN_NUMBER;
        }
        const int c = ch;
        getChar();
        // The two-character forms are recognised greedily on the character after the first.
        auto pair = [&](int second, STAPLToken both, STAPLToken single) {
            if (ch == second) {
                getChar();
                return token = both;
            }
            return token = single;
        };
        switch (c) {
        case '#':
            parseBinaryConstant();
            return token = STAPL_TOKEN_BIT_VECTOR;
        case '$':
            parseHexConstant();
            return token = STAPL_TOKEN_BIT_VECTOR;
        case '!': return pair('=', STAPL_TOKEN_NE, STAPL_TOKEN_NOT);
        case '%': return token = STAPL_TOKEN_MOD;
        case '&': return pair('&', STAPL_TOKEN_ANDAND, STAPL_TOKEN_AND);
        case '(': return token = STAPL_TOKEN_LPAREN;
        case ')': return token = STAPL_TOKEN_RPAREN;
        case '*': return token = STAPL_TOKEN_MUL;
        case '+': return token = STAPL_TOKEN_PLUS;
        case ',': return token = STAPL_TOKEN_COMMA;
        case '-': return token = STAPL_TOKEN_MINUS;
        case '/': return token = STAPL_TOKEN_DIV;
        case ':': return token = STAPL_TOKEN_COLON;
        case ';': return token = STAPL_TOKEN_SEMICOLON;
        case '<':
            if (ch == '=') {
                getChar();
                return token = STAPL_TOKEN_LE;
            }
            return pair('<', STAPL_TOKEN_SHL, STAPL_TOKEN_LT);
        case '=': return pair('=', STAPL_TOKEN_EQ, STAPL_TOKEN_ASSIGN);
        case '>':
            if (ch == '=') {
                getChar();
                return token = STAPL_TOKEN_GE;
            }
            return pair('>', STAPL_TOKEN_SHR, STAPL_TOKEN_GT);
        case '[': return token = STAPL_TOKEN_LBRACKET;
        case ']': return token = STAPL_TOKEN_RBRACKET;
        case '^': return token = STAPL_TOKEN_XOR;
        case '|': return pair('|', STAPL_TOKEN_OROR, STAPL_TOKEN_OR);
        case '~': return token = STAPL_TOKEN_TILDE;
        case '.':
            if (ch == '.') {
                getChar();
                return token = STAPL_TOKEN_RANGE;
            }
            error(QStringLiteral("bad character ignored"));
            continue;
        default:
            error(QStringLiteral("bad character ignored"));
            continue;
        }
    }
}
