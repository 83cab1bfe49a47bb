/*
 * Holds the tree of variable rows behind the debug views and fills it as the builder that the
 * debugger calls back during an evaluation. A refresh marks rows Stale, evaluates again and calls
 * cleanup: add() finds a row by its expression in the displayed map and takes it out of Stale, and
 * cleanup deletes those nobody reported. The same map keeps radix, kind, mode and element count
 * per expression, and the eval-mode callbacks answer from it. currentParent decides where a new
 * row lands, and the begin and end calls move it. User edits reach the target through the host.
 */
#include "ide/debugviews/VariableTree.h"

#include "debugger/symdbgif.h"
#include "ide/debugviews/DebugDisplaySettings.h"
#include "ide/debugviews/DebugViewsHost.h"

#include <algorithm>

int VariableNode::depth() const
{
    // Counts the parent links, so a top-level row has depth 0.
    int d = 0;
    for (const VariableNode *p = parentItem; p; p = p->parentItem)
        ++d;
    return d;
}

VariableNode *VariableNode::topLevel()
{
    VariableNode *n = this;
    while (n->parentItem)
        n = n->parentItem;
    return n;
}

void VariableNode::invalidate()
{
    // Stale is provisional: the row stays visible until a cleanup, and an add() for its expression
    // before then saves it. The children are marked too, so a member that is no longer reported
    // goes even when its parent stays.
    state = Stale;
    for (auto &c : children)
        c->invalidate();
}

namespace {

// Sorting off for the length of an evaluation, on again however it ends.
class EvaluationBracket
{
public:
    // The destructor sends the closing call, so the observer hears the end even when the
    // evaluation throws a ParserException.
    explicit EvaluationBracket(VariableTreeObserver *observer) : m_observer(observer)
    {
        if (m_observer)
            m_observer->evaluating(true);
    }
    ~EvaluationBracket()
    {
        if (m_observer)
            m_observer->evaluating(false);
    }

private:
    VariableTreeObserver *m_observer;
};

// A builder that keeps nothing: the evaluation is wanted for its side effect only.
class DiscardingBuilder : public VariableListBuilder
{
public:
    void addPrimitive(const QString &, const QString &, const ExpressionType &, const QString &,
                      MarkerType *marker) override
    {
        // The builder owns each marker it is handed, so a sink that keeps no rows still has to
        // delete it here and in the two begin calls.
        delete marker;
    }
    void *beginObject(const QString &, const QString &, const ExpressionType &, const QString &, MarkerType *marker,
                      unsigned) override
    {
        delete marker;
        return nullptr;
    }
    void endObject(void *) override {}
    void *beginArray(const QString &, const QString &, const ExpressionType &, const QString &, MarkerType *marker,
                     unsigned) override
    {
        delete marker;
        return nullptr;
    }
    void endArray(void *) override {}
    // An assignment needs no elements or members listed, so both mode callbacks return fixed
    // answers and remember nothing.
    int getArrayEvalMode(const QString &, const QString &, unsigned &) override { return ShowValue; }
    int getStructEvalMode(const QString &, const QString &) override { return 0; }
};

// The text of a value as the right-hand side of a C assignment.
QString assignable(const ExpressionType &value)
{
    switch (value.getType()) {
    case ExpressionType::Boolean:
        return value.getBoolean() ? QStringLiteral("1") : QStringLiteral("0");
    case ExpressionType::Integer:
        return QString::number(value.getInteger());
    case ExpressionType::UInteger:
        // The suffix keeps the literal unsigned, so 4000000000 is written as 4000000000u.
        return QString::number(value.getUInteger()) + QLatin1Char('u');
    case ExpressionType::Floating:
        // 17 significant digits are enough to bring a double back to the same value when the text
        // is parsed.
        return QString::number(value.getFloating(), 'g', 17);
    default:
        // Strings and other kinds have no form here; modify() takes the empty text as a sign to
        // skip the assignment.
        return QString();
    }
}

} // namespace

// Evaluates an assignment for its side effect through the debugger's own evaluation of the
// frame (which sees the frame's locals and parameters); a ParserException passes on.
static void evaluateForEffect(SymbolicDebuggerInterface *d, const ExpressionContext &ctx, const QString &text)
{
    DiscardingBuilder sink;
    d->evaluateExpression(ctx, text, text, &sink);
}

