// The debug I/O server's console and formatted requests over a target memory made of the input:
// byte 0 picks the request, byte 1 the alignment flag (bit 0) and whether the transport hands
// over the argument word (bit 1, the word then comes from bytes 2-5 of the input instead of the
// image), and the rest is the memory image that holds the argument word (at 4), the block, the
// format and the strings. Every request either
// completes or raises the memory's HException; nothing reads or writes outside the image.
// File, system and environment requests are left out: they would act on the host.
#include "foundation/HException.h"
#include "target/debugio/DebugIOOperations.h"
#include "target/debugio/TargetIOServer.h"
#include "target/TargetMemoryInterface.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>

namespace {

class ImageMemory : public TargetMemoryInterface
{
public:
    explicit ImageMemory(QByteArray image) : bytes(std::move(image)) {}
    void pokeBytes(unsigned address, unsigned length, const unsigned char *data) override
    {
        check(address, length);
        std::memcpy(bytes.data() + address, data, length);
    }
    void peekBytes(unsigned address, unsigned length, unsigned char *data) override
    {
        check(address, length);
        std::memcpy(data, bytes.constData() + address, length);
    }
    QByteArray bytes;

private:
    void check(unsigned address, unsigned length) const
    {
        if (quint64(address) + length > quint64(bytes.size()))
            throw HException("outside the image");
    }
};

class Console : public TargetIOServerTerminalInterface, public TargetIOServerHelperFunctions
{
public:
    void addOutput(const QString &) override {}
    QString getInputLine() override { return line; }
    int inputLines() const override { return 1; }
    QChar getInputChar() override { return QChar('7'); }
    bool inputCharAvailable() const override { return true; }
    void errorOccurred(const char *) override {}
    void debugBreakOccurred() override {}
    void inputRequested() override {}
    void outputUpdated() override {}
    void exitOccurred(int) override {}
    void loadSymbols(const char *, unsigned, const char *) override {}
    void unloadSymbols(const char *) override {}
    QString line;
};

const unsigned kRequests[] = {1, 5, 10, 12, 14, 16, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
                              42, 43, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62, 64, 66, 68, 70, 72, 77, 84};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    if (size < 2 || size > 8192)
        return 0;
    static Console console;
    static TargetIOServer server(&console, &console);
    const unsigned request = kRequests[data[0] % (sizeof kRequests / sizeof kRequests[0])];
    const bool aligned = data[1] & 1;
    // The image is at least 64 bytes so that the argument word exists.
    QByteArray image(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    if (image.size() < 64)
        image.append(QByteArray(64 - image.size(), '\0'));
    ImageMemory memory(image);
    console.line = QString::fromLatin1(image.left(40));
    TargetIOServer::init({QStringLiteral("prog"), QStringLiteral("arg")});
    try {
        unsigned given = 0;
        std::memcpy(&given, image.constData(), 4);
        TargetIOServer::handleOperation(&memory, &memory, request, 4, aligned, (data[1] & 2) ? &given : nullptr);
    } catch (const HException &) {
    }
    return 0;
}
