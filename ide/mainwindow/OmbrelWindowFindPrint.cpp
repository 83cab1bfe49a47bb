// The find-at-caret and find-in-files commands, page setup, print preview and print of the
// focused printable view, the keyboard-macro commands and the file commands that reach the
// system (file browser, clipboard, paths given by a command's argument).
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/mainwindow/WindowPeers.h"

#include "ide/mainwindow/FocusProxy.h"

#include "foundation/MacroSystem.h"
#include "foundation/QTxHost.h"
#include "foundation/Release.h"
#include "ide/dialogs/FindDialog.h"
#include "ide/dialogs/KeyboardMapDialog.h"
#include "ide/dialogs/PageSetupDialog.h"
#include "ide/dialogs/PrintPreviewDialog.h"
#include "ide/editor/core/SearchText.h"
#include "ide/dialogs/core/PageSizes.h"
#include "ide/history/FindWindow.h"
#include "ide/mainwindow/core/NavigationRules.h"
#include "project/ProjectSystem.h"
#include "properties/EnvironmentSettings.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/dialogs/OmbrelDialog.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/docking/docking/WindowGroup.h"
#include "ui/toolkit/actions/OmbrelAction.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// Both runners are shared by the whole program, not kept per window. While one is empty, the real
// dialog is run.
OmbrelWindow::PrintDialogRunner printDialogRunner;
OmbrelWindow::DialogRunner dialogRunner;

// Null when the command table does not exist yet or has no command of that name; the helpers below
// rely on this and then do nothing.
OmbrelAction *macroCommand(const char *name)
{
    return ::actions ? ::actions->command(QString::fromLatin1(name)) : nullptr;
}

void enable(const char *name, bool on)
{
    if (OmbrelAction *a = macroCommand(name))
        a->setEnabled(on);
}

// The accelerator moves from one macro command to the other (start while idle, stop while
// recording).
void moveShortcut(const char *from, const char *to)
{
    // Both commands must exist before anything changes, or the shortcut would be cleared from one
    // and given to none. The target takes it before the source is cleared, because afterwards
    // there would be nothing left to copy.
    OmbrelAction *source = macroCommand(from);
    OmbrelAction *target = macroCommand(to);
    if (!source || !target)
        return;
    target->setShortcut(source->shortcut());
    source->setShortcut(QKeySequence());
}

CodeEdit *focusedCodeEdit()
{
    return qobject_cast<CodeEdit *>(QApplication::focusWidget());
}

// The search begins with the widget itself and climbs through its parents. A null start, as when
// nothing has the focus, gives null.
WindowGroup *groupUp(QWidget *start)
{
    for (QObject *o = start; o; o = o->parent())
        if (auto *group = qobject_cast<WindowGroup *>(o))
            return group;
    return nullptr;
}

// The printed view: the focus widget or its nearest parent that prints, else the top widget of
// the focus widget's window group when that prints.
PrintInterface *printedView()
{
    QWidget *focus = QApplication::focusWidget();
    // PrintInterface is reached by dynamic_cast, so a widget qualifies by inheriting it beside its
    // widget class. Climbing lets a focused child, such as a viewport, stand for the view around
    // it.
    for (QWidget *w = focus; w; w = w->parentWidget())
        if (auto *view = dynamic_cast<PrintInterface *>(w))
            return view;
    WindowGroup *group = groupUp(focus);
    return group ? dynamic_cast<PrintInterface *>(group->topWidget()) : nullptr;
}

// The document of the context menu that triggered the command, else of the focused group.
CodeEdit *documentInFocus()
{
    if (auto *edit = qobject_cast<CodeEdit *>(FocusProxy::proxyWidget()))
        return edit;
    WindowGroup *group = groupUp(QApplication::focusWidget());
    return group ? qobject_cast<CodeEdit *>(group->topWidget()) : nullptr;
}

// The setting is named by a pointer to member, so one function serves them all. With no
// environment, or with a setting that has not been created, the fallback counts: the left margin
// is then 15.
int settingValue(EnvironmentPropertyValue *EnvironmentSettings::*member, int fallback)
{
    return environment && environment->*member ? (environment->*member)->toInt() : fallback;
}

// Without a macro system the argument is returned as it stands, its macros unexpanded.
QString expanded(const QString &argument)
{
    return macroSystem ? macroSystem->replaceMacros(MacroSystem::MacroMap(), argument, true, true) : argument;
}

} // namespace

void OmbrelWindow::setPrintDialogRunner(PrintDialogRunner runner)
{
    printDialogRunner = std::move(runner);
}

void OmbrelWindow::setDialogRunner(DialogRunner runner)
{
    dialogRunner = std::move(runner);
}

