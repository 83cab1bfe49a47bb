// The own XML parser: the subset it accepts, entity decoding, errors and line numbers.
#include "foundation/XMLDocument.h"
#include "foundation/XMLParser.h"
#include "foundation/tests/XMLEventDump.h"
#include "foundation/tests/XMLSupport.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A row here feeds three tests: Trees checks the tree, while ReportsWhatALoadBuilds and
// TextInPiecesReportsAsWhole take only the input and parse it with text kept, whatever keepText
// says. The input must load without an error in the lenient mode, even when no root results.
struct ParseCase
{
    const char *name;
    const char *input;
    // Goes to the XMLDocument constructor. False leaves text and comment nodes out of the tree,
    // but CDATA sections stay in either mode.
    bool keepText;
    // The notation is the name, attributes in braces, then children in square brackets: a{x=1}[b]
    // is an element a with x set to 1 and one child b. Text stands in quotes, a comment follows an
    // exclamation mark, CDATA is C with quotes, and a missing root is (none).
    const char *tree;        // dumpXML of the root
};

// Some rows differ by one detail. Reference #xe9 becomes the two UTF-8 bytes C3 A9, while the
// sign-extended #xffffffe9 becomes the single byte E9. A reference that cannot be decoded stays in
// the value as written, including one with an upper-case X. With text kept, an empty text node
// appears before and after a child, so an element holding only b dumps as three children.
const ParseCase parseCases[] = {
    {"ampersand in attribute", "<a x=\"1&amp;2\"/>", false, "a{x=1&2}"},
    {"numeric and named references", "<a>&#x41;&#66;&lt;&gt;&quot;&apos;&amp;</a>", true, "a[\"AB<>\"'&\"]"},
    {"upper-case hex digits", "<a x=\"&#x4A;&#X4a;\"/>", false, "a{x=J&#X4a;}"},
    {"code points become UTF-8", "<a x=\"&#8211;&#xe9;&#x1F600;\"/>", false,
     "a{x=\xE2\x80\x93\xC3\xA9\xF0\x9F\x98\x80}"},
    {"sign-extended bytes of older files", "<a x=\"&#xffffffe9;&#xffffff80;\"/>", false, "a{x=\xE9\x80}"},
    {"references that are not decoded",
     "<a x=\"&unknown; &#0; &#xD800; &#x110000; &#; &#x; &#12a; &lt &#xfffffffff;\"/>", false,
     "a{x=&unknown; &#0; &#xD800; &#x110000; &#; &#x; &#12a; &lt &#xfffffffff;}"},
    {"decoding is one pass", "<a x=\"&amp;lt;\">&amp;amp;</a>", true, "a{x=&lt;}[\"&amp;\"]"},
    {"CDATA without text nodes", "<a><![CDATA[<x>]]></a>", false, "a[C\"<x>\"]"},
    {"empty texts around markup", "<a><b/></a>", true, "a[\"\" b \"\"]"},
    {"text dropped", "<a>text<b/></a>", false, "a[b]"},
    {"text kept", "<a>text<b/></a>", true, "a[\"text\" b \"\"]"},
    {"comments kept with text", "<!--out--><a><!--in--></a><!--after-->", true, "a[\"\" !in \"\"]"},
    {"comments dropped without text", "<a><!--in--><b/></a>", false, "a[b]"},
    {"carriage returns leave text only", "<a x=\"1\r2\">t\r\nu</a>", true, "a{x=1\r2}[\"t\nu\"]"},
    {"end tags with whitespace before '>'", "<ab><c></c\n></ab \t>", false, "ab[c]"},
    {"empty end tag closes an element without a name", "<a><><b/></></a>", false, "a[[b]]"},
    {"last top-level element is the root", "<a/><b/>", false, "b"},
    {"unclosed root", "<a><b/>", false, "(none)"},
    {"not XML", "hello <a/>", false, "(none)"},
    {"empty input", "", false, "(none)"},
    {"declaration value in single quotes", "<?xml version='1.0'?><a/>", false, "a"},
    {"declaration value unquoted", "<?xml version=1.0?><a/>", false, "(none)"},
    {"attribute values in either quote", "<a x='1' y=\"2\" z='say \"hi\"' w=\"it's\" v='&apos;&amp;'/>",
     false, "a{x=1,y=2,z=say \"hi\",w=it's,v='&}"},
    {"single-quoted value to end of text", "<a x='1", false, "(none)"},
    {"other processing instruction", "<?xml-stylesheet href=\"s\"?><a/>", false, "a"},
    {"internal DTD subset is skipped", "<!DOCTYPE a [ <!ELEMENT a EMPTY> ]><a k=\"v\"/>", false, "a{k=v}"},
    {"repeated attribute keeps the last value", "<a x=\"1\" y=\"2\" x=\"3\"/>", false, "a{x=3,y=2}"},
    {"attribute without value ignored", "<a b c=\"1\"/>", false, "a{c=1}"},
    {"attribute value to end of text", "<a x=\"1", false, "(none)"},
    {"unterminated comment", "<a><!-- x", true, "(none)"},
    {"whitespace in tags", "<a  x = \"1\"  ><b\n/></a >", false, "a{x=1}[b]"},
    {"element children in order", "<r><a/><b><c/></b><d/></r>", false, "r[a b[c] d]"},
};

} // namespace

