// Assembly language in the GNU ARM assembler's syntax: positional colouring. The word after the
// first white space of a line (or after a ";", which separates statements) is the instruction
// or directive; listed register names are picked out elsewhere; comments ("@", "//", "/* */"),
// strings and numbers get their own styles.
#pragma once

#include "ide/editor/core/CodeEditParser.h"

#include <QStringList>

#include <memory>

// States at the start of a line: 0 text, 1 in a block comment, 34 in a string continued by a
// final backslash (39, a single-quoted one, is still read as such).
class CodeEditAssemblyParser : public CodeEditParser
{
public:
    // The ARM core registers in both cases (r0 to r15, sr, pc, sp).
    CodeEditAssemblyParser();
    // The caller's list, which must outlive the parser; null colours no registers.
    explicit CodeEditAssemblyParser(const QStringList *registerNames);

    void parse(const ushort *line, ushort *out, int &nestingDelta) override;

    const QStringList *registerNames = nullptr;

private:
    std::unique_ptr<QStringList> m_ownRegisterNames;
};
