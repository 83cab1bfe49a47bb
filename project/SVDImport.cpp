// The CMSIS-SVD importer: one "RegisterGroup" per peripheral with its "Register", "BitField" and
// "Enum" elements. The file is streamed through the system's own XML parser, never held as a
// document: the parts of the device that the import reads are kept as compact records, and each
// peripheral is turned into map elements as soon as everything it refers to is known. What a
// "derivedFrom" names further on (and device defaults given after the peripherals) waits for the
// end of the device.
#include "project/SVDImport.h"

#include "expr/NumberText.h"
#include "foundation/XMLParser.h"
#include "project/MemoryMap.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cctype>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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

using Text = std::string_view;

uint64_t numberOrZero(Text text)
{
    return svd::scaledInteger(text).value_or(0);
}

QByteArray bytes(Text text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

// QByteArray::trimmed's white space.
bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

Text trimmed(Text t)
{
    while (!t.empty() && isAsciiSpace(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && isAsciiSpace(t.back()))
        t.remove_suffix(1);
    return t;
}

void appendDecimal(std::string &out, uint64_t value)
{
    out += toStringFromuint64(value, 10);
}

// "0x" and upper-case digits.
void appendHex(std::string &out, uint64_t value)
{
    out += "0x";
    for (const char *d = toStringFromuint64(value, 16); *d; ++d)
        out += char(std::toupper(static_cast<unsigned char>(*d)));
}

// An SVD address as a map's "start" expression, appended to out: kept as written when the
// expression parser reads it alike (decimal without leading zeros, 0x hexadecimal), else the
// scaled number in hexadecimal; text that is no number at all stays as it is.
void appendAddressExpression(std::string &out, Text text)
{
    const Text t = trimmed(text);
    bool plain = !t.empty();
    if (t.size() > 2 && t[0] == '0' && t[1] == 'x') {
        for (std::size_t i = 2; i < t.size() && plain; ++i)
            plain = std::isxdigit(static_cast<unsigned char>(t[i]));
    } else {
        plain = plain && (t == "0" || t[0] != '0');
        for (std::size_t i = 0; i < t.size() && plain; ++i)
            plain = std::isdigit(static_cast<unsigned char>(t[i]));
    }
    if (plain)
        out += t;
    else if (const auto value = svd::scaledInteger(t))
        appendHex(out, *value);
    else
        out += text;
}

// The map's access text for an SVD access value.
const char *accessOf(Text svdAccess)
{
    if (svdAccess == "read-only")
        return "ReadOnly";
    if (svdAccess == "write-only" || svdAccess == "writeOnce")
        return "WriteOnly";
    return "Read/Write";
}

// A copy in the current pool.
char *poolString(Text text)
{
    return text.empty() ? XMLNode::mkString("", 0) : XMLNode::mkString(text.data(), text.size());
}

// ---------------------------------------------------------------------------------------------
// Records of the SVD elements the import reads

enum class Kind : uint8_t {
    Device,
    PeripheralList, // the device's first "peripherals"
    Peripheral,
    RegisterList,   // a peripheral's first "registers"
    Register,
    Cluster,
    FieldList,      // a register's first "fields"
    Field,          // any "field" of the device
    EnumList,       // any "enumeratedValues" of the device
    EnumValue,
};

// The fields read of each kind, by slot; "name" is slot 0 of every kind that has fields.
constexpr Text deviceFields[] = {"name", "description", "width", "size", "access", "resetValue", "resetMask"};
constexpr Text peripheralFields[] = {"name", "baseAddress", "description", "prependToName", "appendToName", "size"};
constexpr Text registerFields[] = {"name", "dim", "dimIncrement", "dimIndex", "addressOffset", "size",
                                      "access", "readAction", "description", "resetValue", "resetMask"};
constexpr Text clusterFields[] = {"name", "dim", "dimIncrement", "dimIndex", "addressOffset"};
constexpr Text fieldFields[] = {"name", "bitOffset", "bitWidth", "bitRange", "lsb", "msb", "description"};
constexpr Text enumListFields[] = {"name"};
constexpr Text enumValueFields[] = {"name", "value"};

enum DeviceSlot { DName, DDescription, DWidth, DSize, DAccess, DResetValue, DResetMask };
enum PeripheralSlot { PName, PBaseAddress, PDescription, PPrepend, PAppend, PSize };
enum RegisterSlot { RName, RDim, RDimIncrement, RDimIndex, RAddressOffset, RSize, RAccess, RReadAction,
                    RDescription, RResetValue, RResetMask };
enum ClusterSlot { CName, CDim, CDimIncrement, CDimIndex, CAddressOffset };
enum FieldSlot { FName, FBitOffset, FBitWidth, FBitRange, FLsb, FMsb, FDescription };
enum EnumValueSlot { VName, VValue };

// The child elements that get records of their own ("field" and "enumeratedValues" get one
// wherever they stand): first, the parent's first child of that tag; otherwise every child of
// that tag, in order.
struct ChildRule
{
    Kind parent;
    Text tag;
    Kind child;
    bool first;
};

constexpr ChildRule childRules[] = {
    {Kind::Device, "peripherals", Kind::PeripheralList, true},
    {Kind::PeripheralList, "peripheral", Kind::Peripheral, false},
    {Kind::Peripheral, "registers", Kind::RegisterList, true},
    {Kind::RegisterList, "register", Kind::Register, false},
    {Kind::RegisterList, "cluster", Kind::Cluster, false},
    {Kind::Cluster, "register", Kind::Register, false},
    {Kind::Cluster, "cluster", Kind::Cluster, false},
    {Kind::Register, "fields", Kind::FieldList, true},
    {Kind::EnumList, "enumeratedValue", Kind::EnumValue, false},
};

struct FieldNames
{
    const Text *names;
    int count;
};

template<std::size_t N>
constexpr FieldNames fieldNames(const Text (&names)[N])
{
    return {names, int(N)};
}

FieldNames fieldsOf(Kind kind)
{
    switch (kind) {
    case Kind::Device: return fieldNames(deviceFields);
    case Kind::Peripheral: return fieldNames(peripheralFields);
    case Kind::Register: return fieldNames(registerFields);
    case Kind::Cluster: return fieldNames(clusterFields);
    case Kind::Field: return fieldNames(fieldFields);
    case Kind::EnumList: return fieldNames(enumListFields);
    case Kind::EnumValue: return fieldNames(enumValueFields);
    default: return {nullptr, 0};
    }
}

struct Record
{
    Kind kind;
    bool hasDerivedFrom = false;
    uint8_t listDepth = 0;   // of a register list or cluster: clusters nested in it
    uint32_t seen = 0;       // the fields whose first element has been met
    int line = 0;
    Text derivedFrom;
    Text *fields = nullptr;
    Record *sub = nullptr;   // the first "peripherals", "registers", "fields" or "enumeratedValues"
    Record *first = nullptr; // the children of a list, in document order
    Record *last = nullptr;
    Record *next = nullptr;

    Text field(int slot) const { return fields[slot]; }
    bool has(int slot) const { return seen & (1u << slot); }
    // The field, or the base's when this one's is empty.
    Text field(int slot, const Record *base) const
    {
        const Text t = fields[slot];
        return t.empty() && base ? base->fields[slot] : t;
    }
    void append(Record *child)
    {
        (last ? last->next : first) = child;
        last = child;
    }
};

// Stable storage for the records and the texts of one device, in blocks.
class Store
{
public:
    Record *make(Kind kind, int line)
    {
        if (m_recordsLeft == 0) {
            m_recordsLeft = blockSize(m_records, recordBlock);
            m_recordBlocks.push_back(std::make_unique<Record[]>(m_recordsLeft));
            m_nextRecord = m_recordBlocks.back().get();
        }
        Record &r = *m_nextRecord++;
        --m_recordsLeft;
        ++m_records;
        r.kind = kind;
        r.line = line;
        if (const int n = fieldsOf(kind).count) {
            if (m_fieldsLeft < std::size_t(n)) {
                m_fieldsLeft = blockSize(m_fields, fieldBlock);
                m_fieldBlocks.push_back(std::make_unique<Text[]>(m_fieldsLeft));
                m_nextFields = m_fieldBlocks.back().get();
            }
            r.fields = m_nextFields;
            m_nextFields += n;
            m_fieldsLeft -= std::size_t(n);
            m_fields += std::size_t(n);
        }
        return &r;
    }

    // A copy in the current pool, zero-terminated, for texts that become attribute values as
    // they stand: the map's elements then share it.
    static Text keepInPool(const std::string &text)
    {
        return text.empty() ? Text() : Text(XMLNode::mkString(text.data(), text.size()), text.size());
    }

    Text keep(const std::string &text)
    {
        if (text.empty())
            return Text();
        if (text.size() > m_textLeft) {
            const std::size_t size = std::max(blockSize(m_text, textBlock), text.size());
            // Left uninitialised: only what is copied in is ever read.
            m_textBlocks.emplace_back(new char[size]);
            m_nextText = m_textBlocks.back().get();
            m_textLeft = size;
        }
        std::memcpy(m_nextText, text.data(), text.size());
        const Text kept(m_nextText, text.size());
        m_nextText += text.size();
        m_textLeft -= text.size();
        m_text += text.size();
        return kept;
    }

    std::size_t records() const { return m_records; }

private:
    // Blocks grow with what is stored up to a largest size, so that a small device costs
    // little and a large one few allocations.
    static std::size_t blockSize(std::size_t stored, std::size_t largest)
    {
        return std::min(largest, std::max<std::size_t>(64, stored));
    }

    static constexpr std::size_t recordBlock = 1024;
    static constexpr std::size_t fieldBlock = 4096;
    static constexpr std::size_t textBlock = 64 << 10;
    std::vector<std::unique_ptr<Record[]>> m_recordBlocks;
    Record *m_nextRecord = nullptr;
    std::size_t m_recordsLeft = 0;
    std::size_t m_records = 0;
    std::vector<std::unique_ptr<Text[]>> m_fieldBlocks;
    Text *m_nextFields = nullptr;
    std::size_t m_fieldsLeft = 0;
    std::size_t m_fields = 0;
    std::vector<std::unique_ptr<char[]>> m_textBlocks;
    char *m_nextText = nullptr;
    std::size_t m_textLeft = 0;
    std::size_t m_text = 0;
};

// The array part of a register or cluster: dim copies dimIncrement bytes apart, named by the
// dimIndex entries (a range "0-3" or a list "A,B,C") or by their number.
struct Array
{
    uint64_t dim = 1;
    uint64_t increment = 0;
    QList<QByteArray> index;

    // Slots of dim, dimIncrement and dimIndex are those of registers and clusters alike.
    Array(const Record *node, const Record *base)
    {
        static_assert(int(RDim) == int(CDim) && int(RDimIncrement) == int(CDimIncrement)
                      && int(RDimIndex) == int(CDimIndex));
        const Text dimText = node->field(RDim, base);
        if (dimText.empty())
            return;
        // A "dim" that is no number, or none from 1 up, fails the import: an array read as no
        // element at all would pass for a device without it.
        const std::optional<uint64_t> value = svd::scaledInteger(dimText);
        if (!value || *value == 0) {
            std::string what = "the array \"";
            what += node->field(RName);
            what += "\" has the dim \"";
            what += dimText.substr(0, 64);
            what += "\", which is no number from 1 to ";
            appendDecimal(what, svd::maxArrayElements);
            throw SVDLimitExceeded{node->line, QByteArray::fromStdString(what)};
        }
        dim = *value;
        if (dim > svd::maxArrayElements) {
            std::string what = "the array \"";
            what += node->field(RName);
            what += "\" has ";
            appendDecimal(what, dim);
            what += " elements; at most ";
            appendDecimal(what, svd::maxArrayElements);
            what += " are allowed";
            throw SVDLimitExceeded{node->line, QByteArray::fromStdString(what)};
        }
        increment = numberOrZero(node->field(RDimIncrement, base));
        const QByteArray indexText = bytes(node->field(RDimIndex, base));
        QList<QByteArray> range = indexText.split('-');
        range.removeAll(QByteArray());
        bool firstOk = false, lastOk = false;
        const qulonglong first = range.size() == 2 ? range[0].trimmed().toULongLong(&firstOk) : 0;
        const qulonglong last = range.size() == 2 ? range[1].trimmed().toULongLong(&lastOk) : 0;
        if (firstOk && lastOk) {
            // Only the first dim entries are ever used.
            for (qulonglong i = first; i <= last && uint64_t(index.size()) < dim; ++i)
                index.append(QByteArray::number(i));
        } else {
            index = indexText.split(',');
            index.removeAll(QByteArray());
        }
    }

    // Whether the copies' names differ from text.
    bool renames(Text text) const { return increment != 0 && text.find("%s") != Text::npos; }

    // Appends the name of copy i: "%s" replaced by its index entry (or its number) in arrays.
    void appendName(std::string &out, Text text, uint64_t i) const
    {
        const std::size_t at = increment == 0 ? Text::npos : text.find("%s");
        if (at == Text::npos) {
            out += text;
            return;
        }
        out += text.substr(0, at);
        if (i < uint64_t(index.size())) {
            const QByteArray entry = index[qsizetype(i)].trimmed();
            out.append(entry.constData(), std::size_t(entry.size()));
        } else {
            appendDecimal(out, i);
        }
        out += text.substr(at + 2);
    }
};

// Appends children to a parent in constant time.
struct Appender
{
    MemoryMapElement *parent;
    XMLNode *last = nullptr;

    void append(MemoryMapElement *element)
    {
        if (last) {
            last->setNextSibling(element);
            element->setParent(parent);
        } else {
            parent->appendChild(element);
        }
        last = element;
    }
};

// One top-level "device" element being read: its records, the indexes its derivedFrom
// attributes are looked up in, and the register groups made of it so far.
struct Device
{
    Store store;
    Record *device = nullptr;
    // The first "field" and "enumeratedValues" of each name in the order their elements end
    // (descendants before their parent), and the first peripheral of each name in the list.
    std::unordered_map<Text, const Record *> fieldsByName;
    std::unordered_map<Text, const Record *> valuesByName;
    std::unordered_map<Text, const Record *> peripheralsByName;
    // The registers of each register list by name, made on the first lookup in the list.
    std::unordered_map<const Record *, std::unordered_map<Text, const Record *>> registersByList;
    // Peripherals that wait for the end of the device: the first one that refers forward and
    // every one after it, so that elements are made in document order.
    std::vector<const Record *> waiting;
    std::vector<MemoryMapElement *> groups;
    uint64_t made = 0; // the map's element count with this device's elements
    std::optional<SVDLimitExceeded> failure;
};

// How an open SVD element is read.
enum class Role : uint8_t { Ignored, Record, Capture };

struct Frame
{
    Role role;
    int slot = 0;           // Capture: the field
    Record *record = nullptr; // Record: the element's record; Capture: the record the text is of
    std::size_t capture = 0; // Capture: the index of its text buffer
    int line = 0;           // Capture: of the element
};

class SVDStreamReader : public XMLEventSink
{
public:
    // Nested clusters deeper than this are not read.
    static constexpr int maxClusterDepth = 32;

    SVDStreamReader(MemoryMap &map, MemoryMapElement *parent, unsigned flags, uint64_t madeBefore)
        : m_map(map), m_parent(parent), m_flags(flags), m_madeBefore(madeBefore)
    {
    }

    // The device that is the document's root: the top-level element that ended last, when that
    // element is a device; null otherwise.
    Device *root() const { return m_root.get(); }
    // Removes the groups of a device left open at the end of the text (and of the root too,
    // with everything set).
    void dropGroups(bool everything)
    {
        if (m_current)
            removeGroups(*m_current);
        if (everything && m_root)
            removeGroups(*m_root);
    }

    void startElement(std::string_view tag, int line) override
    {
        const std::size_t depth = m_frames.size();
        if (depth == 0) {
            if (tag == "device") {
                m_current = std::make_unique<Device>();
                m_current->made = m_madeBefore;
                m_current->device = m_current->store.make(Kind::Device, line);
                m_frames.push_back({Role::Record, 0, m_current->device});
            } else {
                m_frames.push_back({Role::Ignored});
            }
            return;
        }
        if (!m_current || m_current->failure) {
            m_frames.push_back({Role::Ignored});
            return;
        }
        if (depth >= svd::maxDepth) {
            fail(line, "the element <" + QByteArray(tag.data(), qsizetype(std::min<std::size_t>(tag.size(), 64)))
                           + "> nests deeper than " + QByteArray::number(qulonglong(svd::maxDepth)) + " levels");
            m_frames.push_back({Role::Ignored});
            return;
        }
        const Frame &parent = m_frames.back();
        Record *p = parent.role == Role::Record ? parent.record : nullptr;
        const Kind pk = p ? p->kind : Kind::Device;
        Record *r = nullptr;
        if (tag == "field") {
            r = make(Kind::Field, line);
            if (p && pk == Kind::FieldList)
                p->append(r);
        } else if (tag == "enumeratedValues") {
            r = make(Kind::EnumList, line);
            if (p && pk == Kind::Field && !p->sub)
                p->sub = r;
        } else if (p) {
            for (const ChildRule &rule : childRules) {
                if (rule.parent != pk || tag != rule.tag)
                    continue;
                if ((rule.first && p->sub) || (rule.child == Kind::Cluster && p->listDepth >= maxClusterDepth))
                    break;
                r = make(rule.child, line);
                if (rule.first)
                    p->sub = r;
                else
                    p->append(r);
                if (rule.child == Kind::Cluster)
                    r->listDepth = uint8_t(p->listDepth + 1);
                break;
            }
            if (!r) {
                const int slot = slotOf(pk, tag);
                if (slot >= 0 && !p->has(slot)) {
                    p->seen |= 1u << slot;
                    if (m_captures.size() <= m_openCaptures)
                        m_captures.emplace_back();
                    m_captures[m_openCaptures].clear();
                    m_frames.push_back({Role::Capture, slot, p, m_openCaptures++, line});
                    return;
                }
            }
        }
        if (r)
            m_frames.push_back({Role::Record, 0, r});
        else
            m_frames.push_back({Role::Ignored});
    }

    void attribute(std::string_view name, const char *valueBegin, const char *valueEnd) override
    {
        const Frame &f = m_frames.back();
        if (f.role != Role::Record || name != "derivedFrom")
            return;
        Record *r = f.record;
        if (r->kind != Kind::Peripheral && r->kind != Kind::Register && r->kind != Kind::Field
            && r->kind != Kind::EnumList)
            return;
        m_scratch.clear();
        XMLParser::decodeTo(m_scratch, valueBegin, valueEnd, false);
        if (m_scratch.size() > svd::maxNameLength) {
            fail(r->line, "the derivedFrom attribute is " + QByteArray::number(qulonglong(m_scratch.size()))
                              + " bytes long; at most " + QByteArray::number(qulonglong(svd::maxNameLength))
                              + " are allowed");
            return;
        }
        r->hasDerivedFrom = true;
        r->derivedFrom = m_current->store.keep(m_scratch);
    }

    void text(const char *begin, const char *end) override
    {
        const Frame &f = m_frames.back();
        if (f.role == Role::Capture)
            collect(f, begin, end, true);
    }

    void cdata(const char *begin, const char *end) override
    {
        const Frame &f = m_frames.back();
        if (f.role == Role::Capture)
            collect(f, begin, end, false);
    }

    void endElement() override
    {
        const Frame f = m_frames.back();
        m_frames.pop_back();
        Device *d = m_current.get();
        if (m_frames.empty()) {
            // A top-level element ended: it is the root unless another one ends after it, and
            // the device that was the root before can be it no more.
            if (d && !d->failure)
                finishDevice(*d);
            if (m_root)
                removeGroups(*m_root);
            m_root = std::move(m_current);
            return;
        }
        if (f.role == Role::Capture) {
            --m_openCaptures;
            if (!d || d->failure)
                return;
            std::string &text = m_captures[f.capture];
            if (m_flags & MemoryMap::IgnoreDescriptions && isDescription(f.record->kind, f.slot))
                return;
            const std::size_t limit = f.slot == 0 || (f.record->kind == Kind::Peripheral
                                                      && (f.slot == PPrepend || f.slot == PAppend))
                ? svd::maxNameLength
                : svd::maxTextLength;
            if (text.size() > limit) {
                const Text tag = fieldsOf(f.record->kind).names[f.slot];
                fail(f.line, "the " + bytes(tag) + " element holds "
                                        + QByteArray::number(qulonglong(text.size())) + " bytes; at most "
                                        + QByteArray::number(qulonglong(limit)) + " are allowed");
                return;
            }
            f.record->fields[f.slot] = isShared(f.record->kind, f.slot) ? Store::keepInPool(text) : d->store.keep(text);
            return;
        }
        if (f.role != Role::Record || !d || d->failure)
            return;
        Record *r = f.record;
        switch (r->kind) {
        case Kind::Field:
            if (r->has(FName))
                d->fieldsByName.try_emplace(r->field(FName), r);
            break;
        case Kind::EnumList:
            if (r->has(0))
                d->valuesByName.try_emplace(r->field(0), r);
            break;
        case Kind::Peripheral:
            {
                d->peripheralsByName.try_emplace(r->field(PName), r);
                if (d->waiting.empty() && settled(*d, r))
                    build(*d, r);
                else
                    d->waiting.push_back(r);
            }
            break;
        default:
            break;
        }
    }

private:
    static int slotOf(Kind kind, std::string_view tag)
    {
        const FieldNames names = fieldsOf(kind);
        for (int i = 0; i < names.count; ++i)
            if (tag == names.names[i])
                return i;
        return -1;
    }

    // Fields whose text is written to the map unchanged: kept in the map's pool and shared.
    static bool isShared(Kind kind, int slot)
    {
        switch (kind) {
        case Kind::Device: return slot == DName || slot == DDescription || slot == DResetValue || slot == DResetMask;
        case Kind::Peripheral: return slot == PName || slot == PDescription;
        case Kind::Register: return slot == RName || slot == RDescription || slot == RResetValue || slot == RResetMask;
        case Kind::Field: return slot == FName || slot == FDescription;
        case Kind::EnumValue: return true;
        default: return false;
        }
    }

    static bool isDescription(Kind kind, int slot)
    {
        return (kind == Kind::Peripheral && slot == PDescription) || (kind == Kind::Register && slot == RDescription)
            || (kind == Kind::Field && slot == FDescription);
    }

    Record *make(Kind kind, int line)
    {
        if (m_current->store.records() >= svd::maxElements)
            fail(line, "the device holds more than " + QByteArray::number(qulonglong(svd::maxElements))
                           + " peripherals, registers, clusters, fields and enumerated values");
        return m_current->store.make(kind, line);
    }

    void collect(const Frame &f, const char *begin, const char *end, bool decode)
    {
        std::string &text = m_captures[f.capture];
        // Past the longest text allowed nothing more is kept: the element fails when it ends.
        if (text.size() > svd::maxTextLength)
            return;
        if (decode)
            XMLParser::decodeTo(text, begin, end, true);
        else
            text.append(begin, std::size_t(end - begin));
    }

    void fail(int line, const QByteArray &what)
    {
        if (m_current && !m_current->failure)
            m_current->failure = SVDLimitExceeded{line, what};
    }

    // -----------------------------------------------------------------------------------------
    // Resolving references

    const Record *peripheralBase(Device &d, const Record *p) const
    {
        if (!p->hasDerivedFrom)
            return nullptr;
        const auto it = d.peripheralsByName.find(p->derivedFrom);
        return it == d.peripheralsByName.end() ? nullptr : it->second;
    }

    // The first register of the list with that name.
    const Record *registerNamed(Device &d, const Record *list, Text name) const
    {
        auto [it, made] = d.registersByList.try_emplace(list);
        if (made)
            for (const Record *c = list->first; c; c = c->next)
                if (c->kind == Kind::Register)
                    it->second.try_emplace(c->field(RName), c);
        const auto found = it->second.find(name);
        return found == it->second.end() ? nullptr : found->second;
    }

    static const Record *lookup(const std::unordered_map<Text, const Record *> &index, Text name)
    {
        const auto it = index.find(name);
        return it == index.end() ? nullptr : it->second;
    }

    // Whether the peripheral can be made now: every peripheral, field and enumeration it refers
    // to has been read, and every device default it falls back on.
    bool settled(Device &d, const Record *p) const
    {
        const Record *base = peripheralBase(d, p);
        if (p->hasDerivedFrom && !base)
            return false;
        const Record *list = p->sub ? p->sub : base ? base->sub : nullptr;
        return !list || settledList(d, list, p->field(PSize, base));
    }

    bool settledList(Device &d, const Record *list, Text peripheralSize) const
    {
        const Record *device = d.device;
        for (const Record *c = list->first; c; c = c->next) {
            if (c->kind == Kind::Cluster) {
                if (!settledList(d, c, peripheralSize))
                    return false;
                continue;
            }
            const Record *base = c->hasDerivedFrom ? registerNamed(d, list, c->derivedFrom) : nullptr;
            if (c->field(RSize, base).empty() && peripheralSize.empty()
                && (!device->has(DSize) || (device->field(DSize).empty() && !device->has(DWidth))))
                return false;
            if (c->field(RAccess, base).empty() && !device->has(DAccess))
                return false;
            if (c->field(RResetValue, base).empty() && !device->has(DResetValue))
                return false;
            if (c->field(RResetMask, base).empty() && !device->has(DResetMask))
                return false;
            const Record *fields = c->sub ? c->sub : base ? base->sub : nullptr;
            for (const Record *f = fields ? fields->first : nullptr; f; f = f->next) {
                const Record *fieldBase = f->hasDerivedFrom ? lookup(d.fieldsByName, f->derivedFrom) : nullptr;
                if (f->hasDerivedFrom && !fieldBase)
                    return false;
                const Record *values = f->sub ? f->sub : fieldBase ? fieldBase->sub : nullptr;
                if (values && values->hasDerivedFrom && !lookup(d.valuesByName, values->derivedFrom))
                    return false;
            }
        }
        return true;
    }

    // -----------------------------------------------------------------------------------------
    // Making the map's elements

    struct Peripheral
    {
        Appender group;
        Text prepend;
        Text append;
        Text size;
    };

    bool ignoreDescriptions() const { return m_flags & MemoryMap::IgnoreDescriptions; }

    static void set(MemoryMapElement *element, const char *name, Text value)
    {
        element->setAttribute(name, poolString(value));
    }

    // value is a shared field (see isShared): its text is used, not copied.
    static void setShared(MemoryMapElement *element, const char *name, Text value)
    {
        element->setAttribute(name, value.empty() ? "" : value.data());
    }

    static void setNonEmpty(MemoryMapElement *element, const char *name, Text value)
    {
        if (!value.empty())
            setShared(element, name, value);
    }

    // Counts one element (or cluster copy) against the limit of an import.
    static void count(Device &d, const Record *source)
    {
        if (++d.made > svd::maxElements)
            throw SVDLimitExceeded{source->line,
                                   "the map would hold more than " + QByteArray::number(qulonglong(svd::maxElements))
                                       + " registers, bit fields, enumerated values and cluster copies of devices"};
    }

    MemoryMapElement *make(Device &d, const char *tag, Appender &to, const Record *source)
    {
        count(d, source);
        MemoryMapElement *element = m_map.createElement(tag);
        to.append(element);
        return element;
    }

    void build(Device &d, const Record *p)
    {
        if (!m_parent)
            return;
        try {
            Appender parent{m_parent, m_lastGroup};
            MemoryMapElement *group = make(d, "RegisterGroup", parent, p);
            m_lastGroup = group;
            d.groups.push_back(group);
            const Record *base = peripheralBase(d, p);
            setShared(group, "name", p->field(PName));
            m_text.clear();
            appendAddressExpression(m_text, p->field(PBaseAddress));
            set(group, "start", m_text);
            if (!ignoreDescriptions())
                setNonEmpty(group, "description", p->field(PDescription, base));
            Peripheral info{Appender{group}, p->field(PPrepend, base), p->field(PAppend, base),
                            p->field(PSize, base)};
            if (const Record *registers = p->sub ? p->sub : base ? base->sub : nullptr)
                registerList(d, info, registers, 0, std::string());
        } catch (const SVDLimitExceeded &limit) {
            d.failure = limit;
        }
    }

    // The registers of a "registers" or "cluster" element in document order. A cluster's
    // registers lie at the cluster's offset (plus dimIncrement per copy of a cluster array)
    // from the enclosing list's; the registers of a cluster array are named after the cluster
    // copy ("%s" replaced) and "_" so that the copies stay apart.
    void registerList(Device &d, Peripheral &info, const Record *list, uint64_t offset, const std::string &prefix)
    {
        for (const Record *c = list->first; c; c = c->next) {
            if (c->kind == Kind::Register) {
                reg(d, info, c, list, offset, prefix);
                continue;
            }
            const Array array(c, nullptr);
            const uint64_t clusterOffset = offset + numberOrZero(c->field(CAddressOffset));
            for (uint64_t i = 0; i < array.dim; ++i) {
                count(d, c);
                std::string copyPrefix = prefix;
                if (array.dim > 1 || array.increment) {
                    array.appendName(copyPrefix, c->field(CName), i);
                    copyPrefix += '_';
                }
                registerList(d, info, c, clusterOffset + array.increment * i, copyPrefix);
            }
        }
    }

    void reg(Device &d, Peripheral &info, const Record *r, const Record *list, uint64_t offset,
             const std::string &prefix)
    {
        const Record *device = d.device;
        const Record *base = r->hasDerivedFrom ? registerNamed(d, list, r->derivedFrom) : nullptr;
        const Array array(r, base);

        std::string offsetText;
        if (offset) {
            appendHex(offsetText, offset + numberOrZero(r->field(RAddressOffset, base)));
        } else {
            appendAddressExpression(offsetText, r->field(RAddressOffset, base));
        }

        Text sizeText = r->field(RSize, base);
        for (const Text fallback : {info.size, device->field(DSize), device->field(DWidth)})
            if (sizeText.empty())
                sizeText = fallback;
        uint64_t size = numberOrZero(sizeText);
        if (!(m_flags & MemoryMap::RegisterSizesInBytes))
            size /= 8;
        std::string sizeDecimal;
        appendDecimal(sizeDecimal, size);

        Text access = r->field(RAccess, base);
        if (access.empty())
            access = device->field(DAccess);
        const char *mapAccess = r->field(RReadAction).empty() ? accessOf(access) : "None";
        const Text name = r->field(RName);
        const Text description = ignoreDescriptions() ? Text() : r->field(RDescription, base);
        Text resetValue = r->field(RResetValue, base);
        if (resetValue.empty())
            resetValue = device->field(DResetValue);
        Text resetMask = r->field(RResetMask, base);
        if (resetMask.empty())
            resetMask = device->field(DResetMask);
        const Record *fields = r->sub ? r->sub : base ? base->sub : nullptr;

        for (uint64_t i = 0; i < array.dim; ++i) {
            MemoryMapElement *e = make(d, "Register", info.group, r);
            m_text = "+";
            m_text += offsetText;
            if (array.increment) {
                m_text += '+';
                appendDecimal(m_text, array.increment * i);
            }
            set(e, "start", m_text);
            set(e, "size", sizeDecimal);
            if (info.prepend.empty() && prefix.empty() && info.append.empty() && !array.renames(name)) {
                setShared(e, "name", name);
            } else {
                m_text.assign(info.prepend);
                m_text += prefix;
                array.appendName(m_text, name, i);
                m_text += info.append;
                set(e, "name", m_text);
            }
            e->setAttribute("access", mapAccess);
            setNonEmpty(e, "description", description);
            setNonEmpty(e, "reset_value", resetValue);
            setNonEmpty(e, "reset_mask", resetMask);
            Appender bitFields{e};
            for (const Record *f = fields ? fields->first : nullptr; f; f = f->next)
                field(d, f, bitFields);
        }
    }

    void field(Device &d, const Record *f, Appender &registerElement)
    {
        const Record *base = f->hasDerivedFrom ? lookup(d.fieldsByName, f->derivedFrom) : nullptr;
        MemoryMapElement *e = make(d, "BitField", registerElement, f);

        uint64_t lsb = 0, width = 0;
        const Text bitOffset = f->field(FBitOffset, base);
        const Text bitRange = trimmed(f->field(FBitRange, base));
        const Text lsbText = f->field(FLsb, base);
        if (!bitOffset.empty()) {
            lsb = numberOrZero(bitOffset);
            width = numberOrZero(f->field(FBitWidth, base));
        } else if (!bitRange.empty()) {
            // [msb:lsb]
            const QList<QByteArray> parts = bytes(bitRange).mid(1, qsizetype(bitRange.size()) - 2).split(':');
            const QByteArray msbText = parts.value(0), lsbPart = parts.value(1);
            const uint64_t msb = numberOrZero(Text(msbText.constData(), std::size_t(msbText.size())));
            lsb = numberOrZero(Text(lsbPart.constData(), std::size_t(lsbPart.size())));
            width = msb >= lsb ? msb - lsb + 1 : 0;
        } else if (!lsbText.empty()) {
            lsb = numberOrZero(lsbText);
            const uint64_t msb = numberOrZero(f->field(FMsb, base));
            width = msb >= lsb ? msb - lsb + 1 : 0;
        }
        m_text.clear();
        appendDecimal(m_text, lsb);
        set(e, "start", m_text);
        m_text.clear();
        appendDecimal(m_text, width);
        set(e, "size", m_text);
        setShared(e, "name", f->field(FName));

        const Record *values = f->sub ? f->sub : base ? base->sub : nullptr;
        if (values && values->hasDerivedFrom)
            if (const Record *named = lookup(d.valuesByName, values->derivedFrom))
                values = named;
        Appender enums{e};
        for (const Record *v = values ? values->first : nullptr; v; v = v->next) {
            MemoryMapElement *en = make(d, "Enum", enums, v);
            setShared(en, "name", v->field(VName));
            setEnumValue(en, v->field(VValue));
        }
        if (!ignoreDescriptions())
            setNonEmpty(e, "description", f->field(FDescription, base));
    }

    // "#" marks a base-2 value, whose "x" digits (don't care) are written as 0.
    void setEnumValue(MemoryMapElement *element, Text text)
    {
        const Text t = trimmed(text);
        if (t.empty() || t.front() != '#') {
            setShared(element, "start", text);
            return;
        }
        m_text = "0b";
        for (const char c : t.substr(1))
            m_text += c == 'x' || c == 'X' ? '0' : c;
        set(element, "start", m_text);
    }

    // -----------------------------------------------------------------------------------------

    void finishDevice(Device &d)
    {
        for (const Record *p : d.waiting) {
            if (d.failure)
                break;
            build(d, p);
        }
        d.waiting.clear();
    }

    void removeGroups(Device &d)
    {
        if (d.groups.empty())
            return;
        for (MemoryMapElement *g : d.groups)
            m_parent->removeChild(g);
        d.groups.clear();
        // The next group is appended after whatever the parent holds now.
        m_lastGroup = nullptr;
    }

    MemoryMap &m_map;
    MemoryMapElement *m_parent;
    unsigned m_flags;
    uint64_t m_madeBefore;
    std::unique_ptr<Device> m_current; // the top-level device being read
    std::unique_ptr<Device> m_root;
    XMLNode *m_lastGroup = nullptr;
    std::vector<Frame> m_frames;
    std::vector<std::string> m_captures;
    std::size_t m_openCaptures = 0;
    std::string m_scratch;
    std::string m_text;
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
    const QByteArray path = QFile::encodeName(fileName);
    Pool::CurrentScope current(this);
    SVDStreamReader reader(*this, parent, flags, m_svdElementsMade);
    XMLFileStream stream;
    const bool parsed = stream.parse(path.constData(), reader);
    if (!parsed) {
        reader.dropGroups(true);
        m_svdError = stream.errorLine() || std::strncmp(stream.errorText().c_str(), "couldn't", 8) != 0
            ? QStringLiteral("%1:%2: %3").arg(fileName).arg(stream.errorLine() + 1)
                  .arg(QString::fromUtf8(stream.errorText().c_str()))
            : QString::fromUtf8(stream.errorText().c_str());
        return false;
    }
    Device *device = stream.hasRoot() ? reader.root() : nullptr;
    if (!device) {
        reader.dropGroups(true);
        m_svdError = QStringLiteral("%1: no device element").arg(fileName);
        return false;
    }
    reader.dropGroups(false);
    if (element) {
        const Record *d = device->device;
        const Text name = d->field(DName), description = d->field(DDescription);
        element->setAttribute("name", name.empty() ? "" : name.data());
        if (!(flags & IgnoreDescriptions) && !description.empty())
            element->setAttribute("description", description.data());
    }
    if (device->failure) {
        reader.dropGroups(true);
        m_svdError = QStringLiteral("%1:%2: %3").arg(fileName).arg(device->failure->line + 1)
                         .arg(QString::fromUtf8(device->failure->what));
        return false;
    }
    m_svdElementsMade = device->made;
    return true;
}
