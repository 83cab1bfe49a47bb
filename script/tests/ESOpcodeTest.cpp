// One row per instruction: the stack and accumulator it leaves, or the error it raises.
#include "ESAssemblerSupport.h"
#include "TestHostSupport.h"

#include "script/ESString.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <set>

using namespace estest;

namespace {

// Selects how a row's program is assembled and run, and so what its expected text can show. Frame
// code goes straight to estmt, so the stack and accumulator can be read afterwards. Activation
// code is called as a function, and only its return value is left to compare. The instructions on
// parameters and locals kept in an activation object, such as GETAM and PUTLM, therefore end by
// returning what they read back.
enum Mode { Frame, Activation };

// A row holds pointers to string literals only, so the table needs no context to exist. Anything
// that depends on a context, such as a slot number, stays symbolic until the row runs.
struct OpCase
{
    // Used as a label in failure traces and as the key of the coverage test, never to build the
    // program. It has to be spelled as esOpcodeInfo spells the instruction, or the coverage test
    // will not count the row. Several rows may share one name.
    const char *op;       // the instruction the row is about
    Mode mode;
    // Assembler text, one instruction or label per line. BYTE places a raw value in the code,
    // which is how rows reach opcode numbers and cut-off operands that the named instructions
    // would not give. CLOSURE 0 refers to the adder function handed to the assembler with each
    // row. The runner appends a RET, so a row may end in a bare label.
    const char *program;  // "%name" is replaced by the global slot of name
    // Compared as exact text, spaces included. A load first pushes the old accumulator: for
    // "NUM_4, NUM_1, SUB" the stack becomes 'base' 4 with 1 in the accumulator, and SUB takes the
    // 4 as its left operand, leaving "'base' | 3". A jump that consumes its condition refills the
    // accumulator from the stack, so "TRUE, JT end" gives " | 'base'". A script error is written
    // "throw ..." and an engine error "fatal: ..." in either mode.
    const char *expected; // Frame: "<stack above the start> | <accumulator>"; Activation: "= <result>"
};

// Frame rows run with estmt directly in a frame of two arguments (10 and the function hostAdd)
// and one local (undefined); the accumulator starts as 'base' and the stack above the frame is
// shown. Activation rows run as the body of a function that keeps parameters p0, p1 and local
// l0 in an activation object, called with (10, hostAdd).
const OpCase cases[] = {
    {"NUM", Frame, "NUM 2.5", "'base' | 2.5"},
    {"NUM_0", Frame, "NUM_0", "'base' | 0"},
    {"NUM_1", Frame, "NUM_1", "'base' | 1"},
    {"NUM_2", Frame, "NUM_2", "'base' | 2"},
    {"NUM_3", Frame, "NUM_3", "'base' | 3"},
    {"NUM_4", Frame, "NUM_4", "'base' | 4"},
    {"NUM_M1", Frame, "NUM_M1", "'base' | -1"},
    {"NULL", Frame, "NULL", "'base' | null"},
    {"TRUE", Frame, "TRUE", "'base' | true"},
    {"FALSE", Frame, "FALSE", "'base' | false"},
    {"UNDEFINED", Frame, "UNDEFINED", "'base' | undefined"},
    {"THIS", Frame, "THIS", "'base' | global"},
    {"STR", Frame, "STR hello", "'base' | 'hello'"},
    {"NEW", Frame, "GETG %HostMaker\nNEW", "'base' | {made:0}"},
    {"NEW", Frame, "NUM_1\nNEW", "throw TypeError: line 1: new must be given a constructor object"},
    {"NEW", Frame, "GETG %hostAdd\nNEW", "throw TypeError: line 1: new must be given a constructor object"},
    {"NEWA", Frame, "NUM_1\nNUM_2\nGETG %HostMaker\nNEWA 2", "'base' | {made:2}"},
    {"NEWA", Frame, "NUM_1\nNUM_2\nCLOSURE 0\nNEWA 2", "'base' | {}"},
    {"DROP", Frame, "NUM_1\nNUM_2\nDROP", "'base' | 1"},
    {"DUP", Frame, "NUM_1\nDUP", "'base' 1 | 1"},
    {"VOID", Frame, "NUM_1\nVOID", "'base' | undefined"},
    {"TYPEOF", Frame, "UNDEFINED\nTYPEOF", "'base' | 'undefined'"},
    {"TYPEOF", Frame, "NULL\nTYPEOF", "'base' | 'object'"},
    {"TYPEOF", Frame, "TRUE\nTYPEOF", "'base' | 'boolean'"},
    {"TYPEOF", Frame, "NUM_1\nTYPEOF", "'base' | 'number'"},
    {"TYPEOF", Frame, "STR x\nTYPEOF", "'base' | 'string'"},
    {"TYPEOF", Frame, "STR x\nSTR y\nADD\nTYPEOF", "'base' | 'string'"},
    {"TYPEOF", Frame, "NEWOBJ\nTYPEOF", "'base' | 'object'"},
    {"TYPEOF", Frame, "CLOSURE 0\nTYPEOF", "'base' | 'function'"},
    {"TYPEOF", Frame, "GETG %hostAdd\nTYPEOF", "'base' | 'function'"},
    {"ENUM", Frame, "NEWOBJ\nNUM_1\nINITF enumZ\nNUM_2\nINITF enumY\nENUM",
     "'base' | {0:'enumZ',1:'enumY',index:0,length:2}"},
    {"ENUM", Frame, "NULL\nENUM", "throw TypeError: line 1: can't convert null to an object"},
    {"NEXT", Frame, "NEWOBJ\nNUM_1\nINITF k1\nENUM\nDUP\nNEXT got\nSTR none\nRET\ngot:",
     "'base' {0:'k1',index:1,length:1} | 'k1'"},
    {"NEXT", Frame, "NEWOBJ\nENUM\nDUP\nNEXT got\nRET\ngot:\nSTR wrong", "'base' | {index:0,length:0}"},
    {"NEXT", Frame, "NUM_1\nNEXT 0", "fatal: tos isn't a property object"},
    {"CLOSURE", Frame, "CLOSURE 0", "'base' | function"},
    {"CLOSURE", Frame, "CLOSURE 5", "fatal: invalid instruction 21 at 0000"},
    {"MKARRAY", Frame, "NUM_1\nNUM_2\nNUM_3\nMKARRAY 3", "'base' | [1,2,3]"},
    {"MKARRAY", Frame, "MKARRAY 0", "'base' | []"},
    {"NEWOBJ", Frame, "NEWOBJ", "'base' | {}"},
    {"WITH", Frame, "NEWOBJ\nNUM_4\nINITF wv\nWITH\nGETW wv", "'base' | 4"},
    {"WITH", Frame, "UNDEFINED\nWITH", "throw TypeError: line 1: can't convert undefined to an object"},
    {"ENDWITH", Frame, "NEWOBJ\nNUM_4\nINITF wv\nWITH\nENDWITH\nGETW wv", "'base' | undefined"},
    {"INITF", Frame, "NEWOBJ\nSTR v\nINITF key", "'base' | {key:'v'}"},
    {"NEWOBJ", Frame, "NEWOBJ\nSTR toString\nGETX\nTYPEOF", "'base' | 'function'"},
    {"NEWSCOPE", Frame, "NEWSCOPE\nSTR toString\nGETX\nTYPEOF", "'base' | 'undefined'"},
    {"NEWSCOPE", Frame, "NEWSCOPE\nSTR v\nINITF key", "'base' | {key:'v'}"},
    {"CALLW", Frame, "NUM_1\nNUM_2\nCALLW hostAdd, 2", "'base' | 3"},
    {"CALLW", Frame, "CALLW hostArgc, 0", "'base' | 0"},
    {"CALLW", Frame, "CALLW hostThis, 0", "'base' | global"},
    {"CALLW", Frame, "NEWOBJ\nGETG %hostThis\nINITF hostThis\nWITH\nCALLW hostThis, 0",
     "'base' | {hostThis:function}"},
    {"CALLW", Frame, "CALLW noSuchFunction, 0", "throw TypeError: line 1: not a function object"},
    {"CALLF", Frame, "NUM_1\nNUM_2\nGETG %TestHost\nCALLF add, 2", "'base' | 3"},
    {"CALLF", Frame, "GETG %TestHost\nCALLF tag, 0", "throw TypeError: line 1: not a function object"},
    {"CALLF", Frame, "NULL\nCALLF f, 0", "throw TypeError: line 1: can't convert null to an object"},
    {"CALLG", Frame, "NUM_1\nNUM_2\nCALLG %hostAdd, 2", "'base' | 3"},
    {"CALLG", Frame, "CALLG %gx, 0", "throw TypeError: line 1: not a function object"},
    {"CALLA", Frame, "NUM_1\nNUM_2\nCALLA 1, 2", "'base' | 3"},
    {"CALLAM", Activation, "NUM_1\nNUM_2\nCALLAM 1, 2\nRET", "= 3"},
    {"CALLL", Frame, "GETA 1\nPUTL 0\nNUM_1\nNUM_2\nCALLL 0, 2", "'base' | 3"},
    {"CALLLM", Activation, "GETAM 1\nPUTLM 0\nNUM_1\nNUM_2\nCALLLM 0, 2\nRET", "= 3"},
    {"CALLX", Frame, "NUM_1\nNUM_2\nGETG %TestHost\nSTR add\nCALLX 2", "'base' | 3"},
    {"CALLV", Frame, "NUM_1\nNUM_2\nCLOSURE 0\nCALLV 2", "'base' | 3"},
    {"CALLV", Frame, "NUM_1\nCALLV 0", "throw TypeError: line 1: not a function object"},
    // A handler is entered with the depth, accumulator and scope chain of its TRY and the thrown
    // value pushed; errors raised by the engine reach it too.
    {"TRY", Frame, "TRY h\nNUM_2\nNUM_1\nTHROW\nh:", "'base' | 1"},
    {"TRY", Frame, "TRY h\nNUM_2\nNULL\nGETF x\nh:", "'base' | {message:\"line 1: can't convert null to an object\"}"},
    {"TRY", Frame, "TRY h\nGETG %TestHost\nWITH\nNUM_4\nTHROW\nh:\nGETW tag", "'base' 4 | undefined"},
    {"TRY", Frame, "GETG %TestHost\nWITH\nTRY h\nNUM_4\nTHROW\nh:\nGETW tag", "'base' 4 | 'H'"},
    {"ENDTRY", Frame, "TRY h\nENDTRY\nNUM_1\nTHROW\nh:", "throw thrown 1"},
    {"THROW", Frame, "NUM_3\nTHROW", "throw thrown 3"},
    {"GETW", Frame, "GETW gx", "'base' | 5"},
    {"GETW", Frame, "GETW missingName", "'base' | undefined"},
    {"GETF", Frame, "GETG %TestHost\nGETF tag", "'base' | 'H'"},
    {"GETF", Frame, "UNDEFINED\nGETF x", "throw TypeError: line 1: can't convert undefined to an object"},
    {"GETG", Frame, "GETG %gx", "'base' | 5"},
    {"GETA", Frame, "GETA 0", "'base' | 10"},
    {"GETL", Frame, "GETL 0", "'base' | undefined"},
    {"GETAM", Activation, "GETAM 0\nRET", "= 10"},
    {"GETLM", Activation, "GETLM 0\nRET", "= undefined"},
    {"GETX", Frame, "GETG %TestHost\nSTR tag\nGETX", "'base' | 'H'"},
    {"GETX", Frame, "NUM_3\nNUM_4\nMKARRAY 2\nNUM_1\nGETX", "'base' | 4"},
    {"PUTW", Frame, "NUM_3\nPUTW gx\nGETG %gx", "'base' | 3"},
    {"PUTW", Frame, "NUM_3\nPUTW newGlobal\nGETW newGlobal", "'base' | 3"},
    {"PUTF", Frame, "STR v\nGETG %TestHost\nPUTF newKey\nGETG %TestHost\nGETF newKey", "'base' | 'v'"},
    {"PUTF", Frame, "STR v\nGETG %TestHost\nPUTF newKey", " | 'base'"},
    {"PUTG", Frame, "NUM_2\nPUTG %gx\nGETG %gx", "'base' | 2"},
    {"PUTA", Frame, "NUM_2\nPUTA 0\nGETA 0", "'base' | 2"},
    {"PUTL", Frame, "NUM_2\nPUTL 0\nGETL 0", "'base' | 2"},
    {"PUTAM", Activation, "NUM_2\nPUTAM 0\nGETAM 0\nRET", "= 2"},
    {"PUTLM", Activation, "NUM_2\nPUTLM 0\nGETLM 0\nRET", "= 2"},
    {"PUTX", Frame, "STR v\nGETG %TestHost\nSTR k2\nPUTX\nGETG %TestHost\nGETF k2", "'base' | 'v'"},
    {"ADD", Frame, "NUM_1\nNUM_2\nADD", "'base' | 3"},
    {"ADD", Frame, "STR a\nNUM_1\nADD", "'base' | \"a1\""},
    {"ADD", Frame, "NUM_1\nSTR a\nADD", "'base' | \"1a\""},
    {"ADD", Frame, "NUM_1\nNULL\nADD", "'base' | 1"},
    {"ADD", Frame, "TRUE\nNUM_1\nADD", "'base' | 2"},
    {"ADD", Frame, "UNDEFINED\nNUM_1\nADD", "'base' | NaN"},
    // The fused pairs, on numbers and on the values that take the operator's slow path.
    {"ADDL", Frame, "NUM_2\nPUTL 0\nNUM_3\nADDL 0", "'base' | 5"},
    {"ADDL", Frame, "STR a\nPUTL 0\nNUM_3\nADDL 0", "'base' | \"3a\""},
    {"ADDL", Frame, "NUM_3\nADDL 0", "'base' | NaN"},
    {"SUBL", Frame, "NUM_2\nPUTL 0\nNUM_3\nSUBL 0", "'base' | 1"},
    {"SUBL", Frame, "STR 2\nPUTL 0\nNUM_3\nSUBL 0", "'base' | 1"},
    {"MULL", Frame, "NUM_2\nPUTL 0\nNUM_3\nMULL 0", "'base' | 6"},
    {"DIVL", Frame, "NUM_0\nPUTL 0\nNUM_3\nDIVL 0", "'base' | Infinity"},
    {"MODL", Frame, "NUM_2\nPUTL 0\nNUM_3\nMODL 0", "'base' | 1"},
    {"MODL", Frame, "TRUE\nPUTL 0\nNUM_3\nMODL 0", "'base' | 0"},
    {"ADDN", Frame, "NUM_3\nADDN 2.5", "'base' | 5.5"},
    {"ADDN", Frame, "STR a\nADDN 2.5", "'base' | \"a2.5\""},
    {"ADDN", Frame, "GETG %TestHost\nGETF tag\nADDN 1", "'base' | \"H1\""},
    {"SUBN", Frame, "NUM_3\nSUBN 0.5", "'base' | 2.5"},
    {"SUBN", Frame, "NULL\nSUBN 0.5", "'base' | -0.5"},
    {"MULN", Frame, "NUM_3\nMULN -0", "'base' | -0"},
    {"DIVN", Frame, "NUM_3\nDIVN -0", "'base' | -Infinity"},
    {"MODN", Frame, "NUM_M1\nMODN 7", "'base' | -1"},
    {"MODN", Frame, "STR 9\nMODN 7", "'base' | 2"},
    {"MODN", Frame, "BYTE 128\nBYTE 0\nBYTE 9", "fatal: invalid instruction 128 at 0000"},
    {"JLTL", Frame, "NUM_2\nPUTL 0\nNUM_1\nJLTL 0, end\nSTR no\nend:", " | 'base'"},
    {"JLTL", Frame, "NUM_2\nPUTL 0\nNUM_3\nJLTL 0, end\nSTR fell\nend:", "'base' | 'fell'"},
    {"JLTL", Frame, "NUM_1\nJLTL 0, end\nSTR fell\nend:", "'base' | 'fell'"},
    {"JLTL", Frame, "STR 9\nPUTL 0\nSTR 10\nJLTL 0, end\nSTR no\nend:", " | 'base'"},
    {"JLTA", Frame, "NUM_1\nJLTA 0, end\nSTR no\nend:", " | 'base'"},
    {"JLTA", Frame, "NUM_0\nNUM_0\nDIV\nJLTA 0, end\nSTR fell\nend:", "'base' | 'fell'"},
    {"JLTN", Frame, "NUM_1\nJLTN 1.5, end\nSTR no\nend:", " | 'base'"},
    {"JLTN", Frame, "NUM_2\nJLTN 1.5, end\nSTR fell\nend:", "'base' | 'fell'"},
    {"JLTN", Frame, "STR 1\nJLTN 1.5, end\nSTR no\nend:", " | 'base'"},
    {"ADDLL", Frame, "NUM_2\nPUTL 0\nADDLL 0, 0", "'base' | 4"},
    {"ADDLL", Frame, "STR a\nPUTL 0\nADDLL 0, 0", "'base' | \"aa\""},
    {"SUBLL", Frame, "NUM_2\nPUTL 0\nSUBLL 0, 0", "'base' | 0"},
    {"SUBLL", Frame, "SUBLL 0, 0", "'base' | NaN"},
    {"MULLL", Frame, "NUM_M1\nPUTL 0\nMULLL 0, 0", "'base' | 1"},
    {"DIVLL", Frame, "NUM_0\nPUTL 0\nDIVLL 0, 0", "'base' | NaN"},
    {"MODLL", Frame, "NUM_3\nPUTL 0\nMODLL 0, 0", "'base' | 0"},
    {"MODLL", Frame, "BYTE 136\nBYTE 0\nBYTE 0", "fatal: invalid instruction 136 at 0000"},
    {"JLTLL", Frame, "NUM_2\nPUTL 0\nJLTLL 0, 0, end\nSTR fell\nend:", "'base' | 'fell'"},
    {"JLTLL", Frame, "STR b\nPUTL 0\nJLTLL 0, 0, end\nSTR fell\nend:", "'base' | 'fell'"},
    {"JLTLA", Frame, "NUM_2\nPUTL 0\nJLTLA 0, 0, end\nSTR no\nend:", " | 'base'"},
    {"JLTLA", Frame, "STR 9\nPUTL 0\nJLTLA 0, 0, end\nSTR no\nend:", " | 'base'"},
    {"JLTLA", Frame, "JLTLA 0, 0, end\nSTR fell\nend:", "'base' | 'fell'"},
    {"JLTLN", Frame, "NUM_1\nPUTL 0\nJLTLN 0, 1.5, end\nSTR no\nend:", " | 'base'"},
    {"JLTLN", Frame, "NUM_2\nPUTL 0\nJLTLN 0, 1.5, end\nSTR fell\nend:", "'base' | 'fell'"},
    {"JLTLN", Frame, "NULL\nPUTL 0\nJLTLN 0, 1.5, end\nSTR no\nend:", " | 'base'"},
    {"ADDX", Frame, "NUM_2\nNEWOBJ\nNUM_4\nINITF n\nSTR n\nADDX", "'base' | 6"},
    {"ADDX", Frame, "NUM_2\nGETG %TestHost\nSTR tag\nADDX\nDROP\nGETG %TestHost\nGETF tag", "'base' | \"H2\""},
    {"SUB", Frame, "NUM_4\nNUM_1\nSUB", "'base' | 3"},
    {"SUB", Frame, "STR 5\nSTR 2\nSUB", "'base' | 3"},
    {"SUBX", Frame, "NUM_1\nNEWOBJ\nNUM_4\nINITF n\nSTR n\nSUBX", "'base' | 3"},
    {"MUL", Frame, "NUM_2\nNUM_3\nMUL", "'base' | 6"},
    {"MULX", Frame, "NUM_2\nNEWOBJ\nNUM_4\nINITF n\nSTR n\nMULX", "'base' | 8"},
    {"DIV", Frame, "NUM_1\nNUM_0\nDIV", "'base' | Infinity"},
    {"DIV", Frame, "NUM_1\nNUM_0\nNEG\nDIV", "'base' | -Infinity"},
    {"DIVX", Frame, "NUM_2\nNEWOBJ\nNUM_4\nINITF n\nSTR n\nDIVX", "'base' | 2"},
    {"MOD", Frame, "NUM_M1\nNUM_2\nMOD", "'base' | -1"},
    {"MOD", Frame, "NUM 5.5\nNUM_2\nMOD", "'base' | 1.5"},
    {"MOD", Frame, "NUM_1\nNUM_0\nMOD", "'base' | NaN"},
    {"MODX", Frame, "NUM_3\nNEWOBJ\nNUM_4\nINITF n\nSTR n\nMODX", "'base' | 1"},
    {"BITAND", Frame, "NUM 6\nNUM_3\nBITAND", "'base' | 2"},
    {"BITAND", Frame, "NUM 4294967295\nNUM_M1\nBITAND", "'base' | -1"},
    {"BITANDX", Frame, "NUM 6\nNEWOBJ\nNUM_4\nINITF n\nSTR n\nBITANDX", "'base' | 4"},
    {"BITOR", Frame, "NUM 6\nNUM_3\nBITOR", "'base' | 7"},
    {"BITORX", Frame, "NUM_1\nNEWOBJ\nNUM_4\nINITF n\nSTR n\nBITORX", "'base' | 5"},
    {"BITXOR", Frame, "NUM 6\nNUM_3\nBITXOR", "'base' | 5"},
    {"BITXORX", Frame, "NUM_1\nNEWOBJ\nNUM_4\nINITF n\nSTR n\nBITXORX", "'base' | 5"},
    {"SHL", Frame, "NUM_1\nNUM 31\nSHL", "'base' | -2147483648"},
    {"SHL", Frame, "NUM_1\nNUM 33\nSHL", "'base' | 2"},
    {"SHLX", Frame, "NUM_1\nNEWOBJ\nNUM_4\nINITF n\nSTR n\nSHLX", "'base' | 8"},
    {"SHR", Frame, "NUM_M1\nNUM 28\nSHR", "'base' | -1"},
    {"SHR", Frame, "NUM 16\nNUM_2\nSHR", "'base' | 4"},
    {"SHRX", Frame, "NUM_1\nNEWOBJ\nNUM_4\nINITF n\nSTR n\nSHRX", "'base' | 2"},
    {"USHR", Frame, "NUM_M1\nNUM 28\nUSHR", "'base' | 15"},
    {"USHR", Frame, "NUM_M1\nNUM_0\nUSHR", "'base' | 4294967295"},
    {"USHRX", Frame, "NUM_1\nNEWOBJ\nNUM_4\nINITF n\nSTR n\nUSHRX", "'base' | 2"},
    {"INC", Frame, "NUM_1\nINC", "fatal: invalid instruction 73 at 0001"},
    {"INCG", Frame, "INCG %gx\nGETG %gx", "'base' | 6"},
    {"INCG", Frame, "STR 5\nPUTG %gx\nINCG %gx\nGETG %gx", "'base' | 6"},
    {"INCA", Frame, "INCA 0\nGETA 0", "'base' | 11"},
    {"INCL", Frame, "INCL 0\nGETL 0", "'base' | NaN"},
    {"INCM", Activation, "INCM 0\nGETAM 0\nRET", "= 11"},
    {"INCLM", Activation, "NUM_2\nPUTLM 0\nINCLM 0\nGETLM 0\nRET", "= 3"},
    {"DEC", Frame, "DEC", "fatal: invalid instruction 79 at 0000"},
    {"DECG", Frame, "DECG %gx\nGETG %gx", "'base' | 4"},
    {"DECA", Frame, "DECA 0\nGETA 0", "'base' | 9"},
    {"DECL", Frame, "NUM_2\nPUTL 0\nDECL 0\nGETL 0", "'base' | 1"},
    {"DECAM", Activation, "DECAM 0\nGETAM 0\nRET", "= 9"},
    {"DECLM", Activation, "NUM_2\nPUTLM 0\nDECLM 0\nGETLM 0\nRET", "= 1"},
    {"PREINCX", Frame, "STR gx\nPREINCX\nGETW gx", "'base' 6 | 6"},
    {"POSTINCX", Frame, "STR gx\nPOSTINCX\nGETW gx", "'base' 5 | 6"},
    {"POSTINCX", Frame, "STR 5\nPUTW gs\nSTR gs\nPOSTINCX\nGETW gs", "'base' 5 | 6"},
    {"PREDECX", Frame, "STR gx\nPREDECX\nGETW gx", "'base' 4 | 4"},
    {"POSTDECX", Frame, "STR gx\nPOSTDECX\nGETW gx", "'base' 5 | 4"},
    {"DELETEW", Frame, "DELETEW gx\nGETW gx", "'base' false | 5"},
    {"DELETEW", Frame, "NEWOBJ\nNUM_1\nINITF dk\nWITH\nDELETEW dk\nGETW dk", "'base' true | undefined"},
    {"DELETEX", Frame, "GETG %TestHost\nSTR tag\nDELETEX", "'base' | true"},
    {"DELETEX", Frame, "GETG %TestHost\nSTR fixed\nDELETEX", "'base' | false"},
    {"DELETEX", Frame, "GETG %TestHost\nSTR absent\nDELETEX", "'base' | true"},
    {"LT", Frame, "STR 10\nSTR 9\nLT", "'base' | true"},
    {"LT", Frame, "NUM 10\nSTR 9\nLT", "'base' | false"},
    {"LT", Frame, "UNDEFINED\nNUM_1\nLT", "'base' | false"},
    {"LT", Frame, "STR ab\nSTR abc\nLT", "'base' | true"},
    {"LE", Frame, "NUM_0\nNEG\nNUM_0\nLE", "'base' | true"},
    {"LE", Frame, "NUM_1\nUNDEFINED\nLE", "'base' | false"},
    {"LE", Frame, "STR a\nSTR a\nLE", "'base' | true"},
    {"EQ", Frame, "NULL\nNULL\nEQ", "'base' | true"},
    {"EQ", Frame, "NULL\nUNDEFINED\nEQ", "'base' | false"},
    {"EQ", Frame, "STR 1\nNUM_1\nEQ", "'base' | true"},
    {"EQ", Frame, "TRUE\nNUM_1\nEQ", "'base' | true"},
    {"EQ", Frame, "STR a\nSTR b\nADD\nSTR ab\nEQ", "'base' | true"},
    {"EQ", Frame, "NEWOBJ\nGETG %hostFive\nINITF valueOf\nNUM 5\nEQ", "'base' | true"},
    {"EQ", Frame, "NEWOBJ\nNEWOBJ\nEQ", "'base' | false"},
    {"NE", Frame, "NUM_1\nNUM_2\nNE", "'base' | true"},
    {"NE", Frame, "UNDEFINED\nPOS\nDUP\nNE", "'base' | true"},
    {"IDENTITY", Frame, "NUM_0\nNUM_0\nNEG\nIDENTITY", "'base' | true"},
    {"IDENTITY", Frame, "STR a\nSTR b\nADD\nSTR ab\nIDENTITY", "'base' | true"},
    {"IDENTITY", Frame, "NULL\nUNDEFINED\nIDENTITY", "'base' | false"},
    {"IDENTITY", Frame, "UNDEFINED\nPOS\nDUP\nIDENTITY", "'base' | false"},
    {"IDENTITY", Frame, "NEWOBJ\nDUP\nIDENTITY", "'base' | true"},
    {"IDENTITY", Frame, "STR 1\nNUM_1\nIDENTITY", "'base' | false"},
    {"NIDENTITY", Frame, "BYTE 96", "fatal: invalid instruction 96 at 0000"},
    {"LOGNOT", Frame, "STR \"\"\nLOGNOT", "'base' | true"},
    {"LOGNOT", Frame, "NEWOBJ\nLOGNOT", "'base' | false"},
    {"LOGNOT", Frame, "NUM_0\nNEG\nLOGNOT", "'base' | true"},
    {"BITNOT", Frame, "NUM_0\nBITNOT", "'base' | -1"},
    {"BITNOT", Frame, "NUM 4294967295\nBITNOT", "'base' | 0"},
    {"POS", Frame, "STR 0x1F\nPOS", "'base' | 31"},
    {"POS", Frame, "TRUE\nPOS", "'base' | 1"},
    {"NEG", Frame, "NUM_0\nNEG", "'base' | -0"},
    {"NEG", Frame, "STR 3\nNEG", "'base' | -3"},
    {"LOGAND", Frame, "NUM_0\nLOGAND end\nSTR no\nend:", "'base' | 0"},
    {"LOGAND", Frame, "NUM_1\nLOGAND end\nSTR yes\nend:", "'base' | 'yes'"},
    {"LOGOR", Frame, "NUM_1\nLOGOR end\nSTR no\nend:", "'base' | 1"},
    {"LOGOR", Frame, "NUM_0\nLOGOR end\nSTR yes\nend:", "'base' | 'yes'"},
    {"J", Frame, "J end\nSTR skipped\nend:\nSTR reached", "'base' | 'reached'"},
    {"JT", Frame, "TRUE\nJT end\nSTR no\nend:", " | 'base'"},
    {"JT", Frame, "FALSE\nJT end\nSTR fell\nend:", "'base' | 'fell'"},
    {"JF", Frame, "FALSE\nJF end\nSTR no\nend:", " | 'base'"},
    {"JF", Frame, "TRUE\nJF end\nSTR fell\nend:", "'base' | 'fell'"},
    {"JT_DROP", Frame, "NUM_1\nTRUE\nJT_DROP end\nSTR no\nend:", " | 'base'"},
    {"JT_DROP", Frame, "NUM_1\nFALSE\nJT_DROP end\nSTR fell\nend:", "'base' 1 | 'fell'"},
    {"JLT", Frame, "NUM_1\nNUM_2\nJLT end\nSTR no\nend:", " | 'base'"},
    {"JLT", Frame, "NUM_2\nNUM_1\nJLT end\nSTR fell\nend:", "'base' | 'fell'"},
    // The truth of a number: NaN and both zeros are false.
    {"JT", Frame, "NUM_0\nNUM_0\nDIV\nJT end\nSTR fell\nend:", "'base' | 'fell'"},
    {"JF", Frame, "NUM_0\nNUM_0\nDIV\nJF end\nSTR no\nend:", " | 'base'"},
    {"JT", Frame, "NUM_0\nNEG\nJT end\nSTR fell\nend:", "'base' | 'fell'"},
    {"JF", Frame, "NUM_M1\nJF end\nSTR fell\nend:", "'base' | 'fell'"},
    {"JT", Frame, "STR \"\"\nJT end\nSTR fell\nend:", "'base' | 'fell'"},
    {"JT", Frame, "NEWOBJ\nJT end\nSTR no\nend:", " | 'base'"},
    {"JLT", Frame, "NUM_0\nNUM_0\nNUM_0\nDIV\nJLT end\nSTR fell\nend:", "'base' | 'fell'"},
    {"JLT", Frame, "STR 10\nSTR 9\nJLT end\nSTR no\nend:", " | 'base'"},
    {"LE", Frame, "NUM_0\nNUM_0\nNUM_0\nDIV\nLE", "'base' | false"},
    {"J", Frame, "J 500", "fatal: invalid instruction: code ends at 01f4"},
    {"RET", Frame, "NUM_1\nRET\nNUM_2", "'base' | 1"},
    {"RETU", Frame, "NUM_1\nRETU", "'base' 1 | undefined"},
    {"PREINCP", Frame, "GETG %TestHost\nSTR count\nPREINCP\nGETG %TestHost\nGETF count", "'base' 2 | 2"},
    {"POSTINCP", Frame, "GETG %TestHost\nSTR count\nPOSTINCP\nGETG %TestHost\nGETF count", "'base' 1 | 2"},
    {"PREDECP", Frame, "GETG %TestHost\nSTR count\nPREDECP\nGETG %TestHost\nGETF count", "'base' 0 | 0"},
    {"POSTDECP", Frame, "GETG %TestHost\nSTR count\nPOSTDECP\nGETG %TestHost\nGETF count", "'base' 1 | 0"},
    {"PREINCP", Frame, "NULL\nSTR count\nPREINCP", "throw TypeError: line 1: can't convert null to an object"},
    // Operands cut off by the end of the code (the RET that ends every row gives one byte).
    {"GETL", Frame, "BYTE 39", "fatal: invalid instruction 39 at 0000"},
    {"NUM", Frame, "BYTE 0", "fatal: invalid instruction 0 at 0000"},
    {"JT", Frame, "NUM_1\nBYTE 104", "fatal: invalid instruction 104 at 0001"},
    // Values other than numbers in the instructions that have a path of their own for numbers.
    {"INCL", Frame, "STR 5\nPUTL 0\nINCL 0\nGETL 0", "'base' | 6"},
    {"DECA", Frame, "NULL\nPUTA 0\nDECA 0\nGETA 0", "'base' | -1"},
    {"JF", Frame, "STR x\nJF end\nSTR fell\nend:", "'base' | 'fell'"},
    {"LT", Frame, "STR 10\nSTR 9\nLT", "'base' | true"},
    {"MOD", Frame, "STR 7\nNUM_2\nMOD", "'base' | 1"},
    {"GETG", Frame, "GETG 60000", "fatal: invalid instruction 37 at 0000"},
    {"PUTG", Frame, "NUM_1\nPUTG 60000", "fatal: invalid instruction 45 at 0001"},
    {"DECG", Frame, "NULL\nPUTG %gx\nDECG %gx\nGETG %gx", "'base' | -1"},
    {"(undefined)", Frame, "BYTE 115", "fatal: invalid instruction 115 at 0000"},
    {"(undefined)", Frame, "BYTE 255", "fatal: invalid instruction 255 at 0000"},
};

// Holds the current context and the two ways of running a row in it. The helpers reach the context
// through c(), so the row test can replace it between rows without passing it around. The order
// within a row matters: define the globals, resolve the slots, assemble, then run.
class OpcodeRows : public ::testing::Test
{
protected:
    // The adder is assembled once and shared by all rows, although each row has its own context.
    // That works because its body uses argument indexes 0 and 1 and no global slot numbers, which
    // belong to one particular context.
    OpcodeRows()
    {
        defineGlobal(c(), QStringLiteral("gx"), ESValue::fromNumber(5));
        host.installAll(c());
        // fn 0: function (a, b) { return a + b; }
        adder = assembleFunction({QStringLiteral("a"), QStringLiteral("b")}, {}, QStringLiteral("GETA 0\nGETA 1\nADD\nRET"));
    }
    // Drops the fixture's reference to the adder. GoogleTest destroys the fixture after the test
    // body has finished, so the adder outlasts the rows that refer to it, and this body runs
    // before the members, the context holder among them, are destroyed.
    ~OpcodeRows() override { adder->deref(); }

