// The main window's documents: opening files by type or content in the source editor, the hex
// editor or the register datasheet, untitled documents, showing, focusing and closing windows,
// the most-recently-used orders and files dropped on the window. Finding, closing, saving and
// reloading the open documents is the document list's (OpenDocuments), which the window owns.
#include "ide/mainwindow/OmbrelWindow.h"
#include "ide/mainwindow/WindowPeers.h"

#include "foundation/Path.h"
#include "foundation/Release.h"
#include "foundation/images/ImageGetters.h"
#include "ide/editor/OmbrelCodeEdit.h"
#include "ide/explorer/gui/ProjectWindow.h"
#include "ide/explorer/gui/SourceControlCommands.h"
#include "ide/mainwindow/FocusProxy.h"
#include "ide/toolwindows/BinaryEdit.h"
#include "ide/toolwindows/DatasheetView.h"
#include "ide/toolwindows/core/DocumentRules.h"
#include "project/MemoryMap.h"
#include "project/ProjectSystem.h"
#include "ide/editor/ClipboardRingWindow.h"
#include "ide/help/HelpSystem.h"
#include "ide/navigation/gui/OutlineWindow.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "ui/docking/docking/OmbrelDockWindow.h"
#include "ui/docking/output/OutputWindow.h"
#include "ui/docking/docking/WindowGroup.h"
#include "ui/docking/docking/WindowSelector.h"
#include "ui/docking/dialogs/OmbrelDialog.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/actions/OmbrelAction.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QStackedWidget>
#include <QUrl>

namespace {

using B = OmbrelDialog;

// Untitled documents are numbered for the whole run; closing one never frees its number.
int untitledTextCount = 0;
// Counted apart from the text documents. Both counters start at 0 and are incremented before use,
// so the first untitled document of each kind passes 1 to untitledName.
int untitledBinaryCount = 0;

QString branding()
{
    return QString::fromLatin1(Get_OMBREL_BRANDING());
}

// Climbs the QObject parents from start, itself included, to the nearest WindowGroup. A null
// start, as when no widget has the focus, gives null.
WindowGroup *groupUp(QObject *start)
{
    for (QObject *o = start; o; o = o->parent())
        if (auto *group = qobject_cast<WindowGroup *>(o))
            return group;
    return nullptr;
}

// Null both when there is no environment and when the key names no property, so callers need one
// test for either case.
PropertyValue *setting(const char *key)
{
    return environment ? EnvironmentSettings::findProperty(QString::fromLatin1(key)) : nullptr;
}

// The fallback stands in only for a property that cannot be found; one that exists and is off
// returns false, whatever the fallback says.
bool settingOn(const char *key, bool fallback)
{
    PropertyValue *value = setting(key);
    return value ? value->toBool() : fallback;
}

} // namespace

// ---- Documents of any kind ----------------------------------------------------------------

QWidget *OmbrelWindow::widgetOf(Edit *edit)
{
    return OpenDocuments::widgetOf(edit);
}

Path OmbrelWindow::pathOf(Edit *edit)
{
    return OpenDocuments::pathOf(edit);
}

Edit *OmbrelWindow::asDocument(QObject *object)
{
    return OpenDocuments::asDocument(object);
}

bool OmbrelWindow::closeDocument(Edit *edit)
{
    return OpenDocuments::closeDocument(edit);
}

// ---- The current group and editor ---------------------------------------------------------

QObject *OmbrelWindow::currentWindowGroup() const
{
    // Depends on the keyboard focus at the moment of the call. With the focus outside any group,
    // or in no widget at all, the result is null and callers have to test it.
    return groupUp(QApplication::focusWidget());
}

// With editGroup true the focus plays no part: the editing area's group is returned even while a
// tool window is being typed in.
QObject *OmbrelWindow::currentWindowGroup(bool editGroup) const
{
    return editGroup ? static_cast<QObject *>(m_editGroup) : currentWindowGroup();
}

QWidget *OmbrelWindow::currentWidget(bool editGroup) const
{
    auto *group = qobject_cast<WindowGroup *>(currentWindowGroup(editGroup));
    return group ? group->topWidget() : nullptr;
}

// A document named by the focus proxy wins over the group's top widget. Otherwise the top widget
// counts only if it is a document, so with a tool window on top the result is null.
Edit *OmbrelWindow::currentEditor(bool editGroup) const
{
    if (Edit *e = asDocument(FocusProxy::proxyWidget()))
        return e;
    return asDocument(currentWidget(editGroup));
}

Edit *OmbrelWindow::currentEditor() const
{
    return currentEditor(false);
}

