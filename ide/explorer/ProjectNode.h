// What one node of the project explorer's tree knows and decides, apart from any widget: its
// kind, the element or file it shows, the build statistics of its output and the rules for its
// label, statistics texts, colours, badge and order. The tree's row class derives from it.
#pragma once

#include "foundation/Path.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

class FileType;
class FileTypes;
class ProjectElement;
class ProjectPropertyValue;

// The explorer settings a node's rules read, taken from the environment settings at the time
// of the call (defaults when there are none).
struct ExplorerSettings
{
    bool statisticsDisplay = true;
    int statisticsFormat = 0;         // 0 plain numbers with separators, else unit sizes
    bool readOnlyDataInCode = false;  // "Statistics Read-Only Data Handling"
    bool colorNodes = true;
    bool countFiles = true;
    bool syncEditor = true;
    int dependenciesDisplay = 0;      // 0 none, 1 under the node, 2 in a "Dependencies" folder
    int propertiesDisplay = 0;        // 0 none, 1 rows under the node, 2 in a properties folder
    bool showOutputFiles = false;
    bool showSourceControlStatus = false;
    int sizeUnitFormat = 0;           // a SizeUnitFormat

    // The environment's values, or the defaults above while there is no environment.
    static ExplorerSettings current();
};

class ProjectNode
{
public:
    // Append only: the tree code compares the numbers.
    enum ItemTag {
        SolutionTag = 0,
        ProjectTag = 1,
        FolderTag = 2,
        FileTag = 3,
        ConfigurationTag = 4,
        PropertyTag = 5,
        FilePathTag = 7,
        PropertiesFolderTag = 8,
        DependenciesFolderTag = 9,
        ConfigurationFolderTag = 10,
        OutputFilesFolderTag = 11,
    };

    // The sizes of one build output in bytes; state 0 not known, 2 known.
    struct Statistics
    {
        std::uint32_t code = 0;
        std::uint32_t data = 0;
        std::uint32_t constData = 0;
        int state = 0;
    };

    // The sort keys: lower first, before the label text.
    static constexpr int FolderOrder = 0;
    static constexpr int FileOrder = 1;
    static constexpr int PropertiesFolderOrder = -99;
    static constexpr int OutputFilesFolderOrder = 99;

    // The colours of the rules.
    static QColor smallerColor() { return QColor(0, 160, 0); }
    static QColor equalColor() { return QColor(0, 0, 160); }
    static QColor largerColor() { return QColor(255, 0, 0); }
    static QColor solutionColor() { return QColor(0, 0, 160); }
    static QColor projectColor() { return QColor(160, 0, 0); }
    static QColor groupColor() { return QColor(0, 128, 0); }

    virtual ~ProjectNode();

    ItemTag tag() const { return m_tag; }
    bool hasTag(ItemTag tag) const { return m_tag == tag; }
    bool isSolution() const { return m_tag == SolutionTag; }
    bool isProject() const { return m_tag == ProjectTag; }
    bool isFolder() const { return m_tag == FolderTag; }
    bool isFile() const { return m_tag == FileTag; }
    bool isConfiguration() const { return m_tag == ConfigurationTag; }
    bool isProperty() const { return m_tag == PropertyTag; }
    bool isSpecialFile() const { return m_tag == FilePathTag; }
    bool isSpecialFolder() const { return m_tag >= PropertiesFolderTag && m_tag <= OutputFilesFolderTag; }

    ProjectElement *element() const { return m_element; }
    bool equiv(const ProjectElement *element) const { return m_element && m_element == element; }
    ProjectElement *owner() const { return m_owner; }
    ProjectPropertyValue *value() const { return m_value; }
    // The plain element name (the file name for a file-path node).
    const QString &name() const { return m_name; }
    const Path &ownPath() const { return m_path; }
    const QString &targetFile() const { return m_targetFile; }
    int refreshFlags() const { return m_refreshFlags; }
    void setRefreshFlags(int flags) { m_refreshFlags = flags; }
    int sortOrder() const { return m_sortOrder; }
    // The file type of a file or file-path node (from the host's table); null otherwise.
    FileType *fileType() const { return m_fileType; }
    // Whether column 0 may be renamed in place (solution, project and folder elements).
    bool renameEnabled() const { return m_renameEnabled; }

    // The tag of an element kind (ProjectElement::Kind); ConfigurationTag for configurations.
    static ItemTag tagForKind(int kind);
    // Column 0's label for an element: "Solution '%1'", "Project '%1'" or the bare name.
    static QString labelFor(ItemTag tag, const QString &name);
    // The column-0 label of this node.
    QString label() const;
    // The solution, file or file-path node's path in OS form; null otherwise.
    QString getFile() const;
    // The element's path for solution and file nodes (resolved first), the own path otherwise.
    const Path *getPath() const;
    bool isWritable() const;

