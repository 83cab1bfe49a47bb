// The debug windows offscreen over a debugger stopped on the simulator target: the locals,
// globals, autos and watch windows, the call stack and the immediate console follow a stop,
// keep their rows, mark changes in the Part's highlight colour, and render to PNG pictures
// (build/ide/debugviews/pictures) to be looked at; the state texts of the display windows.
#include "debugger/TextVariableView.h"
#include "debugger/symdbgif.h"
#include "foundation/UserData.h"
#include "ide/debugviews/VariableTrees.h"
#include "ide/debugviews/gui/CallsWindow.h"
#include "ide/debugviews/gui/DebugImmediateWindow.h"
#include "ide/debugviews/gui/DebugViewIcons.h"
#include "ide/debugviews/gui/EditorDebugServices.h"
#include "ide/debugviews/gui/VariableWindows.h"
#include "ide/debugviews/gui/WatchWindow.h"
#include "ide/debugviews/tests/gui/WindowsTestSupport.h"
#include "ide/debugviews/tests/support/ViewsSupport.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "ui/docking/output/TextLogWidget.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/actions/WindowAction.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDomDocument>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs real debug windows as widgets over a stopped debugger, or over a bare host, and compares
// their row texts, node states and rendered pixels with the target's values. The fixture supplies
// the parent widget and a way to change settings by name. A test builds its host or session first,
// then a window, shows it, and has the host announce a change before it reads rows. Steps build on
// one another: expansions, settings, the selected frame and the global active watch window carry
// over from one block to the next, so their order matters.
class DebugWindowsTest : public WindowsTest
{
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the rest would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        // Parent of the windows under test. It is shown because a Qt child widget becomes visible
        // only when its parent is visible.
        main = std::make_unique<QWidget>();
        main->resize(800, 600);
        main->show();
    }
    void TearDown() override
    {
        // The windows are locals of the test bodies, so they have already left this parent when it
        // is deleted here. It goes before the base fixture takes down what it set up.
        main.reset();
        WindowsTest::TearDown();
    }
    // Finds a setting by the save name of its property class and writes it as text. The tests read
    // the windows directly after this call without running an event loop, so they count on the
    // change arriving synchronously.
    void setSetting(const QString &key, const QString &value)
    {
        for (EnvironmentPropertyValue *v : settings->settingsInOrder())
            if (v->propertyClass() && v->propertyClass()->saveName() == key) {
                v->setPropertyValue(value);
                return;
            }
        // An unknown key is a non-fatal failure: the test goes on with the setting unchanged, so
        // later mismatches may just follow from this one.
        ADD_FAILURE() << "no setting " << key.toStdString();
    }
    QImage render(QWidget *w, const QString &name, QSize size = QSize(520, 300))
    {
        return WindowsTest::render(w, name, size);
    }

    std::unique_ptr<QWidget> main;
};