    // Reads the holder on every call. A context pointer stored in the fixture would go stale as
    // soon as the row test swaps in the next one.
    ESContext *c() { return holder.context; }

    // Turns each "%name" into the decimal slot of that global in the current context, so "CALLG
    // %hostAdd, 2" becomes "CALLG 7, 2" if hostAdd sits in slot 7. The globals must be defined
    // first, and the result is valid only for the context it was resolved in. The parameter is a
    // copy, so editing it in place leaves the caller's text alone.
    QString withSlots(QString program)
    {
        // Static, so the pattern is compiled once for all rows. Group 1 is the name without the
        // percent sign, and \w+ stops at a comma or line break, which keeps further operands out
        // of the name.
        static const QRegularExpression placeholder(QStringLiteral("%(\\w+)"));
        QRegularExpressionMatch m;
        // Searches again from the start after each replacement, because a slot number rarely has
        // the length of the name it replaces and older match offsets would no longer fit. The
        // inserted digits contain no percent sign, so each pass removes one placeholder and the
        // loop ends.
        while ((m = placeholder.match(program)).hasMatch()) {
            const int slot = c()->global->findOwn(ESStringPool::intern(m.captured(1)));
            // A name that is not a global is reported by name, and the loop carries on. The ASSERT
            // macros cannot be used here, since they return without a value and this function
            // returns a string.
            EXPECT_GE(slot, 0) << m.captured(1).toStdString();
            // Replaces the whole match, percent sign included, and not just the captured name.
            // This also happens after a failed lookup, otherwise the same placeholder would be
            // found again forever.
            program.replace(m.capturedStart(), m.capturedLength(), QString::number(slot));
        }
        return program;
    }

