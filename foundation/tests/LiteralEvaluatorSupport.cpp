// The foundation tests' constant evaluator: integer literals only (decimal, 0x hex, 0 octal) and
// the Boolean words, so loop bounds and offsets of XML directives evaluate without the expression
// library above. Directives that evaluate real expressions are tested with that library.
#include "foundation/ConstantEvaluator.h"

#include <QString>

namespace {

class LiteralEvaluator : public ConstantEvaluator
{
public:
    unsigned long long getUInteger(const QString &text, bool &ok) override
    {
        const unsigned long long value = text.trimmed().toULongLong(&ok, 0);
        return ok ? value : 0;
    }
    long long getInteger(const QString &text, bool &ok) override
    {
        const long long value = text.trimmed().toLongLong(&ok, 0);
        return ok ? value : 0;
    }
    bool getBoolean(const QString &text, bool &ok) override
    {
        const QString t = text.trimmed();
        ok = t == QLatin1String("true") || t == QLatin1String("false");
        return t == QLatin1String("true");
    }
};

[[maybe_unused]] const bool installed = [] {
    static LiteralEvaluator evaluator;
    if (!constantEvaluator)
        constantEvaluator = &evaluator;
    return true;
}();

} // namespace