// Commands here open their dialogs through this function, so that an installed runner can answer
// for the user. The printer dialog has a runner of its own, and message boxes go through neither.
int OmbrelWindow::runDialog(QDialog &dialog)
{
    return dialogRunner ? dialogRunner(dialog) : dialog.exec();
}

// ---- Find ----------------------------------------------------------------------------------

void OmbrelWindow::findInFiles()
{
    // The dialog is created at first use and then kept as a child of the window, so later searches
    // reuse the same one.
    if (!m_findFilesDialog)
        m_findFilesDialog = new FindFilesDialog(this);
    if (CodeEdit *editor = currentCodeEditor(0)) {
        const QString text = editorsearch::searchText(*editor);
        // With no text to offer, the find string of the previous search stays in the dialog.
        if (!text.isEmpty())
            m_findFilesDialog->setFindString(text);
    }
    m_findFilesDialog->focusFindString();
    runDialog(*m_findFilesDialog);
}

void OmbrelWindow::replaceInFiles()
{
    if (!findWindow())
        return;
    // The text is read before the find window takes the focus, so it comes from the editor that
    // was current when the command was given.
    QString text;
    if (CodeEdit *editor = currentCodeEditor(0))
        text = editorsearch::searchText(*editor);
    focusWindow(findWindow());
    findWindow()->startReplaceInFiles(text);
}

namespace {

// The scope number is handed on unchanged: 0 for the document, 2 for the project and 3 for the
// solution. Nothing is searched without an editor, a find window or text at the caret.
void findAtCaret(CodeEdit *editor, int scope)
{
    if (!editor || !findWindow())
        return;
    bool wholeWord = false;
    const QString text = editor->getCurrentText(&wholeWord);
    if (text.isEmpty())
        return;
    // A missing environment or setting counts as false: dependencies are not searched.
    const bool dependencies = environment && environment->findInFilesSearchDependencies &&
                              environment->findInFilesSearchDependencies->toBool();
    findWindow()->findAll(navigation::findAtCaret(text, wholeWord, scope, dependencies));
}

} // namespace

void OmbrelWindow::findInDocument()
{
    findAtCaret(currentCodeEditor(0), 0);
}

void OmbrelWindow::findInProject()
{
    findAtCaret(currentCodeEditor(0), 2);
}

void OmbrelWindow::findInSolution()
{
    findAtCaret(currentCodeEditor(0), 3);
}

// ---- Page setup and printing ---------------------------------------------------------------

void OmbrelWindow::pageSetup()
{
    PageSetupDialog dialog(this);
    dialog.loadSettings();
    // Qt does not shrink a dialog below the minimum of its layout, so asking for 0 by 0 gives the
    // smallest size that fits. Pending events are handled first, so that this has taken effect
    // before the dialog is run.
    dialog.resize(0, 0);
    QCoreApplication::processEvents();
    // Settings are written only on acceptance; cancelling leaves the stored page setup untouched.
    if (runDialog(dialog) == QDialog::Accepted)
        dialog.storeSettings();
}

void OmbrelWindow::printPreview()
{
    if (PrintInterface *view = printedView()) {
        PrintPreviewDialog dialog(view, this);
        runDialog(dialog);
    }
}

