// The GUI definition as the build installs it, loaded as start-up loads it, over the command
// table: every name a definition or the key scheme uses is a command, the menu bar's menus have
// one mnemonic per letter, the tool-bar commands have tips, and the captions read as menus do.
#include "foundation/UserData.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/docking/WindowsWindow.h"
#include "ui/docking/tests/RenderSupport.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/actions/PropertyAction.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/styles/OmbrelMacStyle.h"
#include "ui/toolkit/styles/OmbrelOffice2007Style.h"
#include "ui/toolkit/styles/OmbrelStyle.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <gtest/gtest.h>

#include <QDomElement>
#include <QFileInfo>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTemporaryDir>
#include <QApplication>
#include <QToolBar>

#include <memory>

namespace {

// Loads the installed definition into a builder, makes the command table over a main window, and
// lets each test compare the two. Some tests walk the XML and look names up; others have the
// builder fill real menus and tool bars and inspect the actions that arrive there. The builder and
// the settings are reached through the globals guiBuilder and environment, so both must be set
// before the table is made and cleared after it is gone. Each test gets its own set of these
// objects.
class ShippedDefinition : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Checked ahead of loading, so that a file that wasn't installed is reported as that and
        // not as a loading error.
        ASSERT_TRUE(QFileInfo::exists(QStringLiteral(DRAVO_BINARY_DIR "/bin/ombrel.xml")))
            << "the build installs the GUI definition where start-up loads it";
        QString error;
        // The loader returns 0 on success and reports problems through the callback. Each report
        // replaces the one before, so a failure prints the last.
        ASSERT_EQ(builder.loadAtStartup(QStringLiteral(DRAVO_BINARY_DIR), [&](const QString &e) { error = e; }), 0)
            << error.toStdString();
        guiBuilder = &builder;
        setRootUserDataDir(dir.filePath(QStringLiteral("user")));
        settings = std::make_unique<EnvironmentSettings>();
        environment = settings.get();
        settings->createEntries();
        // Made last, because commands bound to a setting take their text from the entries created
        // just above.
        table = std::make_unique<Actions>(&window);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the commands go while the settings, the builder and the window
        // still exist.
        table.reset();
        environment = nullptr;
        settings.reset();
        setRootUserDataDir(QString());
        guiBuilder = nullptr;
    }

    // The names of the items below an element, a comma-separated name giving several.
    static QStringList itemNames(const QDomElement &element)
    {
        QStringList names;
        // Finds items at any depth below the element, so those of nested menus are included.
        const QDomNodeList items = element.elementsByTagName(QStringLiteral("item"));
        // "A,B" gives two names and "A,,B" also two; an item without a name gives none. Spaces
        // around a name are kept, so the caller has to trim.
        for (int i = 0; i < items.size(); ++i)
            names += items.at(i).toElement().attribute(QStringLiteral("name")).split(u',', Qt::SkipEmptyParts);
        return names;
    }

    QTemporaryDir dir;
    GUIBuilder builder;
    std::unique_ptr<EnvironmentSettings> settings;
    // Declared before the table that is given its address, so it outlives the table even when
    // SetUp stops early.
    QMainWindow window;
    std::unique_ptr<Actions> table;
};

