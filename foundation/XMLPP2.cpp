/*
 * Loads an XML file and rewrites its tree in place by carrying out the directive elements in it:
 * conditions, switches, defines, loops, includes and reusable fragments. load reads the root file
 * through loadFile, resets the per-load budgets and hands the tree to processConditionals, which
 * walks it with an explicit stack of sibling lists. A directive that needs its children processed
 * first pushes them as a new list, with an action that relinks the tree once that list is done.
 * Loops work the other way round: they stamp expanded copies beside themselves and let the walk
 * visit those afterwards. Included files are parsed into this same document, so their nodes share
 * its pool, and the root has to be saved around each such load.
 */
#include "foundation/XMLPP2.h"

#include "foundation/ConstantEvaluator.h"
#include "foundation/MacroSystem.h"
#include "foundation/XMLParser.h"

#include <QFileInfo>

#include <cstring>
#include <functional>
#include <vector>

// The walk over the tree keeps its own stack of sibling lists, so no depth of nesting can
// exhaust the call stack. Each list has its macros (a define changes them for the rest of that
// list and what lies inside it) and an action run once the list is done.
struct XMLPP2::Walk
{
    // One sibling list still being processed. The top of the stack is the innermost list; those
    // below wait at their next node until it is finished.
    struct List
    {
        // Set past the current node before that node is handled, so that unlinking or replacing
        // the node does not lose the place.
        XMLNode *next; // the next node of the list to process
        // The file these nodes were read from. Relative include names are resolved against its
        // directory, and a failed define names it in the warning.
        QString path;
        // Held by value: a define inside an <if> changes the copy for the children of the <if> and
        // is gone again after it.
        MacroMap macros;
        // When set, the attributes of each element visited in this list are expanded before its
        // tag is looked at.
        bool expandAll;
        // May be empty. It runs after the list has been popped and before the list below goes on.
        std::function<void()> done;
    };
    std::vector<List> lists;

    // A null first is fine: the list is popped on the next round and its action still runs, which
    // is how a directive without children gets removed.
    void push(XMLNode *first, const QString &path, const MacroMap &macros, bool expandAll,
              std::function<void()> done = {})
    {
        // The List is built completely before the vector can grow, so macros may refer to the map
        // of a list already on the stack, as it does in the calls from processConditionals.
        lists.push_back(List{first, path, macros, expandAll, std::move(done)});
    }
};

