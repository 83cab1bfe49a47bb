// The CMSIS-SVD importer: one "RegisterGroup" per peripheral with its "Register", "BitField" and
// "Enum" elements, read from the SVD document through the system's own XML model.
#include "project/SVDImport.h"

#include "project/MemoryMap.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// Ends an import that exceeds one of the limits; what names the element and the limit.
struct SVDLimitExceeded
{
    int line; // of the SVD element, counted from 0
    QByteArray what;
};

} // namespace

std::optional<uint64_t> svd::scaledInteger(std::string_view text, bool dontCare)
{
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);

    unsigned base = 10;
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (!text.empty() && text[0] == '#') {
        base = 2;
        text.remove_prefix(1);
    }

    unsigned scaleShift = 0;
    if (!text.empty()) {
        switch (text.back()) {
        case 'k': case 'K': scaleShift = 10; break;
        case 'm': case 'M': scaleShift = 20; break;
        case 'g': case 'G': scaleShift = 30; break;
        case 't': case 'T': scaleShift = 40; break;
        default: break;
        }
        if (scaleShift)
            text.remove_suffix(1);
    }
    if (text.empty())
        return std::nullopt;

    uint64_t value = 0;
    for (const char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        else if (dontCare && base == 2 && (c == 'x' || c == 'X'))
            digit = 0;
        else
            return std::nullopt;
        if (digit >= base || value > (UINT64_MAX - digit) / base)
            return std::nullopt;
        value = value * base + digit;
    }
    if (scaleShift && value > (UINT64_MAX >> scaleShift))
        return std::nullopt;
    return value << scaleShift;
}

namespace {

bool is(const XMLNode *node, const char *tag)
{
    return node && node->isElement() && std::strcmp(node->toElement()->tagName(), tag) == 0;
}

// All text pieces of the element joined.
QByteArray joinedText(const XMLElement *element)
{
    QByteArray text;
    for (const XMLNode *c = element->firstChild(); c; c = c->nextSibling()) {
        if (c->isData())
            text += static_cast<const XMLData *>(c)->data();
        else if (c->isCDATASection())
            text += static_cast<const XMLCDATASection *>(c)->CDATASection();
    }
    return text;
}

// The joined text of node's first child element of that tag; empty when there is none.
QByteArray getField(const XMLNode *node, const char *name)
{
    if (!node)
        return QByteArray();
    const XMLElement *child = node->firstChildElement(name);
    return child ? joinedText(child) : QByteArray();
}

// The field of node, or of fallback when node's is empty.
QByteArray getField(const XMLNode *node, const XMLNode *fallback, const char *name)
{
    QByteArray value = getField(node, name);
    if (value.isEmpty() && fallback)
        value = getField(fallback, name);
    return value;
}

const XMLElement *firstChild(const XMLNode *node, const XMLNode *fallback, const char *tag)
{
    if (const XMLElement *e = node ? node->firstChildElement(tag) : nullptr)
        return e;
    return fallback ? fallback->firstChildElement(tag) : nullptr;
}

// The first child element of parent with that tag whose "name" field equals name.
const XMLElement *childNamed(const XMLNode *parent, const char *tag, const QByteArray &name)
{
    for (const XMLElement *e = parent ? parent->firstChildElement(tag) : nullptr; e;
         e = e->nextSiblingElement(tag))
        if (getField(e, "name") == name)
            return e;
    return nullptr;
}

std::optional<uint64_t> number(const QByteArray &text)
{
    return svd::scaledInteger(std::string_view(text.constData(), std::size_t(text.size())));
}

uint64_t numberOrZero(const QByteArray &text)
{
    return number(text).value_or(0);
}

QByteArray decimal(uint64_t value)
{
    return QByteArray::number(qulonglong(value));
}

QByteArray hex(uint64_t value)
{
    return "0x" + QByteArray::number(qulonglong(value), 16).toUpper();
}

// An SVD address as a map's "start" expression: kept as written when the expression parser
// reads it alike (decimal without leading zeros, 0x hexadecimal), else the scaled number in
// hexadecimal; text that is no number at all stays as it is.
QByteArray addressExpression(const QByteArray &text)
{
    const QByteArray t = text.trimmed();
    bool plain = !t.isEmpty();
    if (t.size() > 2 && t[0] == '0' && t[1] == 'x') {
        for (qsizetype i = 2; i < t.size() && plain; ++i)
            plain = std::isxdigit(static_cast<unsigned char>(t[i]));
    } else {
        plain = plain && (t == "0" || t[0] != '0');
        for (qsizetype i = 0; i < t.size() && plain; ++i)
            plain = std::isdigit(static_cast<unsigned char>(t[i]));
    }
    if (plain)
        return t;
    if (const auto value = number(t))
        return hex(*value);
    return text;
}

// The map's access text for an SVD access value.
const char *accessOf(const QByteArray &svdAccess)
{
    if (svdAccess == "read-only")
        return "ReadOnly";
    if (svdAccess == "write-only" || svdAccess == "writeOnce")
        return "WriteOnly";
    return "Read/Write";
}

// The array part of a register or cluster: dim copies dimIncrement bytes apart, named by the
// dimIndex entries (a range "0-3" or a list "A,B,C") or by their number.
struct Array
{
    uint64_t dim = 1;
    uint64_t increment = 0;
    QList<QByteArray> index;

