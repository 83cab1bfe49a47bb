// Evaluates constant expressions written in settings, memory maps and XML conditions
// ("0x2000+0x400", "1<<12", "2==2"). Every hook that needs symbols, registers or memory
// fails, so only literals and operators evaluate.
#pragma once

#include "expr/ExpressionParser.h"
#include "foundation/ConstantEvaluator.h"

#include <QString>

#include <memory>

class ServiceScope;

class SimpleExpressionParser : public ExpressionParser, public ConstantEvaluator
{
public:
    SimpleExpressionParser();
    ~SimpleExpressionParser() override;

    // The shared instance, created on first use and kept for the run.
    static SimpleExpressionParser *instance();
    // Makes the shared instance the foundation's constantEvaluator unless one is installed.
    static void install();
    // The same for the scope's life: at its end the evaluator is emptied again if it is still
    // the shared instance.
    static void install(ServiceScope &scope);

    // The value of the text; ok is false (and the result 0 / false) when the text does not
    // evaluate or gives a value of the wrong kind. Text left after a complete expression is an
    // error. getBoolean accepts only a boolean value (a comparison, !, && or || of booleans).
    unsigned long long getUInteger(const char *text, bool &ok);
    long long getInteger(const char *text, bool &ok);
    bool getBoolean(const char *text, bool &ok);
    unsigned long long getUInteger(const QString &text, bool &ok) override;
    long long getInteger(const QString &text, bool &ok) override;
    bool getBoolean(const QString &text, bool &ok) override;

    MarkerType *getScopedIdentifier(const QStringList &names) override;
    MarkerType *getIdentifier(const char *name) override;
    MarkerType *getRegister(const char *name) override;
    bool isUserTypeName(const char *name) override;
    ExpressionType cast(BaseType *type, const ExpressionType &value) override;
    ExpressionType getDereference(MarkerType *object, unsigned index) override;
    ExpressionType getDereference(MarkerType *object, const char *member) override;
    ExpressionType getDereference(MarkerType *object, const QStringList &member) override;
    ExpressionType assign(MarkerType *target, const ExpressionType &value) override;
    ExpressionType getValue(MarkerType *object) override;

private:
    template <typename Text> bool evaluateText(const Text &text, ExpressionType &value);

    std::unique_ptr<CStyleLexer> m_lexer;
};
