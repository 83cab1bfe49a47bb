// The window's chrome with the display's own pointer and keyboard (xdotool) on a virtual X
// display with a window manager: the status bar's context menu, the dock menu of the tool
// bars, and the quick-open popup of Control+O, which takes the typed keys and goes on Escape.
#include "ide/mainwindow/tests/gui/MainWindowFixture.h"

#include "ide/navigation/gui/QuickOpenDialog.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/docking/WindowGroup.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/OmbrelStatusBar.h"

#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using namespace dravo::test;

namespace {

class ChromeDisplayTest : public MainWindowFixture
{
protected:
    void beforeWindow() override
    {
        environment->mainWindowState->setValue(QStringLiteral("Normal"));
        environment->mainWindowGeometry->setValue(QRect(60, 60, 900, 600));
        makeWindow();
        window->loadGUIConfiguration();
        window->setPerspective(QStringLiteral("Standard"));
        window->restoreWindow();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override
    {
        qApp->removeEventFilter(window.get());
        MainWindowFixture::TearDown();
    }
    // Runs xdotool with the arguments and waits until it ends.
    static void xdotool(const QStringList &arguments)
    {
        QProcess p;
        p.start(QStringLiteral("xdotool"), arguments);
        ASSERT_TRUE(p.waitForStarted(5000)) << "xdotool is missing (scripts/install-deps)";
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 10000));
    }
    // A real right click at the global position; answers the texts of the popup menu that it
    // brought up (empty: none within two seconds) after closing it with a real Escape.
    QStringList rightClickMenu(const QPoint &global, QMenu **shown = nullptr, bool *copyEnabled = nullptr)
    {
        QStringList texts;
        bool seen = false;
        QTimer poll;
        // The menu runs its own event loop: it is read from inside it.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || seen)
                return;
            seen = true;
            for (QAction *a : menu->actions())
                texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
            if (shown)
                *shown = menu;
            if (copyEnabled)
                if (OmbrelAction *copy = ::actions->command(QStringLiteral("CopyStatusBarMessage")))
                    *copyEnabled = copy->isEnabled();
            QProcess::startDetached(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        });
        poll.start(50);
        const auto n = [](int v) { return QString::number(v); };
        xdotool({QStringLiteral("mousemove"), n(global.x()), n(global.y()), QStringLiteral("sleep"), QStringLiteral("0.2"),
                 QStringLiteral("click"), QStringLiteral("3")});
        QTest::qWaitFor([&] { return seen && !QApplication::activePopupWidget(); }, 2000);
        return texts;
    }
    static QStringList definition(const char *name)
    {
        OmbrelPopupMenu menu(nullptr);
        guiBuilder->populate(&menu, QString::fromLatin1(name));
        menu.removeAccelerators();
        QStringList texts;
        for (QAction *a : menu.actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    }
};

} // namespace

// The status bar's menu is the "StatusBarMenu" definition; Copy is offered only while the bar
// shows a message.
TEST_F(ChromeDisplayTest, StatusBarRightClickShowsItsMenu)
{
    OmbrelStatusBar *bar = window->ombrelStatusBar();
    ASSERT_TRUE(bar->isVisible());
    const QStringList expected = definition("StatusBarMenu");
    ASSERT_FALSE(expected.isEmpty());
    const QPoint spot = bar->mapToGlobal(QPoint(20, bar->height() / 2));

    bar->showMessage(QStringLiteral("Build complete"));
    bool copy = false;
    EXPECT_EQ(rightClickMenu(spot, nullptr, &copy), expected);
    EXPECT_TRUE(copy);

    bar->clearMessage();
    window->ombrelStatusBar()->removeMessage();
    copy = true;
    EXPECT_EQ(rightClickMenu(spot, nullptr, &copy), expected);
    EXPECT_FALSE(copy);
    EXPECT_FALSE(QApplication::activePopupWidget());
}

// A right click on a tool bar brings up the shared dock menu, the "ViewMenu" definition.
TEST_F(ChromeDisplayTest, ToolBarRightClickShowsTheDockMenu)
{
    QToolBar *bar = nullptr;
    for (QToolBar *b : window->findChildren<QToolBar *>(Qt::FindDirectChildrenOnly))
        if (b->isVisible() && !b->windowTitle().isEmpty()) {
            bar = b;
            break;
        }
    ASSERT_TRUE(bar);
    // Past the bar's last button: the bar itself, not one of its tools.
    const QRect last = bar->childrenRect();
    const QPoint spot = bar->mapToGlobal(QPoint(std::min(bar->width() - 3, last.right() + 4), bar->height() / 2));
    QMenu *shown = nullptr;
    const QStringList texts = rightClickMenu(spot, &shown);
    EXPECT_EQ(texts, definition("ViewMenu"));
    EXPECT_EQ(shown, OmbrelWindow::sharedDockMenu());
}

// Control+O over a document of an open solution: the quick-open popup appears 350 pixels wide
// beside the document, takes the typed text, and Escape closes it.
TEST_F(ChromeDisplayTest, QuickOpenTakesTheKeyboardAndGoesOnEscape)
{
    openSolution(QStringLiteral("quick"));
    auto *edit = new CodeEdit(nullptr, Path(dir.filePath(QStringLiteral("main.c"))));
    edit->setWindowTitle(QStringLiteral("main.c"));
    window->addWindow(edit);
    window->focusWindow(edit);
    QTRY_VERIFY(edit->hasFocus());
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+o")});
    QPointer<QuickOpenDialog> popup;
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(popup = window->findChild<QuickOpenDialog *>()); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 5000));
    EXPECT_EQ(popup->width(), 350);
    QWidget *document = window->editGroup()->topWidget();
    const QPoint corner = document->mapToGlobal(QPoint(document->width(), 0));
    EXPECT_EQ(popup->pos(), QPoint(corner.x() - 380, corner.y()));

    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), QStringLiteral("mai")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return popup && popup->searchLine()->text() == QStringLiteral("mai"); }, 5000))
        << (popup ? popup->searchLine()->text().toStdString() : std::string("(closed)"));
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return popup.isNull();
    }, 5000));
}
