// Documents on a virtual X display with a window manager: the document focused last and the
// one before it by real clicks (the previous-document command goes back), and a file changed
// on disk while another window was active is reloaded when the IDE becomes active again.
#include "ide/mainwindow/tests/gui/MainWindowFixture.h"

#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "ui/docking/docking/WindowGroup.h"

#include <QApplication>
#include <QFile>
#include <QTest>

using namespace dravo::test;

namespace {

class DocumentsDisplayTest : public MainWindowFixture
{
protected:
    void beforeWindow() override
    {
        makeWindow();
        window->setPerspective(QStringLiteral("Standard"));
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
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    void click(QWidget *w)
    {
        window->focusWindow(w);
        QApplication::processEvents();
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        QTRY_COMPARE(QApplication::focusWidget(), w);
    }
};

} // namespace

TEST_F(DocumentsDisplayTest, PreviousDocumentFollowsRealFocus)
{
    CodeEdit *a = window->openTextFile(Path(write(QStringLiteral("a.c"), "int a;\n")), Edit::Writable);
    CodeEdit *b = window->openTextFile(Path(write(QStringLiteral("b.c"), "int b;\n")), Edit::Writable);
    CodeEdit *c = window->openTextFile(Path(write(QStringLiteral("c.c"), "int c;\n")), Edit::Writable);
    ASSERT_TRUE(a && b && c);
    click(b);
    click(a);
    EXPECT_EQ(window->editWindowOrder().value(0), a);
    EXPECT_EQ(window->editWindowOrder().value(1), b);
    window->windowSwitchPreviousClicked();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(b));
    EXPECT_EQ(window->editGroup()->topWidget(), b);
}

TEST_F(DocumentsDisplayTest, ReloadedWhenTheWindowIsActiveAgain)
{
    PropertyValue *confirm = EnvironmentSettings::findProperty(QStringLiteral("Text Editor/Confirm Modified File Reload"));
    ASSERT_TRUE(confirm);
    confirm->setValue(false);
    const QString path = write(QStringLiteral("r.c"), "old\n");
    CodeEdit *e = window->openTextFile(Path(path), Edit::Writable);
    ASSERT_TRUE(e);
    // Another top-level window takes the activation, the file changes, the IDE comes back.
    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    write(QStringLiteral("r.c"), "changed outside\n");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    }
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTRY_COMPARE(e->text(), QStringLiteral("changed outside\n"));
    confirm->setValue(true);
}
