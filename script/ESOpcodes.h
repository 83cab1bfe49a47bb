// The instruction set of the script virtual machine: one table that the enum, the operand
// sizes, the listing and the interpreter's operand decoding all read.
#pragma once

#include <cstdint>

// Operand formats. Every operand is an unsigned 16-bit number, high byte first.
//   Str    index into the code object's string table        Num    index into its number table
//   Slot   global object property slot                       Arg    parameter index
//   Loc    local index                                       Count  values pushed for a call/array
//   Fn     index into the code object's function table       Target absolute byte offset
// The *Count formats carry a second operand, the count; the *Target formats a last operand,
// the jump target. LocLoc is two locals; LocLocTarget, LocArgTarget and LocNumTarget have three
// operands: a local, a local, parameter or number, and the target.
enum class ESOperandFormat : std::uint8_t {
    None, Num, Str, StrCount, Slot, SlotCount, Arg, ArgCount, Loc, LocCount, Count, Fn, Target,
    LocTarget, ArgTarget, NumTarget, LocLoc, LocLocTarget, LocArgTarget, LocNumTarget,
};

// X(name, code, listing text, format, executable). Codes are the bytecode: append only.
// Codes 73, 79 and 96 are listed but never generated; executing them is an invalid instruction.
// 110 upwards extend the original set: the increments of a property ("... o k -> ... v"), which
// the name forms 85-88 ("... n -> ... v") cannot express, a call of a computed callee, and the
// try statement's handlers and throw, and the catch block's scope object.
#define ES_OPCODES(X)                                           \
    /* constants */                                             \
    X(NUM, 0, "NUM", Num, true)                                 \
    X(NUM_0, 1, "NUM_0", None, true)                            \
    X(NUM_1, 2, "NUM_1", None, true)                            \
    X(NUM_2, 3, "NUM_2", None, true)                            \
    X(NUM_3, 4, "NUM_3", None, true)                            \
    X(NUM_4, 5, "NUM_4", None, true)                            \
    X(NUM_M1, 6, "NUM_M1", None, true)                          \
    X(NULL, 7, "NULL", None, true)                              \
    X(TRUE, 8, "TRUE", None, true)                              \
    X(FALSE, 9, "FALSE", None, true)                            \
    X(UNDEFINED, 10, "UNDEFINED", None, true)                   \
    X(THIS, 11, "THIS", None, true)                             \
    X(STR, 12, "STR", Str, true)                                \
    /* objects and stack */                                     \
    X(NEW, 13, "NEW", None, true)                               \
    X(NEWA, 14, "NEWA", Count, true)                            \
    X(DROP, 15, "DROP", None, true)                             \
    X(DUP, 16, "DUP", None, true)                               \
    X(VOID, 17, "VOID", None, true)                             \
    X(TYPEOF, 18, "TYPEOF", None, true)                         \
    X(ENUM, 19, "ENUM", None, true)                             \
    X(NEXT, 20, "NEXT", Target, true)                           \
    X(CLOSURE, 21, "CLOSURE", Fn, true)                         \
    X(MKARRAY, 22, "MKARRAY", Count, true)                      \
    X(NEWOBJ, 23, "NEWOBJ", None, true)                         \
    X(WITH, 24, "WITH", None, true)                             \
    X(ENDWITH, 25, "ENDWITH", None, true)                       \
    X(INITF, 26, "INITF", Str, true)                            \
    /* calls */                                                 \
    X(CALLW, 27, "CALLW", StrCount, true)                       \
    X(CALLF, 28, "CALLF", StrCount, true)                       \
    X(CALLG, 29, "CALLG", SlotCount, true)                      \
    X(CALLA, 30, "CALLA", ArgCount, true)                       \
    X(CALLAM, 31, "CALLAM", ArgCount, true)                     \
    X(CALLL, 32, "CALLL", LocCount, true)                       \
    X(CALLLM, 33, "CALLLM", LocCount, true)                     \
    X(CALLX, 34, "CALLX", Count, true)                          \
    /* loads */                                                 \
    X(GETW, 35, "GETW", Str, true)                              \
    X(GETF, 36, "GETF", Str, true)                              \
    X(GETG, 37, "GETG", Slot, true)                             \
    X(GETA, 38, "GETA", Arg, true)                              \
    X(GETL, 39, "GETL", Loc, true)                              \
    X(GETAM, 40, "GETAM", Arg, true)                            \
    X(GETLM, 41, "GETLM", Loc, true)                            \
    X(GETX, 42, "GETX", None, true)                             \
    /* stores */                                                \
    X(PUTW, 43, "PUTW", Str, true)                              \
    X(PUTF, 44, "PUTF", Str, true)                              \
    X(PUTG, 45, "PUTG", Slot, true)                             \
    X(PUTA, 46, "PUTA", Arg, true)                              \
    X(PUTL, 47, "PUTL", Loc, true)                              \
    X(PUTAM, 48, "PUTAM", Arg, true)                            \
    X(PUTLM, 49, "PUTLM", Loc, true)                            \
    X(PUTX, 50, "PUTX", None, true)                             \
    /* arithmetic, each followed by its compound-assignment form */ \
    X(ADD, 51, "ADD", None, true)                               \
    X(ADDX, 52, "ADDX", None, true)                             \
    X(SUB, 53, "SUB", None, true)                               \
    X(SUBX, 54, "SUBX", None, true)                             \
    X(MUL, 55, "MUL", None, true)                               \
    X(MULX, 56, "MULX", None, true)                             \
    X(DIV, 57, "DIV", None, true)                               \
    X(DIVX, 58, "DIVX", None, true)                             \
    X(MOD, 59, "MOD", None, true)                               \
    X(MODX, 60, "MODX", None, true)                             \
    X(BITAND, 61, "BITAND", None, true)                         \
    X(BITANDX, 62, "BITANDX", None, true)                       \
    X(BITOR, 63, "BITOR", None, true)                           \
    X(BITORX, 64, "BITORX", None, true)                         \
    X(BITXOR, 65, "BITXOR", None, true)                         \
    X(BITXORX, 66, "BITXORX", None, true)                       \
    X(SHL, 67, "SHL", None, true)                               \
    X(SHLX, 68, "SHLX", None, true)                             \
    X(SHR, 69, "SHR", None, true)                               \
    X(SHRX, 70, "SHRX", None, true)                             \
    X(USHR, 71, "USHR", None, true)                             \
    X(USHRX, 72, "USHRX", None, true)                           \
    /* increments and decrements */                             \
    X(INC, 73, "INC", None, false)                              \
    X(INCG, 74, "INCG", Slot, true)                             \
    X(INCA, 75, "INCA", Arg, true)                              \
    X(INCL, 76, "INCL", Loc, true)                              \
    X(INCM, 77, "INCM", Arg, true)                              \
    X(INCLM, 78, "INCLM", Loc, true)                            \
    X(DEC, 79, "DEC", None, false)                              \
    X(DECG, 80, "DECG", Slot, true)                             \
    X(DECA, 81, "DECA", Arg, true)                              \
    X(DECL, 82, "DECL", Loc, true)                              \
    X(DECAM, 83, "DECAM", Arg, true)                            \
    X(DECLM, 84, "DECLM", Loc, true)                            \
    X(PREINCX, 85, "PREINCX", None, true)                       \
    X(POSTINCX, 86, "POSTINCX", None, true)                     \
    X(PREDECX, 87, "PREDECX", None, true)                       \
    X(POSTDECX, 88, "POSTDECX", None, true)                     \
    X(DELETEW, 89, "DELETEW", Str, true)                        \
    X(DELETEX, 90, "DELETEX", None, true)                       \
    /* comparisons and unary operators */                       \
    X(LT, 91, "LT", None, true)                                 \
    X(LE, 92, "LE", None, true)                                 \
    X(EQ, 93, "EQ", None, true)                                 \
    X(NE, 94, "NE", None, true)                                 \
    X(IDENTITY, 95, "IDENTITY", None, true)                     \
    X(NIDENTITY, 96, "", None, false)                           \
    X(LOGNOT, 97, "LOGNOT", None, true)                         \
    X(BITNOT, 98, "BITNOT", None, true)                         \
    X(POS, 99, "POS", None, true)                               \
    X(NEG, 100, "NEG", None, true)                              \
    /* jumps and returns */                                     \
    X(LOGAND, 101, "LOGAND", Target, true)                      \
    X(LOGOR, 102, "LOGOR", Target, true)                        \
    X(J, 103, "J", Target, true)                                \
    X(JT, 104, "JT", Target, true)                              \
    X(JF, 105, "JF", Target, true)                              \
    X(JT_DROP, 106, "JT_DROP", Target, true)                    \
    X(JLT, 107, "JLT", Target, true)                            \
    X(RET, 108, "RET", None, true)                              \
    X(RETU, 109, "RETU", None, true)                            \
    /* extensions */                                            \
    X(PREINCP, 110, "PREINCP", None, true)                      \
    X(POSTINCP, 111, "POSTINCP", None, true)                    \
    X(PREDECP, 112, "PREDECP", None, true)                      \
    X(POSTDECP, 113, "POSTDECP", None, true)                    \
    X(CALLV, 114, "CALLV", Count, true)                         \
    /* exception handling: TRY pushes a handler of the running code (the target is entered   \
       with the thrown value pushed, the stack depth and scope chain as at TRY), ENDTRY     \
       removes the newest one, THROW raises the accumulator as a script exception */        \
    X(TRY, 115, "TRY", Target, true)                            \
    X(ENDTRY, 116, "ENDTRY", None, true)                        \
    X(THROW, 117, "THROW", None, true)                          \
    /* an object without a prototype: the scope object of a catch block, so that the names */ \
    /* of Object.prototype do not hide the block's variables */                               \
    X(NEWSCOPE, 118, "NEWSCOPE", None, true)                    \
    /* fused pairs of the hot shapes, each the same as the pair it replaces: an operator    \
       whose right operand is a local ("GETL b; ADD" is "ADDL b") or a number constant      \
       ("NUM k; ADD" is "ADDN k"), and a jump on less-than whose right operand is a local,  \
       a parameter or a number constant ("GETA b; JLT t" is "JLTA b, t") */                \
    X(ADDL, 119, "ADDL", Loc, true)                             \
    X(SUBL, 120, "SUBL", Loc, true)                             \
    X(MULL, 121, "MULL", Loc, true)                             \
    X(DIVL, 122, "DIVL", Loc, true)                             \
    X(MODL, 123, "MODL", Loc, true)                             \
    X(ADDN, 124, "ADDN", Num, true)                             \
    X(SUBN, 125, "SUBN", Num, true)                             \
    X(MULN, 126, "MULN", Num, true)                             \
    X(DIVN, 127, "DIVN", Num, true)                             \
    X(MODN, 128, "MODN", Num, true)                             \
    X(JLTL, 129, "JLTL", LocTarget, true)                       \
    X(JLTA, 130, "JLTA", ArgTarget, true)                       \
    X(JLTN, 131, "JLTN", NumTarget, true)                       \
    /* and the same with the left operand a local too ("GETL a; GETL b; ADD" is "ADDLL a, b", \
       "GETL a; GETA b; JLT t" is "JLTLA a, b, t") */                                         \
    X(ADDLL, 132, "ADDLL", LocLoc, true)                        \
    X(SUBLL, 133, "SUBLL", LocLoc, true)                        \
    X(MULLL, 134, "MULLL", LocLoc, true)                        \
    X(DIVLL, 135, "DIVLL", LocLoc, true)                        \
    X(MODLL, 136, "MODLL", LocLoc, true)                        \
    X(JLTLL, 137, "JLTLL", LocLocTarget, true)                  \
    X(JLTLA, 138, "JLTLA", LocArgTarget, true)                  \
    X(JLTLN, 139, "JLTLN", LocNumTarget, true)