TEST_F(ShippedDefinition, EveryPlacedOrBoundNameIsACommand)
{
    // The dock windows that fill a strip of their own register its commands.
    WindowsWindow windows(QStringLiteral("&Windows"), QPixmap(), QStringLiteral("WindowsWindow"), &window,
                          QStringLiteral("$ide_windows_window"));
    const QDomElement root = builder.document().documentElement();
    int definitions = 0;
    int items = 0;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        // Elements whose tag begins with "define" are counted and checked; the key scheme is
        // checked but not counted; anything else is skipped.
        const bool definition = e.tagName().startsWith(QLatin1String("define"));
        if (!definition && e.tagName() != u"keyscheme")
            continue;
        definitions += definition;
        for (const QString &name : itemNames(e)) {
            // Counts names, not elements: an item named "A,B" adds 2.
            ++items;
            // The cast gives null both for a name nobody registered and for an object that is no
            // action, so either one fails here.
            EXPECT_TRUE(qobject_cast<QAction *>(GUIBuilder::findObject(name.trimmed())))
                << e.tagName().toStdString() << " " << e.attribute("name").toStdString() << ": " << name.toStdString();
        }
    }
    // The lower bounds keep the loop from passing on nothing: a definition with few or no items
    // would otherwise meet every check above.
    EXPECT_GE(definitions, 8) << "menu bar, menus, tool bars and context menus";
    EXPECT_GT(items, 400);
    for (const char *name : {"MainMenuBar", "Standard", "Build", "Debug", "EditorContextMenu", "ProjectContextMenu"})
        EXPECT_FALSE(builder.findElement(builder.document(), QLatin1String(name)).isNull()) << name;

    // The Standard tool bar opens files, and Ctrl+O is the key that does.
    QToolBar standard;
    ASSERT_TRUE(builder.populate(&standard, QStringLiteral("Standard")));
    // Compares pointers: the tool bar must hold the table's own action, not a copy with the same
    // text.
    EXPECT_TRUE(standard.actions().contains(table->command("FileOpenFile")));
    EXPECT_EQ(table->command("FileOpenFile")->accel(), QKeySequence(QStringLiteral("Ctrl+O")));
}

