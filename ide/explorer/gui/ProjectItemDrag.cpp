/*
 * A MIME object that answers each format it offers with the same UTF-8 text; a format it does not
 * offer gets an invalid QVariant, since retrieveData() asks hasFormat() first.
 */
#include "ide/explorer/gui/ProjectItemDrag.h"

ProjectItemDrag::ProjectItemDrag(ProjectElement *element, QObject *source, const QString &name)
    : m_element(element), m_source(source)
{
    setObjectName(name);
}

QString ProjectItemDrag::format(int index)
{
    return index == 0 ? itemFormat() : QString();
}

bool ProjectItemDrag::provides(const QString &format)
{
    return format == xmlFormat() || format == QLatin1String("text/plain");
}

QByteArray ProjectItemDrag::encodedData(const QString &) const
{
    return m_text.toUtf8();
}

QStringList ProjectItemDrag::formats() const
{
    return {itemFormat(), xmlFormat(), QStringLiteral("text/plain")};
}

bool ProjectItemDrag::hasFormat(const QString &mimeType) const
{
    // provides() does not count the node format, so it is tested here as well.
    return mimeType == itemFormat() || provides(mimeType);
}

QVariant ProjectItemDrag::retrieveData(const QString &mimeType, QMetaType) const
{
    if (!hasFormat(mimeType))
        return QVariant();
    return encodedData(mimeType);
}
