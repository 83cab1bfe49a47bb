// The location expression machine: a table of expressions per operation family, the faults of
// malformed expressions, and, on programs running in qemu-system-arm under gdb-multiarch, the
// values of every local and parameter at a breakpoint in each function as gdb prints them.
#include "debugger/dwarf/DwarfLocation.h"
#include "debugger/dwarf/DwarfNames.h"
#include "debugger/elf/Elf.h"
#include "debugger/tests/DwarfTestSupport.h"
#include "debugger/tests/FixtureSupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <set>

using namespace fixtures;
using namespace sections;

namespace {

// Registers and memory of a stopped target as a map; a read of memory it does not hold is
// recorded.
class Context : public DwarfLocationExpressionEvaluator
{
public:
    // Operands wider than a byte are read low byte first: 0x34, 0x12 in a const2u is 0x1234.
    Context() : DwarfLocationExpressionEvaluator(Endian::Little) {}

    // Both deref overloads end in read(); the one without a size takes a whole 4-byte word.
    unsigned deref(unsigned int address) override { return read(address, 4); }
    unsigned getfb() override { return 0; }
    unsigned getpc() override { return pc; }
    // A register the map does not hold reads as 0 and sets missing, so a caller can tell a real 0
    // from an absent register.
    unsigned getreg(unsigned int r) override { return registers.count(r) ? registers[r] : (missing = true, 0u); }
    unsigned deref(unsigned int address, unsigned int size) override { return read(address, size); }
    unsigned gettls() override { return 0x1000; }
    // Stands in for load relocation; with relocation 0x100 an address operand of 0x1000 comes out
    // as 0x1100.
    unsigned fixAddress(unsigned int address) override { return address + relocation; }

    // Assembles up to four bytes, lowest address first: 0xA0, 0xA1, 0xA2, 0xA3 from 0x3000 on give
    // 0xA3A2A1A0. One absent byte makes the whole read 0 and sets missing, so a partial value is
    // not returned. A size above 4 still reads four bytes.
    unsigned read(unsigned address, unsigned size)
    {
        unsigned v = 0;
        for (unsigned i = 0; i < size && i < 4; ++i) {
            auto it = memory.find(address + i);
            if (it == memory.end()) {
                missing = true;
                return 0;
            }
            v |= unsigned(it->second) << (8 * i);
        }
        return v;
    }

    // The flags say how to read value: with inRegister it is a register number, with isValue it is
    // the object itself, and with neither it is the object's address in memory.
    struct Result {
        unsigned value = 0;
        bool inRegister = false, isValue = false, unavailable = false;
        std::string out;
    };
    // Runs one expression and gathers the result, the flags and whatever went to stderr. The stack
    // is not cleared first, so values left by one run are still there in the next. gtest allows a
    // single stderr capture at a time, so this must not be called while another one is open.
    Result run(const std::vector<unsigned char> &expression, DwarfDebuggingInformationEntry *e = nullptr)
    {
        Result r;
        testing::internal::CaptureStderr();
        call(expression.data(), unsigned(expression.size()), e, r.inRegister, r.isValue, r.value);
        r.out = testing::internal::GetCapturedStderr();
        r.unavailable = unavailable();
        return r;
    }
    // What stays on the stack once the result has been popped, oldest value first: after lit1,
    // lit2, over the result is 1 and this is {1, 2}.
    std::vector<unsigned> leftover() const { return {stack.begin(), stack.end()}; }
    void clear() { stack.clear(); }

