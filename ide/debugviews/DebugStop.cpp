/*
 * Drives what the debugger window shows when the program stops, and does so through a replaceable
 * host. A stop fills the frame selector and selects frame 0; setCall is the one place that changes
 * the selected frame, and it passes the frame to showFrame, which sets the execution point and
 * brings source or disassembly forward. Auto-step runs as a loop over the event loop: autoStepNext
 * asks for a step, stopFound schedules the next. Data tips and load addresses are evaluated in the
 * selected frame.
 */
#include "ide/debugviews/DebugStop.h"

#include "debugger/TextVariableView.h"
#include "debugger/symdbgif.h"
#include "expr/ParserException.h"
#include "foundation/HException.h"
#include "foundation/Seams.h"
#include "ide/debugviews/DebugDisplaySettings.h"
#include "ide/debugviews/DebugTips.h"

#include <QFileInfo>
#include <QTimer>

namespace ide::debugviews {

namespace {

DebugStopHost defaultHost;
// Null means that the default host answers, so host() can be dereferenced at any time.
DebugStopHost *installedHost = nullptr;

DebugStopHost &host()
{
    return *debugStopHost();
}

bool callStackFlag(const char *name, bool fallback)
{
    return debugsettings::flag(QStringLiteral("Environment/Call Stack/") + QLatin1String(name), fallback);
}

} // namespace

DebugStopHost *debugStopHost()
{
    return installedHost ? installedHost : &defaultHost;
}

// The pointer is stored without taking ownership, so the host must outlive its installation.
// Passing null puts the default host back.
void setDebugStopHost(DebugStopHost *host)
{
    installedHost = host;
}

DRAVO_SEAM("setDebugStopHost", "debug stop host",
           "a stop is never shown: no editor comes forward at the execution line, the call stack, the selector and "
           "the views stay empty, Frame Up and Down and Auto Step do nothing, no data tip is evaluated and no moved "
           "source is found",
           [] { return seams::derived(debugStopHost()); });

DebugStop::DebugStop(QObject *parent) : QObject(parent)
{
    // The lookup asks the host installed when it asks, so that a host put in later is heard.
    DebugSourceLookup::Hooks hooks;
    hooks.solutionFile = [](const Path &recorded) { return host().solutionFile(recorded); };
    hooks.expandMacros = [](const QString &entry) { return host().expandMacros(entry); };
    hooks.globalSearchPath = [] { return host().globalSearchPath(); };
    hooks.chooseFile = [](const Path &recorded) { return host().chooseSourceFile(recorded); };
    // The two answers are separate. If the user wants no more questions but does not ignore this
    // file, it stays unmapped for now; the next request that fails to find it runs into the
    // suppression and marks it ignored.
    hooks.askIgnore = [this](const Path &recorded) {
        bool askNoMore = false;
        const bool ignore = host().askIgnoreSource(recorded, askNoMore);
        if (askNoMore)
            m_sourceLookup.setPromptSuppressed(true);
        return ignore;
    };
    m_sourceLookup.setHooks(std::move(hooks));
}

// Host states other than Running and Stopped count as no session; selectedFrame then hides the
// frame.
bool DebugStop::debugging() const
{
    const int state = host().state();
    return state == DebugStopHost::Running || state == DebugStopHost::Stopped;
}

// ---- The stop and its views ------------------------------------------------------------------

void DebugStop::stopFound()
{
    // Tested before showStopped is called, so the perspective is asked for only when the host did
    // not report a session on entry.
    if (!debugging())
        host().showDebugPerspective();
    host().showStopped();
    // Auto-step: the next step once the window has shown this stop.
    if (m_autoStep)
        QTimer::singleShot(20, this, [this] {
            // Checked again because auto-step may have ended, or the program may have moved on, in
            // the 20 ms since the timer was set. With this object as the timer's context, the call
            // is dropped if the object is destroyed first.
            if (m_autoStep && host().state() == DebugStopHost::Stopped)
                autoStepNext();
        });
}

void DebugStop::showStop()
{
    host().markHitBreakpoints();
    host().invalidateCalls();
    host().sameAutos();
    // The selector is filled before setCall, which then points it at frame 0. When the program is
    // not stopped, setCall empties it again and shows the state instead.
    fillFrameSelector();
    setCall(0);
    host().invalidateThreads();
}

void DebugStop::showStopAgain()
{
    if (host().state() != DebugStopHost::Stopped)
        return;
    // The frames stay; what was read of them is shown again (the parameters in the selector,
    // every view that follows the stop).
    const int selected = m_selectedCall;
    // Refilling does not touch m_selectedCall, but the selector's item has to be set again below.
    // setCall is not used here, because it would also move the execution point and bring an editor
    // forward.
    fillFrameSelector();
    SymbolicDebuggerInterface *d = host().debugger();
    const int n = d ? d->numcalls() : 0;
    if (selected >= 0 && selected < n)
        host().setFrameSelectorItem(debugtips::itemOfFrame(n, selected));
    host().invalidateCalls();
    host().invalidateViews();
    host().invalidateDisplayWindows();
    host().refreshStaleDisassembly();
}

// ---- The selected frame ------------------------------------------------------------------

Frame *DebugStop::selectedFrame() const
{
    return debugging() ? m_selectedFrame : nullptr;
}

void DebugStop::setCall(int index)
{
    m_selectedCall = index;
    // Cleared first, so selectedFrame gives null while the host is told of the change, and stays
    // null if the index is out of range or the program is not stopped.
    m_selectedFrame = nullptr;
    SymbolicDebuggerInterface *d = host().debugger();
    const int n = d ? d->numcalls() : 0;
    const int state = host().state();
    if (state == DebugStopHost::Stopped && index >= 0 && index < n) {
        host().selectInViews(state, index);
        host().selectCall(index);
        // Rows run from the outermost call inwards, the reverse of frame indexes: with 3 calls,
        // frame 0 has the last row. itemOfFrame converts, and frameOfItem goes the other way.
        host().setFrameSelectorItem(debugtips::itemOfFrame(n, index));
        m_selectedFrame = d->getFrame(index);
        // Up leads to the caller, a higher index. With 3 calls, index 2 enables only Down and
        // index 0 only Up.
        host().enableFrameCommands(index + 1 < n, index > 0);
        showFrame(m_selectedFrame);
    } else {
        // Reached when the program is not stopped, and also when it is stopped without a frame at
        // this index; that second case reads "No calls". The index -1 takes the selection out of
        // the views.
        host().selectInViews(state, -1);
        host().clearCalls();
        host().invalidateThreads();
        host().setFrameSelectorStatus(state == DebugStopHost::Stopped   ? QStringLiteral("No calls")
                                      : state == DebugStopHost::Running ? QStringLiteral("Running...")
                                                                        : QStringLiteral("Not debugging"));
        host().fillFrameSelector({});
        m_selectorRows = 0;
    }
    if (m_selectedFrame)
        host().invalidateDisplayWindows();
}

void DebugStop::frameUp()
{
    SymbolicDebuggerInterface *d = host().debugger();
    // The upper bound is asked of the debugger each time: with 2 calls, index 1 is the outermost
    // and the command does nothing.
    if (d && m_selectedCall >= 0 && m_selectedCall + 1 < d->numcalls())
        setCall(m_selectedCall + 1);
}

void DebugStop::frameDown()
{
    if (m_selectedCall > 0)
        setCall(m_selectedCall - 1);
}

void DebugStop::selectorItemChosen(int item)
{
    // Uses the row count of the last fill, not the debugger's present call count, so the item is
    // read against the list the user sees.
    setCall(debugtips::frameOfItem(m_selectorRows, item));
}

QStringList DebugStop::frameRows() const
{
    QStringList rows;
    SymbolicDebuggerInterface *d = host().debugger();
    if (!d)
        return rows;
    // The views in the loop are given a pointer into this array, so it has to live until the loop
    // ends.
    const QByteArray floatFormat = debugsettings::floatFormat();
    const bool types = callStackFlag("Show Parameter Types", false);
    const bool names = callStackFlag("Show Parameter Names", true);
    const bool values = callStackFlag("Show Parameter Values", true);
    for (int i = d->numcalls() - 1; i >= 0; --i) {
        Frame *frame = d->getFrame(i);
        QString executable, function;
        Path file;
        int line = 0;
        unsigned pc = 0;
        d->locate(frame, executable, file, function, line, pc);
        // A frame without a function name still gets a row, made from its address. Leaving it out
        // would shift the rows against the frame indexes.
        if (function.isEmpty()) {
            rows << debugtips::unknownFunction(d->formatPC(pc));
            continue;
        }
        TextVariableView view(unsigned(debugsettings::defaultDisplayMode()), 0, types, names, values,
                              debugsettings::charPointersAsStrings(), floatFormat.constData(), true, false, false);
        // Only the parameters are guarded: one unreadable frame does not cost the others their
        // rows. A failure in getFrame or locate leaves the method, and fillFrameSelector has by
        // then emptied the list.
        try {
            d->getParameters(frame, &view);
        } catch (...) {
            // A frame whose parameters cannot be read is listed with none.
        }
        rows << function + QLatin1Char('(') + view.text + QLatin1Char(')');
    }
    return rows;
}

void DebugStop::fillFrameSelector()
{
    // Emptied first: a read of the frames that fails leaves no rows of the last stop.
    host().fillFrameSelector({});
    m_selectorRows = 0;
    const QStringList rows = frameRows();
    host().fillFrameSelector(rows);
    // Set last, so the count stays 0, matching the emptied selector, if frameRows throws.
    m_selectorRows = int(rows.size());
}

void DebugStop::clearFrameSelector()
{
    host().fillFrameSelector({});
    m_selectorRows = 0;
    host().setFrameSelectorStatus(QStringLiteral("Not running"));
}

// ---- Auto-step ---------------------------------------------------------------------------

void DebugStop::startAutoStep()
{
    // Must be set before the call, since autoStepNext gives up when the flag is off.
    m_autoStep = true;
    autoStepNext();
}

void DebugStop::autoStepNext()
{
    // One step at a time: the next is asked for when this one's stop has been shown (the
    // window's own event loop runs in between; nothing waits here).
    if (!m_autoStep || !host().autoStepCommandOn() || !debugging()) {
        // Ends the loop when the command was switched off or the session is over, and has the host
        // show the actual state.
        m_autoStep = false;
        host().showState();
        return;
    }
    QString failure;
    try {
        // Running is shown before the step is asked for; if stepInto throws, showStopped below
        // takes that back. On success the method returns at once, and the loop goes on when
        // stopFound hears of the stop.
        host().showRunning();
        host().stepInto(host().byInstruction());
        return;
    } catch (const QString &message) {
        failure = message;
    } catch (const HException &e) {
        // Asked from the window's event loop: the failure is told here, never thrown into it.
        failure = e.message();
    }
    host().showError(failure);
    endAutoStep();
    host().showStopped();
}

void DebugStop::endAutoStep()
{
    // A timer already set by stopFound finds the flag off and takes no further step.
    m_autoStep = false;
    host().uncheckAutoStep();
}

// ---- The stop's place and the symbols ----------------------------------------------------

void DebugStop::locateAgain()
{
    // The debugger locates again first, because showStop reads the frames and the call count from
    // it.
    if (SymbolicDebuggerInterface *d = host().debugger())
        d->locate();
    showStop();
}

void DebugStop::symbolsChanged()
{
    // The stopped program's frames and the Symbols window point into the files the debugger
    // held: both are made again from the files it holds now.
    host().invalidateSymbols();
    // Frames are located only for a stopped program, but showStop runs in every state: without a
    // stop, its setCall clears the views.
    if (SymbolicDebuggerInterface *d = host().debugger(); d && host().state() == DebugStopHost::Stopped)
        d->locate();
    showStop();
}

bool DebugStop::loadAddress(const QString &text, unsigned &address, QString &error) const
{
    error.clear();
    SymbolicDebuggerInterface *d = host().debugger();
    // Returns false with an empty error, so a missing debugger differs from an expression that
    // failed. On every failure address keeps its old value.
    if (!d)
        return false;
    ExpressionContext context;
    context.frame = selectedFrame();
    ExpressionType value;
    try {
        if (!d->evaluateExpression(context, text, value)) {
            error = QStringLiteral("'%1' is not a load address").arg(text);
            return false;
        }
    } catch (const ParserException &e) {
        error = e.getCause();
        return false;
    }
    address = unsigned(value.getUInteger());
    return true;
}

QString DebugStop::loadedName(const QStringList &loaded, const QString &file)
{
    // The canonical path lets two spellings of one file match, such as a relative and an absolute
    // one, and the name is returned as it stands in the list. It is empty for a file that does not
    // exist; without the isEmpty test, a missing file would match any loaded name that is missing
    // too.
    const QString chosen = QFileInfo(file).canonicalFilePath();
    for (const QString &name : loaded)
        if (name == file || (!chosen.isEmpty() && QFileInfo(name).canonicalFilePath() == chosen))
            return name;
    return QString();
}

void DebugStop::showFrame(Frame *frame)
{
    // The old execution point goes first, so a frame without source, or with a source that is not
    // found, leaves no execution line behind.
    setExecutionPoint(Path(), 0);
    host().clearExecutionLines();
    // Asked before any editor is shown: showing one moves the focus.
    const bool disassemblyFocused = host().byInstruction();
    SymbolicDebuggerInterface *d = host().debugger();
    if (!d || !frame)
        return;
    QString executable, function;
    Path file;
    int line = 0;
    unsigned pc = 0;
    d->locate(frame, executable, file, function, line, pc);
    QWidget *disassembly = host().disassemblyAt(pc);
    if (file.isEmpty()) {
        if (disassembly)
            host().bringForward(disassembly);
        return;
    }
    Path shown;
    QWidget *source = host().sourceAt(executable, file, line, shown);
    // The point takes the path that sourceAt gives back in shown, not the recorded one, because
    // executionLineIn compares it with the file it is asked about.
    if (source)
        setExecutionPoint(shown, line);
    // A source that is not found (the user declined to locate it) leaves the editors where
    // they are.
    if (disassemblyFocused && disassembly)
        host().bringForward(disassembly);
    else if (source)
        host().bringForward(source);
}

void DebugStop::setExecutionPoint(const Path &file, int line)
{
    m_executionFile = file;
    m_executionLine = file.isEmpty() ? 0 : line;
}

int DebugStop::executionLineIn(const Path &file) const
{
    // The state is asked here, so the line disappears while the program runs without the stored
    // point being cleared. 0 means no execution line in this file.
    if (host().state() != DebugStopHost::Stopped || m_executionLine <= 0 || m_executionFile.isEmpty() ||
        file != m_executionFile)
        return 0;
    return m_executionLine;
}

// ---- Data tips ---------------------------------------------------------------------------

QString DebugStop::dataTip(const Path &file, int line, const QString &word) const
{
    Frame *frame = selectedFrame();
    SymbolicDebuggerInterface *d = host().debugger();
    if (!frame || !d)
        return QString();
    const QByteArray floatFormat = debugsettings::floatFormat();
    // Types and names are off and values on, since the tip already has the word. With the default
    // limit of 32 array elements the view is given 33.
    TextVariableView view(unsigned(debugsettings::defaultDisplayMode()),
                          unsigned(debugsettings::maximumArrayElements() + 1), false, false, true,
                          debugsettings::charPointersAsStrings(), floatFormat.constData(), true, false, false);
    ExpressionContext context;
    context.frame = frame;
    context.file = file;
    context.line = line;
    try {
        if (d->evaluateExpression(context, word, word, &view))
            return debugtips::dataTip(word, view.text);
    } catch (...) {
        // A word that is not an expression in this scope has no tip.
    }
    return QString();
}

// ---- The sources -------------------------------------------------------------------------

void DebugStop::sessionEnded()
{
    // Auto-step ends first, so a step still waiting on the timer does not go on into the next
    // session.
    endAutoStep();
    m_sourceLookup.resetSession();
}

} // namespace ide::debugviews