VariableTree::VariableTree(int defaultRadix) : defaultRadix(defaultRadix)
{
    refreshSettings();
}

VariableTree::~VariableTree()
{
    // The widget goes first (it owns the tree), so nothing is told here.
    m_observer = nullptr;
}

DebugViewsHost *VariableTree::host() const
{
    // A host set on this tree wins over the application's shared instance.
    return m_host ? m_host : debugViewsHostInstance();
}

SymbolicDebuggerInterface *VariableTree::debugger() const
{
    return host()->debugger();
}

void VariableTree::refreshSettings()
{
    // Cached once per evaluation, so rows built in one pass agree even if a setting changes.
    // valueTextOf reads only these copies, so they must be refreshed before any text is made.
    m_defaultMode = debugsettings::defaultDisplayMode();
    m_floatFormat = debugsettings::floatFormat();
}

bool VariableTree::evaluateExpression(const ExpressionContext &ctx, const QString &name, const QString &expression)
{
    SymbolicDebuggerInterface *d = debugger();
    if (!d)
        return false;
    // The settings come first because add() formats each row's text as it arrives.
    refreshSettings();
    EvaluationBracket bracket(m_observer);
    // The tree passes itself as the builder, so the rows exist when this returns. The caller has
    // to invalidate beforehand and clean up afterwards; nothing is removed here.
    return d->evaluateExpression(ctx, name, expression, this);
}

void VariableTree::getLocals(Frame *frame)
{
    if (SymbolicDebuggerInterface *d = debugger()) {
        refreshSettings();
        EvaluationBracket bracket(m_observer);
        d->getLocalVariables(frame, this);
    }
}

void VariableTree::getGlobals(Frame *frame)
{
    if (SymbolicDebuggerInterface *d = debugger()) {
        refreshSettings();
        EvaluationBracket bracket(m_observer);
        d->getGlobalVariables(frame, this);
    }
}

void VariableTree::getRegisters(Frame *frame)
{
    if (SymbolicDebuggerInterface *d = debugger()) {
        refreshSettings();
        EvaluationBracket bracket(m_observer);
        d->getRegisters(frame, this);
    }
}

QString VariableTree::valueTextOf(const VariableNode *row) const
{
    // Rows without a name carry no value, so their text is empty.
    if (row->name.isEmpty())
        return QString();
    return valueformat::valueString(row->value, row->radix, m_defaultMode, m_floatFormat.constData());
}

void VariableTree::notifyChanged(VariableNode *row)
{
    if (m_observer)
        m_observer->nodeChanged(row);
}

void VariableTree::markAsChanged(VariableNode *row)
{
    // The change is passed up to the root, so a collapsed parent also shows that something below
    // it changed. In a.b.c a new value of c marks c, a.b and a.
    for (VariableNode *n = row; n; n = n->parentItem) {
        n->state = VariableNode::Changed;
        notifyChanged(n);
    }
}

