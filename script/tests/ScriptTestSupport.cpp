/*
 * Runs source text in a context it owns and flattens the completion into one string, so tests can
 * compare results and errors alike as text. It also lists a code object together with the
 * functions nested in it.
 */
#include "script/tests/ScriptTestSupport.h"

#include "script/ESCode.h"
#include "script/ESContext.h"
#include "script/ESString.h"

#include <QStringList>

ScriptContext::ScriptContext() : m_context(mkexec()) {}

ScriptContext::~ScriptContext()
{
    delete m_context;
}

QString ScriptContext::describe(const ESCompletion &completion)
{
    // Any completion type other than Normal is reported as a throw.
    if (completion.type == ESCompletion::Normal)
        return m_context->toString(completion.value);
    const ESValue &v = completion.value;
    if (v.isObject() && m_context->iserrorobj(v.object)) {
        const ESValue name = m_context->get(v.object, ESStringPool::intern(QStringLiteral("name")));
        const ESValue message = m_context->get(v.object, ESStringPool::intern(QStringLiteral("message")));
        return QStringLiteral("throw ") + m_context->toString(name) + QStringLiteral(": ")
            + m_context->toString(message);
    }
    return QStringLiteral("throw ") + m_context->toString(v);
}

QString ScriptContext::run(const QString &source)
{
    return describe(m_context->eval(source));
}

namespace {

void appendListing(ESContext *context, const ESCode *code, int depth, QString &out)
{
    const QString indent(depth * 2, QLatin1Char(' '));
    const QStringList lines = esListing(context->global, code).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines)
        out += indent + line + QLatin1Char('\n');
    // The heading keeps the parent's indent and the body goes one level deeper: at depth 1 the
    // heading has two blanks and the listing below it four.
    for (size_t i = 0; i < code->functions.size(); ++i) {
        out += indent + QStringLiteral("function #%1:\n").arg(i);
        appendListing(context, code->functions[i], depth + 1, out);
    }
}

} // namespace

QString listingOf(ESContext *context, const ESCode *code)
{
    QString out;
    appendListing(context, code, 0, out);
    return out;
}
