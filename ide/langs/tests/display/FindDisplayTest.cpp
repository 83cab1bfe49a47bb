// The find windows on a virtual display with a window manager, typed at through the X server
// (xdotool): the incremental find bar and the method chooser open as popups holding the
// keyboard and stay on the screen, the chooser in a menu takes the keys typed once the menu
// opens and a choice closes the menus, and the modal Find dialog opens with its find box
// focused and Return finding.
#include "ide/editor/CodeEdit.h"
#include "ide/langs/MethodMatcher.h"
#include "ide/langs/gui/ChoiceNarrowingWidget.h"
#include "ide/langs/gui/CodeEditFindDialog.h"
#include "ide/langs/gui/CodeEditFindIncrementalDialog.h"
#include "ide/langs/gui/CodeEditFindService.h"
#include "ide/langs/gui/FindHistoryComboBox.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

void xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    ASSERT_TRUE(p.waitForFinished(10000)) << "xdotool is installed by scripts/install-deps";
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
}

// Waits, with events running, until the condition holds (a minute at most: a loaded machine
// may take long, and every condition waited for comes true unless something is broken).
template <typename F>
bool waitFor(F condition)
{
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < 60000) {
        QApplication::processEvents();
        QTest::qWait(10);
    }
    return condition();
}

// Four entries as the parser reports them for the editor's text: ab, counter, tick, abab.
void scanFourEntries()
{
    MethodMatcher::setScanner([](const Path &, MethodMatcherEvents *r) {
        r->declareObject(1, QStringLiteral("ab"), QStringLiteral("ab"), 0);
        r->declareObject(1, QStringLiteral("counter"), QStringLiteral("counter"), 1);
        r->declareContainer(2, QStringLiteral("tick"), QStringLiteral("tick"), QString(), 2);
        r->endContainer();
        r->declareObject(1, QStringLiteral("abab"), QStringLiteral("abab"), 6);
        return true;
    });
}

class FindDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installCodeEditFindService();
        edit = new CodeEdit(nullptr, Path(QStringLiteral("/tmp/display-find.c")));
        edit->setText(QStringLiteral("int ab;\nstatic int counter;\nvoid tick(void)\n{\n    counter += ab;\n}\nint abab;").split('\n'));
        edit->resize(520, 300);
        edit->show();
        edit->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(edit));
        edit->setFocus();
        edit->setCaret({0, 0}, false);
    }
    void TearDown() override
    {
        delete edit;
        CodeEdit::setFindDialogs(nullptr);
        MethodMatcher::setScanner({});
    }
    CodeEdit *edit = nullptr;
};

} // namespace

TEST_F(FindDisplay, IncrementalBarTakesTheKeys)
{
    edit->setCaret({3, 0}, false); // on "{": no word to preset
    edit->findIncremental();
    CodeEditFindIncrementalDialog *bar = edit->findChild<CodeEditFindIncrementalDialog *>();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == bar->lineEdit(); }));
    // Inside the editor at its top edge, 380 pixels left of its right edge, 350 wide: over the
    // text it searches, not over a window below the editor.
    EXPECT_EQ(bar->geometry().topLeft(), edit->mapToGlobal(QPoint(edit->width() - 380, 0)));
    EXPECT_EQ(bar->width(), 350);

    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("ab")});
    ASSERT_TRUE(waitFor([&] { return bar->lineEdit()->text() == QLatin1String("ab"); }));
    EXPECT_EQ(bar->lineEdit()->status(), QStringLiteral("2 of 4")); // from line 4 on: "counter += ab"
    EXPECT_EQ(edit->selection().start(), (CodeBufferPosition{4, 15}));
    xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    ASSERT_TRUE(waitFor([&] { return bar->lineEdit()->status() == QLatin1String("3 of 4"); }));
    QPointer<CodeEditFindIncrementalDialog> guard(bar);
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(waitFor([&] { return guard.isNull(); })); // closed and deleted
    EXPECT_EQ(edit->selection().start(), (CodeBufferPosition{6, 4}));
    EXPECT_EQ(CodeEditCore::findSettings().findText, QStringLiteral("ab"));
}

TEST_F(FindDisplay, MethodChooserNarrowsAndGoes)
{
    scanFourEntries();
    edit->findMethod();
    auto *chooser = edit->findChild<ChoiceNarrowingWidget *>();
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == chooser->lineEdit(); }));
    EXPECT_EQ(chooser->listBox()->count(), 4);
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("ti")});
    ASSERT_TRUE(waitFor([&] { return chooser->listBox()->count() == 1; }));
    QPointer<ChoiceNarrowingWidget> guard(chooser);
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(waitFor([&] { return guard.isNull(); }));
    EXPECT_EQ(edit->caret().line, 2);
    EXPECT_EQ(edit->getSelectedText(), QStringLiteral("tick"));
}

