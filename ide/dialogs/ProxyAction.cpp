/*
 * Finds the receiver of a command at the moment it fires and calls a slot on it by name through
 * Qt's meta-object system. activated asks target for the object, target tests its candidates with
 * handles, and both handles and activated look the slot up by the same normalized signature. The
 * start widget and the editor source are shared by all proxies.
 */
#include "ide/dialogs/ProxyAction.h"

#include <QApplication>
#include <QMetaMethod>

QPointer<QWidget> ProxyAction::m_proxyWidget;

namespace {

ProxyAction::EditorSource &editorSource()
{
    static ProxyAction::EditorSource source;
    return source;
}

// The signature without SLOT()'s leading code digit.
QByteArray signature(const char *slot)
{
    if (!slot)
        return QByteArray();
    QByteArray s(slot);
    // "1save()" becomes "save()", and a bare "save()" stays as it is.
    if (!s.isEmpty() && s[0] >= '0' && s[0] <= '9')
        s.remove(0, 1);
    return QMetaObject::normalizedSignature(s.constData());
}

} // namespace

ProxyAction::ProxyAction(QObject *parent, const char *slot)
    : QObject(parent), m_slot(slot)
{
}

void ProxyAction::setCurrentEditorSource(EditorSource source)
{
    editorSource() = std::move(source);
}

bool ProxyAction::handles(const QObject *object) const
{
    if (!object)
        return false;
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfSlot(signature(m_slot).constData());
    return index >= 0 && meta->method(index).methodType() == QMetaMethod::Slot;
}

QObject *ProxyAction::target() const
{
    QObject *start = m_proxyWidget ? static_cast<QObject *>(m_proxyWidget.data()) : QApplication::focusWidget();
    for (QObject *o = start; o; o = o->parent())
        if (handles(o))
            return o;
    if (editorSource()) {
        QObject *editor = editorSource()();
        if (editor && editor->isWidgetType() && handles(editor))
            return editor;
    }
    return nullptr;
}

void ProxyAction::activated()
{
    QObject *object = target();
    if (!object)
        return;
    const QMetaObject *meta = object->metaObject();
    // target returns only objects that passed handles, so the index is valid here. No arguments
    // are passed, so the signature must name none.
    const QMetaMethod method = meta->method(meta->indexOfSlot(signature(m_slot).constData()));
    method.invoke(object, Qt::DirectConnection);
}
