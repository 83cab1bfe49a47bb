// STAPL programs run on the simulated chain: the bits they shift in and out of the chain, what
// they PRINT, and the TAP moves they make.
#include "target/tests/STAPLTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The TAP controller of IEEE 1149.1 as this test reads the standard: states in the
// standard's order, the next state for TMS low and high.
enum Tap { TLR, RTI, SDS, CDR, SDR, E1D, PDR, E2D, UDR, SIS, CIR, SIR, E1I, PIR, E2I, UIR };
constexpr Tap standard[16][2] = {
    {RTI, TLR}, {RTI, SDS}, {CDR, SIS}, {SDR, E1D}, {SDR, E1D}, {PDR, UDR}, {PDR, E2D}, {SDR, UDR},
    {RTI, SDS}, {CIR, TLR}, {SIR, E1I}, {SIR, E1I}, {PIR, UIR}, {PIR, E2I}, {SIR, UIR}, {RTI, SDS},
};

// The scans in the recorded cycles, starting from Test-Logic-Reset: "IR " or "DR ", the TDI
// bits shifted in (first first), "/", the TDO bits read.
QStringList scans(const std::vector<SimulatedJTAGTarget::Cycle> &cycles)
{
    QStringList out;
    Tap state = TLR;
    QString in, read;
    for (const SimulatedJTAGTarget::Cycle &c : cycles) {
        if (state == SDR || state == SIR) {
            in += QLatin1Char(c.tdi ? '1' : '0');
            read += QLatin1Char(c.tdo ? '1' : '0');
        }
        const Tap next = standard[state][c.tms];
        if ((state == SDR || state == SIR) && next != state) {
            out << QStringLiteral("%1 %2/%3").arg(state == SDR ? QStringLiteral("DR") : QStringLiteral("IR"), in, read);
            in.clear();
            read.clear();
        }
        state = next;
    }
    return out;
}

} // namespace

TEST(STAPLRun, ReadsTheIdcodeAndComparesIt)
{
    STAPLRun run;
    const QString program = QStringLiteral(
        "NOTE \"CREATOR\" \"test\";\n"
        "ACTION READ = IDCODE_READ;\n"
        "PROCEDURE IDCODE_READ;\n"
        "  BOOLEAN ID[32];\n"
        "  BOOLEAN OK;\n"
        "  IRSCAN 4, #0111;\n"
        "  DRSCAN 32, $00000000, CAPTURE ID[31..0];\n"
        "  PRINT \"IDCODE \", ID[];\n"
        "  DRSCAN 32, $FFFFFFFF, COMPARE $3F0F0F0F, $FFFFFFFF, OK;\n"
        "  PRINT \"match \", OK;\n"
        "  DRSCAN 32, $0, COMPARE $0000000F, $0000000F, OK;\n"
        "  PRINT \"low bits \", OK;\n"
        "ENDPROC;\n");
    const QString log = run.run(program);
    EXPECT_EQ(run.executed(), (QStringList{"IDCODE $3f0f0f0f", "match 1", "low bits 1"})) << log;
    // The IDCODE instruction in (bit 0 first), the captured 0b0001 out; then three DR scans.
    const QString idBits = QStringLiteral("11110000111100001111000011111100");
    EXPECT_EQ(scans(run.chain->cycles()),
              (QStringList{QStringLiteral("IR 0111/1000"), QStringLiteral("DR ") + QString(32, QLatin1Char('0')) + "/" + idBits,
                           QStringLiteral("DR ") + QString(32, QLatin1Char('1')) + "/" + idBits,
                           QStringLiteral("DR ") + QString(32, QLatin1Char('0')) + "/" + idBits}));
    EXPECT_EQ(run.log.errors(), 0);
    EXPECT_TRUE(log.startsWith(QStringLiteral("[Parsing STAPL Script \"t.stp\"]\nParsing procedure \"IDCODE_READ\"\n[end]\nParsing successful\n"
                                              "[Semantic checking]\nChecking procedure IDCODE_READ\n[end]\n"
                                              "[Executing script]\n")))
        << log;
}