// An editor whose bottom edge is near the bottom of the screen: the chooser (four rows) and the
// incremental bar do not fit below it and stand above the edge instead, whole on the screen.
TEST_F(FindDisplay, PopupsStayOnTheScreenAboveABottomEdge)
{
    scanFourEntries();
    const QRect area = edit->screen()->availableGeometry();
    edit->move(area.left() + 100, area.bottom() - edit->frameGeometry().height() - 4);
    ASSERT_TRUE(waitFor([&] { return edit->mapToGlobal(QPoint(0, edit->height())).y() > area.bottom() - 40; }))
        << "the window manager kept the editor at " << edit->frameGeometry().y();
    const QPoint anchor = edit->mapToGlobal(QPoint(edit->width() - 380, edit->height()));

    edit->findMethod();
    auto *chooser = edit->findChild<ChoiceNarrowingWidget *>();
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(waitFor([&] { return chooser->isVisible() && chooser->listBox()->isVisible(); }));
    EXPECT_TRUE(area.contains(chooser->frameGeometry())) << "the chooser at " << chooser->frameGeometry().y()
                                                          << ", height " << chooser->frameGeometry().height();
    EXPECT_LE(chooser->frameGeometry().bottom(), anchor.y());
    EXPECT_EQ(chooser->x(), anchor.x());
    // Narrowed to one row it shrinks and is placed again, its bottom still at the edge.
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("ti")});
    ASSERT_TRUE(waitFor([&] { return chooser->listBox()->count() == 1; }));
    EXPECT_TRUE(waitFor([&] { return chooser->frameGeometry().bottom() + 1 == anchor.y(); }))
        << chooser->frameGeometry().bottom() << " against the edge at " << anchor.y();
    QPointer<ChoiceNarrowingWidget> guard(chooser);
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(waitFor([&] { return guard.isNull(); }));

    edit->findIncremental();
    auto *bar = edit->findChild<CodeEditFindIncrementalDialog *>();
    ASSERT_TRUE(bar);
    ASSERT_TRUE(waitFor([&] { return bar->isVisible(); }));
    EXPECT_TRUE(area.contains(bar->frameGeometry()));
    EXPECT_LE(bar->frameGeometry().bottom(), anchor.y());
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
}

// The go-to-function chooser in a submenu opened by the pointer: the letters typed next narrow
// its list (the menu would take them as its items' letters), and Return closes the submenu and
// the menu it was opened from, then goes to the entry.
TEST_F(FindDisplay, ChooserInASubmenuTakesTheKeysAndAChoiceClosesTheMenus)
{
    scanFourEntries();
    QMenu top;
    top.addAction(QStringLiteral("First"));
    QMenu *sub = top.addMenu(QStringLiteral("Go To Function"));
    QObject::connect(sub, &QMenu::aboutToShow, sub, [&] { CodeEditFindService::fillMenu(sub, edit, true); });
    top.popup(edit->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(waitFor([&] { return top.isVisible(); }));
    const QPoint item = top.mapToGlobal(top.actionGeometry(sub->menuAction()).center());
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(item.x()), QString::number(item.y())});
    ASSERT_TRUE(waitFor([&] { return sub->isVisible(); }));
    auto *chooser = sub->findChild<ChoiceNarrowingWidget *>();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->listBox()->count(), 4);
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("ti")});
    ASSERT_TRUE(waitFor([&] { return chooser->listBox()->count() == 1; }))
        << "the field holds " << chooser->lineEdit()->text().toStdString();
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_TRUE(waitFor([&] { return !sub->isVisible() && !top.isVisible(); }));
    EXPECT_EQ(edit->caret().line, 2);
    EXPECT_EQ(edit->getSelectedText(), QStringLiteral("tick"));
}

TEST_F(FindDisplay, FindDialogOpensFocusedAndReturnFinds)
{
    OmbrelMessageBox::setHandler([](const OmbrelMessageBox::Request &) { return int(OmbrelDialog::Ok); });
    bool focused = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = edit->findChild<CodeEditFindDialog *>(QStringLiteral("find-dialog"));
        ASSERT_TRUE(dialog);
        focused = waitFor([&] { return dialog->findCombo()->isAncestorOf(QApplication::focusWidget()) ||
                                       QApplication::focusWidget() == dialog->findCombo(); });
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("counter")});
        waitFor([&] { return dialog->findString() == QLatin1String("counter"); });
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        waitFor([&] { return edit->selecting(); });
        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    });
    edit->findDialog();
    OmbrelMessageBox::setHandler({});
    EXPECT_TRUE(focused);
    EXPECT_EQ(edit->selection().start(), (CodeBufferPosition{1, 11}));
    EXPECT_EQ(edit->getSelectedText(), QStringLiteral("counter"));
    EXPECT_FALSE(edit->findChild<CodeEditFindDialog *>());
}
