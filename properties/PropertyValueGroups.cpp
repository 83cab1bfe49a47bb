#include "properties/PropertyValueGroups.h"

#include "expr/SimpleExpressionParser.h"
#include "foundation/Seams.h"

#include <QFileInfo>
#include <QtDebug>

#include <cstring>

PropertyValueGroups *propertyValueGroups = nullptr;

namespace {

// The attribute's text, the null text when the element (or the attribute) is missing.
QString attributeText(const XMLElement *element, const char *name)
{
    const char *value = element ? element->attribute(name) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

// Calls f for every child element of parent named tag, in document order, up to the first
// child node that is not an element. f returns false to stop.
template <typename F>
void forEachChild(const XMLElement *parent, const QByteArray &tag, F f)
{
    if (!parent)
        return;
    for (const XMLNode *node = parent->firstChild(); node && node->isElement();
         node = node->nextSibling()) {
        const XMLElement *child = node->toElement();
        const char *childTag = child->tagName();
        if (childTag && std::strcmp(childTag, tag.constData()) == 0 && !f(child))
            return;
    }
}

QDateTime modificationTimeOf(const QString &fileName)
{
    return QFileInfo(fileName).lastModified();
}

} // namespace

// ---------------------------------------------------------------------------------------------

QString PropertyValueGroupEntry::getTaggedValue(const QString &tag, const QString &name,
                                                QString &configuration) const
{
    QString result;
    forEachChild(m_element, tag.toUtf8(), [&](const XMLElement *child) {
        if (attributeText(child, "name") != name)
            return true;
        if (child->hasAttribute("configuration"))
            configuration = attributeText(child, "configuration");
        result = attributeText(child, "value");
        return false;
    });
    return result;
}

QStringList PropertyValueGroupEntry::getTaggedNames(const QString &tag) const
{
    QStringList names;
    forEachChild(m_element, tag.toUtf8(), [&](const XMLElement *child) {
        names.append(attributeText(child, "name"));
        return true;
    });
    return names;
}

QList<PropertyValueGroupEntry::TaggedValue>
PropertyValueGroupEntry::getTaggedValues(const QString &tag) const
{
    QList<TaggedValue> values;
    forEachChild(m_element, tag.toUtf8(), [&](const XMLElement *child) {
        values.append({attributeText(child, "name"), attributeText(child, "value"),
                       attributeText(child, "configuration"), child->hasAttribute("configuration")});
        return true;
    });
    return values;
}

bool PropertyValueGroupEntry::hasDefines() const
{
    bool found = false;
    forEachChild(m_element, "cdefine", [&](const XMLElement *) {
        found = true;
        return false;
    });
    return found;
}

// ---------------------------------------------------------------------------------------------

namespace {

QString pageOf(const XMLElement *group)
{
    return group && group->hasAttribute("page") ? attributeText(group, "page")
                                                : QStringLiteral("General");
}

} // namespace

PropertyValueGroupClass::PropertyValueGroupClass(const XMLElement *groupElement)
    : PropertyClass(attributeText(groupElement, "name"), Enumeration, QStringList(),
                    pageOf(groupElement), attributeText(groupElement, "group"),
                    attributeText(groupElement, "short"), attributeText(groupElement, "long"),
                    attributeText(groupElement, "default"))
    , m_element(groupElement)
{
    QStringList entries;
    forEachChild(m_element, "groupEntry", [&](const XMLElement *entry) {
        entries.append(attributeText(entry, "name"));
        return true;
    });
    setEnumerates(entries);
}

PropertyValueGroupClass::~PropertyValueGroupClass() = default;

PropertyValueGroupEntry PropertyValueGroupClass::getGroupEntry(const QString &name) const
{
    PropertyValueGroupEntry found;
    forEachChild(m_element, "groupEntry", [&](const XMLElement *entry) {
        if (attributeText(entry, "name") != name)
            return true;
        found = PropertyValueGroupEntry(entry);
        return false;
    });
    return found;
}

// ---------------------------------------------------------------------------------------------

PropertyValueGroupFile::PropertyValueGroupFile(const QString &fileName)
    : m_fileName(fileName)
{
}

PropertyValueGroupFile::~PropertyValueGroupFile()
{
    // The classes refer to elements of this document: they go first.
    qDeleteAll(m_classList);
}

bool PropertyValueGroupFile::load()
{
    // Group files may hold <ifex> and expression defines.
    SimpleExpressionParser::install();
    if (!XMLPP2::load(m_fileName, QString(), false)) {
        if (!QFileInfo(m_fileName).isReadable())
            warning(QStringLiteral("cannot read the file"));
        else
            warning(QStringLiteral("line %1: %2")
                        .arg(errorLine() + 1)
                        .arg(QString::fromUtf8(errorText())));
        return false;
    }
    const XMLElement *root = rootElement();
    if (!root) {
        warning(QStringLiteral("no root element"));
        return false;
    }
    m_modificationTime = modificationTimeOf(m_fileName);
    forEachChild(root, "group", [&](const XMLElement *group) {
        m_classList.append(new PropertyValueGroupClass(group));
        return true;
    });
    return true;
}

bool PropertyValueGroupFile::isUpToDate() const
{
    return modificationTimeOf(m_fileName) == m_modificationTime;
}

PropertyValueGroupClass *PropertyValueGroupFile::getGroupClass(const QString &name) const
{
    for (PropertyValueGroupClass *c : m_classList) {
        if (c->saveName() == name)
            return c;
    }
    return nullptr;
}

void PropertyValueGroupFile::warning(const QString &message)
{
    qWarning().noquote() << m_fileName + QStringLiteral(": ") + message;
}

// ---------------------------------------------------------------------------------------------

PropertyValueGroups::PropertyValueGroups() = default;

PropertyValueGroups::~PropertyValueGroups() = default;

void PropertyValueGroups::setGroupFile(const QString &fileName)
{
    m_currentFile = nullptr;
    if (fileName == QLatin1String("None"))
        return;
    for (auto it = m_loaded.begin(); it != m_loaded.end(); ++it) {
        if ((*it)->fileName() != fileName)
            continue;
        if ((*it)->isUpToDate()) {
            m_currentFile = it->get();
            return;
        }
        // Changed on disk: keep the old object alive for the classes and values made from it.
        m_retired.push_back(std::move(*it));
        m_loaded.erase(it);
        break;
    }
    auto file = std::make_unique<PropertyValueGroupFile>(fileName);
    if (!file->load())
        return;
    m_currentFile = file.get();
    m_loaded.push_back(std::move(file));
}

PropertyValueGroupClass *PropertyValueGroups::getGroupClass(const QString &name) const
{
    return m_currentFile ? m_currentFile->getGroupClass(name) : nullptr;
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("propertyValueGroups", "main window", "no property groups",
           [] { return propertyValueGroups != nullptr; });
