// The SVD importer on small hand-written device files, one per rule of the mapping.
#include "project/MemoryMap.h"
#include "project/SVDImport.h"
#include "project/tests/MemoryMapSupport.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using memmaptest::dump;
using memmaptest::svdDevice;

namespace {

// Writes small device files into a temporary directory, imports them into a MemoryMap through
// importSVD, and compares a text dump of the resulting element tree with the text expected. Two
// tables of ImportCase run through one parameterized test, while limits, read failures, large
// arrays, entities and the choice of the device have tests of their own that share the helpers for
// building clusters and peripherals. Each import starts from a fresh map, so whatever the dump
// shows comes from that one file. The number parser is also called directly, without a file.
struct ImportCase
{
    const char *name;
    // These fields are the defaults a register falls back to. With width 32 and size 16 at the
    // device, a register without a size takes its peripheral's size 8 and becomes 1 byte, while
    // one in a peripheral without a size takes the device's 16 and becomes 2 bytes; the width
    // counts only when neither gives a size. A device access of read-only likewise makes a
    // register without an access ReadOnly.
    const char *device;      // device fields after <name>DEV</name>
    // The text goes between the peripherals tags as it stands, so a case may close that element
    // and open it again. One derived case does this to place size, access and reset values after
    // the first peripherals, and its register still takes them: size 16 gives 2 bytes. Any change
    // to how svdDevice wraps this text has to keep such cases well formed.
    const char *peripherals; // content of <peripherals>
    // The value is handed to importSVD as it is, and 0 asks for the plain mapping. Without a flag
    // a size counts bits and is divided by eight with the remainder dropped: 0x20 gives 4 bytes,
    // 12 gives 1, 1k gives 128, and a text that is no number gives 0. With RegisterSizesInBytes
    // the same 0x20 stays 32.
    unsigned flags;
    // Each line holds an element's attributes, then @address/size, indented by depth. The start
    // attribute keeps the notation of the file where it can, while the address is the resolved
    // number: start "+0x10+4" in a group at 0x40000000 is @0x40000014. For a bit field the pair is
    // the first bit and the bit count, so [7:4] gives @0x4/4, and an lsb of 5 with an msb of 2
    // gives a size of 0. The comparison is exact, so a change of dump's format touches every
    // entry.
    const char *expected;    // dump of the map after importSVD
};

// Arrays replace %s by the dimIndex entry, or by the copy's number when the list runs out: dim 3
// with "A,B" gives RA, RB and R2. Without dimIncrement the copies keep the literal %s and share
// one address. Clusters vanish from the tree and add their offsets: 0x100 + 0x20 + 0x8 puts DEEP
// at +0x128. A plain cluster adds nothing to the register's name, but the second copy of CH%s, at
// 0x200 + 0x10 + 0x4, names its register CH1_DATA. Entries are numbered by position, so one
// inserted in the middle renames the cases after it.
const ImportCase importCases[] = {
    {"register array named from an index range", "<width>32</width>",
     "<peripheral><name>P</name><baseAddress>0x40000000</baseAddress><registers>"
     "<register><name>CH%s_CTRL</name><dim>4</dim><dimIncrement>0x4</dimIncrement>"
     "<dimIndex>0-3</dimIndex><addressOffset>0x10</addressOffset></register>"
     "</registers></peripheral>",
     0,
     "Processor name=\"DEV\" @0x0/0\n"
     "  RegisterGroup name=\"P\" start=\"0x40000000\" @0x40000000/0\n"
     "    Register start=\"+0x10+0\" size=\"4\" name=\"CH0_CTRL\" access=\"Read/Write\" @0x40000010/4\n"
     "    Register start=\"+0x10+4\" size=\"4\" name=\"CH1_CTRL\" access=\"Read/Write\" @0x40000014/4\n"
     "    Register start=\"+0x10+8\" size=\"4\" name=\"CH2_CTRL\" access=\"Read/Write\" @0x40000018/4\n"
     "    Register start=\"+0x10+12\" size=\"4\" name=\"CH3_CTRL\" access=\"Read/Write\" @0x4000001c/4\n"},
    {"index list shorter than dim falls back to the number; hex dim and size", "",
     "<peripheral><name>P</name><baseAddress>0x1000</baseAddress><registers>"
     "<register><name>R%s</name><dim>0x3</dim><dimIncrement>4</dimIncrement><dimIndex>A,B</dimIndex>"
     "<addressOffset>0x0</addressOffset><size>0x20</size></register>"
     "</registers></peripheral>",
     0,
     "Processor name=\"DEV\" @0x0/0\n"
     "  RegisterGroup name=\"P\" start=\"0x1000\" @0x1000/0\n"
     "    Register start=\"+0x0+0\" size=\"4\" name=\"RA\" access=\"Read/Write\" @0x1000/4\n"
     "    Register start=\"+0x0+4\" size=\"4\" name=\"RB\" access=\"Read/Write\" @0x1004/4\n"
     "    Register start=\"+0x0+8\" size=\"4\" name=\"R2\" access=\"Read/Write\" @0x1008/4\n"},
    {"array without increment repeats the register",
     "<size>16</size>",
     "<peripheral><name>P</name><baseAddress>0x1000</baseAddress><registers>"
     "<register><name>R%s</name><dim>2</dim><addressOffset>4</addressOffset></register>"
     "<register><name>NOOFFSET</name></register>"
     "</registers></peripheral>",
     0,
     "Processor name=\"DEV\" @0x0/0\n"
     "  RegisterGroup name=\"P\" start=\"0x1000\" @0x1000/0\n"
     "    Register start=\"+4\" size=\"2\" name=\"R%s\" access=\"Read/Write\" @0x1004/2\n"
     "    Register start=\"+4\" size=\"2\" name=\"R%s\" access=\"Read/Write\" @0x1004/2\n"
     "    Register start=\"+\" size=\"2\" name=\"NOOFFSET\" access=\"Read/Write\" @0x1000/2\n"},
    {"access values, read actions and the device default", "<width>32</width><access>read-only</access>",
     "<peripheral><name>P</name><baseAddress>0</baseAddress><registers>"
     "<register><name>A</name><addressOffset>0</addressOffset><access>read-only</access><readAction>clear</readAction></register>"
     "<register><name>B</name><addressOffset>4</addressOffset><access>read-writeOnce</access></register>"
     "<register><name>C</name><addressOffset>8</addressOffset><access>write-only</access></register>"
     "<register><name>D</name><addressOffset>12</addressOffset><access>writeOnce</access></register>"
     "<register><name>E</name><addressOffset>16</addressOffset></register>"
     "</registers></peripheral>",
     0,
     "Processor name=\"DEV\" @0x0/0\n"
     "  RegisterGroup name=\"P\" start=\"0\" @0x0/0\n"
     "    Register start=\"+0\" size=\"4\" name=\"A\" access=\"None\" @0x0/4\n"
     "    Register start=\"+4\" size=\"4\" name=\"B\" access=\"Read/Write\" @0x4/4\n"
     "    Register start=\"+8\" size=\"4\" name=\"C\" access=\"WriteOnly\" @0x8/4\n"
     "    Register start=\"+12\" size=\"4\" name=\"D\" access=\"WriteOnly\" @0xc/4\n"
     "    Register start=\"+16\" size=\"4\" name=\"E\" access=\"ReadOnly\" @0x10/4\n"},
    {"register sizes in bits, in every number form", "",
     "<peripheral><name>P</name><baseAddress>0</baseAddress><registers>"
     "<register><name>A</name><addressOffset>0</addressOffset><size>32</size></register>"
     "<register><name>B</name><addressOffset>4</addressOffset><size>12</size></register>"
     "<register><name>C</name><addressOffset>8</addressOffset><size>0x20</size></register>"
     "<register><name>D</name><addressOffset>12</addressOffset><size>#10000</size></register>"
     "<register><name>E</name><addressOffset>16</addressOffset><size>1k</size></register>"
     "<register><name>F</name><addressOffset>20</addressOffset><size>big</size></register>"
     "</registers></peripheral>",
     0,
     "Processor name=\"DEV\" @0x0/0\n"
     "  RegisterGroup name=\"P\" start=\"0\" @0x0/0\n"
     "    Register start=\"+0\" size=\"4\" name=\"A\" access=\"Read/Write\" @0x0/4\n"
     "    Register start=\"+4\" size=\"1\" name=\"B\" access=\"Read/Write\" @0x4/1\n"
     "    Register start=\"+8\" size=\"4\" name=\"C\" access=\"Read/Write\" @0x8/4\n"
     "    Register start=\"+12\" size=\"2\" name=\"D\" access=\"Read/Write\" @0xc/2\n"
     "    Register start=\"+16\" size=\"128\" name=\"E\" access=\"Read/Write\" @0x10/128\n"
     "    Register start=\"+20\" size=\"0\" name=\"F\" access=\"Read/Write\" @0x14/0\n"},
    {"register sizes in bytes", "",
     "<peripheral><name>P</name><baseAddress>0</baseAddress><registers>"
     "<register><name>A</name><addressOffset>0</addressOffset><size>0x20</size></register>"
     "</registers></peripheral>",
     MemoryMap::RegisterSizesInBytes,
     "Processor name=\"DEV\" @0x0/0\n"
     "  RegisterGroup name=\"P\" start=\"0\" @0x0/0\n"
     "    Register start=\"+0\" size=\"32\" name=\"A\" access=\"Read/Write\" @0x0/32\n"},
    {"size from the peripheral, else the device's size, else its width", "<width>32</width><size>16</size>",
     "<peripheral><name>P</name><baseAddress>0</baseAddress><size>8</size><registers>"
     "<register><name>A</name><addressOffset>0</addressOffset></register></registers></peripheral>"
     "<peripheral><name>Q</name><baseAddress>0x100</baseAddress><registers>"
     "<register><name>B</name><addressOffset>0</addressOffset></register></registers></peripheral>",
     0,
     "Processor name=\"DEV\" @0x0/0\n"
     "  RegisterGroup name=\"P\" start=\"0\" @0x0/0\n"
     "    Register start=\"+0\" size=\"1\" name=\"A\" access=\"Read/Write\" @0x0/1\n"
     "  RegisterGroup name=\"Q\" start=\"0x100\" @0x100/0\n"
     "    Register start=\"+0\" size=\"2\" name=\"B\" access=\"Read/Write\" @0x100/2\n"},
    {"bit positions from offset and width, bit range, lsb and msb", "<width>32</width>",
     "<peripheral><name>P</name><baseAddress>0</baseAddress><registers>"
     "<register><name>R</name><addressOffset>0</addressOffset><fields>"
     "<field><name>A</name><bitOffset>0x8</bitOffset><bitWidth>4</bitWidth></field>"
     "<field><name>B</name><bitRange>[7:4]</bitRange></field>"
     "<field><name>C</name><lsb>3</lsb><msb>3</msb></field>"
     "<field><name>D</name><bitRange>[0x1F:0x10]</bitRange></field>"
     "<field><name>E</name></field>"
     "<field><name>F</name><lsb>5</lsb><msb>2</msb></field>"
     "</fields></register></registers></peripheral>",
     0,
     "Processor name=\"DEV\" @0x0/0\n"
     "  RegisterGroup name=\"P\" start=\"0\" @0x0/0\n"
     "    Register start=\"+0\" size=\"4\" name=\"R\" access=\"Read/Write\" @0x0/4\n"
     "      BitField start=\"8\" size=\"4\" name=\"A\" @0x8/4\n"
     "      BitField start=\"4\" size=\"4\" name=\"B\" @0x4/4\n"
     "      BitField start=\"3\" size=\"1\" name=\"C\" @0x3/1\n"
     "      BitField start=\"16\" size=\"16\" name=\"D\" @0x10/16\n"
     "      BitField start=\"0\" size=\"0\" name=\"E\" @0x0/0\n"
     "      BitField start=\"5\" size=\"0\" name=\"F\" @0x5/0\n"},
    {"enumerated values in base 2, with don't-care bits, hex and decimal", "<width>32</width>",
     "<peripheral><name>P</name><baseAddress>0</baseAddress><registers>"
     "<register><name>R</name><addressOffset>0</addressOffset><fields>"
     "<field><name>M</name><bitOffset>0</bitOffset><bitWidth>3</bitWidth><enumeratedValues>"
     "<enumeratedValue><name>B</name><value>#101</value></enumeratedValue>"
     "<enumeratedValue><name>X</name><value>#1x0</value></enumeratedValue>"
     "<enumeratedValue><name>H</name><value>0x3</value></enumeratedValue>"
     "<enumeratedValue><name>D</name><value>7</value></enumeratedValue>"
     "</enumeratedValues></field></fields></register></registers></peripheral>",
     0,
     "Processor name=\"DEV\" @0x0/0\n"
     "  RegisterGroup name=\"P\" start=\"0\" @0x0/0\n"
     "    Register start=\"+0\" size=\"4\" name=\"R\" access=\"Read/Write\" @0x0/4\n"
     "      BitField start=\"0\" size=\"3\" name=\"M\" @0x0/3\n"
     "        Enum name=\"B\" start=\"0b101\" @0x5/0\n"
     "        Enum name=\"X\" start=\"0b100\" @0x4/0\n"
     "        Enum name=\"H\" start=\"0x3\" @0x3/0\n"
     "        Enum name=\"D\" start=\"7\" @0x7/0\n"},
    {"derived peripheral takes description, affixes, size and registers from its base", "<width>32</width>",
     "<peripheral><name>A</name><description>Port</description><baseAddress>0x100</baseAddress>"
     "<prependToName>A_</prependToName><appendToName>_S</appendToName><size>16</size><registers>"
     "<register><name>R</name><addressOffset>4</addressOffset></register></registers></peripheral>"
     "<peripheral derivedFrom=\"A\"><name>B</name><baseAddress>0x200</baseAddress></peripheral>"
     "<peripheral derivedFrom=\"NOPE\"><name>C</name><baseAddress>0x300</baseAddress><registers>"
     "<register><name>S</name><addressOffset>0</addressOffset></register></registers></peripheral>",
     0,
     "Processor name=\"DEV\" @0x0/0\n"
     "  RegisterGroup name=\"A\" start=\"0x100\" description=\"Port\" @0x100/0\n"
     "    Register start=\"+4\" size=\"2\" name=\"A_R_S\" access=\"Read/Write\" @0x104/2\n"
     "  RegisterGroup name=\"B\" start=\"0x200\" description=\"Port\" @0x200/0\n"
     "    Register start=\"+4\" size=\"2\" name=\"A_R_S\" access=\"Read/Write\" @0x204/2\n"
     "  RegisterGroup name=\"C\" start=\"0x300\" @0x300/0\n"
     "    Register start=\"+0\" size=\"4\" name=\"S\" access=\"Read/Write\" @0x300/4\n"},
    {"derived register and derived field and enumeration anywhere in the file",
     "<width>32</width><resetValue>0x0</resetValue><resetMask>0xFFFFFFFF</resetMask>",
     "<peripheral><name>P</name><baseAddress>0</baseAddress><registers>"
     "<register><name>BASE</name><description>Base</description><addressOffset>0</addressOffset>"
     "<size>16</size><access>read-only</access><resetValue>0x12</resetValue><fields>"
     "<field><name>F</name><bitOffset>1</bitOffset><bitWidth>2</bitWidth></field></fields></register>"
     "<register derivedFrom=\"BASE\"><name>COPY</name><addressOffset>8</addressOffset></register>"
     "</registers></peripheral>"
     "<peripheral><name>Q</name><baseAddress>0x10</baseAddress><registers>"
     "<register><name>R</name><addressOffset>0</addressOffset><fields>"
     "<field derivedFrom=\"MODE\"><name>G</name></field>"
     "<field><name>H</name><bitOffset>0</bitOffset><bitWidth>1</bitWidth>"
     "<enumeratedValues derivedFrom=\"modes\"/></field>"
     "</fields></register></registers></peripheral>"
     "<peripheral><name>S</name><baseAddress>0x20</baseAddress><registers>"
     "<register><name>T</name><addressOffset>0</addressOffset><fields>"
     "<field><name>MODE</name><description>Mode</description><bitOffset>4</bitOffset><bitWidth>2</bitWidth>"
     "<enumeratedValues><name>modes</name><enumeratedValue><name>ON</name><value>1</value>"
     "</enumeratedValue></enumeratedValues></field>"
     "</fields></register></registers></peripheral>",
     0,
     "Processor name=\"DEV\" @0x0/0\n"
     "  RegisterGroup name=\"P\" start=\"0\" @0x0/0\n"
     "    Register start=\"+0\" size=\"2\" name=\"BASE\" access=\"ReadOnly\" description=\"Base\" reset_value=\"0x12\" reset_mask=\"0xFFFFFFFF\" @0x0/2\n"
     "      BitField start=\"1\" size=\"2\" name=\"F\" @0x1/2\n"
     "    Register start=\"+8\" size=\"2\" name=\"COPY\" access=\"ReadOnly\" description=\"Base\" reset_value=\"0x12\" reset_mask=\"0xFFFFFFFF\" @0x8/2\n"
     "      BitField start=\"1\" size=\"2\" name=\"F\" @0x1/2\n"
     "  RegisterGroup name=\"Q\" start=\"0x10\" @0x10/0\n"
     "    Register start=\"+0\" size=\"4\" name=\"R\" access=\"Read/Write\" reset_value=\"0x0\" reset_mask=\"0xFFFFFFFF\" @0x10/4\n"
     "      BitField start=\"4\" size=\"2\" name=\"G\" description=\"Mode\" @0x4/2\n"
     "        Enum name=\"ON\" start=\"1\" @0x1/0\n"
     "      BitField start=\"0\" size=\"1\" name=\"H\" @0x0/1\n"
     "        Enum name=\"ON\" start=\"1\" @0x1/0\n"
     "  RegisterGroup name=\"S\" start=\"0x20\" @0x20/0\n"
     "    Register start=\"+0\" size=\"4\" name=\"T\" access=\"Read/Write\" reset_value=\"0x0\" reset_mask=\"0xFFFFFFFF\" @0x20/4\n"
     "      BitField start=\"4\" size=\"2\" name=\"MODE\" description=\"Mode\" @0x4/2\n"
     "        Enum name=\"ON\" start=\"1\" @0x1/0\n"},
    {"registers in clusters, nested clusters and cluster arrays", "<width>32</width>",
     "<peripheral><name>P</name><baseAddress>0x40000000</baseAddress><registers>"
     "<register><name>CTRL</name><addressOffset>0</addressOffset></register>"
     "<cluster><name>BLOCK</name><addressOffset>0x100</addressOffset>"
     "<register><name>IN</name><addressOffset>0x4</addressOffset></register>"
     "<cluster><name>INNER</name><addressOffset>0x20</addressOffset>"
     "<register><name>DEEP</name><addressOffset>0x8</addressOffset></register></cluster>"
     "</cluster>"
     "<cluster><dim>2</dim><dimIncrement>0x10</dimIncrement><name>CH%s</name>"
     "<addressOffset>0x200</addressOffset>"
     "<register><name>DATA</name><addressOffset>0x4</addressOffset></register></cluster>"
     "<register><name>LAST</name><addressOffset>0x300</addressOffset></register>"
     "</registers></peripheral>",
     0,
     "Processor name=\"DEV\" @0x0/0\n"
     "  RegisterGroup name=\"P\" start=\"0x40000000\" @0x40000000/0\n"
     "    Register start=\"+0\" size=\"4\" name=\"CTRL\" access=\"Read/Write\" @0x40000000/4\n"
     "    Register start=\"+0x104\" size=\"4\" name=\"IN\" access=\"Read/Write\" @0x40000104/4\n"
     "    Register start=\"+0x128\" size=\"4\" name=\"DEEP\" access=\"Read/Write\" @0x40000128/4\n"
     "    Register start=\"+0x204\" size=\"4\" name=\"CH0_DATA\" access=\"Read/Write\" @0x40000204/4\n"
     "    Register start=\"+0x214\" size=\"4\" name=\"CH1_DATA\" access=\"Read/Write\" @0x40000214/4\n"
     "    Register start=\"+0x300\" size=\"4\" name=\"LAST\" access=\"Read/Write\" @0x40000300/4\n"},
    {"addresses in scaled forms become hexadecimal starts", "<width>32</width>",
     "<peripheral><name>P</name><baseAddress>0X40000000</baseAddress><registers>"
     "<register><name>A</name><addressOffset>1k</addressOffset></register>"
     "<register><name>B</name><addressOffset>#1000</addressOffset></register>"
     "<register><name>C</name><addressOffset>010</addressOffset></register>"
     "</registers></peripheral>"
     "<peripheral><name>Q</name><baseAddress>64k</baseAddress></peripheral>",
     0,
     "Processor name=\"DEV\" @0x0/0\n"
     "  RegisterGroup name=\"P\" start=\"0x40000000\" @0x40000000/0\n"
     "    Register start=\"+0x400\" size=\"4\" name=\"A\" access=\"Read/Write\" @0x40000400/4\n"
     "    Register start=\"+0x8\" size=\"4\" name=\"B\" access=\"Read/Write\" @0x40000008/4\n"
     "    Register start=\"+0xA\" size=\"4\" name=\"C\" access=\"Read/Write\" @0x4000000a/4\n"
     "  RegisterGroup name=\"Q\" start=\"0x10000\" @0x10000/0\n"},
    {"descriptions everywhere, and none with the option", "<description>Chip</description><width>32</width>",
     "<peripheral><name>P</name><description>Periph</description><baseAddress>0</baseAddress><registers>"
     "<register><name>R</name><description>Reg</description><addressOffset>0</addressOffset><fields>"
     "<field><name>F</name><description>Fld</description><bitOffset>0</bitOffset><bitWidth>1</bitWidth></field>"
     "</fields></register></registers></peripheral>",
     0,
     "Processor name=\"DEV\" description=\"Chip\" @0x0/0\n"
     "  RegisterGroup name=\"P\" start=\"0\" description=\"Periph\" @0x0/0\n"
     "    Register start=\"+0\" size=\"4\" name=\"R\" access=\"Read/Write\" description=\"Reg\" @0x0/4\n"
     "      BitField start=\"0\" size=\"1\" name=\"F\" description=\"Fld\" @0x0/1\n"},
    {"no descriptions with the option", "<description>Chip</description><width>32</width>",
     "<peripheral><name>P</name><description>Periph</description><baseAddress>0</baseAddress><registers>"
     "<register><name>R</name><description>Reg</description><addressOffset>0</addressOffset><fields>"
     "<field><name>F</name><description>Fld</description><bitOffset>0</bitOffset><bitWidth>1</bitWidth></field>"
     "</fields></register></registers></peripheral>",
     MemoryMap::IgnoreDescriptions,
     "Processor name=\"DEV\" @0x0/0\n"
     "  RegisterGroup name=\"P\" start=\"0\" @0x0/0\n"
     "    Register start=\"+0\" size=\"4\" name=\"R\" access=\"Read/Write\" @0x0/4\n"
     "      BitField start=\"0\" size=\"1\" name=\"F\" @0x0/1\n"},
};

// The fixture carries no state. It exists so that one test body can run over several tables, each
// joined to it by its own instantiation. The parameters are copied out of the tables, which is
// harmless because their members point to string literals that live as long as the program.
class SVDImportCase : public testing::TestWithParam<ImportCase> {};

// A case passes when the import succeeds, leaves no error text and yields exactly the expected
// dump. Every entry in the tables must therefore be a file that imports; expected failures belong
// in the LimitCase tables or in the tests that check error texts.
TEST_P(SVDImportCase, MakesTheExpectedElements)
{
    const ImportCase &c = GetParam();
    // The directory and the file in it are deleted when this object goes out of scope, so it has
    // to outlive the import, which opens the file by its path.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("device.svd"));
    dravo::test::writeFile(path, svdDevice(c.device, c.peripherals));
    MemoryMap map;
    // A failed import ends the case here with the importer's own message. Going on would add a
    // dump mismatch that only repeats the failure and hides its cause.
    ASSERT_TRUE(map.importSVD(path, c.flags)) << qPrintable(map.svdErrorText());
    EXPECT_TRUE(map.svdErrorText().isEmpty());
    // Converting to std::string makes this a comparison of contents with the char pointer in the
    // table, and lets GoogleTest print both texts, line breaks included, when they differ.
    EXPECT_EQ(dump(map).toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, SVDImportCase, testing::ValuesIn(importCases),
                         [](const testing::TestParamInfo<ImportCase> &info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // suffixes, so the sentences in the name member can't serve here. The
                             // index counts from zero:
                             // Rules/SVDImportCase.MakesTheExpectedElements/case2 is the third
                             // entry of importCases.
                             return "case" + std::to_string(info.index);
                         });

TEST(SVDImport, FailuresLeaveAnEmptyProcessorAndSayWhy)
{
    QTemporaryDir dir;
    const struct
    {
        const char *file;
        const char *content; // null: the file does not exist
        // A file and line are part of the message only where there is a place to point at: the
        // malformed file reports %1:3, while a file that can't be read and a file without a device
        // give the path alone.
        const char *error;   // expected error text, the path written as %1
    } cases[] = {
        {"missing.svd", nullptr, "couldn't read %1"},
        {"broken.svd", "<device>\n<name>X</name>\n</other>\n", "%1:3: tagName mismatch: expected </device>, found </other>"},
        {"nodevice.svd", "<chip><name>X</name></chip>", "%1: no device element"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        // Skipping the write is what makes the first case work: the path then names nothing in the
        // new directory, so the import fails on opening the file.
        if (c.content)
            dravo::test::writeFile(path, c.content);
        // The map is created inside the loop, because a map reused from an earlier case could hide
        // content left behind by the failing import or show content that belongs to another case.
        MemoryMap map;
        EXPECT_FALSE(map.importSVD(path, 0));
        EXPECT_EQ(map.svdErrorText(), QString::fromLatin1(c.error).arg(path));
        // The bare line means that the root Processor still exists after a failure, with no name
        // and no children, so callers can go on using the map's root.
        EXPECT_EQ(dump(map).toStdString(), "Processor @0x0/0\n");
    }
    // A device without peripherals imports, adding nothing.
    const QString empty = dir.filePath(QStringLiteral("empty.svd"));
    // Here the peripherals element is absent altogether, which is no error: the Processor takes
    // the name E and stays without groups. It is the counterpart of the file without a device,
    // which does fail.
    dravo::test::writeFile(empty, "<device><name>E</name></device>");
    MemoryMap map;
    EXPECT_TRUE(map.importSVD(empty, 0));
    EXPECT_EQ(dump(map).toStdString(), "Processor name=\"E\" @0x0/0\n");
}

namespace {

// count clusters, each nested in the one before and an array of dim copies, around content.
QByteArray nestedClusters(int count, int dim, const QByteArray &content)
{
    // The copies multiply with each level, so the number of cluster copies is dim + dim^2 + ... +
    // dim^count. Two levels of two copies make 2 + 4 = 6 clusters and repeat the content 4 times.
    // The text itself grows only in step with count, which lets a short file ask for an enormous
    // map.
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += "<cluster><name>C" + QByteArray::number(i) + "%s</name><dim>" + QByteArray::number(dim)
            + "</dim><dimIncrement>4</dimIncrement><addressOffset>0</addressOffset>";
    // The content stands between the opening and the closing tags of all levels, so it lies in the
    // innermost cluster. Empty content is allowed and leaves clusters that produce no register.
    text += content;
    // As many end tags follow as start tags were written; otherwise the file would be malformed
    // and the import would report the XML error in place of the limit under test.
    for (int i = 0; i < count; ++i)
        text += "</cluster>";
    return text;
}

// Holds a device whose import is checked for its error rather than for its elements. The
// peripherals are a QByteArray because these texts are put together at run time and may exceed a
// megabyte, where ImportCase can point to literals.
struct LimitCase
{
    const char *name;
    QByteArray peripherals;
    const char *error; // %1 is the path; empty: the import succeeds
    // The flag tells two kinds of failure apart. When a limit is exceeded in a well-formed file,
    // the dump shows the name DEV and no groups; when the XML itself is broken, the Processor has
    // no name either. The default suits the first kind, so an entry sets it to false only for
    // malformed text.
    bool read = true;  // the file parses, so the Processor takes the device's name
};

// Each device imports, or fails with the error and leaves the Processor without groups.
template<std::size_t N>
void expectLimits(const LimitCase (&cases)[N])
{
    QTemporaryDir dir;
    // The array is taken by reference so that its length N is deduced and the loop covers every
    // entry without a count to keep up to date.
    for (const LimitCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("device.svd"));
        // Each case writes to the same path, so writeFile has to replace what the previous case
        // left there. The width gives a size to the registers that state none.
        dravo::test::writeFile(path, svdDevice("<width>32</width>", c.peripherals));
        MemoryMap map;
        // An empty error marks a device that must import. Only the result is checked then, since
        // the tree can hold tens of thousands of registers, and the loop moves on before the
        // checks that apply to failures.
        if (!*c.error) {
            EXPECT_TRUE(map.importSVD(path, 0)) << qPrintable(map.svdErrorText());
            continue;
        }
        EXPECT_FALSE(map.importSVD(path, 0));
        EXPECT_EQ(map.svdErrorText().toStdString(), QString::fromLatin1(c.error).arg(path).toStdString());
        // Comparing the whole dump shows that nothing partial remains: in nested clusters the
        // limit is met after many copies have been counted, and still no group may be left in the
        // map.
        EXPECT_EQ(dump(map).toStdString(), c.read ? "Processor name=\"DEV\" @0x0/0\n" : "Processor @0x0/0\n");
    }
}

QByteArray peripheralWith(const QByteArray &registers)
{
    return "<peripheral><name>P</name><baseAddress>0</baseAddress><registers>" + registers
        + "</registers></peripheral>";
}

} // namespace

// Arrays and nested cluster arrays are bounded: what exceeds a limit fails the import with the
// file and line of the element, and leaves no partial content behind.
TEST(SVDImport, LimitsFailTheImportNamingTheElement)
{
    // This register goes into the innermost cluster, so it is repeated once for each copy of that
    // cluster.
    const QByteArray reg = "<register><name>R</name><addressOffset>0</addressOffset><size>32</size></register>";
    // Two limits act here. One array may have 65536 elements, so 65536 passes and 65537 fails. The
    // whole map may hold 1048576 items, and cluster copies count towards it: 16 levels of two make
    // 2 + 4 + ... + 65536 = 131070 copies and 65536 registers, which fits, while 24 levels come to
    // over 33 million copies. A dim that can't be read as a number from 1 up has a message of its
    // own that quotes the text, even where the name has no %s or dimIncrement is missing.
    const LimitCase cases[] = {
        {"register array at the limit",
         peripheralWith("<register><name>R%s</name><dim>65536</dim><dimIncrement>4</dimIncrement>"
                        "<addressOffset>0</addressOffset></register>"),
         ""},
        {"register array over the limit",
         peripheralWith("\n<register><name>R%s</name><dim>65537</dim><dimIncrement>4</dimIncrement>"
                        "<addressOffset>0</addressOffset></register>"),
         "%1:7: the array \"R%s\" has 65537 elements; at most 65536 are allowed"},
        // A dim that is no number from 1 up is no array of no element: it fails too.
        {"dim that is no number",
         peripheralWith("\n<register><name>GONE</name><dim>two</dim><addressOffset>8</addressOffset></register>"),
         "%1:7: the array \"GONE\" has the dim \"two\", which is no number from 1 to 65536"},
        {"negative dim",
         peripheralWith("\n<register><name>R%s</name><dim>-5</dim><dimIncrement>4</dimIncrement></register>"),
         "%1:7: the array \"R%s\" has the dim \"-5\", which is no number from 1 to 65536"},
        {"dim beyond 64 bits",
         peripheralWith("\n<register><name>R%s</name><dim>99999999999999999999</dim></register>"),
         "%1:7: the array \"R%s\" has the dim \"99999999999999999999\", which is no number from 1 to 65536"},
        {"cluster array over the limit", peripheralWith(nestedClusters(1, 100000, reg)),
         "%1:6: the array \"C0%s\" has 100000 elements; at most 65536 are allowed"},
        {"16 levels of two copies", peripheralWith(nestedClusters(16, 2, reg)), ""},
        {"24 levels of two copies", peripheralWith(nestedClusters(24, 2, reg)),
         "%1:6: the map would hold more than 1048576 registers, bit fields, enumerated values and cluster copies of devices"},
        // Empty clusters make no register, yet 32 levels of 65536 copies would never end.
        {"32 levels of empty clusters", peripheralWith(nestedClusters(32, 65536, "")),
         "%1:6: the map would hold more than 1048576 registers, bit fields, enumerated values and cluster copies of devices"},
    };
    expectLimits(cases);
}

// Elements are appended in document order whatever their number (the last child of each
// parent is remembered rather than searched).
TEST(SVDImport, LargeArraysKeepTheirOrder)
{
    // The count of 40000 stays under the array limit of 65536, yet is large enough that searching
    // for the last sibling on every append would be noticeably slow. The array ends at 39999 * 4 =
    // 0x270FC, well below LAST at 0x100000.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("device.svd"));
    dravo::test::writeFile(path, svdDevice("<width>32</width>",
                                           peripheralWith("<register><name>R%s</name><dim>40000</dim>"
                                                          "<dimIncrement>4</dimIncrement><addressOffset>0"
                                                          "</addressOffset></register>"
                                                          "<register><name>LAST</name><addressOffset>0x100000"
                                                          "</addressOffset></register>")));
    MemoryMap map;
    ASSERT_TRUE(map.importSVD(path, 0)) << qPrintable(map.svdErrorText());
    // The root is the Processor, so its first child is the group of the single peripheral, and the
    // registers are that group's children.
    const MemoryMapElement *group = map.getRoot()->firstChildMemoryMapElement();
    // The walk below starts from this pointer, so a missing group has to end the test here.
    ASSERT_TRUE(group);
    int count = 0;
    const MemoryMapElement *last = nullptr;
    for (const MemoryMapElement *r = group->firstChildMemoryMapElement(); r; r = r->nextSiblingMemoryMapElement()) {
        // The first 40000 siblings must be R0 to R39999 in that order. The register after them has
        // another kind of name and is checked once the walk is over. Asserting inside the loop
        // stops at the first misplaced register instead of reporting thousands.
        if (count < 40000) {
            ASSERT_EQ(QByteArray(r->name()), "R" + QByteArray::number(count)) << count;
        }
        // Sibling links alone don't show that an element belongs to the group, so the link back to
        // the parent is checked for each register as well.
        ASSERT_EQ(r->parent(), group);
        ++count;
        last = r;
    }
    // The 40000 copies and LAST make 40001. A smaller number would mean that the sibling chain
    // broke off or that a register was dropped, which the name checks in the loop can't notice.
    EXPECT_EQ(count, 40001);
    EXPECT_STREQ(last->name(), "LAST");
    // The peripheral's base address is 0, so the address equals the offset given in the file.
    EXPECT_EQ(last->address(), 0x100000u);
}

// A device file may declare entities that name other files; the importer reads none of them.
TEST(SVDImport, ExternalEntitiesAreNeverFetched)
{
    QTemporaryDir dir;
    // The file named by the entity really exists and can be read. If it were missing, the text
    // would be absent from the dump whatever the importer did, and the test would prove nothing.
    const QString secret = dir.filePath(QStringLiteral("secret.txt"));
    dravo::test::writeFile(secret, "SECRET");
    const QString path = dir.filePath(QStringLiteral("entities.svd"));
    // The entity is used in the device's description, between other text, and as the whole of the
    // peripheral's description. Both descriptions are attributes that the dump prints, so the
    // file's content would show up there if the reference were resolved.
    dravo::test::writeFile(path, "<?xml version=\"1.0\"?>\n<!DOCTYPE device [\n<!ENTITY leak SYSTEM \"file://"
                                     + secret.toUtf8() + "\">\n]>\n"
                                     "<device><name>E</name><description>a &leak; b</description><peripherals>"
                                     "<peripheral><name>P</name><description>&leak;</description>"
                                     "<baseAddress>0</baseAddress></peripheral></peripherals></device>\n");
    MemoryMap map;
    // A reference that isn't resolved must not fail the import: the device is still read to its
    // end.
    ASSERT_TRUE(map.importSVD(path, 0)) << qPrintable(map.svdErrorText());
    const QString text = dump(map);
    EXPECT_FALSE(text.contains(QStringLiteral("SECRET"))) << qPrintable(text);
    // This check gives the one before it its meaning. An empty map would contain no SECRET either;
    // finding the group P shows that reading went on past the reference in the device's
    // description.
    EXPECT_TRUE(text.contains(QStringLiteral("RegisterGroup name=\"P\""))) << qPrintable(text);
}

// Calls the parser directly, since a text that is rejected would show up in a dump only
// indirectly, for instance as a size of 0. The rows cover decimal, hexadecimal and binary
// notation, the suffixes for powers of 1024, and the edges of the 64-bit range.
TEST(SVDNumbers, ScaledIntegers)
{
    const struct
    {
        const char *text;
        // Lets an x stand in a binary number, where it counts as 0: "#1x0" is read as 0b100 = 4.
        // Without it the same text is no number. The enumerated values in importCases show the
        // same reading, with the start written as 0b100.
        bool dontCare;
        // An empty optional means that the whole text is rejected. The range is checked after
        // scaling too: "0x10K" is 16 * 1024 = 0x4000, but 0x40000000000000 is 2^54, and its k
        // would make it 2^64, one more than fits. Blanks around the number are ignored while one
        // inside it is not, a suffix needs digits before it, and a minus sign is refused.
        std::optional<uint64_t> value;
    } cases[] = {
        {"32", false, 32},
        {"0x20", false, 0x20},
        {"0X1f", false, 0x1f},
        {"#101", false, 5},
        {"+8", false, 8},
        {" 12 \n", false, 12},
        {"4k", false, 4096},
        {"1M", false, 1u << 20},
        {"2g", false, uint64_t(2) << 30},
        {"1T", false, uint64_t(1) << 40},
        {"0x10K", false, 0x4000},
        {"0xFFFFFFFFFFFFFFFF", false, UINT64_MAX},
        {"#1x0", true, 4},
        {"#1x0", false, std::nullopt},
        {"0x10000000000000000", false, std::nullopt},
        {"0x40000000000000k", false, std::nullopt},
        {"", false, std::nullopt},
        {"0x", false, std::nullopt},
        {"#", false, std::nullopt},
        {"k", false, std::nullopt},
        {"12q", false, std::nullopt},
        {"1a", false, std::nullopt},
        {"#102", false, std::nullopt},
        {"-1", false, std::nullopt},
        {"0x1 2", false, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Both sides are optionals, so a row expecting no value fails if the parser returns a
        // number, zero included.
        EXPECT_EQ(svd::scaledInteger(c.text, c.dontCare), c.value);
    }
}

} // namespace

namespace {

// What a derivedFrom names may stand before or after it: both import alike. A base is taken one
// level deep (the base's own base is not followed), so chains and cycles end; a name that
// matches nothing leaves the element with its own fields.
const ImportCase derivedCases[] = {
    {"peripheral derived from a later one and from an earlier one", "<width>32</width>",
     "<peripheral derivedFrom=\"BASE\"><name>FWD</name><baseAddress>0x1000</baseAddress></peripheral>\n"
     "<peripheral><name>BASE</name><description>base</description><prependToName>B_</prependToName>"
     "<baseAddress>0x2000</baseAddress><registers>"
     "<register><name>R0</name><addressOffset>0</addressOffset></register>"
     "<register derivedFrom=\"R2\"><name>R1</name><addressOffset>4</addressOffset></register>"
     "<register><name>R2</name><description>r2</description><addressOffset>8</addressOffset>"
     "<size>16</size><access>read-only</access><resetValue>0x5</resetValue></register>"
     "</registers></peripheral>\n"
     "<peripheral derivedFrom=\"BASE\"><name>BACK</name><prependToName>K_</prependToName>"
     "<baseAddress>0x3000</baseAddress></peripheral>",
     0,
     "Processor name=\"DEV\" @0x0/0\n"
     "  RegisterGroup name=\"FWD\" start=\"0x1000\" description=\"base\" @0x1000/0\n"
     "    Register start=\"+0\" size=\"4\" name=\"B_R0\" access=\"Read/Write\" @0x1000/4\n"
     "    Register start=\"+4\" size=\"2\" name=\"B_R1\" access=\"ReadOnly\" description=\"r2\" reset_value=\"0x5\" @0x1004/2\n"
     "    Register start=\"+8\" size=\"2\" name=\"B_R2\" access=\"ReadOnly\" description=\"r2\" reset_value=\"0x5\" @0x1008/2\n"
     "  RegisterGroup name=\"BASE\" start=\"0x2000\" description=\"base\" @0x2000/0\n"
     "    Register start=\"+0\" size=\"4\" name=\"B_R0\" access=\"Read/Write\" @0x2000/4\n"
     "    Register start=\"+4\" size=\"2\" name=\"B_R1\" access=\"ReadOnly\" description=\"r2\" reset_value=\"0x5\" @0x2004/2\n"
     "    Register start=\"+8\" size=\"2\" name=\"B_R2\" access=\"ReadOnly\" description=\"r2\" reset_value=\"0x5\" @0x2008/2\n"
     "  RegisterGroup name=\"BACK\" start=\"0x3000\" description=\"base\" @0x3000/0\n"
     "    Register start=\"+0\" size=\"4\" name=\"K_R0\" access=\"Read/Write\" @0x3000/4\n"
     "    Register start=\"+4\" size=\"2\" name=\"K_R1\" access=\"ReadOnly\" description=\"r2\" reset_value=\"0x5\" @0x3004/2\n"
     "    Register start=\"+8\" size=\"2\" name=\"K_R2\" access=\"ReadOnly\" description=\"r2\" reset_value=\"0x5\" @0x3008/2\n"},
    {"chains take one level, cycles end, missing names are ignored", "<width>32</width>",
     "<peripheral><name>A</name><description>a</description><baseAddress>0x100</baseAddress><registers>"
     "<register><name>RA</name><addressOffset>0</addressOffset></register></registers></peripheral>\n"
     "<peripheral derivedFrom=\"A\"><name>B</name><appendToName>_b</appendToName><baseAddress>0x200</baseAddress></peripheral>\n"
     "<peripheral derivedFrom=\"B\"><name>C</name><baseAddress>0x300</baseAddress></peripheral>\n"
     "<peripheral derivedFrom=\"CYC2\"><name>CYC1</name><description>c1</description><baseAddress>0x400</baseAddress>"
     "<registers><register><name>X</name><addressOffset>4</addressOffset></register></registers></peripheral>\n"
     "<peripheral derivedFrom=\"CYC1\"><name>CYC2</name><baseAddress>0x500</baseAddress></peripheral>\n"
     "<peripheral derivedFrom=\"NOWHERE\"><name>MISS</name><baseAddress>0x600</baseAddress><registers>"
     "<register derivedFrom=\"NOREG\"><name>M</name><addressOffset>0</addressOffset><fields>"
     "<field derivedFrom=\"NOFIELD\"><name>MF</name><bitOffset>1</bitOffset><bitWidth>2</bitWidth>"
     "<enumeratedValues derivedFrom=\"NOENUM\"><enumeratedValue><name>OWN</name><value>1</value></enumeratedValue>"
     "</enumeratedValues></field></fields></register></registers></peripheral>",
     0,
     "Processor name=\"DEV\" @0x0/0\n"
     "  RegisterGroup name=\"A\" start=\"0x100\" description=\"a\" @0x100/0\n"
     "    Register start=\"+0\" size=\"4\" name=\"RA\" access=\"Read/Write\" @0x100/4\n"
     "  RegisterGroup name=\"B\" start=\"0x200\" description=\"a\" @0x200/0\n"
     "    Register start=\"+0\" size=\"4\" name=\"RA_b\" access=\"Read/Write\" @0x200/4\n"
     "  RegisterGroup name=\"C\" start=\"0x300\" @0x300/0\n"
     "  RegisterGroup name=\"CYC1\" start=\"0x400\" description=\"c1\" @0x400/0\n"
     "    Register start=\"+4\" size=\"4\" name=\"X\" access=\"Read/Write\" @0x404/4\n"
     "  RegisterGroup name=\"CYC2\" start=\"0x500\" description=\"c1\" @0x500/0\n"
     "    Register start=\"+4\" size=\"4\" name=\"X\" access=\"Read/Write\" @0x504/4\n"
     "  RegisterGroup name=\"MISS\" start=\"0x600\" @0x600/0\n"
     "    Register start=\"+0\" size=\"4\" name=\"M\" access=\"Read/Write\" @0x600/4\n"
     "      BitField start=\"1\" size=\"2\" name=\"MF\" @0x1/2\n"
     "        Enum name=\"OWN\" start=\"1\" @0x1/0\n"},
    {"fields and enumerations named further on, in a cycle and nested", "<width>32</width>",
     "<peripheral><name>P</name><baseAddress>0</baseAddress><registers>"
     "<register><name>R</name><addressOffset>0</addressOffset><fields>"
     "<field derivedFrom=\"LATE\"><name>F0</name></field>"
     "<field><name>F1</name><bitOffset>8</bitOffset><bitWidth>1</bitWidth><enumeratedValues derivedFrom=\"EV\"/></field>"
     "<field derivedFrom=\"G\"><name>F</name><bitOffset>9</bitOffset></field>"
     "<field derivedFrom=\"F\"><name>G</name><bitWidth>3</bitWidth><description>g</description></field>"
     "</fields></register></registers></peripheral>\n"
     "<peripheral><name>Q</name><baseAddress>0x10</baseAddress><registers>"
     "<register><name>S</name><addressOffset>0</addressOffset><fields>"
     "<field><name>LATE</name><bitRange>[7:4]</bitRange><description>late</description>"
     "<enumeratedValues><name>EV</name><enumeratedValue><name>ON</name><value>#1</value></enumeratedValue>"
     "</enumeratedValues></field>"
     "</fields></register></registers></peripheral>",
     0,
     "Processor name=\"DEV\" @0x0/0\n"
     "  RegisterGroup name=\"P\" start=\"0\" @0x0/0\n"
     "    Register start=\"+0\" size=\"4\" name=\"R\" access=\"Read/Write\" @0x0/4\n"
     "      BitField start=\"4\" size=\"4\" name=\"F0\" description=\"late\" @0x4/4\n"
     "        Enum name=\"ON\" start=\"0b1\" @0x1/0\n"
     "      BitField start=\"8\" size=\"1\" name=\"F1\" @0x8/1\n"
     "        Enum name=\"ON\" start=\"0b1\" @0x1/0\n"
     "      BitField start=\"9\" size=\"3\" name=\"F\" description=\"g\" @0x9/3\n"
     "      BitField start=\"9\" size=\"3\" name=\"G\" description=\"g\" @0x9/3\n"
     "  RegisterGroup name=\"Q\" start=\"0x10\" @0x10/0\n"
     "    Register start=\"+0\" size=\"4\" name=\"S\" access=\"Read/Write\" @0x10/4\n"
     "      BitField start=\"4\" size=\"4\" name=\"LATE\" description=\"late\" @0x4/4\n"
     "        Enum name=\"ON\" start=\"0b1\" @0x1/0\n"},
    {"device defaults given after the peripherals", "",
     "<peripheral><name>P</name><baseAddress>0</baseAddress><registers>"
     "<register><name>R</name><addressOffset>0</addressOffset></register></registers></peripheral>\n"
     "</peripherals><size>16</size><access>read-only</access><resetValue>0x1</resetValue>"
     "<resetMask>0xF</resetMask><peripherals>",
     0,
     "Processor name=\"DEV\" @0x0/0\n"
     "  RegisterGroup name=\"P\" start=\"0\" @0x0/0\n"
     "    Register start=\"+0\" size=\"2\" name=\"R\" access=\"ReadOnly\" reset_value=\"0x1\" reset_mask=\"0xF\" @0x0/2\n"},
};

} // namespace

// Runs the same test body over derivedCases, under a prefix of its own to keep the case numbers
// apart. To trace the table: BACK takes its registers from BASE but keeps its own K_ prefix,
// giving K_R0. C derives from B, which has no description or registers of its own, so C stays
// empty although B itself is filled from A. F and G name each other: F gives the offset 9, G the
// width 3, and both end as @0x9/3.
INSTANTIATE_TEST_SUITE_P(DerivedFrom, SVDImportCase, testing::ValuesIn(derivedCases),
                         [](const testing::TestParamInfo<ImportCase> &info) {
                             // The numbers start at zero again in this table, so case0 here is the
                             // forward and backward peripheral and not the first entry of
                             // importCases.
                             return "case" + std::to_string(info.index);
                         });

// Reading is bounded in every dimension: the nesting of elements, the length of names and other
// texts and the records one device holds. What exceeds a limit fails the import with the file
// and line; a malformed file still says so first, as it did when it was read whole.
TEST(SVDImport, ReadingLimitsNameTheFileAndLine)
{
    // Writes all start tags before the end tags, so levels counts the depth of one chain of
    // elements and not a number of siblings. The elements sit in a description because the depth
    // limit has to hold for elements the importer has no use for as well.
    auto nested = [](int levels) {
        return QByteArray("<x>").repeated(levels) + QByteArray("</x>").repeated(levels);
    };
    // Unlike peripheralWith, this places the text directly in the peripheral, so a case can set a
    // description or a prefix, or add elements that are unknown there. Registers need their own
    // registers element around them.
    auto peripheral = [](const QByteArray &inside) {
        return "<peripheral><name>P</name><baseAddress>0</baseAddress>" + inside + "</peripheral>";
    };
    // One byte over the limit for names. The first 1024 bytes of it serve as the longest name that
    // is still accepted, so the two cases differ by a single byte.
    const QByteArray longName(1025, 'N');
    // Most limits are tried at the last accepted value and one beyond it: 252 nested elements and
    // the four around them make 256 levels, and 253 make 257. The record limit counts the
    // peripheral too, so 1048576 field elements come to one too many, even though they stand in an
    // element that isn't a register. The last entry has an array that is too large and a wrong end
    // tag after it, and the end tag must be the one reported.
    const LimitCase cases[] = {
        // device, peripherals, peripheral and description are four levels.
        {"256 levels", peripheral("<description>" + nested(252) + "</description>"), ""},
        {"257 levels", peripheral("<description>" + nested(253) + "</description>"),
         "%1:6: the element <x> nests deeper than 256 levels"},
        {"a name of 1024 bytes", peripheral("<registers><register><name>" + longName.left(1024)
                                            + "</name></register></registers>"), ""},
        {"a name of 1025 bytes", peripheral("<registers><register>\n<name>" + longName + "</name></register></registers>"),
         "%1:7: the name element holds 1025 bytes; at most 1024 are allowed"},
        {"a prefix of 1025 bytes", peripheral("<prependToName>" + longName + "</prependToName>"),
         "%1:6: the prependToName element holds 1025 bytes; at most 1024 are allowed"},
        {"a derivedFrom of 1025 bytes", "<peripheral derivedFrom=\"" + longName + "\"><name>P</name></peripheral>",
         "%1:6: the derivedFrom attribute is 1025 bytes long; at most 1024 are allowed"},
        {"a description of 1 MiB", peripheral("<description>" + QByteArray(1 << 20, 'd') + "</description>"), ""},
        {"a description over 1 MiB", peripheral("<description>" + QByteArray((1 << 20) + 1, 'd') + "</description>"),
         "%1:6: the description element holds 1048577 bytes; at most 1048576 are allowed"},
        {"more records than elements allowed", peripheral("<x>" + QByteArray("<field/>").repeated(1 << 20) + "</x>"),
         "%1:6: the device holds more than 1048576 peripherals, registers, clusters, fields and enumerated values"},
        {"a malformed file over a limit",
         peripheral("<registers><register><name>R%s</name><dim>65537</dim><dimIncrement>4</dimIncrement>"
                    "</register></registers>") + "\n</wrong>",
         "%1:7: tagName mismatch: expected </peripherals>, found </wrong>", false},
    };
    expectLimits(cases);
}

// The device is the document's root: the top-level element that ends last. An earlier device
// gives way to it, a device left open at the end is dropped, and another element there means
// there is no device.
TEST(SVDImport, TheDeviceIsTheLastTopLevelElement)
{
    // The end tag of the device is left off on purpose, so that each case decides whether to close
    // it. The peripheral's name differs from device to device, which shows whose content ended up
    // in the map.
    auto device = [](const char *name, const char *peripheral) {
        return QByteArray("<device><name>") + name + "</name><width>32</width><peripherals><peripheral><name>"
            + peripheral + "</name><baseAddress>0x10</baseAddress></peripheral></peripherals>";
    };
    const struct
    {
        const char *name;
        // The texts are complete files and don't go through svdDevice, because they need several
        // elements at the top level or one that is never closed.
        QByteArray text;
        // The dump names a single device, so it also shows that nothing of the other one is mixed
        // in: with A and B both closed, neither A nor PA may appear.
        const char *expected; // dump; null: "no device element"
    } cases[] = {
        {"two devices", device("A", "PA") + "</device>\n" + device("B", "PB") + "</device>",
         "Processor name=\"B\" @0x0/0\n  RegisterGroup name=\"PB\" start=\"0x10\" @0x10/0\n"},
        {"a device left open", device("A", "PA") + "</device>\n" + device("B", "PB"),
         "Processor name=\"A\" @0x0/0\n  RegisterGroup name=\"PA\" start=\"0x10\" @0x10/0\n"},
        {"another element last", device("A", "PA") + "</device>\n<other/>", nullptr},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("device.svd"));
        dravo::test::writeFile(path, c.text);
        MemoryMap map;
        // The import has to succeed exactly when a dump is expected. The device left open is thus
        // a success that yields the earlier device A, while a complete device followed by another
        // element is a failure.
        EXPECT_EQ(map.importSVD(path, 0), c.expected != nullptr) << qPrintable(map.svdErrorText());
        if (c.expected)
            EXPECT_EQ(dump(map).toStdString(), c.expected);
        else
            EXPECT_EQ(map.svdErrorText(), QStringLiteral("%1: no device element").arg(path));
    }
}
