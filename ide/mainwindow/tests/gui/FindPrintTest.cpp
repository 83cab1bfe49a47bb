// Printing the focused view into a PDF file checked with pdfinfo, page setup, the keyboard-macro
// commands' states and accelerators, and the file commands that reach the system.
#include "ide/dialogs/PageSetupDialog.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/mainwindow/tests/gui/MainWindowFixture.h"
#include "properties/EnvironmentSettings.h"
#include "tests/common/TestUtil.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/docking/commands/Actions.h"
#include "ui/toolkit/actions/OmbrelAction.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSpinBox>

namespace {

// A view of three pages that records what the print framework hands it.
class PagedView : public QWidget, public PrintInterface
{
public:
    // A plain QWidget has the policy NoFocus. The view accepts focus because print() works on the
    // focused widget.
    PagedView() { setFocusPolicy(Qt::StrongFocus); }
    // The copy lets render() reach the painter and lets the test read the page rectangle after
    // printing. The resolution is read here, while the painter is active on its device; the test
    // must not follow the copied painter pointer once print() has returned.
    void initParameters(PrintParameters &p) override
    {
        parameters = p;
        dpiX = p.painter->device()->logicalDpiX();
        dpiY = p.painter->device()->logicalDpiY();
    }
    void beginPrinting(const PrintParameters &) override { ++begun; }
    int totalPages() override { return 3; }
    // Page numbers count from 0 and the printed text from 1, so page 0 draws "Page 1".
    void render(int page) override
    {
        rendered << page;
        parameters.painter->drawText(QPoint(100, 400), QStringLiteral("Page %1").arg(page + 1));
    }
    void endPrinting() override { ++ended; }

    PrintParameters parameters;
    int dpiX = 0, dpiY = 0, begun = 0, ended = 0;
    QList<int> rendered;
};

class FindPrint : public dravo::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        makeWindow();
    }
    // The runners are static and outlive a test, and some of the lambdas hold references to a
    // test's local variables. Empty functions replace them before the next test can call one.
    void TearDown() override
    {
        OmbrelWindow::setPrintDialogRunner({});
        OmbrelWindow::setDialogRunner({});
        MainWindowFixture::TearDown();
    }
    // Gives the widget the keyboard focus inside its shown top-level window.
    static void focus(QWidget *w)
    {
        // Focus goes to a widget of the active window, so the window is shown and activated first,
        // and pending events are handled before the result is checked. A failed assertion here
        // leaves just this helper; the calling test runs on.
        w->window()->show();
        QApplication::setActiveWindow(w->window());
        w->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), w);
    }
    static OmbrelAction *cmd(const char *name) { return ::actions->command(QString::fromLatin1(name)); }
};

