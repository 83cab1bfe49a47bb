// The open-windows list offscreen: folders by file kind, stale rows and empty folders removed,
// names marked when modified, numeric size order, the actions by selection, stopping at a
// document that refuses, and the switch to the alphabetical list; and a picture of it.
#include "ui/docking/docking/WindowsWindow.h"

#include "properties/PropertyValue.h"
#include "ui/docking/tests/DockingFixture.h"
#include "ui/docking/tests/RenderSupport.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/listview/OmbrelListView.h"

#include <QDir>
#include <QHash>

#include <memory>

namespace {

using dravo::test::DockingFixture;

// Each test registers plain widgets as documents in a fake service object, builds the real window
// over that object and compares its tree, flattened to text lines, with the expected rows. The
// open list decides which documents exist for the window, while the hash keyed by widget holds
// what is told about them, so a closed document leaves the list but its record stays readable.
// Documents, the current editor and the grouping are set up before the window is built, because it
// fills its tree and selection from them at that moment. A later change to the open list shows
// after refresh().
struct Document
{
    QString path;
    bool modified = false;
    int lines = 10;
    qint64 size = 100;
    bool refusesToClose = false;
};

class FakeWindowsServices : public WindowsWindowServices
{
public:
    QList<QWidget *> editorList() override { return open; }
    QWidget *currentEditor() override { return current; }
    void focusEdit(QWidget *editor) override { focused.append(editor); }
    // Indexing the hash inserts a default record for a widget it does not know, so such a widget
    // reads as an empty path, unmodified, 10 lines and 100 bytes instead of failing.
    QString filePath(QWidget *e) override { return documents[e].path; }
    bool modified(QWidget *e) override { return documents[e].modified; }
    int lineCount(QWidget *e) override { return documents[e].lines; }
    qint64 sizeInBytes(QWidget *e) override { return documents[e].size; }
    bool save(QWidget *e) override
    {
        // Saving is recorded and succeeds, but the modified flag stays as it was.
        saved.append(e);
        return true;
    }
    bool close(QWidget *e) override
    {
        // Recorded before the refusal is looked at, so closed lists the attempts, a refused one
        // included, while open shows what really went.
        closed.append(e);
        if (documents[e].refusesToClose)
            return false;
        // The widget itself stays alive in the fixture's editors, so a tree row that still points
        // to it after the close remains valid.
        open.removeAll(e);
        return true;
    }
    QString fileKindOf(const QString &extension) override
    {
        // The extension comes without its dot. Both cases of "s" count as assembly, but a header
        // needs the lower-case "h"; "c" and "txt" fall through to the last kind.
        if (extension == u"s" || extension == u"S")
            return QStringLiteral("Assembly Files");
        if (extension == u"h")
            return QStringLiteral("Header Files");
        return QStringLiteral("(Other Files)");
    }
    QList<QWidget *> open, focused, saved, closed;
    QWidget *current = nullptr;
    QHash<QWidget *, Document> documents;
};

class WindowsWindowTest : public DockingFixture
{
protected:
    void SetUp() override
    {
        DockingFixture::SetUp();
        // The settings' choices come from the shipped GUI definition's catalogue.
        ASSERT_TRUE(builder.load(QStringLiteral(DRAVO_SOURCE_DIR "/ui/toolkit/data/ombrel.xml")));
        // guiBuilder must point at the loaded definition before createEntries() runs, and it is
        // cleared again after the base teardown.
        guiBuilder = &builder;
        settings->createEntries();
        windowsWindowServices = &services;
    }
    void TearDown() override
    {
        // The window goes first, while the editors it lists and the services it calls still exist.
        window.reset();
        editors.clear();
        windowsWindowServices = nullptr;
        DockingFixture::TearDown();
        guiBuilder = nullptr;
    }
    QWidget *open(const QString &name, Document d = {})
    {
        editors.push_back(std::make_unique<QWidget>());
        QWidget *e = editors.back().get();
        // The path is overwritten here, which is why callers that want other fields pass an empty
        // QString() in first place. No file is created at that path.
        d.path = dir.filePath(name);
        services.documents.insert(e, d);
        services.open.append(e);
        return e;
    }
    void make(int grouping)
    {
        // 0 groups by file kind and 1 gives the flat list. The setting is written first so that
        // the window starts in that mode.
        environment->windowsGrouping->setValue(grouping);
        window = std::make_unique<WindowsWindow>("&Windows", QPixmap(), "WindowsWindow", main, "$ide_windows_window");
    }
    // The tree as "text" or "folder/text" lines in display order.
    QStringList rows() const
    {
        QStringList out;
        OmbrelListView *list = window->list();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem *top = list->topLevelItem(i);
            // A folder without children comes out as its bare name, just as a document of the flat
            // list does, so an empty folder left behind would show as an extra line.
            if (top->childCount() == 0)
                out.append(top->text(0));
            for (int c = 0; c < top->childCount(); ++c)
                out.append(top->text(0) + "/" + top->child(c)->text(0));
        }
        return out;
    }

    GUIBuilder builder;
    FakeWindowsServices services;
    std::vector<std::unique_ptr<QWidget>> editors;
    std::unique_ptr<WindowsWindow> window;
};

