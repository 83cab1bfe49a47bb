// The symbol tree over a database filled by the declaration parser: what each grouping shows,
// base classes (known, unknown and cyclic), icons, and going to a symbol's place.
#include "ide/navigation/gui/SourceBrowserListView.h"

#include "foundation/Bookmark.h"
#include "foundation/Path.h"
#include "foundation/images/ImageGetters.h"
#include "ide/navigation/SourceBrowserCParser.h"
#include "ide/navigation/gui/NavigationMainWindow.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <ostream>

// googletest looks this function up through the namespace of its argument type, so it has to sit
// at global scope next to QString. Inside the unnamed namespace below, that lookup would pass it
// by and failed comparisons would lose their readable quoted text.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

const char *kSource =
    "int blink(int times);\n"
    "int blink(int times) { return times; }\n"
    "int counter;\n"
    "namespace hal {\n"
    "int init(void) { return 0; }\n"
    "namespace gpio { void set(int pin) { } }\n"
    "}\n"
    "class Base {\n"
    "public:\n"
    "  void reset();\n"
    "};\n"
    "class Led : public Base, protected Unknown {\n"
    "public:\n"
    "  void on();\n"
    "  class Timer { int ticks; };\n"
    "protected:\n"
    "  int level;\n"
    "};\n"
    "struct Pin { int port; struct Mode { int bits; } mode; };\n"
    "class Loop : public Loop { };\n"
    "class Ping : public Pong { };\n"
    "class Pong : public Ping { };\n";

// Stands in for the main window so that a jump to a symbol leaves a line of text instead of
// opening an editor.
class Recorder : public NavigationMainWindow
{
public:
    void goToBookmarkWithSnapback(const Bookmark &record, const QString &text) override
    {
        // Only the file name is kept, because the directory is a temporary one whose path differs
        // on every run. The line number goes in unchanged, which gives for example "board.cpp:9
        // reset".
        visits << QStringLiteral("%1:%2 %3").arg(QFileInfo(record.url()).fileName()).arg(record.line()).arg(text);
    }
    QStringList visits;
};

// Every test gets its own freshly parsed database. The views are locals of the test bodies, so
// they are destroyed before the database they were given a pointer to.
class SourceBrowserListViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps googletest from running the test body, so no test goes
        // on with an empty database because of a missing file.
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("board.cpp"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kSource);
        // Closing flushes the buffered text to disk. The parser is given only the path, so it
        // could otherwise find an empty or partial file.
        file.close();
        // The parser lives only until the end of SetUp(); what it found stays in the database
        // member, which the views read.
        SourceBrowserCParser parser(&database, nullptr, nullptr);
        parser.parseFile(Path(path));
        setNavigationMainWindow(&recorder);
    }
    // Runs before the fixture's members are destroyed, so the global pointer never outlives the
    // recorder it refers to.
    void TearDown() override { setNavigationMainWindow(nullptr); }

    // The tree as indented lines; folders in brackets, plain rows with a "~".
    static QStringList tree(const QTreeWidget &view)
    {
        QStringList lines;
        // A std::function, since a lambda cannot call itself by name. It writes a row before its
        // children, so a subtree is a run of consecutive lines that the tests can cut out with
        // mid().
        std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int depth) {
            QString text = item->text(0);
            // The type is checked before the cast, because symbol rows are of another class and
            // have no isFolder(). They are written without any mark.
            if (item->type() == SourceBrowserFolderItem::Type)
                text = static_cast<SourceBrowserFolderItem *>(item)->isFolder() ? "[" + text + "]" : "~" + text;
            // Two spaces for each level make the depth part of the text: "  gpio" matches only a
            // row directly below a top-level row.
            lines << QString(depth * 2, QLatin1Char(' ')) + text;
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
        };
        for (int i = 0; i < view.topLevelItemCount(); ++i)
            walk(view.topLevelItem(i), 0);
        return lines;
    }
    // Searches all levels by the exact text of the first column and returns the first match, or
    // null if there is none. The text is the row's own, without the indentation, brackets or "~"
    // that tree() adds.
    static QTreeWidgetItem *find(QTreeWidget &view, const QString &text)
    {
        const QList<QTreeWidgetItem *> found = view.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    QTemporaryDir dir;
    QString path;
    SourceBrowserDatabase database;
    Recorder recorder;
};