    // Keyed by DWARF register number, which on ARM makes 13 sp, 14 lr and 15 pc.
    std::map<unsigned, unsigned> registers;
    std::map<unsigned, unsigned char> memory;
    unsigned pc = 0;
    unsigned relocation = 0;
    // Stays set once a read has failed; a check of one object therefore needs a Context of its
    // own.
    bool missing = false;
};

// ---------------------------------------------------------------------------------------------
// Operation families

struct Case {
    // One row: the expression's bytes and what must come of them. leftover lists the remaining
    // stack oldest first, and out is the exact stderr text, so a row without it also demands
    // silence.
    const char *name;
    std::vector<unsigned char> expression;
    unsigned value;
    bool inRegister = false;
    bool isValue = false;
    std::vector<unsigned> leftover = {};
    std::string out = "";
};

// Each case gets a fresh Context, so no stack or flag carries over from the row before. The fixed
// target state below is what the tables' expected numbers are worked out from.
void runCases(const char *family, const std::vector<Case> &cases, DwarfDebuggingInformationEntry *entry = nullptr)
{
    for (const Case &c : cases) {
        Context context;
        // Register 40 is there for regx and bregx, since the one-byte reg and breg operations
        // reach no further than 31. Register 11 serves as a frame pointer and 13 as sp.
        context.registers = {{11, 0x2000}, {13, 0x20008000}, {5, 7}, {40, 0x400}};
        // Each byte differs from its neighbours, so a wrong address, size or byte order shows in
        // the value.
        for (unsigned i = 0; i < 16; ++i)
            context.memory[0x3000 + i] = (unsigned char)(0xA0 + i);
        context.relocation = 0x100;
        const Context::Result r = context.run(c.expression, entry);
        EXPECT_EQ(r.value, c.value) << family << ": " << c.name;
        EXPECT_EQ(r.inRegister, c.inRegister) << family << ": " << c.name;
        EXPECT_EQ(r.isValue, c.isValue) << family << ": " << c.name;
        EXPECT_EQ(context.leftover(), c.leftover) << family << ": " << c.name;
        EXPECT_EQ(r.out, c.out) << family << ": " << c.name;
        EXPECT_FALSE(r.unavailable) << family << ": " << c.name;
    }
}

TEST(DwarfLocationMachine, Constants)
{
    // Rows with two operations show that the last push is the result and the earlier one stays.
    // The LEB128 rows work out as 0x65 + (0x0e << 7) + (0x26 << 14) = 624485, and the signed one
    // extends from bit 6 of its last byte to -123456.
    runCases("constants", {
        {"lit0..lit31", {0x30, 0x4f}, 31, false, false, {0}},
        {"const1u 0xff", {0x08, 0xff}, 255},
        {"const1s 0xff", {0x09, 0xff}, 0xFFFFFFFFu},
        {"const2u / const2s", {0x0a, 0x34, 0x12, 0x0b, 0xfe, 0xff}, 0xFFFFFFFEu, false, false, {0x1234}},
        {"const4u then another operation", {0x0c, 1, 2, 3, 4, 0x31}, 1, false, false, {0x04030201}},
        {"const4s", {0x0d, 0xff, 0xff, 0xff, 0xff}, 0xFFFFFFFFu},
        {"constu 624485", {0x10, 0xe5, 0x8e, 0x26}, 624485},
        {"consts -123456", {0x11, 0xc0, 0xbb, 0x78}, unsigned(-123456)},
        {"addr through fixAddress", {0x03, 0x00, 0x10, 0x00, 0x00}, 0x1100},
    });
}

TEST(DwarfLocationMachine, StackOperations)
{
    // rot moves the top below the next two: 1 2 3 becomes 3 1 2, so the result is 2 and {3, 1}
    // remains. A pick beyond the stack and a dup of nothing print a message and yield 0, yet the
    // object still counts as available, unlike a pop from an empty stack.
    runCases("stack", {
        {"dup", {0x35, 0x12}, 5, false, false, {5}},
        {"drop", {0x31, 0x32, 0x13}, 1},
        {"over", {0x31, 0x32, 0x14}, 1, false, false, {1, 2}},
        {"pick 1", {0x31, 0x32, 0x33, 0x15, 1}, 2, false, false, {1, 2, 3}},
        {"pick past the stack", {0x31, 0x32, 0x15, 5}, 0, false, false, {1, 2}, "index bigger than number of stack entries\n"},
        {"swap", {0x31, 0x32, 0x16}, 1, false, false, {2}},
        {"rot", {0x31, 0x32, 0x33, 0x17}, 2, false, false, {3, 1}},
        {"dup of nothing", {0x12}, 0, false, false, {}, "stack empty\n"},
    });
}

// What the machine cannot compute (nothing to pop: an empty expression, an operand of an
// operation it did not carry out) is unavailable, gdb's "<optimized out>", not a value of 0.
TEST(DwarfLocationMachine, StackUnderflowMakesTheObjectUnavailable)
{
    // In turn: nothing to take as the result, plus without operands, and minus with one operand of
    // two. Each prints the message once.
    for (const std::vector<unsigned char> &expression :
         {std::vector<unsigned char>{}, std::vector<unsigned char>{0x22}, std::vector<unsigned char>{0x31, 0x1c}}) {
        Context context;
        const Context::Result r = context.run(expression, nullptr);
        EXPECT_TRUE(r.unavailable) << expression.size();
        EXPECT_EQ(r.out, "stack underflow\n") << expression.size();
    }
}

TEST(DwarfLocationMachine, ArithmeticAndLogic)
{
    // Division is signed and truncates toward zero, so -7 / 2 is -3. Division and modulo by zero
    // give 0, and INT_MIN / -1 wraps to 0x80000000; both would be undefined in plain C++. The
    // logic row runs 12 & 10 = 8, 8 | 1 = 9, 9 ^ 15 = 6. Only the low five bits of a shift count
    // matter: 33 shifts by 1.
    runCases("arithmetic", {
        {"minus", {0x33, 0x32, 0x1c}, 1},
        {"plus", {0x33, 0x32, 0x22}, 5},
        {"mul", {0x33, 0x32, 0x1e}, 6},
        {"div signed", {0x11, 0x79, 0x32, 0x1b}, unsigned(-3)},
        {"div by zero", {0x33, 0x30, 0x1b}, 0},
        {"div INT_MIN by -1", {0x0c, 0, 0, 0, 0x80, 0x11, 0x7f, 0x1b}, 0x80000000u},
        {"mod unsigned", {0x37, 0x33, 0x1d}, 1},
        {"mod by zero", {0x37, 0x30, 0x1d}, 0},
        {"abs", {0x11, 0x7b, 0x19}, 5},
        {"neg", {0x35, 0x1f}, unsigned(-5)},
        {"not", {0x30, 0x20}, 0xFFFFFFFFu},
        {"and / or / xor", {0x3c, 0x3a, 0x1a, 0x31, 0x21, 0x3f, 0x27}, 6},
        {"plus_uconst", {0x31, 0x23, 0x80, 0x01}, 129},
        {"shl", {0x31, 0x34, 0x24}, 16},
        {"shr", {0x11, 0x70, 0x32, 0x25}, 0x3FFFFFFCu},
        {"shra", {0x11, 0x70, 0x32, 0x26}, 0xFFFFFFFCu},
        {"shift count modulo 32", {0x31, 0x08, 33, 0x24}, 2},
    });
}

TEST(DwarfLocationMachine, ComparisonsAndBranches)
{
    // A branch offset is a signed 16-bit number counted from the byte after it. In "skip backwards
    // once" the skip at 0 goes to 3 + 4 = 7, the one at 7 goes to 10 - 7 = 3, lit6 runs there, and
    // the skip at 4 goes to 7 + 3 = 10, the end. Landing exactly on the end is a normal finish. In
    // the eq / ne / ge / le row the results 1, 1, 0 and 1 add up to 3.
    runCases("control", {
        {"lt", {0x31, 0x32, 0x2d}, 1},
        {"gt", {0x31, 0x32, 0x2b}, 0},
        {"signed comparison", {0x11, 0x7f, 0x31, 0x2d}, 1},
        {"eq / ne / ge / le", {0x32, 0x32, 0x29, 0x32, 0x31, 0x2e, 0x22, 0x31, 0x32, 0x2a, 0x22, 0x31, 0x32, 0x2c, 0x22}, 3},
        {"bra taken", {0x31, 0x28, 1, 0, 0x35, 0x36}, 6},
        {"bra not taken", {0x30, 0x28, 1, 0, 0x35, 0x36}, 6, false, false, {5}},
        {"skip forward", {0x2f, 1, 0, 0x35, 0x36}, 6},
        {"skip 0", {0x2f, 0, 0, 0x36}, 6},
        {"skip backwards once", {0x2f, 4, 0, 0x36, 0x2f, 3, 0, 0x2f, 0xf9, 0xff}, 6},
        {"branch to the end", {0x31, 0x2f, 1, 0, 0x35}, 1},
    });
}

TEST(DwarfLocationMachine, RegistersAndMemory)
{
    // reg5 and regx yield the register's number with inRegister set, while breg and bregx yield
    // content plus offset: 0x20008000 - 8 is 0x20007FF8. deref_size 2 at 0x3002 reads 0xA2, 0xA3
    // and gives 0xA3A2. With pieces, the last register is the result and the earlier one stays on
    // the stack. The tls row adds lit8 to the 0x1000 of gettls().
    runCases("registers", {
        {"reg5", {0x55}, 5, true},
        {"regx 40", {0x90, 40}, 40, true},
        {"breg13 -8", {0x7d, 0x78}, 0x20007FF8},
        {"bregx 40 +4", {0x92, 40, 4}, 0x404},
        {"deref", {0x0c, 0x00, 0x30, 0, 0, 0x06}, 0xA3A2A1A0},
        {"deref_size 2", {0x0c, 0x02, 0x30, 0, 0, 0x94, 2}, 0xA3A2},
        {"stack_value", {0x35, 0x9f}, 5, false, true},
        {"implicit_value of 2 bytes", {0x9e, 2, 0x34, 0x12}, 0x1234, false, true},
        {"two pieces give the last", {0x50, 0x93, 4, 0x51, 0x93, 4}, 1, true, false, {0}},
        {"tls offset", {0x38, 0xe0}, 0x1008},
        {"nop", {0x96, 0x31}, 1},
    });
}

// The frame base of the variable's function: a register holds it, or breg gives its address.
TEST(DwarfLocationMachine, FrameBase)
{
    DwarfCompilationUnit unit(Endian::Little);
    auto block = [](const std::vector<unsigned char> &bytes) {
        // The attribute holds a bare pointer into these bytes. A list does not move its elements
        // when it grows, so the blocks handed out earlier stay valid for later runs.
        static std::list<std::vector<unsigned char>> keep;
        keep.push_back(bytes);
        DwarfAttributeValue v;
        v.attribute = Dwarf::DW_AT_frame_base;
        v.form = Dwarf::DW_FORM_exprloc;
        v.kind = DwarfAttributeValue::Block;
        v.value = unsigned(bytes.size());
        v.data = keep.back().data();
        return v;
    };
    DwarfDebuggingInformationEntry function(Endian::Little, &unit, Dwarf::DW_TAG_subprogram);
    DwarfDebuggingInformationEntry variable(Endian::Little, &unit, Dwarf::DW_TAG_variable);
    // The parent link is what leads from the variable to the function that carries the frame base.
    variable.parent = &function;
    // 0x5b is reg11, so the base is that register's content: 0x2000 + 8 = 0x2008.
    function.addAttribute(block({0x5b}));
    runCases("frame base in r11", {{"fbreg 8", {0x91, 8}, 0x2008}}, &variable);
    DwarfDebuggingInformationEntry function2(Endian::Little, &unit, Dwarf::DW_TAG_subprogram);
    DwarfDebuggingInformationEntry variable2(Endian::Little, &unit, Dwarf::DW_TAG_variable);
    variable2.parent = &function2;
    // 0x7d, 0 is breg13 + 0, whose computed address is itself the base: 0x20008000 + 8 =
    // 0x20008008.
    function2.addAttribute(block({0x7d, 0}));
    runCases("frame base sp + 0", {{"fbreg 8", {0x91, 8}, 0x20008008}}, &variable2);
    // Without a parent there is no function to ask, and the offset counts from a base of 0.
    DwarfDebuggingInformationEntry orphan(Endian::Little, &unit, Dwarf::DW_TAG_variable);
    runCases("no frame base", {{"fbreg 8", {0x91, 8}, 8}}, &orphan);
}

// gcc's frame base from DWARF 3 on is DW_OP_call_frame_cfa: the CFA of the call-frame rules at
// the program counter, here r13 + 16 from 0x1004 on.
TEST(DwarfLocationMachine, CallFrameCfaIsTheFramesCfa)
{
    // The rules advance the location by two code units, which puts the next row at 0x1004, and
    // then set the CFA offset to 16. The entry covers 0x1000 up to, but not including, 0x1020.
    const Bytes frameSection = Bytes().add(cie(3)).add(fde(0, 0x1000, 0x20, {0x42, 0x0e, 16}));
    DwarfFile file(Endian::Little);
    file.frame.setSource(false, frameSection.b.data(), int(frameSection.b.size()));
    DwarfCompilationUnit unit(Endian::Little);
    // Links the unit to the file that holds the call-frame rules; the CFA cannot be found from the
    // expression alone.
    unit.file = &file;
    static const unsigned char cfa[] = {0x9c};
    DwarfAttributeValue base;
    base.attribute = Dwarf::DW_AT_frame_base;
    base.form = Dwarf::DW_FORM_exprloc;
    base.kind = DwarfAttributeValue::Block;
    base.value = 1;
    base.data = cfa;
    DwarfDebuggingInformationEntry function(Endian::Little, &unit, Dwarf::DW_TAG_subprogram);
    function.addAttribute(base);
    DwarfDebuggingInformationEntry local(Endian::Little, &unit, Dwarf::DW_TAG_variable);
    local.parent = &function;

    Context context;
    context.registers[13] = 0x20007F00;
    context.pc = 0x1008;
    // 0x74 is -12 as a signed LEB128. At 0x1008 the CFA is r13 + 16, so the variable lies at
    // 0x20007F10 - 12 = 0x20007F04.
    Context::Result r = context.run({0x91, 0x74}, &local); // fbreg -12
    EXPECT_EQ(r.value, 0x20007F00u + 16 - 12);
    EXPECT_FALSE(r.unavailable);
    EXPECT_EQ(r.out, "");
    context.pc = 0x1000; // before the advance: CFA = r13 + 0
    EXPECT_EQ(context.run({0x91, 0x74}, &local).value, 0x20007F00u - 12);
    context.pc = 0x3000; // no FDE covers it
    r = context.run({0x9c}, &local);
    EXPECT_TRUE(r.unavailable);
    EXPECT_EQ(r.out, "DW_OP_call_frame_cfa: no call-frame information for the address\n");
}

// Operations not carried out have their operands skipped, so that no operand byte runs as an
// operation, and the location is unavailable; an unknown operation ends the expression.
TEST(DwarfLocationMachine, OperationsNotCarriedOutAreSkippedAndUnavailable)
{
    // leftover is a count here. Many operand bytes in the table, such as 0x31 to 0x38, are valid
    // lit operations themselves, so an operand that ran by mistake would push a value and show up
    // in the count.
    struct Fault {
        const char *name;
        std::vector<unsigned char> expression;
        std::string out;
        size_t leftover;
    };
    const Fault faults[] = {
        // No caller to take a value at entry from: unavailable, and no fault.
        {"GNU_entry_value(reg0), stack_value", {0xf3, 0x01, 0x50, 0x9f}, "", 0},
        {"entry_value of two bytes", {0xa3, 0x02, 0x7d, 0x00, 0x9f}, "", 0},
        {"entry_value past the end", {0xa3, 0x05, 0x50, 0x9f},
         "location expression operand runs past the end of the expression\n", 0},
        {"const8u", {0x0e, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38}, "DW_OP_const8u unsupported opcode\n", 0},
        // Operations of optimised code the machine knows but does not carry out: unavailable
        // ("<optimized out>"), no message, and nothing after them runs (no "stack underflow").
        {"bit_piece", {0x50, 0x9d, 0x08, 0x00}, "", 0},
        {"GNU_parameter_ref", {0xfa, 0x31, 0x31, 0x31, 0x31}, "", 0},
        {"implicit_pointer", {0xa0, 0x31, 0x31, 0x31, 0x31, 0x31}, "", 0},
        {"const_type", {0xa4, 0x01, 0x02, 0x31, 0x32}, "", 0},
        {"GNU_parameter_ref, stack_value", {0xfa, 0x01, 0x00, 0x00, 0x00, 0x9f}, "", 0},
        {"convert, stack_value", {0x50, 0xa8, 0x00, 0x9f}, "", 0},
        {"unknown opcode", {0x31, 0x01, 0x32}, "unsupported opcode 0x01\n", 0},
    };
    for (const Fault &f : faults) {
        Context context;
        const Context::Result r = context.run(f.expression);
        EXPECT_TRUE(r.unavailable) << f.name;
        EXPECT_EQ(r.out, f.out) << f.name;
        EXPECT_EQ(context.leftover().size(), f.leftover) << f.name;
    }
    // An operation without operands that is not carried out (DW_OP_push_object_address): the
    // object is unavailable.
    Context context;
    // The lit3 after it would supply a result, but the object must remain unavailable all the
    // same.
    const Context::Result r = context.run({0x97, 0x33});
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.unavailable);
}

