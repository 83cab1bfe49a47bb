// The ETMv3 decoder and the trace formatter against the CoreSight trace decode library: the same
// streams, synthetic and recorded from the emulated ETM over a program run on the Cortex-M3
// simulator, decode to the same packet lists and the same executed-address lists.
#include "arm/target/tests/TraceTestSupport.h"
#include "arm/target/tests/oracle/OpenCsd.h"
#include "tests/emulated/EmulatedEtm.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

constexpr unsigned kTraceId = 0x10;

QString listing(const std::vector<unsigned> &addresses)
{
    QStringList out;
    for (unsigned a : addresses)
        out << QStringLiteral("%1").arg(a, 8, 16, QLatin1Char('0'));
    return out.join(' ');
}

// Both decoders on one stream; the oracle must be there.
struct Both
{
    OpenCsdResult oracle;
    std::vector<unsigned> ours;
    QStringList ourPackets;
};

Both decodeBoth(const QByteArray &bytes, OpenCsdInput::Framing framing, const TraceProgram &program,
                std::uint32_t etmcr = 0)
{
    Both b;
    OpenCsdInput in;
    in.trace = bytes;
    in.framing = framing;
    in.traceId = kTraceId;
    in.imageBase = TraceProgram::kBase;
    in.image = program.image;
    in.etmcr = etmcr;
    b.oracle = decodeWithOpenCsd(in);
    b.ours = decodeETMv3(bytes, framing == OpenCsdInput::Raw, framing == OpenCsdInput::ETBFrames, kTraceId,
                         TraceProgram::kBase, program.image, &b.ourPackets);
    return b;
}

#define REQUIRE_ORACLE(result)                                                                                   \
    ASSERT_TRUE((result).available) << (result).error.toStdString();                                            \
    ASSERT_TRUE((result).error.isEmpty()) << (result).error.toStdString()

class ETMTraceOracle : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { program = new TraceProgram; }
    static void TearDownTestSuite()
    {
        delete program;
        program = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(program->ok()); }
    std::uint32_t at(const char *symbol) const { return program->symbols.value(QString::fromLatin1(symbol)); }

    static TraceProgram *program;
};

TraceProgram *ETMTraceOracle::program = nullptr;

QByteArray bytesOf(std::initializer_list<unsigned> list)
{
    QByteArray out;
    for (unsigned b : list)
        out.append(char(b));
    return out;
}

QByteArray isync(std::uint32_t address)
{
    return bytesOf({0x08, 0x20, address & 0xFF, (address >> 8) & 0xFF, (address >> 16) & 0xFF, address >> 24});
}

const QByteArray kAsync = bytesOf({0, 0, 0, 0, 0, 0x80});

// A branch address packet in the architecture's original Thumb encoding, compressed against
// last; withException adds the exception byte(s) of number.
QByteArray branchPacket(std::uint32_t target, std::uint32_t &last, int exceptionNumber = -1)
{
    Etmv3Encoder e;
    e.isync(last);
    e.bytes.clear();
    if (exceptionNumber >= 0)
        e.exception(target | 1, unsigned(exceptionNumber));
    else
        e.branchTo(target | 1);
    last = target | 1;
    return e.bytes;
}

struct Case
{
    const char *name;
    // The stream over the program: symbols resolve through at().
    std::function<QByteArray(const ETMTraceOracle &)> stream;
};

class SyntheticStreams : public ETMTraceOracle
{
public:
    using ETMTraceOracle::at;
};

