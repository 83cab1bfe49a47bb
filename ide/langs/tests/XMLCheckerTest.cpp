// The XML syntax checker beside xmllint: the same well-formed verdict and the same line for
// the first error, over a table of broken and sound documents.
#include "ide/langs/CodeSyntaxXMLChecker.h"
#include "tests/common/TestUtil.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Case
{
    // The name labels failures and is also the key looked up in xml_line_differences.txt, so
    // renaming a case means renaming its entry there too.
    const char *name;
    const char *text;
};

const Case cases[] = {
    {"well-formed", "<?xml version=\"1.0\"?>\n<a x='1' y=\"2\">t &amp; u<!-- c --><b/></a>\n"},
    {"doctype", "<!DOCTYPE a>\n<a>\n  <b>text</b>\n</a>\n"},
    {"namespaces", "<p:a xmlns:p=\"urn:x\">\n<p:b/>\n</p:a>\n"},
    {"cdata and processing instruction", "<a>\n<![CDATA[ <not markup> ]]>\n<?pi data?>\n</a>\n"},
    {"missing end tag", "<a>\n<b>\n</a>\n"},
    {"mismatched end tag", "<a>\n  <b>\n  </c>\n</a>\n"},
    {"end tag never closed", "<a>\n<b>\n"},
    {"unclosed attribute quote", "<a>\n<b x=\"1>\n</b>\n</a>\n"},
    {"attribute without quotes", "<a>\n<b attr=noquote/>\n</a>\n"},
    {"duplicate attribute", "<a>\n\n<b x='1' x='2'/>\n</a>\n"},
    {"two root elements", "<a/>\n<b/>\n"},
    {"text before the root", "x<a/>\n"},
    {"empty document", ""},
    {"element name starting with a digit", "<a>\n<1b/>\n</a>\n"},
    {"unclosed comment", "<a>\n<!-- x\n</a>\n"},
    {"double dash in comment", "<a>\n<!-- a -- b -->\n</a>\n"},
    {"lone ampersand", "<a>\n\nx & y\n</a>\n"},
    {"less-than in attribute", "<a>\n<b x=\"<\"/>\n</a>\n"},
    {"declaration not first", "\n<?xml version=\"1.0\"?>\n<a/>\n"},
    {"stray end tag", "<a/>\n</a>\n"},
};

TEST(XMLChecker, VerdictAndFirstErrorLineAgreeWithXmllint)
{
    // The names allowed to differ from xmllint in line number, and those that really do. They are
    // compared in both directions, so the list can neither miss a difference nor keep an outdated
    // one.
    QSet<QString> listed, differing;
    for (const QByteArray &raw : dravo::test::readFile(dravo::test::dataPath(QStringLiteral("xml_line_differences.txt"))).split('\n')) {
        // An entry is the text before the first tab. Lines starting with # and lines without a tab
        // are skipped, which also drops the empty piece after the final line end.
        if (!raw.startsWith('#') && raw.contains('\t'))
            listed.insert(QString::fromUtf8(raw.left(raw.indexOf('\t'))));
    }
    QTemporaryDir dir;
    // Matching starts at the beginning of the output, so the first hit is the first error
    // reported: "case.xml:3: parser error" gives 3.
    static const QRegularExpression firstError(QStringLiteral(":(\\d+): "));
    for (const Case &c : cases) {
        const QString file = dir.filePath(QStringLiteral("case.xml"));
        dravo::test::writeFile(file, QByteArray(c.text));
        const dravo::test::ToolResult lint = dravo::test::runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
        ASSERT_NE(lint.exitCode, -1) << "xmllint is installed by scripts/install-deps";
        CodeSyntaxXMLChecker checker;
        QString message;
        // The -1 start values show whether check wrote anything: line must still be -1 after a
        // success.
        int line = -1, column = -1;
        const bool ok = checker.check(QString::fromUtf8(c.text), &message, &line, &column, 0);
        EXPECT_EQ(ok, lint.exitCode == 0) << c.name << ": " << message.toStdString() << " / " << lint.err.toStdString();
        if (ok) {
            EXPECT_EQ(message, QStringLiteral("Valid Syntax")) << c.name;
            EXPECT_EQ(line, -1) << c.name << ": the line is written only for an error";
            // A sound document has no line to compare. It never enters differing either, so
            // listing its name would fail the last loop.
            continue;
        }
        const QRegularExpressionMatch m = firstError.match(QString::fromLocal8Bit(lint.err));
        ASSERT_TRUE(m.hasMatch()) << c.name << ": " << lint.err.toStdString();
        // Recorded whether or not the name is listed, because the last loop needs the differences
        // that were really seen.
        if (line != m.captured(1).toInt())
            differing.insert(QString::fromLatin1(c.name));
        EXPECT_TRUE(line == m.captured(1).toInt() || listed.contains(QString::fromLatin1(c.name)))
            << c.name << ": line " << line << " '" << message.toStdString() << "', xmllint " << lint.err.toStdString();
        EXPECT_GE(column, 1) << c.name;
        EXPECT_FALSE(message.isEmpty()) << c.name;
        EXPECT_EQ(checker.errorLine, line);
        EXPECT_EQ(checker.errorMessage, message);
    }
    // A name fails here when the two lines agree again, or when no case carries that name.
    for (const QString &name : std::as_const(listed))
        EXPECT_TRUE(differing.contains(name)) << "listed difference no longer seen: " << name.toStdString();
}

TEST(XMLChecker, NullOutputsAndOptions)
{
    CodeSyntaxXMLChecker checker;
    // The failing call has to come first: it leaves the error message that must survive the
    // successful call after it.
    EXPECT_FALSE(checker.check(QStringLiteral("<a>"), nullptr, nullptr, nullptr, 0));
    EXPECT_TRUE(checker.check(QStringLiteral("<a/>"), nullptr, nullptr, nullptr, 0));
    // A successful check keeps the last error.
    EXPECT_FALSE(checker.errorMessage.isEmpty());

    struct Option
    {
        int options;
        bool namespaces;
    };
    // The rows that expect namespace processing all contain the bit of value 8: 15 is 8+4+2+1, 31
    // adds 16, and -1 has every bit set. 0, 1 and 7 (4+2+1) lack it.
    for (const Option o : {Option{15, true}, Option{31, true}, Option{-1, true}, Option{0, false}, Option{1, false}, Option{7, false}}) {
        CodeSyntaxXMLChecker k;
        k.setOptions(o.options);
        EXPECT_EQ(k.namespaceProcessing, o.namespaces) << o.options;
    }
    // Options given to check are applied first; 0 keeps those stored. With namespace
    // processing an undeclared prefix is an error.
    CodeSyntaxXMLChecker k;
    const QString undeclared = QStringLiteral("<p:a/>");
    // One checker serves all three calls, and their order matters: the first shows the initial
    // state, the second stores 15, and the third passes 0 and must still fail.
    EXPECT_TRUE(k.check(undeclared, nullptr, nullptr, nullptr, 0));
    EXPECT_FALSE(k.check(undeclared, nullptr, nullptr, nullptr, 15));
    EXPECT_FALSE(k.check(undeclared, nullptr, nullptr, nullptr, 0));
}

} // namespace
