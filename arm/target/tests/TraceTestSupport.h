// Shared pieces of the trace tests: a host that fetches instructions from a program image, the
// trace program built from tests/data/etm with arm-none-eabi-gcc, and a decoder that also lists
// the ETMv3 packets it reads in the oracle's notation.
#pragma once

#include "arm/target/MyARMETMDecoder.h"
#include "target/tests/TargetTestSupport.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <vector>

// Instructions from an image at base: a halfword for Thumb, a word otherwise; nothing outside.
class ImageHost : public RecordingHost
{
public:
    ImageHost(std::uint32_t imageBase, const QByteArray &imageBytes) : base(imageBase), image(imageBytes) {}
    bool getInstruction(unsigned address, bool thumb, unsigned &instruction) override;

    std::uint32_t base;
    QByteArray image;
    unsigned fetches = 0;
};

// The Cortex-M3 trace program, linked at 0x100 with its data behind the code.
class TraceProgram
{
public:
    TraceProgram();
    bool ok() const { return m_ok; }
    // The image from the lowest address (objcopy -O binary).
    QByteArray image;
    static constexpr std::uint32_t kBase = 0x100;
    // Symbol addresses (bit 0 clear) from arm-none-eabi-nm.
    QMap<QString, std::uint32_t> symbols;
    std::uint32_t entry() const { return symbols.value("_start"); }
    // The branch to itself after main returns.
    std::uint32_t stop() const { return symbols.value("_start") + 4; }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

// MyARMETMDecoder with the packets listed as "A-sync", "I-sync 0x<address>", "P-header <E/N
// atoms>", "branch 0x<address>" (" exception <n>" appended); addresses without the Thumb bit.
class ListingDecoder : public MyARMETMDecoder
{
public:
    using MyARMETMDecoder::MyARMETMDecoder;
    void packetDecoded(const ETMv3Packet &packet) override;
    QStringList packets;
};

// Decodes bytes (ETMv3 in frames from the ETB, or raw when raw is true) over the image with a
// Cortex-M3 decoder; fills packets and messages when given. wrapped: the stream starts in the
// middle of the trace.
std::vector<unsigned> decodeETMv3(const QByteArray &bytes, bool raw, bool fromETB, unsigned traceId,
                                  std::uint32_t base, const QByteArray &image, QStringList *packets = nullptr,
                                  QStringList *messages = nullptr, bool wrapped = false);
