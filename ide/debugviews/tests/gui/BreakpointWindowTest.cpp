// The breakpoints window offscreen: rows in each state with their icons (pixels probed), the
// bold active group and hit row, the context menus of each kind of item, the group commands,
// and the two breakpoint dialogs over a debugger stopped on the simulator target; every state
// is rendered to a PNG picture (build/ide/debugviews/pictures) to be looked at.
#include "debugger/symdbgif.h"
#include "debugger/tests/FixtureSupport.h"
#include "debugger/tests/SessionSupport.h"
#include "ide/debugviews/gui/EditorDebugServices.h"
#include "foundation/UserData.h"
#include "ide/debugviews/BreakpointStore.h"
#include "ide/debugviews/gui/BreakpointDialogs.h"
#include "ide/debugviews/gui/BreakpointWindow.h"
#include "ide/debugviews/tests/gui/WindowsTestSupport.h"
#include "ide/debugviews/tests/support/ViewsSupport.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "properties/EnvironmentSettings.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Hides the base class's render to give it a default size, so tests that render the window itself
// can leave the size out. Dialogs and the editor pass their own.
class BreakpointWindowTest : public WindowsTest
{
protected:
    QImage render(QWidget *w, const QString &name, QSize size = QSize(360, 260))
    {
        return WindowsTest::render(w, name, size);
    }
};