namespace {

const QString prefix = QStringLiteral("XmlPP::processConditionals(): ");

// Attribute texts of the own model are UTF-8 bytes; a null value reads as a null text.
QString text(const char *bytes)
{
    return bytes ? QString::fromUtf8(bytes) : QString();
}

// An absent attribute and one with a null value both read as a null text; callers that must tell
// them apart ask hasAttribute first.
QString attribute(const XMLElement *e, const char *name)
{
    return text(e->attribute(name));
}

// The setters of the model keep the pointer they are given, so a converted text has to be put in
// the pool before it is set. The pool current at the call receives it.
const char *poolCopy(const QString &value)
{
    const QByteArray bytes = value.toUtf8();
    return XMLNode::mkString(bytes.constData(), std::size_t(bytes.size()));
}

QString expand(const XMLPP2::MacroMap &macros, const QString &value)
{
    return macroTable().replaceMacros(macros, value, false, false);
}

// The list is split at commas without trimming: "a, b" holds "a" and " b". Empty parts are
// dropped, so an empty value matches no list, not even "a,,b".
bool inValueList(const QString &list, const QString &value)
{
    return list.split(QLatin1Char(','), Qt::SkipEmptyParts).contains(value);
}

// Line feeds are taken out first, so a macros text laid out over several lines reads as one line.
XMLPP2::MacroMap overridingMacros(const XMLPP2::MacroMap &base, QString value)
{
    value.remove(QLatin1Char('\n'));
    MacroSystem &table = macroTable();
    return table.overwriteMacros(base,
                                 table.macrosFromStringList(MacroSystem::stringListFromString(value, false)));
}

// Upper-cases the digits but not the prefix: 255 gives 0xFF.
QString upperHex(quint32 value)
{
    return QStringLiteral("0x") + QString::number(value, 16).toUpper();
}

// Calls visit for each combination (first list slowest) up to limit combinations or until
// visit returns false; false when the limit cut the run short.
bool forEachCombination(const QList<QStringList> &lists, quint64 limit,
                        const std::function<bool(const QStringList &)> &visit)
{
    // One empty list makes the product empty, so visit is not called. No lists at all is a
    // different case: visit is called once, with an empty combination.
    for (const QStringList &l : lists)
        if (l.isEmpty())
            return true;
    // Works like an odometer with one wheel per list. For {a,b} and {1,2} the order is a1, a2, b1,
    // b2.
    std::vector<qsizetype> position(std::size_t(lists.size()), 0);
    QStringList combination;
    for (const QStringList &l : lists)
        combination.append(l.first());
    for (quint64 count = 0;; ++count) {
        // Tested before the visit and reached only when a further combination exists, so a run of
        // exactly limit combinations still counts as complete.
        if (count == limit)
            return false;
        // A stop asked for by visit returns true as well, so the caller does not report the limit
        // for it.
        if (!visit(combination))
            return true;
        qsizetype i = lists.size() - 1;
        // Advances the last list; a list that runs out goes back to its first value and carries
        // into the one before it.
        for (; i >= 0; --i) {
            const std::size_t k = std::size_t(i);
            if (++position[k] < lists[i].size()) {
                combination[i] = lists[i][position[k]];
                break;
            }
            position[k] = 0;
            combination[i] = lists[i].first();
        }
        // The carry ran past the first list, so all combinations have been visited.
        if (i < 0)
            return true;
    }
}

// Puts node (without siblings of its own) right after after, in after's parent or, for
// top-level nodes, in the top-level chain.
void insertAfter(XMLNode *after, XMLNode *node)
{
    // reparentChildrenAfter inserts a whole sibling chain. Without this reset, the former siblings
    // of node would come along with it.
    node->setNextSibling(nullptr);
    if (XMLNode *parent = after->parent()) {
        parent->reparentChildrenAfter(after, node);
    } else {
        // The link to the following node is taken over before after is pointed at node; in the
        // other order the rest of the chain would be lost.
        node->setParent(nullptr);
        node->setNextSibling(after->nextSibling());
        after->setNextSibling(node);
    }
}

// Makes the document's pool current for the lifetime of the guard.
struct CurrentPool
{
    explicit CurrentPool(Pool *pool) : previous(Pool::setCurrentPool(pool)) {}
    ~CurrentPool() { Pool::setCurrentPool(previous); }
    Pool *previous;
};

// Depth counter of nested includes.
struct Nesting
{
    explicit Nesting(int &depth) : depth(depth) { ++depth; }
    ~Nesting() { --depth; }
    int &depth;
};

} // namespace

XMLPP2::XMLPP2() : QXMLDocument(false) {}

XMLPP2::XMLPP2(bool keepText) : QXMLDocument(keepText) {}

XMLPP2::~XMLPP2() = default;

// Also used for each included file, so included trees are stripped of layout text in the same way
// before they are linked in. With keepText off there is nothing to strip, since the parser builds
// no text nodes.
bool XMLPP2::loadFile(const QString &path)
{
    if (!QXMLDocument::load(path))
        return false;
    if (!keepText())
        return true;
    // Text that is only white space lays the file out; the directives work on element
    // children (a loop stamps out its leading elements), so it goes before they run, and the
    // writer lays the result out again. Other text and comments stay.
    std::vector<XMLNode *> pending;
    // Starts from all top-level nodes and collects elements on a stack of its own instead of
    // recursing, so deep nesting costs heap and not call stack.
    for (XMLNode *n = root(); n; n = n->nextSibling())
        pending.push_back(n);
    while (!pending.empty()) {
        XMLNode *node = pending.back();
        pending.pop_back();
        for (XMLNode *c = node->firstChild(); c;) {
            XMLNode *next = c->nextSibling();
            if (c->isData()) {
                const char *t = static_cast<XMLData *>(c)->data();
                // A null or empty text never enters the loop and so counts as blank. CDATA
                // sections are of another kind and stay even when they hold nothing but white
                // space.
                bool blank = true;
                for (; t && *t && blank; ++t)
                    blank = *t == ' ' || *t == '\t' || *t == '\n' || *t == '\r';
                if (blank)
                    node->removeChild(c);
            } else if (c->isElement()) {
                pending.push_back(c);
            }
            c = next;
        }
    }
    return true;
}