TEST(STAPLRun, BypassAndAPlainDataRegister)
{
    STAPLRun run;
    const QString log = run.run(QStringLiteral(
        "ACTION RUN = BYPASS, LOOP;\n"
        "PROCEDURE BYPASS;\n"
        "  BOOLEAN B[4];\n"
        "  IRSCAN 4, $F;\n"
        "  DRSCAN 4, #1011, CAPTURE B[3..0];\n"
        "  PRINT B[];\n"
        "ENDPROC;\n"
        "PROCEDURE LOOP;\n"
        "  BOOLEAN R[8];\n"
        "  BOOLEAN SAME;\n"
        "  IRSCAN 4, #0100;\n"
        "  DRSCAN 8, $A5;\n"
        "  DRSCAN 8, $A5, CAPTURE R[7..0], COMPARE $A5, $FF, SAME;\n"
        "  PRINT R[], \" \", SAME;\n"
        "  DRSCAN 8, $A5, COMPARE $A4, $FE, SAME;\n"
        "  PRINT SAME;\n"
        "  DRSCAN 8, $00, COMPARE $A4, $FF, SAME;\n"
        "  PRINT SAME;\n"
        "ENDPROC;\n"));
    // One bypass bit delays the data by one clock.
    EXPECT_EQ(run.executed(), (QStringList{"$a", "$a5 1", "1", "0"})) << log;
    EXPECT_EQ(scans(run.chain->cycles()).mid(0, 4),
              (QStringList{"IR 1111/1000", "DR 1011/0101", "IR 0100/1000", "DR 10100101/00000000"}));
    EXPECT_EQ(run.chain->dataRegister(0, 0x2), std::vector<bool>(8, false));
}

TEST(STAPLRun, StatementsScopesAndPrintFormats)
{
    STAPLRun run;
    const QString log = run.run(QStringLiteral(
        "ACTION RUN = MAIN, SECOND OPTIONAL;\n"
        "ACTION AGAIN = SECOND RECOMMENDED, MISSING;\n"
        "DATA SHARED;\n"
        "  INTEGER COUNT = 5;\n"
        "  INTEGER LIST[3];\n"
        "  BOOLEAN BITS[6] = #101100;\n"
        "ENDDATA;\n"
        "PROCEDURE MAIN USES SHARED, HELPER;\n"
        "  INTEGER I;\n"
        "  BOOLEAN A[8];\n"
        "  BOOLEAN B[8] = $C5;\n"
        "  BOOLEAN E[4];\n"
        "  PRINT \"N = \", COUNT - 10;\n"
        "  PRINT BITS[], \" \", E[], \" \", BITS[9..8];\n"
        "  FOR I = 0 TO 2; LIST[I] = I + 1; NEXT I;\n"
        "  PRINT LIST[], \" \", I, \" \", LIST[1], LIST[5];\n"
        "  A[7..0] = B; PRINT A[];\n"
        "  A[0..7] = B; PRINT A[];\n"
        "  A[3..0] = $F; PRINT A[], \" \", A[0..3], \" \", A[3..0] == B[3..0], #101 == #10100;\n"
        "  I = 0;\n"
        "  WHILE I < 10;\n"
        "    I = I + 1;\n"
        "    IF I == 3 THEN GOTO DONE;\n"
        "  WEND;\n"
        "  DONE: PRINT \"left at \", I;\n"
        "  REPEAT; I = I - 1; UNTIL I == 0;\n"
        "  PRINT I;\n"
        "  CALL HELPER;\n"
        "  COUNT = COUNT + 1;\n"
        "  IF COUNT == 6 THEN PRINT \"six\"; ELSE PRINT \"not six\";\n"
        "  IF COUNT != 6 THEN PRINT \"not six\"; ELSE BEGIN PRINT \"still\"; PRINT \"six\"; END;\n"
        "  PRINT 7 / 2, \" \", 0 - 7 / 2, \" \", 7 % 3, \" \", 1 << 4, \" \", 0 - 16 >> 2, \" \", 5 ^ 3, \" \", ~0, \" \", !0, \" \", 6 | 9 & 12;\n"
        "  PRINT 2147483647 + 1, \" \", 65536 * 65536, \" \", 1 < 2, 2 <= 1, 3 >= 3, 1 > 0, 0 || 1, 1 && 0;\n"
        "ENDPROC;\n"
        "PROCEDURE HELPER USES SHARED;\n"
        "  PRINT \"helper sees \", COUNT;\n"
        "ENDPROC;\n"
        "PROCEDURE SECOND USES SHARED;\n"
        "  PRINT \"second sees \", COUNT;\n"
        "  COUNT = COUNT * 2;\n"
        "ENDPROC;\n"));
    EXPECT_EQ(run.executed(),
              (QStringList{"N = -5", "$0d $0 $0", "[3, 2, 1] 2 20", "$c5", "$a3", "$af $f 01", "left at 3", "0",
                           "helper sees 5", "six", "still", "six", "3 -3 1 16 -4 6 -1 1 14",
                           "-2147483648 0 101110", "second sees 6", "second sees 12"}))
        << log;
    EXPECT_EQ(STAPLTreeRegistry::count(), 0);
}

