// Menus, tool bars and context menus filled from the GUI definition, compared with xmllint's
// reading of the same definitions; cyclic references; setting-bound items; declared tools; the
// tool bar's per-perspective settings in the settings store.
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/guibuilder/MenuTitle.h"
#include "ui/toolkit/guibuilder/Tool.h"
#include "ui/toolkit/guibuilder/ToolkitServices.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/OmbrelToolBar.h"

#include "WidgetSupport.h"

#include "foundation/Bookmark.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "tests/common/TestUtil.h"
#include "ui/toolkit/tests/XPathSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QMenuBar>
#include <QWidgetAction>

#include <memory>

using namespace dravo::test;

namespace {

// Both sides of the comparisons read this one file: SetUp loads it into the builder, and the
// expected listings query it again through xpath().
const QString kFixture = sourcePath(QStringLiteral("ui/toolkit/tests/data/population.xml"));

// The structure population should give for the children of the node set, read from the file by
// xmllint alone: one line per item, separator, title and check item, a submenu as its caption
// and its indented lines (a menu without any line is left out). Check items read the test's
// settings table.
QStringList expectedListing(const QString &file, const QString &parent, const QMap<QString, QString> &checks,
                            const QString &indent = QString())
{
    QStringList lines;
    const int n = xpath(file, QStringLiteral("count(%1/*)").arg(parent)).toInt();
    for (int i = 1; i <= n; ++i) {
        const QString node = QStringLiteral("%1/*[%2]").arg(parent).arg(i);
        const QString tag = xpath(file, QStringLiteral("name(%1)").arg(node));
        if (tag == u"item") {
            // An item element carries just a name; its visible text is looked up in the message
            // scheme. The name is spliced between single quotes, so names in the definition must
            // not contain an apostrophe.
            const QString name = xpath(file, QStringLiteral("string(%1/@name)").arg(node));
            lines << indent + QStringLiteral("item ")
                         + xpath(file, QStringLiteral("string(//messagescheme/item[@name='%1']/menu)").arg(name));
        } else if (tag == u"separator") {
            lines << indent + QStringLiteral("separator");
        } else if (tag == u"title") {
            lines << indent + QStringLiteral("title ") + xpath(file, QStringLiteral("string(%1/@text)").arg(node));
        } else if (tag == u"property") {
            // A key missing from the table gives an empty string, so the line holds the indent
            // alone and the comparison fails visibly instead of passing over the item.
            lines << indent + checks.value(xpath(file, QStringLiteral("string(%1/@key)").arg(node)));
        } else if (tag == u"menu") {
            QString source = node;
            QString caption = xpath(file, QStringLiteral("string(%1/@caption)").arg(node));
            // A name attribute makes the menu a reference: its lines come from the definition of
            // that name, while a caption on the reference itself wins over the definition's.
            // Without a name the element's own children are listed.
            if (xpath(file, QStringLiteral("boolean(%1/@name)").arg(node)) == u"true") {
                const QString name = xpath(file, QStringLiteral("string(%1/@name)").arg(node));
                source = QStringLiteral("//*[starts-with(name(),'define')][@name='%1']").arg(name);
                if (caption.isEmpty())
                    caption = xpath(file, QStringLiteral("string(%1/@caption)").arg(source));
            }
            // The inner lines are built before the caption is written, because whether the caption
            // appears depends on them. The recursion follows references as they stand, so it may
            // be used on acyclic definitions; the test of cycles compares with literal lists
            // instead.
            const QStringList inner = expectedListing(file, source, checks, indent + QStringLiteral("  "));
            if (!inner.isEmpty())
                lines << indent + QStringLiteral("menu ") + caption << inner;
        }
    }
    return lines;
}

// What population made, in the same form.
QStringList actualListing(const QWidget *widget, const QString &indent = QString())
{
    QStringList lines;
    const QList<QAction *> actions = widget->actions();
    for (QAction *action : actions) {
        // The submenu test comes first, so an action that opens a menu is listed by its contents
        // whatever else it is. The text is trimmed because menu-bar titles carry padding that the
        // captions in the definition lack.
        if (action->menu()) {
            lines << indent + QStringLiteral("menu ") + action->text().trimmed();
            lines << actualListing(action->menu(), indent + QStringLiteral("  "));
        } else if (action->isSeparator()) {
            lines << indent + QStringLiteral("separator");
        } else if (auto *item = qobject_cast<QWidgetAction *>(action)) {
            // A MenuTitle gives its text, and the tool bar's decoration gives no line because no
            // element of the definition stands for it. Another widget, or none, yields "widget", a
            // line expectedListing() never produces, so an unexpected one makes the comparison
            // fail.
            if (auto *title = dynamic_cast<MenuTitle *>(item->defaultWidget()))
                lines << indent + QStringLiteral("title ") + title->text();
            else if (!qobject_cast<ToolBarDecoration *>(item->defaultWidget()))
                lines << indent + QStringLiteral("widget");
        } else if (action->isCheckable()) {
            // The wording has to match checks() exactly, as in "check Show Tips on".
            lines << indent + QStringLiteral("check %1 %2").arg(action->text(), action->isChecked() ? "on" : "off");
        } else {
            lines << indent + QStringLiteral("item ") + action->text();
        }
    }
    return lines;
}

// Stands in for the application's main window. There is no window object behind it, and a test
// switches perspective by assigning the field, which activePerspective() returns on its next call.
struct FakeWindow : ToolkitWindowServices
{
    QObject *window() override { return nullptr; }
    QString activePerspective() const override { return perspective; }
    QString buildConfiguration() const override { return QStringLiteral("Debug"); }
    QString perspective = QStringLiteral("Standard");
};

// The fixture's definition with fresh settings stores, two Boolean settings on a page (so that
// findProperty knows them) and the fixture's commands registered.
class PopulationTest : public ::testing::Test
{
protected:
    // A failed load ends SetUp at once and gtest then skips the test body but still runs TearDown,
    // which therefore has to cope with members that were not yet created.
    void SetUp() override
    {
        builder = std::make_unique<GUIBuilder>();
        // The global is a plain pointer to the object that the fixture owns, so it has to be
        // cleared before the builder goes.
        guiBuilder = builder.get();
        ASSERT_TRUE(builder->load(kFixture)) << builder->errorText().toStdString();
        // This connection carries a changed setting to the check items in populated menus. Without
        // it an item would not follow a value set from elsewhere.
        QObject::connect(settings.get(), &EnvironmentSettings::settingChanged, builder.get(),
                         &GUIBuilder::environmentSettingChanged);
        // The property classes are made before the values, which are given plain pointers to them.
        // Wrap Lines has false as its last argument and starts unchecked, which the check-item
        // test relies on.
        tipsClass = std::make_unique<PropertyClass>(QStringLiteral("Test/Show Tips"), QStringLiteral("Test"), QString(),
                                                    QStringLiteral("Show Tips"), QString(), true);
        wrapClass = std::make_unique<PropertyClass>(QStringLiteral("Test/Wrap Lines"), QStringLiteral("Test"),
                                                    QString(), QStringLiteral("Wrap Lines"), QString(), false);
        tips = std::make_unique<EnvironmentPropertyValue>(tipsClass.get(), EnvironmentPropertyValue::ProductScope);
        wrap = std::make_unique<EnvironmentPropertyValue>(wrapClass.get(), EnvironmentPropertyValue::ProductScope);
        // The commands are made after the load and receive just a name, so the texts they show
        // come from the definition. Population and findObject() refer to them by these names.
        for (const char *name : {"FileNew", "FileOpen", "FileSave", "EditCut", "EditCopy", "BuildBuild", "BuildClean"})
            actions.push_back(std::make_unique<OmbrelAction>(nullptr, name));
        toolkitWindowServices = &window;
    }
    void TearDown() override
    {
        // The globals are cleared before the objects behind them are destroyed, and the commands
        // go while the builder still exists. The values are reset here, ahead of their property
        // classes, which last until the fixture itself is destroyed. Resetting an empty pointer
        // does nothing, so this also works after a SetUp that stopped early.
        toolkitWindowServices = nullptr;
        actions.clear();
        wrap.reset();
        tips.reset();
        guiBuilder = nullptr;
        stringProvider = nullptr;
        builder.reset();
    }
    QMap<QString, QString> checks() const
    {
        // The states are read at the moment of the call, so the expected lines match the current
        // settings and not the defaults.
        return {{QStringLiteral("Test/Show Tips"), QStringLiteral("check Show Tips ") + (tips->toBool() ? "on" : "off")},
                {QStringLiteral("Test/Wrap Lines"), QStringLiteral("check Wrap Lines ") + (wrap->toBool() ? "on" : "off")}};
    }

