// QObject properties and object trees as XML elements and documents (Qt DOM): one element per
// object, named by its class, with one attribute per stored property and its children as
// child elements. Elements of classes the caller's factory does not know survive a
// load-and-save cycle as UnknownObject.
#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

namespace XmlObject {

// Makes a new object of the named class as a child of parent, or returns null for an unknown
// class.
using ObjectFactory = QObject *(*)(const char *className, QObject *parent);

// An element whose class the factory did not know: its tag and attributes, written back as read.
class UnknownObject : public QObject
{
    Q_OBJECT
public:
    UnknownObject(const QString &tagName, QObject *parent);

    // Copies every attribute of the element (a later one of the same name wins); true.
    bool restore(const QDomElement &element);
    // Appends an element named tagName with the attributes in name order to parent.
    void store(QDomDocument &doc, QDomElement &parent, QDomElement &element) const;

    QString tagName;
    QMap<QString, QString> attributes;
};

// For the out-element of store when the caller does not need it.
extern QDomElement __null_dom_element;

// Appends an element for the object's stored properties, from its own class down to and
// including stopClass (all classes when null), to parent. True.
bool store(QDomDocument &doc, QDomElement &parent, QObject *object, QDomElement &element,
           const char *stopClass);
// Sets the object's properties from the element's attributes; false, with the object
// untouched, when the tag is not the object's class name. Values never fail: a malformed one
// becomes what the conversion to the property's type gives.
bool restore(QDomDocument &doc, const QDomElement &element, QObject *object);

// The object tree of one element, or null (no factory, or an unknown class with dropUnknown).
QObject *restoreChildren(QDomDocument &doc, const QDomElement &element, QObject *parent,
                         ObjectFactory factory, bool dropUnknown);
// Writes the tree of object (objects that do not inherit className, when given, are left out
// with their subtrees).
void storeChildren(QDomDocument &doc, QDomElement &parent, QObject *object, const char *className);
// As storeChildren, leaving out property values equal to those of a fresh object from the
// factory; false when nothing was written.
bool storeChildrenOptimized(QDomDocument &doc, QDomElement &parent, QObject *object,
                            ObjectFactory factory, const char *className);

bool restoreObjectsFromElement(QDomDocument &doc, const QDomElement &element, ObjectFactory factory,
                               QObject *parent, QList<QObject *> &objects, bool dropUnknown);
// One tree per child of the "objects" element. Throw HException on a parse error (and, for a
// file, when it cannot be read or is not of document type docType); nothing is created then.
bool restoreObjectsFromString(const QString &text, const QString &docType, ObjectFactory factory,
                              QObject *parent, QList<QObject *> &objects, bool dropUnknown);
bool restoreObjectsFromFile(const QString &fileName, const QString &docType, ObjectFactory factory,
                            QObject *parent, QList<QObject *> &objects, bool dropUnknown);

// A document of type docType with the root "objects" holding one tree per object. The file
// forms throw HException when the file cannot be written; the file is replaced only once
// completely written.
bool storeObjectsToString(QString &text, const QString &docType, const QList<QObject *> &objects,
                          const char *className);
bool storeObjectsToFile(const QString &fileName, const QString &docType, const QList<QObject *> &objects,
                        const char *className);
bool storeObjectsToFileOptimized(const QString &fileName, const QString &docType,
                                 const QList<QObject *> &objects, ObjectFactory factory,
                                 const char *className);

} // namespace XmlObject