    // Builds a call frame by hand at the bottom of the stack, runs the code in it and describes
    // what is left. For "NUM_1, DUP" the depth ends at 5, with 'base' and 1 in slots 3 and 4, and
    // the result is "'base' 1 | 1". If the code throws, no text is produced and the exception goes
    // on to the caller. Slots are overwritten from index 0, so the context must not be in the
    // middle of another call.
    QString runFrame(ESCode *code)
    {
        ESContext *cx = c();
        ESValue hostAdd = cx->get(cx->global, ESStringPool::intern(QStringLiteral("hostAdd")));
        cx->stack[0] = ESValue::fromNumber(10);
        cx->stack[1] = hostAdd;
        // A default ESValue is undefined, which is the state of local 0 that rows rely on: "GETL
        // 0" expects undefined, and "INCL 0" turns it into NaN.
        cx->stack[2] = ESValue();
        // Two arguments plus one local. This is the floor that the listing below starts from, so
        // adding an argument or local here means changing the loop's start index as well.
        cx->stackDepth = 3;
        // The arguments begin at the very bottom of the stack, so GETA 0 reads the 10 and CALLA 1
        // finds hostAdd. The count of 2 leaves out the local that follows them.
        cx->frameArguments = cx->stack;
        cx->frameCount = 2;
        // A recognisable marker in place of an empty accumulator. It shows whether an instruction
        // pushed, kept or popped the previous value: it appears left of the bar after a load and
        // right of it once the stack has been popped back to the start.
        cx->accumulator = ESValue::fromString(ESStringPool::intern(QStringLiteral("base")));
        estmtGuarded(code);
        QStringList above;
        // Starts above the three frame slots, so changes to arguments and the local do not appear
        // by themselves. Rows for PUTA, PUTL and the like read the slot back with GETA or GETL to
        // make the effect visible.
        for (int i = 3; i < cx->stackDepth; ++i)
            above << show(cx, cx->stack[i]);
        // With nothing above the frame the join gives an empty string, so the text begins with the
        // space before the bar, as in " | 'base'". Expected strings have to keep that leading
        // space.
        return above.join(QLatin1Char(' ')) + QStringLiteral(" | ") + show(cx, cx->accumulator);
    }

