/*
 * Drives a command-line script run and turns script failures into C++ exceptions. runScripts
 * handles definitions, then files, then the joined lines, all in one context, so later steps see
 * the globals left by earlier ones. Each file and the joined text end in checkESCompletion, whose
 * exception stops the remaining steps.
 */
#include "script/ScriptRunner.h"

#include "foundation/HException.h"
#include "script/ESClass.h"
#include "script/ESContext.h"
#include "script/ESErrors.h"
#include "script/ESNativeError.h"
#include "script/ESNativeGlobal.h"
#include "script/ESObject.h"
#include "script/ESString.h"

void checkESCompletion(ESContext *context, const ESCompletion &completion)
{
    if (completion.type != ESCompletion::Throw)
        return;
    const ESValue &value = completion.value;
    // errorClass is tested first because the prototype check dereferences it; without it even an
    // Error object takes the general message below.
    if (value.isObject() && context->errorClass && context->isPrototypeOf(context->errorClass->prototype(), value)) {
        ESObject *error = value.object;
        const ESValue message = error->esClass->get(context, error, ESStringPool::intern(QStringLiteral("message")));
        throw HException(context->toString(message, 10));
    }
    throw HException(QStringLiteral("uncaught exception - ") + context->toString(value, 10));
}

void runScripts(ESContext *context, const ScriptRunSettings &settings, FILE *log)
{
    for (const QString &definition : settings.definitions) {
        // Empty parts are dropped, so "x" and "x=" both define x as an empty string, and "=" alone
        // is skipped.
        const QStringList parts = definition.split(QLatin1Char('='), Qt::SkipEmptyParts);
        if (parts.isEmpty())
            continue;
        const QString name = parts.at(0);
        const QString value = parts.size() > 1 ? parts.at(1) : QString();
        if (settings.verbose)
            std::fprintf(log, "defining: %s=%s\n", name.toLocal8Bit().constData(), value.toLocal8Bit().constData());
        context->valinstant(context->global, 0, ESStringPool::intern(name),
                            ESValue::fromString(ESStringPool::intern(value)));
    }
    for (const QString &file : settings.loads) {
        if (settings.verbose)
            std::fprintf(log, "loading: %s\n", file.toLocal8Bit().constData());
        std::fflush(log);
        ESCompletion completion;
        // A false return means the file could not be loaded; an exception thrown by its script
        // arrives in completion instead.
        if (!context->globalClass->load(context, file, completion))
            throw HException(QStringLiteral("cannot load ") + file);
        checkESCompletion(context, completion);
    }
    // Joining with a newline keeps a // comment in one argument from swallowing the next.
    const QString text = settings.lines.join(QLatin1Char('\n'));
    if (!text.isEmpty()) {
        if (settings.verbose)
            std::fprintf(log, "executing: %s\n", text.toLocal8Bit().constData());
        std::fflush(log);
        checkESCompletion(context, context->eval(text));
    }
}

void StreamScriptConsole::appendLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_stream);
    std::fputc('\n', m_stream);
}