// Compares each channel on its own, limits included. With the tolerance of 24, the red 204,0,0
// used below matches red values from 180 to 228 and the grey 136,138,133 matches from 112 to 160,
// so no pixel can count as both colours.
bool near(const QColor &a, const QColor &b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// How many pixels of the colour the icon area (the first 24 pixels after the row's indent)
// of a row holds, and whether the icon's centre has it.
struct IconProbe {
    // Counts one sample for each logical pixel, so the thresholds in the tests don't grow with the
    // screen's scale factor.
    int count = 0;
    // Stays false when no pixel matched, so a false here means a hollow icon only together with a
    // count above zero.
    bool centre = false;
};
IconProbe probeIcon(BreakpointWindow &w, QTreeWidgetItem *item, const QColor &colour)
{
    QTreeWidget *list = w.list();
    const QImage image = list->viewport()->grab().toImage();
    // The grabbed image is in device pixels while the item's rectangle and the loops are in
    // logical ones. Each coordinate is multiplied by this ratio before a pixel is read; at a ratio
    // of 2, x 10 reads column 20.
    const qreal dpr = image.devicePixelRatio();
    const QRect r = list->visualItemRect(item);
    IconProbe p;
    // The value -1 means no match yet. It also guards the centre probe below, which has no place
    // to look if the colour was never found.
    int first = -1, last = -1;
    // Walks the full height of the row but only 40 logical pixels from its left edge, cut off at
    // the viewport's width, so text further right can't add to the count.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x < r.left() + 40 && x < list->viewport()->width(); ++x)
            if (near(image.pixelColor(int(x * dpr), int(y * dpr)), colour)) {
                ++p.count;
                if (first < 0)
                    first = x;
                last = std::max(last, x);
            }
    if (first >= 0) {
        const int cx = (first + last) / 2, cy = r.center().y();
        p.centre = near(image.pixelColor(int(cx * dpr), int(cy * dpr)), colour);
    }
    return p;
}

// Turns a menu into a list that can be compared in one step: object names in menu order, with "|"
// for a separator. It takes ownership of the menu and deletes it, so a caller passes a menu built
// for this call and doesn't use it again. A null menu gives an empty list.
QStringList menuNames(OmbrelPopupMenu *menu)
{
    QStringList names;
    if (!menu)
        return names;
    for (QAction *a : menu->actions())
        names << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    delete menu;
    return names;
}

TEST_F(BreakpointWindowTest, RowsShowTheirStateAndMenusFollowTheItem)
{
    // The host is declared before the window that gets its address, so it is destroyed after the
    // window. The other tests keep the same order.
    DebugViewsHost host;
    BreakpointWindow w(nullptr, &host);
    BreakpointStore &store = w.store();
    EXPECT_EQ(w.dockSite("Debug"), "DockRightMiddle");
    // A new store already has one group, which is the single top-level row even without
    // breakpoints.
    ASSERT_EQ(w.list()->topLevelItemCount(), 1);
    EXPECT_EQ(w.list()->topLevelItem(0)->text(0), "Breakpoints");
    EXPECT_TRUE(w.list()->topLevelItem(0)->font(0).bold() || static_cast<OmbrelListViewItem *>(w.list()->topLevelItem(0))->bold());
    render(&w, QStringLiteral("breakpoints-empty"));

    // The editor's margin reaches the store through its interface; edited lines move rows.
    ASSERT_EQ(breakpointMarks(), &store);
    // Toggling a line without a breakpoint makes an enabled one, as the next check reads back
    // through the same interface.
    breakpointMarks()->toggleBreakpointAt(Path("/src/main.c"), 12);
    EXPECT_EQ(breakpointMarks()->breakpointState(Path("/src/main.c"), 12), BreakpointEnabled);
    store.setBreakpoint(Path("/src/main.c"), 28, BreakpointEnabled);
    breakpointMarks()->linesChanged(Path("/src/main.c"), 20, 2);
    store.setBreakpoint(Path("/src/main.c"), 30, BreakpointEnabled);
    EXPECT_EQ(store.rows().size(), 2u) << "line 28 moved to 30";
    store.setState(store.find(Path("/src/main.c"), 30), BreakpointDisabled);
    // This row is filled in by hand, with its reason and invalid state, so the test needs no
    // debugger that refuses a breakpoint.
    BreakpointListItem *bad = store.appendRow(store.activeGroup());
    bad->filename = Path("/src/uart.c");
    bad->line = 7;
    bad->reason = "No code for breakpoint";
    store.rowSetState(bad, BreakpointInvalid);
    // Makes the new group the active one; the checks further down expect "Data" in bold and
    // "Breakpoints" not.
    store.setActiveGroup(store.createGroup("Data"));
    store.setBreakpoint(Path("/src/main.c"), 40, QStringLiteral("counter == 8"));
    store.find(QStringLiteral("counter == 8"))->counter = 2;
    BreakpointGroupItem *ex = store.createGroup("CM Exceptions");
    ex->exceptionGroup = true;
    BreakpointListItem *hard = store.appendRow(ex);
    hard->type = 1;
    hard->expression = "HardFault";
    store.rowSetState(hard, BreakpointEnabled);
    // Marks the row as the one that was hit, which the bold check below looks for.
    hard->matched = true;
    // Fields such as the counter and the hit mark were written straight into the rows, so the list
    // is built again before its items are probed.
    w.rebuild();

    const QImage picture = render(&w, QStringLiteral("breakpoints-states"));
    Q_UNUSED(picture);
    const QColor red(0xcc, 0, 0), grey(0x88, 0x8a, 0x85);
    // Both the enabled and the disabled icon hold red pixels, so the count alone can't tell them
    // apart; the centre does. The counts are lower bounds, which leaves room for blended edge
    // pixels that fall outside the tolerance.
    const IconProbe on = probeIcon(w, w.itemOf(store.find(Path("/src/main.c"), 12)), red);
    EXPECT_GT(on.count, 12);
    EXPECT_TRUE(on.centre) << "an enabled row shows a filled disc";
    const IconProbe off = probeIcon(w, w.itemOf(store.find(Path("/src/main.c"), 30)), red);
    EXPECT_GT(off.count, 8);
    EXPECT_FALSE(off.centre) << "a disabled row shows a ring";
    EXPECT_GT(probeIcon(w, w.itemOf(bad), grey).count, 12);
    // Probing the same row for red as well proves that the invalid icon replaces the red one and
    // is not drawn over it.
    EXPECT_EQ(probeIcon(w, w.itemOf(bad), red).count, 0);
    EXPECT_EQ(w.itemOf(bad)->toolTip(0), "No code for breakpoint");
    // Properties: a breakpoint row's go to the properties window, an exception row has none.
    w.showProperties(bad);
    ASSERT_NE(host.shownProperties("breakpoint-properties"), nullptr);
    // Checks the panel's id, its title and the first property, then the last property separately.
    // The properties between them are left open, so adding one there doesn't break this test.
    EXPECT_EQ(host.records.last().arguments.mid(0, 3),
              QStringList({"breakpoint-properties", "Breakpoint Properties", "filename=/src/uart.c"}));
    EXPECT_EQ(host.records.last().arguments.last(), "currentreason=No code for breakpoint");
    // The record of host calls is emptied first, so that an empty record after the next call
    // proves that the exception row sent nothing to the properties window.
    host.records.clear();
    w.showProperties(hard);
    EXPECT_TRUE(host.records.isEmpty());
    // Unlike showProperties, the command is expected to record something even now: a request to
    // move the focus to the properties window.
    w.command("breakpoint-properties")->trigger();
    ASSERT_FALSE(host.records.isEmpty());
    EXPECT_EQ(host.records.last().what, "focusProperties");
    EXPECT_TRUE(static_cast<OmbrelListViewItem *>(w.itemOf(hard))->bold());
    EXPECT_TRUE(static_cast<OmbrelListViewItem *>(w.itemOf(store.findGroup("Data")))->bold());
    EXPECT_FALSE(static_cast<OmbrelListViewItem *>(w.itemOf(store.findGroup("Breakpoints")))->bold());

    // The context menus, by the item under the pointer.
    const QStringList newOnes = {"BreakpointNewSourceCodeBreakpoint", "BreakpointNewFunctionBreakpoint",
                                 "BreakpointNewDataBreakpoint"};
    // A null item stands for a click where no row is. These comparisons are exact, so they fix the
    // order of the entries and the place of each separator.
    EXPECT_EQ(menuNames(w.buildMenu(nullptr)), QStringList({"BreakpointNewGroup", "|"}) + newOnes);
    EXPECT_EQ(menuNames(w.buildMenu(w.itemOf(ex))), QStringList({"BreakpointEnableGroup", "BreakpointDisableGroup"}));
    EXPECT_EQ(menuNames(w.buildMenu(w.itemOf(hard))), QStringList({"BreakpointToggleEnable"}));
    EXPECT_EQ(menuNames(w.buildMenu(w.itemOf(store.findGroup("Data")))),
              QStringList({"BreakpointEnableGroup", "BreakpointDisableGroup", "|", "breakpoint-set-active-group", "|",
                           "BreakpointNewGroup", "BreakpointDeleteGroup", "|"})
                  + newOnes);
    // For breakpoint rows only the entries that depend on the row are checked: going to the source
    // needs a file and line, and resetting the count needs a count that isn't zero.
    const QStringList line = menuNames(w.buildMenu(w.itemOf(store.find(Path("/src/main.c"), 12))));
    EXPECT_TRUE(line.contains("breakpoint-go-to-source"));
    EXPECT_FALSE(line.contains("breakpoint-reset-ignore-count")) << "ignore count 0";
    EXPECT_EQ(line.last(), "breakpoint-properties");
    const QStringList expression = menuNames(w.buildMenu(w.itemOf(store.find(QStringLiteral("counter == 8")))));
    EXPECT_FALSE(expression.contains("breakpoint-go-to-source"));
    EXPECT_TRUE(expression.contains("breakpoint-reset-ignore-count"));

    // Double clicks: an exception row toggles, a group does nothing.
    store.select(hard);
    // The double click acts on the store's selected row, which is why the row is selected first.
    // HardFault was enabled above, so the toggle leaves it disabled.
    store.doubleClicked();
    EXPECT_EQ(hard->state, BreakpointDisabled);

    // Group deletion asks first; No changes nothing.
    int asked = 0;
    // The question is a replaceable callable, so no modal box opens in the test. Its return value
    // decides: false must leave the group in place, and the counter proves that it was asked
    // exactly once.
    w.confirmGroupDelete = [&](const QString &group) {
        ++asked;
        EXPECT_EQ(group, "Data");
        return false;
    };
    store.select(store.findGroup("Data"));
    w.deleteBreakpointGroup();
    EXPECT_EQ(asked, 1);
    EXPECT_NE(store.findGroup("Data"), nullptr);
    // Replaces the refusing answer, and the group is selected again so that the second deletion
    // has its target. "Data" was the active group, so removing it leaves no active item.
    w.confirmGroupDelete = [](const QString &) { return true; };
    store.select(store.findGroup("Data"));
    w.deleteBreakpointGroup();
    EXPECT_EQ(store.findGroup("Data"), nullptr);
    EXPECT_EQ(store.activeGroupItem(), nullptr) << "no bold group until a breakpoint is made";

    // The name goes back through the reference and the return value says whether it was accepted.
    // The new group must become both the active one and the list's current row.
    w.askGroupName = [](QString &name) {
        name = QStringLiteral("Motor control");
        return true;
    };
    w.newBreakpointGroup();
    EXPECT_EQ(store.activeGroup()->name(), "Motor control");
    EXPECT_EQ(w.list()->currentItem(), w.itemOf(store.findGroup("Motor control")));
    render(&w, QStringLiteral("breakpoints-groups"));
}

TEST(BreakpointNames, FilterIsAWildcardFromTheFirstCharacter)
{
    // Chosen so that each rule can fail by itself: "Main" for case, "domain" for matching away
    // from the start, "ma" for a name equal to the pattern, and "a[b]" for a bracket in the name.
    // Matches are expected in this order.
    const QStringList names = {"main", "Main", "domain", "malloc", "ma", "memcpy", "a[b]"};
    // The pattern is trimmed, case counts, and it must match from the first character while the
    // end stays open. So "ma" finds main, malloc and ma but not Main or domain, and "*main" adds
    // domain because the star takes "do". Blank text finds everything. The last case is an "a" and
    // one backslash, with which no name starts.
    struct Case {
        const char *text;
        QStringList expected;
    } cases[] = {
        {"", names},
        {"  ", names},
        {"ma", {"main", "malloc", "ma"}},
        {" ma ", {"main", "malloc", "ma"}},
        {"*main", {"main", "domain"}},
        {"m?in", {"main"}},
        {"[Mm]ain", {"main", "Main"}},
        {"a[", {"a[b]"}}, // an unclosed set is a plain "["
        {"a\\", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(filterBreakpointNames(names, QString::fromUtf8(c.text)), c.expected) << c.text;
}

// The dialogs over the debugger of a stopped program: the function names narrow as typed, a
// file's lines fill the line combo, the hardware check enables the combos, and accepting adds
// a row to the active group.
TEST_F(BreakpointWindowTest, DialogsListTheDebuggersNames)
{
    // Owns the simulator, the debugger and the host used below, so it has to outlive the dialogs
    // and the window that hold pointers into it.
    views::StoppedSession s{QStringLiteral("c"), QStringLiteral("inspect-body")};
    ASSERT_TRUE(s.stopped);
    SymbolicDebuggerInterface *d = &s.sim->debugger;
    {
        ExpressionBreakpointDialog dialog(nullptr, d, true);
        EXPECT_EQ(dialog.windowTitle(), "Debugger");
        // The expected names come from the debugger itself, so the test doesn't depend on which
        // functions the program happens to contain, apart from "inspect" and "recurse".
        const QStringList all = d->symbolNames(QString(), true);
        EXPECT_EQ(dialog.listedNames(), all);
        EXPECT_TRUE(all.contains("inspect"));
        dialog.lineEdit()->setText(QStringLiteral("re"));
        EXPECT_EQ(dialog.listedNames(), filterBreakpointNames(all, QStringLiteral("re")));
        EXPECT_TRUE(dialog.listedNames().contains("recurse"));
        EXPECT_EQ(dialog.triggerCombo()->itemText(0), "Default");
        EXPECT_FALSE(dialog.hardwareCombo()->isEnabled());
        dialog.hardwareCheck()->setChecked(true);
        EXPECT_TRUE(dialog.hardwareCombo()->isEnabled());
        EXPECT_TRUE(dialog.actionCombo()->isEnabled());
        render(&dialog, QStringLiteral("breakpoint-function-dialog"), QSize(420, 380));
        // Emptying the field must bring back the full list, which shows that typing narrows the
        // view and loses no names.
        dialog.lineEdit()->clear();
        EXPECT_EQ(dialog.listedNames(), all);
    }
    {
        SourceCodeBreakpointDialog dialog(nullptr, d);
        QStringList files = d->sourceFileNames(QString());
        ASSERT_FALSE(files.isEmpty());
        QTreeWidgetItem *item = dialog.list()->topLevelItem(0);
        // Choosing a file writes its name into the edit field, the same field whose typed text
        // filters the list. The row count is compared afterwards because that write must not
        // shrink the list to the chosen file.
        dialog.list()->setCurrentItem(item);
        EXPECT_EQ(dialog.lineEdit()->text(), item->text(0));
        EXPECT_EQ(dialog.list()->topLevelItemCount(), files.size()) << "selecting does not filter";
        QList<unsigned> lines;
        // The line numbers come back through the last argument. The combo must offer the same
        // numbers in the same order.
        d->lineNumbers(QString(), item->text(0), lines);
        ASSERT_EQ(dialog.lineCombo()->count(), lines.size());
        for (int i = 0; i < lines.size(); ++i)
            EXPECT_EQ(dialog.lineCombo()->itemText(i).toUInt(), lines[i]);
        render(&dialog, QStringLiteral("breakpoint-source-dialog"), QSize(420, 380));
    }
    // Accepting the function dialog adds the row, set at once while debugging.
    BreakpointWindow w(nullptr, &s.host);
    // newFunctionBreakpoint doesn't return until its modal dialog closes, so the input is queued
    // beforehand. The timer fires in the dialog's own event loop, where the dialog is the active
    // modal widget. The later modal calls are driven the same way.
    QTimer::singleShot(0, &w, [&] {
        auto *dialog = qobject_cast<ExpressionBreakpointDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->lineEdit()->setText(QStringLiteral("recurse"));
        dialog->triggerCombo()->setCurrentIndex(0);
        dialog->accept();
    });
    w.newFunctionBreakpoint();
    BreakpointListItem *row = w.store().find(QStringLiteral("recurse"));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isFunctionBreakpoint);
    EXPECT_TRUE(row->trigger.isEmpty()) << "Default is the empty trigger";
    EXPECT_EQ(row->state, BreakpointEnabled);
    // The program is stopped under a debugger, so the new row should already hold the debugger's
    // breakpoint.
    EXPECT_NE(row->breakpoint, nullptr);
    // Cancelling changes nothing.
    QTimer::singleShot(0, &w, [] {
        if (QWidget *dialog = QApplication::activeModalWidget())
            static_cast<QDialog *>(dialog)->reject();
    });
    w.newDataBreakpoint();
    // The one row is still "recurse" from the dialog accepted before.
    EXPECT_EQ(w.store().rows().size(), 1u);
}

// OK on input that makes no breakpoint (an empty expression, no file, a line that is not one
// from 1 up) says why and keeps the dialog open; the window adds no row for it.
TEST_F(BreakpointWindowTest, DialogsRefuseInputThatMakesNoBreakpoint)
{
    views::StoppedSession s{QStringLiteral("c"), QStringLiteral("inspect-body")};
    ASSERT_TRUE(s.stopped);
    SymbolicDebuggerInterface *d = &s.sim->debugger;
    QStringList told;
    // Answers each message box with OK without showing it and keeps its text. The handler is set
    // for the whole class and refers to the local list, so it is replaced with an empty one at the
    // end of the test.
    OmbrelMessageBox::setHandler([&](const OmbrelMessageBox::Request &request) {
        told << request.informativeText;
        return int(OmbrelDialog::Ok);
    });
    struct Case {
        const char *name;
        bool function;     // the function dialog, else the data dialog
        const char *typed;
        const char *message; // empty: accepted
    };
    const Case expressionCases[] = {
        {"empty function", true, "", "Enter the function to break at."},
        {"blank function", true, "   ", "Enter the function to break at."},
        {"empty data expression", false, "", "Enter the expression to break on."},
        {"a function", true, "recurse", ""},
    };
    for (const Case &c : expressionCases) {
        told.clear();
        ExpressionBreakpointDialog dialog(nullptr, d, c.function);
        // The dialog has to be shown, or the visibility checks would prove nothing: a dialog that
        // was never shown is not visible either.
        dialog.show();
        dialog.lineEdit()->setText(QString::fromLatin1(c.typed));
        QPushButton *ok = dialog.pushButton(OmbrelDialog::Ok);
        ASSERT_NE(ok, nullptr) << c.name;
        ok->click();
        if (*c.message) {
            EXPECT_EQ(told, QStringList{QString::fromLatin1(c.message)}) << c.name;
            EXPECT_TRUE(dialog.isVisible()) << c.name << ": the dialog stays open";
            // A result of 0 is what a dialog has before it is accepted, so OK must not have
            // recorded an answer.
            EXPECT_EQ(dialog.result(), 0) << c.name;
        } else {
            EXPECT_TRUE(told.isEmpty()) << c.name;
            EXPECT_FALSE(dialog.isVisible()) << c.name;
            EXPECT_EQ(dialog.result(), int(QDialog::Accepted)) << c.name;
        }
    }
    // The condition, optional, is checked by the debugger as the Condition property is: it must
    // parse, and its names must be known where the line is (inspect's parameters and locals,
    // globals; not main's `total`).
    const QByteArray body = QByteArray::number(views::lineOf(QStringLiteral("c"), QStringLiteral("inspect-body")));
    const struct {
        const char *name;
        const char *file;
        const char *line;
        const char *message;
        // The default lets the cases that are only about the file or line leave the condition out.
        const char *condition = "";
    } sourceCases[] = {
        {"no file", "", "3", "Enter the source file to break in."},
        {"no line", "inspect.c", "", "'' is not a line number: enter a line from 1 up."},
        {"line 0", "inspect.c", "0", "'0' is not a line number: enter a line from 1 up."},
        {"a word", "inspect.c", "ten", "'ten' is not a line number: enter a line from 1 up."},
        {"a line", "inspect.c", "3", ""},
        {"a condition", "views.c", body.constData(), "", "n == 3 && c == 'q' && local.x > depth_reached"},
        {"a blank condition", "views.c", body.constData(), "", "   "},
        {"a condition that does not parse", "views.c", body.constData(),
         "Error in the breakpoint condition \"n ==\": expression expected", "n =="},
        {"a name the line does not know", "views.c", body.constData(),
         "Error in the breakpoint condition \"n == 3 || total > 1\": No symbol \"total\" in current context.",
         "n == 3 || total > 1"},
        {"a bad place before a bad condition", "views.c", "0", "'0' is not a line number: enter a line from 1 up.",
         "n =="},
    };
    for (const auto &c : sourceCases) {
        told.clear();
        SourceCodeBreakpointDialog dialog(nullptr, d);
        dialog.show();
        dialog.lineEdit()->setText(QString::fromLatin1(c.file));
        dialog.lineCombo()->setCurrentText(QString::fromLatin1(c.line));
        dialog.conditionEdit()->setText(QString::fromLatin1(c.condition));
        dialog.pushButton(OmbrelDialog::Ok)->click();
        EXPECT_EQ(told, *c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList()) << c.name;
        EXPECT_EQ(dialog.isVisible(), *c.message != 0) << c.name;
        // The file field is expected for a wrong file or line, and the condition field for a wrong
        // condition. The last case has both faults: its condition "n ==" is not empty, but the
        // line is "0", so the file field is expected because the place is checked first. Wrapping
        // "0" in a byte array compares the text and not the pointers.
        if (*c.message)
            EXPECT_EQ(dialog.fieldInError(), *c.condition && c.line != QByteArray("0")
                                                 ? static_cast<QWidget *>(dialog.conditionEdit())
                                                 : dialog.lineEdit())
                << c.name;
    }
    // The window: the refused dialog is cancelled after its message, and no row is made.
    BreakpointWindow w(nullptr, &s.host);
    QTimer::singleShot(0, &w, [&] {
        auto *dialog = qobject_cast<ExpressionBreakpointDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Nothing was typed, so OK is refused. The dialog must then be rejected, since otherwise
        // the modal call outside would not return.
        dialog->pushButton(OmbrelDialog::Ok)->click();
        EXPECT_TRUE(dialog->isVisible());
        dialog->reject();
    });
    told.clear();
    w.newFunctionBreakpoint();
    EXPECT_EQ(told, QStringList{QStringLiteral("Enter the function to break at.")});
    EXPECT_TRUE(w.store().rows().empty());
    // A source line with a condition: refused first (the dialog stays open), mended, the row
    // keeps it and the debugger's breakpoint has it; the edit dialog shows it again.
    QTimer::singleShot(0, &w, [&] {
        auto *dialog = qobject_cast<SourceCodeBreakpointDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->lineEdit()->setText(QStringLiteral("views.c"));
        dialog->lineCombo()->setCurrentText(QString::fromLatin1(body));
        dialog->conditionEdit()->setText(QStringLiteral("nosuch == 1"));
        dialog->pushButton(OmbrelDialog::Ok)->click();
        EXPECT_TRUE(dialog->isVisible());
        // The blanks around the condition are deliberate: the row and the debugger are later
        // expected to hold "n == 3" without them.
        dialog->conditionEdit()->setText(QStringLiteral(" n == 3 "));
        dialog->pushButton(OmbrelDialog::Ok)->click();
    });
    told.clear();
    w.newSourceCodeBreakpoint();
    // Exactly one message is expected, so the second OK, with the mended condition, must have
    // passed without any.
    EXPECT_EQ(told, QStringList{QStringLiteral(
                        "Error in the breakpoint condition \"nosuch == 1\": No symbol \"nosuch\" in current context.")});
    ASSERT_EQ(w.store().rows().size(), 1u);
    BreakpointListItem *row = w.store().rows().front();
    EXPECT_EQ(row->condition, "n == 3");
    EXPECT_EQ(row->state, BreakpointEnabled);
    ASSERT_NE(row->breakpoint, nullptr);
    EXPECT_EQ(d->breakpointCondition(row->breakpoint), "n == 3");
    // Declared outside the callback because the text is compared after editBreakpoint has returned
    // and its dialog has closed.
    QString shownCondition;
    QTimer::singleShot(0, &w, [&] {
        auto *dialog = qobject_cast<SourceCodeBreakpointDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shownCondition = dialog->conditionEdit()->text();
        dialog->conditionEdit()->setText(QStringLiteral("c == 'q'"));
        dialog->pushButton(OmbrelDialog::Ok)->click();
    });
    // Editing works on the store's selected row, so the row is selected first.
    w.store().select(row);
    w.editBreakpoint();
    EXPECT_EQ(shownCondition, "n == 3");
    EXPECT_EQ(row->condition, "c == 'q'");
    // The breakpoint is read from the row again after the edit and not kept from before, so the
    // check also holds if the edit replaced it.
    ASSERT_NE(row->breakpoint, nullptr);
    EXPECT_EQ(d->breakpointCondition(row->breakpoint), "c == 'q'");
    OmbrelMessageBox::setHandler({});
}

} // namespace

// Breakpoints set in an editor's margin live in the window's store: edits above a mark move it,
// the session keeps the moved lines, and a new store and editor reading that session show the
// marks on the same lines.
// gdb-multiarch's answers over the program, without running it: "break <location>" gives its address
// and line ("0x4c 7"), "info line *<address>" the line the address maps to ("7").
QStringList gdbAnswers(const QString &elf, const QStringList &commands)
{
    // With -batch gdb ends after the commands, and with -nx it reads no start-up files, so a
    // user's settings can't change the answers. Each command becomes one -ex argument and they run
    // in the order given.
    QStringList args = {"-q", "-batch", "-nx"};
    for (const QString &c : commands)
        args << "-ex" << c;
    args << elf;
    QProcess gdb;
    gdb.start(QStringLiteral("gdb-multiarch"), args);
    // If gdb can't be started or takes more than two minutes, the list is empty. Callers check the
    // number of answers before indexing, so this shows up as a failed assertion.
    if (!gdb.waitForFinished(120000))
        return {};
    const QString out = QString::fromLocal8Bit(gdb.readAllStandardOutput() + gdb.readAllStandardError());
    QStringList answers;
    static const QRegularExpression re(
        QStringLiteral(R"(^(?:Breakpoint \d+ at (0x[0-9a-f]+): file .*, line (\d+)\.|Line (\d+) of ".*" starts at address.*)$)"),
        QRegularExpression::MultilineOption);
    for (auto it = re.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // An empty third group means that the line answered a break command, which gives "0x4c 7";
        // an answer to info line gives just "7".
        answers << (m.captured(3).isEmpty() ? m.captured(1) + QLatin1Char(' ') + m.captured(2) : m.captured(3));
    }
    return answers;
}

TEST_F(BreakpointWindowTest, ABreakpointIsMarkedOnItsOwnLineWhereTwoLinesShareAnAddress)
{
    // At -O1 the loop's line and its body's line begin at one address.
    fixtures::Fixture f;
    f.name = QStringLiteral("debugviews-oneaddress-O1");
    f.sources = {QStringLiteral("session/cm3oneaddress.c")};
    f.flags = {"-mcpu=cortex-m3", "-mthumb", "-O1", "-g", "-nostartfiles"};
    f.linkFlags = {"-T", QStringLiteral(DRAVO_SOURCE_DIR "/debugger/tests/data/session/cm3.ld")};
    const QString elf = fixtures::build(f);
    ASSERT_FALSE(elf.isEmpty());
    const QString source = QStringLiteral(DRAVO_SOURCE_DIR "/debugger/tests/data/session/cm3oneaddress.c");
    const int loop = session::lineIn(source, "loop-line"), body = session::lineIn(source, "loop-body");
    const QStringList gdb = gdbAnswers(elf, {QStringLiteral("break cm3oneaddress.c:%1").arg(body),
                                             QStringLiteral("break cm3oneaddress.c:%1").arg(loop),
                                             QStringLiteral("break twice")});
    // A location that gdb couldn't resolve gives no answer and would shift the later ones, so the
    // count is checked before they are used by position.
    ASSERT_EQ(gdb.size(), 3) << gdb.join(QLatin1Char('|')).toStdString();
    const QString address = gdb[0].section(QLatin1Char(' '), 0, 0);
    // The whole test rests on this. If the compiler gave the two lines separate addresses, the
    // cases below would pass without testing anything, so that is reported as a failure.
    ASSERT_EQ(gdb[1].section(QLatin1Char(' '), 0, 0), address) << "the two lines no longer share an address";
    // Asks which line gdb names for the shared address. A breakpoint set by address carries no
    // line of its own, so its mark is expected there.
    const QStringList mapped = gdbAnswers(elf, {QStringLiteral("info line *") + address});
    ASSERT_EQ(mapped.size(), 1);

    session::SimulatorDebugSession sim("CortexM3", elf);
    DebugViewsHost host;
    host.setDebugger(&sim.debugger);
    host.setTargetConnected(true);
    host.setState(DebugViewsHost::Stopped);
    EditorDebugServices services(&host);
    OmbrelCodeEdit::init();
    // The editor class keeps this pointer for all editors, and the object is local to the test, so
    // it is reset to null before the test ends.
    OmbrelCodeEdit::setDebugServices(&services);
    QStringList text;
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        text = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    }
    struct Case {
        const char *name;
        QList<int> lines;        // rows set on these lines (F9)
        QString expression;      // or a row by expression
        QList<int> marked;       // the lines the margin marks, from gdb
        QString title;           // the Breakpoints window's row
    };
    const QString fileName = QStringLiteral("cm3oneaddress.c");
    // The expected marks come from gdb's answers where one breakpoint is set. The case with both
    // lines sets the body first but expects the loop first, because the marks are collected from
    // the top of the file down.
    const Case cases[] = {
        {"F9 on the body's line", {body}, QString(), {gdb[0].section(' ', 1).toInt()},
         QStringLiteral("%1, line %2").arg(fileName).arg(body)},
        {"F9 on the loop's line", {loop}, QString(), {gdb[1].section(' ', 1).toInt()},
         QStringLiteral("%1, line %2").arg(fileName).arg(loop)},
        {"F9 on both: two breakpoints, as gdb makes", {body, loop}, QString(), {loop, body}, QString()},
        {"by address: the line it maps to", {}, address, {mapped[0].toInt()}, address},
        {"by function", {}, QStringLiteral("twice"), {gdb[2].section(' ', 1).toInt()}, QStringLiteral("twice")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Each case gets a new window, and so an empty store, while the host and the debugger
            // are shared by all of them.
            BreakpointWindow window(nullptr, &host);
            BreakpointStore &store = window.store();
            OmbrelCodeEdit editor(nullptr, "editor", {}, OmbrelCodeEdit::Text);
            editor.setText(text);
            editor.setFilename(Path(source), true);
            for (int line : c.lines)
                store.toggleBreakpoint(Path(source), line);
            // A row by expression is built by hand. Only "twice" is flagged as a function; the
            // address goes through the same path without the flag.
            if (!c.expression.isEmpty()) {
                BreakpointListItem *row = store.appendRow(store.activeGroup());
                row->expression = c.expression;
                row->isFunctionBreakpoint = c.expression == QLatin1String("twice");
                row->action = QStringLiteral("Stop");
            }
            store.check();
            // After the check, each row must hold a breakpoint of the debugger. If one was
            // refused, its reason is printed, since the marks compared below would then mean
            // little.
            for (const auto &row : store.rows())
                ASSERT_NE(row->breakpoint, nullptr) << row->reason.toStdString();
            QList<int> marked;
            // The editor counts lines from 0 and gdb from 1, hence the added 1. Only the enabled
            // state is collected, because other lines can have a state of their own here.
            for (int i = 0; i < editor.lineCount(); ++i)
                if (const int state = editor.breakpointState(i, nullptr); state == BreakpointEnabled)
                    marked << i + 1;
            EXPECT_EQ(marked, c.marked);
            if (!c.title.isEmpty()) {
                ASSERT_EQ(store.rows().size(), 1u);
                EXPECT_EQ(store.rows().front()->title(), c.title);
            }
            // F9 again on each line set takes that line's breakpoint away, only that one.
            for (int line : c.lines) {
                store.toggleBreakpoint(Path(source), line);
                EXPECT_EQ(editor.breakpointState(line - 1, nullptr), int(CodeEdit::BreakpointMarker)) << line;
            }
            // The loop above removes only rows set by line, so a case by expression still has its
            // single row.
            EXPECT_EQ(store.rows().size(), c.lines.isEmpty() ? 1u : 0u);
        }
        // The debugger outlives each case's window, so this runs after the window has gone and
        // before the next case begins.
        sim.debugger.clearBreakpoint(nullptr);
    }
    OmbrelCodeEdit::setDebugServices(nullptr);
}