    // Hands the code to estmt and catches nothing itself. ESException and ESFatalError pass
    // through here and through runFrame to the handlers in the row test.
    void estmtGuarded(ESCode *code) { c()->estmt(code); }

    // Wraps the code in a closure and a function object and calls it through the context, so that
    // the call itself sets up the parameters and local. Only the returned value is described:
    // "GETAM 0, RET" gives "= 10". Exceptions pass to the caller, as they do from runFrame.
    QString runActivation(ESCode *code)
    {
        ESContext *cx = c();
        ESClosure *closure = cx->mkclosure(code);
        ESObject *f = cx->mkobj(cx->functionPrototype, closure, closure, cx->functionClass);
        // The same two values as the hand-built frame, so matching rows can be compared: CALLA 1,
        // 2 and CALLAM 1, 2 both call hostAdd with 1 and 2 and expect 3.
        const ESValue args[2] = {ESValue::fromNumber(10),
                                 cx->get(cx->global, ESStringPool::intern(QStringLiteral("hostAdd")))};
        ESValue result;
        cx->call(f, cx->global, 2, args, result);
        // The call begins on an unused stack, so a normal return must bring the depth back to 0.
        // Values left behind would not show in the returned result, which is why the depth has its
        // own check. A call that throws never gets this far.
        EXPECT_EQ(cx->stackDepth, 0);
        return QStringLiteral("= ") + show(cx, result);
    }

