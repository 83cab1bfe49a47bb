// Feedback of long operations and builds: the error display, the output window's log panes and
// menu, cancelling, and the memory summary of a build. (The progress of a long operation is its
// task card's in the build log.)
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/mainwindow/WindowServices.h"

#include "buildsystem/BuildSystem.h"
#include "buildsystem/gui/BuildLog.h"
#include "buildsystem/gui/OmbrelBuilder.h"
#include "debugger/ObjectFileInterface.h"
#include "expr/loadfile/LoadFileReaders.h"
#include "foundation/Release.h"
#include "foundation/ServiceScope.h"
#include "foundation/images/ImageGetters.h"
#include "ide/targetviews/BuildSummary.h"
#include "ide/targetviews/VerifyDiffDialog.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/docking/output/OutputWindow.h"
#include "ui/docking/output/TextLogWidget.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/OmbrelStatusBar.h"

#include <QApplication>
#include <QMetaObject>
#include <QThread>
#include <QFileDialog>
#include <QFileInfo>
#include <QToolButton>

namespace {

// Reads a yes/no environment setting. A null pointer gives the fallback, so a caller can write the
// test in one line even when there is no environment.
bool setting(EnvironmentPropertyValue *value, bool fallback)
{
    return value ? value->toBool() : fallback;
}

} // namespace

// ---- The cancel button ---------------------------------------------------------------------

QToolButton *OmbrelWindow::operationCancelButton() const
{
    return m_operationCancelButton;
}

// ---- Errors and the status bar ---------------------------------------------------------------

void OmbrelWindow::displayError(const QString &reason)
{
    // The debugger may tell of a failure from the target worker: shown on the window's thread.
    if (QThread::currentThread() != thread()) {
        // The text is captured by value because the caller's string may be gone when the queued
        // call runs. The window is the context object, so Qt drops the call if the window is
        // destroyed first.
        QMetaObject::invokeMethod(this, [this, reason] { displayError(reason); }, Qt::QueuedConnection);
        return;
    }
    // Without an environment or without the setting the mode is 0, which means the message box.
    const int mode = environment && environment->errorDisplayMode ? environment->errorDisplayMode->toInt() : 0;
    // The status bar takes the error only while it is visible and the mode is not 0. With the bar
    // hidden, as in full-screen mode, the error falls through to the message box and is still
    // seen.
    if (statusBar()->isVisible() && mode != 0 && m_statusBar) {
        QString text = reason;
        // Paragraph tags become spaces for the bar: "Disk full<p>Retry" is shown as "Disk full
        // Retry". The message box below gets the text unchanged.
        text.replace(QStringLiteral("<p>"), QStringLiteral(" "));
        m_statusBar->error(text);
        return;
    }
    OmbrelMessageBox::popup(OmbrelMessageBox::Critical, this, QString::fromLatin1(Get_OMBREL_BRANDING()),
                            QStringLiteral("Error reported"), reason, OmbrelDialog::Ok);
}

// ---- Log panes -------------------------------------------------------------------------------

void OmbrelWindow::addBuildLog(BuildLog *log, const QString &caption, PropertyAction *const *options)
{
    if (!log)
        return;
    // The log is wired up below even when there is no output window to hold its pane.
    if (outputWindow())
        outputWindow()->addWidget(caption, log, options);
    // A string-based connect finds its slot only at run time and warns when it is missing, so the
    // slot is looked up first. metaObject() is virtual, so a slot declared by a derived window
    // class is found as well.
    if (metaObject()->indexOfSlot("locateBookmark(Bookmark)") >= 0)
        connect(log, SIGNAL(locateBookmark(Bookmark)), this, SLOT(locateBookmark(Bookmark)));
    connect(log, &BuildLog::message, this, &OmbrelWindow::showMessage);
    if (m_statusBar) {
        connect(log, &BuildLog::error, m_statusBar, &OmbrelStatusBar::error);
        connect(log, &BuildLog::warning, m_statusBar, &OmbrelStatusBar::warning);
        connect(log, &BuildLog::note, m_statusBar, &OmbrelStatusBar::note);
    }
    // The log is the context object of this connection: Qt ends the connection when the log is
    // destroyed, so the captured pointer is not used after that. The path is turned into a string
    // because the log takes it in that form.
    connect(this, &OmbrelWindow::fileLinesChanged, log,
            [log](const Path &path, int line, int delta) { log->fileLinesChanged(path.osPathQString(), line, delta); });
}

