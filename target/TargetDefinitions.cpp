#include "target/TargetDefinitions.h"

#include "foundation/HException.h"
#include "foundation/SaveDevice.h"
#include "foundation/TextUtils.h"
#include "target/TargetInterfaceFactory.h"

#include <QDomDocument>
#include <QXmlStreamWriter>

void TargetDefinitions::loadFromFile(const QString &path, TargetInterfaceFactory &factory)
{
    QDomDocument document;
    loadQDomDocumentFromFile(document, path, QLatin1String(documentType));
    const QDomElement objects = document.documentElement().tagName() == u"objects"
        ? document.documentElement()
        : document.documentElement().firstChildElement(QStringLiteral("objects"));
    for (QDomElement element = objects.firstChildElement(); !element.isNull();
         element = element.nextSiblingElement()) {
        const QString typeName = element.tagName();
        std::unique_ptr<TargetInterface> target(factory.create(typeName.toLatin1().constData()));
        if (!target) {
            skippedClasses.append(typeName);
            continue;
        }
        if (!target->loadProperties(element))
            continue;
        const QString targetName = element.attribute(QStringLiteral("name"));
        if (!targetName.isEmpty())
            target->setTargetName(targetName);
        entries.push_back({typeName, std::move(target)});
    }
}

void TargetDefinitions::writeTargetElement(QXmlStreamWriter &writer, const QString &typeName, TargetInterface &target)
{
    QDomDocument scratch;
    QDomElement element = scratch.createElement(typeName);
    target.saveProperties(element);
    writer.writeEmptyElement(typeName);
    writer.writeAttribute(QStringLiteral("name"), target.targetName());
    PropertyValueList list;
    target.getPropertiesToSave(list);
    QStringList written{QStringLiteral("name")};
    for (const PropertyValue *value : std::as_const(list)) {
        const QString saveName = value->propertyClass() ? value->propertyClass()->saveName() : QString();
        if (!saveName.isEmpty() && element.hasAttribute(saveName) && !written.contains(saveName)) {
            writer.writeAttribute(saveName, element.attribute(saveName));
            written.append(saveName);
        }
    }
    QStringList others;
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i)
        if (!written.contains(attributes.item(i).nodeName()))
            others.append(attributes.item(i).nodeName());
    others.sort();
    for (const QString &other : std::as_const(others))
        writer.writeAttribute(other, element.attribute(other));
}

QString TargetDefinitions::toText() const
{
    // Written with a stream writer rather than the DOM's serialiser, whose attribute order
    // follows a hash: here every target's attributes come in the order of its properties, so
    // an unchanged list gives the same file every time.
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(1);
    writer.writeDTD(QStringLiteral("<!DOCTYPE %1>").arg(QLatin1String(documentType)));
    writer.writeStartElement(QStringLiteral("objects"));
    for (const Entry &entry : entries)
        writeTargetElement(writer, entry.typeName, *entry.target);
    writer.writeEndElement();
    writer.writeEndDocument();
    // The writer's formatting opens with a line end before the document type.
    if (text.startsWith(QLatin1Char('\n')))
        text.remove(0, 1);
    return text;
}

void TargetDefinitions::saveToFile(const QString &path) const
{
    QTx::SaveDevice file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw HException(QStringLiteral("Cannot open %1 for writing: %2").arg(path, file.reason()));
    const QByteArray bytes = toText().toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw HException(QStringLiteral("Cannot write %1: %2").arg(path, file.reason()));
}
