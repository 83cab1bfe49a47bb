/*
 * Fills the drop-down of the multiple-undo and multiple-redo buttons and runs the chosen number of
 * steps. Just before a menu shows, fillPopup rebuilds its content from the current editor's
 * transactions. Moving the pointer selects rows from the top and updates the count label through
 * countChanged; a left release emits selected, which undoMultiple or redoMultiple turns into
 * single editor steps. Row numbers carry the meaning throughout: row n stands for n + 1 steps.
 */
#include "ide/mainwindow/UndoHistoryPopup.h"

#include "ide/editor/CodeEdit.h"
#include "ide/editor/core/CodeEditTransaction.h"
#include "ide/mainwindow/OmbrelWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

UndoHistoryList::UndoHistoryList(QWidget *parent) : QListWidget(parent)
{
    // Without tracking, move events would arrive only while a button is held, and hovering would
    // select nothing.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setUniformItemSizes(true);
    setFixedWidth(170);
    // Several rows have to stay selected at once, since mouseMoveEvent marks the whole range from
    // row 0.
    setSelectionMode(QAbstractItemView::MultiSelection);
}

// Swallows the press so that the base class does not toggle the row under the pointer and break
// the range.
void UndoHistoryList::mousePressEvent(QMouseEvent *) {}

void UndoHistoryList::mouseMoveEvent(QMouseEvent *event)
{
    QListWidgetItem *under = itemAt(event->position().toPoint());
    // Off the rows, the last selection and count stay as they were.
    if (!under)
        return;
    const int index = row(under);
    for (int i = 0; i < count(); ++i)
        item(i)->setSelected(i <= index);
    // The count stops at the last row in view.
    int lastVisible = index;
    // In a list shorter than the viewport nothing lies at the bottom edge, so the hovered row
    // counts: row 4 gives 5 steps.
    if (QListWidgetItem *bottom = itemAt(QPoint(1, viewport()->height() - 1)))
        lastVisible = std::min(index, row(bottom));
    emit countChanged(lastVisible + 1);
}

void UndoHistoryList::mouseReleaseEvent(QMouseEvent *event)
{
    QListWidgetItem *under = itemAt(event->position().toPoint());
    if (!under || event->button() != Qt::LeftButton)
        return;
    // The connected slot runs inside this emit, so the steps are finished before the menu closes.
    emit selected(row(under));
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *menu = qobject_cast<QMenu *>(w)) {
            if (isVisible())
                menu->close();
            break;
        }
}

UndoHistoryWidget::UndoHistoryWidget(const QString &verb, const QStringList &descriptions, QWidget *parent)
    : QFrame(parent), m_verb(verb)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_list = new UndoHistoryList(this);
    m_list->addItems(descriptions);
    layout->addWidget(m_list);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(3, 3, 3, 3);
    m_label = new QLabel(countText(verb, 1), this);
    m_label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_label->setMidLineWidth(3);
    m_label->setMargin(3);
    m_label->setAlignment(Qt::AlignCenter);
    row->addWidget(m_label);
    layout->addLayout(row);
    connect(m_list, &UndoHistoryList::countChanged, this,
            [this](int steps) { m_label->setText(countText(m_verb, steps)); });
}

QString UndoHistoryWidget::countText(const QString &verb, int steps)
{
    // Zero also takes the singular text.
    return steps <= 1 ? QStringLiteral("%1 1 Action").arg(verb) : QStringLiteral("%1 %2 Actions").arg(verb).arg(steps);
}

// ---- The main window's side ---------------------------------------------------------------

namespace {

void fillPopup(OmbrelWindow *window, QToolButton *button, bool undo)
{
    CodeEdit *editor = window->currentCodeEditor(OmbrelWindow::EditGroup);
    QMenu *menu = button ? button->menu() : nullptr;
    if (!editor || !menu)
        return;
    // Clearing deletes the previous widget action, which the menu owns, and its list with it.
    menu->clear();
    QStringList descriptions;
    for (const CodeEditTransaction *t : undo ? editor->undoActions() : editor->redoActions())
        descriptions << t->description();
    auto *widget = new UndoHistoryWidget(undo ? QStringLiteral("Undo") : QStringLiteral("Redo"), descriptions, menu);
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(widget);
    menu->addAction(action);
    QObject::connect(widget->list(), &UndoHistoryList::selected, window,
                     undo ? &OmbrelWindow::undoMultiple : &OmbrelWindow::redoMultiple);
}

} // namespace

void OmbrelWindow::undoMenuAboutToShow()
{
    fillPopup(this, m_undoMultiple, true);
}

void OmbrelWindow::redoMenuAboutToShow()
{
    fillPopup(this, m_redoMultiple, false);
}

void OmbrelWindow::undoMultiple(int index)
{
    // The index is inclusive, so 2 undoes three times and a negative one does nothing. The editor
    // is looked up again for each step.
    for (int i = 0; index >= 0 && i <= index; ++i)
        if (CodeEdit *editor = currentCodeEditor(EditGroup))
            editor->undo();
}

void OmbrelWindow::redoMultiple(int index)
{
    for (int i = 0; index >= 0 && i <= index; ++i)
        if (CodeEdit *editor = currentCodeEditor(EditGroup))
            editor->redo();
}
