// A ready context with the host objects DWSys, Script/WScript and Debug installed, and a few
// helpers to hand values to scripts.
#pragma once

#include "script/BuiltinScript.h"
#include "script/DWSysESClass.h"
#include "script/DebugScriptObject.h"
#include "script/tests/ScriptTestSupport.h"

#include <memory>

class HostObjectContext
{
public:
    HostObjectContext();
    ~HostObjectContext();

    ESContext *get() const { return context.get(); }
    QString run(const QString &source) { return context.run(source); }

    // Defines a global variable holding a string.
    void setString(const char *name, const QString &value);
    // Defines a global variable holding an Array of the bytes.
    void setBytes(const char *name, const QByteArray &bytes);

    DWSysESClass dwsys;
    BuiltinScript script;
    std::unique_ptr<DebugScriptObjectClass> debug;
    // Last, so the context goes before the classes it refers to.
    ScriptContext context;
};
