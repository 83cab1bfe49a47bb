// Shared by the package manager's tests: a package system over a temporary package directory
// (installed descriptions and an available list written as XML), package archives to serve,
// and the message boxes answered by a script that records every question.
#pragma once

#include "foundation/MacroSystem.h"
#include "ide/packages/PackageSystem.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

struct PackageMember
{
    QString name;
    QByteArray bytes;
};

class PackageWorld
{
public:
    PackageWorld();
    ~PackageWorld();

    // A package description element: name, version, title and the other attributes as
    // "key='value'" text.
    static QString package(const QString &name, const QString &version, const QString &more = QString());
    // Writes the available list and the installed descriptions, then reloads the package system.
    void load(const QStringList &available, const QStringList &installed);
    // A package file (compressed archive) of the members, written into the directory.
    QString makeArchive(const QString &directory, const QString &file, const QList<PackageMember> &members) const;

    QString path(const QString &name) const { return dir.filePath(name); }
    QString packageDirectory() const { return dir.filePath(QStringLiteral("pkg")); }

    // The answers the message boxes give, in order (Yes when the list is used up), and what
    // they asked: "heading|text" per box.
    QList<int> answers;
    QStringList questions;

    QTemporaryDir dir;
    MacroSystem macros;
    PackageSystem system;
};
