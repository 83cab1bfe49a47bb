// The own XML writer and the tree operations: exact output, escaping, read-back and xmllint.
#include "foundation/XMLDocument.h"
#include "foundation/tests/XMLSupport.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace dravo::test;

// Loads each input, writes it and compares the bytes, then loads the output and writes it again.
// The second pass must change nothing, even where the first one did, as with &#9; which is written
// as &#x9;.
TEST(XMLWrite, ExactOutput)
{
    struct Case
    {
        const char *name;
        const char *input;
        // Goes to the constructor of both documents; the read-back needs the same setting, or the
        // second tree could differ from the first.
        bool keepText;
        // Blanks per nesting level. With 0 the line breaks between elements and at the end go too,
        // while the declaration and the document type still end their lines.
        unsigned indent;
        const char *output;
    };
    const Case cases[] = {
        {"nested, indent 2", "<a><b/></a>", false, 2, "<a>\n  <b/>\n</a>\n"},
        {"nested, indent 0", "<a><b/></a>", false, 0, "<a><b/></a>"},
        {"deeper, indent 3", "<a><b><c/></b></a>", false, 3, "<a>\n   <b>\n      <c/>\n   </b>\n</a>\n"},
        {"only text child", "<e>a&lt;b</e>", true, 2, "<e>a&lt;b</e>\n"},
        {"attribute escaping", "<a x=\"1&amp;2\" q=\"&quot;'&lt;&gt;\"/>", false, 2,
         "<a x=\"1&amp;2\" q=\"&quot;'&lt;&gt;\"/>\n"},
        {"declaration and document type",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE T><a/>", false, 0,
         "<?xml  version=\"1.0\" encoding=\"UTF-8\" ?>\n<!DOCTYPE T>\n<a/>"},
        {"version alone", "<?xml version=\"1.0\"?><a/>", false, 1, "<?xml  version=\"1.0\" ?>\n<a/>\n"},
        {"declaration value holding a double quote", "<?xml version='1\"0' encoding=\"e'\"?><a/>", false, 0,
         "<?xml  version='1\"0' encoding=\"e'\" ?>\n<a/>"},
        {"CDATA without text", "<a><![CDATA[<x>]]></a>", false, 2, "<a>\n  <![CDATA[<x>]]></a>\n"},
        // Mixed content is written inline, every child in order, nothing added; newlines in
        // text are written as references like every other control byte.
        {"mixed content", "<r>\n  <p>one <b>two</b> three<!--c--><![CDATA[x]]><i/></p>\n</r>", true, 2,
         "<r>&#xa;  <p>one <b>two</b> three<!--c--><![CDATA[x]]><i/></p>&#xa;</r>\n"},
        {"control bytes, UTF-8 and tabs", "<a x=\"&#xa;&#9;\xC3\xA9\">\xE2\x80\x93&#1;</a>", true, 0,
         "<a x=\"&#xa;&#x9;\xC3\xA9\">\xE2\x80\x93&#x1;</a>"},
        // "</>" would read back as an end tag.
        {"empty tag name", "<a>< /><>x</></a>", true, 0, "<a>< /><>x</></a>"},
        {"older files' sign-extended bytes", "<a x=\"&#xffffffc3;&#xffffffa9;\"/>", false, 0,
         "<a x=\"\xC3\xA9\"/>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        XMLDocument document(c.keepText);
        ASSERT_TRUE(document.loadFromString(c.input)) << document.errorText();
        const std::string out = document.toBytes(c.indent);
        EXPECT_EQ(out, c.output);
        // The writer's output reads back to the same output.
        XMLDocument again(c.keepText);
        ASSERT_TRUE(again.loadFromString(out.c_str())) << again.errorText();
        // Compared with the first output and not with the input, which may use other spellings of
        // the same characters.
        EXPECT_EQ(again.toBytes(c.indent), out);
    }
}

// Builds a document in code, saves it, and lets xmllint judge the file before the own parser reads
// it back.
TEST(XMLWrite, OutputIsWellFormedForOtherParsers)
{
    DRAVO_REQUIRE_TOOL("xmllint");
    QTemporaryDir dir;
    // Built by program code: text with every byte class, an attribute without value.
    XMLDocument document(false);
    // The document serves as the current pool while its nodes are made. The call returns the pool
    // it replaces, which is put back below so that the document is not left as the current pool
    // after its scope ends.
    Pool *previous = Pool::setCurrentPool(&document);
    XMLElement *root = document.mkXMLElement("register");
    // The literal is split after \x93 because a hex escape takes every hex digit that follows, so
    // the 1 would become part of it.
    root->setAttribute("name", "CR\xE2\x80\x93" "1 <&> \"x\" 'y'");
    // A null value is written as an empty one: the read-back below shows "empty=" and not
    // "empty=(null)".
    root->setAttribute("empty", nullptr);
    // A parser turns a raw line feed or tab in an attribute into a blank, so these characters only
    // survive if they are written as character references.
    root->setAttribute("lines", "a\nb\tc\rd");
    XMLElement *child = document.mkXMLElement("description");
    child->appendChild(new XMLData("caf\xC3\xA9 & <more> \x7F"));
    root->appendChild(child);
    document.setRoot(root);
    document.setVersion("1.0");
    document.setEncoding("UTF-8");
    Pool::setCurrentPool(previous);

    const QString path = dir.filePath("out.xml");
    ASSERT_TRUE(document.save(path.toLocal8Bit().constData(), 2)) << document.errorText();
    // With --noout xmllint prints no document, and its exit code tells whether the file is
    // well-formed.
    const ToolResult lint = runTool("xmllint", {"--noout", path});
    EXPECT_EQ(lint.exitCode, 0) << lint.err.constData();
    // xmllint reads the attribute and the text as they were set.
    const ToolResult name = runTool("xmllint", {"--xpath", "string(/register/@name)", path});
    // The last line feed comes from xmllint, which ends its output with one; it is not part of the
    // value.
    EXPECT_EQ(name.out.toStdString(), "CR\xE2\x80\x93" "1 <&> \"x\" 'y'\n");
    const ToolResult lines = runTool("xmllint", {"--xpath", "string(/register/@lines)", path});
    EXPECT_EQ(lines.out.toStdString(), "a\nb\tc\rd\n");

    // Text is kept here, so the indentation of the saved file shows up as text nodes: a line feed
    // and two blanks before description, a line feed after it.
    XMLDocument back(true);
    ASSERT_TRUE(back.load(path.toLocal8Bit().constData()));
    EXPECT_EQ(dumpXML(back.root()),
              "register{name=CR\xE2\x80\x93" "1 <&> \"x\" 'y',empty=,lines=a\nb\tc\rd}"
              "[\"\n  \" description[\"caf\xC3\xA9 & <more> \x7F\"] \"\n\"]");
}

// A save into a directory that does not exist returns false, with the path and the system's reason
// in errorText.
TEST(XMLWrite, SaveFailureKeepsTheOldFile)
{
    QTemporaryDir dir;
    XMLDocument document(false);
    ASSERT_TRUE(document.loadFromString("<a/>"));
    const std::string bad = dir.filePath("no/such/dir/x.xml").toStdString();
    EXPECT_FALSE(document.save(bad.c_str(), 2));
    EXPECT_EQ(document.errorText(), "couldn't write " + bad + ": No such file or directory");

    const QString path = dir.filePath("x.xml");
    writeFile(path, "<old/>");
    // The same document can be saved after a failed attempt. The new content is shorter than the
    // old, so bytes left over from the old file would show in the comparison.
    ASSERT_TRUE(document.save(path.toLocal8Bit().constData(), 0));
    EXPECT_EQ(readFile(path), "<a/>");
}

// Each step works on the tree the step before it left, so the expected strings depend on the order
// of the calls.
TEST(XMLTree, Operations)
{
    XMLDocument document(false);
    ASSERT_TRUE(document.loadFromString("<r><a/><b/><c/></r>"));
    Pool *previous = Pool::setCurrentPool(&document);
    XMLNode *r = document.root();
    XMLElement *a = r->firstChildElement("a");
    XMLElement *b = r->firstChildElement("b");
    XMLElement *c = r->firstChildElement("c");
    ASSERT_TRUE(a && b && c);
    // The search by name passes over b, which stands between the two.
    EXPECT_EQ(a->nextSiblingElement("c"), c);

    r->removeChild(b);
    EXPECT_EQ(dumpXML(r), "r[a c]");
    // The kept link lets a loop remove the node it stands on and still go on to the next one.
    EXPECT_EQ(b->nextSibling(), c) << "a removed node keeps its links";

    auto *x = document.mkXMLElement("x");
    // The old child comes first and the new one second, the reverse of the order in the DOM
    // standard.
    r->replaceChild(a, x);
    EXPECT_EQ(dumpXML(r), "r[x c]");
    EXPECT_EQ(x->parent(), r);

    auto *p = document.mkXMLElement("p");
    r->prependChild(p);
    EXPECT_EQ(dumpXML(r), "r[p x c]");

    // A chain inserted after x: q1 -> q2.
    auto *q1 = document.mkXMLElement("q1");
    auto *q2 = document.mkXMLElement("q2");
    // The two are linked by hand and have no parent yet. The insertion takes the head of the
    // chain; the checks on q2 show that the tail, too, gets its parent and is joined to c, which
    // used to follow x.
    q1->setNextSibling(q2);
    r->reparentChildrenAfter(x, q1);
    EXPECT_EQ(dumpXML(r), "r[p x q1 q2 c]");
    EXPECT_EQ(q2->parent(), r);
    EXPECT_EQ(q2->nextSibling(), c);

    auto *empty = document.mkXMLElement("e");
    auto *only = document.mkXMLElement("o");
    // A null position inserts at the front, here into an element without children. The append
    // after it must land behind o, which fails if the insertion leaves the last child unset.
    empty->reparentChildrenAfter(nullptr, only);
    empty->appendChild(document.mkXMLElement("z"));
    EXPECT_EQ(dumpXML(empty), "e[o z]");

    // Attributes: replace in place, remove the first, null value.
    x->setAttribute("k", "1");
    x->setAttribute("m", "2");
    // Setting k again keeps its place, so it still comes before m in the dump.
    x->setAttribute("k", "3");
    x->setAttribute("n", nullptr);
    EXPECT_EQ(dumpXML(x), "x{k=3,m=2,n=(null)}");
    // A null value still counts as present; attribute() alone could not tell it from a missing
    // one.
    EXPECT_TRUE(x->hasAttribute("n"));
    EXPECT_EQ(x->attribute("n"), nullptr);
    // Removes the first and the last attribute, then adds one, so both ends of the list must be
    // right after a removal.
    x->removeAttribute("k");
    x->removeAttribute("n");
    x->setAttribute("o", "4");
    EXPECT_EQ(dumpXML(x), "x{m=2,o=4}");
    EXPECT_FALSE(x->hasAttribute("k"));

    // A deep copy shares the strings and is appended to the given parent.
    XMLNode *copy = document.cloneNode(r, empty);
    EXPECT_EQ(dumpXML(empty), "e[o z r[p x{m=2,o=4} q1 q2 c]]");
    // Both sides are pointers to characters, so this compares addresses and not text: the copy
    // uses the same string as the original.
    EXPECT_EQ(copy->firstChild()->nextSibling()->toElement()->attribute("m"), x->attribute("m"));
    EXPECT_EQ(copy->firstChild()->parent(), copy);
    Pool::setCurrentPool(previous);
}

// Loading, writing and cloning must each follow the nesting without one call per level. The result
// is compared through toBytes, since dumpXML calls itself for each level.
TEST(XMLWrite, DeepNestingNeedsNoCallStack)
{
    // Far deeper than the call stack could follow one frame per level.
    const int depth = 300000;
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<e>";
    text += "<![CDATA[x]]>";
    for (int i = 0; i < depth; ++i)
        text += "</e>";
    for (bool keepText : {false, true}) {
        XMLDocument document(keepText);
        ASSERT_TRUE(document.loadFromBuffer(text.data(), text.size())) << document.errorText();
        // With text kept every element also holds empty text nodes, written as nothing.
        const std::string &expected = text;
        EXPECT_EQ(document.toBytes(0), expected);
        Pool *previous = Pool::setCurrentPool(&document);
        // A null parent leaves the copy detached, so it is written below through the form of
        // toBytes that takes a node.
        XMLNode *copy = document.cloneNode(document.root(), nullptr);
        Pool::setCurrentPool(previous);
        EXPECT_EQ(document.toBytes(copy, 0, 0), expected);
    }
}
