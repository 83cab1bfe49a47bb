/*
 * Keeps the ordered list of configured targets and moves it between memory, the settings store and
 * definitions files. XML elements become rows through addFromElement, and writeText turns the rows
 * back into XML for both the setting and the files. Rows hold plain pointers, while a pool owns
 * the targets and gives none up before the list is destroyed, so removing a row or clearing the
 * list leaves pointers held elsewhere valid. Edits such as new, paste, remove and rename change
 * the rows first and then call save, which goes through the save function if one is set.
 */
#include "ide/targetviews/core/TargetList.h"

#include "foundation/HException.h"
#include "foundation/SaveDevice.h"
#include "foundation/Settings.h"
#include "foundation/TextUtils.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "target/TargetDefinitions.h"
#include "target/TargetInterface.h"
#include "target/TargetInterfaceFactory.h"

#include <QDomDocument>
#include <QFileInfo>
#include <QXmlStreamWriter>

// ---- the settings ------------------------------------------------------------------------------

struct EnvironmentTargetDefinitionStore::Settings
{
    // The main window's settings class declares the two settings; a program without it gets
    // internal ones of the same keys in the product store.
    PropertyValue *find(const char *key, std::unique_ptr<PropertyClass> &ownClass,
                        std::unique_ptr<EnvironmentPropertyValue> &ownValue, PropertyClass::Type type)
    {
        // Looked up on every call, so a property declared later takes over from the internal one
        // made below.
        if (PropertyValue *value = EnvironmentSettings::findProperty(QString::fromLatin1(key)))
            return value;
        if (!ownValue) {
            ownClass = std::make_unique<PropertyClass>(QString::fromLatin1(key), type, QStringLiteral("(Internal)"),
                                                       QString(), QString(), QString());
            ownValue = std::make_unique<EnvironmentPropertyValue>(ownClass.get(),
                                                                  EnvironmentPropertyValue::ProductScope);
        }
        return ownValue.get();
    }
    PropertyValue *targets() { return find("Target/Targets", targetsClass, targetsValue, PropertyClass::String); }
    PropertyValue *initialised()
    {
        return find("Target/Initialised Targets", initialisedClass, initialisedValue, PropertyClass::StringList);
    }

    // The classes come before the values because members are destroyed in reverse order: a value
    // is built on a raw pointer to its class and has to go first.
    std::unique_ptr<PropertyClass> targetsClass, initialisedClass;
    std::unique_ptr<EnvironmentPropertyValue> targetsValue, initialisedValue;
};

EnvironmentTargetDefinitionStore::EnvironmentTargetDefinitionStore() : m_settings(std::make_unique<Settings>()) {}
// Defined here, where Settings is a complete type, because unique_ptr needs that to delete it.
EnvironmentTargetDefinitionStore::~EnvironmentTargetDefinitionStore() = default;

QString EnvironmentTargetDefinitionStore::targets() const
{
    return m_settings->targets()->propertyValue();
}

QString EnvironmentTargetDefinitionStore::targetsPlace() const
{
    const QString place = TargetDefinitionStore::targetsPlace();
    // The leading :: picks the global Settings class, which the nested struct of the same name
    // would otherwise hide.
    const ::Settings *store = environment ? environment->getSettings(EnvironmentPropertyValue::ProductScope) : nullptr;
    return store && !store->path().isEmpty() ? place + QStringLiteral(" in ") + store->path().osPathQString() : place;
}

void EnvironmentTargetDefinitionStore::setTargets(const QString &text)
{
    m_settings->targets()->setValue(text);
}

QStringList EnvironmentTargetDefinitionStore::initialisedTargets() const
{
    return m_settings->initialised()->toStringList(false);
}

void EnvironmentTargetDefinitionStore::setInitialisedTargets(const QStringList &names)
{
    m_settings->initialised()->setValue(names);
}

// ---- the list ----------------------------------------------------------------------------------

namespace {

QList<QDomElement> childElements(const QDomDocument &document)
{
    // The document element is "objects"; a document that wraps it gets its child of that name.
    QDomElement objects = document.documentElement();
    if (objects.tagName() != QLatin1String("objects"))
        objects = objects.firstChildElement(QStringLiteral("objects"));
    QList<QDomElement> elements;
    // If neither level has an "objects" element, objects is null here and the result is an empty
    // list, not an error.
    for (QDomElement e = objects.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        elements.append(e);
    return elements;
}

} // namespace

TargetList::TargetList(TargetInterfaceFactory &factory, TargetDefinitionStore &store)
    : m_factory(factory), m_store(store)
{
}

TargetList::~TargetList()
{
    // The copied values belong to a target of the pool.
    m_copiedProperties.reset();
}

TargetInterface *TargetList::target(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].target : nullptr;
}

