/*
 * Keeps a debugger window's content in step with the debug session without working for windows
 * nobody sees. Signals of the host arrive as slots that set the empty-list text or mark the
 * content stale; stale content is read again through the virtual update(), at once if the window
 * is visible and otherwise in the next showEvent. Windows that can give their content as lines
 * also get saving and exporting, both fed by format().
 */
#include "ide/debugviews/gui/DisplayWindow.h"

#include "ide/debugviews/DebugViewsHost.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "foundation/SaveDevice.h"

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QShowEvent>
#include <QTextStream>

DisplayWindow::DisplayWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                             const QString &objectName, Qt::WindowFlags flags, bool followInvalidations)
    : OmbrelDockWindow(title, icon, name, parent, objectName, flags)
{
    // The host must exist before any of these windows is made, as its signals are connected here.
    // The slots are virtual, so a subclass's override is what runs.
    DebugViewsHost *host = debugViewsHostInstance();
    connect(host, &DebugViewsHost::onConnect, this, &DisplayWindow::onConnect);
    connect(host, &DebugViewsHost::onDisconnect, this, &DisplayWindow::onDisconnect);
    connect(host, &DebugViewsHost::startingDebugger, this, &DisplayWindow::start);
    connect(host, &DebugViewsHost::stoppingDebugger, this, &DisplayWindow::reset);
    connect(host, &DebugViewsHost::startingExecution, this, &DisplayWindow::targetExecuting);
    if (followInvalidations)
        connect(host, &DebugViewsHost::invalidateDisplayWindows, this, &DisplayWindow::invalidate);
}

DisplayWindow::~DisplayWindow() = default;

void DisplayWindow::setControlledListView(OmbrelListView *view, const QString &stoppedMessage)
{
    m_controlledListView = view;
    m_stoppedMessage = stoppedMessage;
    setStateText(QStringLiteral("No target connection"));
}

void DisplayWindow::setStateText(const QString &text)
{
    if (m_controlledListView)
        m_controlledListView->setEmptyMessage(text);
}

void DisplayWindow::update()
{
    // A window without a controlled list has no state text to keep.
    if (!m_controlledListView)
        return;
    DebugViewsHost *host = debugViewsHostInstance();
    // The connection is tested first because the debug state only matters with a target connected.
    if (!host->targetIsConnected())
        setStateText(QStringLiteral("No target connection"));
    else if (host->state() == DebugViewsHost::Running)
        setStateText(QStringLiteral("Running..."));
    else if (host->state() == DebugViewsHost::Stopped)
        setStateText(m_stoppedMessage);
    else
        setStateText(QStringLiteral("Not debugging"));
}

void DisplayWindow::invalidate()
{
    // The mark is cleared first, so a hidden window stays stale until showEvent finds it. Several
    // invalidations while hidden cost a single update.
    m_valid = false;
    if (isVisible()) {
        update();
        m_valid = true;
    }
}

void DisplayWindow::onConnect()
{
    // In a visible window the update() run by invalidate() may replace this text at once; in a
    // hidden one it stays until the window is shown.
    setStateText(QStringLiteral("Not attached"));
    invalidate();
}

void DisplayWindow::onDisconnect()
{
    setStateText(QStringLiteral("No connection"));
    invalidate();
}

void DisplayWindow::start(ProjectElement *, const QString &)
{
    setStateText(QStringLiteral("Running..."));
}

void DisplayWindow::reset()
{
    setStateText(debugViewsHostInstance()->targetIsConnected() ? QStringLiteral("Not debugging")
                                                               : QStringLiteral("No target connection"));
}

void DisplayWindow::targetExecuting()
{
    setStateText(QStringLiteral("Running..."));
}

void DisplayWindow::refresh()
{
    // An explicit refresh reads the content whether or not it is marked stale, and leaves the mark
    // as it is.
    update();
}

void DisplayWindow::showEvent(QShowEvent *event)
{
    OmbrelDockWindow::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window, and do not trigger a read.
    if (!event->spontaneous() && !m_valid) {
        update();
        m_valid = true;
    }
}

OmbrelPopupMenu *DisplayWindow::buildContextMenu()
{
    auto *menu = new OmbrelPopupMenu(this, "display-popup");
    // The subclass's entries come first, above the common ones.
    addClientMenuEntries(menu);
    connect(menu->insertItem(tr("&Refresh")), &QAction::triggered, this, &DisplayWindow::refresh);
    if (canformat()) {
        // saveToFile is overloaded, and qOverload<>() picks the form without arguments, which asks
        // for the name.
        connect(menu->insertItem(tr("&Save To File")), &QAction::triggered, this,
                qOverload<>(&DisplayWindow::saveToFile));
        connect(menu->insertItem(tr("&Export To Ombrel")), &QAction::triggered, this, &DisplayWindow::exportToOmbrel);
    }
    return menu;
}

void DisplayWindow::contextMenuEvent(QContextMenuEvent *event)
{
    OmbrelPopupMenu *menu = buildContextMenu();
    menu->exec(event->globalPos());
    delete menu;
    event->accept();
}

void DisplayWindow::saveToFile()
{
    QFileDialog dialog(nullptr, tr("Save Display As"));
    dialog.setObjectName(QStringLiteral("save-display"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString name = dialog.selectedFiles().constFirst();
    if (!name.isEmpty())
        saveToFile(name);
}

bool DisplayWindow::saveToFile(const QString &fileName)
{
    // Written whole or not at all: a failed write leaves an earlier file as it was.
    QTx::SaveDevice file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    const QStringList lines = format();
    for (const QString &line : lines)
        out << line << "\n";
    // The stream buffers its text, so it must be flushed into the device before commit() completes
    // the file.
    out.flush();
    return file.commit();
}

void DisplayWindow::exportToOmbrel()
{
    const QStringList lines = format();
    // An empty rendering opens no editor.
    if (!lines.isEmpty())
        debugViewsHostInstance()->createNewTextEditor(QStringLiteral("File%1.txt"), lines);
}
