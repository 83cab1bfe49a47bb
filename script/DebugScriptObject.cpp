/*
 * Installs the global script object Debug from a table of method names, ids and help texts, and
 * carries out its evaluate method. A script call arrives from ESContext::call, which dispatches
 * through the function's class, and the id then selects the method. The expression is evaluated in
 * the debugger's frame 0, the value builder makes a script value of the outcome, and that goes
 * back in args[0]. The debugger and the builder factory are globals filled from outside. The
 * factory must be set before a class object is constructed, since it is read there and not at each
 * call.
 */
#include "script/DebugScriptObject.h"

#include "expr/ParserException.h"
#include "foundation/Seams.h"
#include "script/ESContext.h"
#include "script/ESString.h"
#include "script/ScriptDebugger.h"

// Null until a debugger is set, and call tests it before using it. The pointer does not own:
// nothing here deletes the debugger.
ScriptDebugger *scriptDebugger = nullptr;
// Asked once for each class constructed without a builder. An empty function and one that returns
// null both lead to the same fallback, NoValueBuilder.
std::function<std::unique_ptr<ScriptValueBuilder>()> scriptValueBuilderFactory;

namespace {

// Reports nothing: evaluate then yields undefined.
class NoValueBuilder : public ScriptValueBuilder
{
public:
    // Null is accepted like a context, which matters because Unbind passes null at the end of each
    // evaluate.
    void init(ESContext *) override {}
    ESValue getESValue() override { return ESValue(); }
};

struct Method
{
    const char *name;
    const char *helpName;
    int argumentCount;
    // Compared with DebugScriptObjectClass::Evaluate in call, so the evaluate entry and that
    // enumerator must both stay 12. The ids do not follow the table's order: stepout has 11 and
    // stands before go with 10.
    int id;
    const char *help;
};

// In install order; ids 2, 13 and 15 are unused.
const Method methods[] = {
    {"breakexpr", "Debug.property.breakexpr", 1, 0,
     "<b>Debug.breakexpr(expression, count, hardware)</b> set a breakpoint on <i>expression</i>, with optional "
     "ignore <i>count</i> and use <i>hardware</i> parameters. Return the, none zero, allocated breakpoint number."},
    {"breakline", "Debug.property.breakline", 2, 1,
     "<b>Debug.breakline(filename, linenumber, temporary, count, hardware)</b> set a breakpoint on "
     "<i>filename</i> and <i>linenumber</i>, with optional <i>temporary</i>, ignore <i>count</i> and use "
     "<i>hardware</i> parameters. Return the, none zero, allocated breakpoint number."},
    {"breaknow", "Debug.property.breaknow", 0, 3, "<b>Debug.breaknow()</b> break execution now."},
    {"deletebreak", "Debug.property.deletebreak", 1, 4,
     "<b>Debug.deletebreak(number)</b> delete the specified breakpoint or all breakpoints if zero is supplied."},
    {"showbreak", "Debug.property.showbreak", 1, 5,
     "<b>Debug.showbreak(number)</b> show information on the specified breakpoint or all breakpoints if zero is "
     "supplied."},
    {"showexceptions", "Debug.property.showexceptions", 1, 6, "<b>Debug.showexceptions()</b> show the exceptions."},
    {"enableexception", "Debug.property.enableexception", 1, 7,
     "<b>Debug.enableexception(exception, enable)</b> <i>enable</i> break on <i>exception</i>."},
    {"stepinto", "Debug.property.stepinto", 0, 8, "<b>Debug.stepinto()</b> step an instruction or a statement."},
    {"stepover", "Debug.property.stepover", 0, 9,
     "<b>Debug.stepover()</b> step an instruction or a statement stepping over function calls."},
    {"stepout", "Debug.property.stepout", 0, 11,
     "<b>Debug.stepout()</b> continue execution and break on return from current function."},
    {"go", "Debug.property.go", 0, 10, "<b>Debug.go()</b> continue execution."},
    {"evaluate", "Debug.prototype.evaluate", 1, 12,
     "<b>Debug.evaluate(expression)</b> evaluates debug <i>expression</i> and returns it as a JavaScript value."},
    {"print", "Debug.property.print", 1, 14,
     "<b>Debug.print(expression, fmt)</b> evaluate and display debug<i>expression</i> using optional <i>fmt</i>. "
     "Supported formats are <i>b</i> binary, <i>c</i> character, <i>d</i> decimal, <i>e</i> scientific float, "
     "<i>f</i> decimal float, <i>g</i> scientific or decimal float, <i>i</i> signed decimal, <i>o</i> octal, "
     "<i>p</i> pointer value, <i>s</i> null terminated string, <i>u</i> unsigned decimal, <i>x</i> hexadecimal."},
    {"printlocals", "Debug.property.printlocals", 1, 16, "<b>Debug.printlocals()</b> display local variables."},
    {"printglobals", "Debug.property.printglobals", 1, 17, "<b>Debug.printglobals()</b> display global variables."},
    {"wait", "Debug.property.wait", 1, 18,
     "<b>Debug.wait(ms)</b> wait <i>ms</i> millseconds for a breakpoint and return the number of the breakpoint "
     "that hit."},
    {"stopped", "Debug.property.stopped", 0, 19, "<b>Debug.stopped()</b> return stopped state."},
    {"quit", "Debug.property.quit", 0, 20, "<b>Debug.quit()</b> stop debugging."},
    {"locate", "Debug.property.locate", 0, 22,
     "<b>Debug.locate(frame)</b> locate the debugger to the optional <i>frame</i> context."},
    {"locatepc", "Debug.property.locatepc", 1, 23,
     "<b>Debug.locatepc(pc)</b> locate the debugger to the specified <i>pc</i>."},
    {"locateregisters", "Debug.property.locateregisters", 0, 24,
     "<b>Debug.locateregisters(registers)</b> locate the debugger to the specified <i>register</i> context."},
    {"where", "Debug.property.where", 0, 21, "<b>Debug.where()</b> display call stack."},
    {"disassembly", "debug.property.disassembly", 0, 25,
     "<b>Debug.disassembly(source, labels, before, after)</b> set debugger mode to disassembly mode. Optionally "
     "specify <i>source</i> and <i>labels</i> to be displayed and the number of bytes to disassemble "
     "<i>before</i> and <i>after</i> the located program counter."},
    {"source", "debug.property.source", 0, 26,
     "<b>Debug.source(before, after)</b> set debugger mode to source mode. Optionally specify the number of "
     "source lines to display <i>before</i> and <i>after</i> the location."},
    {"getfilename", "Debug.property.getfilename", 0, 27, "<b>Debug.getfilename()</b> return located filename."},
    {"getlinenumber", "Debug.property.getlinenumber", 0, 28,
     "<b>Debug.getlineumber()</b> return located linenumber."},
    {"setprintradix", "Debug.property.setprintradix", 1, 29,
     "<b>Debug.setprintradix(radix)</b> set the default radix for printing variables."},
    {"setprintarray", "Debug.property.setprintarray", 1, 30,
     "<b>Debug.setprintarray(elements)</b> set the maximum number of array elements for printing variables."},
    {"setprintstring", "Debug.property.setprintstring", 1, 31,
     "<b>Debug.setprintstring(c)</b> set the default to print character pointers as strings."},
    {"echo", "Debug.property.echo", 1, 32, "<b>Debug.echo(s)</b> display string."},
};

} // namespace

