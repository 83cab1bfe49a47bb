/*
 * Translates between the listing's lines and target addresses and hands the addresses on to the
 * breakpoint store or the debugger. Breakpoint reads and writes and both caret commands go through
 * lineAddress, so a line without code reaches them as -1. The mappings pointer may be null or
 * change while the editor lives, so it is tested at each lookup.
 */
#include "ide/targetviews/DisassemblyCodeEdit2.h"

#include "debugger/ExpressionContext.h"
#include "debugger/symdbgif.h"
#include "expr/FileMappings.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/targetviews/DisassemblyCodeEdit.h"
#include "ide/targetviews/core/DisassemblyCodeEditParser.h"

DisassemblyCodeEdit2::DisassemblyCodeEdit2(QWidget *parent, const Path &path, FileMappings *mappings,
                                           unsigned flags)
    : CodeEdit(parent, path), m_mappings(mappings), m_flags(flags)
{
    setModState(ModState(2), true);
    setLineNumberMode(LineNumberMode(5));
    // Parsers carry no state of their own between lines, so every disassembly editor shares one,
    // kept for the whole run as the registered parsers are.
    static DisassemblyCodeEditParser parser;
    setParser(&parser);
}

int DisassemblyCodeEdit2::lineAddress(int line)
{
    unsigned address = 0, length = 0;
    if (!m_mappings || line < 0 || !m_mappings->lineNumberToPC(unsigned(line + 1), address, length))
        return -1;
    // An address from 0x80000000 up comes back negative, so callers must compare with -1 and not
    // test for less than 0; a cast to unsigned restores it.
    return int(address);
}

void DisassemblyCodeEdit2::locate(unsigned address)
{
    unsigned line = 0;
    if (m_mappings && m_mappings->PCToLineNumber(address, line))
        setExecutionLine(int(line));
}

int DisassemblyCodeEdit2::breakpointState(int line, const QCodeLine *) const
{
    // lineAddress is not const, though it changes no member here; a line without an address is
    // asked about as -1.
    return DisassemblyBreakpoints::stateAt(const_cast<DisassemblyCodeEdit2 *>(this)->lineAddress(line));
}

void DisassemblyCodeEdit2::setBreakpointState(int line, BreakpointState state)
{
    DisassemblyBreakpoints::setAt(lineAddress(line), state);
}

bool DisassemblyCodeEdit2::setTemporaryBreakpointAtCaret()
{
    SymbolicDebuggerInterface *d = debugViewsHostInstance()->debugger();
    const int address = lineAddress(caret().line);
    if (!d || address == -1)
        return false;
    return d->setBreakpoint(ExpressionContext(), DisassemblyText::addressExpression(unsigned(address)), QString(), 0,
                            true, true, QString(), QString())
           != nullptr;
}

bool DisassemblyCodeEdit2::setExecutionToCaret()
{
    SymbolicDebuggerInterface *d = debugViewsHostInstance()->debugger();
    const int address = lineAddress(caret().line);
    if (!d || address == -1)
        return false;
    return d->setDisassemblyExecution(unsigned(address));
}
