// The main window's script object "Ombrel": Delay and SetError.
#pragma once

#include "script/ESClass.h"

class OmbrelScriptObject : public ESClass
{
public:
    enum Id { Delay = 0, SetError = 1 };

    OmbrelScriptObject() : ESClass("Ombrel") {}

    // Installs "Ombrel" with its methods and appends the installation's root directory to the
    // script load path. Returns the object.
    ESObject *installScriptObject(ESContext *context) override;
    // Delay(ms) blocks the thread for ToUint32(ms) milliseconds. SetError(text) throws an
    // HException with ToString(text), which ends the run and reaches the caller of the run.
    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;

protected:
    // Delay's wait; true when the run was asked to stop during it (the engine is then made to see
    // the stop before one more statement runs). Here the thread sleeps and is never stopped.
    virtual bool delay(ESContext *context, quint32 milliseconds);
};
