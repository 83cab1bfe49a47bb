// The main window's view of every event of the application: focus bookkeeping, the coalesced
// command refresh, the editor's pop-ups, the editor-switch modifiers and the keypad's line
// commands; its own Escape and Alt+0 keys; deferred command activations.
#include "ide/mainwindow/OmbrelWindow.h"

#include "buildsystem/gui/BuildRun.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/mainwindow/DeferredEvents.h"
#include "ide/mainwindow/FocusProxy.h"
#include "properties/EnvironmentSettings.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/docking/OmbrelDockWindow.h"
#include "ui/docking/docking/OmbrelSplitter.h"
#include "ui/docking/docking/WindowGroup.h"
#include "ui/docking/output/OutputWindow.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/OmbrelStatusBar.h"

#include <QAction>
#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QMenuBar>

namespace {

// The editor's disassembly views take part in the tool-window order only.
bool isDisassemblyView(const QObject *object)
{
    auto *code = qobject_cast<const OmbrelCodeEdit *>(object);
    return code && code->isType(OmbrelCodeEdit::Disassembly);
}

void moveToFront(QList<QPointer<QWidget>> &order, QWidget *widget)
{
    order.removeAll(nullptr);
    order.removeAll(QPointer<QWidget>(widget));
    order.prepend(widget);
}

// Whether the switch modifier of the first key of EditorNext is the pressed key.
bool isSwitchModifier(int key)
{
    OmbrelAction *next = ::actions ? ::actions->command(QStringLiteral("EditorNext")) : nullptr;
    if (!next || next->accel().isEmpty())
        return false;
    const Qt::KeyboardModifiers modifiers = next->accel()[0].keyboardModifiers();
    return (modifiers.testFlag(Qt::AltModifier) && key == Qt::Key_Alt) ||
           (modifiers.testFlag(Qt::ControlModifier) && key == Qt::Key_Control) ||
           (modifiers.testFlag(Qt::MetaModifier) && key == Qt::Key_Meta);
}

} // namespace

bool OmbrelWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (m_destroying)
        return QMainWindow::eventFilter(watched, event);
    // Deferred work posted to the application: performed here when the application object
    // itself does not (a plain QApplication).
    if (watched == qApp && deliverDeferredEvent(event))
        return true;

    const QEvent::Type type = event->type();
    auto *widget = watched->isWidgetType() ? static_cast<QWidget *>(watched) : nullptr;
    const bool popupActive = QApplication::activePopupWidget() != nullptr;

    if (widget && !popupActive && (type == QEvent::FocusIn || type == QEvent::MouseButtonPress)) {
        // A click into a floating tool window activates it. A tool-tip window (the completion
        // list) is never activated: the editor under it keeps the keyboard.
        QWidget *active = QApplication::activeWindow();
        if (active && !(widget->windowFlags() & Qt::Popup) && widget->window()->windowType() != Qt::ToolTip &&
            active != widget->window())
            QApplication::setActiveWindow(widget->window());
        for (QObject *o = widget; o; o = o->parent())
            if (auto *locate = dynamic_cast<LocateInterface *>(o)) {
                m_locateTarget = locate;
                break;
            }
    }
    if (widget && !popupActive && type == QEvent::FocusIn)
        if (auto *code = qobject_cast<OmbrelCodeEdit *>(widget))
            replaceWaypoint(code->bookmark());

    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
        (watched == this && (type == QEvent::Move || type == QEvent::Resize)))
        CodeEdit::clearDiagnostic();
    if (widget && type == QEvent::MouseButtonPress) {
        const Qt::WindowFlags flags = widget->window()->windowFlags();
        const Qt::WindowType kind = Qt::WindowType(int(flags & Qt::WindowType_Mask));
        // A press in the completion list (a tool-tip window) chooses a row there.
        if (kind != Qt::Popup && kind != Qt::Tool && widget->window() != CodeEdit::suggestionPopup())
            CodeEdit::clearSuggestion(true);
    }

    if (type == QEvent::KeyPress || type == QEvent::Shortcut) {
        m_statusBar->clearMessage();
        m_statusBar->removeMessage();
        if (type == QEvent::Shortcut)
            CodeEdit::clearDiagnostic();
        if (type == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            const int k = key->key();
            if (k == Qt::Key_Escape) {
                // With both pop-ups open the first Escape closes the diagnostic only.
                if (CodeEdit::popupDiagnosticVisible()) {
                    key->accept();
                    CodeEdit::clearDiagnostic();
                    return true;
                }
                if (CodeEdit::popupSuggestionVisible()) {
                    key->accept();
                    CodeEdit::clearSuggestion(false);
                    return true;
                }
            }
        }
    }

    // During a build the commands that must wait for it show disabled; their keys say why in
    // the status bar (after the clearing above) instead of doing nothing unseen.
    if (type == QEvent::KeyPress && widget && widget->window() == this && BuildRun::active() && ::actions) {
        const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
        for (OmbrelAction *command : ::actions->commands())
            if (!command->isEnabled() && command->shortcuts().contains(pressed)) {
                showMessage(QStringLiteral("A build is running: %1 waits until it has ended or is cancelled "
                                           "(Build > Cancel Build, Ctrl+Pause)")
                                .arg(command->text().remove(QLatin1Char('&'))));
                break;
            }
    }

    if (type == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Control)
            m_controlDown = true;
        if (isSwitchModifier(key->key()))
            m_switchModifierDown = true;
        if (environment && environment->textEditorNumericKeypadEnabled &&
            environment->textEditorNumericKeypadEnabled->toBool()) {
            const Qt::KeyboardModifiers modifiers = key->modifiers();
            const bool keypad = modifiers == Qt::KeypadModifier;
            const bool keypadShift = modifiers == (Qt::KeypadModifier | Qt::ShiftModifier);
            const char *name = nullptr;
            if (key->key() == Qt::Key_Minus && (keypad || keypadShift))
                name = keypad ? "EditCutLines" : "EditCutLinesAppend";
            else if (key->key() == Qt::Key_Plus && (keypad || keypadShift))
                name = keypad ? "EditCopyLines" : "EditCopyLinesAppend";
            if (name) {
                key->accept();
                // A disabled command stays disabled from the keypad too.
                OmbrelAction *a = ::actions ? ::actions->command(QString::fromLatin1(name)) : nullptr;
                if (a && a->isEnabled())
                    emit a->activated();
                return true;
            }
        }
    } else if (type == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Control)
            m_controlDown = false;
        if (isSwitchModifier(key->key()))
            m_switchModifierDown = false;
    }

    if (type == QEvent::FocusIn && widget && !popupActive) {
        if (widget == menuBar() || widget->window()->inherits("QDialog"))
            return QMainWindow::eventFilter(watched, event);
        if (dynamic_cast<Edit *>(widget) && !isDisassemblyView(widget))
            moveToFront(m_editOrder, widget);
        for (QObject *o = widget; o; o = o->parent())
            if (auto *dock = qobject_cast<OmbrelDockWindow *>(o)) {
                moveToFront(m_toolOrder, dock);
                break;
            }
        // The refresh runs once, 200 ms after the last of a burst of focus changes.
        m_updateTimer->stop();
        m_updateTimer->start(200);
    }
    return QMainWindow::eventFilter(watched, event);
}

