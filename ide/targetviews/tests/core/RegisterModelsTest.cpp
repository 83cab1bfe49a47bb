// The registers windows' and the calculator pad's models against outside tools: register value
// texts against gdb-multiarch printing the same values on qemu (and the bit patterns python's
// struct gives), the natural group order against coreutils' version sort, peripheral register
// rows of a vendor SVD against xmllint's reading of the file, and calculator lines against
// gforth, node and printf. The family rules, the popup columns, the processor register file
// and the session element have no outside oracle and are checked by table.
#include "ide/targetviews/tests/common/TargetViewsSupport.h"

#include "foundation/XMLDocument.h"
#include "ide/targetviews/core/CalcpadEngine.h"
#include "ide/targetviews/core/RegisterFormat.h"
#include "ide/targetviews/core/RegisterGroups.h"
#include "ide/targetviews/core/RegisterSessionState.h"
#include "project/MemoryMap.h"
#include "tests/common/TestUtil.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>
#include <map>

namespace {

using dravo::test::runTool;
using dravo::test::sourcePath;

// Runs an outside program whose output is the reference for a check. A nonzero exit code is
// recorded with the program's error text but doesn't stop the test, so a broken tool shows up here
// first and then again in the comparison that uses its output. The result is trimmed because these
// tools end their output with a newline or a space, which would spoil exact text comparisons.
QString tool(const QString &program, const QStringList &args)
{
    const dravo::test::ToolResult r = runTool(program, args);
    EXPECT_EQ(r.exitCode, 0) << program.toStdString() << ": " << r.err.toStdString();
    return QString::fromUtf8(r.out).trimmed();
}

// gdb's "$N = text" answers in order.
QStringList gdbValues(const QByteArray &out)
{
    QStringList values;
    // Only whole lines of the form "$3 = 0x1f" count, and the text after the equals sign is kept.
    // Everything else in the transcript, such as start-up messages, is skipped, so callers can
    // index the answers by the order of their print commands.
    static const QRegularExpression answer(QStringLiteral("^\\$\\d+ = (.*)$"));
    for (const QByteArray &raw : out.split('\n')) {
        const QRegularExpressionMatch m = answer.match(QString::fromLatin1(raw).trimmed());
        if (m.hasMatch())
            values << m.captured(1);
    }
    return values;
}

// Reads a value back from its printed text, so that texts padded differently can be compared as
// numbers: "0x0000001f" and "0x1f" both give 31. Text that isn't a number in the base records a
// failure, and the zero returned then goes into the caller's comparison.
uint64_t number(const QString &text, int base)
{
    QString digits = text;
    if (base == 16 && digits.startsWith(QLatin1String("0x")))
        digits = digits.mid(2);
    // The prefix is tied to the base because 0 and b are both hexadecimal digits: stripping "0b"
    // from a base 16 text would change its value.
    if (base == 2 && digits.startsWith(QLatin1String("0b")))
        digits = digits.mid(2);
    bool ok = false;
    const uint64_t v = digits.toULongLong(&ok, base);
    EXPECT_TRUE(ok) << text.toStdString();
    return v;
}

} // namespace

