// The target factory's table and the target definitions document: read, written back
// unchanged, and the errors of missing, malformed and foreign files.
#include "TargetTestSupport.h"

#include "foundation/QTxHost.h"
#include "target/LoaderTargetInterface.h"
#include "target/TargetDefinitions.h"
#include "target/TargetInterfaceFactory.h"
#include "tests/common/TestUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>

#include <gtest/gtest.h>

using namespace dravo::test;

namespace {

RecordingHost host;

// A program's factory: rows in menu order, and the serial loader as the one kind it makes.
class ProgramFactory : public TargetInterfaceFactory
{
public:
    ProgramFactory()
    {
        infos.push_back({"ARMSimulatorTargetInterface", "sim", "ARM Simulator", true});
        infos.push_back({"SerialLoaderTargetInterface", "serial", "Serial Loader", false});
        infos.push_back({"ARMUSBTargetInterface", "usb", "USB CrossConnect", true});
    }
    TargetInterface *create(const char *classname) override
    {
        if (std::strcmp(classname, "SerialLoaderTargetInterface") == 0)
            return new SerialLoaderTargetInterface(&host);
        return nullptr;
    }
};

TEST(TargetInterfaceFactory, TableLookups)
{
    ProgramFactory factory;
    struct Case {
        const char *shortname;
        const char *classname;
    };
    for (const Case &c : {Case{"serial", "SerialLoaderTargetInterface"}, Case{"sim", "ARMSimulatorTargetInterface"},
                          Case{"Serial", nullptr}, Case{"", nullptr}, Case{"serialx", nullptr}}) {
        SCOPED_TRACE(c.shortname);
        const char *found = factory.classnameFromShortname(c.shortname);
        EXPECT_EQ(found ? QString(found) : QString(), c.classname ? QString(c.classname) : QString());
    }
    EXPECT_FALSE(factory.isTargetInterface("NoSuchTargetInterface"));
    EXPECT_TRUE(factory.isTargetInterface("ARMUSBTargetInterface"));
    ASSERT_NE(factory.info("SerialLoaderTargetInterface"), nullptr);
    EXPECT_STREQ(factory.info("SerialLoaderTargetInterface")->description, "Serial Loader");
    EXPECT_FALSE(factory.info("SerialLoaderTargetInterface")->flag);

    TargetInterfaceFactory base;
    EXPECT_EQ(base.create("SerialLoaderTargetInterface"), nullptr);
    EXPECT_EQ(base.classnameFromShortname("serial"), nullptr);
}

TEST(TargetInterfaceFactory, DefaultDefinitionsFileIsUnderTheInstallation)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("x/bin"));
    QTx::setApplicationPath(QFile::encodeName(dir.filePath("x/bin/dravoload")).constData(), 1);
    EXPECT_EQ(TargetInterfaceFactory::defaultTargetsDefinitionsFile(),
              QFileInfo(dir.filePath("x")).canonicalFilePath() + "/targets/targets.xml");
}

// In the form the document writer gives it: two-blank indent, attributes in the order the
// target writes them.
const char definitions[] = "<!DOCTYPE DravoOmbrel_Target_Definition_File>\n"
                           "<objects>\n"
                           " <SerialLoaderTargetInterface name=\"Board A\" port=\"/dev/ttyUSB1\" baudrate=\"115200\" "
                           "noLoadSections=\".boot;.info\"/>\n"
                           " <SerialLoaderTargetInterface name=\"Serial Loader Target Interface\"/>\n"
                           " <SerialLoaderTargetInterface name=\"\\u00c9tabli \\u6587\" bits=\"7\" timeout=\"250\"/>\n"
                           "</objects>\n";

