// The source navigator over a solution of small files on disk: what a refresh parses and logs,
// what it forgets, when the window refreshes by itself, the three views, and the file rows'
// icons painted offscreen.
#include "NavigationWindowsSupport.h"

#include "buildsystem/gui/BuildLog.h"
#include "foundation/images/ImageGetters.h"
#include "ide/navigation/gui/SourceBrowserListView.h"
#include "ide/navigation/gui/SourceBrowserWindow.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <functional>

using navtest::NavigationWorld;

namespace {

const char *kSolution = R"(<!DOCTYPE DravoOmbrel_Project_File>
<solution Name="S" version="2">
  <project Name="App">
    <configuration Name="Common" project_dependencies="Lib"/>
    <folder Name="Source Files">
      <file file_name="main.c"/>
      <file file_name="shared.h"/>
      <file file_name="start.s"/>
      <file file_name="BOARD.C"/>
    </folder>
  </project>
  <project Name="Lib">
    <file file_name="lib/lib.c"/>
    <file file_name="shared.h"/>
  </project>
</solution>
)";

class SourceNavigator : public ::testing::Test
{
protected:
    // The files are written before the solution is loaded, and the window is created last, when
    // there is an active project to show.
    void SetUp() override
    {
        // The contents are counted by the file view test: this text has five lines, one of them a
        // preprocessor line, which gives the row "main.c 5 1".
        world.write("main.c", "#include \"shared.h\"\nint main(void)\n{\n    return led_on(1);\n}\n");
        // Declares led_on, while lib/lib.c defines it. With the two apart, a test can remove the
        // definition and see the declaration stay.
        world.write("shared.h", "// Shared.\nint led_on(int n);\nstruct Pin { int port; };\n");
        world.write("start.s", "    .global reset_handler\nreset_handler:\n    b main\n");
        world.write("BOARD.C", "void board_init(void) { }\n\nstatic int ticks;\n");
        world.write("lib/lib.c", "int led_on(int n) { return n; }\n");
        app = world.load(QString::fromLatin1(kSolution), QStringLiteral("App"));
        // The last argument names the stored view setting. A second window with another object
        // name but the same setting name picks up the view chosen in this one.
        window = std::make_unique<SourceBrowserWindow>(QStringLiteral("Source &Navigator"), QPixmap(),
                                                       QStringLiteral("SourceNavigatorWindow"), nullptr,
                                                       QStringLiteral("$ide_source_navigator"));
    }

    // Calls the slot by name through Qt's meta-object system, and the assertion fails if no such
    // slot can be invoked. On the same thread the call is direct, so the refresh has run when this
    // returns.
    void refresh() { ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "refresh")); }

    // The log's task rows: groups as "text [done/total]" with their lines indented below.
    QStringList logLines() const
    {
        QStringList lines;
        std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int depth) {
            // The result can be null for a row that is no log item; the row's first column is used
            // then.
            BuildLogItem *row = BuildLogItem::fromItem(item);
            QString text = QString(depth * 2, QLatin1Char(' ')) + (row ? row->message() : item->text(0));
            // Only groups that count files carry the numbers, so three of three parsed sources
            // give "Parsing source files [3/3]", while a row such as "Parse complete" stays bare.
            if (row && (row->m_flags & BuildLog::StepsAreFiles))
                text += QStringLiteral(" [%1/%2]").arg(row->m_progress).arg(row->m_totalSteps);
            lines << text;
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
        };
        QTreeWidget *tasks = window->log()->taskListView();
        for (int i = 0; i < tasks->topLevelItemCount(); ++i)
            walk(tasks->topLevelItem(i), 0);
        return lines;
    }

    // The names of the database's functions and variables, sorted.
    QStringList symbols() const
    {
        QStringList names;
        for (SourceBrowserObject *o : window->database()->root.methodList())
            names << o->name;
        for (SourceBrowserObject *o : window->database()->root.variablesList())
            names << o->name;
        names.sort();
        // A name can be in the lists more than once, and the tests ask only which names are known.
        names.removeDuplicates();
        return names;
    }

    QStringList parsedFiles() const
    {
        QStringList names;
        // The map is ordered by its key, the full path, so no sorting is needed. Upper case comes
        // before lower case, which puts BOARD.C ahead of lib/lib.c.
        for (auto it = window->parseTimes().begin(); it != window->parseTimes().end(); ++it)
            names << QDir(world.dir.path()).relativeFilePath(it.key());
        return names;
    }

    // Declared before the window, so it is destroyed after it: the window never outlives the main
    // window and the files it works with.
    NavigationWorld world;
    ProjectElement *app = nullptr;
    std::unique_ptr<SourceBrowserWindow> window;
};

