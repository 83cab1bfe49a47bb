// Rows of DWARF information as the model holds them and as llvm-dwarfdump and readelf list the
// same file, in one text form so that the tests compare them line by line.
#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

class DwarfFile;

namespace oracle {

// "unit <offset> version <v> abbrev <offset>", "entry <offset> tag <code>" and
// "attr <entry offset> <attribute code> <form code> <value>" with values as
// n:<unsigned>, s:<signed>, t:<length>:<text>, b:<hex bytes>, r:<absolute offset>.
QStringList modelInfoRows(DwarfFile &dwarf);
QStringList oracleInfoRows(const QString &file);

// The code of a DW_TAG_, DW_AT_ or DW_FORM_ name as llvm-dwarfdump prints it; -1 if unknown.
int codeOf(const QString &name);

// One line-table row of llvm-dwarfdump --debug-line.
struct LineRow {
    unsigned address;
    int line;
    QString path;
    bool endSequence;
    bool statement = true; // is_stmt
};
// The line tables by their .debug_line offset, paths joined from the table's directories and
// file names (and the unit's compilation directory for directory 0 before version 5).
std::map<unsigned, std::vector<LineRow>> oracleLineTables(const QString &file,
                                                           const std::map<unsigned, QString> &compDirByTable);

// The rows the source-address map must hold, in address order, one per address: each unit's
// rows in order (units in .debug_info order), kept where an arange of the unit covers them
// (units with aranges from the section) or where the sequence's address was set and is not 0;
// at one address the first file keeps it and within that file the greatest line wins. A
// sequence (or arange) that starts at 0 is dropped unless a function or a code mapping symbol
// ($a, $t) is at 0; then its
// rows come last and only where no other sequence covers the address.
struct MapRow {
    unsigned address;
    int line;
    QString path;
};
std::vector<MapRow> expectedMap(const QString &file);

} // namespace oracle
