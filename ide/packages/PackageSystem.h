// The package system: the package directory and its macros and include lists, the package
// list, installation and removal of package files.
#pragma once

#include "foundation/Bookmark.h"
#include "ide/packages/PackageSystemPackageInfo.h"

#include <QObject>
#include <QString>

#include <functional>

class DownloadQueue;
namespace PackageFiles {
class StagedFiles;
}
class QTimer;
class QUrl;
struct DownloadInfo;

// How an install or removal asks the user and tells them what went wrong. The IDE installs its
// message boxes; the default answers every question with its default button (Cancel for
// OK/Cancel boxes, Yes for the overwrite question) and cancels directory questions.
class PackageSystemUserInterface
{
public:
    enum Button { Ok = 1, Cancel = 2 };
    enum Overwrite { Yes = 1, YesToAll = 2, No = 16, NoToAll = 32, CancelInstall = 256 };

    virtual ~PackageSystemUserInterface() = default;
    // An error box with the given heading and text; okCancel offers OK and Cancel (Cancel the
    // default), otherwise OK alone. Returns Ok or Cancel.
    virtual int error(const QString &caption, const QString &heading, const QString &text, bool okCancel);
    // The question for a destination newer than its member; one of Overwrite, 0 when closed.
    virtual int overwrite(const QString &destination);
    // An existing directory chosen by the user, starting at start; empty when cancelled.
    virtual QString chooseDirectory(const QString &caption, const QString &start);
    virtual void note(const QString &text);
    // A package defined a global macro: the IDE stores the macros in its settings.
    virtual void globalMacrosChanged(const QMap<QString, QString> &macros);

    // The install command: package files chosen by the user ("Install Target Support
    // Packages", starting in startDirectory); empty when cancelled.
    virtual QStringList choosePackageFiles(const QString &startDirectory);
    // The setting that remembers the directory of the last chosen package files.
    virtual QString sourceDirectory();
    virtual void setSourceDirectory(const QString &directory);
    // Closes and reopens an open solution so that it sees the new package content.
    virtual void reopenSolution(const QString &reason);
    virtual void warning(const QString &caption, const QString &heading, const QString &text);
    // Shows the package pages (dynamic://packages).
    virtual void viewPackages();
};

class PackageSystem;
// The one package system of the program (set by its start-up); null in programs without one.
extern PackageSystem *packageSystem;

class PackageSystem : public QObject
{
    Q_OBJECT

public:
    explicit PackageSystem(QObject *parent = nullptr);
    ~PackageSystem() override;

    // Not owned; null restores the default answers.
    void setUserInterface(PackageSystemUserInterface *ui);
    PackageSystemUserInterface *userInterface() const { return m_ui; }

    // Defines PackagesDir, TargetsDir and SamplesDir and creates the two starting files of the
    // targets directory when missing. Throws HException "cannot create <path>".
    void setupPackageMacros(const QString &directory);
    // Sets the package directory (macros expanded) and its macros, and reads the installed list.
    void setPackageDirectory(const QString &directory);
    const QString &packageDirectory() const { return m_packageDirectory; }

    PackageSystemPackageInfoList packages;

    // Adds the registered path to, or removes it from, the include list
    // base/subdirectory/file with the root tag. Errors are shown by the user interface; true
    // when the list was updated (or needed no change), after an error true only on OK. With
    // staging the new list is staged there (and read from there by a later change) instead of
    // written, and a list that cannot be staged is told and fails, without a question.
    bool addRemoveIncludeToFromXMLFile(const QString &base, bool add, const QString &subdirectory, const QString &file,
                                       const QString &tag, const QString &path, bool createIfMissing,
                                       const QString &packageName, PackageFiles::StagedFiles *staging = nullptr);

