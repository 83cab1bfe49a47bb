// The load-file readers, each format: the first byte picks the format. A text format's bytes,
// written again by the writer of that format, read back to the same bytes at the same
// addresses.
#include "expr/loadfile/CodeBuffer.h"
#include "expr/loadfile/LoadFile.h"
#include "expr/loadfile/LoadFileFactory.h"
#include "foundation/HException.h"
#include "tests/fuzz/FuzzSupport.h"

#include <map>
#include <optional>

namespace {

struct Format {
    const char *reader;
    const char *writer; // null: no round trip
};

const Format formats[] = {
    {"bin", nullptr}, {"ihex", "hex"}, {"hex", "lst"}, {"tihex", "txt"}, {"srec", "srec"},
};

using Image = std::map<uint32_t, uint8_t>;

// The bytes of every section by address; nothing when two sections place the same address
// (the image is then ambiguous) or a section wraps past the top of the address space.
std::optional<Image> image(LoadFileInterface &file)
{
    Image bytes;
    for (const LoadFileSectionInterface *section : file.loadFileSections().sections()) {
        const uint8_t *data = section->data(false);
        if (section->length() && uint64_t(section->address()) + section->length() > 0x100000000ull)
            return std::nullopt;
        for (uint32_t i = 0; i < section->length(); ++i)
            if (!bytes.emplace(section->address() + i, data[i]).second)
                return std::nullopt;
    }
    return bytes;
}

// The file read as the type, or null when the reader rejects it.
LoadFileInterface *read(const QString &path, const char *type)
{
    try {
        return LoadFileFactory::instance()->create(path, type);
    } catch (const HException &) {
        return nullptr;
    }
}

QByteArray describe(const Image &bytes)
{
    QByteArray text;
    for (const auto &[address, byte] : bytes) {
        text += QByteArray::number(address, 16) + ':' + QByteArray::number(byte, 16) + ' ';
        if (text.size() > 2000)
            break;
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    if (size < 1)
        return 0;
    const Format &format = formats[data[0] % std::size(formats)];
    const QString path = fuzz::writeScratch("input", data + 1, size - 1);
    LoadFileFactory *factory = LoadFileFactory::instance();

    LoadFileInterface *file = read(path, format.reader);
    if (!file)
        return 0;
    std::optional<Image> before;
    try {
        if (!file->hasLoadAddress())
            file->setLoadAddress(0x1000);
        before = image(*file);
    } catch (const HException &) {
    }
    factory->destroy(file);
    if (!format.writer || !before)
        return 0;

    const QString copy = fuzz::scratchPath("copy");
    try {
        std::unique_ptr<CodeBuffer> writer = CodeBuffer::make(QString::fromLatin1(format.writer), copy);
        bool started = false;
        uint32_t next = 0;
        for (const auto &[address, byte] : *before) {
            if (!started || address != next)
                writer->setAddress(address);
            writer->addByte(byte);
            started = true;
            next = address + 1;
        }
        writer->endRecord(0);
    } catch (const HException &) {
        return 0; // a writer that cannot place the bytes says so
    }
    LoadFileInterface *again = read(copy, format.reader);
    fuzz::check(again != nullptr, "the written file does not read back", describe(*before));
    std::optional<Image> after = image(*again);
    factory->destroy(again);
    fuzz::check(after && *after == *before, "the written file reads back to other bytes",
                describe(*before) + "\n----\n" + (after ? describe(*after) : QByteArray("(ambiguous)")));
    return 0;
}
