// The main window's application-wide event filter, its own keys and the deferred events, fed
// with events as the application delivers them (through QApplication::sendEvent, so that the
// filter sees them first).
#include "ide/mainwindow/tests/gui/MainWindowFixture.h"

#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/editor/SuggestionPopup.h"
#include "ide/mainwindow/DeferredEvents.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/docking/OmbrelDockWindow.h"
#include "ui/docking/docking/OmbrelSplitter.h"
#include "ui/docking/output/OutputWindow.h"
#include "tests/common/TestUtil.h"
#include "ui/toolkit/actions/OmbrelAction.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>

using namespace dravo::test;

namespace {

class LocatingPane : public QWidget, public LocateInterface
{
public:
    using QWidget::QWidget;
    void locateNext() override {}
    void locatePrevious() override {}
};

class PaneWindow : public OmbrelDockWindow
{
public:
    explicit PaneWindow(QWidget *parent)
        : OmbrelDockWindow(QStringLiteral("&Pane"), QPixmap(), QStringLiteral("Pane"), parent, QStringLiteral("PaneWindow"))
    {
    }
    QString dockSite(const QString &) const override { return QStringLiteral("DockRightTop"); }
};

class EventFilterTest : public MainWindowFixture
{
protected:
    void beforeWindow() override { makeWindow(); }
    void TearDown() override
    {
        qApp->removeEventFilter(window.get());
        MainWindowFixture::TearDown();
    }

