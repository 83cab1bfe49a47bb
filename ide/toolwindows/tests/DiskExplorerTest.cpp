// The disk explorer: navigation and its two histories, the history menus, the location box,
// the filter menu, the order of the file list and the lazily listed folder tree.
#include "ide/toolwindows/DiskExplorerWindow.h"
#include "ide/toolwindows/tests/ToolWindowsSupport.h"

#include "foundation/TextUtils.h"
#include "project/FilterGroupManager.h"
#include "tests/common/TestUtil.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace toolwindows_test;

namespace {

// Gives each test its own folder tree in a temporary directory and a window to browse it, so no
// test sees another's files or histories. The window is declared after the directory and is
// therefore destroyed first, before the folders are removed.
struct ExplorerFixture : ::testing::Test
{
    QTemporaryDir dir;
    QString root;
    std::unique_ptr<DiskExplorerWindow> window;
    QString path(const QString &name) const { return root + QLatin1Char('/') + name; }
    void SetUp() override
    {
        // Canonical, with symbolic links resolved: the tests compare whole paths as strings, and a
        // linked temporary directory would have two spellings.
        root = QFileInfo(dir.path()).canonicalFilePath();
        // Zeta is the one folder with a capital: an order by character code would put it before
        // four, an order without case puts it last. Only two has a subfolder.
        for (const char *d : {"one", "two", "three", "four", "two/inner", "Zeta"})
            QDir().mkpath(path(QString::fromLatin1(d)));
        dravo::test::writeFile(path(QStringLiteral("b.c")), "int b;\n");
        dravo::test::writeFile(path(QStringLiteral("A.h")), "int a;\n");
        // Both text files hold 5000 bytes and the two sources 7 each, so the size column has a tie
        // as well as a difference to compare.
        dravo::test::writeFile(path(QStringLiteral("c.txt")), QByteArray(5000, 'c'));
        dravo::test::writeFile(path(QStringLiteral("d.txt")), QByteArray(5000, 'd'));
        window = std::make_unique<DiskExplorerWindow>(QStringLiteral("Disk Explorer"), QPixmap(),
                                                      QStringLiteral("DiskExplorer"), nullptr, QStringLiteral("$ide_disk_explorer"));
        window->resize(800, 400);
    }
    QStringList fileNames() const
    {
        QStringList out;
        OmbrelListView *list = window->fileList();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0);
        return out;
    }
};

} // namespace

// Each step builds on the histories left by the one before. After the three visits three is
// current and the back history starts two, one; going back makes two current, with one behind and
// three ahead. Visiting four from there puts two behind again and throws the forward history away.
TEST_F(ExplorerFixture, HistoriesAndMenus)
{
    const QString start = window->currentPath();
    window->forward(path(QStringLiteral("one")));
    window->forward(path(QStringLiteral("two")));
    window->forward(path(QStringLiteral("three")));
    const QStringList back = window->backHistory();
    window->forward(path(QStringLiteral("three")));
    EXPECT_EQ(window->backHistory(), back) << "the same folder changes no history";
    QMetaObject::invokeMethod(window.get(), "back");
    EXPECT_EQ(window->currentPath(), path(QStringLiteral("two")));
    EXPECT_EQ(window->backHistory().value(0), path(QStringLiteral("one")));
    EXPECT_EQ(window->forwardHistory(), QStringList{path(QStringLiteral("three"))});
    EXPECT_TRUE(window->forwardAction()->isEnabled());
    window->forward(path(QStringLiteral("four")));
    EXPECT_TRUE(window->forwardHistory().isEmpty());
    EXPECT_FALSE(window->forwardAction()->isEnabled());

    // The back menu lists the nearest folder first; its second entry goes back two steps.
    QMetaObject::invokeMethod(window.get(), "backMenuAboutToShow");
    ASSERT_GE(window->backMenu()->actions().size(), 3);
    EXPECT_EQ(window->backMenu()->actions().at(0)->text(), abbreviateFileName(QDir::toNativeSeparators(path(QStringLiteral("two"))), AbbrevPath, 40));
    QMetaObject::invokeMethod(window.get(), "backMultiple", Q_ARG(int, 1));
    EXPECT_EQ(window->currentPath(), path(QStringLiteral("one")));
    // The forward history keeps its nearest folder last, while the back history has it first.
    // Going from four past two to one leaves four, two; the forward menu turns this round and
    // offers two at the top.
    EXPECT_EQ(window->forwardHistory(), (QStringList{path(QStringLiteral("four")), path(QStringLiteral("two"))}));
    QMetaObject::invokeMethod(window.get(), "forwardMenuAboutToShow");
    EXPECT_EQ(window->forwardMenu()->actions().at(0)->text(), abbreviateFileName(QDir::toNativeSeparators(path(QStringLiteral("two"))), AbbrevPath, 40));

    // A folder visited twice has one location entry; choosing an entry goes there.
    const int before = window->locationBox()->count();
    window->forward(path(QStringLiteral("two")));
    EXPECT_EQ(window->locationBox()->count(), before);
    // The index found in locationPaths() is passed on as the index of the entry chosen, so the
    // paths and the entries of the box must keep the same order.
    const int at = int(window->locationPaths().indexOf(path(QStringLiteral("four"))));
    ASSERT_GE(at, 0);
    QMetaObject::invokeMethod(window.get(), "volumeActivated", Q_ARG(int, at));
    EXPECT_EQ(window->currentPath(), path(QStringLiteral("four")));
    Q_UNUSED(start);
}

