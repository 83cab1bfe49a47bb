// The common widgets on a virtual display with a window manager: the disclosure button that
// follows the pointer, its tool tip and mnemonic, the colour popups, and typing into the match
// combo box.
#include "ide/dialogs/ColorButtons.h"
#include "ide/dialogs/MatchComboBox.h"
#include "ui/docking/dialogs/DisclosurePanel.h"

#include "ui/toolkit/widgets/OmbrelListBox.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A shown, active top-level window holding the widget under test.
struct Window
{
    // Declared before the layout because members are initialised in this order and the layout
    // takes the address of top. Widgets made with top as parent are deleted with it, so the tests
    // allocate them with new and do not free them.
    QWidget top;
    QVBoxLayout *layout = new QVBoxLayout(&top);
    // ASSERT_TRUE leaves just this function when it fails. The test is then marked failed, but its
    // body goes on after the call.
    void show()
    {
        top.resize(420, 260);
        top.move(100, 100);
        top.show();
        // Being exposed comes before being active: the window must be on the screen before the
        // window manager can give it the keyboard, which the focus and shortcut checks rely on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
        top.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
    }
};

// Moves the system cursor and also sends the widget a move event, then runs the event loop so that
// enter and leave events are handled before the caller looks at the result. The point is in the
// widget's own coordinates.
void movePointer(QWidget *w, QPoint at)
{
    QCursor::setPos(w->mapToGlobal(at));
    QTest::mouseMove(w, at);
    QApplication::processEvents();
}

TEST(DisclosureDisplay, TheButtonFollowsThePointerAndShowsItsToolTip)
{
    Window window;
    // The ampersand makes O the mnemonic that Alt+O uses further down.
    auto *bar = new DisclosureWidget(QStringLiteral("Find &Options"), &window.top);
    auto *body = new QWidget(&window.top);
    auto *away = new QWidget(&window.top);
    // High enough that the resting points (20, 60) and (25, 70) lie inside this widget, and so
    // outside the bar.
    away->setMinimumHeight(120);
    window.layout->addWidget(bar);
    window.layout->addWidget(body);
    window.layout->addWidget(away);
    bar->addControlledWidget(body);
    bar->setRevealTooltip(QStringLiteral("Show the options"));
    window.show();
    // The pointer is first parked off the bar, so the hidden state does not depend on where the
    // cursor stood before the test.
    movePointer(away, QPoint(20, 60));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar->discloseButton()->isVisible(); }));
    movePointer(bar, QPoint(30, bar->height() / 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->discloseButton()->isVisible(); }))
        << "the button shows while the pointer is over the bar";
    const QPoint onButton = bar->discloseButton()->rect().center();
    movePointer(bar->discloseButton(), onButton);
    // The help event is sent by hand, which avoids waiting for the hover delay. It carries the
    // same point twice, in the button's coordinates and in the screen's.
    QHelpEvent help(QEvent::ToolTip, onButton, bar->discloseButton()->mapToGlobal(onButton));
    QApplication::sendEvent(bar->discloseButton(), &help);
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), "Show the options");
    QToolTip::hideText();
    movePointer(away, QPoint(20, 60));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar->discloseButton()->isVisible(); }))
        << "and hides when it leaves";

    // The pointer is still over the lower widget here, so a visible button can come only from the
    // style and not from hovering.
    bar->setVistaPanelStyle();
    EXPECT_TRUE(bar->discloseButton()->isVisible());
    movePointer(away, QPoint(25, 70));
    // That something does not happen cannot be polled for, since qWaitFor would succeed on its
    // first look. A fixed pause gives a wrong hide the time to show itself.
    QTest::qWait(50);
    EXPECT_TRUE(bar->discloseButton()->isVisible()) << "the vista style shows it always";
    // The pointer is outside the bar, so the button has to go within this call; there is no wait
    // before the check.
    bar->setShowAlways(false);
    EXPECT_FALSE(bar->discloseButton()->isVisible());

    // Alt+O, the mnemonic of the text, toggles the section.
    ASSERT_TRUE(bar->isConcealed());
    // The key goes to the window and not to the bar, which shows that the mnemonic works wherever
    // the focus is in the window.
    QTest::keyClick(&window.top, Qt::Key_O, Qt::AltModifier);
    EXPECT_FALSE(bar->isConcealed());
    EXPECT_TRUE(body->isVisible());
    QTest::keyClick(&window.top, Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(bar->isConcealed());
    // The second Alt+O left the section concealed, so a shortcut that survived the new text would
    // reveal it and fail the last check.
    bar->setText(QStringLiteral("No mnemonic"));
    QTest::keyClick(&window.top, Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(bar->isConcealed()) << "the old shortcut is gone";
}

TEST(ColorDisplay, ASwatchInThePushButtonsPopupChoosesAndCloses)
{
    Window window;
    auto *button = new ColorPushButton(QColor(255, 0, 0), &window.top);
    window.layout->addWidget(button);
    window.layout->addStretch();
    window.show();
    QSignalSpy changed(button, &ColorPushButton::colorChanged);
    bool closed = false;
    // Queued before the click, because the popup may run its own event loop inside the click. The
    // timer then fires in that loop, where the swatch can be clicked while the popup is open.
    QTimer::singleShot(0, button, [&] {
        QMenu *popup = button->popupMenu();
        // If the popup does not appear, closed stays false and the check after the click reports
        // it.
        if (!QTest::qWaitFor([&] { return popup->isVisible(); }))
            return;
        // Swatch 25 is in the fourth row, second column (25 / 8 = 3, 25 % 8 = 1). Its colour is
        // the 255, 204, 0 expected below.
        StaticColorToolButton *gold = button->grid()->swatch(25);
        QTest::mouseClick(gold, Qt::LeftButton, {}, gold->rect().center());
        closed = QTest::qWaitFor([&] { return !popup->isVisible(); });
    });
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed; })) << "choosing a swatch closes the popup";
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(button->color().rgb(), QColor(255, 204, 0).rgb());
    EXPECT_TRUE(button->grid()->swatch(25)->isChecked());
    EXPECT_FALSE(button->automaticEntry()->isChecked());
}