// The view is found before any dialog opens, because a dialog takes the focus from which the view
// is worked out. The view's calls keep a fixed order: initParameters, beginPrinting, render for
// each page, endPrinting.
void OmbrelWindow::print()
{
    PrintInterface *view = printedView();
    if (!view)
        return;
    PageSizes::PageSetup setup;
    setup.pageSize = settingValue(&EnvironmentSettings::printingPageSize, PageSizes::A4);
    setup.orientation = settingValue(&EnvironmentSettings::printingOrientation, 0) == 0 ? PageSizes::Portrait
                                                                                      : PageSizes::Landscape;
    setup.left = settingValue(&EnvironmentSettings::printingLeftMargin, 15);
    setup.right = settingValue(&EnvironmentSettings::printingRightMargin, 15);
    setup.top = settingValue(&EnvironmentSettings::printingTopMargin, 15);
    setup.bottom = settingValue(&EnvironmentSettings::printingBottomMargin, 15);

    QPrinter printer(QPrinter::HighResolution);
    // Full-page mode puts the origin at the corner of the paper instead of the printer's own
    // printable area. The margins then come from the page setup alone, through the translation
    // made for each page.
    printer.setFullPage(true);
    printer.setPageOrientation(setup.orientation == PageSizes::Portrait ? QPageLayout::Portrait
                                                                        : QPageLayout::Landscape);
    printer.setPageSize(PageSizes::qPageSize(setup.pageSize));
    // The runner stands in for the system's print dialog and may change the printer; false from it
    // cancels the print, as rejecting the dialog does.
    if (printDialogRunner) {
        if (!printDialogRunner(printer, this))
            return;
    } else {
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }

    QPainter painter;
    // Starting the painter is what opens the printer or the output file, so failure shows up here.
    // Returning now means the view has had no beginPrinting that would lack its endPrinting.
    if (!painter.begin(&printer)) {
        OmbrelMessageBox::popup(OmbrelMessageBox::Critical, this, QStringLiteral("Print"),
                                QStringLiteral("Cannot print"),
                                printer.outputFileName().isEmpty()
                                    ? QStringLiteral("The printer cannot be opened.")
                                    : QStringLiteral("'%1' cannot be written.").arg(printer.outputFileName()),
                                OmbrelDialog::Ok);
        return;
    }
    // The printable area in millimetres, then in the printer's pixels.
    const QRect millimetres = setup.printableMillimetres();
    // The conversion uses the printer's resolution, so the same margins give different offsets on
    // different printers: 15 mm is about 709 pixels at 1200 dots per inch.
    const QRect pixels = PageSizes::millimetresToPixels(millimetres, printer.logicalDpiX(), printer.logicalDpiY());
    PrintParameters parameters;
    parameters.painter = &painter;
    parameters.left = 0;
    parameters.top = 0;
    // The edges are inclusive and relative to the printable area, not to the paper: an area 2000
    // pixels wide has left 0 and right 1999.
    parameters.right = pixels.width() - 1;
    parameters.bottom = pixels.height() - 1;
    view->initParameters(parameters);
    view->beginPrinting(parameters);
    emit message(QStringLiteral("Printing..."));
    // The page count is asked for only after beginPrinting, when the view has its painter and page
    // size. Pages count from 0 here and from 1 in the messages.
    for (int page = 0; page < view->totalPages(); ++page) {
        emit message(QStringLiteral("Printing (page %1)...").arg(page + 1));
        // The state is saved and restored around each page. Otherwise the translations would add
        // up and push every later page further across the paper, and a pen or font set by one page
        // would leak into the next.
        painter.save();
        // After this, the view's point 0,0 lies at the inner corner of the margins, matching the
        // edges given in the parameters.
        painter.translate(pixels.topLeft());
        view->render(page);
        painter.setPen(Qt::black);
        // The last page asks for no new one, which would come out blank. With three pages, newPage
        // follows pages 0 and 1 only.
        if (page < view->totalPages() - 1)
            printer.newPage();
        painter.restore();
    }
    view->endPrinting();
    // The painter is ended explicitly, after the view has finished with it, so the job is closed
    // before the final message is sent.
    painter.end();
    emit message(QStringLiteral("Printed"));
}

// ---- Keyboard macros -----------------------------------------------------------------------

void OmbrelWindow::startRecording()
{
    // Recording needs a focused editor. Without one the commands keep their idle state, so Start
    // stays available.
    if (!focusedCodeEdit())
        return;
    enable("MacroStartRecording", false);
    enable("MacroPauseRecording", true);
    enable("MacroStopRecording", true);
    enable("MacroPlayRecording", false);
    enable("MacroCancelRecording", true);
    // The same key that started the recording now stops it; endRecordingCommands moves it back.
    moveShortcut("MacroStartRecording", "MacroStopRecording");
    CodeEdit::startRecording();
}

// True pauses and false resumes. The parameter hides the helper function enable in this body, so
// commands cannot be switched with it here.
void OmbrelWindow::pauseRecording(bool enable)
{
    if (!focusedCodeEdit())
        return;
    if (enable)
        CodeEdit::pauseRecording();
    else
        CodeEdit::resumeRecording();
}

namespace {

// Puts the commands back to idle, the reverse of startRecording; stopping and cancelling share it.
// The two lists must stay in step, or a command would remain in its recording state.
void endRecordingCommands()
{
    if (OmbrelAction *pause = macroCommand("MacroPauseRecording")) {
        // Unchecking Pause would normally emit its signals, and whatever listens could take that
        // as a request to resume. They are blocked while the check mark is cleared.
        const QSignalBlocker blocker(pause);
        pause->setChecked(false);
    }
    enable("MacroStartRecording", true);
    enable("MacroPauseRecording", false);
    enable("MacroStopRecording", false);
    enable("MacroPlayRecording", true);
    enable("MacroCancelRecording", false);
    moveShortcut("MacroStopRecording", "MacroStartRecording");
}

} // namespace

// Unlike starting, this does not ask for a focused editor, so a recording can be ended after the
// focus has moved elsewhere.
void OmbrelWindow::stopRecording()
{
    endRecordingCommands();
    CodeEdit::stopRecording();
}

void OmbrelWindow::cancelRecording()
{
    endRecordingCommands();
    CodeEdit::cancelRecording();
}

void OmbrelWindow::playRecording()
{
    if (CodeEdit *editor = focusedCodeEdit())
        editor->playRecording();
}

