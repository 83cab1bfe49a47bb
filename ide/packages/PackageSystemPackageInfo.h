// One support package as the package lists know it, and the list of all known packages.
#pragma once

#include "ide/packages/PackageSystemVersion.h"

#include <QDomElement>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class PackageSystemPackageInfo
{
public:
    // Stored in descriptions by their texts, not numbers; order as the package pages list them.
    enum PackageSystemType { CpuPackage = 0, BoardPackage = 1, LibraryPackage = 2, CorePackage = 3, OtherPackage = 4 };
    enum PackageStatus { NotInstalled = 0, Installed = 1, UpdateAvailable = 2 };

    QString name;
    QString fileName;
    // Why the package list's file for the package cannot be used (its file type is no plain
    // extension, "../x" say); empty when it can.
    QString fileProblem;
    bool isSolutionPackage = false;
    QString installationDirectory;
    QString title;
    QString description;
    QString cpuManufacturer, cpuName, cpuFamily, boardManufacturer, boardName;
    QString history;
    QString author;
    QStringList supportedTargets;
    QMap<QString, QString> docIndex;
    QMap<QString, QString> docSections;
    QMap<QString, QString> versionHistory;
    PackageSystemType type = OtherPackage;
    PackageSystemVersion installedVersion;
    PackageSystemVersion latestVersion;
    PackageSystemVersionRange supportedReleases;
    std::vector<PackageSystemPackageInfo *> dependencies;
    std::vector<PackageSystemPackageInfo *> dependees;
    std::vector<PackageSystemPackageInfo *> replaces;
    std::vector<PackageSystemPackageInfo *> replacedBy;
    bool uniqueTitle = true;
    QMap<QString, uint32_t> installedFiles;
    // The SHA-256 of the package file (lower-case hex) when the available list gives one.
    QString sha256;
    // The size in bytes of the package file when the available list gives one (attribute
    // file_size), else -1; a download of the file is refused beyond it.
    qint64 fileSize = -1;

    // Texts with their defaults and derived title and description.
    void setPackageInfo(const QDomElement &package);
    // Every installed_file element below the element: path -> CRC (0 when not hexadecimal).
    void setInstalledFiles(const QDomElement &package);
    void clearInstalledFiles() { installedFiles.clear(); }
    // history and versionHistory from the first history element below the package element;
    // both kept when there is none.
    void setPackageHistory(const QDomElement &package);
    // Empties docIndex and docSections and rebuilds them from the description; appends to
    // supportedTargets. For an installed package every documented item is announced through
    // packageSystem's documentedFileInstalled.
    void setPackageDocumentation(const QDomElement &package, bool installed);

    QString titleAndVersion(bool onlyWhenAmbiguous) const;
    QString typeString() const;
    PackageStatus status() const;
    QString statusString() const;
    bool updateAvailable() const;
    QString updateVersion() const;
    QString historyForVersion(const QString &version) const { return versionHistory.value(version); }
    bool containsString(const QString &text) const;

    void addDependency(PackageSystemPackageInfo *p) { insertSorted(dependencies, p); }
    void addDependee(PackageSystemPackageInfo *p) { insertSorted(dependees, p); }
    void addReplaces(PackageSystemPackageInfo *p) { insertSorted(replaces, p); }
    void addReplacedBy(PackageSystemPackageInfo *p) { insertSorted(replacedBy, p); }
    // Pre-order depth-first; a package already on the descent path is not entered again, so
    // a cycle in the descriptions ends.
    void getAllDependencies(std::vector<PackageSystemPackageInfo *> &out) const;
    void getAllDependees(std::vector<PackageSystemPackageInfo *> &out) const;

    // The installation directory with its macros expanded (the package directory when empty).
    QString expandedInstallationDirectory() const;
    // Keys of installedFiles whose file exists and whose CRC-32 differs from the record.
    QStringList modifiedFiles() const;

    static QString typeText(PackageSystemType type);

private:
    static void insertSorted(std::vector<PackageSystemPackageInfo *> &v, PackageSystemPackageInfo *p);
};

struct PackageSystemPackageInfoLT {
    bool operator()(const PackageSystemPackageInfo *a, const PackageSystemPackageInfo *b) const
    {
        return a->name < b->name;
    }
};

class PackageSystemPackageInfoList
{
public:
    PackageSystemPackageInfoList() = default;
    PackageSystemPackageInfoList(const PackageSystemPackageInfoList &) = delete;
    PackageSystemPackageInfoList &operator=(const PackageSystemPackageInfoList &) = delete;
    ~PackageSystemPackageInfoList() { clear(); }

    int numberOfPackages() const { return int(byName.size()); }
    int numberOfPackagesOfType(PackageSystemPackageInfo::PackageSystemType type) const;
    bool hasPackagesOfType(PackageSystemPackageInfo::PackageSystemType type) const { return numberOfPackagesOfType(type) > 0; }
    int numberOfInstalledPackages() const;
    bool packagesAreInstalled() const { return numberOfInstalledPackages() > 0; }
    int numberOfUpdatesAvailable() const;
    bool updatesAreAvailable() const { return numberOfUpdatesAvailable() > 0; }
    PackageSystemPackageInfo *packageByName(const QString &name) const;
    std::vector<PackageSystemPackageInfo *> packagesOfType(PackageSystemPackageInfo::PackageSystemType type) const;
    std::vector<PackageSystemPackageInfo *> missingPackages() const;
    // Takes the package out of both orders; the caller owns it then.
    PackageSystemPackageInfo *remove(const QString &name);
    void clear();

    // Adds or updates the packages of the elements. Elements whose name is empty or not a safe
    // file name (a "/", "\", "..", NUL or control character) are ignored, since the name becomes
    // part of paths and URLs. With checkCompatibility, a package for another processor or
    // release is left out. Returns the entry of the last element taken, or null.
    PackageSystemPackageInfo *add(const QList<QDomElement> &packages, bool installed, bool checkCompatibility,
                                  bool readDocumentation);
    PackageSystemPackageInfo *add(const QDomDocument &document, bool installed, bool checkCompatibility,
                                  bool readDocumentation);

    static bool isSafePackageName(const QString &name);
    // Whether the dravoombrel_versions text admits this processor and release.
    static bool isCompatible(const QString &versions, PackageSystemVersionRange *range = nullptr);

    std::vector<PackageSystemPackageInfo *> byName;
    std::vector<PackageSystemPackageInfo *> byTitle;

private:
    PackageSystemPackageInfo *insertNew(const QString &name, const QDomElement &element);
};
