// Memory-map register groups made from a program's debugging information: every initialised
// global of ".data" that holds an address becomes a group starting there, and the type it points
// to gives the group's registers and bit fields, in the memory map's XML form.
#pragma once

#include "debugger/dwarf/DwarfLocation.h"
#include "expr/Endian.h"

#include <QString>

#include <cstdio>

class DwarfDebuggingInformationEntry;
class DwarfFile;
class ElfFile;

// A location evaluator with no target behind it: memory, registers, the frame base, the
// program counter and the thread-local base all read as 0.
class TargetlessLocationEvaluator : public DwarfLocationExpressionEvaluator
{
public:
    explicit TargetlessLocationEvaluator(Endian::EndianType order) : DwarfLocationExpressionEvaluator(order) {}

    unsigned deref(unsigned int) override { return 0; }
    unsigned getfb() override { return 0; }
    unsigned getpc() override { return 0; }
    unsigned getreg(unsigned int) override { return 0; }
    unsigned deref(unsigned int, unsigned int) override { return 0; }
    unsigned gettls() override { return 0; }
};

class DwarfRegisterGroupWriter
{
public:
    // Types nested deeper than this (typedef chains, structures in structures, arrays of
    // arrays) are not followed.
    static constexpr int maxDepth = 16;
    // Elements written of one array at most.
    static constexpr unsigned maxArrayElements = 65536;

    DwarfRegisterGroupWriter(DwarfFile *dwarf, Endian::EndianType order, FILE *out);

    // "<Root>", one group per global of ".data" whose name does not begin with "__", "</Root>".
    // A global whose address lies in no program segment gets an XML comment saying so instead
    // of a group.
    void write(ElfFile &elf);

    // Writes the registers of `entry` at `offset` of the group with the name prefix `name`
    // (empty at the top) and returns the offset after it. Pointers and references are followed
    // only at the top, outside any structure, union or array: below that a pointer is one
    // register of its size, so a type that refers to itself ends.
    unsigned displayType(DwarfDebuggingInformationEntry *entry, const QString &name, unsigned offset,
                         const QString &access, int depth = 0, bool inAggregate = false);

private:
    void writeRegister(const QString &name, unsigned offset, unsigned size, const QString &access);
    unsigned memberLocation(DwarfDebuggingInformationEntry *member);

    DwarfFile *m_dwarf;
    Endian::EndianType m_order;
    FILE *m_out;
    TargetlessLocationEvaluator m_evaluator;
};
