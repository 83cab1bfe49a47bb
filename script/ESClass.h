// Host-object binding: the base of every scriptable class and the rows that describe methods.
#pragma once

#include "script/ESValue.h"

#include <cstdint>

class ESContext;
class ESObject;
class ESString;

// The class of a script object answers its property reads and writes, calls and
// constructions. A host class overrides call (and construct where it makes objects), switches on
// function->builtinId over the ids its install routine gave, and ends the switch by calling the
// base, which answers unknown ids with the script Error "bad signature in builtin call".
class ESClass
{
public:
    explicit ESClass(const char *name) : m_name(name) {}
    virtual ~ESClass() = default;
    ESClass(const ESClass &) = delete;
    ESClass &operator=(const ESClass &) = delete;

    // The ordinary get along the prototype chain (Undefined when absent).
    virtual ESValue get(ESContext *context, ESObject *object, ESString *name);
    // The ordinary put on the object itself (ReadOnly properties keep their value).
    virtual void put(ESContext *context, ESObject *object, ESString *name, const ESValue &value);
    // Hooks the engine does not call.
    virtual bool canPut(ESContext *context, ESObject *object, ESString *name);
    virtual bool hasProperty(ESContext *context, ESObject *object, ESString *name);
    virtual bool deleteProperty(ESContext *context, ESObject *object, ESString *name);
    virtual void defaultValue(ESContext *context, ESObject *object, int hint, ESValue &out);
    // A call of a function object of this class. argc is the count the caller supplied; args
    // has at least max(argc, declared count, 1) slots, missing ones Undefined. The result goes
    // into args[0]. The base raises "bad signature in builtin call".
    virtual void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args);
    // new of a constructor of this class: the new object, or null (the engine then raises
    // "<help name> failed to generate an object").
    virtual ESObject *construct(ESContext *context, ESObject *function, int argc, ESValue *args);
    // Makes the class's global object: a plain object defined DontEnum on the global object
    // under the class name. Host classes call this and then biinst their methods onto it.
    virtual ESObject *installScriptObject(ESContext *context);

    const char *className() const { return m_name; }

private:
    const char *m_name;
};

// One built-in method: its property name, help name, declared argument count, flag, dispatch
// id and optional HTML help text. Both names are interned by the constructor.
struct Builtin
{
    Builtin(const char *name, const char *helpName, std::int32_t argumentCount, bool flag,
            std::int32_t id, const char *help = nullptr);
    Builtin(const QString &name, const QString &helpName, std::int32_t argumentCount, bool flag,
            std::int32_t id, const char *help = nullptr);

    ESString *name;
    ESString *helpName;
    std::int32_t argumentCount;
    bool flag;
    std::int32_t id;
    const char *help;
};

// Makes the function object of a row and stores it on target under the row's name (through the
// target's class put). attributes are given to that property afterwards (0 keeps the ordinary
// put's none; the engine's own built-ins pass DontEnum).
ESObject *biinst(ESContext *context, ESObject *target, const Builtin &row, ESObject *prototype,
                 ESClass *esClass, std::int32_t attributes = 0);

// A constructor: biinst on the global object (DontEnum) with the function prototype, made
// constructible and linked both ways with prototypeObject ("prototype" and "constructor",
// both DontEnum).
ESObject *mkbiobj(ESContext *context, const Builtin &row, ESObject *prototypeObject, ESClass *esClass);

// The argument at index, or Undefined when index is not below argc.
inline ESValue biarg(int argc, const ESValue *args, int index)
{
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(argc))
        return ESValue();
    return args[index];
}
