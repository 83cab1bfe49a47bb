#include "target/TargetDefinitions.h"

#include "foundation/HException.h"
#include "foundation/TextUtils.h"
#include "target/TargetInterfaceFactory.h"

#include <QDomDocument>
#include <QSaveFile>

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

QString TargetDefinitions::toText() const
{
    QDomImplementation implementation;
    QDomDocument document(implementation.createDocumentType(QLatin1String(documentType), QString(), QString()));
    QDomElement objects = document.createElement(QStringLiteral("objects"));
    document.appendChild(objects);
    for (const Entry &entry : entries) {
        QDomElement element = document.createElement(entry.typeName);
        element.setAttribute(QStringLiteral("name"), entry.target->targetName());
        entry.target->saveProperties(element);
        objects.appendChild(element);
    }
    return document.toString();
}

void TargetDefinitions::saveToFile(const QString &path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw HException(QStringLiteral("Cannot open ") + path + QStringLiteral(" for writing"));
    const QByteArray bytes = toText().toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw HException(QStringLiteral("Cannot write ") + path);
}