DebugScriptObjectClass::DebugScriptObjectClass(std::unique_ptr<ScriptValueBuilder> builder)
    : ESClass("Object"), m_builder(std::move(builder))
{
    // A builder passed in wins over the factory. The second test catches both an empty factory and
    // one that returned null, so m_builder is set from here on and call can dereference it without
    // a test.
    if (!m_builder && scriptValueBuilderFactory)
        m_builder = scriptValueBuilderFactory();
    if (!m_builder)
        m_builder = std::make_unique<NoValueBuilder>();
}

// Defined here, where the builder's class is complete: the header only declares it, and unique_ptr
// needs the full type to delete it.
DebugScriptObjectClass::~DebugScriptObjectClass() = default;

// args[0] is both the argument and the result slot: ESContext::call reads it back as the
// function's value. At least one slot is there even when the script passes nothing, so
// Debug.evaluate() converts undefined to text instead of reading past the arguments.
void DebugScriptObjectClass::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc,
                                  ESValue *args)
{
    (void)thisObject;
    (void)argc;
    // throwError leaves by an exception, so the code below runs for evaluate alone.
    if (function->builtinId != Evaluate)
        context->throwError(QStringLiteral("Not supported"));
    // Carries the message out of the handler, so the script error is raised once the parser's
    // exception is finished with.
    QString failure;
    // The builder is bound to this context for this call only: a context may go before this
    // class does (a run's own engine), and the builder must not keep its roots there.
    struct Unbind {
        ScriptValueBuilder &builder;
        // Runs on each way out: the early return, the normal end, the final throwError, or an
        // exception that the handler does not catch.
        ~Unbind() { builder.init(nullptr); }
    } unbind{*m_builder};
    try {
        // The text goes into a separate string and args[0] keeps its value and type, so with no
        // debugger Debug.evaluate(42) gives back the number 42, not a string.
        const QString expression = context->toString(args[0]);
        m_builder->init(context);
        // A debugger without calls has no frame to ask for, so this test must come before
        // getFrame(0).
        if (!scriptDebugger || scriptDebugger->numcalls() == 0)
            return; // the argument comes back unchanged
        DebugExpressionContext where;
        where.frame = scriptDebugger->getFrame(0);
        // locate fills these three along with where.file and where.line, but only the file and
        // line go on into the evaluation.
        QString text, otherText;
        std::uint64_t address = 0;
        scriptDebugger->locate(where.frame, text, where.file, otherText, where.line, address);
        scriptDebugger->evaluateExpression(where, expression, expression, *m_builder);
        // Read while the builder is still bound to the context, before Unbind clears it.
        args[0] = m_builder->getESValue();
    } catch (const ParserException &e) {
        // An expression without a value says why (the Watch window's words), so that the
        // console shows an error instead of nothing.
        args[0] = ESValue();
        // An error without a cause still needs a text, since an empty failure means success below.
        failure = e.getCause().isEmpty() ? QStringLiteral("Cannot evaluate the expression.") : e.getCause();
    }
    if (!failure.isEmpty())
        context->throwError(failure);
}

