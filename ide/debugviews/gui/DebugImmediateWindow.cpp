#include "ide/debugviews/gui/DebugImmediateWindow.h"

#include "debugger/TextVariableView.h"
#include "debugger/symdbgif.h"
#include "ide/debugviews/DebugDisplaySettings.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ui/docking/output/TextLogWidget.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

DebugConsole::DebugConsole(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_log = new TextLogWidget(this, "debug-console-log");
    layout->addWidget(m_log, 100);
    auto *line = new QHBoxLayout;
    line->setContentsMargins(2, 1, 2, 1);
    m_prompt = new QLabel(this);
    m_prompt->setFont(m_log->font());
    m_input = new QLineEdit(this);
    m_input->setFrame(false);
    m_input->setFont(m_log->font());
    m_input->installEventFilter(this);
    line->addWidget(m_prompt);
    line->addWidget(m_input, 1);
    layout->addLayout(line);
    setFocusProxy(m_input);
    connect(m_input, &QLineEdit::returnPressed, this, &DebugConsole::enter);
}

void DebugConsole::startInput(const QString &prompt)
{
    m_prompt->setText(prompt);
    m_input->clear();
    m_input->setEnabled(true);
}

void DebugConsole::append(const QString &text)
{
    m_log->append(text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n'));
}

void DebugConsole::enter()
{
    const QString line = m_input->text();
    // The entered line is echoed after its prompt, as on a terminal.
    append(m_prompt->text() + line);
    if (!line.trimmed().isEmpty() && (m_history.isEmpty() || m_history.last() != line))
        m_history.append(line);
    m_historyPosition = int(m_history.size());
    m_input->clear();
    Q_EMIT inputReady(line);
}

bool DebugConsole::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input && event->type() == QEvent::KeyPress && !m_history.isEmpty()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            m_historyPosition = std::clamp(m_historyPosition + (key == Qt::Key_Up ? -1 : 1), 0,
                                           int(m_history.size()));
            m_input->setText(m_historyPosition < m_history.size() ? m_history.at(m_historyPosition) : QString());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DebugConsole::addHistoryMenu(OmbrelPopupMenu *menu)
{
    QMenu *sub = menu->addMenu(tr("History"));
    for (const QString &line : std::as_const(m_history))
        connect(sub->addAction(line), &QAction::triggered, this, [this, line] {
            m_input->setText(line);
            m_input->setFocus();
        });
}

DebugImmediateWindow::DebugImmediateWindow(const QString &title, const QPixmap &icon, const QString &name,
                                           QWidget *parent, const QString &objectName, Qt::WindowFlags flags)
    : OmbrelDockWindow(title, icon, name, parent, objectName, flags)
{
    m_console = new DebugConsole(this);
    m_console->log()->setFrameShape(QFrame::NoFrame);
    frameLayout()->addWidget(m_console, 0);
    setFocusProxy(m_console);
    connect(m_console, &DebugConsole::inputReady, this, &DebugImmediateWindow::inputReady);
    m_console->startInput(QStringLiteral(">"));
}

DebugImmediateWindow::~DebugImmediateWindow() = default;

QString DebugImmediateWindow::dockSite(const QString &) const
{
    return QStringLiteral("DockBottom");
}

void DebugImmediateWindow::append(const QString &text)
{
    m_console->append(text);
}

void DebugImmediateWindow::inputReady(const QString &line)
{
    DebugViewsHost *host = debugViewsHostInstance();
    SymbolicDebuggerInterface *d = host->debugger();
    const QByteArray format = debugsettings::floatFormat();
    TextVariableView view(unsigned(debugsettings::defaultDisplayMode()),
                          unsigned(std::max(debugsettings::maximumArrayElements(), 0)) + 1, false, false, true,
                          debugsettings::charPointersAsStrings(), format.constData(), true, false, true);
    ExpressionContext ctx;
    ctx.frame = host->selectedFrame();
    try {
        if (d && d->evaluateExpression(ctx, line, line, &view)) {
            append(view.text);
        } else if (d && !line.trimmed().isEmpty()) {
            // A debugger that answers false for a line it cannot evaluate: its value form
            // tells why.
            QString cause = QStringLiteral("cannot evaluate '%1'").arg(line.trimmed());
            try {
                ExpressionType value;
                d->evaluateExpression(ctx, line, value);
            } catch (const ParserException &e) {
                if (!e.getCause().isEmpty())
                    cause = e.getCause();
            }
            append(cause);
        }
    } catch (const ParserException &e) {
        append(e.getCause());
    } catch (...) {
        m_console->startInput(QStringLiteral(">"));
        throw;
    }
    m_console->startInput(QStringLiteral(">"));
}

OmbrelPopupMenu *DebugImmediateWindow::buildContextMenu()
{
    auto *menu = new OmbrelPopupMenu(this);
    m_console->log()->addContextMenuItems(menu);
    if (!m_console->history().isEmpty()) {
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
    delete menu;
    event->accept();
}
