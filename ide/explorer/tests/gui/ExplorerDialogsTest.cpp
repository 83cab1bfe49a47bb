// The dynamic-folder dialog and the project-template chooser: their fields and answers, the
// template matches, and their pictures (explorer-dialog-<name>.png, @2x at QT_SCALE_FACTOR=2,
// written to the build tree to be looked at).
#include "ExplorerFixture.h"

#include "foundation/TextUtils.h"
#include "ide/explorer/gui/DynamicFolderDialog.h"
#include "ide/explorer/gui/ProjectTemplateChooserDialog.h"
#include "ide/langs/gui/ChoiceNarrowingWidget.h"
#include "project/ProjectTemplates.h"
#include "tests/common/TestUtil.h"
#include "ui/toolkit/widgets/FileSelectorComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTest>

namespace {

// The names are not in alphabetical order, so the sorting of the matches can be seen. "Arm" occurs
// in different cases, in one name and in two descriptions, so that the search has to look at both
// and ignore case.
const char templatesText[] =
    "<projects>\n"
    "  <project template_name=\"Cortex-M3 Executable\" description=\"An ARMv7-M program\" type=\"Executable\"/>\n"
    "  <project template_name=\"ARM7 Library\" description=\"A library of object files\" type=\"Library\"/>\n"
    "  <project template_name=\"Staging\" description=\"Copies files about\" type=\"Staging\"/>\n"
    "  <project template_name=\"XScale Executable\" description=\"For the Arm-based XScale\" type=\"Executable\"/>\n"
    "</projects>\n";

// Shows the widget, saves its picture and checks that something was drawn. A failed save returns
// from this helper only, and the calling test goes on.
void render(QWidget &widget, const char *name)
{
    widget.show();
    QApplication::processEvents();
    const QPixmap pixmap = widget.grab();
    const QString suffix = pixmap.devicePixelRatio() > 1.5 ? QStringLiteral("@2x") : QString();
    const QImage image = pixmap.toImage();
    ASSERT_TRUE(image.save(QStringLiteral(DRAVO_BINARY_DIR "/explorer-dialog-%1%2.png").arg(QLatin1String(name), suffix)));
    // Every second pixel in both directions is enough to tell a drawn dialog from a blank one. A
    // plain background gives one colour, and more than 8 are required.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 8) << name;
}

class ExplorerDialogs : public ExplorerFixture
{
protected:
    // Writes the sample file afresh and loads it. The result refers to the fixture's system, and
    // the tests hand it on as a raw pointer, so the caller must keep it for as long as the
    // iterator or dialog is in use.
    std::unique_ptr<ProjectTemplates> templates()
    {
        const QString file = scratch.filePath(QStringLiteral("templates.xml"));
        dravo::test::writeFile(file, templatesText);
        return std::make_unique<ProjectTemplates>(*system, file);
    }
};

TEST_F(ExplorerDialogs, DynamicFolderDialogShowsAndReturnsItsValues)
{
    DynamicFolderDialog dialog(nullptr, QStringLiteral("$(LibDir)/src"), QString(), true);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Dynamic Folder"));
    EXPECT_EQ(dialog.minimumSize(), QSize(400, 100));
    EXPECT_EQ(dialog.directoryChooser()->objectName(), QStringLiteral("NewDynamicFolderDir:flat"));
    EXPECT_EQ(dialog.filterEdit()->objectName(), QStringLiteral("NewDynamicFolderFilter:flat"));
    // The macro comes back as it was given, not expanded.
    EXPECT_EQ(dialog.directory(), QStringLiteral("$(LibDir)/src"));
    EXPECT_EQ(dialog.filter(), QString());
    EXPECT_TRUE(dialog.recurse());
    EXPECT_EQ(dialog.recurseBox()->text(), QStringLiteral("&Recurse into subdirectories"));
    render(dialog, "dynamic-folder-empty-filter");
    // Each new value is set on the widget and read through the dialog, which shows that the
    // answers follow the widgets at once, before OK is pressed.
    dialog.directoryChooser()->setCurrentText(QStringLiteral("gen"));
    dialog.filterEdit()->setText(QStringLiteral("*.c;*.s"));
    dialog.recurseBox()->setChecked(false);
    EXPECT_EQ(dialog.directory(), QStringLiteral("gen"));
    EXPECT_EQ(dialog.filter(), QStringLiteral("*.c;*.s"));
    EXPECT_FALSE(dialog.recurse());
    render(dialog, "dynamic-folder");
    // OK accepts, Cancel rejects.
    ASSERT_TRUE(dialog.pushButton(OmbrelDialog::Ok));
    dialog.pushButton(OmbrelDialog::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The first dialog is already finished, so Cancel is tried on a second one.
    DynamicFolderDialog other(nullptr, QStringLiteral("."), QStringLiteral("*.c"), false);
    other.show();
    other.pushButton(OmbrelDialog::Cancel)->click();
    EXPECT_EQ(other.result(), QDialog::Rejected);
}

TEST_F(ExplorerDialogs, TemplateMatchesByNameOrDescriptionIgnoringCase)
{
    auto t = templates();
    TemplateMatchIterator matches(t.get());
    // start counts characters in the displayed text, and -1 means nothing is emphasised. For
    // "EXEC" the first match is "Cortex-M3 Executable", where "Cortex-M3 " takes up positions 0 to
    // 9, so the emphasis starts at 10. For "about" the sum is 22 plus the length of the dash.
    struct Case {
        const char *filter;
        QStringList names;
        int start; // of the first match's emphasis
    } cases[] = {
        {"", {"ARM7 Library", "Cortex-M3 Executable", "Staging", "XScale Executable"}, -1},
        {"arm", {"ARM7 Library", "Cortex-M3 Executable", "XScale Executable"}, 0},
        {"EXEC", {"Cortex-M3 Executable", "XScale Executable"}, 10},
        // After "Staging", a space, the dash and a space.
        {"about", {"Staging"}, int(QStringLiteral("Staging  Copies files ").size() + emdash().size())},
        {"nothing", {}, -1},
    };
    for (const Case &c : cases) {
        const QList<MatchData> got = matches.matches(QString::fromLatin1(c.filter));
        QStringList names;
        for (const MatchData &m : got) {
            // The third text is the bare template name, while the displayed text also holds the
            // description.
            names << m.thirdText;
            EXPECT_TRUE(m.secondText.isNull());
            EXPECT_FALSE(m.pixmap.isNull());
            // The emphasis is as long as the filter, or 0 when there is none, as with the empty
            // filter that matches every template.
            EXPECT_EQ(m.length, m.start < 0 ? 0 : int(qstrlen(c.filter))) << c.filter;
            // The emphasised part must be the filter itself, whatever its case. For "arm" in the
            // Cortex-M3 entry that lies in the description, at "ARMv7-M".
            if (m.start >= 0)
                EXPECT_EQ(m.text.mid(m.start, m.length).toLower(), QString::fromLatin1(c.filter).toLower());
        }
        EXPECT_EQ(names, c.names) << c.filter;
        // The filter "nothing" has no first match to look at.
        if (!got.isEmpty())
            EXPECT_EQ(got.first().start, c.start) << c.filter;
    }
    const QList<MatchData> arm = matches.matches(QStringLiteral("arm"));
    ASSERT_FALSE(arm.isEmpty());
    EXPECT_EQ(arm.first().text, QStringLiteral("ARM7 Library ") + emdash() + QStringLiteral(" A library of object files"));
}

TEST_F(ExplorerDialogs, TemplateChooserNarrowsAndAnswersTheChosenName)
{
    auto t = templates();
    // The last argument fills the search at the start: "exec" leaves the two Executable templates,
    // so row 1 is the XScale one.
    ProjectTemplateChooserDialog dialog(nullptr, t.get(), QStringLiteral("Blinky"), QStringLiteral("exec"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Project Template Chooser"));
    EXPECT_EQ(dialog.minimumSize(), QSize(600, 400));
    EXPECT_TRUE(dialog.useForAll());
    EXPECT_EQ(dialog.useForAllBox()->text(), QStringLiteral("&Use template for all projects in the solution"));
    // The dialog gives no access to its label, so all labels are searched, and the flag stays set
    // once one of them matches.
    bool labelled = false;
    for (QLabel *l : dialog.findChildren<QLabel *>())
        labelled |= l->text() == QStringLiteral("Select a template for the project 'Blinky'");
    EXPECT_TRUE(labelled);
    EXPECT_EQ(dialog.list()->listBox()->count(), 2);
    render(dialog, "template-chooser");
    dialog.list()->listBox()->setCurrentRow(1);
    EXPECT_EQ(dialog.selectedTemplate(), QStringLiteral("XScale Executable"));
    dialog.useForAllBox()->setChecked(false);
    EXPECT_FALSE(dialog.useForAll());
    // Return in the search box accepts the dialog.
    QTest::keyClick(dialog.list()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // With no match the answer is a null string, not just an empty one, so a caller can tell that
    // no template was chosen.
    ProjectTemplateChooserDialog none(nullptr, t.get(), QStringLiteral("Blinky"), QStringLiteral("zzz"));
    EXPECT_EQ(none.list()->listBox()->count(), 0);
    EXPECT_TRUE(none.selectedTemplate().isNull());
    render(none, "template-chooser-no-match");
}

} // namespace