TEST_F(ExplorerFixture, FileListOrderAndFilters)
{
    // Made before the filtered window below and destroyed after it, so it exists for the whole
    // life of that window; the fixture's own window is older.
    FilterGroupManager filters;
    window->forward(root);
    // Folders first, names without case.
    EXPECT_EQ(fileNames(), (QStringList{"four", "one", "three", "two", "Zeta", "A.h", "b.c", "c.txt", "d.txt"}));
    // Finds a row by its exact name and gives null for one not listed; the names asked for below
    // are all in the list just checked.
    auto item = [&](const char *name) {
        OmbrelListView *list = window->fileList();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == QLatin1String(name))
                return static_cast<FileSystemItem *>(list->topLevelItem(i));
        return static_cast<FileSystemItem *>(nullptr);
    };
    // The middle argument is the column, 1 being the size. Two files of 5000 bytes give 0, so the
    // name does not break the tie; 7 bytes against 5000 give -1.
    EXPECT_EQ(item("c.txt")->compare(item("d.txt"), 1, true), 0) << "equal sizes";
    EXPECT_EQ(item("b.c")->compare(item("c.txt"), 1, true), -1);
    // By name A.h would come before one, yet the folder wins in either column, and swapping the
    // sides swaps the sign.
    EXPECT_EQ(item("one")->compare(item("A.h"), 1, true), -1) << "a folder before a file";
    EXPECT_EQ(item("A.h")->compare(item("one"), 2, true), 1);
    EXPECT_EQ(item("four")->compare(item("one"), 0, true), -1);
    EXPECT_TRUE(item("c.txt")->text(1).endsWith(QLatin1Char(' ')));
    EXPECT_TRUE(item("one")->text(1).isEmpty());

    // The filter menu as the filter groups give it; the chosen filter lists its files only.
    std::unique_ptr<DiskExplorerWindow> filtered = std::make_unique<DiskExplorerWindow>(
        QStringLiteral("Disk Explorer"), QPixmap(), QStringLiteral("DiskExplorer2"), nullptr, QString());
    filtered->resize(800, 400);
    filtered->forward(root);
    const QList<QAction *> entries = filtered->filterMenu()->actions();
    int cFiles = -1;
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i]->text() == QStringLiteral("C Files\t(*.c *.h)"))
            cFiles = i;
    ASSERT_GE(cFiles, 0);
    EXPECT_EQ(entries.last()->text(), QStringLiteral("All Files\t(*.*)"));
    entries[cFiles]->trigger();
    QStringList names;
    for (int i = 0; i < filtered->fileList()->topLevelItemCount(); ++i)
        names << filtered->fileList()->topLevelItem(i)->text(0);
    EXPECT_TRUE(names.contains(QStringLiteral("A.h")));
    EXPECT_TRUE(names.contains(QStringLiteral("b.c")));
    EXPECT_FALSE(names.contains(QStringLiteral("c.txt")));
    EXPECT_TRUE(entries[cFiles]->isChecked());
    // Holds only while C Files is not itself the first entry of the menu.
    EXPECT_FALSE(entries[0]->isChecked());
    entries.last()->trigger();
    // Five folders directly under the root and its four files; inner lies a level deeper and does
    // not count.
    EXPECT_EQ(filtered->fileList()->topLevelItemCount(), 9);
    filtered->show();
    QCoreApplication::processEvents();
    savePicture(filtered.get(), QStringLiteral("disk-explorer"));
}

TEST_F(ExplorerFixture, ComputerRootAndTree)
{
    // The path // stands for the level above the root folder, where the list shows the drives and
    // there is nothing further up. On Unix QDir::drives() holds the root folder alone, so one row
    // is expected there.
    window->forward(QStringLiteral("//"));
    EXPECT_FALSE(window->upAction()->isEnabled());
    EXPECT_EQ(window->folderTree()->currentItem(), window->computerItem());
    EXPECT_EQ(window->fileList()->topLevelItemCount(), QDir::drives().size());
    // At the root folder the path has no parts: the tree selection stays.
    window->forward(QStringLiteral("/"));
    EXPECT_EQ(window->folderTree()->currentItem(), window->computerItem());
    QMetaObject::invokeMethod(window.get(), "up");
    EXPECT_EQ(window->currentPath(), QStringLiteral("//"));

    // Following a folder opens the tree down to it; a folder without subfolders loses its
    // expander on opening.
    window->forward(path(QStringLiteral("two/inner")));
    QTreeWidgetItem *current = window->folderTree()->currentItem();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->text(0), QStringLiteral("inner"));
    auto *inner = static_cast<FileSystemItem *>(current);
    // inner was made without subfolders, so there is nothing to show below it: the item stays
    // closed although true was passed.
    inner->setOpen(true);
    EXPECT_EQ(inner->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    EXPECT_FALSE(inner->isExpanded());
    QMetaObject::invokeMethod(window.get(), "up");
    EXPECT_EQ(window->currentPath(), path(QStringLiteral("two")));
}
