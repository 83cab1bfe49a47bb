// The page preprocessor, the word splitters and the title clean-ups.
#include "ide/help/model/HelpStore.h"
#include "ide/help/model/HelpText.h"
#include "ide/help/tests/HelpTestSupport.h"

#include "foundation/TextUtils.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A dropped section turns into one blank per character, line breaks included, so the expected text
// keeps its length.
QString blanks(const QString &t)
{
    return QString(t.size(), QLatin1Char(' '));
}

// Each row goes through both overloads of preprocess with the default product and platform. The
// rows show that DravoOmbrel and ARM are the values that match. A kept section stays as it is,
// markers included.
TEST(HelpPreprocess, KeepsOrBlanksSectionsByProductAndPlatform)
{
    const QString kept = QStringLiteral("#htmlif platform=(ARM,MSP430)<p>arm</p>#endhtmlif");
    const QString msp = QStringLiteral("#htmlif platform=(MSP430)<p>msp\nline</p>#endhtmlif");
    const QString notUs = QStringLiteral("#htmlifnot (DravoOmbrel)x#endhtmlif");
    // The list is split at commas without trimming, so the second value is " DravoOmbrel" with its
    // blank and matches nothing.
    const QString blankValue = QStringLiteral("#htmlif (A, DravoOmbrel)y#endhtmlif");
    // Sections do not nest: blanking runs from the outer head to the first end marker, which here
    // belongs to the inner section. The "c" and second marker appended in the table therefore
    // survive.
    const QString inner = QStringLiteral("#htmlif ide=(Other)a #htmlif (DravoOmbrel)b#endhtmlif");
    struct Case
    {
        const char *name;
        QString input;
        QString expected;
    } cases[] = {
        {"platform listed: unchanged", QStringLiteral("a") + kept + QStringLiteral("b"), QStringLiteral("a") + kept + QStringLiteral("b")},
        {"platform not listed: blanked with line breaks", QStringLiteral("a") + msp + QStringLiteral("b"),
         QStringLiteral("a") + blanks(msp) + QStringLiteral("b")},
        {"not-head with our product: dropped", notUs + QStringLiteral("z"), blanks(notUs) + QStringLiteral("z")},
        {"value with a leading blank does not match", blankValue, blanks(blankValue)},
        {"blank before '=' is no directive", QStringLiteral("#htmlif ide =(Other)x#endhtmlif"),
         QStringLiteral("#htmlif ide =(Other)x#endhtmlif")},
        {"parenthesis straight after the marker is no directive", QStringLiteral("#htmlif(Other)x#endhtmlif"),
         QStringLiteral("#htmlif(Other)x#endhtmlif")},
        {"two dropped sections", QStringLiteral("#htmlif (X)1#endhtmlif-#htmlif (Y)2#endhtmlif"),
         blanks(QStringLiteral("#htmlif (X)1#endhtmlif")) + QStringLiteral("-") + blanks(QStringLiteral("#htmlif (Y)2#endhtmlif"))},
        {"inner directive blanked, outer end marker stays", inner + QStringLiteral("c#endhtmlif"),
         blanks(inner) + QStringLiteral("c#endhtmlif")},
        {"dropped section without end marker ends the scan",
         QStringLiteral("#htmlif (X)1#endhtmlif #htmlif (Y)a #htmlifnot (DravoOmbrel)b"),
         blanks(QStringLiteral("#htmlif (X)1#endhtmlif")) + QStringLiteral(" #htmlif (Y)a #htmlifnot (DravoOmbrel)b")},
        {"missing parenthesis", QStringLiteral("#htmlif ide=Other x"), QStringLiteral("#htmlif ide=Other x")},
        {"kept not-platform", QStringLiteral("#htmlifnot platform=(MSP430)k#endhtmlif"),
         QStringLiteral("#htmlifnot platform=(MSP430)k#endhtmlif")},
        {"Latin-1 value and text", QString::fromLatin1("caf\xe9#htmlif (\xe9t\xe9,X)\xff#endhtmlif\xb5"),
         QString::fromLatin1("caf\xe9") + blanks(QString::fromLatin1("#htmlif (\xe9t\xe9,X)\xff#endhtmlif")) + QChar(0xb5)},
    };
    for (const Case &c : cases) {
        QString t = c.input;
        HelpText::preprocess(t);
        EXPECT_EQ(t, c.expected) << c.name;
        // Text after a dropped section must keep its offset, so the length is checked on its own
        // as well.
        EXPECT_EQ(t.size(), c.input.size()) << c.name;
        // The index builder's pages are Latin-1 bytes.
        QByteArray bytes = c.input.toLatin1();
        // No character in the table is above 0xff, so the conversion loses nothing and the same
        // expectation serves for the bytes.
        HelpText::preprocess(bytes);
        EXPECT_EQ(bytes, c.expected.toLatin1()) << c.name;
    }
    // A value that is the product name only as Latin-1 text, not as bytes cut to Latin-1.
    QByteArray bytes("#htmlif (Caf?)x#endhtmlif");
    // U+0107 has no Latin-1 form and would typically become '?' when converted, making the name
    // equal to the listed "Caf?". The section has to be dropped instead: 8 characters of head, 6
    // of list, 1 of text and 10 of end marker give 25 blanks.
    HelpText::preprocess(bytes, QString::fromUtf8("Caf\u0107"));
    EXPECT_EQ(bytes, QByteArray(25, ' '));
}

