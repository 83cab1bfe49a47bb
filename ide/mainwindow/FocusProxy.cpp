#include "ide/mainwindow/FocusProxy.h"

#include <QApplication>
#include <QMetaMethod>

namespace {
QPointer<QWidget> g_proxyWidget;
std::function<QObject *()> g_currentEditor;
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

QObject *FocusProxy::findSlot(QObject *start, const QByteArray &slot)
{
    for (QObject *o = start; o; o = o->parent())
        if (o->metaObject()->indexOfSlot(slot.constData()) >= 0)
            return o;
    return nullptr;
}

QObject *FocusProxy::targetFrom(QObject *start, const char *slot)
{
    const QByteArray signature = QMetaObject::normalizedSignature(slot);
    if (QObject *found = findSlot(start, signature))
        return found;
    QObject *editor = g_currentEditor ? g_currentEditor() : nullptr;
    if (editor && editor->metaObject()->indexOfSlot(signature.constData()) >= 0)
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
    const int index = receiver->metaObject()->indexOfSlot(m_slot.constData());
    receiver->metaObject()->method(index).invoke(receiver, Qt::DirectConnection);
}
