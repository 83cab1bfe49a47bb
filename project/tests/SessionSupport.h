// Fakes for the session tests and benchmark: a main window with editors, its session
// properties down to OmbrelWindow, and registered windows that keep a list of texts.
#pragma once

#include "project/SessionManager.h"
#include "project/SessionObject.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

// The main window's classes by the names the session file carries.
class OmbrelWindow : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString buildConfiguration MEMBER buildConfiguration)
    Q_PROPERTY(QString activeProject MEMBER activeProject)
    Q_PROPERTY(QString fileDialogInitialDirectory MEMBER fileDialogInitialDirectory)
    Q_PROPERTY(QString fileDialogDefaultFilter MEMBER fileDialogDefaultFilter)
    Q_PROPERTY(QString debugSearchPath MEMBER debugSearchPath)
    Q_PROPERTY(QString debugSearchFileMap MEMBER debugSearchFileMap)
public:
    QString buildConfiguration, activeProject, fileDialogInitialDirectory, fileDialogDefaultFilter, debugSearchPath,
        debugSearchFileMap;
};

class DravoOmbrelWindow : public OmbrelWindow
{
    Q_OBJECT
};

class ARMDravoOmbrelWindow : public DravoOmbrelWindow
{
    Q_OBJECT
    Q_PROPERTY(QString autoConnectTarget MEMBER autoConnectTarget)
    Q_PROPERTY(int autoConnectCapabilities MEMBER autoConnectCapabilities)
public:
    QString autoConnectTarget;
    int autoConnectCapabilities = 0;
};

namespace dravo::test {

// An editor: kind "code", "binary" or "other".
class FakeEditor : public QObject
{
    Q_OBJECT
public:
    QString kind = QStringLiteral("code");
    QString path;
    SessionWindow::CodeEditorState state;
};

class FakeSessionWindow : public SessionWindow
{
public:
    QList<QObject *> editorList() const override;
    QObject *currentCodeEditor() const override { return current; }
    QString editorFilePath(const QObject *editor) const override;
    bool codeEditorState(const QObject *editor, CodeEditorState &state) const override;
    bool isBinaryEditor(const QObject *editor) const override;
    QObject *openBinaryFile(const QString &path) override { return open(QStringLiteral("binary"), path); }
    QObject *openTextFile(const QString &path, const QString &) override { return open(QStringLiteral("code"), path); }
    QObject *openFile(const QString &path) override { return open(QStringLiteral("other"), path); }
    void restoreCodeEditor(QObject *editor, const CodeEditorState &state) override;
    void focusEdit(QObject *editor) override { focused = editor; }
    QObject *sessionProperties() override { return &properties; }
    void clearBreakpoints() override { calls << QStringLiteral("clearBreakpoints"); }
    void clearVariables() override { calls << QStringLiteral("clearVariables"); }

    FakeEditor *add(const QString &kind, const QString &path);
    FakeEditor *open(const QString &kind, const QString &path);
    // Kind, path, caret and debug path of every editor, one line each.
    QStringList describe() const;

    std::vector<std::unique_ptr<FakeEditor>> editors;
    QObject *current = nullptr;
    QObject *focused = nullptr;
    ARMDravoOmbrelWindow properties;
    QStringList calls;
};

// A registered window keeping texts as <item text="..."/> children and one attribute.
class FakeSessionObject : public SessionObject
{
public:
    void resetSession() override
    {
        items.clear();
        mode.clear();
        ++resets;
        loaded = false;
        gotNull = false;
    }
    void saveSession(QDomDocument &document, QDomElement &element) override;
    void loadSession(QDomDocument &document, QDomElement &element) override;

    QStringList items;
    QString mode;
    int resets = 0;
    bool loaded = false;
    bool gotNull = false;
};

// The IDE's registration names, in file order.
QStringList sessionObjectNames();

} // namespace dravo::test