VariableNode *VariableTree::add(const QString &name, const QString &expression, const ExpressionType &value,
                                const QString &type, MarkerType *marker, unsigned sizeInBytes, unsigned sizeInBits)
{
    // Ownership is taken at once: when a matching row keeps its own marker, the new one is freed
    // on return.
    std::unique_ptr<MarkerType> newMarker(marker);
    const auto entry = displayed.find(expression);
    // An entry may exist without a row, when only the user's choices or an eval-mode callback
    // created it; then the code below makes a new row.
    VariableNode *candidate = entry != displayed.end() ? entry->second.item : nullptr;
    if (candidate) {
        // Markers match when both are missing or when both exist and are equivalent; one marker
        // alone counts as a different object.
        const bool sameMarker = candidate->marker && newMarker ? candidate->marker->equiv(newMarker.get())
                                                               : !candidate->marker && !newMarker;
        const bool same = candidate->name == name && candidate->expression == expression && candidate->type == type
                          && sameMarker && candidate->sizeInBytes == sizeInBytes
                          && candidate->sizeInBits == sizeInBits;
        if (same) {
            // A Pending row counts as changed even if the value read back equals the old one, for
            // example after typing 5 over 5.
            if (candidate->state == VariableNode::Pending || !candidate->value.equiv(value)) {
                // A value that could not be read (a read still to come) is editable again
                // once it is read, as when it was first shown.
                if (candidate->state == VariableNode::Pending)
                    candidate->valueEditable = true;
                candidate->generation = 0;
                // The old value must be moved out before the new one is stored, and the text is
                // made last because it is formatted from row->value.
                candidate->previousValue = std::move(candidate->value);
                candidate->value = value;
                candidate->valueText = valueTextOf(candidate);
                markAsChanged(candidate);
            } else {
                // Leaving Stale is what saves the row from the next cleanup, even though its value
                // did not change.
                candidate->state = VariableNode::Unchanged;
                notifyChanged(candidate);
            }
        } else {
            // The expression now denotes another object: the row is redefined in place.
            candidate->generation = 0;
            candidate->name = name;
            candidate->expression = expression;
            candidate->previousValue = std::move(candidate->value);
            candidate->value = value;
            candidate->type = type;
            candidate->sizeInBytes = sizeInBytes;
            candidate->sizeInBits = sizeInBits;
            candidate->marker = std::move(newMarker);
            candidate->valueEditable = true;
            candidate->valueText = valueTextOf(candidate);
            markAsChanged(candidate);
            // The old members belong to the former object. They are dropped now, before the
            // debugger reports the new ones, which then get fresh rows.
            for (auto &c : candidate->children)
                c->invalidate();
            cleanupList(candidate->children);
        }
        return candidate;
    }

    // A radix remembered for the expression wins, then the parent's, then the tree's default. A
    // member first seen below a hexadecimal structure, with no entry yet, is therefore hexadecimal
    // too.
    int radix = defaultRadix;
    if (entry != displayed.end())
        radix = entry->second.radix;
    else if (currentParent)
        radix = currentParent->radix;

    VariableNode *row = nullptr;
    bool reused = false;
    // Three places for a new row: below the open object, in the row set aside for reuse, or at the
    // end of the roots. An open parent comes first, so reuseItem waits for the next top-level row.
    if (currentParent) {
        auto node = std::make_unique<VariableNode>();
        node->parentItem = currentParent;
        row = node.get();
        currentParent->children.push_back(std::move(node));
    } else if (reuseItem) {
        // Cleared at once so that only one row takes the place; the next top-level row is appended
        // as usual.
        row = reuseItem;
        reuseItem = nullptr;
        removeChildren(row);
        // The row keeps its place (and its widget row); everything else starts afresh.
        row->file = Path();
        row->line = 0;
        row->type.clear();
        row->sizeInBytes = row->sizeInBits = 0;
        row->valueEditable = row->nameEditable = false;
        row->state = VariableNode::Unchanged;
        row->value = ExpressionType();
        row->previousValue = ExpressionType();
        row->marker.reset();
        row->generation = 0;
        row->expandable = false;
        row->open = false;
        reused = true;
    } else {
        auto node = std::make_unique<VariableNode>();
        row = node.get();
        m_roots.push_back(std::move(node));
    }
    // File and line of the current context are kept with the row, because setInterpretation and
    // dataCommand evaluate its expression in that context again.
    row->file = context.file;
    row->line = context.line;
    row->name = name;
    row->expression = expression;
    row->value = value;
    row->type = type;
    row->radix = radix;
    row->marker = std::move(newMarker);
    row->sizeInBytes = sizeInBytes;
    row->sizeInBits = sizeInBits;
    row->valueEditable = true;
    row->valueText = valueTextOf(row);
    if (m_observer) {
        // The observer already knows a reused row, so it is told of a change; announcing it as
        // added would show it twice.
        if (reused)
            m_observer->nodeChanged(row);
        else
            m_observer->nodeAdded(row);
    }
    addDisplayed(row);
    return row;
}

void VariableTree::addDisplayed(VariableNode *row)
{
    auto entry = displayed.find(row->expression);
    if (entry != displayed.end()) {
        // Only the row pointer is replaced; radix, kind, mode and element count survive, so a
        // variable that returns looks as the user left it.
        entry->second.item = row;
        return;
    }
    DisplayedInfo info;
    info.radix = defaultRadix;
    info.item = row;
    displayed.emplace(row->expression, info);
}

