// Routes a command to whichever object should handle it when it fires: the first object with a
// slot of the configured name, from the widget the user works in up through its parents, else
// the main window's current editor.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class ProxyAction : public QObject
{
    Q_OBJECT

public:
    // The slot in the form SLOT() gives ("1save()") or bare ("save()"); not copied, so it must
    // outlive the proxy (callers pass string literals).
    ProxyAction(QObject *parent, const char *slot);

    const char *slot() const { return m_slot; }

    // The widget every proxy starts at instead of the focus widget (a window group sets it while
    // its context menu is open); null for none.
    static QWidget *proxyWidget() { return m_proxyWidget.data(); }
    static void setProxyWidget(QWidget *widget) { m_proxyWidget = widget; }

    // The main window's current editor, asked when no widget in the chain has the slot; the main
    // window installs it (none: nothing is asked).
    using EditorSource = std::function<QObject *()>;
    static void setCurrentEditorSource(EditorSource source);

    // The object that would receive the command now, or null.
    QObject *target() const;
    // Whether the object has the slot, its own or inherited.
    bool handles(const QObject *object) const;

public slots:
    // Calls the slot on the target; nothing when there is none.
    void activated();

private:
    const char *m_slot;
    // Cleared by itself when the widget goes.
    static QPointer<QWidget> m_proxyWidget;
};