ESObject *DebugScriptObjectClass::construct(ESContext *context, ESObject *function, int argc, ESValue *args)
{
    // The debugger and the builder take no part: the arguments go on to newObject as given.
    return context->newObject(function, argc, args);
}

ESObject *DebugScriptObject::install(ESContext *context, std::unique_ptr<DebugScriptObjectClass> &esClass)
{
    // Assigning frees a class that esClass already held, so functions installed with that one must
    // not be called afterwards.
    esClass = std::make_unique<DebugScriptObjectClass>();
    return install2(context, esClass.get());
}

ESObject *DebugScriptObject::install2(ESContext *context, DebugScriptObjectClass *esClass)
{
    ESObject *object = context->mkobj(context->objectPrototype, context->objectClass);
    // The object hangs on the global object before its methods are added, so it is reachable while
    // they are created. DontEnum keeps Debug out of a for-in over the globals.
    context->valinstant(context->global, DontEnum, ESStringPool::intern(QStringLiteral("Debug")),
                        ESValue::fromObject(object));
    // Methods that are not carried out are installed too, so Debug.go() raises "Not supported"
    // instead of failing on a missing property.
    for (const Method &m : methods)
        biinst(context, object, Builtin(m.name, m.helpName, m.argumentCount, false, m.id, m.help),
               context->functionPrototype, esClass);
    return object;
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("scriptDebugger", "debugger", "Debug.evaluate returns its argument",
           [] { return scriptDebugger != nullptr; });
// True once the factory holds a callable, which does not tell whether that callable returns a
// builder.
DRAVO_SEAM("scriptValueBuilderFactory", "debugger", "Debug.evaluate builds no value",
           [] { return bool(scriptValueBuilderFactory); });
