// The trees of the locals, globals, autos and watch windows: how each evaluates its rows when
// the program stops, and the watch list's own operations (blank row, scopes that follow
// edits, the list kept across debug sessions and in the session file).
#pragma once

#include "ide/debugviews/VariableTree.h"

class QDomDocument;
class QDomElement;

// The selected frame's locals, followed by the registers when the setting asks for them.
class LocalsTree : public VariableTree
{
public:
    LocalsTree() : VariableTree(-1) {}
    void update(Frame *frame) override;
};

class GlobalsTree : public VariableTree
{
public:
    GlobalsTree() : VariableTree(-1) {}
    void update(Frame *frame) override;
};

// Rows named by the user (or the autos scan), each evaluated in its own scope; a row that
// does not evaluate shows the parser's message.
class WatchTree : public VariableTree
{
public:
    WatchTree() : VariableTree(-1) {}
    void update(Frame *frame) override;

    // The row with an empty name that the user types a new watch into.
    VariableNode *ensureBlankItem();
    VariableNode *blankItem() const;
    // Evaluates a new watch at the top level; one that does not evaluate stays with its error
    // text (renamingItem, when set, is the row that takes it).
    void addWatch(const Path &file, int line, const QString &name, const QString &expression);
    void addWatch(const QString &expression) { addWatch(Path(), 0, expression, expression); }
    void removeWatch(const QString &name);
    // The selected row's top-level row goes (not the blank row); the row to select next.
    VariableNode *del(VariableNode *selected);
    // Column 0 edited: the cases of an edit of the expression (empty: removed; already
    // watched: refused with "'%1' already watched" on the host's status bar; else replaced).
    void renamed(VariableNode *row, int column, const QString &text, const QString &textBeforeEdit);
    void clearAllWatches();
    void linesInserted(const Path &file, int line, int count);
    void linesDeleted(const Path &file, int line, int count);
    // Debugging ended: the watches stay, without values or children.
    void resetRows();
    // The "Watches" element of the session (attributes "active" and "update" given by the window).
    void saveSession(QDomDocument &document, QDomElement &watches) const;
    void loadSession(const QDomElement &watches);

    VariableNode *renamingItem = nullptr;

private:
    struct Noted {
        Path file;
        int line;
        QString name, expression;
        int radix;
        bool pointer;
        int kind, mode, count;
    };
    void restore(const Noted &n);
    ParserException failureOf(const ExpressionContext &ctx, const QString &expression) const;
};

// The autos window's scanner: the expressions a source line names (identifiers, their member
// and element expressions; not a function name before "(").
class AutosScanner
{
public:
    // Token kinds: 0 other, 1 end of line, 2 identifier, and the codes of ( ) . [ ].
    explicit AutosScanner(const QString &line);
    QStringList expressions();

private:
    QChar curch() const;
    QChar nextch();
    int nextsym();
    void parse();
    void watch(const QString &text);

    QString m_line;
    int m_position = 0;
    int m_symbolStart = 0;
    int m_symbol = 1;
    int m_depth = 0;
    QStringList m_found;
};
