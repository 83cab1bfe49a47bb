// A program run without the debugger on the simulator: the target worker runs it until it stops
// by itself, and its debug I/O channel (the memory poll of the target runtime libraries) is
// served between the simulator's turns, so that its console reaches the debug terminal, its
// input comes from there and its exit ends the run. What ended the run is told in the words the
// rest of the IDE uses ("Program exited with status N"; a lock-up by the core's own text).
#pragma once

#include <QString>

#include <functional>
#include <optional>

class ARMBreakpoint;
class ARMTargetInterface;
class LoadFileList;
class TargetInterface;

namespace ide::targetviews {

// The channel's words in a program (0: the program has none).
struct ProgramChannel {
    unsigned control = 0;
    unsigned comm = 0;
    unsigned enabledFlag = 0;
    bool present() const { return control && comm; }
};

// The file with the program's symbols, as a debug start finds them: the first load file that
// has symbols, or the external symbols file when the first load file has none (empty: none).
QString programSymbolsFile(const LoadFileList &list, const QString &externalFile);

// The channel of the ELF file at path: none when the file is not one, cannot be read, or lacks
// the words.
ProgramChannel programChannel(const QString &elfPath);

// How the run ended, once the target's start is back.
struct ProgramEnd {
    bool exited = false; // by the channel's exit or a semihosting exit
    int status = 0;
    // "Program exited with status N", or what the program stopped at.
    QString text;
    // The program was started (what failed after this was the program's run).
    bool started = false;
};

class ProgramRun
{
public:
    ProgramRun(TargetInterface *target, const ProgramChannel &channel);

    // Before the start: no request is posted yet (one the last run left is not this run's), and
    // the program's flag says a host serves its channel.
    void begin();
    // Over a probe, on a classic core (ARM7, ARM9), before the start: a breakpoint on the SWI
    // vector catches the program's semihosting exit (a SWI 0x123456, or 0xab in Thumb state),
    // which the core takes as an exception that no debugger watches here. The watch lets the
    // program's own SWIs go on to their handler. Nothing where no breakpoint can be had; the
    // target's clear() at the run's end takes the breakpoint out.
    void catchSemihostingExit();
    // Serves the requests the program has posted (a burst of them, each after a fresh read). A
    // request for console input that finds none is looked at again only after a pause, so that
    // a program waiting for a line does not keep the window's thread asking. Once the program
    // has exited by the channel the target is stopped and the status kept. A failure of the
    // target's memory passes out as its exception.
    void serve();
    bool exitedByChannel() const { return m_exit.has_value(); }

    // Over a probe the program runs on the board by itself once it is started: the run is
    // watched from the target worker until it ends. Each look serves the requests the program
    // has posted, then asks the core whether it has stopped; between looks comes pause. It
    // returns once the program has exited by the channel or the core has stopped (end() tells
    // how); once stopAsked() is true it throws OmbrelCancelException, the core left running
    // (the caller stops it). A probe that stops answering passes out as its transfer's failure.
    void watch(const std::function<bool()> &stopAsked, const std::function<void()> &pause);

    // What ended the run, read on the stopped target: the channel's exit, a semihosting exit
    // (bkpt 0xab at the pc, or a semihosting SWI caught at the SWI vector), else where the
    // program stopped (a breakpoint instruction of its own, say).
    ProgramEnd end() const;

private:
    TargetInterface *m_target;
    ProgramChannel m_channel;
    std::optional<int> m_exit;
    // A stop at the SWI vector that is the program's own SWI, not a semihosting call: the core
    // is taken past the vector's instruction and runs on (true). False for any other stop.
    bool passOwnSWI(ARMTargetInterface *arm);

    // Polls to let go by before looking again after an input request found nothing typed.
    unsigned m_waitPolls = 0;
    // The breakpoint on the SWI vector (catchSemihostingExit), the target's.
    ARMBreakpoint *m_swiCatch = nullptr;
};

} // namespace ide::targetviews
