#include "debugger/elf/ElfFileESClass.h"

#include "debugger/elf/ElfDwarfFile.h"

#include "expr/loadfile/Crc32.h"
#include "foundation/Path.h"
#include "script/ESContext.h"
#include "script/ESString.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct Method
{
    const char *name;
    int argumentCount;
    const char *help;
};

// Indexed by ElfFileESClass::Id.
const Method methods[] = {
    {"load", 1, "<b>ElfFile.load(path)</b> loads Elf file from <i>path</i>."},
    {"save", 1, "<b>ElfFile.save(path)</b> saves Elf file to <i>path</i>."},
    {"peekUint32", 2,
     "<b>ElfFile.peekUint32(address, virtualNotPhysical)</b> returns a 32-bit word peeked from <i>address</i>. "
     "If <i>virtualNotPhysical</i> is true or undefined, <i>address</i> is a virtual address otherwise it is a "
     "physical address."},
    {"pokeUint32", 3,
     "<b>ElfFile.pokeUint32(address, value, virtualNotPhysical)</b> poke a <i>value</i> to 32-bit word located "
     "at <i>address</i>. If <i>virtualNotPhysical</i> is true or undefined, <i>address</i> is a virtual address "
     "otherwise it is a physical address."},
    {"peekBytes", 4,
     "<b>ElfFile.peekBytes(address, length, virtualNotPhysical, padding)</b> returns byte array containing "
     "<i>length</i> bytes peeked from <i>address</i>. If <i>virtualNotPhysical</i> is true or undefined, "
     "<i>address</i> is a virtual address otherwise it is a physical address. If <i>padding</i> is defined, it "
     "specifies the byte value used to fill gaps in the program."},
    {"pokeBytes", 3,
     "<b>ElfFile.pokeBytes(address, byteArray, virtualNotPhysical)</b> poke byte array <i>byteArray</i> to "
     "<i>address</i>. If <i>virtualNotPhysical</i> is true or undefined, <i>address</i> is a virtual address "
     "otherwise it is a physical address."},
    {"crc32", 4,
     "<b>ElfFile.crc32(address, length, virtualNotPhysical, padding)</b> returns the CRC-32 checksum of an "
     "address range <i>length</i> bytes long, located at <i>address</i>. If <i>virtualNotPhysical</i> is true "
     "or undefined, <i>address</i> is a virtual address otherwise it is a physical address. If <i>padding</i> "
     "is defined, it specifies the byte value used to fill gaps in the program. This function computes a "
     "CRC-32 checksum on a block of data using the standard CRC-32 polynomial (0x04C11DB7) with an initial "
     "value of 0xFFFFFFFF. Note that this implementation doesn't reflect the input or the output and the "
     "result is inverted."},
    {"symbolValue", 1, "<b>ElfFile.symbolValue(symbol)</b> returns the value of <i>symbol</i> in Elf file."},
    {"isLittleEndian", 0,
     "<b>ElfFile.isLittleEndian()</b> returns true if the Elf file has numbers encoded as little endian."},
    {"getEntryPoint", 0, "<b>ElfFile.getEntryPoint()</b> returns the entry point in the ELF file."},
    {"findProgram", 1,
     "<b>ElfFile.findProgram(address)</b> returns an object with <i>start</i>, the <i>data</i> and the "
     "<i>size</i> to allocate of the Elf program that contains <i>address</i>."},
    {"getSection", 1,
     "<b>ElfFile.getSection(name)</b> returns an object with <i>start</i> and the <i>data</i> of the Elf "
     "section corresponding to the <i>name</i>."},
};

ESValue number(uint32_t value)
{
    return ESValue::fromNumber(double(value));
}

ESValue bytes(ESContext *context, const unsigned char *data, uint32_t count)
{
    return context->fromByteArray(data, int(count));
}

// A number from the text of a value, as C reads one: hexadecimal after "0x", octal after a
// leading 0, else decimal; what does not parse reads as 0.
uint32_t numberFromText(const QString &text)
{
    bool ok = false;
    const qulonglong v = text.trimmed().toULongLong(&ok, 0);
    return ok ? uint32_t(v) : 0;
}

// Fills buffer with the count bytes from address of the download image (the loaded parts of the
// PT_LOAD programs, by virtual or physical address), fill elsewhere: the padding between
// sections is the fill too, as objcopy --gap-fill writes it.
void imageBytes(const ElfFile &file, uint64_t address, uint32_t count, bool virtualAddress, uint8_t fill,
                unsigned char *buffer)
{
    std::fill(buffer, buffer + count, fill);
    const uint64_t end = address + count;
    for (const ElfProgram *p : file.programs) {
        if (p->header->p_type != Elf::PT_LOAD || p->header->p_filesz == 0)
            continue;
        const uint64_t base = virtualAddress ? p->header->p_vaddr : p->header->p_paddr;
        for (const ElfDwarfFile::Part &part : ElfDwarfFile::loadedParts(file, *p)) {
            const uint64_t from = std::max(address, base + part.skip);
            const uint64_t to = std::min(end, base + part.skip + part.size);
            if (from < to)
                std::copy(p->data + part.skip + (from - base - part.skip), p->data + part.skip + (to - base - part.skip),
                          buffer + (from - address));
        }
    }
}

// The CRC is worked out over pieces of this size, so a long range costs no buffer of its length.
constexpr int crcPiece = 64 * 1024;

} // namespace

