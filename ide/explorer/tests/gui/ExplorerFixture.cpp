/*
 * Builds the world an explorer widget test runs in and takes it down again. Setup fills the global
 * pointers for settings, project system and, on request, GUI builder and actions from objects the
 * fixture owns. A test then writes a solution, opens it in a new window, finds rows by name and
 * compares saved files with what xmllint reads. Each global is a borrowed pointer, so teardown
 * clears it before its owner goes.
 */
#include "ExplorerFixture.h"

#include "foundation/UserData.h"
#include "tests/common/TestUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

void ExplorerFixture::SetUp()
{
    ASSERT_TRUE(scratch.isValid());
    if (withCommandTable) {
        builder = std::make_unique<GUIBuilder>();
        QString error;
        ASSERT_EQ(builder->loadAtStartup(QStringLiteral(DRAVO_BINARY_DIR), [&](const QString &e) { error = e; }), 0)
            << error.toStdString();
        guiBuilder = builder.get();
    }
    // The user directory moves into the scratch directory before the settings exist, so that they
    // are created against it and not the user's own.
    setRootUserDataDir(scratch.filePath(QStringLiteral("user")));
    settings = std::make_unique<EnvironmentSettings>();
    environment = settings.get();
    settings->createEntries();
    if (withCommandTable) {
        mainWindow = std::make_unique<QWidget>();
        table = std::make_unique<Actions>(mainWindow.get());
        actions = table.get();
    }
    // The choices come from the GUI definition, which most of these tests do not load.
    if (!withCommandTable)
        for (EnvironmentPropertyValue *value : {settings->projectExplorerDependenciesDisplay, settings->projectExplorerPropertiesDisplay})
        value->propertyClass()->setEnumerates({QStringLiteral("None"), QStringLiteral("Under Node"), QStringLiteral("In Folder")});
    createSystem();
}

void ExplorerFixture::createSystem()
{
    system = std::make_unique<ProjectSystem>();
    projectSystem = system.get();
}

void ExplorerFixture::TearDown()
{
    window.reset();
    // The check covers a setup that stopped at a failed assertion before the project system was
    // made.
    if (system)
        system->closeSolution();
    projectSystem = nullptr;
    system.reset();
    actions = nullptr;
    table.reset();
    mainWindow.reset();
    environment = nullptr;
    settings.reset();
    guiBuilder = nullptr;
    builder.reset();
}

void ExplorerFixture::open(const QString &solutionFile)
{
    // The rows go before the elements they show, as when the IDE closes a solution.
    window.reset();
    system->closeSolution();
    system->loadSolution(QFileInfo(solutionFile).absoluteFilePath());
    window = std::make_unique<ProjectWindow>(QStringLiteral("&Project Explorer"), QPixmap(),
                                             QStringLiteral("ProjectExplorerWindow"), nullptr,
                                             QStringLiteral("$ide_project_explorer"));
    window->resize(360, 420);
    window->showSolution(system->solutionElement());
}

// Folder numbers are padded to three digits and file numbers to two, but the directory keeps the
// plain number: folder 3, file 2 gives "Folder 003" with src/f3/unit02.c. Sizes (4, 3) make 12
// such files plus main.c directly under the project.
QString ExplorerFixture::writeLargeSolution(int folders, int filesPerFolder)
{
    QString xml = QStringLiteral("<!DOCTYPE DravoOmbrel_Project_File>\n<solution Name=\"Large\" version=\"2\">\n"
                                 "  <project Name=\"Board\">\n");
    // Names in reverse so that the tree's order is not the file's.
    for (int f = folders - 1; f >= 0; --f) {
        xml += QStringLiteral("    <folder Name=\"Folder %1\">\n").arg(f, 3, 10, QLatin1Char('0'));
        for (int i = filesPerFolder - 1; i >= 0; --i)
            xml += QStringLiteral("      <file file_name=\"src/f%1/unit%2.c\"/>\n").arg(f).arg(i, 2, 10, QLatin1Char('0'));
        xml += QStringLiteral("    </folder>\n");
    }
    xml += QStringLiteral("    <file file_name=\"main.c\"/>\n  </project>\n</solution>\n");
    const QString path = scratch.filePath(QStringLiteral("large/Large.wzp"));
    dravo::test::writeFile(path, xml.toUtf8());
    return path;
}

void ExplorerFixture::setSetting(EnvironmentPropertyValue *setting, const QString &value)
{
    setting->setPropertyValue(value);
}

// Walks the tree from the top and returns the first row of that name, so a duplicate further down
// is not reached. A miss records a failure without stopping the test, and the caller gets null.
ProjectItem *ExplorerFixture::node(const QString &name) const
{
    for (QTreeWidgetItemIterator it(window->listView()); *it; ++it) {
        ProjectItem *n = ProjectItem::fromItem(*it);
        if (n && n->name() == name)
            return n;
    }
    ADD_FAILURE() << "no node " << name.toStdString();
    return nullptr;
}

QStringList xmllintChildren(const QString &file, const QString &path)
{
    QStringList result;
    const struct { const char *kind; const char *attribute; } kinds[] = {
        {"project", "Name"}, {"folder", "Name"}, {"file", "file_name"}};
    for (const auto &k : kinds) {
        // One query runs per kind, so projects come before folders and folders before files. For
        // path "/solution" the first is "/solution/project/@Name".
        const QString expression = QStringLiteral("%1/%2/@%3").arg(path, QLatin1String(k.kind), QLatin1String(k.attribute));
        const auto r = dravo::test::runTool(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), expression, file});
        // xmllint answers 10 ("XPath set is empty") for no match.
        EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 10) << "xmllint is needed as the oracle: " << r.err.toStdString();
        static const QRegularExpression attribute(QStringLiteral("\\w+=\"([^\"]*)\""));
        for (auto m = attribute.globalMatch(QString::fromUtf8(r.out)); m.hasNext();) {
            const QString value = m.next().captured(1);
            // Among the three kinds "file" alone has 'i' as its second letter, so file paths
            // shrink to their last part: src/f1/unit02.c becomes "file:unit02.c".
            result << QStringLiteral("%1:%2").arg(QLatin1String(k.kind),
                                                   k.kind[1] == 'i' ? QFileInfo(value).fileName() : value);
        }
    }
    return result;
}
