// Download, verify, erase, lock, unlock, blank check, upload and fit check on a simulated
// flash: a real program in its ELF, Intel hex and S-record forms against objcopy's gap-filled
// binary, the differential mode counted in sectors, and the fragment and report protocol.
#include "TargetProgramSupport.h"
#include "TargetTestSupport.h"

#include "expr/loadfile/LoadFileReaders.h"
#include "project/MemoryMap.h"
#include "target/SimulatedFlashMemory.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

using namespace dravo::test;

namespace {

// A flash that records each download and erase request: "down <addr> <n> final|-",
// "fill <addr> <n>", "erase <addr> <n>", "verify <addr> <n>", "lock <addr> <n>".
class RecordingFlash : public SimulatedFlashMemory
{
public:
    using SimulatedFlashMemory::SimulatedFlashMemory;
    // Recorded before the call is passed on, so a request that the simulated flash refuses with an
    // exception still shows in the list.
    void downloadBytes(unsigned address, unsigned length, const unsigned char *data, bool last) override
    {
        requests.append(QStringLiteral("down %1 %2 %3").arg(address, 0, 16).arg(length).arg(last ? "final" : "-"));
        SimulatedFlashMemory::downloadBytes(address, length, data, last);
    }
    void memsetBytes(unsigned address, unsigned length, unsigned char value) override
    {
        requests.append(QStringLiteral("fill %1 %2").arg(address, 0, 16).arg(length));
        SimulatedFlashMemory::memsetBytes(address, length, value);
    }
    void eraseBytes(unsigned address, unsigned length, unsigned *start, unsigned *count) override
    {
        requests.append(QStringLiteral("erase %1 %2").arg(address, 0, 16).arg(length));
        SimulatedFlashMemory::eraseBytes(address, length, start, count);
    }
    // Verify requests go into the same list as erases and downloads, so a test can see from one
    // list that a differential erase compared bytes and then erased nothing.
    bool verifyBytes(unsigned address, unsigned length, const unsigned char *data) override
    {
        requests.append(QStringLiteral("verify %1 %2").arg(address, 0, 16).arg(length));
        return SimulatedFlashMemory::verifyBytes(address, length, data);
    }
    void lockBytes(unsigned address, unsigned length) override
    {
        requests.append(QStringLiteral("lock %1 %2").arg(address, 0, 16).arg(length));
        SimulatedFlashMemory::lockBytes(address, length);
    }
    // Requests appear in call order and pile up over the life of the flash. A test that sets up
    // memory first clears the list before the operation it wants to look at.
    QStringList requests;
};

// One flash, one host and one target wired together. The members are built in the order of
// declaration, so host and flash exist before the target receives their addresses, and they
// outlive it on destruction. Moving the target up would break both.
struct Bench {
    // The same flash is passed for both memory parameters of the target, so whole-target
    // operations such as eraseAll() meet a single memory.
    explicit Bench(unsigned base = kFlashBase, unsigned size = kFlashSize, unsigned sector = 1024)
        : flash(base, size, sector), target(&flash, &flash, &host)
    {
    }
    QStringList progress() const { return host.linesStartingWith("progress"); }
    RecordingHost host;
    RecordingFlash flash;
    MemoryTarget target;
};

// Writes the first length bytes from the flash's base address to a file and hands the path back,
// so the call can stand directly in the argument list of an external compare.
QString flashFile(const SimulatedFlashMemory &flash, const QString &path, unsigned length)
{
    writeFile(path, flash.contents(flash.base(), length));
    return path;
}

// Runs the full sequence of fit check, erase, download, flush and verify for each file form, then
// lets cmp judge the flash contents against the binary that objcopy made. The expected image thus
// comes from outside the code under test.
TEST(LoadFileDownload, EveryFormOfARealProgramLeavesObjcopysImageInFlash)
{
    TestProgram program;
    ASSERT_TRUE(program.ok());
    const QByteArray image = program.binary();
    struct Form {
        const char *name;
        std::function<std::unique_ptr<LoadFileInterface>()> open;
    };
    // Each entry opens its file only when the loop calls it, so every form gets a fresh reader.
    // The lambdas refer to program by reference, which must therefore outlive the table.
    const Form forms[] = {
        {"ELF", [&] { return std::make_unique<TestElfLoadFile>(program.elf()); }},
        {"Intel hex", [&] { return std::make_unique<IntelHexLoadFile>(program.hex()); }},
        {"S-record", [&] { return std::make_unique<SRecordLoadFile>(program.srec()); }},
    };
    for (const Form &form : forms) {
        SCOPED_TRACE(form.name);
        Bench b;
        // Something to erase first: the flash starts full of an old program.
        b.flash.eraseAll();
        const std::vector<unsigned char> old(kFlashSize, 0x5A);
        // Poking works only on erased bytes, so the old contents can be laid down only after the
        // eraseAll() above.
        b.flash.pokeBytes(kFlashBase, kFlashSize, old.data());
        std::unique_ptr<LoadFileInterface> file = form.open();
        b.target.checkLoadFileFits(file.get());
        // The outer loadBegin() and loadEnd() join the separate operations into one load. The
        // ranges that the erase records remain known to the steps that follow it.
        b.target.loadBegin();
        b.target.eraseLoadFile(file.get(), "prog", false, false);
        b.target.downloadLoadFile(file.get(), "prog", false, false);
        b.target.flushMemoryInterfaces();
        EXPECT_TRUE(b.target.verifyLoadFile(file.get(), "prog", false, false));
        b.target.loadEnd();
        // The image is sector-aligned at the flash base; what follows it inside its last
        // sector was erased, the rest keeps the old program.
        const QString ours = flashFile(b.flash, program.path(QStringLiteral("flash-%1.bin").arg(form.name)),
                                       unsigned(image.size()));
        const ToolResult cmp = runTool("cmp", {ours, program.path("prog.bin")});
        EXPECT_EQ(cmp.exitCode, 0) << cmp.out.toStdString();
        // Rounds the image size up to whole sectors. An image of 1500 bytes gives (1500 + 1023) /
        // 1024 * 1024 = 2048, so bytes 1500 to 2047 must read 0xFF and the 16 bytes from 2048 must
        // still be 0x5A. An exact multiple of 1024 leaves an empty tail to compare.
        const unsigned sectorEnd = (unsigned(image.size()) + 1023) / 1024 * 1024;
        EXPECT_EQ(b.flash.contents(kFlashBase + image.size(), sectorEnd - image.size()),
                  QByteArray(int(sectorEnd - image.size()), '\xff'));
        EXPECT_EQ(b.flash.contents(kFlashBase + sectorEnd, 16), QByteArray(16, '\x5a'));
    }
}

// The ELF file's sections with one byte of the constant table changed.
std::unique_ptr<TestLoadFile> changedCopy(LoadFileInterface &elf, unsigned address)
{
    // The copy keeps the order, names and addresses of the sections. The test below relies on this
    // when it pairs uploaded sections with these by index.
    auto copy = std::make_unique<TestLoadFile>();
    for (const LoadFileSectionInterface *s : elf.loadFileSections().sections()) {
        QByteArray bytes(reinterpret_cast<const char *>(s->data(false)), int(s->length()));
        // Testing address >= s->address() first keeps the unsigned subtraction from wrapping for
        // sections that lie above the address. The XOR with 0xFF flips every bit, so the byte
        // differs whatever its value was. An address outside all sections leaves the copy
        // unchanged.
        if (address >= s->address() && address - s->address() < s->length())
            bytes[int(address - s->address())] = char(bytes[int(address - s->address())] ^ 0xFF);
        copy->addSection(s->name(), s->address(), bytes);
    }
    return copy;
}

// Works through three states of the same flash: the original program, the copy with one byte
// changed written differentially, and the original again written in full. Each stage starts from
// what the one before left behind, so the blocks cannot be reordered.
TEST(LoadFileDownload, DifferentialDownloadWritesOnlyTheSectorThatDiffers)
{
    TestProgram program(6000);
    ASSERT_TRUE(program.ok());
    QByteArray image = program.binary();
    Bench b;
    TestElfLoadFile elf(program.elf());
    b.target.downloadLoadFile(&elf, "prog.elf", false, false);
    ASSERT_EQ(b.flash.contents(kFlashBase, unsigned(image.size())), image);
    // Rounds up to whole sectors. An image of 6000 bytes would give 7023 / 1024 = 6, the minimum
    // that the next line demands, which leaves sectors on both sides of the fourth one.
    const unsigned sectors = (unsigned(image.size()) + 1023) / 1024;
    ASSERT_GE(sectors, 6u);

    // One byte in the fourth sector changes.
    const unsigned changed = kFlashBase + 3 * 1024 + 100;
    std::unique_ptr<TestLoadFile> next = changedCopy(elf, changed);
    // The expected image gets the same flip as the copy, at offset 3 * 1024 + 100 = 3172. That
    // offset lies in the sector with index 3, which covers 3072 to 4095.
    image[int(changed - kFlashBase)] = char(image[int(changed - kFlashBase)] ^ 0xFF);

    // Compared in pieces of 16 bytes, the changed piece lies in one sector, which the erase
    // widens to; the other pieces compare equal and are left alone.
    b.flash.verifyFragment = 16;
    b.flash.eraseFragment = 16;
    // The initial download above also programmed sectors. Without this reset its work would be
    // counted together with that of the differential pass.
    b.flash.resetCounters();
    b.target.loadBegin();
    b.target.eraseLoadFile(next.get(), "next", false, true);
    b.target.downloadLoadFile(next.get(), "next", false, true);
    EXPECT_TRUE(b.target.verifyLoadFile(next.get(), "next", false, true));
    b.target.loadEnd();
    // The counter holds sector indexes, not addresses. Since the erase blanks the whole 1024
    // bytes, the download must write back the entire sector and not just the changed piece; the
    // comparison of the full image below would expose any bytes left at 0xFF.
    EXPECT_EQ(b.flash.programmedSectors, std::set<unsigned>{3});
    EXPECT_EQ(b.flash.sectorsErased, 1u);
    EXPECT_EQ(b.flash.contents(kFlashBase, unsigned(image.size())).toHex(), image.toHex());

    // The same with the host's setting off: every sector is erased and written again.
    b.flash.resetCounters();
    // The calls below still ask for differential mode with their last argument, yet all sectors
    // are rewritten: the mode takes effect only if the host allows it too.
    b.host.differential = false;
    b.target.loadBegin();
    b.target.eraseLoadFile(&elf, "prog.elf", false, true);
    b.target.downloadLoadFile(&elf, "prog.elf", false, true);
    b.target.loadEnd();
    EXPECT_EQ(b.flash.programmedSectors.size(), size_t(sectors));
    EXPECT_EQ(b.flash.contents(kFlashBase, unsigned(image.size())), program.binary());

    // Verify after a one-byte change fails; reading the memory back names the first
    // differing address.
    b.host.lines.clear();
    // The flash holds the original program again after the full download, while next carries the
    // flipped byte, so exactly one address differs.
    EXPECT_FALSE(b.target.verifyLoadFile(next.get(), "next", false, false));
    EXPECT_EQ(b.host.linesStartingWith("message/104"), QStringList{"message/104 Verify failed"});
    LoadFileSections uploaded;
    // Here next only supplies the layout to read, and the bytes in uploaded come from the flash.
    // That is what makes the comparison with next's own data below meaningful.
    b.target.uploadLoadFile(next.get(), "next", uploaded);
    unsigned firstDifference = 0;
    // The break leaves only the inner loop, and the test of firstDifference in the condition ends
    // the outer one. Zero can stand for "none found" because the flash lies at a base above
    // address 0.
    for (int i = 0; i < uploaded.sections().size() && !firstDifference; ++i) {
        const LoadFileSectionInterface *u = uploaded.sections()[i], *n = next->loadFileSections().sections()[i];
        for (unsigned k = 0; k < u->length(); ++k)
            if (u->data(false)[k] != n->data(false)[k]) {
                firstDifference = u->address() + k;
                break;
            }
    }
    EXPECT_EQ(firstDifference, changed);
}

TEST(LoadFileDownload, FragmentsProgressAndReports)
{
    // One row of the table: how to build the file, an optional setup of the bench, the mode, and
    // the three kinds of output expected. An empty prepare is allowed and is skipped by the loop.
    struct Case {
        const char *name;
        std::function<void(TestLoadFile &)> sections;
        std::function<void(Bench &)> prepare;
        bool differential;
        QStringList requests;
        QStringList progress;
        QStringList messages;
    };
    // With fragments of 4, ten bytes go out as 4, 4 and 2, and the next section starts a new
    // fragment instead of filling up the last. Progress runs on across sections: 4, 8, 10, then 14
    // and 16. Outside differential mode, only the last fragment of the last section is marked
    // final; if that section is excluded, no request carries the mark.
    const QByteArray ten(10, '\1'), six(6, '\2');
    const Case cases[] = {
        {"two sections of 10 and 6 bytes in fragments of 4",
         [&](TestLoadFile &f) { f.addSection(".a", 0x1000, ten); f.addSection(nullptr, 0x2000, six); }, {}, false,
         {"down 1000 4 -", "down 1004 4 -", "down 1008 2 -", "down 2000 4 -", "down 2004 2 final"},
         {"progress 0 16 Programming bytes", "progress 4 -1", "progress 8 -1", "progress 10 -1", "progress 14 -1",
          "progress 16 -1"},
         {"message Programming 0.0 kB of .a addresses 00001000 -- 00001009",
          "message Programming 0.0 kB of addresses 00002000 -- 00002005"}},
        {"a section without bytes is filled with zeros",
         [&](TestLoadFile &f) { f.addSection(".bss", 0x1000, ten, false); }, {}, false,
         {"fill 1000 4", "fill 1004 4", "fill 1008 2"},
         {"progress 0 10 Programming bytes", "progress 4 -1", "progress 8 -1", "progress 10 -1"},
         {"message Programming 0.0 kB of .bss addresses 00001000 -- 00001009"}},
        {"an excluded section is reported and not written; the total closes the progress",
         [&](TestLoadFile &f) { f.addSection(".a", 0x1000, ten); f.addSection(".skip", 0x2000, six); },
         [](Bench &b) { setTargetProperty(b.target, "noLoadSections", ".skip;.other"); }, false,
         {"down 1000 4 -", "down 1004 4 -", "down 1008 2 -"},
         {"progress 0 16 Programming bytes", "progress 4 -1", "progress 8 -1", "progress 10 -1", "progress 10 -1",
          "progress 16 -1"},
         {"message Programming 0.0 kB of .a addresses 00001000 -- 00001009", "message Not loading section .skip"}},
        {"differential: only the bytes inside erased spans, every fragment final",
         [&](TestLoadFile &f) { f.addSection(".a", 0x1000, QByteArray(0x100, '\3')); },
         [](Bench &b) {
             // The ends are inclusive, and the two spans overlap the section's 0x1000-0x10FF on
             // both sides. Only the parts inside the section may be written, and the gap from
             // 0x1040 to 0x107F must stay untouched.
             b.target.erasedCodeRangeSet().add(0x0F00, 0x103F, true);
             b.target.erasedCodeRangeSet().add(0x1080, 0x11FF, true);
         },
         true, {"down 1000 4 final"}, {}, {}},
        {"differential with nothing erased writes nothing",
         [&](TestLoadFile &f) { f.addSection(".a", 0x1000, ten); }, {}, true, {},
         {"progress 0 10 Programming bytes", "progress 10 -1"},
         {"message Programming 0.0 kB of .a addresses 00001000 -- 00001009"}},
        {"a section of length 0 at address 0 after erase-all: reported, nothing written",
         [&](TestLoadFile &f) { f.addSection(".empty", 0, QByteArray()); },
         [](Bench &b) { b.target.erasedCodeRangeSet().add(0, 0xFFFFFFFF, true); }, true, {}, {},
         {"message Programming 0.0 kB of .empty addresses 00000000 -- 00000000"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(0, 0x10000, 0x1000);
        b.flash.downloadFragment = 4;
        TestLoadFile file;
        c.sections(file);
        if (c.prepare)
            c.prepare(b);
        // Calls the section-level routine directly with the bench's own erased set. The length
        // passed is that of all sections, including those excluded from loading, and becomes the
        // total of the progress display: 16 for sections of 10 and 6 bytes.
        b.target.downloadSections(&b.flash, &b.target.erasedCodeRangeSet(), file.loadFileSections().sections(),
                                  file.loadFileSections().length(), false, c.differential);
        // This case produces 48 requests, too many to list in the table, so it is checked by count
        // and by its boundary entries. The row's own request, progress and message lists are not
        // compared.
        if (QString::fromLatin1(c.name).startsWith(QLatin1String("differential: only"))) {
            // 0x1000-0x103F and 0x1080-0x10FF in fragments of 4, every one final.
            EXPECT_EQ(b.flash.requests.size(), 0x10 + 0x20);
            EXPECT_EQ(b.flash.requests.first(), "down 1000 4 final");
            EXPECT_EQ(b.flash.requests.at(0x10), "down 1080 4 final");
            EXPECT_EQ(b.flash.requests.last(), "down 10fc 4 final");
            // Progress closes at the section's full 256 bytes, although only 0x40 + 0x80 = 192
            // bytes lay in erased spans and were written.
            EXPECT_EQ(b.progress().last(), "progress 256 -1");
            continue;
        }
        EXPECT_EQ(b.flash.requests, c.requests);
        EXPECT_EQ(b.progress(), c.progress);
        EXPECT_EQ(b.host.linesStartingWith("message"), c.messages);
    }
}

// A load that ends early must still close what it opened: the host's group gets its "end", the
// target gets its final event, and the exception reaches the caller.
TEST(LoadFileDownload, CancelAndFailureOfAWholeFile)
{
    Bench b(0, 0x10000, 0x1000);
    b.flash.downloadFragment = 4;
    TestLoadFile file;
    file.addSection(".a", 0x1000, QByteArray(12, '\1'));
    b.host.cancelAfter = 1;
    try {
        b.target.downloadLoadFile(&file, "/some/dir/app.hex", false, false);
        ADD_FAILURE() << "not cancelled";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "Download cancelled");
    }
    // Twelve bytes in fragments of 4 would take three requests; the cancel leaves it at the first.
    // The lone request is not final, because more data was due to follow.
    EXPECT_EQ(b.flash.requests, QStringList{"down 1000 4 -"});
    // The title shows only the file name, with the directory part of the path removed.
    EXPECT_EQ(b.host.lines.first(), "begin/c100 Downloading \"app.hex\" to Memory Target");
    EXPECT_EQ(b.host.lines.mid(b.host.lines.size() - 2), (QStringList{"message/104 Download cancelled", "end"}));
    EXPECT_EQ(b.target.events, (QStringList{"loadBeginInitial", "loadEndFinal"}));

    // A memory error: reported as a failed download and passed on unchanged.
    Bench locked(0, 0x10000, 0x1000);
    locked.flash.lockAll();
    try {
        locked.target.downloadLoadFile(&file, "app.hex", false, false);
        ADD_FAILURE() << "no error";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "flash sector at 0x00001000 is locked");
    }
    EXPECT_EQ(locked.host.lines.mid(locked.host.lines.size() - 2), (QStringList{"message/104 Download failed", "end"}));
    // The nesting count must return to zero on the error path as well. A level left over would
    // make the next load look nested inside this one.
    EXPECT_EQ(locked.target.loadNestingLevel(), 0);
}

// Covers equal memory, a difference, a cancel and the special sections in turn. The file object is
// shared by the first two benches, each of which downloads it into its own flash.
TEST(LoadFileVerify, FragmentsDifferencesAndCancel)
{
    Bench b(0, 0x10000, 0x1000);
    b.flash.verifyFragment = 4;
    TestLoadFile file;
    const QByteArray ten(10, '\1'), six(6, '\2');
    file.addSection(".a", 0x1000, ten);
    file.addSection(".b", 0x2000, six);
    b.target.downloadLoadFile(&file, "f", false, false);
    b.flash.requests.clear();
    b.host.lines.clear();
    EXPECT_TRUE(b.target.verifySections(&b.flash, nullptr, file.loadFileSections().sections(), 16, false, false));
    EXPECT_EQ(b.flash.requests, (QStringList{"verify 1000 4", "verify 1004 4", "verify 1008 2", "verify 2000 4",
                                             "verify 2004 2"}));
    EXPECT_EQ(b.progress(), (QStringList{"progress 0 16 Verifying bytes", "progress 4 -1", "progress 8 -1",
                                         "progress 10 -1", "progress 14 -1", "progress 16 -1"}));
    // With a null memory there is nothing to compare, and the verify counts as successful.
    EXPECT_TRUE(b.target.verifySections(nullptr, nullptr, file.loadFileSections().sections(), 16, false, false));

    // A difference in the second fragment: the total is reported there and at the end, and
    // the second section is not looked at.
    QByteArray changed = ten;
    // Offset 5 falls into the second fragment, which covers offsets 4 to 7, so the first fragment
    // still compares equal.
    changed[5] = 9;
    // The sector has to be erased before the poke, since programmed bytes cannot be programmed
    // again. Asking for one byte is enough because the flash widens the erase to the whole sector.
    b.flash.eraseBytes(0x1000, 1, nullptr, nullptr);
    b.flash.pokeBytes(0x1000, 10, reinterpret_cast<const unsigned char *>(changed.constData()));
    // The erase just made was recorded too, and has to go before the requests of the verify are
    // compared.
    b.flash.requests.clear();
    b.host.lines.clear();
    EXPECT_FALSE(b.target.verifyLoadFile(&file, "f", false, false));
    EXPECT_EQ(b.flash.requests, (QStringList{"verify 1000 4", "verify 1004 4"}));
    EXPECT_EQ(b.host.lines, (QStringList{"begin/c100 Verifying \"f\" on Memory Target", "progress 0 16 Verifying bytes",
                                         "message Verifying 0.0 kB of .a addresses 00001000 -- 00001009",
                                         "progress 4 -1", "progress 16 -1", "progress 16 -1",
                                         "message/104 Verify failed", "end"}));

    // Cancel is polled after each equal fragment.
    Bench c(0, 0x10000, 0x1000);
    c.flash.verifyFragment = 4;
    c.target.downloadLoadFile(&file, "f", false, false);
    // Set only after the download, which would otherwise be the operation that gets cancelled.
    c.host.cancelAfter = 0;
    try {
        c.target.verifyLoadFile(&file, "f", false, false);
        ADD_FAILURE() << "not cancelled";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "Verify cancelled");
    }
    EXPECT_TRUE(c.host.lines.contains("message/104 Verify cancelled"));

