// Real XML files from Debian packages and vendor SVD files, loaded and saved by the own model and
// checked with xmllint and Python's ElementTree.
#include "foundation/XMLDocument.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

using namespace dravo::test;

namespace {

const char *const corpora[] = {
    "/usr/share/vulkan/registry/vk.xml",
    "/usr/share/mime/packages/freedesktop.org.xml",
    "/usr/share/xml/iso-codes/iso_3166-2.xml",
    DRAVO_SOURCE_DIR "/tests/data/svd/STM32F103.svd",
    DRAVO_SOURCE_DIR "/tests/data/svd/STM32F0x0.svd",
};

// Compares two files element by element: same tags, same attributes and values as written (no
// defaults from a DTD), same children in order; text is ignored. Prints the first difference.
// iso_3166-2.xml holds a bare "&" in two attribute values, which the own parser keeps as it
// stands (and the writer then escapes); the original is read with those escaped too.
const char *const compareScript = R"PY(
import re, sys
import xml.etree.ElementTree as ET
import xml.parsers.expat
def parse(path):
    text = open(path, "rb").read()
    text = re.sub(rb"&(?!(?:[A-Za-z]+|#[0-9]+|#x[0-9A-Fa-f]+);)", b"&amp;", text)
    builder = ET.TreeBuilder()
    parser = xml.parsers.expat.ParserCreate()
    parser.specified_attributes = True
    parser.StartElementHandler = builder.start
    parser.EndElementHandler = builder.end
    parser.Parse(text, True)
    return builder.close()
a = parse(sys.argv[1])
b = parse(sys.argv[2])
count = 0
def walk(x, y, where):
    global count
    count += 1
    if x.tag != y.tag or x.attrib != y.attrib:
        print("differs at %s: %s %r / %s %r" % (where, x.tag, x.attrib, y.tag, y.attrib))
        sys.exit(1)
    if len(x) != len(y):
        print("differs at %s/%s: %d / %d children" % (where, x.tag, len(x), len(y)))
        sys.exit(1)
    for i, (cx, cy) in enumerate(zip(x, y)):
        walk(cx, cy, "%s/%s[%d]" % (where, x.tag, i))
walk(a, b, "")
print(count)
)PY";

} // namespace

TEST(XMLCorpus, DataFilesSurviveLoadAndSaveWithoutText)
{
    DRAVO_REQUIRE_TOOL("xmllint");
    QTemporaryDir dir;
    for (const char *path : corpora) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(QFileInfo::exists(path)) << "scripts/install-deps installs it";
        XMLDocument document(false);
        ASSERT_TRUE(document.load(path)) << document.errorText() << " line " << document.errorLine();
        ASSERT_NE(document.rootElement(), nullptr);
        const QString copy = dir.filePath(QFileInfo(path).fileName());
        ASSERT_TRUE(document.save(copy.toLocal8Bit().constData(), 2)) << document.errorText();

        const ToolResult lint = runTool("xmllint", {"--noout", copy});
        EXPECT_EQ(lint.exitCode, 0) << lint.err.left(2000).constData();
        const ToolResult same = runTool("/usr/bin/python3", {"-c", compareScript, path, copy});
        EXPECT_EQ(same.exitCode, 0) << same.out.constData() << same.err.constData();
        EXPECT_GT(same.out.trimmed().toInt(), 100) << "elements compared";

        // The copy reads back to the same bytes.
        XMLDocument again(false);
        ASSERT_TRUE(again.load(copy.toLocal8Bit().constData())) << again.errorText();
        EXPECT_EQ(again.toBytes(2), readFile(copy).toStdString());
    }
}

TEST(XMLCorpus, DocumentWithTextSavesToTheSameCanonicalForm)
{
    DRAVO_REQUIRE_TOOL("xmllint");
    QTemporaryDir dir;
    const char *path = corpora[0];
    XMLDocument document(true);
    ASSERT_TRUE(document.load(path)) << document.errorText() << " line " << document.errorLine();
    const QString copy = dir.filePath("vk-text.xml");
    ASSERT_TRUE(document.save(copy.toLocal8Bit().constData(), 0)) << document.errorText();

    const ToolResult original = runTool("xmllint", {"--c14n", path});
    const ToolResult saved = runTool("xmllint", {"--c14n", copy});
    ASSERT_EQ(original.exitCode, 0) << original.err.constData();
    ASSERT_EQ(saved.exitCode, 0) << saved.err.left(2000).constData();
    ASSERT_GT(original.out.size(), 1000000);
    if (original.out != saved.out) {
        qsizetype i = 0;
        while (i < original.out.size() && i < saved.out.size() && original.out[i] == saved.out[i])
            ++i;
        FAIL() << "canonical forms differ at byte " << i << ":\n  original: "
               << original.out.mid(qMax<qsizetype>(0, i - 60), 160).constData()
               << "\n  saved:    " << saved.out.mid(qMax<qsizetype>(0, i - 60), 160).constData();
    }
}
