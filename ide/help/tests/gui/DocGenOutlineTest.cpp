// The documentation generator inside the IDE: the code outline window of a documentation
// source shows the generator's rows, with their pictures and the caret's section opened, and
// its preview; the help system installs the generator when the IDE makes it. The windows are
// rendered to PNG in the build tree (ide/help/pictures) to be looked at.
#include "foundation/Path.h"
#include "foundation/images/ImageGetters.h"
#include "ide/editor/CodeEdit.h"
#include "ide/help/DocGenPreview.h"
#include "ide/help/HelpContentsWindow.h"
#include "ide/help/HelpSystem.h"
#include "ide/navigation/gui/OutlineWindow.h"
#include "ide/navigation/tests/gui/NavigationWindowsSupport.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "tests/common/Pictures.h"

#include <QApplication>
#include <QDir>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each line ends in a newline, so splitting the text gives eight strings, the last one empty. The
// numbers at the right are the zero-based lines the expected rows refer to; a line added in the
// middle shifts them.
const char *kGuide = "\\title Board Guide\n"      // 0
                     "\\section Clocks\n"          // 1
                     "The PLL runs at \\b 72 MHz.\n" // 2
                     "\\task Start the PLL\n"      // 3
                     "\\subsection Dividers\n"     // 4
                     "\\section Pins\n"            // 5
                     "\\side Pull-ups\n";          // 6

void save(QWidget *w, const QString &name)
{
    EXPECT_TRUE(dravo::test::savePicture(w, QStringLiteral(DRAVO_BINARY_DIR "/ide/help/pictures"), name));
}

class DocGenOutlineWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installDocGenPreview();
        window = std::make_unique<OutlineWindow>(QStringLiteral("Code O&utline"), QPixmap(),
                                                 QStringLiteral("OutlineWindow"), nullptr,
                                                 QStringLiteral("$ide_outline_window"));
        window->resize(320, 300);
        window->show();
    }
    void TearDown() override
    {
        // The window goes before the editor because setActive() gave it a bare pointer to that
        // editor. The preview is uninstalled last, when the fixture's window no longer exists.
        window.reset();
        editor.reset();
        uninstallDocGenPreview();
    }

    // "kind text line" per row in tree order, "+" for an opened row with children.
    QStringList rows() const
    {
        QStringList out;
        // A std::function, since the lambda has to call itself by name for the children. A row of
        // another type is reported as a failure and its subtree left out, so the test goes on with
        // a shorter list.
        std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int depth) {
            const auto *row = dynamic_cast<DocGenOutlineListViewItem *>(item);
            EXPECT_NE(row, nullptr);
            if (!row)
                return;
            // The plus needs children as well as the expanded state, so a leaf shows none however
            // its expanded flag is set.
            out << QString(depth * 2, QLatin1Char(' ')) +
                       QStringLiteral("%1 %2 %3%4").arg(row->kind()).arg(row->text(0)).arg(row->line())
                           .arg(item->childCount() && item->isExpanded() ? " +" : "");
            // QPixmap has no equality operator; comparing as images compares the pixels.
            EXPECT_EQ(row->pixmap(0).toImage(), DocGenOutlineListViewItem::pixmapOf(row->kind()).toImage());
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
        };
        for (int i = 0; i < window->structureView()->topLevelItemCount(); ++i)
            walk(window->structureView()->topLevelItem(i), 0);
        return out;
    }

    // Declared first, so it is built before the window and the editor and destroyed after them.
    navtest::NavigationWorld world;
    std::unique_ptr<OutlineWindow> window;
    std::unique_ptr<CodeEdit> editor;
};

TEST_F(DocGenOutlineWindow, RowsAndPreviewOfADocumentationSource)
{
    const QString path = world.write(QStringLiteral("board.dg"), kGuide);
    editor = std::make_unique<CodeEdit>(nullptr, Path(path));
    editor->setText(QString::fromUtf8(kGuide).split(QLatin1Char('\n')));
    editor->setCaret({4, 0}, true);
    window->setActive(editor.get());
    EXPECT_EQ(rows(), (QStringList{"4 Board Guide 0 +", "  3 Clocks 1 +", "    0 Start the PLL 3",
                                   "    3 Dividers 4", "  3 Pins 5", "    1 Pull-ups 6"}));
    save(window.get(), QStringLiteral("docgen-outline"));

    const QString preview = window->previewView()->toPlainText();
    EXPECT_TRUE(preview.contains(QStringLiteral("Board Guide"))) << preview.toStdString();
    // The bold command applies in the source but leaves no trace in the plain text, which reads on
    // as 72 MHz.
    EXPECT_TRUE(preview.contains(QStringLiteral("The PLL runs at 72 MHz.")));
    // Called by name through the meta-object; a renamed slot or a changed parameter makes
    // invokeMethod() return false and ends the test here instead of failing to compile.
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "viewPreviewToggled", Q_ARG(bool, true)));
    EXPECT_EQ(window->stack()->currentWidget(), window->previewView());
    save(window.get(), QStringLiteral("docgen-preview"));
}

TEST_F(DocGenOutlineWindow, PicturesByKind)
{
    // Side note, section and title share one picture, so a mix-up among these three would not show
    // here; task and placeholder have their own.
    const struct
    {
        int kind;
        QPixmap *expected;
    } cases[] = {{DocGenOutline::Task, getHTMLListItemPixmap()},     {DocGenOutline::SideNote, getAPDUScriptStopPixmap()},
                 {DocGenOutline::Section, getAPDUScriptStopPixmap()}, {DocGenOutline::Title, getAPDUScriptStopPixmap()},
                 {DocGenOutline::Placeholder, getFixmeCommentIconPixmap()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(DocGenOutlineListViewItem::pixmapOf(c.kind).toImage(), c.expected->toImage());
    }
    // A kind outside the known ones gives a null pixmap, not a default picture.
    EXPECT_TRUE(DocGenOutlineListViewItem::pixmapOf(9).isNull());
}

TEST(DocGenInstallation, TheHelpSystemInstallsTheGenerator)
{
    navtest::NavigationWorld world;
    // Starts without the generator, so the successful cast further down can only come from the
    // HelpSystem constructor. The casts yield null both for no documentation and for one of
    // another type.
    uninstallDocGenPreview();
    EXPECT_EQ(dynamic_cast<DocGenOutlineDocumentation *>(outlineDocumentation()), nullptr);
    {
        // Lives in its own block, so that its destructor has run when the last check expects the
        // generator to be gone again.
        HelpSystem help(nullptr);
        helpSystem = &help;
        EXPECT_NE(dynamic_cast<DocGenOutlineDocumentation *>(outlineDocumentation()), nullptr);
        EXPECT_NE(dynamic_cast<DocGenEnvironmentSettings *>(docGenSettings()), nullptr);
        delete helpContentsWindow;
    }
    EXPECT_EQ(dynamic_cast<DocGenOutlineDocumentation *>(outlineDocumentation()), nullptr);
}

} // namespace
