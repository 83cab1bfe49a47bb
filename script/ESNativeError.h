// Error and its five kinds: the error objects that scripts construct and the engine throws.
#pragma once

#include "script/ESClass.h"

class ESContext;

// Every error object, of whatever kind, has the context's Error class (errorClass); its
// prototype is its kind's prototype. The kind classes differ only in their install routine.
class ESNativeError : public ESClass
{
public:
    ESNativeError() : ESClass("Error") {}

    // Makes the Error prototype ("name" "Error", "message" "") and constructor, then calls
    // installFunctions.
    virtual void install(ESContext *context);
    // Hook for methods of the Error prototype; empty.
    virtual void installFunctions(ESContext *context);

    // A new error object of the function's kind; "message" is the first argument unchanged
    // unless it is missing or Undefined. An id other than 0 raises "bad signature in builtin
    // construct".
    ESObject *construct(ESContext *context, ESObject *function, int argc, ESValue *args) override;
    // The same as construct (calling an error constructor without new behaves like new); a
    // foreign id raises "bad signature in builtin call".
    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;

    ESObject *prototype() const { return m_prototype; }
    ESObject *object() const { return m_object; }

protected:
    // Makes a kind's prototype (prototype: errorPrototype) and constructor.
    void installKind(ESContext *context, const char *kindName, ESObject *errorPrototype);

    ESObject *m_prototype = nullptr;
    ESObject *m_object = nullptr;

private:
    ESObject *makeError(ESContext *context, ESObject *function, int argc, ESValue *args);
};

#define ES_ERROR_KIND(Cls, KindName)                                                  \
    class Cls : public ESNativeError                                                  \
    {                                                                                 \
    public:                                                                           \
        void install(ESContext *context) override;                                    \
        static constexpr const char *kindName = KindName;                             \
    };

ES_ERROR_KIND(ESNativeEvalError, "EvalError")
ES_ERROR_KIND(ESNativeRangeError, "RangeError")
ES_ERROR_KIND(ESNativeReferenceError, "ReferenceError")
ES_ERROR_KIND(ESNativeSyntaxError, "SyntaxError")
ES_ERROR_KIND(ESNativeTypeError, "TypeError")

#undef ES_ERROR_KIND
