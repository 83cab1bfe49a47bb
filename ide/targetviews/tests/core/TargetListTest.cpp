// The target definitions: the stored list, the defaults added once, import, export, restore,
// copy and paste, rename and the lookups.
#include "ide/targetviews/tests/common/TargetViewsSupport.h"

#include "arm/target/ARMTargetKinds.h"
#include "foundation/HException.h"
#include "ide/targetviews/core/TargetList.h"
#include "tests/common/TestUtil.h"

#include <QDomDocument>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

QString defaults(const QTemporaryDir &dir, const QString &body)
{
    const QString path = dir.filePath(QStringLiteral("targets.xml"));
    writeFile(path, (QStringLiteral("<!DOCTYPE DravoOmbrel_Target_Definition_File>\n<objects>\n") + body
                     + QStringLiteral("</objects>\n"))
                        .toUtf8());
    return path;
}

QStringList names(const TargetList &list)
{
    QStringList out;
    for (const TargetList::Row &row : list.rows())
        out << row.typeName + QLatin1Char(':') + row.target->targetName();
    return out;
}

struct Fixture : ::testing::Test
{
    QTemporaryDir dir;
    MemoryTargetDefinitionStore store;
    TestTargetFactory factory;
};

using TargetListTest = Fixture;

// The order of the rows across starts: saved rows first, then defaults never added before.
TEST_F(TargetListTest, DefaultsAreAddedOnceAfterTheSavedRows)
{
    const QString file = defaults(dir, " <ARMSimulatorTargetInterface name=\"Sim\"/>\n"
                                       " <FlashTargetInterface/>\n"
                                       " <ARMUSBDravoConnectTargetInterface name=\"Probe\"/>\n"
                                       " <FlashTargetInterface name=\"Sim\"/>\n");
    {
        TargetList list(factory, store);
        list.load(file);
        // The probe cannot be made here: no row, but its name is recorded. The second "Sim" is
        // the same default and gives no second row; the nameless element is recorded by tag.
        EXPECT_EQ(names(list), (QStringList{"ARMSimulatorTargetInterface:Sim", "FlashTargetInterface:Flash Test Target"}));
        EXPECT_EQ(store.initialised, (QStringList{"Sim", "FlashTargetInterface", "Probe"}));
        EXPECT_EQ(store.writes, 1);
        list.remove(0);
    }
    // A deleted default stays deleted; a default added to the file later is appended.
    const QString later = defaults(dir, " <ARMSimulatorTargetInterface name=\"Sim\"/>\n"
                                        " <FlashTargetInterface name=\"New Flash\"/>\n");
    TargetList list(factory, store);
    list.load(later);
    EXPECT_EQ(names(list), (QStringList{"FlashTargetInterface:Flash Test Target", "FlashTargetInterface:New Flash"}));
    EXPECT_EQ(store.initialised.last(), "New Flash");
}

TEST_F(TargetListTest, StoredTextHasNoDocumentTypeAndNamesComeBack)
{
    const QString file = defaults(dir, " <FlashTargetInterface name=\"A\"/>\n");
    TargetList list(factory, store);
    list.load(file);
    list.rename(0, QString());
    EXPECT_FALSE(store.targetsText.contains("DOCTYPE"));
    EXPECT_TRUE(store.targetsText.contains("<FlashTargetInterface name=\"\"/>")) << store.targetsText.toStdString();
    // An empty name comes back as the name the type gives.
    TargetList again(factory, store);
    again.load(file);
    EXPECT_EQ(names(again), QStringList{"FlashTargetInterface:Flash Test Target"});
}

TEST_F(TargetListTest, BrokenSettingIsReportedWithLineAndColumn)
{
    store.targetsText = QStringLiteral("<objects>\n <FlashTargetInterface name=\"A\">\n</objects>\n");
    TargetList list(factory, store);
    try {
        list.load(defaults(dir, ""));
        FAIL() << "no error";
    } catch (const HException &e) {
        EXPECT_TRUE(e.message().startsWith("The setting \"Target/Targets\", line 3, column 10: "))
            << e.message().toStdString();
    }
    EXPECT_EQ(list.count(), 0);
}

