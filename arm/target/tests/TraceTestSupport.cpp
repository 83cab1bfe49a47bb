/*
 * Builds a small Cortex-M3 program with the cross toolchain, serves a program image as instruction
 * memory, and runs the ETMv3 decoder over a byte stream while noting its packets as text. The two
 * halves meet in the caller, which checks that the build succeeded and then passes the image and
 * its link address to decodeETMv3. That function puts a host over the image, picks the framed or
 * the raw decoder, and copies the packet and message lists out before both objects go.
 */
#include "arm/target/tests/TraceTestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

// Counts each request, refused ones included. On a refusal instruction keeps its old value, so
// callers have to look at the result.
bool ImageHost::getInstruction(unsigned address, bool thumb, unsigned &instruction)
{
    ++fetches;
    // Signed 64-bit arithmetic makes an address below base a negative offset instead of a huge
    // unsigned one.
    const qint64 offset = qint64(address) - qint64(base);
    const int size = thumb ? 2 : 4;
    if (offset < 0 || offset + size > image.size())
        return false;
    instruction = 0;
    // Starts at the highest byte so that the lowest address ends in the low bits: 70 47 becomes
    // 0x4770.
    for (int k = size - 1; k >= 0; --k)
        instruction = (instruction << 8) | static_cast<unsigned char>(image[int(offset) + k]);
    return true;
}

namespace {

// Reports a failure with ADD_FAILURE, which does not return by itself, so the function can still
// hand false to its caller.
bool run(const QString &program, const QStringList &arguments, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(program, arguments);
    // A program that could not be started also ends here, since waitForFinished returns false for
    // it.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString()
                      << (p.error() == QProcess::FailedToStart ? " (not installed)" : "");
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

} // namespace

// Each failing step returns early and leaves m_ok false.
TraceProgram::TraceProgram()
{
    const QString source = QStringLiteral(DRAVO_TEST_DATA "/etm/trace.c");
    const QString elf = m_dir.filePath("trace.elf");
    const QString bin = m_dir.filePath("trace.bin");
    // The text address must equal kBase, because the flat binary made from this file carries no
    // addresses.
    if (!run("arm-none-eabi-gcc", {"-mcpu=cortex-m3", "-mthumb", "-O2", "-ffreestanding", "-nostdlib",
                                   "-fno-inline-functions", "-Wl,-N", "-Wl,-Ttext=0x100", "-Wl,-e,_start", source,
                                   "-o", elf}))
        return;
    if (!run("arm-none-eabi-objcopy", {"-O", "binary", elf, bin}))
        return;
    QByteArray table;
    if (!run("arm-none-eabi-nm", {elf}, &table))
        return;
    for (const QByteArray &line : table.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        // Keeps the lines of the form address, type, name; undefined symbols have no address and
        // split differently.
        if (parts.size() == 3)
            symbols.insert(QString::fromLatin1(parts[2]), parts[0].toUInt(nullptr, 16) & ~1u);
    }
    QFile file(bin);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << bin.toStdString();
        return;
    }
    image = file.readAll();
    // Both symbols are required because a lookup of a missing one would quietly give address 0.
    m_ok = !image.isEmpty() && symbols.contains("_start") && symbols.contains("main");
}

void ListingDecoder::packetDecoded(const ETMv3Packet &packet)
{
    const auto hex = [](unsigned v) { return QStringLiteral("0x%1").arg(v & ~1u, 8, 16, QLatin1Char('0')); };
    switch (packet.kind) {
    case ETMv3Packet::ASync:
        packets << QStringLiteral("A-sync");
        break;
    case ETMv3Packet::ISync:
        packets << QStringLiteral("I-sync ") + hex(packet.address);
        break;
    case ETMv3Packet::PHeaderFormat1:
    case ETMv3Packet::PHeaderFormat2: {
        QString atoms;
        // Bit 0 is the first atom: a count of 3 with the bits 101 gives ENE.
        for (unsigned k = 0; k < packet.atomCount; ++k)
            atoms += (packet.atomExecuted >> k) & 1 ? QLatin1Char('E') : QLatin1Char('N');
        packets << QStringLiteral("P-header ") + atoms;
        break;
    }
    case ETMv3Packet::BranchAddress: {
        QString line = QStringLiteral("branch ") + hex(packet.address);
        if (packet.exception)
            line += QStringLiteral(" exception %1").arg(packet.exceptionNumber);
        packets << line;
        break;
    }
    case ETMv3Packet::Unknown:
        packets << QStringLiteral("unknown 0x%1").arg(packet.header, 2, 16, QLatin1Char('0'));
        break;
    }
}

namespace {

// Delivers raw bytes as they are, without the formatter.
class RawListingDecoder : public ListingDecoder
{
public:
    using ListingDecoder::ListingDecoder;
    // Returns false at the end of the stream and leaves byte unchanged.
    bool getNextTraceByte(unsigned char &byte) override
    {
        if (position >= streamLength)
            return false;
        byte = stream[position++];
        return true;
    }
};

} // namespace

std::vector<unsigned> decodeETMv3(const QByteArray &bytes, bool raw, bool fromETB, unsigned traceId,
                                  std::uint32_t base, const QByteArray &image, QStringList *packets,
                                  QStringList *messages, bool wrapped)
{
    ImageHost host(base, image);
    std::vector<unsigned> out;
    // The decoder keeps working with out and host, so both are declared before it and outlive it.
    std::unique_ptr<ListingDecoder> decoder(raw ? new RawListingDecoder(ARM::v7M, ARM::CortexM3, out, &host)
                                                : new ListingDecoder(ARM::v7M, ARM::CortexM3, out, &host));
    decoder->setStream(reinterpret_cast<const unsigned char *>(bytes.constData()), unsigned(bytes.size()), fromETB,
                       traceId);
    decoder->alignmentRequired = wrapped;
    decoder->decodeV3Trace();
    if (packets)
        *packets = decoder->packets;
    if (messages)
        *messages = host.linesStartingWith("message ");
    return out;
}
