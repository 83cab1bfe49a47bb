// The source-address map's rules: one row per address (first file keeps it, the last statement
// row of that file wins, as gdb reads the table), statement ranges of getSource, the
// line-to-address inverse and the dump.
#include "debugger/dwarf/Dwarf.h"
#include "debugger/SourceAddressMap.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

const Path a("/src/a.c");
const Path b("/src/b.c");

TEST(SourceAddressMapTest, OneRowPerAddress)
{
    struct Case {
        const char *name;
        std::vector<std::tuple<Path, int, unsigned long, bool>> adds; // path, line, address, is_stmt
        Path path;
        int line;
    };
    const Case cases[] = {
        {"the later row wins", {{a, 10, 0x100, true}, {a, 12, 0x100, true}}, a, 12},
        {"the later row wins over a greater line", {{a, 12, 0x100, true}, {a, 10, 0x100, true}}, a, 10},
        {"second file ignored", {{a, 10, 0x100, true}, {b, 20, 0x100, true}, {a, 11, 0x100, true}}, a, 11},
        {"first file keeps it", {{b, 5, 0x100, true}, {a, 50, 0x100, true}}, b, 5},
        // A line that owns a statement row keeps it: a later row that begins no statement
        // (the next line's code moved up) does not take the address.
        {"a statement row keeps the address", {{a, 45, 0x100, true}, {a, 46, 0x100, false}}, a, 45},
        {"a statement row after others wins", {{a, 4, 0x100, false}, {a, 3, 0x100, true}}, a, 3},
        {"no statement row: the later one", {{a, 5, 0x100, false}, {a, 7, 0x100, false}}, a, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SourceAddressMap map;
        for (const auto &[p, l, address, statement] : c.adds)
            map.add(p, l, address, statement);
        ASSERT_EQ(map.rows().size(), 1u);
        EXPECT_EQ(map.rows()[0]->file->path, c.path);
        EXPECT_EQ(map.rows()[0]->line, c.line);
        std::vector<unsigned long> out;
        EXPECT_TRUE(map.getAddresses(c.path, c.line, out));
        EXPECT_EQ(out, std::vector<unsigned long>{0x100});
    }
    SourceAddressMap map;
    EXPECT_EQ(map.add(Path(), 3, 0x10), nullptr);
    EXPECT_TRUE(map.rows().empty());
}

TEST(SourceAddressMapTest, GetSourceRanges)
{
    SourceAddressMap map;
    map.add(b, 9, 0x50); // the end of another function below
    map.add(a, 3, 0x104);
    map.add(a, 4, 0x108);
    map.add(a, 7, 0x110);
    map.add(b, 1, 0x200);
    struct Case {
        unsigned long address, low, high;
        bool found;
        Path path;
        int line;
        unsigned long start, end;
    };
    const Case cases[] = {
        {0x108, 0x100, 0x11f, true, a, 4, 0x108, 0x10f},  // a row's own address
        {0x10a, 0x100, 0x11f, true, a, 4, 0x108, 0x10f},  // inside a statement
        {0x110, 0x100, 0x11f, true, a, 7, 0x110, 0x11f},  // the last row of the function
        {0x110, 0x100, 0x10c, false, a, 0, 0, 0},          // the row and the next outside [low, high]
        {0x100, 0x100, 0x11f, true, a, 3, 0x100, 0x103},  // prologue before the first row
        {0x04f, 0x040, 0x04f, false, a, 0, 0, 0},          // below every row
        {0x200, 0x200, 0x200, true, b, 1, 0x200, 0x200},  // no function known: exact row only
        {0x201, 0x201, 0x201, false, a, 0, 0, 0},
        {0x0ff, 0x0ff, 0x0ff, false, a, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        Path path;
        int line = 0;
        unsigned long start = 0, end = 0;
        EXPECT_EQ(map.getSource(c.address, c.low, c.high, path, line, start, end), c.found);
        if (!c.found)
            continue;
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
}

TEST(SourceAddressMapTest, AddressesOfALineAndTheDump)
{
    SourceAddressMap map;
    map.add(a, 5, 0x120);
    map.add(a, 5, 0x100);
    map.add(a, 6, 0x110);
    std::vector<unsigned long> out;
    ASSERT_TRUE(map.getAddresses(a, 5, out));
    EXPECT_EQ(out, (std::vector<unsigned long>{0x100, 0x120})); // the one added last first
    unsigned long lowest = 0;
    ASSERT_TRUE(map.getAddress(a, 5, lowest));
    EXPECT_EQ(lowest, 0x100u);
    EXPECT_FALSE(map.getAddress(a, 7, lowest)); // no search for the next line
    EXPECT_FALSE(map.getAddress(b, 5, lowest));

    char *buffer = nullptr;
    size_t size = 0;
    FILE *f = open_memstream(&buffer, &size);
    map.dump(f);
    fclose(f);
    EXPECT_EQ(std::string(buffer, size), "Addresses:\n0x100 5 /src/a.c\n0x110 6 /src/a.c\n0x120 5 /src/a.c\n"
                                         "Sources:\nFile: /src/a.c\nLine: 5 0x100\nLine: 5 0x120\nLine: 6 0x110\n");
    free(buffer);
}

TEST(SourceAddressMapTest, FileNamesOfAUnit)
{
    DwarfCompilationUnit unit(Endian::Little);
    unit.addIncludeDirectory("/inc");
    unit.addFileName(0, 0, 0, "main.c", "/work");
    unit.addFileName(1, 0, 0, "defs.h", "/work");
    unit.addFileName(0, 0, 0, "/abs/x.c", "/work");
    unit.addFileName(0, 0, 0, "bare.c", nullptr);
    unit.addFileName(0, 0, 0, "main.c", "/work");
    unit.addFileName(9, 0, 0, "lost.c", "/work"); // directory beyond the table: no directory
    EXPECT_EQ(unit.fileName(1), Path("/work/main.c"));
    EXPECT_EQ(unit.fileName(2), Path("/inc/defs.h"));
    EXPECT_EQ(unit.fileName(3), Path("/abs/x.c"));
    EXPECT_EQ(unit.fileName(4), Path("bare.c"));
    EXPECT_EQ(unit.fileName(6), Path("lost.c"));
    EXPECT_TRUE(unit.fileName(0).isEmpty());
    EXPECT_TRUE(unit.fileName(7).isEmpty());
    EXPECT_EQ(unit.getFileNames(), (QStringList{"/work/main.c", "/inc/defs.h", "/abs/x.c", "bare.c", "lost.c"}));
    EXPECT_TRUE(unit.hasFileName(Path("/inc/defs.h")));
    // A private unit finds the entries given to it under their index.
    Pool::CurrentScope scope(&unit.pool);
    auto *e0 = new DwarfDebuggingInformationEntry(Endian::Little, &unit, 0x34);
    auto *e1 = new DwarfDebuggingInformationEntry(Endian::Little, &unit, 0x24);
    EXPECT_EQ(unit.add(e0), 0);
    EXPECT_EQ(unit.add(e1), 1);
    EXPECT_EQ(unit.getfirst(), nullptr);
    EXPECT_EQ(unit.getoffset(1), e1);
}

} // namespace