    Array(const XMLNode *node, const XMLNode *base)
    {
        const QByteArray dimText = getField(node, base, "dim");
        if (dimText.isEmpty())
            return;
        // A "dim" that is no number makes no element at all.
        dim = numberOrZero(dimText);
        if (dim > svd::maxArrayElements)
            throw SVDLimitExceeded{node->line(),
                                   "the array \"" + getField(node, "name") + "\" has " + decimal(dim)
                                       + " elements; at most " + decimal(svd::maxArrayElements)
                                       + " are allowed"};
        increment = numberOrZero(getField(node, base, "dimIncrement"));
        const QByteArray indexText = getField(node, base, "dimIndex");
        QList<QByteArray> range = indexText.split('-');
        range.removeAll(QByteArray());
        bool firstOk = false, lastOk = false;
        const qulonglong first = range.size() == 2 ? range[0].trimmed().toULongLong(&firstOk) : 0;
        const qulonglong last = range.size() == 2 ? range[1].trimmed().toULongLong(&lastOk) : 0;
        if (firstOk && lastOk) {
            // Only the first dim entries are ever used.
            for (qulonglong i = first; i <= last && uint64_t(index.size()) < dim; ++i)
                index.append(decimal(i));
        } else {
            index = indexText.split(',');
            index.removeAll(QByteArray());
        }
    }

    // The name of copy i: "%s" replaced by its index entry (or its number) in arrays.
    QByteArray name(QByteArray text, uint64_t i) const
    {
        if (increment == 0)
            return text;
        const qsizetype at = text.indexOf("%s");
        if (at >= 0)
            text.replace(at, 2, i < uint64_t(index.size()) ? index[qsizetype(i)].trimmed() : decimal(i));
        return text;
    }
};

class SVDReader
{
public:
    SVDReader(MemoryMap &map, const XMLDocument &document, const XMLElement *device, unsigned flags,
              uint64_t &made)
        : m_map(map), m_document(document), m_device(device), m_flags(flags), m_made(made)
    {
        m_width = getField(device, "width");
        m_size = getField(device, "size");
        m_access = getField(device, "access");
        m_resetValue = getField(device, "resetValue");
        m_resetMask = getField(device, "resetMask");
    }

    void describeDevice(MemoryMapElement *element)
    {
        set(element, "name", getField(m_device, "name"));
        if (!ignoreDescriptions())
            setNonEmpty(element, "description", getField(m_device, "description"));
    }

    void peripherals(MemoryMapElement *parent)
    {
        const XMLElement *list = m_device->firstChildElement("peripherals");
        if (!list)
            return;
        for (const XMLElement *p = list->firstChildElement("peripheral"); p;
             p = p->nextSiblingElement("peripheral"))
            peripheral(p, list, parent);
    }

private:
    // Nested clusters deeper than this are not read.
    static constexpr int maxClusterDepth = 32;

    struct Peripheral
    {
        MemoryMapElement *group;
        QByteArray prepend;
        QByteArray append;
        QByteArray size;
    };

