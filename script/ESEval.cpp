// Evaluation of source text: the compiler in front of the interpreter.
#include "script/ESCompiler.h"
#include "script/ESContext.h"

ESCompletion ESContext::eval(const QString &text)
{
    return evaluate([this, &text]() -> ESCode * {
        ESCompiler compiler(this);
        compiler.setSource(text);
        return compiler.parse();
    });
}