QString TargetList::typeName(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].typeName : QString();
}

int TargetList::rowOf(const TargetInterface *target) const
{
    if (!target)
        return -1;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].target == target)
            return i;
    return -1;
}

TargetInterface *TargetList::targetByName(const QString &name) const
{
    // Rows are added only with a target that was really made, so row.target needs no null check.
    for (const Row &row : m_rows)
        if (row.target->targetName() == name)
            return row.target;
    return nullptr;
}

TargetInterface *TargetList::make(const QString &typeName)
{
    const QByteArray className = typeName.toLatin1();
    TargetInterface *target = m_factory.create(className.constData());
    // The pool takes ownership at once, before the caller adds a row, so a row never points to a
    // target without an owner.
    if (target)
        m_pool.emplace_back(target);
    return target;
}

int TargetList::addFromElement(const QDomElement &element, int index)
{
    const QString typeName = element.tagName();
    const QByteArray className = typeName.toLatin1();
    // Held locally until the properties have loaded, so a rejected target is destroyed on return
    // and never reaches the pool or the rows.
    std::unique_ptr<TargetInterface> target(m_factory.create(className.constData()));
    if (!target)
        return -1;
    QDomElement e = element;
    if (!target->loadProperties(e))
        return -1;
    // Applied after loadProperties so that the attribute decides the name; without one the target
    // keeps the name it has.
    const QString name = element.attribute(QStringLiteral("name"));
    if (!name.isEmpty())
        target->setTargetName(name);
    // An index outside the list is clamped: with 3 rows, 99 becomes 3 and appends. The clamped
    // value is what the caller gets back.
    index = qBound(0, index, int(m_rows.size()));
    m_rows.insert(index, Row{typeName, target.get()});
    m_pool.push_back(std::move(target));
    return index;
}

void TargetList::load(const QString &defaultDefinitionsFile, bool missingDefaultsAllowed)
{
    clear();
    const QString text = m_store.targets();
    if (!text.isEmpty()) {
        QDomDocument document;
        QString message;
        int line = 0, column = 0;
        if (!document.setContent(text, &message, &line, &column))
            throw HException(QStringLiteral("%1, line %2, column %3: %4")
                                 .arg(m_store.targetsPlace())
                                 .arg(line)
                                 .arg(column)
                                 .arg(message));
        // The result is ignored, so an element that yields no target is skipped and the rest still
        // load.
        for (const QDomElement &element : childElements(document))
            addFromElement(element, count());
    }

    if (missingDefaultsAllowed && !QFileInfo::exists(defaultDefinitionsFile))
        return;
    // Defaults are checked against the recorded names, not against the rows. A default "A" that
    // the user renamed to "B" or deleted is still recorded as "A" and so does not come back at the
    // next load.
    QStringList initialised = m_store.initialisedTargets();
    QDomDocument defaults;
    loadQDomDocumentFromFile(defaults, defaultDefinitionsFile, QLatin1String(documentType));
    bool changed = false;
    for (const QDomElement &element : childElements(defaults)) {
        QString name = element.attribute(QStringLiteral("name"));
        if (name.isEmpty())
            name = element.tagName();
        if (initialised.contains(name))
            continue;
        // Recorded before the row is made and whatever addFromElement returns, so a default is
        // tried once. It also makes a second element of the same name in this file be skipped.
        initialised.append(name);
        changed = true;
        addFromElement(element, count());
    }
    if (changed) {
        m_store.setInitialisedTargets(initialised);
        save();
    }
}

QDomDocument TargetList::readFile(const QString &path)
{
    QDomDocument document;
    loadQDomDocumentFromFile(document, path, QLatin1String(documentType));
    return document;
}

void TargetList::loadFromFile(const QString &path)
{
    loadFromDocument(readFile(path));
}

void TargetList::loadFromDocument(const QDomDocument &document)
{
    int at = 0;
    for (const QDomElement &element : childElements(document)) {
        // The position advances only when a row was added, which keeps file order without gaps:
        // elements 1, 2 and 3 with 2 rejected, loaded over a row X, give 1, 3, X. Nothing is saved
        // here; that is left to the caller.
        const int row = addFromElement(element, at);
        if (row >= 0)
            at = row + 1;
    }
}