// Looks first at the proxy widget, then at a group's top widget. Mode EditGroup takes the editing
// area's group; any other mode takes the group that has the focus.
CodeEdit *OmbrelWindow::currentCodeEditor(int mode) const
{
    QWidget *proxy = FocusProxy::proxyWidget();
    if (auto *code = qobject_cast<OmbrelCodeEdit *>(proxy))
        return code;
    if (asDocument(proxy))
        return nullptr; // a hex editor or datasheet named by the context menu: no further search
    return qobject_cast<OmbrelCodeEdit *>(currentWidget(mode == EditGroup));
}

BinaryEdit *OmbrelWindow::currentBinaryEditor() const
{
    QWidget *proxy = FocusProxy::proxyWidget();
    // A document held by the proxy settles the answer: if it is a text editor the cast gives null,
    // and the focused group is not searched for some other hex editor.
    if (asDocument(proxy))
        return qobject_cast<BinaryEdit *>(proxy);
    return qobject_cast<BinaryEdit *>(currentWidget(false));
}

// ---- Finding open editors -----------------------------------------------------------------

QList<Edit *> OmbrelWindow::editorList() const
{
    return m_documents.editors();
}

bool OmbrelWindow::hasDocuments(Edit *likely) const
{
    return m_documents.hasDocuments(likely);
}

QList<OmbrelCodeEdit *> OmbrelWindow::codeEditorList() const
{
    return m_documents.codeEditors();
}

QList<QWidget *> OmbrelWindow::documentWindows() const
{
    return m_documents.windows();
}

Edit *OmbrelWindow::findEdit(const Path &path) const
{
    return m_documents.find(path);
}

CodeEdit *OmbrelWindow::findOpenFile(const Path &path, CodeEdit::Kind kind)
{
    return m_documents.findOpenFile(path, kind);
}

OmbrelCodeEdit *OmbrelWindow::findOpenFile(const Path &path, OmbrelCodeEdit::EditType type) const
{
    return m_documents.findOpenFile(path, type);
}

OmbrelCodeEdit *OmbrelWindow::findRelativeOpenFile(const Path &path, OmbrelCodeEdit::EditType type) const
{
    return m_documents.findRelativeOpenFile(path, type);
}

OmbrelCodeEdit *OmbrelWindow::findOpenFileWithTab(const QString &caption, OmbrelCodeEdit::EditType type) const
{
    return m_documents.findOpenFileWithTab(caption, type);
}

OmbrelCodeEdit *OmbrelWindow::findOpenFileWithExtension(const QString &suffix) const
{
    return m_documents.findOpenFileWithExtension(suffix);
}

void OmbrelWindow::updateEditor()
{
    m_documents.updateEditors();
}

bool OmbrelWindow::checkUnnamedEditors()
{
    return m_documents.checkUnnamed();
}

// ---- Opening ------------------------------------------------------------------------------

bool OmbrelWindow::fileIsAscii(const Path &path)
{
    return documents::fileIsPlainText(path.osPathQString());
}

// Only tells the user. Each opener decides what follows: openTextFile then focuses the document
// that is in the way, while the binary and datasheet openers leave the focus alone.
void OmbrelWindow::cannotOpenInAnotherEditor(const Path &path)
{
    OmbrelMessageBox::popup(OmbrelMessageBox::Warning, this, branding(),
                            QStringLiteral("Cannot open ") + QFileInfo(path.osPathQString()).fileName(),
                            QStringLiteral("The file is open in another type of editor.  Files can only be opened as\n"
                                           "one type at a time. Close the existing editor and try again."),
                            B::Ok);
}

// A file type registered for the path decides how the file opens. Without one, plain text goes to
// the text editor, and for other content the user chooses binary, text or nothing. Null means that
// no document is open for the path as far as this method can tell, so callers must test the
// result.
Edit *OmbrelWindow::openFile(const Path &path, Edit::ModState state)
{
    if (FileType *type = m_fileTypes.getFileType(path)) {
        // The type's own handler does the opening and its outcome is not used here, so the
        // document is looked up by path afterwards. The state argument does not travel this way;
        // it reaches only the openers called further down.
        type->open(path, nullptr);
        if (Edit *e = findEdit(path))
            return e;
        // Datasheets are not listed among the editors.
        for (DatasheetView *sheet : findChildren<DatasheetView *>())
            if (sheet->fileName() == path)
                return sheet;
        // Reached when the type's handler left neither an editor nor a datasheet for this path,
        // for example because it handed the file to something that is not a document.
        return nullptr;
    }
    if (fileIsAscii(path))
        return openTextFile(path, state, QString(), QPixmap());
    const int answer = OmbrelMessageBox::popup(OmbrelMessageBox::Warning, this, branding(),
                                               QStringLiteral("File is not plain text"),
                                               documents::notPlainTextMessage(path.osPathQString()), B::AsBinary,
                                               B::AsText, B::Cancel | B::Escape);
    if (answer == B::AsBinary)
        return openBinaryFile(path, state, QPixmap());
    if (answer == B::AsText)
        return openTextFile(path, state, QString(), QPixmap());
    return nullptr;
}