TEST_F(BreakpointWindowTest, EditorMarksFollowEditsAndSurviveTheSession)
{
    OmbrelCodeEdit::init();
    const Path file(QStringLiteral("/w/main.c"));
    QStringList text;
    for (int i = 1; i <= 12; ++i)
        text << QStringLiteral("line%1();").arg(i);
    // Lists each marked line, counted from 1, with its state as a number. In the expected pairs
    // below, 2 is the state after a click in the margin and 3 the state after the enable toggle.
    auto marks = [](OmbrelCodeEdit &e) {
        QList<QPair<int, int>> found;
        for (int i = 0; i < e.lineCount(); ++i)
            if (const int s = e.breakpointState(i, nullptr); s != BreakpointNone)
                found << qMakePair(i + 1, s);
        return found;
    };
    auto clickMargin = [](OmbrelCodeEdit &e, int line) {
        const QPoint p(5, e.lineHeight() * (line - 1 - e.topLine()) + e.lineHeight() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, p, e.mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&e, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, e.mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&e, &release);
    };

    // Only this string and the edited text pass from the first block to the second part, so the
    // marks there can come from nowhere but the saved session.
    QString saved;
    {
        DebugViewsHost host;
        BreakpointWindow window(nullptr, &host);
        OmbrelCodeEdit editor(nullptr, "editor", {}, OmbrelCodeEdit::Text);
        editor.resize(360, 16 * editor.lineHeight());
        editor.setText(text);
        editor.setFilename(file, true);
        editor.show();
        // Lets the pending show and layout events run before the clicks, which depend on positions
        // in the editor.
        QApplication::processEvents();
        for (int line : {3, 7, 9})
            clickMargin(editor, line);
        editor.setCaret({6, 0}, false);
        editor.toggleBreakpointEnable();
        ASSERT_EQ(window.store().rows().size(), 3u);
        EXPECT_EQ(marks(editor), (QList<QPair<int, int>>{{3, 2}, {7, 3}, {9, 2}}));

        // Two lines above the first mark, one deleted between the second and the third, and the
        // third's own line deleted with the line before it.
        editor.insertText({1, 0}, QStringLiteral("a();\nb();\n"), true);
        editor.deleteText({9, 0}, {10, 0}, true);
        EXPECT_EQ(marks(editor), (QList<QPair<int, int>>{{5, 2}, {9, 3}, {10, 2}}));
        editor.deleteText({8, 0}, {10, 0}, true);
        EXPECT_EQ(marks(editor), (QList<QPair<int, int>>{{5, 2}}));
        clickMargin(editor, 10);
        EXPECT_EQ(marks(editor), (QList<QPair<int, int>>{{5, 2}, {10, 2}}));
        // The text is taken after the edits, because the saved lines refer to this version and not
        // to the twelve lines at the start.
        text = editor.getAllText();
        render(&editor, QStringLiteral("editor-marks-from-the-store"), QSize(360, 14 * editor.lineHeight()));

        QDomDocument doc;
        QDomElement root = doc.createElement(QStringLiteral("Breakpoints"));
        doc.appendChild(root);
        window.saveSession(doc, root);
        saved = doc.toString();
        QStringList lines;
        const QDomNodeList items = doc.elementsByTagName(QStringLiteral("BreakpointListItem"));
        for (int i = 0; i < items.size(); ++i)
            lines << items.at(i).toElement().attribute(QStringLiteral("line"));
        EXPECT_EQ(lines, QStringList({"5", "10"})) << saved.toStdString();
    }
    // The first window is gone at the end of the block. No marks may be left installed before the
    // second window brings its own store.
    ASSERT_EQ(breakpointMarks(), nullptr) << "a store that goes uninstalls itself";

    DebugViewsHost host;
    BreakpointWindow window(nullptr, &host);
    QDomDocument doc;
    ASSERT_TRUE(bool(doc.setContent(saved)));
    QDomElement root = doc.documentElement();
    // The session is loaded before the editor exists, so the editor has to find the marks in the
    // store when it gets its file name.
    window.loadSession(doc, root);
    OmbrelCodeEdit editor(nullptr, "editor", {}, OmbrelCodeEdit::Text);
    editor.setText(text);
    editor.setFilename(file, true);
    EXPECT_EQ(marks(editor), (QList<QPair<int, int>>{{5, 2}, {10, 2}}));
    // A line break at the end of a marked line leaves the mark on its line; the marks below move.
    editor.insertText({4, int(text.at(4).size())}, QStringLiteral("\n"), true);
    EXPECT_EQ(marks(editor), (QList<QPair<int, int>>{{5, 2}, {11, 2}}));
    clickMargin(editor, 5);
    EXPECT_EQ(window.store().rows().size(), 1u) << "the margin removes the loaded breakpoint";
}
