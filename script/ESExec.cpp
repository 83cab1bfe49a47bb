// Making a context ready: mkexec.
#include "script/ESContext.h"

#include "script/ESActivation.h"
#include "script/ESClass.h"
#include "script/ESNativeArray.h"
#include "script/ESNativeBoolean.h"
#include "script/ESNativeDate.h"
#include "script/ESNativeError.h"
#include "script/ESNativeFunction.h"
#include "script/ESNativeGlobal.h"
#include "script/ESNativeMath.h"
#include "script/ESNativeNumber.h"
#include "script/ESNativeObject.h"
#include "script/ESNativeString.h"
#include "script/ESString.h"

namespace {

constexpr int StackSize = 1024;

void internWellKnownNames()
{
    g_lengthString = ESStringPool::intern(QStringLiteral("length"));
    g_prototypeString = ESStringPool::intern(QStringLiteral("prototype"));
    g_nullString = ESStringPool::intern(QStringLiteral("null"));
    g_trueString = ESStringPool::intern(QStringLiteral("true"));
    g_falseString = ESStringPool::intern(QStringLiteral("false"));
    g_evalString = ESStringPool::intern(QStringLiteral("eval"));
    g_argumentsString = ESStringPool::intern(QStringLiteral("arguments"));
    g_calleeString = ESStringPool::intern(QStringLiteral("callee"));
    g_constructorString = ESStringPool::intern(QStringLiteral("constructor"));
    g_indexString = ESStringPool::intern(QStringLiteral("index"));
}

} // namespace

ESContext *mkexec(ESObject *globalObject, ESContext *context)
{
    if (!context)
        context = new ESContext;
    // The names are made once for the program (contexts are made on more than one thread; the
    // pool keeps every name for good).
    static const bool interned = (internWellKnownNames(), true);
    (void)interned;

    ESContext &c = *context;
    // What the set-up makes is the context's own and stays: no collection looks at it, and the
    // first collection's budget starts after it.
    const ESContext::NoCollection setUp(&c);
    c.objectClass = new ESNativeObject;
    c.booleanClass = new ESNativeBoolean;
    c.arrayClass = new ESNativeArray;
    c.globalClass = new ESNativeGlobal;
    c.errorClass = new ESNativeError;
    c.rangeErrorClass = new ESNativeRangeError;
    c.referenceErrorClass = new ESNativeReferenceError;
    c.syntaxErrorClass = new ESNativeSyntaxError;
    c.typeErrorClass = new ESNativeTypeError;
    c.evalErrorClass = new ESNativeEvalError;
    c.numberClass = new ESNativeNumber;
    c.mathClass = new ESNativeMath;
    c.stringClass = new ESNativeString;
    c.functionClass = new ESNativeFunction;
    c.dateClass = new ESNativeDate;
    c.activationClass = new ESActivation;
    c.argumentsClass = new ESArguments;

    c.m_stackStorage = std::make_unique<ESValue[]>(StackSize);
    c.stack = c.m_stackStorage.get();
    c.stackLimit = StackSize;
    c.stackDepth = 0;
    c.scopeChain = nullptr;
    c.frameArguments = nullptr;
    c.frameCount = 0;

    c.global = globalObject
                   ? globalObject
                   : c.mkobj(nullptr, c.globalClass, ESValue::fromString(ESStringPool::intern(QStringLiteral("[object global]"))));
    // Compiled code names the global object's properties by slot.
    c.global->properties.keepSlots();
    c.thisObject = c.global;

    c.objectPrototype = c.mkobj(nullptr, c.objectClass);
    c.functionPrototype = c.mkobj(c.objectPrototype, c.functionClass);
    c.arrayPrototype = c.mkobj(c.objectPrototype, c.arrayClass);
    c.stringPrototype = c.mkobj(c.objectPrototype, c.stringClass);
    c.numberPrototype = c.mkobj(c.objectPrototype, c.numberClass);
    c.booleanPrototype = c.mkobj(c.objectPrototype, c.booleanClass);
    c.datePrototype = c.mkobj(c.objectPrototype, c.dateClass);
    c.global->prototype = c.objectPrototype;

    c.objectClass->install(&c);
    c.booleanClass->install(&c);
    c.arrayClass->install(&c);
    c.globalClass->install(&c);
    c.errorClass->install(&c);
    c.rangeErrorClass->install(&c);
    c.referenceErrorClass->install(&c);
    c.syntaxErrorClass->install(&c);
    c.typeErrorClass->install(&c);
    c.evalErrorClass->install(&c);
    c.numberClass->install(&c);
    c.mathClass->install(&c);
    c.stringClass->install(&c);
    c.functionClass->install(&c);
    c.dateClass->install(&c);

    // The function prototype is itself a function: a closure without code, which answers
    // undefined when called.
    c.functionPrototype->callClosure = c.mkclosure(nullptr);
    c.functionPrototype->value = ESValue::fromString(ESStringPool::intern(QStringLiteral("Function.prototype")));
    c.valinstant(c.functionPrototype, ReadOnly | DontEnum | DontDelete, g_lengthString, ESValue::fromNumber(0));
    c.m_bytesSinceCollection = 0;
    c.m_objectsSinceCollection = 0;
    c.m_textsSinceCollection = 0;
    c.m_slotsSinceCollection = 0;
    return context;
}