TEST(XMLParse, Trees)
{
    for (const ParseCase &c : parseCases) {
        SCOPED_TRACE(c.name);
        XMLDocument document(c.keepText);
        // Loading succeeds and finding a root are separate results. Empty input, plain text and an
        // unclosed root return true with no error, and only the (none) in the tree column shows
        // that nothing was built.
        EXPECT_TRUE(document.loadFromString(c.input)) << document.errorText();
        EXPECT_EQ(dumpXML(document.root()), c.tree);
    }
}

// Errors that stop even the lenient load, with the exact message, the line and what is left as the
// root. Lines count from 0, so a mismatch on the fourth line of the input is reported as 3.
TEST(XMLParse, Errors)
{
    struct Case
    {
        const char *input;
        const char *message;
        int line;
        // An element becomes the root when it is closed. In the row with x before a broken r, x
        // remains the root after the failure, while a root still open at the error leaves (none).
        const char *root;
    };
    // The found name in a message ends with '>' only if the name runs straight up to it. When a
    // line break or '<' follows the name instead, the message stops after the name, as in the last
    // two rows. Faults in attributes, such as a dot in the name or a value without quotes, are
    // reported as a bad tagName too.
    const Case cases[] = {
        {"<a my.attr=\"1\"/>", "bad tagName", 0, "(none)"},
        {"<a x=1/>", "bad tagName", 0, "(none)"},
        {"<a 1=\"2\"/>", "bad tagName", 0, "(none)"},
        {"<r>\n<a/>\n\n</b>", "tagName mismatch: expected </r>, found </b>", 3, "(none)"},
        {"<x/>\n<r><a></ab></r>", "tagName mismatch: expected </a>, found </ab>", 1, "x"},
        // Neither a prefix of the tag nor the tag followed by more name characters closes it.
        {"<device>\n</devic>", "tagName mismatch: expected </device>, found </devic>", 1, "(none)"},
        {"<device></deviceX>", "tagName mismatch: expected </device>, found </deviceX>", 0, "(none)"},
        {"<a/><ab><c></c></a>", "tagName mismatch: expected </ab>, found </a>", 0, "a"},
        {"<a><b></></a>", "tagName mismatch: expected </b>, found </>", 0, "(none)"},
        // Anything but whitespace between the name and '>' is not the end tag of the element;
        // the line is that of the name.
        {"<a></a.b>", "tagName mismatch: expected </a>, found </a.b>", 0, "(none)"},
        {"<a>\n</a\n junk>", "tagName mismatch: expected </a>, found </a", 1, "(none)"},
        {"<a></a<b/>", "tagName mismatch: expected </a>, found </a", 0, "(none)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        XMLDocument document(false);
        EXPECT_FALSE(document.loadFromString(c.input));
        EXPECT_STREQ(document.errorText(), c.message);
        EXPECT_EQ(document.errorLine(), c.line);
        EXPECT_EQ(dumpXML(document.root()), c.root);
    }

    // A huge name cannot push the other one out of the message.
    const std::string tag(300, 't');
    XMLDocument document(false);
    EXPECT_FALSE(document.loadFromString(("<" + tag + "></" + tag + "u>").c_str()));
    // Names are cut to 100 characters and marked with three dots. The two names here differ only
    // in their 301st character, so both halves of the message show the same text, and the test
    // relies on the cut being applied to each name separately.
    EXPECT_EQ(document.errorText(), "tagName mismatch: expected </" + tag.substr(0, 100)
                                        + "...>, found </" + tag.substr(0, 100) + "...>");
}

// The strict load of copied documents: what the lenient load drops or passes over is an error
// with its line, the same text still loads the lenient way, and entities of the internal subset
// are expanded.
TEST(XMLParse, StrictLoadRefusesWhatTheLenientOneDrops)
{
    struct Case
    {
        const char *input;
        const char *message; // null: loads
        int line;
    };
    const Case cases[] = {
        {"<a><b>text", "premature end of document: <b> is not closed", 0},
        {"<r>\n <a>\n  <b/>\n\n", "premature end of document: <a> is not closed", 2},
        {"", "premature end of document: no root element", 0},
        {"  <!-- only a comment -->\n", "premature end of document: no root element", 1},
        {"text<a/>", "no root element: text where a start tag belongs", 0},
        {"<a/>\n<b/>", "junk after the root element", 1},
        {"<a/>\nx", "junk after the root element", 1},
        {"<a>\n caf\xe9</a>", "invalid UTF-8 at offset 8", 1},
        {"<a>\xed\xa0\x80</a>", "invalid UTF-8 at offset 3", 0}, // a surrogate
        {"<a>\xc0\xaf</a>", "invalid UTF-8 at offset 3", 0},      // an overlong form
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xe9</a>", nullptr, 0},
        {"<a>&e;</a>", "undefined entity &e;", 0},
        {"<!DOCTYPE a [<!ENTITY e \"&e;\">]><a>&e;</a>", "entity &e; refers to itself", 0},
        {"<!DOCTYPE a [\n<!ENTITY e \"x &amp; y\">\n<!-- c -->]>\n<a t=\"&e;\">&e; &amp; &#65;</a>", nullptr, 0},
        {"\xef\xbb\xbf<a>caf\xc3\xa9</a>", nullptr, 0},
        {"<?pi stuff?><a/>", nullptr, 0},
        {"<?xml version=1.0?><a/>", "malformed XML declaration: a value without quotes", 0},
        {"<a>a & b</a>", nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        XMLDocument strict(true);
        // The mode is set before the load, since it governs how the text is parsed.
        strict.setStrict(true);
        const bool loaded = strict.loadFromString(c.input);
        EXPECT_EQ(loaded, c.message == nullptr) << strict.errorText();
        // For a row that loads, the line column has no meaning and is not compared.
        if (c.message) {
            EXPECT_STREQ(strict.errorText(), c.message);
            EXPECT_EQ(strict.errorLine(), c.line);
        }
        // The lenient document keeps text as the strict one does, so strictness is the only
        // difference between the two loads. It must accept every row, including those the strict
        // load refuses.
        XMLDocument lenient(true);
        EXPECT_TRUE(lenient.loadFromString(c.input)) << lenient.errorText();
    }
    XMLDocument expanded(true);
    expanded.setStrict(true);
    ASSERT_TRUE(expanded.loadFromString("<!DOCTYPE a [<!ENTITY e \"x &amp; y\">]><a t=\"&e;\">&e;!</a>"));
    // The entity's value is decoded on expansion, so the tree holds a bare ampersand and the
    // writer escapes it again. The written document type has no internal subset, which works
    // because no reference to e is left in the output.
    EXPECT_EQ(expanded.toBytes(0), "<!DOCTYPE a>\n<a t=\"x &amp; y\">x &amp; y!</a>");

    // A billion laughs end at the expansion limit.
    std::string laughs = "<!DOCTYPE a [<!ENTITY l0 \"hahahahahahahahahahaha\">";
    // Each entity refers ten times to the one before it, so l9 stands for 10 to the power 9 copies
    // of l0, over ten gigabytes of text from an input of about a kilobyte. Only a limit on the
    // expanded size, not on the input size, can stop it.
    for (int i = 1; i <= 9; ++i)
        laughs += "<!ENTITY l" + std::to_string(i) + " \"" + [&] {
            // For i = 1 this builds ten references to l0, for i = 2 ten to l1, and so on.
            std::string refs;
            for (int k = 0; k < 10; ++k)
                refs += "&l" + std::to_string(i - 1) + ";";
            return refs;
        }() + "\">";
    laughs += "]><a>&l9;</a>";
    XMLDocument bomb(true);
    bomb.setStrict(true);
    EXPECT_FALSE(bomb.loadFromString(laughs.c_str()));
    EXPECT_STREQ(bomb.errorText(), "entity references expand beyond 16 MiB");
}

// The nesting limit fails a document one level deeper than it, strict or not.
TEST(XMLParse, NestingLimit)
{
    // Builds well-formed text with the given number of elements inside one another: nested(2) is
    // an a within an a. Depth is therefore the only reason such a document can fail.
    auto nested = [](int levels) {
        std::string text;
        for (int i = 0; i < levels; ++i)
            text += "<a>";
        for (int i = 0; i < levels; ++i)
            text += "</a>";
        return text;
    };
    for (bool strict : {false, true}) {
        // One document takes all three loads, so a load must also work after an earlier one has
        // succeeded or failed on the same object.
        XMLDocument document(true);
        document.setStrict(strict);
        document.setMaxDepth(256);
        // The limit is inclusive: 256 levels load and 257 fail.
        EXPECT_TRUE(document.loadFromString(nested(256).c_str())) << document.errorText();
        EXPECT_FALSE(document.loadFromString(nested(257).c_str()));
        EXPECT_STREQ(document.errorText(), "elements nested deeper than 256 levels");
        // Depth far beyond the limit must end in the same ordinary failure, not in exhausted stack
        // or memory.
        EXPECT_FALSE(document.loadFromString(nested(100000).c_str()));
    }
}

// Documents checked against xmllint: those it accepts load to the tree Python's ElementTree
// reads; end tags it rejects fail here too, and where it names a tag mismatch on the same line.
TEST(XMLParse, EndTagsAndQuotesAgreeWithXmllint)
{
    DRAVO_REQUIRE_TOOL("xmllint");
    struct Case
    {
        const char *input;
        // The column is checked against xmllint's exit code before the parser's answer is looked
        // at, so a wrong entry in the table shows up as such and is not taken for a parser error.
        bool wellFormed;
    };
    const Case cases[] = {
        {"<device></device>", true},
        {"<device></device >", true},
        {"<device>\n  <name>X</name\n  >\n</device\t\n>", true},
        {"<a b='1' c=\"2\"/>", true},
        {"<a b='x \"y\" z' c=\"it's\"/>", true},
        {"<a b = '1'\n   c\t=\"2\" ></a>", true},
        {"<?xml version='1.0' encoding='UTF-8'?>\n<a><b x='&lt;&amp;&apos;'/></a>", true},
        {"<?xml version=\"1.0\"?>\n<r><ab><a/></ab><a></a></r>", true},
        {"<device>\n</devic>", false},
        {"<device>\n</deviceX>", false},
        {"<device></device-x>", false},
        {"<r><ab></a></r>", false},
        {"<r><a></ab></r>", false},
        {"<r>\n<a>\n<b>\n</a>\n</b>\n</r>", false},
        {"<a></>", false},
        {"<a><b></></a>", false},
        {"<a></a.b>", false},
        {"<a></a junk>", false},
        {"<a></a<b/>", false},
        {"<r>\n<a/>\n\n</b>", false},
    };
    // Prints the tree in the notation of dumpXML, so the two strings can be compared directly. It
    // leaves out text, which matches a document loaded without text: the X in the third row
    // appears in neither. The raw bytes of the input are passed on, which lets ElementTree apply
    // the encoding declaration itself.
    const char *const elementTree = R"PY(
import sys
import xml.etree.ElementTree as ET
def dump(e):
    s = e.tag
    if e.attrib:
        s += "{" + ",".join(k + "=" + v for k, v in e.attrib.items()) + "}"
    if len(e):
        s += "[" + " ".join(dump(c) for c in e) + "]"
    return s
sys.stdout.write(dump(ET.fromstring(sys.stdin.buffer.read())))
)PY";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        const dravo::test::ToolResult lint = dravo::test::runTool("xmllint", {"--noout", "-"}, c.input);
        // This and the next checks are ASSERTs, which end the whole test at the first disagreement
        // about well-formed input; a rejected document uses EXPECT and lets later rows run.
        ASSERT_EQ(lint.exitCode == 0, c.wellFormed) << lint.err.constData();
        XMLDocument document(false);
        const bool loaded = document.loadFromString(c.input);
        if (c.wellFormed) {
            ASSERT_TRUE(loaded) << document.errorText();
            const dravo::test::ToolResult tree =
                dravo::test::runTool("/usr/bin/python3", {"-c", elementTree}, c.input);
            ASSERT_EQ(tree.exitCode, 0) << tree.err.constData();
            EXPECT_EQ(dumpXML(document.root()), tree.out.toStdString());
            continue;
        }
        EXPECT_FALSE(loaded);
        // rfind with position 0 can match only at the start of the string, so this tests for a
        // prefix. The names after it vary from row to row.
        EXPECT_EQ(std::string(document.errorText()).rfind("tagName mismatch: expected </", 0), 0u)
            << document.errorText();
        // "-:4: parser error : Opening and ending tag mismatch: r line 1 and b"
        const QRegularExpressionMatch mismatch =
            QRegularExpression(QStringLiteral("^-:(\\d+): parser error : Opening and ending tag mismatch"))
                .match(QString::fromUtf8(lint.err));
        // xmllint words some of these faults differently, and for those rows there is no mismatch
        // line to compare.
        if (mismatch.hasMatch()) {
            // XMLDocument counts lines from 0 and xmllint from 1. For the last row, errorLine is 3
            // and xmllint reports 4.
            EXPECT_EQ(document.errorLine() + 1, mismatch.captured(1).toInt()) << lint.err.constData();
        }
    }
}

