/*
 * Tests message boxes that block their caller by queuing the answer before the box is opened. The
 * queued call runs inside the box's own event loop, copies what is shown into a Seen and presses a
 * button, which lets the blocked call return. So answerWhenShown must come before the call that
 * opens the box, and its Seen must outlive that call. The last test also goes through the static
 * hooks of QCheckedFile.
 */
#include "foundation/gui/CheckedFileMessages.h"

#include "foundation/CheckedFile.h"
#include "tests/common/TestUtil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace dravo::test;

namespace {

// What one box showed; found stays false, and the rest at its defaults, when no message box was up
// as the timer fired.
struct Seen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    bool found = false;
};

// Once the modal box is up: note what it shows, then press the named button (or Escape).
void answerWhenShown(Seen &seen, QMessageBox::StandardButton press)
{
    // The button is captured by value because this function has returned by the time the lambda
    // runs.
    QTimer::singleShot(0, qApp, [&seen, press] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.found = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton *b : box->buttons())
            seen.buttons.append(box->standardButton(b));
        if (box->defaultButton())
            seen.defaultButton = box->standardButton(box->defaultButton());
        if (press == QMessageBox::NoButton)
            box->reject();
        else
            box->button(press)->click();
    });
}

} // namespace

TEST(QTxFilesMessages, WarningBoxShowsTheQuestionAndReturnsTheCode)
{
    struct Case {
        QMessageBox::StandardButton press;
        int expected;
    };
    // Escape must give the same code as No.
    const Case cases[] = {{QMessageBox::Yes, 3}, {QMessageBox::No, 4}, {QMessageBox::NoButton, 4}};
    for (const Case &c : cases) {
        Seen seen;
        answerWhenShown(seen, c.press);
        // The low byte of 0x304 is the 4 returned for No, which the checks want as the default
        // button as well; the final 0 adds no third button.
        const int answer = QTx::standardWarning(nullptr, QStringLiteral("Warning"), QStringLiteral("heading"),
                                                QStringLiteral("Do you want to replace it?"), 3, 0x304, 0);
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(seen.title, QStringLiteral("Warning"));
        // The heading passed above is not part of the box's text.
        EXPECT_EQ(seen.text, QStringLiteral("Do you want to replace it?"));
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
        EXPECT_EQ(seen.buttons.size(), 2);
        EXPECT_TRUE(seen.buttons.contains(QMessageBox::Yes));
        EXPECT_TRUE(seen.buttons.contains(QMessageBox::No));
        EXPECT_EQ(seen.defaultButton, QMessageBox::No);
    }

    Seen seen;
    answerWhenShown(seen, QMessageBox::Ok);
    EXPECT_EQ(QTx::standardCritical(nullptr, QStringLiteral("Error"), QString(), QStringLiteral("Cannot create"),
                                    0x101, 0, 0),
              1);
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
}

TEST(QTxFilesMessages, InstalledHooksAskBeforeReplacing)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString name = tmp.path() + QStringLiteral("/f.txt");
    writeFile(name, "keep");
    QTx::installStandardCheckedFileHooks();
    Seen seen;
    answerWhenShown(seen, QMessageBox::No);
    QTx::QCheckedFile file(name);
    EXPECT_FALSE(file.open(QIODevice::WriteOnly));
    EXPECT_TRUE(seen.found);
    EXPECT_EQ(seen.text, QStringLiteral("The file '") + name + QStringLiteral("' already exists.\n\nDo you want to replace it?"));
    // The old content shows that the refused open did not truncate the file.
    EXPECT_EQ(readFile(name), QByteArray("keep"));
    // The hooks are static and would otherwise stay set for later tests; the checks above are
    // EXPECTs, which do not leave the test early, so this is reached.
    QTx::QCheckedFile::warning = nullptr;
    QTx::QCheckedFile::critical = nullptr;
}
