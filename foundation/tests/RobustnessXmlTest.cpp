// Damaged XML never crashes the own parser or reads outside its input, and whatever it accepts
// the writer writes back to text that reads as the same tree.
#include "foundation/XMLDocument.h"
#include "foundation/tests/XMLSupport.h"

#include "tests/common/Mutator.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

#include <unistd.h>

using dravo::test::Mutator;

namespace {

QList<QByteArray> xmlSeeds()
{
    QList<QByteArray> seeds = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE DravoWorks_Settings_File>\n<settings>\n"
        "  <setting name=\"a&amp;b\">x &lt; y &#x41;&#66;</setting>\n  <setting name=\"e\"/>\n</settings>\n",
        "<project version=\"2\"><!-- c --><file path=\"src/main.c\" build=\"yes\"/><![CDATA[<raw> & ]]>"
        "<group name=\"g\"><file path=\"&#xe9;&#x1F600;&#xffffffe9;\"/></group>text\r\nmore</project>",
        "<!DOCTYPE a [ <!ELEMENT a EMPTY> ]><a k='v' b c=\"1\"><b/><c></c><d></d><><e/></></a>",
        "<r><a><b><c><d><e><f>deep</f></e></d></c></b></a><x y=\"&quot;&apos;&gt;\"/></r>",
    };
    // The fixtures of the other XML readers are real files of the kinds users load.
    const QDir dir(dravo::test::dataPath(QStringLiteral("xhtml")));
    for (const QString &name : dir.entryList(QDir::Files))
        seeds << dravo::test::readFile(dir.filePath(name));
    return seeds;
}

// dumpXML with adjacent texts joined: the writer cannot keep two texts apart (nor should it).
std::string joinedDump(const XMLNode *node)
{
    if (!node)
        return "(none)";
    std::string out;
    if (const XMLElement *e = node->toElement()) {
        out += e->tagName() ? e->tagName() : "";
        for (const XMLAttribute &a : e->getAttributeList())
            out += std::string(" ") + a.name + "=" + (a.value ? a.value : "(null)");
        out += "[";
        bool inText = false;
        for (const XMLNode *c = node->firstChild(); c; c = c->nextSibling()) {
            if (c->isData()) {
                out += inText ? "" : " \"";
                out += static_cast<const XMLData *>(c)->data();
                inText = true;
                continue;
            }
            out += inText ? "\" " : " ";
            inText = false;
            out += joinedDump(c);
        }
        out += inText ? "\"]" : "]";
        return out;
    }
    return dumpXML(node);
}

const QByteArray xmlSpecial("<>/?!=\"'&;#x-[]CDATA DOCTYPE\r\n\t:");

} // namespace

TEST(RobustnessXml, DamagedTextParsesOrFailsAndRoundTrips)
{
    const QList<QByteArray> seeds = xmlSeeds();
    Mutator mutator(0x584d4c31u, xmlSpecial);
    for (int i = 0; i < 4000; ++i) {
        const QByteArray input = mutator.next(seeds);
        const bool keepText = i % 2;
        // An exact-size heap copy, so a read past the end is caught by the address checker.
        std::unique_ptr<char[]> exact(new char[size_t(input.size()) + 1]);
        std::memcpy(exact.get(), input.constData(), size_t(input.size()));
        XMLDocument document(keepText);
        const bool ok = document.loadFromBuffer(exact.get(), size_t(input.size()));
        if (!ok) {
            EXPECT_NE(document.errorText()[0], '\0') << input.toStdString();
            EXPECT_GE(document.errorLine(), 0);
            continue;
        }
        // Written compactly (text kept) or indented (data files), the tree reads back the same.
        const std::string written = document.toBytes(keepText ? 0 : 2);
        XMLDocument again(keepText);
        ASSERT_TRUE(again.loadFromBuffer(written.data(), written.size()))
            << "input: " << input.toStdString() << "\nwritten: " << written;
        ASSERT_EQ(joinedDump(again.root()), joinedDump(document.root()))
            << "input: " << input.toStdString() << "\nwritten: " << written;
        EXPECT_EQ(again.docType() ? std::string(again.docType()) : "-",
                  document.docType() ? std::string(document.docType()) : "-");
    }
}

// The leading-DOCTYPE sniffer reads at most the first kilobyte of any file.
TEST(RobustnessXml, DocumentTypeOfDamagedFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("f.xml"));
    QList<QByteArray> seeds = xmlSeeds();
    seeds << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE ") + QByteArray(1100, 'n') + ">";
    Mutator mutator(0x44544431u, xmlSpecial);
    for (int i = 0; i < 1500; ++i) {
        dravo::test::writeFile(path, mutator.next(seeds));
        const char *type = XMLDocument::xmlDocumentType(QFile::encodeName(path).constData());
        if (type) {
            EXPECT_LE(std::strlen(type), 1024u);
        }
    }
}

// A directory opens like a file but has no contents to read; a pipe has contents but no size.
TEST(RobustnessXml, DirectoriesAreRefusedAndPipesRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    XMLDocument document;
    EXPECT_FALSE(document.load(QFile::encodeName(dir.path()).constData()));
    EXPECT_STRNE(document.errorText(), "");
    QXMLDocument qdocument;
    EXPECT_FALSE(qdocument.load(dir.path()));

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const char text[] = "<a x=\"1\"><b/></a>";
    ASSERT_EQ(::write(fds[1], text, sizeof text - 1), ssize_t(sizeof text - 1));
    ::close(fds[1]);
    FILE *stream = ::fdopen(fds[0], "rb");
    ASSERT_TRUE(stream);
    XMLDocument piped;
    EXPECT_TRUE(piped.load(stream));
    std::fclose(stream);
    EXPECT_EQ(dumpXML(piped.root()), "a{x=1}[b]");
}