    // A section without bytes is compared with the zero bytes a download fills it with, and
    // a section of length 0 compares nothing.
    Bench z(0, 0x10000, 0x1000);
    TestLoadFile zeros;
    zeros.addSection(".bss", 0x3000, QByteArray(8, '\0'), false);
    zeros.addSection(".empty", 0, QByteArray());
    // The erased set covers all addresses, including address 0 where the empty section sits.
    // There, a last address worked out as start plus length minus one would wrap to 0xFFFFFFFF, so
    // length 0 needs care.
    z.target.erasedCodeRangeSet().add(0, 0xFFFFFFFF, true);
    // Fails first because the fresh flash reads 0xFF where the section without bytes stands for
    // zeros. Once the download below has filled in those zeros, the same comparison succeeds.
    EXPECT_FALSE(z.target.verifySections(&z.flash, &z.target.erasedCodeRangeSet(), zeros.loadFileSections().sections(),
                                         8, false, false));
    z.target.downloadSections(&z.flash, nullptr, zeros.loadFileSections().sections(), 8, false, false);
    EXPECT_TRUE(z.target.verifySections(&z.flash, &z.target.erasedCodeRangeSet(), zeros.loadFileSections().sections(),
                                        8, false, true));
}

TEST(LoadFileErase, SectionsRangesAndWholeMemories)
{
    // Each row runs its own operation and is then judged by two results: the requests that reached
    // the flash, and the ranges left in the target's code set.
    struct Case {
        const char *name;
        std::function<void(Bench &)> run;
        QStringList requests;
        QString erasedRanges; // the code set after the operation
    };
    // Returns shared ownership because the section lists hold plain pointers. The caller's handle
    // must stay alive until the erase has finished.
    const auto section = [](unsigned address, unsigned length) {
        auto f = std::make_shared<TestLoadFile>();
        f->addSection(".s", address, QByteArray(int(length), '\7'));
        return f;
    };
    const Case cases[] = {
        {"a section inside one sector costs one erase request",
         [&](Bench &b) {
             // The 0x800 bytes make two pieces of 0x400. Erasing the first widens to the sector
             // 0x1000-0x1FFF, so the second is already covered and costs no request, yet progress
             // still counts it.
             auto f = section(0x1000, 0x800);
             b.target.eraseSections(&b.flash, &b.target.erasedCodeRangeSet(), f->loadFileSections().sections(), 0x800,
                                    false, false, true);
             EXPECT_EQ(b.progress(), (QStringList{"progress 0 2048 Erasing bytes", "progress 1024 -1", "progress 2048 -1"}));
         },
         {"erase 1000 1024"}, "1000-1fff"},
        {"a section straddling two sectors erases both",
         [&](Bench &b) {
             // The section runs from 0x1F00 to 0x20FF and fits in a single piece. The one request
             // touches two sectors, and both are recorded as erased.
             auto f = section(0x1F00, 0x200);
             b.target.eraseSections(&b.flash, &b.target.erasedCodeRangeSet(), f->loadFileSections().sections(), 0x200,
                                    false, false, true);
         },
         {"erase 1f00 512"}, "1000-2fff"},
        {"a memory that needs no erase before download records without erasing",
         [&](Bench &b) {
             auto f = section(0x1000, 0x800);
             // With no erase there is no sector to widen to, so the recorded range is exactly the
             // section's own 0x1000-0x17FF. The record is still needed, since a differential
             // download writes only inside recorded ranges.
             b.flash.eraseRequired = false;
             b.target.eraseSections(&b.flash, &b.target.erasedCodeRangeSet(), f->loadFileSections().sections(), 0x800,
                                    false, false, true);
         },
         {}, "1000-17ff"},
        {"a differential erase of unchanged bytes erases and records nothing",
         [&](Bench &b) {
             auto f = section(0x1000, 0x800);
             // Passing null for the set keeps the download from using the code set, which must be
             // empty at the end. The flash then already holds the section's bytes, and both pieces
             // compare equal.
             b.target.downloadSections(&b.flash, nullptr, f->loadFileSections().sections(), 0x800, false, false);
             b.flash.requests.clear();
             b.target.eraseSections(&b.flash, &b.target.erasedCodeRangeSet(), f->loadFileSections().sections(), 0x800,
                                    false, true, true);
         },
         {"verify 1000 1024", "verify 1400 1024"}, ""},
        {"after erase-all a section erase erases nothing",
         [&](Bench &b) {
             auto f = section(0, 0x800);
             // The outer load keeps the range recorded by eraseAll() alive for the nested
             // eraseLoadFile(), which then finds its whole section covered.
             b.target.loadBegin();
             b.target.eraseAll();
             b.flash.requests.clear();
             b.target.eraseLoadFile(f.get(), "f", false, false);
             b.target.loadEnd();
         },
         {}, "0-ffffffff"},
        {"the same range erased twice in one set is erased once",
         [&](Bench &b) {
             // Both calls announce themselves to the host, but the second finds its range inside
             // the sector recorded by the first and sends no request.
             b.target.loadBegin();
             b.target.eraseBytes(&b.flash, &b.target.erasedCodeRangeSet(), 0x1100, 0x100);
             b.target.eraseBytes(&b.flash, &b.target.erasedCodeRangeSet(), 0x1100, 0x100);
             b.target.loadEnd();
             EXPECT_EQ(b.host.linesStartingWith("message"),
                       (QStringList{"message Erasing 0.2 kB of addresses 00001100 -- 000011ff",
                                    "message Erasing 0.2 kB of addresses 00001100 -- 000011ff"}));
         },
         {"erase 1100 256"}, "1000-1fff"},
        {"a range straddling three sectors",
         [&](Bench &b) { b.target.eraseBytes(&b.flash, &b.target.erasedCodeRangeSet(), 0x1FFF, 0x1002); },
         {"erase 1fff 1024", "erase 3000 1"}, "1000-3fff"},
        {"a section of length 0 erases nothing",
         [&](Bench &b) {
             // The empty section lies at address 0, where a computed last address would wrap. It
             // must be reported as 00000000 -- 00000000 and must not stop the section after it
             // from being erased.
             auto f = section(0, 0);
             auto g = section(0x4000, 4);
             LoadFileSectionList both{f->loadFileSections().sections().first(), g->loadFileSections().sections().first()};
             b.target.eraseSections(&b.flash, &b.target.erasedCodeRangeSet(), both, 4, false, false, true);
             EXPECT_TRUE(b.host.lines.contains("message Erasing 0.0 kB of .s addresses 00000000 -- 00000000"));
         },
         {"erase 4000 4"}, "4000-4fff"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(0, 0x10000, 0x1000);
        // Sets the piece size that the expected requests depend on. For the range of 0x1002 bytes
        // from 0x1FFF, the first piece of 1024 bytes ends at 0x23FE and widens to 0x1000-0x2FFF.
        // Work resumes at the first address not yet erased, 0x3000, which is also the last of the
        // range, so one byte remains.
        b.flash.eraseFragment = 0x400;
        b.flash.verifyFragment = 0x400;
        c.run(b);
        EXPECT_EQ(b.flash.requests, c.requests);
        QStringList ranges;
        for (int i = 0; i < b.target.erasedCodeRangeSet().count(); ++i)
            ranges.append(QStringLiteral("%1-%2").arg(b.target.erasedCodeRangeSet().at(i).start(), 0, 16)
                              .arg(b.target.erasedCodeRangeSet().at(i).end(), 0, 16));
        // Neighbouring ranges are expected to merge: 0x1000-0x2FFF followed by 0x3000-0x3FFF must
        // read as the single range 1000-3fff.
        EXPECT_EQ(ranges.join(' '), c.erasedRanges);
    }
}

TEST(LoadFileErase, LockUnlockAndBlankCheck)
{
    // Four sectors of 0x1000 bytes. Lock state and contents carry over from step to step, so the
    // order of the blocks matters.
    Bench b(0, 0x4000, 0x1000);
    const unsigned char byte = 0;
    // Locking a range straddling two sectors locks both; a locked sector refuses writes and
    // erases, with the failure reported by the range erase.
    b.target.lockBytes(&b.flash, 0xF00, 0x200);
    EXPECT_TRUE(b.flash.locked(0));
    EXPECT_TRUE(b.flash.locked(1));
    EXPECT_FALSE(b.flash.locked(2));
    EXPECT_EQ(b.host.lines.first(), "begin/c100 Locking memory range");
    EXPECT_TRUE(b.host.lines.contains("message Locking 0.5 kB of addresses 00000f00 -- 000010ff"));
    EXPECT_THROW(b.flash.pokeBytes(0x1800, 1, &byte), HException);
    b.host.lines.clear();
    AddressRanges erased;
    try {
        // The range covers sector 1, which is locked, and sector 2, which is not. The failure
        // comes at the first of them, and the set must stay empty: a range recorded without being
        // erased would make later erases skip it.
        b.target.eraseBytes(&b.flash, &erased, 0x1000, 0x2000);
        ADD_FAILURE() << "erased a locked sector";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "flash sector at 0x00001000 is locked");
    }
    EXPECT_EQ(b.host.lines.mid(b.host.lines.size() - 2), (QStringList{"message/104 Erase failed", "end"}));
    EXPECT_EQ(erased.count(), 0);

    // Unlocking a single byte frees its whole sector but not the neighbour, so sector 0 stays
    // locked.
    b.target.unlockBytes(&b.flash, 0x1000, 1);
    EXPECT_TRUE(b.flash.locked(0));
    EXPECT_FALSE(b.flash.locked(1));
    b.flash.pokeBytes(0x1800, 1, &byte);
    EXPECT_FALSE(b.flash.blankCheckAll());
    const unsigned char one = 1, erasedByte = 0xFF;
    try {
        b.flash.pokeBytes(0x1800, 1, &one);
        ADD_FAILURE() << "programmed over a programmed byte";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "flash at 0x00001800 is not erased");
    }
    b.flash.pokeBytes(0x1800, 1, &erasedByte);
    EXPECT_EQ(b.flash.contents(0x1800, 1), QByteArray(1, '\0')) << "writing 0xFF programs nothing";
    // The set is still empty after the failed erase, so this one really reaches the flash. Sector
    // 1 is the only one that was written, which is why erasing it makes the whole memory blank.
    b.target.eraseBytes(&b.flash, &erased, 0x1800, 1);
    EXPECT_TRUE(b.flash.blankCheckAll());

    // Whole memory operations.
    b.host.lines.clear();
    b.target.lockAll(&b.flash, "FLASH");
    EXPECT_EQ(b.host.lines, (QStringList{"begin/c100 Locking all memory", "progress 0 10 Locking entire FLASH memory",
                                         "progress 10 -1", "end"}));
    EXPECT_THROW(b.target.eraseAll(&b.flash, "FLASH"), HException);
    b.host.lines.clear();
    // Without arguments the target picks its memories and their names itself. The bench passes one
    // flash in both places, and the single progress pair shows that it is handled once.
    b.target.unlockAll();
    EXPECT_EQ(b.host.lines, (QStringList{"begin/c100 Unlocking all memory", "progress 0 10 Unlocking entire FLASH memory",
                                         "progress 10 -1", "end"}));
    EXPECT_FALSE(b.flash.locked(0));
    b.host.lines.clear();
    b.target.eraseAll();
    EXPECT_EQ(b.host.lines, (QStringList{"begin/c100 Erasing all memory", "progress 0 10 Erasing entire FLASH memory",
                                         "progress 10 -1", "end"}));

    // Sections: locked in fragments, with a cancel checked after each.
    TestLoadFile file;
    // 0x1800 bytes are 6144, locked as one piece of 4096 and a rest of 2048.
    file.addSection(".boot", 0x0, QByteArray(0x1800, '\1'));
    setTargetProperty(b.target, "noLoadSections", ".boot");
    b.flash.requests.clear();
    b.target.lockSections(&b.flash, file.loadFileSections().sections(), 0x1800);
    EXPECT_EQ(b.flash.requests, (QStringList{"lock 0 4096", "lock 1000 2048"})) << "not excluded by noLoadSections";
    b.target.unlockAll();
    // Set after unlockAll(), so that the cancel meets the lock below.
    b.host.cancelAfter = 0;
    b.host.lines.clear();
    try {
        b.target.lockBytes(&b.flash, 0, 0x2000);
        ADD_FAILURE() << "not cancelled";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "Lock cancelled");
    }
    EXPECT_TRUE(b.host.lines.contains("message/104 Lock cancelled"));

    // The target's blank check is not offered by the base.
    try {
        b.target.blankCheckAll();
        ADD_FAILURE() << "blank check succeeded";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "Blank check not possible on this target interface");
    }
}