// A value at entry comes from the hook; the hook's own expression (the caller's call-site value)
// runs inside the run in progress without disturbing its stack or its state.
TEST(DwarfLocationMachine, EntryValuesComeFromTheHookInsideTheRun)
{
    // Answers a request for a value at entry by evaluating callValue on the same evaluator while
    // the outer expression is still running, as a debugger would with the caller's call-site
    // expression.
    class Caller : public Context
    {
    public:
        // The block is recorded without its opcode and length byte, so entry_value(reg0) arrives
        // as the single byte 0x50. Returning false makes the outer object unavailable.
        bool entryValue(const unsigned char *block, unsigned length, unsigned &value) override
        {
            blocks.emplace_back(block, block + length);
            return evaluateValue(callValue.data(), unsigned(callValue.size()), nullptr, value);
        }
        std::vector<unsigned char> callValue;
        std::vector<std::vector<unsigned char>> blocks;
    };
    struct Row {
        const char *name;
        std::vector<unsigned char> callValue;
        std::vector<unsigned char> expression;
        unsigned value;
        bool unavailable;
    };
    // The first row adds 5 to 7 - 1 = 6 and gives 11. In the second, reg5 in the call value must
    // mean the content 7, not the number 5. In the third the outer stack holds 1 and 2 during the
    // nested run, which yields 7, and the two additions reach 10. The last two rows fail inside
    // the nested run, and that failure must reach the outer result.
    const Row rows[] = {
        {"breg5 -1", {0x75, 0x7f}, {0x35, 0xa3, 0x01, 0x50, 0x22, 0x9f}, 11, false},
        {"a register's content", {0x55}, {0xf3, 0x01, 0x50, 0x9f}, 7, false},
        {"a value of its own", {0x37, 0x9f}, {0x31, 0x32, 0xa3, 0x01, 0x51, 0x22, 0x22, 0x9f}, 10, false},
        {"unknown opcode in the call value", {0x01}, {0x35, 0xa3, 0x01, 0x50, 0x9f}, 0, true},
        {"a branch out of the call value", {0x2f, 0x10, 0x00}, {0xa3, 0x01, 0x50, 0x9f}, 0, true},
    };
    for (const Row &row : rows) {
        Caller context;
        context.registers = {{5, 7}};
        context.callValue = row.callValue;
        const Context::Result r = context.run(row.expression);
        EXPECT_EQ(r.unavailable, row.unavailable) << row.name << r.out;
        // For an unavailable object the value and its flags mean nothing, so they are not
        // compared.
        if (!row.unavailable) {
            EXPECT_EQ(r.value, row.value) << row.name;
            EXPECT_TRUE(r.isValue) << row.name;
            EXPECT_FALSE(r.inRegister) << row.name;
            EXPECT_TRUE(context.leftover().empty()) << row.name;
        }
        // The hook runs exactly once per expression, even when it fails; asserted because the next
        // line indexes the list.
        ASSERT_EQ(context.blocks.size(), 1u) << row.name;
        EXPECT_EQ(context.blocks[0].size(), 1u) << row.name;
    }
}

