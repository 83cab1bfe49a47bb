// The address-line editor view that shows a disassembly listing with breakpoints.
#pragma once

#include "ide/editor/CodeEdit.h"

class FileMappings;

class DisassemblyCodeEdit2 : public CodeEdit
{
    Q_OBJECT
public:
    // mappings (may be null, not owned: the deriving view keeps them) relate the listing's lines
    // to addresses; flags select the view's options. The text cannot be edited and is coloured
    // as disassembly.
    DisassemblyCodeEdit2(QWidget *parent, const Path &path, FileMappings *mappings, unsigned flags);

    Kind editorKind() const override { return DisassemblyKind; }
    FileMappings *lineMappings() const { return m_mappings; }
    unsigned flags() const { return m_flags; }

    // The first address of the 0-based line; -1 without mappings or for a line without code.
    int lineAddress(int line) override;
    // The line of the address becomes the execution line (the caret goes there too); nothing
    // without mappings or for an address without a line.
    void locate(unsigned address);
    int breakpointState(int line, const QCodeLine *) const override;
    void setBreakpointState(int line, BreakpointState state) override;
    // Through the installed debugger (the debug views' host); false without one or an address.
    bool setTemporaryBreakpointAtCaret();
    bool setExecutionToCaret();

protected:
    void setLineMappings(FileMappings *mappings) { m_mappings = mappings; }

private:
    FileMappings *m_mappings;
    unsigned m_flags;
};
