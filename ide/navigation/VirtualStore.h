// The places of the open dialogs: the location value `Where` and the `VirtualStore` that lists
// the entries of one place (collections such as recent files or the solution's files, and real
// directories) and keeps a back and forward history of visited places. Headless: entries carry
// an icon kind that the dialogs turn into a pixmap.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class ProjectElement;

// A location: a place, and for the folder places its directory.
class Where
{
public:
    // Append only: the values are stored and compared as integers. 0..7 are collections.
    enum Place {
        Macros = 0,
        Computer = 1,
        OpenFiles = 2,
        RecentFiles = 3,
        RecentPlaces = 4,
        RecentProjects = 5,
        ProjectFiles = 6,
        SolutionFiles = 7,
        ProjectFolder = 8,
        SolutionFolder = 9,
        Ombrel = 10,
        Home = 11,
        Desktop = 12,
        Documents = 13,
        Packages = 14,
        Samples = 15,
        Projects = 16,
        Directory = 17,
        Nowhere = 18
    };

    Where() = default;
    // The place, with the directory it stands for when it is a folder place; "." otherwise.
    Where(Place place);
    // The directory as given; the place recognised from it (Samples, Ombrel, Home, Desktop,
    // Documents, Projects, else Directory).
    Where(const QDir &dir);

    Place place() const { return m_place; }
    QDir dir() const { return m_dir; }
    bool isCollection() const { return int(m_place) <= 7; }
    // The place's plain text; for Directory the directory's last component; "???" for values
    // beyond the enumeration.
    QString description() const;

    // The directories the folder places stand for, read from the settings and the macros at
    // the moment of the call.
    static QString packagesDirectory();
    static QString solutionDirectorySetting();

private:
    Place m_place = Nowhere;
    QDir m_dir;
};

// One entry of a place: the fields of a type-to-narrow candidate. `icon` says which picture
// the dialogs show; `fileName` of a file entry lets them pick the file type's picture.
struct PlaceEntry
{
    enum Icon { NoIcon, FileIcon, FolderIcon, OpenFolderIcon, RootIcon, DocumentIcon };

    int start = -1;
    int length = 0;
    QString text;
    QString path;
    QString detail;
    Icon icon = NoIcon;
    int tag = -1;
    int group = 0;

    // Sort group ascending as a signed number, then the lower-cased text in character-code
    // order.
    bool operator<(const PlaceEntry &other) const;
};

// What the store reads of the IDE's windows and histories. The main window installs its own;
// the default answers nothing (no active project, empty histories, no open documents).
class PlaceServices
{
public:
    struct OpenDocument
    {
        QString fileName;      // the file-name part of the editor's path
        QString canonicalPath; // the canonical path text
        bool hasIcon = false;  // the window has an icon of its own
    };

    virtual ~PlaceServices() = default;
    virtual ProjectElement *activeProjectElement() const { return nullptr; }
    // The paths of the file, respectively project, history, most recently visited first.
    virtual QStringList fileHistory() const { return {}; }
    virtual QStringList projectHistory() const { return {}; }
    // The editor windows, most recently used first.
    virtual QList<OpenDocument> openDocuments() const { return {}; }
    virtual QString buildConfiguration() const { return {}; }
    // The build macros of the element in the configuration, name to value.
    virtual QMap<QString, QString> buildMacros(ProjectElement *, const QString &) const { return {}; }
};

// The installed services; never null (a default object until one is installed).
PlaceServices *placeServices();
// Installs services (null restores the default); the caller keeps ownership.
void setPlaceServices(PlaceServices *services);
// Whether services other than the default are installed.
bool placeServicesInstalled();

class VirtualStore : public QObject
{
    Q_OBJECT

public:
    // Histories grow without end otherwise; the oldest locations are dropped past this.
    static constexpr int maxHistory = 1000;
    // Entries taken of a history list.
    static constexpr int maxHistoryEntries = 9999;

    VirtualStore();

    Where front() const { return current; }
    QList<PlaceEntry> &matches() { return matchList; }
    const QList<PlaceEntry> &matches() const { return matchList; }
    bool backAvailable() const { return !backHistory.isEmpty(); }
    bool forwardAvailable() const { return !forwardHistory.isEmpty(); }
    const QList<Where> &backList() const { return backHistory; }
    const QList<Where> &forwardList() const { return forwardHistory; }

    // Moves to the location without touching either history, refills and emits
    // refreshVisuals().
    void setWhere(const Where &where);
    // Navigates there recording history; nothing at all when it is the place shown now.
    void forward(const Where &where);
    void forward(const QDir &dir) { forward(Where(dir)); }

    // Filling operations; they append, except populateProjectFiles, populateSolutionFiles and
    // populateMacros, which clear first.
    // The file elements below the element and its following siblings, configurations skipped.
    void load(ProjectElement *element);
    // The same for the element alone: the active project's files without its sibling projects'.
    void loadSubtree(ProjectElement *element);
    void load(const QString &directoryWithMacros);
    void uniq();
    void populateProjectFiles();
    void populateSolutionFiles();
    void populateFilesInProject();
    void populateFilesInSolution();
    void populateOpenFiles();
    void populateMacros();
    void populateFiles(const QStringList &historyPaths);
    void populateFiles(const QFileInfoList *entries);
    void populateRecentFiles();
    void populateRecentProjects();
    void populateRecentPlaces();
    void populateComputer();
    void populateFolder();

public slots:
    void forward();
    void back();
    void forwardToPackages() { forward(Where(Where::Packages)); }
    void forwardToSamples() { forward(Where(Where::Samples)); }
    void forwardToDocuments() { forward(Where(Where::Documents)); }
    void forwardToOmbrel() { forward(Where(Where::Ombrel)); }
    void forwardToRecentFiles() { forward(Where(Where::RecentFiles)); }
    void forwardToRecentProjects() { forward(Where(Where::RecentProjects)); }
    void forwardToComputer() { forward(Where(Where::Computer)); }
    void forwardToDesktop() { forward(Where(Where::Desktop)); }
    void forwardToHome() { forward(Where(Where::Home)); }

signals:
    void refreshVisuals();

private:
    void sortEntries();
    void pushBack(const Where &where);

    Where current;
    QList<PlaceEntry> matchList;
    QList<Where> backHistory;    // top at the front
    QList<Where> forwardHistory; // top at the end
};
