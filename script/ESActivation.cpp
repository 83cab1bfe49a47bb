/*
 * Keeps the indexes of an arguments object in step with the named parameters of its call. share
 * records where the parameters live, in the activation object or in the call's frame, and get and
 * put look there before the object's own entries. Sharing with a frame must end with detach while
 * the frame is still valid, because detach copies the last values out of it.
 */
#include "script/ESActivation.h"

#include "script/ESContext.h"
#include "script/ESString.h"

void ESArguments::share(ESObject *arguments, ESObject *activation, ESValue *frame, int count)
{
    if (count <= 0)
        return;
    Sharing &sharing = m_sharing[arguments];
    sharing.activation = activation;
    sharing.frame = activation ? nullptr : frame;
    sharing.names.resize(std::size_t(count));
    // Names come from the string pool, so shared can find an index by comparing pointers.
    for (int i = 0; i < count; ++i)
        sharing.names[std::size_t(i)] = ESStringPool::number(std::int32_t(i));
}

ESObject *ESArguments::sharedActivation(const ESObject *arguments) const
{
    const auto it = m_sharing.constFind(arguments);
    return it == m_sharing.constEnd() ? nullptr : it->activation;
}

void ESArguments::detach(ESObject *arguments)
{
    const auto it = m_sharing.find(arguments);
    if (it == m_sharing.end())
        return;
    // The values stay in the object's own entries, which are no longer shared.
    for (std::size_t i = 0; i < it->names.size(); ++i) {
        // An index is skipped when unshare has cleared its name or the object has no such entry.
        if (ESProperty *p = it->names[i] ? arguments->ownProperty(it->names[i]) : nullptr)
            p->value = it->frame[i];
    }
    m_sharing.erase(it);
}

void ESArguments::unshare(ESObject *arguments, const ESString *name)
{
    const auto it = m_sharing.find(arguments);
    if (it == m_sharing.end())
        return;
    for (ESString *&shared : it->names) {
        if (shared == name)
            shared = nullptr;
    }
}

ESValue *ESArguments::shared(ESObject *object, const ESString *name)
{
    const auto it = m_sharing.find(object);
    if (it == m_sharing.end())
        return nullptr;
    for (std::size_t i = 0; i < it->names.size(); ++i) {
        if (it->names[i] != name)
            continue;
        if (!it->activation)
            return &it->frame[i];
        if (int(i) < it->activation->properties.size())
            return &it->activation->properties[int(i)].value;
        return nullptr;
    }
    return nullptr;
}

ESValue ESArguments::get(ESContext *context, ESObject *object, ESString *name)
{
    if (const ESValue *value = shared(object, name))
        return *value;
    return ESClass::get(context, object, name);
}

void ESArguments::put(ESContext *context, ESObject *object, ESString *name, const ESValue &value)
{
    // A shared index is written in both places, the parameter and the object's own entry, while
    // get reads the parameter.
    if (ESValue *shared = this->shared(object, name))
        *shared = value;
    ESClass::put(context, object, name, value);
}
