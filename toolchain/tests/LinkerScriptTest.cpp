// Linker scripts generated from memory maps and section placements: the section records, the
// layout of single sections, the script frame (compared text for text with a golden script per
// shipped board), and the shipped boards' scripts given to the real GNU linker and run under qemu.
#include "ARMRulesSupport.h"

#include "buildsystem/GCCDiagnosticParser.h"
#include "buildsystem/tests/BuildEngineSupport.h"
#include "foundation/Bookmark.h"
#include "project/MemoryMap.h"
#include "tests/common/TestUtil.h"
#include "toolchain/ARMLinkerScript.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMap>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>

#include <memory>
#include <vector>

using namespace dravo::test;

namespace {

// The directory of the shipped memory maps and the one section placement that boardScript loads.
// It is set during static initialisation, before the test bodies run.
const QString targets = sourcePath(QStringLiteral("toolchain/data/targets"));

// Parses a memory map held in the test itself. A parse error is recorded with EXPECT, since ASSERT
// needs a void function, so the caller still gets a map object, never null, and the test goes on
// with whatever was loaded.
std::unique_ptr<MemoryMap> mapFromText(const char *text)
{
    auto map = std::make_unique<MemoryMap>();
    EXPECT_TRUE(map->loadFromString(text)) << text;
    return map;
}

std::unique_ptr<MemoryMap> mapFromFile(const QString &path)
{
    auto map = std::make_unique<MemoryMap>();
    EXPECT_TRUE(map->load(path, QString(), false)) << qPrintable(path);
    return map;
}

// The outcome of one generation. The fields are kept apart because a test may need to see a false
// result together with the state of the file and the exact messages.
struct Generated
{
    bool written = false;
    QString script;     // empty when no file is left
    QStringList calls;  // what the builder was told
};

// Runs createLinkerScript for the Debug configuration and gathers everything it leaves behind. The
// maps are borrowed for the call only; placement may be null, which stands for a project without a
// section placement.
Generated generate(ARMWorld &w, const QString &path, bool checks, MemoryMap *map, MemoryMap *placement)
{
    RecordingBuilder builder;
    Generated g;
    g.written = w.rules->createLinkerScript(w.project, QStringLiteral("Debug"), &builder, path, checks, map, placement);
    // The file is read back whatever the result was, so a script left behind by a failed
    // generation shows up in the outcome instead of being hidden by it.
    if (QFileInfo::exists(path))
        g.script = QString::fromUtf8(readFile(path));
    g.calls = builder.calls;
    return g;
}

// Shorthand for maps given as text: the script goes to gen.ld in the world's directory. Both maps
// die on return, which is fine because the outcome holds only text and a flag.
Generated generate(ARMWorld &w, bool checks, const char *map, const char *placement = nullptr)
{
    auto mm = mapFromText(map);
    std::unique_ptr<MemoryMap> pm = placement ? mapFromText(placement) : nullptr;
    return generate(w, w.dir.filePath(QStringLiteral("gen.ld")), checks, mm.get(), pm.get());
}

// The text between "SECTIONS\n{\n" + boundary and size lines and the closing brace: the output
// sections alone.
QString sectionsPart(const QString &script)
{
    // The heap size is the last line of the fixed head, and the first blank line after it ends the
    // head; the + 2 steps over both newlines. At the other end, an output section's own brace is
    // followed by a single newline or a fill value, so "}\n\n" is found only where SECTIONS
    // closes.
    const qsizetype heap = script.indexOf(QStringLiteral("  __HEAPSIZE__"));
    const qsizetype from = script.indexOf(QStringLiteral("\n\n"), heap) + 2;
    return script.mid(from, script.lastIndexOf(QStringLiteral("}\n\n")) - from);
}

// What a finished program returned. An exit code of -1 stands for every run without a regular
// exit: one that did not start, ran out of time or crashed.
struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program to its end and keeps its two output streams apart, so tests can parse standard
// output without warnings mixed in. The limit covers the run after the start, not the start
// itself.
ToolRun run(const QString &program, const QStringList &arguments, int timeoutMs = 20000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(program, arguments);
    ToolRun r;
    // A program that cannot be started and one that runs too long end up here alike. After the
    // kill the second wait collects the process, so that the QProcess is not destroyed while its
    // child still runs.
    if (!p.waitForStarted() || !p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("did not finish: ") + program;
        return r;
    }
    // exitCode() means something only after a normal exit, so a crash is turned into -1 and cannot
    // pass for success.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

TEST(LinkerScriptSection, ChainsNamesAndBlanks)
{
    MemoryMap map;
    ASSERT_TRUE(map.loadFromString("<Root><MemorySegment name=\"Ext RAM\"><ProgramSection name=\".data\"/>"
                                   "<ProgramSection name=\"vectors\"/><ProgramSection name=\"my  code\"/>"
                                   "<ProgramSection name=\"\"/></MemorySegment></Root>"));
    const MemoryMapElement *segment = map.getSegments(false).first();
    const MemoryMapElementList e = MemoryMap::getSections(segment, true);
    ASSERT_EQ(e.size(), 4);
    // Each record gets its predecessor in the constructor, and that is what makes a and b no
    // longer the last of their segment. The fourth starts a chain of its own with a null
    // predecessor, so c remains the last of the first chain.
    Section a(nullptr, e[0], segment), b(&a, e[1], segment), c(&b, e[2], segment), d(nullptr, e[3], segment);
    EXPECT_FALSE(a.lastInSegment);
    EXPECT_FALSE(b.lastInSegment);
    EXPECT_TRUE(c.lastInSegment);
    EXPECT_EQ(c.parent, &b);
    // The flag of name() drops a leading dot. Blanks become underscores one for one, so the two
    // blanks in "my  code" give "my__code", and an empty name stays empty in both forms.
    const struct
    {
        const Section *s;
        const char *withDot, *stripped;
    } names[] = {{&a, ".data", "data"}, {&b, "vectors", "vectors"}, {&c, "my__code", "my__code"}, {&d, "", ""}};
    for (const auto &n : names) {
        EXPECT_EQ(n.s->name(false), QLatin1String(n.withDot));
        EXPECT_EQ(n.s->name(true), QLatin1String(n.stripped));
    }
    EXPECT_EQ(getMemoryMapElementName(segment), QStringLiteral("Ext_RAM"));
}

// One memory map, no placement, checks off: the output sections as written.
struct LayoutCase
{
    const char *what;
    const char *map;
    const char *sections; // the expected output sections, or the expected error
    // When set, sections holds the text of the error, without the "error " that the recording
    // builder puts in front of it.
    bool fails = false;
};

// Positions are symbolic, built from the predecessor. A section that runs elsewhere passes on the
// end of its stored image: .rodata follows .data at __data_load_start__ + SIZEOF(.data) in ROM,
// not at __data_end__, which is in RAM. Segment ranges exclude their end: with start 0x100 and
// size 0x100, 0x1ff is the last address and 0x200 is refused. The segment at 0xffff0000 with size
// 0x10000 ends at 0x100000000, which needs more than 32 bits, yet 0xfffffff0 must count as inside
// it.
const LayoutCase layoutCases[] = {
    {"first section at the segment start, the next at its predecessor's end, no load attribute is NOLOAD",
     "<Root><MemorySegment name=\"RAM\" start=\"0x1000\" size=\"0x100\">"
     "<ProgramSection name=\".text\" load=\"Yes\"/><ProgramSection name=\"bss\" load=\"yes\"/>"
     "</MemorySegment></Root>",
     "  __text_load_start__ = __RAM_segment_start__;\n"
     "  .text __RAM_segment_start__ : AT(__RAM_segment_start__)\n"
     "  {\n"
     "    __text_start__ = .;\n"
     "    *(.text .text.* .glue_7t .glue_7 .gnu.linkonce.t.* .gcc_except_table .ARM.extab* .gnu.linkonce.armextab.*)\n"
     "  }\n"
     "  __text_end__ = __text_start__ + SIZEOF(.text);\n\n"
     "  __text_load_end__ = __text_end__;\n\n"
     "  __bss_load_start__ = __text_end__;\n"
     "  bss __text_end__ (NOLOAD) : AT(__text_end__)\n"
     "  {\n"
     "    __bss_start__ = .;\n"
     "    *(bss bss.*)\n"
     "  }\n"
     "  __bss_end__ = __bss_start__ + SIZEOF(bss);\n\n"
     "  __bss_load_end__ = __bss_end__;\n\n"
     "  __RAM_segment_used_end__ = __text_end__ + SIZEOF(bss);\n\n"},
    {"alignment 4 wraps the start, 1 and 0 do not, an absolute start is never aligned; size with and without "
     "alignment; fill, address and end symbols; a blank in a name",
     "<Root><MemorySegment name=\"Ext RAM\" start=\"0x1000\" size=\"0x1000\">"
     "<ProgramSection name=\"a\" alignment=\"4\" size=\"0x40\" fill=\"0xff\" address_symbol=\"A0\" end_symbol=\"A1\"/>"
     "<ProgramSection name=\"b\" alignment=\"1\" size=\"__B__\"/>"
     "<ProgramSection name=\"my c\" alignment=\"0\"/>"
     "<ProgramSection name=\"d\" alignment=\"4\" start=\"0x1800\" size=\"8\"/>"
     "</MemorySegment></Root>",
     "  __a_load_start__ = ALIGN(__Ext_RAM_segment_start__ , 4);\n"
     "  a ALIGN(__Ext_RAM_segment_start__ , 4) (NOLOAD) : AT(ALIGN(__Ext_RAM_segment_start__ , 4))\n"
     "  {\n"
     "    __a_start__ = .;\n"
     "    A0 =   __a_start__;\n"
     "    *(a a.*)\n"
     "    . = ALIGN(MAX(__a_start__ + 0x40 , .), 4);\n"
     "  } =0xff\n"
     "  __a_end__ = __a_start__ + SIZEOF(a);\n\n"
     "  A1 =   __a_end__;\n"
     "  __a_load_end__ = __a_end__;\n\n"
     "  __b_load_start__ = __a_end__;\n"
     "  b __a_end__ (NOLOAD) : AT(__a_end__)\n"
     "  {\n"
     "    __b_start__ = .;\n"
     "    *(b b.*)\n"
     "    . = ALIGN(MAX(__b_start__ + __B__ , .), 1);\n"
     "  }\n"
     "  __b_end__ = __b_start__ + SIZEOF(b);\n\n"
     "  __b_load_end__ = __b_end__;\n\n"
     "  __my_c_load_start__ = __b_end__;\n"
     "  my_c __b_end__ (NOLOAD) : AT(__b_end__)\n"
     "  {\n"
     "    __my_c_start__ = .;\n"
     "    *(my_c my_c.*)\n"
     "  }\n"
     "  __my_c_end__ = __my_c_start__ + SIZEOF(my_c);\n\n"
     "  __my_c_load_end__ = __my_c_end__;\n\n"
     "  __d_load_start__ = 0x00001800;\n"
     "  d 0x00001800 (NOLOAD) : AT(0x00001800)\n"
     "  {\n"
     "    __d_start__ = .;\n"
     "    *(d d.*)\n"
     "    . = ALIGN(MAX(__d_start__ + 8 , .), 4);\n"
     "  }\n"
     "  __d_end__ = __d_start__ + SIZEOF(d);\n\n"
     "  __d_load_end__ = __d_end__;\n\n"
     "  __Ext_RAM_segment_used_end__ = 0x00001800 + SIZEOF(d);\n\n"},
    {"a load section runs in a run section of another segment, written before it although listed after it; "
     "the next section follows its stored image",
     "<Root><MemorySegment name=\"ROM\" start=\"0\" size=\"0x100\">"
     "<ProgramSection name=\".data\" load=\"Yes\" runin=\".data_run\" inputsections=\"*(.d)\"/>"
     "<ProgramSection name=\".rodata\" load=\"Yes\"/></MemorySegment>"
     "<MemorySegment name=\"RAM\" start=\"0x20000000\" size=\"0x100\">"
     "<ProgramSection name=\".data_run\" alignment=\"4\"/></MemorySegment></Root>",
     "  __data_load_start__ = __ROM_segment_start__;\n"
     "  .data ALIGN(__RAM_segment_start__ , 4) : AT(__ROM_segment_start__)\n"
     "  {\n"
     "    __data_start__ = .;\n"
     "    *(.d)\n"
     "  }\n"
     "  __data_end__ = __data_start__ + SIZEOF(.data);\n\n"
     "  __data_load_end__ = __data_load_start__ + SIZEOF(.data);\n\n"
     "  .data_run ALIGN(__RAM_segment_start__ , 4) (NOLOAD) :\n"
     "  {\n"
     "    __data_run_start__ = .;\n"
     "    . = MAX(__data_run_start__ + SIZEOF(.data), .);\n"
     "  }\n"
     "  __data_run_end__ = __data_run_start__ + SIZEOF(.data_run);\n\n"
     "  __data_run_load_end__ = __data_run_end__;\n\n"
     "  __RAM_segment_used_end__ = ALIGN(__RAM_segment_start__ , 4) + SIZEOF(.data_run);\n\n"
     "  __rodata_load_start__ = __data_load_start__ + SIZEOF(.data);\n"
     "  .rodata __data_load_start__ + SIZEOF(.data) : AT(__data_load_start__ + SIZEOF(.data))\n"
     "  {\n"
     "    __rodata_start__ = .;\n"
     "    *(.rodata .rodata.* .gnu.linkonce.r.*)\n"
     "  }\n"
     "  __rodata_end__ = __rodata_start__ + SIZEOF(.rodata);\n\n"
     "  __rodata_load_end__ = __rodata_end__;\n\n"
     "  __ROM_segment_used_end__ = __data_load_start__ + SIZEOF(.data) + SIZEOF(.rodata);\n\n"},
    {"a run section after a load section: the code runs where the run section starts",
     "<Root><MemorySegment name=\"RAM\" start=\"0x20000000\" size=\"0x100\">"
     "<ProgramSection name=\"fast\" load=\"Yes\" runin=\"far\"/>"
     "<ProgramSection name=\"run\" alignment=\"0\"/></MemorySegment>"
     "<MemorySegment name=\"ROM\" start=\"0\" size=\"0x100\">"
     "<ProgramSection name=\"x\" load=\"Yes\" runin=\"run\"/></MemorySegment>"
     "<MemorySegment name=\"FAR\" start=\"0x30000000\" size=\"0x100\"><ProgramSection name=\"far\"/>"
     "</MemorySegment></Root>",
     "  x ALIGN(__fast_load_start__ + SIZEOF(fast) , 0) : AT(__ROM_segment_start__)\n"},
    {"an absolute start at the segment's end is outside it",
     "<Root><MemorySegment name=\"S\" start=\"0x100\" size=\"0x100\"><ProgramSection name=\"in\" start=\"0x100\"/>"
     "<ProgramSection name=\"out\" start=\"0x200\"/></MemorySegment></Root>",
     "The out section has been placed at an absolute address outside of its segment range.", true},
    {"a segment that ends at the top of the address space holds its last address",
     "<Root><MemorySegment name=\"S\" start=\"0xffff0000\" size=\"0x10000\">"
     "<ProgramSection name=\"top\" start=\"0xfffffff0\"/></MemorySegment></Root>",
     "  top 0xfffffff0 (NOLOAD) : AT(0xfffffff0)\n"},
    {"a load section just before its own run section is a cycle",
     "<Root><MemorySegment name=\"S\" start=\"0\" size=\"0x100\"><ProgramSection name=\"l\" runin=\"r\"/>"
     "<ProgramSection name=\"r\"/></MemorySegment></Root>",
     "cyclic memory section dependency with section l", true},
    {"a run section that itself runs elsewhere",
     "<Root><MemorySegment name=\"S\" start=\"0\" size=\"0x100\"><ProgramSection name=\"a\" runin=\"b\"/>"
     "</MemorySegment><MemorySegment name=\"T\" start=\"0x1000\" size=\"0x100\">"
     "<ProgramSection name=\"b\" runin=\"c\"/><ProgramSection name=\"c\"/></MemorySegment></Root>",
     "run section b cannot have run in sections", true},
    {"a runin that names no section",
     "<Root><MemorySegment name=\"S\" start=\"0\" size=\"0x100\"><ProgramSection name=\".x\" runin=\".nowhere\"/>"
     "</MemorySegment></Root>",
     "cannot find run section .nowhere referenced in x", true},
};

// Generates a script for each case and compares either the output sections or the error. Failing
// cases are run twice, once through the rules, which report to the builder, and once through
// layoutMemorySection, which throws.
TEST(LinkerScriptLayout, Sections)
{
    for (const LayoutCase &c : layoutCases) {
        SCOPED_TRACE(c.what);
        ARMWorld w;
        const QString path = w.dir.filePath(QStringLiteral("gen.ld"));
        // An old script is in place before each generation. Without it, the check that a failure
        // leaves no file would also pass for a generator that simply never wrote one.
        writeFile(path, "stale script\n");
        auto map = mapFromText(c.map);
        const Generated g = generate(w, path, false, map.get(), nullptr);
        if (c.fails) {
            EXPECT_FALSE(g.written);
            // Comparing the whole list also demands that the error is reported once and that
            // nothing else is said.
            EXPECT_EQ(g.calls, QStringList{"error " + QString::fromLatin1(c.sections)});
            EXPECT_FALSE(QFileInfo::exists(path)) << "a failed generation leaves no script";
            // The writer's own error type, which callers catch by type.
            std::vector<std::unique_ptr<Section>> records;
            // records owns the sections and all lends them out. Sections point to their
            // predecessors, so they are allocated one by one: stored by value they would move when
            // the vector grows, and those pointers would dangle.
            QList<Section *> all;
            for (const MemoryMapElement *segment : map->getSegments(true)) {
                // The chain starts anew in each segment, as a section can follow only a section of
                // its own segment.
                Section *previous = nullptr;
                for (const MemoryMapElement *section : MemoryMap::getSections(segment, true)) {
                    records.push_back(std::make_unique<Section>(previous, section, segment));
                    // The assignment inside the call makes the new record the predecessor of the
                    // next one as well.
                    all.append(previous = records.back().get());
                }
            }
            QString text;
            // The text written here is not looked at; the stream is needed only because the layout
            // function writes to one.
            QTextStream out(&text);
            try {
                // Every call gets the full list, since runin may name a section of another
                // segment, as "a" in S names "b" in T. The first section that cannot be laid out
                // ends the loop with the exception.
                for (Section *s : all)
                    layoutMemorySection(map.get(), out, all, s, false);
                ADD_FAILURE() << "no LinkerScriptError";
            } catch (const LinkerScriptError &e) {
                // The reason is the bare message. The "error " seen in the builder's calls is not
                // part of it.
                EXPECT_EQ(e.reason, QString::fromLatin1(c.sections));
            }
            continue;
        }
        EXPECT_TRUE(g.written);
        EXPECT_TRUE(g.calls.isEmpty()) << qPrintable(g.calls.join('\n'));
        // These scripts are generated with checks off, so no assertion may appear between the
        // sections; OverflowAndOverlapAssertions covers the other setting.
        EXPECT_FALSE(g.script.contains(QStringLiteral("ASSERT")));
        const QString expected = QString::fromLatin1(c.sections);
        // The start of the expected text selects the comparison. Text that begins with a symbol
        // line, such as "  __text_load_start__", is the complete list of output sections and must
        // match exactly; a single line such as "  top 0xfffffff0 ..." only has to occur somewhere.
        // A new case that gives the full text must therefore start with its load start symbol.
        if (expected.startsWith(QStringLiteral("  __")))
            EXPECT_EQ(sectionsPart(g.script).toStdString(), expected.toStdString());
        else
            EXPECT_TRUE(g.script.contains(expected)) << qPrintable(g.script);
    }
}

// The linker shows where a section that runs in another segment's run section ends up: at the
// run section's start, also when the run section follows a section stored here that runs
// elsewhere (its own start is then that section's stored image, not its run address).
TEST(LinkerScriptLayout, ALoadSectionRunsWhereItsRunSectionStarts)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-as");
    DRAVO_REQUIRE_TOOL("arm-none-eabi-ld");
    DRAVO_REQUIRE_TOOL("arm-none-eabi-nm");
    ARMWorld w;
    const QString script = w.dir.filePath(QStringLiteral("run.ld"));
    // Three segments are needed: x is stored in ROM and runs in run, while run itself comes after
    // fast, which is stored in RAM but runs in FAR. If run took its start from the address where
    // fast runs, x would land near 0x30000000.
    auto map = mapFromText("<Root><MemorySegment name=\"RAM\" start=\"0x20000000\" size=\"0x100\">"
                           "<ProgramSection name=\"fast\" load=\"Yes\" runin=\"far\"/>"
                           "<ProgramSection name=\"run\" alignment=\"8\"/></MemorySegment>"
                           "<MemorySegment name=\"ROM\" start=\"0\" size=\"0x100\">"
                           "<ProgramSection name=\"x\" load=\"Yes\" runin=\"run\"/></MemorySegment>"
                           "<MemorySegment name=\"FAR\" start=\"0x30000000\" size=\"0x100\">"
                           "<ProgramSection name=\"far\"/></MemorySegment></Root>");
    // Checks are on here, so the successful link below also shows that the script's own assertions
    // hold for this layout.
    ASSERT_TRUE(generate(w, script, true, map.get(), nullptr).written);
    const QString source = w.dir.filePath(QStringLiteral("run.s"));
    const QString object = w.dir.filePath(QStringLiteral("run.o"));
    const QString elf = w.dir.filePath(QStringLiteral("run.elf"));
    // The sizes are chosen to make the alignment count: fast has three words, 12 bytes, so its
    // image ends at 0x2000000c and the alignment of 8 lifts run to 0x20000010. The "a" flag is
    // needed, because the linker gives no memory to sections without it. The label x_code marks
    // the first byte of x, so that nm shows its run address.
    writeFile(source, ".section x, \"ax\"\nx_code: .word 1, 2\n.section fast, \"ax\"\n.word 3, 4, 5\n");
    ASSERT_EQ(run(QStringLiteral("arm-none-eabi-as"), {source, "-o", object}).exitCode, 0);
    // The linker is called directly and not through gcc, so no start-up file or library adds
    // sections that would shift these addresses.
    const ToolRun l = run(QStringLiteral("arm-none-eabi-ld"), {"-T", script, object, "-o", elf});
    ASSERT_EQ(l.exitCode, 0) << qPrintable(l.err);
    QMap<QString, QString> symbols;
    // An nm line for a defined symbol reads address, type letter, name, so its first and last
    // words are the pair wanted. Addresses are eight hex digits without 0x, which is why the
    // expected values are written that way. The loop walks the list that split returns; it owns
    // its strings and outlives the temporary ToolRun.
    for (const QString &line : run(QStringLiteral("arm-none-eabi-nm"), {elf}).out.split('\n', Qt::SkipEmptyParts)) {
        const QStringList words = line.split(' ');
        symbols[words.last()] = words.first();
    }
    // fast is stored at 0x20000000 (12 bytes) and runs at 0x30000000; run starts after its image.
    EXPECT_EQ(symbols.value("__run_start__"), QStringLiteral("20000010"));
    EXPECT_EQ(symbols.value("x_code"), symbols.value("__run_start__"));
    // The stored image of x stays at the start of ROM while its code runs in RAM, so load and run
    // addresses differ.
    EXPECT_EQ(symbols.value("__x_load_start__"), QStringLiteral("00000000"));
    EXPECT_EQ(symbols.value("__fast_start__"), QStringLiteral("30000000"));
}

TEST(LinkerScriptLayout, OverflowAndOverlapAssertions)
{
    ARMWorld w;
    // Each kind of check occurs here: a is stored in RAM but runs in X, b has an absolute start
    // behind it, and r is the run section. The image of a must end by 0x80, where b starts, and r
    // must fit into the 0x10 bytes of X.
    const Generated g = generate(w, true,
                                 "<Root><MemorySegment name=\"RAM\" start=\"0\" size=\"0x100\">"
                                 "<ProgramSection name=\"a\" runin=\"r\" load=\"Yes\"/>"
                                 "<ProgramSection name=\"b\" start=\"0x80\"/></MemorySegment>"
                                 "<MemorySegment name=\"X\" start=\"0x1000\" size=\"0x10\">"
                                 "<ProgramSection name=\"r\"/></MemorySegment></Root>");
    // Fatal, because after a failure the script text may be empty and each search below would only
    // add noise.
    ASSERT_TRUE(g.written) << qPrintable(g.calls.join('\n'));
    // For a the range check uses __a_load_end__, the end of its image in RAM, as __a_end__ lies in
    // X. The UNPLACED_SECTIONS region begins at 0x100000000, one past the last 32-bit address, and
    // has length 0, so even one byte put there makes the link fail.
    for (const char *line :
         {"  . = ASSERT(__a_load_end__ >= __RAM_segment_start__ && __a_load_end__ <= __RAM_segment_end__ , "
          "\"error: a is too large to fit in RAM memory segment\");\n\n",
          "  . = ASSERT(__b_end__ >= __RAM_segment_start__ && __b_end__ <= __RAM_segment_end__ , "
          "\"error: b is too large to fit in RAM memory segment\");\n\n",
          "  . = ASSERT(__a_load_end__ <= __b_start__ , \"error: section a overlaps absolute placed section b\");\n\n",
          "  . = ASSERT(__r_end__ >= __X_segment_start__ && __r_end__ <= __X_segment_end__ , "
          "\"error: r is too large to fit in X memory segment\");\n\n",
          "  UNPLACED_SECTIONS (wx) : ORIGIN = 0x100000000, LENGTH = 0\n"})
        EXPECT_TRUE(g.script.contains(QString::fromLatin1(line))) << line;
    // Three assertions belong to a and b and one to r. The count catches extra ones, for instance
    // an overlap check where no absolute section follows.
    EXPECT_EQ(g.script.count(QStringLiteral("ASSERT")), 4);
}

// The frame: regions, the symbols the map names, boundaries, stacks and heap, by core.
TEST(LinkerScriptFrame, RegionsSymbolsStacksAndHeap)
{
    // The two access values differ only in case: "ReadOnly" gives a region with rx, "readonly" one
    // with wx. The start of Ext RAM is a sum, so the test sees where an expression is evaluated
    // and where its text is kept.
    const char *map = "<Root><MemorySegment name=\"ROM\" start=\"0x0\" size=\"0x1000\" access=\"ReadOnly\" "
                      "address_symbol=\"ROM_BASE\" size_symbol=\"ROM_SIZE\"/>"
                      "<MemorySegment name=\"Ext RAM\" start=\"0x8000+0x8000\" size=\"0x100\" access=\"readonly\" "
                      "address_symbol=\"\" size_symbol=\"RAM_SIZE\"><Register name=\"R\" start=\"+4\" "
                      "address_symbol=\"reg_r\"/></MemorySegment></Root>";
    // This part depends on the map alone and is the same for each core. Regions and boundaries
    // list the segments last to first, while symbols follow the order of the map. Regions and
    // boundaries hold evaluated numbers, 0x8000+0x8000 becoming 0x00010000 and the end 0x00010100,
    // but the symbol assignments repeat the map's text unchanged.
    const char *head = "MEMORY\n{\n"
                       "  Ext_RAM (wx) : ORIGIN = 0x00010000, LENGTH = 0x00000100\n"
                       "  ROM (rx) : ORIGIN = 0x00000000, LENGTH = 0x00001000\n"
                       "}\n\n"
                       "ROM_BASE = 0x0;\n"
                       "ROM_SIZE = 0x1000;\n"
                       " = 0x8000+0x8000;\n"
                       "RAM_SIZE = 0x100;\n"
                       "reg_r = +4;\n"
                       "\n"
                       "SECTIONS\n{\n"
                       "  __Ext_RAM_segment_start__ = 0x00010000;\n"
                       "  __Ext_RAM_segment_end__ = 0x00010100;\n"
                       "  __ROM_segment_start__ = 0x00000000;\n"
                       "  __ROM_segment_end__ = 0x00001000;\n"
                       "\n";
    const struct
    {
        // An initializer_list does not own its elements. The braces written directly in the array
        // below keep them alive as long as cases itself; a list filled from a function's local
        // braces would dangle.
        std::initializer_list<std::pair<const char *, const char *>> properties;
        // A main stack or heap size that is not set comes out as 1024, but a heap size set to
        // empty text gives 0. Sizes are copied as written, so "0x800" is not turned into 2048.
        // With ARM7TDMI the unset IRQ and FIQ stacks get 256 and there is no process stack line,
        // whereas the M cores list that line and set the five exception mode stacks to 0.
        const char *stacks;
    } cases[] = {
        {{{"arm_core_type", "Cortex-M3"}, {"arm_linker_process_stack_size", "512"}, {"arm_linker_heap_size", ""}},
         "  __STACKSIZE__ = 1024;\n  __STACKSIZE_PROCESS__ = 512;\n  __STACKSIZE_IRQ__ = 0;\n"
         "  __STACKSIZE_FIQ__ = 0;\n  __STACKSIZE_SVC__ = 0;\n  __STACKSIZE_ABT__ = 0;\n  __STACKSIZE_UND__ = 0;\n"
         "  __HEAPSIZE__ = 0;\n\n"},
        {{{"arm_core_type", "None"}, {"arm_architecture", "v7M"}, {"arm_linker_stack_size", "0x800"}},
         "  __STACKSIZE__ = 0x800;\n  __STACKSIZE_PROCESS__ = 0;\n  __STACKSIZE_IRQ__ = 0;\n"
         "  __STACKSIZE_FIQ__ = 0;\n  __STACKSIZE_SVC__ = 0;\n  __STACKSIZE_ABT__ = 0;\n  __STACKSIZE_UND__ = 0;\n"
         "  __HEAPSIZE__ = 1024;\n\n"},
        // The M profile's two stacks for every M core, whatever architecture the project names.
        {{{"arm_core_type", "Cortex-M0"}, {"arm_architecture", "v4T"}, {"arm_linker_stack_size", "256"}},
         "  __STACKSIZE__ = 256;\n  __STACKSIZE_PROCESS__ = 0;\n  __STACKSIZE_IRQ__ = 0;\n"
         "  __STACKSIZE_FIQ__ = 0;\n  __STACKSIZE_SVC__ = 0;\n  __STACKSIZE_ABT__ = 0;\n  __STACKSIZE_UND__ = 0;\n"
         "  __HEAPSIZE__ = 1024;\n\n"},
        {{{"arm_core_type", "Cortex-M1"}, {"arm_architecture", "v4T"}, {"arm_linker_process_stack_size", "128"}},
         "  __STACKSIZE__ = 1024;\n  __STACKSIZE_PROCESS__ = 128;\n  __STACKSIZE_IRQ__ = 0;\n"
         "  __STACKSIZE_FIQ__ = 0;\n  __STACKSIZE_SVC__ = 0;\n  __STACKSIZE_ABT__ = 0;\n  __STACKSIZE_UND__ = 0;\n"
         "  __HEAPSIZE__ = 1024;\n\n"},
        {{{"arm_core_type", "ARM7TDMI"}, {"arm_linker_svc_stack_size", "64"}, {"arm_linker_heap_size", "4096"}},
         "  __STACKSIZE__ = 1024;\n  __STACKSIZE_IRQ__ = 256;\n  __STACKSIZE_FIQ__ = 256;\n"
         "  __STACKSIZE_SVC__ = 64;\n  __STACKSIZE_ABT__ = 0;\n  __STACKSIZE_UND__ = 0;\n  __HEAPSIZE__ = 4096;\n\n"},
    };
    for (const auto &c : cases) {
        // A new world for each case, so that properties set for one core do not carry over to the
        // next.
        ARMWorld w;
        w.set(c.properties);
        const Generated g = generate(w, false, map);
        // Neither segment has a program section, so the script closes right after the heap size
        // and can be compared as a whole.
        EXPECT_EQ(g.script.toStdString(),
                  (QString::fromLatin1(head) + QString::fromLatin1(c.stacks) + QStringLiteral("}\n\n")).toStdString());
    }
}

TEST(LinkerScriptFrame, PlacementSegments)
{
    // The section "own" shows in the cases below whether the map's sections are part of the
    // script; RAM is empty, so a placed section there starts at the segment start.
    const char *map = "<Root><MemorySegment name=\"FLASH\" start=\"0\" size=\"0x1000\">"
                      "<ProgramSection name=\"own\" load=\"Yes\"/></MemorySegment>"
                      "<MemorySegment name=\"RAM\" start=\"0x10000\" size=\"0x100\"/></Root>";
    {
        SCOPED_TRACE("no placement region: the memory map's regions, chains continued, alternatives");
        ARMWorld w;
        // Placement segments are matched to the map's by name. "ROM;RAM" lists alternatives: the
        // map has no ROM, so p2 goes to RAM. No segment is called NONE, so its section must not
        // appear in the script.
        const Generated g = generate(w, false, map,
                                     "<Root><MemorySegment name=\"FLASH\"><ProgramSection name=\"p1\"/></MemorySegment>"
                                     "<MemorySegment name=\"ROM;RAM\"><ProgramSection name=\"p2\"/></MemorySegment>"
                                     "<MemorySegment name=\"NONE\"><ProgramSection name=\"lost\"/></MemorySegment>"
                                     "<MemorySegment name=\"FLASH\"><ProgramSection name=\"p3\"/></MemorySegment>"
                                     "</Root>");
        EXPECT_TRUE(g.script.contains(QStringLiteral("  FLASH (wx) : ORIGIN = 0x00000000, LENGTH = 0x00001000\n")));
        EXPECT_TRUE(g.script.contains(QStringLiteral("  p2 __RAM_segment_start__ (NOLOAD)")));
        // The placement's segments are taken last to first: p3, then p1, each after the map's own.
        EXPECT_TRUE(g.script.contains(QStringLiteral("  p3 __own_end__ (NOLOAD)")));
        EXPECT_TRUE(g.script.contains(QStringLiteral("  p1 __p3_end__ (NOLOAD)")));
        // The used end is the start of the last section in the chain plus its size, which proves
        // that p1 really closes the chain of own, p3 and p1.
        EXPECT_TRUE(g.script.contains(QStringLiteral("__FLASH_segment_used_end__ = __p3_end__ + SIZEOF(p1)")));
        EXPECT_FALSE(g.script.contains(QStringLiteral("lost")));
    }
    {
        SCOPED_TRACE("one placement segment with start and size: placement regions only");
        ARMWorld w;
        // FLASH gives both start and size, which is enough to make the placement the source of all
        // regions, although RAM gives neither.
        const Generated g = generate(w, false, map,
                                     "<Root><MemorySegment name=\"FLASH\" start=\"0x100\" size=\"0x200\">"
                                     "<ProgramSection name=\"p1\"/></MemorySegment>"
                                     "<MemorySegment name=\"RAM\"><ProgramSection name=\"p2\"/></MemorySegment></Root>");
        // The closing brace directly after FLASH shows that the RAM region of the memory map is
        // gone too.
        EXPECT_TRUE(g.script.startsWith(QStringLiteral(
            "MEMORY\n{\n  FLASH (wx) : ORIGIN = 0x00000100, LENGTH = 0x00000200\n}\n\n")))
            << qPrintable(g.script);
        // RAM keeps its boundary symbols although it has no region; without start and size both
        // are 0. The end of FLASH is 0x100 + 0x200 = 0x300.
        EXPECT_TRUE(g.script.contains(QStringLiteral("  __RAM_segment_start__ = 0x00000000;\n"
                                                     "  __RAM_segment_end__ = 0x00000000;\n"
                                                     "  __FLASH_segment_start__ = 0x00000100;\n"
                                                     "  __FLASH_segment_end__ = 0x00000300;\n\n")));
        // This looks for the bare letters "own" anywhere in the script, so segment and section
        // names used in this test must not contain them.
        EXPECT_FALSE(g.script.contains(QStringLiteral("own")));
        EXPECT_TRUE(g.script.contains(QStringLiteral("  p1 __FLASH_segment_start__ (NOLOAD)")));
    }
    // A placement segment with only a start or only a size gives no region: the memory map's
    // regions are used.
    for (const char *attributes : {"start=\"0x100\"", "size=\"0x200\""}) {
        SCOPED_TRACE(attributes);
        ARMWorld w;
        // The joined QByteArray is a temporary that lives until the end of the full expression, so
        // the pointer from constData() stays valid while generate parses it.
        const Generated g = generate(w, false, map,
                                     (QByteArray("<Root><MemorySegment name=\"FLASH\" ") + attributes
                                      + "><ProgramSection name=\"p1\"/></MemorySegment></Root>")
                                         .constData());
        // FLASH begins at 0 with length 0x1000, as in the memory map, so the lone start or size of
        // the placement has no effect on the region.
        EXPECT_TRUE(g.script.startsWith(QStringLiteral(
            "MEMORY\n{\n  RAM (wx) : ORIGIN = 0x00010000, LENGTH = 0x00000100\n"
            "  FLASH (wx) : ORIGIN = 0x00000000, LENGTH = 0x00001000\n}\n\n")))
            << qPrintable(g.script);
        EXPECT_TRUE(g.script.contains(QStringLiteral("own")));
    }
}

TEST(LinkerScriptFile, AnUncreatableScriptIsReported)
{
    ARMWorld w;
    auto map = mapFromText("<Root><MemorySegment name=\"S\" start=\"0\" size=\"4\"/></Root>");
    // A directory where the intermediate directory should be: nothing can be created below it.
    writeFile(w.dir.filePath(QStringLiteral("Debug")), "not a directory\n");
    const QString path = w.dir.filePath(QStringLiteral("Debug/p.ld"));
    const Generated g = generate(w, path, true, map.get(), nullptr);
    EXPECT_FALSE(g.written);
    // The message names the script and says why, in the system's words.
    ASSERT_EQ(g.calls.size(), 1);
    // front() needs an entry, which is why the size check before it is fatal.
    EXPECT_TRUE(g.calls.front().startsWith("error cannot create linker script " + path + ": ")) << g.calls.front().toStdString();
    // Only the presence of a reason is checked, by the message being longer than its fixed part,
    // since the wording differs between systems.
    EXPECT_GT(g.calls.front().size(), QString("error cannot create linker script " + path + ": ").size());
}

// ---- The shipped boards --------------------------------------------------------------------

struct Board
{
    const char *name;
    const char *core;        // arm_core_type
    // Relative to the target data directory, while golden is relative to the linker_script test
    // data.
    const char *mapFile;
    const char *golden;
    // These must suit the core: the start-up code and the test program are built with them and
    // then run on the emulated machine.
    QStringList gccFlags;
    const char *startup;     // the bundled example's start-up, below the repository root
    QStringList qemu;        // machine arguments
};

// The order matters, because TheLinkerEnforcesThePlacement takes the first entry and expects a
// message that names its SRAM segment. The second board is built for ARM7TDMI but emulated with
// the ti925t CPU, which executes ARMv4T code as well.
const Board boards[] = {
    {"lm3s6965evb", "Cortex-M3", "lm3s6965evb_memory_map.xml", "lm3s6965evb.ld", {"-mcpu=cortex-m3", "-mthumb"},
     "examples/hello-cm3/startup.s", {"-M", "lm3s6965evb"}},
    {"versatilepb", "ARM7TDMI", "versatilepb_memory_map.xml", "versatilepb.ld", {"-mcpu=arm7tdmi", "-marm"},
     "examples/hello-arm7/startup.s", {"-M", "versatilepb", "-cpu", "ti925t"}},
};

// Generates the script of a shipped board with checks on and returns its path. Extra properties
// are set after the core, so they can also replace it. A failed generation is recorded but the
// path is still returned, and the caller then fails when it uses the file.
QString boardScript(ARMWorld &w, const Board &b, std::initializer_list<std::pair<const char *, const char *>> more = {})
{
    w.set({{"arm_core_type", b.core}});
    w.set(more);
    auto map = mapFromFile(targets + QLatin1Char('/') + QLatin1String(b.mapFile));
    auto placement = mapFromFile(targets + QStringLiteral("/section_placement.xml"));
    const QString path = w.dir.filePath(QLatin1String(b.name) + QStringLiteral(".ld"));
    const Generated g = generate(w, path, true, map.get(), placement.get());
    EXPECT_TRUE(g.written) << qPrintable(g.calls.join('\n'));
    return path;
}

TEST(LinkerScriptBoards, GoldenScripts)
{
    for (const Board &b : boards) {
        SCOPED_TRACE(b.name);
        ARMWorld w;
        const QString path = boardScript(w, b);
        // The comparison is exact down to blanks and empty lines, so an intended change in the
        // generated text needs new golden files for both boards.
        EXPECT_EQ(QString::fromUtf8(readFile(path)),
                  QString::fromUtf8(readFile(dataPath(QStringLiteral("linker_script/")) + QLatin1String(b.golden))));
    }
}

// Links the test program for the board with the script through the real compiler driver.
ToolRun link(const Board &b, const QString &script, const QString &elf, const QStringList &extra = {})
{
    // The start-up file of the board's example takes the place of the standard ones, hence
    // -nostartfiles, and nosys.specs supplies stub system calls for the C library. Whatever is in
    // extra goes to the compiler driver, so it may hold an option such as -DFAIL or another source
    // file to build and link.
    const QString data = dataPath(QStringLiteral("linker_script/"));
    return run(QStringLiteral("arm-none-eabi-gcc"),
               b.gccFlags + extra
                   + QStringList{"-O1", "-g", "-nostartfiles", "-specs=nosys.specs", "-T", script,
                                 dravo::test::sourcePath(QLatin1String(b.startup)), data + "main.c", "-o", elf});
}

// Returns the rest of a section's line in the readelf listing, from its type on, or an empty
// string when the section is absent, which makes the callers' startsWith checks fail.
QString sectionLine(const QString &readelf, const QString &name)
{
    // The bracket that closes the section number anchors the name on the left and the blanks after
    // it on the right, so ".data" does not match a longer name that starts with it. The name is
    // escaped because of its dot.
    const QRegularExpression re(QStringLiteral("\\]\\s+") + QRegularExpression::escape(name) + QStringLiteral("\\s+(.*)"));
    const QRegularExpressionMatch m = re.match(readelf);
    return m.hasMatch() ? m.captured(1) : QString();
}

TEST(LinkerScriptBoards, LinkAndRunUnderQemu)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    DRAVO_REQUIRE_TOOL("arm-none-eabi-readelf");
    DRAVO_REQUIRE_TOOL("arm-none-eabi-nm");
    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    for (const Board &b : boards) {
        SCOPED_TRACE(b.name);
        ARMWorld w;
        const QString script = boardScript(w, b);
        // The upper four hex digits of the board's SRAM addresses; the pattern further down adds
        // four more, so "2000" covers 0x20000000 to 0x2000ffff. Every board other than lm3s6965evb
        // gets "0010", so a new board may need a value of its own here.
        const QString sramPrefix = QLatin1String(b.name) == QLatin1String("lm3s6965evb") ? "2000" : "0010";
        // The program is also built to fail, and its exit code 1 must reach the test. This shows
        // that the 0 of the normal build comes from the program and is not just what the emulator
        // returns anyway.
        for (bool fail : {false, true}) {
            const QString elf = w.dir.filePath(QLatin1String(b.name) + (fail ? "_fail.elf" : ".elf"));
            const ToolRun l = link(b, script, elf, fail ? QStringList{"-DFAIL"} : QStringList{});
            ASSERT_EQ(l.exitCode, 0) << qPrintable(l.err);
            // Semihosting lets the program end the emulator with its own exit code. The limit of
            // 10 seconds is below the 20 of run(), so a program that hangs is stopped by timeout,
            // which ends the emulator too and returns 124, a value neither build expects.
            const ToolRun q = run(QStringLiteral("timeout"),
                              QStringList{"10", "qemu-system-arm"} + QStringList(b.qemu)
                                  + QStringList{"-semihosting", "-nographic", "-no-reboot", "-monitor", "none",
                                                "-serial", "none", "-kernel", elf});
            EXPECT_EQ(q.exitCode, fail ? 1 : 0) << qPrintable(q.err);
        }

        // The remaining checks look at the normal build, already linked by the loop above.
        const QString elf = w.dir.filePath(QLatin1String(b.name) + ".elf");
        // The -W option keeps each entry on one line, and both sectionLine and the pattern for
        // LOAD entries rely on that.
        const ToolRun re = run(QStringLiteral("arm-none-eabi-readelf"), {"-lSW", elf});
        ASSERT_EQ(re.exitCode, 0);
        // The vector table must have contents in the file and sit at address 0, where these cores
        // look for it. The run of blanks is readelf's column padding and part of the match.
        EXPECT_TRUE(sectionLine(re.out, ".vectors").startsWith(QStringLiteral("PROGBITS        00000000")))
            << qPrintable(re.out);
        // NOBITS sections take no space in the file, so zeroed data, heap and stack do not add to
        // the stored image.
        for (const char *name : {".bss", ".heap", ".stack"})
            EXPECT_TRUE(sectionLine(re.out, QLatin1String(name)).startsWith(QStringLiteral("NOBITS")))
                << name << qPrintable(re.out);
        // .data runs in SRAM (its VMA) and is stored in FLASH (the LMA of its segment).
        const QRegularExpression loadData(QStringLiteral("LOAD\\s+0x[0-9a-f]+ 0x(") + sramPrefix
                                          + QStringLiteral("[0-9a-f]{4}) 0x(000[0-9a-f]{5}) 0x0*[1-9a-f]"));
        // The pattern reads file offset, run address, load address and file size. The load address
        // must start with 000, which also rules out SRAM at 0x0010xxxx, and the file size must not
        // be zero, which passes over segments that only reserve memory. The captured run address
        // has no 0x, like the address column of the section list.
        const QRegularExpressionMatch m = loadData.match(re.out);
        // This has to be fatal: without a match the capture is empty, and contains() is true for
        // an empty string, so the next check would pass without testing anything.
        ASSERT_TRUE(m.hasMatch()) << qPrintable(re.out);
        EXPECT_TRUE(sectionLine(re.out, ".data").contains(m.captured(1))) << qPrintable(re.out);

        // In the pattern below, the type letter and blank before the name and the newline after it
        // force a full match. Otherwise "end" would be found inside names such as "__data_end__".
        const ToolRun nm = run(QStringLiteral("arm-none-eabi-nm"), {elf});
        for (const char *symbol : {"__data_load_start__", "__FLASH_segment_used_end__", "__SRAM_segment_used_end__",
                                   "end", "__stack_end__", "_vectors"})
            EXPECT_TRUE(nm.out.contains(QRegularExpression(QStringLiteral(" [A-Za-z] ") + QLatin1String(symbol) + "\n")))
                << symbol;
    }
}

