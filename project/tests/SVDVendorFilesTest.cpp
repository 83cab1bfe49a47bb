// Vendor SVD files import as xmllint reads them: one register group per peripheral at its base
// address, the registers of each peripheral (a derived one holding its base's), and the bit
// positions of every field, numbers read with printf. Every .svd file in tests/data/svd is used.
#include "project/MemoryMap.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

const QString svdtool = QStringLiteral(DRAVO_BINARY_DIR "/tests/tools/svdtool/svdtool");

// Sorted by name, so runs go through the files in the same order. A missing directory gives an
// empty list, not an error.
QStringList vendorFiles()
{
    const QDir dir(dravo::test::sourcePath(QStringLiteral("tests/data/svd")));
    QStringList files;
    for (const QString &name : dir.entryList({QStringLiteral("*.svd")}, QDir::Files, QDir::Name))
        files.append(dir.filePath(name));
    return files;
}

// Runs xmllint once per call. A non-zero exit marks the test as failed but does not stop it, and
// whatever was printed is still returned. Trimming drops the newline after a count, so "12\n"
// compares equal to "12".
QString xpath(const QString &file, const QString &expression)
{
    const auto r = dravo::test::runTool(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), expression, file});
    EXPECT_EQ(r.exitCode, 0) << qPrintable(expression) << ": " << r.err.constData();
    return QString::fromUtf8(r.out).trimmed();
}

// Expects xmllint to print each matched text node on its own line. A text holding a line break
// would become two entries and shift the index of those after it.
QStringList xpathLines(const QString &file, const QString &expression)
{
    return xpath(file, expression).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The numbers as printf '%d' reads them (decimal, 0x hexadecimal).
QList<quint64> printfNumbers(const QStringList &texts)
{
    // Run with a format and no arguments, printf would still print one line, reading the missing
    // number as 0, and the result would be {0} instead of an empty list.
    if (texts.isEmpty())
        return {};
    QStringList args{QStringLiteral("%d\\n")};
    for (const QString &t : texts)
        args.append(t.trimmed());
    const auto r = dravo::test::runTool(QStringLiteral("printf"), args);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    QList<quint64> values;
    for (const QByteArray &line : r.out.split('\n'))
        if (!line.isEmpty())
            values.append(line.toULongLong());
    return values;
}

// What xmllint says each peripheral must become.
struct Peripheral
{
    QString name;
    QString derivedFrom;
    quint64 base = 0;
    int registers = 0; // of the peripheral itself (dim counted), or of its base when derived
    int fields = 0;
};

// Names and base addresses come from two separate queries and are paired by index, so each
// peripheral must have one of both. If the counts differ, the check reports it and value(i) yields
// 0 past the end instead of reading out of range.
QList<Peripheral> expectedPeripherals(const QString &file)
{
    const QStringList names = xpathLines(file, QStringLiteral("/device/peripherals/peripheral/name/text()"));
    const QList<quint64> bases =
        printfNumbers(xpathLines(file, QStringLiteral("/device/peripherals/peripheral/baseAddress/text()")));
    EXPECT_EQ(bases.size(), names.size());
    QList<Peripheral> list;
    QHash<QString, int> byName;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString p = QStringLiteral("/device/peripherals/peripheral[name=\"%1\"]").arg(names[i]);
        // One query returns three parts split by bars. A register without dim counts as one and a
        // register with dim counts as its dim, while a field element counts once whatever the dim.
        // Three plain registers and one with dim 4, each holding two fields, give "|7|8"; the
        // empty first part means not derived, and the split keeps it.
        const QStringList parts = xpath(file, QStringLiteral(
            "concat(string(%1/@derivedFrom), '|', count(%1/registers/register[not(dim)]) + sum(%1/registers/register/dim),"
            " '|', count(%1/registers/register/fields/field))").arg(p)).split(QLatin1Char('|'));
        EXPECT_EQ(parts.size(), 3);
        Peripheral e{names[i], parts.value(0), bases.value(i), parts.value(1).toInt(), parts.value(2).toInt()};
        // The base must stand earlier in the file to be found here. Its entry is already resolved,
        // so a peripheral derived from a derived one gets the right counts too.
        if (!e.derivedFrom.isEmpty() && byName.contains(e.derivedFrom)) {
            e.registers = list[byName[e.derivedFrom]].registers;
            e.fields = list[byName[e.derivedFrom]].fields;
        }
        // Must run before the append, while the list's size is still the index this entry is about
        // to take.
        byName.insert(e.name, int(list.size()));
        list.append(e);
    }
    return list;
}

