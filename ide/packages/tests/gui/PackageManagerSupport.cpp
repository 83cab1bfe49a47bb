/*
 * Sets up a package system for the GUI tests from descriptions written to disk, points the global
 * macro and package system pointers at members of PackageWorld, and answers message boxes from a
 * queue. The destructor clears these globals, so two PackageWorld objects must not overlap in
 * time. Compressed archives can be built from in-memory members as well.
 */
#include "ide/packages/tests/gui/PackageManagerSupport.h"

#include "foundation/Archive2.h"
#include "foundation/Compress.h"
#include "foundation/Path.h"
#include "ui/docking/dialogs/OmbrelDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed open leaves just this function; the caller goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

} // namespace

PackageWorld::PackageWorld()
{
    macroSystem = &macros;
    packageSystem = &system;
    OmbrelMessageBox::setHandler([this](const OmbrelMessageBox::Request &request) {
        questions.append(request.text + QLatin1Char('|') + request.informativeText);
        // With no answer queued the reply is Yes, so tests queue an answer where they want No.
        return answers.isEmpty() ? int(OmbrelDialog::Yes) : answers.takeFirst();
    });
}

PackageWorld::~PackageWorld()
{
    // The handler captures this, so it must be gone before the object is.
    OmbrelMessageBox::setHandler({});
    packageSystem = nullptr;
    macroSystem = nullptr;
}

QString PackageWorld::package(const QString &name, const QString &version, const QString &more)
{
    // Values go in unescaped: an apostrophe or ampersand in them would break the XML.
    return QStringLiteral("<package name='%1' version='%2' %3/>").arg(name, version, more);
}

void PackageWorld::load(const QStringList &available, const QStringList &installed)
{
    const QString packages = packageDirectory() + QStringLiteral("/packages");
    write(packages + QStringLiteral("/available_packages.xml"),
          (QStringLiteral("<packages>") + available.join(QString()) + QStringLiteral("</packages>")).toUtf8());
    QString includes;
    for (int i = 0; i < installed.size(); ++i) {
        const QString file = QStringLiteral("installed%1_package.xml").arg(i);
        write(packages + QLatin1Char('/') + file, installed.at(i).toUtf8());
        includes += QStringLiteral("<include filename='%1'/>").arg(file);
    }
    write(packages + QStringLiteral("/installed_packages.xml"),
          (QStringLiteral("<packages>") + includes + QStringLiteral("</packages>")).toUtf8());
    // Comes last, since the lists have to be on disk before the system is pointed at them.
    system.setPackageDirectory(packageDirectory());
}

QString PackageWorld::makeArchive(const QString &directory, const QString &file,
                                  const QList<PackageMember> &members) const
{
    Archive2 archive;
    for (const PackageMember &member : members) {
        // The hash gives a flat file name even when the member name contains slashes.
        const QString source = dir.filePath(QStringLiteral("members/") + QString::number(qHash(member.name), 16));
        write(source, member.bytes);
        archive.addMember(source, member.name.toLocal8Bit(), 0, int32_t(member.bytes.size()), false, 1600000000);
    }
    const QString raw = dir.filePath(QStringLiteral("raw.bin"));
    EXPECT_EQ(archive.write(raw), 0);
    archive.close();
    QDir().mkpath(directory);
    const QString out = directory + QLatin1Char('/') + file;
    EXPECT_TRUE(QTx::compressFile(Path(raw), Path(out)));
    return out;
}
