// The interface through which a debug view receives the tree of a value: one call per plain
// value, a pair of calls around the members of a structure and the elements of an array, and
// questions that let the view decide how far pointers, arrays and structures are expanded.
#pragma once

#include "expr/ExpressionType.h"

#include <QString>

struct ExpressionContext;

class VariableListBuilder
{
public:
    // How a pointer, array or structure node is described: 0 its own value only, 1 the object
    // a pointer points to (a structure's members), 2 the elements of an array, 3 a C string.
    enum pointerEvalMode : int { ShowValue = 0, Dereference = 1, ShowArray = 2, ShowString = 3 };

    virtual void setExpressionContext(const ExpressionContext &) {}
    // pointerValue is the pointer itself; count is the element count for mode 2.
    virtual int getPointerEvalMode(const QString &expression, const QString &pointeeType, unsigned pointerValue,
                                   unsigned &count);
    // The builder may lower count, which limits the elements shown.
    virtual int getArrayEvalMode(const QString &expression, const QString &type, unsigned &count);
    virtual int getStructEvalMode(const QString &expression, const QString &type);
    // The builder owns every marker it is handed (a null marker is allowed).
    virtual void addPrimitive(const QString &name, const QString &expression, const ExpressionType &value,
                              const QString &type, MarkerType *marker) = 0;
    virtual void *beginObject(const QString &name, const QString &expression, const ExpressionType &value,
                              const QString &type, MarkerType *marker, unsigned size) = 0;
    virtual void endObject(void *handle) = 0;
    virtual void *beginArray(const QString &name, const QString &expression, const ExpressionType &value,
                             const QString &type, MarkerType *marker, unsigned size) = 0;
    virtual void endArray(void *handle) = 0;
    virtual void clear() {}

protected:
    ~VariableListBuilder() = default;
};