    // Delivers a focus-in to the widget through the application.
    static void focusIn(QWidget *widget)
    {
        QFocusEvent event(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(widget, &event);
    }
    // A key press delivered to the widget; true when something accepted it before the widget.
    static bool press(QWidget *widget, int key, Qt::KeyboardModifiers modifiers)
    {
        const QString text = key == Qt::Key_Minus ? QStringLiteral("-") : key == Qt::Key_Plus ? QStringLiteral("+") : QString();
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        return QApplication::sendEvent(widget, &event) && event.isAccepted();
    }
    static void release(QWidget *widget, int key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent event(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(widget, &event);
    }
    QSignalSpy *spy(const char *command)
    {
        spies.push_back(std::make_unique<QSignalSpy>(::actions->command(QString::fromLatin1(command)),
                                                     &OmbrelAction::activated));
        return spies.back().get();
    }
    std::vector<std::unique_ptr<QSignalSpy>> spies;
};

} // namespace

// Ten focus changes in a burst refresh the commands once, 200 ms after the last.
TEST_F(EventFilterTest, FocusChangesAreCoalescedIntoOneRefresh)
{
    QLineEdit a(window->centralWidget()), b(window->centralWidget());
    QSignalSpy refreshes(window->updateTimer(), &QTimer::timeout);
    for (int i = 0; i < 10; ++i)
        focusIn(i % 2 ? &a : &b);
    EXPECT_TRUE(window->updateTimer()->isActive());
    EXPECT_TRUE(window->updateTimer()->isSingleShot());
    EXPECT_EQ(window->updateTimer()->interval(), 200);
    EXPECT_EQ(window->updateTimer()->objectName(), QStringLiteral("smart-ombrel-update-timer"));
    EXPECT_TRUE(refreshes.wait(1000));
    EXPECT_FALSE(refreshes.wait(400));
    EXPECT_EQ(refreshes.count(), 1);
}

// The menu bar and widgets in dialogs change neither order and start no refresh.
TEST_F(EventFilterTest, MenuBarAndDialogsAreLeftOut)
{
    QDialog dialog;
    CodeEdit inDialog(&dialog);
    focusIn(window->menuBar());
    focusIn(&inDialog);
    EXPECT_FALSE(window->updateTimer()->isActive());
    EXPECT_TRUE(window->editWindowOrder().isEmpty());

    auto *code = new CodeEdit(nullptr, Path(dir.filePath(QStringLiteral("a.c"))));
    window->addWindow(code);
    auto *other = new CodeEdit(nullptr, Path(dir.filePath(QStringLiteral("b.c"))));
    window->addWindow(other);
    auto *disassembly = new OmbrelCodeEdit(window->centralWidget(), "disassembly", Qt::WindowFlags(),
                                           OmbrelCodeEdit::Disassembly);
    focusIn(code);
    focusIn(other);
    focusIn(disassembly);
    EXPECT_EQ(window->editWindowOrder(), (QList<QWidget *>{other, code}));
    focusIn(code);
    EXPECT_EQ(window->editWindowOrder(), (QList<QWidget *>{code, other}));
    EXPECT_TRUE(window->updateTimer()->isActive());
}

TEST_F(EventFilterTest, ToolWindowsAndLocateTargetFollowTheFocus)
{
    QWidget *dock = new PaneWindow(window.get());
    auto *pane = new LocatingPane(dock);
    auto *inner = new QLineEdit(pane);
    auto *plain = new QLineEdit(window->centralWidget());
    EXPECT_EQ(window->locateTarget(), nullptr);
    focusIn(inner);
    EXPECT_EQ(window->locateTarget(), static_cast<LocateInterface *>(pane));
    EXPECT_EQ(window->toolWindowOrder(), (QList<QWidget *>{dock}));
    // A widget outside any locating window leaves the target as it was.
    focusIn(plain);
    EXPECT_EQ(window->locateTarget(), static_cast<LocateInterface *>(pane));
    EXPECT_EQ(window->toolWindowOrder(), (QList<QWidget *>{dock}));
}

// The keypad's minus and plus keys run the line commands with the setting on, exactly with
// the keypad state or keypad and Shift; other keys and states pass.
TEST_F(EventFilterTest, KeypadKeysMapToLineCommands)
{
    QLineEdit target(window->centralWidget());
    QSignalSpy *cut = spy("EditCutLines");
    QSignalSpy *cutAppend = spy("EditCutLinesAppend");
    QSignalSpy *copy = spy("EditCopyLines");
    QSignalSpy *copyAppend = spy("EditCopyLinesAppend");
    // As an editor that allows them makes them.
    for (const char *name : {"EditCutLines", "EditCutLinesAppend", "EditCopyLines", "EditCopyLinesAppend"})
        ::actions->command(QString::fromLatin1(name))->setEnabled(true);
    settings->textEditorNumericKeypadEnabled->setValue(false);
    press(&target, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(cut->count(), 0);
    EXPECT_EQ(target.text(), QStringLiteral("-"));

    settings->textEditorNumericKeypadEnabled->setValue(true);
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        QSignalSpy *expected; // null: not mapped
    };
    const Case cases[] = {
        {Qt::Key_Minus, Qt::KeypadModifier, cut},
        {Qt::Key_Minus, Qt::KeypadModifier | Qt::ShiftModifier, cutAppend},
        {Qt::Key_Plus, Qt::KeypadModifier, copy},
        {Qt::Key_Plus, Qt::KeypadModifier | Qt::ShiftModifier, copyAppend},
        {Qt::Key_Minus, Qt::KeypadModifier | Qt::ControlModifier, nullptr},
        {Qt::Key_Minus, Qt::NoModifier, nullptr},
        {Qt::Key_Plus, Qt::ShiftModifier, nullptr},
    };
    for (const Case &c : cases) {
        const std::array<int, 4> before{int(cut->count()), int(cutAppend->count()), int(copy->count()),
                                        int(copyAppend->count())};
        target.clear();
        press(&target, c.key, c.modifiers);
        const std::array<int, 4> after{int(cut->count()), int(cutAppend->count()), int(copy->count()),
                                       int(copyAppend->count())};
        int changed = 0;
        for (int i = 0; i < 4; ++i)
            changed += after[i] - before[i];
        EXPECT_EQ(changed, c.expected ? 1 : 0) << c.key << " " << int(c.modifiers);
        // A mapped key never reaches the line edit.
        if (c.expected) {
            EXPECT_TRUE(target.text().isEmpty());
        }
    }
    EXPECT_EQ(cut->count(), 1);
    EXPECT_EQ(cutAppend->count(), 1);
    EXPECT_EQ(copy->count(), 1);
    EXPECT_EQ(copyAppend->count(), 1);
    // A disabled command is not run from the keypad either; the key is still taken.
    ::actions->command(QStringLiteral("EditCutLines"))->setEnabled(false);
    target.clear();
    press(&target, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(cut->count(), 1);
    EXPECT_TRUE(target.text().isEmpty());
}

// With EditorNext on Ctrl+Tab, Control is both the control key and the switch modifier.
TEST_F(EventFilterTest, ModifierFlagsFollowTheEditorSwitchKey)
{
    QLineEdit target(window->centralWidget());
    struct Case {
        QKeySequence editorNext;
        int key;
        bool control, switching;
    };
    const Case cases[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), Qt::Key_Control, true, true},
        {QKeySequence(Qt::ALT | Qt::Key_Tab), Qt::Key_Control, true, false},
        {QKeySequence(Qt::ALT | Qt::Key_Tab), Qt::Key_Alt, false, true},
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), Qt::Key_Shift, false, false},
    };
    for (const Case &c : cases) {
        ::actions->command(QStringLiteral("EditorNext"))->setAccel(c.editorNext);
        press(&target, c.key, Qt::NoModifier);
        EXPECT_EQ(window->controlDown(), c.control) << c.editorNext.toString().toStdString();
        EXPECT_EQ(window->modifiedControlDown(), c.switching) << c.editorNext.toString().toStdString();
        release(&target, c.key, Qt::NoModifier);
        EXPECT_FALSE(window->controlDown());
        EXPECT_FALSE(window->modifiedControlDown());
    }
}