// Streams that name the packet kinds one by one, each following the program as it runs (an
// executed indirect branch is followed by its branch packet).
TEST_F(SyntheticStreams, DecodeLikeTheOracle)
{
    const auto hdr = [](std::initializer_list<unsigned> b) { return bytesOf(b); };
    const auto back = [&](std::uint32_t from, std::uint32_t to) {
        std::uint32_t last = from | 1;
        return branchPacket(to, last);
    };
    const Case cases[] = {
        {"isync and one E atom", [&](const ETMTraceOracle &) { return kAsync + isync(at("main") | 1) + hdr({0x84}); }},
        {"atoms before the isync are listed, not followed",
         [&](const ETMTraceOracle &) { return kAsync + hdr({0x84, 0x88}) + isync(at("main") | 1) + hdr({0x88}); }},
        // countNonZero: mov, subs, cbz (not taken), movs, ldr, subs, cbz (taken), adds, bne
        // (not taken), bx lr; an empty header and one of only N among them.
        {"format 1: none, only N, E with N, CBZ both ways",
         [&](const ETMTraceOracle &) {
             return kAsync + isync(at("countNonZero") | 1) + hdr({0x80, 0x88, 0xC0, 0x90, 0x84, 0xC0, 0x84})
                    + back(at("countNonZero"), at("main") + 0x56);
         }},
        // clamp: mov, cmp; blt not taken, cmp; it, movge failing; mov, bx lr.
        {"format 2: EE, NE, EN",
         [&](const ETMTraceOracle &) {
             return kAsync + isync(at("clamp") | 1) + hdr({0x82, 0x8A, 0x86, 0x82})
                    + back(at("clamp"), at("main") + 0x38) + hdr({0x88});
         }},
        // main up to the call through the table: fifteen E, the last the BLX.
        {"fifteen E atoms and the indirect call",
         [&](const ETMTraceOracle &) {
             return kAsync + isync(at("main") | 1) + hdr({0xBC}) + back(at("main"), at("sub")) + hdr({0x88})
                    + back(at("sub"), at("main") + 0x2C) + hdr({0x88});
         }},
        // Targets near and far from the last packet's address: one to five bytes.
        {"branch packets of one to five bytes",
         [&](const ETMTraceOracle &) {
             std::uint32_t last = at("main") | 1;
             QByteArray s = kAsync + isync(last) + hdr({0x84});
             s += branchPacket(at("classify"), last) + hdr({0x8C});
             s += branchPacket(at("add"), last) + hdr({0x88});
             s += branchPacket(0x2000100, last) + hdr({0x84}); // outside the image
             s += branchPacket(at("clamp"), last) + hdr({0x88});
             s += branchPacket(0x81234560, last) + hdr({0x84});
             s += branchPacket(at("sub"), last) + hdr({0x88});
             return s;
         }},
        {"branch packets with exception information",
         [&](const ETMTraceOracle &) {
             std::uint32_t last = at("main") | 1;
             QByteArray s = kAsync + isync(last) + hdr({0x88});
             s += branchPacket(at("classify"), last, 3) + hdr({0x84});
             s += branchPacket(at("countNonZero"), last, 0x2B) + hdr({0x88});
             return s;
         }},
        {"an alignment in the middle keeps the address",
         [&](const ETMTraceOracle &) {
             return kAsync + isync(at("main") | 1) + hdr({0x88}) + kAsync + hdr({0x88}) + isync(at("clamp") | 1)
                    + hdr({0x84});
         }},
        {"an isync outside the image, then one inside",
         [&](const ETMTraceOracle &) {
             return kAsync + isync(0x30000001) + hdr({0x88}) + isync(at("sub") | 1) + hdr({0x84});
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Both b = decodeBoth(c.stream(*this), OpenCsdInput::Raw, *program);
        REQUIRE_ORACLE(b.oracle);
        EXPECT_EQ(b.ourPackets.join(" | ").toStdString(), b.oracle.packets.join(" | ").toStdString());
        EXPECT_EQ(listing(b.ours).toStdString(), listing(b.oracle.addresses).toStdString());
    }
}

// A trace that ends inside a branch packet ends the decoding: the addresses are those before
// it. (The oracle lists the unfinished packet as a branch at the end; we list no packet we did
// not read whole.)
TEST_F(SyntheticStreams, TraceEndingInsideAPacket)
{
    const QByteArray s = kAsync + isync(at("main") | 1) + bytesOf({0x84, 0xB1, 0x83});
    Both b = decodeBoth(s, OpenCsdInput::Raw, *program);
    REQUIRE_ORACLE(b.oracle);
    EXPECT_EQ(listing(b.ours).toStdString(), listing(b.oracle.addresses).toStdString());
    EXPECT_EQ(b.ourPackets.join(" | "), "A-sync | I-sync 0x00000100 | P-header E");
}

// The program run on the emulated Cortex-M3 with the emulated ETM: the decoded addresses are
// the ones the core executed, and the oracle decodes the same stream to the same lists. With
// and without every branch's address, with periodic synchronisation, raw and in the formatter's
// frames (from an ETB, or from a trace port with bytes before the first synchronisation and
// another source in between).
TEST_F(ETMTraceOracle, RecordedProgramRuns)
{
    struct Run
    {
        const char *name;
        bool branchOutput;
        unsigned syncEvery;
        OpenCsdInput::Framing framing;
    };
    const Run runs[] = {
        {"indirect branches only, raw", false, 0, OpenCsdInput::Raw},
        {"every branch, raw", true, 0, OpenCsdInput::Raw},
        {"periodic synchronisation, raw", false, 97, OpenCsdInput::Raw},
        {"ETB frames", false, 0, OpenCsdInput::ETBFrames},
        {"ETB frames, every branch, periodic synchronisation", true, 250, OpenCsdInput::ETBFrames},
        {"trace port frames with another source", false, 0, OpenCsdInput::PortFrames},
    };
    for (const Run &run : runs) {
        SCOPED_TRACE(run.name);
        const RecordedTrace trace = recordCortexMTrace(program->image, TraceProgram::kBase, program->entry(),
                                                       0x20001000, program->stop(), 20000, run.branchOutput,
                                                       run.syncEvery);
        ASSERT_GT(trace.addresses.size(), 1000u);
        QByteArray bytes = trace.packets;
        if (run.framing != OpenCsdInput::Raw) {
            // The stream in pieces, with data of another source (dropped with a message) and of
            // the reserved source (dropped silently) between them.
            QList<QPair<unsigned, QByteArray>> chunks;
            for (int k = 0; k < bytes.size(); k += 37) {
                chunks.append({kTraceId, bytes.mid(k, 37)});
                if (run.framing == OpenCsdInput::PortFrames && k % 5 == 0)
                    chunks.append({0x22, QByteArray(3, '\x5A')});
                if (k % 7 == 0)
                    chunks.append({0x7D, QByteArray(2, '\x11')});
            }
            bytes = formatterFrames(chunks);
            if (run.framing == OpenCsdInput::PortFrames)
                bytes = QByteArray("\x12\x34\x56\x78", 4) + QByteArray("\xFF\xFF\xFF\x7F", 4) + bytes;
        }
        Both b = decodeBoth(bytes, run.framing, *program, run.branchOutput ? 0x100 : 0);
        REQUIRE_ORACLE(b.oracle);
        EXPECT_EQ(b.ourPackets.join(" | ").toStdString(), b.oracle.packets.join(" | ").toStdString());
        EXPECT_EQ(listing(b.ours).toStdString(), listing(b.oracle.addresses).toStdString());
        EXPECT_EQ(listing(b.ours).toStdString(), listing(trace.addresses).toStdString());
    }
}

// The trace decode library's own lister over a snapshot of a capture: an ETB of 128
// words that wrapped, so the read-out starts in the middle of the trace and both decoders find
// their way in at the first alignment. The lister's packets and instruction ranges are read
// from its output.
struct ListerOutput
{
    QStringList packets;
    std::vector<unsigned> addresses;
    bool ok = false;
};

ListerOutput runTrcPktLister(const QByteArray &frames, const QByteArray &image)
{
    ListerOutput out;
    QTemporaryDir dir;
    const auto write = [&](const char *name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const bool written =
        write("snapshot.ini", "[snapshot]\nversion=1.0\n\n[device_list]\ndevice0=cpu_0.ini\ndevice1=etm_0.ini\n\n"
                              "[trace]\nmetadata=trace.ini\n")
        && write("cpu_0.ini", QStringLiteral("[device]\nname=cpu_0\nclass=core\ntype=Cortex-M3\n\n[regs]\n"
                                             "PC(size:32)=0x%1\n\n[dump1]\nfile=image.bin\naddress=0x%1\n"
                                             "length=0x%2\n")
                                  .arg(TraceProgram::kBase, 0, 16)
                                  .arg(image.size(), 0, 16)
                                  .toLatin1())
        && write("etm_0.ini", QStringLiteral("[device]\nname=ETM_0\nclass=trace_source\ntype=ETM3.4\n\n[regs]\n"
                                             "ETMCR=0x00000000\nETMCCER=0x00000000\nETMIDR=0x4114F240\n"
                                             "ETMTRACEIDR=0x%1\n")
                                  .arg(kTraceId, 8, 16, QLatin1Char('0'))
                                  .toLatin1())
        && write("trace.ini", "[trace_buffers]\nbuffers=buffer0\n\n[buffer0]\nname=ETB_0\nfile=trace.bin\n"
                              "format=coresight\n\n[source_buffers]\nETM_0=ETB_0\n\n[core_trace_sources]\n"
                              "cpu_0=ETM_0\n")
        && write("image.bin", image) && write("trace.bin", frames);
    if (!written) {
        ADD_FAILURE() << "cannot write the snapshot";
        return out;
    }
    QProcess lister;
    // The lister writes its own log file into the folder it runs in.
    lister.setWorkingDirectory(dir.path());
    lister.start("trc_pkt_lister", {"-ss_dir", dir.path(), "-decode", "-logstdout"});
    if (!lister.waitForFinished(60000) || lister.exitCode() != 0) {
        ADD_FAILURE() << "trc_pkt_lister did not run (libopencsd-bin, scripts/install-deps): "
                      << lister.errorString().toStdString();
        return out;
    }
    // Idx:<n>; ID:<id>; [<bytes>];\t<NAME> : <text>; <details>
    // Idx:<n>; ID:<id>; OCSD_GEN_TRC_ELEM_<KIND>(<details>)
    static const QRegularExpression packetLine(QStringLiteral("^Idx:\\d+; ID:[0-9a-f]+; \\[[^\\]]*\\];\\t(\\w+) :(.*)$"));
    static const QRegularExpression address(QStringLiteral("Addr=0x([0-9a-fA-F]+)"));
    static const QRegularExpression range(
        QStringLiteral("INSTR_RANGE\\(exec range=0x([0-9a-f]+):\\[0x([0-9a-f]+)\\] num_i\\((\\d+)\\)"));
    const QByteArray listed = lister.readAllStandardOutput();
    if (qEnvironmentVariableIsSet("DRAVO_SHOW_LISTER"))
        std::cerr << listed.constData();
    for (const QByteArray &raw : listed.split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        const QRegularExpressionMatch p = packetLine.match(QString::fromLatin1(raw));
        if (p.hasMatch()) {
            const QString kind = p.captured(1);
            const QString text = p.captured(2);
            const QString hex = QStringLiteral("0x%1").arg(address.match(text).captured(1).toUInt(nullptr, 16) & ~1u,
                                                           8, 16, QLatin1Char('0'));
            if (kind == "A_SYNC")
                out.packets << "A-sync";
            else if (kind == "I_SYNC")
                out.packets << "I-sync " + hex;
            else if (kind == "P_HDR")
                out.packets << "P-header " + text.section(';', -1).trimmed();
            else if (kind == "BRANCH_ADDRESS")
                out.packets << "branch " + hex;
            else if (kind == "NOTSYNC" || kind == "INCOMPLETE_EOT") {
                // bytes before the alignment, an unfinished packet at the end: not packets
            } else
                out.packets << "other " + kind;
            continue;
        }
        const QRegularExpressionMatch r = range.match(line);
        if (r.hasMatch()) {
            unsigned a = r.captured(1).toUInt(nullptr, 16);
            const unsigned end = r.captured(2).toUInt(nullptr, 16);
            const unsigned n = r.captured(3).toUInt();
            for (unsigned k = 0; k < n && a < end; ++k) {
                out.addresses.push_back(a | 1);
                const int offset = int(a - TraceProgram::kBase);
                const unsigned hw = static_cast<unsigned char>(image[offset]) | (static_cast<unsigned char>(image[offset + 1]) << 8);
                a += (hw >> 11) >= 0x1D ? 4 : 2;
            }
        } else if (line.contains("OCSD_GEN_TRC_ELEM_ADDR_NACC") || line.contains("OCSD_GEN_TRC_ELEM_ADDR_UNKNOWN")) {
            out.addresses.push_back(0xFFFFFFFFu);
        }
    }
    out.ok = true;
    return out;
}

TEST_F(ETMTraceOracle, TrcPktListerAgreesOnAWrappedETBCapture)
{
    const RecordedTrace run = recordCortexMTrace(program->image, TraceProgram::kBase, program->entry(), 0x20001000,
                                                 program->stop(), 20000, false, 100);
    // In pieces between data of the reserved source, so that ID changes recur as a formatter
    // shared with other sources gives them, and the read-out finds one soon.
    QList<QPair<unsigned, QByteArray>> chunks;
    for (int k = 0; k < run.packets.size(); k += 29) {
        chunks.append({kTraceId, run.packets.mid(k, 29)});
        chunks.append({0x7D, QByteArray(1, '\x33')});
    }
    EmulatedEtb etb(128);
    etb.capture(formatterFrames(chunks));
    ASSERT_TRUE(etb.m_full) << "the capture should wrap";
    // Oldest word first, as the ETB read-out gives them.
    QByteArray frames;
    for (unsigned k = 0; k < etb.m_ram.size(); ++k) {
        const unsigned w = etb.m_ram[(etb.m_writePointer + k) % etb.m_ram.size()];
        for (int b = 0; b < 4; ++b)
            frames.append(char(w >> (8 * b)));
    }
    const ListerOutput lister = runTrcPktLister(frames, program->image);
    ASSERT_TRUE(lister.ok);
    QStringList packets;
    const std::vector<unsigned> ours =
        decodeETMv3(frames, false, true, kTraceId, TraceProgram::kBase, program->image, &packets, nullptr, true);
    ASSERT_FALSE(lister.addresses.empty());
    EXPECT_EQ(packets.join(" | ").toStdString(), lister.packets.join(" | ").toStdString());
    EXPECT_EQ(listing(ours).toStdString(), listing(lister.addresses).toStdString());
    // And they are the last instructions the core executed.
    ASSERT_LE(ours.size(), run.addresses.size());
    EXPECT_EQ(listing(ours).toStdString(),
              listing(std::vector<unsigned>(run.addresses.end() - long(ours.size()), run.addresses.end())).toStdString());
}

} // namespace
