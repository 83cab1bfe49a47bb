// The script object "Debug": the debugger commands scripts know by name. Only evaluate is
// carried out; every other method raises "Not supported".
#pragma once

#include "script/ESClass.h"

#include <memory>

class ScriptValueBuilder;

class DebugScriptObjectClass : public ESClass
{
public:
    enum Id { Evaluate = 12 };

    // A null builder is replaced by one from scriptValueBuilderFactory (or one that builds
    // nothing).
    explicit DebugScriptObjectClass(std::unique_ptr<ScriptValueBuilder> builder = nullptr);
    ~DebugScriptObjectClass() override;

    // evaluate(expression): the argument unchanged when the debugger has no frames, undefined
    // for an expression the debugger cannot parse, else the value the builder made.
    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
    ESObject *construct(ESContext *context, ESObject *function, int argc, ESValue *args) override;

private:
    std::unique_ptr<ScriptValueBuilder> m_builder;
};

class DebugScriptObject
{
public:
    // Makes a new class (the caller keeps it for as long as the context lives) and installs the
    // object with it; returns the object.
    static ESObject *install(ESContext *context, std::unique_ptr<DebugScriptObjectClass> &esClass);
    // Installs the global object "Debug" with its methods, dispatched to esClass.
    static ESObject *install2(ESContext *context, DebugScriptObjectClass *esClass);
};