    // Members are destroyed in reverse order, so the settings stores outlive the builder, the
    // property classes and the values declared below them.
    SettingsScope settings;
    std::unique_ptr<GUIBuilder> builder;
    std::unique_ptr<PropertyClass> tipsClass, wrapClass;
    std::unique_ptr<EnvironmentPropertyValue> tips, wrap;
    std::vector<std::unique_ptr<OmbrelAction>> actions;
    FakeWindow window;
};

TEST_F(PopulationTest, MenusAndToolBarsEqualXmllintListingOfTheDefinitions)
{
    QMainWindow main;
    WarningCapture warnings; // the fixture's empty "Nothing" menu is dropped without a word
    ASSERT_TRUE(builder->populate(main.menuBar(), QStringLiteral("MainMenuBar")));
    EXPECT_EQ(actualListing(main.menuBar()),
              expectedListing(kFixture, QStringLiteral("//definemenubar[@name='MainMenuBar']"), checks()));
    // Menu-bar titles are padded with a blank on each side.
    EXPECT_EQ(main.menuBar()->actions().value(0)->text(), QStringLiteral(" File "));

    const QStringList bars = builder->toolBars();
    QStringList expectedBars;
    // The parentheses make the index count over the whole document. Without them [2] would mean
    // the second tool bar within its own parent. The comparison also fixes the order of toolBars()
    // as document order.
    for (int i = 1, n = xpath(kFixture, QStringLiteral("count(//definetoolbar)")).toInt(); i <= n; ++i)
        expectedBars << xpath(kFixture, QStringLiteral("string((//definetoolbar)[%1]/@name)").arg(i));
    EXPECT_EQ(bars, expectedBars);
    for (const QString &name : bars) {
        // The main window is the parent and deletes the bar at the end of the test.
        auto *bar = new OmbrelToolBar(&main, name.toUtf8().constData());
        main.addToolBar(bar);
        ASSERT_TRUE(builder->populate(bar, name));
        EXPECT_EQ(bar->windowTitle(), xpath(kFixture, QStringLiteral("string(//definetoolbar[@name='%1']/@caption)").arg(name)));
        EXPECT_EQ(actualListing(bar),
                  expectedListing(kFixture, QStringLiteral("//definetoolbar[@name='%1']").arg(name), checks()));
        // The decoration ends the bar.
        auto *last = qobject_cast<QWidgetAction *>(bar->actions().constLast());
        ASSERT_NE(last, nullptr);
        auto *decoration = qobject_cast<ToolBarDecoration *>(last->defaultWidget());
        ASSERT_NE(decoration, nullptr);
        EXPECT_EQ(decoration->width(), 3);
    }

    OmbrelPopupMenu context(nullptr, "ProjectContextMenu");
    ASSERT_TRUE(builder->populate(&context, QStringLiteral("ProjectContextMenu")));
    EXPECT_EQ(actualListing(&context),
              expectedListing(kFixture, QStringLiteral("//definemenu[@name='ProjectContextMenu']"), checks()));
    // Checked after the last population, so it covers the menu bar, the tool bars and the context
    // menu together.
    EXPECT_TRUE(warnings.messages().isEmpty()) << warnings.messages().join(u'\n').toStdString();

    // Paths of actions placed while the menu bar was populated; a tool-bar place adds none.
    EXPECT_EQ(builder->menuPath(GUIBuilder::findObject(QStringLiteral("FileNew"))), QStringLiteral("File > New"));
    // Mnemonic marks do not appear in a path: the action's text is "Cu&t", its path ends in "Cut".
    EXPECT_EQ(builder->menuPath(GUIBuilder::findObject(QStringLiteral("EditCut"))), QStringLiteral("Edit > Cut"));
    EXPECT_EQ(builder->menuPath(GUIBuilder::findObject(QStringLiteral("BuildBuild"))), QStringLiteral("Build Project"));

    main.resize(420, 120);
    main.show();
    renderToFile(&main, QStringLiteral("population-main-window.png"));
    // The menus are never popped up, so they are given their preferred size by hand before being
    // drawn. The pictures are for looking at; nothing here compares them.
    QMenu *file = main.menuBar()->actions().value(0)->menu();
    file->resize(file->sizeHint());
    renderToFile(file, QStringLiteral("population-file-menu.png"));
    context.resize(context.sizeHint());
    renderToFile(&context, QStringLiteral("population-context-menu.png"));
}

TEST_F(PopulationTest, CheckItemsFollowTheirSettingWhileTheirMenuLives)
{
    // Made on the heap because the test destroys the menu halfway through.
    auto *menu = new OmbrelPopupMenu(nullptr, "ProjectContextMenu");
    builder->populate(menu, QStringLiteral("ProjectContextMenu"));
    QAction *check = nullptr;
    for (QAction *a : menu->actions())
        if (a->isCheckable())
            check = a;
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->isChecked());
    // Triggering a checkable action toggles it, and the new state has to reach both the property
    // value and the store, where true is written as "Yes".
    check->trigger();
    EXPECT_TRUE(wrap->toBool());
    EXPECT_EQ(settings->getSettings(1)->readEntry(QStringLiteral("Test/Wrap Lines")), QStringLiteral("Yes"));
    EXPECT_TRUE(check->isChecked());
    // Now the other direction: the value changes first, and the item follows through the
    // settingChanged connection made in SetUp.
    wrap->setValue(false);
    EXPECT_FALSE(check->isChecked());
    // The menu takes its items with it, so check must not be used after this. The change below
    // runs the same notification with the item gone.
    delete menu;
    wrap->setValue(true); // reaches no destroyed item
    EXPECT_TRUE(wrap->toBool());
}

