// The tree of debugger values behind the locals, globals, autos and watch windows: rows kept
// across evaluations and updated in place, values that changed since the last evaluation
// marked, and a memory per expression of the user's choices (display mode, how a pointer or
// array is shown, how many elements). The debugger's evaluator describes values through the
// VariableListBuilder operations; a widget shows the rows through VariableTreeObserver.
#pragma once

#include "debugger/ExpressionContext.h"
#include "debugger/VariableListBuilder.h"
#include "ide/debugviews/ValueFormat.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class DebugViewsHost;
class Frame;
class SymbolicDebuggerInterface;

class VariableNode
{
public:
    enum State { Unchanged = 0, Changed = 1, Stale = 2, Pending = 3 };

    State state = Unchanged;
    ExpressionType value;
    ExpressionType previousValue; // the value before the last change; empty until then
    int radix = 0;                // display mode; -1 follows the default mode
    Path file;                    // the source context the expression is evaluated in again
    int line = 0;
    QString expression;           // the key of the tree's memory
    QString type;
    std::unique_ptr<MarkerType> marker; // where the object lies; may be null
    unsigned sizeInBytes = 0;
    unsigned sizeInBits = 0;            // 0 unless a bit field
    VariableNode *parentItem = nullptr; // null at the top level
    int generation = 0;                 // refreshes since the row was last confirmed

    QString name;      // column 0
    QString valueText; // column 1
    bool valueEditable = false;
    bool nameEditable = false;
    bool expandable = false;
    bool open = false;

    std::vector<std::unique_ptr<VariableNode>> children;
    // The widget row that shows the node (the observer's), or null.
    void *viewItem = nullptr;

    int depth() const;
    VariableNode *topLevel();
    // The node and every node below it become Stale.
    void invalidate();
};

class VariableTreeObserver
{
public:
    virtual void nodeAdded(VariableNode *node) = 0;   // the parent's row exists already
    virtual void nodeChanged(VariableNode *node) = 0; // texts, state or flags
    virtual void nodeRemoved(VariableNode *node) = 0; // before it goes; its children went first
    virtual void cancelEdits(VariableNode *) {}
    // Sorting is off between begin (true) and end (false) of an evaluation.
    virtual void evaluating(bool) {}

protected:
    ~VariableTreeObserver() = default;
};

class VariableTree : public VariableListBuilder
{
public:
    enum PointerType { Array = 0, Pointer = 1, Structure = 2, Plain = 3 };
    struct DisplayedInfo {
        int radix = -1;
        int mode = ShowValue;
        PointerType kind = Plain;
        int numElements = 10;
        VariableNode *item = nullptr; // not owned
    };

    explicit VariableTree(int defaultRadix = -1);
    virtual ~VariableTree();

    void setObserver(VariableTreeObserver *observer) { m_observer = observer; }
    // The host (main window services) and the debugger it gives; the installed host by default.
    void setHost(DebugViewsHost *host) { m_host = host; }
    DebugViewsHost *host() const;
    SymbolicDebuggerInterface *debugger() const;

    const std::vector<std::unique_ptr<VariableNode>> &roots() const { return m_roots; }
    VariableNode *currentParent = nullptr; // null: the top level
    VariableNode *reuseItem = nullptr;     // the row the next new top-level row reuses
    ExpressionContext context;
    int defaultRadix;
    std::map<QString, DisplayedInfo> displayed;

    // Each derived tree evaluates its rows for the frame.
    virtual void update(Frame *frame) = 0;

    // Evaluations with this tree as the builder; sorting is off while they run. A
    // ParserException passes to the caller, the rows added before it stay.
    bool evaluateExpression(const ExpressionContext &context, const QString &name, const QString &expression);
    void getLocals(Frame *frame);
    void getGlobals(Frame *frame);
    void getRegisters(Frame *frame);

    VariableNode *add(const QString &name, const QString &expression, const ExpressionType &value,
                      const QString &type, MarkerType *marker, unsigned sizeInBytes, unsigned sizeInBits);
    void invalidate();
    void cleanup();
    void newGeneration();
    void trimGeneration(int limit);

    void addDisplayed(VariableNode *row);
    void removeDisplayed(VariableNode *row);
    void removeDisplayed(const QString &expression);
    VariableNode *findDisplayed(const QString &expression) const;
    int getNumElements(const QString &expression) const;
    bool isPointer(const QString &expression, int &mode, PointerType &kind) const;
    void setInterpretation(const QString &expression, PointerType kind, int mode, int count);
    void setRadix(const QString &expression, int radix);

