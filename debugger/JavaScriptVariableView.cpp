/*
 * Builds one script value from a nested walk of begin, add and end calls. m_stack holds the open
 * containers, innermost last; a new value goes into the top one, whose count serves as the next
 * array index and as the final length. The outermost entry stays on the stack after its end so
 * that the result can be read, which is why a new walk has to start with init. Nested containers
 * are linked to their parent before they are filled, so the registered m_root keeps the tree
 * reachable for the collector.
 */
#include "debugger/JavaScriptVariableView.h"

#include "script/ESClass.h"
#include "script/ESContext.h"
#include "script/ESObject.h"
#include "script/ESString.h"

#include <memory>

JavaScriptVariableView::~JavaScriptVariableView()
{
    release();
}

void JavaScriptVariableView::release()
{
    // The context was given the address of m_root, so the registration has to be undone while both
    // still exist; a bound context must therefore outlive the view or the next init.
    if (m_context)
        m_context->removeRoot(&m_root);
    m_context = nullptr;
    m_stack.clear();
    m_root = ESValue();
}

void JavaScriptVariableView::init(ESContext *context)
{
    release();
    m_context = context;
    if (m_context)
        m_context->addRoot(&m_root);
}

ESValue JavaScriptVariableView::getESValue()
{
    // With begins and ends balanced the back entry is the root; in the middle of a walk it is the
    // innermost open container.
    return m_stack.empty() ? ESValue() : m_stack.back().value;
}

ESValue JavaScriptVariableView::valueFromExpression(const ExpressionType &value)
{
    switch (value.getType()) {
    case ExpressionType::Boolean:
        return ESValue::fromBool(value.getBoolean());
    case ExpressionType::Integer:
    case ExpressionType::UInteger:
    case ExpressionType::Floating:
        return ESValue::fromNumber(value.getFloating());
    case ExpressionType::String:
        // Making a text needs the context, so an unbound view yields undefined for strings while
        // numbers and booleans still convert.
        return m_context ? m_context->mktext(value.getString()) : ESValue();
    default:
        return ESValue();
    }
}

int JavaScriptVariableView::getPointerEvalMode(const QString &, const QString &pointeeType, unsigned pointerValue,
                                               unsigned &)
{
    if (pointerValue == 0)
        return ShowValue;
    return pointeeType == u"char" || pointeeType == u"const char" ? ShowString : ShowValue;
}

int JavaScriptVariableView::getArrayEvalMode(const QString &, const QString &type, unsigned &)
{
    return type == u"char" || type == u"const char" ? ShowString : ShowArray;
}

bool JavaScriptVariableView::addMember(const QString &name, const ESValue &member)
{
    if (m_stack.empty() || !m_context)
        return false;
    Entry &top = m_stack.back();
    ESObject *container = top.value.isObject() ? top.value.object : nullptr;
    if (container) {
        // The count before the increment is the index: the third element of an array is stored
        // under 2, whatever name came with it.
        ESString *key = m_context->isarray(container) ? ESStringPool::number(std::int32_t(top.count))
                                                      : ESStringPool::intern(name);
        container->esClass->put(m_context, container, key, member);
    }
    ++top.count;
    return true;
}

void JavaScriptVariableView::addPrimitive(const QString &name, const QString &, const ExpressionType &value,
                                          const QString &, MarkerType *marker)
{
    std::unique_ptr<MarkerType> disposed(marker);
    const ESValue converted = valueFromExpression(value);
    if (!addMember(name, converted)) {
        // Without an open container the value itself becomes the root, and its stack entry is what
        // getESValue returns.
        m_stack.push_back({0, converted});
        m_root = converted;
    }
}

void JavaScriptVariableView::begin(bool array, const QString &name)
{
    if (!m_context)
        return;
    ESObject *object = array ? m_context->mkobj(m_context->arrayPrototype, m_context->arrayClass)
                             : m_context->mkobj(m_context->objectPrototype, m_context->objectClass);
    const ESValue value = ESValue::fromObject(object);
    if (m_stack.empty())
        m_root = value;
    else
        addMember(name, value);
    m_stack.push_back({0, value});
}

void JavaScriptVariableView::end()
{
    if (m_stack.empty() || !m_context)
        return;
    Entry &top = m_stack.back();
    if (top.value.isObject()) {
        ESObject *container = top.value.object;
        // A structure with members x and y has counted 2 by now, and that becomes its length.
        const ESValue length = ESValue::fromNumber(top.count);
        // An array keeps its own length; a structure gets a hidden one.
        if (m_context->isarray(container))
            container->esClass->put(m_context, container, ESStringPool::intern(QStringLiteral("length")), length);
        else
            m_context->varinstant(container, DontEnum | DontDelete, ESStringPool::intern(QStringLiteral("length")),
                                  length);
    }
    if (m_stack.size() >= 2)
        m_stack.pop_back();
}

void *JavaScriptVariableView::beginObject(const QString &name, const QString &, const ExpressionType &,
                                          const QString &, MarkerType *marker, unsigned)
{
    // The marker is owned by the callee, as in addPrimitive, and is dropped because a script value
    // has no place for it.
    delete marker;
    begin(false, name);
    return nullptr;
}

void JavaScriptVariableView::endObject(void *)
{
    end();
}

void *JavaScriptVariableView::beginArray(const QString &name, const QString &, const ExpressionType &,
                                         const QString &, MarkerType *marker, unsigned)
{
    delete marker;
    begin(true, name);
    return nullptr;
}

void JavaScriptVariableView::endArray(void *)
{
    end();
}