// Adds a text pane and connects whatever it offers. Unlike addBuildLog, which knows its signals at
// compile time, this asks the widget's meta-object for each signal or slot by name, so a pane that
// lacks one is simply left without that connection.
void OmbrelWindow::addTextLog(TextLogWidget *widget, const QString &caption)
{
    if (!widget)
        return;
    if (outputWindow())
        outputWindow()->addWidget(caption, widget, nullptr);
    const QMetaObject *meta = widget->metaObject();
    if (meta->indexOfSignal("locateBookmark(Bookmark)") >= 0 && metaObject()->indexOfSlot("locateBookmark(Bookmark)") >= 0)
        connect(widget, SIGNAL(locateBookmark(Bookmark)), this, SLOT(locateBookmark(Bookmark)));
    if (meta->indexOfSignal("message(QString)") >= 0)
        connect(widget, SIGNAL(message(QString)), this, SLOT(showMessage(QString)));
    if (meta->indexOfSlot("fileLinesChanged(Path,int,int)") >= 0)
        connect(this, SIGNAL(fileLinesChanged(Path,int,int)), widget, SLOT(fileLinesChanged(Path,int,int)));
}

// Refills the log menu from the output window's current captions each time it is about to open,
// with the pane in front checked. The menu is the signal's sender or, when called without one, the
// child named LogMenu.
void OmbrelWindow::logMenuAboutToShow()
{
    auto *menu = qobject_cast<OmbrelPopupMenu *>(sender());
    if (!menu)
        menu = findChild<OmbrelPopupMenu *>(QStringLiteral("LogMenu"));
    if (!menu)
        return;
    // Cleared before the output window is tested, so that no entries of an earlier opening stay
    // behind when there is no window.
    menu->clear();
    if (!outputWindow())
        return;
    const QStringList captions = outputWindow()->menuEntryCaptions();
    for (int i = 0; i < captions.size(); ++i) {
        // The position i is both the entry's id and the index handed to logWindowSelected, which
        // looks the entry up again by that position.
        QAction *item = menu->insertItem(captions[i], i);
        item->setCheckable(true);
        item->setChecked(outputWindow()->isCurrentWidgetCaption(captions[i]));
        connect(item, &QAction::triggered, this, [this, i] { logWindowSelected(i); });
    }
}

// Brings the chosen pane to the front. The index counts the entries of LogMenu as
// logMenuAboutToShow left them, and the entry's text serves as the caption of the tab. With three
// entries, 0 to 2 are accepted and anything else is ignored.
void OmbrelWindow::logWindowSelected(int index)
{
    auto *menu = findChild<OmbrelPopupMenu *>(QStringLiteral("LogMenu"));
    if (!menu || !outputWindow())
        return;
    const QList<QAction *> items = menu->actions();
    if (index < 0 || index >= items.size())
        return;
    outputWindow()->showTab(items[index]->text());
    showWindow(outputWindow(), false);
}

void OmbrelWindow::clearAndShowBuildLog()
{
    if (BuildLog *log = mainBuildLog())
        log->clear();
    // The fallback is true, so the transcript is also brought up when there is no environment or
    // no such setting.
    if (setting(environment ? environment->showTranscriptOnBuild : nullptr, true))
        showTranscript();
}

void OmbrelWindow::showTranscript()
{
    if (!outputWindow())
        return;
    // The tab is asked for by its caption, ampersand included, so renaming the transcript pane
    // means changing this string too.
    outputWindow()->showTab(QStringLiteral("&Transcript"));
    showWindow(outputWindow(), false);
}

// ---- Cancelling ------------------------------------------------------------------------------

void OmbrelWindow::cancelBuild()
{
    // The builder is stopped first, then the build system is marked as cancelled, if there is one.
    OmbrelBuilder::kill();
    if (::buildSystem)
        ::buildSystem->m_cancelled = true;
    m_operationCancelled = false;
    if (m_operationCancelButton) {
        m_operationCancelButton->hide();
        // This can run inside the button's own clicked signal, by way of cancelOperation.
        // deleteLater leaves the button alive until control is back in the event loop; a plain
        // delete would destroy the sender while it is still emitting.
        m_operationCancelButton->deleteLater();
        m_operationCancelButton = nullptr;
    }
}

// Answers the Stop button. The build is killed only in the Building state, while the target side
// is asked to stop in every state.
void OmbrelWindow::cancelOperation()
{
    m_operationCancelled = true;
    if (m_state == Building)
        cancelBuild();
    askTargetOperationToStop();
}