TEST_F(PopulationTest, CyclicReferencesAreReportedAndSkipped)
{
    // The fixture's commands keep the fixture's texts.
    CatalogueScope cycle(R"(<ombrel>
        <definemenu name="A" caption="A"><item name="EditCut"/><menu name="B"/></definemenu>
        <definemenu name="B" caption="B"><menu name="A"/><item name="EditCopy"/></definemenu>
        <definetoolbar name="T" caption="T"><dropdown action="EditCut" menu="T"/><item name="EditCut"/></definetoolbar>
        </ombrel>)");
    WarningCapture warnings;
    OmbrelPopupMenu menu;
    // Population succeeds although an element is dropped. A places Cut and enters B; B's reference
    // back to A is already on the chain A > B, so it is skipped, and B goes on to place Copy.
    ASSERT_TRUE(guiBuilder->populate(&menu, QStringLiteral("A")));
    EXPECT_EQ(actualListing(&menu), (QStringList{QStringLiteral("item Cu&t"), QStringLiteral("menu B"),
                                                 QStringLiteral("  item &Copy")}));
    QMainWindow main;
    OmbrelToolBar bar(&main, "T");
    ASSERT_TRUE(guiBuilder->populate(&bar, QStringLiteral("T")));
    // The dropdown names the bar it stands in, so the whole element is skipped, its Cut action
    // included. The single line comes from the plain item after it.
    EXPECT_EQ(actualListing(&bar), QStringList{QStringLiteral("item Cu&t")});
    EXPECT_EQ(warnings.take(),
              (QStringList{QStringLiteral("GUIBuilder::iterateAndPopulate(): definition A refers to itself (A > B > A); element skipped."),
                           QStringLiteral("GUIBuilder::iterateAndPopulate(): definition T refers to itself (T > T); element skipped.")}));
    // A name left on the chain would make a later population of that definition look like a cycle,
    // so the chain must be empty again even after skipped elements.
    EXPECT_TRUE(guiBuilder->populationChain().isEmpty());
}