    // A top-level row made by hand (the watch window's), after the last one; not registered.
    VariableNode *createRow(VariableNode::State state, const Path &file, int line, const QString &name,
                            const QString &expression, const QString &valueText, int radix);
    // Removes a row with everything below it, forgetting their registrations.
    void removeRow(VariableNode *row);
    // Removes the row's child rows.
    void removeChildren(VariableNode *row);
    void notifyChanged(VariableNode *row);

    // The builder operations.
    void setExpressionContext(const ExpressionContext &context) override;
    int getPointerEvalMode(const QString &expression, const QString &pointeeType, unsigned pointerValue,
                           unsigned &count) override;
    int getArrayEvalMode(const QString &expression, const QString &type, unsigned &count) override;
    int getStructEvalMode(const QString &expression, const QString &type) override;
    void addPrimitive(const QString &name, const QString &expression, const ExpressionType &value,
                      const QString &type, MarkerType *marker) override;
    void *beginObject(const QString &name, const QString &expression, const ExpressionType &value,
                      const QString &type, MarkerType *marker, unsigned size) override;
    void endObject(void *handle) override;
    void *beginArray(const QString &name, const QString &expression, const ExpressionType &value,
                     const QString &type, MarkerType *marker, unsigned size) override;
    void endArray(void *handle) override;
    // Forgets every entry, then removes every row.
    void clear() override;

    // The value text of a row in its radix (empty while its name is).
    QString valueTextOf(const VariableNode *row) const;
    // A row's display mode for itself and every row below it (edits cancelled).
    void setNodeRadix(VariableNode *row, int radix);
    // The radix commands on the selected row: the row and the expression's memory.
    void showAs(VariableNode *row, int radix);
    // The default display mode changed: rows that follow it show the new mode.
    void defaultModeChanged();
    // The radix whose action a selected row checks: its own, -1 resolved.
    int effectiveRadix(const VariableNode *row) const;

    // Shows the row's expression anew in a mode (ShowValue, Dereference, ShowArray, ShowString):
    // its top-level row is described again and opened. A ParserException is swallowed.
    void setInterpretation(VariableNode *row, int mode, int count);
    // Expanding a row that has no children yet; askCount (start value in, count out; false on
    // cancel) is asked when the count exceeds the prompt size.
    void expand(VariableNode *row, const std::function<bool(int &)> &askCount);
    // The data commands: the parenthesised assignment evaluated in the row's context, then
    // every display window refreshed (the host's setCall with the selected call).
    void dataCommand(VariableNode *row, valueformat::DataCommand command);
    // Writes the text typed into the row's value column, then evaluates the view again.
    void modify(VariableNode *row, const QString &text);
    // Evaluates the whole tree again for the host's selected frame.
    void updateRow(VariableNode *row);

    // The order of rows: a row with an empty name after every other; top-level rows by name
    // while sortByName, else (and child rows always) by address, rows without one first.
    static int compare(const VariableNode *a, const VariableNode *b, bool sortByName);
    // The order the rows were made in (a watch list's: the user's), a row with an empty name
    // last; child rows by address as in compare.
    int compareInOrder(const VariableNode *a, const VariableNode *b) const;

    // The read-only properties of a row: (name, text) in the properties window's order.
    QList<QPair<QString, QString>> properties(const VariableNode *row) const;

    // The rows as text, one per line: indentation by depth, "name = value".
    QStringList format() const;
    // Every row in display order (depth first), for tests and the widget's first fill.
    void forEach(const std::function<void(VariableNode *)> &visit) const;

protected:
    VariableTreeObserver *observer() const { return m_observer; }
    // Moves a top-level row to the end of the order the rows were made in (compareInOrder).
    void moveToEnd(VariableNode *row);

private:
    void *open(const QString &name, const QString &expression, const ExpressionType &value, const QString &type,
               MarkerType *marker, unsigned size, bool array);
    void markAsChanged(VariableNode *row);
    void cleanupList(std::vector<std::unique_ptr<VariableNode>> &rows);
    void deleteNode(std::vector<std::unique_ptr<VariableNode>> &rows, size_t index);
    void forgetNode(VariableNode *row);
    void refreshSettings();
    std::vector<std::unique_ptr<VariableNode>> &siblingsOf(VariableNode *row);

    std::vector<std::unique_ptr<VariableNode>> m_roots;
    VariableTreeObserver *m_observer = nullptr;
    DebugViewsHost *m_host = nullptr;
    int m_defaultMode = 16;
    QByteArray m_floatFormat = "%g";
};