// A target list file cut short (an export a full disk ended) is refused on import with its file,
// line and column, the line xmllint names; the list is left as it was.
TEST_F(TargetListTest, CutImportFileIsToldWithFileLineAndColumn)
{
    const QString file = defaults(dir, " <ARMSimulatorTargetInterface name=\"S\"/>\n <FlashTargetInterface name=\"F\"/>\n");
    TargetList list(factory, store);
    list.load(file);
    const QString exported = dir.filePath("export.xml");
    list.saveToFile(exported);
    QByteArray bytes = readFile(exported);
    bytes.truncate(bytes.indexOf("<FlashTargetInterface") + 12);
    const QString cut = dir.filePath("cut.xml");
    writeFile(cut, bytes);
    const dravo::test::ToolResult lint = dravo::test::runTool("xmllint", {"--noout", cut});
    ASSERT_NE(lint.exitCode, 0);
    const QRegularExpressionMatch at =
        QRegularExpression("^" + QRegularExpression::escape(cut) + ":(\\d+): parser error").match(QString::fromUtf8(lint.err));
    ASSERT_TRUE(at.hasMatch()) << lint.err.toStdString();
    const QStringList before = names(list);
    try {
        list.loadFromFile(cut);
        FAIL() << "no error";
    } catch (const HException &e) {
        const QRegularExpressionMatch ours =
            QRegularExpression("^" + QRegularExpression::escape(cut) + ":(\\d+):(\\d+): \\S").match(e.message());
        ASSERT_TRUE(ours.hasMatch()) << e.message().toStdString();
        EXPECT_EQ(ours.captured(1), at.captured(1)) << e.message().toStdString() << "\n" << lint.err.toStdString();
        EXPECT_GT(ours.captured(2).toInt(), 0);
    }
    EXPECT_EQ(names(list), before);
}

TEST_F(TargetListTest, MissingDefaultFileIsTheReadersError)
{
    TargetList list(factory, store);
    const QString missing = dir.filePath("none.xml");
    try {
        list.load(missing);
        FAIL() << "no error";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "Cannot open " + missing + " for reading");
    }
}

// Export and import give the same list back; the file is valid UTF-8 XML with the document type
// (xmllint), and a name beyond Latin-1 or with an accent survives.
TEST_F(TargetListTest, ExportedDefinitionsImportBackEqual)
{
    const QString file = defaults(dir, " <ARMSimulatorTargetInterface name=\"Simulateur é\"/>\n"
                                       " <FlashTargetInterface name=\"Flash \u2192 boot\" loaderEraseAll=\"Yes\"/>\n");
    TargetList list(factory, store);
    list.load(file);
    ASSERT_EQ(list.count(), 2);
    const QString exported = dir.filePath("export.xml");
    list.saveToFile(exported);

    const QByteArray bytes = readFile(exported);
    EXPECT_TRUE(bytes.startsWith("<!DOCTYPE DravoOmbrel_Target_Definition_File>\n<objects>")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("Simulateur \xc3\xa9"));
    runChecked("xmllint", {"--noout", "--encode", "UTF-8", exported});

    MemoryTargetDefinitionStore other;
    TargetList imported(factory, other);
    imported.loadFromFile(exported);
    EXPECT_EQ(names(imported), names(list));
    EXPECT_EQ(imported.fileText(), list.fileText());
    EXPECT_EQ(imported.target(1)->getObjectPixmap(false), list.target(1)->getObjectPixmap(false));

    // An ASCII list is written byte for byte as its text.
    list.rename(0, "Sim");
    list.rename(1, "Flash");
    list.saveToFile(exported);
    EXPECT_EQ(readFile(exported), list.fileText().toLatin1());
}

