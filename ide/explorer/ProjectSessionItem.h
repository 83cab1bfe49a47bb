// The project window's part of the session file: one "ProjectSessionItem" per open solution,
// project or folder node (its names from the solution down joined with ";"), and the
// source-control login with the password enciphered.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QDomDocument;
class QDomElement;

class ProjectSessionItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString path READ path WRITE setPath STORED true DESIGNABLE true SCRIPTABLE true)

public:
    explicit ProjectSessionItem(const QString &path = QString()) : m_path(path) {}
    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }

    // The path of a node below a prefix: the name alone when the prefix is empty.
    static QString childPath(const QString &prefix, const QString &name);
    // Appends one element for the path to the window's element.
    static void store(QDomDocument &document, QDomElement &parent, const QString &path);
    // The name lists of the window's element's "ProjectSessionItem" children in file order,
    // each split at ";" with empty parts dropped; empty lists are left out.
    static QList<QStringList> openPaths(QDomDocument &document, const QDomElement &parent);

private:
    QString m_path;
};

// The login kept in the session; the password is in the clear in memory only.
struct SourceCodeControlLogin
{
    QString provider;
    QString database;
    QString user;
    QString password;
    QString localRoot;
    QString repositoryRoot;

    // Appends the "SourceCodeControlLogin" element (the password enciphered with the
    // installation's credential key).
    void store(QDomDocument &document, QDomElement &parent) const;
    // Reads the element of the window's element, if any. The database is taken only when the
    // stored provider is the current one; the other values whenever present. nullopt without
    // the element.
    static std::optional<SourceCodeControlLogin> read(const QDomElement &parent, const QString &currentProvider);
    // Whether the four values a login needs are all there.
    bool complete() const
    {
        return !user.isEmpty() && !database.isEmpty() && !localRoot.isEmpty() && !repositoryRoot.isEmpty();
    }
};