bool XMLPP2::load(const QString &path, const QString &macros, bool expandAll)
{
    if (!loadFile(path))
        return false;
    // Strings and elements made while the directives run go to the current pool, so this
    // document's pool must be current for the whole walk; the guard restores the former one on
    // return.
    CurrentPool current(this);
    // These budgets count over the whole load, includes within includes too. The include and
    // fragment depths are not reset here, because the action of each list that raised one lowers
    // it again.
    m_includeCount = 0;
    m_includedBytes = 0;
    m_fragmentPlacements = 0;
    m_loopElements = 0;
    m_loopBudgetWarned = false;
    const MacroMap map = macroTable().macrosFromStringList(macros.split(QLatin1Char(';'), Qt::SkipEmptyParts));
    processConditionals(root(), path, map, expandAll);
    return true;
}

// Collects the full product in memory, with a limit so high that it does not matter in practice:
// lists of 2 and 3 values give 6 entries.
QList<QStringList> XMLPP2::doit(const QList<QStringList> &lists)
{
    QList<QStringList> result;
    forEachCombination(lists, ~quint64(0), [&](const QStringList &c) {
        result.append(c);
        return true;
    });
    return result;
}

// Replaces values in place. The loop may call setAttribute while it iterates, because the name is
// already in the list and so no entry is added.
void XMLPP2::expandAttributeMacros(XMLElement *element, const MacroMap &macros)
{
    for (const XMLAttribute &a : element->getAttributeList()) {
        if (!a.value || !std::strchr(a.value, '$'))
            continue;
        const QByteArray result = expand(macros, text(a.value)).toUtf8();
        // Each replacement takes pool storage, so an unchanged value keeps its old pointer. A
        // changed one gets a new string and the old bytes are left alone, since clones made by
        // cloneNode share them.
        if (result != QByteArray(a.value))
            element->setAttribute(a.name, XMLNode::mkString(result.constData(), std::size_t(result.size())));
    }
}

// Returns an unlinked deep copy made of elements only: text, comments and CDATA inside a loop body
// do not reach the copies.
XMLElement *XMLPP2::copyElementAndExpandAttributeMacros(const XMLElement *element, const MacroMap &macros)
{
    auto copyOne = [&](const XMLElement *source) {
        XMLElement *copy = mkXMLElement(source->tagName());
        // Nested elements count too, so the budget checked in stampChildren measures the real size
        // of what the loops produce.
        ++m_loopElements;
        for (const XMLAttribute &a : source->getAttributeList())
            copy->setAttribute(XMLNode::mkString(a.name), poolCopy(expand(macros, text(a.value))));
        return copy;
    };
    // Copies with its own stack: one entry per open element, with the next source child to copy
    // and the last copy linked below it.
    struct Open
    {
        const XMLNode *next;
        XMLElement *copy;
        XMLNode *last;
    };
    XMLElement *top = copyOne(element);
    std::vector<Open> stack{Open{element->firstChild(), top, nullptr}};
    while (!stack.empty()) {
        Open &open = stack.back();
        const XMLNode *c = open.next;
        if (!c) {
            stack.pop_back();
            continue;
        }
        // Advanced before the push below, which may move the stack's storage and leave open
        // dangling.
        open.next = c->nextSibling();
        if (!c->isElement())
            continue;
        XMLElement *child = copyOne(c->toElement());
        // Linking straight to the last copy adds each child in constant time; the first child goes
        // through appendChild, which makes it the copy's first child.
        if (open.last) {
            child->setParent(open.copy);
            open.last->setNextSibling(child);
        } else {
            open.copy->appendChild(child);
        }
        open.last = child;
        stack.push_back(Open{c->firstChild(), child, nullptr}); // open is not used after this
    }
    return top;
}

// The element keeps its own links and stays in the pool, so callers may still read its attributes
// or its next sibling afterwards.
void XMLPP2::remove(XMLElement *element)
{
    if (XMLNode *parent = element->parent())
        parent->removeChild(element);
    else
        replaceTopLevel(element, element->nextSibling());
}

