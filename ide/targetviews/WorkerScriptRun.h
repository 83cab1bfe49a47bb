// A target script (reset, connect, run, stop and the others a target runs in its operations) run
// on the target worker that runs the operation, in a script engine of its own for each run: the
// window's engine is never touched from there, and the window goes on answering while the
// script waits on the probe.
//
// The run has the objects every script of the IDE has, in forms that leave the window's objects
// to the window's thread: "TargetInterface" (the target itself, called right there; its delay
// ends with the run's stop), "Ombrel" (Delay waits here and ends with the run's stop;
// SetError), "Script"/"WScript" (Echo is handed to the script console without waiting),
// "Debug" (evaluate asks the window's debugger and waits for its answer) and "DWSys".
//
// The run ends early, with the text stoppedText(), when the worker is asked to stop (Disconnect,
// Stop Debugging) or the operation is cancelled (the task's Stop); a target call that fails (a
// probe that stopped answering) ends it with that call's failure.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TargetInterface;
class TargetWorker;

namespace ide::targetviews {

struct WorkerScriptSetting {
    // The target whose "TargetInterface" the script gets (null: none).
    TargetInterface *target = nullptr;
    // Directories the script's load path gets after the installation's bin.
    QStringList loadPaths;
    // Asked on the posting thread, a few times a second at most and without the worker
    // waiting: whether the operation under way was cancelled.
    std::function<bool()> cancelled;
};

// Runs text on the calling thread, the worker's. The texts of its completion value (as the
// window's runs give them); throws HException with the script's failure, or stoppedText().
QStringList runScriptOnWorker(TargetWorker &worker, const WorkerScriptSetting &setting, const QString &text);

// The failure of a run that was stopped before it ended.
QString stoppedText();

} // namespace ide::targetviews