// Each step's log and parse record; the rows follow one another on the same window.
TEST_F(SourceNavigator, RefreshParsesWhatChangedHeadersFirstAndOnce)
{
    refresh();
    EXPECT_EQ(logLines(), (QStringList{"Parsing header files [1/1]", "  Parsing shared.h",
                                       "Parsing source files [3/3]", "  Parsing BOARD.C", "  Parsing lib.c",
                                       "  Parsing main.c", "Parse complete"}))
        << "the shared header once, the upper-case C file as a source, no assembler file";
    EXPECT_EQ(parsedFiles(), (QStringList{"BOARD.C", "lib/lib.c", "main.c", "shared.h"}));
    EXPECT_EQ(symbols(), (QStringList{"board_init", "led_on", "main", "ticks"}));
    // Four files are parsed, one header and three sources, so there must be at least four turns.
    EXPECT_GE(world.mainWindow.eventTurns, 4) << "events are handled after every file";
    EXPECT_GT(window->listView()->topLevelItemCount(), 0);

    refresh();
    // Both groups are still listed when nothing is due, with no file rows below them. The rows of
    // the first refresh are gone, so each refresh starts its log anew.
    EXPECT_EQ(logLines(), (QStringList{"Parsing header files [0/0]", "Parsing source files [0/0]", "Parse complete"}));

    // Makes the file's time later than its recorded parse time, which is what makes it due again.
    // The other files keep their times and are skipped.
    world.touch("main.c", 10);
    refresh();
    EXPECT_EQ(logLines(), (QStringList{"Parsing header files [0/0]", "Parsing source files [1/1]",
                                       "  Parsing main.c", "Parse complete"}));
    // With the later time left in place, main.c would be due again in the next refresh and the
    // [0/0] rows expected there would not come out.
    world.touch("main.c", -100); // back before its parse

    // The library leaves the solution: its file's declarations and parse time go with it.
    QString withoutLib = QString::fromLatin1(kSolution);
    withoutLib.replace(QStringLiteral("<file file_name=\"lib/lib.c\"/>"), QString());
    // Drops the rows built from the old solution before another one takes its place.
    window->listView()->clear();
    app = world.load(withoutLib, QStringLiteral("App"));
    refresh();
    EXPECT_EQ(parsedFiles(), (QStringList{"BOARD.C", "main.c", "shared.h"}));
    EXPECT_EQ(logLines(), (QStringList{"Parsing header files [0/0]", "Parsing source files [0/0]", "Parse complete"}));
    SourceBrowserObject *ledOn = nullptr;
    // led_on was declared by the header and defined by the library, so its entry has to survive
    // with only the definition part cleared.
    for (SourceBrowserObject *o : window->database()->root.methodList())
        if (o->name == QLatin1String("led_on"))
            ledOn = o;
    ASSERT_TRUE(ledOn) << "the header's declaration stays";
    EXPECT_TRUE(ledOn->definitionFile.isEmpty()) << "the library's definition is gone";
}

TEST_F(SourceNavigator, RefreshesByItselfOnlyWhenShownOrAsked)
{
    // A new window starts out invalid, and being invalidated while hidden leaves it so.
    EXPECT_FALSE(window->isValid());
    window->invalidate();
    EXPECT_TRUE(window->parseTimes().isEmpty()) << "hidden: nothing is parsed";
    EXPECT_FALSE(window->isValid());

    window->show();
    EXPECT_TRUE(window->parseTimes().isEmpty()) << "the first show parses 500 ms later";
    // Lets events run until the delayed first parse is done. Five seconds is an upper limit that
    // leaves plenty of room beyond the 500 ms delay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isValid(); }, 5000));
    // Four of the five files on disk: start.s is an assembler file and gets no parse time.
    EXPECT_EQ(window->parseTimes().size(), 4);

    // A copy and not a reference, since the window's own map changes in the later steps and is
    // compared with this one.
    const QMap<QString, QDateTime> before = window->parseTimes();
    window->hide();
    window->show();
    // Longer than the 500 ms delay of the first show, so a refresh wrongly started by the second
    // show would have happened by now.
    QTest::qWait(700);
    EXPECT_EQ(window->parseTimes(), before) << "showing again without a change parses nothing";

    window->hide();
    window->invalidate();
    EXPECT_FALSE(window->isValid());
    // Gives validate() something to parse. Without a newer file time the parse record would stay
    // the same and the comparison below could not tell that a refresh ran.
    world.touch("BOARD.C", 10);
    window->validate(); // the goto-symbol dialog's call, shown or not
    EXPECT_TRUE(window->isValid());
    EXPECT_GT(window->parseTimes().value(world.path("BOARD.C")), before.value(world.path("BOARD.C")));

    window->show();
    window->invalidate(); // shown: at once
    // No events are handled between the two calls, so the refresh has to happen inside
    // invalidate() itself.
    EXPECT_TRUE(window->isValid());
}

