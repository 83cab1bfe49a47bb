/*
 * Builds the list of register groups a registers window can offer and, on request, the rows behind
 * one group. Groups come from an XML description (loadCpuRegisters) and a memory map
 * (addMemoryMap); both are indexed by name with raw pointers into trees the catalogue keeps alive.
 * Rows are not stored: xmlRows and memoryMapRows walk the tree at each call and flatten it into
 * steps. setServices has to come before loading, since XML conditions are tested during the load.
 * The free functions work on names alone: naturalOrder sorts them, findGroups cuts the sorted list
 * into families, and popupColumns lays these out.
 */
#include "ide/targetviews/core/RegisterGroups.h"

#include "foundation/XMLDocument.h"
#include "project/MemoryMap.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

const char *attr(const XMLElement *e, const char *name)
{
    // A missing attribute becomes an empty text, so callers can pass the result to strcmp or
    // strtoul without a null test.
    const char *v = e->attribute(name);
    return v ? v : "";
}

bool isYes(const XMLElement *e, const char *name)
{
    return std::strcmp(attr(e, name), "Yes") == 0;
}

// A number in C notation (decimal, "0x" hexadecimal, leading-0 octal); what cannot be read
// counts as 0, so an element that lacks the attribute reads as 0.
unsigned cNumber(const char *text)
{
    return unsigned(std::strtoul(text, nullptr, 0));
}

// The match is exact and case-sensitive; any other word, or a missing attribute, counts as
// read/write (0).
int accessCode(const char *text)
{
    if (std::strcmp(text, "ReadOnly") == 0)
        return 1;
    if (std::strcmp(text, "WriteOnly") == 0)
        return 2;
    if (std::strcmp(text, "None") == 0)
        return 3;
    return 0;
}

QString upToLastUnderscore(const QString &s)
{
    const qsizetype at = s.lastIndexOf(QLatin1Char('_'));
    return at < 0 ? s : s.left(at);
}

// A name without an underscore is its own prefix, so "ADC" and "ADC_COMMON" both give "ADC" and
// can share a family.
QString beforeFirstUnderscore(const QString &s)
{
    const qsizetype at = s.indexOf(QLatin1Char('_'));
    return at < 0 ? s : s.left(at);
}

bool endsInDigit(const QString &s)
{
    // isDigit() also accepts the digits of other scripts; the limit of 128 keeps to the ASCII
    // digits that removeTrailingDigits strips.
    return !s.isEmpty() && s.back().isDigit() && s.back().unicode() < 128;
}

// b is a's neighbour: the same length, the same text but the last character, which is a's
// plus one.
bool steps(const QString &a, const QString &b)
{
    return !a.isEmpty() && a.size() == b.size() && a.left(a.size() - 1) == b.left(b.size() - 1)
           && b.back().unicode() == a.back().unicode() + 1;
}

// The stem must be what removeTrailingDigits left of this name: "UART10" with stem "UART" gives
// 10. No digits, or a number too large for 64 bits, gives 0.
unsigned long long trailingNumber(const QString &name, const QString &stem)
{
    bool ok = false;
    const unsigned long long n = name.mid(stem.size()).toULongLong(&ok, 10);
    return ok ? n : 0;
}

} // namespace

namespace RegisterGroups {

QString removeTrailingDigits(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] >= QLatin1Char('0') && text[end - 1] <= QLatin1Char('9'))
        --end;
    return text.left(end);
}

void naturalOrder(QStringList &names)
{
    // An exchange sort, as the popup has always ordered its switches.
    for (qsizetype j = 0; j < names.size(); ++j) {
        for (qsizetype m = j + 1; m < names.size(); ++m) {
            // Both stems are taken afresh for each pair, because a swap puts another name at j.
            // With UART10 at j and UART2 at m the stems are equal and 2 < 10, so they change
            // places; once m has run through, place j holds the lowest of the remaining names.
            const QString sj = removeTrailingDigits(names[j]);
            const QString sm = removeTrailingDigits(names[m]);
            bool swap;
            if (sj == sm)
                swap = trailingNumber(names[m], sm) < trailingNumber(names[j], sj);
            else
                swap = sj > sm;
            if (swap)
                names.swapItemsAt(j, m);
        }
    }
}

