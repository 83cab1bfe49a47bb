// The address-line editor view that shows a disassembly listing with breakpoints.
#pragma once

#include "ide/editor/CodeEdit.h"

class FileMappings;

class DisassemblyCodeEdit2 : public CodeEdit
{
    Q_OBJECT
public:
    // mappings (may be null, not owned) relate the listing's lines to addresses; flags select
    // the view's options.
    DisassemblyCodeEdit2(QWidget *parent, const Path &path, FileMappings *mappings, unsigned flags);

    Kind editorKind() const override { return DisassemblyKind; }
    FileMappings *lineMappings() const { return m_mappings; }
    unsigned flags() const { return m_flags; }

protected:
    void setLineMappings(FileMappings *mappings) { m_mappings = mappings; }

private:
    FileMappings *m_mappings;
    unsigned m_flags;
};