void VariableTree::removeDisplayed(VariableNode *row)
{
    // A row is normally registered under its own expression; only a row whose expression was
    // changed by hand needs the search.
    auto it = displayed.find(row->expression);
    if (it == displayed.end() || it->second.item != row)
        it = std::find_if(displayed.begin(), displayed.end(), [row](const auto &e) { return e.second.item == row; });
    // The whole entry goes, and the expression's choices with it. forgetNode, in contrast, only
    // clears the row pointer.
    if (it != displayed.end())
        displayed.erase(it);
    for (auto &c : row->children)
        removeDisplayed(c.get());
}

void VariableTree::removeDisplayed(const QString &expression)
{
    displayed.erase(expression);
}

VariableNode *VariableTree::findDisplayed(const QString &expression) const
{
    const auto entry = displayed.find(expression);
    return entry != displayed.end() ? entry->second.item : nullptr;
}

int VariableTree::getNumElements(const QString &expression) const
{
    const auto entry = displayed.find(expression);
    return entry != displayed.end() ? entry->second.numElements : 0;
}

bool VariableTree::isPointer(const QString &expression, int &mode, PointerType &kind) const
{
    const auto entry = displayed.find(expression);
    // mode and kind are written only when the result is true.
    if (entry == displayed.end() || entry->second.kind == Plain)
        return false;
    mode = entry->second.mode;
    kind = entry->second.kind;
    return true;
}

void VariableTree::setInterpretation(const QString &expression, PointerType kind, int mode, int count)
{
    auto entry = displayed.find(expression);
    // The choice can be stored before the expression has been shown; its entry then has no row
    // until add() supplies one.
    if (entry == displayed.end()) {
        DisplayedInfo info;
        info.radix = defaultRadix;
        entry = displayed.emplace(expression, info).first;
    }
    entry->second.kind = kind;
    entry->second.mode = mode;
    // The element count has a meaning only for ShowArray, so other modes leave the remembered
    // count alone.
    if (mode == ShowArray)
        entry->second.numElements = count;
}

void VariableTree::setRadix(const QString &expression, int radix)
{
    auto entry = displayed.find(expression);
    if (entry != displayed.end()) {
        // Only the remembered choice changes here. Rows on view keep their radix and text, which
        // is why showAs calls setNodeRadix as well.
        entry->second.radix = radix;
        return;
    }
    DisplayedInfo info;
    info.radix = radix;
    displayed.emplace(expression, info);
}

void VariableTree::invalidate()
{
    for (auto &r : m_roots)
        r->invalidate();
}

void VariableTree::forgetNode(VariableNode *row)
{
    // Rows below a removed row may still be registered; their entries keep the user's choices.
    for (auto &c : row->children)
        forgetNode(c.get());
    const auto entry = displayed.find(row->expression);
    // The entry may already belong to another row with the same expression; that one must stay
    // registered.
    if (entry != displayed.end() && entry->second.item == row)
        entry->second.item = nullptr;
    if (reuseItem == row)
        reuseItem = nullptr;
    // An evaluation that continues after its parent row was removed goes on one level higher
    // instead of using a freed row.
    if (currentParent == row)
        currentParent = row->parentItem;
}

void VariableTree::deleteNode(std::vector<std::unique_ptr<VariableNode>> &rows, size_t index)
{
    VariableNode *row = rows[index].get();
    // The order matters: children go first, then the tree's own pointers to the row, then the
    // observer is told while the row is still alive and in its list, and only the erase frees it.
    removeChildren(row);
    forgetNode(row);
    if (m_observer)
        m_observer->nodeRemoved(row);
    rows.erase(rows.begin() + std::ptrdiff_t(index));
}

void VariableTree::removeChildren(VariableNode *row)
{
    // Removing from the back keeps the remaining indexes valid and moves no elements.
    while (!row->children.empty())
        deleteNode(row->children, row->children.size() - 1);
}

void VariableTree::cleanupList(std::vector<std::unique_ptr<VariableNode>> &rows)
{
    for (size_t i = 0; i < rows.size();) {
        VariableNode *row = rows[i].get();
        // Children are cleaned before their parent is judged, so stale members also disappear
        // below a row that stays.
        cleanupList(row->children);
        if (row->state != VariableNode::Stale) {
            ++i;
            continue;
        }
        const auto entry = displayed.find(row->expression);
        // An entry that points to another row is kept, since that row still uses the expression;
        // one without a row has no user left and goes.
        if (entry != displayed.end() && (entry->second.item == row || !entry->second.item))
            displayed.erase(entry);
        // The index is not advanced, because the next row has moved into this position.
        deleteNode(rows, i);
    }
}