void OmbrelWindow::openFile(const Path &path, const QString &editorName)
{
    // The names are compared exactly, case included. A name that matches none of them, the empty
    // one too, falls through to the overload that chooses by file type and content.
    if (editorName == QLatin1String("Text Editor"))
        openTextFile(path, Edit::Writable, QString(), QPixmap());
    else if (editorName == QLatin1String("Binary Editor"))
        openBinaryFile(path, Edit::Writable, QPixmap());
    else if (editorName == QLatin1String("Datasheet Viewer"))
        openDatasheetFile(path, QString(), false, false, Edit::Writable, QPixmap());
    else if (editorName == QLatin1String("Web Browser"))
        externalBrowserShowURL(QStringLiteral("file://") + path.osPathQString());
    else if (editorName == QLatin1String("Run File"))
        runFile(path);
    else
        openFile(path, Edit::Writable);
}

// Keeps to one document per file: an open text editor on the path is focused and returned, and its
// state and icon stay as they are. Null means the file is open in another kind of editor or could
// not be loaded. The QString parameter is unnamed and has no effect.
CodeEdit *OmbrelWindow::openTextFile(const Path &path, Edit::ModState state, const QString &, const QPixmap &icon)
{
    if (Edit *open = findEdit(path)) {
        if (auto *code = dynamic_cast<CodeEdit *>(open)) {
            focusWindow(code);
            // The visit is recorded for an editor that was already open as well as for a new one,
            // so going back through the file history covers both.
            recordVisit("fileHistory", code->bookmark());
            return code;
        }
        cannotOpenInAnotherEditor(path);
        focusWindow(widgetOf(open));
        return nullptr;
    }
    // Only a file found in the open solution can bring a codec. It stays empty for any other file,
    // and load then runs without one.
    QString codec;
    if (projectSystem && projectSystem->haveSolution())
        if (ProjectElement *element = projectSystem->findAbsoluteFile(projectSystem->solutionElement(), path))
            codec = projectSystem->getFileCodec(element);
    auto *editor = createCodeEditor();
    // The qualified name calls CodeEdit's own load with a codec directly, past any virtual
    // override; the call without a codec goes through the editor's usual load.
    const bool loaded = codec.isEmpty() ? editor->load(path) : editor->CodeEdit::load(path, codec);
    if (!loaded) {
        // The editor has not been through addWindow yet, so it is neither in the document list nor
        // in a group and can be deleted at once instead of being closed.
        delete editor;
        return nullptr;
    }
    // The icon is settled in three steps: the caller's, then the file type's, then the generic
    // text picture. If all three are missing, the window is given a null pixmap.
    QPixmap picture = icon;
    if (picture.isNull())
        if (const QPixmap *p = m_fileTypes.pixmap(path))
            picture = *p;
    if (picture.isNull())
        if (const QPixmap *p = getGenericTextDocumentPixmap())
            picture = *p;
    editor->setWindowIcon(picture);
    editor->setModState(state, true);
    editor->updateAfterBuild();
    // This is where the editor's signals are connected, through wireDocument. Whatever it emits
    // while loading or while its state is set comes earlier and does not reach the slots connected
    // there.
    addWindow(editor);
    showExecutionLineIn(editor);
    focusWindow(editor);
    recordVisit("fileHistory", editor->bookmark());
    return editor;
}

// Follows openTextFile with three differences: a clash with another kind of editor leaves the
// focus where it was, no visit goes into the file history, and the icon falls back straight from
// the caller's to the generic one.
Edit *OmbrelWindow::openBinaryFile(const Path &path, Edit::ModState state, const QPixmap &icon)
{
    if (Edit *open = findEdit(path)) {
        if (auto *binary = dynamic_cast<BinaryEdit *>(open)) {
            focusWindow(binary);
            return binary;
        }
        cannotOpenInAnotherEditor(path);
        return nullptr;
    }
    BinaryEdit *editor = createBinaryEditor();
    if (!editor->load(path)) {
        delete editor;
        return nullptr;
    }
    QPixmap picture = icon;
    if (picture.isNull())
        if (const QPixmap *p = getGenericBinaryDocumentPixmap())
            picture = *p;
    editor->setWindowIcon(picture);
    editor->setModState(state, true);
    editor->setCaption(QFileInfo(path.osPathQString()).fileName());
    addWindow(editor);
    focusWindow(editor);
    return editor;
}

QWidget *OmbrelWindow::openBinaryFile(const Path &path)
{
    return widgetOf(openBinaryFile(path, Edit::Writable, QPixmap()));
}

