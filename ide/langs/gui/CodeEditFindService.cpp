#include "ide/langs/gui/CodeEditFindService.h"

#include "ide/langs/gui/CodeEditFindDialog.h"
#include "ide/langs/gui/CodeEditFindIncrementalDialog.h"
#include "ide/langs/gui/CodeEditFindMethodDialog.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QWidgetAction>

#include <algorithm>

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

// The find bar stands inside the editor it searches, at its top edge, 380 pixels left of its
// right edge (clear of the scroll bar); an editor narrower than that has it at its left edge.
// Below the editor it would cover the window under it (the Output window's title).
QPoint barPlace(const CodeEdit *editor)
{
    return editor->mapToGlobal(QPoint(std::max(0, editor->width() - 380), 0));
}

// Keeps a popup whose top-left corner belongs at an anchor on the screen: where it would reach
// past the bottom of the screen (an editor that ends at the bottom of the screen, a chooser's
// list of twenty rows) it stands above the anchor instead, and it never leaves the screen at
// the left or the right. The chooser's height follows its list as the filter narrows it, so
// every resize places it again.
class PopupPlacement : public QObject
{
public:
    PopupPlacement(QWidget *popup, QPoint anchor) : QObject(popup), m_anchor(anchor)
    {
        popup->installEventFilter(this);
        place(popup);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            place(static_cast<QWidget *>(watched));
        return false;
    }

private:
    void place(QWidget *popup) const
    {
        QScreen *screen = QGuiApplication::screenAt(m_anchor);
        if (!screen)
            screen = popup->screen();
        if (!screen)
            return;
        const QRect area = screen->availableGeometry();
        const QSize size = popup->frameGeometry().size();
        const int x = std::clamp(m_anchor.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width()));
        int y = m_anchor.y();
        if (y + size.height() > area.bottom() + 1)
            y = std::max(area.top(), m_anchor.y() - size.height());
        if (popup->pos() != QPoint(x, y))
            popup->move(x, y);
    }

    QPoint m_anchor;
};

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
    bar->setFixedWidth(350);
    new PopupPlacement(bar, barPlace(editor));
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
    chooser->setFixedWidth(350);
    new PopupPlacement(chooser, popupPlace(editor));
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
