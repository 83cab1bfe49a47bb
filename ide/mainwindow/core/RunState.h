// The main window's coarse run state, from which the enabled state of its commands follows.
#pragma once

// Callers and the state refresh pass the numbers: append only.
enum RunState : int {
    Idle = 0,     // nothing running
    Building = 1, // a build, clean or export runs, or a solution is being loaded
    Running = 2,  // the target program runs under the debugger
    Stopped = 3,  // the target program is stopped under the debugger
    Unset = 4,    // no state applied yet; also the transient value while the state is refreshed
};