TEST(XMLParse, DeclarationAndDocumentType)
{
    XMLDocument document(false);
    // The standalone value stands between the two that are read, so the parser has to pass over an
    // attribute of the declaration without losing the ones after it. The document type ends
    // directly at '>', with no identifier or subset behind it.
    ASSERT_TRUE(document.loadFromString("<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?>\n"
                                        "<!DOCTYPE DravoOmbrel_Project_File>\n<solution/>"));
    EXPECT_STREQ(document.version(), "1.0");
    EXPECT_STREQ(document.encoding(), "UTF-8");
    EXPECT_STREQ(document.docType(), "DravoOmbrel_Project_File");

    XMLDocument single(false);
    // Besides the single quotes, this has a space before the closing question mark, which must not
    // be taken for the start of another attribute.
    ASSERT_TRUE(single.loadFromString("<?xml version='1.0' encoding='ISO-8859-1' ?><a/>"));
    EXPECT_STREQ(single.version(), "1.0");
    EXPECT_STREQ(single.encoding(), "ISO-8859-1");

    // A stray character inside the declaration must not stall the parser.
    XMLDocument stray(false);
    // The encoding after the semicolon must still be read, which shows that the parser steps over
    // the character and goes on, and does not give up on the rest of the declaration. The lenient
    // load takes the unknown encoding name x as it is.
    ASSERT_TRUE(stray.loadFromString("<?xml version=\"1.0\" ; encoding=\"x\"?><a/>"));
    EXPECT_STREQ(stray.encoding(), "x");
    EXPECT_EQ(dumpXML(stray.root()), "a");
}

