// Bit-field layouts as GCC makes them for ARM: a C struct compiled in either byte order, its
// initialised bytes taken with objcopy and its members' DWARF layout read back with readelf.
#pragma once

#include <QByteArray>
#include <QString>

#include <map>

namespace exprtest {

struct BitFieldMember {
    int location = -1, byteSize = 0, bitSize = 0, bitOffset = 0;
};

struct GccBitFields {
    QByteArray data;                               // the object's .data section
    std::map<QString, BitFieldMember> members;     // DW_TAG_member entries by name
    QString error;                                 // set when a tool failed
};

// The DW_TAG_member entries of `readelf --debug-dump=info`, by name.
std::map<QString, BitFieldMember> readelfMembers(const QByteArray &dump);

// Compiles sourceFile (one initialised struct) with arm-none-eabi-gcc -c -gdwarf-3 and the byte
// order flag ("-mlittle-endian" or "-mbig-endian"), writing the object and data beside it.
GccBitFields compileGccBitFields(const QString &sourceFile, const char *orderFlag);

} // namespace exprtest
