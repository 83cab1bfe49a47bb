/*
 * Builds a script context whose global object carries the host objects and the list() helper, then
 * lets tests plant strings and byte arrays as globals for the scripts they run.
 */
#include "script/tests/HostObjectSupport.h"

#include "script/ESContext.h"
#include "script/ESString.h"

HostObjectContext::HostObjectContext()
{
    // list(a): the elements joined with commas, without relying on Array.prototype.join.
    context.run(QStringLiteral("function list(a) { var s = ''; for (var i = 0; i < a.length; i++) "
                               "{ if (i) s += ','; s += a[i]; } return s; }"));
    // No arguments are passed, so Script.Arguments is empty and its length reads 0 in scripts.
    script.install(get(), 0, nullptr);
    DebugScriptObject::install(get(), debug);
    dwsys.installScriptObject(get());
}

HostObjectContext::~HostObjectContext() = default;

void HostObjectContext::setString(const char *name, const QString &value)
{
    get()->put(get()->global, ESStringPool::intern(QLatin1String(name)),
               ESValue::fromString(ESStringPool::intern(value)));
}

void HostObjectContext::setBytes(const char *name, const QByteArray &bytes)
{
    get()->put(get()->global, ESStringPool::intern(QLatin1String(name)),
               get()->fromByteArray(reinterpret_cast<const std::uint8_t *>(bytes.constData()), int(bytes.size())));
}