void TargetList::writeText(bool withDocumentType, QString &out) const
{
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(1);
    // No XML declaration is written in either form; the document type is the only difference
    // between the two texts.
    if (withDocumentType)
        writer.writeDTD(QStringLiteral("<!DOCTYPE %1>").arg(QLatin1String(documentType)));
    writer.writeStartElement(QStringLiteral("objects"));
    for (const Row &row : m_rows)
        TargetDefinitions::writeTargetElement(writer, row.typeName, *row.target);
    writer.writeEndElement();
    writer.writeEndDocument();
    // The writer's formatting opens with a line end before the first node.
    if (out.startsWith(QLatin1Char('\n')))
        out.remove(0, 1);
}

QString TargetList::settingText() const
{
    QString text;
    writeText(false, text);
    return text;
}

QString TargetList::fileText() const
{
    QString text;
    writeText(true, text);
    return text;
}

void TargetList::save()
{
    // The save function has to do its writing through writeToStore, since calling save from it
    // would recurse without end.
    if (m_saveFunction)
        m_saveFunction();
    else
        writeToStore();
}

void TargetList::writeToStore()
{
    m_store.setTargets(settingText());
}

void TargetList::saveToFile(const QString &path) const
{
    QTx::SaveDevice file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw HException(QStringLiteral("Cannot open %1 for writing: %2").arg(path, file.reason()));
    // UTF-8, which an XML reader assumes without a declaration: names beyond ASCII survive, and an
    // ASCII list gives the same bytes as ever.
    const QByteArray bytes = fileText().toUtf8();
    // commit is reached only when the full byte count was written, so a short write never replaces
    // the existing file.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw HException(QStringLiteral("Cannot write %1: %2").arg(path, file.reason()));
}

void TargetList::restoreDefaults(const QString &defaultDefinitionsFile)
{
    // Both settings have to be empty before load: the first so that no stored row is added, the
    // second so that no default counts as already added.
    m_store.setTargets(QString());
    m_store.setInitialisedTargets(QStringList());
    load(defaultDefinitionsFile);
    // load saves only when it added a default; this call also covers a defaults file without any.
    save();
}

int TargetList::newTarget(int factoryRow)
{
    if (factoryRow < 0 || factoryRow >= int(m_factory.infos.size()))
        return -1;
    const QString typeName = QString::fromLatin1(m_factory.infos[factoryRow].classname);
    TargetInterface *target = make(typeName);
    if (!target)
        return -1;
    m_rows.append(Row{typeName, target});
    save();
    return count() - 1;
}

// An invalid row leaves the earlier copy in place. Type and name are kept as strings, but the
// property values belong to the source target; they outlast the removal of its row because the
// pool keeps that target.
void TargetList::copy(int row)
{
    TargetInterface *source = target(row);
    if (!source)
        return;
    m_copiedType = m_rows[row].typeName;
    m_copiedName = source->targetName();
    m_copiedProperties = std::make_unique<PropertyValueList>(true);
    source->getProperties(*m_copiedProperties);
}

int TargetList::paste()
{
    // copy sets the type and the property list together, so a type that is not empty also means
    // m_copiedProperties is not null below.
    if (m_copiedType.isEmpty())
        return -1;
    TargetInterface *target = make(m_copiedType);
    if (!target)
        return -1;
    m_rows.append(Row{m_copiedType, target});
    // The name is not made unique: pasting a copy of "A" twice gives two rows named "Copy Of A",
    // and targetByName finds the upper one.
    target->setTargetName(QStringLiteral("Copy Of ") + m_copiedName);
    PropertyValueList values(true);
    target->getProperties(values);
    for (const PropertyValue *copied : std::as_const(*m_copiedProperties)) {
        const PropertyClass *copiedClass = copied->propertyClass();
        if (!copiedClass || copiedClass->readOnly() || copied->toString() == copiedClass->defaultValue()
            || copied->toString().isEmpty())
            continue;
        // Values are paired by save name, not by position, and the first match wins. A copied
        // property without a partner in the new target is dropped.
        for (PropertyValue *value : std::as_const(values)) {
            if (value->propertyClass() && value->propertyClass()->saveName() == copiedClass->saveName()) {
                value->setValue(copied->toString());
                break;
            }
        }
    }
    save();
    return count() - 1;
}

void TargetList::remove(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // Later rows move up by one, so row numbers kept by a caller are out of date after this.
    m_rows.removeAt(row);
    save();
}

void TargetList::rename(int row, const QString &name)
{
    // A row outside the list gives null, and then nothing is renamed or saved.
    if (TargetInterface *t = target(row)) {
        t->setTargetName(name);
        save();
    }
}
