/*
 * Evaluates each line typed at a console prompt in the selected stack frame and writes the value,
 * or the reason for failure, below it. The console emits inputReady for an entered line, and the
 * handler reads the frame and the display settings from scratch, so a change of either applies to
 * the next line. A new prompt must follow on each way out of the handler, since the console takes
 * its next line only after startInput.
 */
#include "ide/debugviews/gui/DebugImmediateWindow.h"

#include "debugger/TextVariableView.h"
#include "debugger/symdbgif.h"
#include "ide/debugviews/DebugDisplaySettings.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QContextMenuEvent>
#include <QVBoxLayout>

DebugImmediateWindow::DebugImmediateWindow(const QString &title, const QPixmap &icon, const QString &name,
                                           QWidget *parent, const QString &objectName, Qt::WindowFlags flags)
    : OmbrelDockWindow(title, icon, name, parent, objectName, flags)
{
    m_console = new ConsoleWidget(this, nullptr);
    m_console->setFrameShape(QFrame::NoFrame);
    frameLayout()->addWidget(m_console, 100);
    setFocusProxy(m_console);
    connect(m_console, &ConsoleWidget::inputReady, this, &DebugImmediateWindow::inputReady);
    m_console->startInput(QStringLiteral(">"));
}

DebugImmediateWindow::~DebugImmediateWindow() = default;

QString DebugImmediateWindow::dockSite(const QString &) const
{
    return QStringLiteral("DockBottom");
}

void DebugImmediateWindow::append(const QString &text)
{
    m_console->append(text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n'));
}

void DebugImmediateWindow::inputReady(const QString &line)
{
    DebugViewsHost *host = debugViewsHostInstance();
    SymbolicDebuggerInterface *d = host->debugger();
    const QByteArray format = debugsettings::floatFormat();
    // The element limit is clamped before the cast to unsigned: a setting of 100 passes 101 and -5
    // passes 1, where an unclamped -5 would wrap to a huge count.
    TextVariableView view(unsigned(debugsettings::defaultDisplayMode()),
                          unsigned(std::max(debugsettings::maximumArrayElements(), 0)) + 1, false, false, true,
                          debugsettings::charPointersAsStrings(), format.constData(), true, false, true);
    ExpressionContext ctx;
    ctx.frame = host->selectedFrame();
    try {
        // With no debugger nothing is written and only the prompt returns; a blank line that
        // yields no value ends the same way.
        if (d && d->evaluateExpression(ctx, line, line, &view)) {
            append(view.text);
        } else if (d && !line.trimmed().isEmpty()) {
            // A debugger that answers false for a line it cannot evaluate: its value form
            // tells why.
            QString cause = QStringLiteral("cannot evaluate '%1'").arg(line.trimmed());
            // The message is read before the second evaluation below, which may replace it. The
            // later sources win only when they have text, so the cause is never blanked.
            if (!d->evaluationError().isEmpty())
                cause = d->evaluationError(); // gdb's words: No symbol "x" in current context.
            try {
                ExpressionType value;
                if (!d->evaluateExpression(ctx, line, value) && !d->evaluationError().isEmpty())
                    cause = d->evaluationError();
            } catch (const ParserException &e) {
                if (!e.getCause().isEmpty())
                    cause = e.getCause();
            }
            append(cause);
        }
    } catch (const ParserException &e) {
        append(e.getCause());
    } catch (...) {
        // Other exceptions pass on to the caller, but the prompt is restored first so that the
        // console stays usable.
        m_console->startInput(QStringLiteral(">"));
        throw;
    }
    m_console->startInput(QStringLiteral(">"));
}

OmbrelPopupMenu *DebugImmediateWindow::buildContextMenu()
{
    auto *menu = new OmbrelPopupMenu(this);
    m_console->addContextMenuItems(menu);
    if (!m_console->historyIsEmpty()) {
        menu->addSeparator();
        m_console->addHistoryMenu(menu);
    }
    menu->removeAccelerators();
    return menu;
}

void DebugImmediateWindow::contextMenuEvent(QContextMenuEvent *event)
{
    OmbrelPopupMenu *menu = buildContextMenu();
    menu->exec(event->globalPos());
    // exec() returns once the menu is closed, so the menu can be deleted here; buildContextMenu
    // leaves it to its caller.
    delete menu;
    event->accept();
}
