/*
 * Renders a memory-map element tree as indented text that tests can compare as one string, and
 * wraps XML fragments in a small device document.
 */
#include "project/tests/MemoryMapSupport.h"

namespace memmaptest {

namespace {

// Writes the element before its children, so lines follow document order. A null attribute value
// prints like an empty one.
void dumpInto(QString &out, const MemoryMapElement *e, int depth, bool resolved)
{
    out += QString(depth * 2, QLatin1Char(' '));
    out += QString::fromUtf8(e->tagName());
    for (const XMLAttribute &a : e->getAttributeList())
        out += QStringLiteral(" %1=\"%2\"").arg(QString::fromUtf8(a.name), QString::fromUtf8(a.value ? a.value : ""));
    // The address is hexadecimal and the size decimal: 4 bytes at 0x808 end in " @0x808/4".
    if (resolved)
        out += QStringLiteral(" @0x%1/%2").arg(e->address(), 0, 16).arg(e->size());
    out += QLatin1Char('\n');
    for (const MemoryMapElement *c = e->firstChildMemoryMapElement(); c; c = c->nextSiblingMemoryMapElement())
        dumpInto(out, c, depth + 1, resolved);
}

} // namespace

QString dump(const MemoryMapElement *element, bool resolved)
{
    // A null element gives an empty string, not "(no root)".
    QString out;
    if (element)
        dumpInto(out, element, 0, resolved);
    return out;
}

QString dump(const MemoryMap &map, bool resolved)
{
    return map.getRoot() ? dump(map.getRoot(), resolved) : QStringLiteral("(no root)");
}

QByteArray svdDevice(const QByteArray &deviceFields, const QByteArray &peripherals)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<device schemaVersion=\"1.1\">\n<name>DEV</name>\n"
        + deviceFields + "\n<peripherals>\n" + peripherals + "\n</peripherals>\n</device>\n";
}

} // namespace memmaptest