// Opens a memory map in a datasheet, or focuses the sheet already showing it. Reuse goes by path
// alone: a second call with another mapName or preprocess value returns the existing sheet
// unchanged. The unnamed bool has no effect.
Edit *OmbrelWindow::openDatasheetFile(const Path &path, const QString &mapName, bool preprocess, bool,
                                      Edit::ModState state, const QPixmap &icon)
{
    // A sheet carries WA_DeleteOnClose, and Qt deletes such a widget later, from the event loop.
    // Until then it is still found among the children, so closed sheets are passed over rather
    // than returned.
    for (DatasheetView *sheet : findChildren<DatasheetView *>())
        if (sheet->fileName() == path && !OpenDocuments::isClosed(sheet)) {
            focusWindow(sheet);
            return sheet;
        }
    if (findEdit(path)) {
        cannotOpenInAnotherEditor(path);
        return nullptr;
    }
    auto *view = new DatasheetView(this, "DatasheetView", Qt::Window);
    view->setAttribute(Qt::WA_DeleteOnClose);
    // canonicalFilePath is empty for a file that does not exist. The map is then not requested,
    // failure stays empty, and the message box gets the general "cannot be read" text.
    const QString canonical = QFileInfo(path.osPathQString()).canonicalFilePath();
    QString failure;
    std::shared_ptr<MemoryMap> map =
        canonical.isEmpty() ? nullptr : MemoryMapOpenFiles::getMemoryMapFile(canonical, mapName, preprocess, &failure);
    // The order of the test matters: load is given map.get() only once the map is known to exist.
    if (!map || !view->load(path, map.get())) {
        delete view;
        // A map that cannot be read says why: the file, the line and what is wrong there.
        if (failure.isEmpty())
            failure = QStringLiteral("%1: cannot be read").arg(path.osPathQString());
        OmbrelMessageBox::popup(OmbrelMessageBox::Critical, this, branding(),
                                QStringLiteral("Cannot open the memory map ") +
                                    QFileInfo(path.osPathQString()).fileName(),
                                failure, B::Ok);
        return nullptr;
    }
    // The view reads the map while it lives; the map stays with the view.
    m_datasheetMaps.insert(view, map);
    // When the signal arrives the view is being destroyed, so its pointer serves only as the key
    // to remove. Removing the entry drops this window's share of the map. With this as the context
    // object, the connection ends if the window goes first.
    connect(view, &QObject::destroyed, this, [this, view] { m_datasheetMaps.remove(view); });
    QPixmap picture = icon;
    if (picture.isNull())
        if (const QPixmap *p = getGenericBinaryDocumentPixmap())
            picture = *p;
    view->setWindowIcon(picture);
    view->setModState(state, true);
    view->setCaption(QFileInfo(path.osPathQString()).fileName());
    addWindow(view);
    focusWindow(view);
    return view;
}

// Does nothing for a path without a registered file type; unlike openFile there is no fallback by
// content.
void OmbrelWindow::editFile(const Path &path, bool)
{
    if (FileType *type = m_fileTypes.getFileType(path))
        type->edit(path, nullptr);
}

// Returns whether a document came up. Only a type that calls itself binary leads to the hex
// editor; a missing type means text. A null picture is passed on as it is, and the opener then
// picks its own icon.
bool OmbrelWindow::onFileEdit(FileType *type, const Path &path, ProjectFile *)
{
    const QPixmap *icon = type ? type->pixmap() : nullptr;
    const QPixmap picture = icon ? *icon : QPixmap();
    if (type && type->binary())
        return openBinaryFile(path, Edit::Writable, picture) != nullptr;
    return openTextFile(path, Edit::Writable, QString(), picture) != nullptr;
}

bool OmbrelWindow::onFileView(FileType *type, const Path &path, ProjectFile *file)
{
    // A package file is installed rather than shown. True here means the file was dealt with; the
    // outcome of the installation is not reported.
    if (type && type->description() == QLatin1String("Package file")) {
        mainwindow::windowPeers()->installPackageFile(path.osPathQString(), QFileInfo(path.osPathQString()).baseName());
        return true;
    }
    return onFileEdit(type, path, file);
}

// Line and column count from 1, and 0 or less leaves that part of the position alone. Column 5
// sets the caret to x 4. The line is set first so that the column applies to the target line. If
// the file cannot be opened as text, the cast gives null, no movement is tried and null is
// returned.
CodeEdit *OmbrelWindow::locateTextEditor(const Path &path, int column, int line)
{
    CodeEdit *editor = openTextFile(path, Edit::Writable, QString(), QPixmap());
    if (auto *code = qobject_cast<OmbrelCodeEdit *>(editor)) {
        if (line > 0)
            code->gotoLine(line, -1);
        if (column > 0)
            code->setCaretX(column - 1, false);
    }
    return editor;
}

// ---- New editors ----------------------------------------------------------------------------

OmbrelCodeEdit *OmbrelWindow::createCodeEditor()
{
    // The editor deletes itself once closed, so a plain pointer to it must not be kept past that.
    // It comes back unconnected: its signals are wired when it is passed to addWindow.
    auto *editor = new OmbrelCodeEdit(this, nullptr, Qt::Window, OmbrelCodeEdit::Text);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    return editor;
}

