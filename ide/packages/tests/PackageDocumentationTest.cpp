/*
 * Checks how the XML of a package becomes the HTML pages, index rows and target lists of
 * PackageSystemPackageInfo. The tests parse literals, pass the root element to setPackageHistory
 * or setPackageDocumentation, and search the resulting fields for fragments. The second test also
 * counts the documentedFileInstalled signals of a PackageSystem, which it publishes through the
 * global pointers while it runs.
 */
#include "foundation/MacroSystem.h"
#include "ide/packages/PackageSystem.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QSignalSpy>

namespace {

// The element belongs to the tree held by doc, so the caller supplies the document and keeps it
// alive while the element is in use.
QDomElement parse(QDomDocument &doc, const char *xml)
{
    EXPECT_TRUE(doc.setContent(QByteArray(xml)));
    return doc.documentElement();
}

TEST(PackageDocumentation, HistoryNewestFirstWithEscapedTexts)
{
    QDomDocument doc;
    PackageSystemPackageInfo p;
    p.setPackageHistory(parse(doc, "<package><history>"
                                   "<version name='1.9'><description>nine</description></version>"
                                   "<version name='2'><description>two &lt;b&gt;</description><description>more</description></version>"
                                   "<version name='1.10'><description>ten</description></version>"
                                   "<version name='c'><!-- only a comment --></version><version name='empty'/>"
                                   "</history></package>"));
    // Versions are ordered by their number parts: 2, then 1.10, then 1.9, because 10 is greater
    // than 9. Text order would swap the last two. A missing heading gives -1 and breaks the chain.
    const qsizetype two = p.history.indexOf("<h4>2</h4>"), ten = p.history.indexOf("<h4>1.10</h4>"), nine = p.history.indexOf("<h4>1.9</h4>");
    EXPECT_TRUE(two >= 0 && two < ten && ten < nine) << p.history.toStdString();
    EXPECT_TRUE(p.history.contains("two &lt;b&gt;"));
    // The HTML keeps the escapes, while this text is plain and joins the two descriptions with a
    // space.
    EXPECT_EQ(p.historyForVersion("2"), "two <b> more");
    // A version element holding just a comment is recorded with an empty text; one without
    // children is not recorded.
    EXPECT_TRUE(p.versionHistory.contains("c"));
    EXPECT_EQ(p.historyForVersion("c"), "");
    EXPECT_FALSE(p.versionHistory.contains("empty"));
}

TEST(PackageDocumentation, WalkGroupsTargetsAndAnnouncements)
{
    MacroSystem macros;
    macroSystem = &macros;
    PackageSystem system;
    packageSystem = &system;
    QSignalSpy announced(&system, &PackageSystem::documentedFileInstalled);
    const char *xml = "<package name='p'>"
                      "<group title='Guides'/><file file_name='/d/a.pdf' title='A &amp; B'/>"
                      "<file file_name='/d/i.txt' title='I' group='(Internal)'/>"
                      "<file file_name='/d/UP.HTM' title='Up' group=''/>"
                      "<documentation><section name='Intro'><p>Hello <b>there</b></p></section>"
                      "<section name='Intro'><p>Later</p></section></documentation>"
                      "<history/>"
                      "<targets><category name='ARM7'><cpu name='LPC2106' alt_name='LPC2106/01'/><cpu name='STM32F103'/></category></targets>"
                      "</package>";
    QDomDocument doc;
    const QDomElement e = parse(doc, xml);
    PackageSystemPackageInfo p;
    p.name = "p";
    p.setPackageDocumentation(e, true);
    EXPECT_TRUE(p.docIndex.value("Guides").contains("<a href=\"file:/d/a.pdf\">A &amp; B</a>"));
    EXPECT_TRUE(p.docIndex.value("Guides").contains("UP.HTM")); // the group of the group element carries on
    // A file in this group gets no index row, yet it counts among the announcements below.
    EXPECT_FALSE(p.docIndex.value("(Internal)").size());
    EXPECT_TRUE(p.docIndex.value("Package Documentation").contains("dynamic://packages/docs/p/history"));
    EXPECT_TRUE(p.docIndex.value("Package Documentation").contains("dynamic://packages/docs/p/Intro"));
    // The second section of the same name replaces the first one's text.
    EXPECT_TRUE(p.docSections.value("Intro").contains("Later"));
    EXPECT_FALSE(p.docSections.value("Intro").contains("Hello"));
    EXPECT_TRUE(p.docSections.value("Supported Targets").contains("<h4>ARM7</h4></td></tr><tr><td><p>LPC2106, STM32F103.</p></td></tr>"))
        << p.docSections.value("Supported Targets").toStdString();
    // The page lists the names as written, without the alternative one; this list holds both in
    // lower case, in document order.
    EXPECT_EQ(p.supportedTargets, (QStringList{"lpc2106", "lpc2106/01", "stm32f103"}));
    EXPECT_TRUE(p.containsString("stm32f103"));
    // Three files (the internal one too), the history and the two pages.
    EXPECT_EQ(announced.count(), 6);

    // Not installed: rows lead to the pre-install page and nothing is announced.
    announced.clear();
    PackageSystemPackageInfo q;
    q.name = "q";
    q.setPackageDocumentation(e, false);
    EXPECT_TRUE(q.docIndex.value("Guides").contains("dynamic://packages/preinstall/q"));
    EXPECT_EQ(announced.count(), 0);
    // Without a group, an upper-case HTM file lands in ZZ.
    QDomDocument doc2;
    PackageSystemPackageInfo r;
    r.setPackageDocumentation(parse(doc2, "<package><file file_name='x.HTM' title='X'/><file file_name='y.htm' title='Y'/></package>"), false);
    EXPECT_TRUE(r.docIndex.value("ZZ").contains(">X<"));
    // The default group depends on letter case: y.htm goes here, x.HTM does not.
    EXPECT_TRUE(r.docIndex.value("Package Documentation").contains(">Y<"));
    // The globals point at locals of this test, so they are cleared before those are destroyed.
    packageSystem = nullptr;
    macroSystem = nullptr;
}

} // namespace
