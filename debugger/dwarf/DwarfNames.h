// The DWARF readers' shared small functions: LEB128 decoding over trusted bytes, the names of
// DWARF constants for the dumps, and two hexadecimal dumps for diagnostics.
#pragma once

class QFile;

// Unsigned and signed LEB128 at p, p left just past the number; results modulo 2^32. These
// trust the bytes to end the number; readers of file contents use ByteReader's bounded forms.
unsigned int decodeLEB128Word(const unsigned char *&p);
int decodeLEB128Sword(const unsigned char *&p);

// The name of a code of each family, as the dumps print it (the rows of Dwarf.def that the dumps
// name; Dwarf::standardName gives the standard names). An unknown code gives "unexpected
// <family text> 0x<code>" in one static buffer shared by all tables, valid until the next
// unknown code is formatted. The tables name the DWARF 4 codes (tags, attributes and forms also
// those of DWARF 5, which the reader reads); vendor codes beyond the MIPS and the few GNU
// attributes are unknown.
const char *DW_TAG_toString(int code);
const char *DW_CHILDREN_toString(int code);
const char *DW_AT_toString(int code);
const char *DW_FORM_toString(int code);
const char *DW_OP_toString(int code);
const char *DW_ATE_toString(int code);
const char *DW_DS_toString(int code);
const char *DW_END_toString(int code);
const char *DW_ACCESS_toString(int code);
const char *DW_VIRTUALITY_toString(int code);
const char *DW_VIS_toString(int code);
const char *DW_LANG_toString(int code);
const char *DW_ID_toString(int code);
const char *DW_CC_toString(int code);
const char *DW_INL_toString(int code);
const char *DW_ORD_toString(int code);
const char *DW_DSC_toString(int code);
const char *DW_LNS_toString(int code);
const char *DW_LNE_toString(int code);
const char *DW_MACINFO_toString(int code);
const char *DW_CFA_toString(int code);

// count bytes as "%02X " and a newline on standard output.
void db(unsigned char *bytes, int count);
// A stretch of an open file in lines of up to 8 bytes; the file position is kept.
void df(QFile &file, int offset, int length);
