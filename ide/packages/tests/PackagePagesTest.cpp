#include "foundation/MacroSystem.h"
#include "ide/packages/PackageSystem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

namespace {

class PackagePages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The global must point at this fixture's macros while a test runs; TearDown clears it
        // before the member is destroyed, so no dangling pointer reaches the next test.
        macroSystem = &macros;
        system.setPackageDirectory(dir.path() + "/pk");
        QDomDocument installed, available;
        // base is installed as 1.0 and offered as 1.1, which is why the installed page is expected
        // to hold an update link. Its dependency mid needs leaf in turn, so the docs page must
        // list both as missing.
        ASSERT_TRUE(installed.setContent(QStringLiteral(
            "<p><package name='base' version='1.0' title='Base' dependencies='mid'/></p>")));
        // The XML parser decodes the entities, so evil's title reaches the package as a real
        // anchor tag and its author as a real script tag.
        ASSERT_TRUE(available.setContent(QStringLiteral(
            "<p><package name='base' version='1.1' dependencies='mid'/><package name='mid' title='Mid' version='2' dependencies='leaf'/>"
            "<package name='leaf' title='Leaf' version='3'/>"
            "<package name='evil' version='1' author='&lt;script&gt;x&lt;/script&gt;' "
            "title='&lt;a href=&quot;qv://manage-packages&quot;&gt;Click&lt;/a&gt;'/></p>")));
        system.packages.add(installed, true, false, false);
        system.packages.add(available, false, false, false);
        // gone.txt is recorded as installed but never created on disk; the status page must
        // therefore show it as Removed and version 1.0 as modified.
        system.packages.packageByName("base")->installedFiles.insert("gone.txt", 1);
    }
    void TearDown() override { macroSystem = nullptr; }

    QString page(const QString &url, QString *title = nullptr)
    {
        // The preset title shows whether a URL was handled: rows expecting "untouched" require the
        // call to leave it alone, as for the incomplete name "bas".
        QString html, t = "untouched";
        system.getDynamicHtmlContent(QUrl(url), html, t);
        if (title)
            *title = t;
        return html;
    }

    QTemporaryDir dir;
    MacroSystem macros;
    PackageSystem system;
};

TEST_F(PackagePages, UrlSpace)
{
    struct Case {
        const char *url;
        const char *title;
        const char *contains;
    } cases[] = {
        {"dynamic://packages", "Installed Packages", "The following support packages have been installed."},
        {"dynamic://packages/installed", "Installed Packages", "qv://update-package/base"},
        {"dynamic://packages/all", "All Packages", ">Leaf</a>"},
        {"dynamic://packages/docs", "untouched", ""},
        {"dynamic://packages/docs/bas", "untouched", ""},
        {"dynamic://packages/docs/base/", "Base", "The following required packages have not been installed:<ul><li>Mid</li><li>Leaf</li></ul>"},
        {"dynamic://packages/docs/base/history/x", "Base - Package Version History", ""},
        {"dynamic://packages/status/base/x", "untouched", ""},
        {"dynamic://packages/status/base", "Base - Status", "Removed</font>"},
        {"dynamic://packages/preinstall/leaf/x", "Leaf", "qv://install-package/leaf"},
    };
    for (const Case &c : cases) {
        QString title;
        const QString html = page(QString::fromLatin1(c.url), &title);
        EXPECT_EQ(title, QLatin1String(c.title)) << c.url;
        EXPECT_TRUE(html.contains(QLatin1String(c.contains))) << c.url << "\n" << html.toStdString();
    }
    EXPECT_TRUE(page("dynamic://packages/status/base").contains("1.0 <font color=\"#ff0000\">(modified)</font>"));
}

TEST_F(PackagePages, DescriptionTextsCannotAddLinks)
{
    // xmllint's HTML parser counts the links of the page: the title's markup is text.
    for (const char *url : {"dynamic://packages/all", "dynamic://packages/status/evil", "dynamic://packages/preinstall/evil"}) {
        const QString file = dir.path() + "/page.html";
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("<html><body>" + page(url) + "</body></html>").toUtf8());
        // Closing flushes the buffered page to disk before xmllint opens it by path.
        f.close();
        QProcess xmllint;
        xmllint.start("xmllint", {"--html", "--xpath", "count(//a[starts-with(@href,'qv://manage')])", file});
        // Also fails when xmllint cannot be started, so a missing tool is not mistaken for a count
        // of zero.
        ASSERT_TRUE(xmllint.waitForFinished());
        EXPECT_EQ(xmllint.readAllStandardOutput().trimmed(), "0") << url;
        QProcess scripts;
        scripts.start("xmllint", {"--html", "--xpath", "count(//script)", file});
        ASSERT_TRUE(scripts.waitForFinished());
        EXPECT_EQ(scripts.readAllStandardOutput().trimmed(), "0") << url;
    }
}

TEST_F(PackagePages, SearchVisitsMatchingPackagesInNameOrder)
{
    QStringList urls;
    system.spotlightFind(QString(), [&](const Bookmark &b) { urls.append(b.url()); });
    EXPECT_EQ(urls, (QStringList{"dynamic://packages/docs/base", "dynamic://packages/docs/evil", "dynamic://packages/docs/leaf",
                                 "dynamic://packages/docs/mid"}));
    // The callbacks append, so the first search's results must go before the second. "LEA" then
    // has to find leaf regardless of case.
    urls.clear();
    system.spotlightFind("LEA", [&](const Bookmark &b) { urls.append(b.url() + " " + b.title()); });
    EXPECT_EQ(urls, QStringList{"dynamic://packages/docs/leaf Leaf"});
}

} // namespace
