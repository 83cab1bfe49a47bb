/*
 * Turns QObject trees into XML and back by walking the properties each class declares to Qt's
 * meta-object system. Storing builds the whole document in memory before the text goes to a string
 * or a file; restoring parses a document, makes objects with the caller's factory and fills them
 * from the attributes. Both directions meet in variantToString and stringToVariant, so a change to
 * the text form of a type has to be made in both. Failures to parse or write leave as HException,
 * not as a false result.
 */
#include "foundation/XmlObject.h"

#include "foundation/HException.h"
#include "foundation/QTxFiles.h"
#include "foundation/TextUtils.h"

#include <QMetaProperty>
#include <QStringList>
#include <QVariant>

namespace XmlObject {

QDomElement __null_dom_element;

namespace {

// String lists join their items with line feeds (the DOM writes them as character references,
// so they survive in attribute values); booleans are "true"/"false".
QString variantToString(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QStringList:
        return value.toStringList().join(QLatin1Char('\n'));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return value.canConvert<QString>() ? value.toString() : QString();
    }
}

// The current value serves only to tell the type wanted. The text "12" for an int property becomes
// the number 12, and "abc" becomes 0, because a failed conversion still leaves a default value of
// the target type.
QVariant stringToVariant(const QString &text, const QVariant &current)
{
    switch (current.typeId()) {
    case QMetaType::QStringList:
        // An empty text is the empty list (it is what an empty list writes).
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    case QMetaType::Bool:
        // Exactly "true" counts as true; "True", "1" and an empty text read as false.
        return text == QLatin1String("true");
    default: {
        QVariant value(text);
        value.convert(current.metaType());
        return value;
    }
    }
}

QString writeDocument(const QString &docType, const QList<QObject *> &objects, const char *className,
                      ObjectFactory factory, bool optimized)
{
    QDomDocument doc(docType);
    QDomElement root = doc.createElement(QStringLiteral("objects"));
    doc.appendChild(root);
    for (QObject *object : objects) {
        if (optimized)
            storeChildrenOptimized(doc, root, object, factory, className);
        else
            storeChildren(doc, root, object, className);
    }
    return doc.toString(1);
}

void writeFile(const QString &fileName, const QString &text)
{
    QTx::SafeSaveFile file(fileName);
    if (!file.open())
        throw HException(QStringLiteral("Cannot open ") + fileName + QStringLiteral(" for writing"));
    // UTF-8 is what XML assumes when, as in the documents made here, no declaration names an
    // encoding.
    file.write(text.toUtf8());
    if (!file.commit())
        throw HException(QStringLiteral("Cannot write ") + fileName);
}

void restoreFromDocument(QDomDocument &doc, ObjectFactory factory, QObject *parent,
                         QList<QObject *> &objects, bool dropUnknown)
{
    // Without an "objects" element at the top, list is a null node, the loop does not run and
    // objects stays as it was. Restored trees are appended to what the caller already had in the
    // list.
    const QDomElement list = doc.firstChildElement(QStringLiteral("objects"));
    for (QDomNode n = list.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (!n.isElement())
            continue;
        if (QObject *object = restoreChildren(doc, n.toElement(), parent, factory, dropUnknown))
            objects.append(object);
    }
}

} // namespace

UnknownObject::UnknownObject(const QString &tag, QObject *parent) : QObject(parent), tagName(tag)
{
    setObjectName(QStringLiteral("UnknownObject"));
}

bool UnknownObject::restore(const QDomElement &element)
{
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr a = map.item(i).toAttr();
        attributes.insert(a.name(), a.value());
    }
    return true;
}

void UnknownObject::store(QDomDocument &doc, QDomElement &parent, QDomElement &element) const
{
    QDomElement e = doc.createElement(tagName);
    parent.appendChild(e);
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it)
        e.setAttribute(it.key(), it.value());
    // A QDomElement is a handle to a shared node, so what the caller appends to element lands in
    // the tree under parent.
    element = e;
}

bool store(QDomDocument &doc, QDomElement &parent, QObject *object, QDomElement &element,
           const char *stopClass)
{
    QDomElement e = doc.createElement(QString::fromLatin1(object->metaObject()->className()));
    parent.appendChild(e);
    element = e;
    for (const QMetaObject *mo = object->metaObject(); mo; mo = mo->superClass()) {
        // propertyOffset is the index of the first property a class declares itself, so each round
        // adds just that class's own share. With B derived from A and A from QObject, stopClass
        // "A" writes the properties of B and A but not objectName, which belongs to QObject.
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            if (p.isStored())
                e.setAttribute(QString::fromLatin1(p.name()), variantToString(p.read(object)));
        }
        if (stopClass && qstrcmp(mo->className(), stopClass) == 0)
            break;
    }
    return true;
}

bool restore(QDomDocument &, const QDomElement &element, QObject *object)
{
    const QMetaObject *mo = object->metaObject();
    if (element.tagName() != QLatin1String(mo->className()))
        return false;
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        const QString name = QString::fromLatin1(p.name());
        // An absent attribute leaves the property as the factory made it. storeChildrenOptimized
        // depends on this, since it leaves out whatever equals a fresh object's value.
        if (!p.isStored() || !element.hasAttribute(name))
            continue;
        p.write(object, stringToVariant(element.attribute(name), p.read(object)));
    }
    return true;
}