    // Installs a package file (.wzq) or packaged solution (.wzr). Problems are shown through
    // the user interface. A file that is no whole package (empty, damaged, cut short, foreign,
    // a member outside the installation directory, no description) is refused with a message
    // naming the file and what is wrong, before anything is written or registered; so is an
    // empty or root package or installation directory. True when the package was installed
    // and registered. Installing is all or nothing: every file (members, lists, description)
    // is staged beside its destination and put in place only once all are written; on any
    // failure the installed tree is as it was and the message names the file and the reason.
    bool installPackage(QString file, QString name, bool notify);
    // Whether the file is a whole package with a description, as installPackage would take it;
    // otherwise the problem: "'file': what is wrong". Writes nothing.
    static bool checkPackageFile(const QString &file, QString *problem = nullptr);
    // The interactive install command: the user picks package files, each is installed, and
    // missing dependencies are named.
    void installPackage();
    void installPackageFiles(const QStringList &files);

    // The package search of the main window's search box: one visit per package that
    // containsString(text), in name order, to the package's page. The history manager lives
    // above this library; the caller passes its visited() as the callback.
    void spotlightFind(const QString &text, const std::function<void(const Bookmark &)> &visited) const;

    // The package page for a dynamic://packages URL, appended to html, with its title; both
    // untouched when the URL names no page.
    void getDynamicHtmlContent(const QUrl &url, QString &html, QString &title);
    static QString packageStatusString(const PackageSystemPackageInfo *package);
    // The version-history table of the version elements from first on; descriptions maps a
    // version name to its description texts.
    static void getPackageHistory(QDomNode first, QString &html, QMap<QString, QString> &descriptions);
    // One page per section element from first on.
    static void getPackageDocumentation(QDomNode first, QMap<QString, QString> &sections);

    // How a downloaded package file compares with the digest the index gave for it.
    enum class Verification { Verified, Unverified, Mismatch };
    static Verification verifyPackageFile(const QString &file, const PackageSystemPackageInfo &info);

    // Removes the installed package of that name: its recorded files, include entries and the
    // directories that became empty.
    void removePackage(const QString &name);

    // Loads one index file into the list and announces it; a file that is missing or does
    // not parse changes nothing. The installed list is local and follows its includes (inside
    // the packages directory only); the available list comes from the package source and is
    // read as plain XML, without includes, definitions or macros.
    void loadPackages(const QString &path, bool installed);

    // Where refreshes fetch available_packages.xml from, and whether they do (otherwise the
    // local copy is read). Without a download queue the local copy is read.
    void setDownloads(DownloadQueue *downloads) { m_downloads = downloads; }
    DownloadQueue *downloads() const { return m_downloads; }
    void setPackageSource(const QString &url) { m_source = url; }
    const QString &packageSource() const { return m_source; }
    void setCheckPackages(bool on) { m_checkPackages = on; }
    static QString defaultPackageSource();
    // The most bytes the downloaded list of available packages may have.
    static constexpr qint64 maxIndexBytes = qint64(64) << 20;

public slots:
    // Empties the list, reads the installed list and then the available one (downloaded
    // first when checking is on).
    void refreshPackageList();

protected slots:
    void downloadFinished(const DownloadInfo &downloadInfo);

signals:
    void packageListChanged();
    void packageInstalled(PackageSystemPackageInfo *info);
    void packageRemoved(PackageSystemPackageInfo *info);
    void documentedFileInstalled(PackageSystemPackageInfo *info, const QString &filename, const QString &title,
                                 const QString &group);
    void progress(int total, int done);

private:
    QString packagePage(PackageSystemPackageInfo *package) const;
    QString statusPage(PackageSystemPackageInfo *package) const;
    QString expand(const QString &text) const;
    PackageSystemUserInterface *ui() const;

    QString m_packageDirectory;
    QTimer *m_timer = nullptr;
    PackageSystemUserInterface *m_ui = nullptr;
    DownloadQueue *m_downloads = nullptr;
    QString m_source = defaultPackageSource();
    bool m_checkPackages = false;
};
