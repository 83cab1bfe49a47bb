// Helpers for the expression tests: short value constructors, a one-line description of a
// value, and a marker whose value and calls the test controls.
#pragma once

#include "expr/ExpressionType.h"

#include <QStringList>

#include <functional>
#include <ostream>
#include <string>

// Readable gtest messages for Qt texts.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{' << l.join(QStringLiteral(" | ")).toStdString() << '}';
}

namespace exprtest {

inline ExpressionType I(long long v, unsigned size = 8, unsigned bits = 0) { return ExpressionType(v, size, bits); }
inline ExpressionType U(unsigned long long v, unsigned size = 8, unsigned bits = 0) { return ExpressionType(v, size, bits); }
inline ExpressionType F(double v, unsigned size = 8) { return ExpressionType(v, size); }
inline ExpressionType B(bool v) { return ExpressionType(v); }
inline ExpressionType S(const char *text) { return ExpressionType(QString::fromLatin1(text), 0); }

// "Integer:-3/4" (kind, value, size in bytes), "UInteger:0x3ff0000000000001/8",
// "Floating:3.5/8", "Boolean:true", "String:abc", "None", or "!message" for a
// ParserException.
std::string describe(const ExpressionType &v);
std::string describe(const std::function<ExpressionType()> &f);

// Applies a unary ("-", "~", "!") or binary operator by its C spelling.
ExpressionType applyUnary(const std::string &op, ExpressionType v);
ExpressionType applyBinary(ExpressionType l, const std::string &op, ExpressionType r);

// A debugged object for tests: holds a value and records the calls made to it (in its own
// log, or in a log shared with a parser).
class FakeMarker : public MarkerType
{
public:
    explicit FakeMarker(const QString &name, ExpressionType value = ExpressionType(0LL, 4u),
                        QStringList *sharedLog = nullptr)
        : name(name), value(value), m_log(sharedLog ? sharedLog : &log) {}
    QString getValueAsString() override { m_log->append(QStringLiteral("str ") + name); return QStringLiteral("<") + name + QStringLiteral(">"); }
    ExpressionType getValue() override { m_log->append(QStringLiteral("get ") + name); return value; }
    bool equiv(const MarkerType *other) const override { return other == this; }
    bool lt(const MarkerType *other) const override { return this < other; }
    void setValue(const QString &text) override { m_log->append(QStringLiteral("set ") + name + QLatin1Char('=') + text); }

    QString name;
    ExpressionType value;
    QStringList log;

private:
    QStringList *m_log;
};

} // namespace exprtest