void VariableTree::cleanup()
{
    cleanupList(m_roots);
    currentParent = nullptr;
}

void VariableTree::newGeneration()
{
    // Only top-level rows age. add() puts the generation of a new or changed row back to 0.
    for (auto &r : m_roots)
        ++r->generation;
}

void VariableTree::trimGeneration(int limit)
{
    for (auto &r : m_roots)
        if (r->generation >= limit)
            r->invalidate();
    cleanup();
}

std::vector<std::unique_ptr<VariableNode>> &VariableTree::siblingsOf(VariableNode *row)
{
    // Gives the list that owns the row, which is the one to erase from.
    return row->parentItem ? row->parentItem->children : m_roots;
}

VariableNode *VariableTree::createRow(VariableNode::State state, const Path &file, int line, const QString &name,
                                      const QString &expression, const QString &valueText, int radix)
{
    // The row goes straight to the roots with the text it is given and is not entered in
    // displayed, so add() cannot find it by its expression.
    auto node = std::make_unique<VariableNode>();
    VariableNode *row = node.get();
    row->state = state;
    row->file = file;
    row->line = line;
    row->name = name;
    row->expression = expression;
    row->valueText = valueText;
    row->radix = radix;
    m_roots.push_back(std::move(node));
    if (m_observer)
        m_observer->nodeAdded(row);
    return row;
}

void VariableTree::removeRow(VariableNode *row)
{
    auto &rows = siblingsOf(row);
    for (size_t i = 0; i < rows.size(); ++i) {
        // Rows are held by unique_ptr, so the index has to be searched for. The caller's pointer
        // is dangling once deleteNode returns.
        if (rows[i].get() == row) {
            deleteNode(rows, i);
            return;
        }
    }
}

void VariableTree::setExpressionContext(const ExpressionContext &ctx)
{
    context = ctx;
}

int VariableTree::getPointerEvalMode(const QString &expression, const QString &, unsigned, unsigned &count)
{
    const auto entry = displayed.find(expression);
    if (entry != displayed.end()) {
        // Negative counts become 0 first, since -1 as unsigned would ask for 4294967295 elements.
        // In other modes count is left as the debugger set it.
        if (entry->second.mode == ShowArray)
            count = unsigned(std::max(entry->second.numElements, 0));
        return entry->second.mode;
    }
    // The first sight of a pointer records its kind, which later lets addPrimitive or open mark
    // the row expandable, and shows the bare value.
    DisplayedInfo info;
    info.radix = defaultRadix;
    info.kind = Pointer;
    displayed.emplace(expression, info);
    return ShowValue;
}

int VariableTree::getArrayEvalMode(const QString &expression, const QString &, unsigned &count)
{
    const auto entry = displayed.find(expression);
    if (entry != displayed.end()) {
        const int mode = entry->second.mode;
        if (mode == ShowArray)
            count = unsigned(std::max(entry->second.numElements, 0));
        // An array has nothing to dereference, so that mode is answered with 0.
        return mode == Dereference ? 0 : mode;
    }
    DisplayedInfo info;
    info.radix = defaultRadix;
    info.kind = Array;
    // The debugger's element count is remembered, capped at the largest int, because expand()
    // starts from it when it asks how many elements to show.
    info.numElements = int(std::min<unsigned>(count, 2147483647u));
    displayed.emplace(expression, info);
    return 0;
}

int VariableTree::getStructEvalMode(const QString &expression, const QString &)
{
    const auto entry = displayed.find(expression);
    if (entry != displayed.end())
        return entry->second.mode;
    DisplayedInfo info;
    info.radix = defaultRadix;
    info.kind = Structure;
    displayed.emplace(expression, info);
    return 0;
}

void VariableTree::addPrimitive(const QString &name, const QString &expression, const ExpressionType &value,
                                const QString &type, MarkerType *marker)
{
    // Sizes below 0 become 0 before the conversion to unsigned.
    VariableNode *row = add(name, expression, value, type, marker, unsigned(std::max(value.getSizeInBytes(), 0)),
                            unsigned(std::max(value.getSizeInBits(), 0)));
    const auto entry = displayed.find(expression);
    bool changed = false;
    if (entry != displayed.end() && entry->second.kind != Plain) {
        // A pointer shown as a string already displays its content, so it offers no expansion.
        const bool expandable = entry->second.mode != ShowString;
        changed = row->expandable != expandable;
        row->expandable = expandable;
    }
    if (value.getType() == ExpressionType::String && row->valueEditable) {
        row->valueEditable = false;
        changed = true;
    }
    // add() has notified the observer before these flags were set, so a second notice is needed
    // when one of them changed.
    if (changed)
        notifyChanged(row);
}