// Compares channel by channel, with the tolerance included and alpha ignored. At the default of
// 40, reds of 200 and 240 match while 200 and 241 do not.
bool near(const QColor &a, const QColor &b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The pixel just left of a row's value text: inside the changed highlight when the row has it.
QColor valueBackground(VariableView *view, VariableViewItem *item, const QImage &viewport)
{
    // The rectangle is in viewport coordinates, so the image passed in must be a grab of the
    // viewport and not of the whole window.
    const QRect r = view->visualItemRect(item);
    // The left edge of column 1 plus the item margin and 4 is where the text begins; one less
    // stays off the glyphs. With the column at 200 and a margin of 1, the probe is at 204. The
    // header position takes no account of horizontal scrolling, so the view must be unscrolled.
    const int x = view->header()->sectionPosition(1) + view->itemMargin() + 4 - 1;
    // Item geometry is in logical pixels and the grabbed image in device pixels: at a ratio of 2,
    // x = 204 is read at 408.
    const qreal dpr = viewport.devicePixelRatio();
    return viewport.pixelColor(int(x * dpr), int((r.top() + r.height() / 2) * dpr));
}

TEST_F(DebugWindowsTest, LocalsFollowStopsAndHighlightChanges)
{
    views::StoppedSession s{QStringLiteral("c"), QStringLiteral("inspect-body")};
    // Fatal, because everything below reads values that exist only at this stop.
    ASSERT_TRUE(s.stopped);
    LocalsWindow locals(QStringLiteral("&Locals"), debugicons::window("locals"), QStringLiteral("LocalsWindow"),
                        main.get(), QStringLiteral("$ide_locals_window"));
    EXPECT_EQ(locals.dockSite("Debug"), QStringLiteral("*DockBottomRight"));
    EXPECT_EQ(locals.dockSite("Standard"), QStringLiteral("DockBottomRight"));
    // The caption drops the mnemonic ampersand of the title given to the constructor.
    EXPECT_EQ(locals.caption(), QStringLiteral("Locals"));
    locals.resize(520, 420);
    locals.show();
    // Comes after show(), since a hidden display window puts off its update and would have no rows
    // to count.
    s.host.invalidateDisplayWindows();
    VariableView *view = locals.view();
    ASSERT_EQ(view->topLevelItemCount(), 8) << "local, w, f, col, values, sc, wide, p";
    // Expanding a structure through the widget shows its members.
    VariableViewItem *local = view->itemOf(view->tree().findDisplayed(QStringLiteral("local")));
    ASSERT_NE(local, nullptr);
    local->setExpanded(true);
    EXPECT_EQ(local->childCount(), 2);
    // Opened now so that values[0] has a row to probe after the next stop.
    view->itemOf(view->tree().findDisplayed(QStringLiteral("values")))->setExpanded(true);
    render(&locals, QStringLiteral("locals-first-stop"), QSize(520, 420));

    // The next stop: rows stay, the changed ones and their parents are highlighted.
    ASSERT_TRUE(s.next());
    // The item pointer fetched before the step is used again, so this also relies on the stop
    // updating rows in place instead of rebuilding them.
    EXPECT_EQ(local->childCount(), 2) << "the expansion is kept";
    VariableNode *x = view->tree().findDisplayed(QStringLiteral("local.x"));
    VariableNode *y = view->tree().findDisplayed(QStringLiteral("local.y"));
    ASSERT_TRUE(x && y);
    EXPECT_EQ(x->state, VariableNode::Changed);
    // The 32-bit pattern of -30 (0x100000000 - 0x1e); the decimal check further down reads the
    // same value.
    EXPECT_EQ(view->itemOf(x)->text(1), QStringLiteral("0xffffffe2"));
    const QImage picture = render(&locals, QStringLiteral("locals-second-stop"), QSize(520, 420));
    Q_UNUSED(picture);
    // Grabbed separately from the picture because the row rectangles are relative to the viewport,
    // while the picture also holds the header. It follows render() so that the layout is the one
    // at the rendered size.
    const QImage viewport = view->viewport()->grab().toImage();
    // The highlight is a gradient and the probe sits at half the row's height, so the colour to
    // expect is the one at fraction 0.5.
    const OmbrelLinearGradient changed(VariableView::changedBackgroundStyle);
    const QColor highlight = valueBackground(view, view->itemOf(x), viewport);
    EXPECT_TRUE(near(highlight, changed.colorAtFraction(0.5f))) << highlight.name().toStdString() << " vs "
                                                                 << changed.colorAtFraction(0.5f).name().toStdString();
    // An unchanged row has the row colour there.
    VariableNode *steady = view->tree().findDisplayed(QStringLiteral("values[0]"));
    ASSERT_NE(steady, nullptr);
    EXPECT_EQ(steady->state, VariableNode::Unchanged);
    const QColor plain = valueBackground(view, view->itemOf(steady), viewport);
    // The tolerance is tighter than in the positive check: this fails only if all three channels
    // come within 10 of the highlight, so a row colour that is merely similar still passes.
    EXPECT_FALSE(near(plain, changed.colorAtFraction(0.5f), 10)) << plain.name().toStdString();

    // The registers setting refreshes the window at once (the debugger lists no registers yet:
    // the refresh shows as a value written behind the window's back).
    {
        // Receives the output of the evaluation, so the assignment changes the target without
        // passing through the window.
        TextVariableView sink(16, 0, false, false, true, false, "%g", true, false, false);
        ExpressionContext ctx;
        // Ties the expression to the selected frame, where the local sc lives.
        ctx.frame = s.host.selectedFrame();
        s.sim->debugger.evaluateExpression(ctx, QStringLiteral("sc=3"), QStringLiteral("sc=3"), &sink);
    }
    // The old value must still be there. That proves the window has not noticed the write, so the
    // 0x03 below can come only from the refresh the setting causes.
    EXPECT_EQ(view->tree().findDisplayed(QStringLiteral("sc"))->valueText, QStringLiteral("0xf8"));
    setSetting(QStringLiteral("Environment/Debugger/Locals Display Registers"), QStringLiteral("Yes"));
    EXPECT_EQ(view->tree().findDisplayed(QStringLiteral("sc"))->valueText, QStringLiteral("0x03"));
    setSetting(QStringLiteral("Environment/Debugger/Locals Display Registers"), QStringLiteral("No"));
    // Selecting a row shows its properties.
    s.host.records.clear();
    // The host's records were cleared just before, so the last one must stem from this selection.
    view->selectNode(x);
    ASSERT_FALSE(s.host.records.isEmpty());
    EXPECT_EQ(s.host.records.last().what, QStringLiteral("showProperties"));
    EXPECT_TRUE(s.host.records.last().arguments.contains(QStringLiteral("Expression=local.x")));
    EXPECT_TRUE(s.host.records.last().arguments.contains(QStringLiteral("Type=int")));

    // A change of the default display mode reaches the rows that follow it.
    VariableNode *wide = view->tree().findDisplayed(QStringLiteral("wide"));
    ASSERT_NE(wide, nullptr);
    setSetting(QStringLiteral("Environment/Debugger/Default Variable Display Mode"), QStringLiteral("Decimal"));
    EXPECT_EQ(wide->valueText, QStringLiteral("81985529216486898"));
    // Back to hexadecimal before the next block, so that decimal text there can come only from the
    // action on the structure and not from the default mode.
    setSetting(QStringLiteral("Environment/Debugger/Default Variable Display Mode"), QStringLiteral("Hexadecimal"));
    EXPECT_EQ(wide->valueText, QStringLiteral("0x0123456789abcdf2"));

    // Decimal on a structure: every member below follows.
    view->selectNode(view->tree().findDisplayed(QStringLiteral("local")));
    // The action works on the selected row, so the structure is selected first. Its member local.x
    // is then read, although it was never selected itself.
    view->action(VariableView::Decimal)->setChecked(true);
    EXPECT_EQ(view->itemOf(x)->text(1), QStringLiteral("-30"));
    EXPECT_TRUE(view->action(VariableView::Decimal)->isChecked());
    // Debugging ends: the rows go and the list tells why.
    s.host.setState(DebugViewsHost::Idle);
    // The state is set before the notification because the message shown afterwards names that
    // state. The rows are removed here, so the item and node pointers taken above must not be used
    // any more.
    s.host.stoppingDebugger();
    EXPECT_EQ(view->topLevelItemCount(), 0);
    EXPECT_EQ(view->emptyMessage(), QStringLiteral("Not debugging"));
    render(&locals, QStringLiteral("locals-not-debugging"));
}

TEST_F(DebugWindowsTest, DisplayWindowRefreshesWhenShownAndStateTexts)
{
    DebugViewsHost host;
    // Makes this bare host the current one before the window is built. It has no debugger session
    // behind it, so the texts below depend only on the flags set here.
    setDebugViewsHost(&host);
    GlobalsWindow globals(QStringLiteral("&Globals"), debugicons::window("globals"), QStringLiteral("GlobalsWindow"),
                          main.get(), QStringLiteral("$ide_globals_window"));
    OmbrelListView *list = globals.controlledListView();
    EXPECT_EQ(list->emptyMessage(), QStringLiteral("No target connection"));
    host.setTargetConnected(true);
    host.onConnect();
    EXPECT_EQ(list->emptyMessage(), QStringLiteral("Not attached")) << "hidden: no update yet";
    EXPECT_FALSE(globals.isValid());
    // Starting execution changes the text even though the window is still hidden, unlike a refresh
    // of its contents.
    host.setState(DebugViewsHost::Running);
    host.startingExecution();
    EXPECT_EQ(list->emptyMessage(), QStringLiteral("Running..."));
    // No notification follows this change, which leaves show() as the sole cause of the refresh
    // checked next.
    host.setState(DebugViewsHost::Stopped);
    globals.show(); // shown by the program: refreshes once
    EXPECT_TRUE(globals.isValid());
    EXPECT_EQ(list->emptyMessage(), QStringLiteral("No globals"));
    // The host still says Stopped, so this shows that a lost connection takes precedence over the
    // execution state in the message.
    host.setTargetConnected(false);
    globals.refresh();
    EXPECT_EQ(list->emptyMessage(), QStringLiteral("No target connection"));
    OmbrelPopupMenu *menu = globals.buildContextMenu();
    QStringList entries;
    for (QAction *a : menu->actions())
        entries << a->text();
    // The caller owns the built menu. The texts are copied out first because the actions are not
    // read after this.
    delete menu;
    EXPECT_EQ(entries, QStringList{"&Refresh"}) << "no text form: no save or export";
    render(&globals, QStringLiteral("globals-no-target"));
    // The host is a local object, so the global pointer is cleared before it goes out of scope.
    setDebugViewsHost(nullptr);
}

TEST_F(DebugWindowsTest, GlobalsWatchAutosAndImmediateOverAStop)
{
    views::StoppedSession s{QStringLiteral("c"), QStringLiteral("inspect-body")};
    ASSERT_TRUE(s.stopped);
    GlobalsWindow globals(QStringLiteral("&Globals"), debugicons::window("globals"), QStringLiteral("GlobalsWindow"),
                          main.get(), QStringLiteral("$ide_globals_window"));
    globals.show();
    s.host.invalidateDisplayWindows();
    VariableView *g = globals.view();
    VariableNode *shapes = g->tree().findDisplayed(QStringLiteral("shapes"));
    ASSERT_NE(shapes, nullptr);
    // Opened from the outside in: the path of each deeper row is looked up only once its parent is
    // open.
    g->itemOf(shapes)->setExpanded(true);
    g->itemOf(g->tree().findDisplayed(QStringLiteral("shapes[1]")))->setExpanded(true);
    g->itemOf(g->tree().findDisplayed(QStringLiteral("shapes[1].flags")))->setExpanded(true);
    // Sort By Name puts the top level in name order; members keep their memory order.
    g->action(VariableView::SortByName)->setChecked(true);
    EXPECT_EQ(g->topLevelItem(0)->text(0) <= g->topLevelItem(1)->text(0), true);
    render(&globals, QStringLiteral("globals-expanded"), QSize(560, 520));

    // A 10,000-element array expands after asking for the count.
    VariableNode *big = g->tree().findDisplayed(QStringLiteral("big"));
    ASSERT_NE(big, nullptr);
    int asked = 0;
    // Stands in for the prompt to the user. It is handed the proposed count by reference;
    // returning true without changing it accepts all 10000. It has to be set before the row is
    // expanded.
    g->askCount = [&](int &count) {
        asked = count;
        return true;
    };
    g->itemOf(big)->setExpanded(true);
    EXPECT_EQ(asked, 10000);
    EXPECT_EQ(g->itemOf(big)->childCount(), 10000);
    EXPECT_EQ(g->itemOf(big)->child(9999)->text(1), QStringLiteral("0x000061a5"));

    WatchWindow watch(QStringLiteral("Watch &1"), debugicons::window("watch"), QStringLiteral("Watch1Window"),
                      main.get(), QStringLiteral("$ide_watch_window"));
    EXPECT_EQ(watch.dockSite("Debug"), QStringLiteral("*DockRightMiddle"));
    EXPECT_EQ(watch.view()->topLevelItemCount(), 1) << "the blank row";
    // Added while the window is hidden; the values are read only after it has been shown and the
    // host has announced a change.
    watch.addWatch(QStringLiteral("shapes[0].weight * 4"));
    watch.addWatch(QStringLiteral("origin"));
    watch.addWatch(QStringLiteral("no_such_thing"));
    watch.show();
    s.host.invalidateDisplayWindows();
    EXPECT_EQ(activeWatchWindow, &watch);
    VariableNode *weight = watch.view()->tree().findDisplayed(QStringLiteral("shapes[0].weight * 4"));
    ASSERT_NE(weight, nullptr);
    // 10 appears without hexadecimal digits because the product is a floating value, which is also
    // why the row has no value tip further down.
    EXPECT_EQ(weight->valueText, QStringLiteral("10"));
    VariableNode *bad = watch.view()->tree().findDisplayed(QStringLiteral("no_such_thing"));
    ASSERT_NE(bad, nullptr) << "a watch that does not evaluate stays with its message";
    EXPECT_EQ(bad->state, VariableNode::Pending);
    EXPECT_FALSE(bad->valueText.isEmpty());
    // Typing into the blank row makes a watch and a new blank row follows.
    VariableNode *blank = watch.view()->watches().blankItem();
    ASSERT_NE(blank, nullptr);
    // Setting the text of column 0 takes the place of the user's edit. The value is read right
    // afterwards with no refresh in between, so the edit itself must evaluate the expression.
    watch.view()->itemOf(blank)->setText(0, QStringLiteral("origin.y"));
    VariableNode *typed = watch.view()->tree().findDisplayed(QStringLiteral("origin.y"));
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->valueText, QStringLiteral("0x00000009"));
    ASSERT_NE(watch.view()->watches().blankItem(), nullptr);
    EXPECT_NE(watch.view()->watches().blankItem(), typed);
    EXPECT_TRUE(watch.view()->watches().blankItem()->name.isEmpty());
    // The rows stay in the order the user added them (values with and without an address, one
    // that does not evaluate), the blank row last; a sort is the user's choice, and unchecking
    // it returns to that order.
    const auto topNames = [](VariableView *v) {
        QStringList out;
        for (int i = 0; i < v->topLevelItemCount(); ++i)
            out << v->topLevelItem(i)->text(0);
        return out;
    };
    const QStringList added{"shapes[0].weight * 4", "origin", "no_such_thing", "origin.y", ""};
    EXPECT_EQ(topNames(watch.view()), added);
    EXPECT_FALSE(watch.view()->action(VariableView::SortByName)->isChecked());
    EXPECT_FALSE(watch.view()->action(VariableView::SortByAddress)->isChecked());
    // trigger() toggles the checkable action as a click would, so the second call below unchecks
    // it. An empty name would come first in ascending order, so the blank row has to be kept out
    // of the sort to remain last.
    watch.view()->action(VariableView::SortByName)->trigger();
    EXPECT_EQ(topNames(watch.view()),
              (QStringList{"no_such_thing", "origin", "origin.y", "shapes[0].weight * 4", ""}));
    watch.view()->action(VariableView::SortByName)->trigger();
    EXPECT_FALSE(watch.view()->action(VariableView::SortByName)->isChecked());
    EXPECT_EQ(topNames(watch.view()), added);
    // The value tip: the integer in the enabled modes; none over a floating value.
    const QString tip = watch.view()->tipText(watch.view()->itemOf(typed));
    EXPECT_TRUE(tip.startsWith(QStringLiteral("<center><b>&nbsp;&nbsp;&nbsp;<u>origin.y</u>"))) << tip.toStdString();
    EXPECT_EQ(tip.count(QStringLiteral("<tr>")), 4);
    EXPECT_TRUE(watch.view()->tipText(watch.view()->itemOf(weight)).isEmpty());
    render(&watch, QStringLiteral("watch"));

    // The session keeps the watches, the frequency and the active window.
    QDomDocument doc;
    QDomElement element = doc.createElement(QStringLiteral("Watch1"));
    doc.appendChild(element);
    watch.frequencyCombo()->setCurrentIndex(3);
    // Saved while this window is the active one and its frequency is at index 3. The element is
    // then loaded into a second window, so the contents cannot depend on the window's own title.
    watch.saveSession(doc, element);
    WatchWindow second(QStringLiteral("Watch &2"), debugicons::window("watch"), QStringLiteral("Watch2Window"),
                       main.get(), QStringLiteral("$ide_watch_window"));
    EXPECT_EQ(second.dockSite("Debug"), QStringLiteral("DockRightMiddle"));
    // Cleared after the second window is built, so that only loadSession can make that window the
    // active one.
    activeWatchWindow = nullptr;
    second.loadSession(doc, element);
    EXPECT_EQ(activeWatchWindow, &second);
    EXPECT_EQ(second.frequencyCombo()->currentText(), QStringLiteral("Two Seconds"));
    EXPECT_EQ(topNames(second.view()), added) << "the session keeps the user's order";
    watch.frequencyCombo()->setCurrentIndex(1);
    // The timer is checked after start(): index 1 of the frequency list gives 500 ms, and the end
    // of debugging below must stop it.
    watch.start(nullptr, QString());
    EXPECT_TRUE(watch.updateTimer()->isActive());
    EXPECT_EQ(watch.updateTimer()->interval(), 500);
    s.host.setState(DebugViewsHost::Idle);
    s.host.stoppingDebugger();
    EXPECT_FALSE(watch.updateTimer()->isActive());
    // Four watches and the blank row.
    EXPECT_EQ(watch.view()->topLevelItemCount(), 5) << "the watches stay, without values";
    render(&watch, QStringLiteral("watch-after-debugging"));
    // Only the host's state was changed to Idle; the session's debugger is still at its stop, so
    // setting the state back is enough for the windows that follow.
    s.host.setState(DebugViewsHost::Stopped);

    AutosWindow autos(QStringLiteral("&Autos"), debugicons::window("autos"), QStringLiteral("AutosWindow"),
                      main.get(), QStringLiteral("$ide_autos_window"));
    // The second argument lists the language's keywords. The rows come in order of appearance with
    // each base ahead of what is built on it: local.x gives local and local.x, while values[n]
    // gives values, n and values[n].
    s.host.setCurrentEditorLine(QStringLiteral("    if (sink = local.x + values[n] + f.mode) return;"),
                                {QStringLiteral("if"), QStringLiteral("return")});
    autos.show();
    s.host.invalidateDisplayWindows();
    QStringList rows;
    for (int i = 0; i < autos.view()->topLevelItemCount(); ++i)
        rows << autos.view()->topLevelItem(i)->text(0);
    EXPECT_EQ(rows, (QStringList{"sink", "local", "local.x", "values", "n", "values[n]", "f", "f.mode"}))
        << "keywords are left out; n, a parameter, is found in the index";
    render(&autos, QStringLiteral("autos"));
    // After a stop the rows of the line before stay; a third line drops what neither names.
    const auto autoNames = [&] {
        QStringList names;
        for (int i = 0; i < autos.view()->topLevelItemCount(); ++i)
            names << autos.view()->topLevelItem(i)->text(0);
        names.sort();
        return names;
    };
    s.host.setCurrentEditorLine(QStringLiteral("wide = sc;"));
    // Marks the next refresh as one that follows a stop, so the rows of the previous line are kept
    // along with the new ones. It must come before the host's announcement.
    autos.sameAutos();
    s.host.invalidateDisplayWindows();
    EXPECT_TRUE(autoNames().contains(QStringLiteral("sink")));
    EXPECT_TRUE(autoNames().contains(QStringLiteral("wide")));
    s.host.setCurrentEditorLine(QStringLiteral("col;"));
    autos.sameAutos();
    s.host.invalidateDisplayWindows();
    // The previous line named wide and sc and the current one names col; sink came from two lines
    // back and is gone. The names are sorted by the helper, so display order is not checked here.
    EXPECT_EQ(autoNames(), (QStringList{"col", "sc", "wide"}));
    // A refresh that is not after a stop (another frame chosen) starts afresh.
    s.host.invalidateDisplayWindows();
    // sameAutos() was not called again, so the mark lasts for one refresh only and just the
    // current line's name is left.
    EXPECT_EQ(autoNames(), QStringList{"col"});

    DebugImmediateWindow immediate(QStringLiteral("&Immediate"), debugicons::window("immediate"),
                                   QStringLiteral("DebugImmediateWindow"), main.get(),
                                   QStringLiteral("$ide_immediate_window"));
    EXPECT_EQ(immediate.dockSite("Debug"), QStringLiteral("DockBottom"));
    setSetting(QStringLiteral("Environment/Debugger/Default Variable Display Mode"), QStringLiteral("Decimal"));
    // With this limit at 3 the array text holds elements 0 to 3 and then the dots, as the log
    // check below expects.
    setSetting(QStringLiteral("Environment/Debugger/Maximum Array Elements Displayed"), QStringLiteral("3"));
    // Six entries, among them a bare Return and an unfinished expression. The unfinished one must
    // not stop the later input and still counts for the history, which leaves out only the empty
    // line: five entries.
    for (const char *line : {"origin", "values", "n * 2 + 1", "", "values[", "s->label"}) {
        QTest::keyClicks(immediate.console(), QLatin1String(line));
        QTest::keyClick(immediate.console(), Qt::Key_Return);
    }
    const QString log = immediate.console()->text();
    EXPECT_TRUE(log.contains(QStringLiteral("{x=-7, y=9}"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("[1, -2, 3, -4,...]"))) << log.toStdString();
    // The log echoes the input behind a > and puts the result on its own line; n is 1 here, so 1 *
    // 2 + 1 gives 3.
    EXPECT_TRUE(log.contains(QStringLiteral(">n * 2 + 1\n3\n"))) << log.toStdString();
    render(&immediate, QStringLiteral("immediate"));
    // The context menu: the log's entries, then the history.
    OmbrelPopupMenu *menu = immediate.buildContextMenu();
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_NE(menu->actions().last()->menu(), nullptr) << "the history submenu comes last";
    EXPECT_EQ(menu->actions().last()->menu()->actions().size(), 5) << "the non-empty lines";
    delete menu;
}

// Add To Watch chosen in an editor: the word is a row of the active watch window, which is
// shown (without the keyboard) so the user sees it; a blank word adds nothing; Remove From
// Watch takes the row away; with no watch window nothing happens.
TEST_F(DebugWindowsTest, EditorAddsToTheActiveWatchWindow)
{
    // Records which windows are asked to show and fails the test on any request for focus, since
    // adding a watch must not take the keyboard from the editor.
    struct Manager : WindowManagement {
        QList<QWidget *> shown;
        void showWindow(QWidget *window) override { shown << window; }
        void hideWindow(QWidget *) override {}
        void toggleWindow(QWidget *) override {}
        void focusWindow(QWidget *window) override { ADD_FAILURE() << "focused " << window; }
    } manager;
    // The manager is a local object, so the installed one is kept and put back at the end. The
    // checks between are non-fatal, so a failing one does not skip the restoration.
    WindowManagement *installed = windowManagement;
    windowManagement = &manager;
    WatchWindow watch(QStringLiteral("Watch &1"), debugicons::window("watch"), QStringLiteral("Watch1Window"),
                      main.get(), QStringLiteral("$ide_watch_window"));
    WatchWindow *active = activeWatchWindow;
    activeWatchWindow = &watch;
    const auto names = [&watch] {
        QStringList out;
        for (int i = 0; i < watch.view()->topLevelItemCount(); ++i)
            out << watch.view()->topLevelItem(i)->text(0);
        return out;
    };
    EditorDebugServices services;
    // The calls go through the interface an editor uses. No program is being debugged in this
    // test, so only row names are compared, not values.
    CodeEditDebugServices &editor = services;
    editor.addWatch(QStringLiteral("/work/main.c"), 15, QStringLiteral("  "));
    EXPECT_EQ(names(), QStringList{QString()});
    EXPECT_TRUE(manager.shown.isEmpty());
    editor.addWatch(QStringLiteral("/work/main.c"), 15, QStringLiteral("constructed"));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("constructed"), QString()}));
    // Exactly one request, from the second call; the blank word before it asked for none.
    EXPECT_EQ(manager.shown, QList<QWidget *>{&watch});
    editor.removeWatch(QStringLiteral("/work/main.c"), 15, QStringLiteral("constructed"));
    EXPECT_EQ(names(), QStringList{QString()});
    activeWatchWindow = nullptr;
    editor.addWatch(QStringLiteral("/work/main.c"), 15, QStringLiteral("counter"));
    // The window still exists but is no longer the active one, so the word must not end up in it.
    EXPECT_EQ(names(), QStringList{QString()});
    activeWatchWindow = active;
    windowManagement = installed;
}