// Values set into r0 on qemu and printed by gdb in its six integer formats equal the rows'
// texts: the same numbers (the rows pad to the register's width), signed and unsigned decimal
// and the character letter exactly.
TEST(RegisterFormat, IntegerFormatsEqualGdbOnQemu)
{
    QTemporaryDir dir;
    const SimCore &core = simCore("CortexM3");
    const SimProgram program = buildSimProgram(dir, core, {QStringLiteral("crc32.c")});
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    // The values sit on the edges of the formats: all bits set and 0x80000000 for the sign,
    // 0x7fffffff as the largest positive value, 32 and 126 as the two ends of the printable range,
    // and 10 as a control character.
    const uint32_t values[] = {0x1f, 0xffffffffu, 65, 10, 0x80000000u, 0x7fffffffu, 0x12345678u, 0, 126, 32};
    QStringList commands;
    // The set command gives no numbered answer, so each value yields exactly six, in the order of
    // the letters here. The indices 0 to 5 into a value's answers below depend on that order.
    for (uint32_t v : values) {
        commands << QStringLiteral("set $r0 = %1").arg(v);
        for (const char *f : {"x", "o", "t", "d", "u", "c"})
            commands << QStringLiteral("p/%1 $r0").arg(QLatin1String(f));
    }
    QString error;
    const QByteArray out = runUnderQemu(core, program, commands, error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QStringList gdb = gdbValues(out);
    // One missing answer would shift every later value onto its neighbour's texts, so the count
    // (10 values times 6 formats, 60) must hold before the list is sliced.
    ASSERT_EQ(gdb.size(), int(std::size(values)) * 6) << out.toStdString();
    for (size_t i = 0; i < std::size(values); ++i) {
        const uint32_t v = values[i];
        const QStringList theirs = gdb.mid(int(i) * 6, 6);
        const QString hex = RegisterFormat::registerText(v, 4, 16, false);
        // The length checks cover the padding, which the numeric comparison can't see. Hexadecimal
        // takes "0x" and 8 digits, binary below takes "0b" and 32 digits.
        EXPECT_EQ(hex.size(), 10) << hex.toStdString();
        EXPECT_EQ(number(hex, 16), number(theirs[0], 16)) << v;
        const QString oct = RegisterFormat::registerText(v, 4, 8, false);
        // Twelve characters hold the widest 32-bit value in octal: 0xffffffff is 037777777777, a
        // leading zero and 11 digits.
        EXPECT_EQ(oct.size(), 12) << oct.toStdString();
        EXPECT_EQ(number(oct, 8), number(theirs[1], 8)) << v;
        const QString bin = RegisterFormat::registerText(v, 4, 2, false);
        EXPECT_EQ(bin.size(), 34) << bin.toStdString();
        EXPECT_EQ(number(bin, 2), number(theirs[2], 2)) << v;
        // Radix 10 is the signed reading and 11 the unsigned one: 0xffffffff gives -1 here and
        // 4294967295 on the next line. Both are compared as text because decimal rows aren't
        // padded.
        EXPECT_EQ(RegisterFormat::registerText(v, 4, 10, false), theirs[3]) << v;
        EXPECT_EQ(RegisterFormat::registerText(v, 4, 11, false), theirs[4]) << v;
        // gdb: "65 'A'"; the row shows the letter of a printable low byte.
        const QString character = RegisterFormat::registerText(v, 4, 1, false);
        if (v >= 32 && v <= 126)
            EXPECT_EQ(QStringLiteral("%1 '%2'").arg(v).arg(character), theirs[5]) << v;
        else
            EXPECT_EQ(character, QString::asprintf("\\u%04x", v & 0xFFFF)) << v;
    }
}

// A VFP single set on qemu's Cortex-M4F and printed by gdb as a number and as hexadecimal
// equals a floating register row's decimal text and its pattern, which is python's packing.
TEST(RegisterFormat, SingleFloatEqualsGdbAndPythonPattern)
{
    QTemporaryDir dir;
    const SimCore &core = simCore("CortexM4");
    const SimProgram program = buildSimProgram(dir, core, {QStringLiteral("crc32.c")});
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    // 1.5 and -2.25 are exact in a single, while 0.1, 1e+30 and 3.14159 are not, so the rounding
    // to single precision is exercised as well as the formatting.
    const char *numbers[] = {"1.5", "-2.25", "0.1", "1e+30", "3.14159"};
    QStringList commands;
    for (const char *n : numbers)
        commands << QStringLiteral("set $s0 = %1").arg(QLatin1String(n)) << QStringLiteral("p $s0")
                 << QStringLiteral("p/x $s0");
    QString error;
    const QByteArray out = runUnderQemu(core, program, commands, error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QStringList gdb = gdbValues(out);
    // Setting $s0 gives no numbered answer, so there are two for each number: the decimal text at
    // index 2i and the hexadecimal pattern at 2i + 1.
    ASSERT_EQ(gdb.size(), int(std::size(numbers)) * 2) << out.toStdString();
    for (size_t i = 0; i < std::size(numbers); ++i) {
        // The big-endian packing puts the sign and exponent byte first, so the hex digits read
        // directly as the 32-bit pattern: 1.5 packs to 3fc00000. It always has eight lower-case
        // digits, so the row's text can be compared with it exactly, padding and letter case
        // included.
        const QString pattern = tool(QStringLiteral("python3"),
                                     {QStringLiteral("-c"), QStringLiteral("import struct;print(struct.pack('>f',%1).hex())")
                                                                .arg(QLatin1String(numbers[i]))});
        const uint32_t bits = uint32_t(pattern.toUInt(nullptr, 16));
        EXPECT_EQ(RegisterFormat::registerText(bits, 4, 16, true), QStringLiteral("0x") + pattern);
        EXPECT_EQ(number(gdb[int(i) * 2 + 1], 16), bits) << numbers[i];
        // gdb prints the shortest text that reads back as the single; "%g" keeps six digits.
        const QString ours = RegisterFormat::registerText(bits, 4, 10, true);
        // gdb's text is read back as a double and printed again with six significant digits, which
        // brings both sides to one precision. An answer of 0.100000001 becomes 0.1, as in the row.
        EXPECT_EQ(ours, QString::asprintf("%g", gdb[int(i) * 2].toDouble())) << numbers[i];
        // For a floating register the unsigned format displays the same decimal text as the signed
        // one. Editing is different: the table of edits below has radix 11 take a typed pattern
        // instead of a number.
        EXPECT_EQ(RegisterFormat::registerText(bits, 4, 11, true), ours);
        // Typing the number in Decimal writes the same pattern.
        EXPECT_EQ(RegisterFormat::registerFromText(QLatin1String(numbers[i]), 10, 4, true), bits);
    }
}

// The texts the rows give for sizes and widths gdb has no register for.
TEST(RegisterFormat, SizesWidthsAndEditsTable)
{
    struct Case
    {
        uint64_t value;
        unsigned size; // bytes; 0: a field of `width` bits
        unsigned width;
        unsigned radix;
        bool floating;
        const char *text;
    };
    // The two-byte and one-byte rows show that the sign bit follows the size: 0x8000 is -32768 in
    // two bytes and 0xFF is -1 in one. The floating rows carry the double's bit pattern in the
    // value, so radix 16 shows that pattern and radix 10 the number.
    const Case cases[] = {
        {31, 2, 0, 16, false, "0x001f"},
        {31, 2, 0, 8, false, "000037"},
        {31, 2, 0, 2, false, "0b0000000000011111"},
        {31, 4, 0, 16, false, "0x0000001f"},
        {0xFFFFFFFFu, 4, 0, 10, false, "-1"},
        {0xFFFFFFFFu, 4, 0, 11, false, "4294967295"},
        {0xFF, 1, 0, 10, false, "-1"},
        {0xFF, 1, 0, 8, false, "0377"},
        {0x8000, 2, 0, 10, false, "-32768"},
        {std::bit_cast<uint64_t>(2.5), 8, 0, 10, true, "2.5"},
        {std::bit_cast<uint64_t>(2.5), 8, 0, 16, true, "0x4004000000000000"},
        {65, 4, 0, 1, false, "A"},
        {10, 4, 0, 1, false, "\\u000a"},
        {5, 0, 3, 16, false, "0x5"},
        {5, 0, 3, 2, false, "0b101"},
        {5, 0, 3, 10, false, "5"},
        {5, 0, 3, 11, false, "5"},
        {0x1ff, 0, 9, 16, false, "0x1ff"},
        {0x1ff, 0, 9, 8, false, "0777"},
    };
    for (const Case &c : cases) {
        // A size of zero sends the case to the bit field formatter, which takes its width in bits.
        // Fields have no sign there: 5 in three bits has its top bit set but still reads "5" in
        // radix 10, where a register would be sign-extended.
        const QString text = c.size ? RegisterFormat::registerText(c.value, c.size, c.radix, c.floating)
                                    : RegisterFormat::fieldText(c.value, c.width, c.radix);
        EXPECT_EQ(text, QLatin1String(c.text)) << c.value << " radix " << c.radix;
    }
    struct Edit
    {
        const char *text;
        unsigned radix, size;
        bool floating;
        uint64_t value;
    };
    // For floating text the size chooses the format of the result: 2.5 becomes 0x40200000 in four
    // bytes and 0x4004000000000000 in eight. A negative integer comes back with all 64 bits set
    // even for a four-byte register, so the result isn't cut to the register's size here.
    const Edit edits[] = {
        {"2.5", 10, 4, true, std::bit_cast<uint32_t>(2.5f)},
        {"2.5", 10, 8, true, std::bit_cast<uint64_t>(2.5)},
        {"0x40200000", 11, 4, true, 0x40200000u}, // Unsigned reads the pattern
        {"0x1f", 16, 4, false, 31},
        {"0b101", 2, 4, false, 5},
        {"017", 8, 4, false, 15},
        {"-1", 10, 4, false, ~uint64_t(0)},
    };
    for (const Edit &e : edits)
        EXPECT_EQ(RegisterFormat::registerFromText(QLatin1String(e.text), e.radix, e.size, e.floating), e.value)
            << e.text;
}

// Stem-and-number names of a vendor SVD and a few of their own sort as coreutils' version sort
// sorts them.
TEST(RegisterGroups, NaturalOrderEqualsVersionSort)
{
    // These are deliberately out of order and have numbers of different lengths. Plain text order
    // would put TIMER10 before TIMER2, while natural order gives TIMER1, TIMER2, TIMER10.
    QStringList names = {QStringLiteral("TIMER10"), QStringLiteral("TIMER2"), QStringLiteral("TIMER1"),
                         QStringLiteral("UART10"), QStringLiteral("UART2"), QStringLiteral("UART0")};
    const QString svd = tool(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QStringLiteral("//peripheral/name/text()"),
                                                         sourcePath(QStringLiteral("tests/data/svd/STM32F103.svd"))});
    for (const QString &n : svd.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        if (n.back().isDigit())
            names << n;
    // Guards against an empty answer from xmllint: with only the six names typed above, the
    // comparison would still pass but prove very little.
    ASSERT_GT(names.size(), 30);
    // The list goes to sort before naturalOrder rearranges it in place, so both sorts start from
    // the same unsorted names.
    const dravo::test::ToolResult sorted = runTool(QStringLiteral("sort"), {QStringLiteral("-V")}, names.join('\n').toUtf8() + '\n');
    ASSERT_EQ(sorted.exitCode, 0);
    RegisterGroups::naturalOrder(names);
    EXPECT_EQ(names, QString::fromUtf8(sorted.out).trimmed().split('\n'));
}

// Follows the path from names to the group popup: a name loses its trailing digits, the ordered
// names are gathered into families, and the families are laid out in columns of at most 18
// entries. Each step is checked by itself, with the inputs of the later ones written out.
TEST(RegisterGroups, StemsFamiliesAndPopupColumns)
{
    struct Stem
    {
        const char *name, *stem;
    };
    // Only digits at the very end go: CAN_TX_0 keeps its last underscore, a name without digits
    // stays whole, and a name made of digits alone leaves an empty stem.
    for (const Stem &s : {Stem{"UART10", "UART"}, Stem{"CAN_TX_0", "CAN_TX_"}, Stem{"SCB", "SCB"}, Stem{"123", ""}})
        EXPECT_EQ(RegisterGroups::removeTrailingDigits(QLatin1String(s.name)), QLatin1String(s.stem));

    struct Families
    {
        QStringList names; // in catalogue order
        QList<QStringList> families;
    };
    // Numbered names form a family even with gaps, as TIMER1, TIMER2 and TIMER10 do. With a letter
    // at the end, a gap splits them: PIOD is on its own because there is no PIOC. An empty
    // catalogue gives no families.
    const Families cases[] = {
        {{"TIMER10", "TIMER2", "TIMER1"}, {{"TIMER1", "TIMER2", "TIMER10"}}},
        {{"CAN_TX_0", "CAN_TX_1", "CAN_RX"}, {{"CAN_RX", "CAN_TX_0", "CAN_TX_1"}}},
        {{"PIOA", "PIOB", "PIOD"}, {{"PIOA", "PIOB"}, {"PIOD"}}},
        {{"SCB", "NVIC", "SysTick"}, {{"NVIC"}, {"SCB"}, {"SysTick"}}},
        {{"DMA_CH_A", "DMA_CH_B", "DMA_CTRL"}, {{"DMA_CH_A", "DMA_CH_B"}, {"DMA_CTRL"}}},
        {{"GPIOA", "GPIOB", "GPIOC", "I2C1", "I2C2", "SPI"}, {{"GPIOA", "GPIOB", "GPIOC"}, {"I2C1", "I2C2"}, {"SPI"}}},
        {{}, {}},
    };
    for (const Families &c : cases) {
        // The families are expected in natural order, both among themselves and inside each one,
        // so the names are sorted before grouping, not in catalogue order.
        QStringList ordered = c.names;
        RegisterGroups::naturalOrder(ordered);
        EXPECT_EQ(RegisterGroups::findGroups(ordered), c.families) << c.names.join(',').toStdString();
    }

    auto family = [](const char *stem, int n) {
        QStringList f;
        for (int i = 0; i < n; ++i)
            f << QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(i);
        return f;
    };
    // 10, 10 and 5: the second family would pass 18 in column 1; the third fits beside it.
    const QList<QStringList> columns = RegisterGroups::popupColumns({}, {family("A", 10), family("B", 10), family("C", 5)});
    // The empty string between two families is a separator and takes up an entry. After A's 10
    // entries, B's 10 would make 21 with the separator, so B starts column two; there 10, a
    // separator and C's 5 make 16 and fit.
    ASSERT_EQ(columns.size(), 2);
    EXPECT_EQ(columns[0], family("A", 10));
    EXPECT_EQ(columns[1], family("B", 10) + QStringList{QString()} + family("C", 5));
    // The processor groups count in the first column, so a family that would pass 18 there
    // starts the next; one longer than a column fills it and goes on in the one after.
    const QList<QStringList> long_ = RegisterGroups::popupColumns({"CPU"}, {family("D", 20), family("E", 2)});
    // CPU takes one entry, and D's 20 can't follow it within 18. D therefore starts the second
    // column with its first 18 names and carries the last 2 into the third, where a separator and
    // E's 2 names follow.
    ASSERT_EQ(long_.size(), 3);
    EXPECT_EQ(long_[0], QStringList({"CPU"}));
    EXPECT_EQ(long_[1], family("D", 20).mid(0, 18));
    EXPECT_EQ(long_[2], family("D", 20).mid(18) + QStringList{QString()} + family("E", 2));
}

// The processor register file: conditional groups, registers and fields, "@" names through the
// debugger's numbers, named values, defaults only while the session state is reset.
TEST(RegisterCatalogue, ProcessorFileConditionsRowsAndDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cpu_registers.xml"));
    dravo::test::writeFile(path, R"(<Registers>
  <RegisterGroup name="CPU" default_visible="Yes" default_open="Yes">
    <Register name="r0" start="@r0" description="first"/>
    <Register name="cpsr" start="@cpsr" access="ReadOnly">
      <BitField name="T" start="5" size="1"/>
      <BitField name="M" start="0" size="5" description="mode"><Enum name="User" value="0x10"/><Enum name="FIQ" value="021"/></BitField>
      <BitField name="J" start="24" size="1" property="arm_core_type" value="ARM926EJ-S"/>
    </Register>
    <Register name="fpscr" start="40" size="4" format="fp" access="WriteOnly" property="arm_fpu_type" value="VFP,VFPv3"/>
    <Register name="raw" start="0x11" access="Bogus"/>
    <Unknown name="skipped"/>
  </RegisterGroup>
  <RegisterGroup name="M-only" property="arm_architecture" value="v6M,,v7M" default_visible="Yes"/>
  <RegisterGroup name="Always" property="no_such_property" value="x"/>
  <RegisterGroup name="CPU" default_visible="Yes"><Register name="late" start="3" access="None"/></RegisterGroup>
</Registers>)");
    // These settings decide what survives of the file below: the core type drops the J field,
    // while VFPv3 and v7M each match one entry of a comma-separated list. The empty entry in
    // "v6M,,v7M" must not disturb that match.
    const std::map<QString, QString> settings = {
        {"arm_core_type", "ARM7TDMI"}, {"arm_fpu_type", "VFPv3"}, {"arm_architecture", "v7M"}};
    RegisterCatalogue catalogue;
    RegisterCatalogue::Services services;
    // The catalogue has to pass the name without its "@", or the comparison with "cpsr" would miss
    // and the number wouldn't be 16. For the others the digits after the first letter give the
    // number, so r0 is 0.
    services.registerNumber = [](const QString &name) { return name == QLatin1String("cpsr") ? 16u : name.mid(1).toUInt(); };
    // An empty optional says that the project has no such setting. A condition on an unknown
    // setting doesn't exclude its element, which is why the group "Always" is expected below.
    services.projectSetting = [&settings](const QString &saveName) -> std::optional<QString> {
        const auto it = settings.find(saveName);
        return it == settings.end() ? std::nullopt : std::optional(it->second);
    };
    catalogue.setServices(services);
    QStringList visible, open;
    // The true argument asks for the groups' default visibility and openness, which are appended
    // to the two lists. With false, as in the later loads, the lists must stay as they were.
    ASSERT_TRUE(catalogue.loadCpuRegisters(path, true, visible, open));
    // The names come back sorted, not in file order, and a name that occurs twice is listed once.
    EXPECT_EQ(catalogue.xmlGroupNames(), QStringList({"Always", "CPU", "M-only"}));
    // The later "CPU" replaced the first, but both brought their defaults.
    EXPECT_EQ(visible, QStringList({"CPU", "M-only", "CPU"}));
    EXPECT_EQ(open, QStringList({"CPU"}));
    // Two rows, the group's own and "late", show that the later CPU element replaced the earlier
    // one and that the registers of the two weren't merged. Memory-map groups of one name do
    // merge, as tested further down.
    const QList<RegisterRowStep> late = catalogue.xmlRows(QStringLiteral("CPU"));
    ASSERT_EQ(late.size(), 2);
    EXPECT_EQ(late[1].reg.access, 3);

    // The first "CPU" element, read alone.
    dravo::test::writeFile(path, readFile(path).replace(R"(<RegisterGroup name="CPU" default_visible="Yes"><Register name="late" start="3" access="None"/></RegisterGroup>)", ""));
    // Clearing drops the groups but keeps the services: the load below still leaves out the J
    // field and resolves "@cpsr" without setServices being called again. The two lists belong to
    // the caller and must be emptied separately.
    catalogue.clear();
    visible.clear();
    open.clear();
    ASSERT_TRUE(catalogue.loadCpuRegisters(path, false, visible, open));
    EXPECT_TRUE(visible.isEmpty());
    EXPECT_TRUE(open.isEmpty());
    const QList<RegisterRowStep> rows = catalogue.xmlRows(QStringLiteral("CPU"));
    // The group's row comes first and four registers follow it in file order. The element with an
    // unknown tag makes no row and doesn't make the load fail.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_TRUE(rows[0].isGroup);
    EXPECT_EQ(rows[0].group, "CPU");
    const RegisterInfo &r0 = rows[1].reg, &cpsr = rows[2].reg, &fpscr = rows[3].reg, &raw = rows[4].reg;
    EXPECT_EQ(r0.number, 0u);
    EXPECT_EQ(r0.description, "first");
    EXPECT_TRUE(r0.isRegister);
    // With no size in the file the row says 0, not a guessed width; fpscr, which gives one, has 4.
    EXPECT_EQ(r0.size, 0u);
    EXPECT_EQ(cpsr.number, 16u);
    EXPECT_EQ(cpsr.access, 1);
    ASSERT_EQ(cpsr.fields.size(), 2); // J applies to the ARM926EJ-S only
    EXPECT_EQ(cpsr.fields[1].name, "M");
    EXPECT_EQ(cpsr.fields[1].offset, 0u);
    EXPECT_EQ(cpsr.fields[1].width, 5u);
    // Numbers in the file follow the C prefixes: "0x10" is 16 and "021" is octal, so 17.
    EXPECT_EQ(cpsr.fields[1].values, (QList<QPair<QByteArray, unsigned>>{{"User", 16}, {"FIQ", 17}}));
    EXPECT_EQ(fpscr.number, 40u);
    EXPECT_TRUE(fpscr.floating);
    EXPECT_EQ(fpscr.access, 2);
    EXPECT_EQ(fpscr.size, 4u);
    EXPECT_EQ(raw.number, 0x11u);
    // An access word that isn't recognised falls back to 0. The known ones seen in this test are
    // ReadOnly as 1, WriteOnly as 2 and None as 3.
    EXPECT_EQ(raw.access, 0);
    EXPECT_TRUE(catalogue.xmlRows(QStringLiteral("nothing")).isEmpty());

    // Another architecture drops the M-only group; an unreadable file adds nothing.
    {
        const std::map<QString, QString> v4 = {{"arm_architecture", "v4T"}};
        services.projectSetting = [&v4](const QString &saveName) -> std::optional<QString> {
            const auto it = v4.find(saveName);
            return it == v4.end() ? std::nullopt : std::optional(it->second);
        };
        catalogue.setServices(services);
        catalogue.clear();
        ASSERT_TRUE(catalogue.loadCpuRegisters(path, false, visible, open));
        EXPECT_EQ(catalogue.xmlGroupNames(), QStringList({"Always", "CPU"}));
    }
    catalogue.clear();
    // A missing file is reported by the return value, and since the catalogue was just cleared, an
    // empty list of names shows that nothing was added.
    EXPECT_FALSE(catalogue.loadCpuRegisters(dir.filePath(QStringLiteral("missing.xml")), true, visible, open));
    EXPECT_TRUE(catalogue.xmlGroupNames().isEmpty());

    // The installation's file: the Cortex-M group for v7M, the classic ones for v4T.
    catalogue.clear();
    const std::map<QString, QString> v7 = {{"arm_architecture", "v7M"}};
    services.projectSetting = [&v7](const QString &saveName) -> std::optional<QString> {
        const auto it = v7.find(saveName);
        return it == v7.end() ? std::nullopt : std::optional(it->second);
    };
    catalogue.setServices(services);
    ASSERT_TRUE(catalogue.loadCpuRegisters(sourcePath(QStringLiteral("ide/targetviews/data/cpu_registers.xml")), false,
                                           visible, open));
    // The list is exact, so each group of the installed file whose condition v7M doesn't meet must
    // be absent, not merely hidden.
    EXPECT_EQ(catalogue.xmlGroupNames(), QStringList({"CPU - Cortex-M"}));
}

// Memory-map groups of one name merge in map order; "@" registers are debugger registers;
// other registers are memory-mapped with their access, size and fields.
TEST(RegisterCatalogue, MemoryMapGroupsMergeAndRows)
{
    auto map = std::make_shared<MemoryMap>();
    // Two segments each hold a group named GPIO, with different registers and different defaults.
    // Register starts written with a plus sign are relative to their group, and the ProgramSection
    // must not turn into a group.
    ASSERT_TRUE(map->loadFromString(R"(<Root name="chip">
  <MemorySegment name="APB1" start="0x40000000" size="0x10000">
    <RegisterGroup name="GPIO" start="0x40000000" size="0x100" default_visible="Yes">
      <Register name="IN" start="+0x0" size="4" access="ReadOnly"/>
    </RegisterGroup>
    <RegisterGroup name="UART10" start="0x40001000" size="0x100"/>
    <ProgramSection name="ignored"/>
  </MemorySegment>
  <MemorySegment name="APB2" start="0x40010000" size="0x10000">
    <RegisterGroup name="GPIO" start="0x40010000" size="0x100" default_open="Yes">
      <Register name="OUT" start="+0x4" size="2" access="WriteOnly" description="pins">
        <BitField name="PIN0" start="0" size="1"/>
        <BitField name="MODE" start="1" size="2"><Enum name="Off" start="0"/><Enum name="On" start="3"/></BitField>
      </Register>
      <RegisterGroup name="nested"/>
    </RegisterGroup>
    <RegisterGroup name="UART2" start="0x40011000" size="0x100">
      <Register name="sp" start="@sp"/>
    </RegisterGroup>
  </MemorySegment>
</Root>)")) << map->errorText();
    RegisterCatalogue catalogue;
    RegisterCatalogue::Services services;
    // Any name other than a bare "sp" gets 99, so a name passed with its "@" or otherwise altered
    // would show up as a wrong register number.
    services.registerNumber = [](const QString &name) { return name == QLatin1String("sp") ? 13u : 99u; };
    catalogue.setServices(services);
    QStringList visible, open;
    catalogue.addMemoryMap(map, true, visible, open);
    // UART10 stands before UART2 here, so this list isn't in natural order; a caller that wants
    // that order has to sort the names itself.
    EXPECT_EQ(catalogue.memoryMapGroupNames(), QStringList({"GPIO", "UART10", "UART2"}));
    EXPECT_EQ(visible, QStringList({"GPIO"})); // only the first GPIO brings defaults
    // The second GPIO group asks to be open by default, but defaults are taken only from the first
    // group of a name, so nothing is opened.
    EXPECT_TRUE(open.isEmpty());
    const QList<RegisterRowStep> gpio = catalogue.memoryMapRows(QStringLiteral("GPIO"));
    // Merging keeps a group row for each source group: GPIO, IN, GPIO again, OUT and then the
    // nested group make five rows.
    ASSERT_EQ(gpio.size(), 5);
    EXPECT_TRUE(gpio[0].isGroup);
    EXPECT_EQ(gpio[1].reg.name, "IN");
    EXPECT_EQ(gpio[1].reg.number, 0x40000000u);
    EXPECT_EQ(gpio[1].reg.access, 1);
    EXPECT_FALSE(gpio[1].reg.isRegister);
    EXPECT_TRUE(gpio[2].isGroup);
    EXPECT_EQ(gpio[3].reg.name, "OUT");
    // The offset +0x4 is added to the second group's own start, 0x40010000, and not to the start
    // of the first group with the same name.
    EXPECT_EQ(gpio[3].reg.number, 0x40010004u);
    EXPECT_EQ(gpio[3].reg.size, 2u);
    EXPECT_EQ(gpio[3].reg.access, 2);
    ASSERT_EQ(gpio[3].reg.fields.size(), 2);
    EXPECT_EQ(gpio[3].reg.fields[1].offset, 1u);
    EXPECT_EQ(gpio[3].reg.fields[1].width, 2u);
    // Named values in a memory map carry their number in the "start" attribute, whereas the
    // processor register file uses "value". Both end up as the same name and number pairs.
    EXPECT_EQ(gpio[3].reg.fields[1].values, (QList<QPair<QByteArray, unsigned>>{{"Off", 0}, {"On", 3}}));
    EXPECT_TRUE(gpio[4].isGroup); // the nested group row, with no registers
    EXPECT_EQ(gpio[4].group, "nested");
    const QList<RegisterRowStep> uart = catalogue.memoryMapRows(QStringLiteral("UART2"));
    ASSERT_EQ(uart.size(), 2);
    EXPECT_TRUE(uart[1].reg.isRegister);
    EXPECT_EQ(uart[1].reg.number, 13u);
}

// The peripheral register rows of a vendor SVD, imported into a memory map, equal the
// addresses, sizes and fields xmllint reads from the file (a derived peripheral has its base's
// registers at its own address).
TEST(RegisterCatalogue, SvdRowsEqualXmllint)
{
    const QString svd = sourcePath(QStringLiteral("tests/data/svd/STM32F103.svd"));
    auto map = std::make_shared<MemoryMap>();
    ASSERT_TRUE(map->importSVD(svd, 0)) << map->svdErrorText().toStdString();
    RegisterCatalogue catalogue;
    QStringList visible, open;
    catalogue.addMemoryMap(map, false, visible, open);

    // xmllint's elements in document order: peripherals (derivedFrom, name, base address),
    // their registers (name, offset, size) and fields (name, offset, width).
    const QString out = tool(QStringLiteral("xmllint"),
                             {QStringLiteral("--xpath"),
                              QStringLiteral("//peripheral/@derivedFrom | //peripheral/name | //peripheral/baseAddress | "
                                             "//register/name | //register/addressOffset | //register/size | "
                                             "//field/name | //field/bitOffset | //field/bitWidth"),
                              svd});
    struct Field
    {
        QString name;
        unsigned offset = 0, width = 0;
    };
    struct Reg
    {
        QString name;
        unsigned offset = 0, size = 4; // the device's default register size
        QList<Field> fields;
    };
    struct Peripheral
    {
        QString name, derivedFrom;
        unsigned base = 0;
        QList<Reg> registers;
    };
    QList<Peripheral> peripherals;
    // A name belongs to what the element after it says: a peripheral's is followed by its
    // base address, a register's by its offset, a field's by its bit offset.
    static const QRegularExpression item(QStringLiteral("<(\\w+)>([^<]*)</\\1>|derivedFrom=\"([^\"]*)\""));
    QList<QPair<QString, QString>> items; // tag ("derivedFrom" for the attribute), text
    for (auto it = item.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The attribute alternative of the pattern leaves the first capture empty, which tells a
        // derivedFrom attribute from an element. Its text is then in the third capture.
        if (m.captured(1).isEmpty())
            items.append({QStringLiteral("derivedFrom"), m.captured(3)});
        else
            items.append({m.captured(1), m.captured(2).trimmed()});
    }
    // Holds a derivedFrom attribute until the name of its peripheral arrives: in document order
    // the attribute comes before the element's children. It is cleared once used, or the next
    // peripheral would count as derived too.
    QString derived;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString &tag = items[i].first, &text = items[i].second;
        // Peripherals, registers and fields all use the tag "name", so the tag of the following
        // item decides which of the three it is. After the last item it is empty, and a name there
        // is reported as unplaced.
        const QString next = i + 1 < items.size() ? items[i + 1].first : QString();
        // Base 0 lets the prefix choose between hexadecimal and decimal, as an SVD mixes the two.
        // For names the conversion fails and gives 0, which those branches never use.
        const unsigned value = unsigned(text.toUInt(nullptr, 0));
        if (tag == QLatin1String("derivedFrom")) {
            derived = text;
        } else if (tag == QLatin1String("name") && next == QLatin1String("baseAddress")) {
            Peripheral p;
            p.name = text;
            p.derivedFrom = derived;
            derived.clear();
            peripherals << p;
        } else if (tag == QLatin1String("baseAddress")) {
            // Each value goes to the entry added last, so the order of the items matters: the name
            // that creates the peripheral, register or field has to come before its address,
            // offset or width.
            peripherals.last().base = value;
        } else if (tag == QLatin1String("name") && next == QLatin1String("addressOffset")) {
            Reg r;
            r.name = text;
            peripherals.last().registers << r;
        } else if (tag == QLatin1String("addressOffset")) {
            peripherals.last().registers.last().offset = value;
        } else if (tag == QLatin1String("size")) {
            // An SVD gives register sizes in bits while the rows hold bytes, so 32 becomes 4. A
            // register without a size keeps the default of the struct.
            peripherals.last().registers.last().size = value / 8;
        } else if (tag == QLatin1String("name") && next == QLatin1String("bitOffset")) {
            Field f;
            f.name = text;
            peripherals.last().registers.last().fields << f;
        } else if (tag == QLatin1String("bitOffset")) {
            peripherals.last().registers.last().fields.last().offset = value;
        } else if (tag == QLatin1String("bitWidth")) {
            peripherals.last().registers.last().fields.last().width = value;
        } else {
            // An item that fits no branch fails the test, so a change in the order of elements
            // can't quietly leave registers or fields out of the comparison.
            ADD_FAILURE() << "unplaced " << tag.toStdString() << " " << text.toStdString();
        }
    }
    ASSERT_GT(peripherals.size(), 50);
    // The pointers refer to entries of the list above, so that list must not be changed from here
    // on.
    std::map<QString, const Peripheral *> byName;
    for (const Peripheral &p : peripherals)
        byName[p.name] = &p;
    int compared = 0;
    for (const Peripheral &p : peripherals) {
        // A derived peripheral takes its registers from the one it names, looked up one level
        // deep, but keeps its own base address: a register at offset 4 is expected at p.base + 4,
        // not at the base peripheral's address. An unknown name makes the lookup insert a null
        // pointer, which the next assertion catches.
        const Peripheral *source = p.derivedFrom.isEmpty() ? &p : byName[p.derivedFrom];
        ASSERT_TRUE(source) << p.name.toStdString();
        ASSERT_TRUE(catalogue.hasMemoryMapGroup(p.name)) << p.name.toStdString();
        QList<RegisterRowStep> rows = catalogue.memoryMapRows(p.name);
        ASSERT_FALSE(rows.isEmpty());
        // Taking the group's row off the front lines up row i with register i of the file, which
        // the loop below relies on.
        EXPECT_TRUE(rows.takeFirst().isGroup);
        ASSERT_EQ(rows.size(), source->registers.size()) << p.name.toStdString();
        for (int i = 0; i < rows.size(); ++i) {
            const RegisterInfo &ours = rows[i].reg;
            const Reg &theirs = source->registers[i];
            EXPECT_EQ(QString::fromUtf8(ours.name), theirs.name) << p.name.toStdString();
            EXPECT_EQ(ours.number, p.base + theirs.offset) << p.name.toStdString() << ' ' << theirs.name.toStdString();
            EXPECT_EQ(ours.size, theirs.size) << theirs.name.toStdString();
            EXPECT_FALSE(ours.isRegister);
            ASSERT_EQ(ours.fields.size(), theirs.fields.size()) << theirs.name.toStdString();
            for (int f = 0; f < ours.fields.size(); ++f) {
                EXPECT_EQ(QString::fromUtf8(ours.fields[f].name), theirs.fields[f].name);
                EXPECT_EQ(ours.fields[f].offset, theirs.fields[f].offset);
                EXPECT_EQ(ours.fields[f].width, theirs.fields[f].width);
                ++compared;
            }
        }
    }
    // Counts compared fields, including those of derived peripherals, so a run in which both sides
    // came out nearly empty can't pass.
    EXPECT_GT(compared, 1000);
}

// Writes a state into a session element, reads it into a second object and compares the two, then
// loads into that same object an element with only one attribute and one with no state at all. The
// second object is reused on purpose, as its earlier contents show what a load replaces and what
// it leaves.
TEST(RegisterSessionState, ElementRoundTripAndMissingState)
{
    // The octal, decimal and character lists are left empty, to check that an empty list is still
    // written as an attribute.
    RegisterSessionState state;
    state.openNodes = {"CPU"};
    state.visibleGroups = {"CPU", "GPIO"};
    state.binaryNodes = {"CPU/cpsr"};
    state.hiddenNodes = {"GPIO/PIN"};
    state.unsignedNodes = {"CPU/r0", "CPU/r1"};
    QDomDocument document;
    QDomElement session = document.createElement(QStringLiteral("Register1"));
    document.appendChild(session);
    state.save(document, session);
    const QDomElement e = session.firstChildElement();
    EXPECT_EQ(e.tagName(), QLatin1String("RegisterWindow"));
    const QStringList order = {"openNodes", "visibleGroups", "binaryNodes", "octalNodes",
                               "decimalNodes", "unsignedNodes", "asciiNodes", "hiddenNodes"};
    QStringList names;
    // A DOM attribute map promises no order, so both lists of names are sorted before they are
    // compared.
    const QDomNamedNodeMap attributes = e.attributes();
    for (int i = 0; i < attributes.count(); ++i)
        names << attributes.item(i).nodeName();
    std::sort(names.begin(), names.end());
    QStringList sortedOrder = order;
    std::sort(sortedOrder.begin(), sortedOrder.end());
    EXPECT_EQ(names, sortedOrder);
    EXPECT_EQ(e.attribute("visibleGroups"), QLatin1String("CPU;GPIO"));
    EXPECT_EQ(e.attribute("unsignedNodes"), QLatin1String("CPU/r0;CPU/r1"));
    // A missing attribute would read as empty too; that this one is really present is shown by the
    // comparison of names above.
    EXPECT_EQ(e.attribute("octalNodes"), QLatin1String(""));
    RegisterSessionState loaded;
    // Set beforehand so that the test can see a successful load clear it. Further down it is set
    // again to see that a load without a state element leaves it alone.
    loaded.sessionReset = true;
    ASSERT_TRUE(loaded.load(session));
    EXPECT_FALSE(loaded.sessionReset);
    EXPECT_EQ(loaded.openNodes, state.openNodes);
    EXPECT_EQ(loaded.visibleGroups, state.visibleGroups);
    EXPECT_EQ(loaded.binaryNodes, state.binaryNodes);
    EXPECT_EQ(loaded.unsignedNodes, state.unsignedNodes);
    EXPECT_EQ(loaded.hiddenNodes, state.hiddenNodes);
    EXPECT_TRUE(loaded.octalNodes.isEmpty());

    // Empty parts drop; a missing attribute is an empty list; no element changes nothing.
    QDomDocument other;
    ASSERT_TRUE(other.setContent(QStringLiteral("<Register2><RegisterWindow visibleGroups=\";A;;B;\"/></Register2>")));
    QDomElement parent = other.documentElement();
    ASSERT_TRUE(loaded.load(parent));
    EXPECT_EQ(loaded.visibleGroups, QStringList({"A", "B"}));
    // The earlier load had put CPU in this list. A load replaces each list, also with an empty one
    // when the attribute is missing, so nothing of the previous session remains.
    EXPECT_TRUE(loaded.openNodes.isEmpty());
    QDomElement none = other.createElement(QStringLiteral("Register3"));
    loaded.sessionReset = true;
    EXPECT_FALSE(loaded.load(none));
    EXPECT_TRUE(loaded.sessionReset);
    EXPECT_EQ(loaded.visibleGroups, QStringList({"A", "B"}));
    EXPECT_EQ(RegisterSessionState::splitPath(QStringLiteral("/CPU//r0/")), QStringList({"CPU", "r0"}));
}

// ---- Calculator ------------------------------------------------------------------------------

namespace {

// Runs one line and gives the text of the first stack entry, or an empty text if the stack is
// empty. Without an engine each call starts from a fresh calculator; a caller that passes one
// keeps its mode, width and stack from line to line. An unexpected error message is recorded as a
// failure, but a text is still returned.
QString calc(const QString &line, CalcpadEngine *engine = nullptr)
{
    CalcpadEngine own;
    CalcpadEngine &e = engine ? *engine : own;
    const QString error = e.runLine(line);
    EXPECT_TRUE(error.isEmpty()) << line.toStdString() << ": " << error.toStdString();
    return e.state.stack.isEmpty() ? QString() : e.state.entryText(e.state.stack.first());
}

// The closing "bye" ends gforth, which would otherwise go on to read commands after the program.
// The space that its dot word prints after a number is removed by the trimming in tool().
QString gforth(const QString &program)
{
    return tool(QStringLiteral("gforth"), {QStringLiteral("-e"), program + QStringLiteral(" bye")});
}

// node computes the value; printf formats it as the display does.
QString nodePrintf(const QString &expression, const char *format)
{
    const QString value = tool(QStringLiteral("node"), {QStringLiteral("-e"), QStringLiteral("console.log(%1)").arg(expression)});
    return tool(QStringLiteral("printf"), {QString::fromLatin1(format), value});
}

} // namespace

TEST(Calcpad, IntegerLinesEqualGforth)
{
    struct Case
    {
        const char *line, *forth;
    };
    // Lines without a mode word run in hexadecimal, the starting mode. Negative integer results
    // are expected as unsigned 64-bit numbers, so the forth side prints those with "u.": 1 2 - in
    // decimal is 18446744073709551615.
    const Case cases[] = {
        {":dec 7 2 -", "7 2 - ."},
        {"ff 1 +", "hex ff 1 + ."},
        {":8 ff 1 +", "hex ff 1 + ."}, // the width does not truncate integers
        {":dec 1 2 -", "1 2 - u."},
        {"1 2 -", "hex 1 2 - u."},
        {":dec 100 7 mod", "100 7 mod ."},
        {":dec 17 5 /", "17 5 / ."},
        {":dec 6 7 *", "6 7 * ."},
        {":dec 12 10 xor", "12 10 xor ."},
        {":dec 12 10 and", "12 10 and ."},
        {":dec 12 10 |", "12 10 or ."},
        {":dec 5 neg", "5 negate u."},
        {":dec 0 not", "0 invert u."},
        {":dec 3 ^3", "3 dup dup * * ."},
        {":dec 9 ^2", "9 dup * ."},
        {":bin %101 %11 +", "2 base ! 101 11 + ."},
        {":dec 1 2 swap -", "1 2 swap - ."},
        {":dec 4 dup *", "4 dup * ."},
        {"FF Ff ff + +", "hex ff ff ff + + ."},
        {"0ac 1 +", "hex ac 1 + ."},
        {"$10 #10 %10 + +", "decimal 16 10 2 + + hex ."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(calc(QLatin1String(c.line)).toLower(), gforth(QLatin1String(c.forth)).toLower()) << c.line;
}

TEST(Calcpad, FloatingLinesEqualNodeGforthAndPrintf)
{
    struct Case
    {
        const char *line, *node, *format;
    };
    // The 64-bit lines are shown with 13 significant digits and the 32-bit ones with 7. For 32
    // bits the node side rounds to single at the inputs and after the operation, as Math.sin alone
    // would work on doubles. The tax rate starts at 0.175; "-tax" divides by 1.175 instead of
    // subtracting, so 117.5 gives 100, and "=tax" stores a new rate.
    const Case cases[] = {
        {":flt :64 1 3 /", "1/3", "%.13g"},
        {":flt :32 1 3 /", "Math.fround(1/3)", "%.7g"},
        {":flt :64 2 sin", "Math.sin(2)", "%.13g"},
        {":flt :32 2 sin", "Math.fround(Math.sin(Math.fround(2)))", "%.7g"},
        {":flt :64 100 log", "Math.log10(100)", "%.13g"},
        {":flt :64 2 ln", "Math.log(2)", "%.13g"},
        {":flt :64 0.5 atan", "Math.atan(0.5)", "%.13g"},
        {":flt :64 pi", "Math.PI", "%.13g"},
        {":flt :32 pi", "Math.fround(Math.PI)", "%.7g"},
        {":flt :64 100 tax", "100*0.175", "%.13g"},
        {":flt :64 100 +tax", "100*1.175", "%.13g"},
        {":flt :64 117.5 -tax", "117.5/1.175", "%.13g"},
        {":flt :64 0.2 =tax 50 +tax", "50*1.2", "%.13g"},
        {":flt :32 100 tax", "Math.fround(100*Math.fround(0.175))", "%.7g"},
        {":flt :64 1.5 2.25 *", "1.5*2.25", "%.13g"},
        {":flt :64 1 0 /", "1/0", "%.13g"},
        {":flt :64 inf", "Infinity", "%.13g"},
        {":flt :64 -inf", "-Infinity", "%.13g"},
        {":flt :64 1.5 neg", "-1.5", "%.13g"},
        {":flt :32 1.5 neg", "Math.fround(-1.5)", "%.7g"},
        {":flt :32 0.1 chs", "Math.fround(-0.1)", "%.7g"},
        {":flt :64 2 ^3", "8", "%.13g"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(calc(QLatin1String(c.line)), nodePrintf(QLatin1String(c.node), c.format)) << c.line;

    // gforth's own floating division, to its printed precision.
    const double ours = calc(QStringLiteral(":flt :64 1 3 /")).toDouble();
    const double theirs = gforth(QStringLiteral("1e 3e f/ f.")).toDouble();
    // The tolerance allows for our text's 13 digits: 0.3333333333333 is about 3.3e-14 below a
    // third.
    EXPECT_NEAR(ours, theirs, 1e-12);
}

// Negating a floating entry flips the IEEE sign bit of the width's format: 1.5 becomes -1.5
// (not the integer negation of its pattern); the integer modes keep two's complement.
TEST(Calcpad, NegateInFloatingModeFlipsTheSignBit)
{
    // One engine serves all the lines below, so their order matters: each starts from the mode,
    // width and stack that the previous one left.
    CalcpadEngine e;
    calc(QStringLiteral(":flt :64 1.5 neg"), &e);
    EXPECT_EQ(e.state.stack.first(), std::bit_cast<uint64_t>(-1.5));
    calc(QStringLiteral(":32 ac 1.5 chs"), &e);
    // The floating mode is still on from the first line; only the width changed, and "ac" emptied
    // the stack. A single's pattern occupies the low 32 bits of the entry with the upper half
    // zero, so -1.5 is 0xbfc00000.
    EXPECT_EQ(e.state.stack.first(), uint64_t(std::bit_cast<uint32_t>(-1.5f)));
    // With no number on the line, the word works on the entry left by the line before and flips
    // its sign back, giving 0x3fc00000.
    calc(QStringLiteral("neg"), &e);
    EXPECT_EQ(e.state.stack.first(), uint64_t(std::bit_cast<uint32_t>(1.5f)));
    calc(QStringLiteral(":hex ac 5 neg"), &e);
    // The width is still 32 here, but integers aren't cut to it: the result is the full 64-bit
    // 0xfffffffffffffffb.
    EXPECT_EQ(e.state.stack.first(), uint64_t(0) - 5);
}

// Failing lines leave the calculator as it was before the line, with the line's message.
TEST(Calcpad, FailuresRestoreTheStateTable)
{
    struct Case
    {
        const char *before, *line, *message;
    };
    // Several lines fail only after doing part of their work: "5 0 /" has already pushed two
    // numbers, and ":flt :16 1 2 +" has changed the mode and width, so all of that must be undone.
    // 18446744073709551616 doesn't fit in 64 bits in hexadecimal or decimal, and 1e39 is beyond
    // the largest single, about 3.4e38. Messages quote the word in lower case, so 0xG1 appears as
    // 0xg1.
    const Case cases[] = {
        {"", "5 +", "Not enough inputs"},
        {"9", "dup x swap +  + +", "Not enough inputs"},
        {"9 8", "5 0 /", "Division by zero"},
        {":dec 9", "7 0 mod", "Division by zero"},
        {"9 8", ":flt :16 1 2 +", "Bad mode"},
        {":dec 9 8", "5 tax", "Bad mode"},
        {":flt :8 9", "1 sin", "Bad width for floating operation"},
        {":16", "pi", "Bad width for floating constant"},
        {"9", "$zz", "Bad hex '$zz'"},
        {"9", "0xG1", "Bad hex '0xg1'"},
        {"9", "%102", "Bad binary '%102'"},
        {"9", "#1a", "Bad decimal '#1a'"},
        {"9", "1.5.5", "Bad decimal '1.5.5'"},
        {"9", "$", "Bad command '$'"},
        {":dec 9", "-5", "Bad command '-5'"},
        {":bin 1", "12", "Bad command '12'"},
        {"9", "18446744073709551616", "Bad command '18446744073709551616'"},
        {":flt", "abc", "Bad command 'abc'"},
        {":flt :32", "1e39", "Bad command '1e39'"},
        {"9", "zz", "Bad command 'zz'"},
    };
    for (const Case &c : cases) {
        // A new engine for each case keeps one row's mode, width and stack out of the next. The
        // preparing line must succeed, or the state compared below wouldn't be the intended one.
        CalcpadEngine e;
        ASSERT_TRUE(e.runLine(QLatin1String(c.before)).isEmpty()) << c.before;
        const CalcpadState before = e.state;
        EXPECT_EQ(e.runLine(QLatin1String(c.line)), QLatin1String(c.message)) << c.line;
        EXPECT_TRUE(e.state == before) << c.line;
    }
    // Lines that change nothing, and drop on an empty stack.
    CalcpadEngine e;
    for (const char *line : {"", "   ", "drop"})
        EXPECT_TRUE(e.runLine(QLatin1String(line)).isEmpty());
    // An empty line, a line of spaces and a drop on an empty stack are all accepted without a
    // message, and the state still equals a new one. Unlike the arithmetic words, drop doesn't
    // demand an input.
    EXPECT_TRUE(e.state == CalcpadState());
    // "ac" is a command in hexadecimal mode; the number is typed with a leading 0.
    EXPECT_TRUE(e.runLine(QStringLiteral("1 2 ac")).isEmpty());
    EXPECT_TRUE(e.state.stack.isEmpty());
    // Words are recognised in either letter case; both calls use a fresh calculator, so they
    // differ only in the spelling.
    EXPECT_EQ(calc(QStringLiteral("PI")), calc(QStringLiteral("pi")));
}
