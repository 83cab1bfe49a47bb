#include "ide/editor/core/CodeEditTransaction.h"

#include "ide/editor/core/CodeEditCore.h"

namespace {

// Insert, Delete or Replace, a blank and the text in double quotes, cut to 10 characters and
// "..." when longer.
QString describe(const char *word, const QString &text)
{
    const QString cut = text.size() > 10 ? text.left(10) + QStringLiteral("...") : text;
    return QString::fromLatin1(word) + QStringLiteral(" \"") + cut + QLatin1Char('"');
}

} // namespace

void CodeEditInsertAction::redo(CodeEditCore *e)
{
    e->insertText(m_begin, m_text, false);
    e->setCaret(m_end, false);
}

void CodeEditInsertAction::undo(CodeEditCore *e)
{
    e->deleteText(m_begin, m_end, false);
    e->setCaret(m_begin, false);
}

QString CodeEditInsertAction::description() const
{
    return describe("Insert", m_text);
}

void CodeEditDeleteAction::redo(CodeEditCore *e)
{
    e->deleteText(m_begin, m_end, false);
    e->setCaret(m_begin, false);
}

void CodeEditDeleteAction::undo(CodeEditCore *e)
{
    e->insertText(m_begin, m_text, false);
    e->setCaret(m_end, false);
}

QString CodeEditDeleteAction::description() const
{
    return describe("Delete", m_text);
}

void CodeEditReplaceAction::redo(CodeEditCore *e)
{
    e->replaceText(m_position, m_oldText, m_newText, false);
    e->setCaret({m_position.line, m_position.column + int(m_newText.size())}, false);
}

void CodeEditReplaceAction::undo(CodeEditCore *e)
{
    e->replaceText(m_position, m_newText, m_oldText, false);
    e->setCaret({m_position.line, m_position.column + int(m_oldText.size())}, false);
}

QString CodeEditReplaceAction::description() const
{
    return describe("Replace", m_oldText);
}

CodeEditTransaction::~CodeEditTransaction()
{
    for (CodeEditAction *a : std::as_const(m_actions))
        delete a;
}

QString CodeEditTransaction::description() const
{
    return description(m_icon);
}

QString CodeEditTransaction::description(int icon)
{
    static const char *const names[] = {
        "Macro", "Cut", "Paste", "Delete", "Move", "Copy", "Indent", "Outdent", "Typing", "Typing",
        "Make Uppercase", "Make Lowercase", "Switch Case", "Comment", "Uncomment", "Sort Ascending",
        "Sort Descending", "Transpose Lines", "Transpose Words", "Template Expansion", "Tabify",
        "Untabify", "Align", "Macro",
    };
    if (icon < 0 || icon >= int(std::size(names)))
        return QStringLiteral("Macro");
    return QString::fromLatin1(names[icon]);
}

void CodeEditTransaction::takeActions(CodeEditTransaction &other)
{
    for (CodeEditAction *a : std::as_const(other.m_actions))
        m_actions.append(a);
    other.m_actions.clear();
}

void CodeEditTransaction::undo(CodeEditCore *editor)
{
    for (qsizetype i = m_actions.size() - 1; i >= 0; --i)
        m_actions.at(i)->undo(editor);
}

void CodeEditTransaction::redo(CodeEditCore *editor)
{
    for (CodeEditAction *a : std::as_const(m_actions))
        a->redo(editor);
}
