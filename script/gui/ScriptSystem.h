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
    // Runs the script for a caller that reports its failure itself (a target script, whose
    // failure fails the target operation): no message box, false with the script's error
    // message in failure. It also runs while another script runs (a target script that a
    // script's target call starts), in a context of its own. An HException from a host object
    // passes on. This base runs execute and can only say that the script failed.
    virtual bool executeReporting(const QString &script, QString &failure);
    virtual bool executing() const = 0;
    virtual bool stopRequested() const = 0;

public slots:
    // Asks the running script to stop at its next poll.
    virtual void requestStop() = 0;
};
