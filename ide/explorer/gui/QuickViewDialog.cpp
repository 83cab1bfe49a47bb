/*
 * Shows a file in a locked code editor inside a modal dialog, which Space closes from within the
 * editor.
 */
#include "ide/explorer/gui/QuickViewDialog.h"

#include "foundation/Path.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

QuickCodeEdit::QuickCodeEdit(QuickViewDialog *dialog, QWidget *parent) : CodeEdit(parent), m_dialog(dialog) {}

void QuickCodeEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        event->accept();
        m_dialog->reject();
        return;
    }
    CodeEdit::keyPressEvent(event);
}

void QuickCodeEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepting the event without a menu also keeps it from reaching the parent widget.
    event->accept();
}

QuickViewDialog::QuickViewDialog(QWidget *parent, const Path &path)
    : OmbrelDialog(parent, nullptr, true, "Quick View Dialog", QSize(400, 300))
{
    setWindowTitle(path.fileName());
    auto *layout = new QVBoxLayout(mainPart());
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    m_editor = new QuickCodeEdit(this, mainPart());
    m_editor->load(path);
    // Locked only after the load, so the lock covers the loaded text.
    m_editor->setModState(Edit::Locked, true);
    m_editor->setFocus();
    layout->addWidget(m_editor, 100);
    createButtonBar(OmbrelDialog::Close | OmbrelDialog::AcceptOnClick | OmbrelDialog::NoAutoDefault);
    // Focus given to the dialog passes to the editor, where Space is handled.
    setFocusProxy(m_editor);
}