TEST_F(PopulationTest, ContextMenuFromALargeDefinitionUsesTheFirstDefinitionOfEachName)
{
    // Builds 2000 small definitions, Context0 to Context1999, then a second Context1999 with a
    // different title, so that the listing shows which of the two was taken.
    QByteArray xml = "<ombrel>";
    for (int i = 0; i < 2000; ++i)
        xml += QStringLiteral("<definemenu name=\"Context%1\"><title text=\"T%1\"/><item name=\"EditCut\"/><separator/></definemenu>")
                   .arg(i)
                   .toUtf8();
    xml += "<definemenu name=\"Context1999\"><title text=\"later\"/></definemenu></ombrel>";
    CatalogueScope big(xml);
    // The name looked up stands near the end of the document, the longest way for a search that
    // walks from the start. No time limit is asserted; a slow lookup would show in the running
    // time.
    for (int i = 0; i < 1000; ++i) {
        OmbrelPopupMenu menu;
        ASSERT_TRUE(guiBuilder->populate(&menu, QStringLiteral("Context1999")));
        ASSERT_EQ(actualListing(&menu),
                  (QStringList{QStringLiteral("title T1999"), QStringLiteral("item Cu&t"), QStringLiteral("separator")}));
    }
    // A search from a node other than the document still walks from there.
    const QDomElement later = guiBuilder->findElement(
        guiBuilder->findElement(guiBuilder->document(), QStringLiteral("Context1999")).nextSibling(),
        QStringLiteral("Context1999"));
    // The inner search finds the first Context1999, whose next sibling is the duplicate. Starting
    // there returns that very node, so the start node itself counts as a match.
    EXPECT_EQ(later.firstChildElement().attribute(QStringLiteral("text")), QStringLiteral("later"));
}

