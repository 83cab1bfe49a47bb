// The writers that need the GUI, with the file system failing at each step of the save in turn
// (the preloaded shim, as in WritersUnderFaultsTest): printing to a PDF file (as it is, and with the
// print preview's page setup) and the file New File
// makes from its template. The old file stays byte for byte, no temporary is left, the writer
// says so with the file and the reason, and nothing is shown as done.
#include "ide/dialogs/NewFileDialog.h"
#include "ide/dialogs/PrintPreviewDialog.h"
#include "ide/dialogs/core/ProjectSetupOracle.h"
#include "ide/dialogs/tests/WizardFixture.h"
#include "ide/editor/PrintInterface.h"
#include "ide/explorer/gui/ProjectItem.h"
#include "project/ProjectSystem.h"
#include "ui/toolkit/listview/OmbrelListView.h"

#include "tests/faultshim/tests/FaultHarness.h"

#include <QPainter>
#include <QPixmap>

#include <memory>

namespace {

// Pages of numbered lines of text.
class LinesView : public PrintInterface
{
public:
    void initParameters(PrintParameters &parameters) override { m_parameters = parameters; }
    void beginPrinting(const PrintParameters &parameters) override { m_parameters = parameters; }
    int totalPages() override { return 3; }
    void render(int page) override
    {
        QPainter *painter = m_parameters.painter;
        const int step = painter->fontMetrics().height();
        for (int line = 0; line < 40; ++line)
            painter->drawText(0, step * (line + 1), QStringLiteral("page %1 line %2: the printed listing").arg(page).arg(line));
    }
    void endPrinting() override {}

private:
    PrintParameters m_parameters;
};

// The New File world: the wizards' fixture (settings, the ARM project system and rules, the
// recording main-window services) with a project and its explorer row.
struct NewFileWorld : WizardFixture
{
    NewFileWorld() { ProjectSetupOracle::setTemplatesFile(QStringLiteral(DRAVO_BINARY_DIR "/bin/templates.xml")); }
    ~NewFileWorld() override { ProjectSetupOracle::setTemplatesFile(QString()); }
    void TestBody() override {}
    using WizardFixture::projects;
    using WizardFixture::services;
    using WizardFixture::solutionWith;
    OmbrelListView view;
};

std::vector<Writer> writers()
{
    std::vector<Writer> list;
    list.push_back({"print to PDF", "listing.pdf", [](const QString &dir) {
                        writeFile(in(dir, "listing.pdf"), "%PDF-1.4 old listing\n");
                        return std::function<Outcome()>([dir] {
                            LinesView view;
                            Outcome o;
                            o.ok = printToPdf(view, in(dir, "listing.pdf"), &o.message) == 3;
                            if (o.ok)
                                EXPECT_TRUE(readFile(in(dir, "listing.pdf")).startsWith("%PDF-"));
                            return o;
                        });
                    }});
    list.push_back({"print to PDF with the page setup (landscape Letter)", "setup.pdf", [](const QString &dir) {
                        writeFile(in(dir, "setup.pdf"), "%PDF-1.4 old landscape listing\n");
                        return std::function<Outcome()>([dir] {
                            LinesView view;
                            PageSizes::PageSetup setup;
                            setup.pageSize = PageSizes::Letter;
                            setup.orientation = PageSizes::Landscape;
                            Outcome o;
                            o.ok = printToPdfWithSetup(view, setup, in(dir, "setup.pdf"), &o.message) == 3;
                            if (o.ok)
                                EXPECT_TRUE(readFile(in(dir, "setup.pdf")).startsWith("%PDF-"));
                            return o;
                        });
                    }});
    list.push_back({"New File (a file of the project from its template)", "board.h", [](const QString &dir) {
                        // The user agreed to replace the file there: a failure keeps it.
                        writeFile(in(dir, "board.h"), "/* the old board.h */\n");
                        return std::function<Outcome()>([dir] {
                            NewFileWorld world;
                            ProjectElement *solution = world.solutionWith({QStringLiteral("app")});
                            ProjectElement *project = world.projects->findProject(solution, QStringLiteral("app"));
                            auto *row = new ProjectItem(&world.view, nullptr, project);
                            project->clearModifiedTree(false);
                            const auto children = [project] {
                                QStringList names;
                                for (ProjectElement *c = project->firstChild(); c; c = c->nextSibling())
                                    names << c->getName();
                                return names;
                            };
                            const QStringList before = children();
                            NewFileTemplate header(nullptr, QStringLiteral("C C++"), QStringLiteral("Header File"),
                                                   QString(), QStringLiteral("h"), QPixmap());
                            ProjectElement *made = header.createFile(row, in(dir, "board.h"), {});
                            Outcome o;
                            o.ok = made && header.error().isEmpty();
                            o.message = header.error();
                            if (o.ok) {
                                EXPECT_EQ(readFile(in(dir, "board.h")),
                                          "/* board.h */\n#ifndef board_H\n#define board_H\n\n#endif\n");
                                EXPECT_EQ(world.services.opened, QStringList{in(dir, "board.h")});
                            } else {
                                // A file that was not written is not opened as if it had been,
                                // and its row is taken back: the project as it was.
                                EXPECT_TRUE(world.services.opened.isEmpty());
                                EXPECT_EQ(children(), before);
                                EXPECT_FALSE(world.projects->containsFile(project, Path(in(dir, "board.h"))));
                                EXPECT_FALSE(project->modified());
                            }
                            return o;
                        });
                    }});
    return list;
}

class WritersUnderFaultsGui : public testing::TestWithParam<size_t>
{
};

TEST_P(WritersUnderFaultsGui, EveryStepFailsAndTheOldFileStays)
{
    checkEveryStep(writers().at(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(GuiWriters, WritersUnderFaultsGui, testing::Range(size_t(0), writers().size()),
                         [](const testing::TestParamInfo<size_t> &info) {
                             std::string out;
                             for (char c : std::string(writers().at(info.param).name))
                                 out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return std::to_string(info.param) + "_" + out;
                         });

} // namespace
