// The builds of the formatted output and input routines that the ARM link binds by its printf
// and scanf settings ("-defsym=__vfprintf=__vfprintf_<variant>", the same for __vfscanf), linked
// exactly so against the installed target libraries: every variant name the settings can give
// is defined in each library variant, the bound routine runs in Unicorn on a Cortex-M3, on the
// Cortex-M0's Thumb subset and on an ARM-state core, and what it formats and scans equals the
// host C library's snprintf and sscanf of the same formats and values. The integer build
// leaves newlib's floating-point conversion (_dtoa_r) out of the program; the floating-point
// build has it and formats %f, %e and %g like the host.
#include "TargetBuildSupport.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace dravo::test;
using namespace targetlib::test;

namespace {

std::string host(int size, const char *format, ...)
{
    // A string's storage is never null and holds a terminator past its size.
    std::string buffer(static_cast<std::size_t>(size), '\0');
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buffer.data(), buffer.size(), format, ap);
    va_end(ap);
    return buffer.c_str();
}

int hostCount(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    const int n = std::vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    return n;
}

// One formatting call: the buffer size, the format, the arguments as C source and the host's
// result and count for the same values (long is 32 bits on the target: the values fit in it).
// newlib as the tool chain ships it is built without the C99 length modifiers (hh, j, z, t), so
// the rows keep to C90's and long long.
struct Row {
    int size;
    const char *format;
    const char *arguments;
    std::string expected;
    int count;
};

#define ROW(size, format, ...) Row{size, format, #__VA_ARGS__, host(size, format, __VA_ARGS__), hostCount(format, __VA_ARGS__)}

std::vector<Row> integerRows()
{
    return {
        ROW(96, "%d|%5d|%-5d|%05d|%i", -42, 42, 42, -42, 0),
        ROW(96, "%x|%#X|%o|%#o|%u", 0xbeefu, 0xbeefu, 8u, 8u, 4000000000u),
        ROW(96, "%ld|%lu|%lld|%llx", -2000000000L, 4000000000UL, -9000000000000000000LL, 0x123456789abcdefULL),
        ROW(96, "%.3d|%+d|% d|%c|%s|%.2s|%%", 7, 5, 5, 'Z', "str", "abc"),
        ROW(96, "%10s|%-4c|%hd|%*d|%-*d|%.*d", "right", 'q', 70000, 6, 12, 4, 3, 5, 9),
        ROW(4, "%d", 123456),
    };
}

std::vector<Row> floatRows()
{
    return {
        ROW(96, "%f|%.3f|%10.2f|%-8.1f|", 1.5, 3.14159, -2.5, 0.25),
        ROW(96, "%e|%.2E|%g|%g|%g", 12345.678, 0.000123, 1e10, 0.0001, 100.0),
        ROW(96, "%d %.1f %lld", 3, 2.75, 1234567890123LL),
    };
}

#undef ROW

QString programSource(const std::vector<Row> &rows, bool floats)
{
    QString s = QStringLiteral(R"(#include <stdio.h>
#include <stdarg.h>

char out[%1][96];
int counts[%1];
int scanned[4];
long long scannedWide;
char word[16];
double scannedDouble;
int scanCounts[3];

static void format(int i, size_t size, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    counts[i] = __vfprintf(out[i], size, fmt, ap);
    va_end(ap);
}

static int scan(const char *s, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int n = __vfscanf(s, fmt, ap);
    va_end(ap);
    return n;
}

void finished(void)
{
    for (;;) {
    }
}

void run(void)
{
)")
                    .arg(rows.size());
    for (std::size_t i = 0; i < rows.size(); i++)
        s += QStringLiteral("    format(%1, %2, \"%3\", %4);\n")
                 .arg(i)
                 .arg(rows[i].size)
                 .arg(QString::fromLatin1(rows[i].format), QString::fromLatin1(rows[i].arguments));
    s += QStringLiteral(R"(    scanCounts[0] = scan("-17 0x1f 9000000000 abcx", "%d %x %lld %15[a-c]", &scanned[0],
                         (unsigned *)&scanned[1], &scannedWide, word);
    scanCounts[1] = scan("", "%d", &scanned[2]);
)");
    if (floats)
        s += QStringLiteral("    scanCounts[2] = scan(\"2.5e3 7\", \"%lf %d\", &scannedDouble, &scanned[3]);\n");
    s += QStringLiteral("}\n");
    return s;
}

struct Core {
    const char *ext;
    int model;
    bool mProfile;
};

const Core cores[] = {
    {"_v7m_t_le", UC_CPU_ARM_CORTEX_M3, true},
    {"_v6m_t_le_eabi", UC_CPU_ARM_CORTEX_M3, true}, // the Cortex-M0's 16-bit Thumb code
    {"_v4t_a_le", UC_CPU_ARM_926, false},           // ARM state, the ARM7TDMI's ARM configurations
};

struct Build {
    const char *printfVariant, *scanfVariant;
    bool floats;
};

const Build builds[] = {
    {"int", "int", false},                                   // the defaults of a new project
    {"long_long_nwp", "long_long_cc", false},
    {"double_long_long", "double_long_long_cc", true},
};