// Top-level nodes have no parent to relink them, so the chain that starts at root() is mended by
// hand. A null replacement, or old's own next sibling, simply takes old out.
void XMLPP2::replaceTopLevel(XMLNode *old, XMLNode *replacement)
{
    if (replacement && replacement != old->nextSibling()) {
        // The replacement takes over old's next sibling, so siblings of its own, such as a comment
        // after the root of an included file, are dropped from the chain.
        replacement->setParent(nullptr);
        replacement->setNextSibling(old->nextSibling());
    }
    if (root() == old) {
        setRoot(replacement);
        return;
    }
    // The chain is singly linked from the root, so the node before old is searched for. If old is
    // not in the chain, nothing changes.
    for (XMLNode *n = root(); n; n = n->nextSibling()) {
        if (n->nextSibling() == old) {
            n->setNextSibling(replacement);
            return;
        }
    }
}

// from and after may be the same node; the children then end up right behind their former parent,
// in their old order.
void XMLPP2::moveChildrenAfter(XMLNode *from, XMLNode *after)
{
    // The children are listed first because insertAfter rewrites their sibling links, which would
    // lead a direct walk astray.
    std::vector<XMLNode *> children;
    for (XMLNode *c = from->firstChild(); c; c = c->nextSibling())
        children.push_back(c);
    for (XMLNode *c : children) {
        from->removeChild(c);
        insertAfter(after, c);
        // Moving the insertion point along keeps the order: a, b, c placed after x give x, a, b,
        // c.
        after = c;
    }
}

// The children are processed while still inside the directive and move out only when their list is
// done. The caller's next node is already past the directive, so the moved nodes are not visited a
// second time.
void XMLPP2::replaceByContent(XMLElement *directive, const QString &path, const MacroMap &macros,
                              bool expandAll, Walk &walk)
{
    walk.push(directive->firstChild(), path, macros, expandAll, [this, directive] {
        moveChildrenAfter(directive, directive);
        remove(directive);
    });
}

// Stamps one pass of the loop body behind *last and moves *last to the newest copy, so that
// successive passes follow each other. False means that the element budget is used up and the loop
// must end.
bool XMLPP2::stampChildren(const XMLElement *loop, const MacroMap &loopMacros, XMLNode **last)
{
    // Checked once per pass and not per element, so the last pass may go beyond the limit by the
    // size of one body.
    if (m_loopElements >= maxLoopElements) {
        if (!m_loopBudgetWarned)
            warning(prefix + QLatin1Char('<') + text(loop->tagName()) + QStringLiteral("> stopped: loops made ")
                    + QString::number(maxLoopElements) + QStringLiteral(" elements in this load"));
        m_loopBudgetWarned = true;
        return false;
    }
    // Stops at the first child that is not an element: from a body of <a/>, a comment and <b/>,
    // only <a/> is copied.
    for (XMLNode *c = loop->firstChild(); c && c->isElement(); c = c->nextSibling()) {
        XMLElement *copy = copyElementAndExpandAttributeMacros(c->toElement(), loopMacros);
        insertAfter(*last, copy);
        *last = copy;
    }
    return true;
}

// What it returns becomes the next node of the walk, so directives inside the copies are carried
// out next, with the loop's values already in their attributes. If no copy was made, this is the
// node that followed the directive.
XMLNode *XMLPP2::finishGenerate(XMLElement *directive)
{
    // The copies stand right after the directive, so its next sibling is the first of them.
    XMLNode *next = directive->nextSibling();
    remove(directive);
    return next;
}