// Looks at direct children only and keeps sibling order, which lets the tests match elements with
// xmllint's document order by index.
QList<const MemoryMapElement *> children(const MemoryMapElement *e, MemoryMapElement::ElementType type)
{
    QList<const MemoryMapElement *> list;
    for (const MemoryMapElement *c = e->firstChildMemoryMapElement(); c; c = c->nextSiblingMemoryMapElement())
        if (c->elementType() == type)
            list.append(c);
    return list;
}

QStringList registerNames(const MemoryMapElement *group)
{
    QStringList names;
    for (const MemoryMapElement *r : children(group, MemoryMapElement::Register))
        names.append(QString::fromUtf8(r->name()));
    return names;
}

TEST(SVDVendorFiles, ImportAsXmllintReadsThem)
{
    DRAVO_REQUIRE_TOOL("xmllint");
    DRAVO_REQUIRE_TOOL("printf");
    const QStringList files = vendorFiles();
    // Without a minimum, an empty data directory would pass, as the loop would never run.
    ASSERT_GE(files.size(), 2);
    int derivedChecked = 0;
    for (const QString &file : files) {
        SCOPED_TRACE(qPrintable(file));
        MemoryMap map;
        ASSERT_TRUE(map.importSVD(file, 0)) << qPrintable(map.svdErrorText());
        const auto groups = children(map.getRoot(), MemoryMapElement::RegisterGroup);
        EXPECT_EQ(QString::number(groups.size()),
                  xpath(file, QStringLiteral("count(/device/peripherals/peripheral)")));

        const QList<Peripheral> expected = expectedPeripherals(file);
        // Stops the test on a mismatch, because the loop below indexes both lists with the same i.
        ASSERT_EQ(groups.size(), expected.size());
        QHash<QString, const MemoryMapElement *> groupByName;
        QList<const MemoryMapElement *> ownFields; // bit fields of groups with their own registers
        for (qsizetype i = 0; i < groups.size(); ++i) {
            const MemoryMapElement *g = groups[i];
            const Peripheral &p = expected[i];
            SCOPED_TRACE(qPrintable(p.name));
            groupByName.insert(p.name, g);
            EXPECT_EQ(QString::fromUtf8(g->name()), p.name);
            EXPECT_EQ(g->address(), p.base);
            const auto registers = children(g, MemoryMapElement::Register);
            EXPECT_EQ(registers.size(), p.registers);
            for (const MemoryMapElement *r : registers) {
                EXPECT_NE(r->size(), 0u) << r->name();
                // Fields of derived groups are left out because the query for bit positions skips
                // those peripherals as well. Adding them would shift each later field against its
                // expected offset and width.
                if (p.derivedFrom.isEmpty())
                    ownFields += children(r, MemoryMapElement::BitField);
            }
            if (!p.derivedFrom.isEmpty()) {
                ASSERT_TRUE(groupByName.contains(p.derivedFrom));
                // Compares names in order, so a derived group with the right number of registers
                // but the wrong ones still fails.
                EXPECT_EQ(registerNames(g), registerNames(groupByName[p.derivedFrom]));
                ++derivedChecked;
            }
        }

        // Bit positions, in document order over the peripherals that have their own registers.
        const QString fields = QStringLiteral("/device/peripherals/peripheral[not(@derivedFrom)]/registers/register/fields/field");
        // SVD also lets a field give its place as bitRange or as lsb and msb. Such a field has no
        // bitOffset, so the lists below would come out short and no longer line up.
        ASSERT_EQ(xpath(file, QStringLiteral("count(%1)").arg(fields)),
                  xpath(file, QStringLiteral("count(%1[bitOffset])").arg(fields)))
            << "the file gives bit positions in another form: read them here too";
        const QList<quint64> offsets = printfNumbers(xpathLines(file, fields + QStringLiteral("/bitOffset/text()")));
        const QList<quint64> widths = printfNumbers(xpathLines(file, fields + QStringLiteral("/bitWidth/text()")));
        ASSERT_EQ(offsets.size(), ownFields.size());
        ASSERT_EQ(widths.size(), ownFields.size());
        for (qsizetype i = 0; i < ownFields.size(); ++i) {
            // A bit field's address is its lowest bit within the register, and its size is its
            // width in bits.
            EXPECT_EQ(ownFields[i]->address(), offsets[i]) << "field " << i << " " << ownFields[i]->name();
            EXPECT_EQ(ownFields[i]->size(), widths[i]) << "field " << i << " " << ownFields[i]->name();
        }
    }
    // Makes sure the files held at least one derived peripheral, or the checks for them would pass
    // without having run.
    EXPECT_GT(derivedChecked, 0);
    // GPIOB is made from GPIOA's registers at its own address.
    MemoryMap map;
    // These values are written out by hand, so this part holds even if the xmllint queries above
    // were wrong.
    ASSERT_TRUE(map.importSVD(dravo::test::sourcePath(QStringLiteral("tests/data/svd/STM32F103.svd")), 0));
    const MemoryMapElement *gpiob = MemoryMap::getNamedElementOfType(map.getRoot(), "GPIOB", MemoryMapElement::RegisterGroup);
    ASSERT_TRUE(gpiob);
    EXPECT_EQ(gpiob->address(), 0x40010C00u);
    EXPECT_EQ(registerNames(gpiob).join(QLatin1Char(',')), QStringLiteral("CRL,CRH,IDR,ODR,BSRR,BRR,LCKR"));
}

