// The rows' own rules: property rows as painted, renaming labels, icon overlays, the values the
// properties window gets, the search box, and the source-control login kept in the session.
#include "ExplorerFixture.h"

#include "ide/explorer/gui/ProjectWindowCommands.h"
#include "foundation/Bookmark.h"
#include "foundation/QTxHost.h"
#include "foundation/images/ImageGetters.h"
#include "project/ProjectElement.h"
#include "project/ProjectPropertyValue.h"
#include "properties/PropertyClass.h"
#include "properties/PropertyValue.h"
#include "tests/common/TestUtil.h"

#include <QDomDocument>
#include <QPainter>

namespace {

// Counts the pixels whose red, green and blue differences from the colour add up to less than 30,
// so slightly blended text edges still count. Against (200, 0, 200), a pixel of (190, 10, 195)
// differs by 25 and counts, while white differs by 365 and does not. The rectangle must lie inside
// the image, and its bottom and right are inclusive, as QRect defines them.
int near(const QImage &image, const QRect &rect, const QColor &colour)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) + std::abs(c.blue() - colour.blue()) < 30)
                ++n;
        }
    return n;
}

TEST_F(ExplorerFixture, PropertyRowsPaintLabelAndValue)
{
    open(writeLargeSolution(1, 1));
    ProjectItem *project = node(QStringLiteral("Board"));
    PropertyClass optimisation(QStringLiteral("gcc_optimization_level"), PropertyClass::String, QStringLiteral("Code"),
                               QStringLiteral("Build"), QStringLiteral("Optimization Level"), QStringLiteral("Level."),
                               QStringLiteral("Level 1"));
    auto *row = new ProjectItem(project, nullptr, project->element(),
                                new ProjectPropertyValue(&optimisation, QStringLiteral("Common"), project->element()));
    EXPECT_TRUE(row->isProperty());
    EXPECT_FALSE(row->element());
    window->show();
    QPalette palette = window->listView()->palette();
    palette.setColor(QPalette::Mid, QColor(200, 0, 200));
    QImage image(300, row->height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        row->paintCell(&p, palette, 0, 300, Qt::AlignLeft);
    }
    const QFontMetrics fm(window->listView()->itemFont(0, false, false, false));
    // The value starts after 22 pixels and the width of the label with its colon and space: a
    // label 120 pixels wide ends at 142.
    const int labelEnd = 6 + 16 + fm.horizontalAdvance(QStringLiteral("Optimization Level: "));
    EXPECT_GT(near(image, QRect(22, 0, labelEnd - 22, image.height()), Qt::black), 10) << "the label in black";
    // Stops two pixels short of the value, so that a glyph edge reaching left is not counted. With
    // the label ending at 142 this covers columns 22 to 139.
    EXPECT_EQ(near(image, QRect(22, 0, labelEnd - 24, image.height()), QColor(200, 0, 200)), 0);
    EXPECT_GT(near(image, QRect(labelEnd, 0, 300 - labelEnd, image.height()), QColor(200, 0, 200)), 10)
        << "the value in the mid colour";
    EXPECT_EQ(near(image, QRect(labelEnd + 3, 0, 300 - labelEnd - 3, image.height()), Qt::black), 0);

    // A current property row shows its owner's properties with the row's property chosen.
    struct Shown : ProjectWindowCommands {
        QStringList calls;
        void showProperties(ProjectWindow *, ProjectItem *node, const QString &configuration, const QString &property) override
        {
            calls << node->name() + QLatin1Char('|') + configuration + QLatin1Char('|') + property;
        }
        void clearProperties(ProjectWindow *) override { calls << QStringLiteral("clear"); }
    } shown;
    window->setCommands(&shown);
    // Each change of the current item adds one entry to calls, in this order. The property row
    // reports its owner, configuration and property, the project leaves the last two empty, the
    // configuration folder gives its own name as the configuration, and no item at all clears.
    window->listView()->setCurrentItem(row);
    window->listView()->setCurrentItem(project);
    auto *group = new ProjectItem(project, QStringLiteral("THUMB Debug"), ProjectNode::ConfigurationFolderTag);
    window->listView()->setCurrentItem(group);
    window->listView()->setCurrentItem(nullptr);
    EXPECT_EQ(shown.calls, (QStringList{"Board|Common|gcc_optimization_level", "Board||", "Board|THUMB Debug|", "clear"}));
    // The window belongs to the fixture and outlives this local, so it must let go of the pointer
    // before the test returns.
    window->setCommands(nullptr);
}

