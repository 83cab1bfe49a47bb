// A file shown read-only in a small modal dialog with the editor's colouring and navigation;
// Space, Escape or Close ends it. The file is never written.
#pragma once

#include "ide/editor/CodeEdit.h"
#include "ui/docking/dialogs/OmbrelDialog.h"

class Path;
class QuickViewDialog;

class QuickCodeEdit : public CodeEdit
{
    Q_OBJECT
public:
    QuickCodeEdit(QuickViewDialog *dialog, QWidget *parent);

protected:
    // Space closes the dialog; other keys reach the editor, whose locked state refuses changes.
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QuickViewDialog *m_dialog;
};

class QuickViewDialog : public OmbrelDialog
{
    Q_OBJECT
public:
    QuickViewDialog(QWidget *parent, const Path &path);
    QuickCodeEdit *editor() const { return m_editor; }

private:
    QuickCodeEdit *m_editor;
};