TEST(XMLParse, LineNumbers)
{
    XMLDocument document(true);
    ASSERT_TRUE(document.loadFromString("<?xml version=\"1.0\"?>\n<a>\n  <b/>text\n<!--c-->\n<![CDATA[x]]></a>"));
    const XMLNode *a = document.root();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->line(), 1);
    std::string lines;
    // Adds each child's dump, an at sign and its line, so a single comparison covers the order,
    // the content and the lines of all children.
    for (const XMLNode *n = a->firstChild(); n; n = n->nextSibling())
        lines += dumpXML(n) + "@" + std::to_string(n->line()) + " ";
    // A text node starting with a newline stands on that newline.
    EXPECT_EQ(lines, "\"\n  \"@2 b@2 \"text\n\"@2 !c@3 \"\n\"@4 C\"x\"@4 \"\"@4 ");
}

TEST(XMLParse, EveryTruncationLoadsWithoutReadingPastTheEnd)
{
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE Board_Memory_Definition_File>\n"
        "<root a=\"&amp;&#x41;\"><!-- c --><![CDATA[d]]><e f=\"g\"/>t&lt;</root>";
    // Cut short anywhere, also in an internal subset whose whitespace runs to the end.
    const std::string subset = "<!DOCTYPE m [ <!ENTITY e \"v\"> <!-- c --> <!ELEMENT m ANY>  \n]>\n<m>&e;</m>";
    for (std::size_t n = 0; n <= subset.size(); ++n) {
        // The allocation is exactly n bytes, so a memory checker such as AddressSanitizer can
        // catch a read just past the end; a std::string would hide it behind its terminating zero.
        // For n = 0 one byte is allocated, which gives a valid pointer while the length passed
        // stays 0.
        auto bytes = std::make_unique<char[]>(n ? n : 1);
        std::copy(subset.begin(), subset.begin() + n, bytes.get());
        XMLDocument strict(true);
        strict.setStrict(true);
        const bool loaded = strict.loadFromBuffer(bytes.get(), n);
        // Only the whole text may load. Even without just its last character the root element is
        // not closed, and the strict load refuses that.
        EXPECT_EQ(loaded, n == subset.size()) << n << ": " << strict.errorText();
    }
    for (bool keepText : {false, true}) {
        for (std::size_t n = 0; n <= text.size(); ++n) {
            // Exactly n bytes with no terminating zero behind them.
            auto bytes = std::make_unique<char[]>(n ? n : 1);
            std::copy(text.begin(), text.begin() + n, bytes.get());
            XMLDocument document(keepText);
            // The result is ignored on purpose, because a lenient load may succeed or fail
            // depending on where the cut falls. What matters for a shortened text is that the call
            // stays inside the buffer and returns.
            document.loadFromBuffer(bytes.get(), n);
            // The strict reading goes through the internal subset's declarations as well.
            XMLDocument strict(keepText);
            strict.setStrict(true);
            strict.loadFromBuffer(bytes.get(), n);
            // Only the full text has a known tree; checking it shows that the loop did exercise
            // comments, CDATA, references and attributes.
            if (n == text.size()) {
                EXPECT_EQ(dumpXML(document.root()),
                          keepText ? "root{a=&A}[\"\" ! c  \"\" C\"d\" \"\" e{f=g} \"t<\"]"
                                   : "root{a=&A}[C\"d\" e{f=g}]");
            }
        }
    }
}

