// The rules by which locations, links and searches are decided: header/source counterparts, the
// quoted identifier of a diagnostic, the link schemes, the help view's history, the addresses
// handed outside and the browser text sizes.
#include "ide/mainwindow/core/LinkRules.h"
#include "ide/mainwindow/core/NavigationRules.h"

#include <gtest/gtest.h>

#include <QUrl>
#include <QUrlQuery>

namespace {

// The result is an ordered list of names derived from the extension, so the order of the suffixes
// is part of what is checked.
TEST(HeaderCounterparts, CandidatesByExtension)
{
    struct Case {
        const char *file;
        QStringList expected;
    };
    // The extension picks the list: c, cpp and s lead to the two header suffixes, while h, inc and
    // i lead to four source suffixes. Only the last extension is replaced, so board.v1.cpp keeps
    // its .v1. An unknown extension, cc included, or none at all gives an empty list.
    const Case cases[] = {
        {"/src/main.c", {"/src/main.h", "/src/main.hpp"}},
        {"/src/main.h", {"/src/main.c", "/src/main.cpp", "/src/main.s", "/src/main.asm"}},
        {"/src/start.s", {"/src/start.h", "/src/start.hpp"}},
        {"/src/vectors.inc", {"/src/vectors.c", "/src/vectors.cpp", "/src/vectors.s", "/src/vectors.asm"}},
        {"/src/api.i", {"/src/api.c", "/src/api.cpp", "/src/api.s", "/src/api.asm"}},
        // The key is lower-cased, the suffixes are appended as they are.
        {"/src/MAIN.C", {"/src/MAIN.h", "/src/MAIN.hpp"}},
        {"/src/board.v1.cpp", {"/src/board.v1.h", "/src/board.v1.hpp"}},
        {"/src/notes.txt", {}},
        {"/src/Makefile", {}},
        {"/src/main.cc", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(navigation::headerCounterparts(QString::fromLatin1(c.file)), c.expected) << c.file;
}

TEST(QuotedIdentifier, FirstQuotedTextAfterBeforeElseFirstQuoted)
{
    // Taking the first quoted text alone would yield ";" for the first message, where "return" is
    // wanted. With two "before" words the first one decides, giving x and not y. A message without
    // quotes gives an empty text. In the last row the literal is split in front of foo, because a
    // hex escape takes in every hex digit that follows it and f is one.
    const char *cases[][2] = {
        {"expected ';' before 'return'", "return"},
        {"'foo' undeclared (first use in this function)", "foo"},
        {"unused variable 'count'", "count"},
        {"expected ')' before 'x' token before 'y'", "x"},
        {"passing argument 1 of 'f' makes pointer from integer", "f"},
        {"implicit declaration of function", ""},
        // GCC's quotes in a UTF-8 locale.
        {"expected \xe2\x80\x98;\xe2\x80\x99 before \xe2\x80\x98return\xe2\x80\x99", "return"},
        {"\xe2\x80\x98" "foo\xe2\x80\x99 undeclared", "foo"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(navigation::quotedIdentifier(QString::fromUtf8(c[0])), QString::fromUtf8(c[1])) << c[0];
}

TEST(SearchText, WhiteSpaceSimplified)
{
    EXPECT_EQ(navigation::searchText(QStringLiteral("  a   b ")), QStringLiteral("a b"));
    // Text made up of white space alone becomes empty. QString compares null and empty as equal,
    // so this does not tell which of the two is returned.
    EXPECT_EQ(navigation::searchText(QStringLiteral("\t\n")), QString());
}

TEST(FindAtCaret, FlagsScopeAndFilter)
{
    struct Case {
        bool wholeWord;
        int scope;
        bool dependencies;
        quint32 flags;
        const char *filter;
    };
    // Every row has 0x04, and a whole word adds 0x02. Dependencies add 0x80 in scopes 2 and 3 but
    // not in scope 0: {true, 3, true} gives 0x04 + 0x02 + 0x80 = 0x86, while {false, 0, true}
    // stays at 0x04. The filter is likewise empty in scope 0 and *.* in the other two.
    const Case cases[] = {
        {false, 0, false, 0x04, ""},  {true, 0, false, 0x06, ""},   {false, 0, true, 0x04, ""},
        {false, 2, false, 0x04, "*.*"}, {true, 2, false, 0x06, "*.*"}, {false, 2, true, 0x84, "*.*"},
        {true, 3, true, 0x86, "*.*"},
    };
    for (const Case &c : cases) {
        const FindParameters p = navigation::findAtCaret(QStringLiteral("count"), c.wholeWord, c.scope, c.dependencies);
        EXPECT_EQ(p.flags, c.flags) << c.scope << " " << c.wholeWord << " " << c.dependencies;
        EXPECT_EQ(p.choice, c.scope);
        EXPECT_EQ(p.findText, QStringLiteral("count"));
        EXPECT_EQ(p.fileTypes, QString::fromLatin1(c.filter));
        // Stricter than a test for empty: the replacement text must be null, not merely "".
        EXPECT_TRUE(p.replaceText.isNull());
    }
}

TEST(LinkDispatch, SchemesAndPages)
{
    using K = links::LinkKind;
    struct Case {
        const char *url;
        K kind;
        const char *argument;
    };
    // The argument is what remains once the scheme is used up, except for external, help and
    // dynamic addresses, which keep their full text. A qv address that names no package command is
    // taken as a file. Action paths lose both kinds of slash, and a redirect key loses its
    // trailing one. An html page over https has a kind of its own, but over http it does not. A
    // path ending in wzp is a solution unless the project scheme precedes it.
    const Case cases[] = {
        {"qv://install-package/Board_Support.wzq", K::InstallPackage, "Board_Support.wzq"},
        {"qv://manage-packages", K::ManagePackages, ""},
        {"qv://update-packages", K::UpdatePackages, ""},
        {"qv://update-package/CMSIS", K::UpdatePackage, "CMSIS"},
        {"qv://samples/readme.txt", K::QvFile, "samples/readme.txt"},
        {"action://Build/Rebuild\\Solution", K::Command, "BuildRebuildSolution"},
        {"project://samples/blinky.wzp", K::Project, "samples/blinky.wzp"},
        {"external-redirect://support/", K::Redirect, "support"},
        {"external-redirect://faq", K::Redirect, "faq"},
        {"http://example.org/page", K::External, "http://example.org/page"},
        {"http://example.org/doc.html", K::External, "http://example.org/doc.html"},
        {"https://example.org/doc.html", K::ExternalPage, "https://example.org/doc.html"},
        {"https://example.org/download", K::External, "https://example.org/download"},
        {"mailto:someone@example.org", K::External, "mailto:someone@example.org"},
        {"/work/blinky.wzp", K::Solution, "/work/blinky.wzp"},
        {"$(StudioDir)/samples/blinky.wzp", K::Solution, "$(StudioDir)/samples/blinky.wzp"},
        {"/work/src/main.c", K::File, "/work/src/main.c"},
        {"/work/doc/index.en.html", K::File, "/work/doc/index.en.html"},
        {"", K::Nothing, ""},
        {"dynamic://packages", K::DynamicPage, "dynamic://packages"},
        {"help://contents", K::HelpPage, "help://contents"},
        {"search://uart", K::HelpPage, "search://uart"},
        {"/work/doc/index.html#top", K::HelpPage, "/work/doc/index.html#top"},
        {"file:///work/doc/page.htm", K::HelpPage, "file:///work/doc/page.htm"},
    };
    for (const Case &c : cases) {
        const links::LinkDecision d = links::decideLink(QString::fromLatin1(c.url));
        EXPECT_EQ(int(d.kind), int(c.kind)) << c.url;
        EXPECT_EQ(d.argument, QString::fromLatin1(c.argument)) << c.url;
    }
}

TEST(BrowseHistory, HelpPagesAreNotRecordedAndDropThePageBefore)
{
    links::BrowseHistory h;
    h.follow(QStringLiteral("/doc/a.html"));
    h.follow(QStringLiteral("help://b"));
    h.follow(QStringLiteral("/doc/c.html"));
    EXPECT_EQ(h.back, QStringList{QStringLiteral("help://b")});
    ASSERT_TRUE(h.goBack());
    EXPECT_EQ(h.page, QStringLiteral("help://b"));
    h.follow(h.page); // the view shows it again: nothing recorded
    EXPECT_FALSE(h.goBack()) << "a was dropped when b was shown";
    // A step that is refused changes nothing: the page stays, and c is still waiting in the
    // forward list.
    EXPECT_EQ(h.page, QStringLiteral("help://b"));
    EXPECT_EQ(h.forward, QStringList{QStringLiteral("/doc/c.html")});
    ASSERT_TRUE(h.goForward());
    EXPECT_EQ(h.page, QStringLiteral("/doc/c.html"));
    EXPECT_FALSE(h.goForward());
}

TEST(BrowseHistory, SamePageTwiceAndNewPageClearsForward)
{
    links::BrowseHistory h;
    h.follow(QStringLiteral("/doc/a.html"));
    h.follow(QStringLiteral("/doc/a.html"));
    EXPECT_TRUE(h.back.isEmpty());
    h.follow(QStringLiteral("dynamic://packages"));
    h.follow(QStringLiteral("/doc/b.html"));
    // The newest page is at the front. Unlike a help address, the dynamic one did not drop the
    // page before it.
    EXPECT_EQ(h.back, (QStringList{QStringLiteral("dynamic://packages"), QStringLiteral("/doc/a.html")}));
    ASSERT_TRUE(h.goBack());
    EXPECT_EQ(h.forward.size(), 1);
    // Going back had put b in the forward list. Following a page other than the current one starts
    // a new branch, so b can no longer be reached by going forward.
    h.follow(QStringLiteral("/doc/c.html"));
    EXPECT_TRUE(h.forward.isEmpty());
    h.clear();
    EXPECT_TRUE(h.page.isNull());
    EXPECT_TRUE(h.back.isEmpty());
}

TEST(RedirectURL, KeyPlatformAndRelease)
{
    // The query is the key, the platform in lower case and the release with its dots turned into
    // underscores, all joined by underscores.
    EXPECT_EQ(links::redirectURL(QStringLiteral("http://maker"), QStringLiteral("faq"), QStringLiteral("ARM"),
                                 QStringLiteral("2.2")),
              QStringLiteral("http://maker/redirect.php?faq_arm_2_2"));
    EXPECT_EQ(links::redirectURL(QStringLiteral("http://maker"), QStringLiteral("packages"), QStringLiteral("ARM"),
                                 QStringLiteral("3.10.1")),
              QStringLiteral("http://maker/redirect.php?packages_arm_3_10_1"));
    // The key is percent-encoded before it is joined. A bare # would start a fragment and cut off
    // the platform and release, and a bare & would split the query.
    EXPECT_EQ(links::redirectURL(QStringLiteral("http://maker"), QStringLiteral("faq&x=1#y"), QStringLiteral("ARM"),
                                 QStringLiteral("2.2")),
              QStringLiteral("http://maker/redirect.php?faq%26x%3D1%23y_arm_2_2"));
}

TEST(MailtoURL, SubjectAndBodySurviveTheQuery)
{
    const QString subject = QStringLiteral("Build & run? #42 fails");
    const QString body = QStringLiteral("a=b&c=d\nline two 100%");
    // Parsing the address back shows whether the escaping holds: with a bare & the subject would
    // end after "Build ", and the rest would become another item.
    const QUrl url(links::mailtoURL(QStringLiteral("support@example.org"), subject, body));
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(), QStringLiteral("support@example.org"));
    EXPECT_TRUE(url.fragment().isEmpty()) << "a '#' in the subject must not start a fragment";
    const QUrlQuery query(url);
    // FullyDecoded is needed to compare with the original text, since the default decoding may
    // leave some characters percent-encoded.
    EXPECT_EQ(query.allQueryItemValues(QStringLiteral("subject"), QUrl::FullyDecoded), QStringList{subject});
    EXPECT_EQ(query.allQueryItemValues(QStringLiteral("body"), QUrl::FullyDecoded), QStringList{body});
    // Exactly two items, so neither the & in the subject nor the one in the body has opened a
    // third.
    EXPECT_EQ(query.queryItems().size(), 2);
}

TEST(ExternalSchemes, OnlyWebMailAndFileAddressesGoOut)
{
    // Five schemes pass: http, https, mailto, file and ftp. Text without a scheme is refused,
    // whether it is empty, a relative path or looks like a command-line option, and so is the
    // dynamic scheme.
    const std::pair<const char *, bool> cases[] = {
        {"http://example.org", true},  {"https://example.org/x", true}, {"mailto:a@b.org?subject=x", true},
        {"file:///tmp/a.html", true},  {"ftp://example.org/f", true},   {"javascript:alert(1)", false},
        {"-remote-command", false},    {"relative/page.html", false},   {"", false},
        {"dynamic://packages", false},
    };
    for (const auto &[url, allowed] : cases)
        EXPECT_EQ(links::externalSchemeAllowed(QString::fromLatin1(url)), allowed) << url;
}

TEST(TextSize, WrapsWhenSteppedAndClampsWhenSet)
{
    // Sizes run from 0 to 4. Stepping up from 4 wraps to 0 and stepping down from 0 wraps to 4,
    // whereas a size set directly stops at the nearer end: -3 becomes 0 and 1000 becomes 4.
    const int increased[][2] = {{0, 1}, {1, 2}, {3, 4}, {4, 0}};
    for (const auto &c : increased)
        EXPECT_EQ(links::increasedTextSize(c[0]), c[1]);
    const int decreased[][2] = {{0, 4}, {1, 0}, {4, 3}};
    for (const auto &c : decreased)
        EXPECT_EQ(links::decreasedTextSize(c[0]), c[1]);
    const int clamped[][2] = {{-3, 0}, {0, 0}, {2, 2}, {4, 4}, {5, 4}, {1000, 4}};
    for (const auto &c : clamped)
        EXPECT_EQ(links::clampedTextSize(c[0]), c[1]);
}

TEST(ContextHelp, InnermostAnchorInsideTheNamedPage)
{
    // The names are searched from the front. The first one with $ names the page and ends the
    // search, and the first one with # met on the way is the anchor: edit is passed over, #y is
    // kept, #z comes too late, $x gives x.htm and $outer is not used.
    EXPECT_EQ(links::contextHelpPage(QStringLiteral("/help"), {QStringLiteral("edit"), QStringLiteral("#y"),
                                                               QStringLiteral("#z"), QStringLiteral("$x"),
                                                               QStringLiteral("$outer")}),
              QStringLiteral("/help/x.htm#y"));
    EXPECT_EQ(links::contextHelpPage(QStringLiteral("/help"), {QStringLiteral("$ide_memory_usage_window")}),
              QStringLiteral("/help/ide_memory_usage_window.htm"));
    // An anchor without a page name leads nowhere, so the result is empty and not a bare fragment.
    EXPECT_EQ(links::contextHelpPage(QStringLiteral("/help"), {QStringLiteral("#y"), QStringLiteral("main")}),
              QString());
}

} // namespace