TEST(ColorDisplay, TheToolButtonsDropDownPartOpensThePaletteItsButtonPartTheDialog)
{
    Window window;
    auto *tool = new ColorToolButton(QColor(0, 0, 0), &window.top);
    tool->resize(tool->sizeHint());
    // Left alignment keeps the button at its hinted width instead of stretching it over the
    // window, so its two parts keep their normal proportions.
    window.layout->addWidget(tool, 0, Qt::AlignLeft);
    window.layout->addStretch();
    window.show();
    int dialogs = 0;
    // Answers in place of the colour dialog, which would otherwise wait for a user. It counts its
    // calls, so the test can tell which part of the button was clicked.
    setColorChooser([&](const QColor &, QWidget *) {
        ++dialogs;
        return QColor(1, 2, 3);
    });
    QSignalSpy changed(tool, &ColorToolButton::colorChanged);
    bool wasRunning = false;
    QTimer::singleShot(0, tool, [&] {
        QMenu *popup = tool->popup();
        if (!QTest::qWaitFor([&] { return popup->isVisible(); }))
            return;
        wasRunning = tool->popupRunning();
        // The one pixel allows the popup's frame to overlap the button's lower edge.
        EXPECT_GE(popup->geometry().top(), tool->mapToGlobal(QPoint(0, tool->height())).y() - 1)
            << "the palette opens below the button";
        StaticColorToolButton *teal = tool->grid()->swatch(12);
        QTest::mouseClick(teal, Qt::LeftButton, {}, teal->rect().center());
    });
    QTest::mouseClick(tool, Qt::LeftButton, {}, tool->dropdownRect().center());
    // Checked without a wait, so the click on the drop-down part must not return until the palette
    // has closed and the queued lambda has run.
    EXPECT_TRUE(wasRunning);
    EXPECT_FALSE(tool->popupRunning());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(tool->color().rgb(), QColor(0, 128, 128).rgb());
    EXPECT_EQ(dialogs, 0);
    QTest::mouseClick(tool, Qt::LeftButton, {}, tool->buttonRect().center());
    EXPECT_EQ(dialogs, 1) << "the button part opens the colour dialog";
    EXPECT_EQ(tool->color().rgb(), QColor(1, 2, 3).rgb());
    // The chooser refers to the local counter, so it has to be removed before the test returns.
    setColorChooser({});
}

