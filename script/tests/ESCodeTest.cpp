// Code objects: growth, operand encoding, the opcode table and the instruction listing.
#include "ESAssemblerSupport.h"

#include "script/ESString.h"

#include <gtest/gtest.h>

#include <set>

using namespace estest;

TEST(ESCode, GrowsFrom200ByDoubling)
{
    ESCode *code = new ESCode;
    // A new code object has no buffer yet; the first byte added allocates one.
    EXPECT_EQ(code->capacity, 0);
    code->addbyte(OP_NUM_1, 7);
    EXPECT_EQ(code->capacity, 200);
    // One byte is already there, so 199 more fill the buffer exactly. A full buffer does not grow
    // until another byte arrives, which is what byte 201 does below.
    for (int i = 1; i < 200; ++i)
        code->addbyte(OP_DROP, 8);
    EXPECT_EQ(code->capacity, 200);
    code->addbyte(OP_RET, 9);
    EXPECT_EQ(code->capacity, 400);
    EXPECT_EQ(code->length, 201);
    // Line numbers are kept for each code byte. The first one must survive the move to the larger
    // buffer.
    EXPECT_EQ(code->lines[0], 7);
    EXPECT_EQ(code->lines[200], 9);
    code->deref();
}

TEST(ESCode, OperandsAreSixteenBitsHighByteFirst)
{
    ESCode *code = new ESCode;
    // The opcode goes to offset 0 and the operand to offsets 1 and 2: 0x01F4 is 1 * 256 + 244 =
    // 500.
    code->addInsn(OP_J, 0x01F4, 1);
    EXPECT_EQ(code->code[1], 0x01);
    EXPECT_EQ(code->code[2], 0xF4);
    EXPECT_EQ(code->operand(1), 500u);
    // The offset is that of the operand, not of its opcode. Both bytes of 0xABCD have their top
    // bit set, so reading them as signed would give another number.
    code->setOperand(1, 0xABCD);
    EXPECT_EQ(code->operand(1), 0xABCDu);
    code->deref();
}

TEST(ESCode, ConstantTablesEnterEachValueOnceAndStopAt16Bits)
{
    ESCode *code = new ESCode;
    EXPECT_EQ(code->addNumber(2.5), 0u);
    EXPECT_EQ(code->addNumber(-0.0), 1u);
    EXPECT_EQ(code->addNumber(0.0), 2u); // 0 and -0 are different entries
    EXPECT_EQ(code->addNumber(2.5), 0u);
    ESString *s = ESStringPool::intern(QStringLiteral("tableName"));
    // Strings are counted apart from numbers, so the first one gets index 0 as well.
    EXPECT_EQ(code->addString(s), 0u);
    EXPECT_EQ(code->addString(s), 0u);
    // Nested function code: indexes count from 0 in each code object.
    ESCode *f1 = new ESCode;
    ESCode *f2 = new ESCode;
    // addFunction() takes over the caller's reference and adds none of its own, as the count of 1
    // below shows.
    EXPECT_EQ(code->addFunction(f1), 0u);
    EXPECT_EQ(code->addFunction(f2), 1u);
    ESCode *other = new ESCode;
    // A second table needs a reference of its own. It is given up when the other code object goes,
    // leaving the one that the first object holds.
    f1->ref();
    EXPECT_EQ(other->addFunction(f1), 0u);
    other->deref();
    EXPECT_EQ(f1->refCount(), 1);
    // Indexes 0 to 2 are taken by 2.5, -0 and 0, so each value from 3 on gets itself as index, and
    // 65535 fills the last one that an operand can express.
    for (int i = 3; i <= 0xffff; ++i)
        code->addNumber(i);
    EXPECT_EQ(code->numbers.size(), 0x10000u);
    try {
        code->addNumber(1e9);
        ADD_FAILURE() << "no fatal error";
    } catch (const ESFatalError &e) {
        EXPECT_EQ(e.message, QStringLiteral("compiler error: too many constants in one code object"));
    }
    code->deref();
}