namespace {

// Writes a file in dir and returns its path.
std::string writeIn(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    dravo::test::writeFile(path, bytes);
    return path.toStdString();
}

} // namespace

TEST(XMLParse, FilesAndDocumentTypeProbe)
{
    QTemporaryDir dir;
    auto file = [&](const char *name, const QByteArray &bytes) { return writeIn(dir, name, bytes); };
    const std::string project = file("p.xml", "<?xml version=\"1.0\"?>\r\n<!DOCTYPE DravoOmbrel_Project_File>\r\n<solution/>");
    const std::string commentFirst = file("c.xml", "<!-- x --><!DOCTYPE T><a/>");
    const std::string noMarkup = file("n.xml", "plain text");
    // The prefix has 10 bytes and the name 1014, so the file is 1024 bytes long and ends without a
    // character that would close the name. The probe must answer null and not return a cut name.
    const std::string longName = file("l.xml", "<!DOCTYPE " + QByteArray(1014, 'N'));
    const std::string missing = dir.filePath("missing.xml").toStdString();

    EXPECT_STREQ(XMLDocument::xmlDocumentType(project.c_str()), "DravoOmbrel_Project_File");
    // The probe does not look past a leading comment, so it returns null here although a document
    // type follows.
    EXPECT_EQ(XMLDocument::xmlDocumentType(commentFirst.c_str()), nullptr);
    EXPECT_EQ(XMLDocument::xmlDocumentType(noMarkup.c_str()), nullptr);
    EXPECT_EQ(XMLDocument::xmlDocumentType(longName.c_str()), nullptr);
    // The probe has no error text to offer: a file that is missing and one without a document type
    // both give null, and a caller cannot tell them apart.
    EXPECT_EQ(XMLDocument::xmlDocumentType(missing.c_str()), nullptr);

    QXMLDocument document(false);
    // Uses the overload for QString; the loads below go through both this one and the one for a
    // plain path, and must report the same message.
    ASSERT_TRUE(document.load(QString::fromStdString(project))) << document.errorText();
    EXPECT_STREQ(document.docType(), "DravoOmbrel_Project_File");
    EXPECT_EQ(dumpXML(document.root()), "solution");

    // The document already holds a successful load, so the error text and line must come from this
    // call.
    EXPECT_FALSE(document.load(missing.c_str()));
    EXPECT_EQ(document.errorText(), "couldn't read " + missing);
    EXPECT_EQ(document.errorLine(), 0);

    // A directory opens but cannot be read: the message names it all the same.
    const std::string directory = dir.path().toStdString();
    EXPECT_FALSE(document.load(directory.c_str()));
    EXPECT_EQ(document.errorText(), "couldn't read " + directory);
    EXPECT_FALSE(document.load(dir.path()));
    EXPECT_EQ(document.errorText(), "couldn't read " + directory);

    // The message names a path outside Latin-1 as UTF-8, like every other text of the model.
    const QString unicode = dir.filePath(QStringLiteral("na\u00efve-\u03a9.xml"));
    EXPECT_FALSE(document.load(unicode));
    // The omega has no Latin-1 code, so a conversion through Latin-1 would lose it and the
    // comparison would fail.
    EXPECT_EQ(QString::fromUtf8(document.errorText()), QStringLiteral("couldn't read ") + unicode);
    EXPECT_EQ(document.errorLine(), 0);
}

TEST(XMLParse, SubclassMakesTheElements)
{
    struct CountingElement : XMLElement
    {
        using XMLElement::XMLElement;
        // Has this value only if the object really was made as a CountingElement, which the cast
        // below depends on.
        int mark = 7;
    };
    struct Document : XMLDocument
    {
        int made = 0;
        // The parser and cloneNode both create elements through this virtual method, so overriding
        // it is enough to put a derived type throughout a tree. The count shows that no element is
        // made by another route.
        XMLElement *mkXMLElement(const char *name) override
        {
            ++made;
            return new CountingElement(name);
        }
    } document;
    ASSERT_TRUE(document.loadFromString("<a><b/><c/></a>"));
    EXPECT_EQ(document.made, 3);
    // The static_cast is valid because this document makes every element as a CountingElement;
    // with another factory it would be undefined behaviour.
    EXPECT_EQ(static_cast<CountingElement *>(document.rootElement()->firstChildElement("c"))->mark, 7);
    XMLNode *copy = document.cloneNode(document.root(), nullptr);
    // The copy has three elements too, made by the same method, which brings the count from 3 to
    // 6.
    EXPECT_EQ(document.made, 6);
    EXPECT_EQ(dumpXML(copy), "a[b c]");
}

