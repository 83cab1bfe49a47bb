#include "expr/SimpleExpressionParser.h"

#include "foundation/HexDigit.h"
#include "foundation/ServiceScope.h"

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw ParserException(message);
}

// Plain literals ("4096", "0x40021000", "+0x18") are most of what memory maps and settings
// hold: read them directly, to the value the parser gives, without lexing a copy of the text.
// Anything else (octal, suffixes, operators, trailing text, more than 60 bits) goes to the parser.
bool plainLiteral(const char *text, uint64_t &value)
{
    const char *p = text;
    if (*p == '+')
        ++p;
    uint64_t v = 0;
    int digits = 0;
    if (p[0] == '0' && p[1] == 'x') { // ("0X" is no hex prefix to the parser)
        for (p += 2; hexDigitValue(*p) >= 0; ++p, ++digits)
            v = (v << 4) | unsigned(hexDigitValue(*p));
        if (digits > 15)
            return false;
    } else {
        if (p[0] == '0' && p[1] != 0)
            return false;
        for (; *p >= '0' && *p <= '9'; ++p, ++digits)
            v = v * 10 + unsigned(*p - '0');
        if (digits > 18)
            return false;
    }
    if (digits == 0 || *p != 0)
        return false;
    value = v;
    return true;
}

} // namespace

SimpleExpressionParser::SimpleExpressionParser() : ExpressionParser(nullptr)
{
    m_lexer = std::make_unique<CStyleLexer>();
    lexer = m_lexer.get();
}

SimpleExpressionParser::~SimpleExpressionParser() = default;

SimpleExpressionParser *SimpleExpressionParser::instance()
{
    static SimpleExpressionParser *shared = new SimpleExpressionParser;
    return shared;
}

void SimpleExpressionParser::install()
{
    if (!constantEvaluator)
        constantEvaluator = instance();
}

void SimpleExpressionParser::install(ServiceScope &scope)
{
    install();
    scope.atEnd([] {
        if (constantEvaluator == instance())
            constantEvaluator = nullptr;
    });
}

template <typename Text>
bool SimpleExpressionParser::evaluateText(const Text &text, ExpressionType &value)
{
    try {
        value = parseAndEvaluate(text, nullptr);
        return true;
    } catch (const ParserException &) {
        return false;
    }
}

unsigned long long SimpleExpressionParser::getUInteger(const char *text, bool &ok)
{
    uint64_t plain = 0;
    if (plainLiteral(text, plain)) {
        ok = true;
        return plain;
    }
    ExpressionType value;
    ok = evaluateText(text, value) && value.isNumberType();
    return ok ? value.getUInteger() : 0;
}

long long SimpleExpressionParser::getInteger(const char *text, bool &ok)
{
    uint64_t plain = 0;
    if (plainLiteral(text, plain)) {
        ok = true;
        return (long long)plain;
    }
    ExpressionType value;
    ok = evaluateText(text, value) && value.isNumberType();
    return ok ? value.getInteger() : 0;
}

bool SimpleExpressionParser::getBoolean(const char *text, bool &ok)
{
    ExpressionType value;
    ok = evaluateText(text, value) && value.getType() == ExpressionType::Boolean;
    return ok ? value.getBoolean() : false;
}

unsigned long long SimpleExpressionParser::getUInteger(const QString &text, bool &ok)
{
    ExpressionType value;
    ok = evaluateText(text, value) && value.isNumberType();
    return ok ? value.getUInteger() : 0;
}

long long SimpleExpressionParser::getInteger(const QString &text, bool &ok)
{
    ExpressionType value;
    ok = evaluateText(text, value) && value.isNumberType();
    return ok ? value.getInteger() : 0;
}

bool SimpleExpressionParser::getBoolean(const QString &text, bool &ok)
{
    ExpressionType value;
    ok = evaluateText(text, value) && value.getType() == ExpressionType::Boolean;
    return ok ? value.getBoolean() : false;
}

MarkerType *SimpleExpressionParser::getScopedIdentifier(const QStringList &names)
{
    fail(names.join(QStringLiteral("::")) + QStringLiteral(" symbol not found"));
}

MarkerType *SimpleExpressionParser::getIdentifier(const char *name)
{
    fail(QString::fromLatin1(name) + QStringLiteral(" symbol not found"));
}

MarkerType *SimpleExpressionParser::getRegister(const char *)
{
    fail(QStringLiteral("unknown register"));
}

bool SimpleExpressionParser::isUserTypeName(const char *)
{
    return false;
}

ExpressionType SimpleExpressionParser::cast(BaseType *, const ExpressionType &)
{
    fail(QStringLiteral("cannot cast"));
}

ExpressionType SimpleExpressionParser::getDereference(MarkerType *, unsigned)
{
    fail(QStringLiteral("cannot dereference"));
}

ExpressionType SimpleExpressionParser::getDereference(MarkerType *, const char *)
{
    fail(QStringLiteral("cannot dereference"));
}

ExpressionType SimpleExpressionParser::getDereference(MarkerType *, const QStringList &)
{
    fail(QStringLiteral("cannot dereference"));
}

ExpressionType SimpleExpressionParser::assign(MarkerType *, const ExpressionType &)
{
    fail(QStringLiteral("this symbol not found"));
}

ExpressionType SimpleExpressionParser::getValue(MarkerType *)
{
    fail(QStringLiteral("this symbol not found"));
}