// ---- Files and folders ---------------------------------------------------------------------

QString OmbrelWindow::fileOpenFolder() const
{
    // The folder comes from the nearest context that has one: the current editor's file, the
    // active project, the solution, then the user's home. A new document without a path does not
    // count.
    if (CodeEdit *editor = currentCodeEditor(1); editor && !editor->filePath().isEmpty())
        return QFileInfo(editor->filePath().osPathQString()).absolutePath();
    if (projectSystem) {
        if (ProjectElement *active = mainwindow::windowPeers()->activeProjectElement())
            return projectSystem->defaultFileLocation(active);
        if (projectSystem->haveSolution())
            return projectSystem->defaultFileLocation(projectSystem->solutionElement());
    }
    return QTx::userHomeDirectory();
}

void OmbrelWindow::selectInFileExplorer()
{
    CodeEdit *document = documentInFocus();
    if (document && !document->filePath().isEmpty())
        showInFileManager(document->filePath());
    else
        // Said rather than nothing: the window in front (a start page, a tool window) has no
        // file whose folder could be shown.
        showError(QStringLiteral("Show In File Manager: the window in front shows no file"));
}

bool OmbrelWindow::showInFileManager(const Path &path)
{
    if (QTx::openInExplorer(path))
        return true;
    // This folder is only for the message: a directory stands for itself, while /src/main.c gives
    // /src.
    const QString folder = path.isDir() ? path.osPathQString() : path.dirPath(true);
    // The text is shown as HTML, so the folder is escaped. A name with < or & in it would
    // otherwise be read as markup.
    OmbrelMessageBox::popup(
        OmbrelMessageBox::Critical, this, QString::fromLatin1(Get_OMBREL_BRANDING()),
        QStringLiteral("Cannot start file manager"),
        QStringLiteral("<p>The folder <b>%1</b> cannot be shown: the desktop's file manager (xdg-open) could not be "
                       "started.</p><p>Install the desktop's file manager, or open the folder from a terminal.</p>")
            .arg(folder.toHtmlEscaped()),
        OmbrelDialog::Ok);
    return false;
}

void OmbrelWindow::copyFullPath()
{
    CodeEdit *document = documentInFocus();
    if (!document || document->filePath().isEmpty())
        return;
    // Polishing changes the path in place, so it is done on a copy and the document keeps its own.
    Path path = document->filePath();
    path.polishOsPath();
    QApplication::clipboard()->setText(path.osPathQString());
}

// The command that triggered the slot carries the path as its argument.
void OmbrelWindow::openInFileEditor()
{
    // sender() is set only while a signal is being delivered, so calling this overload directly
    // does nothing. Code that has a path uses the overload that takes one.
    if (auto *action = qobject_cast<OmbrelAction *>(sender()))
        openInFileEditor(action->argument());
}

void OmbrelWindow::openInFileExplorer()
{
    if (auto *action = qobject_cast<OmbrelAction *>(sender()))
        openInFileExplorer(action->argument());
}

namespace {

// What a user's external-tools file starts as: the outline of one tool, commented out.
const char toolsOutline[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<ombrel>
  <tools>
    <!-- One item per tool; its menu text, its status-bar message, the command lines it runs
         and the files it applies to:
    <item name="Lint" wait="yes">
      <menu>&amp;Lint</menu>
      <message>Linting</message>
      <commands>splint $(InputPath)</commands>
      <match>*.c</match>
    </item>
    -->
  </tools>
</ombrel>
)";

} // namespace

void OmbrelWindow::openInFileEditor(const QString &argument)
{
    const QString path = expanded(argument);
    if (path.isEmpty())
        return;
    // A file the user has not made yet (the tools file of a new user folder) opens as a new
    // document at its path: nothing is written until the user saves it.
    if (!QFileInfo::exists(path) && !findEdit(Path(path))) {
        // Only the file name is compared, so a missing tools.xml in any folder starts with the
        // outline; other missing files start empty. If the missing file already has an open
        // document, this branch is not reached and openFile gets the path.
        const bool tools = QFileInfo(path).fileName() == u"tools.xml";
        createTextEditorAt(Path(path), tools ? QString::fromUtf8(toolsOutline) : QString());
        return;
    }
    openFile(Path(path), Edit::Writable);
}

void OmbrelWindow::openInFileExplorer(const QString &argument)
{
    // Macros are expanded first, and an argument that expands to nothing opens no folder.
    const QString path = expanded(argument);
    if (!path.isEmpty())
        showInFileManager(Path(path));
}

void OmbrelWindow::keyboardMapClicked()
{
    KeyboardMapDialog dialog(this);
    runDialog(dialog);
}

void OmbrelWindow::clearClipboard()
{
    QApplication::clipboard()->clear();
}
