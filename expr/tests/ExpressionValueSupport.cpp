/*
 * Turns expression values into short texts that tests can compare, and applies operators named by
 * their C spelling. The callable form of describe runs its argument and passes the result to the
 * value form, so a test can wrap an applyUnary or applyBinary call and check values and parser
 * errors as one kind of string.
 */
#include "ExpressionValueSupport.h"

#include <cstdio>

namespace exprtest {

std::string describe(const ExpressionType &v)
{
    char text[128];
    const std::string size = "/" + std::to_string(v.getSizeInBytes());
    switch (v.getType()) {
    case ExpressionType::Boolean:
        return v.getBoolean() ? "Boolean:true" : "Boolean:false";
    case ExpressionType::Integer:
        // The signed cast decides how the bits read: with all 64 set this gives -1, while the
        // UInteger case shows the same bits as 0xffffffffffffffff.
        return "Integer:" + std::to_string(static_cast<long long>(v.rawBits())) + size;
    case ExpressionType::UInteger:
        std::snprintf(text, sizeof text, "UInteger:0x%llx", static_cast<unsigned long long>(v.rawBits()));
        return text + size;
    case ExpressionType::Floating:
        // Seventeen significant digits tell any two doubles apart, so a rounding difference in the
        // last bit changes the text.
        std::snprintf(text, sizeof text, "Floating:%.17g", v.getFloating());
        return text + size;
    case ExpressionType::String:
        return "String:" + v.getString().toStdString();
    case ExpressionType::Marker:
        return "Marker";
    default:
        return "None";
    }
}

std::string describe(const std::function<ExpressionType()> &f)
{
    try {
        // The call must sit inside the try, because evaluating the operator is what may throw.
        return describe(f());
    } catch (const ParserException &e) {
        return "!" + e.getCause().toStdString();
    }
}

ExpressionType applyUnary(const std::string &op, ExpressionType v)
{
    if (op == "-") return -v;
    if (op == "~") return ~v;
    if (op == "!") return !v;
    throw ParserException(QStringLiteral("bad test operator"));
}

ExpressionType applyBinary(ExpressionType l, const std::string &op, ExpressionType r)
{
    if (op == "+") return l + r;
    if (op == "-") return l - r;
    if (op == "*") return l * r;
    if (op == "/") return l / r;
    if (op == "%") return l % r;
    if (op == "&") return l & r;
    if (op == "|") return l | r;
    if (op == "^") return l ^ r;
    if (op == "&&") return l && r;
    if (op == "||") return l || r;
    if (op == "==") return l == r;
    if (op == "!=") return l != r;
    if (op == "<") return l < r;
    if (op == ">") return l > r;
    if (op == "<=") return l <= r;
    if (op == ">=") return l >= r;
    if (op == "<<") return l << r;
    if (op == ">>") return l >> r;
    throw ParserException(QStringLiteral("bad test operator"));
}

} // namespace exprtest