TEST(LoadFileUpload, UploadEqualsTheDownloadedImage)
{
    TestProgram program;
    ASSERT_TRUE(program.ok());
    Bench b;
    // A piece size that does not divide the sector size of 1024 makes fragments cross sector
    // boundaries. The same setting also governs the pieces of an upload.
    b.flash.downloadFragment = 1000;
    TestElfLoadFile elf(program.elf());
    b.target.downloadLoadFile(&elf, "prog.elf", false, false);
    LoadFileSections uploaded;
    b.host.lines.clear();
    b.target.uploadLoadFile(&elf, "/x/prog.elf", uploaded);
    const auto &original = elf.loadFileSections().sections();
    // Has to be an ASSERT, because the loop indexes both lists with the same counter.
    ASSERT_EQ(uploaded.sections().size(), original.size());
    for (int i = 0; i < original.size(); ++i) {
        SCOPED_TRACE(original[i]->name());
        EXPECT_STREQ(uploaded.sections()[i]->name(), original[i]->name());
        EXPECT_EQ(uploaded.sections()[i]->address(), original[i]->address());
        EXPECT_TRUE(*uploaded.sections()[i] == *original[i]);
    }
    EXPECT_EQ(b.host.lines.first(), "begin/c100 Uploading prog.elf from Memory Target");
    EXPECT_EQ(b.host.lines.last(), "message/100 Upload complete");
    EXPECT_TRUE(b.host.lines.contains(QStringLiteral("message uploading section .vectors: size 0x8, addr 0x8000000")));

    // Fragments of 4 over sections of 10 and 6 bytes.
    Bench small(0, 0x10000, 0x1000);
    small.flash.downloadFragment = 4;
    // This file is never downloaded. Its sections only tell the upload where to read, so the
    // result is the 0xFF of an erased flash and not the bytes 1 and 2 given here.
    TestLoadFile file;
    file.addSection(".a", 0x1000, QByteArray(10, '\1'));
    file.addSection(".b", 0x2000, QByteArray(6, '\2'));
    LoadFileSectionList list;
    small.target.uploadSections(&small.flash, file.loadFileSections().sections(), 16, list);
    EXPECT_EQ(small.progress(), (QStringList{"progress 0 16 Uploading bytes", "progress 4 -1", "progress 8 -1",
                                             "progress 10 -1", "progress 14 -1", "progress 16 -1"}));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(list[1]->data(false)), 6), QByteArray(6, '\xff'));
    // Sections that uploadSections() puts into a plain list belong to the caller and are deleted
    // here.
    qDeleteAll(list);

    // A memory error: the sections read before stay, the group closes, then the report.
    Bench failing(0, 0x10000, 0x1000);
    TestLoadFile outside;
    outside.addSection(".in", 0x100, QByteArray(4, '\1'));
    // 0x20000 lies beyond the flash of 0x10000 bytes, so reading the second section throws after
    // the first has already been stored.
    outside.addSection(".out", 0x20000, QByteArray(4, '\1'));
    LoadFileSections partial;
    EXPECT_THROW(failing.target.uploadLoadFile(&outside, "o", partial), HException);
    EXPECT_EQ(partial.sections().size(), 1);
    EXPECT_EQ(failing.host.lines.mid(failing.host.lines.size() - 2), (QStringList{"end", "message/104 Upload failed"}));
}

