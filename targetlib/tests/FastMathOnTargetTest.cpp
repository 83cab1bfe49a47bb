// The fast maths library's target build (the Cortex-M3 variant, as installed) against newlib's
// libm on the same core under qemu-system-arm: one target program evaluates both (the
// library's names renamed to fm_<name> in a copy of the archive) over random and edge
// arguments and prints the worst difference of each function in units in the last place of
// newlib's result. The host build of the same sources is compared with glibc in FastMathTest.
#include "TargetBuildSupport.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QTemporaryDir>

using namespace dravo::test;
using namespace targetlib::test;

namespace {

TEST(FastMathOnTarget, WithinTheBoundOfNewlibUnderQemu)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    DRAVO_REQUIRE_TOOL("arm-none-eabi-objcopy");
    DRAVO_REQUIRE_TOOL("arm-none-eabi-nm");
    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    const QString ext = "_v7m_t_le_eabi";
    QTemporaryDir dir;
    const QString fastmath = installedLibrary("fastmath", ext);
    const ToolResult nm = runTool("arm-none-eabi-nm", {"-g", "--defined-only", fastmath});
    ASSERT_EQ(nm.exitCode, 0) << nm.err.constData();
    QByteArray renames;
    for (const QByteArray &line : nm.out.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 3 && words[1] != "U")
            renames += words[2] + " fm_" + words[2] + "\n";
    }
    writeFile(dir.filePath("renames"), renames);
    const QString renamed = dir.filePath("fm.a");
    ASSERT_EQ(runTool("arm-none-eabi-objcopy", {"--redefine-syms=" + dir.filePath("renames"), fastmath, renamed})
                  .exitCode,
              0);
    const QString elf = dir.filePath("compare.elf");
    const ToolResult built = runTool(
        "arm-none-eabi-gcc",
        variantFlags(ext)
            + QStringList{"-O1", "-nostartfiles", "--specs=rdimon.specs", "-Wl,--wrap=main", "-T",
                          dataPath("e2e/m3.ld"), dataPath("e2e/startup.s"),
                          QStringLiteral(DRAVO_SOURCE_DIR "/loader/tests/data/serve/semihost.c"),
                          dataPath("fastmath/compare.c"), renamed, installedLibrary("fpasm", ext), "-lm", "-o", elf});
    ASSERT_EQ(built.exitCode, 0) << built.err.constData();
    const ToolResult run = runTool("qemu-system-arm",
                                   {"-M", "lm3s6965evb", "-nographic", "-monitor", "none", "-serial", "none",
                                    "-semihosting-config", "enable=on,target=native", "-kernel", elf},
                                   {}, 300000);
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    std::printf("%s", run.out.constData());

    // The bound of each function, in double and in float: the accuracy of its approximation as
    // the library gives it (the reduction by pi in two parts is accurate in absolute terms near
    // the zeros of sine and cosine); fmod is exact.
    const QMap<QString, std::pair<double, double>> bounds{
        {"exp", {4, 4}},     {"log", {2, 2}},   {"log10", {3, 3}},  {"sqrt", {1, 1}},   {"cbrt", {4, 4}},
        {"sin", {64, 64}},   {"cos", {64, 64}}, {"tan", {4, 4}},    {"asin", {3, 3}},   {"acos", {3, 3}},
        {"atan", {3, 3}},    {"sinh", {6, 6}},  {"cosh", {6, 6}},   {"tanh", {6, 6}},   {"acosh", {4, 4}},
        {"asinh", {4, 4}},   {"atanh", {4, 4}}, {"atan2", {4, 4}},  {"pow", {4, 2}},    {"hypot", {2, 2}},
        {"fmod", {0, 0}},
    };
    QStringList seen;
    for (const QByteArray &line : run.out.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() != 5)
            continue;
        const QString name = QString::fromLatin1(words[0]);
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(bounds.contains(name));
        seen.append(name);
        EXPECT_LE(words[1].toDouble(), bounds[name].first) << "at " << words[2].constData();
        EXPECT_LE(words[3].toDouble(), bounds[name].second) << "float at " << words[4].constData();
    }
    EXPECT_EQ(seen.size(), bounds.size()) << run.out.constData();
}

} // namespace
