/*
 * Provides the base host, which works without a main window: the selected frame is kept in a
 * member and announced by signals, and requests to windows and editors are appended to records.
 * Target operations run at once on the caller's thread, where an HException can be turned into
 * text for a callback. debugViewsHostInstance hands out the installed host, or else a default one
 * made on first use.
 */
#include "ide/debugviews/DebugViewsHost.h"

#include "debugger/symdbgif.h"
#include "foundation/HException.h"
#include "foundation/Seams.h"
#include "properties/PropertyValue.h"

#include <QPointer>

#include <memory>

namespace {
DebugViewsHost *installedHost = nullptr;
std::unique_ptr<DebugViewsHost> defaultHost;
} // namespace

DebugViewsHost::DebugViewsHost() = default;

DebugViewsHost::~DebugViewsHost()
{
    // Destroying a host that is not installed, such as the default one, leaves the installed one
    // in place.
    if (installedHost == this)
        installedHost = nullptr;
}

Frame *DebugViewsHost::selectedFrame() const
{
    // The index is checked against the call stack on every call, because setCall stores it as
    // given and the number of frames can change afterwards.
    if (!m_debugger || m_state != Stopped || m_selectedCall < 0 || m_selectedCall >= m_debugger->numcalls())
        return nullptr;
    return m_debugger->getFrame(m_selectedCall);
}

void DebugViewsHost::setCall(int index)
{
    // Stored before the signals, so that a directly connected slot asking for selectedCall already
    // gets the new index. It is kept even when -1 is signalled below.
    m_selectedCall = index;
    if (m_state != Stopped || !m_debugger || index < 0 || m_debugger->numcalls() == 0) {
        Q_EMIT callSelected(-1);
        return;
    }
    Q_EMIT callSelected(index);
    Q_EMIT invalidateDisplayWindows();
}

void DebugViewsHost::locateTextEditor(const Path &file, int column, int line)
{
    records.append({QStringLiteral("locateTextEditor"),
                    {file.osPathQString(), QString::number(column), QString::number(line)}});
}

void DebugViewsHost::toggleBreakpoint(const Path &file, int line)
{
    records.append({QStringLiteral("toggleBreakpoint"), {file.osPathQString(), QString::number(line)}});
}

int DebugViewsHost::breakpointState(const Path &, int) const
{
    return 1;
}

void DebugViewsHost::createNewTextEditor(const QString &title, const QStringList &lines)
{
    records.append({QStringLiteral("createNewTextEditor"), QStringList{title} + lines});
}

void DebugViewsHost::locateMemory(const QString &address, const QString &size)
{
    records.append({QStringLiteral("locateMemory"), {address, size}});
}

void DebugViewsHost::showProperties(const QString &key, const QString &title,
                                    const QList<QPair<QString, QString>> &values)
{
    QStringList args{key, title};
    for (const auto &v : values)
        args << v.first + QLatin1Char('=') + v.second;
    records.append({QStringLiteral("showProperties"), args});
}

void DebugViewsHost::focusProperties(const QString &key)
{
    records.append({QStringLiteral("focusProperties"), {key}});
}

void DebugViewsHost::setProperties(const QString &key, const QString &title, std::unique_ptr<PropertyValueList> list)
{
    // The list must not be null: it is dereferenced here, and read for the record before it is
    // moved away.
    QStringList args{key, title};
    for (const PropertyValue *v : std::as_const(*list))
        args << v->propertyClass()->saveName() + QLatin1Char('=') + v->propertyValue();
    records.append({QStringLiteral("setProperties"), args});
    // Replacing the entry destroys the key's former list, so a pointer obtained earlier from
    // shownProperties must not be used after this.
    m_properties[key] = std::move(list);
}

void DebugViewsHost::clearProperties(const QString &key)
{
    records.append({QStringLiteral("clearProperties"), {key}});
    m_properties.erase(key);
}

PropertyValueList *DebugViewsHost::shownProperties(const QString &key) const
{
    const auto it = m_properties.find(key);
    return it == m_properties.end() ? nullptr : it->second.get();
}

void DebugViewsHost::locateDisassembly(unsigned address)
{
    // Written in hexadecimal without padding: address 256 is recorded as 0x100.
    records.append({QStringLiteral("locateDisassembly"), {QStringLiteral("0x%1").arg(address, 0, 16)}});
}

void DebugViewsHost::setThreadLocalStorageExpression(const QString &expression)
{
    records.append({QStringLiteral("setThreadLocalStorageExpression"), {expression}});
}

void DebugViewsHost::openTextFile(const Path &file)
{
    records.append({QStringLiteral("openTextFile"), {file.osPathQString()}});
}

void DebugViewsHost::changeTarget(std::function<void()> change, std::function<void(const QString &)> failed)
{
    records.append({QStringLiteral("changeTarget"), {}});
    changeAtOnce(change, failed);
}

void DebugViewsHost::changeAtOnce(const std::function<void()> &change,
                                  const std::function<void(const QString &)> &failed)
{
    // Without a handler the change runs outside the try, so its HException reaches the caller.
    // Exceptions of other types pass on in either case.
    if (!failed) {
        change();
        return;
    }
    try {
        change();
    } catch (const HException &e) {
        failed(e.message());
    }
}

void DebugViewsHost::accessTarget(QObject *context, std::function<void()> op,
                                  std::function<void(const QString &)> done)
{
    records.append({QStringLiteral("accessTarget"), {}});
    accessAtOnce(context, op, done);
}

void DebugViewsHost::accessAtOnce(QObject *context, const std::function<void()> &op,
                                  const std::function<void(const QString &)> &done)
{
    // op may delete the context, so it is watched from before the call; done may use it and is
    // skipped once it is gone.
    QPointer<QObject> alive(context);
    QString error;
    try {
        op();
    } catch (const HException &e) {
        // An empty text means success to done, so a failure without a message is given one.
        error = e.message().isEmpty() ? QStringLiteral("the target access failed") : e.message();
    }
    // A null context means there is nothing to watch, and done runs regardless.
    if (done && (alive || !context))
        done(error);
}

void DebugViewsHost::whenTargetIdle(QObject *context, std::function<void()> fn)
{
    // Unlike in accessAtOnce, a null context means that fn is not run.
    if (context)
        fn();
}

void DebugViewsHost::updateDebugState()
{
    records.append({QStringLiteral("updateDebugState"), {}});
    // Goes back to the innermost frame; unless stopped with frames, setCall signals -1 instead.
    setCall(0);
}

DebugViewsHost *debugViewsHostInstance()
{
    if (installedHost)
        return installedHost;
    // Once made, the default host is kept while another is installed, so its state is still there
    // when that one goes.
    if (!defaultHost)
        defaultHost = std::make_unique<DebugViewsHost>();
    return defaultHost.get();
}

void setDebugViewsHost(DebugViewsHost *host)
{
    installedHost = host;
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("setDebugViewsHost", "debug views host", "debug views follow no session",
           [] { return seams::derived(debugViewsHostInstance()); });
