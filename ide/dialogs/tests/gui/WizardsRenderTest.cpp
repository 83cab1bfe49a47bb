// Pictures of the wizards and the project dialogs in their main states, written to the build
// tree to be looked at (clipped text, overlaps, colours, icons); QT_SCALE_FACTOR=2 gives the
// same at twice the size. The template rows and the icon view's frame are probed at the
// colours their painting takes from the palette.
#include "ide/dialogs/BatchBuildConfigurationsDialog.h"
#include "ide/dialogs/NewFileDialog.h"
#include "ide/dialogs/NewProjectDialog.h"
#include "ide/dialogs/ProjectManagerDialog.h"
#include "ide/dialogs/ProjectOpenDialog.h"
#include "ide/dialogs/ProjectOutlineListView.h"
#include "ide/dialogs/core/ProjectSetupOracle.h"
#include "ide/dialogs/tests/WizardFixture.h"

#include "ide/explorer/gui/ProjectItem.h"
#include "ide/navigation/VirtualStore.h"
#include "ide/explorer/gui/PropertyListView.h"
#include "project/ProjectSystem.h"
#include "tests/common/TestUtil.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/FileSelectorComboBox.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/SearchBox.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTreeWidgetItemIterator>

namespace {

// Absolute path inside the build tree, so the tests read the file the build produced whatever the
// working directory is.
const QString installedTemplates = QStringLiteral(DRAVO_BINARY_DIR "/targets/project_templates.xml");

// The folder is made on each call, so a picture can be written from a fresh build tree. A suffix
// from the environment goes between name and extension: "new-file" with the suffix "-2x" becomes
// new-file-2x.png, and with the variable unset plain new-file.png. Runs at different scales can
// thus lie side by side.
QString picturePath(const QString &name)
{
    const QString dir = QStringLiteral(DRAVO_BINARY_DIR "/ide/dialogs/pictures");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + qEnvironmentVariable("DRAVO_RENDER_SUFFIX") + QStringLiteral(".png");
}

// Returns the grabbed picture so that a test can go on to probe single pixels of what it has just
// written. Its size is in device pixels, twice the widget's size at a scale factor of 2.
QImage save(QWidget &w, const QString &name)
{
    w.show();
    // Showing posts layout and polish events; they are handled here so that the grab sees the
    // final geometry.
    QApplication::processEvents();
    const QPixmap picture = w.grab();
    EXPECT_FALSE(picture.isNull()) << name.toStdString();
    EXPECT_TRUE(picture.save(picturePath(name))) << name.toStdString();
    const QImage image = picture.toImage();
    bool varied = false;
    // Every second pixel of every second row is compared with the top left one, and the first
    // difference ends both loops. A widget painted in one flat colour runs through to the end and
    // fails.
    for (int y = 0; y < image.height() && !varied; y += 2)
        for (int x = 0; x < image.width() && !varied; x += 2)
            varied = image.pixel(x, y) != image.pixel(0, 0);
    EXPECT_TRUE(varied) << name.toStdString() << " is blank";
    return image;
}

// Goes through the whole tree, children included, and wants the exact text of column 0. Null when
// no item has it.
QTreeWidgetItem *find(QTreeWidget *view, const QString &text)
{
    for (QTreeWidgetItemIterator it(view); *it; ++it)
        if ((*it)->text(0) == text)
            return *it;
    return nullptr;
}

class WizardsRender : public WizardFixture
{
protected:
    // The oracle's file name and the outline's element source are static, so they outlive a test.
    // The destructor puts both back, or the next test would find this one's settings, and a source
    // holding a pointer to an element of a solution that is gone.
    WizardsRender() { ProjectSetupOracle::setTemplatesFile(QStringLiteral(DRAVO_BINARY_DIR "/bin/templates.xml")); }
    ~WizardsRender() override
    {
        ProjectSetupOracle::setTemplatesFile(QString());
        ProjectOutlineListView::setSelectedElementSource(nullptr);
    }
    ProjectElement *richSolution()
    {
        // Gives the dialogs something of each kind to show: two visible configurations and a
        // hidden one, the dependency chain bootloader, blinky, drivers, and one property set for a
        // single configuration.
        ProjectElement *solution = solutionWith({"blinky", "drivers", "bootloader"});
        for (const char *c : {"THUMB Debug", "THUMB Release"})
            projects->createConfiguration(solution, QString::fromLatin1(c));
        projects->createConfiguration(solution, QStringLiteral("THUMB"))
            ->setAttribute(QStringLiteral("hidden"), QStringLiteral("Yes"));
        ProjectElement *blinky = projects->findProject(solution, QStringLiteral("blinky"));
        projects->setProperty(blinky, QStringLiteral("project_dependencies"), QStringLiteral("Common"),
                              QStringLiteral("drivers"), false);
        projects->setProperty(projects->findProject(solution, QStringLiteral("bootloader")),
                              QStringLiteral("project_dependencies"), QStringLiteral("Common"),
                              QStringLiteral("blinky"), false);
        projects->setProperty(blinky, QStringLiteral("gcc_optimization_level"), QStringLiteral("THUMB Debug"),
                              QStringLiteral("None"), false);
        projects->addFile(blinky, dir.filePath("main.c"));
        return solution;
    }
};

TEST_F(WizardsRender, NewProjectWizard)
{
    ProjectElement *solution = solutionWith({"existing"});
    {
        // A scope of its own ends this wizard before the second one is built on the same solution.
        NewProjectDialog w(nullptr, solution, NewProjectDialog::ChooseSolution);
        w.addCannedProjects(installedTemplates);
        save(w, QStringLiteral("new-project-where"));
    }
    NewProjectDialog w(nullptr, solution, NewProjectDialog::AddToSolution);
    w.addCannedProjects(installedTemplates);
    // The category comes first: the template list read on the next line shows the templates of the
    // current category.
    w.categoryTree()->setCurrentItem(find(w.categoryTree(), QStringLiteral("Generic Cortex-M3")));
    QTreeWidgetItem *group = w.templateListView()->topLevelItem(0);
    // The second template's row is probed below, so one template in the group is not enough to go
    // on.
    ASSERT_TRUE(group && group->childCount() > 1);
    w.templateListView()->setCurrentItem(group->child(0));
    w.locationEdit()->setCurrentText(dir.path());
    const QImage templates = save(w, QStringLiteral("new-project-templates"));

    // The second template row: the base colour behind it and the button-colour rule along its
    // top edge, because a row stands above it.
    QTreeWidgetItem *second = group->child(1);
    // The item's rectangle is in the viewport's logical coordinates, hence the grab of the
    // viewport and not of the whole view. Each coordinate is multiplied by the pixel ratio: with
    // r.right() at 299 and a ratio of 2 the probe lies at x = 590.
    const QRect r = w.templateListView()->visualItemRect(second);
    const QImage list = w.templateListView()->viewport()->grab().toImage();
    const qreal dpr = list.devicePixelRatio();
    const QPalette pal = w.templateListView()->palette();
    const QPoint inside(qRound((r.right() - 4) * dpr), qRound((r.top() + r.height() / 2) * dpr));
    EXPECT_EQ(list.pixel(inside), pal.color(QPalette::Base).rgb()) << "row background";
    EXPECT_EQ(list.pixel(qRound((r.right() - 4) * dpr), qRound(r.top() * dpr)), pal.color(QPalette::Button).rgb())
        << "rule above the row";
    // Two lines of text and eight pixels of padding: a line spacing of 15 gives a row of 38.
    EXPECT_EQ(r.height(), 2 * QFontMetrics(w.templateListView()->font()).lineSpacing() + 8);

    // The pages from index 2 on are shown after the creation has started, and only those the
    // wizard calls appropriate for the chosen template. The picture's number is the page's index,
    // so the numbers may have gaps.
    ASSERT_TRUE(w.startProjectCreation());
    for (int i = 2; i < w.pageCount(); ++i) {
        if (!w.appropriate(w.page(i)))
            continue;
        w.showPage(w.page(i));
        save(w, QStringLiteral("new-project-page-%1").arg(i));
    }
    w.reject();
}

TEST_F(WizardsRender, NewFileDialog)
{
    ProjectElement *solution = solutionWith({"app"});
    OmbrelListView view;
    auto *row = new ProjectItem(&view, nullptr, projects->findProject(solution, QStringLiteral("app")));
    NewFileDialog d(nullptr, row);
    d.addStandardTemplates();
    d.setCurrentGroup(QStringLiteral("C C++"));
    QTest::keyClicks(d.nameEdit(), QStringLiteral("main"));
    const QImage picture = save(d, QStringLiteral("new-file"));
    // The icon view's one-pixel frame in the mid colour.
    const QImage icons = d.iconView()->grab().toImage();
    const QRgb mid = d.iconView()->palette().color(QPalette::Mid).rgb();
    // The middle of the left edge and the middle of the top edge. Index 0 is the outermost device
    // pixel at any scale, so no pixel ratio is needed here.
    EXPECT_EQ(icons.pixel(0, icons.height() / 2), mid);
    EXPECT_EQ(icons.pixel(icons.width() / 2, 0), mid);
    // Without a project row: the dialog as it looks for a file that belongs to no project.
    NewFileDialog empty(nullptr, nullptr);
    empty.addStandardTemplates();
    empty.setCurrentGroup(QStringLiteral("Assembler"));
    save(empty, QStringLiteral("new-file-standalone"));
}

TEST_F(WizardsRender, ProjectManagerViews)
{
    ProjectElement *solution = richSolution();
    ProjectElement *blinky = projects->findProject(solution, QStringLiteral("blinky"));
    // The lambda keeps the bare element pointer; the fixture's destructor takes the source away
    // again.
    ProjectOutlineListView::setSelectedElementSource([blinky] { return blinky; });
    const char *names[] = {"properties", "configurations", "dependencies", "macros"};
    // The loop's number is cast to the dialog's page and also picks the name, so the names must
    // stay in the order of the DialogPage values.
    for (int page = 0; page < 4; ++page) {
        ProjectManagerDialog d(nullptr, blinky, true, ProjectManagerDialog::DialogPage(page));
        d.resize(900, 500);
        if (page == ProjectManagerDialog::Configurations)
            d.leftList()->setCurrentItem(d.leftList()->topLevelItem(0));
        save(d, QStringLiteral("project-manager-%1").arg(QString::fromLatin1(names[page])));
        d.reject();
    }
}

TEST_F(WizardsRender, ProjectOpenAndBatchBuild)
{
    // Of these five names, main.c and main.h contain the "ma" typed into the search box below; the
    // other three and the folder do not.
    for (const char *name : {"main.c", "main.h", "startup.s", "board.c", "README"})
        dravo::test::writeFile(dir.filePath(QString::fromLatin1(name)), "some text\n");
    QDir().mkpath(dir.filePath("drivers"));
    {
        ProjectOpenDialog d(nullptr, QDir(dir.path()));
        d.resize(640, 380);
        d.searchBox()->lineEdit()->setText(QStringLiteral("ma"));
        save(d, QStringLiteral("project-open"));
    }
    // Called for the projects it leaves in the project system; the batch build dialog is given no
    // solution and the selector below looks blinky up again.
    richSolution();
    {
        BatchBuildConfigurationsDialog d;
        d.projectsList()->setCurrentItem(d.projectsList()->topLevelItem(0)->child(0));
        if (d.configurationsList()->topLevelItemCount())
            d.configurationsList()->topLevelItem(0)->setCheckState(0, Qt::Checked);
        save(d, QStringLiteral("batch-build"));
        d.reject();
    }
    // Stands in for the IDE's services with nothing but an active project.
    struct Places : PlaceServices
    {
        ProjectElement *project = nullptr;
        ProjectElement *activeProjectElement() const override { return project; }
    } places;
    places.project = projects->findProject(projects->solutionElement(), QStringLiteral("blinky"));
    // The address of a local variable is handed out, so it has to be withdrawn at the end of the
    // test, after the selector's scope has closed.
    setPlaceServices(&places);
    services.configuration = QStringLiteral("THUMB Release");
    {
        ConfigurationSelector selector(nullptr, "configuration-selector", Qt::Widget);
        selector.resize(240, 160);
        save(selector, QStringLiteral("configuration-selector"));
    }
    setPlaceServices(nullptr);
}

} // namespace