// Compares the tool's whole output, line by line and in file order, with lines built from the same
// expected peripherals as the import test.
TEST(SVDVendorFiles, SvdtoolPrintsOneLinePerGroupAndTheTotals)
{
    DRAVO_REQUIRE_TOOL("xmllint");
    DRAVO_REQUIRE_TOOL("printf");
    ASSERT_TRUE(QFileInfo::exists(svdtool)) << qPrintable(svdtool);
    for (const QString &file : vendorFiles()) {
        SCOPED_TRACE(qPrintable(file));
        const auto r = dravo::test::runTool(svdtool, {file});
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        QStringList expected;
        int registers = 0, fields = 0;
        const QList<Peripheral> peripherals = expectedPeripherals(file);
        for (const Peripheral &p : peripherals) {
            // The base is printed in lower-case hexadecimal without padding, so GPIOB's line
            // starts "GPIOB 0x40010c00 7".
            expected.append(QStringLiteral("%1 0x%2 %3 %4").arg(p.name).arg(p.base, 0, 16).arg(p.registers).arg(p.fields));
            // Derived peripherals add their base's counts again: a base with 7 registers and one
            // peripheral derived from it add 14.
            registers += p.registers;
            fields += p.fields;
        }
        expected.append(QStringLiteral("groups %1 registers %2 fields %3").arg(peripherals.size()).arg(registers).arg(fields));
        EXPECT_EQ(QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
    }

    // A file that cannot be read must give exit code 1 and a message on the error stream only,
    // with no totals line on standard output.
    const auto missing = dravo::test::runTool(svdtool, {QStringLiteral("no-such-device.svd")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err.trimmed(), QByteArray("svdtool: couldn't read no-such-device.svd"));
    EXPECT_TRUE(missing.out.isEmpty());
}

} // namespace
