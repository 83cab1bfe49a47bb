// What the application object lets through while a long operation pumps events.
#include "ide/startup/OmbrelApplication.h"

#include "ide/mainwindow/DeferredEvents.h"

#include <QAbstractItemView>
#include <QAction>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimerEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using V = InputFilter::Verdict;

// Hands events straight to InputFilter::filter, with no event loop, and compares the verdict:
// Deliver, Drop or Consumed. The first test runs a table of events through one filter, idle and
// then busy, and counts the cancel and help calls made along the way. The second covers events
// that carry their own work, and the closing-down flag, which is the last argument of filter. The
// widgets are never shown and serve only as receivers.
std::unique_ptr<QEvent> key(QEvent::Type type, int k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    return std::make_unique<QKeyEvent>(type, k, m);
}

std::unique_ptr<QEvent> mouse(QEvent::Type type)
{
    return std::make_unique<QMouseEvent>(type, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                                         Qt::NoModifier);
}

TEST(InputFilter, BusyLetsOnlyEscapeAndTheCancelButtonThrough)
{
    QPushButton cancel, other;
    QListWidget list;
    // Declared after list, its parent, so it is destroyed first and leaves the parent's children;
    // the other way round list would delete an object on the stack.
    QObject viewPart(&list);
    QObject plainTimerOwner;
    int cancels = 0, helps = 0;
    InputFilter f;
    f.cancelOperation = [&] { ++cancels; };
    f.helpRequested = [&] { ++helps; };
    f.cancelButton = &cancel;

    struct Case {
        const char *name;
        // A factory and not an event, since each case is filtered twice and gets a fresh event
        // each time.
        std::function<std::unique_ptr<QEvent>()> event;
        QObject *receiver;
        V idle, busy;
        int cancelsWhenBusy, helpsWhenIdle;
    };
    // A dropped event can still act: when busy, plain Escape is dropped but cancels once, while
    // Shift+Escape is dropped and cancels nothing. On the cancel button a press gets through and a
    // double click does not. Timers pass for an item view and for a child object of one, here list
    // and viewPart.
    const Case cases[] = {
        {"Escape", [] { return key(QEvent::KeyPress, Qt::Key_Escape); }, &other, V::Deliver, V::Drop, 1, 0},
        {"Shift+Escape", [] { return key(QEvent::KeyPress, Qt::Key_Escape, Qt::ShiftModifier); }, &other, V::Deliver,
         V::Drop, 0, 0},
        {"typing", [] { return key(QEvent::KeyPress, Qt::Key_A); }, &other, V::Deliver, V::Drop, 0, 0},
        {"F1", [] { return key(QEvent::KeyPress, Qt::Key_F1); }, &other, V::Deliver, V::Drop, 0, 1},
        {"Shift+F1", [] { return key(QEvent::KeyPress, Qt::Key_F1, Qt::ShiftModifier); }, &other, V::Deliver, V::Drop,
         0, 0},
        {"key release", [] { return key(QEvent::KeyRelease, Qt::Key_A); }, &other, V::Deliver, V::Drop, 0, 0},
        {"click on a widget", [] { return mouse(QEvent::MouseButtonPress); }, &other, V::Deliver, V::Drop, 0, 0},
        {"release on a widget", [] { return mouse(QEvent::MouseButtonRelease); }, &other, V::Deliver, V::Drop, 0, 0},
        {"click on cancel", [] { return mouse(QEvent::MouseButtonPress); }, &cancel, V::Deliver, V::Deliver, 0, 0},
        {"double click on cancel", [] { return mouse(QEvent::MouseButtonDblClick); }, &cancel, V::Deliver, V::Drop, 0, 0},
        {"wheel",
         [] {
             return std::make_unique<QWheelEvent>(QPointF(), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton,
                                                  Qt::NoModifier, Qt::NoScrollPhase, false);
         },
         &other, V::Deliver, V::Drop, 0, 0},
        {"item view timer", [] { return std::make_unique<QTimerEvent>(7); }, &list, V::Deliver, V::Deliver, 0, 0},
        {"item view part's timer", [] { return std::make_unique<QTimerEvent>(7); }, &viewPart, V::Deliver, V::Deliver,
         0, 0},
        {"other timer", [] { return std::make_unique<QTimerEvent>(7); }, &plainTimerOwner, V::Deliver, V::Drop, 0, 0},
        {"paint", [] { return std::make_unique<QEvent>(QEvent::Paint); }, &other, V::Deliver, V::Deliver, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cancels = helps = 0;
        f.busy = false;
        EXPECT_EQ(f.filter(c.receiver, c.event().get(), false), c.idle);
        EXPECT_EQ(helps, c.helpsWhenIdle);
        EXPECT_EQ(cancels, 0);
        f.busy = true;
        // F1 has just counted 1 in the idle pass; cleared so that the 0 expected below belongs to
        // the busy pass.
        helps = 0;
        EXPECT_EQ(f.filter(c.receiver, c.event().get(), false), c.busy);
        EXPECT_EQ(cancels, c.cancelsWhenBusy);
        EXPECT_EQ(helps, 0);
    }
}

TEST(InputFilter, DeferredEventsRunAndAreConsumed)
{
    InputFilter f;
    QAction action(nullptr);
    int triggered = 0;
    QObject::connect(&action, &QAction::triggered, &action, [&] { ++triggered; });
    // On the stack, so filter may run it but must not delete it.
    DeferredAction deferred(&action);
    EXPECT_EQ(f.filter(nullptr, &deferred, false), V::Consumed);
    // Already 1 here, so the action ran inside filter and was not posted for later.
    EXPECT_EQ(triggered, 1);

    // A focus change for a widget deleted in the meantime is consumed without effect.
    auto *gone = new QPushButton();
    // Made while the button still exists, so the event itself has to cope with the deletion that
    // follows.
    DeferredFocusEvent focus(gone);
    delete gone;
    EXPECT_EQ(f.filter(nullptr, &focus, false), V::Consumed);

    QEvent other(QEvent::User);
    EXPECT_EQ(f.filter(nullptr, &other, false), V::Consumed);
    // While the application closes down, user events are delivered as they are.
    EXPECT_EQ(f.filter(nullptr, &other, true), V::Deliver);
}

} // namespace