TEST_F(ShippedDefinition, CommandsReadAsAnIdesMenusRead)
{
    const struct {
        const char *name, *caption;
    } cases[] = {
        {"BuildBuildSolution", "Build Solution"},
        {"BookmarkGoTo", "Go To Bookmark"},
        {"WindowCloseTab", "Close Tab"},
        {"FileOpenFile", "Open File..."},
        {"EditCut", "Cut"},
        {"Debug.StepOver", "Step Over"},
        {"HelpF1Help", "Help On Item"},
        // Setting-bound commands take their setting's text.
        {"BuildShowCommandLinesOn", "Echo Build Command Lines"},
        {"EditFindToggleMatchCase", "Case Sensitive Matching"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OmbrelAction *command = table->command(c.name);
        // Stops the test here, since the next line uses the pointer.
        ASSERT_TRUE(command);
        // The marker is removed from a copy before comparing, so a mnemonic may move to another
        // letter without failing this test.
        EXPECT_EQ(QString(command->menuText()).remove(u'&'), c.caption);
    }
    // Every command has a caption and tips, none showing its mnemonic marker.
    for (OmbrelAction *command : table->commands()) {
        SCOPED_TRACE(command->objectName().toStdString());
        EXPECT_FALSE(command->menuText().isEmpty());
        // In a menu text Qt draws "&&" as a visible "&".
        EXPECT_FALSE(command->menuText().contains(QLatin1String("&&")));
        EXPECT_FALSE(command->toolTip().isEmpty());
        // Tips are shown as they are, so here even a single marker would be seen.
        EXPECT_FALSE(command->toolTip().contains(u'&'));
        EXPECT_FALSE(command->statusTip().isEmpty());
    }
}

// Within each menu of the menu bar, and within the menu bar, no two entries answer to one
// letter; the same holds for the context menus.
TEST_F(ShippedDefinition, MnemonicsAreUniqueWithinEachMenu)
{
    // A std::function, because the lambda has to call itself for submenus. The table of owners is
    // local to each call, so a letter may be used again in another menu or in a submenu.
    std::function<void(const QWidget *, const QString &)> check = [&](const QWidget *menu, const QString &path) {
        QHash<int, QString> owners;
        for (QAction *action : menu->actions()) {
            // A hidden entry can't be reached by its letter, so it can't clash.
            if (action->isSeparator() || !action->isVisible())
                continue;
            const QString text = action->text().trimmed();
            // "&File" and "&Format" both give Alt+F and would clash. A text without a marker gives
            // an empty sequence, whose first key is 0, and is passed over below.
            const int key = QKeySequence::mnemonic(text)[0].toCombined();
            if (key) {
                const auto seen = owners.constFind(key);
                EXPECT_TRUE(seen == owners.constEnd())
                    << path.toStdString() << ": \"" << text.toStdString() << "\" and \""
                    << (seen == owners.constEnd() ? "" : seen->toStdString()) << "\"";
                // Replaces an earlier owner, so a third entry with the same letter is reported
                // against the second.
                owners.insert(key, text);
            }
            if (action->menu())
                check(action->menu(), path + QStringLiteral(" > ") + QString(text).remove(u'&'));
        }
    };
    QMenuBar bar;
    ASSERT_TRUE(builder.populate(&bar, QStringLiteral("MainMenuBar")));
    // An exact count: adding or removing a menu in the definition means changing this number.
    EXPECT_EQ(bar.actions().size(), 10);
    check(&bar, QStringLiteral("menu bar"));
    int commands = 0;
    // Counts the entries at the ends of the menu tree: a submenu adds its contents but not itself,
    // and a separator adds 0. A command placed in two menus counts twice. The cast to void gives
    // both branches the same type.
    std::function<void(const QWidget *)> count = [&](const QWidget *menu) {
        for (QAction *action : menu->actions())
            action->menu() ? count(action->menu()) : void(commands += !action->isSeparator());
    };
    count(&bar);
    EXPECT_GT(commands, 330) << "the menu bar reaches most commands";
    for (const QString &name : {QStringLiteral("EditorContextMenu"), QStringLiteral("ProjectContextMenu"),
                                QStringLiteral("DocumentTabContextMenu")}) {
        // A new menu for each name, so entries of one context menu can't clash with those of
        // another.
        OmbrelPopupMenu menu;
        ASSERT_TRUE(builder.populate(&menu, name));
        check(&menu, name);
    }
}

TEST_F(ShippedDefinition, ToolBarCommandsHaveToolAndStatusTips)
{
    const QStringList bars = builder.toolBars();
    // Keeps the loop below from passing with no tool bar to look at.
    EXPECT_GE(bars.size(), 4);
    for (const QString &name : bars) {
        QToolBar bar;
        ASSERT_TRUE(builder.populate(&bar, name));
        EXPECT_FALSE(bar.windowTitle().isEmpty()) << name.toStdString();
        for (QAction *action : bar.actions()) {
            if (action->isSeparator())
                continue;
            SCOPED_TRACE((name + QLatin1Char(' ') + action->objectName()).toStdString());
            // QAction falls back to its text when no tool tip was set, so this fails only if there
            // is no text either. A status tip has no such fallback and must have been given.
            EXPECT_FALSE(action->toolTip().isEmpty());
            EXPECT_FALSE(action->toolTip().contains(u'&'));
            EXPECT_FALSE(action->statusTip().isEmpty());
            EXPECT_FALSE(action->icon().isNull()) << "a tool-bar command shows an icon";
        }
    }
}

// The icons of one tool bar draw at one size, whatever larger pictures a command's icon also
// has, and the run and pause commands are drawn in colour, not as the grey of a disabled one.
TEST_F(ShippedDefinition, ToolBarIconsShareOneSizeAndEnabledOnesLookEnabled)
{
    // Mean saturation of the pixels that are at least half opaque, from 0 for grey to 1 for a pure
    // colour. One opaque red pixel and one opaque grey pixel give 0.5.
    const auto saturation = [](const QPixmap &pixmap) {
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        double sum = 0;
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = QColor::fromRgba(image.pixel(x, y));
                // Transparent surroundings and faint edges would pull the mean down by the shape
                // of the icon and not by its colour.
                if (c.alpha() < 128)
                    continue;
                sum += c.hsvSaturationF();
                ++count;
            }
        // A picture with no opaque pixel gives 0 instead of a division by zero, and so fails the
        // check for colour.
        return count ? sum / count : 0.0;
    };
    for (const QString &name : builder.toolBars()) {
        QToolBar bar;
        ASSERT_TRUE(builder.populate(&bar, name));
        SCOPED_TRACE(name.toStdString());
        // Invalid until the first action with an icon sets it; the other icons of this bar are
        // compared with that one.
        QSize drawn;
        for (QAction *action : bar.actions()) {
            if (action->icon().isNull())
                continue;
            // actualSize() can give less than the size asked for but never more, so an icon that
            // has only smaller pictures stands out here.
            const QSize size = action->icon().actualSize(bar.iconSize());
            if (!drawn.isValid())
                drawn = size;
            EXPECT_EQ(size, drawn) << action->objectName().toStdString();
        }
    }
    for (const char *name : {"Debug.Go", "Debug.Break", "Debug.Continue", "Debug.StartActive", "BuildAndRun", "ScriptRun"}) {
        SCOPED_TRACE(name);
        const QIcon icon = table->command(name)->icon();
        const double normal = saturation(icon.pixmap(QSize(16, 16), QIcon::Normal));
        EXPECT_GT(normal, 0.4) << "an enabled command in colour";
        // Relative to the enabled icon: one with a mean of 0.6 needs a disabled picture below 0.3.
        EXPECT_LT(saturation(icon.pixmap(QSize(16, 16), QIcon::Disabled)), normal / 2);
    }
}