TEST_F(WindowsWindowTest, GroupedByKindWithStaleRowsAndEmptyFoldersRemoved)
{
    open("alpha.s");
    QWidget *beta = open("beta.h");
    open("notes.txt", {QString(), true});
    make(0);
    EXPECT_TRUE(window->groupedByType());
    EXPECT_TRUE(window->groupAction()->isChecked());
    EXPECT_TRUE(window->list()->rootIsDecorated());
    // Folders stand in name order, with "(" ahead of the letters, although the documents were
    // opened as assembly, header, other.
    EXPECT_EQ(rows(), (QStringList{"(Other Files)/notes.txt *", "Assembly Files/alpha.s", "Header Files/beta.h"}));
    // beta.h was the one header, so once it leaves the list the refresh has to drop both its row
    // and the folder around it.
    services.open.removeAll(beta);
    window->refresh();
    EXPECT_EQ(rows(), (QStringList{"(Other Files)/notes.txt *", "Assembly Files/alpha.s"}));
    EXPECT_EQ(window->dockSite("Debug"), QStringLiteral("DockRightMiddle"));
}

TEST_F(WindowsWindowTest, SwitchingToAlphabeticalRebuildsAFlatList)
{
    open("zeta.c");
    open("alpha.s", {QString(), true});
    make(0);
    // Nothing but the action is touched: the setting, both check marks and the rebuilt tree have
    // to follow from it without a refresh().
    window->alphabeticalAction()->setChecked(true);
    EXPECT_EQ(environment->windowsGrouping->toInt(), 1);
    EXPECT_FALSE(window->groupedByType());
    EXPECT_FALSE(window->list()->rootIsDecorated());
    EXPECT_TRUE(window->alphabeticalAction()->isChecked());
    EXPECT_FALSE(window->groupAction()->isChecked());
    EXPECT_EQ(rows(), (QStringList{"alpha.s *", "zeta.c"}));
}

TEST_F(WindowsWindowTest, SizesSortAsNumbers)
{
    environment->windowsShowSizes->setValue(true);
    // As text, 2000 would sort before 900 because "2" comes before "9"; as numbers 900 comes
    // first, so small.c has to lead.
    open("big.c", {QString(), false, 1234, 2000});
    open("small.c", {QString(), false, -1, 900});
    make(1);
    OmbrelListView *list = window->list();
    EXPECT_EQ(list->columnCount(), 3);
    EXPECT_FALSE(list->isHeaderHidden());
    list->setSorting(2, true);
    list->sortItems(2, Qt::AscendingOrder);
    EXPECT_EQ(rows(), (QStringList{"small.c", "big.c"}));
    // Column 1 holds the line count, grouped by thousands and ending in a space. The count of -1
    // given for small.c leaves a null text, not a number.
    EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("1,234 "));
    EXPECT_TRUE(list->topLevelItem(0)->text(1).isNull()) << "no line count";
    environment->windowsShowSizes->setValue(false);
    EXPECT_EQ(list->columnCount(), 1);
    EXPECT_TRUE(list->isHeaderHidden());
}

TEST_F(WindowsWindowTest, ActionsFollowTheSelectionAndStopAtARefusal)
{
    QWidget *a = open("a.c");
    QWidget *b = open("b.c", {QString(), false, 1, 1, true});
    QWidget *c = open("c.c");
    services.current = a;
    make(1);
    EXPECT_EQ(window->selectedEditors(), QList<QWidget *>{a}) << "the current editor is selected";
    EXPECT_TRUE(window->activateAction()->isEnabled());
    window->list()->selectAll();
    EXPECT_EQ(window->selectedEditors(), (QList<QWidget *>{a, b, c}));
    EXPECT_FALSE(window->activateAction()->isEnabled());
    EXPECT_TRUE(window->saveAction()->isEnabled());
    EXPECT_TRUE(window->closeAction()->isEnabled());
    // With three rows selected the action is disabled. It is switched on by hand and the slot
    // called by name, so that the slot's own check of the selection is what keeps focused empty.
    window->activateAction()->setEnabled(true);
    QMetaObject::invokeMethod(window.get(), "activate");
    EXPECT_TRUE(services.focused.isEmpty()) << "two or more selected: nothing to bring up";
    // Closing runs in row order: a closes, b is asked and refuses, and c is not asked at all,
    // which leaves b and c open.
    window->closeAction()->activate();
    EXPECT_EQ(services.closed, (QList<QWidget *>{a, b}));
    EXPECT_EQ(services.open, (QList<QWidget *>{b, c}));
    // a has left the open list, yet it is saved too: its row is still in the tree and in the
    // selection, as nothing has refreshed them.
    window->saveAction()->activate();
    EXPECT_EQ(services.saved, (QList<QWidget *>{a, b, c}));
}

TEST_F(WindowsWindowTest, Renders)
{
    environment->windowsShowSizes->setValue(true);
    open("startup.s", {QString(), false, 412, 14200});
    open("main.c", {QString(), true, 1290, 38000});
    open("board.h", {QString(), false, 88, 2100});
    make(0);
    window->resize(360, 220);
    window->show();
    ASSERT_TRUE(dravo::test::saveRender(window.get(), "windows-window"));
}

} // namespace
