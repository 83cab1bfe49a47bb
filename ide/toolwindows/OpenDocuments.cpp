/*
 * Keeps track of the source editors, hex editors and register datasheets under one main window.
 * Nearly every search walks the window's live child widgets, so the only state held between calls
 * is the list of windows passed to add(), the closed mark on a widget and the flag guarding
 * reloadChanged(). Each operation tries the concrete document kinds in turn with run-time casts.
 * Loops that may close a document or ask a question first copy the documents into guarded
 * pointers, because a nested event loop can destroy widgets in the middle of an iteration.
 */
#include "ide/toolwindows/OpenDocuments.h"

#include "foundation/Path.h"
#include "foundation/Release.h"
#include "ide/explorer/gui/ProjectWindow.h"
#include "ide/explorer/gui/SourceControlCommands.h"
#include "ide/toolwindows/BinaryEdit.h"
#include "ide/toolwindows/DatasheetView.h"
#include "ide/toolwindows/core/DocumentRules.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyValue.h"
#include "ui/docking/dialogs/OmbrelDialog.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"

#include <QFileInfo>

namespace {

using B = OmbrelDialog;

// Set while reloadChanged runs: its questions run a nested event loop in which the window
// may be activated again.
bool reloadingChanged = false;

// A document closed by closeDocument stays a child until its deferred deletion; it is marked
// so that no search finds it in between (a solution reopened at once, say).
const char closedMark[] = "dravo-document-closed";

QString branding()
{
    return QString::fromLatin1(Get_OMBREL_BRANDING());
}

bool isDisassembly(const OmbrelCodeEdit *edit)
{
    return edit->editorKind() == CodeEdit::DisassemblyKind;
}

OmbrelCodeEdit::EditType typeOf(const OmbrelCodeEdit *edit)
{
    return isDisassembly(edit) ? OmbrelCodeEdit::Disassembly : OmbrelCodeEdit::Text;
}

// A document that is neither a source nor a hex editor counts as saved, so it can't turn the
// result of save() false.
bool saveDocument(Edit *edit)
{
    if (auto *code = dynamic_cast<CodeEdit *>(edit))
        return code->save();
    if (auto *binary = dynamic_cast<BinaryEdit *>(edit))
        return binary->save();
    return true;
}

// Unlike saveDocument(), reports false for a kind it can't handle, since nothing was read.
bool loadDocument(Edit *edit, const Path &path)
{
    if (auto *code = dynamic_cast<CodeEdit *>(edit))
        return code->load(path);
    if (auto *binary = dynamic_cast<BinaryEdit *>(edit))
        return binary->load(path);
    return false;
}

void refreshModState(Edit *edit)
{
    if (auto *code = dynamic_cast<CodeEdit *>(edit))
        code->refreshModState();
    else if (QWidget *w = OpenDocuments::widgetOf(edit))
        w->update();
}

// Null when the environment does not exist yet, so callers must accept a null setting.
PropertyValue *setting(const char *key)
{
    return environment ? EnvironmentSettings::findProperty(QString::fromLatin1(key)) : nullptr;
}

// A document with no file of its own yet (File > New Blank File, a pasted or exported one):
// saving it would ask where to put it.
bool untitled(Edit *edit)
{
    if (auto *code = dynamic_cast<CodeEdit *>(edit))
        return !code->named();
    // Hex editors have no named() test here, so the path decides: an empty path or a relative one
    // such as "image.bin" is untitled, while an absolute one is a real file.
    const Path file = OpenDocuments::pathOf(edit);
    return file.isEmpty() || QFileInfo(file.osPathQString()).isRelative();
}

} // namespace

OpenDocuments::OpenDocuments(QWidget *window)
    : m_window(window)
{
}

// ---- Documents of any kind ----------------------------------------------------------------

QWidget *OpenDocuments::widgetOf(Edit *edit)
{
    // A cast across the class hierarchy: the Edit and QWidget parts of one object can lie at
    // different addresses, so a static or reinterpreting cast would not do. asDocument() makes the
    // opposite trip.
    return edit ? dynamic_cast<QWidget *>(edit) : nullptr;
}