// Pictures of the menu bar with its File menu open and of the shipped tool bars, in each look:
// <build>/ui/docking/renders/shipped-<look>.png.
TEST_F(ShippedDefinition, RendersTheMenuBarAndToolBarsInEachLook)
{
    // The name is kept and not the pointer, because the application owns its style and deletes it
    // when another is set.
    const QString previous = QApplication::style()->name();
    for (const char *look : {"qt", "office2007", "mac"}) {
        SCOPED_TRACE(look);
        // The cast makes the inner choice a QStyle pointer, to which the other style's pointer can
        // convert.
        QStyle *style = QByteArray(look) == "office2007" ? new OmbrelOffice2007Style
                        : QByteArray(look) == "mac"      ? static_cast<QStyle *>(new OmbrelMacStyle)
                                                         : new OmbrelStyle;
        QApplication::setStyle(style);
        // Local to one pass, so the sheet and the bars it owns are gone before the next style is
        // set.
        QWidget sheet;
        sheet.resize(760, 560);
        auto *bar = new QMenuBar(&sheet);
        ASSERT_TRUE(builder.populate(bar, QStringLiteral("MainMenuBar")));
        bar->setGeometry(0, 0, 760, bar->sizeHint().height());
        // The running top edge of the next bar, as the sheet has no layout. With a menu bar 22
        // high and tool bars 30 high the tops are 26, 58 and 90. After the loop it lies just below
        // the last bar, where the menu is drawn.
        int y = bar->height() + 4;
        for (const QString &name : builder.toolBars()) {
            auto *tools = new QToolBar(&sheet);
            ASSERT_TRUE(builder.populate(tools, name));
            tools->setGeometry(0, y, 760, tools->sizeHint().height());
            y += tools->height() + 2;
        }
        QMenu *file = bar->actions().first()->menu();
        ASSERT_TRUE(file);
        sheet.show();
        file->adjustSize();
        // Lets pending layout and show events run before anything is drawn.
        QApplication::processEvents();
        // Sized in device pixels: at a ratio of 2 the 760 x 560 sheet needs 1520 x 1120. With the
        // ratio set on the image, drawing still uses the sheet's coordinates.
        QImage image(sheet.size() * sheet.devicePixelRatio(), QImage::Format_ARGB32);
        image.setDevicePixelRatio(sheet.devicePixelRatio());
        image.fill(Qt::white);
        sheet.render(&image);
        // The menu is a window of its own that rendering the sheet leaves out, so it is painted on
        // top afterwards. The painter is opened only now, as an image takes one painter at a time,
        // and is ended before saving.
        QPainter painter(&image);
        file->render(&painter, QPoint(4, y + 4));
        painter.end();
        EXPECT_TRUE(image.save(dravo::test::renderDir() + QStringLiteral("/shipped-%1.png").arg(QLatin1String(look))));
    }
    QApplication::setStyle(previous);
}

} // namespace