TEST(TargetDefinitions, ReadAndWrittenBackUnchanged)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("targets.xml"), out = dir.filePath("saved.xml");
    writeFile(in, QString::fromUtf8(definitions).replace("\\u00c9", QChar(0xC9)).replace("\\u6587", QChar(0x6587)).toUtf8());
    ProgramFactory factory;
    TargetDefinitions document;
    document.loadFromFile(in, factory);
    ASSERT_EQ(document.entries.size(), 3u);
    EXPECT_TRUE(document.skippedClasses.isEmpty());

    TargetInterface &a = *document.entries[0].target;
    EXPECT_EQ(a.targetName(), "Board A");
    PropertyValueList list;
    a.getProperties(list);
    QStringList values;
    for (PropertyValue *v : std::as_const(list))
        values.append(v->propertyClass()->saveName() + "=" + v->toString());
    EXPECT_EQ(values, (QStringList{"port=/dev/ttyUSB1", "baudrate=115200", "bits=8", "timeout=5000",
                                   "noLoadSections=.boot;.info"}));

    document.saveToFile(out);
    const ToolResult cmp = runTool("cmp", {in, out});
    EXPECT_EQ(cmp.exitCode, 0) << cmp.out.toStdString() << readFile(out).toStdString();
    const ToolResult lint = runTool("xmllint", {"--noout", out});
    EXPECT_EQ(lint.exitCode, 0) << lint.err.toStdString();
}

TEST(TargetDefinitions, ErrorsAndUnknownClasses)
{
    QTemporaryDir dir;
    ProgramFactory factory;
    struct Case {
        const char *name;
        QByteArray text; // null: no file
        QString message; // the error, or its start when it ends in ": "; empty: no error
    };
    const Case cases[] = {
        {"missing file", QByteArray(), "Cannot open %1 for reading"},
        {"unclosed element",
         "<!DOCTYPE DravoOmbrel_Target_Definition_File>\n<objects>\n <SerialLoaderTargetInterface name=\"a\">\n", "%1:4:0: "},
        {"bad attribute", "<!DOCTYPE DravoOmbrel_Target_Definition_File>\n<objects>\n  <X a=b/>\n</objects>\n",
         "%1:3:8: "},
        {"another document type", "<!DOCTYPE Board_Memory_Definition_File>\n<objects/>\n",
         "Cannot load %1.<p>The document is not of type DravoOmbrel_Target_Definition_File."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".xml");
        if (!c.text.isNull())
            writeFile(path, c.text);
        TargetDefinitions document;
        try {
            document.loadFromFile(path, factory);
            ADD_FAILURE() << "no error";
        } catch (const HException &e) {
            const QString expected = c.message.arg(path);
            if (expected.endsWith(": ")) {
                EXPECT_TRUE(e.message().startsWith(expected)) << e.message().toStdString();
                EXPECT_GT(e.message().size(), expected.size()) << "the parser's own text comes after the place";
            } else {
                EXPECT_EQ(e.message(), expected);
            }
        }
        EXPECT_TRUE(document.entries.empty());
    }

    // The line and column of the malformed files agree with xmllint's line.
    const ToolResult lint = runTool("xmllint", {"--noout", dir.filePath("bad attribute.xml")});
    EXPECT_TRUE(lint.err.contains(":3:")) << lint.err.toStdString();

    // Classes the factory does not make are left out; the others are read.
    const QString mixed = dir.filePath("mixed.xml");
    writeFile(mixed, "<!DOCTYPE DravoOmbrel_Target_Definition_File>\n<objects>\n <ARMSimulatorTargetInterface name=\"s\"/>\n"
                     " <NoSuchTargetInterface/>\n <SerialLoaderTargetInterface port=\"/dev/ttyS3\"/>\n</objects>\n");
    TargetDefinitions document;
    document.loadFromFile(mixed, factory);
    EXPECT_EQ(document.skippedClasses, (QStringList{"ARMSimulatorTargetInterface", "NoSuchTargetInterface"}));
    ASSERT_EQ(document.entries.size(), 1u);
    EXPECT_EQ(document.entries[0].target->targetName(), "Serial Loader Target Interface");

    // A file that cannot be written.
    try {
        document.saveToFile(dir.filePath("no/such/dir/t.xml"));
        ADD_FAILURE() << "no error";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(),
                  "Cannot open " + dir.filePath("no/such/dir/t.xml") + " for writing: No such file or directory");
    }
}

} // namespace
