/*
 * Feeds strings to the Forth interpreter in one context, so that definitions and cells carry over
 * from call to call, and turns the data stack into text that tests can compare.
 */
#include "forth/tests/ForthSupport.h"

ForthRun::ForthRun() : context(std::make_unique<FSContext>())
{
    init_core(context.get());
    context->messages = &sink;
}

QString ForthRun::eval(const QString &text)
{
    StringSource source(text.toLatin1());
    Source *saved = context->source;
    context->source = &source;
    const QString result = interpreter(context.get());
    // The source lives in this call's frame, so the context must not keep its address.
    context->source = saved;
    return result;
}

QString ForthRun::stack() const
{
    QStringList cells;
    Stack &s = context->dataStack;
    for (int i = s.depth() - 1; i >= 0; --i)
        cells << dot(s.pick(i));
    return cells.join(QLatin1Char(' '));
}

QString ForthRun::run(const QString &text)
{
    const QString result = eval(text);
    if (result.isEmpty())
        return stack();
    return QStringLiteral("error: ") + result + QStringLiteral(" | ") + stack();
}
