// Quick Watch on a virtual display with a window manager: Alt+E and Alt+V move the focus to the
// expression field and the value view, and an expression typed and entered with Return is
// evaluated (with no program stopped, into the one error row); blanks change nothing.
#include "ide/dialogs/QuickWatchDialog.h"

#include "ide/debugviews/VariableTrees.h"
#include "ide/dialogs/tests/DialogEnvironment.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(QuickWatchDisplay, MnemonicsAndReturn)
{
    DialogEnvironment env;
    QuickWatchDialog dialog(nullptr, QStringLiteral("/src/main.c"), 12);
    dialog.move(80, 80);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    // Opened with an empty text: an empty field and view.
    dialog.setExpression(QString());
    EXPECT_TRUE(dialog.expressionEdit()->text().isEmpty());
    EXPECT_TRUE(dialog.valueView()->watches().roots().empty());

    QTest::keyClick(&dialog, Qt::Key_V, Qt::AltModifier);
    EXPECT_TRUE(dialog.valueView()->hasFocus());
    QTest::keyClick(&dialog, Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(dialog.expressionEdit()->hasFocus());

    QTest::keyClicks(dialog.expressionEdit(), QStringLiteral("   "));
    QTest::keyClick(dialog.expressionEdit(), Qt::Key_Return);
    EXPECT_TRUE(dialog.valueView()->watches().roots().empty());
    EXPECT_TRUE(dialog.isVisible());

    dialog.expressionEdit()->clear();
    QTest::keyClicks(dialog.expressionEdit(), QStringLiteral("count + 1"));
    QTest::keyClick(dialog.expressionEdit(), Qt::Key_Return);
    const auto &roots = dialog.valueView()->watches().roots();
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots.front()->name, QStringLiteral("count + 1"));
    EXPECT_EQ(roots.front()->valueText, QStringLiteral("(no context to evaluate expression)"));
    // The text is selected, so the next typing replaces it.
    EXPECT_EQ(dialog.expressionEdit()->selectedText(), QStringLiteral("count + 1"));
    QTest::keyClicks(dialog.expressionEdit(), QStringLiteral("x"));
    EXPECT_EQ(dialog.expressionEdit()->text(), QStringLiteral("x"));

    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
