// Undo steps: a transaction of recorded insert, delete and replace actions with the caret
// before and after and a kind that names the step in the undo menu.
#pragma once

#include "ide/editor/core/CodeBuffer.h"

#include <QString>
#include <memory>
#include <vector>

class CodeEditCore;

// The kind of a transaction (its name in the undo menu).
enum CodeEditIcon : int {
    IconMacro = 0, IconCut = 1, IconPaste = 2, IconDelete = 3, IconMove = 4, IconCopy = 5,
    IconIndent = 6, IconOutdent = 7, IconTyping = 8, IconTypedKey = 9, IconUppercase = 10,
    IconLowercase = 11, IconSwitchCase = 12, IconComment = 13, IconUncomment = 14,
    IconSortAscending = 15, IconSortDescending = 16, IconTransposeLines = 17, IconTransposeWords = 18,
    IconTemplateExpansion = 19, IconTabify = 20, IconUntabify = 21, IconAlign = 22, IconMacro2 = 23,
};

// A recorded change. undo and redo edit through the editor without recording and leave the
// caret where each kind of action puts it.
class CodeEditAction
{
public:
    virtual void undo(CodeEditCore *editor) = 0;
    virtual void redo(CodeEditCore *editor) = 0;
    virtual ~CodeEditAction() = default;
    virtual QString description() const = 0;
};

class CodeEditInsertAction : public CodeEditAction
{
public:
    // end is the position just after the text inserted at begin; it follows from the two and
    // is not stored (one action per typed key adds up).
    CodeEditInsertAction(const QString &text, CodeBufferPosition begin, CodeBufferPosition end);
    void undo(CodeEditCore *editor) override;
    void redo(CodeEditCore *editor) override;
    QString description() const override;
    const QString &text() const { return m_text; }
    CodeBufferPosition begin() const { return m_begin; }
    CodeBufferPosition end() const;

private:
    QString m_text;
    CodeBufferPosition m_begin;
};

class CodeEditDeleteAction : public CodeEditAction
{
public:
    CodeEditDeleteAction(const QString &text, CodeBufferPosition begin, CodeBufferPosition end)
        : m_text(text), m_begin(begin), m_end(end) {}
    void undo(CodeEditCore *editor) override;
    void redo(CodeEditCore *editor) override;
    QString description() const override;

private:
    QString m_text;
    CodeBufferPosition m_begin, m_end;
};

// A change within one line: neither text holds a line break.
class CodeEditReplaceAction : public CodeEditAction
{
public:
    CodeEditReplaceAction(const QString &oldText, const QString &newText, CodeBufferPosition position)
        : m_oldText(oldText), m_newText(newText), m_position(position) {}
    void undo(CodeEditCore *editor) override;
    void redo(CodeEditCore *editor) override;
    QString description() const override;

private:
    QString m_oldText, m_newText;
    CodeBufferPosition m_position;
};

// Owns its actions. Kept small: an editor may hold a million of them (one per typed key in
// the "Individual Characters" undo mode), so the first action is held without a list.
class CodeEditTransaction
{
public:
    explicit CodeEditTransaction(CodeEditIcon icon) : m_icon(icon) {}
    CodeEditTransaction(const CodeEditTransaction &) = delete;
    CodeEditTransaction &operator=(const CodeEditTransaction &) = delete;
    ~CodeEditTransaction();

    CodeEditIcon icon() const { return m_icon; }
    QString description() const;
    static QString description(int icon);
    // The actions in the order they were recorded.
    qsizetype size() const { return m_first ? 1 + (m_more ? qsizetype(m_more->size()) : 0) : 0; }
    CodeEditAction *action(qsizetype i) const { return i == 0 ? m_first : (*m_more)[size_t(i - 1)]; }
    CodeBufferPosition caretBegin() const { return m_caretBegin; }
    CodeBufferPosition caretEnd() const { return m_caretEnd; }
    void setCaretBegin(const CodeBufferPosition &p) { m_caretBegin = p; }
    void setCaretEnd(const CodeBufferPosition &p) { m_caretEnd = p; }
    bool isEmpty() const { return !m_first; }
    void append(CodeEditAction *action);
    // Moves every action of the other transaction, in order, to the end of this one.
    void takeActions(CodeEditTransaction &other);
    void undo(CodeEditCore *editor);
    void redo(CodeEditCore *editor);
    // A number unique among the steps of one editor (the editor's save point names one).
    quint64 serial() const { return m_serial; }
    void setSerial(quint64 serial) { m_serial = serial; }

private:
    CodeEditAction *m_first = nullptr;
    std::unique_ptr<std::vector<CodeEditAction *>> m_more;
    quint64 m_serial = 0;
    CodeBufferPosition m_caretBegin, m_caretEnd;
    CodeEditIcon m_icon;
};
