// lftool dump FILE [TYPE] [LOADADDR]
//   Reads a load file (TYPE "elf", "bin", "ihex", "hex", "tihex" or "srec"; detected when absent
//   or "detect": ELF by its contents, the others from the name; LOADADDR places a binary file) and prints one line "ADDR LEN" (hex) per
//   section, then "entry ADDR" or "entry none". Section N's bytes go to secN.bin in the current
//   directory.
// lftool write TYPE OUT ADDR IN.bin [ENTRY]
//   Writes IN.bin at ADDR to OUT with the writer of TYPE ("hex", "lst", "srec", "bin", "tek",
//   "txt"): setAddress(ADDR), addBytes of the whole file, endRecord(ENTRY or 0).
#include "debugger/elf/ElfDwarfLoadFileFactory.h"
#include "expr/loadfile/CodeBuffer.h"
#include "expr/loadfile/LoadFile.h"
#include "expr/loadfile/LoadFileFactory.h"
#include "foundation/HException.h"
#include "foundation/QTxFiles.h"
#include "programs/launcher/ProgramBody.h"
#include "tests/tools/lftool/Usage.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace {

uint32_t number(const QString &text)
{
    bool ok = false;
    const qulonglong v = text.toULongLong(&ok, 0);
    if (!ok || v > 0xFFFFFFFFu)
        throw HException(QStringLiteral("not a 32-bit number: ") + text);
    return uint32_t(v);
}

int dump(const QStringList &args)
{
    LoadFileFactory *factory = LoadFileFactory::instance();
    QByteArray type = args.size() > 1 ? args[1].toLatin1() : QByteArray("detect");
    if (type == "detect") {
        const char *detected = factory->detect(args[0]);
        if (!detected)
            throw HException(QStringLiteral("cannot detect the type of ") + args[0]);
        type = detected;
    }
    std::unique_ptr<LoadFileInterface, void (*)(LoadFileInterface *)> file(
        factory->create(args[0], type.constData()),
        [](LoadFileInterface *f) { LoadFileFactory::instance()->destroy(f); });
    if (!file)
        throw HException(QStringLiteral("unknown type ") + QString::fromLatin1(type));
    if (!file->hasLoadAddress())
        file->setLoadAddress(args.size() > 2 ? number(args[2]) : 0);
    int n = 0;
    for (const LoadFileSectionInterface *s : file->loadFileSections().sections()) {
        std::printf("%08X %08X\n", unsigned(s->address()), unsigned(s->length()));
        // The old file is removed first: a file truncated and written again has its new bytes
        // pushed to the disk when it is closed (ext4's guard for files replaced that way), and
        // renaming over a file starts that at once.
        const QString name = QStringLiteral("sec%1.bin").arg(n++);
        QFile::remove(name);
        QFile out(name);
        if (!out.open(QIODevice::WriteOnly)
            || out.write(reinterpret_cast<const char *>(s->data(false)), s->length()) != qint64(s->length()))
            throw HException(QStringLiteral("cannot write ") + name);
    }
    if (file->hasEntryPoint())
        std::printf("entry %08X\n", unsigned(file->entryPoint()));
    else
        std::printf("entry none\n");
    return 0;
}

int write(const QStringList &args)
{
    QFile in(args[3]);
    if (!in.open(QIODevice::ReadOnly))
        throw HException(QStringLiteral("cannot open ") + args[3]);
    const uint32_t address = number(args[2]);
    const uint32_t entry = args.size() > 4 ? number(args[4]) : 0;
    auto buffer = CodeBuffer::make(args[0], args[1]);
    if (!buffer)
        throw HException(QStringLiteral("unknown writer type ") + args[0]);
    // Made from IN.bin, so made again as easily: written as objcopy writes its outputs, whole
    // before it replaces the old file, without waiting for the disk.
    buffer->setSyncOnCommit(false);
    buffer->setAddress(address);
    // A megabyte at a time: bytes in order go on to the file as they come.
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(chunk.data(), chunk.size());
        if (got < 0)
            throw HException(QStringLiteral("cannot read ") + args[3]);
        if (got == 0)
            break;
        buffer->addBytes(reinterpret_cast<const uint8_t *>(chunk.constData()), size_t(got));
    }
    buffer->endRecord(entry);
    return 0;
}

} // namespace

int dravoProgramBody(int argc, char **argv)
{
    if (argc < 2)
        return usage();
    QCoreApplication app(argc, argv);
    installElfDwarfLoadFileFactory();
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    try {
        if (command == QLatin1String("dump") && args.size() >= 1 && args.size() <= 3)
            return dump(args);
        if (command == QLatin1String("write") && args.size() >= 4 && args.size() <= 5)
            return write(args);
    } catch (const HException &e) {
        std::fprintf(stderr, "lftool: %s\n", e.what());
        return 1;
    }
    return usage();
}