// Offers four fixed names and reports where the filter occurs in each. For "ma" it returns
// Makefile and main.c, both at 0; memory.x and board.c give -1 and are left out.
class Names : public MatchIterator
{
public:
    QList<MatchData> matches(const QString &filter) override
    {
        QList<MatchData> out;
        for (const char *n : {"Makefile", "main.c", "memory.x", "board.c"}) {
            MatchData m;
            m.text = QString::fromLatin1(n);
            // Just the name is put in lower case, so the filter must arrive in lower case too:
            // "Ma" as typed would match nothing here.
            m.start = int(m.text.toLower().indexOf(filter));
            if (m.start < 0)
                continue;
            m.length = int(filter.size());
            out.append(m);
        }
        return out;
    }
};

TEST(MatchComboDisplay, TypingListsCandidatesAndKeysChooseOne)
{
    Window window;
    Names names;
    auto *combo = new MatchComboBox(&names, &window.top);
    window.layout->addWidget(combo);
    window.layout->addStretch();
    window.show();
    // The qualified call takes QComboBox's own line edit, the widget that receives the typed keys.
    combo->QComboBox::lineEdit()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return combo->QComboBox::lineEdit()->hasFocus(); }));
    // The signal is overloaded; qOverload picks the form that carries the MatchData, which is read
    // back from the spy below.
    QSignalSpy chosen(combo, qOverload<const MatchData &>(&MatchComboBox::matchActivated));
    QTest::keyClicks(combo->QComboBox::lineEdit(), QStringLiteral("Ma"));
    OmbrelListBox *list = combo->matchList();
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); })) << "the candidates pop up while typing";
    EXPECT_TRUE(combo->QComboBox::lineEdit()->hasFocus()) << "and the typing stays in the field";
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(combo->currentItem(), 0) << "Makefile starts with ma, letter case aside";
    // The key is sent to the field but moves the list's current row. The typed text must stay,
    // since it is still the filter.
    QTest::keyClick(combo->QComboBox::lineEdit(), Qt::Key_Down);
    EXPECT_EQ(combo->currentItem(), 1);
    EXPECT_EQ(combo->currentText(), "Ma");
    QTest::keyClick(combo->QComboBox::lineEdit(), Qt::Key_Return);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.first().at(0).value<MatchData>().text, "main.c");
    EXPECT_TRUE(combo->currentText().isEmpty());
    EXPECT_FALSE(list->isVisible());

    // Return emptied the field, so this filter is "b" alone. Escape must then drop the candidate
    // without a further signal, and the count stays at 1.
    QTest::keyClicks(combo->QComboBox::lineEdit(), QStringLiteral("b"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    QTest::keyClick(combo->QComboBox::lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible()) << "Escape resets";
    EXPECT_TRUE(combo->currentText().isEmpty());
    EXPECT_EQ(chosen.count(), 1);

    // A click on a row chooses it too.
    QTest::keyClicks(combo->QComboBox::lineEdit(), QStringLiteral("c"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    // The filter "c" matches main.c and board.c, and Names returns board.c second, so the result
    // shows that the clicked row counts. value(0) is null when nothing is found.
    QListWidgetItem *board = list->findItems(QStringLiteral("board.c"), Qt::MatchExactly).value(0);
    ASSERT_TRUE(board);
    const QRect r = list->visualItemRect(board);
    // The rectangle is in viewport coordinates, so the click goes to the viewport and not to the
    // list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen.last().at(0).value<MatchData>().text, "board.c");
}

} // namespace