// Stamps the body for start, start + incr and so on, with end excluded: start 0, end 8, incr 2
// gives 0, 2, 4, 6. Returns the node at which the walk goes on.
XMLNode *XMLPP2::forLoop(XMLElement *e, const MacroMap &macros)
{
    if (!e->hasAttribute("index") || !e->hasAttribute("start") || !e->hasAttribute("end")
        || !e->hasAttribute("incr") || !e->firstChild()) {
        warning(prefix + QStringLiteral("<for index=\"i\" start=\"0\" end=\"32\" incr=\"1\">"));
        XMLNode *next = e->nextSibling();
        remove(e);
        return next;
    }
    ConstantEvaluator *parser = &constantEvaluation();
    bool ok = false;
    // Failed evaluations count as 0, as the values come.
    qint64 offset = 0;
    if (e->hasAttribute("add"))
        offset = parser->getInteger(expand(macros, attribute(e, "add")), ok);
    else if (e->hasAttribute("sub"))
        offset = qint64(0 - quint64(parser->getInteger(expand(macros, attribute(e, "sub")), ok)));
    const qint64 mul = e->hasAttribute("mul") ? parser->getInteger(expand(macros, attribute(e, "mul")), ok) : 1;
    // start, end and incr are read as they stand, unlike add, sub and mul. A macro in them must
    // have been replaced before, by an enclosing loop's copy or by expandAll.
    const quint32 start = quint32(parser->getUInteger(attribute(e, "start"), ok));
    const quint32 end = quint32(parser->getUInteger(attribute(e, "end"), ok));
    const quint32 incr = quint32(parser->getUInteger(attribute(e, "incr"), ok));
    const QString index = attribute(e, "index");

    XMLNode *last = e;
    // With start at or past end, a zero step does no harm, because the loop below does not run at
    // all.
    if (incr == 0 && start < end) {
        warning(prefix + QStringLiteral("<for index=\"") + index
                + QStringLiteral("\"> never ends (incr is 0); no copies made"));
        return finishGenerate(e);
    }
    unsigned count = 0;
    // A 64-bit counter: a step past 0xFFFFFFFF ends the loop instead of wrapping round.
    for (quint64 i = start; i < end; i += incr) {
        // Reached only while another value is due, so a loop of exactly maxLoopIterations values
        // ends without a warning.
        if (count++ == maxLoopIterations) {
            warning(prefix + QStringLiteral("<for index=\"") + index + QStringLiteral("\"> stopped after ")
                    + QString::number(maxLoopIterations) + QStringLiteral(" iterations"));
            break;
        }
        const quint32 value = quint32(i);
        // Computed modulo 2^32, so a negative offset works: value 3 with mul 4 and sub 2 gives 12
        // + 4294967294, which wraps to 10.
        const quint32 ap = value * quint32(mul) + quint32(offset);
        // For index "i" and value 10, i is 10, i_alpha is K, i_hex is 0xA, and i_ap and i_ap_hex
        // hold the scaled value in both notations. Letters run from A for 0 to Z for 25; larger
        // values give the characters that follow.
        MacroMap loop;
        loop.insert(index, QString::number(value));
        loop.insert(index + QStringLiteral("_alpha"), QString(QChar(char16_t(65 + value))));
        loop.insert(index + QStringLiteral("_hex"), upperHex(value));
        loop.insert(index + QStringLiteral("_ap"), QString::number(ap));
        loop.insert(index + QStringLiteral("_ap_hex"), upperHex(ap));
        if (!stampChildren(e, loop, &last))
            break;
    }
    return finishGenerate(e);
}

// Each attribute is a loop variable with a comma-separated list of values, and the body is stamped
// for each combination: a="1,2" b="x,y" gives 1x, 1y, 2x, 2y. An attribute without values means no
// copies, and the directive just disappears.
XMLNode *XMLPP2::foreachLoop(XMLElement *e)
{
    QStringList names;
    QList<QStringList> lists;
    for (const XMLAttribute &a : e->getAttributeList()) {
        names.append(text(a.name));
        lists.append(text(a.value).split(QLatin1Char(','), Qt::SkipEmptyParts));
    }
    XMLNode *last = e;
    // When the element budget stops the stamping, this still comes back true, so the warning from
    // stampChildren is not followed by a second one.
    const bool complete = forEachCombination(lists, maxLoopIterations, [&](const QStringList &values) {
        MacroMap loop;
        for (qsizetype i = 0; i < names.size(); ++i)
            loop.insert(names[i], values[i]);
        return stampChildren(e, loop, &last);
    });
    if (!complete)
        warning(prefix + QStringLiteral("<foreach> stopped after ") + QString::number(maxLoopIterations)
                + QStringLiteral(" combinations"));
    return finishGenerate(e);
}

