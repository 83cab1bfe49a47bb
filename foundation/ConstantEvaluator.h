// Evaluation of the constant expressions in XML directives ("0x2000+0x400", "1<<12", "2==2").
// The expression library implements it (SimpleExpressionParser); the program, or the library
// that loads such files, installs it.
#pragma once

#include <QString>

class ConstantEvaluator
{
public:
    virtual ~ConstantEvaluator() = default;

    // The value of the text; ok is false (and the result 0 / false) when the text does not
    // evaluate or gives a value of the wrong kind.
    virtual unsigned long long getUInteger(const QString &text, bool &ok) = 0;
    virtual long long getInteger(const QString &text, bool &ok) = 0;
    virtual bool getBoolean(const QString &text, bool &ok) = 0;
};

// The program's evaluator; null until one is installed, and every evaluation then fails.
extern ConstantEvaluator *constantEvaluator;

// The evaluator or, when none is installed, one whose every evaluation fails. Never null.
ConstantEvaluator &constantEvaluation();
