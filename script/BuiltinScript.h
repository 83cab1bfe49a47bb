// The script object "Script", also named "WScript": an echo to the script console and the
// array of the run's command-line arguments.
#pragma once

#include "script/ESClass.h"

class BuiltinScript : public ESClass
{
public:
    enum Id { Echo = 1 };

    BuiltinScript() : ESClass("Object") {}

    // Installs the object under both global names, with "Echo" and "Arguments" (the argc texts
    // of argv read as Latin-1; none in the IDE). Returns the object.
    ESObject *install(ESContext *context, int argc, const char *const *argv);
    // Echo appends ToString of its argument to scriptConsole, split into lines; any other id
    // raises "bad signature in BuiltinScript::call".
    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;

    ESObject *arguments() const { return m_arguments; }

private:
    ESObject *m_arguments = nullptr;
};
