// Tools: commands that run on a project element or a bookmarked location. External tools run a
// command line from the GUI definition on every matching file, with the file's build macros,
// $(DEFINES) and $(INCLUDES), writing into a log tab of their own; internal tools open the
// target in the code editor, the binary editor, the desktop's web browser or a news window.
#pragma once

#include "foundation/Bookmark.h"
#include "ui/toolkit/guibuilder/Tool.h"

#include <QDateTime>
#include <QMap>
#include <QPixmap>
#include <QStringList>

#include <memory>
#include <vector>

class BuildLogInterface;
class BuildLogItem;
class ProjectElement;

// What the tools need of the project model, the build rules and the main window, which live
// above this library; the main window installs it. Elements are passed through, never looked
// into here.
class ToolServices
{
public:
    enum ElementKind { Solution, Configuration, Project, Folder, File };

    virtual ~ToolServices() = default;

    virtual ElementKind kind(ProjectElement *element) = 0;
    virtual QString name(ProjectElement *element) = 0;
    virtual ProjectElement *firstChild(ProjectElement *element) = 0;
    virtual ProjectElement *nextSibling(ProjectElement *element) = 0;
    // The resolved path of a file element.
    virtual QString filePath(ProjectElement *file) = 0;
    // The directory of the project that holds the element.
    virtual QString projectDirectory(ProjectElement *element) = 0;
    // The preprocessor options (-D, -I, -isystem ...) the build rules give the element, in order.
    virtual QStringList preprocessorOptions(ProjectElement *element, const QString &configuration) = 0;
    // The build macros of the element in the configuration.
    virtual QMap<QString, QString> buildMacros(ProjectElement *element, const QString &configuration) = 0;

    // The project window's selected element (null for none) and the active configuration.
    virtual ProjectElement *selectedElement() = 0;
    virtual QString buildConfiguration() = 0;

    // Makes a build log for a tool (with the compiler-style diagnostic parser, its diagnostics
    // echoed to the errors window) and adds it to the output window as a tab with the caption.
    virtual BuildLogInterface *createToolLog(const QString &caption) = 0;
    // Brings the output tab of that caption to the front and shows the output window.
    virtual void showOutputTab(const QString &caption) = 0;
    virtual void openTextFile(const QString &path) = 0;
    virtual void openBinaryFile(const QString &path) = 0;
    virtual void openNewsWindow(const Bookmark &bookmark) = 0;
};

// Null until the main window installs it; tools then run on nothing.
extern ToolServices *toolServices;

// The text wrapped in double quotes, inner double quotes escaped as \", when it holds a space or
// a double quote; otherwise the text unchanged. dequotify() gives the text back as one argument.
QString quote(const QString &text);

// The common part of every tool: what it runs on, and the walk over project elements.
class ProjectTool : public Tool
{
public:
    ProjectTool(const QPixmap &pixmap, QObject *parent, const char *name);

    void setToolArgument(const Bookmark &bookmark) override;
    void setToolArgument(ProjectElement *element, const QString &configuration) override;
    void clearArguments();
    // The tool bound to nothing, enabled only when the project window's selection gives it a
    // file to run on (a matching file, or a folder, project or solution holding one): the
    // Tools menu's entries run on that selection.
    void bindToSelection();

    virtual bool canExecute();
    virtual QString wildcard() const { return QStringLiteral("*"); }
    virtual void executeOnBookmark() = 0;
    virtual void executeOnFile(ProjectElement *file) = 0;
    virtual void execute() {}

    // Whether the name matches a pattern of the wildcard (";"-separated, star, question mark
    // and bracket sets, searched anywhere in the name, case-sensitive); an empty wildcard
    // matches every name, one of only ";" none.
    bool matchWildcard(const QString &fileName) const;
    // Matching files in the chain of siblings from `first`, through sub-folders.
    int countFiles(ProjectElement *first) const;
    void executeOn(ProjectElement *element);
    void executeOnChildren(ProjectElement *element);
    // The group of a project's run in the log, with its count of files, and its end; a tool
    // that runs later (ExternalTool) records them in order with its files.
    virtual void beginProject(const QString &title, int files);
    virtual void endProject();