// Malformed expressions end: a loop by the operation budget, a branch outside by its check, a
// truncated operand by the bounds of the expression; a long run of pushes is no fault.
TEST(DwarfLocationMachine, MalformedExpressionsEndWithADiagnostic)
{
    // lit1 repeated exactly up to the limit, and once more than that, to pin the boundary: the
    // limit itself is allowed. The rows below spell the limit as 10000 instead of taking it from
    // the constant.
    std::vector<unsigned char> pushes(DwarfLocationExpressionEvaluator::maxOperations, 0x31);
    std::vector<unsigned char> tooMany(DwarfLocationExpressionEvaluator::maxOperations + 1, 0x31);
    struct Fault {
        const char *name;
        std::vector<unsigned char> expression;
        bool unavailable;
        std::string out;
    };
    // The first skip goes from 3 back to 0. In the second row bra goes back to the dup at 1, which
    // restores the copy that bra pops, so the stack stays small and the operation budget is what
    // stops the loop. The skip past the end aims at 3 + 16 = 19 in 4 bytes, and the bra before the
    // start at 4 - 128.
    const Fault faults[] = {
        {"skip to itself", {0x2f, 0xfd, 0xff}, true, "location expression runs more than 10000 operations\n"},
        {"bra backwards forever", {0x31, 0x12, 0x28, 0xfc, 0xff}, true, "location expression runs more than 10000 operations\n"},
        {"skip past the end", {0x2f, 0x10, 0x00, 0x31}, true, "location expression branches past its end\n"},
        {"bra before the start", {0x31, 0x28, 0x80, 0xff}, true, "location expression branches before its start\n"},
        {"const4u cut short", {0x0c, 0x01, 0x02}, true, "location expression operand runs past the end of the expression\n"},
        {"LEB128 cut short", {0x10, 0x80, 0x80}, true, "location expression operand runs past the end of the expression\n"},
        {"10,000 pushes", pushes, false, ""},
        {"10,001 pushes", tooMany, true, "location expression runs more than 10000 operations\n"},
    };
    for (const Fault &f : faults) {
        Context context;
        const Context::Result r = context.run(f.expression);
        EXPECT_EQ(r.unavailable, f.unavailable) << f.name;
        EXPECT_EQ(r.out, f.out) << f.name;
    }
    // Values left on the stack by many expressions stay bounded.
    Context context;
    // Each run pushes 10,000 values and pops one, and the stack is kept between runs, so without a
    // bound 99,990 would pile up.
    for (int i = 0; i < 10; ++i)
        context.run(pushes);
    EXPECT_LE(context.stackSize(), DwarfLocationExpressionEvaluator::maxStack);
}