TEST(FormattedIORoutines, EveryVariantNameIsDefinedInEachLibrary)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-nm");
    QStringList names;
    for (const char *printfBase : {"int", "long", "long_long"})
        for (const char *suffix : {"", "_nwp"})
            names << QStringLiteral("__vfprintf_%1%2").arg(printfBase, suffix);
    for (const char *printfBase : {"float_long", "float_long_long", "double_long_long"})
        names << QStringLiteral("__vfprintf_%1").arg(printfBase);
    for (const char *scanfBase : {"int", "long", "long_long", "float_long", "float_long_long", "double_long_long"})
        for (const char *suffix : {"", "_cc"})
            names << QStringLiteral("__vfscanf_%1%2").arg(scanfBase, suffix);
    const QString variants = QString::fromUtf8(readFile(sourcePath("targetlib/cmake/Variants.cmake")));
    int libraries = 0;
    for (const QString &line : variants.split(QLatin1Char('\n'))) {
        const QString ext = line.trimmed().section(QLatin1Char(' '), 0, 0);
        if (!ext.startsWith(QLatin1Char('_')))
            continue;
        const ToolResult nm = runTool("arm-none-eabi-nm", {"-g", "--defined-only", installedLibrary("support", ext)});
        ASSERT_EQ(nm.exitCode, 0) << ext.toStdString() << nm.err.constData();
        QStringList missing;
        for (const QString &name : names)
            if (!nm.out.contains(" T " + name.toLatin1() + "\n"))
                missing << name;
        EXPECT_TRUE(missing.isEmpty()) << ext.toStdString() << ": " << missing.join(' ').toStdString();
        libraries++;
    }
    EXPECT_GE(libraries, 10);
}

TEST(FormattedIORoutines, BoundBuildFormatsAndScansLikeTheHostLibrary)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    QTemporaryDir dir;
    writeFile(dir.filePath("flat.ld"),
              "SECTIONS { . = 0x10000; .text : { *(.text*) *(.rodata*) } .data : { *(.data*) } "
              ".bss : { *(.bss*) *(COMMON) } __heap_start__ = 0x01000000; __heap_end__ = 0x01100000; }\n");
    for (const Build &build : builds) {
        const std::vector<Row> rows = build.floats ? floatRows() : integerRows();
        const QString source = dir.filePath(QStringLiteral("formatted_%1.c").arg(build.printfVariant));
        writeFile(source, programSource(rows, build.floats).toUtf8());
        for (const Core &core : cores) {
            const std::string what = std::string(build.printfVariant) + "/" + build.scanfVariant + core.ext;
            SCOPED_TRACE(what);
            const QString ext = QString::fromLatin1(core.ext);
            const QString name = QStringLiteral("formatted_%1%2").arg(build.printfVariant, ext);
            // The words the ARM link puts on its command line for these settings.
            const BuiltProgram program = buildProgram(
                dir.path(), name, ext, {source},
                {"-T", dir.filePath("flat.ld"), QStringLiteral("-Wl,-defsym=__vfprintf=__vfprintf_%1").arg(build.printfVariant),
                 QStringLiteral("-Wl,-u__vfprintf_%1").arg(build.printfVariant),
                 QStringLiteral("-Wl,-defsym=__vfscanf=__vfscanf_%1").arg(build.scanfVariant),
                 QStringLiteral("-Wl,-u__vfscanf_%1").arg(build.scanfVariant),
                 "-Wl,-defsym=__do_debug_operation=__do_debug_operation_bkpt", "-Wl,--start-group",
                 installedLibrary("libm", ext), installedLibrary("libc", ext), installedLibrary("hostchan", ext),
                 installedLibrary("hostchan_libc", ext), "-Wl,--end-group"});
            ASSERT_TRUE(program.ok) << program.log.toStdString();
            EXPECT_EQ(program.symbols.count("_dtoa_r"), build.floats ? 1u : 0u)
                << "the floating-point conversion is linked only with a floating-point build";

            UnicornCore cpu(program, core.model, core.mProfile);
            ASSERT_EQ(cpu.call(program.symbols.at("run"), program.symbols.at("finished")), UC_ERR_OK)
                << "stopped at " << std::hex << cpu.pc();
            std::vector<char> out(rows.size() * 96);
            std::vector<std::int32_t> counts(rows.size());
            cpu.read(program.symbols.at("out"), out.data(), out.size());
            cpu.read(program.symbols.at("counts"), counts.data(), counts.size() * 4);
            for (std::size_t i = 0; i < rows.size(); i++) {
                EXPECT_EQ(std::string(out.data() + i * 96), rows[i].expected) << rows[i].format;
                EXPECT_EQ(counts[i], rows[i].count) << rows[i].format;
            }

            std::int32_t scanned[4], scanCounts[3];
            long long wide = 0;
            char word[16] = {};
            double scannedDouble = 0;
            cpu.read(program.symbols.at("scanned"), scanned, sizeof scanned);
            cpu.read(program.symbols.at("scanCounts"), scanCounts, sizeof scanCounts);
            cpu.read(program.symbols.at("scannedWide"), &wide, sizeof wide);
            cpu.read(program.symbols.at("word"), word, sizeof word - 1);
            int hostInt = 0;
            unsigned hostHex = 0;
            long long hostWide = 0;
            char hostWord[16] = {};
            const int hostCount =
                std::sscanf("-17 0x1f 9000000000 abcx", "%d %x %lld %15[a-c]", &hostInt, &hostHex, &hostWide, hostWord);
            EXPECT_EQ(scanCounts[0], hostCount);
            EXPECT_EQ(scanned[0], hostInt);
            EXPECT_EQ(std::uint32_t(scanned[1]), hostHex);
            EXPECT_EQ(wide, hostWide);
            EXPECT_STREQ(word, hostWord);
            EXPECT_EQ(scanCounts[1], EOF) << "input that ends before the first conversion";
            if (build.floats) {
                cpu.read(program.symbols.at("scannedDouble"), &scannedDouble, sizeof scannedDouble);
                double hostDouble = 0;
                int hostSeven = 0;
                EXPECT_EQ(scanCounts[2], std::sscanf("2.5e3 7", "%lf %d", &hostDouble, &hostSeven));
                EXPECT_EQ(scannedDouble, hostDouble);
                EXPECT_EQ(scanned[3], hostSeven);
            }
        }
    }
}

} // namespace