TEST(XMLParse, DecodeIsSinglePass)
{
    Pool pool;
    // decode takes the memory for its result from the current pool, so one has to be set before
    // the call. The earlier pool is put back before this local one is destroyed, or the current
    // pool would be a dangling pointer.
    Pool *previous = Pool::setCurrentPool(&pool);
    const std::string in = "&amp;lt; &lt;&amp;gt;";
    // The first reference turns into an ampersand, and the lt; behind it is copied as plain text.
    // A second pass over the result would wrongly turn it into a '<'.
    EXPECT_STREQ(XMLParser::decode(in.data(), in.data() + in.size(), false), "&lt; <&gt;");
    Pool::setCurrentPool(previous);
}

// A run of 4 GiB or more is refused before anything is allocated or copied. The run is address
// space only: untouched pages of an anonymous mapping take no memory, and with the reference at
// its start decode reads nothing more before it must size its result.
TEST(XMLParse, DecodeRefusesRunsBeyondPoolAllocations)
{
    // This is 4294967296, one more than a 32-bit unsigned length can hold, so a length cut to 32
    // bits would become 0. The cast comes before the shift because shifting a 32-bit int by 32 is
    // undefined.
    const std::size_t length = std::size_t(1) << 32;
    void *mapping = ::mmap(nullptr, length, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED) << "4 GiB of address space";
    char *text = static_cast<char *>(mapping);
    text[0] = '&';
    Pool pool;
    Pool *previous = Pool::setCurrentPool(&pool);
    // EXPECT_THROW lets the test continue on failure, so the pool is restored and the mapping
    // released in either case.
    for (bool removeCarriageReturns : {false, true})
        EXPECT_THROW(XMLParser::decode(text, text + length, removeCarriageReturns), std::bad_alloc);
    Pool::setCurrentPool(previous);
    ::munmap(mapping, length);
}

// Whatever the parser makes of damaged input, the writer's output of it reads back to a tree
// that the writer writes the same way again.
TEST(XMLParse, WriterOutputOfDamagedInputIsStable)
{
    const std::string seed =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE Board_Memory_Definition_File>\n"
        "<root name=\"r&amp;d\" x=\"&#8211;\">\n  <Register start=\"0x4000\" size=\"4\"><!-- c -->\n"
        "    <BitField name=\"EN\" start=\"0\"/>t&lt;x&#x41;<![CDATA[<raw>]]>\n  </Register>\n"
        "  <empty></empty>\xC3\xA9\r\n</root>\n";
    // The set favours markup characters, and adds a control character and single bytes that break
    // UTF-8 sequences.
    const char alphabet[] = "<>/!?-=\"'&;#x[]Aa \n\r\x01\x80\xC3";
    // A fixed start value gives the same 3000 inputs in each run, so a failure can be repeated.
    uint32_t random = 12345;
    auto next = [&random] {
        random = random * 1103515245u + 12345u;
        // The low bits of such a generator repeat after very few steps; the lowest one merely
        // alternates. Dropping eight of them keeps the small remainders taken below from following
        // a pattern.
        return random >> 8;
    };
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = seed;
        for (int edits = 1 + int(next() % 4); edits > 0; --edits) {
            // The seed has hundreds of bytes and a round erases at most four, so the size used as
            // divisor cannot be 0.
            const std::size_t at = next() % text.size();
            // Subtracting 1 leaves out the literal's terminating zero. A zero byte would end the
            // text early, which is not the kind of damage meant here.
            const char c = alphabet[next() % (sizeof alphabet - 1)];
            switch (next() % 3) {
            case 0: text[at] = c; break;
            case 1: text.insert(text.begin() + at, c); break;
            default: text.erase(at, 1); break;
            }
        }
        const bool keepText = round % 2;
        XMLDocument first(keepText);
        // Damaged input may be refused. Only a document that loads has output worth checking, and
        // the final count makes sure there are enough of them.
        if (!first.loadFromBuffer(text.data(), text.size()))
            continue;
        ++loaded;
        // With text kept only the inline form (indent 0) is lossless.
        const unsigned indent = keepText ? 0 : 2;
        const std::string once = first.toBytes(indent);
        XMLDocument second(keepText);
        ASSERT_TRUE(second.loadFromString(once.c_str())) << second.errorText() << "\n" << text;
        // Compares the first output with the second, not with the input: the parser may drop or
        // normalise damaged parts, but that must be settled after one round.
        ASSERT_EQ(second.toBytes(indent), once) << "input:\n" << text;
    }
    // Without this the test would pass even if the parser refused every input.
    EXPECT_GT(loaded, 1000) << "damaged inputs that load";
}

