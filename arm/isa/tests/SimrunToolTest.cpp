// The simrun test tool: argument handling, the register dump and the exit status.
#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

const QString kSimrun = QStringLiteral(DRAVO_BINARY_DIR "/tests/tools/simrun/simrun");

struct ToolRun {
    int exitCode;
    QByteArray out, err;
};

ToolRun simrun(const QStringList &args)
{
    QProcess p;
    p.start(kSimrun, args);
    p.waitForFinished(30000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

QString writeBinary(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath("code.bin");
    FILE *f = std::fopen(path.toLocal8Bit().constData(), "wb");
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), f);
    std::fclose(f);
    return path;
}

} // namespace

TEST(SimrunTool, RunsToTheBreakpointAndPrintsTheRegisters)
{
    QTemporaryDir dir;
    // Cortex-M3 at 0x2000: MOVS r0, #5; ADDS r0, #3; BKPT #0.
    const QString bin = writeBinary(dir, QByteArray::fromHex("0520" "0330" "00be"));
    const ToolRun r = simrun({"-base", "0x2000", "-entry", "0x2001", "-sp", "0x20001000", bin});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.out.contains("r0: 0x00000008\n")) << r.out.constData();
    EXPECT_TRUE(r.out.contains("r13: 0x20001000\n"));
    EXPECT_TRUE(r.out.contains("r15: 0x00002004\n")); // set back to the BKPT
    EXPECT_TRUE(r.out.contains("cpsr: 0x01000000\n"));
    EXPECT_TRUE(r.out.contains("instructions 3\n"));
    EXPECT_TRUE(r.out.contains("\nmips "));

    // ARM core, default entry at the base: MOV r1, #7; BKPT.
    const QString arm = writeBinary(dir, QByteArray::fromHex("0710a0e3" "700020e1"));
    const ToolRun a = simrun({"-core", "ARM926EJ-S", "-base", "0x8000", arm});
    EXPECT_EQ(a.exitCode, 0) << a.err.constData();
    EXPECT_TRUE(a.out.contains("r1: 0x00000007\n")) << a.out.constData();
}

TEST(SimrunTool, StopsAtUndefinedOrTheLimitAndRejectsBadArguments)
{
    QTemporaryDir dir;
    const QString undef = writeBinary(dir, QByteArray::fromHex("00de"));
    const ToolRun u = simrun({"-entry", "1", undef});
    EXPECT_EQ(u.exitCode, 1);
    EXPECT_TRUE(u.err.contains("undefined instruction")) << u.err.constData();

    const QString loop = writeBinary(dir, QByteArray::fromHex("fee7")); // B .
    const ToolRun l = simrun({"-entry", "1", "-max", "1000", loop});
    EXPECT_EQ(l.exitCode, 1);
    EXPECT_TRUE(l.out.contains("instructions 1000\n"));

    const ToolRun t = simrun({"-entry", "1", "-max", "2", "-trace", loop});
    EXPECT_TRUE(t.out.startsWith("trace 0x00000000\ntrace 0x00000000\n")) << t.out.constData();

    EXPECT_EQ(simrun({"-core", "NoSuchCore", loop}).exitCode, 2);
    EXPECT_EQ(simrun({"-max", "lots", loop}).exitCode, 2);
    EXPECT_EQ(simrun({dir.filePath("missing.bin")}).exitCode, 2);
}

TEST(SimrunTool, StartsACortexMCoreFromTheVectorTableAtTheBase)
{
    QTemporaryDir dir;
    // At 0x2000: SP 0x20001000, reset 0x2031, SVCall (vector 11) 0x2035. Reset code: SVC #0;
    // BKPT. Handler: MOVS r4, #9; BX LR.
    QByteArray image(0x30, '\0');
    auto put = [&](int at, unsigned v) {
        for (int i = 0; i < 4; ++i)
            image[at + i] = char(v >> (8 * i));
    };
    put(0, 0x20001000);
    put(4, 0x2031);
    put(44, 0x2035);
    image += QByteArray::fromHex("00df" "00be" "0924" "7047");
    const QString bin = writeBinary(dir, image);
    const ToolRun r = simrun({"-base", "0x2000", bin});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.out.contains("r4: 0x00000009\n")) << r.out.constData();
    EXPECT_TRUE(r.out.contains("r13: 0x20001000\n"));
    EXPECT_TRUE(r.out.contains("r15: 0x00002032\n"));
    EXPECT_TRUE(r.out.contains("cpsr: 0x01000000\n"));
}