TEST_F(SourceBrowserListViewTest, FunctionsGroupingShowsFunctionsAndNamespaces)
{
    SourceBrowserListView view(&database);
    // No grouping is set before this call, so the test also shows that functions are the default
    // grouping.
    view.reload();
    const QStringList lines = tree(view);
    EXPECT_TRUE(lines.contains(QStringLiteral("blink (int times)"))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("hal")));
    EXPECT_TRUE(lines.contains(QStringLiteral("  init (void)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("  gpio")));
    EXPECT_TRUE(lines.contains(QStringLiteral("    set (int pin)")));
    // Whole lines are compared, indentation included, so these names are looked for as top-level
    // rows. The variable is tried both with and without its type.
    for (const char *absent : {"Led", "Base", "Pin", "counter", "int counter"})
        EXPECT_FALSE(lines.contains(QString::fromLatin1(absent))) << absent;
    EXPECT_EQ(database.root.name, QStringLiteral("Globals"));
}

TEST_F(SourceBrowserListViewTest, ClassesGroupingShowsEveryClassWithItsBasesAndNothingElse)
{
    SourceBrowserListView view(&database);
    // Changing the grouping builds the tree by itself, so reload() is not called here.
    view.setGrouping(SourceBrowserListView::GroupClasses);
    const QStringList lines = tree(view);
    const QString text = lines.join('\n');
    // Led with its bases: Base known (with its own content), Unknown as a plain row, which
    // sorts before the symbol rows.
    const int led = int(lines.indexOf(QStringLiteral("Led")));
    // indexOf() gives -1 for a missing row, so the test stops here with the whole tree as its
    // message before the index is used for slicing.
    ASSERT_GE(led, 0) << text.toStdString();
    // Five consecutive lines fix both order and depth. Timer following Base directly also shows
    // that Base has no child rows here, as its only member is a method.
    EXPECT_EQ(lines.mid(led, 5),
              (QStringList{"Led", "  [Bases and Interfaces]", "    ~Unknown", "    Base", "  Timer"}))
        << text.toStdString();
    // A nested class shows at the top as well, no method or variable anywhere.
    EXPECT_TRUE(lines.contains(QStringLiteral("Timer")));
    EXPECT_FALSE(text.contains(QStringLiteral("on (void)")));
    EXPECT_FALSE(text.contains(QStringLiteral("level")));
    // Structs with their nested structs and variables.
    const int pin = int(lines.indexOf(QStringLiteral("Pin")));
    ASSERT_GE(pin, 0) << text.toStdString();
    EXPECT_TRUE(lines.mid(pin).contains(QStringLiteral("  Mode")));

    auto *unknown = static_cast<OmbrelListViewItem *>(find(view, QStringLiteral("Unknown")));
    ASSERT_TRUE(unknown);
    // Copies of a pixmap share its cache key, so equal keys mean the same icon without comparing
    // pixels. The protected icon comes from the word "protected" before Unknown in the class's
    // base list.
    EXPECT_EQ(unknown->pixmap(0).cacheKey(), getSourceBrowserProtectedClassIconPixmap()->cacheKey());
}

TEST_F(SourceBrowserListViewTest, BasesLeadingBackAreCutOffAsPlainRows)
{
    SourceBrowserListView view(&database);
    view.setGrouping(SourceBrowserListView::GroupClasses);
    const QStringList lines = tree(view);
    const int loop = int(lines.indexOf(QStringLiteral("Loop")));
    ASSERT_GE(loop, 0);
    // Loop is already on the path from the top when it turns up as its own base, so it is not
    // opened a second time.
    EXPECT_EQ(lines.mid(loop, 3), (QStringList{"Loop", "  [Bases and Interfaces]", "    ~Loop"}));
    const int ping = int(lines.indexOf(QStringLiteral("Ping")));
    ASSERT_GE(ping, 0);
    // The cycle is cut one step later here: Ping opens Pong, and Pong's base Ping is already on
    // the path, so it becomes a plain row. Without the cut the tree would never end.
    EXPECT_EQ(lines.mid(ping, 5),
              (QStringList{"Ping", "  [Bases and Interfaces]", "    Pong", "      [Bases and Interfaces]",
                           "        ~Ping"}));
}

TEST_F(SourceBrowserListViewTest, ByKindShowsOnlyFoldersWithContent)
{
    SourceBrowserListView view(&database);
    view.setGrouping(SourceBrowserListView::GroupByKind);
    const QStringList lines = tree(view);
    const QString text = lines.join('\n');
    // The top-level folders come first and open; symbol rows sort after folders.
    EXPECT_EQ(lines.first(), QStringLiteral("[Classes]")) << text.toStdString();
    EXPECT_TRUE(view.topLevelItem(0)->isExpanded());
    const int base = int(lines.indexOf(QStringLiteral("  Base")));
    ASSERT_GE(base, 0) << text.toStdString();
    // Base derives from nothing, so its first child is the functions folder; an empty bases folder
    // would show up between the two lines.
    EXPECT_EQ(lines.mid(base, 3), (QStringList{"  Base", "    [Functions]", "      reset (void)"}));
    EXPECT_FALSE(view.findItems(QStringLiteral("Base"), Qt::MatchExactly | Qt::MatchRecursive)
                     .first()->child(0)->isExpanded()); // nested folders closed
    const int led = int(lines.indexOf(QStringLiteral("  Led")));
    ASSERT_GE(led, 0);
    EXPECT_EQ(lines.mid(led, 2), (QStringList{"  Led", "    [Bases and Interfaces]"}));
    // Six spaces are three levels: the kind folder at the top, the class, the folder inside it,
    // then the variable, whose row gives the type before the name.
    EXPECT_TRUE(lines.mid(led).contains(QStringLiteral("      int level")));
    EXPECT_FALSE(text.contains(QStringLiteral("  Pin\n    [Bases")));
    for (const QString &line : lines) {
        if (line.trimmed().startsWith('[')) {
            QTreeWidgetItem *folder = nullptr;
            // The brackets added by tree() are taken off again to get the row's real text: "
            // [Functions]" is trimmed to "[Functions]", then cut to "Functions".
            for (QTreeWidgetItem *candidate :
                 view.findItems(line.trimmed().mid(1).chopped(1), Qt::MatchExactly | Qt::MatchRecursive))
                folder = candidate;
            ASSERT_TRUE(folder);
            EXPECT_GT(folder->childCount(), 0) << line.toStdString();
        }
    }
}

TEST_F(SourceBrowserListViewTest, GroupingChangesRebuildOnlyWhenNeeded)
{
    SourceBrowserListView view(&database);
    view.reload();
    QTreeWidgetItem *first = view.topLevelItem(0);
    view.setGrouping(SourceBrowserListView::GroupFunctions);
    // A rebuild would replace the items, so finding the same pointer means the tree was left
    // alone. Asking for the grouping already shown changes nothing.
    EXPECT_EQ(view.topLevelItem(0), first);
    view.setGrouping(SourceBrowserListView::GroupFiles);
    // The file grouping is recorded but leaves the existing rows in place, since this view does
    // not build file rows from the database itself.
    EXPECT_EQ(view.topLevelItem(0), first);
    EXPECT_EQ(view.getGrouping(), SourceBrowserListView::GroupFiles);
}

TEST_F(SourceBrowserListViewTest, GoingToDefinitionFallsBackToTheDeclaration)
{
    SourceBrowserListView view(&database);
    view.setGrouping(SourceBrowserListView::GroupByKind);
    // A null visit means that no jump may be recorded.
    struct Case { const char *row; bool definition; const char *visit; };
    const Case cases[] = {
        {"blink (int times)", true, "board.cpp:1 blink"},  // defined on line 1
        {"blink (int times)", false, "board.cpp:0 blink"}, // declared on line 0
        {"reset (void)", true, "board.cpp:9 reset"},       // declared only
        {"[Functions]", true, nullptr},                    // a folder does nothing
    };
    for (const Case &c : cases) {
        recorder.visits.clear();
        QString text = QString::fromLatin1(c.row);
        if (text.startsWith('['))
            text = text.mid(1).chopped(1);
        QTreeWidgetItem *row = find(view, text);
        ASSERT_TRUE(row) << c.row;
        // Keeps the row of the previous case from staying selected next to the new one. The row is
        // then selected without being made current, so the view has to work from the selection.
        view.clearSelection();
        row->setSelected(true);
        c.definition ? view.goToDefinition() : view.goToDeclaration();
        EXPECT_EQ(recorder.visits, c.visit ? QStringList{QString::fromLatin1(c.visit)} : QStringList()) << c.row;
    }
}

TEST(SourceBrowserListViewItem, IconsByPhylumAndAccess)
{
    struct Case { SourceBrowserObject::Phylum phylum; SourceBrowserObject::Access access; QPixmap *(*icon)(); };
    // Classes and namespaces get the public class icon whatever their access, and enums share the
    // variable icons. Global access counts as public for a method, and a phylum without an icon of
    // its own falls back to the help icon.
    const Case cases[] = {
        {SourceBrowserObject::ClassPhylum, SourceBrowserObject::ProtectedAccess, getSourceBrowserPublicClassIconPixmap},
        {SourceBrowserObject::NamespacePhylum, SourceBrowserObject::PrivateAccess, getSourceBrowserPublicClassIconPixmap},
        {SourceBrowserObject::MethodPhylum, SourceBrowserObject::ProtectedAccess, getSourceBrowserProtectedFunctionPixmap},
        {SourceBrowserObject::MethodPhylum, SourceBrowserObject::PrivateAccess, getSourceBrowserPrivateFunctionPixmap},
        {SourceBrowserObject::MethodPhylum, SourceBrowserObject::GlobalAccess, getSourceBrowserPublicFunctionPixmap},
        {SourceBrowserObject::VariablePhylum, SourceBrowserObject::ProtectedAccess, getSourceBrowserProtectedVariablePixmap},
        {SourceBrowserObject::EnumPhylum, SourceBrowserObject::PrivateAccess, getSourceBrowserPrivateVariablePixmap},
        {SourceBrowserObject::TypedefPhylum, SourceBrowserObject::PublicAccess, getSourceBrowserPublicVariablePixmap},
        {SourceBrowserObject::MacroPhylum, SourceBrowserObject::GlobalAccess, getHelpAboutPixmap},
        {SourceBrowserObject::NoPhylum, SourceBrowserObject::GlobalAccess, getHelpAboutPixmap},
    };
    for (const Case &c : cases) {
        SourceBrowserObject entry;
        entry.phylum = c.phylum;
        entry.accessKind = c.access;
        // The pointers themselves are compared, which relies on a getter returning the same pixmap
        // object on every call.
        EXPECT_EQ(SourceBrowserListViewItem::getPixmapFor(&entry), c.icon()) << int(c.phylum) << " " << int(c.access);
    }
}

// The tree rendered to source-browser-tree.png in the build tree; folder rows carry the
// folder icons, symbol rows their kind's icon.
TEST_F(SourceBrowserListViewTest, TreeRendersWithIcons)
{
    SourceBrowserListView view(&database);
    view.resize(320, 420);
    view.setGrouping(SourceBrowserListView::GroupByKind);
    view.expandAll();
    view.show();
    const QImage image = view.grab().toImage();
    image.save(QStringLiteral(DRAVO_BINARY_DIR "/source-browser-tree.png"));
    auto *classes = static_cast<OmbrelListViewItem *>(view.topLevelItem(0));
    // The icon follows the expanded state: expandAll() opened this folder, and closing it below
    // must switch the icon at once.
    EXPECT_EQ(classes->pixmap(0).cacheKey(), getGenericOpenFolderPixmap()->cacheKey());
    classes->setExpanded(false);
    EXPECT_EQ(classes->pixmap(0).cacheKey(), getGenericClosedFolderPixmap()->cacheKey());
    // The icon is painted at the row's left: the pixels there are not the background.
    classes->setExpanded(true);
    // visualItemRect() answers in viewport coordinates, so the viewport is grabbed here; in a
    // picture of the whole view, the header and frame would shift the row.
    const QImage again = view.viewport()->grab().toImage();
    const QRect rect = view.visualItemRect(classes);
    const QColor base = view.palette().color(QPalette::Base);
    int painted = 0;
    // Walks 24 pixels along the middle of the row and adds 1 for each one that differs from the
    // background, so a few stray pixels are not enough to pass.
    for (int x = rect.left(); x < rect.left() + 24; ++x)
        painted += again.pixelColor(x, rect.center().y()) != base;
    EXPECT_GT(painted, 4);
}

} // namespace