enum ESVmOpcode : std::uint8_t {
#define ES_OPCODE_ENUM(name, code, text, format, executable) OP_##name = code,
    ES_OPCODES(ES_OPCODE_ENUM)
#undef ES_OPCODE_ENUM
};

struct ESOpcodeInfo
{
    const char *name; // listing text; empty for 96
    ESOperandFormat format;
    bool executable;
    bool defined; // false for byte values with no row
};

// Highest opcode with a row; every byte above it is an invalid instruction.
constexpr int ES_LAST_OPCODE = OP_JLTLN;

// Information about an opcode byte (undefined values give a row with defined == false).
const ESOpcodeInfo &esOpcodeInfo(int opcode);

// Number of 16-bit operands of a format (0 to 3).
constexpr int esOperandCount(ESOperandFormat f)
{
    switch (f) {
    case ESOperandFormat::None:
        return 0;
    case ESOperandFormat::StrCount:
    case ESOperandFormat::SlotCount:
    case ESOperandFormat::ArgCount:
    case ESOperandFormat::LocCount:
    case ESOperandFormat::LocTarget:
    case ESOperandFormat::ArgTarget:
    case ESOperandFormat::NumTarget:
    case ESOperandFormat::LocLoc:
        return 2;
    case ESOperandFormat::LocLocTarget:
    case ESOperandFormat::LocArgTarget:
    case ESOperandFormat::LocNumTarget:
        return 3;
    default:
        return 1;
    }
}

// Bytes an instruction with this opcode occupies (1 for undefined opcodes).
int esInstructionSize(int opcode);
