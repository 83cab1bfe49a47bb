// The disassembly window's editor: the debugger's disassembly of target memory around a
// location, with the execution arrow, breakpoints by address, run to the caret and moving the
// execution point; the text grows at its ends as the user scrolls past them, and is generated
// only while visible.
#pragma once

#include "ide/editor/CodeEdit.h"


class OmbrelPopupMenu;
class SymbolicDebuggerInterface;

// Breakpoints set from the disassembly editors: the installed breakpoint store (the breakpoints
// window's, see BreakpointMarks) keeps them under the file "disassembly", line -1 and the
// address expression; without a store no line carries a breakpoint.
namespace DisassemblyBreakpoints {
int state(const QString &expression);
void set(const QString &expression, int state);
// The same for a line's address (-1: a line without one, whose state is -1 and which takes none).
int stateAt(int address);
void setAt(int address, int state);
} // namespace DisassemblyBreakpoints

class DisassemblyCodeEdit : public CodeEdit
{
    Q_OBJECT
public:
    DisassemblyCodeEdit(QWidget *parent, const QString &name);

    Kind editorKind() const override { return DisassemblyKind; }
    // Shows the disassembly around the address; execution marks it as the execution point.
    void setLocation(unsigned address, bool execution);
    void locate();
    void redisplay();
    // Marks the text stale; regenerates at once when visible.
    void resized();
    void computeDisassembly();
    bool stale() const { return m_stale; }

    int lineAddress(int line) override;
    int breakpointState(int line, const QCodeLine *) const override;
    void setBreakpointState(int line, BreakpointState state) override;
    void aboutToDrawEOF() override;
    bool setTemporaryBreakpointAtCaret();
    bool setExecutionToCaret();
    void addContextMenuExtras(OmbrelPopupMenu *menu);
    static QString fileName() { return QStringLiteral("disassembly"); }

    // Regenerates what the view shows; the listing views that derive from it fill it in.
    virtual void regenerate() {}

public Q_SLOTS:
    virtual void lineUp();
    virtual void pageUp();

private Q_SLOTS:
    void nextLine();
    void prevLine();
    void changeMode(int);
    void refreshDisassembly();
    void environmentSettingChanged(const QString &key);
    void showEvent(QShowEvent *) override;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    SymbolicDebuggerInterface *debugger() const;
    bool atViewTopWithCaret() const;

    QString m_name;
    unsigned m_executionAddress = 0;
    unsigned m_locationAddress = 0;
    bool m_showExecution = false;
    bool m_stale = false;
};