    bool ignoreDescriptions() const { return m_flags & MemoryMap::IgnoreDescriptions; }

    void set(MemoryMapElement *element, const char *name, const QByteArray &value)
    {
        element->setAttribute(name, XMLNode::mkString(value.constData(), std::size_t(value.size())));
    }

    void setNonEmpty(MemoryMapElement *element, const char *name, const QByteArray &value)
    {
        if (!value.isEmpty())
            set(element, name, value);
    }

    // Counts one element (or cluster copy) against the limit of an import.
    void count(const XMLNode *source)
    {
        if (++m_made > svd::maxElements)
            throw SVDLimitExceeded{source->line(),
                                   "the map would hold more than " + decimal(svd::maxElements)
                                       + " registers, bit fields, enumerated values and cluster copies of devices"};
    }

    // A new last child of parent. The last child of each parent is remembered, so that
    // appending takes constant time however many siblings there are.
    MemoryMapElement *make(const char *tag, MemoryMapElement *parent, const XMLNode *source)
    {
        count(source);
        MemoryMapElement *element = m_map.createElement(tag);
        XMLNode *&last = m_lastChild[parent];
        if (last) {
            last->setNextSibling(element);
            element->setParent(parent);
        } else {
            parent->appendChild(element);
        }
        last = element;
        return element;
    }

    void peripheral(const XMLElement *p, const XMLElement *list, MemoryMapElement *parent)
    {
        MemoryMapElement *group = make("RegisterGroup", parent, p);
        const XMLElement *base = nullptr;
        if (const char *derivedFrom = p->attribute("derivedFrom"))
            base = childNamed(list, "peripheral", derivedFrom);
        set(group, "name", getField(p, "name"));
        set(group, "start", addressExpression(getField(p, "baseAddress")));
        if (!ignoreDescriptions())
            setNonEmpty(group, "description", getField(p, base, "description"));
        const Peripheral info{group, getField(p, base, "prependToName"),
                              getField(p, base, "appendToName"), getField(p, base, "size")};
        if (const XMLElement *registers = firstChild(p, base, "registers"))
            registerList(info, registers, 0, QByteArray(), 0);
    }

    // The registers of a "registers" or "cluster" element in document order. A cluster's
    // registers lie at the cluster's offset (plus dimIncrement per copy of a cluster array)
    // from the enclosing list's; the registers of a cluster array are named after the cluster
    // copy ("%s" replaced) and "_" so that the copies stay apart.
    void registerList(const Peripheral &info, const XMLElement *list, uint64_t offset,
                      const QByteArray &prefix, int depth)
    {
        for (const XMLNode *n = list->firstChild(); n; n = n->nextSibling()) {
            if (is(n, "register")) {
                reg(info, n->toElement(), list, offset, prefix);
            } else if (is(n, "cluster") && depth < maxClusterDepth) {
                const XMLElement *cluster = n->toElement();
                const Array array(cluster, nullptr);
                const uint64_t clusterOffset = offset + numberOrZero(getField(cluster, "addressOffset"));
                const QByteArray name = getField(cluster, "name");
                for (uint64_t i = 0; i < array.dim; ++i) {
                    count(cluster);
                    const QByteArray copyPrefix =
                        array.dim > 1 || array.increment ? prefix + array.name(name, i) + "_" : prefix;
                    registerList(info, cluster, clusterOffset + array.increment * i, copyPrefix, depth + 1);
                }
            }
        }
    }

