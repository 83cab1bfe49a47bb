// The script class ElfFile driven by scripts, against readelf, nm, objcopy, bzip2 and cmp.
#include "debugger/elf/ElfFileESClass.h"
#include "debugger/tests/ElfLoadFileSupport.h"
#include "foundation/HException.h"
#include "script/ESContext.h"
#include "script/ESString.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

using namespace fixtures;

namespace {

struct Row {
    QString script;
    QString expected;
};

class ElfFileScript : public ::testing::Test
{
protected:
    void SetUp() override
    {
        elf = buildRelocationProgram(true, 0);
        ASSERT_FALSE(elf.isEmpty());
        context.reset(mkexec());
        elfClass.installScriptObject(context.get());
        // list(a): the elements joined with commas.
        run(QStringLiteral("function list(a) { var s = ''; for (var i = 0; i < a.length; i++) "
                           "{ if (i) s += ','; s += a[i]; } return s; }"));
        setString("path", elf);
        setString("dir", tmp.path());
        for (const SymbolRow &s : readelfSymbols(elf))
            symbols[s.name] = s.value;
        for (const SectionRow &s : readelfSections(elf))
            sections[s.name] = s;
    }
    void TearDown() override { context.reset(); }

    QString run(const QString &source)
    {
        const ESCompletion c = context->eval(source);
        if (c.type != ESCompletion::Normal) {
            ESValue v = c.value;
            if (v.isObject())
                v = context->get(v.object, ESStringPool::intern(QStringLiteral("message")));
            return QStringLiteral("throw ") + context->toString(v);
        }
        return context->toString(c.value);
    }
    void setString(const char *name, const QString &value)
    {
        context->put(context->global, ESStringPool::intern(QLatin1String(name)),
                     ESValue::fromString(ESStringPool::intern(value)));
    }
    void runTable(const std::vector<Row> &rows)
    {
        for (const Row &r : rows)
        {
            const QString got = run(r.script);
            // Long lists are compared whole but shown by their first difference.
            qsizetype at = 0;
            while (at < got.size() && at < r.expected.size() && got[at] == r.expected[at])
                ++at;
            EXPECT_TRUE(got == r.expected) << r.script.left(200).toStdString() << "\n  got:      ..."
                                           << got.mid(at, 80).toStdString() << "\n  expected: ..."
                                           << r.expected.mid(at, 80).toStdString();
        }
    }
    static QString n(uint64_t v) { return QString::number(v); }
    static QString list(const QByteArray &bytes)
    {
        QStringList parts;
        for (char b : bytes)
            parts << QString::number(uint8_t(b));
        return parts.join(',');
    }