// What arrives while a refresh lets events in waits for it: a second refresh runs after the
// first instead of inside it, and a view change is applied once the tree can be rebuilt.
TEST_F(SourceNavigator, RequestsDuringARefreshWaitForIt)
{
    int refreshesAsked = 0;
    world.mainWindow.onTurn = [&] {
        // Only the first turn makes requests. The second pass may hand over turns as well, and
        // asking again each time would keep the refreshes coming.
        if (refreshesAsked++ == 0) {
            QMetaObject::invokeMethod(window.get(), "refresh");
            // Emitted by hand, as a user's choice in the box would do; index 2 is the project
            // files view.
            emit window->viewCombo()->activated(2);
            EXPECT_EQ(window->listView()->topLevelItemCount(), 0) << "no rows while the database changes";
        }
    };
    refresh();
    // The handler refers to a counter that is local to this test, so it is taken out before the
    // counter goes out of scope.
    world.mainWindow.onTurn = nullptr;
    EXPECT_EQ(logLines(), (QStringList{"Parsing header files [0/0]", "Parsing source files [0/0]", "Parse complete"}))
        << "the log is the second pass's, which found the first one's work done";
    EXPECT_EQ(window->parseTimes().size(), 4);
    EXPECT_EQ(window->listView()->getGrouping(), SourceBrowserListView::GroupFiles);
    // These are the active project's four files, start.s included and lib.c not. The four parse
    // times above are another set: lib.c is in it and start.s is not.
    EXPECT_EQ(window->listView()->topLevelItemCount(), 4) << "the file rows came after the refresh";
}

