// Maps the lines of a generated disassembly listing to the code addresses they show.
#pragma once

#include <QList>

struct AddressLineNumber
{
    unsigned address;
    unsigned length;     // bytes of code the line covers
    unsigned lineNumber;
};

struct LineNumberAddressLength
{
    unsigned lineNumber;
    unsigned address;
    unsigned length;
};

inline bool AddressLineNumberLT(const AddressLineNumber &a, const AddressLineNumber &b)
{
    return a.address < b.address;
}
inline bool AddressLineNumberLTAddress(const AddressLineNumber &a, unsigned pc)
{
    return a.address < pc;
}
inline bool LineNumberAddressLengthLT(const LineNumberAddressLength &a,
                                      const LineNumberAddressLength &b)
{
    return a.lineNumber < b.lineNumber;
}
inline bool LineNumberAddressLengthLTLineNumber(const LineNumberAddressLength &a, unsigned line)
{
    return a.lineNumber < line;
}

// Entries are added while the listing is produced, then create() sorts both tables once; the
// lookups are valid only after create().
class FileMappings
{
public:
    void add(int lineNumber, unsigned address, unsigned length);
    void create();

    // The line of the instruction that starts exactly at pc; false (and nothing stored) when no
    // line starts there.
    bool PCToLineNumber(unsigned pc, unsigned &lineNumber) const;
    // The address and length of a line; false (and nothing stored) for a line without code.
    bool lineNumberToPC(unsigned lineNumber, unsigned &address, unsigned &length) const;

    qsizetype size() const { return m_byAddress.size(); }

private:
    QList<AddressLineNumber> m_byAddress;
    QList<LineNumberAddressLength> m_byLine;
};
