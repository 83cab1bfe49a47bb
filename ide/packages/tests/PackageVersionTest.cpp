/*
 * Checks version parsing, comparison and ranges, then package descriptions, against tables of
 * expected results. A missing minor or revision number matches any value, and the range and
 * package status tests build on that rule. Fully specified versions are compared with the answers
 * of the dpkg program, so that test needs dpkg on the PATH. The description tests parse small XML
 * documents and read back types, titles, statuses and dependency links.
 */
#include "ide/packages/PackageSystemPackageInfo.h"
#include "ide/packages/PackageSystemVersion.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QProcess>

namespace {

// dpkg's own ordering of fully specified versions.
int dpkgCompare(const QString &a, const QString &b)
{
    // dpkg answers through its exit code, 0 when the relation holds. If it cannot be started the
    // result is non-zero too, so all three questions fail and the expectation below reports it.
    auto holds = [&](const char *op) {
        return QProcess::execute(QStringLiteral("dpkg"), {QStringLiteral("--compare-versions"), a, QLatin1String(op), b}) == 0;
    };
    if (holds("lt"))
        return -1;
    if (holds("gt"))
        return 1;
    EXPECT_TRUE(holds("eq")) << "dpkg --compare-versions failed for " << a.toStdString();
    return 0;
}

int sign(int v)
{
    return (v > 0) - (v < 0);
}

TEST(PackageVersion, FullySpecifiedOrderMatchesDpkg)
{
    // Ten versions give 100 ordered pairs, each costing one to three dpkg processes. Entries need
    // all three parts: dpkg puts 2.5 before 2.5.9, while compare() calls them equal.
    const QStringList versions = {"0.0.0", "0.0.1", "1.2.3", "1.10.0", "1.9.9", "2.5.1", "2.6.0", "10.0.0", "2.5.10", "2.5.9"};
    for (const QString &a : versions)
        for (const QString &b : versions)
            EXPECT_EQ(sign(PackageSystemVersion(a).compare(PackageSystemVersion(b))), dpkgCompare(a, b))
                << a.toStdString() << " vs " << b.toStdString();
}

TEST(PackageVersion, ParsingAndText)
{
    // -1 stands for an absent part. In "1.x.2" the x counts as 0; in "1..2" the empty part is
    // skipped, so 2 becomes the minor number; a fourth part is dropped.
    struct Case {
        const char *text;
        int major, minor, revision;
        const char *printed;
    } cases[] = {
        {"", -1, -1, -1, ""},       {"3", 3, -1, -1, "3"},          {"1.x.2", 1, 0, 2, "1.0.2"},
        {"1..2", 1, 2, -1, "1.2"},  {"1.2.3.4", 1, 2, 3, "1.2.3"},  {"2.5", 2, 5, -1, "2.5"},
    };
    for (const Case &c : cases) {
        PackageSystemVersion v(QString::fromLatin1(c.text));
        EXPECT_EQ(v.majorVersionNumber(), c.major) << c.text;
        EXPECT_EQ(v.minorVersionNumber(), c.minor) << c.text;
        EXPECT_EQ(v.revisionNumber(), c.revision) << c.text;
        EXPECT_EQ(v.toString(), QLatin1String(c.printed)) << c.text;
    }
    // Printing stops at the first absent part, so the 7 is lost.
    EXPECT_EQ(PackageSystemVersion(2, -1, 7).toString(), QStringLiteral("2"));
}

TEST(PackageVersion, WildcardComparisons)
{
    using V = PackageSystemVersion;
    // Equality is not transitive: 3 equals both 3.4.5 and 3.0, though those two differ.
    EXPECT_TRUE(V("3") == V("3.4.5"));
    EXPECT_TRUE(V("3") == V("3.0"));
    EXPECT_TRUE(V("2.5") == V("2.5.9"));
    EXPECT_FALSE(V("2.5") < V("2.5.9"));
    EXPECT_FALSE(V("2.5") > V("2.5.9"));
    EXPECT_TRUE(V("2.5") < V("2.6"));
    // The wildcard rule does not reach the major number: an empty version sorts below 0 instead of
    // matching it.
    EXPECT_EQ(V().compare(V("0")), -1);
}

TEST(PackageVersion, Ranges)
{
    // Both ends are inclusive and match as wildcards: 3.0.5 lies in "-3.0" because that bound has
    // no revision. A lone "2.1" acts as both ends. "-" and the reversed "2-1" contain nothing.
    struct Case {
        const char *range;
        const char *text;
        std::vector<const char *> inside, outside;
    } cases[] = {
        {"-", "", {}, {"0", "1.2", "7"}},
        {"1.2-", "1.2 or later", {"1.2", "1.2.0", "7"}, {"1.1.9"}},
        {"-3.0", "3.0 or earlier", {"3.0.5", "2"}, {"3.1"}},
        {"1.0-1.0", "1.0 only", {"1.0", "1.0.4"}, {"1.1"}},
        {"2.1", "2.1 only", {"2.1.3"}, {"2.2"}},
        {"1.2-2.0", "1.2 to 2.0", {"1.5", "2.0.9"}, {"2.1"}},
        {"2-1", "2 to 1", {}, {"1", "2", "1.5"}},
    };
    for (const Case &c : cases) {
        PackageSystemVersionRange r(QString::fromLatin1(c.range));
        EXPECT_EQ(r.toString(), QLatin1String(c.text)) << c.range;
        for (const char *v : c.inside)
            EXPECT_TRUE(r.versionWithinRange(PackageSystemVersion(QLatin1String(v)))) << c.range << " " << v;
        for (const char *v : c.outside)
            EXPECT_FALSE(r.versionWithinRange(PackageSystemVersion(QLatin1String(v)))) << c.range << " " << v;
    }
}

// The returned element refers into doc's tree, so the caller's document has to outlive its use.
QDomElement element(QDomDocument &doc, const QString &xml)
{
    EXPECT_TRUE(doc.setContent(xml));
    return doc.documentElement();
}

TEST(PackageDescription, DefaultsAndDerivedTexts)
{
    // Without a type attribute, board_name decides between board and CPU package. The first title
    // starts with two spaces because manufacturer and family are empty but their separators stay.
    // type='Board' yields OtherPackage and no derived title.
    struct Case {
        const char *xml;
        PackageSystemPackageInfo::PackageSystemType type;
        const char *title;
        const char *author;
    } cases[] = {
        {"<package name='a' version='1'/>", PackageSystemPackageInfo::CpuPackage, "  CPU Support Package", "Brevane Ltd"},
        {"<package name='b' cpu_manufacturer='Acme' board_name='Evaluation Board'/>", PackageSystemPackageInfo::BoardPackage,
         "Acme Evaluation Board Support Package", "Brevane Ltd"},
        {"<package name='c' type='Board' author='Me'/>", PackageSystemPackageInfo::OtherPackage, "", "Me"},
        {"<package name='d' cpu_manufacturer='Acme' cpu_family='LPC2000'/>", PackageSystemPackageInfo::CpuPackage,
         "Acme LPC2000 CPU Support Package", "Brevane Ltd"},
    };
    for (const Case &c : cases) {
        QDomDocument doc;
        PackageSystemPackageInfo p;
        p.setPackageInfo(element(doc, QString::fromLatin1(c.xml)));
        EXPECT_EQ(p.type, c.type) << c.xml;
        EXPECT_EQ(p.title, QLatin1String(c.title)) << c.xml;
        EXPECT_EQ(p.author, QLatin1String(c.author)) << c.xml;
    }
    QDomDocument doc;
    PackageSystemPackageInfo p;
    p.setPackageInfo(element(doc, "<package name='a'/>"));
    EXPECT_EQ(p.description, QStringLiteral("This package contains project templates and system files for the <b> </b>."));
}

TEST(PackageDescription, StatusAndListLinks)
{
    QDomDocument installed, available;
    ASSERT_TRUE(installed.setContent(QStringLiteral(
        "<packages><package name='x' version='1.2' title='X'/><package name='y' version='1.2.3' title='Y'/></packages>")));
    ASSERT_TRUE(available.setContent(QStringLiteral(
        "<packages><package name='x' version='1.2.3'/><package name='y' version='1.3' dependencies='z;nope'/>"
        "<package name='z' version='2.0' title='Y' replaces='x'/>"
        "<package name='../evil' version='1'/><package name='a/b'/><package name='t&#9;ab'/>"
        "<package name='w' version='1' filetype='../../bin/sh'/><package name='v' version='1' filetype='wzr'/></packages>")));
    PackageSystemPackageInfoList list;
    // Entries merge by name, so x and y count once and keep their installed titles. Eight
    // available entries less three refused names leave five.
    list.add(installed, true, false, false);
    list.add(available, false, true, false);
    ASSERT_EQ(list.numberOfPackages(), 5); // the unsafe names are refused
    // A file type that is no plain extension is said as such (the file is never fetched).
    ASSERT_NE(list.packageByName("w"), nullptr);
    EXPECT_EQ(list.packageByName("w")->fileProblem,
              QStringLiteral("the package list gives the file type \"../../bin/sh\", which is not a file extension "
                             "(letters and digits only)"));
    EXPECT_TRUE(list.packageByName("v")->fileProblem.isEmpty());
    EXPECT_TRUE(list.packageByName("v")->isSolutionPackage);
    PackageSystemPackageInfo *x = list.packageByName("x"), *y = list.packageByName("y"), *z = list.packageByName("z");
    // Installed 1.2 against available 1.2.3 is no update, as the missing revision matches; 1.2.3
    // against 1.3 is one.
    EXPECT_EQ(x->status(), PackageSystemPackageInfo::Installed);
    EXPECT_EQ(y->status(), PackageSystemPackageInfo::UpdateAvailable);
    EXPECT_EQ(y->updateVersion(), QStringLiteral("1.3"));
    EXPECT_EQ(z->status(), PackageSystemPackageInfo::NotInstalled);
    EXPECT_TRUE(z->updateAvailable());
    EXPECT_EQ(list.packageByName("xa"), nullptr);
    EXPECT_TRUE(x->containsString("LEG"));
    // y and z share the title Y, so the major version is appended to tell them apart.
    EXPECT_FALSE(z->uniqueTitle);
    EXPECT_EQ(y->titleAndVersion(true), QStringLiteral("Y v1"));
    EXPECT_EQ(z->titleAndVersion(true), QStringLiteral("Y v2"));
    EXPECT_EQ(x->titleAndVersion(true), QStringLiteral("X"));
    // y depends on z, which is not installed; "nope" names no known package.
    auto missing = list.missingPackages();
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0], z);
    y->addDependency(z);
    EXPECT_EQ(y->dependencies.size(), 1u);
    // A cycle ends the collection.
    z->addDependency(y);
    std::vector<PackageSystemPackageInfo *> all;
    y->getAllDependencies(all);
    // z alone is collected: y is reached again through it but is not listed as its own dependency.
    EXPECT_EQ(all.size(), 1u);
}

} // namespace
