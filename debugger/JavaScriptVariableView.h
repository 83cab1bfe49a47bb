// A variable-list builder that turns the value tree the debugger reports into one script value:
// numbers, booleans and strings for plain values, script objects for structures (a property per
// member) and script arrays for arrays; every container also gets a hidden "length", the number
// of members added to it.
#pragma once

#include "debugger/VariableListBuilder.h"
#include "script/ScriptDebugger.h"

#include <vector>

class ESObject;
class ESString;

class JavaScriptVariableView : public VariableListBuilder, public ScriptValueBuilder
{
public:
    JavaScriptVariableView() = default;
    ~JavaScriptVariableView() override;
    JavaScriptVariableView(const JavaScriptVariableView &) = delete;
    JavaScriptVariableView &operator=(const JavaScriptVariableView &) = delete;

    // Binds the view to the context and forgets what was built. The root value stays reachable
    // for the context's collector until the next init or the view's end.
    void init(ESContext *context) override;
    // The root value of the walk; undefined when nothing was added.
    ESValue getESValue() override;
    // A plain value as a script value: booleans as booleans, integers and floating values as
    // numbers, strings as texts; anything else (a marker) undefined.
    ESValue valueFromExpression(const ExpressionType &value);

    // Character pointers other than null and character arrays as strings; other pointers by
    // their own value and other arrays by their elements.
    int getPointerEvalMode(const QString &expression, const QString &pointeeType, unsigned pointerValue,
                           unsigned &count) override;
    int getArrayEvalMode(const QString &expression, const QString &type, unsigned &count) override;
    void addPrimitive(const QString &name, const QString &expression, const ExpressionType &value,
                      const QString &type, MarkerType *marker) override;
    void *beginObject(const QString &name, const QString &expression, const ExpressionType &value,
                      const QString &type, MarkerType *marker, unsigned size) override;
    void endObject(void *handle) override;
    void *beginArray(const QString &name, const QString &expression, const ExpressionType &value,
                     const QString &type, MarkerType *marker, unsigned size) override;
    void endArray(void *handle) override;

private:
    struct Entry
    {
        int count;
        ESValue value;
    };

    // Stores the member in the container on top of the stack (by index in an array, by name
    // otherwise); true when there was a container.
    bool addMember(const QString &name, const ESValue &member);
    void begin(bool array, const QString &name);
    void end();
    void release();

    ESContext *m_context = nullptr;
    std::vector<Entry> m_stack;
    ESValue m_root; // a root of the collector while bound
};