// Null and unknown kinds fall through every cast and give an empty path.
Path OpenDocuments::pathOf(Edit *edit)
{
    if (auto *code = dynamic_cast<CodeEdit *>(edit))
        return code->filePath();
    if (auto *binary = dynamic_cast<BinaryEdit *>(edit))
        return binary->fileName();
    if (auto *sheet = dynamic_cast<DatasheetView *>(edit))
        return sheet->fileName();
    return Path();
}

Edit *OpenDocuments::asDocument(QObject *object)
{
    return object ? dynamic_cast<Edit *>(object) : nullptr;
}

bool OpenDocuments::closeDocument(Edit *edit)
{
    QWidget *w = widgetOf(edit);
    // Qt clears the attribute when it schedules the deletion: read it first.
    const bool deletes = w && w->testAttribute(Qt::WA_DeleteOnClose);
    // Stays true for a null document, which matches none of the casts; deletes is then false as
    // well, so w is not touched below.
    bool closed = true;
    if (auto *code = dynamic_cast<CodeEdit *>(edit))
        closed = code->close(false);
    else if (auto *binary = dynamic_cast<BinaryEdit *>(edit))
        closed = binary->close(false);
    else if (auto *sheet = dynamic_cast<DatasheetView *>(edit))
        closed = sheet->close(false);
    // Only a window that deletes itself is marked. One that is merely hidden on close must stay
    // findable, as nothing here removes the mark again. Using w after the close relies on the
    // deletion being deferred to the event loop.
    if (closed && deletes)
        w->setProperty(closedMark, true);
    return closed;
}

bool OpenDocuments::isClosed(const QObject *window)
{
    // A widget never marked has no such property; the invalid QVariant then converts to false.
    return window->property(closedMark).toBool();
}

bool OpenDocuments::add(QWidget *window)
{
    // Guarded pointers turn null when their widget is destroyed. Dropping those first keeps the
    // list from growing with dead entries.
    m_windows.removeAll(nullptr);
    if (m_windows.contains(window))
        return false;
    m_windows.append(window);
    return true;
}

QList<QWidget *> OpenDocuments::windows() const
{
    QList<QWidget *> result;
    for (const QPointer<QWidget> &w : m_windows)
        if (w)
            result.append(w.data());
    return result;
}

// ---- Finding open editors -----------------------------------------------------------------

QList<Edit *> OpenDocuments::editors() const
{
    // Both conditions matter: the caption admits ordinary editors, and membership in the added
    // list admits those whose caption is empty.
    const auto document = [this](QWidget *w) {
        return !isClosed(w) && (!w->windowTitle().isEmpty() || m_windows.contains(w));
    };
    QList<Edit *> list;
    // The search is recursive, so editors nested in docks or splitters are found too. One snapshot
    // serves both passes, which puts all source editors before the hex editors.
    const QList<QWidget *> all = m_window->findChildren<QWidget *>();
    for (QWidget *w : all)
        if (auto *code = qobject_cast<CodeEdit *>(w); code && code->editorKind() != CodeEdit::DisassemblyKind && document(w))
            list.append(code);
    for (QWidget *w : all)
        if (auto *binary = qobject_cast<BinaryEdit *>(w); binary && document(w))
            list.append(binary);
    return list;
}

bool OpenDocuments::hasDocuments(Edit *likely) const
{
    // The editor in hand (the focused one, as the user types) is a document when editors()
    // would list it: a source or hex editor under the window with a caption or added as one.
    auto *w = dynamic_cast<QWidget *>(likely);
    auto *code = dynamic_cast<CodeEdit *>(likely);
    // Must stay in step with the kinds and the test in editors(), or the shortcut and the full
    // search would disagree.
    const bool listed = (code && code->editorKind() != CodeEdit::DisassemblyKind) || dynamic_cast<BinaryEdit *>(likely);
    if (w && listed && !isClosed(w) && (!w->windowTitle().isEmpty() || m_windows.contains(w))) {
        // Starts at the parent because findChildren() does not return the window itself either. An
        // editor under another top-level window fails here and falls back to the full search.
        for (const QObject *o = w->parent(); o; o = o->parent())
            if (o == m_window)
                return true;
    }
    return !editors().isEmpty();
}

// Wider than editors(): no caption is asked for, so editors embedded in other windows are
// included.
QList<OmbrelCodeEdit *> OpenDocuments::codeEditors() const
{
    QList<OmbrelCodeEdit *> list;
    for (OmbrelCodeEdit *code : m_window->findChildren<OmbrelCodeEdit *>())
        if (!isDisassembly(code) && !isClosed(code))
            list.append(code);
    return list;
}