// Queries and pages share the idea of a word but not its case: a query keeps "Printf" as typed,
// while page words come out lower-cased.
TEST(HelpWords, QueryAndPageSplitting)
{
    struct Case
    {
        const char *input;
        QStringList words;
    } queries[] = {
        {"x = foo.bar;", {"x", "foo", "bar"}},
        {"/usr/local-lib/a_b", {"/usr/local-lib/a_b"}},
        {"  Printf  SCANF ", {"Printf", "SCANF"}},
        {"caf\xe9 ok", {"caf", "ok"}},
        {"a:b'c\"d", {"a", "b", "c", "d"}},
        {"", {}},
    };
    // '/', '-' and '_' belong to words, so a path stays whole. '.', '=', ':', quotes and the byte
    // 0xe9 separate them, and an empty query gives an empty list.
    for (const Case &c : queries)
        EXPECT_EQ(HelpText::getWordList(QByteArray(c.input)), c.words) << c.input;

    // Entities are decoded before splitting, and '&' is a word character. "Hello&amp;World" is
    // thus one word, while "it&apos;s" breaks at the apostrophe. An unknown entity stays as text:
    // "R&reg;" gives "r&reg", ended by the ';'. A tag ends a word even inside running text.
    struct PageCase
    {
        const char *input;
        QStringList words;
    } pages[] = {
        {"<p>Hello&amp;World</p>", {"hello&world"}},
        {"<p>one&nbsp;two</p>", {"one", "two"}},
        {"<p>R&reg;</p>", {"r&reg"}},
        {"<a href=\"x.htm\">Link</a> <b>bold</b>", {"link", "bold"}},
        {"a&middot;b &lt;c&gt;", {"a", "b", "c"}},
        {"word<i>x</i>", {"word", "x"}},
        {"it&apos;s &quot;q&quot;", {"it", "s", "q"}},
    };
    for (const PageCase &c : pages) {
        QStringList got;
        // Words arrive through the callback in page order, and the comparison depends on that
        // order.
        HelpText::forEachPageWord(QByteArray(c.input), [&](const QString &w) { got.append(w); });
        EXPECT_EQ(got, c.words) << c.input;
    }
}

// In the markup check, [^>] also accepts '<' and line breaks, so "a < b <c> d" loses everything
// from the first '<' to the '>', and "<<a>>" leaves ">". An unclosed '<' stays. Entities are
// decoded after the removal, so "&lt;c&gt;" ends as "<c>" and is not taken for a tag.
TEST(HelpWords, TitlesAndCacheNames)
{
    // Only a leading section number goes: the 2 ending "C library 2" stays, and a title made of
    // nothing but numbers, dots and blanks becomes empty.
    EXPECT_EQ(HelpText::normalizeTitle(QStringLiteral("10.2.1 Startup code")), QStringLiteral("Startup code"));
    EXPECT_EQ(HelpText::normalizeTitle(QStringLiteral(" 1. 2 . ")), QString());
    EXPECT_EQ(HelpText::normalizeTitle(QStringLiteral("C library 2")), QStringLiteral("C library 2"));
    // Markup goes as the expression <[^>]*> removes it.
    for (const char *markup : {"<b>a &amp; b</b> &lt;c&gt;", "a < b <c> d", "x<y", "<a>b</a", "<<a>>", "", "<>", "a\n<b\nc>d>"})
        EXPECT_EQ(HelpText::stripMarkUp(QString::fromLatin1(markup)),
                  xmlUnescapeEntities(QString::fromLatin1(markup).remove(QRegularExpression("<[^>]*>"))))
            << markup;
    // The name is cut at the first dot after the last '/', so ".en.xml" goes as a whole while the
    // dot in the directory "d.x" is left alone.
    EXPECT_EQ(HelpStore::binFileName(QStringLiteral("html/contents.en.xml")), QStringLiteral("html/contents.bin"));
    EXPECT_EQ(HelpStore::binFileName(QStringLiteral("/opt/d.x/html/contents.xml")), QStringLiteral("/opt/d.x/html/contents.bin"));
}

} // namespace
