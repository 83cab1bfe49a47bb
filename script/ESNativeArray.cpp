#include "script/ESNativeArray.h"

#include "script/ESContext.h"
#include "script/ESString.h"

#include <cmath>

namespace {

// The array index a name denotes: its canonical decimal text below 2^31 - 1, else -1.
std::int64_t arrayIndex(const ESString *name)
{
    const QString &t = name->text;
    if (t.isEmpty() || t.size() > 10 || (t.size() > 1 && t[0] == u'0'))
        return -1;
    std::int64_t v = 0;
    for (QChar c : t) {
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v < 2147483647LL ? v : -1;
}

} // namespace

void ESNativeArray::put(ESContext *context, ESObject *object, ESString *name, const ESValue &value)
{
    ESProperty *length = object->ownProperty(g_lengthString);
    if (name == g_lengthString) {
        const std::uint32_t oldLength = length ? context->toUint32(length->value) : 0;
        length = nullptr;
        const std::uint32_t newLength = context->toUint32(value);
        if (newLength < oldLength) {
            // Only the index properties that exist go, so a huge shrink costs nothing extra.
            for (int slot = 0; slot < object->properties.size(); ++slot) {
                ESString *n = object->properties[slot].name;
                if (n && arrayIndex(n) >= std::int64_t(newLength))
                    context->deleteProperty(object, n);
            }
        }
        setLength(object, newLength);
        return;
    }
    const ESValue oldLength = length ? length->value : ESValue();
    const bool hadLength = length != nullptr;
    length = nullptr; // the store below may move the table
    ESClass::put(context, object, name, value);
    const std::int64_t index = arrayIndex(name);
    if (index < 0)
        return;
    if (!hadLength || std::uint64_t(index) >= context->toUint32(oldLength))
        setLength(object, double(index + 1));
}

void ESNativeArray::setLength(ESObject *object, double length)
{
    int slot = object->properties.find(g_lengthString);
    if (slot < 0)
        object->properties.append(g_lengthString, DontEnum | DontDelete, ESValue::fromNumber(length));
    else if (!(object->properties[slot].attributes & ReadOnly))
        object->properties[slot].value = ESValue::fromNumber(length);
}

void ESNativeArray::install(ESContext *context)
{
    (void)context;
}
