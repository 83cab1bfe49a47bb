// On a virtual X display with a window manager: a keyboard macro recorded from real key presses
// into a clicked editor and played back, the search box run by typing and Return, and the
// browser's context menu popping up and closing with Escape.
#include "ide/mainwindow/tests/gui/MainWindowFixture.h"

#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/help/HelpView.h"
#include "ide/history/HistoryListView.h"
#include "ide/history/core/HistoryManager.h"
#include "ui/docking/commands/Actions.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

using namespace dravo::test;

namespace {

// Runs the event loop until the condition holds; false after the time-out.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

class NavigationDisplayTest : public MainWindowFixture
{
protected:
    void beforeWindow() override
    {
        makeWindow();
        window->resize(900, 600);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override
    {
        qApp->removeEventFilter(window.get());
        MainWindowFixture::TearDown();
    }
    CodeEdit *openEditor(const QString &name, const QByteArray &text)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        CodeEdit *edit = window->openTextFile(Path(path), Edit::Writable, QString(), QPixmap());
        QApplication::processEvents();
        return edit;
    }
};

} // namespace

TEST_F(NavigationDisplayTest, MacroRecordedFromKeysPlaysBack)
{
    CodeEdit *edit = openEditor(QStringLiteral("macro.c"), "\n");
    ASSERT_TRUE(edit);
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(40, 8));
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == edit; }));
    // Recording needs a source editor: the command is enabled once the window has seen the
    // editor take the keyboard.
    ASSERT_TRUE(waitFor([&] { return ::actions->command(QStringLiteral("MacroStartRecording"))->isEnabled(); }));

    ::actions->command(QStringLiteral("MacroStartRecording"))->activate();
    EXPECT_TRUE(::actions->command(QStringLiteral("MacroStopRecording"))->isEnabled());
    QTest::keyClicks(edit, QStringLiteral("ab;"));
    ::actions->command(QStringLiteral("MacroStopRecording"))->activate();
    EXPECT_TRUE(::actions->command(QStringLiteral("MacroPlayRecording"))->isEnabled());
    EXPECT_EQ(edit->lines().value(0), QStringLiteral("ab;"));

    ::actions->command(QStringLiteral("MacroPlayRecording"))->activate();
    EXPECT_TRUE(waitFor([&] { return edit->lines().value(0) == QStringLiteral("ab;ab;"); }))
        << edit->lines().value(0).toStdString();
}

TEST_F(NavigationDisplayTest, SearchBoxRunsOnReturnAndClears)
{
    ASSERT_TRUE(openEditor(QStringLiteral("uart_driver.c"), "int uart;\n"));
    OmbrelComboBox *box = window->searchBox();
    ASSERT_TRUE(box);
    // The GUI definition places the box in a tool bar; here it sits at the window's top.
    box->setParent(window->centralWidget());
    box->setGeometry(4, 4, 220, 24);
    box->setFocusPolicy(Qt::StrongFocus);
    box->show();
    box->raise();
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // The box holds the focus and hands the keys to its line edit.
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == box; }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
    QTest::keyClicks(box, QStringLiteral("   uart_driver  "));
    QTest::keyClick(box, Qt::Key_Return);

    HistoryListView *results = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (QWidget *w : window->documentWindows())
            if (auto *v = qobject_cast<HistoryListView *>(w))
                results = v;
        return results != nullptr;
    }));
    EXPECT_EQ(results->store()->count(), 1) << "the editor of uart_driver.c matches the trimmed text";
    EXPECT_TRUE(box->currentText().isEmpty());
}

TEST_F(NavigationDisplayTest, BrowserContextMenuPopsUpAndCloses)
{
    HelpView view(window->centralWidget());
    view.setGeometry(10, 40, 400, 300);
    view.show();
    QApplication::processEvents();
    QString popupName;
    int entries = 0;
    QTimer::singleShot(300, window.get(), [&] {
        if (auto *menu = qobject_cast<OmbrelPopupMenu *>(QApplication::activePopupWidget())) {
            popupName = QStringLiteral("popup");
            entries = int(menu->actions().size());
            QTest::keyClick(menu, Qt::Key_Escape);
        }
    });
    QTimer::singleShot(3000, window.get(), [] {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    window->webBrowserContextMenuRequested(view.mapToGlobal(QPoint(50, 50)));
    EXPECT_EQ(popupName, QStringLiteral("popup"));
    EXPECT_GT(entries, 0) << "the menu is filled from the GUI definition's BrowserContextMenu";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}