void OmbrelWindow::childEvent(QChildEvent *event)
{
    QMainWindow::childEvent(event);
    // A child is told while it is still being made: what it is shows once made.
    if (event->added() && m_commandObjectsTidy && event->child() != m_commandObjects) {
        m_commandObjectsTidy = false;
        QMetaObject::invokeMethod(this, &OmbrelWindow::keepCommandObjects, Qt::QueuedConnection);
    }
}

void OmbrelWindow::keepCommandObjects()
{
    m_commandObjectsTidy = true;
    if (!m_commandObjects) {
        m_commandObjects = new QObject(this);
        m_commandObjects->setObjectName(QStringLiteral("window-commands"));
    }
    const QObjectList children = this->children();
    for (QObject *child : children)
        if (!child->isWidgetType() && (qobject_cast<QAction *>(child) || qobject_cast<FocusProxy *>(child)))
            child->setParent(m_commandObjects);
}

void OmbrelWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        const QRegularExpression &highlight = CodeEditCore::highlightFindExpression();
        if (!highlight.pattern().isEmpty() && highlight.isValid()) {
            CodeEditCore::setHighlightFindExpression(QRegularExpression());
            if (CodeEdit *code = currentCodeEditor(1))
                code->update();
            return;
        }
        if (dynamic_cast<Edit *>(QApplication::focusWidget())) {
            event->accept();
            m_bottomSplitter->hide();
            return;
        }
        if (!QApplication::activePopupWidget()) {
            event->accept();
            focusWindow(m_editGroup->topWidget());
        }
        return;
    }
    if (event->key() == Qt::Key_0 && event->modifiers() == Qt::AltModifier) {
        m_bottomSplitter->setVisible(m_bottomSplitter->isHidden());
        event->accept();
        return;
    }
    event->ignore();
}

void OmbrelWindow::doubleEsc()
{
    focusWindow(m_editGroup->topWidget());
}

void OmbrelWindow::activateDeferredAction(QAction *command)
{
    if (QCoreApplication::instance())
        QCoreApplication::postEvent(QCoreApplication::instance(), new DeferredAction(command));
}
