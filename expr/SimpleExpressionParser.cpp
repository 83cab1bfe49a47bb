#include "expr/SimpleExpressionParser.h"

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw ParserException(message);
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
    ExpressionType value;
    ok = evaluateText(text, value) && value.isNumberType();
    return ok ? value.getUInteger() : 0;
}

long long SimpleExpressionParser::getInteger(const char *text, bool &ok)
{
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
