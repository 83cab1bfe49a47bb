// The programs of the debug views' comparisons, built at test time for qemu's lm3s6965evb, and
// a debugger on the simulator target stopped at a marked line, installed as the views' host.
#pragma once

#include "debugger/tests/SessionSupport.h"
#include "ide/debugviews/DebugViewsHost.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace views {

// "c" (views.c) or "cpp" (views.cpp), -O0 with DWARF 4; empty when the build failed (the
// calling test has failed then).
QString program(const QString &name);
QString source(const QString &name);
int lineOf(const QString &name, const QString &marker);
// The debugger's ARM7TDMI program whose ARM code calls Thumb functions through the linker's
// interworking veneers (debugger/tests/data/session/veneer.c); empty when the build failed.
QString veneerProgram();
QString veneerSource();

// The debugger on the simulator, stopped at the n-th arrival (1 first) at the marked line of
// the program, with a host that reports it stopped with frame 0 selected.
struct StoppedSession {
    StoppedSession(const QString &name, const QString &marker, int arrival = 1);
    ~StoppedSession();
    // Goes on to the next arrival at the breakpoint; whether it stopped.
    bool next();

    std::unique_ptr<session::SimulatorDebugSession> sim;
    DebugViewsHost host;
    bool stopped = false;
};

// The threads window's kernel (tests/data/threads.c) on the simulator, stopped in inner()
// while task 1 is parked in outer() with its registers saved in its record; the host reports
// it stopped with frame 0 selected. script(dir) writes a threads script over the kernel's two
// tasks and that record (the parked task's id is 7) and returns its path.
struct ThreadsSession {
    ThreadsSession();
    ~ThreadsSession();
    // The 17 saved words of the parked task, as the kernel wrote them.
    QStringList savedRegisters();
    QString script(const QString &dir);
    std::unique_ptr<session::SimulatorDebugSession> sim;
    DebugViewsHost host;
    bool stopped = false;
};

// gdb-multiarch on qemu-system-arm at the arrivals at the marked line: per arrival, the values
// of the commands (print, info locals/args, up/down between frames).
std::vector<session::StopRecord> askGdb(const QString &name, const QString &marker,
                                        const std::vector<QStringList> &commandsPerArrival);

// A gdb value with its digits only: "0x0000002a" and "0x2a" both read "2a" (prefix and
// leading zeros dropped, lower case); for decimal the sign stays.
QString digits(const QString &text);

} // namespace views