TEST_F(PopulationTest, TemplatesGetOneLineNamesAndKeepTheirLineBreaks)
{
    CatalogueScope templates(R"(<ombrel><definemenu name="Templates">
        <template><key>  for   </key><expansion>for (|;;)\n{\n}</expansion></template>
        <template name="R&amp;D"><expansion>x</expansion></template>
        </definemenu></ombrel>)");
    OmbrelPopupMenu menu;
    // In the raw string above, \n is a backslash and a letter, not a line break. The builder turns
    // these pairs into real breaks, as the expected expansion below shows.
    guiBuilder->populate(&menu, QStringLiteral("Templates"));
    ASSERT_EQ(menu.actions().size(), 2);
    // A template without a name is labelled from its expansion: the caret mark | becomes an
    // ellipsis and each line break a blank, so "for (|;;)", "{" and "}" join into one line. The
    // trimmed key follows after a tab, which Qt menus use to set off the shortcut column.
    EXPECT_EQ(menu.actions()[0]->text(), QStringLiteral("for (\u2026;;) { }\tfor\u21E5"));
    // A given name is used as it is, with & doubled because a single one would mark a mnemonic.
    // With no key there is no tab part.
    EXPECT_EQ(menu.actions()[1]->text(), QStringLiteral("R&&D"));
    ASSERT_EQ(guiBuilder->codeTemplates().size(), 2);
    EXPECT_EQ(guiBuilder->codeTemplates()[0].expansion, QStringLiteral("for (|;;)\n{\n}"));
    EXPECT_EQ(guiBuilder->codeTemplates()[0].key, QStringLiteral("for"));
    // Choosing an entry hands on its template, for the editor in front to insert.
    ASSERT_EQ(guiBuilder->codeTemplateItems().size(), 2);
    // Items and templates share their index, so entry 1 of one list belongs to entry 1 of the
    // other.
    EXPECT_EQ(guiBuilder->codeTemplateItems()[1], menu.actions()[1]);
    QStringList chosen;
    // As the connection's context object, receiver ends the connection when it is destroyed. It is
    // declared after chosen and so goes first, and the lambda cannot run with a dead reference.
    QObject receiver;
    QObject::connect(guiBuilder, &GUIBuilder::codeTemplateChosen, &receiver,
                     [&chosen](const CodeEditTemplate &t) { chosen << t.name + QLatin1Char('=') + t.expansion; });
    // Triggered in reverse order, so the result shows that an entry delivers its own template. The
    // name handed on has a single &, as the doubling belongs to the menu text.
    menu.actions()[1]->trigger();
    menu.actions()[0]->trigger();
    EXPECT_EQ(chosen, (QStringList{QStringLiteral("R&D=x"), QStringLiteral("for (\u2026;;) { }=for (|;;)\n{\n}")}));
}

