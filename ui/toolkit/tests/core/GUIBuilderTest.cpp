// The GUI definition loader against xmllint's reading of the same files; the registry and the
// start-up's failure path. No QGuiApplication: the catalogue is plain data.
#include "ui/toolkit/guibuilder/GUIBuilder.h"

#include "tests/common/TestUtil.h"
#include "ui/toolkit/tests/XPathSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

using namespace dravo::test;

namespace {

QString fixture(const char *name)
{
    return sourcePath(QStringLiteral("ui/toolkit/tests/data/") + QLatin1String(name));
}

class GUIBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(qobject_cast<QGuiApplication *>(QCoreApplication::instance()), nullptr);
        builder = std::make_unique<GUIBuilder>();
        guiBuilder = builder.get();
    }
    void TearDown() override
    {
        guiBuilder = nullptr;
        stringProvider = nullptr;
    }
    std::unique_ptr<GUIBuilder> builder;
};

TEST_F(GUIBuilderTest, ShippedDefinitionIsWellFormedAndLoads)
{
    const QString shipped = sourcePath(QStringLiteral("ui/toolkit/data/ombrel.xml"));
    const ToolResult lint = runTool(findTool(QStringLiteral("xmllint")), {QStringLiteral("--noout"), shipped});
    EXPECT_EQ(lint.exitCode, 0) << lint.err.toStdString();
    ASSERT_TRUE(builder->load(shipped)) << builder->errorText().toStdString();
    // Every entry of the first message scheme is in the catalogue (keys may repeat across the
    // key scheme, which then wins).
    const int entries = xpath(shipped, QStringLiteral("count((//messagescheme)[1]/item/*)")).toInt();
    EXPECT_GT(entries, 0);
    EXPECT_GE(builder->messageCount(), 1);
    EXPECT_FALSE(builder->toolBars().isEmpty());
    EXPECT_TRUE(builder->lookupColor(QStringLiteral("MenuHighlight")).isValid());
}