TEST_F(FindPrint, LandscapeA4WithTenMillimetreMarginsIntoPdf)
{
    DRAVO_REQUIRE_TOOL("pdfinfo");
    // The value 0 stands for A4 and 1 for landscape, as the page size checked at the end confirms.
    settings->printingPageSize->setValue(0);
    settings->printingOrientation->setValue(1);
    // Ten millimetres on each side leave 297 - 20 = 277 mm of width and 210 - 20 = 190 mm of
    // height, the figures used in the checks below.
    for (EnvironmentPropertyValue *m : {settings->printingLeftMargin, settings->printingRightMargin,
                                        settings->printingTopMargin, settings->printingBottomMargin})
        m->setValue(10);
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    // The runner takes the place of the print dialog: it sets up the printer as a user would, and
    // its result true means accepted.
    OmbrelWindow::setPrintDialogRunner([&](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    PagedView view;
    focus(&view);
    QStringList messages;
    QObject::connect(window.get(), &OmbrelWindow::message, &view, [&](const QString &m) { messages << m; });
    window->print();

    EXPECT_EQ(view.rendered, (QList<int>{0, 1, 2}));
    EXPECT_EQ(view.begun, 1);
    EXPECT_EQ(view.ended, 1);
    // The resolution starts at 0 and is set in initParameters(), so the test stops here if the
    // view was never given its parameters.
    ASSERT_GT(view.dpiX, 0);
    // 277 x 190 mm of printable area, in the printer's pixels (truncated).
    EXPECT_EQ(view.parameters.right + 1, int(277 * view.dpiX / 25.4));
    // The right and bottom edges are inclusive, hence the + 1. At 1200 dpi, 190 mm are 8976.4
    // pixels, cut to 8976, so bottom would be 8975.
    EXPECT_EQ(view.parameters.bottom + 1, int(190 * view.dpiY / 25.4));
    // One message opens the job, one precedes each of the three pages, numbered from 1, and one
    // closes it. The order is part of the check.
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Printing..."), QStringLiteral("Printing (page 1)..."),
                                     QStringLiteral("Printing (page 2)..."), QStringLiteral("Printing (page 3)..."),
                                     QStringLiteral("Printed")}));

    // A separate program reads the file, so the page count and size are those in the PDF itself
    // and not what the view was told.
    const dravo::test::ToolResult info = dravo::test::runTool(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    const QString text = QString::fromUtf8(info.out);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << text.toStdString();
    // The sizes are in points of 1/72 inch: 297 / 25.4 * 72 = 841.89 and 210 / 25.4 * 72 = 595.28.
    // The larger number comes first because the page itself is landscape.
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(text);
    ASSERT_TRUE(size.hasMatch()) << text.toStdString();
    EXPECT_NEAR(size.captured(1).toDouble(), 841.89, 0.5) << "landscape A4 is 297 mm wide";
    EXPECT_NEAR(size.captured(2).toDouble(), 595.28, 0.5);
}

TEST_F(FindPrint, CancelledOrUnfocusedPrintWritesNothing)
{
    const QString pdf = dir.filePath(QStringLiteral("never.pdf"));
    // The file name is set before the dialog is cancelled, so a print that ignored the result
    // false would have somewhere to write.
    OmbrelWindow::setPrintDialogRunner([&](QPrinter &printer, QWidget *) {
        printer.setOutputFileName(pdf);
        return false;
    });
    PagedView view;
    focus(&view);
    window->print();
    EXPECT_TRUE(view.rendered.isEmpty());
    EXPECT_FALSE(QFile::exists(pdf));

    // A line edit has no PrintInterface, so print() has to give up before it reaches the dialog
    // runner.
    QLineEdit other;
    focus(&other);
    bool asked = false;
    // The assignment is also the return value: the lambda notes that it was called and would
    // accept the print.
    OmbrelWindow::setPrintDialogRunner([&](QPrinter &, QWidget *) { return asked = true; });
    window->print();
    EXPECT_FALSE(asked) << "no printable view in focus: no dialog";
}

TEST_F(FindPrint, UnwritablePrintFileIsReportedNotPrinted)
{
    // The folder is never created, so the PDF file cannot be opened for writing even though the
    // dialog is accepted.
    const QString pdf = dir.filePath(QStringLiteral("missing-dir/out.pdf"));
    OmbrelWindow::setPrintDialogRunner([&](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    QStringList shown;
    // Text and detail are joined with a bar so that one string shows both and the list size gives
    // the number of messages.
    OmbrelMessageBox::setHandler([&](const OmbrelMessageBox::Request &r) {
        shown << r.text + QLatin1Char('|') + r.informativeText;
        return 1;
    });
    PagedView view;
    focus(&view);
    dravo::test::WarningCapture qtWarnings; // QPainter says it cannot begin
    window->print();
    // The handler refers to the local list, so it is taken out before that list goes out of scope.
    OmbrelMessageBox::setHandler({});
    EXPECT_TRUE(view.rendered.isEmpty());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("Cannot print|"))) << shown.first().toStdString();
    EXPECT_TRUE(shown.first().contains(pdf));
}

