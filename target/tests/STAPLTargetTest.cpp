// The run start against target interfaces: the host's current target must be connected and
// have a JTAG side, found by a run-time cast from its TargetInterface.
#include "target/stapl/STAPLParser.h"
#include "target/SimulatedJTAGTarget.h"
#include "target/tests/TargetTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A hardware target with a JTAG side: the JTAG primitives go to a simulated chain.
class JTAGBoardTarget : public MemoryTarget, public TargetJTAGInterface
{
public:
    JTAGBoardTarget(ByteMemory *memory, RecordingHost *host)
        : MemoryTarget(memory, memory, host), chain(QList<SimulatedJTAGTarget::Device>{device()})
    {
    }

    static SimulatedJTAGTarget::Device device()
    {
        SimulatedJTAGTarget::Device d;
        d.irLength = 4;
        d.idcode = 0x4ba00477;
        return d;
    }

    void selectDevice(unsigned a, unsigned b, unsigned c, unsigned d) override { chain.selectDevice(a, b, c, d); }
    void packScanChain(unsigned data, unsigned lsb, unsigned msb) override { chain.packScanChain(data, lsb, msb); }
    unsigned unpackScanChain(unsigned lsb, unsigned msb) override { return chain.unpackScanChain(lsb, msb); }
    void fillScanChain(bool value, unsigned lsb, unsigned msb) override { chain.fillScanChain(value, lsb, msb); }
    void scanIR(unsigned length, unsigned count) override { chain.scanIR(length, count); }
    void scanDR(unsigned length, unsigned count) override { chain.scanDR(length, count); }
    void setTMS(unsigned v) override { chain.setTMS(v); }
    void setTDI(unsigned v) override { chain.setTDI(v); }
    unsigned getTDO() override { return chain.getTDO(); }
    void cycleTCK() override { chain.cycleTCK(); }
    using TargetJTAGInterface::cycleTCK;
    bool supportsDeviceType(DeviceType) override { return true; }

    SimulatedJTAGTarget chain;
};

} // namespace

TEST(STAPLTarget, RunStartCastsTheCurrentTargetInterface)
{
    ByteMemory memory(16);
    RecordingHost host;
    MemoryTarget plain(&memory, &memory, &host);
    JTAGBoardTarget board(&memory, &host);
    STAPLTextLog log;
    STAPLParser::setLog(&log);
    const QString program = QStringLiteral("ACTION A = P; PROCEDURE P; BOOLEAN ID[32]; IRSCAN 4, $E; "
                                           "DRSCAN 32, $0, CAPTURE ID[31..0]; PRINT ID[]; ENDPROC;");
    struct Case
    {
        const char *name;
        TargetInterface *target;
        bool connect;
        const char *last; // the last entry of the execution group
    } cases[] = {
        {"no target", nullptr, false, "No JTAG interface connected"},
        {"not connected", &board, false, "No JTAG interface connected"},
        {"no JTAG side", &plain, true, "Target interface doesn't support STAPL execution"},
        {"a JTAG target", &board, true, "$4ba00477"},
    };
    for (const Case &c : cases) {
        if (c.target) {
            if (c.connect)
                c.target->connect(QString(), false);
            else
                c.target->disconnect();
        }
        TargetInterface *current = c.target;
        STAPLParser::setCurrentTargetInterface([current] { return current; });
        STAPLParser parser;
        parser.parse(QStringLiteral("t.stp"), program);
        const QList<STAPLTextLog::Entry> &entries = log.entries();
        ASSERT_GE(entries.size(), 2) << c.name;
        EXPECT_EQ(entries[entries.size() - 2].text, QString::fromUtf8(c.last)) << c.name;
    }
    STAPLParser::setCurrentTargetInterface({});
    STAPLParser::setLog(nullptr);
}
