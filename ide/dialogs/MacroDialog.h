// The system macros (read only) and the global macros (edited), one "name=value" a line.
#pragma once

#include "ui/docking/dialogs/OmbrelDialog.h"

class QTextEdit;

class MacroDialog : public OmbrelDialog
{
    Q_OBJECT

public:
    explicit MacroDialog(QWidget *parent = nullptr);

    QTextEdit *globalEditor() const { return m_global; }
    QTextEdit *systemViewer() const { return m_system; }

public slots:
    // Stores the edited global macros in their setting and in the macro system, then closes.
    void accept() override;

private:
    QTextEdit *m_global;
    QTextEdit *m_system;
};