TEST_F(TargetListTest, ImportGoesToTheTopInFileOrder)
{
    const QString file = defaults(dir, " <FlashTargetInterface name=\"Old\"/>\n");
    TargetList list(factory, store);
    list.load(file);
    const QString incoming = dir.filePath("in.xml");
    writeFile(incoming, "<!DOCTYPE DravoOmbrel_Target_Definition_File>\n<objects>\n"
                        " <FlashTargetInterface name=\"One\"/>\n <NoSuchTarget name=\"x\"/>\n"
                        " <FlashTargetInterface name=\"Two\"/>\n</objects>\n");
    list.loadFromFile(incoming);
    EXPECT_EQ(names(list), (QStringList{"FlashTargetInterface:One", "FlashTargetInterface:Two", "FlashTargetInterface:Old"}));
    // Another document type is refused.
    writeFile(incoming, "<!DOCTYPE Other>\n<objects/>\n");
    EXPECT_THROW(list.loadFromFile(incoming), HException);
}

TEST_F(TargetListTest, RestoreDefaultsGivesExactlyTheDefaultFile)
{
    const QString file = defaults(dir, " <FlashTargetInterface name=\"A\"/>\n <FlashTargetInterface name=\"B\"/>\n");
    TargetList list(factory, store);
    list.load(file);
    list.remove(0);
    list.newTarget(0);
    list.restoreDefaults(file);
    EXPECT_EQ(names(list), (QStringList{"FlashTargetInterface:A", "FlashTargetInterface:B"}));
    EXPECT_EQ(store.initialised, (QStringList{"A", "B"}));
}

TEST_F(TargetListTest, CopyAndPasteCarryChangedValuesOnly)
{
    TargetList list(factory, store);
    ASSERT_EQ(list.newTarget(1), 0);
    EXPECT_EQ(list.newTarget(3), -1); // listed but not makeable: no row
    list.rename(0, "Board");
    PropertyValueList values;
    list.target(0)->getProperties(values);
    for (PropertyValue *v : std::as_const(values))
        if (v->propertyClass()->saveName() == "loaderEraseAll")
            v->setValue(QStringLiteral("Yes"));
    EXPECT_FALSE(list.canPaste());
    list.copy(0);
    list.remove(0); // the copied target outlives its row
    EXPECT_EQ(list.paste(), 0);
    EXPECT_EQ(list.paste(), 1);
    EXPECT_EQ(names(list), (QStringList{"FlashTargetInterface:Copy Of Board", "FlashTargetInterface:Copy Of Board"}));
    EXPECT_TRUE(store.targetsText.contains("loaderEraseAll=\"Yes\"")) << store.targetsText.toStdString();
    EXPECT_TRUE(list.target(1)->loaderEraseAll());
}

TEST_F(TargetListTest, LookupsByNameAndTarget)
{
    TargetList list(factory, store);
    list.newTarget(1);
    list.newTarget(1);
    list.newTarget(0);
    list.rename(0, "Same");
    list.rename(1, "Same");
    EXPECT_EQ(list.targetByName("Same"), list.target(0));
    EXPECT_EQ(list.targetByName("same"), nullptr);
    EXPECT_EQ(list.rowOf(list.target(2)), 2);
    EXPECT_EQ(list.rowOf(nullptr), -1);
}

} // namespace

// The default targets file the IDE ships (the build tree's copy) holds one target of every
// kind the programs make, the kinds dravoload -listtargets lists, and nothing else.
TEST(DefaultTargetsFile, HoldsEveryTargetKindOfTheOneList)
{
    QFile file(QStringLiteral(DRAVO_BINARY_DIR "/targets/targets.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the build tree has no default targets file";
    QDomDocument document;
    ASSERT_TRUE(document.setContent(&file));
    QStringList inFile;
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        inFile << e.tagName();
    QStringList kinds;
    for (const TargetInterfaceInfo &kind : kARMTargetKinds)
        kinds << QString::fromLatin1(kind.classname);
    EXPECT_EQ(QSet<QString>(inFile.begin(), inFile.end()), QSet<QString>(kinds.begin(), kinds.end()))
        << inFile.join(u' ').toStdString();
    EXPECT_EQ(inFile.size(), kinds.size()) << "one target of each kind";
}