TEST_F(SourceNavigator, NoProjectLeavesTheEmptyList)
{
    world.mainWindow.active = nullptr;
    refresh();
    EXPECT_EQ(window->listView()->topLevelItemCount(), 0);
    EXPECT_EQ(window->listView()->emptyMessage(), QStringLiteral("No project"));
    // The refresh ends before it writes any log row, not even the empty groups.
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(SourceNavigator, DockSites)
{
    // The perspective's name is matched exactly, so "browse" in lower case gets the same site as
    // any other name.
    const struct
    {
        const char *perspective, *site;
    } rows[] = {{"Browse", "*DockRightTop"}, {"Standard", "DockRightMiddle"}, {"Debug", "DockRightMiddle"},
                {"browse", "DockRightMiddle"}};
    for (const auto &r : rows)
        EXPECT_EQ(window->dockSite(QLatin1String(r.perspective)), QLatin1String(r.site)) << r.perspective;
}

TEST_F(SourceNavigator, ViewsAndTheStoredChoice)
{
    EXPECT_EQ(window->view(), 0) << "the default text is none of the views";
    EXPECT_EQ(window->viewCombo()->currentText(), QStringLiteral("Functions and Methods"));
    EXPECT_EQ(window->listView()->getGrouping(), SourceBrowserListView::GroupFunctions);
    refresh();

    window->viewCombo()->setCurrentIndex(2);
    // Setting the index from code does not emit activated(), which Qt keeps for a choice made by
    // the user. The window reacts to that signal, so the test sends it.
    emit window->viewCombo()->activated(2);
    EXPECT_EQ(window->viewSetting()->propertyValue(), QStringLiteral("Project Files"));
    QStringList rows;
    for (int i = 0; i < window->listView()->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = window->listView()->topLevelItem(i);
        // Columns 0, 1 and 4 are joined with single spaces. The assembler file has no counts, so
        // both number columns are empty and its text ends in two spaces.
        rows << row->text(0) + QLatin1Char(' ') + row->text(1) + QLatin1Char(' ') + row->text(4);
    }
    // The active project's files in tree order, with the lines and preprocessor lines of the C
    // and C++ files the window parsed.
    EXPECT_EQ(rows, (QStringList{"main.c 5 1", "shared.h 3 0", "start.s  ", "BOARD.C 3 0"}));

    // A new window reads the stored view; a refresh keeps the file rows.
    auto second = std::make_unique<SourceBrowserWindow>(QStringLiteral("Source &Navigator"), QPixmap(),
                                                        QStringLiteral("SourceNavigatorWindow2"), nullptr,
                                                        QStringLiteral("$ide_source_navigator"));
    EXPECT_EQ(second->viewCombo()->currentText(), QStringLiteral("Project Files"));
    // The file rows are there before this window has refreshed anything, because they come from
    // the project and not from the symbol database.
    EXPECT_EQ(second->listView()->topLevelItemCount(), 4);
    ASSERT_TRUE(QMetaObject::invokeMethod(second.get(), "refresh"));
    EXPECT_EQ(second->listView()->topLevelItemCount(), 4);
    second.reset();

    emit window->viewCombo()->activated(1);
    EXPECT_EQ(window->listView()->getGrouping(), SourceBrowserListView::GroupClasses);
    bool symbolRow = false;
    // Either type proves the change back, since file rows have neither.
    for (int i = 0; i < window->listView()->topLevelItemCount(); ++i)
        symbolRow |= window->listView()->topLevelItem(i)->type() == SourceBrowserListViewItem::Type ||
                     window->listView()->topLevelItem(i)->type() == SourceBrowserFolderItem::Type;
    EXPECT_TRUE(symbolRow) << "the symbol tree is back";
}

TEST_F(SourceNavigator, TheCommandsAndGoingToADefinition)
{
    EXPECT_EQ(window->goToDefinitionAction()->objectName(), QStringLiteral("SymbolBrowserGoToDefinition"));
    EXPECT_EQ(window->goToDefinitionAction()->statusTip(), QStringLiteral("Displays a symbol definition."));
    EXPECT_EQ(window->refreshAction()->objectName(), QStringLiteral("SourceBrowserRefresh"));
    EXPECT_EQ(window->listView()->objectName(), QStringLiteral("source-browser-class-view"));
    EXPECT_EQ(window->log()->objectName(), QStringLiteral("#Source_Navigator_Log"));
    EXPECT_EQ(window->viewCombo()->objectName(), QStringLiteral("source-navigator-view-combo:flat"));

    window->refreshAction()->activate();
    ASSERT_EQ(window->parseTimes().size(), 4) << "the command refreshes";
    // A refresh through the command does not mark the window valid, unlike one run by validate(),
    // so the two must not be treated as the same.
    EXPECT_FALSE(window->isValid()) << "and leaves the validity as it was";

    // Functions view: the "Functions" folder holds main; select it and go.
    QTreeWidgetItem *found = nullptr;
    std::function<void(QTreeWidgetItem *)> find = [&](QTreeWidgetItem *item) {
        // The text starts with the name and goes on with the parameters, so only its beginning is
        // compared. The type check leaves out folders.
        if (item->text(0).startsWith(QLatin1String("main")) && item->type() == SourceBrowserListViewItem::Type)
            found = item;
        for (int i = 0; i < item->childCount(); ++i)
            find(item->child(i));
    };
    for (int i = 0; i < window->listView()->topLevelItemCount(); ++i)
        find(window->listView()->topLevelItem(i));
    ASSERT_TRUE(found);
    window->listView()->setCurrentItem(found);
    window->goToDefinitionAction()->activate();
    // The symbol tree hands the entry's line as the database keeps it.
    EXPECT_EQ(world.mainWindow.visits, QStringList{"main.c:1 main"});
}

// The file rows carry their file type's icon: the generic text document without a type table.
TEST_F(SourceNavigator, FileRowsPaintTheirIcons)
{
    window->resize(320, 240);
    window->show();
    EXPECT_FALSE(window->log()->isVisible()) << "the log belongs in the output window, not over the tool strip";
    // Fills the list with file rows without a refresh, so this test needs no parsing.
    emit window->viewCombo()->activated(2);
    QTreeWidgetItem *row = window->listView()->topLevelItem(0);
    ASSERT_TRUE(row);
    const QRect rect = window->listView()->visualItemRect(row);
    // The viewport is grabbed because visualItemRect() gives its answer in viewport coordinates.
    const QImage shot = window->listView()->viewport()->grab().toImage();
    const QImage icon = getGenericTextDocumentPixmap()->toImage().convertToFormat(QImage::Format_ARGB32);
    // The icon's darkest opaque pixel must appear within the row's first 40 pixels.
    QPoint strongest(-1, -1);
    // One more than the brightest grey value of 255, so even a pure white opaque pixel is taken if
    // there is nothing darker. Only fully opaque pixels count, as a translucent one would mix with
    // the row's background and never match exactly.
    int darkest = 256;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (qAlpha(icon.pixel(x, y)) == 255 && qGray(icon.pixel(x, y)) < darkest) {
                darkest = qGray(icon.pixel(x, y));
                strongest = QPoint(x, y);
            }
    ASSERT_GE(strongest.x(), 0) << "the icon has no opaque pixel";
    const QRgb wanted = icon.pixel(strongest);
    bool seen = false;
    // The row's rectangle is in logical units and the picture in device pixels. At a ratio of 2,
    // position 10 is read from pixel 20.
    const qreal ratio = shot.devicePixelRatio();
    // QRect's bottom() is the last row inside the rectangle, hence the <=. Both loops stop at the
    // first match.
    for (int y = rect.top(); y <= rect.bottom() && !seen; ++y)
        for (int x = rect.left(); x < rect.left() + 40 && !seen; ++x)
            seen = shot.pixel(qRound(x * ratio), qRound(y * ratio)) == wanted;
    EXPECT_TRUE(seen) << "icon colour " << std::hex << wanted << " not in the row";
}

} // namespace