// A tool that records what it was bound to.
class RecordingTool : public Tool
{
public:
    RecordingTool(const ExternalToolDeclaration &d)
        : Tool(d.parent, d.name.toUtf8().constData())
        , declaration(d)
    {
    }
    // The two overloads leave different marks in bound, so a test can tell whether a tool was
    // bound to a bookmark or to a project element with a configuration.
    void setToolArgument(const Bookmark &) override { bound = QStringLiteral("bookmark"); }
    void setToolArgument(ProjectElement *, const QString &configuration) override { bound = configuration; }
    ExternalToolDeclaration declaration;
    QString bound;
};

TEST_F(PopulationTest, DeclaredToolsAppearAfterTheBuiltInOnesInOpenWithMenus)
{
    CatalogueScope tools(R"(<ombrel><tools>
        <item name="Lint" wait="YES"><menu>&amp;Lint</menu><message> Linting
</message><commands>
  splint $(InputPath)  
</commands><match>*.c</match></item>
        <item name="View" wait="no"><menu>View</menu><commands>before<line>one</line></commands></item>
        <item name="Plain"><menu>Plain</menu></item>
        <other/>
        </tools></ombrel>)");
    // This vector owns the tools, and the maker hands out plain pointers. Growing the vector moves
    // the owners, not the tools, so pointers handed out earlier stay valid.
    std::vector<std::unique_ptr<RecordingTool>> made;
    externalToolMaker = [&](const ExternalToolDeclaration &d) {
        made.push_back(std::make_unique<RecordingTool>(d));
        return made.back().get();
    };
    guiBuilder->populateTools();
    // The maker captures a local by reference, so it must not remain installed beyond this test.
    externalToolMaker = nullptr;
    // The <other/> element is not an item and makes no tool.
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0]->declaration.commands, QStringLiteral("splint $(InputPath)"));
    // The message table keeps the text as written, with its leading blank and line break, while
    // the declaration receives it stripped.
    EXPECT_EQ(guiBuilder->message(QStringLiteral("Lint.message")), QStringLiteral(" Linting\n"));
    EXPECT_EQ(made[0]->declaration.message, QStringLiteral("Linting"));
    EXPECT_EQ(made[0]->declaration.match, QStringLiteral("*.c"));
    EXPECT_EQ(made[0]->menuText(), QStringLiteral("&Lint"));
    // The value of wait is read without regard to case here: "YES" gives true and "no" gives
    // false. A missing attribute, as on Plain, means true.
    EXPECT_EQ((std::vector<bool>{made[0]->declaration.wait, made[1]->declaration.wait, made[2]->declaration.wait}),
              (std::vector<bool>{true, false, true}));
    // Text is stored under the path of its element, so the text of the nested line element does
    // not run into that of commands.
    EXPECT_EQ(guiBuilder->message(QStringLiteral("View.commands")), QStringLiteral("before"));
    EXPECT_EQ(guiBuilder->message(QStringLiteral("View.commands.line")), QStringLiteral("one"));

    // No built-in tools and an empty menu: no separator before the declared ones.
    QMenu empty;
    guiBuilder->populateOpenWith(&empty, Bookmark());
    EXPECT_EQ(actualListing(&empty), (QStringList{QStringLiteral("item &Lint"), QStringLiteral("item View"),
                                                  QStringLiteral("item Plain")}));
    EXPECT_EQ(made[1]->bound, QStringLiteral("bookmark"));

    ExternalToolDeclaration builtIn;
    builtIn.name = QStringLiteral("Edit");
    RecordingTool editor(builtIn);
    editor.setMenuText(QStringLiteral("Editor"));
    // The editor is a local object, so the global list has to be emptied again before the test
    // ends, as is done right after the population.
    internalToolActions = {&editor};
    QMenu menu;
    // The null project element selects the other overload, and the tools record the configuration
    // name instead of "bookmark". With a built-in tool present, a separator now divides the two
    // groups.
    guiBuilder->populateOpenWith(&menu, nullptr, QStringLiteral("ARM Debug"));
    internalToolActions.clear();
    userToolActions.clear();
    EXPECT_EQ(actualListing(&menu), (QStringList{QStringLiteral("item Editor"), QStringLiteral("separator"),
                                                 QStringLiteral("item &Lint"), QStringLiteral("item View"),
                                                 QStringLiteral("item Plain")}));
    EXPECT_EQ(editor.bound, QStringLiteral("ARM Debug"));
    EXPECT_EQ(made[2]->bound, QStringLiteral("ARM Debug"));
    // Blanks and line feeds are removed from both ends, but a tab or carriage return stops the
    // stripping: the front ends at \t and the back at \r.
    EXPECT_EQ(stripEndSpaces(QStringLiteral("\n \tx\r \n")), QStringLiteral("\tx\r"));
}

