// The find dialogs as the code editor reaches them: the Find/Replace dialog, the incremental
// find bar and the go-to-method and go-to-include choosers, in their popup and menu forms.
#pragma once

#include "ide/editor/CodeEdit.h"

#include <functional>

class CodeEditFindDialog;
class QMenu;

class CodeEditFindService : public CodeEditFindDialogs
{
public:
    void runFindDialog(CodeEdit *editor, bool replace) override;
    bool useSelection(const CodeEdit *editor) const override;
    void showIncrementalFind(CodeEdit *editor, const QString &text) override;
    void showMethodChooser(CodeEdit *editor, bool methods) override;
    void fillChooserMenu(QMenu *menu, CodeEdit *editor, bool methods) override { fillMenu(menu, editor, methods); }

    // Empties the menu and puts the chooser in it (the editor's go-to-function and
    // include-files menus, before they show).
    static void fillMenu(QMenu *menu, CodeEdit *editor, bool methods);

    // Runs the dialog once it is wired (tests drive it; the default runs it modally).
    using Runner = std::function<void(CodeEditFindDialog *dialog)>;
    static void setRunner(Runner runner);

    // The dialog running for the editor, or null.
    CodeEditFindDialog *openDialog(const CodeEdit *editor) const;

private:
    QList<QPair<const CodeEdit *, CodeEditFindDialog *>> m_open;
};

// Installs one service for all editors (the IDE's start and the tests).
CodeEditFindService *installCodeEditFindService();
