// The window's script object: Delay waits with the window alive and ends at Stop, SetError ends
// the script with its text; running files and script text by their types; the generic file
// types the window registers.
#include "foundation/HException.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/mainwindow/GenericFileTypes.h"
#include "foundation/ServiceScope.h"
#include "ide/mainwindow/WindowServices.h"
#include "ide/mainwindow/tests/gui/MainWindowFixture.h"
#include "script/gui/OmbrelScriptSystem.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/widgets/OmbrelStatusBar.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

namespace {

class Scripts : public dravo::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        makeWindow();
        scripts = std::make_unique<OmbrelScriptSystem>();
        window->setScriptSystem(scripts.get());
        OmbrelMessageBox::setHandler([this](const OmbrelMessageBox::Request &r) {
            boxes << r.caption + QLatin1Char('|') + r.text + QLatin1Char('|') + r.informativeText;
            return 1;
        });
    }
    void TearDown() override
    {
        OmbrelMessageBox::setHandler({});
        scripts.reset();
        MainWindowFixture::TearDown();
    }
    QString write(const char *name, const QByteArray &text)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }

    std::unique_ptr<OmbrelScriptSystem> scripts;
    QStringList boxes;
};

TEST_F(Scripts, DelayKeepsTheWindowAliveAndStops)
{
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(scripts->execute(QStringLiteral("Ombrel.Delay(250); 1"), true));
    const qint64 waited = clock.elapsed();
    EXPECT_GE(waited, 240);
    EXPECT_LT(waited, 60000) << "the delay did not end"; // only a hang: a loaded machine stretches it
    EXPECT_GE(ticks, 5) << "events were served while the script waited";

    // Stop ends a long wait and the script with it.
    QTimer::singleShot(100, scripts.get(), [this] { scripts->requestStop(); });
    clock.restart();
    scripts->execute(QStringLiteral("Ombrel.Delay(600000); var n = 0; while (true) ++n;"), true);
    EXPECT_LT(clock.elapsed(), 300000) << "the wait ended at Stop and the loop after it never began to count";
}

TEST_F(Scripts, SetErrorEndsTheScriptWithItsText)
{
    try {
        scripts->execute(QStringLiteral("Ombrel.SetError('bad'); x = 1;"), true);
        ADD_FAILURE() << "no HException";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("bad"));
    }
    // Through a command the error reaches the status bar.
    const QString file = write("fail.js", "Ombrel.SetError(42);\n");
    window->runFile(Path(file));
    EXPECT_EQ(window->ombrelStatusBar()->shownText(), QStringLiteral("42"));
}

TEST_F(Scripts, RunFilesAndTextByType)
{
    const QString ok = write("ok.js", "var a = 1;\n");
    window->runFile(Path(ok));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();

    const QString unknown = write("data.zzz", "x");
    window->runFile(Path(unknown));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.takeFirst(), QStringLiteral("Script System|Can't run script|No script engine registered to run '") +
                                     unknown + QStringLiteral("'."));

    const QString missing = dir.filePath(QStringLiteral("missing.js"));
    window->runFile(Path(missing));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.takeFirst().endsWith(QStringLiteral("|Cannot open file|Can't open '") + missing +
                                           QStringLiteral("' for reading.")));

    QStringList messages;
    QObject::connect(window.get(), &OmbrelWindow::message, window.get(), [&](const QString &m) { messages << m; });
    window->runScript(Path(write("x.JS", "")), QStringLiteral("throw 1;"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("No script engine registered for this file")});
    window->runScript(Path(write("x.fs", "")), QStringLiteral("var y = 2;"));
    EXPECT_EQ(messages.size(), 1) << "a .fs file's text goes to the script system";
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();

    // Run Script chosen in an editor reaches the window with the editor's file and text: a C
    // source is no script, and the window says so.
    const QString source = write("main.c", "int main(void) { return 0; }\n");
    ServiceScope services;
    mainwindow::installWindowServices(services);
    OmbrelCodeEdit editor(nullptr, "source", {}, OmbrelCodeEdit::Text);
    ASSERT_TRUE(editor.load(Path(source)));
    editor.setFilename(Path(source), true);
    editor.runScript();
    EXPECT_EQ(messages, (QStringList{QStringLiteral("No script engine registered for this file"),
                                     QStringLiteral("No script engine registered for this file")}));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Scripts, GenericFileTypeClasses)
{
    struct Case {
        const char *file;
        bool (*is)(const FileType *);
    };
    const Case cases[] = {
        {"a.wzp", [](const FileType *t) { return dynamic_cast<const ProjectFileType *>(t) != nullptr; }},
        {"a.js", [](const FileType *t) { return dynamic_cast<const JavaScriptFileType *>(t) != nullptr; }},
        {"a.html", [](const FileType *t) { return dynamic_cast<const HtmlFileType *>(t) != nullptr; }},
        {"a.htm", [](const FileType *t) { return dynamic_cast<const HtmlFileType *>(t) != nullptr; }},
        {"a.c", [](const FileType *t) { return dynamic_cast<const CFileType *>(t) != nullptr; }},
        {"a.h", [](const FileType *t) { return dynamic_cast<const HFileType *>(t) != nullptr; }},
        {"a.s", [](const FileType *t) { return dynamic_cast<const AsmFileType *>(t) != nullptr; }},
        {"a.inc", [](const FileType *t) { return dynamic_cast<const IncFileType *>(t) != nullptr; }},
        {"a.wzq", [](const FileType *t) { return dynamic_cast<const PackageFileType *>(t) != nullptr; }},
    };
    for (const Case &c : cases) {
        const FileType *type = window->fileTypes().getFileType(Path(dir.filePath(QString::fromLatin1(c.file))));
        ASSERT_TRUE(type) << c.file;
        EXPECT_TRUE(c.is(type)) << c.file;
    }
}

} // namespace