// When a source editor and a hex editor show the same file, the source editor wins, since
// editors() lists it first.
Edit *OpenDocuments::find(const Path &path) const
{
    for (Edit *e : editors())
        if (pathOf(e) == path)
            return e;
    return nullptr;
}

// Searches the children directly rather than through codeEditors(), so this overload can also find
// disassembly views.
CodeEdit *OpenDocuments::findOpenFile(const Path &path, CodeEdit::Kind kind) const
{
    for (CodeEdit *code : m_window->findChildren<CodeEdit *>())
        if (code->editorKind() == kind && code->filePath() == path && !isClosed(code))
            return code;
    return nullptr;
}

OmbrelCodeEdit *OpenDocuments::findOpenFile(const Path &path, OmbrelCodeEdit::EditType type) const
{
    for (OmbrelCodeEdit *code : codeEditors())
        if (typeOf(code) == type && code->filePath() == path)
            return code;
    return nullptr;
}

OmbrelCodeEdit *OpenDocuments::findRelativeOpenFile(const Path &path, OmbrelCodeEdit::EditType type) const
{
    // Every string ends with the empty string, so without the isEmpty() test below an empty path
    // would match the first editor of the type. A tail of "src/main.c" matches "/work/src/main.c".
    const QString tail = path.osPathQString();
    for (OmbrelCodeEdit *code : codeEditors())
        if (typeOf(code) == type &&
            (code->filePath() == path || (!tail.isEmpty() && code->filePath().osPathQString().endsWith(tail))))
            return code;
    return nullptr;
}

OmbrelCodeEdit *OpenDocuments::findOpenFileWithTab(const QString &caption, OmbrelCodeEdit::EditType type) const
{
    for (OmbrelCodeEdit *code : codeEditors())
        if (typeOf(code) == type && code->windowTitle() == caption)
            return code;
    return nullptr;
}

OmbrelCodeEdit *OpenDocuments::findOpenFileWithExtension(const QString &suffix) const
{
    // A case-sensitive comparison of the path's end: ".ld" matches "/work/flash.ld" but not
    // "/work/flash.LD".
    for (OmbrelCodeEdit *code : codeEditors())
        if (code->filePath().osPathQString().endsWith(suffix))
            return code;
    return nullptr;
}

void OpenDocuments::updateEditors() const
{
    for (OmbrelCodeEdit *code : codeEditors())
        code->update();
}

// ---- Questions, closing, saving and reloading -----------------------------------------------

bool OpenDocuments::checkUnnamed()
{
    QList<QPointer<OmbrelCodeEdit>> list;
    for (OmbrelCodeEdit *code : codeEditors())
        list.append(code);
    for (const QPointer<OmbrelCodeEdit> &code : std::as_const(list)) {
        // Closed while an earlier question was open.
        if (!code || code->named() || !code->modified())
            continue;
        const int answer = OmbrelMessageBox::popup(
            OmbrelMessageBox::Warning, m_window, branding(), QStringLiteral("File %1 is modified").arg(code->windowTitle()),
            QStringLiteral("Do you want to save the changes made to %1?").arg(code->windowTitle()),
            B::Yes | B::Default, B::No, B::Cancel | B::Escape);
        // A zero answer is treated like Cancel, so the caller stops rather than losing changes.
        if (answer == B::Cancel || answer == 0)
            return false;
        // The editor may have gone while the question was open, hence the second test of code. A
        // failed save stops the whole run; No moves on to the next document.
        if (answer == B::Yes && code && !code->save())
            return false;
    }
    return true;
}

bool OpenDocuments::closeWindows(const QList<QWidget *> &windows)
{
    // Each close may ask a question, during which another window of the list may go.
    QList<QPointer<QWidget>> guarded;
    for (QWidget *w : windows)
        guarded.append(w);
    for (const QPointer<QWidget> &w : std::as_const(guarded)) {
        if (!w)
            continue;
        // Documents go through closeDocument() so that they get the closed mark; other windows get
        // a plain close(), which is false when the window ignores the close event. Windows closed
        // before a refusal stay closed.
        if (Edit *e = asDocument(w.data())) {
            if (!closeDocument(e))
                return false;
        } else if (!w->close()) {
            return false;
        }
    }
    return true;
}