// Puts the root of another file in the place of e and pushes that root's children for processing.
// Returns the sibling after e, so the included root is not visited itself: a directive there is
// not carried out.
XMLNode *XMLPP2::include(XMLElement *e, const QString &path, const MacroMap &macros, bool expandAll,
                         Walk &walk)
{
    XMLNode *next = e->nextSibling();
    if (!e->hasAttribute("filename")) {
        warning(prefix + QStringLiteral("missing filename in <include>"));
        walk.push(e->firstChild(), path, macros, expandAll);
        return next;
    }
    // Expanded with an empty map, so macros defined in the document are not handed over here; with
    // expandAll set they were already applied when the walk reached e.
    QString name = macroTable().replaceMacros(MacroMap(), attribute(e, "filename"), false, true);
    // Relative to the including file: "c.xml" named in "a/b.xml" becomes "a/c.xml".
    if (QFileInfo(name).isRelative())
        name = QFileInfo(path).path() + QLatin1Char('/') + name;
    const bool noRoot = e->hasAttribute("no_root");

    // A failed include stays; with no_root its own children take its place.
    auto failed = [&]() {
        if (noRoot)
            replaceByContent(e, path, macros, expandAll, walk);
        else
            walk.push(e->firstChild(), path, macros, expandAll);
        return next;
    };
    if (m_includeDepth >= maxIncludeDepth) {
        warning(prefix + QStringLiteral("include nesting too deep in include file ") + name);
        return failed();
    }
    // Past the limit each include fails; the warning is given once per load.
    if (m_includeCount >= maxIncludes) {
        if (m_includeCount++ == maxIncludes)
            warning(prefix + QStringLiteral("too many includes at include file ") + name);
        return failed();
    }
    ++m_includeCount;
    // The include count bounds the files, not what they hold: a few hundred includes of a big
    // file would otherwise fill the memory.
    const qint64 size = QFileInfo(name).size();
    if (m_includedBytes + quint64(size) > maxIncludedBytes) {
        warning(prefix + QStringLiteral("included files exceed %1 MiB at include file ").arg(maxIncludedBytes >> 20)
                + name);
        return failed();
    }
    m_includedBytes += quint64(size);

    // loadFile parses into this same document and so replaces its root. The included root is
    // fetched before the own one is put back, which happens after a failed load too.
    XMLNode *ownRoot = root();
    const bool ok = loadFile(name);
    XMLElement *included = ok ? rootElement() : nullptr;
    setRoot(ownRoot);
    if (!ok) {
        warning(prefix + QStringLiteral("error \"") + QString::fromUtf8(errorText())
                + QStringLiteral("\" in include file ") + name + QStringLiteral(" line:")
                + QString::number(errorLine()));
        return failed();
    }
    if (!included) {
        warning(prefix + QStringLiteral("error: include file '%1' is empty").arg(name));
        return failed();
    }

    // At the top level (the root, or a sibling of it made by a loop) the included root takes the
    // include's place in the chain of top-level nodes and is never unwrapped.
    bool wrapper = false;
    if (XMLNode *parent = e->parent()) {
        parent->replaceChild(e, included);
        // A wrapper is needed only as a container while its children are processed; finish then
        // puts the children in its place.
        wrapper = noRoot || std::strcmp(included->tagName(), "envelope") == 0;
    } else {
        replaceTopLevel(e, included);
    }

    // Runs once the included content is processed. By then e is out of the tree, but it lives in
    // the pool, so its attributes can still be read.
    auto finish = [this, e, included, wrapper] {
        --m_includeDepth;
        if (e->hasAttribute("inherit_attributes")) {
            const QStringList inherited =
                attribute(e, "inherit_attributes").split(QLatin1Char(';'), Qt::SkipEmptyParts);
            for (const QString &a : inherited) {
                const QByteArray key = a.toUtf8();
                if (!XMLParser::isAttributeName(key.constData())) {
                    warning(prefix + QStringLiteral("inherit_attributes: \"") + a
                            + QStringLiteral("\" is not an attribute name; not inherited"));
                    continue;
                }
                included->setAttribute(XMLNode::mkString(key.constData()), e->attribute(key.constData()));
            }
        }
        if (wrapper) {
            moveChildrenAfter(included, included);
            remove(included);
        }
    };
    // Raised after all the failure returns and lowered in finish, so it counts the includes whose
    // content is being processed at the moment.
    ++m_includeDepth;
    if (e->hasAttribute("macros") && (expandAll || e->hasAttribute("expand_macros"))) {
        const MacroMap local = overridingMacros(macros, attribute(e, "macros"));
        expandAttributeMacros(included, local);
        // Passing true makes the overriding macros apply to everything below, even where the
        // including list does not expand attributes.
        walk.push(included->firstChild(), name, local, true, finish);
    } else {
        // The walk expands an element when it visits it, and it does not visit the included root,
        // so that is done here.
        if (expandAll)
            expandAttributeMacros(included, macros);
        walk.push(included->firstChild(), name, macros, expandAll, finish);
    }
    return next;
}