BinaryEdit *OmbrelWindow::createBinaryEditor()
{
    auto *editor = new BinaryEdit(this, nullptr, Qt::Window, Path());
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // A hex editor's own signals are connected here, at creation, because wireDocument connects
    // only destroyed for a window that is not a text editor. Connecting them there as well would
    // run each slot twice.
    connect(editor, &BinaryEdit::editorFocused, this, [this, editor] { editorFocused(editor); });
    connect(editor, &BinaryEdit::finished, this, qOverload<>(&OmbrelWindow::updateEditInfo));
    connect(editor, &BinaryEdit::renamed, this, &OmbrelWindow::editorRenamed);
    connect(editor, &BinaryEdit::saved, this, &OmbrelWindow::editorSaved);
    return editor;
}

// Every kind of document gets the destroyed connection, which keeps the window order free of dead
// entries. The rest is for text editors. It must run once per window, since these connections are
// not unique and a second pass would double each slot call.
void OmbrelWindow::wireDocument(QWidget *window)
{
    connect(window, &QObject::destroyed, this, &OmbrelWindow::editorDestroyed);
    auto *code = qobject_cast<OmbrelCodeEdit *>(window);
    if (!code)
        return;
    connect(code, &CodeEdit::error, this, &OmbrelWindow::showError);
    connect(code, &CodeEdit::message, this, &OmbrelWindow::showMessage);
    connect(code, &CodeEdit::note, this, &OmbrelWindow::showNote);
    connect(code, &CodeEdit::finished, this, qOverload<>(&OmbrelWindow::updateEditInfo));
    // The outline, like the environment, help system and clipboard ring below, is connected only
    // if it exists at this moment. One created later gets no signals from editors already wired.
    if (::outlineWindow()) {
        connect(code, &CodeEdit::finished, ::outlineWindow(), &OutlineWindow::editingFinished);
        connect(code, &CodeEdit::saved, ::outlineWindow(), &OutlineWindow::editorSaved);
    }
    if (environment)
        connect(environment, &EnvironmentSettings::settingChanged, code, &OmbrelCodeEdit::settingChanged);
    connectDebugTips(code);
    connect(code, &CodeEdit::editorFocused, this, [this, code] { editorFocused(code); });
    connect(code, &CodeEdit::renamed, this, &OmbrelWindow::editorRenamed);
    connect(code, &CodeEdit::saved, this, &OmbrelWindow::editorSaved);
    if (::helpSystem)
        connect(code, qOverload<const QString &>(&CodeEdit::help), ::helpSystem, &HelpSystem::showHelpOnKeyword);
    // The signal carries only the line and the change in count. The path is read when it fires, so
    // after a rename the new name is reported.
    connect(code, &CodeEdit::numberOfLinesChanged, this,
            [this, code](int line, int delta) { emit fileLinesChanged(code->filePath(), line, delta); });
    if (::clipboardRingWindow()) {
        connect(code, &CodeEdit::textCut, ::clipboardRingWindow(), &ClipboardRingWindow::addClipboardItem);
        connect(code, &CodeEdit::textCopied, ::clipboardRingWindow(), &ClipboardRingWindow::addClipboardItem);
    }
}

// Takes a new or already docked window into the editing area: lists and wires it, moves it into
// the edit group, makes the area visible and gives the window the focus. The opening methods must
// have loaded and titled the document before they call it.
void OmbrelWindow::addWindow(QWidget *window)
{
    if (!window)
        return;
    // Wiring depends on the list's answer, so a window the list does not take as new is docked and
    // focused without its signals being connected again.
    if (m_documents.add(window))
        wireDocument(window);
    // A window docked in another group leaves that group before the edit group takes it, so two
    // groups never hold the same page.
    if (WindowGroup *old = WindowGroup::hostOf(window); old && old != m_editGroup)
        old->removeWidget(window);
    m_editGroup->dockWidget(window, 3);
    m_editGroup->show();
    // Showing a widget has no visible effect while a parent is hidden, so the parents of the edit
    // group are shown too, up to but not including the central widget.
    for (QWidget *w = m_editGroup->parentWidget(); w && w != centralWidget(); w = w->parentWidget())
        w->show();
    focusWindow(window);
    refreshWindowActions(asDocument(window));
}

// The document has a name but no file behind it: nothing is loaded or written here. The counter
// rises with every call, whichever pattern is passed, so all untitled text documents share one
// sequence.
OmbrelCodeEdit *OmbrelWindow::createNewTextEditor(const QString &pattern)
{
    OmbrelCodeEdit *editor = createCodeEditor();
    const QString name = documents::untitledName(pattern, ++untitledTextCount);
    editor->setFilename(Path(name), false);
    editor->setWindowIconText(name);
    editor->setWindowTitle(name);
    if (const QPixmap *p = getGenericTextDocumentPixmap())
        editor->setWindowIcon(*p);
    addWindow(editor);
    focusWindow(editor);
    updateEditInfo();
    return editor;
}