TEST_F(ExplorerFixture, RenamingEditsTheBareNameAndCancelRestoresTheLabel)
{
    open(writeLargeSolution(1, 1));
    window->show();
    ProjectItem *solution = ProjectItem::fromItem(window->listView()->topLevelItem(0));
    EXPECT_TRUE(solution->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(node(QStringLiteral("main.c"))->flags() & Qt::ItemIsEditable);
    // The editor has to start from the name alone. If the decorated label stayed in place, its
    // word and quotes would become part of the new name.
    solution->startRename(0);
    EXPECT_EQ(solution->text(0), QStringLiteral("Large"));
    solution->cancelRename(0);
    EXPECT_EQ(solution->text(0), QStringLiteral("Solution 'Large'"));
}

TEST_F(ExplorerFixture, FilesOutsideTheirProjectGetTheShortcutOverlay)
{
    const QString file = scratch.filePath(QStringLiteral("p/Demo.wzp"));
    // Relative names start from the folder of the solution file, so the first file falls at
    // p/sub/inside.c and the second at sibling/outside.c, outside p. Neither is created here, so
    // the overlay has to follow from the paths alone.
    dravo::test::writeFile(file, "<!DOCTYPE DravoOmbrel_Project_File>\n<solution Name=\"Demo\" version=\"2\">"
                                 "<project Name=\"App\"><file file_name=\"sub/inside.c\"/>"
                                 "<file file_name=\"../sibling/outside.c\"/></project></solution>\n");
    open(file);
    const QImage generic = getGenericTextDocumentPixmap()->toImage();
    EXPECT_EQ(node(QStringLiteral("inside.c"))->pixmap(0).toImage(), generic);
    EXPECT_NE(node(QStringLiteral("outside.c"))->pixmap(0).toImage(), generic);
}

struct Provider : ProjectWindowCommands
{
    // Read at each login, so a test can switch from accepting to refusing between two sessions.
    // The counters below are never reset and add up over the windows that use this provider.
    bool accept = true;
    int dialogs = 0;
    QStringList logins;
    bool hasSourceControlProvider() const override { return true; }
    QString sourceControlProvider() const override { return QStringLiteral("cvs"); }
    bool sourceControlLogin(ProjectWindow *, const QString &user, const QString &password, const QString &database) override
    {
        logins << user + QLatin1Char('/') + password + QLatin1Char('/') + database;
        return accept;
    }
    void showSourceControlLoginDialog(ProjectWindow *) override { ++dialogs; }
};

TEST_F(ExplorerFixture, SourceControlLoginGoesThroughTheSession)
{
    ASSERT_TRUE(QTx::setCredentialKey(QByteArrayLiteral("k3y-8byt")));
    open(writeLargeSolution(1, 1));
    Provider provider;
    window->setCommands(&provider);
    window->setSourceControlLogin({QStringLiteral("cvs"), QStringLiteral("repo"), QStringLiteral("ann"),
                                   QStringLiteral("pw"), QStringLiteral("/w"), QStringLiteral("/r")},
                                  true);
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("ProjectExplorerWindow"));
    document.appendChild(element);
    window->saveSession(document, element);
    EXPECT_FALSE(document.toString().contains(QStringLiteral("\"pw\"")));

    open(writeLargeSolution(1, 1));
    window->setCommands(&provider);
    window->loadSession(document, element);
    EXPECT_TRUE(window->sourceControlOpen());
    // One entry in all shows that setting the login and saving the session did not log in through
    // the provider, and that the password came back readable from the session.
    EXPECT_EQ(provider.logins, QStringList{QStringLiteral("ann/pw/repo")});
    EXPECT_EQ(provider.dialogs, 0);

    // A refused login, and one stored for another provider, show the login dialog.
    open(writeLargeSolution(1, 1));
    window->setCommands(&provider);
    provider.accept = false;
    window->loadSession(document, element);
    EXPECT_FALSE(window->sourceControlOpen());
    EXPECT_EQ(provider.dialogs, 1);
    // The stored login now names another provider than the "cvs" that sourceControlProvider()
    // returns. No login is tried even though it would be accepted: logins stays at the two from
    // the earlier loads, and the dialog count goes from 1 to 2.
    element.firstChildElement(QStringLiteral("SourceCodeControlLogin")).setAttribute(QStringLiteral("provider"), QStringLiteral("svn"));
    provider.accept = true;
    window->loadSession(document, element);
    EXPECT_EQ(provider.dialogs, 2);
    EXPECT_EQ(provider.logins.size(), 2) << "no login without the database";
}

TEST_F(ExplorerFixture, PropertiesSearchAndSelectionByPath)
{
    open(writeLargeSolution(2, 2));
    ProjectItem *main = node(QStringLiteral("main.c"));
    auto *output = new ProjectItem(main, scratch.filePath(QStringLiteral("large/app.elf")), ProjectNode::FilePathTag);
    std::unique_ptr<PropertyValueList> plain(output->properties(QStringLiteral("Common")));
    ASSERT_TRUE(plain);
    // The usual properties are counted first, so the check below does not depend on their number.
    // With 5 of them, mid(5) gives the source-control names and at(7) is sccs_status.
    const qsizetype before = plain->size();
    output->sccState = 2;
    output->sccStatus = QStringLiteral("Up to date");
    std::unique_ptr<PropertyValueList> controlled(output->properties(QStringLiteral("Common")));
    QStringList names;
    for (PropertyValue *v : *controlled)
        names << v->propertyClass()->saveName();
    EXPECT_EQ(names.mid(before), (QStringList{"sccs_different", "sccs_old_version", "sccs_status", "sccs_provider_status",
                                              "sccs_file_path", "sccs_local_revision", "sccs_remote_revision"}));
    EXPECT_EQ(controlled->at(before + 2)->toString(), QStringLiteral("Up to date"));
    auto *folder = new ProjectItem(main, QStringLiteral("Output Files"), ProjectNode::OutputFilesFolderTag);
    // This folder gives null and not an empty list, so callers must test the result.
    EXPECT_EQ(folder->properties(QStringLiteral("Common")), nullptr);

    QList<Bookmark> found;
    window->spotlightFind(QStringLiteral("UNIT01"), [&](const Bookmark &b) { found << b; });
    ASSERT_EQ(found.size(), 2);
    EXPECT_TRUE(found.at(0).url().endsWith(QStringLiteral("unit01.c")));
    EXPECT_EQ(found.at(0).channel(), QStringLiteral("Projects"));

    main->element()->checkDoFileStuff();
    // selectNode() returns the node and also makes it current; a path without a node gives null.
    EXPECT_EQ(window->selectNode(main->element()->path()), main);
    EXPECT_EQ(window->listView()->currentItem(), main);
    EXPECT_EQ(window->selectNode(Path(scratch.filePath(QStringLiteral("nowhere.c")))), nullptr);
}

} // namespace
