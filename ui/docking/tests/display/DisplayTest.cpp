// Modal runs on a virtual display: Escape, the buttons' letter keys, Enter and Alt+letter in
// message boxes, and the wizard's Alt+Left and Alt+Right.
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/docking/dialogs/OmbrelWizard.h"

#include "tests/common/TestUtil.h"
#include "tests/common/Waiting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using B = OmbrelMessageBox;

// Calls `act` with the active modal window as soon as there is one, from inside its run.
void whenModal(const std::function<void(QWidget *)> &act)
{
    // Must be called before the modal run, which does not return until its window closes; the
    // timer then fires from inside that run's event loop.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        QWidget *modal = QApplication::activeModalWidget();
        // Waiting for the window to be active too matters because the keys are sent to the focus
        // widget, which needs an active window.
        if (!modal || !modal->isActiveWindow())
            return;
        // Stopped before act runs, since act may process events and would then be called again.
        // deleteLater() keeps the timer, and the lambda connected to it, alive until this call is
        // over.
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start();
}

void press(QWidget *box, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : box;
    QTest::keyClick(target, key, modifiers);
}

TEST(DisplayMessageBox, KeysAnswerTheBox)
{
    struct Case
    {
        const char *what;
        // A 0 stands for no button in that place.
        int buttons[3];
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // What popup() should return: the button's number without its Default or Escape flag, so 4
        // for No | Escape, or 0 for a rejection. -1 marks a key that should answer nothing.
        int answer;
    };
    // The N and Y rows make the other button the default, so an answer of 4 or 3 there comes from
    // the letter and not from the default.
    const Case cases[] = {
        {"Escape presses the escape button", {B::Yes | B::Default, B::No | B::Escape, 0}, Qt::Key_Escape, {}, 4},
        {"Escape without one rejects", {B::Ok | B::Default, 0, 0}, Qt::Key_Escape, {}, 0},
        {"letter of No", {B::Yes | B::Default, B::No | B::Escape, 0}, Qt::Key_N, {}, 4},
        {"letter of Yes", {B::Yes, B::No | B::Default, 0}, Qt::Key_Y, {}, 3},
        {"letter of Yes to All", {B::Yes, B::YesAll, B::Cancel}, Qt::Key_A, {}, 8},
        {"Alt and the letter", {B::Yes | B::Default, B::No, 0}, Qt::Key_N, Qt::AltModifier, 4},
        {"Enter presses the default", {B::Yes, B::No | B::Default, 0}, Qt::Key_Return, {}, 4},
        {"a letter of no button", {B::Yes, B::No | B::Escape, 0}, Qt::Key_Q, {}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        bool pressed = false;
        // Capturing the locals by reference works because popup() below blocks, and the lambda
        // runs before this round of the loop ends.
        whenModal([&](QWidget *box) {
            press(box, c.key, c.modifiers);
            pressed = true;
            // A key that answers nothing leaves the box open: close it with Escape.
            if (c.answer < 0)
                QTimer::singleShot(50, box, [box] { press(box, Qt::Key_Escape); });
        });
        const int answer = B::popup(B::Question, nullptr, "Caption", "Heading", "Text", c.buttons[0], c.buttons[1],
                                    c.buttons[2]);
        EXPECT_TRUE(pressed);
        // In the -1 row the Escape sent 50 ms later presses No | Escape, hence 4; had the letter
        // pressed Yes, the answer would be 3.
        EXPECT_EQ(answer, c.answer < 0 ? 4 : c.answer);
    }
}

TEST(DisplayMessageBox, ClosingTheWindowAnswersWithTheEscapeButton)
{
    // Closes the window through its handle, with no key or button involved. No carries the Escape
    // flag, so the answer is 4; the second box has no such button and gives 0.
    whenModal([](QWidget *box) { box->windowHandle()->close(); });
    EXPECT_EQ(B::popup(B::Warning, nullptr, "Caption", "Heading", "Text", B::Yes | B::Default, B::No | B::Escape), 4);
    whenModal([](QWidget *box) { box->windowHandle()->close(); });
    EXPECT_EQ(B::popup(B::Warning, nullptr, "Caption", "", "Text", B::Ok), 0);
}

TEST(DisplayWizard, ArrowKeysMoveThroughAppropriatePages)
{
    OmbrelWizard wizard(nullptr, "wizard", true);
    QList<QWidget *> pages;
    for (int i = 0; i < 3; ++i) {
        pages << new QLabel(QStringLiteral("page %1").arg(i + 1));
        wizard.addPage(pages.last(), QStringLiteral("P%1").arg(i + 1));
    }
    wizard.setAppropriate(pages[1], false);
    // A disabled button ignores click(), so without this the run would not end at the Finish click
    // on P3.
    wizard.setFinishEnabled(pages[2], true);
    QStringList seen;
    whenModal([&](QWidget *w) {
        seen << wizard.title(wizard.currentPage());
        QTest::keyClick(w, Qt::Key_Right, Qt::AltModifier);
        seen << wizard.title(wizard.currentPage());
        QTest::keyClick(w, Qt::Key_Left, Qt::AltModifier);
        seen << wizard.title(wizard.currentPage());
        QTest::keyClick(w, Qt::Key_Left, Qt::AltModifier);
        seen << wizard.title(wizard.currentPage());
        // The path so far is P1, P3 past the skipped page, P1, and P1 again because nothing lies
        // before it. This step returns to P3, where Finish is enabled.
        QTest::keyClick(w, Qt::Key_Right, Qt::AltModifier);
        wizard.finishButton()->click();
    });
    EXPECT_EQ(wizard.exec(), 1);
    EXPECT_EQ(seen, (QStringList{"P1", "P3", "P1", "P1"}));
    EXPECT_EQ(wizard.title(wizard.currentPage()), "P3");
}

} // namespace