void *VariableTree::open(const QString &name, const QString &expression, const ExpressionType &value,
                         const QString &type, MarkerType *marker, unsigned size, bool array)
{
    // The handle is the parent in force before this object. For a structure s with a member
    // structure t, begin returns null for s and s for t; the end calls restore s and then null, so
    // they must run in reverse order.
    void *handle = currentParent;
    VariableNode *row = add(name, expression, value, type, marker, size, 0);
    const auto entry = displayed.find(expression);
    const bool expandable = entry != displayed.end() && entry->second.kind != Plain;
    bool changed = row->expandable != expandable;
    row->expandable = expandable;
    // An array as a whole cannot be assigned, so only its elements are editable.
    if (array && row->valueEditable) {
        row->valueEditable = false;
        changed = true;
    }
    if (changed)
        notifyChanged(row);
    currentParent = row;
    return handle;
}

void *VariableTree::beginObject(const QString &name, const QString &expression, const ExpressionType &value,
                                const QString &type, MarkerType *marker, unsigned size)
{
    return open(name, expression, value, type, marker, size, false);
}

void VariableTree::endObject(void *handle)
{
    currentParent = static_cast<VariableNode *>(handle);
}

void *VariableTree::beginArray(const QString &name, const QString &expression, const ExpressionType &value,
                               const QString &type, MarkerType *marker, unsigned size)
{
    return open(name, expression, value, type, marker, size, true);
}

void VariableTree::endArray(void *handle)
{
    currentParent = static_cast<VariableNode *>(handle);
}

void VariableTree::clear()
{
    // The map is emptied first, so every remembered radix and mode is lost along with the rows.
    // Removing rows one by one keeps those choices.
    displayed.clear();
    reuseItem = nullptr;
    currentParent = nullptr;
    while (!m_roots.empty()) {
        VariableNode *row = m_roots.back().get();
        removeChildren(row);
        if (m_observer)
            m_observer->nodeRemoved(row);
        m_roots.pop_back();
    }
}

void VariableTree::setNodeRadix(VariableNode *row, int radix)
{
    // An editor still open on the row would hold text in the old radix, so it is cancelled before
    // the value is formatted again.
    if (m_observer)
        m_observer->cancelEdits(row);
    row->radix = radix;
    // Unnamed rows keep the text they were given, since valueTextOf would blank it.
    if (!row->name.isEmpty()) {
        row->valueText = valueTextOf(row);
        notifyChanged(row);
    }
    for (auto &c : row->children)
        setNodeRadix(c.get(), radix);
}

void VariableTree::showAs(VariableNode *row, int radix)
{
    if (!row)
        return;
    refreshSettings();
    setNodeRadix(row, radix);
    // Only this expression's choice is stored; rows below were changed directly, and later members
    // without an entry take the parent's radix in add().
    setRadix(row->expression, radix);
}

void VariableTree::defaultModeChanged()
{
    // Must come first, because the texts below are formatted with the cached default mode.
    refreshSettings();
    for (auto &r : m_roots) {
        // A root with a radix of its own does not depend on the default, so it and its rows stay
        // untouched.
        if (r->radix != -1)
            continue;
        if (m_observer)
            m_observer->cancelEdits(r.get());
        if (!r->name.isEmpty()) {
            r->valueText = valueTextOf(r.get());
            notifyChanged(r.get());
        }
        for (auto &c : r->children)
            setNodeRadix(c.get(), -1);
    }
}

int VariableTree::effectiveRadix(const VariableNode *row) const
{
    return valueformat::effectiveRadix(row->value, row->radix, m_defaultMode);
}

