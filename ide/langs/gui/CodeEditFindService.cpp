#include "ide/langs/gui/CodeEditFindService.h"

#include "ide/langs/gui/CodeEditFindDialog.h"
#include "ide/langs/gui/CodeEditFindIncrementalDialog.h"
#include "ide/langs/gui/CodeEditFindMethodDialog.h"

#include <QMenu>
#include <QWidgetAction>

namespace {

CodeEditFindService::Runner &runnerSlot()
{
    static CodeEditFindService::Runner r;
    return r;
}

// 380 pixels left of the editor's bottom-right corner, at its bottom edge.
QPoint popupPlace(const CodeEdit *editor)
{
    return editor->mapToGlobal(QPoint(editor->width() - 380, editor->height()));
}

} // namespace

void CodeEditFindService::setRunner(Runner runner)
{
    runnerSlot() = std::move(runner);
}

CodeEditFindDialog *CodeEditFindService::openDialog(const CodeEdit *editor) const
{
    for (const auto &[e, d] : m_open)
        if (e == editor)
            return d;
    return nullptr;
}

void CodeEditFindService::runFindDialog(CodeEdit *editor, bool replace)
{
    auto *dialog = new CodeEditFindDialog(editor, replace, editor, "find-dialog", true,
                                          Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                              | Qt::WindowSystemMenuHint);
    m_open.append({editor, dialog});
    dialog->activateWindow();
    dialog->setFocus();
    dialog->focusFindCombo();
    QObject::connect(dialog, &CodeEditFindDialog::findNext, editor, [editor] { editor->findNext(); });
    QObject::connect(dialog, &CodeEditFindDialog::findPrev, editor, [editor] { editor->findPrev(); });
    QObject::connect(dialog, &CodeEditFindDialog::replace, editor, [editor] { editor->replaceNext(); });
    QObject::connect(dialog, &CodeEditFindDialog::markAll, editor, [editor] { editor->markAll(); });
    QObject::connect(dialog, &CodeEditFindDialog::replaceAll, editor, [editor] { editor->replaceAll(); });
    if (const Runner &run = runnerSlot())
        run(dialog);
    else
        dialog->exec();
    for (int i = 0; i < m_open.size(); ++i)
        if (m_open[i].second == dialog)
            m_open.removeAt(i--);
    delete dialog;
}

bool CodeEditFindService::useSelection(const CodeEdit *editor) const
{
    const CodeEditFindDialog *d = openDialog(editor);
    return d && d->useSelection();
}

void CodeEditFindService::showIncrementalFind(CodeEdit *editor, const QString &text)
{
    auto *bar = new CodeEditFindIncrementalDialog(editor, editor, nullptr, Qt::Popup | Qt::FramelessWindowHint);
    bar->setAttribute(Qt::WA_DeleteOnClose);
    bar->move(popupPlace(editor));
    bar->setFixedWidth(350);
    if (!text.isEmpty())
        bar->setFindString(text);
    bar->show();
    bar->setFocus();
}

void CodeEditFindService::showMethodChooser(CodeEdit *editor, bool methods)
{
    // A popup (which holds the keyboard and stays out of the window manager's hands); adding
    // the tool-window type would turn it into a tool window that never gets the focus.
    auto *chooser = new CodeEditFindMethodDialog(methods, editor, editor, nullptr,
                                                 Qt::Popup | Qt::FramelessWindowHint);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->move(popupPlace(editor));
    chooser->setFixedWidth(350);
    chooser->show();
    chooser->setFocus();
    chooser->refreshMatches(true);
}

void CodeEditFindService::fillMenu(QMenu *menu, CodeEdit *editor, bool methods)
{
    menu->clear();
    auto *chooser = new CodeEditFindMethodDialog(methods, editor, menu);
    chooser->setMinimumWidth(350);
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(chooser);
    menu->addAction(action);
    // An include line written twice shows once.
    chooser->refreshMatches(methods);
}

CodeEditFindService *installCodeEditFindService()
{
    static CodeEditFindService service;
    CodeEdit::setFindDialogs(&service);
    return &service;
}