// Escape first removes a find highlight, only then hides the output area; Alt+0 toggles it.
TEST_F(EventFilterTest, EscapeAndAltZeroOfTheWindow)
{
    OmbrelSplitter *bottom = window->bottomSplitter();
    bottom->show();
    CodeEditCore::setHighlightFindExpression(QRegularExpression(QStringLiteral("main")));
    press(window.get(), Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(CodeEditCore::highlightFindExpression().pattern().isEmpty());
    EXPECT_FALSE(bottom->isHidden());
    press(window.get(), Qt::Key_0, Qt::AltModifier);
    EXPECT_TRUE(bottom->isHidden());
    press(window.get(), Qt::Key_0, Qt::AltModifier);
    EXPECT_FALSE(bottom->isHidden());
    // Another key is left for others.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &other);
    EXPECT_FALSE(other.isAccepted());
}

// A press in the completion list (a tool-tip window over the editor) leaves the list open and
// the main window active, so the editor keeps the keyboard; a press in the window closes it.
TEST_F(EventFilterTest, APressInTheCompletionListLeavesItOpenAndTheWindowActive)
{
    // The offscreen platform cannot raise the window.
    WarningCapture warnings;
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_EQ(QApplication::activeWindow(), window.get());
    struct Case {
        const char *where;
        bool inList;
    } cases[] = {{"in the list", true}, {"in the main window", false}};
    for (const Case &c : cases) {
        QPointer<SuggestionPopup> popup = new SuggestionPopup(
            nullptr, "SuggestionPopup", Qt::ToolTip | Qt::CustomizeWindowHint | Qt::FramelessWindowHint, nullptr);
        popup->setAttribute(Qt::WA_ShowWithoutActivating);
        QPixmap picture(16, 16);
        picture.fill(Qt::darkGreen);
        for (const char *name : {"alpha", "beta", "gamma"})
            popup->addSuggestion(CodeEditSuggestion(picture, 0, CodeEditTemplate(name, name, name)));
        popup->suggestionList()->show();
        popup->resize(200, 100);
        popup->show();
        CodeEdit::setSuggestionPopup(popup);
        QWidget *target = c.inList ? popup->suggestionList()->viewport() : window->centralWidget();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        EXPECT_EQ(QApplication::activeWindow(), window.get()) << c.where;
        EXPECT_EQ(CodeEdit::suggestionPopup() != nullptr, c.inList) << c.where;
        if (c.inList) {
            EXPECT_EQ(popup->suggestionList()->currentRow(), 0) << c.where;
        }
        CodeEdit::clearSuggestion(true);
        QApplication::processEvents();
        delete popup.data();
    }
    for (const QString &w : warnings.take())
        EXPECT_EQ(w, QStringLiteral("This plugin does not support raise()"));
}

// Deferred work runs from the event loop, not from inside the caller; a widget gone before its
// focus event arrives is skipped.
TEST_F(EventFilterTest, DeferredEventsRunLater)
{
    OmbrelAction *a = ::actions->command(QStringLiteral("EditCutLines"));
    QSignalSpy activated(a, &OmbrelAction::activated);
    OmbrelWindow::activateDeferredAction(a);
    EXPECT_EQ(activated.count(), 0);
    QApplication::sendPostedEvents();
    EXPECT_EQ(activated.count(), 1);

    auto *gone = new QLineEdit(window->centralWidget());
    QApplication::postEvent(qApp, new DeferredFocusEvent(gone));
    delete gone;
    QApplication::sendPostedEvents();
    auto *target = new QLineEdit;
    DeferredFocusEvent focus(target);
    EXPECT_EQ(focus.widget(), target);
    delete target;
    EXPECT_EQ(focus.widget(), nullptr);
    EXPECT_TRUE(deliverDeferredEvent(&focus));
    QEvent unrelated(QEvent::User);
    EXPECT_FALSE(deliverDeferredEvent(&unrelated));
}