// Fills a new editor for the path with the given text; the file itself is neither read nor written
// here. There is no search for a document already open on the path, so callers that need one
// document per file have to look first.
OmbrelCodeEdit *OmbrelWindow::createTextEditorAt(const Path &path, const QString &text)
{
    OmbrelCodeEdit *editor = createCodeEditor();
    editor->setFilename(path, true);
    editor->setText(text);
    const QPixmap *picture = m_fileTypes.pixmap(path);
    if (!picture)
        picture = getGenericTextDocumentPixmap();
    if (picture)
        editor->setWindowIcon(*picture);
    editor->setModState(Edit::Writable, true);
    addWindow(editor);
    focusWindow(editor);
    updateEditInfo();
    return editor;
}

BinaryEdit *OmbrelWindow::createNewBinaryEditor()
{
    BinaryEdit *editor = createBinaryEditor();
    const QString name = documents::untitledName(QStringLiteral("Binary%1.bin"), ++untitledBinaryCount);
    editor->setFilename(Path(name), false);
    editor->setWindowIconText(name);
    editor->setWindowTitle(name);
    if (const QPixmap *p = getGenericBinaryDocumentPixmap())
        editor->setWindowIcon(*p);
    addWindow(editor);
    focusWindow(editor);
    updateEditInfo();
    return editor;
}

void OmbrelWindow::newBlankFile()
{
    createNewTextEditor(QStringLiteral("File%1.txt"));
}

void OmbrelWindow::pasteNewDocument()
{
    OmbrelCodeEdit *editor = createNewTextEditor(QStringLiteral("File%1.txt"));
    // The new editor is empty and focused at this point. Pasting leaves the caret behind the text,
    // so it is then moved back to the start.
    editor->paste();
    editor->documentStart();
}

void OmbrelWindow::cutToNewDocument()
{
    // The cut has to come first: it acts on the widget the user is in, while pasteNewDocument
    // creates an editor that takes the focus. The text travels between the two by way of the
    // clipboard.
    FocusProxy(this, "cut()").activated();
    pasteNewDocument();
}

void OmbrelWindow::copyToNewDocument()
{
    FocusProxy(this, "copy()").activated();
    pasteNewDocument();
}

void OmbrelWindow::pasteText(const QString &text)
{
    // Asks for the edit group, so text chosen in a tool window lands in the editor on top of the
    // editing area although the focus is elsewhere. With a hex editor or datasheet there, nothing
    // is pasted.
    if (auto *code = qobject_cast<OmbrelCodeEdit *>(currentCodeEditor(EditGroup)))
        code->CodeEditCore::paste(Edit::Paste, text);
}

// ---- Showing, hiding and focusing ---------------------------------------------------------

void OmbrelWindow::showWindow(QWidget *window, bool focus)
{
    if (!window)
        return;
    // Showing pages can move the focus, so its holder is remembered for the case where the caller
    // did not ask for focus. The QPointer turns null if that widget is deleted meanwhile.
    QPointer<QWidget> before = QApplication::focusWidget();
    // The last window shown that can locate things stays the locate target; showing a window
    // without that interface does not clear it.
    if (auto *locate = dynamic_cast<LocateInterface *>(window))
        m_locateTarget = locate;
    QWidget *dock = nullptr;
    // Climbs from the window to the top, showing each level. For a view inside a dock window,
    // inside a group's stack: the view is shown, the dock is noted in dock, the stack step is
    // skipped, and the group is asked to show the dock, since that and not the inner view is its
    // page. The topmost widget has no parent, so the loop ends without showing it.
    for (QWidget *child = window; QWidget *parent = child->parentWidget(); child = parent) {
        if (qobject_cast<OmbrelDockWindow *>(child))
            dock = child;
        if (qstrcmp(child->metaObject()->className(), "HUD") == 0)
            child->show();
        if (qobject_cast<QStackedWidget *>(parent))
            continue; // the group above shows the page
        if (auto *group = qobject_cast<WindowGroup *>(parent))
            group->showWidget(dock ? dock : window, focus);
        else
            child->show();
    }
    if (focus)
        window->setFocus();
    else if (before)
        before->setFocus();
}

void OmbrelWindow::showWindow(QWidget *window)
{
    showWindow(window, false);
}

void OmbrelWindow::focusWindow(QWidget *window)
{
    if (!window)
        return;
    showWindow(window, true);
    // A window may pass its focus on to an inner widget, which may pass it on again; the chain is
    // followed to the widget that really takes the keys.
    QWidget *last = window;
    while (last->focusProxy())
        last = last->focusProxy();
    last->setFocus();
}