// The user's tools file: its tools are made after the definition's, a second reading replaces
// them, a damaged file makes none and says where it is damaged, and no file makes none.
TEST_F(PopulationTest, UserToolsFileDeclaresToolsReadAgainWhenAsked)
{
    CatalogueScope definition(R"(<ombrel><tools><item name="Lint"><menu>Lint</menu></item></tools></ombrel>)");
    // A QPointer turns null when its tool is deleted, so the test can see the builder delete a
    // tool and later free just those that are left.
    QList<QPointer<RecordingTool>> made;
    externalToolMaker = [&](const ExternalToolDeclaration &d) {
        auto *tool = new RecordingTool(d);
        made << tool;
        return tool;
    };
    guiBuilder->populateTools();
    ASSERT_EQ(userToolActions.size(), 1);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tools.xml"));
    // A failed ASSERT leaves the lambda and not the test. Opening for writing truncates earlier
    // content, and out is closed on return, so the builder reads a complete file.
    const auto write = [&file](const QByteArray &text) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    };
    // A file that does not exist is not an error: the returned text is empty, as after a
    // successful reading.
    EXPECT_EQ(guiBuilder->populateUserTools(file), QString()); // no file yet
    EXPECT_TRUE(guiBuilder->userFileTools().isEmpty());

    write(R"(<?xml version="1.0"?><ombrel><tools><item name="Copy" wait="no"><menu>&amp;Copy It</menu>)"
          R"(<commands>cp $(InputPath) $(InputPath).copy</commands><match>*.c</match></item></tools></ombrel>)");
    EXPECT_EQ(guiBuilder->populateUserTools(file), QString());
    ASSERT_EQ(guiBuilder->userFileTools().size(), 1);
    EXPECT_EQ(made.last()->declaration.commands, QStringLiteral("cp $(InputPath) $(InputPath).copy"));
    EXPECT_FALSE(made.last()->declaration.wait);
    EXPECT_EQ(made.last()->menuText(), QStringLiteral("&Copy It"));
    // One tool from the definition and one from the file.
    EXPECT_EQ(userToolActions.size(), 2);
    QPointer<RecordingTool> first = made.last();

    write("<ombrel><tools>\n<item name=\"Broken\">\n</tools></ombrel>");
    const QString error = guiBuilder->populateUserTools(file);
    EXPECT_TRUE(error.startsWith(file + QStringLiteral(":3:"))) << error.toStdString();
    EXPECT_TRUE(guiBuilder->userFileTools().isEmpty());
    // The earlier reading's tools are deleted even though the new one fails, while the
    // definition's tool stays and leaves the count at 1.
    EXPECT_TRUE(first.isNull()) << "the tool of the earlier reading is left";
    EXPECT_EQ(userToolActions.size(), 1);
    externalToolMaker = nullptr;
    // Tools already deleted by the builder are null here, and deleting null does nothing.
    for (const QPointer<RecordingTool> &tool : made)
        delete tool.data();
    userToolActions.clear();
}

