// The documents open under a main window: its source editors, hex editors and register
// datasheets, found among the window's children. The list finds an open document by file,
// caption or kind, closes one with its own question about unsaved changes, saves them all and
// reloads those changed outside the IDE. Where a document is shown, focused or docked is the
// window's own business: the list never moves a window.
#pragma once

#include "ide/editor/OmbrelCodeEdit.h"

#include <QList>
#include <QPointer>

class Edit;
class Path;
class QObject;
class QWidget;

class OpenDocuments
{
public:
    // The window whose children are searched and which parents the questions.
    explicit OpenDocuments(QWidget *window);

    // The widget and file of a document of any kind; the document a widget is (null).
    static QWidget *widgetOf(Edit *edit);
    static Path pathOf(Edit *edit);
    static Edit *asDocument(QObject *object);
    // Closes with the editor's own question about unsaved changes; false when it refused. A
    // document deleted on close is marked at once, so that no search finds it before it goes.
    static bool closeDocument(Edit *edit);
    static bool isClosed(const QObject *window);

    // Takes a window as a document of the list; false when it was one already.
    bool add(QWidget *window);
    // The windows added, those still alive, in the order added.
    QList<QWidget *> windows() const;

    // The open documents: source editors first, then hex editors, each in child order. An
    // editor is a document when it has a caption or was added as one (editors embedded in
    // other windows have none); disassembly views are none.
    QList<Edit *> editors() const;
    // Whether editors() is not empty; the editor given, when it is one of them, answers without
    // a search of the window's widgets.
    bool hasDocuments(Edit *likely) const;
    // Every source editor under the window but the disassembly views.
    QList<OmbrelCodeEdit *> codeEditors() const;
    // The document of a path among editors(), or null.
    Edit *find(const Path &path) const;
    CodeEdit *findOpenFile(const Path &path, CodeEdit::Kind kind) const;
    OmbrelCodeEdit *findOpenFile(const Path &path, OmbrelCodeEdit::EditType type) const;
    // The same path, or one whose path ends with it.
    OmbrelCodeEdit *findRelativeOpenFile(const Path &path, OmbrelCodeEdit::EditType type) const;
    OmbrelCodeEdit *findOpenFileWithTab(const QString &caption, OmbrelCodeEdit::EditType type) const;
    OmbrelCodeEdit *findOpenFileWithExtension(const QString &suffix) const;
    // Repaints every source editor.
    void updateEditors() const;

    // Offers to save each untitled modified source document; false when the user cancels.
    bool checkUnnamed();
    // Closes each window (a document with its question); false as soon as one refuses.
    static bool closeWindows(const QList<QWidget *> &windows);
    // Closes every document without unsaved changes (not the disassembly views); stops when
    // one refuses.
    void closeUnedited();
    // Saves every modified document (all are tried; with filesOnly the untitled ones are
    // left), then the settings; false when any save failed.
    bool save(bool filesOnly);
    // Asks, for each document whose file another program changed, whether to reload it (a
    // document without changes here may be reloaded without asking, by the setting); a call
    // made while its questions are open does nothing.
    void reloadChanged();

private:
    QWidget *m_window;
    QList<QPointer<QWidget>> m_windows;
};