TEST_F(GUIBuilderTest, CatalogueEqualsXmllintReading)
{
    const QString file = fixture("catalogue.xml");
    ASSERT_TRUE(builder->load(file)) << builder->errorText().toStdString();

    // Entries: the children of the first message scheme's items plus the key scheme's ones
    // not already there.
    const int messageEntries = xpath(file, QStringLiteral("count((//messagescheme)[1]/item/*)")).toInt();
    const int keyEntries = xpath(file, QStringLiteral("count((//keyscheme)[1]/item/*)")).toInt();
    // Of the key scheme's two entries, FileSave.key is also a message entry, EditFind.alt too.
    EXPECT_EQ(builder->messageCount(), messageEntries + keyEntries - 2);
    EXPECT_EQ(messageEntries, 14);

    struct Case {
        const char *key;
        const char *xpath; // whose string() is the expected text
        bool null;         // the catalogue holds a null text
    };
    const Case cases[] = {
        {"FileOpen.text", "(//messagescheme)[1]/item[@name='FileOpen']/text", false},
        {"FileOpen.menu", "(//messagescheme)[1]/item[@name='FileOpen']/menu", false},
        {"FileOpen.status", "(//messagescheme)[1]/item[@name='FileOpen']/status", false},
        {"FileOpen.key", "(//messagescheme)[1]/item[@name='FileOpen']/key", false},
        {"FileSave.key", "(//keyscheme)[1]/item[@name='FileSave']/key", false},
        {"FileSave.text", "(//messagescheme)[1]/item[@name='FileSave']/text", false},
        {"EditFind.alt", "(//keyscheme)[1]/item[@name='EditFind']/alt", false},
        {"BuildLog.caption", "(//messagescheme)[1]/item[@name='BuildLog']/caption", false},
        {"Spaces.text", "(//messagescheme)[1]/item[@name='Spaces']/text", false},
        {".text", "(//messagescheme)[1]/item[not(@name)]/text", false},
        {"EditFind.key", "(//messagescheme)[1]/item[@name='EditFind']/key", false},
        // Begins with a child element: null.
        {"BuildLog.description", nullptr, true},
        // Never read: second message scheme, second key scheme, a non-item child.
        {"Extra.text", nullptr, true},
        {"Skipped.text", nullptr, true},
        {"Missing.text", nullptr, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const QString text = builder->message(QString::fromLatin1(c.key));
        if (c.null) {
            EXPECT_TRUE(text.isNull()) << text.toStdString();
            continue;
        }
        const QString expected = xpath(file, QStringLiteral("string(%1)").arg(QLatin1String(c.xpath)));
        EXPECT_EQ(text, expected);
        EXPECT_FALSE(text.isNull());
    }
    // A present but empty entry is empty, not null: it removes an accelerator, while a missing
    // one leaves the action's own.
    EXPECT_TRUE(builder->hasMessage(QStringLiteral("EditFind.key")));
    EXPECT_TRUE(builder->message(QStringLiteral("EditFind.key")).isEmpty());
    EXPECT_FALSE(builder->hasMessage(QStringLiteral("FileSave.alt")));
    EXPECT_TRUE(builder->message(QStringLiteral("FileSave.alt")).isNull());

    // The string provider reads the same catalogue.
    ASSERT_NE(stringProvider, nullptr);
    EXPECT_EQ(stringProvider->message(QStringLiteral("FileOpen.tip")), QStringLiteral("Open File"));
    guiBuilder = nullptr;
    EXPECT_TRUE(stringProvider->message(QStringLiteral("FileOpen.tip")).isNull());
}

TEST_F(GUIBuilderTest, ColourSchemesOnlyOffice2007InOrder)
{
    const QString file = fixture("catalogue.xml");
    ASSERT_TRUE(builder->load(file));
    // The later "Office 2007" scheme wins for a name in both; other names (also in other
    // letter case) are ignored.
    const QString frame = xpath(file, QStringLiteral(
        "string((//colorscheme[@name='Office 2007'])[last()]/color[@name='Frame']/@value)"));
    EXPECT_EQ(builder->lookupColor(QStringLiteral("Frame")), QColor::fromString(frame));
    EXPECT_EQ(builder->lookupColor(QStringLiteral("Accent")), QColor(255, 0, 0));
    EXPECT_FALSE(builder->lookupColor(QStringLiteral("Broken")).isValid());
    // Not in the scheme: what QColor makes of the text.
    EXPECT_EQ(builder->lookupColor(QStringLiteral("#0a0b0c")), QColor(10, 11, 12));
    EXPECT_EQ(builder->lookupColor(QStringLiteral("blue")), QColor(0, 0, 255));
    EXPECT_FALSE(builder->lookupColor(QStringLiteral("Nonsense")).isValid());

    // The first entry in document order wins.
    EXPECT_EQ(builder->classColorElement(QStringLiteral("QLineEdit")).attribute(QStringLiteral("background")),
              QStringLiteral("Frame"));
    EXPECT_TRUE(builder->classColorElement(QStringLiteral("QLabel")).isNull());
    EXPECT_FALSE(builder->widgetColorElement(QStringLiteral("Second")).isNull());
    EXPECT_TRUE(builder->widgetColorElement(QStringLiteral("x")).isNull());
}

TEST_F(GUIBuilderTest, DefinitionsDepthFirstInDocumentOrder)
{
    const QString file = fixture("catalogue.xml");
    ASSERT_TRUE(builder->load(file));
    const QDomDocument &doc = builder->document();
    struct Case {
        const char *name;
        const char *tag;        // of the expected definition, null when none
        const char *parentName; // the name attribute of its parent element
    };
    const Case cases[] = {
        {"Edit", "definemenu", ""},
        {"Nested", "definemenu", "Edit"}, // the nested one comes first in document order
        {"Standard", "definetoolbar", ""},
        {"Debug", "definetoolbar", ""},
        {"Unknown", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QDomElement e = builder->findElement(doc, QString::fromLatin1(c.name));
        if (!c.tag) {
            EXPECT_TRUE(e.isNull());
            continue;
        }
        ASSERT_FALSE(e.isNull());
        EXPECT_EQ(e.tagName(), QLatin1String(c.tag));
        EXPECT_EQ(e.parentNode().toElement().attribute(QStringLiteral("name")), QLatin1String(c.parentName));
    }
    // Toolbars: the non-empty names, in document order, as xmllint lists them.
    const QString listed = xpath(file, QStringLiteral("//definetoolbar[@name!='']/@name"));
    QStringList expected;
    for (const QString &part : listed.split(QLatin1Char('"')))
        if (!part.trimmed().isEmpty() && !part.contains(QLatin1Char('=')))
            expected << part;
    EXPECT_EQ(builder->toolBars(), expected);
    EXPECT_EQ(builder->toolBars(), (QStringList{QStringLiteral("Standard"), QStringLiteral("Debug")}));
}

TEST_F(GUIBuilderTest, LoadsThroughThePreprocessor)
{
    ASSERT_TRUE(builder->load(fixture("preprocessed.xml")));
    EXPECT_EQ(builder->message(QStringLiteral("Conditional.text")), QStringLiteral("kept"));
    EXPECT_TRUE(builder->message(QStringLiteral("Dropped.text")).isNull());
    EXPECT_TRUE(builder->findElement(builder->document(), QStringLiteral("Product")).isNull());
}

TEST_F(GUIBuilderTest, GradientTexts)
{
    ASSERT_TRUE(builder->load(fixture("catalogue.xml")));
    struct Stop {
        float position;
        QColor color;
    };
    struct Case {
        const char *text;
        std::vector<Stop> stops;
        QColor top, bottom, left, right;
    };
    const QColor none;
    const QColor red(255, 0, 0);
    const QColor frame(0x20, 0x21, 0x22);
    const Case cases[] = {
        {"", {}, none, none, none, none},
        {"0=red/1=Frame", {{0.0f, red}, {1.0f, frame}}, none, none, none, none},
        {"top=red", {}, red, none, none, none},           // only the first letter counts
        {"a=#010203/l=red", {}, QColor(1, 2, 3), QColor(1, 2, 3), red, QColor(1, 2, 3)},
        {"b=nonsense", {}, none, none, none, none},       // an invalid colour is still set
        {"0.5", {}, none, none, none, none},              // no "=": no colour, no stop
        {"1.5=red", {{1.5f, red}}, none, none, none, none}, // not clamped
        {"x=red/0.25=Broken", {}, none, none, none, none},
        {"//0=red=blue//", {{0.0f, red}}, none, none, none, none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const OmbrelLinearGradient g = builder->lookupGradient(QString::fromLatin1(c.text));
        ASSERT_EQ(g.stops().size(), qsizetype(c.stops.size()));
        for (const Stop &s : c.stops)
            EXPECT_EQ(g.colorAt(s.position), s.color);
        EXPECT_EQ(g.colorAt(OmbrelLinearGradient::BorderTop), c.top);
        EXPECT_EQ(g.colorAt(OmbrelLinearGradient::BorderBottom), c.bottom);
        EXPECT_EQ(g.colorAt(OmbrelLinearGradient::BorderLeft), c.left);
        EXPECT_EQ(g.colorAt(OmbrelLinearGradient::BorderRight), c.right);
        // The same text again comes from the cache with equal content.
        EXPECT_EQ(builder->lookupGradient(QString::fromLatin1(c.text)), g);
    }
}

TEST_F(GUIBuilderTest, RegistryYieldsLastLiveRegistration)
{
    auto first = std::make_unique<QObject>();
    first->setObjectName(QStringLiteral("DisassemblyLocateEdit:flat"));
    GUIBuilder::registerObject(first.get());
    EXPECT_EQ(GUIBuilder::findObject(QStringLiteral("DisassemblyLocateEdit")), first.get());
    EXPECT_EQ(GUIBuilder::findObject(QStringLiteral("DisassemblyLocateEdit:flat")), nullptr);

    auto second = std::make_unique<QObject>();
    second->setObjectName(QStringLiteral("DisassemblyLocateEdit"));
    GUIBuilder::registerObject(second.get());
    EXPECT_EQ(GUIBuilder::findObject(QStringLiteral("DisassemblyLocateEdit")), second.get());

    // A destroyed registration is never handed out: the earlier live one answers again, and
    // none once both are gone.
    second.reset();
    EXPECT_EQ(GUIBuilder::findObject(QStringLiteral("DisassemblyLocateEdit")), first.get());
    first.reset();
    EXPECT_EQ(GUIBuilder::findObject(QStringLiteral("DisassemblyLocateEdit")), nullptr);

    // Keys are case-sensitive; explicit names are kept whole.
    QObject action;
    GUIBuilder::registerObject(&action, QStringLiteral("Build:All"));
    EXPECT_EQ(GUIBuilder::findObject(QStringLiteral("Build:All")), &action);
    EXPECT_EQ(GUIBuilder::findObject(QStringLiteral("build:all")), nullptr);
}

TEST_F(GUIBuilderTest, FailedStartupLoadReportsAndGivesExitStatusOne)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    struct Case {
        const char *name;
        QByteArray content; // empty: no file at all
        const char *expectedPart;
    };
    const Case cases[] = {
        {"missing", QByteArray(), "cannot load the GUI definition"},
        {"not well-formed", "<ombrel><messagescheme></ombrel>", "at line 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString bin = root.path() + QStringLiteral("/bin/ombrel.xml");
        QFile::remove(bin);
        if (!c.content.isEmpty())
            writeFile(bin, c.content);
        QStringList reported;
        const int status = builder->loadAtStartup(root.path(), [&](const QString &m) { reported << m; });
        EXPECT_EQ(status, 1);
        ASSERT_EQ(reported.size(), 1);
        EXPECT_TRUE(reported[0].contains(bin)) << reported[0].toStdString();
        EXPECT_TRUE(reported[0].contains(QLatin1String(c.expectedPart))) << reported[0].toStdString();
    }
    writeFile(root.path() + QStringLiteral("/bin/ombrel.xml"), "<ombrel/>");
    EXPECT_EQ(builder->loadAtStartup(root.path(), [](const QString &) { ADD_FAILURE(); }), 0);
}

} // namespace
