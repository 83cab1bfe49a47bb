// Sessions: the working state of one solution that its project files do not hold (open
// editors with their carets, the registered windows' state, the main window's session
// properties), written to and read from the session file beside the solution.
#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <utility>

class QObject;
class SessionObject;

// What the session manager asks of the main window. Editors are passed through as objects
// and only looked into through these operations.
class SessionWindow
{
public:
    virtual ~SessionWindow() = default;

    // A code editor's position, debug file name (operating-system form) and kind (0 source).
    struct CodeEditorState
    {
        int x = 0;
        int y = 0;
        int top = 0;
        int left = 0;
        QString debugPath;
        int kind = 0;
    };

    // The open editors in the main window's order.
    virtual QList<QObject *> editorList() const = 0;
    // The code editor in front, or null.
    virtual QObject *currentCodeEditor() const = 0;
    // The editor's file in the operating system's form; empty for an untitled one.
    virtual QString editorFilePath(const QObject *editor) const = 0;
    // Fills state and answers true for a code editor; false for any other editor.
    virtual bool codeEditorState(const QObject *editor, CodeEditorState &state) const = 0;
    virtual bool isBinaryEditor(const QObject *editor) const = 0;

    // Each opens the file and answers its editor, or null; errors are reported by the main
    // window itself.
    virtual QObject *openBinaryFile(const QString &path) = 0;
    virtual QObject *openTextFile(const QString &path, const QString &codecName) = 0;
    virtual QObject *openFile(const QString &path) = 0;
    // Moves a code editor's caret (recording nothing in its history) and scrolls it; sets its
    // debug file name when state.debugPath is not empty.
    virtual void restoreCodeEditor(QObject *editor, const CodeEditorState &state) = 0;
    // Brings the editor to the front.
    virtual void focusEdit(QObject *editor) = 0;

    // The object whose stored properties go into the session (the main window), with the
    // class down to which they are stored.
    virtual QObject *sessionProperties() = 0;
    virtual const char *sessionPropertiesStopClass() const { return "OmbrelWindow"; }

    // The session manager's clear: every breakpoint and breakpoint group, then the main
    // window's variables.
    virtual void clearBreakpoints() = 0;
    virtual void clearVariables() = 0;
};

class SessionManager
{
public:
    // Session files larger than this are refused by load.
    static constexpr qint64 maxFileSize = 64 * 1024 * 1024;
    // Editor entries beyond this many are not reopened.
    static constexpr int maxOpenFiles = 10000;
    // Elements nested deeper than this refuse the file before it is parsed into a tree.
    static constexpr int maxDepth = 256;

    // window may be null: then no editors and no main-window element are saved or restored.
    explicit SessionManager(SessionWindow *window = nullptr);

    void setWindow(SessionWindow *window) { m_window = window; }
    // Enters the object under the name, replacing any object registered under it; the manager
    // does not own it.
    void registerObject(SessionObject *object, const QString &name);
    // Removes the first entry, in name order, of that object; nothing when not registered.
    void unregisterObject(SessionObject *object);
    const QMap<QString, SessionObject *> &registeredObjects() const { return m_objects; }

    // "DravoOmbrel_for_ARM_Session_File": the branding + " Session File", whitespace as "_".
    static QString getSessionFileId();

    // Writes the session file as UTF-8 with an XML declaration, through a temporary file
    // that replaces the old one only when completely written (its mode carries over). False,
    // with the old file untouched and errorString() set, when it cannot be written.
    bool save(const QString &path);
    // Resets every registered object, then restores from the file. False when the file cannot
    // be read or is too large (errorString() says which; no object then receives loadSession
    // and no editor is opened). A file that is not well-formed keeps a copy of itself under a
    // name no save writes (takeLoadProblem() says what is wrong and where the copy is); one that
    // is only cut short still restores what it holds before its end (true), any other restores
    // nothing (false, errorString() set). A file without an XML declaration is an older one, read
    // as Latin-1.
    bool load(const QString &path);
    // Removes every breakpoint and the main window's variables; the registered objects stay.
    void clear();

    // The failure of the last save or load: "Cannot open <path> for writing." and the like.
    QString errorString() const { return m_error; }
    // After a load of a damaged file: what was wrong, that what could be read was restored and
    // where the damaged original was kept; empty otherwise. takeLoadProblem() hands it over once.
    QString takeLoadProblem() { return std::exchange(m_loadProblem, QString()); }

    // The bytes save writes.
    QByteArray toBytes();

private:
    SessionWindow *m_window;
    QMap<QString, SessionObject *> m_objects;
    QString m_error;
    QString m_loadProblem;
};