TEST_F(DebugWindowsTest, CallStackListsFramesOutermostFirst)
{
    views::StoppedSession s{QStringLiteral("c"), QStringLiteral("inspect-body")};
    ASSERT_TRUE(s.stopped);
    // Both columns are turned on before the window is built; the end of the test turns them off
    // while it is open, which covers the live change as well.
    setSetting(QStringLiteral("Environment/Call Stack/Show Call Location"), QStringLiteral("Yes"));
    setSetting(QStringLiteral("Environment/Call Stack/Show Call Address"), QStringLiteral("Yes"));
    CallsWindow calls(QStringLiteral("Call &Stack"), debugicons::window("calls"), QStringLiteral("CallStackWindow"),
                      main.get(), QStringLiteral("$ide_call_stack_window"));
    calls.show();
    calls.invalidate();
    s.host.setCall(0);
    OmbrelListView *list = calls.list();
    // The rows run from the outermost call to the innermost, so frame i is at row n - 1 - i: frame
    // 0 at n - 1 and its caller, main, at n - 2.
    const int n = s.sim->debugger.numcalls();
    ASSERT_EQ(list->topLevelItemCount(), n);
    auto *innermost = static_cast<CallStackItem *>(list->topLevelItem(n - 1));
    EXPECT_EQ(innermost->rtti(), 0);
    // The match ends at 0x because the pointer's value depends on where the program was placed.
    EXPECT_TRUE(innermost->displayText(1).contains(QStringLiteral("inspect(s=0x"))) << innermost->displayText(1).toStdString();
    // The line number is looked up from the marker in the test program, so editing that program
    // does not break this check.
    EXPECT_EQ(innermost->displayText(2),
              QStringLiteral("views.c : %1").arg(views::lineOf(QStringLiteral("c"), QStringLiteral("inspect-body"))));
    EXPECT_EQ(static_cast<CallStackItem *>(list->topLevelItem(n - 2))->row().function, QStringLiteral("int main"));
    QImage picture = render(&calls, QStringLiteral("call-stack"), QSize(640, 200));
    // The execution line's arrow is drawn on the innermost row.
    const QRect r = list->visualItemRect(innermost);
    // Scans the first 40 logical pixels at half the row's height and stops at the first one near
    // the arrow's colour, so the arrow's exact place may shift a little.
    const QImage viewport = list->viewport()->grab().toImage();
    bool arrow = false;
    const qreal dpr = viewport.devicePixelRatio();
    for (int x = 0; x < 40 && !arrow; ++x)
        arrow = near(viewport.pixelColor(int(x * dpr), int((r.top() + r.height() / 2) * dpr)),
                     debugicons::executionArrowColor(), 30);
    EXPECT_TRUE(arrow);

    // Switching to main's frame marks that row active; frame 0 keeps its execution arrow.
    list->setCurrentItem(list->topLevelItem(n - 2));
    // Acts on the list's current row, which is why main's row is made current first. Row n - 2 is
    // frame 1, the number expected from the host.
    calls.switchToFrame();
    EXPECT_EQ(s.host.selectedCall(), 1);
    EXPECT_TRUE(static_cast<CallStackItem *>(list->topLevelItem(n - 2))->isActive());
    EXPECT_FALSE(innermost->isActive());
    OmbrelPopupMenu *menu = calls.buildRowMenu(innermost);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().size(), 4);
    delete menu;
    EXPECT_EQ(calls.buildRowMenu(nullptr), nullptr);
    calls.goToSource();
    ASSERT_FALSE(s.host.records.isEmpty());
    // The records are not cleared before goToSource(), so only the last one is looked at.
    EXPECT_EQ(s.host.records.last().what, QStringLiteral("locateTextEditor"));
    render(&calls, QStringLiteral("call-stack-main-selected"), QSize(640, 200));

    // Both location columns off: only the function column and no header.
    setSetting(QStringLiteral("Environment/Call Stack/Show Call Location"), QStringLiteral("No"));
    setSetting(QStringLiteral("Environment/Call Stack/Show Call Address"), QStringLiteral("No"));
    EXPECT_TRUE(list->isHeaderHidden());
    EXPECT_TRUE(list->isColumnHidden(0));
    EXPECT_TRUE(list->isColumnHidden(2));
    render(&calls, QStringLiteral("call-stack-function-only"), QSize(640, 200));
}

} // namespace