void VariableTree::setInterpretation(VariableNode *row, int mode, int count)
{
    if (!row)
        return;
    auto entry = displayed.find(row->expression);
    // The new mode must be stored before the evaluation, since the eval-mode callbacks read it
    // from this entry.
    if (entry != displayed.end()) {
        entry->second.mode = mode;
        if (mode == ShowArray)
            entry->second.numElements = count;
    }
    // The whole top-level expression is evaluated again, not just this row, because members are
    // reported only as part of their root.
    VariableNode *top = row->topLevel();
    top->invalidate();
    currentParent = top;
    ExpressionContext ctx;
    ctx.frame = host()->selectedFrame();
    ctx.file = top->file;
    ctx.line = top->line;
    try {
        evaluateExpression(ctx, top->name, top->expression);
    } catch (const ParserException &) {
        // A throw skips the end calls that would restore the parent, so it is reset by hand.
        // Without a cleanup the rows remain on view, those not reached still Stale.
        currentParent = nullptr;
        return;
    }
    cleanup();
    currentParent = nullptr;
    // The top-level row survived unless the expression vanished.
    for (auto &r : m_roots) {
        // top may have been freed by the cleanup, so its address is only compared until a living
        // row matches.
        if (r.get() == top) {
            top->open = true;
            notifyChanged(top);
            break;
        }
    }
}

void VariableTree::expand(VariableNode *row, const std::function<bool(int &)> &askCount)
{
    // Rows that already have children are expanded, so a second call does not evaluate again.
    if (!row || !row->children.empty())
        return;
    const auto entry = displayed.find(row->expression);
    if (entry == displayed.end() || entry->second.kind == Plain)
        return;
    const PointerType kind = entry->second.kind;
    int count = entry->second.numElements;
    // Only counts above the prompt size ask: with a size of 100, 100 elements open at once and 101
    // ask. The callback may change count; without a callback, or when it refuses, nothing is
    // expanded.
    if (count > debugsettings::arrayElementsPromptSize()) {
        if (!askCount || !askCount(count))
            return;
    }
    // The count matters only for arrays, as setInterpretation ignores it for Dereference.
    setInterpretation(row, kind == Array ? ShowArray : Dereference, count);
}

void VariableTree::dataCommand(VariableNode *row, valueformat::DataCommand command)
{
    if (!row)
        return;
    DebugViewsHost *h = host();
    if (SymbolicDebuggerInterface *d = debugger()) {
        ExpressionContext ctx;
        ctx.frame = h->selectedFrame();
        ctx.file = row->file;
        ctx.line = row->line;
        // Over a probe the assignment waits on the target's worker (its reads too).
        const QString text = valueformat::dataCommandText(command, row->expression);
        // Everything is captured by value and the row is not captured at all, since the work may
        // run after the row has been deleted. A failing assignment ends quietly here.
        h->changeTarget([d, ctx, text] {
            try {
                evaluateForEffect(d, ctx, text);
            } catch (const ParserException &) {
            }
        });
    }
    // The same call is selected again, whether or not there was a debugger to run the command.
    h->setCall(h->selectedCall());
}

void VariableTree::modify(VariableNode *row, const QString &text)
{
    if (!row)
        return;
    refreshSettings();
    const int radix = row->radix == -1 ? m_defaultMode : row->radix;
    if (SymbolicDebuggerInterface *d = debugger()) {
        ExpressionContext ctx;
        ctx.frame = host()->selectedFrame();
        try {
            // The text is parsed before anything is handed to the host, so input that does not
            // read throws here and writes nothing.
            const ExpressionType value = valueformat::editedValue(row->value, text, radix);
            // Over a probe the write waits on the target's worker; the rows are shown again
            // once it is done.
            const QString expression = row->expression;
            host()->changeTarget([d, ctx, expression, value] {
                try {
                    d->setExpression(ctx, expression, value);
                    // The value is also written as an assignment in the frame, which reaches
                    // every object the row's expression can name (a debugger may write only
                    // some itself).
                    const QString right = assignable(value);
                    // For x and the unsigned value 5 the text is (x)=5u. It is evaluated only if
                    // setExpression did not throw.
                    if (!right.isEmpty())
                        evaluateForEffect(d, ctx, QLatin1Char('(') + expression + QStringLiteral(")=") + right);
                } catch (const ParserException &) {
                }
            });
        } catch (const ParserException &) {
        }
    }
    // Pending must be set before the update, because add() reports a row it meets in this state as
    // changed even when the value is equal.
    row->state = VariableNode::Pending;
    updateRow(row);
}