TEST_F(FindPrint, PageSetupWritesTheSettingsOnlyWhenAccepted)
{
    // The stored 15 differs from the 22 entered in the dialog, so a value written in spite of the
    // rejection would show.
    settings->printingLeftMargin->setValue(15);
    OmbrelWindow::setDialogRunner([](QDialog &d) {
        // Casting to a reference throws if another kind of dialog is run, so the wrong dialog
        // cannot pass unnoticed.
        auto &setup = dynamic_cast<PageSetupDialog &>(d);
        setup.setLeftMargin(22);
        setup.setOrientation(1);
        return int(QDialog::Rejected);
    });
    window->pageSetup();
    EXPECT_EQ(settings->printingLeftMargin->toInt(), 15);
    // The same entries are made as before; the result alone differs, so it must be what decides
    // whether the settings are written.
    OmbrelWindow::setDialogRunner([](QDialog &d) {
        auto &setup = dynamic_cast<PageSetupDialog &>(d);
        setup.setLeftMargin(22);
        setup.setOrientation(1);
        return int(QDialog::Accepted);
    });
    window->pageSetup();
    EXPECT_EQ(settings->printingLeftMargin->toInt(), 22);
    EXPECT_EQ(settings->printingOrientation->toInt(), 1);
}

TEST_F(FindPrint, MacroCommandsFollowTheRecorder)
{
    OmbrelAction *start = cmd("MacroStartRecording");
    OmbrelAction *stop = cmd("MacroStopRecording");
    ASSERT_TRUE(start && stop && cmd("MacroPlayRecording") && cmd("MacroPauseRecording") && cmd("MacroCancelRecording"));
    // One key sequence is to serve both commands. It starts on the start command with none on the
    // stop command, so its move can be followed in both directions.
    start->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+R")));
    stop->setShortcut(QKeySequence());

    QLineEdit tool;
    focus(&tool);
    window->startRecording();
    EXPECT_FALSE(start->isEnabled()) << "recording needs a source editor: a tool window in focus records nothing";
    EXPECT_FALSE(stop->isEnabled());

    // The editor has to have the focus before startRecording() is called, as the line edit above
    // shows that the focused widget decides.
    OmbrelCodeEdit editor(nullptr, nullptr, Qt::WindowFlags(), OmbrelCodeEdit::Text);
    focus(&editor);
    window->startRecording();
    // Every listed command is enabled in exactly one of the two states, so the same table,
    // negated, serves for the check after cancelling.
    const struct {
        const char *name;
        bool recording;
    } states[] = {{"MacroStartRecording", false}, {"MacroPauseRecording", true}, {"MacroStopRecording", true},
                  {"MacroPlayRecording", false}, {"MacroCancelRecording", true}};
    for (const auto &s : states)
        EXPECT_EQ(cmd(s.name)->isEnabled(), s.recording) << s.name << " while recording";
    // While recording, the shortcut belongs to the stop command, so the keys that began a
    // recording also end it. The start command gives it up, which leaves no ambiguous shortcut.
    EXPECT_EQ(stop->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+R")));
    EXPECT_TRUE(start->shortcut().isEmpty());

    window->cancelRecording();
    for (const auto &s : states)
        EXPECT_EQ(cmd(s.name)->isEnabled(), !s.recording) << s.name << " after cancel";
    EXPECT_EQ(start->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+R")));
    EXPECT_TRUE(stop->shortcut().isEmpty());
}

TEST_F(FindPrint, FoldersAndPaths)
{
    EXPECT_EQ(window->fileOpenFolder(), QDir::homePath()) << "no editor, project or solution";
    // The blank in the file name shows that the path is copied as it is, without quotes or
    // escapes.
    const QString file = dir.filePath(QStringLiteral("src/full path.c"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("src"))));
    {
        // The inner block closes the file, which flushes its text to disk before the editor opens
        // it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("int a;\n");
    }
    CodeEdit *editor = window->openTextFile(Path(file), Edit::Writable, QString(), QPixmap());
    ASSERT_TRUE(editor);
    EXPECT_EQ(window->fileOpenFolder(), dir.filePath(QStringLiteral("src")));
    focus(editor);
    // An empty clipboard at the start means that the path found afterwards can have come from
    // copyFullPath() alone.
    QApplication::clipboard()->clear();
    window->copyFullPath();
    EXPECT_EQ(QApplication::clipboard()->text(), file);
    window->clearClipboard();
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
}

} // namespace
