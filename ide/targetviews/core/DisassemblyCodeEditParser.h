// Colours the disassembly editors' lines: instruction lines (address in the disassembly
// style, symbol references "<name+offset>" in the keyword and number styles), label lines,
// separator lines (dashes drawn as em dashes) and interleaved source lines (comment style).
// Keeps no state between lines.
#pragma once

#include "ide/editor/core/CodeEditParser.h"

class DisassemblyCodeEditParser : public CodeEditParser
{
public:
    void parse(const ushort *line, ushort *out, int &nestingDelta) override;
};

namespace DisassemblyText {

// The location box's description of an address: the symbol's name at its start, "<name> + 0x<off>"
// after it, "0x<address>" without a symbol (unsigned, lower-case, no leading zeros).
QString locationDescription(unsigned address, const QString &symbol, unsigned symbolStart);

// The breakpoint expression of an address in a disassembly: "0x" and lower-case hex.
inline QString addressExpression(unsigned address)
{
    return QStringLiteral("0x") + QString::number(address, 16);
}

} // namespace DisassemblyText
