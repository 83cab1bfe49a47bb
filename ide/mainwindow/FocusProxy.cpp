/*
 * Sends a command to an object that is looked up only at the moment the command fires.
 * targetFrom() first climbs a chain of parents with findSlot(), then tries the current editor, and
 * both steps ask hasSlot(), which remembers its answers. The proxy widget and the editor source
 * are shared by all FocusProxy objects, so setting either one redirects every command at once.
 */
#include "ide/mainwindow/FocusProxy.h"

#include "ide/mainwindow/OmbrelWindow.h"

#include <QApplication>
#include <QHash>
#include <QMetaMethod>

namespace {
// A QPointer reads as null once its widget is deleted, and target() then starts from the focus
// widget again.
QPointer<QWidget> g_proxyWidget;
std::function<QObject *()> g_currentEditor;

// Whether a class has the slot (normalized). The answer is the class's own: it is looked up once
// per class and slot, since the window asks it of every focus-routed command after each key.
bool hasSlot(const QMetaObject *meta, const QByteArray &slot)
{
    static QHash<const QMetaObject *, QHash<QByteArray, bool>> known;
    QHash<QByteArray, bool> &ofClass = known[meta];
    auto it = ofClass.constFind(slot);
    if (it == ofClass.constEnd())
        it = ofClass.insert(slot, meta->indexOfSlot(slot.constData()) >= 0);
    return *it;
}

// The normalized form of a slot signature, made once per text.
QByteArray normalizedSlot(const char *slot)
{
    static QHash<QByteArray, QByteArray> known;
    const QByteArray text(slot);
    auto it = known.constFind(text);
    if (it == known.constEnd())
        it = known.insert(text, QMetaObject::normalizedSignature(slot));
    return *it;
}
} // namespace

FocusProxy::FocusProxy(QObject *parent, const char *slot)
    : QObject(parent), m_slot(QMetaObject::normalizedSignature(slot))
{
}

void FocusProxy::setProxyWidget(QWidget *widget)
{
    g_proxyWidget = widget;
}

QWidget *FocusProxy::proxyWidget()
{
    return g_proxyWidget;
}

void FocusProxy::setCurrentEditorSource(std::function<QObject *()> source)
{
    g_currentEditor = std::move(source);
}

QObject *FocusProxy::currentEditor()
{
    if (g_currentEditor)
        return g_currentEditor();
    return ombrelWindow ? static_cast<QObject *>(ombrelWindow->currentCodeEditor(1)) : nullptr;
}

QObject *FocusProxy::findSlot(QObject *start, const QByteArray &slot)
{
    // The start object itself is tested first; a null start skips the loop and gives null.
    for (QObject *o = start; o; o = o->parent())
        if (hasSlot(o->metaObject(), slot))
            return o;
    return nullptr;
}

QObject *FocusProxy::targetFrom(QObject *start, const char *slot)
{
    const QByteArray signature = normalizedSlot(slot);
    if (QObject *found = findSlot(start, signature))
        return found;
    // Only the editor itself is tested here, not its parents.
    QObject *editor = currentEditor();
    if (editor && hasSlot(editor->metaObject(), signature))
        return editor;
    return nullptr;
}

QObject *FocusProxy::target() const
{
    QObject *start = g_proxyWidget ? static_cast<QObject *>(g_proxyWidget.data()) : QApplication::focusWidget();
    return targetFrom(start, m_slot.constData());
}

void FocusProxy::activated()
{
    QObject *receiver = target();
    if (!receiver)
        return;
    // The index is valid because target() returns only objects whose class has the slot. The
    // direct connection runs the slot before activated() returns.
    const int index = receiver->metaObject()->indexOfSlot(m_slot.constData());
    receiver->metaObject()->method(index).invoke(receiver, Qt::DirectConnection);
}