void OmbrelWindow::focusEdit(Edit *edit)
{
    // Only text and hex editors are focused; for a datasheet or a null edit the call does nothing.
    if (dynamic_cast<CodeEdit *>(edit) || dynamic_cast<BinaryEdit *>(edit))
        focusWindow(widgetOf(edit));
}

void OmbrelWindow::hideWindow(QWidget *window)
{
    if (!window)
        return;
    // Looks upward for the nearest widget that a group hosts and hides that one, because the
    // window may be only the content of a docked page. A window outside any group is simply hidden
    // itself.
    for (QWidget *w = window; w; w = w->parentWidget())
        if (WindowGroup *group = WindowGroup::hostOf(w)) {
            group->hideWidget(w);
            return;
        }
    window->hide();
}

void OmbrelWindow::toggleWindow(QWidget *window)
{
    if (!window)
        return;
    // isVisible is also false for a page behind another tab or under a hidden parent, so toggling
    // such a window brings it to the front instead of hiding it.
    if (window->isVisible())
        hideWindow(window);
    else
        showWindow(window, false);
}

void OmbrelWindow::setVisible(QWidget *window, bool visible)
{
    if (visible)
        showWindow(window, false);
    else
        hideWindow(window);
}

// ---- Closing --------------------------------------------------------------------------------

void OmbrelWindow::fileCloseClicked()
{
    // Acts on the focused group's top widget and only if that is a document, so with the focus in
    // a tool window the command does nothing.
    auto *group = qobject_cast<WindowGroup *>(currentWindowGroup());
    if (Edit *e = group ? asDocument(group->topWidget()) : nullptr)
        closeDocument(e);
}

void OmbrelWindow::windowCloseFocused()
{
    QWidget *start = FocusProxy::proxyWidget();
    if (!start)
        start = QApplication::focusWidget();
    // The first dock window or document met on the way up decides: a dock window is hidden through
    // its own action, a document is closed. After hiding, the focus goes to the top page of the
    // edit group; if that group is empty, focusWindow ignores the null.
    for (QWidget *w = start; w; w = w->parentWidget()) {
        if (auto *dock = qobject_cast<OmbrelDockWindow *>(w)) {
            if (dock->hideAction())
                dock->hideAction()->activate();
            focusWindow(m_editGroup->topWidget());
            return;
        }
        if (Edit *e = asDocument(w)) {
            closeDocument(e);
            return;
        }
    }
}

bool OmbrelWindow::closeWindows(const QList<QWidget *> &windows)
{
    return OpenDocuments::closeWindows(windows);
}

void OmbrelWindow::closeOtherWindows()
{
    closeWindows(m_editGroup->otherWidgets());
}

void OmbrelWindow::windowCloseAllClicked()
{
    // Every document window, each closed as File > Close closes it: an edited one asks whether
    // to save, and Cancel there stops the command with the rest left open.
    QList<QWidget *> list;
    // The windows are collected before the first one closes, because closing changes the list of
    // open editors.
    for (Edit *e : editorList())
        if (QWidget *w = widgetOf(e))
            list.append(w);
    closeWindows(list);
}

void OmbrelWindow::closeAllUneditedWindows()
{
    m_documents.closeUnedited();
}

// ---- Saving and reloading -------------------------------------------------------------------

bool OmbrelWindow::saveAll()
{
    return saveDocuments(false);
}

bool OmbrelWindow::saveFiles()
{
    return saveDocuments(true);
}

bool OmbrelWindow::saveDocuments(bool filesOnly)
{
    return m_documents.save(filesOnly);
}

void OmbrelWindow::refreshEditors()
{
    m_documents.reloadChanged();
}

void OmbrelWindow::fileSaveAllClicked()
{
    if (auto *explorer = ::projectWindow;
        explorer && projectSystem && projectSystem->haveSolution())
        explorer->saveSolution();
    // The result is ignored here: the session is saved and changed files are reloaded even if a
    // document was not saved. fileSaveAllAndExit does look at it.
    saveAll();
    saveSession();
    refreshEditors();
}

void OmbrelWindow::fileSaveAllAndExit()
{
    if (auto *explorer = ::projectWindow;
        explorer && projectSystem && projectSystem->haveSolution())
        explorer->saveSolution();
    const bool ok = saveAll();
    saveSession();
    // The window closes only if every save succeeded; otherwise the program stays open with the
    // session already written.
    if (ok)
        close();
}

// ---- Orders and switching -------------------------------------------------------------------

QList<QWidget *> OmbrelWindow::editWindowOrder() const
{
    // Visited windows come first in their recorded order, then open editors missing from it. With
    // B, A recorded and A, B, C open, the result is B, A, C. Pointers to deleted windows are null
    // and are skipped.
    QList<QWidget *> list;
    for (const QPointer<QWidget> &w : m_editOrder)
        if (w && !list.contains(w.data()))
            list.append(w.data());
    for (Edit *e : editorList())
        if (QWidget *w = widgetOf(e); w && !list.contains(w))
            list.append(w);
    return list;
}