ESObject *ElfFileESClass::installScriptObject(ESContext *context)
{
    ESObject *object = ESClass::installScriptObject(context);
    int id = 0;
    for (const Method &m : methods) {
        const QString name = QString::fromLatin1(m.name);
        biinst(context, object,
               Builtin(name, QStringLiteral("ElfFile.prototype.") + name, m.argumentCount, false, id, m.help),
               context->functionPrototype, this);
        ++id;
    }
    return object;
}

void ElfFileESClass::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
    // virtualNotPhysical counts as true when it is undefined.
    auto isVirtual = [&](int i) { return ESContext::isundef(args[i]) || context->toBoolean(args[i]); };
    auto padding = [&](int i) { return ESContext::isundef(args[i]) ? uint8_t(0) : context->toUint8(args[i]); };
    // A length that is 0 or negative as a signed number asks for nothing: 0 here.
    auto length = [&](int i) { return std::max(int32_t(context->toUint32(args[i])), 0); };
    const Endian::EndianType order = elfFile.endian();

    switch (function->builtinId) {
    case Load:
        elfFile.load(Path(context->toString(args[0])));
        args[0] = ESValue();
        return;
    case Save:
        elfFile.save(Path(context->toString(args[0])));
        args[0] = ESValue();
        return;
    case PeekUint32: {
        const unsigned char *at = elfFile.getDataEx(context->toUint32(args[0]), 4, isVirtual(1), nullptr, 0);
        args[0] = at ? number(Endian::unpackUINT32(at, 0, order)) : ESValue();
        return;
    }
    case PokeUint32: {
        const uint32_t address = context->toUint32(args[0]);
        const uint32_t value = context->toUint32(args[1]);
        if (unsigned char *at = elfFile.getDataEx(address, 4, isVirtual(2), nullptr, 0))
            Endian::packUINT32(at, 0, value, order);
        args[0] = ESValue();
        return;
    }
    case PeekBytes: {
        const uint32_t address = context->toUint32(args[0]);
        const int32_t count = length(1);
        // The same bound as for arrays handed to the host: a script array this long is out of reach.
        if (uint32_t(count) > ESContext::maxHostArrayLength)
            context->throwError(QStringLiteral("array too long: %1 elements, at most %2")
                                    .arg(count)
                                    .arg(ESContext::maxHostArrayLength));
        std::vector<unsigned char> buffer(static_cast<size_t>(count));
        imageBytes(elfFile, address, uint32_t(count), isVirtual(2), padding(3), buffer.data());
        args[0] = count ? bytes(context, buffer.data(), uint32_t(count)) : ESValue();
        return;
    }
    case PokeBytes: {
        const uint32_t address = context->toUint32(args[0]);
        int count = 0;
        std::unique_ptr<uint8_t[]> data(context->toByteArray(args[1], count));
        unsigned char *at = count > 0 ? elfFile.getDataEx(address, count, isVirtual(2), nullptr, 0) : nullptr;
        if (at)
            std::copy(data.get(), data.get() + count, at);
        args[0] = ESValue::fromBool(at != nullptr);
        return;
    }
    case Crc32: {
        const uint32_t address = context->toUint32(args[0]);
        const int32_t count = length(1);
        const bool virtualAddress = isVirtual(2);
        const uint8_t fill = padding(3);
        std::vector<unsigned char> piece(size_t(std::min(count, crcPiece)));
        uint32_t reg = 0xFFFFFFFFu;
        for (int64_t done = 0; done < count;) {
            const int n = int(std::min<int64_t>(crcPiece, count - done));
            imageBytes(elfFile, uint64_t(address) + uint64_t(done), uint32_t(n), virtualAddress, fill, piece.data());
            reg = crc32Update(reg, piece.data(), uint64_t(n));
            done += n;
        }
        args[0] = count ? number(~reg) : ESValue();
        return;
    }
    case SymbolValue: {
        const ElfSymbol *symbol = elfFile.findSymbol(context->toString(args[0]).toLatin1().constData());
        args[0] = symbol ? number(symbol->value()) : ESValue();
        return;
    }
    case IsLittleEndian:
        args[0] = ESValue::fromBool(order == Endian::Little);
        return;
    case GetEntryPoint:
        args[0] = elfFile.header ? number(elfFile.header->e_entry) : ESValue();
        return;
    case FindProgram: {
        const ElfProgram *program = elfFile.findProgram(numberFromText(context->toString(args[0])));
        if (!program) {
            args[0] = ESValue();
            return;
        }
        ESObject *result = context->mkobj(context->objectPrototype, context->objectClass);
        context->put(result, ESStringPool::intern(QStringLiteral("start")), number(program->header->p_paddr));
        context->put(result, ESStringPool::intern(QStringLiteral("size")), number(program->header->p_memsz));
        context->put(result, ESStringPool::intern(QStringLiteral("data")),
                     bytes(context, program->data, program->header->p_filesz));
        args[0] = ESValue::fromObject(result);
        return;
    }
    case GetSection: {
        const ElfSection *section = elfFile.getSection(context->toString(args[0]));
        if (!section) {
            args[0] = ESValue();
            return;
        }
        ESObject *result = context->mkobj(context->objectPrototype, context->objectClass);
        context->put(result, ESStringPool::intern(QStringLiteral("start")), number(section->header->sh_addr));
        // The bytes the section has in the file: none for SHT_NOBITS, whose sh_size is memory
        // the file does not hold.
        context->put(result, ESStringPool::intern(QStringLiteral("data")),
                     bytes(context, section->data, section->fileSize()));
        args[0] = ESValue::fromObject(result);
        return;
    }
    default:
        ESClass::call(context, function, thisObject, argc, args);
    }
}
