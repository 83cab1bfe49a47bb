/*
 * Shows the debugger's instruction listing in an editor and maps its lines to addresses for
 * breakpoints and for moving the execution point. The debugger holds the listing: methods here
 * change what it covers (location, mode, growth at an end), then call resized, which marks the
 * view stale and fetches the text if visible, then locate, which places arrow and caret. That
 * order matters, since locate does nothing while the view is stale. A hidden view stays stale
 * until it is shown during a session. Breakpoint marks live in a shared store under address
 * expressions, so they don't depend on line numbers.
 */
#include "ide/targetviews/DisassemblyCodeEdit.h"

#include "debugger/ExpressionContext.h"
#include "debugger/symdbgif.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/editor/core/BreakpointMarks.h"
#include "ide/targetviews/core/DisassemblyCodeEditParser.h"
#include "properties/EnvironmentSettings.h"
#include "target/TargetReadCache.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QContextMenuEvent>
#include <QScrollBar>

namespace DisassemblyBreakpoints {

namespace {
// Same name as the Path the editor's constructor passes to CodeEdit and fileName() returns, so
// change them together.
const Path &disassemblyFile()
{
    static const Path file(QStringLiteral("disassembly"));
    return file;
}
} // namespace

int state(const QString &expression)
{
    BreakpointMarks *marks = breakpointMarks();
    return marks ? marks->expressionBreakpointState(disassemblyFile(), -1, expression) : CodeEdit::NoBreakpoint;
}

void set(const QString &expression, int state)
{
    if (BreakpointMarks *marks = breakpointMarks())
        marks->setExpressionBreakpointState(disassemblyFile(), -1, expression, state);
}

int stateAt(int address)
{
    // Tests for exactly -1, not for a negative value: an address such as 0x80000000 is negative as
    // an int, and the cast back to unsigned restores it.
    return address == -1 ? -1 : state(DisassemblyText::addressExpression(unsigned(address)));
}

void setAt(int address, int state)
{
    if (address != -1)
        set(DisassemblyText::addressExpression(unsigned(address)), state);
}

} // namespace DisassemblyBreakpoints

DisassemblyCodeEdit::DisassemblyCodeEdit(QWidget *parent, const QString &name)
    : CodeEdit(parent, Path(QStringLiteral("disassembly"))), m_name(name)
{
    setModState(ModState(2), true);
    setLineNumberMode(LineNumberMode(5));
    // One parser serves every disassembly editor, as in DisassemblyCodeEdit2.
    static DisassemblyCodeEditParser parser;
    // The parser is static, so the pointer outlives this constructor; any state kept in it would
    // be shared by the editors.
    setParser(&parser);
    if (QScrollBar *bar = verticalScrollBar()) {
        // Qt emits actionTriggered before the bar's value changes, so the listing grows before the
        // step is applied.
        connect(bar, &QScrollBar::actionTriggered, this, [this](int action) {
            if (action == QAbstractSlider::SliderSingleStepAdd)
                nextLine();
            else if (action == QAbstractSlider::SliderSingleStepSub)
                prevLine();
        });
    }
    if (environment)
        connect(environment, &EnvironmentSettings::settingChanged, this,
                &DisassemblyCodeEdit::environmentSettingChanged);
}

SymbolicDebuggerInterface *DisassemblyCodeEdit::debugger() const
{
    return debugViewsHostInstance()->debugger();
}

void DisassemblyCodeEdit::resized()
{
    m_stale = true;
    if (isVisible())
        computeDisassembly();
}

void DisassemblyCodeEdit::computeDisassembly()
{
    SymbolicDebuggerInterface *d = debugger();
    if (!d)
        return;
    QStringList lines;
    try {
        d->getDisassemblyText(lines);
    } catch (const TargetReadPending &) {
        // The target's worker reads the instructions; the listing comes once they are read
        // (it stays stale until then, as the window's refresh after the read finds it).
        m_stale = true;
        return;
    }
    // An unchanged listing leaves the editor's text alone.
    if (lines != getAllText())
        setText(lines);
    m_stale = false;
}

void DisassemblyCodeEdit::locate()
{
    SymbolicDebuggerInterface *d = debugger();
    // Line numbers from the debugger would not match the text on display while the view is stale.
    if (m_stale || !d)
        return;
    setExecutionLine(m_showExecution ? d->getDisassemblyLineNumber(m_executionAddress) : -1);
    gotoLine(d->getDisassemblyLineNumber(m_locationAddress), -1);
    setCaretX(0, false);
    setLeftColumn(0);
}

// Both addresses are overwritten even when execution is false. After setLocation(0x100, true) and
// setLocation(0x200, false) both hold 0x200, and locate passes -1 to remove the arrow.
void DisassemblyCodeEdit::setLocation(unsigned address, bool execution)
{
    if (SymbolicDebuggerInterface *d = debugger())
        d->locateDisassembly(address);
    m_executionAddress = m_locationAddress = address;
    m_showExecution = execution;
    resized();
    locate();
}

void DisassemblyCodeEdit::refreshDisassembly()
{
    if (SymbolicDebuggerInterface *d = debugger())
        d->clearDisassemblyText();
    // Runs after the debugger's text is cleared, so the fetch cannot pick up the old listing.
    // While hidden, this just leaves the view stale for showEvent.
    resized();
    locate();
}

void DisassemblyCodeEdit::redisplay()
{
    refreshDisassembly();
}

