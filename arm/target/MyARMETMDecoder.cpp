#include "arm/target/MyARMETMDecoder.h"

#include "target/TargetInterfaceHelperFunctions.h"

namespace {

constexpr unsigned long long kMissing = ~0ull;

} // namespace

MyARMETMDecoder::MyARMETMDecoder(ARM::ARMInstructionSetArchitecture architecture, ARM::ARMCoreType coreType,
                                 std::vector<unsigned> &output, TargetInterfaceHelperFunctions *hostFunctions)
    : ARMETMDecoder(architecture, coreType, output), host(hostFunctions)
{
}

void MyARMETMDecoder::setStream(const unsigned char *bytes, unsigned length, bool fromETB, unsigned traceSource)
{
    stream = bytes;
    streamLength = bytes ? length : 0;
    position = 0;
    inFrames = fromETB ? 1 : 0;
    currentSource = 0;
    frameByteCount = 0;
    frameReadIndex = -1;
    wantedSource = traceSource;
}

bool MyARMETMDecoder::getInstruction(unsigned address, bool arm, unsigned &instruction)
{
    const unsigned long long key = (static_cast<unsigned long long>(address) << 1) | (arm ? 1 : 0);
    auto it = fetched.find(key);
    if (it == fetched.end()) {
        unsigned value = 0;
        const bool ok = host && host->getInstruction(address, !arm, value);
        it = fetched.emplace(key, ok ? value : kMissing).first;
    }
    if (it->second == kMissing)
        return false;
    instruction = unsigned(it->second);
    return true;
}

void MyARMETMDecoder::message(const QString &text)
{
    if (host)
        host->message(text);
}

bool MyARMETMDecoder::getNextTraceByte(unsigned char &byte)
{
    for (;;) {
        if (frameReadIndex != -1) {
            byte = frameBytes[frameReadIndex++];
            if (unsigned(frameReadIndex) >= frameByteCount)
                frameReadIndex = -1;
            return true;
        }
        const unsigned remaining = streamLength - position;
        // A full frame synchronisation (FF FF FF 7F) starts or restarts the frames.
        if (remaining >= 5 && stream[position] == 0xFF && stream[position + 1] == 0xFF
            && stream[position + 2] == 0xFF && stream[position + 3] == 0x7F) {
            position += 4;
            ++inFrames;
        }
        if (inFrames == 0) {
            // Bytes before the first full synchronisation belong to no frame.
            if (position >= streamLength)
                return false;
            ++position;
            continue;
        }
        if (streamLength - position >= 3 && stream[position] == 0xFF && stream[position + 1] == 0x7F)
            position += 2; // a half-word synchronisation
        if (streamLength - position < 16)
            return false;

        // One 16-byte formatter frame: byte 15 holds bit 0 of the data bytes at even places 0 to
        // 14 (bit k/2 for place k). An even place with bit 0 set is an ID change instead; its
        // auxiliary bit set means the byte after it still belongs to the previous source.
        const unsigned char *frame = stream + position;
        const unsigned aux = frame[15];
        frameByteCount = 0;
        auto deliver = [&](unsigned source, unsigned data) {
            if (source == kNullSource || source == kReservedSource)
                return;
            if (source == wantedSource)
                frameBytes[frameByteCount++] = static_cast<unsigned char>(data);
            else
                message(QStringLiteral("unexpected source id\n"));
        };
        for (unsigned k = 0; k < 15; ++k) {
            const unsigned data = frame[k];
            if (k & 1) {
                deliver(currentSource, data);
                continue;
            }
            const bool auxBit = (aux >> (k / 2)) & 1;
            if (!(data & 1)) {
                deliver(currentSource, (data & 0xFE) | (auxBit ? 1 : 0));
                continue;
            }
            if (data == 0xFF) {
                ++k; // a reserved ID: this byte and the next carry nothing
                continue;
            }
            if (auxBit && k + 1 < 15) {
                deliver(currentSource, frame[k + 1]);
                ++k;
            }
            currentSource = data >> 1;
        }
        position += 16;
        if (frameByteCount > 0)
            frameReadIndex = 0;
    }
}