void VariableTree::updateRow(VariableNode *)
{
    // The row is not used: the whole view is updated for the selected frame.
    update(host()->selectedFrame());
}

namespace {

int compareByAddress(const VariableNode *a, const VariableNode *b)
{
    // Rows without an address sort before those with one, and two of them are equal.
    if (!a->marker || !b->marker)
        return a->marker ? 1 : (b->marker ? -1 : 0);
    // Equivalence is tested first, since lt alone would report equal addresses as greater.
    if (a->marker->equiv(b->marker.get()))
        return 0;
    return a->marker->lt(b->marker.get()) ? -1 : 1;
}

} // namespace

int VariableTree::compare(const VariableNode *a, const VariableNode *b, bool sortByName)
{
    // Unnamed rows stay at the end whatever the sort choice. Name order applies only between two
    // top-level rows; members are ordered by address, which is their layout in memory.
    if (a->name.isEmpty() != b->name.isEmpty())
        return a->name.isEmpty() ? 1 : -1;
    if (!a->parentItem && !b->parentItem && sortByName)
        return QString::localeAwareCompare(a->name, b->name) < 0 ? -1 : (a->name == b->name ? 0 : 1);
    return compareByAddress(a, b);
}

void VariableTree::moveToEnd(VariableNode *row)
{
    const auto at = std::find_if(m_roots.begin(), m_roots.end(), [row](const auto &r) { return r.get() == row; });
    if (at == m_roots.end())
        return;
    // The row is moved out before the erase, which would otherwise destroy it. Pointers to the row
    // stay valid; the observer is not told.
    std::unique_ptr<VariableNode> moved = std::move(*at);
    m_roots.erase(at);
    m_roots.push_back(std::move(moved));
}

int VariableTree::compareInOrder(const VariableNode *a, const VariableNode *b) const
{
    if (a->name.isEmpty() != b->name.isEmpty())
        return a->name.isEmpty() ? 1 : -1;
    if (a->parentItem || b->parentItem)
        return compareByAddress(a, b);
    const auto place = [this](const VariableNode *n) {
        // The position is found by a linear search on each call, and a row that is not among the
        // roots counts as after the last one.
        return std::find_if(m_roots.begin(), m_roots.end(), [n](const auto &r) { return r.get() == n; }) - m_roots.begin();
    };
    const auto pa = place(a), pb = place(b);
    return pa < pb ? -1 : pa > pb ? 1 : 0;
}

QList<QPair<QString, QString>> VariableTree::properties(const VariableNode *row) const
{
    QList<QPair<QString, QString>> list;
    if (!row)
        return list;
    list.append({QStringLiteral("(Name)"), row->name});
    list.append({QStringLiteral("Expression"), row->expression});
    list.append({QStringLiteral("Type"), row->type});
    list.append({QStringLiteral("Address"), row->marker ? row->marker->getValueAsString() : QString()});
    list.append({QStringLiteral("Size In Bytes"), QString::number(row->sizeInBytes)});
    list.append({QStringLiteral("Value"), row->valueText});
    // The previous value is formatted on demand in the row's present radix, while "Value" is the
    // stored text.
    list.append({QStringLiteral("Previous Value"),
                 valueformat::valueString(row->previousValue, row->radix, m_defaultMode, m_floatFormat.constData())});
    list.append({QStringLiteral("Filename"), row->file.osPathQString()});
    list.append({QStringLiteral("Line number"), QString::number(row->line)});
    return list;
}

void VariableTree::forEach(const std::function<void(VariableNode *)> &visit) const
{
    // A lambda can call itself only through a named std::function captured by reference. Each row
    // is visited before its children, and the visitor must not add or remove rows, since the loops
    // hold iterators into the lists.
    std::function<void(const std::vector<std::unique_ptr<VariableNode>> &)> walk =
        [&](const std::vector<std::unique_ptr<VariableNode>> &rows) {
            for (const auto &r : rows) {
                visit(r.get());
                walk(r->children);
            }
        };
    walk(m_roots);
}

QStringList VariableTree::format() const
{
    QStringList lines;
    forEach([&](VariableNode *n) {
        // Two spaces per level: a member x with the value 5 below a root gives "  x = 5".
        lines << QString(n->depth() * 2, QLatin1Char(' ')) + n->name + QStringLiteral(" = ") + n->valueText;
    });
    return lines;
}