QObject *restoreChildren(QDomDocument &doc, const QDomElement &element, QObject *parent,
                         ObjectFactory factory, bool dropUnknown)
{
    if (!factory)
        return nullptr;
    const QByteArray tag = element.tagName().toLatin1();
    QObject *object = factory(tag.constData(), parent);
    if (object) {
        restore(doc, element, object);
    } else if (!dropUnknown) {
        // This object also becomes the parent of whatever the child elements make, so known
        // objects below an unknown element are kept.
        auto *unknown = new UnknownObject(element.tagName(), parent);
        unknown->restore(element);
        object = unknown;
    } else {
        // Leaving here skips the child loop, so a dropped element takes its whole subtree with it,
        // known classes included.
        return nullptr;
    }
    // Only elements make objects: text between them has no class.
    for (QDomNode n = element.firstChild(); !n.isNull(); n = n.nextSibling())
        if (n.isElement())
            restoreChildren(doc, n.toElement(), object, factory, dropUnknown);
    return object;
}

void storeChildren(QDomDocument &doc, QDomElement &parent, QObject *object, const char *className)
{
    if (!object || (className && !object->inherits(className)))
        return;
    QDomElement element;
    // An UnknownObject has to write its remembered tag; the general store would name the element
    // after the C++ class instead.
    if (auto *unknown = qobject_cast<UnknownObject *>(object))
        unknown->store(doc, parent, element);
    else
        store(doc, parent, object, element, nullptr);
    for (QObject *child : object->children())
        storeChildren(doc, element, child, className);
}

bool storeChildrenOptimized(QDomDocument &doc, QDomElement &parent, QObject *object,
                            ObjectFactory factory, const char *className)
{
    if (!object || (className && !object->inherits(className)))
        return false;
    QDomElement element;
    if (auto *unknown = qobject_cast<UnknownObject *>(object)) {
        unknown->store(doc, parent, element);
    } else {
        const QMetaObject *mo = object->metaObject();
        // The reference has no parent, so it does not show up among the children being stored, and
        // it is deleted once compared. A class the factory does not make has nothing to compare
        // with and is stored in full.
        QObject *reference = factory ? factory(mo->className(), nullptr) : nullptr;
        if (!reference) {
            store(doc, parent, object, element, nullptr);
        } else {
            element = doc.createElement(QString::fromLatin1(mo->className()));
            parent.appendChild(element);
            for (int i = 0; i < mo->propertyCount(); ++i) {
                const QMetaProperty p = mo->property(i);
                if (!p.isStored())
                    continue;
                // QString compares a null text equal to an empty one.
                const QString value = variantToString(p.read(object));
                // If a width is 10 here and 10 in a fresh object, no attribute is written and
                // loading leaves the fresh 10 in place; a width of 12 is written. A file stored
                // this way therefore relies on the defaults of the factory that later reads it.
                if (value != variantToString(reference->property(p.name())))
                    element.setAttribute(QString::fromLatin1(p.name()), value);
            }
            delete reference;
        }
    }
    for (QObject *child : object->children())
        storeChildrenOptimized(doc, element, child, factory, className);
    return true;
}

bool restoreObjectsFromElement(QDomDocument &doc, const QDomElement &element, ObjectFactory factory,
                               QObject *parent, QList<QObject *> &objects, bool dropUnknown)
{
    if (QObject *object = restoreChildren(doc, element, parent, factory, dropUnknown))
        objects.append(object);
    return true;
}

bool restoreObjectsFromString(const QString &text, const QString &docType, ObjectFactory factory,
                              QObject *parent, QList<QObject *> &objects, bool dropUnknown)
{
    QDomDocument doc(docType);
    QString message;
    int line = 0;
    int column = 0;
    if (!doc.setContent(text, &message, &line, &column))
        throw HException(message + QStringLiteral(" line: ") + QString::number(line)
                         + QStringLiteral(" column: ") + QString::number(column));
    restoreFromDocument(doc, factory, parent, objects, dropUnknown);
    return true;
}

bool restoreObjectsFromFile(const QString &fileName, const QString &docType, ObjectFactory factory,
                            QObject *parent, QList<QObject *> &objects, bool dropUnknown)
{
    QDomDocument doc(docType);
    // Size, nesting depth, syntax and document type are checked in this call, before the first
    // object is made.
    loadQDomDocumentFromFile(doc, fileName, docType);
    restoreFromDocument(doc, factory, parent, objects, dropUnknown);
    return true;
}

bool storeObjectsToString(QString &text, const QString &docType, const QList<QObject *> &objects,
                          const char *className)
{
    text = writeDocument(docType, objects, className, nullptr, false);
    return true;
}

bool storeObjectsToFile(const QString &fileName, const QString &docType, const QList<QObject *> &objects,
                        const char *className)
{
    // The whole text is built before writeFile opens the target, so an exception thrown while
    // storing leaves the file untouched.
    writeFile(fileName, writeDocument(docType, objects, className, nullptr, false));
    return true;
}

bool storeObjectsToFileOptimized(const QString &fileName, const QString &docType,
                                 const QList<QObject *> &objects, ObjectFactory factory,
                                 const char *className)
{
    writeFile(fileName, writeDocument(docType, objects, className, factory, true));
    return true;
}

} // namespace XmlObject