    void reg(const Peripheral &info, const XMLElement *r, const XMLElement *list, uint64_t offset,
             const QByteArray &prefix)
    {
        const XMLElement *base = nullptr;
        if (const char *derivedFrom = r->attribute("derivedFrom"))
            base = childNamed(list, "register", derivedFrom);
        const Array array(r, base);

        QByteArray offsetText = getField(r, base, "addressOffset");
        offsetText = offset ? hex(offset + numberOrZero(offsetText)) : addressExpression(offsetText);

        QByteArray sizeText = getField(r, base, "size");
        for (const QByteArray *fallback : std::initializer_list<const QByteArray *>{&info.size, &m_size, &m_width})
            if (sizeText.isEmpty())
                sizeText = *fallback;
        uint64_t size = numberOrZero(sizeText);
        if (!(m_flags & MemoryMap::RegisterSizesInBytes))
            size /= 8;

        QByteArray access = getField(r, base, "access");
        if (access.isEmpty())
            access = m_access;
        const char *mapAccess = getField(r, "readAction").isEmpty() ? accessOf(access) : "None";
        const QByteArray name = getField(r, "name");
        const QByteArray description = ignoreDescriptions() ? QByteArray() : getField(r, base, "description");
        QByteArray resetValue = getField(r, base, "resetValue");
        if (resetValue.isEmpty())
            resetValue = m_resetValue;
        QByteArray resetMask = getField(r, base, "resetMask");
        if (resetMask.isEmpty())
            resetMask = m_resetMask;
        const XMLElement *fields = firstChild(r, base, "fields");

        for (uint64_t i = 0; i < array.dim; ++i) {
            MemoryMapElement *e = make("Register", info.group, r);
            set(e, "start", array.increment ? "+" + offsetText + "+" + decimal(array.increment * i)
                                            : "+" + offsetText);
            set(e, "size", decimal(size));
            set(e, "name", info.prepend + prefix + array.name(name, i) + info.append);
            e->setAttribute("access", mapAccess);
            setNonEmpty(e, "description", description);
            setNonEmpty(e, "reset_value", resetValue);
            setNonEmpty(e, "reset_mask", resetMask);
            for (const XMLElement *f = fields ? fields->firstChildElement("field") : nullptr; f;
                 f = f->nextSiblingElement("field"))
                field(f, e);
        }
    }

    void field(const XMLElement *f, MemoryMapElement *registerElement)
    {
        const XMLElement *base = nullptr;
        if (const char *derivedFrom = f->attribute("derivedFrom"))
            base = findAnywhere(m_fieldsByName, "field", derivedFrom);
        MemoryMapElement *e = make("BitField", registerElement, f);

        uint64_t lsb = 0, width = 0;
        const QByteArray bitOffset = getField(f, base, "bitOffset");
        const QByteArray bitRange = getField(f, base, "bitRange").trimmed();
        const QByteArray lsbText = getField(f, base, "lsb");
        if (!bitOffset.isEmpty()) {
            lsb = numberOrZero(bitOffset);
            width = numberOrZero(getField(f, base, "bitWidth"));
        } else if (!bitRange.isEmpty()) {
            // [msb:lsb]
            const QList<QByteArray> parts = bitRange.mid(1, bitRange.size() - 2).split(':');
            const uint64_t msb = numberOrZero(parts.value(0));
            lsb = numberOrZero(parts.value(1));
            width = msb >= lsb ? msb - lsb + 1 : 0;
        } else if (!lsbText.isEmpty()) {
            lsb = numberOrZero(lsbText);
            const uint64_t msb = numberOrZero(getField(f, base, "msb"));
            width = msb >= lsb ? msb - lsb + 1 : 0;
        }
        set(e, "start", decimal(lsb));
        set(e, "size", decimal(width));
        set(e, "name", getField(f, "name"));

        const XMLElement *values = firstChild(f, base, "enumeratedValues");
        if (values) {
            if (const char *derivedFrom = values->attribute("derivedFrom"))
                if (const XMLElement *named = findAnywhere(m_valuesByName, "enumeratedValues", derivedFrom))
                    values = named;
        }
        for (const XMLElement *v = values ? values->firstChildElement("enumeratedValue") : nullptr; v;
             v = v->nextSiblingElement("enumeratedValue")) {
            MemoryMapElement *en = make("Enum", e, v);
            set(en, "name", getField(v, "name"));
            set(en, "start", enumValue(getField(v, "value")));
        }
        if (!ignoreDescriptions())
            setNonEmpty(e, "description", getField(f, base, "description"));
    }

    // "#" marks a base-2 value, whose "x" digits (don't care) are written as 0.
    static QByteArray enumValue(const QByteArray &text)
    {
        const QByteArray t = text.trimmed();
        if (!t.startsWith('#'))
            return text;
        QByteArray digits = t.mid(1);
        for (char &c : digits)
            if (c == 'x' || c == 'X')
                c = '0';
        return "0b" + digits;
    }

