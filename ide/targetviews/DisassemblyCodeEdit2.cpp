#include "ide/targetviews/DisassemblyCodeEdit2.h"

DisassemblyCodeEdit2::DisassemblyCodeEdit2(QWidget *parent, const Path &path, FileMappings *mappings,
                                           unsigned flags)
    : CodeEdit(parent, path), m_mappings(mappings), m_flags(flags)
{
}