    QString elf;
    QTemporaryDir tmp;
    ElfFileESClass elfClass;
    std::unique_ptr<ESContext> context;
    std::map<QString, uint32_t> symbols;
    std::map<QString, SectionRow> sections;
};

// Each row sees the rows above it; addresses and values come from readelf.
TEST_F(ElfFileScript, ReadMethods)
{
    const uint32_t greeting = symbols.at("greeting");
    const uint32_t counter = symbols.at("counter");                 // in RAM (.data)
    const SectionRow data = sections.at(".data");
    const uint32_t counterLoad = counter - data.addr + symbols.at("_sidata"); // its flash copy
    const QString entry = readelfHeader(elf).fields.at("Entry point address");
    const QByteArray file = readAll(elf);
    runTable({
        // Nothing loaded yet.
        {"ElfFile.getEntryPoint()", "undefined"},
        {"ElfFile.peekUint32(0)", "undefined"},
        {"ElfFile.symbolValue('main')", "undefined"},
        {"ElfFile.load(path)", "undefined"},
        {"ElfFile.isLittleEndian()", "true"},
        {"ElfFile.getEntryPoint()", n(entry.toUInt(nullptr, 16))},
        {"ElfFile.symbolValue('main')", n(symbols.at("main") & ~1u)},
        {"ElfFile.symbolValue('counter')", n(counter)},
        {"ElfFile.symbolValue('no_such_symbol')", "undefined"},
        // The initial stack pointer, the first word of the vector table.
        {"ElfFile.peekUint32(0)", n(0x20010000)},
        {"ElfFile.peekUint32(" + n(counter) + ")", "7"},
        {"ElfFile.peekUint32(" + n(counter) + ", true)", "7"},
        {"ElfFile.peekUint32(" + n(counter) + ", false)", "undefined"},
        {"ElfFile.peekUint32(" + n(counterLoad) + ", false)", "7"},
        {"ElfFile.peekUint32(" + n(counterLoad) + ")", "undefined"},
        {"ElfFile.peekUint32(0x30000000)", "undefined"},
        {"list(ElfFile.peekBytes(" + n(greeting) + ", 9))", "49,50,51,52,53,54,55,56,57"},
        {"ElfFile.peekBytes(" + n(greeting) + ", 0)", "undefined"},
        {"ElfFile.peekBytes(" + n(greeting) + ", -1)", "undefined"},
        {"ElfFile.peekBytes(0, 0x2000000)", "throw line 1: array too long: 33554432 elements, at most 16777216"},
        // The check value of CRC-32/BZIP2.
        {"ElfFile.crc32(" + n(greeting) + ", 9)", n(0xFC891918)},
        {"ElfFile.crc32(" + n(greeting) + ", 0)", "undefined"},
        {"ElfFile.crc32(" + n(greeting) + ", -5)", "undefined"},
        // Programs: start is the physical address, size the memory size, data the file bytes.
        {"var p = ElfFile.findProgram(" + n(counter) + "); p.start + ' ' + p.size + ' ' + p.data.length",
         n(symbols.at("_sidata")) + ' ' + n(symbols.at("_ebss") - data.addr) + ' ' + n(data.size)},
        {"list(ElfFile.findProgram('0x" + QString::number(counter, 16) + "').data)", list(file.mid(data.offset, data.size))},
        {"ElfFile.findProgram(0).start", "0"},
        {"ElfFile.findProgram(0x30000000)", "undefined"},
        // Sections: start and file bytes; a NOBITS section has none in the file.
        {"var s = ElfFile.getSection('.text'); s.start + ' ' + s.data.length",
         n(sections.at(".text").addr) + ' ' + n(sections.at(".text").size)},
        {"list(ElfFile.getSection('.data').data)", list(file.mid(data.offset, data.size))},
        {"var b = ElfFile.getSection('.bss'); b.start + ' ' + b.data.length", n(sections.at(".bss").addr) + " 0"},
        {"ElfFile.getSection('.nothing')", "undefined"},
    });
}

// Gaps and the end of the image read as the padding, as objcopy fills them; the CRC of the whole
// flash image is the block CRC bzip2 records for the same bytes.
TEST_F(ElfFileScript, PaddingAndChecksumOfTheImage)
{
    DRAVO_REQUIRE_TOOL("bzip2");
    const QString bin = tmp.filePath("image.bin");
    output("arm-none-eabi-objcopy", {"-O", "binary", "--gap-fill=0x5a", "--pad-to=0x1000", elf, bin});
    const QByteArray image = readAll(bin);
    ASSERT_EQ(image.size(), 0x1000);
    runTable({{"ElfFile.load(path)", "undefined"},
              {"list(ElfFile.peekBytes(0, 0x1000, false, 0x5a))", list(image)},
              {"list(ElfFile.peekBytes(0, 0x1000, false, 0x15a))", list(image)}});
    output("arm-none-eabi-objcopy", {"-O", "binary", "--gap-fill=0xff", "--pad-to=0x1000", elf, bin});
    const QByteArray filled = readAll(bin);
    const auto bz = dravo::test::runTool("bzip2", {"-c"}, filled);
    ASSERT_EQ(bz.exitCode, 0);
    // "BZh9", then the block magic 0x314159265359, then the block's CRC.
    ASSERT_TRUE(bz.out.mid(4, 6) == QByteArray::fromHex("314159265359"));
    const uint32_t blockCrc = (uint32_t(uint8_t(bz.out[10])) << 24) | (uint32_t(uint8_t(bz.out[11])) << 16)
                              | (uint32_t(uint8_t(bz.out[12])) << 8) | uint8_t(bz.out[13]);
    runTable({{"ElfFile.crc32(0, 0x1000, false, 0xff)", n(blockCrc)},
              // Ranges past the top of the address space are padding.
              {"ElfFile.crc32(0xFFFFFFF0, 0x20000, false, 0xff) == ElfFile.crc32(0x1000, 0x20000, false, 0xff)", "true"}});
}

// Patches change the loaded image; save writes it, and the saved file reads back in readelf as
// the original did, with only the patched bytes different (cmp -l).
TEST_F(ElfFileScript, PatchAndSave)
{
    const uint32_t counter = symbols.at("counter");
    const uint32_t greeting = symbols.at("greeting");
    const QString saved = tmp.filePath("patched.elf");
    setString("saved", saved);
    runTable({
        {"ElfFile.load(path)", "undefined"},
        {"ElfFile.pokeUint32(" + n(counter) + ", 0x12345678)", "undefined"},
        {"ElfFile.peekUint32(" + n(counter) + ")", n(0x12345678)},
        {"ElfFile.pokeUint32(0x30000000, 1)", "undefined"},
        {"ElfFile.pokeBytes(" + n(greeting) + ", [])", "false"},
        {"ElfFile.pokeBytes(0x30000000, [1, 2])", "false"},
        {"ElfFile.pokeBytes(" + n(greeting) + ", [65, 66, 67])", "true"},
        {"list(ElfFile.peekBytes(" + n(greeting) + ", 4))", "65,66,67,52"},
        {"ElfFile.save(saved)", "undefined"},
    });
    const QStringList views = {"-h", "-l", "-S", "-s", "-r", "--debug-dump=info"};
    for (const QString &view : views)
        EXPECT_EQ(output("arm-none-eabi-readelf", {view, "-W", saved}).replace(saved.toUtf8(), elf.toUtf8()),
                  output("arm-none-eabi-readelf", {view, "-W", elf}))
            << view.toStdString();
    const auto cmp = dravo::test::runTool("cmp", {"-l", elf, saved});
    ASSERT_EQ(cmp.exitCode, 1) << cmp.err.constData();
    const uint32_t counterOffset = counter - sections.at(".data").addr + sections.at(".data").offset;
    const uint32_t greetingOffset = greeting - sections.at(".text").addr + sections.at(".text").offset;
    // cmp -l: offset counted from 1, then both bytes in octal.
    QByteArray expected;
    const auto line = [&](uint32_t offset, int a, int b) {
        expected += QByteArray::number(offset + 1).rightJustified(int(QByteArray::number(quint64(readAll(elf).size())).size()), ' ')
                    + ' ' + QByteArray::number(a, 8).rightJustified(3, ' ') + ' ' + QByteArray::number(b, 8).rightJustified(3, ' ') + '\n';
    };
    const std::vector<std::pair<uint32_t, std::pair<int, int>>> changes = {
        {greetingOffset, {'1', 'A'}}, {greetingOffset + 1, {'2', 'B'}}, {greetingOffset + 2, {'3', 'C'}},
    };
    std::map<uint32_t, std::pair<int, int>> all(changes.begin(), changes.end());
    const QByteArray before = readAll(elf);
    const uint8_t word[4] = {0x78, 0x56, 0x34, 0x12};
    for (int i = 0; i < 4; ++i)
        if (uint8_t(before[counterOffset + i]) != word[i])
            all[counterOffset + uint32_t(i)] = {uint8_t(before[counterOffset + i]), word[i]};
    for (const auto &[offset, bytes] : all)
        line(offset, bytes.first, bytes.second);
    EXPECT_EQ(cmp.out.simplified(), expected.simplified());

    // The saved file loads again with the patches in it.
    runTable({{"ElfFile.load(saved)", "undefined"}, {"ElfFile.peekUint32(" + n(counter) + ")", n(0x12345678)}});
}

// load and save let the reader's and the writer's errors pass to the host.
TEST_F(ElfFileScript, LoadAndSaveErrorsReachTheHost)
{
    const QString missing = tmp.filePath("missing.elf");
    setString("missing", missing);
    try {
        run("ElfFile.load(missing)");
        ADD_FAILURE() << "no error";
    } catch (const HException &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("cannot open ") + missing);
    }
    const QString text = tmp.filePath("text.elf");
    dravo::test::writeFile(text, "not an ELF file");
    setString("text", text);
    EXPECT_THROW(run("ElfFile.load(text)"), HException);
    EXPECT_EQ(run("ElfFile.getEntryPoint()"), "undefined");
    setString("nowhere", tmp.filePath("no/such/dir/out.elf"));
    EXPECT_EQ(run("ElfFile.load(path)"), "undefined");
    EXPECT_THROW(run("ElfFile.save(nowhere)"), HException);
}

} // namespace
