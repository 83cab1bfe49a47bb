// The program set of the debugger's gdb comparisons: the C and C++ programs of tests/data/gdbset
// for qemu's lm3s6965evb, built at test time at -O0 and -O2, with DWARF 4 and 5, and once with
// --gc-sections; and gdb's answers about one of them without a target.
#pragma once

#include "debugger/tests/FixtureSupport.h"

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace gdbset {

// "c-O0" (DWARF 4), "c-O1" (DWARF 4), "c-O2" (DWARF 5), "c-gc" (-O0, DWARF 4, --gc-sections, the unused functions
// dropped), "c-zero" (as c-gc, with add linked at 0 where the dropped functions are too; not
// for running), "c-m4f-O2" (Cortex-M4F, hard float, DWARF 4), "c-clang" (clang -O2, DWARF 4),
// "cxx-O0" (DWARF 5), "cxx-O2" (DWARF 4). The path of the ELF file, or empty (the
// calling test failed).
QString program(const QString &name);
QString source(const QString &name); // the source file of a program

// The 1-based line of the source file (gdbset.c or gdbset.cpp) holding the marker, or 0.
int lineOf(const QString &sourceFile, const QString &marker);

// gdb-multiarch -batch over the ELF file with one command per entry: the text each command
// printed (empty for one that printed nothing or failed).
QStringList askGdb(const QString &elf, const QStringList &commands);

// The locations gdb-multiarch plants "break <name>" at, for each name, in the ELF file alone
// (no target): every location of each (a function inlined elsewhere has one an instance), by
// "info breakpoints". line is 0 where gdb names none.
struct BreakLocation {
    unsigned address;
    int line;
};
std::map<QString, std::vector<BreakLocation>> breakLocations(const QString &elf, const QStringList &names);

} // namespace gdbset
