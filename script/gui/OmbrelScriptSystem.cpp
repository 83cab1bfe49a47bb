#include "script/gui/OmbrelScriptSystem.h"

#include "foundation/HException.h"
#include "foundation/QTxHost.h"
#include "foundation/Seams.h"
#include "script/BuiltinScript.h"
#include "script/DWSysESClass.h"
#include "script/DebugScriptObject.h"
#include "script/ESString.h"
#include "script/gui/OmbrelScriptObject.h"
#include "script/gui/ScriptSystemHost.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <exception>
#include <new>

ScriptSystemHost *scriptSystemHost = nullptr;

void installStandardScriptObjects(ESContext *context, ScriptHostClasses &classes)
{
    auto ombrel = std::make_unique<OmbrelScriptObject>();
    ombrel->installScriptObject(context);
    classes.push_back(std::move(ombrel));

    auto script = std::make_unique<BuiltinScript>();
    script->install(context, 0, nullptr);
    classes.push_back(std::move(script));

    std::unique_ptr<DebugScriptObjectClass> debug;
    DebugScriptObject::install(context, debug);
    classes.push_back(std::move(debug));

    auto dwsys = std::make_unique<DWSysESClass>();
    dwsys->installScriptObject(context);
    classes.push_back(std::move(dwsys));
}

void installHostScriptObjects(ESContext *context, ScriptHostClasses &classes)
{
    if (scriptSystemHost)
        scriptSystemHost->installScriptObjects(context, classes);
    else
        installStandardScriptObjects(context, classes);
}

MyESContext::~MyESContext() = default;

bool MyESContext::carryOnExecuting()
{
    // The engine polls every few hundred instructions; events are pumped at most every 10 ms.
    if (m_processEvents && pollIntervalElapsed())
        QCoreApplication::processEvents();
    return !m_system.stopRequested();
}

namespace {

const QString runAction = QStringLiteral("ScriptRun");
const QString stopAction = QStringLiteral("JavaScriptStopScript");

void showError(const QString &caption, const QString &text)
{
    QWidget *parent = scriptSystemHost ? scriptSystemHost->messageParent() : nullptr;
    OmbrelMessageBox::popup(OmbrelMessageBox::Critical, parent, caption, text, QString(), 1);
}

void setRunning(bool running)
{
    Actions::setEnabled(stopAction, running);
    Actions::setEnabled(runAction, !running);
}

QStringList completionTexts(ESContext *context, const ESValue &value)
{
    QStringList texts;
    if (ESContext::isundef(value))
        return texts;
    if (!ESContext::isobj(value))
        return {context->toString(value)};
    // Collect first: a value's ToString may run script code that changes the table.
    std::vector<std::pair<ESString *, ESValue>> properties;
    const std::vector<ESValue> &elements = value.object->elements;
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (elements[i].kind != ESValue::Hole)
            properties.emplace_back(ESStringPool::number(std::uint32_t(i)), elements[i]);
    if (value.object->sparse) {
        for (const ESObject::Element *e : value.object->sparse->sorted())
            properties.emplace_back(ESStringPool::number(e->index), e->value);
    }
    for (const ESProperty &p : value.object->properties)
        if (p.name)
            properties.emplace_back(p.name, p.value);
    for (const auto &[name, v] : properties)
        texts << name->text << context->toString(v);
    return texts;
}

} // namespace

bool evaluateScriptIn(ESContext &context, const QString &script, QStringList &output, QString &caption,
                      QString &failure)
{
    caption = QStringLiteral("Script Runtime Error");
    try {
        const ESCompletion completion = context.eval(script);
        if (completion.type == ESCompletion::Throw) {
            failure = scriptThrownText(&context, completion.value);
            return false;
        }
        output += completionTexts(&context, completion.value);
        return true;
    } catch (const ESException &e) {
        // Turning the value into texts ran script code that threw: reported as the script's own
        // uncaught exception rather than let out to the caller.
        failure = safeScriptThrownText(&context, e.value);
    } catch (const ESFatalError &e) {
        caption = QStringLiteral("Script Fatal Error");
        failure = e.message;
    } catch (const std::bad_alloc &) {
        // Outside eval (turning the completion into texts): the IDE goes on running.
        failure = QStringLiteral("out of memory");
    } catch (const HException &) {
        throw;
    } catch (const std::exception &e) {
        failure = QStringLiteral("internal error: ") + QString::fromLocal8Bit(e.what());
    }
    return false;
}