    // The first element of the tag anywhere in the document (descendants before their parent,
    // siblings in document order) whose "name" field equals name. The index of every such
    // element is made on first use.
    const XMLElement *findAnywhere(std::optional<QHash<QByteArray, const XMLElement *>> &index,
                                   const char *tag, const char *name)
    {
        if (!index) {
            index.emplace();
            struct Pending
            {
                const XMLNode *node;
                bool childrenDone;
            };
            std::vector<Pending> stack;
            for (const XMLNode *top = m_document.root(); top; top = top->nextSibling())
                stack.push_back({top, false});
            std::reverse(stack.begin(), stack.end());
            while (!stack.empty()) {
                Pending &p = stack.back();
                if (!p.childrenDone) {
                    p.childrenDone = true;
                    std::vector<Pending> children;
                    for (const XMLNode *c = p.node->firstChild(); c; c = c->nextSibling())
                        if (c->isElement())
                            children.push_back({c, false});
                    stack.insert(stack.end(), children.rbegin(), children.rend());
                    continue;
                }
                const XMLNode *node = p.node;
                stack.pop_back();
                if (is(node, tag)) {
                    const XMLElement *nameElement = node->firstChildElement("name");
                    if (nameElement && !index->contains(joinedText(nameElement)))
                        index->insert(joinedText(nameElement), node->toElement());
                }
            }
        }
        return index->value(QByteArray(name), nullptr);
    }

    MemoryMap &m_map;
    const XMLDocument &m_document;
    const XMLElement *m_device;
    unsigned m_flags;
    QByteArray m_width, m_size, m_access, m_resetValue, m_resetMask;
    std::optional<QHash<QByteArray, const XMLElement *>> m_fieldsByName;
    std::optional<QHash<QByteArray, const XMLElement *>> m_valuesByName;
    QHash<const MemoryMapElement *, XMLNode *> m_lastChild;
    uint64_t &m_made;
};

} // namespace

bool MemoryMap::importSVD(const QString &fileName, unsigned flags)
{
    MemoryMapElement *processor = createElement("Processor");
    setRoot(processor);
    m_svdElementsMade = 0;
    const bool ok = loadSVD(fileName, processor, processor, flags);
    fixupAddresses(processor, 0);
    return ok;
}

bool MemoryMap::loadSVD(const QString &fileName, MemoryMapElement *element, MemoryMapElement *parent,
                        unsigned flags)
{
    m_svdError.clear();
    XMLDocument document(true);
    const QByteArray path = QFile::encodeName(fileName);
    if (!document.load(path.constData())) {
        m_svdError = document.errorLine() || std::strncmp(document.errorText(), "couldn't", 8) != 0
            ? QStringLiteral("%1:%2: %3").arg(fileName).arg(document.errorLine() + 1)
                  .arg(QString::fromUtf8(document.errorText()))
            : QString::fromUtf8(document.errorText());
        return false;
    }
    const XMLElement *device = nullptr;
    for (const XMLNode *top = document.root(); top && !device; top = top->nextSibling())
        if (is(top, "device"))
            device = top->toElement();
    if (!device) {
        m_svdError = QStringLiteral("%1: no device element").arg(fileName);
        return false;
    }
    Pool::CurrentScope current(this);
    // What parent held before, so that a failed import leaves it as it was.
    XMLNode *lastBefore = nullptr;
    for (XMLNode *c = parent ? parent->firstChild() : nullptr; c; c = c->nextSibling())
        lastBefore = c;
    const uint64_t madeBefore = m_svdElementsMade;
    try {
        SVDReader reader(*this, document, device, flags, m_svdElementsMade);
        if (element)
            reader.describeDevice(element);
        if (parent)
            reader.peripherals(parent);
    } catch (const SVDLimitExceeded &limit) {
        while (XMLNode *made = !parent ? nullptr : lastBefore ? lastBefore->nextSibling() : parent->firstChild())
            parent->removeChild(made);
        m_svdElementsMade = madeBefore;
        m_svdError = QStringLiteral("%1:%2: %3").arg(fileName).arg(limit.line + 1).arg(QString::fromUtf8(limit.what));
        return false;
    }
    return true;
}