QList<QWidget *> OmbrelWindow::toolWindowOrder() const
{
    QList<QWidget *> list;
    for (const QPointer<QWidget> &w : m_toolOrder)
        if (w && !list.contains(w.data()))
            list.append(w.data());
    // Docks missing from the recorded order are added only while visible. Those in the recorded
    // order are listed even when hidden.
    for (OmbrelDockWindow *dock : findChildren<OmbrelDockWindow *>())
        if (dock->isVisible() && !list.contains(dock))
            list.append(dock);
    return list;
}

void OmbrelWindow::editorDestroyed(QObject *object)
{
    // Entries whose QPointer is already null go first; the loop then removes any that still name
    // the object. It is compared by address only, as its derived parts are gone by now. Running
    // backwards keeps the indexes still to be visited valid after a removal.
    m_editOrder.removeAll(nullptr);
    for (qsizetype i = m_editOrder.size() - 1; i >= 0; --i)
        if (m_editOrder.at(i).data() == object)
            m_editOrder.removeAt(i);
}

void OmbrelWindow::windowSwitchPreviousClicked()
{
    const QList<QWidget *> order = editWindowOrder();
    // Entry 0 is the editor used last and entry 1 the one before it. From a tool window the
    // command therefore also goes to entry 1, not back to entry 0. With fewer than two windows
    // nothing happens.
    if (order.size() >= 2)
        focusWindow(order.at(1));
}

void OmbrelWindow::editorNextClicked()
{
    // With the switching modifier held, a modal selector offers the choice, unless the setting
    // turns it off; a missing setting counts as on. Otherwise the focus moves one tab along in its
    // own group.
    if (m_switchModifierDown && settingOn("Environment/Show Selector", true)) {
        auto *selector = new WindowSelector(this, "WindowSelector", +1);
        selector->exec();
        delete selector;
        return;
    }
    moveTabFocus(+1);
}

void OmbrelWindow::editorPrevClicked()
{
    if (m_switchModifierDown && settingOn("Environment/Show Selector", true)) {
        auto *selector = new WindowSelector(this, "WindowSelector", -1);
        selector->exec();
        delete selector;
        return;
    }
    moveTabFocus(-1);
}

void OmbrelWindow::moveTabFocus(int direction)
{
    // Without a focused group there are no tabs to move through, and the command does nothing.
    if (auto *group = qobject_cast<WindowGroup *>(currentWindowGroup()))
        group->moveFocus(direction);
}

// ---- Editor events --------------------------------------------------------------------------

void OmbrelWindow::editorFocused(Edit *edit)
{
    if (m_displayEnabled)
        refreshWindowActions(edit);
    // Makes the project tree follow the editor. Both pointers are tested because edit is null when
    // the focus came from something that is not a document.
    if (auto *explorer = ::projectWindow; edit && explorer)
        explorer->selectNode(pathOf(edit));
}

void OmbrelWindow::editorFocused()
{
    // sender() is set only while a signal is being delivered, so this form works as a slot; called
    // directly it passes on whatever asDocument makes of a null sender.
    editorFocused(asDocument(sender()));
}

void OmbrelWindow::editorRenamed(Edit *edit)
{
    if (auto *code = dynamic_cast<CodeEdit *>(edit))
        code->setCaption(QFileInfo(code->filePath().osPathQString()).fileName());
    else if (auto *binary = dynamic_cast<BinaryEdit *>(edit))
        binary->setCaption(binary->fileName().fileName());
}

void OmbrelWindow::editorSaved(Edit *edit)
{
    if (!edit)
        return;
    // Listeners hear of the save before the tools are reloaded. The comparison below goes through
    // QFileInfo rather than strings, so another spelling of the same file's path still matches.
    emit fileSaved(pathOf(edit));
    // The user's tools file saved: its tools as it now declares them.
    if (QFileInfo(pathOf(edit).osPathQString()) == QFileInfo(userToolsFile()))
        loadUserTools();
}

void OmbrelWindow::editorLinesChanged(int line, int delta)
{
    if (auto *code = qobject_cast<OmbrelCodeEdit *>(sender()))
        emit fileLinesChanged(code->filePath(), line, delta);
}

// ---- Dropped files --------------------------------------------------------------------------

void OmbrelWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // Any URL is welcome at this stage; whether it names a local file is checked only at the drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void OmbrelWindow::dropEvent(QDropEvent *event)
{
    // The local paths are copied out before any file is opened, since openFile may stop to ask the
    // user about content that is not plain text.
    QStringList files;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    for (const QString &file : std::as_const(files))
        openFile(Path(file), Edit::Writable);
    // The drop is accepted if it held at least one local file, even if the user then declined to
    // open it. A drop of web links alone opens nothing and is not accepted.
    if (!files.isEmpty())
        event->acceptProposedAction();
}
