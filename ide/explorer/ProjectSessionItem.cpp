#include "ide/explorer/ProjectSessionItem.h"

#include "foundation/QTxHost.h"
#include "foundation/XmlObject.h"

#include <QDomDocument>
#include <QDomElement>

QString ProjectSessionItem::childPath(const QString &prefix, const QString &name)
{
    return prefix.isEmpty() ? name : prefix + QLatin1Char(';') + name;
}

void ProjectSessionItem::store(QDomDocument &document, QDomElement &parent, const QString &path)
{
    ProjectSessionItem item(path);
    QDomElement element;
    XmlObject::store(document, parent, &item, element, "ProjectSessionItem");
    // The object name attribute earlier releases wrote; readers ignore it.
    element.setAttribute(QStringLiteral("name"), QStringLiteral("unnamed"));
}

QList<QStringList> ProjectSessionItem::openPaths(QDomDocument &document, const QDomElement &parent)
{
    QList<QStringList> paths;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        ProjectSessionItem item;
        if (!XmlObject::restore(document, e, &item))
            continue;
        const QStringList names = item.path().split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (!names.isEmpty())
            paths.append(names);
    }
    return paths;
}

void SourceCodeControlLogin::store(QDomDocument &document, QDomElement &parent) const
{
    QDomElement e = document.createElement(QStringLiteral("SourceCodeControlLogin"));
    e.setAttribute(QStringLiteral("provider"), provider);
    e.setAttribute(QStringLiteral("database"), database);
    e.setAttribute(QStringLiteral("user"), user);
    e.setAttribute(QStringLiteral("password"), QTx::encipherString(password));
    e.setAttribute(QStringLiteral("localRoot"), localRoot);
    e.setAttribute(QStringLiteral("repositoryRoot"), repositoryRoot);
    parent.appendChild(e);
}

std::optional<SourceCodeControlLogin> SourceCodeControlLogin::read(const QDomElement &parent,
                                                                   const QString &currentProvider)
{
    const QDomElement e = parent.firstChildElement(QStringLiteral("SourceCodeControlLogin"));
    if (e.isNull())
        return std::nullopt;
    SourceCodeControlLogin login;
    if (e.hasAttribute(QStringLiteral("provider"))) {
        login.provider = e.attribute(QStringLiteral("provider"));
        if (login.provider == currentProvider && e.hasAttribute(QStringLiteral("database")))
            login.database = e.attribute(QStringLiteral("database"));
    }
    login.user = e.attribute(QStringLiteral("user"));
    if (e.hasAttribute(QStringLiteral("password")))
        login.password = QTx::decipherString(e.attribute(QStringLiteral("password")));
    login.localRoot = e.attribute(QStringLiteral("localRoot"));
    login.repositoryRoot = e.attribute(QStringLiteral("repositoryRoot"));
    return login;
}