void OmbrelWindow::showOperationCancelButton()
{
    m_operationCancelled = false;
    // At most one button exists at a time. A second call only resets the cancelled flag and keeps
    // the button that is there.
    if (m_operationCancelButton)
        return;
    auto *button = new QToolButton();
    button->setObjectName(QStringLiteral("stop-button"));
    button->hide();
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (QPixmap *icon = getDebugStopPixmap())
        button->setIcon(*icon);
    button->setText(QStringLiteral("Stop"));
    button->setMaximumHeight(16);
    button->setToolTip(QString());
    if (guiBuilder) {
        // The GUI definition keeps the message as the item's text.
        QString tip = guiBuilder->message(QStringLiteral("messages.ombrel.esc.text"));
        // The second message key is tried only when the first gives no text.
        if (tip.isEmpty())
            tip = guiBuilder->message(QStringLiteral("messages.ombrel.esc"));
        button->setToolTip(tip);
    }
    // A permanent item, first of them: a message posted while the operation runs (a command
    // refused meanwhile, say) would hide a normal item until a key removed the message.
    statusBar()->insertPermanentWidget(0, button, 0);
    button->show();
    connect(button, &QToolButton::clicked, this, &OmbrelWindow::cancelOperation);
    m_operationCancelButton = button;
}

// Takes the button away when an operation ends. It may be called with no button present, and the
// pointer is null afterwards, so showOperationCancelButton can make a new one.
void OmbrelWindow::hideOperationCancelButton()
{
    m_operationCancelled = false;
    if (m_operationCancelButton) {
        m_operationCancelButton->hide();
        m_operationCancelButton->deleteLater();
    }
    m_operationCancelButton = nullptr;
}

// The deletion is written here because this file includes the full definition of
// ObjectFileInterface. Deleting through a mere forward declaration would not run its destructor
// properly.
void OmbrelWindow::ObjectFileInterfaceDeleter::operator()(ObjectFileInterface *file) const
{
    delete file;
}

// ---- Memory summary --------------------------------------------------------------------------

void OmbrelWindow::showBuildSummary()
{
    ide::targetviews::addBuildSummary();
}

// Opens the current executable on first use and keeps it for later calls. The window owns the
// result, so callers must not delete it. With an empty path or a file that does not exist it
// returns null and stores nothing, so the next call tries again.
ObjectFileInterface *OmbrelWindow::builtExecutable()
{
    if (!m_executableInterface) {
        const Path path = getCurrentExecutablePath();
        if (!path.isEmpty() && QFileInfo::exists(path.osPathQString())) {
            m_executableInterface.reset(getObjectFileInterface(path, true));
            m_executableInterfaceLoaded = true;
        }
    }
    return m_executableInterface.get();
}

void OmbrelWindow::binaryCompare()
{
    const QString first = QFileDialog::getOpenFileName(nullptr, QString(), QString(), QString());
    // Cancelling either file dialog gives an empty name and ends the comparison without a message.
    if (first.isEmpty())
        return;
    const QString second = QFileDialog::getOpenFileName(nullptr, QString(), QString(), QString());
    if (second.isEmpty())
        return;
    // Both files are declared before the dialog and are therefore destroyed after it, so they last
    // as long as the dialog that shows their sections.
    BinaryLoadFile left(first);
    BinaryLoadFile right(second);
    VerifyDiffDialog dialog(QFileInfo(first).fileName(), left.loadFileSections(), QFileInfo(second).fileName(),
                            right.loadFileSections(), 8, this);
    dialog.exec();
}

namespace {

// The build summary's view of the main window that is there: its executable and its build log.
struct MainWindowBuildSummary : ide::targetviews::BuildSummaryHost
{
    // The window is looked up at each call, so the summary gets null instead of a stale pointer
    // when there is no main window.
    ObjectFileInterface *builtExecutable() override { return ombrelWindow ? ombrelWindow->builtExecutable() : nullptr; }
    // The global log needs its :: here, because inside this struct the plain name means this
    // member function.
    BuildLog *buildLog() const override { return ombrelWindow ? ::buildLog : nullptr; }
} mainWindowBuildSummary;

} // namespace

namespace mainwindow {

// Registers the host and arranges for its removal when the scope ends; the scope gets the getter
// and setter for that. The host is a static object, so scope does not own it.
void installBuildSummaryHost(ServiceScope &scope)
{
    ide::targetviews::setBuildSummaryHost(&mainWindowBuildSummary);
    scope.takeOutAtEnd(&mainWindowBuildSummary, ide::targetviews::buildSummaryHost,
                       ide::targetviews::setBuildSummaryHost);
}

} // namespace mainwindow