TEST(LoadFileFit, AgainstTheProjectsMemoryMap)
{
    TestProgram program;
    ASSERT_TRUE(program.ok());
    MemoryMap map;
    ASSERT_TRUE(map.loadFromString("<Board name=\"B\">"
                                   "<MemorySegment name=\"FLASH\" start=\"0x08000000\" size=\"0x10000\"/>"
                                   "<MemorySegment name=\"RAM\" start=\"0x20000000\" size=\"0x4000\"/>"
                                   "</Board>"));
    Bench b;
    // The flash brings a range of its own. It is cleared so that only the segments of the memory
    // map decide what fits.
    b.flash.addressRanges()->clear();
    TargetInterface::addMemoryMapSegments(map, *b.flash.addressRanges());
    ASSERT_EQ(b.flash.addressRanges()->count(), 2);
    TestElfLoadFile elf(program.elf());
    b.target.checkLoadFileFits(&elf);

    // The last address is start plus length minus one: 0x0800FF00 with 0x100 bytes ends at
    // 0x0800FFFF and fits, and one byte more reaches 0x08010000. In the case across two regions
    // both ends lie in described memory, but the gap between them does not, so checking only the
    // ends would be wrong.
    struct Case {
        const char *name;
        unsigned address, length;
        const char *message; // null: fits
    };
    const Case cases[] = {
        {"the end of flash", 0x0800FF00, 0x100, nullptr},
        {"one byte past flash", 0x0800FF00, 0x101, "The 0x0800FF00 - 0x08010000 load section does not fit the target description."},
        {"across two regions", 0x0800FFFC, 0x17FF0005, "The 0x0800FFFC - 0x20000000 load section does not fit the target description."},
        {"below flash", 0x07FFFFFF, 2, "The 0x07FFFFFF - 0x08000000 load section does not fit the target description."},
        {"an empty section anywhere", 0, 0, nullptr},
        {"in RAM", 0x20003FF0, 16, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoadFileSectionList sections;
        // Data is null because only address and length matter for the fit. The list merely points
        // to this local section, which must not be deleted through it.
        StandardLoadFileSection s(".x", c.address, c.length, nullptr);
        sections.append(&s);
        try {
            b.target.checkSectionsFit(&b.flash, sections);
            EXPECT_EQ(c.message, nullptr);
        } catch (const HException &e) {
            // A case expected to fit has no message. The placeholder turns an unexpected exception
            // into a readable mismatch instead of a null string.
            EXPECT_EQ(e.message(), QLatin1String(c.message ? c.message : "(fits)"));
        }
    }
    // A memory without a description takes everything.
    Bench free;
    free.flash.addressRanges()->clear();
    // Ends exactly at 0xFFFFFFFF, where start plus length wraps to 0. Nothing catches an exception
    // here, so a refusal would fail the test.
    StandardLoadFileSection anywhere(".x", 0xFFFFFF00, 0x100, nullptr);
    free.target.checkSectionsFit(&free.flash, LoadFileSectionList{&anywhere});
}

} // namespace
