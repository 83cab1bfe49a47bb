// print(...) of the test scripts: its arguments as text, separated by blanks, go to a sink as
// one line. Installed as a global function of a context; the class must outlive the context.
#pragma once

#include "script/ESClass.h"
#include "script/ESContext.h"
#include "script/ESNativeGlobal.h"

#include <QStringList>

#include <functional>
#include <utility>

class PrintFunction : public ESClass
{
public:
    explicit PrintFunction(std::function<void(const QString &)> sink) : ESClass("print"), m_sink(std::move(sink)) {}
    void install(ESContext *context)
    {
        biinst(context, context->global, Builtin("print", "print", 1, false, 1), context->functionPrototype, this,
               DontEnum);
    }
    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override
    {
        if (function->builtinId != 1) {
            ESClass::call(context, function, thisObject, argc, args);
            return;
        }
        QStringList parts;
        for (int i = 0; i < argc; ++i)
            parts << context->toString(args[i]);
        m_sink(parts.join(QLatin1Char(' ')));
        args[0] = g_undefined;
    }

private:
    std::function<void(const QString &)> m_sink;
};
