// Compiled target code over the libraries, run in Unicorn on a Cortex-M3: a NaN compares unequal
// to everything, itself included (x != x), and a program linked with the breakpoint transport
// (the default of the ARM rules for Cortex-M) links and has its requests served at "bkpt 9";
// errno of the maths functions has the values of the C library the program links.
#include "TargetBuildSupport.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <vector>

using namespace dravo::test;
using namespace targetlib::test;

namespace {

struct Served {
    std::vector<std::pair<unsigned, unsigned>> requests; // request word, argument word
};

void onInterrupt(uc_engine *uc, std::uint32_t, void *user)
{
    auto *served = static_cast<Served *>(user);
    std::uint32_t pc, r0, r1, word, insn = 0;
    uc_reg_read(uc, UC_ARM_REG_PC, &pc);
    uc_reg_read(uc, UC_ARM_REG_R0, &r0);
    uc_reg_read(uc, UC_ARM_REG_R1, &r1);
    // The stop is reported at or after the breakpoint instruction, depending on the engine.
    std::uint32_t at = pc & ~1u;
    uc_mem_read(uc, at, &insn, 2);
    if ((insn & 0xFFFF) != 0xBE09) {
        at -= 2;
        uc_mem_read(uc, at, &insn, 2);
    }
    if ((insn & 0xFFFF) != 0xBE09) {
        uc_emu_stop(uc);
        return;
    }
    uc_mem_read(uc, r1, &word, 4);
    served->requests.emplace_back(r0, word);
    const std::uint32_t result = 0;
    uc_mem_write(uc, r1, &result, 4);
    const std::uint32_t next = (at + 2) | 1;
    uc_reg_write(uc, UC_ARM_REG_PC, &next);
}

TEST(CompiledCode, NaNComparesUnequalAndTheBreakpointTransportServes)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    QTemporaryDir dir;
    const QString ext = "_v7m_t_le_eabi";
    writeFile(dir.filePath("flat.ld"), "SECTIONS { . = 0x10000; .text : { *(.text*) *(.rodata*) } .data : { *(.data*) } "
                                       ".bss : { *(.bss*) *(COMMON) } }\n");
    const BuiltProgram program = buildProgram(
        dir.path(), "compiled", ext, {dataPath("debugio/compiled.c")},
        {"-T", dir.filePath("flat.ld"), "-Wl,--defsym=__do_debug_operation=__do_debug_operation_bkpt",
         "-Wl,-u__do_debug_operation_bkpt", installedLibrary("hostchan", ext), installedLibrary("libm", ext), installedLibrary("libc", ext)});
    ASSERT_TRUE(program.ok) << program.log.toStdString();
    // The comparisons came from the library, not libgcc.
    const ToolResult nm = runTool("arm-none-eabi-nm", {program.elf});
    EXPECT_TRUE(nm.out.contains(" __float32_add") || nm.out.contains("__aeabi_fcmpeq")) << nm.out.constData();

    UnicornCore cpu(program);
    Served served;
    uc_hook hook;
    ASSERT_EQ(uc_hook_add(cpu.engine(), &hook, UC_HOOK_INTR, reinterpret_cast<void *>(&onInterrupt), &served, 1, 0),
              UC_ERR_OK);
    ASSERT_EQ(cpu.call(program.symbols.at("run"), program.symbols.at("finished")), UC_ERR_OK);
    std::int32_t results[9];
    cpu.read(program.symbols.at("results"), results, sizeof results);
    EXPECT_EQ(results[0], 1) << "NaN != NaN";
    EXPECT_EQ(results[1], 0);
    EXPECT_EQ(results[2], 0) << "NaN == 1.0";
    EXPECT_EQ(results[3], 1);
    EXPECT_EQ(results[4], 0) << "NaN < 1.0f";
    EXPECT_EQ(results[5], 'Z');
    EXPECT_EQ(results[6], 0);
    // errno of the fast maths library: the numbers of the C library it is built against.
    const ToolResult macros = runTool("arm-none-eabi-gcc", {"-dM", "-E", "-include", "errno.h", "-x", "c", "/dev/null"});
    const auto macro = [&](const char *name) {
        const QRegularExpression row(QStringLiteral("#define %1 (\\d+)").arg(name));
        return row.match(QString::fromLatin1(macros.out)).captured(1).toInt();
    };
    EXPECT_EQ(results[7], macro("EDOM"));
    EXPECT_EQ(results[8], macro("ERANGE"));
    EXPECT_NE(results[7], 1);
    ASSERT_EQ(served.requests.size(), 2u);
    EXPECT_EQ(served.requests[0], std::make_pair(0x97u, unsigned('Z')));
    EXPECT_EQ(served.requests[1], std::make_pair(0x88u, 9u));
}

} // namespace
