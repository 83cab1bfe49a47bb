/*
 * Keeps a session window's editors and a registered object's texts in memory, so tests can save
 * and load sessions without a real user interface. The window owns its editors and hands them out
 * as plain QObject pointers; its methods cast these back unchecked, so they must point to a
 * FakeEditor. describe() turns the resulting state into lines for comparison.
 */
#include "project/tests/SessionSupport.h"

#include <QDomDocument>

namespace dravo::test {

QList<QObject *> FakeSessionWindow::editorList() const
{
    QList<QObject *> list;
    for (const auto &e : editors)
        list << e.get();
    return list;
}

QString FakeSessionWindow::editorFilePath(const QObject *editor) const
{
    return static_cast<const FakeEditor *>(editor)->path;
}

bool FakeSessionWindow::codeEditorState(const QObject *editor, CodeEditorState &state) const
{
    const auto *e = static_cast<const FakeEditor *>(editor);
    if (e->kind != QLatin1String("code"))
        return false;
    // Reached for code editors only; for other kinds the caller's state stays untouched.
    state = e->state;
    return true;
}

bool FakeSessionWindow::isBinaryEditor(const QObject *editor) const
{
    return static_cast<const FakeEditor *>(editor)->kind == QLatin1String("binary");
}

void FakeSessionWindow::restoreCodeEditor(QObject *editor, const CodeEditorState &state)
{
    auto *e = static_cast<FakeEditor *>(editor);
    // An empty debug path in the restored state keeps the editor's present one, which must be read
    // before the next line overwrites the whole state.
    const QString debugPath = state.debugPath.isEmpty() ? e->state.debugPath : state.debugPath;
    e->state = state;
    e->state.debugPath = debugPath;
}

FakeEditor *FakeSessionWindow::add(const QString &kind, const QString &path)
{
    auto editor = std::make_unique<FakeEditor>();
    editor->kind = kind;
    editor->path = path;
    editors.push_back(std::move(editor));
    // The pointer stays valid as the vector grows, since only the owning pointers move.
    return editors.back().get();
}

FakeEditor *FakeSessionWindow::open(const QString &kind, const QString &path)
{
    return add(kind, path);
}

QStringList FakeSessionWindow::describe() const
{
    QStringList lines;
    for (const auto &e : editors) {
        // Empty parts keep their separators, so an unfocused editor without a debug path ends in
        // two spaces.
        lines << QStringLiteral("%1 %2 %3,%4 %5,%6 %7 %8")
                     .arg(e->kind, e->path)
                     .arg(e->state.x)
                     .arg(e->state.y)
                     .arg(e->state.top)
                     .arg(e->state.left)
                     .arg(e->state.debugPath)
                     .arg(e.get() == focused ? QStringLiteral("front") : QString());
    }
    return lines;
}

void FakeSessionObject::saveSession(QDomDocument &document, QDomElement &element)
{
    if (!mode.isEmpty())
        element.setAttribute(QStringLiteral("mode"), mode);
    for (const QString &item : std::as_const(items)) {
        QDomElement child = document.createElement(QStringLiteral("item"));
        child.setAttribute(QStringLiteral("text"), item);
        element.appendChild(child);
    }
}

// Texts are appended, so resetSession() must come first to avoid duplicates. A null element yields
// an empty mode and no items.
void FakeSessionObject::loadSession(QDomDocument &, QDomElement &element)
{
    loaded = true;
    gotNull = element.isNull();
    mode = element.attribute(QStringLiteral("mode"));
    for (QDomElement e = element.firstChildElement(QStringLiteral("item")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("item")))
        items << e.attribute(QStringLiteral("text"));
}

// SessionTest uses a name's position as the index into its array of 19 objects, so both must keep
// the same length.
QStringList sessionObjectNames()
{
    return {"Bookmarks", "Breakpoints", "ETMWindow", "ExecutionCountWindow", "Memory1", "Memory2", "Memory3",
            "Memory4", "Project", "Register1", "Register2", "Register3", "Register4", "TargetWindow",
            "TraceWindow", "Watch1", "Watch2", "Watch3", "Watch4"};
}

} // namespace dravo::test