TEST(DwarfLocationMachine, OperationTableIsOrderedAndNamesAgree)
{
    unsigned count = 0;
    const DwarfOp::Row *rows = DwarfOp::rows(count);
    ASSERT_GT(count, 50u);
    // Strictly rising opcodes also rule out two rows for the same operation.
    for (unsigned i = 1; i < count; ++i)
        EXPECT_LT(rows[i - 1].opcode, rows[i].opcode) << rows[i].name;
    for (unsigned i = 0; i < count; ++i) {
        // The names of the DWARF 4 operations are the constant tables' names.
        if (rows[i].opcode <= 0x9f) {
            EXPECT_STREQ(rows[i].name, DW_OP_toString(rows[i].opcode));
        }
    }
    // One opcode the table holds and one it does not; the lookup answers the latter with null.
    EXPECT_NE(DwarfOp::row(0x31), nullptr);
    EXPECT_EQ(DwarfOp::row(0x01), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Locator

// A function [0x100, 0x200) with a parameter i, a block [0x100, 0x200] declaring i and j, and
// in it a block [0x180, 0x1c0] declaring k.
struct Tree {
    DwarfFile file{Endian::Little};
    DwarfCompilationUnit *unit = new DwarfCompilationUnit(Endian::Little);
    DwarfDebuggingInformationEntry *cu, *function, *outer, *inner;
    // Keeps the name strings alive, because the attributes only point at their characters.
    std::list<QByteArray> names;

    // Creates an entry, hands it to the unit and hangs it under parent as the last child. The
    // children's order is thus the order of the calls, which the expected name lists depend on.
    DwarfDebuggingInformationEntry *make(int tag, DwarfDebuggingInformationEntry *parent, const char *name = nullptr)
    {
        Pool::CurrentScope scope(&unit->pool);
        // A subprogram needs the derived type: the constructor below casts the function entry to
        // it.
        DwarfDebuggingInformationEntry *e = tag == int(Dwarf::DW_TAG_subprogram)
                                                ? new DwarfDebuggingInformationSubprogram(Endian::Little, unit, tag)
                                                : new DwarfDebuggingInformationEntry(Endian::Little, unit, tag);
        unit->add(e); // the unit destroys its entries
        e->parent = parent;
        if (parent) {
            // Following the address of each link instead of the entries lets the first child and
            // later siblings be appended by the same code.
            DwarfDebuggingInformationEntry **link = &parent->child;
            while (*link)
                link = &(*link)->next;
            *link = e;
        }
        if (name) {
            names.push_back(name);
            DwarfAttributeValue v;
            v.attribute = Dwarf::DW_AT_name;
            v.form = Dwarf::DW_FORM_string;
            v.kind = DwarfAttributeValue::String;
            v.data = names.back().constData();
            e->addAttribute(v);
        }
        return e;
    }
    // With an address form, high_pc is the end address itself. A constant form would make it a
    // length from low_pc.
    static void range(DwarfDebuggingInformationEntry *e, unsigned low, unsigned high)
    {
        DwarfAttributeValue v;
        v.form = Dwarf::DW_FORM_addr;
        v.attribute = Dwarf::DW_AT_low_pc;
        v.value = low;
        e->addAttribute(v);
        v.attribute = Dwarf::DW_AT_high_pc;
        v.value = high;
        e->addAttribute(v);
    }

    Tree()
    {
        unit->file = &file;
        file.units.push_back(unit);
        cu = make(Dwarf::DW_TAG_compile_unit, nullptr, "unit.c");
        function = make(Dwarf::DW_TAG_subprogram, cu, "f");
        range(function, 0x100, 0x200);
        // The function goes into the unit's own list as well as the entry tree.
        unit->subprograms.push_back(static_cast<DwarfDebuggingInformationSubprogram *>(function));
        make(Dwarf::DW_TAG_formal_parameter, function, "i");
        outer = make(Dwarf::DW_TAG_lexical_block, function);
        range(outer, 0x100, 0x200);
        // Has the same name as the parameter, to check that the block's variable and the parameter
        // are each reported by their own query.
        make(Dwarf::DW_TAG_variable, outer, "i");
        make(Dwarf::DW_TAG_variable, outer, "j");
        inner = make(Dwarf::DW_TAG_lexical_block, outer);
        range(inner, 0x180, 0x1c0);
        make(Dwarf::DW_TAG_variable, inner, "k");
        // Start 0x100 and length 0x100 cover the function's [0x100, 0x200). The table is sorted
        // after the last add and before a lookup is made.
        file.aranges.add(0, 0x100, 0x100);
        file.aranges.sort();
    }
};

TEST(DwarfLocator, FindsTheInnermostBlockAndTheVisibleNames)
{
    Tree t;
    // names is the expected result of getLocals() joined by blanks, innermost block first.
    struct Case {
        unsigned address;
        DwarfDebuggingInformationEntry *scope;
        const char *names;
    };
    // The addresses sit on both sides of the inner block's bounds: 0x17f is the last before it,
    // 0x1bf the last inside and 0x1c0 the first after.
    const Case cases[] = {
        {0x1a0, t.inner, "k i j"},
        {0x120, t.outer, "i j"},
        {0x1c0, t.outer, "i j"}, // a block's high bound is the first address past it (DWARF's)
        {0x1bf, t.inner, "k i j"},
        {0x17f, t.outer, "i j"},
    };
    for (const Case &c : cases) {
        DwarfLocator locator(&t.file);
        ASSERT_TRUE(locator.locate(c.address)) << std::hex << c.address;
        EXPECT_EQ(locator.function, t.function);
        EXPECT_EQ(locator.scope, c.scope) << std::hex << c.address;
        std::list<DwarfDebuggingInformationEntry *> locals;
        locator.getLocals(locals);
        QStringList names;
        for (DwarfDebuggingInformationEntry *e : locals)
            names << QString::fromLatin1(e->getName());
        EXPECT_EQ(names.join(' '), QString::fromLatin1(c.names)) << std::hex << c.address;
        std::list<DwarfDebuggingInformationEntry *> parameters;
        locator.getParameters(parameters);
        ASSERT_EQ(parameters.size(), 1u);
        EXPECT_STREQ(parameters.front()->getName(), "i");
        EXPECT_STREQ(locator.getLocatedFunctionName(), "f");
        EXPECT_STREQ(locator.getLocatedCompilationUnitName(), "unit.c");
    }
    // After a failed locate both name queries answer null, so a caller has to check before
    // printing them.
    DwarfLocator outside(&t.file);
    EXPECT_FALSE(outside.locate(0x200)) << "a function's high address is outside it";
    EXPECT_EQ(outside.getLocatedCompilationUnitName(), nullptr);
    EXPECT_EQ(outside.getLocatedFunctionName(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Against gdb on qemu

// A free TCP port on the loopback interface (bound and released; qemu binds it next).
int freePort()
{
    // Binding to port 0 makes the system choose a free port, and getsockname then tells which. On
    // failure the result is -1, which gdbStops() checks for.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t length = sizeof a;
    int port = -1;
    if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &length) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

Fixture boardFixture(const char *dwarf, const char *optimise)
{
    // mid(1) drops the leading dash, so "-gdwarf-4" and "-O2" give the name lm3s6965-gdwarf-4-O2.
    // The program brings its own startup code and linker script, hence -nostartfiles.
    Fixture f{QString("lm3s6965-%1%2").arg(QString::fromLatin1(dwarf).mid(1), QString::fromLatin1(optimise)),
              {"lm3s_startup.c", "program.c", "helpers.c"},
              {"-mcpu=cortex-m3", "-mthumb", dwarf, optimise, "-nostartfiles"}};
    f.linkFlags << "-T" << QStringLiteral(DRAVO_TEST_DATA "/lm3s6965.ld");
    return f;
}

const std::vector<Fixture> &boardFixtures()
{
    // Built on first use and kept for the life of the process, so the returned reference stays
    // valid. Four DWARF versions at two optimisation levels make eight programs.
    static const std::vector<Fixture> list = [] {
        std::vector<Fixture> l;
        for (const char *dwarf : {"-gdwarf-2", "-gdwarf-3", "-gdwarf-4", "-gdwarf-5"})
            for (const char *optimise : {"-O0", "-O2"})
                l.push_back(boardFixture(dwarf, optimise));
        return l;
    }();
    return list;
}

// One breakpoint hit as parsed from gdb's output. registers uses DWARF numbers, so it can be
// copied straight into a Context.
struct Stop {
    QString function;
    std::map<unsigned, unsigned> registers;
    std::map<unsigned, unsigned char> memory;
    std::vector<std::pair<QString, QString>> values; // locals, then arguments, as gdb prints them
};

const char *const stopFunctions[] = {"main", "sum_table", "helper_scale", "helper_add", "on_tick"};

// Runs the program in qemu under gdb: at each function's breakpoint the registers, the stack
// from sp up and `info locals` / `info args`.
std::vector<Stop> gdbStops(const QString &file)
{
    // Failures are reported with ADD_FAILURE and an early return, since gtest's fatal assertions
    // need a function returning void. The caller then sees an empty list and stops there.
    std::vector<Stop> stops;
    for (const char *tool : {"qemu-system-arm", "gdb-multiarch"})
        if (run(tool, {"--version"}).exitCode != 0) {
            ADD_FAILURE() << "required tool '" << tool << "' is not installed (scripts/install-deps installs it)";
            return stops;
        }
    const int port = freePort();
    if (port <= 0) {
        ADD_FAILURE() << "no free TCP port";
        return stops;
    }
    QTemporaryDir dir;
    // The @@ lines printed by each breakpoint's commands are the marks the parser below splits the
    // output at. The stack dump runs from sp to 0x20010000 but is capped at 1024 bytes: with sp at
    // 0x2000FF00 it is 256 bytes. Each command list ends in continue, so one session collects
    // every stop.
    QString script = QString("set pagination off\nset confirm off\ntarget remote 127.0.0.1:%1\n").arg(port);
    for (const char *f : stopFunctions)
        script += QString("break %1\ncommands\nsilent\nprintf \"@@stop %1\\n\"\ninfo registers\n"
                          "eval \"x/%dxb $sp\", (0x20010000 - (unsigned) $sp) > 1024 ? 1024 : (0x20010000 - (unsigned) $sp)\n"
                          "printf \"@@locals\\n\"\ninfo locals\nprintf \"@@args\\n\"\ninfo args\nprintf \"@@end\\n\"\n"
                          "continue\nend\n").arg(QString::fromLatin1(f));
    // Reaching fixture_done ends the session. The last continue, outside the command lists, is the
    // one that sets the program going, after the breakpoints are in place.
    script += "break fixture_done\ncommands\nkill\nquit\nend\ncontinue\n";
    QFile scriptFile(dir.filePath("stops.gdb"));
    if (!scriptFile.open(QIODevice::WriteOnly) || scriptFile.write(script.toUtf8()) < 0) {
        ADD_FAILURE() << "cannot write the gdb script";
        return stops;
    }
    scriptFile.close();

    QProcess qemu;
    // -S holds the processor before its first instruction until gdb continues it, so the program
    // cannot run past a function before its breakpoint is set.
    qemu.start("qemu-system-arm", {"-M", "lm3s6965evb", "-display", "none", "-monitor", "none", "-serial", "null",
                                   "-S", "-gdb", QString("tcp:127.0.0.1:%1").arg(port), "-kernel", file});
    if (!qemu.waitForStarted(10000)) {
        ADD_FAILURE() << "qemu-system-arm does not start";
        return stops;
    }
    // gdb retries the connection while qemu opens its port.
    QProcess gdb;
    // -nx keeps a user's gdb start-up files from changing the output that is parsed below.
    gdb.start("gdb-multiarch", {"-batch", "-nx", "-ex", "set tcp connect-timeout 20", "-x", scriptFile.fileName(), file});
    const bool finished = gdb.waitForFinished(90000);
    if (!finished)
        gdb.kill();
    // qemu is stopped whether or not gdb finished, so that no emulator outlives the test or holds
    // the port.
    qemu.kill();
    qemu.waitForFinished(5000);
    if (!finished) {
        ADD_FAILURE() << "gdb-multiarch did not finish within 90 s";
        gdb.waitForFinished(5000);
        return stops;
    }
    const QString text = QString::fromLatin1(gdb.readAllStandardOutput());
    // Takes r0 and up, sp, lr and pc; other lines of `info registers`, such as the status
    // register, do not match and are passed over.
    static const QRegularExpression registerLine(R"re(^(r\d+|sp|lr|pc)\s+0x([0-9a-f]+))re");
    // The optional group skips a symbol such as <stack+16> that gdb may print between the address
    // and the colon.
    static const QRegularExpression memoryLine(R"re(^0x([0-9a-f]+)(?: <[^>]*>)?:\s+(.*)$)re");
    static const QRegularExpression valueLine(R"re(^(\w+) = (.*)$)re");
    Stop *stop = nullptr;
    // Lines count only between a @@stop and its @@end. The @@locals and @@args marks match none of
    // the patterns, so both groups land in values in the order printed.
    for (const QString &line : text.split('\n')) {
        QRegularExpressionMatch m;
        if (line.startsWith("@@stop ")) {
            stops.push_back({line.mid(7).trimmed(), {}, {}, {}});
            // Taken again after each push_back, which may move the vector's elements and leave an
            // older pointer dangling.
            stop = &stops.back();
        } else if (!stop || line.startsWith("@@end")) {
            stop = line.startsWith("@@end") ? nullptr : stop;
        } else if ((m = registerLine.match(line)).hasMatch()) {
            const QString name = m.captured(1);
            const unsigned number = name == "sp" ? 13 : name == "lr" ? 14 : name == "pc" ? 15 : name.mid(1).toUInt();
            stop->registers[number] = m.captured(2).toUInt(nullptr, 16);
        } else if ((m = memoryLine.match(line)).hasMatch()) {
            // A line gives the address of its first byte only; the bytes after it follow at
            // successive addresses.
            unsigned address = m.captured(1).toUInt(nullptr, 16);
            for (const QString &b : m.captured(2).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
                stop->memory[address++] = (unsigned char)(b.toUInt(nullptr, 16));
        } else if ((m = valueLine.match(line)).hasMatch()) {
            stop->values.emplace_back(m.captured(1), m.captured(2));
        }
    }
    // gdb's whole output goes into the message, as it usually holds the reason.
    if (stops.empty())
        ADD_FAILURE() << "gdb stopped nowhere:\n" << text.toStdString() << gdb.readAllStandardError().toStdString();
    return stops;
}

// The base type under typedefs and qualifiers: byte size and whether it is signed; false for
// anything else (arrays, pointers, structures).
bool baseType(DwarfFile &file, DwarfDebuggingInformationEntry *e, unsigned &size, bool &isSigned)
{
    // size and isSigned are meaningful only when the result is true, as size may be set before a
    // later check fails.
    DwarfAttributeValue v;
    DwarfDebuggingInformationEntry *t = e->getAttribute(Dwarf::DW_AT_type, v, false) ? v.getR(&file) : nullptr;
    // Peels one layer per round. When removeQualifiers() hands back the same entry there was
    // nothing to peel, so a pointer, array or structure ends the search with null. The limit of 8
    // rounds also ends a chain of types that refers to itself.
    for (int i = 0; t && i < 8 && unsigned(t->tag) != Dwarf::DW_TAG_base_type; ++i) {
        DwarfDebuggingInformationEntry *u = file.removeQualifiers(t);
        t = u == t ? nullptr : u;
    }
    // 0x0b is DW_AT_byte_size and 0x3e below is DW_AT_encoding.
    if (!t || !t->getAttribute(0x0b, v, false))
        return false;
    size = v.value;
    DwarfAttributeValue encoding;
    if (!t->getAttribute(0x3e, encoding, false) || encoding.value == 2 || encoding.value == 4)
        return false; // bool and float are printed otherwise
    // The DWARF encodings 5 and 6 are signed and signed char. The sizes accepted next are those a
    // Context can read in one go; 8-byte integers are left out.
    isSigned = encoding.value == 5 || encoding.value == 6;
    return size == 1 || size == 2 || size == 4;
}

class DwarfLocationGdbTest : public ::testing::TestWithParam<Fixture> {};

TEST_P(DwarfLocationGdbTest, LocalsAndParametersHoldTheValuesGdbPrints)
{
    const QString file = build(GetParam());
    ASSERT_FALSE(file.isEmpty());
    // The DwarfFile belongs to this holder, which must stay in scope while entries found through
    // it are used.
    auto loaded = loadDwarf(file);
    DwarfFile &dwarf = *loaded->dwarf;
    const std::vector<Stop> stops = gdbStops(file);
    ASSERT_FALSE(stops.empty());

    int compared = 0, unavailable = 0, differences = 0;
    std::set<QString> functions;
    // Describes the first difference alone; the others are just counted, which keeps a systematic
    // error from flooding the report.
    std::string first;
    for (const Stop &stop : stops) {
        DwarfLocator locator(&dwarf);
        // A stop without a parsed pc falls back to 0, which the assertion on locate() then reports
        // along with the function's name.
        const unsigned pc = stop.registers.count(15) ? stop.registers.at(15) : 0;
        ASSERT_TRUE(locator.locate(pc)) << stop.function.toStdString() << " at 0x" << std::hex << pc;
        // A breakpoint on an inlined copy stops in the function it is inlined into.
        if (QString::fromLatin1(locator.getLocatedFunctionName()) != stop.function)
            continue;
        functions.insert(stop.function);
        std::list<DwarfDebuggingInformationEntry *> variables;
        locator.getLocals(variables);
        // emplace keeps the first value for a name. gdb lists inner blocks before outer ones and
        // the arguments come last, so a shadowed variable does not replace the visible one.
        std::map<QString, QString> printed;
        for (const auto &[name, value] : stop.values)
            printed.emplace(name, value); // the innermost first
        for (DwarfDebuggingInformationEntry *v : variables) {
            const QString name = QString::fromLatin1(v->getName());
            unsigned size = 0;
            bool isSigned = false;
            // Names gdb did not print, and types it formats in another way, cannot be compared as
            // plain integers.
            if (!printed.count(name) || !baseType(dwarf, v, size, isSigned))
                continue;
            // The first word is enough: a char printed as 97 'a' becomes 97, and <optimized out>
            // becomes the word tested next.
            const QString gdbValue = printed.at(name).section(' ', 0, 0);
            if (gdbValue == "<optimized")
                continue;
            // Fresh for each variable, so that missing and the stack tell about this one alone.
            Context context;
            context.registers = stop.registers;
            context.memory = stop.memory;
            context.pc = pc;
            DwarfAttributeValue location;
            unsigned length = 0;
            const unsigned char *expression =
                v->getAttribute(Dwarf::DW_AT_location, location, false) ? context.getLocationExpression(v, location, length) : nullptr;
            auto differ = [&](const QString &what) {
                if (++differences == 1)
                    first = QString("%1 in %2 at 0x%3: %4").arg(name, stop.function).arg(pc, 0, 16).arg(what).toStdString();
            };
            // gdb printed a value, so finding no expression here counts as a difference and not as
            // an unavailable object.
            if (!expression) {
                differ("no location, gdb prints " + gdbValue);
                continue;
            }
            const Context::Result r = context.run(std::vector<unsigned char>(expression, expression + length), v);
            if (r.unavailable) {
                // Values gdb finds through the caller's call-site information (entry values).
                ++unavailable;
                continue;
            }
            // Turns the three kinds of result into the object's bits: a register's content, the
            // value itself, or size bytes read at the address.
            unsigned value = r.inRegister ? context.getreg(r.value) : r.isValue ? r.value : context.read(r.value, size);
            // Drops bits above the object's size, which a register may hold. The test for less
            // than 4 also avoids a shift by 32, which is undefined.
            if (size < 4)
                value &= (1u << (8 * size)) - 1;
            // Copies the sign bit upwards: the one-byte value 0xF0 has bit 7 set and becomes
            // 0xFFFFFFF0, printed as -16.
            if (isSigned && size < 4 && (value >> (8 * size - 1)) & 1)
                value |= ~((1u << (8 * size)) - 1);
            const QString ours = isSigned ? QString::number(int(value)) : QString::number(value);
            ++compared;
            // Checked before the values, because a failed read yields 0 and could match gdb's 0 by
            // chance.
            if (context.missing)
                differ("reads outside the registers and stack gdb listed");
            else if (ours != gdbValue)
                differ(QString("computed %1, gdb prints %2").arg(ours, gdbValue));
        }
    }
    RecordProperty("compared", compared);
    RecordProperty("unavailable", unavailable);
    // These lower bounds keep the test from passing on skipped stops and variables alone.
    EXPECT_GE(functions.size(), 3u);
    EXPECT_GT(compared, 5) << unavailable << " unavailable";
    EXPECT_EQ(differences, 0) << "of " << compared << "; first: " << first;
}

// Each of the eight board programs becomes a test of its own, with its own qemu and gdb session.
INSTANTIATE_TEST_SUITE_P(Board, DwarfLocationGdbTest, ::testing::ValuesIn(boardFixtures()), testName);

} // namespace
