// The session elements of the project window, read back by xmllint.
#include "ide/explorer/ProjectSessionItem.h"

#include "foundation/QTxHost.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QTemporaryDir>

namespace {

// Tree paths and a login are stored under one window element, the document is saved, and xmllint
// evaluates XPath expressions on the file, so the writing side is judged without the code that
// reads it back. After that openPaths and SourceCodeControlLogin::read take the same elements from
// the document in memory. A second document, written by hand, covers empty paths, unrelated
// elements and a missing login.
QString xpath(const QString &file, const QString &expression)
{
    const auto r = dravo::test::runTool(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), expression, file});
    EXPECT_EQ(r.exitCode, 0) << "xmllint is needed as the oracle: " << r.err.toStdString();
    return QString::fromUtf8(r.out).trimmed();
}

TEST(SessionState, OpenPathsAndLoginAsXmllintReadsThem)
{
    // The password is stored enciphered, so the key is set before login.store, decipherString and
    // read are used.
    ASSERT_TRUE(QTx::setCredentialKey(QByteArrayLiteral("8bytekey")));
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("session"));
    document.appendChild(root);
    QDomElement window = document.createElement(QStringLiteral("ProjectExplorer"));
    root.appendChild(window);
    // An empty parent adds no separator: the solution's path is "Demo", the project's "Demo;App"
    // and the folder's "Demo;App;Source Files".
    const QString solution = ProjectSessionItem::childPath(QString(), QStringLiteral("Demo"));
    const QString project = ProjectSessionItem::childPath(solution, QStringLiteral("App"));
    ProjectSessionItem::store(document, window, solution);
    ProjectSessionItem::store(document, window, project);
    ProjectSessionItem::store(document, window, ProjectSessionItem::childPath(project, QStringLiteral("Source Files")));
    SourceCodeControlLogin login{QStringLiteral("cvs"), QStringLiteral(":pserver:repo"), QStringLiteral("ann"),
                                 QStringLiteral("s3cret <&>"), QStringLiteral("/home/ann/work"), QStringLiteral("/cvsroot")};
    login.store(document, window);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("s.wzs"));
    dravo::test::writeFile(file, document.toByteArray());
    // xmllint prints each attribute on its own line after a space. The trim in xpath removes the
    // first space and the last line end, so only the later lines still begin with one.
    EXPECT_EQ(xpath(file, QStringLiteral("//ProjectSessionItem/@path")),
              QStringLiteral("path=\"Demo\"\n path=\"Demo;App\"\n path=\"Demo;App;Source Files\""));
    EXPECT_EQ(xpath(file, QStringLiteral("string(//ProjectSessionItem[1]/@name)")), QStringLiteral("unnamed"));
    EXPECT_EQ(xpath(file, QStringLiteral("string(//SourceCodeControlLogin/@user)")), QStringLiteral("ann"));
    // The login was stored after the three paths and stays the last child.
    EXPECT_EQ(xpath(file, QStringLiteral("name(//ProjectExplorer/*[last()])")), QStringLiteral("SourceCodeControlLogin"));
    const QString stored = xpath(file, QStringLiteral("string(//SourceCodeControlLogin/@password)"));
    EXPECT_FALSE(stored.contains(QStringLiteral("s3cret"))) << "never the password in the clear";
    EXPECT_EQ(QTx::decipherString(stored), login.password);

    // Reading back: the lists in file order; the database only for the same provider.
    const QList<QStringList> paths = ProjectSessionItem::openPaths(document, window);
    // A fatal check, because at(2) below needs three lists.
    ASSERT_EQ(paths.size(), 3);
    EXPECT_EQ(paths.at(2), (QStringList{QStringLiteral("Demo"), QStringLiteral("App"), QStringLiteral("Source Files")}));
    const auto same = SourceCodeControlLogin::read(window, QStringLiteral("cvs"));
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(same->database, login.database);
    EXPECT_EQ(same->password, login.password);
    EXPECT_TRUE(same->complete());
    // Another provider still yields a login, but with an empty database, and that is enough to
    // make complete() false.
    const auto other = SourceCodeControlLogin::read(window, QStringLiteral("svn"));
    ASSERT_TRUE(other.has_value());
    EXPECT_TRUE(other->database.isEmpty());
    EXPECT_FALSE(other->complete());
}

TEST(SessionState, EmptyAndForeignElementsOpenNothing)
{
    QDomDocument document;
    QString error;
    ASSERT_TRUE(document.setContent(QStringLiteral("<w><ProjectSessionItem path=\"\" name=\"unnamed\"/>"
                                                   "<ProjectSessionItem path=\";;\"/><Other path=\"Demo\"/>"
                                                   "<ProjectSessionItem path=\"Demo;;App\"/></w>"),
                                    &error));
    // Empty parts are dropped: "" and ";;" have no names left and give no list, while "Demo;;App"
    // gives Demo and App. The Other element is passed over although it has a path, so one list
    // remains.
    const QList<QStringList> paths = ProjectSessionItem::openPaths(document, document.documentElement());
    ASSERT_EQ(paths.size(), 1);
    EXPECT_EQ(paths.at(0), (QStringList{QStringLiteral("Demo"), QStringLiteral("App")}));
    // Without a login element the result is empty, unlike a provider that differs, which gives an
    // incomplete login.
    EXPECT_FALSE(SourceCodeControlLogin::read(document.documentElement(), QStringLiteral("cvs")).has_value());
}

} // namespace
