// The main window's target side over the real simulator target and the ARM debugger: settings
// and the GUI definition as start-up makes them, an ARM project whose build output is a program
// built with arm-none-eabi-gcc, and the window connected to the target through its own connect.
#pragma once

#include "arm/target/tests/SimulatorTargetSupport.h"
#include "debugger/arm/ARMDebugger.h"
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/mainwindow/core/DravoOmbrelEnvironmentSettings.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"

#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <vector>

namespace targettest {

// The debugger's call-backs: no source text, errors recorded.
struct Callbacks : DebuggerHelperFunctions {
    bool debuggerDisassemblyShowLabels() override { return true; }
    bool debuggerDisassemblyShowSource() override { return false; }
    void displayError(const QString &text) override { errors << text; }
    Path getDebugSourcePath(const Path &file) override { return file; }
    QString getDebugSourceText(const Path &, int) override { return QString(); }
    QStringList errors;
};

// One frame of a call stack: function, source base name and line.
struct FrameRow {
    QString function;
    QString file;
    int line = 0;
    bool operator==(const FrameRow &o) const { return function == o.function && file == o.file && line == o.line; }
};

struct Stop {
    std::map<QString, unsigned> registers; // r0..r12 sp lr pc xpsr
    std::vector<FrameRow> frames;
};

// The Cortex-M3 board gdb runs the program on.
SimCore an385Core();

// gdb-multiarch on qemu-system-arm -M mps2-an385 -cpu cortex-m3: the registers and call stack
// after the commands (an empty list: at reset). Fails the calling test on a missing tool.
Stop gdbStop(const SimProgram &program, const QStringList &commands);

class Session
{
public:
    Session();
    ~Session();

    // Builds the program from the main window tests' data into the project's output path.
    bool build(const QStringList &sources = {QStringLiteral("squares.c")});
    // The window connects the simulator target (not interactively).
    void connect();
    // Runs the event loop until the window's state is Stopped; false after the time-out.
    bool waitStopped(int milliseconds = 20000);
    // The debugger's registers and call stack now.
    Stop stopNow();

    QTemporaryDir dir;
    std::unique_ptr<GUIBuilder> builder;
    std::unique_ptr<DravoOmbrelEnvironmentSettings> settings;
    std::unique_ptr<SimSession> sim;
    Callbacks callbacks;
    std::unique_ptr<ARMDebugger> armDebugger;
    std::unique_ptr<ARMDravoOmbrelWindow> window;
    SimProgram program;
    QString output;
};

QString describe(const Stop &stop);

} // namespace targettest