TEST_F(PopulationTest, ToolBarVisibilityIsKeptPerPerspectiveInTheProductStore)
{
    QMainWindow main;
    auto *bar = new OmbrelToolBar(&main, "Build");
    main.addToolBar(bar);
    builder->populate(bar, QStringLiteral("Build"));
    // A child widget counts as visible only while its window is shown, so the isVisible() checks
    // below need this.
    main.show();
    Settings *store = settings->getSettings(EnvironmentPropertyValue::ProductScope);
    const QString debugKey = QStringLiteral("Environment/Build Toolbar/Perspectives/Debug/Show");
    const QString standardKey = QStringLiteral("Environment/Build Toolbar/Perspectives/Standard/Show");
    // "Standard, Debug" made the settings of "Standard" and " Debug", as written.
    EXPECT_EQ(bar->getProperty(QStringLiteral(" Debug"))->propertyClass()->saveName(),
              QStringLiteral("Environment/Build Toolbar/Perspectives/ Debug/Show"));
    EXPECT_EQ(bar->getProperty(QStringLiteral("Standard"))->propertyClass()->shortDescription(),
              QStringLiteral("Show Build Toolbar"));
    // Asking again for the same perspective returns the same property object, not a second one.
    EXPECT_EQ(bar->getProperty(QStringLiteral("Debug")), bar->getProperty(QStringLiteral("Debug")));

    // The window's answer is changed before the bar is told, so that both name the same
    // perspective when the bar shows or hides.
    window.perspective = QStringLiteral("Debug");
    bar->setPerspective(QStringLiteral("Debug"));
    EXPECT_TRUE(bar->isVisible());
    bar->hide(); // the user closes it in Debug
    bool found = false;
    EXPECT_EQ(store->readEntry(debugKey, QString(), &found), QStringLiteral("No"));
    EXPECT_TRUE(found);

    window.perspective = QStringLiteral("Standard");
    bar->setPerspective(QStringLiteral("Standard"));
    // Standard has no entry in the store, so the default applies and the bar comes back although
    // it was closed in Debug.
    EXPECT_TRUE(bar->isVisible());
    window.perspective = QStringLiteral("Debug");
    bar->setPerspective(QStringLiteral("Debug"));
    EXPECT_FALSE(bar->isVisible());
    // The switches wrote nothing: Standard is still the default (no entry), Debug still No.
    store->readEntry(standardKey, QString(), &found);
    // found still holds true from the earlier reading, so the call above has to set it to false
    // for a missing key.
    EXPECT_FALSE(found);
    EXPECT_EQ(store->readEntry(debugKey), QStringLiteral("No"));

    // Restoring a layout shows the bar without recording it.
    OmbrelToolBar::g_globalInhibit = true;
    bar->show();
    // The flag is static and shared by the tool bars; left on, it would keep the hide and show
    // below from being recorded.
    OmbrelToolBar::g_globalInhibit = false;
    EXPECT_EQ(store->readEntry(debugKey), QStringLiteral("No"));
    // The bar is already visible after the inhibited show, and showing it again would change
    // nothing. Hiding it first makes the next show a real change.
    bar->hide();
    bar->show(); // the user opens it again in Debug: the entry goes back to the default
    store->readEntry(debugKey, QString(), &found);
    EXPECT_FALSE(found);
}

} // namespace
