// The main window on a virtual X display with a window manager: focus given by mouse clicks
// and real key presses reach the application-wide filter, which refreshes the status fields
// 200 ms later; Escape and the switch modifier with real keys; the splash's fade-in; what a
// typed key paints again.
#include "ide/mainwindow/tests/gui/MainWindowFixture.h"

#include "ide/mainwindow/Splash.h"
#include "foundation/images/ImageGetters.h"
#include "properties/PropertyClass.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/docking/OmbrelSplitter.h"
#include "ui/docking/docking/WindowGroup.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/TextIconLabel.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

using namespace dravo::test;

namespace {

class MainWindowDisplayTest : public MainWindowFixture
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
    CodeEdit *openEditor(const QString &name)
    {
        auto *edit = new CodeEdit(nullptr, Path(dir.filePath(name)));
        edit->setWindowTitle(name);
        window->addWindow(edit);
        QApplication::processEvents();
        return edit;
    }
};

} // namespace

// A click into an editor gives it the focus; the filter's refresh 200 ms later shows its
// read-only state and caret; a click into a line edit outside any editor clears them again.
TEST_F(MainWindowDisplayTest, ClickedFocusRefreshesTheStatusFields)
{
    CodeEdit *edit = openEditor(QStringLiteral("main.c"));
    auto *plain = new QLineEdit(window->centralWidget());
    plain->setGeometry(0, 0, 100, 20);
    plain->show();
    plain->raise();
    QSignalSpy refreshes(window->updateTimer(), &QTimer::timeout);

    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit));
    EXPECT_TRUE(refreshes.wait(1000));
    EXPECT_EQ(window->readOnlyIndicator()->text(), QStringLiteral("R+W"));
    EXPECT_FALSE(window->caretIndicator()->text(0).trimmed().isEmpty());
    EXPECT_EQ(window->editWindowOrder().value(0), edit);

    QTest::mouseClick(plain, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(plain));
    EXPECT_TRUE(refreshes.wait(1000));
    EXPECT_EQ(window->readOnlyIndicator()->text(), QString());
    EXPECT_TRUE(window->caretIndicator()->text(0).isEmpty());
    // The line edit has cut(): the command follows it without an editor.
    ::actions->setHandled(QStringLiteral("EditCut"));
    window->updateGUI();
    EXPECT_TRUE(::actions->command(QStringLiteral("EditCut"))->isEnabled());
}

// Escape in an editor hides the output area below it; the control flags follow real key
// presses and releases.
TEST_F(MainWindowDisplayTest, RealKeysReachTheFilterAndTheWindow)
{
    CodeEdit *edit = openEditor(QStringLiteral("keys.c"));
    OmbrelSplitter *bottom = window->bottomSplitter();
    bottom->show();
    edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit));
    ::actions->command(QStringLiteral("EditorNext"))->setAccel(QKeySequence(Qt::CTRL | Qt::Key_Tab));
    QTest::keyPress(edit, Qt::Key_Control);
    EXPECT_TRUE(window->controlDown());
    EXPECT_TRUE(window->modifiedControlDown());
    QTest::keyRelease(edit, Qt::Key_Control);
    EXPECT_FALSE(window->controlDown());
    EXPECT_FALSE(window->modifiedControlDown());

    // The editor leaves Escape to its parents, up to the main window.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(bottom->isHidden());
    QTest::keyClick(window.get(), Qt::Key_0, Qt::AltModifier);
    EXPECT_FALSE(bottom->isHidden());
}

// With "Environment/Splash Screen" 1 the splash starts invisible and gains 0.04 opacity per
// dock window made; with 2 it is opaque at once.
TEST_F(MainWindowDisplayTest, SplashFadesInOnlyWhenAskedTo)
{
    settings->splashScreen->setValue(1);
    QPixmap picture(550, 300);
    picture.fill(Qt::white);
    Splash fading(nullptr, picture, 0, QStringLiteral("Starting"), false);
    EXPECT_DOUBLE_EQ(fading.windowOpacity(), 0.0);
    for (int i = 0; i < 10; ++i)
        fading.addPixmap(nullptr);
    EXPECT_NEAR(fading.windowOpacity(), 0.4, 0.01);
    for (int i = 0; i < 20; ++i)
        fading.addPixmap(nullptr);
    EXPECT_NEAR(fading.windowOpacity(), 1.0, 0.01);

    settings->splashScreen->setValue(2);
    Splash opaque(nullptr, picture, 0, QString(), false);
    EXPECT_DOUBLE_EQ(opaque.windowOpacity(), 1.0);
    opaque.addPixmap(nullptr);
    EXPECT_DOUBLE_EQ(opaque.windowOpacity(), 1.0);
}

// Typing with real keys: each key shows the caret's new place in its field, and only the field
// is painted again there (not the status bar and the window under it); the editor's title
// button keeps its tip, the file's name, through the keys.
TEST_F(MainWindowDisplayTest, TypingRepaintsTheCaretFieldAloneAndLeavesTheTitleTip)
{
    struct Watch : QObject {
        QWidget *field = nullptr;
        QHash<QObject *, int> paintsOverField;
        int tipChanges = 0;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::ToolTipChange && qobject_cast<QToolButton *>(o))
                ++tipChanges;
            if (e->type() == QEvent::Paint && o->isWidgetType()) {
                auto *w = static_cast<QWidget *>(o);
                const QRect fieldThere(field->mapTo(w->window(), QPoint()), field->size());
                const QRect painted = static_cast<QPaintEvent *>(e)->rect().translated(w->mapTo(w->window(), QPoint()));
                if (painted.intersects(fieldThere))
                    ++paintsOverField[o];
            }
            return false;
        }
    } watch;
    const QString path = dir.filePath(QStringLiteral("typed.c"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\n");
    file.close();
    CodeEdit *edit = window->openTextFile(Path(path), Edit::Writable);
    ASSERT_TRUE(edit);
    edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit));
    TextIconLabel *field = window->caretIndicator();
    ASSERT_TRUE(field->isVisible());
    watch.field = field;
    QTest::keyClick(edit, Qt::Key_A);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    qApp->installEventFilter(&watch);
    QString before = field->text(0);
    for (const char c : {'b', 'c', 'd', 'e'}) {
        watch.paintsOverField.clear();
        QTest::keyClick(edit, c);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        EXPECT_NE(field->text(0), before) << c;
        before = field->text(0);
        EXPECT_EQ(watch.paintsOverField.value(field), 1) << c;
        EXPECT_EQ(watch.paintsOverField.value(window->statusBar()), 0) << c;
        EXPECT_EQ(watch.paintsOverField.value(window.get()), 0) << c;
    }
    qApp->removeEventFilter(&watch);
    EXPECT_EQ(field->text(0).trimmed(), QStringLiteral("Ln 1 Col 6"));
    EXPECT_EQ(watch.tipChanges, 0);
}