QList<QStringList> findGroups(const QStringList &ordered)
{
    QStringList list = ordered;
    // The sentinel makes list[i + 1] readable when i is at the last real name. The haveB test and
    // the j < last bounds keep it out of the families.
    list.append(QStringLiteral("*** TERMINATOR ***"));
    const qsizetype last = list.size() - 1; // the sentinel's place
    QList<QStringList> out;
    qsizetype i = 0;
    while (i < last) {
        const QString a = list[i];
        const QString b = list[i + 1];
        QStringList family{a};
        qsizetype j = i + 1;
        const bool haveB = i + 1 < last;
        // The first two names choose the rule, and the first rule that fits wins; the loop under
        // it then takes in the names that follow. UART, UART1, UART2 gives UART alone, since it
        // ends in no digit and fits no other rule with UART1, and then the family UART1, UART2.
        if (haveB && endsInDigit(a) && endsInDigit(b) && removeTrailingDigits(a) == removeTrailingDigits(b)) {
            const QString stem = removeTrailingDigits(a);
            while (j < last && removeTrailingDigits(list[j]) == stem)
                family << list[j++];
        } else if (haveB && a.count(QLatin1Char('_')) >= 2 && upToLastUnderscore(b) == upToLastUnderscore(a)) {
            // Two underscores are required so that the shared prefix has at least two parts:
            // TIM_A_X and TIM_A_Y meet here under TIM_A, while TIM_X and TIM_Y fall to the next
            // rule.
            const QString prefix = upToLastUnderscore(a);
            while (j < last && upToLastUnderscore(list[j]) == prefix)
                family << list[j++];
        } else if (haveB && beforeFirstUnderscore(b) == beforeFirstUnderscore(a)) {
            const QString prefix = beforeFirstUnderscore(a);
            while (j < last && beforeFirstUnderscore(list[j]) == prefix)
                family << list[j++];
        } else if (haveB && steps(a, b)) {
            // Each name is compared with the one before it, not with a, so PIOA, PIOB, PIOC runs
            // on until a letter is skipped.
            while (j < last && steps(list[j - 1], list[j]))
                family << list[j++];
        }
        out << family;
        // j is at least i + 1 here, so a name that fits no rule forms a family of one and the loop
        // still advances.
        i = j;
    }
    return out;
}

QList<QStringList> popupColumns(const QStringList &xmlGroups, const QList<QStringList> &families)
{
    QList<QStringList> columns;
    bool open = false;
    int count = 0;
    if (!xmlGroups.isEmpty()) {
        columns << xmlGroups;
        open = true;
        // The count starts from the XML groups, so the first family can go below them in the same
        // column if there is room.
        count = int(xmlGroups.size());
    }
    for (const QStringList &family : families) {
        // Separators are not counted, only switches. With 10 in the open column a family of 8
        // still fits (18), while one of 9 starts a new column.
        if (open && count + family.size() <= maxPerColumn)
            columns.last() << QString();
        else
            open = false;
        for (const QString &name : family) {
            if (!open) {
                columns << QStringList();
                open = true;
                count = 0;
            }
            columns.last() << name;
            // A full column is closed at once, so a family of 20 that starts a column puts 18
            // names there and 2 in the next, with no separator between the parts.
            if (++count == maxPerColumn)
                open = false;
        }
    }
    return columns;
}

} // namespace RegisterGroups

RegisterCatalogue::RegisterCatalogue() = default;
// Defined here because destroying the unique_ptr needs the complete QXMLDocument, which the header
// only declares.
RegisterCatalogue::~RegisterCatalogue() = default;

void RegisterCatalogue::clear()
{
    // The indexes go before the document and the map because their entries point into them. The
    // services stay set.
    m_xmlGroups.clear();
    m_memoryMapGroups.clear();
    m_document.reset();
    m_memoryMap.reset();
}

