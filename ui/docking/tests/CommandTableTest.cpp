// The command table against its golden list, running commands by name, the groups, and the
// action links of HTML pages.
#include "ui/docking/commands/Actions.h"

#include "foundation/QTxHost.h"
#include "foundation/UserData.h"
#include "foundation/images/ImageGetters.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/tests/CommandTableFixture.h"
#include "ui/docking/tests/DockingTestValues.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/actions/PropertyAction.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"

#include <gtest/gtest.h>

#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace {

// One row of commands.golden. goldenRows() fills the members by position, so their order here must
// match the order of the file's columns. A "-" in image, group, argument or key means that the
// command has none.
struct GoldenRow
{
    QString name, kind, image, group;
    int id;
    QString argument, text, key;
};

// Failures here are EXPECTs because a function that returns a value cannot use ASSERT. A file that
// does not open gives an empty list, and a malformed row is left out, so the caller's row count
// then stops the test as well.
QList<GoldenRow> goldenRows()
{
    QFile file(QStringLiteral(DRAVO_TEST_DATA "/commands.golden"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QList<GoldenRow> rows;
    while (!file.atEnd()) {
        // chopped(1) takes off the line feed, so the last row needs one too, or its key would lose
        // a character. Lines that begin with '#' are skipped, but a blank line is not: it splits
        // into one field and fails the count of 8.
        const QString line = QString::fromUtf8(file.readLine()).chopped(1);
        if (line.startsWith(u'#'))
            continue;
        const QStringList f = line.split(u'\t');
        EXPECT_EQ(f.size(), 8) << line.toStdString();
        if (f.size() == 8)
            rows.append({f[0], f[1], f[2], f[3], f[4].toInt(), f[5], f[6], f[7]});
    }
    return rows;
}

// Finds a built-in picture by its exact name. An unknown name records a failure and gives a null
// image, so the test that asked goes on to its other rows.
QImage picture(const QString &image)
{
    for (unsigned i = 0; i < dravo::images::imageCount; ++i)
        if (image == QLatin1String(dravo::images::imageTable[i].name))
            return dravo::images::imageTable[i].getter()->toImage();
    ADD_FAILURE() << "no image " << image.toStdString();
    return QImage();
}

using CommandTableTest = dravo::test::CommandTableFixture;

TEST_F(CommandTableTest, MakesTheCommandsOfTheGoldenList)
{
    // Rows and commands are compared by index, so the golden file also fixes the order of the
    // table. Both sizes are asserted first because the loop indexes both lists with one counter.
    const QList<GoldenRow> rows = goldenRows();
    ASSERT_EQ(rows.size(), Actions::commandCount);
    ASSERT_EQ(table->commands().size(), Actions::commandCount);
    QSet<QString> names;
    for (int i = 0; i < rows.size(); ++i) {
        const GoldenRow &row = rows[i];
        SCOPED_TRACE(row.name.toStdString());
        OmbrelAction *command = table->commands()[i];
        // Fatal, unlike the checks below: once a name is out of step, the remaining rows would be
        // compared with the wrong commands.
        ASSERT_EQ(command->objectName(), row.name);
        names.insert(row.name);
        // The table's own lookup and the static registry must both give this very object, not just
        // one with the same name.
        EXPECT_EQ(table->command(row.name), command);
        EXPECT_EQ(Actions::find(row.name), command);

        // The order of these tests decides the kind. A setting command is a toggle too, so it has
        // to be recognised before isToggleAction() is asked, or it would be reported as "toggle".
        const bool deferred = qobject_cast<DeferredOmbrelAction *>(command);
        const bool setting = qobject_cast<PropertyAction *>(command);
        const QString kind = deferred ? "deferred" : setting ? "setting" : command->isToggleAction() ? "toggle" : "plain";
        EXPECT_EQ(kind, row.kind);
        // A setting command takes its text from the short description of its property, so the text
        // column of the golden row is not compared for it.
        if (setting) {
            EXPECT_TRUE(command->isToggleAction());
            EXPECT_EQ(command->actionText(),
                      static_cast<PropertyAction *>(command)->propertyValue()->propertyClass()->shortDescription());
        } else {
            EXPECT_EQ(command->actionText(), row.text);
            EXPECT_EQ(command->menuTemplate(), row.text);
            EXPECT_EQ(command->menuText(), row.text) << "arguments are no part of the menu text";
        }
        EXPECT_EQ(command->accel().toString(), row.key == u"-" ? QString() : row.key);
        EXPECT_EQ(command->id(), row.id);
        EXPECT_EQ(command->argument(), row.argument == u"-" ? QString() : row.argument);
        EXPECT_TRUE(command->isEnabled());
        EXPECT_FALSE(command->isChecked()) << "toggles start off";

        // The extra test for a non-null group matters if the table had no group object: an
        // ungrouped command would then compare equal to null and be reported as "outline".
        const QString group = command->actionGroup() == table->outlineViewGroup() && command->actionGroup()
                                  ? "outline"
                              : command->actionGroup() == table->textSizeGroup() && command->actionGroup() ? "textsize"
                                                                                                          : "-";
        EXPECT_EQ(group, row.group);
        // A grouped command is a child of its group, any other a child of the window. Both
        // branches are cast to QObject so that the conditional has one type.
        EXPECT_EQ(command->parent(), row.group == u"-" ? static_cast<QObject *>(&window)
                                                       : static_cast<QObject *>(command->actionGroup()));

        if (row.image == u"-") {
            EXPECT_TRUE(command->icon().isNull());
        } else if (row.image != u"composite") {
            const QImage image = picture(row.image);
            // The icon is asked for at the picture's own size to avoid scaling, and the result is
            // converted to the picture's format because a pixmap may store its pixels in another
            // one.
            EXPECT_EQ(command->icon().pixmap(image.size()).toImage().convertToFormat(image.format()), image);
        } else {
            // A composite icon has no single picture to compare with, so it just has to exist
            // here.
            EXPECT_FALSE(command->icon().isNull());
        }
        // The golden id of a deferred command is also its position among the build commands.
        // buildCommand() maps position to command and buildPosition() maps back, giving -1 for a
        // command that is not deferred.
        if (deferred) {
            EXPECT_EQ(table->buildCommand(row.id), command);
        }
        EXPECT_EQ(table->buildPosition(command), deferred ? row.id : -1);
    }
    // A name that occurred twice would be stored once in the set and leave it smaller than the
    // table.
    EXPECT_EQ(names.size(), Actions::commandCount) << "every name once";
    for (int digit = 0; digit < 10; ++digit)
        EXPECT_EQ(table->setArgumentCommand(digit)->objectName(), QStringLiteral("EditSetArgument%1").arg(digit));
    // The digits run from 0 to 9, so the name that a tenth step would form must not exist.
    EXPECT_EQ(table->command("EditSetArgument10"), nullptr);
    EXPECT_TRUE(table->outlineViewGroup()->objectName().isEmpty());
    EXPECT_TRUE(table->textSizeGroup()->objectName().isEmpty());
    EXPECT_EQ(table->outlineViewGroup()->parent(), &window);
    EXPECT_EQ(table->textSizeGroup()->parent(), &window);
}

TEST_F(CommandTableTest, SharesIconsAndSetsShiftAndFocusCommands)
{
    for (const auto &trio : {QStringList{"HelpNextTopic", "Waypoint.Forward", "Browser.Forward"},
                             QStringList{"HelpPrevTopic", "Waypoint.Back", "Browser.Back"}}) {
        // Copies of one QIcon share a cache key, while icons built separately from the same
        // picture do not. Equal keys therefore show that the three commands share a single icon.
        const qint64 key = table->command(trio[0])->icon().cacheKey();
        for (const QString &name : trio)
            EXPECT_EQ(table->command(name)->icon().cacheKey(), key) << name.toStdString();
    }
    const QIcon forward = table->command("HelpNextTopic")->icon();
    EXPECT_EQ(forward.pixmap(16, 16, QIcon::Normal).toImage(), picture("BlueCircleForward"));
    // Qt makes up a greyed picture when an icon has none for the disabled mode, so comparing with
    // the stored one shows that it was really added.
    EXPECT_EQ(forward.pixmap(16, 16, QIcon::Disabled).toImage(), picture("BlueCircleForwardDisabled"));
    const QIcon go = table->command("Debug.Go")->icon();
    const QImage big = picture("DebugStartBigHot");
    // Active mode at the big picture's size must give the hot picture, while normal mode at 16 by
    // 16 gives the small one. Both come from the same icon, chosen by mode and size.
    EXPECT_EQ(go.pixmap(big.size(), QIcon::Active).toImage(), big);
    EXPECT_EQ(go.pixmap(16, 16, QIcon::Normal).toImage(), picture("DebugGo"));

    EXPECT_EQ(table->command("Debug.Go")->shiftAction(), table->command("DebugResetActive"));
    // Going through the whole table also checks that no command besides the three step commands
    // has the flag.
    for (const OmbrelAction *command : table->commands()) {
        const QString name = command->objectName();
        const bool focus = name == u"Debug.StepInto" || name == u"Debug.StepOver" || name == u"Debug.StepOut";
        EXPECT_EQ(table->command(name)->autoFocus(), focus) << name.toStdString();
    }
    // Plain commands whose names sound like switches are no toggles.
    for (const char *name : {"EditToggleReadOnly", "EditToggleVisibleWhitespace", "ViewToggleDockTitles",
                             "BookmarkToggle", "BreakpointToggle"})
        EXPECT_FALSE(table->command(name)->isToggleAction()) << name;
}

TEST_F(CommandTableTest, RunsEnabledCommandsByExactName)
{
    OmbrelAction *undo = table->command("EditUndo");
    QSignalSpy activated(undo, &OmbrelAction::activated);
    table->activate("EditUndo");
    EXPECT_EQ(activated.count(), 1);
    // Wrong case, an empty name, a trailing blank and an unknown name must each be ignored, so the
    // count stays at the 1 reached above.
    for (const char *name : {"editundo", "EDITUNDO", "", "EditUndo ", "NoSuchCommand"})
        table->activate(QString::fromLatin1(name));
    EXPECT_EQ(activated.count(), 1);
    // Disabling has to stop a run by name as well, not just a click in a menu.
    undo->setEnabled(false);
    table->activate("EditUndo");
    EXPECT_EQ(activated.count(), 1);

    // A toggle command is run, not switched.
    OmbrelAction *full = table->command("ViewFullScreen");
    // Two spies tell running from switching: activate() must emit activated once and leave the
    // checked state alone. trigger() does switch this command, as the test of unhandled commands
    // shows.
    QSignalSpy fullActivated(full, &OmbrelAction::activated);
    QSignalSpy toggled(full, &QAction::toggled);
    table->activate("ViewFullScreen");
    EXPECT_EQ(fullActivated.count(), 1);
    EXPECT_EQ(toggled.count(), 0);
    EXPECT_FALSE(full->isChecked());

    // Deferred build commands end in deferredActivated, outside any nested event loop.
    for (int position : {0, 15, 27}) {
        // No events are processed between the call and the count, so deferredActivated must have
        // been emitted by the time activate() returns.
        QSignalSpy deferred(table->buildCommand(position), &DeferredOmbrelAction::deferredActivated);
        table->activate(table->buildCommand(position)->objectName());
        EXPECT_EQ(deferred.count(), 1) << position;
    }
    EXPECT_EQ(table->buildCommand(15)->objectName(), "BuildLink");
    EXPECT_EQ(table->buildCommand(27)->objectName(), "ExportBuildSelectionOnly");
}

TEST_F(CommandTableTest, GroupsAreExclusive)
{
    for (const QStringList &group : {QStringList{"BrowserLargestTextSize", "BrowserSmallestTextSize"},
                                     QStringList{"OutlineWindowStructureView", "OutlineWindowPreviewView"}}) {
        // The first command is switched on beforehand so that the second has something to switch
        // off. Without this step the check below would pass even for commands that share no group.
        table->command(group[0])->setOn(true);
        table->command(group[1])->setOn(true);
        EXPECT_FALSE(table->command(group[0])->isOn()) << group[0].toStdString();
        EXPECT_TRUE(table->command(group[1])->isOn());
    }
}

TEST_F(CommandTableTest, SettingCommandsSwitchTheirSettings)
{
    auto *matchCase = qobject_cast<PropertyAction *>(table->command("EditFindToggleMatchCase"));
    ASSERT_NE(matchCase, nullptr);
    // The command must hold the environment's own value object, not a copy, or switching it would
    // leave the setting unchanged.
    EXPECT_EQ(matchCase->propertyValue(), environment->textEditorFindMatchCase);
    // Switching to the opposite of the present state makes the check independent of the setting's
    // default.
    matchCase->setOn(!matchCase->isOn());
    EXPECT_EQ(environment->textEditorFindMatchCase->toBool(), matchCase->isOn());
    EXPECT_EQ(qobject_cast<PropertyAction *>(table->command("BuildShowRawErrorOutput"))->propertyValue(),
              environment->buildShowUnparsedErrorOutput);

    // Without settings the table binds values of its own.
    table.reset();
    // The global is cleared before the new table is built, since the table looks for its settings
    // while it makes the commands. The fixture still owns the settings object, so the pointer can
    // be put back at the end.
    environment = nullptr;
    // Declared before the table so that it outlives it: it serves as the table's parent.
    QObject other;
    Actions bare(&other);
    auto *own = qobject_cast<PropertyAction *>(bare.command("BuildAutoBuildBeforeDebug"));
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(own->isOn());
    own->setOn(true);
    EXPECT_TRUE(own->propertyValue()->toBool());
    environment = settings.get();
}

// Commands of parts of the IDE that are not there are disabled and do nothing, whichever way
// they are triggered.
TEST_F(CommandTableTest, CommandsWithoutHandlersAreDisabledAndHarmless)
{
    int opened = 0, built = 0, full = 0;
    QObject context;
    EXPECT_TRUE(table->connectCommand("FileOpenFile", &context, [&] { ++opened; }));
    EXPECT_TRUE(table->connectCommand("BuildBuildSolution", &context, [&] { ++built; }));
    // An unwanted switch to off would take 10 away, so the sum of 1 expected below cannot come
    // from a mix of on and off calls.
    EXPECT_TRUE(table->connectToggle("ViewFullScreen", &context, [&](bool on) { full += on ? 1 : -10; }));
    EXPECT_FALSE(table->connectCommand("NoSuchCommand", &context, [] {}));
    // Must come after the connections: at this point a command without a handler is disabled, and
    // the three connected ones have to be known by then.
    table->disableUnhandled();

    int enabled = 0;
    // Each command is run in three ways. The enabled state is read first, so that nothing a run
    // does can affect the count.
    for (OmbrelAction *command : table->commands()) {
        if (command->isEnabled())
            ++enabled;
        command->trigger();
        command->activate();
        table->activate(command->objectName());
    }
    EXPECT_EQ(enabled, 3 + 7) << "three connected, seven bound to settings";
    EXPECT_EQ(opened, 3) << "trigger(), activate() and the table's activate";
    EXPECT_EQ(built, 3);
    EXPECT_TRUE(table->command("ViewFullScreen")->isOn());
    // The handler ran once although the command was run three times: trigger() switched it on,
    // while the two activations left its state alone and so reported no change.
    EXPECT_EQ(full, 1);
    EXPECT_FALSE(table->command("EditUndo")->isEnabled());
    // A setting command counts as handled without any connection, because its work is to switch
    // its property.
    EXPECT_TRUE(table->isHandled("EditFindToggleMatchCase"));
}

// The registry keeps working for actions registered by others, and forgets destroyed ones.
TEST_F(CommandTableTest, RegistryForgetsDestroyedActions)
{
    auto run = std::make_unique<QAction>();
    Actions::add("TestRun", run.get());
    EXPECT_EQ(Actions::find("TestRun"), run.get());
    Actions::setEnabled("TestRun", false);
    EXPECT_FALSE(run->isEnabled());
    run.reset();
    EXPECT_EQ(Actions::find("TestRun"), nullptr);
    // Neither enabling nor removing a name whose action is gone may touch the old pointer.
    Actions::setEnabled("TestRun", true);
    Actions::remove("TestRun");

    QObject other;
    auto second = std::make_unique<Actions>(&other);
    // A table made later takes the names over: the registry now gives its EditUndo, although the
    // fixture's table still has one.
    EXPECT_EQ(Actions::find("EditUndo"), second->command("EditUndo"));
}

// "action://" links run commands only from pages of the installation's help directory; a page
// of a downloaded package, a feed, the web or a generated page cannot run any.
TEST_F(CommandTableTest, ActionLinksRunOnlyFromTheInstallationsHelpPages)
{
    const QString root = dir.filePath(QStringLiteral("install"));
    const QString packages = dir.filePath(QStringLiteral("user/packages/board/html"));
    ASSERT_TRUE(QDir().mkpath(root + "/bin") && QDir().mkpath(root + "/html/sub") && QDir().mkpath(packages)
                && QDir().mkpath(root + "/html-extra"));
    const auto touch = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly);
    };
    // The package page and the html-extra page really exist, so their refusal below is due to
    // where they are and not to a missing file.
    ASSERT_TRUE(touch(root + "/html/home.htm") && touch(root + "/html/sub/page.htm") && touch(packages + "/index.htm")
                && touch(root + "/html-extra/page.htm"));
    // A link inside the help directory that leads out of it.
    ASSERT_TRUE(QFile::link(packages, root + "/html/linked"));
    // The help directory is found from the program's path: bin/ide leads to the html directory
    // next to bin. No ide file is created, as the path alone is enough.
    QTx::setApplicationPath(QFile::encodeName(root + "/bin/ide").constData(), 1);

    struct Case
    {
        const char *what;
        QUrl page;
        bool runs;
    };
    // Comparing path text alone would not pass these cases. "html-extra" begins with the same
    // characters as "html", "html/../html-extra" begins inside the help directory and ends outside
    // it, and "html/linked" shows its true place once the link is resolved.
    const Case cases[] = {
        {"help home page", QUrl::fromLocalFile(root + "/html/home.htm"), true},
        {"help page below it", QUrl::fromLocalFile(root + "/html/sub/page.htm"), true},
        {"page of a downloaded package", QUrl::fromLocalFile(packages + "/index.htm"), false},
        {"package page through a link in the help directory", QUrl::fromLocalFile(root + "/html/linked/index.htm"),
         false},
        {"climbing out with ..", QUrl::fromLocalFile(root + "/html/../html-extra/page.htm"), false},
        {"directory with the same beginning", QUrl::fromLocalFile(root + "/html-extra/page.htm"), false},
        {"missing page", QUrl::fromLocalFile(root + "/html/none.htm"), false},
        {"web page", QUrl("https://example.com/html/home.htm"), false},
        {"feed", QUrl("http://example.com/news.rss"), false},
        {"generated page", QUrl("dynamic://packages/list"), false},
        {"no page", QUrl(), false},
    };
    QSignalSpy undo(table->command("EditUndo"), &OmbrelAction::activated);
    for (const Case &c : cases) {
        // The count is taken anew for each case, so the return value and the actual run are
        // checked together: a link that reports false must not have run anything.
        const int before = undo.count();
        EXPECT_EQ(table->activateLink("action://EditUndo", c.page), c.runs) << c.what;
        EXPECT_EQ(undo.count() - before, c.runs ? 1 : 0) << c.what;
    }
    // The name: the text after "action://" with the slashes taken out.
    EXPECT_EQ(Actions::linkCommandName("action://Edit/Undo/"), "EditUndo");
    // Backslashes are taken out like slashes, while the dot stays because it is part of the
    // command's name.
    EXPECT_EQ(Actions::linkCommandName("action://Debug.Go\\"), "Debug.Go");
    // Another scheme gives a null name, which isNull() tells apart from an empty one.
    EXPECT_TRUE(Actions::linkCommandName("https://x/EditUndo").isNull());
    const QUrl home = QUrl::fromLocalFile(root + "/html/home.htm");
    EXPECT_FALSE(table->activateLink("qv://EditUndo", home));
    EXPECT_TRUE(table->activateLink("action://Edit/Undo", home));
    // Two runs from the accepted pages in the table and one from the link with a slash inside; the
    // "qv" link added none.
    EXPECT_EQ(undo.count(), 3);
    // The path is set through a static call and stays set after the test, so it is moved off the
    // installation that is about to be deleted with the temporary directory.
    QTx::setApplicationPath(QFile::encodeName(dir.filePath("nowhere/bin/ide")).constData(), 1);
}

} // namespace