void XMLPP2::processConditionals(XMLNode *node, const QString &path, MacroMap macros, bool expandAll)
{
    Walk walk;
    walk.push(node, path, macros, expandAll);
    while (!walk.lists.empty()) {
        Walk::List &list = walk.lists.back();
        XMLNode *n = list.next;
        if (!n) {
            // The action is moved out before its list is destroyed by the pop. It then relinks
            // nodes that no list on the stack is still stepping through.
            std::function<void()> done = std::move(list.done);
            walk.lists.pop_back();
            if (done)
                done();
            continue;
        }
        if (!n->isElement()) {
            list.next = n->nextSibling();
            continue;
        }
        // Every branch below pushes at most one list, as its last step: list and its macros are
        // not used after a push.
        MacroMap &macros = list.macros;
        // Taken by value along with expandAll, while macros stays a reference so that a define can
        // change the list's own map.
        const QString path = list.path;
        const bool expandAll = list.expandAll;
        XMLElement *e = n->toElement();
        // Done before the tag is examined, so conditions, names and file names below are read in
        // expanded form.
        if (expandAll)
            expandAttributeMacros(e, macros);
        const char *rawTag = e->tagName();
        const QByteArray tag(rawTag ? rawTag : "");
        // Fixed now, before e can be replaced. Content that takes e's place has been processed in
        // its own list and must be skipped, whereas the loops overwrite this with their first
        // copy, which has not.
        list.next = e->nextSibling();

        // Keep leaves the element and processes its children, also for a directive that is
        // malformed or over a limit. Drop discards it with its content unprocessed, Replace puts
        // its processed children in its place, and Moved means that the branch has already pushed
        // its own list.
        enum { Keep, Drop, Replace, Moved } outcome = Keep;
        if (tag == "if" || tag == "ifnot") {
            const XMLAttributeList &attributes = e->getAttributeList();
            if (attributes.size() != 1) {
                warning(prefix + QStringLiteral("one condition required for <if[not]>"));
            } else {
                // The attribute's name is the macro to test and its value the accepted list: with
                // mode set to b, <if mode="a,b"> is replaced by its content and <ifnot mode="a,b">
                // is dropped.
                const XMLAttribute *a = attributes.first();
                const bool match = inValueList(text(a->value), macros[text(a->name)]);
                outcome = match == (tag == "if") ? Replace : Drop;
            }
        } else if (tag == "ifex") {
            // Without an expression the element stays as it is; an expression that cannot be
            // evaluated counts as false.
            const QString expression = attribute(e, "expression");
            if (!expression.isEmpty()) {
                bool ok = false;
                const bool value = constantEvaluation().getBoolean(expand(macros, expression), ok);
                outcome = ok && value ? Replace : Drop;
            }
        } else if (tag == "ifdef" || tag == "ifndef") {
            const bool defined = macros.contains(attribute(e, "name"));
            outcome = defined == (tag == "ifdef") ? Replace : Drop;
        } else if (tag == "switch") {
            if (!e->firstChild()) {
                outcome = Drop;
            } else {
                // Read before the branches are processed, so a define inside one of them has no
                // influence on the choice.
                const QString value = macros[attribute(e, "name")];
                // Every branch is processed before the chosen one's children move.
                walk.push(e->firstChild(), path, macros, expandAll, [this, e, value] {
                    // The first matching case wins, and without a match the last default does. The
                    // search comes after the processing, so a case that an inner directive
                    // produced as a direct child takes part too.
                    XMLElement *match = nullptr;
                    XMLElement *lastDefault = nullptr;
                    for (XMLElement *c = e->firstChildElement(); c; c = c->nextSiblingElement()) {
                        const char *t = c->tagName();
                        if (t && std::strcmp(t, "case") == 0) {
                            if (inValueList(attribute(c, "value"), value)) {
                                match = c;
                                break;
                            }
                        } else if (t && std::strcmp(t, "default") == 0) {
                            lastDefault = c;
                        }
                    }
                    if (XMLElement *chosen = match ? match : lastDefault)
                        moveChildrenAfter(chosen, e);
                    // The unchosen branches go with the switch; with neither a match nor a
                    // default, nothing is left of it.
                    remove(e);
                });
                outcome = Moved;
            }
        } else if (tag == "include") {
            // include may push a list: the current one is found again by its index.
            const std::size_t current = walk.lists.size() - 1;
            XMLNode *after = include(e, path, macros, expandAll, walk);
            walk.lists[current].next = after;
            continue;
        } else if (tag == "define") {
            const QString name = attribute(e, "name");
            ConstantEvaluator *parser = &constantEvaluation();
            bool ok = false;
            if (!e->hasAttribute("name")) {
                warning(prefix + QStringLiteral("missing name in <define>"));
            } else if (e->hasAttribute("value")) {
                // Goes into the current list's map: later siblings and what lies inside them see
                // it, earlier ones and the enclosing list do not. A value is stored as written and
                // takes precedence over both kinds of expression.
                macros.insert(name, attribute(e, "value"));
            } else if (e->hasAttribute("expression") || e->hasAttribute("hex_expression")) {
                const bool hex = !e->hasAttribute("expression");
                const char *kind = hex ? "hex_expression" : "expression";
                const QString expression = expand(macros, attribute(e, kind));
                const quint32 v = quint32(parser->getUInteger(expression, ok));
                if (ok)
                    macros.insert(name, hex ? upperHex(v) : QString::number(v));
                else
                    // A definition that silently defines nothing would leave every later use
                    // of the name unexpanded.
                    warning(prefix
                            + QStringLiteral("cannot evaluate %1=\"%2\" in <define name=\"%3\"> in file %4 line:%5")
                                  .arg(QLatin1String(kind), expression, name, path)
                                  .arg(e->line() + 1));
            } else {
                warning(prefix + QStringLiteral("missing value or expression in <define>"));
            }
            outcome = Drop;
        } else if (tag == "for") {
            list.next = forLoop(e, macros);
            continue;
        } else if (tag == "xmldef") {
            if (e->hasAttribute("name")) {
                // The content is stored unprocessed; its directives run at each xmlput with the
                // macros of that place. Unlike a macro, the definition belongs to the document, so
                // one made in an included file can be used by its includer afterwards. Removing
                // the element does not invalidate the pointer, as the node stays in the pool.
                xmldefs.insert(attribute(e, "name"), e);
                outcome = Drop;
            }
        } else if (tag == "xmlput") {
            if (e->hasAttribute("name")) {
                const QString name = attribute(e, "name");
                XMLNode *fragment = xmldefs[name];
                if (!fragment) {
                    warning(prefix + QStringLiteral("xmlput cannot fine xmldef named ") + name);
                } else if (m_fragmentDepth >= maxFragmentDepth) {
                    warning(prefix + QStringLiteral("xmlput nesting too deep at xmldef named ") + name);
                } else if (m_fragmentPlacements >= maxFragmentPlacements) {
                    // Past the limit each xmlput stays; the warning is given once per load.
                    if (m_fragmentPlacements++ == maxFragmentPlacements)
                        warning(prefix + QStringLiteral("too many xmlput at xmldef named ") + name);
                } else {
                    ++m_fragmentPlacements;
                    ++m_fragmentDepth;
                    // Each placement works on its own clone, because processing rewrites the tree
                    // and the definition must stay intact for the next xmlput.
                    XMLNode *copy = cloneNode(fragment, nullptr);
                    // Only the children of the copied xmldef reach the tree; the xmldef element
                    // itself and the content of the xmlput do not.
                    auto place = [this, copy, e] {
                        --m_fragmentDepth;
                        moveChildrenAfter(copy, e);
                        remove(e);
                    };
                    if (e->hasAttribute("macros") && (expandAll || e->hasAttribute("expand_macros")))
                        walk.push(copy->firstChild(), path, overridingMacros(macros, attribute(e, "macros")),
                                  true, place);
                    else
                        walk.push(copy->firstChild(), path, macros, expandAll, place);
                    outcome = Moved;
                }
            }
        } else if (tag == "foreach") {
            list.next = foreachLoop(e);
            continue;
        }

        switch (outcome) {
        case Keep:
            walk.push(e->firstChild(), path, macros, expandAll);
            break;
        case Drop:
            remove(e);
            break;
        case Replace:
            replaceByContent(e, path, macros, expandAll, walk);
            break;
        case Moved:
            break;
        }
    }
}