    // Declared before the host, so it is destroyed after it, members being destroyed in reverse
    // order. The row test exchanges the context inside it, and this object stays in place.
    ContextHolder holder;
    TestHost host;
    // The function that CLOSURE 0 creates. The raw pointer stands for one reference held by the
    // fixture and released in its destructor.
    ESCode *adder;
};

} // namespace

// Every row runs in both dispatch forms: a fast path is written once, but each form must reach
// it and leave it the same way.
TEST_F(OpcodeRows, EveryInstructionLeavesTheStackItsRowGives)
{
    for (const ESDispatchForm form : {ESDispatchForm::Threaded, ESDispatchForm::Switch})
    for (const OpCase &row : cases) {
        // Many rows share an instruction name and each runs twice, so a failure needs the dispatch
        // form and the program text to be traced to its row. Making the first piece a std::string
        // lets the following plus signs join text, which two char pointers cannot do.
        SCOPED_TRACE(std::string(form == ESDispatchForm::Threaded ? "threaded " : "switch ") + row.op + ": "
                     + row.program);
        // Rows change global state, so each gets a context of its own. If they shared one, "INCG
        // %gx" would leave gx at 6 and a later "DECG %gx" would give 5 where its row expects 4.
        // Stack contents left by a row that threw are kept apart in the same way.
        ContextHolder fresh;
        // From here on c() and the helpers work on the new context, while fresh carries the
        // previous one to the end of this iteration. Everything below that prepares the row has to
        // come after this swap, or it would prepare the outgoing context.
        std::swap(holder.context, fresh.context);
        c()->setDispatchForm(form);
        // Confirms that the requested form is really in force. If the setting did not take effect,
        // both passes would run the same dispatch code and the second would prove nothing. This is
        // an ASSERT, so a mismatch ends the test at once.
        ASSERT_EQ(c()->dispatchForm(), form);
        // Rows count on gx being 5 at their start. The globals are defined before the program is
        // resolved, because withSlots needs their slots to exist in this context.
        defineGlobal(c(), QStringLiteral("gx"), ESValue::fromNumber(5));
        TestHost rowHost;
        rowHost.installAll(c());

        // The added RET stops programs that have none, and gives a trailing label an instruction
        // to stand on: in "JT end ... end:" the taken jump lands on it. Where a program already
        // returns, it is simply not reached.
        const QString program = withSlots(QString::fromUtf8(row.program)) + QStringLiteral("\nRET");
        ESCode *code = nullptr;
        // Both forms receive the adder as their only nested function, so index 0 works in either
        // and index 5 is out of range, as one CLOSURE row expects. Assembly stays outside the try
        // block, so an exception from it is not mistaken for the result of a row.
        if (row.mode == Frame)
            code = assemble(program, {adder});
        else
            code = assembleFunction({QStringLiteral("p0"), QStringLiteral("p1")}, {QStringLiteral("l0")}, program,
                                    true, false, {adder});
        // A normal result, a script error and an engine error all end up as one string, so a
        // single comparison serves every row. A row that should fail but finishes normally
        // produces text without the prefix and does not match.
        QString got;
        try {
            got = row.mode == Frame ? runFrame(code) : runActivation(code);
        } catch (const ESException &e) {
            // A value the script threw, or an error the engine raised as a script exception, that
            // no TRY took. "NUM_3, THROW" arrives here and becomes "throw thrown 3".
            got = QStringLiteral("throw ") + showError(c(), e.value);
        } catch (const ESFatalError &e) {
            // Kept apart from script exceptions so that a row states which kind it expects.
            // Invalid opcodes and operands come this way, with the position in the message:
            // "NUM_1" followed by byte 104 reports 0001, since NUM_1 takes up one byte.
            got = QStringLiteral("fatal: ") + e.message;
        }
        // Placed after the handlers so that the reference is released whether the row finished or
        // threw one of the two exceptions. The text in got no longer depends on the code by then.
        code->deref();
        // An EXPECT, so one wrong row does not hide the results of those after it. The left side
        // is a std::string, so the characters are compared and not the pointers.
        EXPECT_EQ(got.toStdString(), row.expected);
    }
}

// Guards the table against gaps: an opcode added to the engine without a row fails here by number
// and name. It looks only at the op labels and runs no program, so it shows that a row claims an
// instruction and not that the program contains it.
TEST_F(OpcodeRows, EveryOpcodeHasARow)
{
    // A set, since an instruction may have many rows and only the presence of its name matters.
    std::set<std::string> covered;
    for (const OpCase &row : cases)
        covered.insert(row.op);
    // The bound is included because ES_LAST_OPCODE is itself an opcode and not a count.
    for (int op = 0; op <= ES_LAST_OPCODE; ++op) {
        std::string name = esOpcodeInfo(op).name;
        // An opcode listed without a name is looked up as NIDENTITY, whose row uses BYTE 96 in
        // place of a mnemonic. A second nameless opcode would be accepted through that same row,
        // so it would need a name of its own to be noticed.
        if (name.empty())
            name = "NIDENTITY";
        EXPECT_TRUE(covered.count(name)) << "no row for opcode " << op << " " << name;
    }
}
