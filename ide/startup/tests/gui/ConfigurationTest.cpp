// The starts that end before a window exists, with the status each ends with.
#include "ide/startup/IdeStartup.h"

#include "foundation/QTxHost.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

int configure(std::vector<QByteArray> words)
{
    words.insert(words.begin(), "dravoombrel");
    std::vector<char *> argv;
    for (QByteArray &w : words)
        argv.push_back(w.data());
    IdeStartup ide(*qApp);
    return ide.configure(int(argv.size()), argv.data());
}

TEST(Configuration, CommandLineErrorIsShownAndEndsWithStatusOne)
{
    QTx::setApplicationPath(DRAVO_BINARY_DIR "/bin/dravoombrel", 1);
    struct Case { std::vector<QByteArray> words; const char *text; };
    const Case cases[] = {
        {{"-x"}, "dravoombrel: error: unrecognised option -x\n"},
        {{"a.wzp", "-rootuserdir"}, "dravoombrel: error: expected argument for option -rootuserdir\n"},
        {{"-x", "-y"}, "dravoombrel: error: unrecognised option -x\ndravoombrel: error: unrecognised option -y\n"},
    };
    for (const Case &c : cases) {
        QString caption, text;
        // The critical box is modal: read it and close it once it is up.
        QTimer::singleShot(0, qApp, [&] {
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
    OmbrelMessageBox::setHandler({});
    ASSERT_EQ(boxes, 1);
    EXPECT_EQ(shown.icon, OmbrelMessageBox::Critical);
    EXPECT_EQ(shown.caption, QStringLiteral("DravoOmbrel for ARM"));
    EXPECT_EQ(shown.text, QStringLiteral("DravoOmbrel configuration error"));
    EXPECT_EQ(shown.informativeText,
              QStringLiteral("'ombrel.xml' user interface configuration file can't be found or isn't valid XML."));
}

} // namespace