    const Bookmark &bookmark() const { return m_bookmark; }
    ProjectElement *element() const { return m_element; }
    QString configuration() const { return m_configuration; }
    int filesRun() const { return m_filesRun; }
    QString title() const { return m_title; }

protected:
    static bool isLocalFile(const QString &url);
    void updateEnabled() { setEnabled(canExecute()); }

    Bookmark m_bookmark;
    ProjectElement *m_element = nullptr;
    QString m_configuration;
    BuildLogInterface *m_log = nullptr;
    int m_totalSteps = 0;
    int m_filesRun = 0;
    BuildLogItem *m_currentGroup = nullptr;
    QString m_title;
};

// A run of an external tool is planned whole when it starts (the command line and directory of
// each file, in order) and then runs its commands one after another, each a child process whose
// end (a signal of the event loop) logs its output and starts the next: the window goes on
// answering meanwhile, and the project may change or close without the run reading it again.
class ExternalTool : public ProjectTool
{
public:
    ExternalTool(const QPixmap &pixmap, const QString &title, const QString &command, const QString &wildcard,
                 bool wait, QObject *parent, const char *name);
    ~ExternalTool() override;

    QString wildcard() const override { return m_wildcard; }
    QString command() const { return m_command; }
    bool waits() const { return m_wait; }
    BuildLogInterface *log() const { return m_log; }
    void executeOnBookmark() override {}
    void executeOnFile(ProjectElement *file) override;
    // Starts a run on the tool's argument (or the selection); while one runs, a second is
    // refused with a line in the tool's log.
    void execute() override;
    // Whether a run has started and not yet ended.
    bool running() const { return m_run != nullptr; }

    // The argument vector of the command for a file: macros expanded, then split by dequotify.
    QStringList commandArguments(ProjectElement *file) const;

protected:
    void beginProject(const QString &title, int files) override;
    void endProject() override;

private:
    struct Step;
    struct Run;
    // Runs the steps from the next one until a child process is started or the run ends.
    void runSteps();
    void fileEnded(int status, const QStringList &out, const QStringList &err);
    void endRun();

    QString m_command;
    QString m_wildcard;
    bool m_wait = true;
    std::unique_ptr<Run> m_run;
    // Planning: the steps executeOn records, in order.
    std::vector<Step> *m_planned = nullptr;
};

class InternalTool : public ProjectTool
{
public:
    using ProjectTool::ProjectTool;
    void execute() override;
};

// Opens files and bookmarked paths in the code editor; the binary editor tool is the same with
// another editor.
class CodeEditorTool : public InternalTool
{
public:
    using InternalTool::InternalTool;
    bool canExecute() override;
    void executeOnBookmark() override;
    void executeOnFile(ProjectElement *file) override;

protected:
    virtual void open(const QString &path);
};

class BinaryEditorTool : public CodeEditorTool
{
public:
    using CodeEditorTool::CodeEditorTool;

protected:
    void open(const QString &path) override;
};

class DefaultBrowserTool : public InternalTool
{
public:
    using InternalTool::InternalTool;
    bool canExecute() override;
    void executeOnBookmark() override;
    void executeOnFile(ProjectElement *) override {}
};

class RSSTool : public InternalTool
{
public:
    using InternalTool::InternalTool;
    bool canExecute() override;
    void executeOnBookmark() override;
    void executeOnFile(ProjectElement *) override {}
};

// Makes the four internal tools with the window as parent and appends them to
// internalToolActions; installs the maker of external tools that GUIBuilder::populateTools uses.
void createInternalTools(QObject *window);
void installExternalToolMaker();
