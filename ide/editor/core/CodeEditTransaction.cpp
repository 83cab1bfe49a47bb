/*
 * Replays recorded edits backwards and forwards through the editor, passing false for the record
 * argument so that undoing adds no new steps. A transaction runs its actions first to last for
 * redo and last to first for undo. It owns the actions given to append until takeActions hands
 * them to another transaction. Positions are those that held when an action was recorded, so the
 * text must be in the matching state when the action runs.
 */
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

CodeEditInsertAction::CodeEditInsertAction(const QString &text, CodeBufferPosition begin, CodeBufferPosition end)
    : m_text(text), m_begin(begin)
{
    // The check vanishes in builds without assertions, where the cast keeps the parameter from
    // counting as unused.
    Q_ASSERT_X(end == this->end(), "CodeEditInsertAction", "end is not the position after the text");
    (void)end;
}

CodeBufferPosition CodeEditInsertAction::end() const
{
    const qsizetype lastBreak = m_text.lastIndexOf(QLatin1Char('\n'));
    if (lastBreak < 0)
        return {m_begin.line, m_begin.column + int(m_text.size())};
    return {m_begin.line + int(m_text.count(QLatin1Char('\n'))), int(m_text.size() - lastBreak - 1)};
}

void CodeEditInsertAction::redo(CodeEditCore *e)
{
    e->insertText(m_begin, m_text, false);
    e->setCaret(end(), false);
}

void CodeEditInsertAction::undo(CodeEditCore *e)
{
    e->deleteText(m_begin, end(), false);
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
    delete m_first;
    if (m_more)
        for (CodeEditAction *a : *m_more)
            delete a;
}

void CodeEditTransaction::append(CodeEditAction *action)
{
    if (!m_first) {
        m_first = action;
        return;
    }
    if (!m_more)
        m_more = std::make_unique<std::vector<CodeEditAction *>>();
    m_more->push_back(action);
}

QString CodeEditTransaction::description() const
{
    return description(m_icon);
}

QString CodeEditTransaction::description(int icon)
{
    // Indexed by CodeEditIcon, so a new kind needs its name at the same index: 19 gives "Template
    // Expansion".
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
    for (qsizetype i = 0; i < other.size(); ++i)
        append(other.action(i));
    // Ownership has moved, so the other transaction must forget the pointers or its destructor
    // would delete them a second time.
    other.m_first = nullptr;
    other.m_more.reset();
}

void CodeEditTransaction::undo(CodeEditCore *editor)
{
    // Later actions hold positions that count on the earlier ones, so they are taken back first.
    for (qsizetype i = size() - 1; i >= 0; --i)
        action(i)->undo(editor);
}

void CodeEditTransaction::redo(CodeEditCore *editor)
{
    for (qsizetype i = 0; i < size(); ++i)
        action(i)->redo(editor);
}