    // --- statistics ---
    const Statistics &current() const { return m_current; }
    const Statistics &previous() const { return m_previous; }
    void archiveStatistics();
    void setSizes(std::uint32_t code, std::uint32_t data, std::uint32_t constData);
    // Fills the current statistics from the build output once (state 0 only).
    void loadSizes();
    // A new build output (path and its modification time): the sizes are read again on the next
    // display. Unchanged path and time change nothing.
    void setTargetFile(const QString &path, const QDateTime &modified);
    void setTargetFile(const QString &path);
    static std::uint32_t codeColumn(const Statistics &s, const ExplorerSettings &settings);
    static std::uint32_t dataColumn(const Statistics &s, const ExplorerSettings &settings);
    // The text of column 1 (Code) or 2 (Data): " %1%2 " with the sign of the difference to the
    // previous build and the number; three spaces for nothing; null with the display off.
    QString statisticsText(int column, const ExplorerSettings &settings);
    // The colour of column 1 or 2.
    QColor statisticsColor(int column, const ExplorerSettings &settings) const;
    // Column 0's colour with "Color Nodes" set; invalid for the base colour.
    QColor nodeColor(const ExplorerSettings &settings) const;
    // -1, 0 or 1 on the Code (1) or Data (2) column for two file nodes; nullopt when the base
    // comparison decides.
    std::optional<int> compareStatistics(ProjectNode &other, int column, const ExplorerSettings &settings);
    // "1 file" / "%1 files" for a folder with files and "Count Files" set; empty otherwise.
    static QString badgeText(int files);

    // --- source-control state (filled by the source-control commands) ---
    int sccState = 0; // 0 not controllable, 1 not fetched yet, 2 under control, 3 not under control
    QString sccRelativePath, sccRemotePath, sccStatus, sccProviderStatus, sccLocalRevision, sccRemoteRevision;
    bool sccCheckedOut = false;
    bool sccDifferent = false;
    bool sccOldVersion = false;
    // The status column's picture (a SourceControlPicture) and background style (0 plain, 2
    // different), chosen by the status refresh.
    int sccPicture = 0;
    int sccBackground = 0;

protected:
    ProjectNode() = default;
    // Shows the element: tag, name, sort order, rename rule and source-control state.
    void setNodeElement(ProjectElement *element);
    // A property node (tag 5) of the owner; the node owns the value from now on.
    void setNodeProperty(ProjectElement *owner, ProjectPropertyValue *value);
    // A node without element; tag 7 takes the text as a file path.
    void setNodeTag(const QString &text, ItemTag tag);
    void setNodeName();
    // Called when the statistics changed and the row should be drawn again.
    virtual void statisticsChanged() {}
    // The label or sort order changed.
    virtual void labelChanged() {}

    QString m_name;
    QString m_targetFile;
    QDateTime m_targetFileTime;
    ProjectElement *m_element = nullptr;
    ProjectElement *m_owner = nullptr;
    ProjectPropertyValue *m_value = nullptr;
    Path m_path;
    ItemTag m_tag = SolutionTag;
    int m_refreshFlags = 0;
    int m_sortOrder = 0;
    FileType *m_fileType = nullptr;
    bool m_renameEnabled = false;
    Statistics m_previous;
    Statistics m_current;
};

// What the explorer asks of the main window (which installs its own): the sizes of object
// files, the file-type table, the build configuration and the status bar. The defaults read no
// sizes (every output shows zero), know no file types and show nothing.
class ProjectExplorerHost
{
public:
    virtual ~ProjectExplorerHost() = default;
    // True with the sizes of the code, the initialised and uninitialised data and the
    // read-only data; false when the file cannot be read as an object file.
    virtual bool objectFileSizes(const QString &path, std::uint32_t &code, std::uint32_t &data,
                                 std::uint32_t &constData);
    virtual FileTypes *fileTypes() { return nullptr; }
    // The main window's build configuration; null to use the project window's own.
    virtual QString buildConfiguration() { return QString(); }
    // A short text for the status bar.
    virtual void showMessage(const QString &) {}
    // The window's build button: builds the active project.
    virtual void buildActiveProject() {}
    // The platform text projects are compared with; a project of another platform shows dimmed.
    virtual QString platform() { return QString(); }

    // Files behind the nodes. The defaults do nothing (false: nothing was opened).
    // Opens the file as its "File Open Action" says ("Default", "Text Editor", "Binary Editor",
    // "Datasheet Viewer", "Web Browser", "Run File"; empty for the file type's own way).
    virtual void openFile(const QString &, const QString &) {}
    virtual void editFile(const QString &) {}
    virtual void runFile(const QString &) {}
    // Opens the file as text with the caret at the 0-based line and column (line -1: none).
    virtual bool openTextFile(const QString &, int, int) { return false; }
    // Gives the editor that shows the file the focus; false when none shows it.
    virtual bool focusEditorOf(const QString &) { return false; }
    // Saves the editor that shows the file when it is modified; true when nothing had to be
    // saved or the save worked.
    virtual bool saveEditorOf(const QString &) { return true; }
    virtual void preprocess() {}
    virtual void openInExplorer(const QString &) {}
    // A solution was saved under a new name: the solution history records it.
    virtual void solutionVisited(const QString &) {}
    // The main window applies its command state again.
    virtual void refreshState() {}
};

// The host in use; never null (the default host until one is installed).
ProjectExplorerHost *projectExplorerHost();
// Installs a host (null restores the default); the caller keeps it alive while installed.
void setProjectExplorerHost(ProjectExplorerHost *host);