// What the linker says when the script's checks fire, and that the build log sees errors.
TEST(LinkerScriptBoards, TheLinkerEnforcesThePlacement)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    // The expected messages are tied to this board's segment names and to the size of its SRAM.
    const Board &b = boards[0];
    struct Case
    {
        const char *what;
        std::initializer_list<std::pair<const char *, const char *>> properties;
        // Adds a source file with a section that the placement does not mention.
        bool unplacedSection;
        // A part of the linker's message, used twice: to find the failure in the output and to
        // pick the lines given to the parser.
        const char *message;
    } cases[] = {
        {"an input section placed nowhere", {}, true, "will not fit in region `UNPLACED_SECTIONS'"},
        {"a stack larger than SRAM", {{"arm_linker_stack_size", "0x20000"}}, false,
         ".stack is too large to fit in SRAM memory segment"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ARMWorld w;
        // A stack of 0x20000 is 128 KiB, more than the board's SRAM holds. The script is still
        // generated without complaint, as the size is checked by the assertion at link time.
        const QString script = boardScript(w, b, c.properties);
        QStringList extra;
        if (c.unplacedSection) {
            const QString source = w.dir.filePath(QStringLiteral("unplaced.s"));
            // The flags make the section allocatable and writable. Without "a" it would need no
            // memory, and the single word could not overflow the region of length 0.
            writeFile(source, ".section .unplaced, \"aw\"\n.word 1\n");
            extra = {source};
        }
        const ToolRun l = link(b, script, w.dir.filePath(QStringLiteral("x.elf")), extra);
        // A linker that did not run at all gives a nonzero code too, so it is the message below
        // that ties the failure to the script's check.
        EXPECT_NE(l.exitCode, 0);
        EXPECT_TRUE(l.err.contains(QLatin1String(c.message))) << qPrintable(l.err);
        GCCDiagnosticParser parser;
        int errors = 0;
        for (const QString &line : l.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // Lines without the message are dropped before the parser sees them. An error counted
            // below is therefore the one under test and not the compiler driver's closing line
            // about the linker's exit status.
            if (!line.contains(QLatin1String(c.message)) || parser.filterOut(w.dir.path(), QStringLiteral("ld"), line))
                continue;
            // A new bookmark for each line, so a level left from an earlier line cannot be counted
            // again.
            Bookmark mark;
            if (parser.parse(w.dir.path(), QStringLiteral("ld"), line, mark, true) && mark.level() == Bookmark::Error)
                ++errors;
        }
        // At least one is enough, because the linker may repeat the message for several sections.
        EXPECT_GT(errors, 0) << qPrintable(l.err);
    }
}

} // namespace