// A streamed parse reports exactly the document a load builds: the same elements with their
// lines and attributes, texts and CDATA sections, the same root and the same error.
TEST(XMLStream, ReportsWhatALoadBuilds)
{
    std::vector<std::string> inputs;
    for (const ParseCase &c : parseCases)
        inputs.push_back(c.input);
    for (const char *input : {
             "<a my.attr=\"1\"/>", "<r>\n<a/>\n\n</b>", "<x/>\n<r><a></ab></r>", "<a/><ab><c></c></a>",
             "<a></a<b/>", "<a>\n</a\n junk>", "<a/ ><b/a>", "<?pi data?><a>x<?pi more?>y</a>",
             "<!ELEMENT x><a>&#x41;\r\n&bogus;<![CDATA[ &amp; ]]><!-- c --></a>", "<a><b/></a><c>open",
             "<a>\n<b\n x=\"1\"\n/>\n</a>", "<?xml version=\"1.0\"?><a/><?xml version=1?><b/>"})
        inputs.push_back(input);
    for (const std::string &input : inputs) {
        SCOPED_TRACE(input);
        // Text is kept for every input, whatever its row says, because the stream below is parsed
        // that way and the two must match.
        XMLDocument document(true);
        const bool loaded = document.loadFromString(input.c_str());
        xmltest::EventDump events;
        XMLParser parser(true);
        const bool hasRoot = parser.parse(events, input.data(), input.data() + input.size());
        // The return value of parse says whether there is a root, not whether the text was
        // accepted: empty input gives false and NoError. Both answers are therefore compared
        // separately with those of the load.
        EXPECT_EQ(parser.error() == XMLParser::NoError, loaded);
        EXPECT_EQ(hasRoot, document.root() != nullptr);
        if (!loaded) {
            EXPECT_EQ(parser.errorMessage(), document.errorText());
            EXPECT_EQ(parser.line(), document.errorLine());
        }
        EXPECT_EQ(hasRoot ? events.root() : "(none)", dumpXML(document.root(), true, false));
    }
}

// A file streams as it loads: the same messages for files that cannot be read, the text cut at
// a zero byte, pipes and empty files read, and a file much larger than the steps in which the
// parser gives back what it has passed.
TEST(XMLStream, FilesStreamAsTheyLoad)
{
    QTemporaryDir dir;
    auto file = [&](const char *name, const QByteArray &bytes) { return writeIn(dir, name, bytes); };
    QByteArray large = "<big>\n";
    // Runs until the text exceeds 40 MiB. The running number makes the items differ, so a lost or
    // repeated stretch of the file would change the dump.
    for (int i = 0; large.size() < (40 << 20); ++i)
        large += "<item n=\"" + QByteArray::number(i) + "\">text &amp; more</item>\n";
    large += "</big>\n";
    const std::string fifo = dir.filePath("pipe.xml").toStdString();
    // A pipe has no size to ask for and cannot be mapped or read twice, so both readers need a
    // path that works by reading to the end.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The row with the zero byte passes its length because a QByteArray made from the literal
    // alone would already stop at the zero, and the file would not contain the part that must be
    // dropped.
    const std::vector<std::string> paths = {
        file("plain.xml", "<?xml version=\"1.0\"?>\n<a x=\"1\">t<b/></a>\n"),
        file("zero.xml", QByteArray("<a>kept</a>\0<b>dropped</b>", 27)),
        file("empty.xml", ""),
        file("broken.xml", "<a>\n\n</b>"),
        file("large.xml", large),
        dir.filePath("missing.xml").toStdString(),
        dir.path().toStdString(),
        fifo,
    };
    // The pipe is read once by the load and once by the stream.
    auto feedPipe = [&] {
        // Opening a pipe waits until the other end is opened as well, so the writer needs its own
        // thread; in this one, fopen would wait forever for a reader that comes later.
        return std::thread([&] {
            if (FILE *f = std::fopen(fifo.c_str(), "wb")) {
                std::fputs("<p>piped</p>", f);
                std::fclose(f);
            }
        });
    };
    for (const std::string &path : paths) {
        SCOPED_TRACE(path);
        std::thread writer;
        if (path == fifo)
            writer = feedPipe();
        XMLDocument document(true);
        const bool loaded = document.load(path.c_str());
        // The first writer must be joined before another thread is assigned to the variable, since
        // assigning to a joinable std::thread terminates the program.
        if (writer.joinable())
            writer.join();
        if (path == fifo)
            writer = feedPipe();
        xmltest::EventDump events;
        XMLFileStream stream;
        const bool streamed = stream.parse(path.c_str(), events);
        if (writer.joinable())
            writer.join();
        EXPECT_EQ(streamed, loaded);
        EXPECT_EQ(stream.errorText(), loaded ? "" : document.errorText());
        EXPECT_EQ(stream.errorLine(), loaded ? 0 : document.errorLine());
        // After an error the stream must report no root, even if elements had already arrived at
        // the sink.
        EXPECT_EQ(stream.hasRoot() ? events.root() : "(none)", loaded ? dumpXML(document.root(), true, false) : "(none)");
    }
}

namespace {

// Does something to the file being streamed once its first element has arrived.
class ChangingSink : public xmltest::EventDump
{
public:
    explicit ChangingSink(std::function<void()> change) : m_change(std::move(change)) {}
    void startElement(std::string_view tag, int line) override
    {
        // Emptying the member before the call makes the change happen once, at the first start
        // tag, when the outermost element has just opened and nearly all of the file is still
        // ahead. The event is then passed on, so the dump stays complete.
        if (m_change)
            std::exchange(m_change, nullptr)();
        EventDump::startElement(tag, line);
    }

private:
    std::function<void()> m_change;
};

} // namespace