void DisassemblyCodeEdit::environmentSettingChanged(const QString &key)
{
    if (key == QLatin1String("Environment/Debugger/Disassembly Show Labels")
        || key == QLatin1String("Environment/Debugger/Disassembly Show Source"))
        refreshDisassembly();
}

void DisassemblyCodeEdit::changeMode(int index)
{
    SymbolicDebuggerInterface *d = debugger();
    if (!d)
        return;
    const QStringList modes = d->getDisassemblyModes();
    // The index was taken when the menu was built, and the mode list is fetched anew here, so it
    // is checked again.
    if (index < 0 || index >= modes.size())
        return;
    d->setDisassemblyMode(modes[index]);
    resized();
    locate();
}

bool DisassemblyCodeEdit::atViewTopWithCaret() const
{
    return atTop() && caret().line == topLine();
}

void DisassemblyCodeEdit::prevLine()
{
    SymbolicDebuggerInterface *d = debugger();
    if (!d || !atViewTopWithCaret())
        return;
    // Lines added at the top shift those below, so the arrow is removed first; locate puts it back
    // from the stored address. If the read is pending, it stays off until a later locate.
    setExecutionLine(-1);
    d->moreDisassemblyText(true);
    resized();
    locate();
}

void DisassemblyCodeEdit::nextLine()
{
    SymbolicDebuggerInterface *d = debugger();
    if (!d || !atBottom())
        return;
    setExecutionLine(-1);
    d->moreDisassemblyText(false);
    resized();
    locate();
}

void DisassemblyCodeEdit::lineUp()
{
    prevLine();
    CodeEdit::lineUp();
}

void DisassemblyCodeEdit::pageUp()
{
    prevLine();
    CodeEdit::pageUp();
}

void DisassemblyCodeEdit::aboutToDrawEOF()
{
    // Extends the listing while the program is stopped. The stale test keeps repaints from asking
    // for more text while a read is pending, and an empty listing is not extended.
    if (debugViewsHostInstance()->state() == DebugViewsHost::Stopped && atBottom() && !m_stale && lineCount() > 0)
        nextLine();
}

void DisassemblyCodeEdit::showEvent(QShowEvent *event)
{
    CodeEdit::showEvent(event);
    const int state = debugViewsHostInstance()->state();
    if (m_stale && (state == DebugViewsHost::Running || state == DebugViewsHost::Stopped)) {
        computeDisassembly();
        // The fetch may have left the view stale, with no debugger or a read pending.
        if (!m_stale)
            locate();
    }
}

int DisassemblyCodeEdit::lineAddress(int line)
{
    SymbolicDebuggerInterface *d = debugger();
    if (!d || line < 0)
        return -1;
    return int(d->getDisassemblyLineAddress(unsigned(line + 1)));
}

int DisassemblyCodeEdit::breakpointState(int line, const QCodeLine *) const
{
    if (!debugger())
        return NoBreakpoint;
    // The const_cast is needed because lineAddress is not const, though it changes no member here.
    return DisassemblyBreakpoints::stateAt(const_cast<DisassemblyCodeEdit *>(this)->lineAddress(line));
}

void DisassemblyCodeEdit::setBreakpointState(int line, BreakpointState state)
{
    DisassemblyBreakpoints::setAt(lineAddress(line), state);
}

bool DisassemblyCodeEdit::setTemporaryBreakpointAtCaret()
{
    SymbolicDebuggerInterface *d = debugger();
    const int address = lineAddress(caret().line);
    if (!d || address == -1)
        return false;
    // Goes straight to the debugger, not through the breakpoint store that setBreakpointState
    // uses. True means the debugger returned a breakpoint.
    return d->setBreakpoint(ExpressionContext(), DisassemblyText::addressExpression(unsigned(address)), QString(), 0,
                            true, true, QString(), QString())
           != nullptr;
}

bool DisassemblyCodeEdit::setExecutionToCaret()
{
    SymbolicDebuggerInterface *d = debugger();
    const int address = lineAddress(caret().line);
    if (!d || address == -1)
        return false;
    // m_executionAddress is left as it was; the arrow moves once setLocation is called with the
    // new address.
    return d->setDisassemblyExecution(unsigned(address));
}

void DisassemblyCodeEdit::addContextMenuExtras(OmbrelPopupMenu *menu)
{
    SymbolicDebuggerInterface *d = debugger();
    const QStringList modes = d ? d->getDisassemblyModes() : QStringList();
    if (!modes.isEmpty()) {
        // Owned by the parent menu, so it goes when that menu is destroyed.
        auto *sub = new OmbrelPopupMenu(menu);
        const QString current = d->getDisassemblyMode();
        for (int i = 0; i < modes.size(); ++i) {
            QAction *a = sub->insertItem(modes[i], i);
            a->setCheckable(true);
            a->setChecked(modes[i] == current);
            // Captures the index by value, since i changes as the loop goes on.
            connect(a, &QAction::triggered, this, [this, i] { changeMode(i); });
        }
        sub->setTitle(QStringLiteral("Disassembl&y Mode"));
        menu->addMenu(sub);
    }
    QAction *refresh = menu->insertItem(QStringLiteral("Refresh"));
    connect(refresh, &QAction::triggered, this, &DisassemblyCodeEdit::refreshDisassembly);
}

void DisassemblyCodeEdit::contextMenuEvent(QContextMenuEvent *event)
{
    OmbrelPopupMenu menu(this);
    addContextMenuExtras(&menu);
    // Blocks until the menu closes, which keeps the stack-allocated menu alive while a chosen
    // action runs.
    menu.exec(event->globalPos());
    event->accept();
}
