// The IDE's front to script runs; OmbrelScriptSystem is its implementation.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class ScriptSystem : public QObject
{
    Q_OBJECT
public:
    // Runs the script; false when it was refused, threw an uncaught exception or failed.
    virtual bool execute(const QString &script, bool processEvents) = 0;
    // Runs the script and returns the texts of its completion value; this base runs nothing.
    virtual QStringList executeWithResult(const QString &script, bool processEvents);
    virtual bool executing() const = 0;
    virtual bool stopRequested() const = 0;

public slots:
    // Asks the running script to stop at its next poll.
    virtual void requestStop() = 0;
};

// The IDE's script system, made at start-up; null where there is none.
extern ScriptSystem *scriptSystem;
