// The starts that end before a window exists, with the status each ends with.
#include "ide/startup/IdeStartup.h"

#include "foundation/HException.h"
#include "foundation/QTxHost.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// Drives IdeStartup's configure and guarded in this process and checks the returned status
// together with the box the user would see. The helper puts a program name in front of the words
// and passes pointers into its own copy of them, which lives until configure returns. A command
// line error comes up as a real QMessageBox that a timer has to close, while the other tests swap
// the box for a handler given to OmbrelMessageBox.
int configure(std::vector<QByteArray> words)
{
    words.insert(words.begin(), "dravoombrel");
    std::vector<char *> argv;
    // By reference, since the pointers must lead into words itself; a copy would be gone after
    // each round.
    for (QByteArray &w : words)
        argv.push_back(w.data());
    IdeStartup ide(*qApp);
    return ide.configure(int(argv.size()), argv.data());
}

TEST(Configuration, CommandLineErrorIsShownAndEndsWithStatusOne)
{
    QTx::setApplicationPath(DRAVO_BINARY_DIR "/bin/dravoombrel", 1);
    struct Case { std::vector<QByteArray> words; const char *text; };
    // The second case has a plain file name before the option that lacks its argument. The third
    // shows that parsing goes on after an error and reports both in one box, a line each.
    const Case cases[] = {
        {{"-x"}, "dravoombrel: error: unrecognised option -x\n"},
        {{"a.wzp", "-rootuserdir"}, "dravoombrel: error: expected argument for option -rootuserdir\n"},
        {{"-x", "-y"}, "dravoombrel: error: unrecognised option -x\ndravoombrel: error: unrecognised option -y\n"},
    };
    for (const Case &c : cases) {
        QString caption, text;
        // The critical box is modal: read it and close it once it is up.
        QTimer::singleShot(0, qApp, [&] {
            // Runs in the box's own event loop, because configure does not return until the box is
            // closed; that is why the timer is started before the call.
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                caption = box->windowTitle();
                text = box->text();
                box->accept();
            }
        });
        EXPECT_EQ(configure(c.words), 1);
        EXPECT_EQ(caption, QStringLiteral("Command Line Error"));
        EXPECT_EQ(text, QString::fromLatin1(c.text));
    }
}

TEST(Configuration, MissingGuiDefinitionEndsWithANonZeroStatus)
{
    QTemporaryDir root;
    QTx::setApplicationPath((root.path() + QStringLiteral("/bin/dravoombrel")).toLocal8Bit().constData(), 1);
    OmbrelMessageBox::Request shown{};
    int boxes = 0;
    OmbrelMessageBox::setHandler([&](const OmbrelMessageBox::Request &r) {
        shown = r;
        ++boxes;
        return 1;
    });
    // A broken installation is a failure for the script or package manager that started it.
    EXPECT_EQ(configure({"-rootuserdir", root.filePath(QStringLiteral("user")).toLocal8Bit()}), 2);
    // Removed before the ASSERT, which may leave the test early: the handler refers to locals and
    // must not outlive them.
    OmbrelMessageBox::setHandler({});
    ASSERT_EQ(boxes, 1);
    EXPECT_EQ(shown.icon, OmbrelMessageBox::Critical);
    EXPECT_EQ(shown.caption, QStringLiteral("DravoOmbrel for ARM"));
    EXPECT_EQ(shown.text, QStringLiteral("DravoOmbrel configuration error"));
    EXPECT_EQ(shown.informativeText,
              QStringLiteral("'ombrel.xml' user interface configuration file can't be found or isn't valid XML."));
}

// An exception out of the window's building or its event loop ends the program with status 2
// after the box, so that a script or package manager sees the failure.
TEST(Configuration, UnrecoverableFailureEndsWithANonZeroStatus)
{
    struct Case { const char *name; std::function<int()> work; int status; int boxes; };
    // A lambda that only throws would be deduced as returning void and would not fit
    // std::function<int()>, hence the explicit int.
    const Case cases[] = {
        {"normal end", [] { return 0; }, 0, 0},
        {"own status", [] { return 3; }, 3, 0},
        {"HException", []() -> int { throw HException("broken"); }, 2, 1},
        {"std::exception", []() -> int { throw std::runtime_error("bad"); }, 2, 1},
        {"anything else", []() -> int { throw 42; }, 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OmbrelMessageBox::Request shown{};
        int boxes = 0;
        OmbrelMessageBox::setHandler([&](const OmbrelMessageBox::Request &r) {
            shown = r;
            ++boxes;
            return 1;
        });
        // A status that the work returns passes through, 3 as 3, with no box. What the cases throw
        // gives 2, even the int 42, which a handler for std::exception would not catch.
        EXPECT_EQ(IdeStartup::guarded(c.work), c.status);
        OmbrelMessageBox::setHandler({});
        EXPECT_EQ(boxes, c.boxes);
        if (boxes) {
            EXPECT_EQ(shown.icon, OmbrelMessageBox::Critical);
            EXPECT_EQ(shown.text, QStringLiteral("Unrecoverable failure"));
            EXPECT_EQ(shown.informativeText, QStringLiteral("Internal error detected.  DravoOmbrel must close."));
        }
    }
}

} // namespace
