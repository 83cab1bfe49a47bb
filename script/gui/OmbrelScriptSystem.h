// The IDE's script system: runs script text one run at a time in a fresh context with the
// IDE's host objects, honours stop requests and reports failures in message boxes.
#pragma once

#include "script/ESContext.h"
#include "script/gui/ScriptSystem.h"

// A run's context. With processEvents it pumps pending GUI events at its polls, so the user can
// stop the run; it carries on until its script system asks for a stop.
class MyESContext : public ESContext
{
public:
    MyESContext(bool processEvents, const ScriptSystem &system) : m_processEvents(processEvents), m_system(system) {}
    ~MyESContext() override;
    bool carryOnExecuting() override;

private:
    bool m_processEvents;
    const ScriptSystem &m_system;
};

// What an uncaught exception shows: the message of an Error object, else "Uncaught exception: "
// and the value as a string. The safe form gives "Uncaught exception" when the conversion
// raises again.
QString scriptThrownText(ESContext *context, const ESValue &value);
QString safeScriptThrownText(ESContext *context, const ESValue &value);

// One run of script text in a context made and furnished by the caller (mkexec, load path, host
// objects): the texts of the completion value are appended to output (as execute's). False with
// the caption and text of what went wrong; an HException of a host object passes on. It touches
// nothing of the window's, so a context used on one thread only may run it there.
bool evaluateScriptIn(ESContext &context, const QString &script, QStringList &output, QString &caption,
                      QString &failure);

class OmbrelScriptSystem : public ScriptSystem
{
    Q_OBJECT
public:
    OmbrelScriptSystem() = default;

    // The run. The texts of the completion value (undefined: none; an object: name and value
    // of each own property; else the value) are appended to output. False, with a message box,
    // when a script is already running ("Error"), the script throws ("Script Runtime Error")
    // or the engine fails ("Script Fatal Error"). Any other exception (an HException from
    // Ombrel.SetError) ends the run and passes on. Every run ends with the state it found:
    // not executing, "ScriptRun" enabled and "JavaScriptStopScript" disabled.
    bool execute(const QString &script, bool processEvents, QStringList &output);
    bool execute(const QString &script, bool processEvents) override;
    QStringList executeWithResult(const QString &script, bool processEvents) override;
    bool executeReporting(const QString &script, QString &failure) override;
    bool executing() const override { return m_executing; }
    bool stopRequested() const override { return m_stopRequested; }

public slots:
    void requestStop() override;

private:
    bool m_executing = false;
    bool m_stopRequested = false;
    int m_nestedRuns = 0; // executeReporting runs inside another run
};
