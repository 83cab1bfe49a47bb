#include "foundation/ConstantEvaluator.h"

ConstantEvaluator *constantEvaluator = nullptr;

namespace {

struct NoEvaluator : ConstantEvaluator
{
    unsigned long long getUInteger(const QString &, bool &ok) override
    {
        ok = false;
        return 0;
    }
    long long getInteger(const QString &, bool &ok) override
    {
        ok = false;
        return 0;
    }
    bool getBoolean(const QString &, bool &ok) override
    {
        ok = false;
        return false;
    }
};

} // namespace

ConstantEvaluator &constantEvaluation()
{
    static NoEvaluator none;
    return constantEvaluator ? *constantEvaluator : none;
}
