/*
 * Checks the C definitions generated from small memory maps, either as whole texts or by the lines
 * that must and must not appear. A helper loads a map from a string, runs the generator over its
 * root and returns what was written. The options under test go both to the generator's constructor
 * and, for the base offset and the bit-field switch, to the write call itself. Name fixing is
 * tested directly on the generator, without a map.
 */
#include "project/HeaderGenerator.h"

#include "project/MemoryMap.h"

#include <QTextStream>

#include <gtest/gtest.h>

namespace {

// A map that doesn't load is reported with EXPECT, since the fatal ASSERT forms can't be used in a
// function that returns a value; the caller's comparison then still runs.
QString definitions(const char *map, const HeaderGenerator::Options &options)
{
    MemoryMap memoryMap;
    EXPECT_TRUE(memoryMap.loadFromString(map)) << memoryMap.errorText();
    HeaderGenerator generator(options);
    QString text;
    QTextStream out(&text);
    generator.writeRegisters(out, memoryMap.getRoot(), options.regBaseOffs, options.noBitfields);
    out.flush();
    return text;
}

} // namespace

TEST(HeaderGenerator, FixDefinitionMakesCNames)
{
    struct Case {
        const char *name;
        bool fixDefs;
        const char *expected;
    };
    // A leading digit gets an underscore put before it, and other characters become one underscore
    // per character, not per UTF-8 byte. The option changes the brackets: CTRL[0] gives CTRL_0_
    // without it and CTRL0 with it. An empty name stays empty.
    const Case cases[] = {
        // Without -fixdefs too every name is made a C identifier: a name is written unquoted.
        {"2ND-REG", false, "_2ND_REG"},
        {"CTRL[0]", false, "CTRL_0_"},
        {"1 R\"x*/ #define", false, "_1_R_x____define"},
        {"caf\u00e9", false, "caf_"},
        {"OK_1", false, "OK_1"},
        {"2ND-REG", true, "_2ND_REG"},
        {"CTRL[0]", true, "CTRL0"},
        {"a/b:c-d", true, "a_b_c_d"},
        {"", true, ""},
        {"\u0663X", true, "__X"}, // a digit of another script is a digit too, and no C letter
        {"OK_1", true, "OK_1"},
    };
    for (const Case &c : cases) {
        HeaderGenerator::Options options;
        options.fixDefs = c.fixDefs;
        QString name = QString::fromUtf8(c.name);
        // The name is changed in place, so it has to be a variable.
        HeaderGenerator(options).fixDefinition(name);
        EXPECT_EQ(name, QString::fromUtf8(c.expected)) << c.name;
    }
}

// Fields at the edges of a 32-bit register, and bit-band regions at the top of the address
// space, give the values 32-bit arithmetic gives, with no shift past the width of a word.
TEST(HeaderGenerator, FieldValuesAtTheEdges)
{
    struct Case {
        const char *what;
        const char *field; // start and size attributes of one field of R at 0x40000010
        uint32_t bitbandBase;
        const char *expected;
    };
    // Mask bits past bit 31 are dropped: a field of 40 bits at 31 keeps 0x80000000, and one at 40
    // gets 0. The plain R_F value appears for one-bit fields, not for the wide one. An alias
    // address is region base + 0x02000000 + byte offset * 32 + bit * 4: for base 0x40000000,
    // offset 0x10 and bit 31 that is 0x42000000 + 0x200 + 0x7C = 0x4200027C. A register exactly
    // one region size past the base is outside and gets no alias.
    const Case cases[] = {
        {"top bit", "start=\"31\" size=\"1\"", 0xFFFFFFFF,
         "#define R_F_MASK 0x80000000\n#define R_F 0x80000000\n#define R_F_BIT 31\n"},
        {"wide field at 31", "start=\"31\" size=\"40\"", 0xFFFFFFFF, "#define R_F_MASK 0x80000000\n#define R_F_BIT 31\n"},
        {"offset past the word", "start=\"40\" size=\"1\"", 0xFFFFFFFF,
         "#define R_F_MASK 0x0\n#define R_F 0x0\n#define R_F_BIT 40\n"},
        {"alias of the last bit", "start=\"31\" size=\"1\"", 0x40000000,
         "#define R_F_MASK 0x80000000\n#define R_F 0x80000000\n#define R_F_BITBAND_ADDRESS 0x4200027C\n"
         "#define R_F_BITBAND (*(volatile unsigned *)0x4200027C)\n#define R_F_BIT 31\n"},
        // The alias region follows the bit-band region, wherever that starts.
        {"region below the register", "start=\"0\" size=\"1\"", 0x40000000 - 0x10,
         "#define R_F_MASK 0x1\n#define R_F 0x1\n#define R_F_BITBAND_ADDRESS 0x420003F0\n"
         "#define R_F_BITBAND (*(volatile unsigned *)0x420003F0)\n#define R_F_BIT 0\n"},
        {"register past the region", "start=\"0\" size=\"1\"", 0x40000010 - HeaderGenerator::kBitbandRegionSize,
         "#define R_F_MASK 0x1\n#define R_F 0x1\n#define R_F_BIT 0\n"},
    };
    for (const Case &c : cases) {
        HeaderGenerator::Options options;
        options.bitbandBase = c.bitbandBase;
        // In this table the base 0xFFFFFFFF marks a row without a bit-band region, which is given
        // to the generator as size 0.
        options.bitbandSize = c.bitbandBase == 0xFFFFFFFF ? 0 : HeaderGenerator::kBitbandRegionSize;
        const QByteArray map = QByteArray("<Root><Register name=\"R\" start=\"0x40000010\" size=\"4\"><BitField name=\"F\" ")
            + c.field + "/></Register></Root>";
        // The complete output is compared, so an unexpected extra line, such as an alias for a
        // register outside the region, fails too.
        EXPECT_EQ(definitions(map.constData(), options).toStdString(),
                  (QStringLiteral("\n#define R (*(volatile unsigned long *)0x40000010)\n") + QString::fromUtf8(c.expected)).toStdString())
            << c.what;
    }
}

TEST(HeaderGenerator, ExclusionMatchesFromTheFirstCharacterOnly)
{
    HeaderGenerator::Options options;
    // Both alternatives must be tied to the start of the name: XRES and L9 contain a match further
    // on and have to stay. The end is open, so RES also excludes RESERVED1.
    options.excludeBitfield = QStringLiteral("RES|[0-9]+");
    options.noBitfields = false;
    const QString text = definitions("<Root><Register name=\"R\" start=\"0\" size=\"4\">"
                                     "<BitField name=\"RESERVED1\" start=\"0\" size=\"2\"/>"
                                     "<BitField name=\"XRES\" start=\"2\" size=\"2\"/>"
                                     "<BitField name=\"9LIVES\" start=\"4\" size=\"2\"/>"
                                     "<BitField name=\"L9\" start=\"6\" size=\"2\"/></Register></Root>",
                                     options);
    EXPECT_FALSE(text.contains(QStringLiteral("RESERVED1")));
    EXPECT_FALSE(text.contains(QStringLiteral("9LIVES")));
    // Two bits at 2 give 3 << 2 = 0xC; below, two bits at 6 give 3 << 6 = 0xC0.
    EXPECT_TRUE(text.contains(QStringLiteral("#define R_XRES_MASK 0xC\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("#define R_L9_MASK 0xC0\n")));
}