// Another process may shrink or grow a file while it streams. A shrunk file is an error naming
// it, at the line reached, never a fault on memory the file no longer backs; a grown one is read
// as it was when the stream opened it.
TEST(XMLStream, FileChangedWhileStreamed)
{
    QTemporaryDir dir;
    QByteArray bytes = "<big>\n";
    int lines = 1;
    // Counts the line of the opening tag plus one for each item, so at the end lines is the
    // number, counted from 0, of the line with the closing tag.
    for (int i = 0; bytes.size() < (24 << 20); ++i, ++lines)
        bytes += "<item n=\"" + QByteArray::number(i) + "\">text &amp; more</item>\n";
    bytes += "</big>\n";
    XMLDocument original(true);
    ASSERT_TRUE(original.loadFromBuffer(bytes.constData(), std::size_t(bytes.size())));
    const std::string path = writeIn(dir, "changing.xml", bytes);
    // A second descriptor changes the file in place under the same path. Replacing the file by a
    // new one would leave the stream reading the old content and test nothing.
    const int other = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    const struct
    {
        const char *name;
        std::function<void()> change;
        bool streams;
    } cases[] = {
        {"shrunk", [&] { ASSERT_EQ(::ftruncate(other, 1 << 20), 0); }, false},
        {"grown", [&] {
             // The addition is a further top-level element. Since the last one becomes the root,
             // reading it would replace big as the root, and the comparison below would notice.
             const QByteArray tail = "<tail>appended</tail>\n";
             ASSERT_EQ(::pwrite(other, tail.constData(), std::size_t(tail.size()), bytes.size()), tail.size());
         }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left the file shortened or extended, so it is emptied and written again
        // in full before each run.
        ASSERT_EQ(::ftruncate(other, 0), 0);
        ASSERT_EQ(::pwrite(other, bytes.constData(), std::size_t(bytes.size()), 0), bytes.size());
        ChangingSink events(c.change);
        XMLFileStream stream;
        EXPECT_EQ(stream.parse(path.c_str(), events), c.streams);
        if (c.streams) {
            EXPECT_EQ(stream.errorText(), "");
            EXPECT_EQ(events.root(), dumpXML(original.root(), true, false));
        } else {
            EXPECT_EQ(stream.errorText(), path + " changed while it was read");
            // The parser had gone well into the file.
            EXPECT_GT(stream.errorLine(), 1000);
            // Reaching this line would mean that the parser got to the closing tag, which the
            // shortened file no longer holds.
            EXPECT_LT(stream.errorLine(), lines);
        }
    }
    ::close(other);
}

// Text that arrives in pieces is reported once, exactly as the whole text is, wherever the pieces
// cut it; a supply that fails stops the parse at the line reached.
TEST(XMLStream, TextInPiecesReportsAsWhole)
{
    std::vector<std::string> inputs;
    for (const ParseCase &c : parseCases)
        inputs.push_back(c.input);
    for (const char *input : {
             "<r>\n<a/>\n\n</b>", "<x/>\n<r><a></ab></r>", "<a></a<b/>", "<a>\n</a\n junk>", "<a/ ><b/a>",
             "<?pi data?><a>x<?pi more?>y</a>", "<?xml version=\"1.0\" encoding='UTF-8'?>\n<a/>",
             "<!DOCTYPE device>\n<!ELEMENT x><a>&#x41;\r\n&bogus;<![CDATA[ &amp; ]]><!-- c --></a>",
             "<a><b/></a><c>open", "<a>\n<b\n x=\"1\"\n y='>'/>\n</a>", "<a><!-- -- > --></a>  \n ",
             "<?xml version=1?><b/>", "<devices><device name=\"d\">x</device></devicesX>"})
        inputs.push_back(input);
    for (const std::string &input : inputs) {
        SCOPED_TRACE(input);
        xmltest::EventLog whole;
        XMLParser wholeParser(true);
        // The parse of the whole text in one run is the reference for the result, the events, the
        // error and the line of every piece size.
        const bool wholeRoot = wholeParser.parse(whole, input.data(), input.data() + input.size());
        // With a step of 1 there is a cut between any two characters, also inside references, end
        // tags and the marks that close a comment or CDATA. The larger steps mix cut and uncut
        // tokens.
        for (const std::size_t step : {1, 2, 3, 7}) {
            SCOPED_TRACE(step);
            xmltest::PieceSupply supply(input.data(), input.size(), step);
            xmltest::EventLog pieces;
            XMLParser parser(true);
            // Begin and end are the same pointer, so the parser starts with no text at all and has
            // to get even the first character from the supply.
            EXPECT_EQ(parser.parse(pieces, input.data(), input.data(), &supply), wholeRoot);
            // The log holds the events in order, so a text split in two at a cut or reported again
            // after a refill would show up here.
            EXPECT_EQ(pieces.log, whole.log);
            EXPECT_EQ(parser.error(), wholeParser.error());
            EXPECT_EQ(parser.errorMessage(), wholeParser.errorMessage());
            EXPECT_EQ(parser.line(), wholeParser.line());
        }
    }
    const std::string text = "<a>\n<b/>\n<c>\n";
    xmltest::PieceSupply failing(text.data(), text.size(), 1, 6);
    xmltest::EventLog events;
    XMLParser parser(true);
    EXPECT_FALSE(parser.parse(events, text.data(), text.data(), &failing));
    // A failed supply has its own error code, which tells it apart from text that simply ends
    // here: an unclosed root alone is no error in the lenient mode.
    EXPECT_EQ(parser.error(), XMLParser::Unreadable);
    EXPECT_EQ(parser.line(), 1);
    EXPECT_EQ(events.log, "<a@0[\n]");
}