bool RegisterCatalogue::includeElement(const XMLElement *element) const
{
    const char *property = element->attribute("property");
    if (!property)
        return true;
    if (!m_services.projectSetting)
        return true;
    const std::optional<QString> setting = m_services.projectSetting(QString::fromUtf8(property));
    if (!setting)
        return true;
    // Entries are compared exactly and not trimmed: "A, B" holds "A" and " B", so a setting of "B"
    // does not match. Empty entries are dropped, so an element without a "value" applies to no
    // known setting.
    const QStringList values = QString::fromUtf8(attr(element, "value")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    return values.contains(*setting);
}

void RegisterCatalogue::checkDefaults(const XMLElement *element, bool defaults, QStringList &visible,
                                      QStringList &open) const
{
    if (!defaults)
        return;
    const QString name = QString::fromUtf8(attr(element, "name"));
    if (isYes(element, "default_visible"))
        visible << name;
    if (isYes(element, "default_open"))
        open << name;
}

bool RegisterCatalogue::loadCpuRegisters(const QString &path, bool defaults, QStringList &visible, QStringList &open)
{
    // The entries of m_xmlGroups point into the document replaced here and are not emptied by this
    // function, so clear() has to come before a second load.
    m_document = std::make_unique<QXMLDocument>();
    if (!m_document->load(path) || !m_document->rootElement()) {
        m_document.reset();
        return false;
    }
    for (XMLElement *e = m_document->rootElement()->firstChildElement(); e; e = e->nextSiblingElement()) {
        if (!includeElement(e))
            continue;
        m_xmlGroups.insert(QString::fromUtf8(attr(e, "name")), e);
        checkDefaults(e, defaults, visible, open);
    }
    return true;
}

void RegisterCatalogue::addMemoryMap(std::shared_ptr<MemoryMap> map, bool defaults, QStringList &visible,
                                     QStringList &open)
{
    // Sharing ownership keeps the elements that collect() stores valid. The groups already
    // gathered are kept, so call clear() before handing over another map.
    m_memoryMap = std::move(map);
    if (m_memoryMap && m_memoryMap->getRoot())
        collect(m_memoryMap->getRoot(), defaults, visible, open);
}

void RegisterCatalogue::collect(const MemoryMapElement *element, bool defaults, QStringList &visible,
                                QStringList &open)
{
    switch (element->elementType()) {
    case MemoryMapElement::Root:
    case MemoryMapElement::MemorySegment:
    case MemoryMapElement::Processor:
        for (const MemoryMapElement *c = element->firstChildMemoryMapElement(); c; c = c->nextSiblingMemoryMapElement())
            collect(c, defaults, visible, open);
        break;
    // The search does not go down into a group; groups nested in it come out as group rows in
    // addMemoryMap instead.
    case MemoryMapElement::RegisterGroup: {
        const QString name = QString::fromUtf8(attr(element, "name"));
        for (auto &entry : m_memoryMapGroups) {
            if (entry.first == name) {
                entry.second << element;
                // Leaving here skips checkDefaults, so two segments that each have a group "GPIO"
                // give one entry with two elements, and the name enters visible and open at most
                // once.
                return;
            }
        }
        m_memoryMapGroups.append({name, {element}});
        checkDefaults(element, defaults, visible, open);
        break;
    }
    default:
        break;
    }
}

QStringList RegisterCatalogue::memoryMapGroupNames() const
{
    QStringList names;
    for (const auto &entry : m_memoryMapGroups)
        names << entry.first;
    return names;
}

bool RegisterCatalogue::hasMemoryMapGroup(const QString &name) const
{
    for (const auto &entry : m_memoryMapGroups)
        if (entry.first == name)
            return true;
    return false;
}

QList<RegisterRowStep> RegisterCatalogue::xmlRows(const QString &name) const
{
    QList<RegisterRowStep> out;
    // value() gives a null pointer for an unknown name, which leaves the list empty.
    if (const XMLElement *e = m_xmlGroups.value(name))
        addXml(e, out);
    return out;
}

QList<RegisterRowStep> RegisterCatalogue::memoryMapRows(const QString &name) const
{
    QList<RegisterRowStep> out;
    for (const auto &entry : m_memoryMapGroups)
        if (entry.first == name)
            for (const MemoryMapElement *e : entry.second)
                addMemoryMap(e, out);
    return out;
}

void RegisterCatalogue::addXml(const XMLElement *element, QList<RegisterRowStep> &out) const
{
    const char *tag = element->tagName();
    if (std::strcmp(tag, "RegisterGroup") == 0) {
        RegisterRowStep step;
        step.isGroup = true;
        step.group = attr(element, "name");
        out << step;
        // The output is flat: a register belongs to the group step that precedes it, so that step
        // has to go out before the children.
        for (const XMLElement *c = element->firstChildElement(); c; c = c->nextSiblingElement())
            addXml(c, out);
        return;
    }
    // Conditions on registers and fields are tested whenever rows are built and so follow the
    // current project setting, whereas a top-level element's was settled at load.
    if (std::strcmp(tag, "Register") != 0 || !includeElement(element))
        return;
    RegisterRowStep step;
    RegisterInfo &r = step.reg;
    r.name = attr(element, "name");
    r.description = attr(element, "description");
    r.size = cNumber(attr(element, "size"));
    r.access = accessCode(attr(element, "access"));
    const char *start = attr(element, "start");
    // "@" marks a register name for the debugger to resolve, passed on without the "@"; with no
    // service set the number is 0. Otherwise the text is the number itself, so "0x10" gives 16.
    if (start[0] == '@')
        r.number = m_services.registerNumber ? m_services.registerNumber(QString::fromUtf8(start + 1)) : 0;
    else
        r.number = cNumber(start);
    r.isRegister = true;
    r.floating = std::strcmp(attr(element, "format"), "fp") == 0;
    for (const XMLElement *f = element->firstChildElement(); f; f = f->nextSiblingElement()) {
        if (!includeElement(f))
            continue;
        RegisterFieldInfo field;
        field.name = attr(f, "name");
        field.description = attr(f, "description");
        field.offset = cNumber(attr(f, "start"));
        field.width = cNumber(attr(f, "size"));
        for (const XMLElement *v = f->firstChildElement(); v; v = v->nextSiblingElement())
            field.values.append({QByteArray(attr(v, "name")), cNumber(attr(v, "value"))});
        r.fields << field;
    }
    out << step;
}

void RegisterCatalogue::addMemoryMap(const MemoryMapElement *element, QList<RegisterRowStep> &out) const
{
    switch (element->elementType()) {
    case MemoryMapElement::RegisterGroup: {
        RegisterRowStep step;
        step.isGroup = true;
        step.group = attr(element, "name");
        out << step;
        [[fallthrough]];
    }
    case MemoryMapElement::Root:
    case MemoryMapElement::MemorySegment:
    case MemoryMapElement::Processor:
        for (const MemoryMapElement *c = element->firstChildMemoryMapElement(); c; c = c->nextSiblingMemoryMapElement())
            addMemoryMap(c, out);
        break;
    case MemoryMapElement::Register: {
        RegisterRowStep step;
        RegisterInfo &r = step.reg;
        r.name = attr(element, "name");
        r.description = attr(element, "description");
        // Read-only is asked first, then write-only, then none; the codes are those of accessCode.
        r.access = element->isReadOnly() ? 1 : element->isWriteOnly() ? 2 : element->isNone() ? 3 : 0;
        const char *start = attr(element, "start");
        if (start[0] == '@') {
            r.number = m_services.registerNumber ? m_services.registerNumber(QString::fromUtf8(start + 1)) : 0;
            r.isRegister = true;
        } else {
            // isRegister stays false here, which marks number as a memory address.
            r.number = element->address();
        }
        r.size = element->size();
        for (const MemoryMapElement *f = element->firstChildMemoryMapElement(); f; f = f->nextSiblingMemoryMapElement()) {
            RegisterFieldInfo field;
            field.name = attr(f, "name");
            field.description = attr(f, "description");
            // The same two calls serve at every level: for a field address() is the bit offset and
            // size() the width in bits, and for a named value below it address() is the value.
            field.offset = f->address();
            field.width = f->size();
            for (const MemoryMapElement *v = f->firstChildMemoryMapElement(); v; v = v->nextSiblingMemoryMapElement())
                field.values.append({QByteArray(attr(v, "name")), v->address()});
            r.fields << field;
        }
        out << step;
        break;
    }
    default:
        break;
    }
}