TEST(STAPLRun, LoopsEndWhereTheirBoundsSay)
{
    struct Case
    {
        const char *statements;
        const char *printed;
    } cases[] = {
        {"FOR I = 1 TO 3; PRINT I; NEXT I; PRINT I;", "1|2|3|3"},
        {"I = 7; FOR I = 5 TO 1; PRINT I; NEXT I; PRINT I;", "7"},
        {"FOR I = 1 TO 5; PRINT I; I = 10; NEXT I; PRINT I;", "1|10"},
        {"FOR I = 3 TO 1 STEP 0 - 1; PRINT I; NEXT I;", "3|2|1"},
        {"FOR I = 2147483646 TO 2147483647; PRINT I; NEXT I;", "2147483646|2147483647"},
        {"FOR I = 0 - 2147483647 TO 0 - 2147483647 - 1 STEP 0 - 1; PRINT I; NEXT I;", "-2147483647|-2147483648"},
        {"FOR I = 0 TO 10 STEP 4; PRINT I; NEXT I;", "0|4|8"},
        {"I = 0 - 2147483647 - 1; PRINT I / (0 - 1), \" \", I % (0 - 1), \" \", I * (0 - 1);",
         "-2147483648 0 -2147483648"},
    };
    for (const Case &c : cases) {
        STAPLRun run;
        const QString log =
            run.run(QStringLiteral("ACTION A = P; PROCEDURE P; INTEGER I; %1 ENDPROC;").arg(QString::fromUtf8(c.statements)));
        EXPECT_EQ(run.executed().join(QLatin1Char('|')), QString::fromUtf8(c.printed)) << c.statements << log;
    }
}

TEST(STAPLRun, ScansStartFromIdleAndEndInTheirStopStates)
{
    STAPLRun run;
    run.run(QStringLiteral("ACTION A = P; PROCEDURE P; STATE IRPAUSE; DRSTOP DRPAUSE; DRSCAN 4, #1; ENDPROC;"));
    EXPECT_EQ(run.log.errors(), 0) << run.log.text();
    EXPECT_EQ(run.chain->tapState(), SimulatedJTAGTarget::PauseDR);
    // Reset, the move to Pause-IR, then to Run-Test/Idle through Update-IR, the scan and the
    // move from Update-DR to Pause-DR.
    QString tms;
    for (const SimulatedJTAGTarget::Cycle &c : run.chain->cycles())
        tms += QLatin1Char(c.tms ? '1' : '0');
    const QString reset = QStringLiteral("111111");
    const QString toPauseIR = QStringLiteral("011010");
    const QString toIdle = QStringLiteral("110");
    const QString scan = QStringLiteral("100") + QStringLiteral("0001") + QStringLiteral("1");
    const QString toPauseDR = QStringLiteral("1010");
    EXPECT_EQ(tms, reset + toPauseIR + toIdle + scan + toPauseDR);
}

// Without recording the simulated chain shifts by its fast path: the bits must be the same.
TEST(STAPLRun, ScansGiveTheSameBitsWithoutRecording)
{
    SimulatedJTAGTarget::Device first, second;
    first.irLength = 5;
    first.idcode = 0x4ba00477;
    second.irLength = 3;
    second.dataRegisters.insert(0x1, 13);
    const QString program = QStringLiteral(
        "ACTION A = P;\n"
        "PROCEDURE P;\n"
        "  BOOLEAN R[40];\n"
        "  IRSCAN 8, #11111100;\n" // device 0 (TDO side) BYPASS, device 1 instruction 1
        "  DRSCAN 14, #1011001110001;\n"
        "  DRSCAN 14, #0, CAPTURE R[13..0];\n"
        "  PRINT R[13..0];\n"
        "  IRSCAN 8, #11111111;\n"
        "  DRSCAN 2, #11, CAPTURE R[1..0];\n"
        "  PRINT R[1..0];\n"
        "ENDPROC;\n");
    QStringList outputs;
    for (bool recording : {true, false}) {
        STAPLRun run({first, second});
        run.chain->setRecording(recording);
        run.run(program);
        outputs << run.executed().join(QLatin1Char('|'));
    }
    // The 13-bit register before one bypass bit: what comes back is the data without its
    // first bit (left in the bypass register) and the bypass bit's captured zero.
    EXPECT_EQ(outputs[0], QStringLiteral("$11cc|$0"));
    EXPECT_EQ(outputs[1], outputs[0]);
}

// EXIT ends the whole run, the other actions and procedures included.
TEST(STAPLRun, ExitEndsTheRun)
{
    struct Case
    {
        const char *statements;
        const char *executed;
    } cases[] = {
        {"PRINT 1; EXIT 0; PRINT 2;", "1|Exit code 0"},
        {"PRINT 1; IF 1 THEN BEGIN EXIT 6; END; PRINT 2;", "1|error: Exit code 6"},
        {"PRINT 1;", "1|after"},
        {"EXIT #1;", "error: bad type"},
    };
    for (const Case &c : cases) {
        STAPLRun run;
        run.run(QStringLiteral("ACTION A = P, Q; PROCEDURE P; %1 ENDPROC; PROCEDURE Q; PRINT \"after\"; ENDPROC;")
                    .arg(QString::fromUtf8(c.statements)));
        EXPECT_EQ(run.executed().join(QLatin1Char('|')), QString::fromUtf8(c.executed)) << c.statements;
    }
}
