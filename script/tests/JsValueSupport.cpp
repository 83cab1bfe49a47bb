/*
 * Turns short JavaScript source texts into engine values and into expressions for node, and reads
 * node's printed numbers back as doubles, so one table entry can serve both sides of a comparison.
 * Texts that JSON cannot express are matched by exact spelling first; what is left goes through
 * Qt's JSON parser.
 */
#include "JsValueSupport.h"

#include "script/ESString.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace estest {

ESValue build(ESContext *c, const QString &input)
{
    if (input == QLatin1String("undefined"))
        return ESValue();
    if (input == QLatin1String("null"))
        return g_null;
    if (input == QLatin1String("true"))
        return g_true;
    if (input == QLatin1String("false"))
        return g_false;
    if (input == QLatin1String("NaN"))
        return ESValue::fromNumber(NaN);
    if (input == QLatin1String("Infinity"))
        return ESValue::fromNumber(Infinity);
    if (input == QLatin1String("-Infinity"))
        return ESValue::fromNumber(-Infinity);
    if (input == QLatin1String("-0"))
        return ESValue::fromNumber(-0.0);
    if (input == QLatin1String("{}"))
        return ESValue::fromObject(c->mkobj(c->objectPrototype, c->objectClass));
    if (input == QLatin1String("new Boolean(false)"))
        return c->ToObject(g_false);
    // The t only picks the kind of string and is cut off before parsing: t"ab" is parsed as "ab"
    // and goes to mktext, while a plain "ab" is interned.
    const bool text = input.startsWith(QLatin1String("t\""));
    // QJsonDocument takes only an array or object at the top level, so a lone 5 is wrapped as [5].
    const QJsonArray parsed = QJsonDocument::fromJson(("[" + (text ? input.mid(1) : input) + "]").toUtf8()).array();
    EXPECT_EQ(parsed.size(), 1) << "bad input " << input.toStdString();
    if (parsed.isEmpty())
        return ESValue();
    if (parsed[0].isString()) {
        return text ? c->mktext(parsed[0].toString())
                    : ESValue::fromString(ESStringPool::intern(parsed[0].toString()));
    }
    return ESValue::fromNumber(input.toDouble());
}

QString nodeInput(const char *input)
{
    QString s = QString::fromUtf8(input);
    // The parentheses make node read {} as an object literal; at the start of a statement it would
    // be an empty block.
    return s.startsWith(QLatin1String("t\"")) ? s.mid(1) : QLatin1Char('(') + s + QLatin1Char(')');
}

double readNumber(const QString &text)
{
    if (text == QLatin1String("NaN"))
        return NaN;
    if (text == QLatin1String("Infinity"))
        return Infinity;
    if (text == QLatin1String("-Infinity"))
        return -Infinity;
    if (text == QLatin1String("-0"))
        return -0.0;
    bool ok = false;
    const double d = text.toDouble(&ok);
    EXPECT_TRUE(ok) << "not a number text: " << text.toStdString();
    return d;
}

bool sameValue(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    // The sign bits are compared because == holds +0 and -0 to be equal.
    return a == b && std::signbit(a) == std::signbit(b);
}

} // namespace estest
