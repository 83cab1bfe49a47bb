/*
 * Writes the register window's row and group lists into a session XML element and reads them back,
 * so save and load must agree on attribute names and separator. Node paths sit in one list per
 * display radix; radixList opens such a list for editing by its code, while radixLists hands them
 * out for reading. Both map the same five codes, so a new radix has to go into both, and into
 * clearRowLists, save and load.
 */
#include "ide/targetviews/core/RegisterSessionState.h"

#include <QDomDocument>
#include <QDomElement>

namespace {

constexpr const char *elementName = "RegisterWindow";

} // namespace

void RegisterSessionState::clearRowLists()
{
    openNodes.clear();
    binaryNodes.clear();
    octalNodes.clear();
    decimalNodes.clear();
    unsignedNodes.clear();
    asciiNodes.clear();
    hiddenNodes.clear();
}

QStringList *RegisterSessionState::radixList(unsigned radix)
{
    switch (radix) {
    case 1: return &asciiNodes;
    case 2: return &binaryNodes;
    case 8: return &octalNodes;
    case 10: return &decimalNodes;
    case 11: return &unsignedNodes;
    default: return nullptr;
    }
}

QList<RegisterSessionState::RadixPaths> RegisterSessionState::radixLists() const
{
    // The pointers lead to this object's own members, so the result must not outlive it.
    return {{10, &decimalNodes}, {11, &unsignedNodes}, {8, &octalNodes}, {2, &binaryNodes}, {1, &asciiNodes}};
}

void RegisterSessionState::save(QDomDocument &document, QDomElement &parent) const
{
    QDomElement e = document.createElement(QLatin1String(elementName));
    // join does not escape the separator, so paths have to be free of ";".
    const QString sep = QStringLiteral(";");
    e.setAttribute(QStringLiteral("openNodes"), openNodes.join(sep));
    e.setAttribute(QStringLiteral("visibleGroups"), visibleGroups.join(sep));
    e.setAttribute(QStringLiteral("binaryNodes"), binaryNodes.join(sep));
    e.setAttribute(QStringLiteral("octalNodes"), octalNodes.join(sep));
    e.setAttribute(QStringLiteral("decimalNodes"), decimalNodes.join(sep));
    e.setAttribute(QStringLiteral("unsignedNodes"), unsignedNodes.join(sep));
    e.setAttribute(QStringLiteral("asciiNodes"), asciiNodes.join(sep));
    e.setAttribute(QStringLiteral("hiddenNodes"), hiddenNodes.join(sep));
    parent.appendChild(e);
}

bool RegisterSessionState::load(const QDomElement &parent)
{
    if (parent.isNull())
        return false;
    const QDomElement e = parent.firstChildElement(QLatin1String(elementName));
    if (e.isNull())
        return false;
    sessionReset = false;
    auto list = [&e](const char *name) {
        // Without SkipEmptyParts an empty attribute would give a list with one empty path instead
        // of an empty list.
        return e.attribute(QLatin1String(name)).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    };
    openNodes = list("openNodes");
    visibleGroups = list("visibleGroups");
    binaryNodes = list("binaryNodes");
    octalNodes = list("octalNodes");
    decimalNodes = list("decimalNodes");
    unsignedNodes = list("unsignedNodes");
    asciiNodes = list("asciiNodes");
    hiddenNodes = list("hiddenNodes");
    return true;
}

QStringList RegisterSessionState::splitPath(const QString &path)
{
    // "group//field/" gives the two levels "group" and "field"; an empty path gives no levels.
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}
