// Code completion on a real display with a window manager: letters typed with the display's own
// keyboard (xdotool) open the popup after the worker has answered, the editor keeps the focus,
// Down and Return choose and expand a suggestion, Escape-like keys close it.
#include "foundation/UserData.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/editor/SuggestionPopup.h"
#include "ide/editor/clang/CodeCompletionThread.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "ui/toolkit/widgets/OmbrelListBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

void xdotool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    ASSERT_TRUE(p.waitForStarted(5000)) << "xdotool is installed by scripts/install-deps";
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 10000));
    ASSERT_EQ(p.exitCode(), 0);
}

struct Completion : testing::Test {
    QTemporaryDir root, dir;
    EnvironmentSettings settings;
    OmbrelCodeEdit *editor = nullptr;
    void SetUp() override
    {
        setRootUserDataDir(root.path());
        environment = &settings;
        settings.setSaveSettings(false);
        settings.createEntries();
        settings.textEditorCodeCompletion->setValue(true);
        OmbrelCodeEdit::init();
        const QString path = dir.filePath(QStringLiteral("main.c"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("int PRIcount;\nvoid printer(void);\nint main(void)\n{\n    \n}\n");
        f.close();
        editor = new OmbrelCodeEdit(nullptr, "editor", {}, OmbrelCodeEdit::Text);
        editor->setFilename(Path(path), true);
        ASSERT_TRUE(editor->load(Path(path)));
        editor->resize(600, 300);
        editor->move(0, 0);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
        editor->activateWindow();
        editor->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }, 5000));
        editor->setCaret(CodeBufferPosition(4, 4), false);
    }
    void TearDown() override
    {
        CodeEdit::clearSuggestion(true);
        delete editor;
        QApplication::processEvents();
        environment = nullptr;
    }
    SuggestionPopup *popup() const { return qobject_cast<SuggestionPopup *>(CodeEdit::suggestionPopup()); }
    // Under load the worker may answer for "p" or "pr" first; the editor then asks again and
    // replaces the popup. Completion has settled once a popup is up, the worker is idle and no
    // new request is due.
    bool settled()
    {
        CodeCompletionThread *t = editor->completionThread();
        return CodeEdit::popupSuggestionVisible() && t && !t->isRunning() && !editor->suggestionTimer().isActive();
    }
    QString current() const
    {
        SuggestionPopup *p = popup();
        return p ? p->suggestionList()->currentText() : QString();
    }
};

TEST_F(Completion, TypedLettersOpenThePopupAndReturnExpandsTheChoice)
{
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("pri")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->lines().at(4) == QLatin1String("    pri"); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled() && current() == QLatin1String("  printer"); }, 15000))
        << "no completion popup settled on printer: " << current().toStdString();
    ASSERT_EQ(editor->typedPrefix(), QStringLiteral("pri"));
    // The popup never takes the keyboard.
    EXPECT_TRUE(editor->hasFocus());
    // Up then Down come back to the same item; the caret does not move.
    xdotool({QStringLiteral("key"), QStringLiteral("Up")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !current().isEmpty() && current() != QLatin1String("  printer"); }, 5000));
    xdotool({QStringLiteral("key"), QStringLiteral("Down")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return current() == QLatin1String("  printer"); }, 5000));
    EXPECT_EQ(editor->caret(), CodeBufferPosition(4, 7));
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->lines().at(4) == QLatin1String("    printer()"); }, 5000))
        << editor->lines().at(4).toStdString();
    EXPECT_EQ(editor->caret(), CodeBufferPosition(4, 12));
    EXPECT_EQ(editor->lineCount(), 7);
}

TEST_F(Completion, APrintableKeyClosesThePopupAndIsTyped)
{
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("pri")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(); }, 15000)) << "no completion popup";
    xdotool({QStringLiteral("key"), QStringLiteral("semicolon")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->lines().at(4) == QLatin1String("    pri;"); }, 5000));
    // The ";" asks again: an empty prefix offers no names; the popup, if it opens, holds only
    // what clang says of the line (its error about "pri"). Judged once the worker has answered
    // (under load that takes longer than any fixed wait).
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            CodeCompletionThread *t = editor->completionThread();
            return !editor->suggestionTimer().isActive() && (!t || !t->isRunning());
        },
        120000));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(editor->suggestions().isEmpty());
    if (CodeEdit::popupSuggestionVisible()) {
        EXPECT_TRUE(popup()->suggestionList()->isHidden());
        for (const CodeEditDiagnostic &d : editor->diagnostics())
            EXPECT_EQ(d.bookmark.line(), 5);
    }
}

TEST_F(Completion, TheMiniToolbarOfAMouseSelectionLeavesTheKeyboardToTheEditor)
{
    settings.textEditorMiniToolbar->setValue(true);
    // Drag with the display's pointer from the first line into the third.
    const QPoint from = editor->mapToGlobal(QPoint(editor->marginWidth() + 2, editor->lineHeight() / 2));
    const QPoint to = editor->mapToGlobal(QPoint(editor->marginWidth() + 30, 2 * editor->lineHeight() + editor->lineHeight() / 2));
    xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())});
    QTest::qWait(100);
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int step = 1; step <= 4; ++step) {
        QTest::qWait(60);
        const QPoint at = from + (to - from) * step / 4;
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    }
    QTest::qWait(100);
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->selection().isValid() && editor->selection().start() != editor->selection().end(); }, 5000))
        << "no selection";
    ASSERT_TRUE(QTest::qWaitFor([&] { return OmbrelCodeEdit::miniPalette() && OmbrelCodeEdit::miniPalette()->isVisible(); }, 5000))
        << "no mini toolbar";
    EXPECT_EQ(OmbrelCodeEdit::miniPalette()->y(), to.y() - 46);
    EXPECT_TRUE(editor->hasFocus());
    // A typed key reaches the editor (it replaces the selection) and closes the toolbar.
    xdotool({QStringLiteral("type"), QStringLiteral("z")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->lines().at(0).startsWith(QLatin1Char('z')); }, 5000))
        << editor->lines().at(0).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !OmbrelCodeEdit::miniPalette(); }, 5000));
}

} // namespace
