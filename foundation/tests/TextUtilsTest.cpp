// Text presentation helpers: numbers, sizes, XML entities, paths, command words, codecs, DOM loading.
#include "foundation/TextUtils.h"

#include "foundation/HException.h"
#include "foundation/HexDigit.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cctype>
#include <climits>
#include <cstdlib>

using namespace dravo::test;

// Covers sign and grouping together. Asking for a sign puts "+" before positive values but not
// before zero, and it also decides whether negative values are grouped: -1234 with the sign gives
// "-1,234", while -1234567 without it stays "-1234567".
TEST(TextUtils, Commaize)
{
    struct Case
    {
        long value;
        bool withSign;
        const char *text;
    };
    // The LONG_MIN row matters because its magnitude, LONG_MAX + 1, does not fit a long: code that
    // simply negates the value before grouping would overflow. The expected text takes long to be
    // 64 bits wide.
    const Case cases[] = {
        {0, true, "0"}, {0, false, "0"}, {999, true, "+999"}, {-5, false, "-5"},
        {-1234567, false, "-1234567"}, {1234567, false, "1,234,567"}, {1000, false, "1,000"},
        {-1234, true, "-1,234"}, {1000001, true, "+1,000,001"}, {100200, false, "100,200"},
        {LONG_MIN, true, "-9,223,372,036,854,775,808"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qCommaize(c.value, c.withSign), QString::fromLatin1(c.text)) << c.value;
    EXPECT_EQ(qCommaizeUint(ULONG_MAX), "18,446,744,073,709,551,615");
}

// The same grouping as Python's format(n, ","), over values around every power of ten.
TEST(TextUtils, CommaizeMatchesPython)
{
    QStringList values;
    long p = 1;
    // The step runs after the exponent has been raised, so p is 10^exponent in every round. When
    // the exponent reaches 19 the factor is 1, because 10^19 would overflow a 64-bit long. The
    // largest value made, 7 * 10^18 + 3, still fits below LONG_MAX (about 9.22 * 10^18).
    for (int exponent = 0; exponent <= 18; ++exponent, p *= exponent <= 18 ? 10 : 1)
        for (long v : {p - 1, p, p + 1, p * 7 + 3})
            values << QString::number(v) << QString::number(-v);
    // Arguments that follow the -c program text go to the program, so negative numbers are not
    // taken for interpreter options. sys.argv[0] is "-c" itself, hence the slice from 1.
    const QStringList args =
        QStringList{"-c", "import sys\nfor v in sys.argv[1:]: print(format(int(v), ','))"} + values;
    const ToolResult python = runTool("/usr/bin/python3", args);
    ASSERT_EQ(python.exitCode, 0) << python.err.constData();
    // The output ends in a newline, and without SkipEmptyParts the empty piece after it would make
    // this list one longer than the values.
    const QStringList expected = QString::fromLatin1(python.out).split('\n', Qt::SkipEmptyParts);
    // Has to stop the test rather than only record a failure, as the loop below uses one index for
    // both lists.
    ASSERT_EQ(expected.size(), values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        const long v = values[i].toLong();
        // Signed grouping: python's text, with "+" in front of positive values.
        EXPECT_EQ(qCommaize(v, true), (v > 0 ? "+" : "") + expected[i]) << v;
        // Negative values are left out here: without the sign they come back ungrouped, which is
        // not what Python prints.
        if (v >= 0) {
            EXPECT_EQ(qCommaize(v, false), expected[i]);
        }
    }
}

TEST(TextUtils, Sizes)
{
    struct Case
    {
        QString actual;
        const char *expected;
    };
    // Fractions are cut, not rounded: 1023 / 1024 = 0.999 gives "0.9 KB". kbSize changes unit only
    // above 1024 * 1024, so 1048576 is still "1,024.0 KB" and 1048577 is "1.0 MB". bSize drops a
    // zero fraction, as in "3 MB". coarseKBSize gives whole units plus one for anything above
    // zero: 1024 is 1 + 1 = "2 KB" and 2048 in decimal units is 2 + 1 = "3kB".
    const Case cases[] = {
        {kbSize(1, SizeUnitBinary, "B", true, true), "1 byte"},
        {kbSize(0, SizeUnitBinary, "B", true, true), "0 bytes"},
        {kbSize(1023, SizeUnitBinary, "B", true, true), "1023 bytes"},
        {kbSize(1023, SizeUnitBinary, "B", true, false), "0.9 KB"},
        {kbSize(1536, SizeUnitBinary, "B", true, false), "1.5 KB"},
        {kbSize(1536, SizeUnitIEC, "B", false, false), "1.5kiB"},
        {kbSize(1048576, SizeUnitBinary, "B", true, false), "1,024.0 KB"},
        {kbSize(1048577, SizeUnitBinary, "B", true, false), "1.0 MB"},
        {kbSize(123456789, SizeUnitDecimal, "B", true, false), "123.4 MB"},
        {kbSize(999999, SizeUnitDecimal, "", true, false), "999.9 k"},
        {kbSize(4294967295u, SizeUnitBinary, "B", true, false), "4,095.9 MB"},
        {bSize(3145728, SizeUnitBinary, false), "3 MB"},
        {bSize(1572864, SizeUnitIEC, false), "1.5 MiB"},
        {bSize(500, SizeUnitDecimal, true), "500 bytes"},
        {bSize(1536, SizeUnitBinary, false), "1.5 KB"},
        {bSize(1048575, SizeUnitBinary, false), "1,023.9 KB"},
        {bSize(4294967295u, SizeUnitDecimal, false), "4,294.9 MB"},
        {coarseKBSize(0, SizeUnitBinary, "B", true), "0 KB"},
        {coarseKBSize(1, SizeUnitBinary, "B", true), "1 KB"},
        {coarseKBSize(1024, SizeUnitBinary, "B", true), "2 KB"},
        {coarseKBSize(2048, SizeUnitDecimal, "B", false), "3kB"},
        {coarseKBSize(4294967295u, SizeUnitDecimal, "B", true), "4,294,968 kB"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.actual, QString::fromLatin1(c.expected));
    EXPECT_EQ(emdash(), "--");
    EXPECT_EQ(ldquot(), "\"");
    EXPECT_EQ(rdquot(), "\"");
}

TEST(TextUtils, XmlEntities)
{
    // 0xB7 is 183 in decimal, the number in the reference expected below. Other characters beyond
    // ASCII, such as the accented letters in the table, pass through unescaped.
    const QString dot = QString(QChar(0x00B7));
    EXPECT_EQ(xmlEscapeEntities("a&b<c>d\"e'f" + dot), "a&amp;b&lt;c&gt;d&quot;e&apos;f&#183;");
    // Each escaped character alone, at either end, and texts with none.
    const std::pair<QString, QString> escapes[] = {
        {"&", "&amp;"}, {"<x", "&lt;x"}, {"x>", "x&gt;"}, {"\"", "&quot;"}, {"'", "&apos;"}, {dot, "&#183;"},
        {"", ""}, {"plain text", "plain text"}, {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
    };
    for (const auto &[in, out] : escapes)
        EXPECT_EQ(xmlEscapeEntities(in), out) << in.toStdString();
    // Texts that hold references themselves come back unchanged: one decoding pass.
    const QString texts[] = {
        "&lt;", "&amp;lt;", "&middot; &nbsp; &#183;", "x < y && z > \"w\" 'v'", "a" + dot + "b",
        "\xC3\xA9\xE2\x80\x93", "&", "&&;", "&#;", "",
    };
    // Traced for "&lt;": escaping gives "&amp;lt;", and one pass of decoding restores "&lt;".
    // Decoding the result again would give "<" and lose the original text.
    for (const QString &t : texts)
        EXPECT_EQ(xmlUnescapeEntities(xmlEscapeEntities(t)), t) << t.toStdString();

    struct Case
    {
        const char *in;
        QString out;
    };
    // Decimal and hexadecimal references are both read, including one above 0xFFFF, which takes
    // two QChars. The last row holds references that must stay as written: an unknown name, code
    // zero, a surrogate, a sign or a space among the digits, and a missing semicolon.
    const Case cases[] = {
        {"&middot;", dot},           // written by older versions
        {"a&nbsp;b", "a b"},
        {"&amp;lt;", "&lt;"},
        {"&#183;&#xB7;&#x2013;", dot + dot + QChar(0x2013)},
        {"&#x1F600;", QString::fromUtf8("\xF0\x9F\x98\x80")},
        {"&unknown; &#0; &#xD800; &#+1; &#x 1; &lt", "&unknown; &#0; &#xD800; &#+1; &#x 1; &lt"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(xmlUnescapeEntities(QString::fromUtf8(c.in)), c.out) << c.in;
}

TEST(TextUtils, AbbreviateFileName)
{
    struct Case
    {
        const char *path;
        AbbrevFormat format;
        int maxLength;
        const char *result;
    };
    // The limit is inclusive: the full path has 30 characters and survives a limit of 30, and
    // "/ho.../main.c" has 13 and survives 13 but not 12. The bare file name is the last resort and
    // is kept whole even when longer than the limit, as "main.c" is for 5. With the name first,
    // the limit covers the whole text: 6 + 4 + 10 = 20.
    const Case cases[] = {
        {"/home/user/projects/src/main.c", AbbrevPath, 20, "/ho.../src/main.c"},
        {"/home/user/projects/src/main.c", AbbrevPath, 30, "/home/user/projects/src/main.c"},
        {"/home/user/projects/src/main.c", AbbrevPath, 5, "main.c"},
        {"/home/user/projects/src/main.c", AbbrevPath, 12, "main.c"},
        {"/home/user/projects/src/main.c", AbbrevPath, 13, "/ho.../main.c"},
        {"\\\\server\\share\\dir\\deep\\file.c", AbbrevPath, 25, "\\\\server\\...\\deep\\file.c"},
        {"/home/user/projects/src/main.c", AbbrevNameFirst, 20, "main.c -- /ho.../src"},
        {"/a/b.c", AbbrevNameFirst, 20, "b.c -- /a"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(abbreviateFileName(c.path, c.format, c.maxLength), c.result) << c.path << " " << c.maxLength;
}

TEST(TextUtils, DequotifyAndUniq)
{
    struct Case
    {
        const char *text;
        QStringList words;
    };
    // Only spaces outside quotes separate words; a tab stays inside its word. Quotes join with the
    // text they touch, so x"y z"w is one word, and a pair with nothing between adds no word. A
    // backslash is dropped only before a quote, and an unclosed quote runs to the end of the text.
    const Case cases[] = {
        {"gcc \"two words\" say\\\"hi", {"gcc", "two words", "say\"hi"}},
        {"  a   b  ", {"a", "b"}},
        {"a\tb \"\" c", {"a\tb", "c"}},
        {"x\"y z\"w", {"xy zw"}},
        {"back\\slash \"open", {"back\\slash", "open"}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dequotify(c.text), c.words) << c.text;

    // Only neighbouring repeats are merged, in place: the "a" after "b" stays, so this does not
    // remove duplicates from an unsorted list.
    QStringList list{"a", "a", "b", "a", "c", "c", "c"};
    uniq(list);
    EXPECT_EQ(list, QStringList({"a", "b", "a", "c"}));
}

TEST(TextUtils, FileToQStringList)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("f"), "one\n\ntwo\n");
    // The text is split at each newline, so a blank line is kept and the final newline yields a
    // last empty entry.
    EXPECT_EQ(fileToQStringList(dir.filePath("f")), QStringList({"one", "", "two", ""}));
    EXPECT_TRUE(fileToQStringList(dir.filePath("missing")).isEmpty());
}

TEST(TextUtils, KnownCodecList)
{
    const QStringList list = knownCodecList();
    // Every candidate except JIS7 has a codec in Qt 6's Core5Compat on this host.
    const QStringList expected{
        "Default", "ISO-8859-1", "ISO-8859-2", "ISO-8859-3", "ISO-8859-4", "ISO-8859-5",
        "ISO-8859-6", "ISO-8859-7", "ISO-8859-8", "ISO-8859-8-i", "ISO-8859-9", "ISO-8859-10",
        "ISO-8859-13", "ISO-8859-14", "ISO-8859-15", "ISO-8859-16", "CP 874", "CP 1250", "CP 1251",
        "CP 1252", "CP 1253", "CP 1254", "CP 1255", "CP 1256", "CP 1257", "CP 1258", "IBM 850",
        "IBM 866", "Big5", "Big5-HKSCS", "eucJP", "eucKR", "GB2312", "GBK", "GB18030",
        "Shift-JIS", "TSCII", "UTF-8", "UTF-16", "KOI8-R", "KOI8-U", "Apple Roman", "TIS-620",
        "HP-Roman8"};
    // List equality includes order, so a codec that is added, dropped or moved in the function
    // needs the same change here.
    EXPECT_EQ(list, expected);
    EXPECT_EQ(list.size(), 44);
}

TEST(TextUtils, LoadQDomDocumentFromFile)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("ok.xml"), "<!DOCTYPE Menus>\n<menus/>");
    writeFile(dir.filePath("plain.xml"), "<menus/>");
    writeFile(dir.filePath("bad.xml"), "<menus>\n  <a></b>\n</menus>");
    // A good file followed by a gigabyte of zero bytes: sparse, no disk space taken.
    writeFile(dir.filePath("huge.xml"), "<!DOCTYPE Menus>\n<menus/>");
    {
        QFile huge(dir.filePath("huge.xml"));
        // ReadWrite keeps the existing text, where WriteOnly alone would truncate it. The
        // enclosing block closes the file before the loader opens it.
        ASSERT_TRUE(huge.open(QIODevice::ReadWrite));
        // 2^30 bytes is sixteen times the 67108864 (2^26) byte limit named in the expected
        // message.
        ASSERT_TRUE(huge.resize(qint64(1) << 30));
    }

    QDomDocument document;
    // The type is compared with the DOCTYPE name and not with the root element: "Menus" matches
    // although the root is "menus", and plain.xml, with the same root and no DOCTYPE, is refused
    // below.
    EXPECT_NO_THROW(loadQDomDocumentFromFile(document, dir.filePath("ok.xml"), "Menus"));
    EXPECT_EQ(document.documentElement().tagName(), "menus");

    struct Case
    {
        const char *file;
        const char *type;
        QString message;
    };
    const Case cases[] = {
        {"missing.xml", "Menus", "Cannot open " + dir.filePath("missing.xml") + " for reading"},
        {"ok.xml", "Other", "Cannot load " + dir.filePath("ok.xml") + ".<p>The document is not of type Other."},
        {"plain.xml", "Menus", "Cannot load " + dir.filePath("plain.xml") + ".<p>The document is not of type Menus."},
        {"huge.xml", "Menus", dir.filePath("huge.xml") + ": the file is larger than the limit of 67108864 bytes"},
    };
    for (const Case &c : cases) {
        QDomDocument d;
        try {
            loadQDomDocumentFromFile(d, dir.filePath(c.file), c.type);
            // Reached only when nothing was thrown, so a load that wrongly succeeds cannot pass
            // unnoticed.
            ADD_FAILURE() << c.file << " loaded";
        } catch (const HException &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    QDomDocument d;
    EXPECT_NO_THROW(loadQDomDocumentFromFile(d, dir.filePath("plain.xml"), ""));
    try {
        loadQDomDocumentFromFile(d, dir.filePath("bad.xml"), "");
        ADD_FAILURE() << "bad.xml loaded";
    } catch (const HException &e) {
        // Column 9 of the second line, "  <a></b>", is the ">" that ends the wrong closing tag.
        EXPECT_EQ(e.message(), dir.filePath("bad.xml") + ":2:9: Opening and ending tag mismatch.");
    }
    // A file cut short, one going on past its root and one nested too deep are told with the
    // file, the line xmllint gives for them and the column its caret shows.
    struct Damaged
    {
        const char *file;
        QByteArray text;
    };
    QByteArray deep = "<!DOCTYPE Menus>\n<menus>";
    for (int i = 0; i < 300; ++i)
        deep += "\n<m>";
    const Damaged damaged[] = {
        {"cut.xml", "<!DOCTYPE Menus>\n<menus>\n  <menu title=\"File\">\n    <item name=\"Op"},
        {"after.xml", "<!DOCTYPE Menus>\n<menus>\n</menus>\n  text\n"},
    };
    for (const Damaged &c : damaged) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(c.file);
        writeFile(path, c.text);
        const ToolResult lint = runTool("xmllint", {"--noout", path});
        ASSERT_NE(lint.exitCode, 0);
        // Without the multiline option "^" matches only at the start of the output, so the first
        // error is the one compared. The second group holds the spaces before the caret: three
        // spaces mean column 4, and the check below then accepts 3, 4 or 5.
        const QRegularExpressionMatch at =
            QRegularExpression("^" + QRegularExpression::escape(path) + ":(\\d+): parser error[^\\n]*\\n[^\\n]*\\n( *)\\^")
                .match(QString::fromUtf8(lint.err));
        ASSERT_TRUE(at.hasMatch()) << lint.err.toStdString();
        try {
            loadQDomDocumentFromFile(d, path, "Menus");
            ADD_FAILURE() << "loaded";
        } catch (const HException &e) {
            // The trailing \S requires some message text after the position, not just the numbers.
            const QRegularExpressionMatch ours =
                QRegularExpression("^" + QRegularExpression::escape(path) + ":(\\d+):(\\d+): \\S").match(e.message());
            ASSERT_TRUE(ours.hasMatch()) << e.message().toStdString();
            EXPECT_EQ(ours.captured(1), at.captured(1)) << e.message().toStdString() << "\n" << lint.err.toStdString();
            // xmllint's caret stands on the character it stopped at (column caret + 1); the
            // reader counts the characters it took, that one among them or not.
            EXPECT_LE(std::abs(ours.captured(2).toInt() - (int(at.captured(2).size()) + 1)), 1)
                << e.message().toStdString() << "\n" << lint.err.toStdString();
        }
    }
    writeFile(dir.filePath("deep.xml"), deep);
    try {
        loadQDomDocumentFromFile(d, dir.filePath("deep.xml"), "Menus");
        ADD_FAILURE() << "deep.xml loaded";
    } catch (const HException &e) {
        // The 257th level opens on line 258.
        EXPECT_EQ(e.message(), dir.filePath("deep.xml") + ":258:3: elements nested deeper than 256 levels");
    }
}

// The shared digit reading agrees with the C library's for every byte and rejects every
// character beyond ASCII (fullwidth digits included).
TEST(TextUtilsHexDigit, AgreesWithTheCLibrary)
{
    // The counter is an int so that it can pass 255 and end the loop, and so that isxdigit gets a
    // non-negative value. Where char is signed, bytes from 128 up reach hexDigitValue as negative
    // numbers and must still give -1.
    for (int c = 0; c < 256; ++c) {
        const char text[2] = {char(c), 0};
        char *end = nullptr;
        const long value = std::strtol(text, &end, 16);
        // A digit counts only if strtol consumed exactly that one character: "a" gives 10, while
        // "g" leaves end at text and gives -1. Byte 0 is excluded first because it makes the text
        // empty.
        const int expected = c != 0 && end == text + 1 && std::isxdigit(c) ? int(value) : -1;
        EXPECT_EQ(hexDigitValue(char(c)), expected) << c;
    }
    // 0x100 + 'a' has the low byte of 'a', so narrowing the character to a byte before the lookup
    // would wrongly return 10.
    for (char32_t c : {char32_t(0xFF10), char32_t(0x0660), char32_t(0x1D7CE), char32_t(0x100 + 'a')})
        EXPECT_EQ(hexDigitValue(c), -1) << unsigned(c);
}
