#include "foundation/ConstantEvaluator.h"

#include "foundation/Seams.h"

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

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("constantEvaluator", "constant evaluator", "every constant evaluation fails",
           [] { return constantEvaluator != nullptr; });
