#include "ide/explorer/ProjectPropertyOperations.h"

#include "buildsystem/BuildSystem.h"
#include "project/ProjectPropertyValue.h"
#include "project/ProjectSystem.h"
#include "project/PropertyValueGroupValue.h"
#include "properties/PropertyClass.h"

#include <QDir>

QStringList ProjectPropertyOperations::operations(PropertyValue *value) const
{
    QStringList result;
    if (!value || !value->propertyClass())
        return result;
    if (!value->inherited())
        result << useInheritedText();
    const PropertyClass::Type type = value->propertyClass()->type();
    if (type == PropertyClass::FileName || type == PropertyClass::ProjFileName)
        result << openText();
    return result;
}

QString ProjectPropertyOperations::openPath(PropertyValue *value)
{
    auto *pv = dynamic_cast<ProjectPropertyValue *>(value);
    if (!pv || !pv->node())
        return QString();
    QString name = value->toString();
    if (buildSystem)
        name = buildSystem->replaceMacros(pv->node(), name, pv->configuration());
    if (QDir::isRelativePath(name) && projectSystem)
        name = projectSystem->projectDirectoryPath(projectSystem->projectContaining(pv->node())) + QLatin1Char('/') + name;
    return name;
}

void ProjectPropertyOperations::doOperation(PropertyValue *value, const QString &operation)
{
    auto *pv = dynamic_cast<ProjectPropertyValue *>(value);
    if (!pv)
        return;
    if (operation == useInheritedText()) {
        if (auto *group = dynamic_cast<PropertyValueGroupValue *>(pv)) {
            group->removeProperty();
            return;
        }
        if (projectSystem && pv->node())
            projectSystem->removeProperty(pv->node(), pv->propertyClass(), pv->configuration());
        if (propertiesChanged && pv->node())
            propertiesChanged(pv->node());
    } else if (operation == openText()) {
        const QString path = openPath(value);
        if (openFile && !path.isEmpty())
            openFile(path);
    }
}

void ProjectPropertyOperations::valueChanged(PropertyValue *value)
{
    auto *pv = dynamic_cast<ProjectPropertyValue *>(value);
    if (pv && pv->node() && propertiesChanged)
        propertiesChanged(pv->node());
}