void OpenDocuments::closeUnedited()
{
    QList<QPointer<QWidget>> list;
    for (Edit *e : editors())
        list.append(widgetOf(e));
    for (const QPointer<QWidget> &w : std::as_const(list)) {
        Edit *e = w ? asDocument(w.data()) : nullptr;
        if (!e || e->modified())
            continue;
        if (auto *code = qobject_cast<OmbrelCodeEdit *>(w.data()); code && isDisassembly(code))
            continue;
        if (!closeDocument(e))
            return;
    }
}

bool OpenDocuments::save(bool filesOnly)
{
    QList<QPointer<QWidget>> list;
    for (Edit *e : editors())
        list.append(widgetOf(e));
    bool ok = true;
    for (const QPointer<QWidget> &w : std::as_const(list)) {
        Edit *e = w ? asDocument(w.data()) : nullptr;
        if (!e || !e->modified() || (filesOnly && untitled(e)))
            continue;
        // A failure is remembered but does not end the loop, so one unwritable file doesn't keep
        // the others from being saved.
        if (!saveDocument(e))
            ok = false;
        if (auto *explorer = ::projectWindow;
            explorer && explorer->sourceControlOpen() && explorer->sourceControl())
            explorer->sourceControl()->refreshSourceCodeControlStatus();
    }
    // Runs even after a failed document, and does not affect the result.
    if (environment)
        environment->saveSettings();
    return ok;
}

void OpenDocuments::reloadChanged()
{
    if (reloadingChanged)
        return;
    // Cleared only at the end of the function, so the loop must leave by continue or break: a
    // return from inside would make every later call do nothing.
    reloadingChanged = true;
    // The questions below run nested event loops, in which a document of the snapshot may be
    // closed: each is held by a guarded pointer and skipped once gone.
    QList<QPointer<QWidget>> snapshot;
    for (Edit *e : editors())
        snapshot.append(widgetOf(e));
    const QString ide = QString::fromLatin1(Get_OMBREL_NAME());
    for (const QPointer<QWidget> &w : std::as_const(snapshot)) {
        Edit *e = w ? asDocument(w.data()) : nullptr;
        if (!e)
            continue;
        const Path file = pathOf(e);
        const QDateTime recorded = e->fileTime();
        const QFileInfo info(file.osPathQString());
        // A file that no longer exists gives an invalid time, which fails the test below: a
        // deleted file raises no question.
        const QDateTime now = info.exists() ? info.lastModified() : QDateTime();
        // A change a save has just asked about is not asked about again.
        if (recorded.isValid() && now.isValid() && recorded != now && !e->outsideChangeAnswered(file.osPathQString())) {
            // With unsaved changes the question is put without a default button or a setting that
            // could answer it, since Yes discards the edits. Without them, Yes is the default and
            // the setting takes part.
            int answer;
            if (e->modified())
                answer = OmbrelMessageBox::popup(OmbrelMessageBox::Warning, m_window, branding(),
                                                 QStringLiteral("File modified externally"),
                                                 documents::reloadMessage(file.osPathQString(), ide, true), B::Yes, B::No);
            else
                answer = OmbrelMessageBox::popup(OmbrelMessageBox::Warning, m_window, branding(),
                                                 QStringLiteral("File modified externally"),
                                                 documents::reloadMessage(file.osPathQString(), ide, false),
                                                 B::Yes | B::Default | B::AutoAnswerIfFalse, B::No, 0,
                                                 setting("Text Editor/Confirm Modified File Reload"));
            // Fetched again from the guarded pointer, as the document may have been closed while
            // the question was open.
            e = w ? asDocument(w.data()) : nullptr;
            if (!e)
                continue;
            // Declining records the file's present stamp instead. With 10:00 recorded and 10:05 on
            // disk, No accepts 10:05, so the next activation doesn't ask about the same change.
            if (answer == B::Yes)
                loadDocument(e, file);
            else
                e->recordFileStamp(file.osPathQString());
        }
        // Reached for unchanged documents too, so each surviving one has its display brought up to
        // date.
        refreshModState(e);
    }
    reloadingChanged = false;
}