namespace {

// A run's evaluation in a fresh context with the host objects. False with the caption and the
// text of what went wrong; an HException of a host object passes on.
bool evaluate(const ScriptSystem &system, const QString &script, bool processEvents, QStringList &output,
              QString &caption, QString &failure)
{
    // The classes outlive the context, which goes first (declared after them).
    ScriptHostClasses classes;
    std::unique_ptr<MyESContext> context = std::make_unique<MyESContext>(processEvents, system);
    mkexec(nullptr, context.get());
    context->globalClass->addToLoadPath(QTx::rootDirectory() + QStringLiteral("/bin"));
    installHostScriptObjects(context.get(), classes);
    return evaluateScriptIn(*context, script, output, caption, failure);
}

// Target scripts that start target scripts (a reset script calling TargetInterface.reset)
// end here rather than in a stack overflow.
constexpr int kMostNestedRuns = 8;

} // namespace

bool OmbrelScriptSystem::execute(const QString &script, bool processEvents, QStringList &output)
{
    if (m_executing) {
        showError(QStringLiteral("Error"), QStringLiteral("Script already running."));
        return false;
    }
    m_executing = true;
    m_stopRequested = false;
    const auto finish = qScopeGuard([&] {
        m_executing = false;
        setRunning(false);
    });
    setRunning(true);
    QString caption, failure;
    if (evaluate(*this, script, processEvents, output, caption, failure))
        return true;
    showError(caption, failure);
    return false;
}

bool OmbrelScriptSystem::executeReporting(const QString &script, QString &failure)
{
    QStringList output;
    QString caption;
    if (m_executing) {
        // Inside another run: that run keeps its state, and its stop request ends this one too.
        if (m_nestedRuns >= kMostNestedRuns) {
            failure = QStringLiteral("target scripts nested more than %1 deep").arg(kMostNestedRuns);
            return false;
        }
        ++m_nestedRuns;
        const auto leave = qScopeGuard([&] { --m_nestedRuns; });
        return evaluate(*this, script, false, output, caption, failure);
    }
    m_executing = true;
    m_stopRequested = false;
    const auto finish = qScopeGuard([&] {
        m_executing = false;
        setRunning(false);
    });
    setRunning(true);
    return evaluate(*this, script, false, output, caption, failure);
}

bool OmbrelScriptSystem::execute(const QString &script, bool processEvents)
{
    QStringList scratch;
    return execute(script, processEvents, scratch);
}

QStringList OmbrelScriptSystem::executeWithResult(const QString &script, bool processEvents)
{
    QStringList output;
    execute(script, processEvents, output);
    return output;
}

void OmbrelScriptSystem::requestStop()
{
    m_stopRequested = true;
}

// The message of an Error object, else "Uncaught exception: " and the value.
QString scriptThrownText(ESContext *context, const ESValue &value)
{
    if (context->isPrototypeOf(context->errorClass->prototype(), value))
        return context->toString(context->get(value.object, ESStringPool::intern(QStringLiteral("message"))));
    return QStringLiteral("Uncaught exception: ") + context->toString(value);
}

// The same, for a value whose conversion may raise again.
QString safeScriptThrownText(ESContext *context, const ESValue &value)
{
    try {
        return scriptThrownText(context, value);
    } catch (const ESException &) {
        return QStringLiteral("Uncaught exception");
    }
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("scriptSystemHost", "main window hosts", "scripts run without the IDE's objects",
           [] { return scriptSystemHost != nullptr; });