TEST(ESOpcodes, TableRowsAreUniqueAndPinned)
{
    // Stored bytecode numbers: append only.
    const char *const pinned[] = {
        "NUM", "NUM_0", "NUM_1", "NUM_2", "NUM_3", "NUM_4", "NUM_M1", "NULL", "TRUE", "FALSE", "UNDEFINED",
        "THIS", "STR", "NEW", "NEWA", "DROP", "DUP", "VOID", "TYPEOF", "ENUM", "NEXT", "CLOSURE", "MKARRAY",
        "NEWOBJ", "WITH", "ENDWITH", "INITF", "CALLW", "CALLF", "CALLG", "CALLA", "CALLAM", "CALLL", "CALLLM",
        "CALLX", "GETW", "GETF", "GETG", "GETA", "GETL", "GETAM", "GETLM", "GETX", "PUTW", "PUTF", "PUTG",
        "PUTA", "PUTL", "PUTAM", "PUTLM", "PUTX", "ADD", "ADDX", "SUB", "SUBX", "MUL", "MULX", "DIV", "DIVX",
        "MOD", "MODX", "BITAND", "BITANDX", "BITOR", "BITORX", "BITXOR", "BITXORX", "SHL", "SHLX", "SHR",
        "SHRX", "USHR", "USHRX", "INC", "INCG", "INCA", "INCL", "INCM", "INCLM", "DEC", "DECG", "DECA", "DECL",
        "DECAM", "DECLM", "PREINCX", "POSTINCX", "PREDECX", "POSTDECX", "DELETEW", "DELETEX", "LT", "LE", "EQ",
        "NE", "IDENTITY", "", "LOGNOT", "BITNOT", "POS", "NEG", "LOGAND", "LOGOR", "J", "JT", "JF", "JT_DROP",
        "JLT", "RET", "RETU", "PREINCP", "POSTINCP", "PREDECP", "POSTDECP", "CALLV", "TRY", "ENDTRY", "THROW",
        "NEWSCOPE", "ADDL", "SUBL", "MULL", "DIVL", "MODL", "ADDN", "SUBN", "MULN", "DIVN", "MODN", "JLTL",
        "JLTA", "JLTN", "ADDLL", "SUBLL", "MULLL", "DIVLL", "MODLL", "JLTLL", "JLTLA", "JLTLN"};
    // This has to stop the test, since the loop below would otherwise index past the end of the
    // shorter list.
    ASSERT_EQ(int(std::size(pinned)), ES_LAST_OPCODE + 1);
    std::set<std::string> names;
    for (int op = 0; op <= ES_LAST_OPCODE; ++op) {
        const ESOpcodeInfo &info = esOpcodeInfo(op);
        EXPECT_TRUE(info.defined) << op;
        EXPECT_STREQ(info.name, pinned[op]) << op;
        // The one row without a name, number 96, keeps its place in the numbering but takes no
        // part in the check for duplicates.
        if (*info.name) {
            EXPECT_TRUE(names.insert(info.name).second) << "duplicate " << info.name;
        }
        EXPECT_EQ(info.executable, op != OP_INC && op != OP_DEC && op != OP_NIDENTITY) << op;
    }
    for (int op = ES_LAST_OPCODE + 1; op < 256; ++op) {
        EXPECT_FALSE(esOpcodeInfo(op).defined) << op;
        // Unknown bytes count as one byte long, so code that steps through instructions by their
        // size still moves on.
        EXPECT_EQ(esInstructionSize(op), 1);
    }
    EXPECT_EQ(esInstructionSize(OP_RET), 1);
    EXPECT_EQ(esInstructionSize(OP_NUM), 3);
    EXPECT_EQ(esInstructionSize(OP_CALLW), 5);
}

TEST(ESOpcodes, ListingLines)
{
    ContextHolder holder;
    ESContext *c = holder.context;
    const int slot = defineGlobal(c, QStringLiteral("listed"), ESValue());
    // A function with parameters a, b and locals x, y: the operand names its variable.
    ESCode *code = assembleFunction(
        {QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("x"), QStringLiteral("y")},
        QStringLiteral("NUM 2.5\nSTR hello\nGETW name\nCALLW f, 2\nGETG %1\nCALLG %1, 3\nPUTG 60000\nGETA 1\nGETL 1\n"
                       "CALLLM 0, 4\nNEWA 2\nCLOSURE 0\nMKARRAY 3\nCALLX 1\nJ 291\nNEXT 16\nBYTE 96\nBYTE 200\nRETU")
            .arg(slot));
    const QString expected = QStringLiteral(
        "0000:  NUM\t2.5\n"
        "0003:  STR\thello\n"
        "0006:  GETW\tname\n"
        "0009:  CALLW\tf, #2\n"
        "000e:  GETG\tlisted [idx=%1]\n"
        "0011:  CALLG\tlisted [idx=%1], #3\n"
        "0016:  PUTG\t(null) [idx=60000]\n"
        "0019:  GETA\tb\n"
        "001c:  GETL\ty\n"
        "001f:  CALLLM\tx, #4\n"
        "0024:  NEWA\t#2\n"
        "0027:  CLOSURE\t#0\n"
        "002a:  MKARRAY\t#3\n"
        "002d:  CALLX\t#1\n"
        "0030:  J\t0123\n"
        "0033:  NEXT\t0010\n"
        "0036:  \n"
        "0037:  \n"
        "0038:  RETU\n")
                                 .arg(slot);
    EXPECT_EQ(esListing(c->global, code).toStdString(), expected.toStdString());
    std::int32_t next = 0;
    // A single instruction comes without the newline, and next receives the address behind it:
    // 0x33 + 3 = 0x36.
    EXPECT_EQ(esInsnText(c->global, code, 0x33, &next), QStringLiteral("0033:  NEXT\t0010"));
    EXPECT_EQ(next, 0x36);
    code->deref();
}
