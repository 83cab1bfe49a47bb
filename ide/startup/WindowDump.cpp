#include "ide/startup/WindowDump.h"

#include "ide/startup/OmbrelApplication.h"

#include "debugger/arm/ARMDebugger.h"
#include "foundation/Path.h"
#include "foundation/SaveDevice.h"
#include "ide/editor/CodeEdit.h"
#include "ide/help/HelpView.h"
#include "properties/EnvironmentSettings.h"
#include "foundation/Settings.h"
#include "ui/docking/dialogs/DisclosurePanel.h"
#include "ui/docking/docking/OmbrelDockWindow.h"
#include "ui/docking/output/TextLogWidget.h"
#include "ui/toolkit/widgets/LinkButton.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelStatusBar.h"
#include "ui/toolkit/widgets/TextIconLabel.h"

#include <atomic>

#include <QAbstractButton>
#include <QThread>
#include <QAction>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTextBrowser>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWidgetAction>

#include <algorithm>

namespace startup {

namespace {

// How many messages the main window's status bar has shown, so that a reader sees a message
// that repeats the one before it.
int statusMessages = 0;
// How many choices made in a menu (a click or Return on its item) the IDE has come back from:
// the command's handler returned, or waits in a dialog it opened, and what it queued for the
// event loop's next turns ran. A reader waits for this to move instead of giving a command a
// fixed time.
int commandsDone = 0;
QStringList recentStatusMessages; // the last 16 non-empty ones
// The last 16 warnings and errors posted to the status bar, one that repeats the message shown
// too (the bar's message does not change then).
QStringList postedStatusErrors;
// How many messages the program has shown in the status bar (its menus' and buttons' status
// tips not among them), and the last 16 of them: a command's own answer told from the tip the
// pointer raised on its way to it.
int saidMessages = 0;
QStringList saidStatusMessages;
// How many settings have changed, and the last 32 changes ("key = value" as stored): what a
// command that toggles an option wrote, for a reader that checks the settings file against it.
int settingChanges = 0;
// The debugger's evaluations made on another thread than the window's (its evaluator is the
// window's thread's alone).
std::atomic<int> evaluationsOffWindow{0};
QStringList changedSettings;

// Counts a choice once the event loop has turned three times after it: the handler runs while
// the click or key is delivered; the first turn comes after it (or in a dialog's own loop), the
// others after what it queued for the next turn. The menu itself may be gone by then (a command
// that rebuilds its menu): the count is kept by the window.
class MenuChoiceWatcher : public QObject
{
public:
    explicit MenuChoiceWatcher(QObject *owner) : QObject(owner) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::MouseButtonRelease || type == QEvent::KeyPress) && qobject_cast<QMenu *>(watched)) {
            const int key = type == QEvent::KeyPress ? static_cast<QKeyEvent *>(event)->key() : 0;
            if (type == QEvent::MouseButtonRelease || key == Qt::Key_Return || key == Qt::Key_Enter)
                later(3);
        }
        return false;
    }

private:
    void later(int turns)
    {
        QTimer::singleShot(0, this, [this, turns] {
            if (turns > 1)
                later(turns - 1);
            else
                ++commandsDone;
        });
    }
};

// Limits that keep a dump small whatever the windows hold.
constexpr int maxRows = 400;
constexpr int maxDepth = 8;
constexpr int maxLogLines = 400;
constexpr int maxEditorLines = 5000;
constexpr int maxListingLines = 60;
constexpr int maxSelectedText = 200;
// An ELF file's listing (an editor of a file, not the debugger's Disassembly window) is read
// whole by the tests that compare it with objdump, up to this many lines.
constexpr int maxFileListingLines = 4000;

QString oneLine(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

void dumpRows(QString &out, const QAbstractItemView *view, const QModelIndex &parent, int depth, int &rows)
{
    const QAbstractItemModel *model = view->model();
    const auto *tree = qobject_cast<const QTreeView *>(view);
    for (int r = 0; r < model->rowCount(parent) && rows < maxRows; ++r, ++rows) {
        QStringList cells;
        // A painted cell (a gauge) without a text of its own gives its accessible text.
        for (int c = 0; c < model->columnCount(parent); ++c) {
            const QModelIndex cell = model->index(r, c, parent);
            const QString text = cell.data(Qt::DisplayRole).toString();
            cells << oneLine(text.isEmpty() ? cell.data(Qt::AccessibleTextRole).toString() : text);
        }
        // Where the row's first cell is on the screen (its centre), for a click.
        const QModelIndex index = model->index(r, 0, parent);
        const QRect cell = view->visualRect(index);
        const QPoint at = view->viewport()->mapToGlobal(cell.center());
        out += QStringLiteral("    row %1%2 @%3,%4\n")
                   .arg(QString(depth * 2, QLatin1Char(' ')), cells.join(QLatin1String(" | ")))
                   .arg(cell.isValid() ? at.x() : -1)
                   .arg(cell.isValid() ? at.y() : -1);
        if (depth < maxDepth && tree && tree->isExpanded(index))
            dumpRows(out, view, index, depth + 1, rows);
    }
}

// A tree view's shown columns (after its rows): title, width, the width its title and the rows
// laid out need, the width of the list's viewport, and where the column's right edge is in the
// header on the screen (for a drag).
void dumpColumns(QString &out, const QAbstractItemView *view)
{
    const auto *tree = qobject_cast<const QTreeView *>(view);
    const QHeaderView *header = tree ? tree->header() : nullptr;
    if (tree && header && header->isHidden() && view->model()->columnCount() == 1) {
        // A list of one column without a header: the width its viewport gives the rows, the
        // width its widest row needs, and how many rows from the top show whole.
        int whole = 0;
        const QRect room = view->viewport()->rect();
        for (QModelIndex i = tree->indexAt(QPoint(1, 1)); i.isValid() && whole < maxRows; i = tree->indexBelow(i)) {
            if (!room.contains(tree->visualRect(i)))
                break;
            ++whole;
        }
        out += QStringLiteral("    fit rows room=%1 needs=%2 whole=%3\n")
                   .arg(room.width())
                   .arg(view->sizeHintForColumn(0))
                   .arg(whole);
    }
    if (!header || header->isHidden())
        return;
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        const int needs = std::max(view->sizeHintForColumn(c), header->sectionSizeHint(c));
        const QPoint edge = header->mapToGlobal(
            QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) - 1, header->height() / 2));
        out += QStringLiteral("    column %1 width=%2 needs=%3 list=%4 @%5,%6\n")
                   .arg(oneLine(view->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()))
                   .arg(header->sectionSize(c))
                   .arg(needs)
                   .arg(view->viewport()->width())
                   .arg(edge.x())
                   .arg(edge.y());
    }
}

// The text fields (a search box of a dock, a chooser or the incremental find bar): class, text
// and the status the field shows at its right end, and its place, for a click that gives it the
// keyboard.
void dumpFields(QString &out, QWidget *within)
{
    for (auto *field : within->findChildren<QLineEdit *>()) {
        // An editable combo box's field is its combo line.
        if (!field->isVisible() || qobject_cast<QComboBox *>(field->parentWidget()))
            continue;
        const auto *ombrel = qobject_cast<OmbrelLineEdit *>(field);
        const QPoint at = field->mapToGlobal(field->rect().center());
        out += QStringLiteral("  field %1 %2 | %3 @%4,%5\n")
                   .arg(QString::fromLatin1(field->metaObject()->className()), oneLine(field->text()),
                        ombrel ? oneLine(ombrel->status()) : QString())
                   .arg(at.x())
                   .arg(at.y());
    }
}

// The titles that open and close a section (a dialog's options, a window's parts): the title,
// whether the section is open, and the arrow that shows it opens, with its tool tip and its
// place (or "hidden" where nothing shows that the title opens anything).
void dumpDisclosures(QString &out, QWidget *within)
{
    for (auto *title : within->findChildren<DisclosureWidget *>()) {
        if (!title->isVisible())
            continue;
        const QToolButton *arrow = title->discloseButton();
        QString shown = QStringLiteral("hidden");
        if (arrow && arrow->isVisible() && !arrow->icon().isNull()) {
            const QPoint at = arrow->mapToGlobal(arrow->rect().center());
            shown = QStringLiteral("%1 @%2,%3").arg(oneLine(arrow->toolTip())).arg(at.x()).arg(at.y());
        }
        const QPoint at = title->mapToGlobal(title->rect().center());
        out += QStringLiteral("  disclosure %1 | %2 | arrow %3 | @%4,%5\n")
                   .arg(oneLine(title->text()), title->isConcealed() ? QStringLiteral("closed") : QStringLiteral("open"),
                        shown)
                   .arg(at.x())
                   .arg(at.y());
    }
}

void dumpContents(QString &out, QWidget *within)
{
    dumpFields(out, within);
    dumpDisclosures(out, within);
    for (auto *view : within->findChildren<QAbstractItemView *>()) {
        if (!view->isVisible() || !view->model())
            continue;
        out += QStringLiteral("  view %1 %2\n").arg(QString::fromLatin1(view->metaObject()->className()), view->objectName());
        int rows = 0;
        dumpRows(out, view, view->rootIndex(), 0, rows);
        dumpColumns(out, view);
    }
    // A help page view: the page's title and URL, and the first words it shows.
    for (auto *help : within->findChildren<HelpView *>()) {
        if (!help->isVisible())
            continue;
        out += QStringLiteral("  helpview %1 | %2\n").arg(oneLine(help->title()), help->url());
        out += QStringLiteral("    text %1\n").arg(oneLine(help->page()->toPlainText().left(200)));
    }
    // A page a window shows to be read (the outline's preview): its name and first words.
    for (auto *page : within->findChildren<QTextBrowser *>()) {
        if (!page->isVisible())
            continue;
        out += QStringLiteral("  page %1 | %2\n").arg(page->objectName(), oneLine(page->toPlainText().left(300)));
    }
    for (auto *log : within->findChildren<TextLogWidget *>()) {
        if (!log->isVisible())
            continue;
        // Where its middle is on the screen, for a click that gives it the keyboard.
        const QPoint at = log->mapToGlobal(log->rect().center());
        out += QStringLiteral("  log %1 %2 lines @%3,%4\n")
                   .arg(QString::fromLatin1(log->metaObject()->className()))
                   .arg(log->lines())
                   .arg(at.x())
                   .arg(at.y());
        for (int i = std::max(0, log->lines() - maxLogLines); i < log->lines(); ++i)
            out += QStringLiteral("    line %1\n").arg(oneLine(log->text(i)));
    }
}

// The tool buttons of a dock window's tool bar (not those inside its lists), each with its
// name, its command's text, whether it is enabled and where its centre is on the screen.
void dumpTools(QString &out, QWidget *dock)
{
    for (auto *button : dock->findChildren<QToolButton *>()) {
        if (!button->isVisible() || qobject_cast<QAbstractItemView *>(button->parentWidget()))
            continue;
        // A button without a command or a tool tip shows its own text (the find window's Find,
        // which becomes Stop during a search); a link (the start page's) the text it draws.
        const auto *link = dynamic_cast<const PlainLinkButton *>(button);
        const QString text = button->defaultAction() ? button->defaultAction()->text()
                             : !button->toolTip().isEmpty() ? button->toolTip()
                             : link && button->text().isEmpty() ? link->linkText()
                                                                 : button->text();
        const QPoint at = button->mapToGlobal(button->rect().center());
        out += QStringLiteral("  tool %1 | %2 | %3 @%4,%5\n")
                   .arg(button->objectName(), oneLine(text),
                        button->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"))
                   .arg(at.x())
                   .arg(at.y());
    }
    // The tool bar's fields and their labels: the room each has for its text and the width the
    // text needs (a field's text, a label's text without its mnemonic mark), in pixels.
    const auto outsideLists = [](QWidget *w) {
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (qobject_cast<QAbstractItemView *>(p))
                return false;
        return true;
    };
    for (auto *edit : dock->findChildren<QLineEdit *>()) {
        if (!edit->isVisible() || !outsideLists(edit) || qobject_cast<QComboBox *>(edit->parentWidget()))
            continue;
        const QMargins m = edit->textMargins();
        const QPoint at = edit->mapToGlobal(edit->rect().center());
        // QLineEdit's own frame and side margins take 2 + 2 pixels a side of its width.
        out += QStringLiteral("  fit edit %1 | %2 | room=%3 needs=%4 @%5,%6\n")
                   .arg(edit->objectName(), oneLine(edit->text()))
                   .arg(edit->width() - m.left() - m.right() - 8)
                   .arg(edit->fontMetrics().horizontalAdvance(edit->text()))
                   .arg(at.x())
                   .arg(at.y());
    }
    for (auto *label : dock->findChildren<QLabel *>()) {
        if (!label->isVisible() || !outsideLists(label) || label->text().isEmpty() || !label->pixmap().isNull())
            continue;
        QString shown = label->text();
        shown.replace(QLatin1String("&&"), QLatin1String("\x01")).remove(QLatin1Char('&')).replace(QLatin1Char('\x01'), QLatin1Char('&'));
        out += QStringLiteral("  fit label %1 | room=%2 needs=%3\n")
                   .arg(oneLine(shown))
                   .arg(label->contentsRect().width())
                   .arg(label->fontMetrics().horizontalAdvance(shown));
    }
}

// The items of an open menu, each with where its centre is on the screen for a click: its
// text, key, whether it is enabled, and whether it opens a submenu or is checked.
void dumpMenu(QString &out, QMenu *menu)
{
    out += QStringLiteral("popup %1\n").arg(oneLine(menu->title()));
    for (QAction *item : menu->actions()) {
        if (!item->isVisible())
            continue;
        if (item->isSeparator()) {
            out += QStringLiteral("  separator\n");
            continue;
        }
        const QPoint at = menu->mapToGlobal(menu->actionGeometry(item).center());
        QStringList flags{item->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled")};
        if (item->menu())
            flags << QStringLiteral("submenu");
        if (item->isCheckable())
            flags << (item->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked"));
        out += QStringLiteral("  item %1 | %2 | %3 | %4 @%5,%6\n")
                   .arg(oneLine(item->text()), item->shortcut().toString(), flags.join(QLatin1Char(' ')),
                        item->objectName())
                   .arg(at.x())
                   .arg(at.y());
        // A widget in the menu (the type-to-narrow chooser of a go-to menu): its field and list.
        if (auto *holder = qobject_cast<QWidgetAction *>(item))
            if (QWidget *widget = holder->defaultWidget(); widget && widget->isVisible()) {
                dumpContents(out, widget);
            }
    }
}

// Where a click presses the button, in its own coordinates. A check box or radio button takes
// clicks on its indicator and its text only (QCheckBox::hitButton), and a layout often makes it
// much wider than those: its middle may be empty room. The indicator's middle is given instead.
QPoint clickPlace(const QAbstractButton *button)
{
    const bool check = qobject_cast<const QCheckBox *>(button) != nullptr;
    if (!check && !qobject_cast<const QRadioButton *>(button))
        return button->rect().center();
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const QRect indicator = button->style()->subElementRect(
        check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option, button);
    return indicator.isValid() ? indicator.center() : button->rect().center();
}

// Where a shown dock window is on the screen and its size, and how many lines of its font its
// largest list or log has room for, so that a reader sees a window squeezed to a strip.
void dumpPlace(QString &out, const QWidget *dock)
{
    const QPoint at = dock->mapToGlobal(QPoint(0, 0));
    out += QStringLiteral("  place @%1,%2 %3x%4\n").arg(at.x()).arg(at.y()).arg(dock->width()).arg(dock->height());
    const QAbstractScrollArea *largest = nullptr;
    for (auto *area : dock->findChildren<QAbstractScrollArea *>())
        if (area->isVisible() && (!largest || area->viewport()->height() > largest->viewport()->height()))
            largest = area;
    if (largest)
        out += QStringLiteral("  room %1 lines\n")
                   .arg(largest->viewport()->height() / std::max(1, largest->fontMetrics().lineSpacing()));
}

// The check items of the menu bar's menus and their submenus, by their path of texts, with
// their marks, whether their menus are open or not: "mark Search > Whole Word Matching = 1".
void dumpMarks(QString &out, const QList<QAction *> &items, const QString &path, int depth)
{
    if (depth > maxDepth)
        return;
    for (QAction *item : items) {
        if (item->isSeparator() || !item->isVisible())
            continue;
        const QString name = path.isEmpty() ? item->text().trimmed() : path + QStringLiteral(" > ") + item->text();
        if (item->menu())
            dumpMarks(out, item->menu()->actions(), name, depth + 1);
        else if (item->isCheckable())
            out += QStringLiteral("mark %1 = %2\n").arg(oneLine(name)).arg(item->isChecked() ? 1 : 0);
    }
}

void dumpTopLevel(QString &out, QWidget *top)
{
    if (auto *menu = qobject_cast<QMenu *>(top)) {
        dumpMenu(out, menu);
        return;
    }
    out += QStringLiteral("window %1 %2\n").arg(QString::fromLatin1(top->metaObject()->className()), oneLine(top->windowTitle()));
    // Where the window is with its frame, and the part of its screen windows may use.
    const QRect frame = top->frameGeometry();
    const QRect screen = top->screen() ? top->screen()->availableGeometry() : QRect();
    out += QStringLiteral("frame %1 %2 %3 %4 screen %5 %6 %7 %8\n")
               .arg(frame.x())
               .arg(frame.y())
               .arg(frame.width())
               .arg(frame.height())
               .arg(screen.x())
               .arg(screen.y())
               .arg(screen.width())
               .arg(screen.height());
    // The combo boxes with their text and place (for a click that opens the list).
    for (auto *combo : top->findChildren<QComboBox *>())
        if (combo->isVisible() && combo->window() == top) {
            const QPoint at = combo->mapToGlobal(combo->rect().center());
            out += QStringLiteral("combo %1 | %2 @%3,%4\n")
                       .arg(combo->objectName(), oneLine(combo->currentText()))
                       .arg(at.x())
                       .arg(at.y());
        }
    // An open combo box list: the width its rows have, and each row with the width it needs
    // and its place.
    if (top->inherits("QComboBoxPrivateContainer"))
        if (auto *list = top->findChild<QAbstractItemView *>()) {
            out += QStringLiteral("list %1\n").arg(list->viewport()->width());
            const QAbstractItemModel *model = list->model();
            for (int r = 0; model && r < model->rowCount(list->rootIndex()) && r < maxRows; ++r) {
                const QModelIndex index = model->index(r, 0, list->rootIndex());
                const QPoint at = list->viewport()->mapToGlobal(list->visualRect(index).center());
                out += QStringLiteral("  listrow %1 | %2 @%3,%4\n")
                           .arg(oneLine(index.data(Qt::DisplayRole).toString()))
                           .arg(list->sizeHintForIndex(index).width())
                           .arg(at.x())
                           .arg(at.y());
            }
        }
    // The menu bar's titles with their places, for a click that opens each.
    if (auto *main = qobject_cast<QMainWindow *>(top); main && main->menuWidget())
        if (auto *bar = qobject_cast<QMenuBar *>(main->menuWidget()))
            for (QAction *title : bar->actions())
                if (title->isVisible() && title->menu()) {
                    const QPoint at = bar->mapToGlobal(bar->actionGeometry(title).center());
                    out += QStringLiteral("menubar %1 @%2,%3\n").arg(oneLine(title->text().trimmed())).arg(at.x()).arg(at.y());
                }
    if (auto *main = qobject_cast<QMainWindow *>(top); main && main->menuWidget())
        if (auto *bar = qobject_cast<QMenuBar *>(main->menuWidget()))
            dumpMarks(out, bar->actions(), QString(), 0);
    // The main window's tool bars (those of its docks are listed with the docks): shown or not.
    if (auto *main = qobject_cast<QMainWindow *>(top))
        for (auto *toolbar : main->findChildren<QToolBar *>(Qt::FindDirectChildrenOnly))
            out += QStringLiteral("toolbar %1 | %2 | %3\n")
                       .arg(toolbar->objectName(), oneLine(toolbar->windowTitle()),
                            toolbar->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
    if (auto *main = qobject_cast<QMainWindow *>(top); main && main->statusBar()) {
        out += QStringLiteral("status %1\nstatus-count %2\ncommands-done %3\n")
                   .arg(oneLine(main->statusBar()->currentMessage()))
                   .arg(statusMessages)
                   .arg(commandsDone);
        // The latest messages the bar showed, oldest first: an error stays painted for seconds
        // over later plain messages, longer than a dump may take to be asked for.
        for (const QString &text : std::as_const(recentStatusMessages))
            out += QStringLiteral("status-recent %1\n").arg(oneLine(text));
        for (const QString &text : std::as_const(postedStatusErrors))
            out += QStringLiteral("status-posted %1\n").arg(oneLine(text));
        if (auto *ombrel = qobject_cast<OmbrelStatusBar *>(main->statusBar()))
            out += QStringLiteral("status-message %1\n").arg(oneLine(ombrel->message()));
        out += QStringLiteral("status-said-count %1\n").arg(saidMessages);
        for (const QString &text : std::as_const(saidStatusMessages))
            out += QStringLiteral("status-said %1\n").arg(oneLine(text));
        // The status bar's fields (the build verdict, the target's state): the texts of their slots.
        for (auto *field : main->statusBar()->findChildren<TextIconLabel *>()) {
            if (!field->isVisible() || field->objectName().isEmpty())
                continue;
            QStringList texts;
            for (int slot = 0; slot < TextIconLabel::slotCount; ++slot)
                if (!field->text(slot).trimmed().isEmpty())
                    texts << field->text(slot).trimmed();
            out += QStringLiteral("statusfield %1 | %2\n").arg(field->objectName(), oneLine(texts.join(QLatin1Char(' '))));
            // Where a click (a double click, the context menu) reaches the field.
            const QPoint at = field->mapToGlobal(field->rect().center());
            out += QStringLiteral("statusfield-at %1 @%2,%3\n").arg(field->objectName()).arg(at.x()).arg(at.y());
        }
        // The bar's buttons (the Stop of an operation under way) and where to click them.
        for (auto *button : main->statusBar()->findChildren<QAbstractButton *>()) {
            if (!button->isVisible() || button->objectName().isEmpty())
                continue;
            const QPoint at = button->mapToGlobal(clickPlace(button));
            out += QStringLiteral("statusbutton %1 | %2 | %3 @%4,%5\n")
                       .arg(button->objectName(), oneLine(button->text()),
                            button->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"))
                       .arg(at.x())
                       .arg(at.y());
        }
    }
    if (auto *box = qobject_cast<QMessageBox *>(top))
        out += QStringLiteral("message %1 | %2\n").arg(oneLine(box->text()), oneLine(box->informativeText()));
    // A tool tip that shows: its text.
    if (auto *tip = qobject_cast<QLabel *>(top); tip && top->inherits("QTipLabel"))
        out += QStringLiteral("tip %1\n").arg(oneLine(tip->text()));
    // A popup of the editor (the incremental find bar, a type-to-narrow chooser, the completion
    // list, which is a tool-tip window so that it never takes the keyboard): its field and list.
    const Qt::WindowType type = top->windowType();
    const bool popup = (type == Qt::Popup && !top->inherits("QComboBoxPrivateContainer")) || type == Qt::ToolTip;
    if (popup)
        dumpContents(out, top);
    if (qobject_cast<QDialog *>(top) || top->inherits("QuickOpenDialog")) {
        // The lists of a dialog (a file chooser's folder, a manager's trees, quick open's
        // places) as the docks'.
        dumpContents(out, top);
        for (auto *label : top->findChildren<QLabel *>())
            if (label->isVisible() && !label->text().isEmpty())
                out += QStringLiteral("label %1\n").arg(oneLine(label->text()));
        for (auto *button : top->findChildren<QAbstractButton *>())
            if (button->isVisible()) {
                const QPoint at = button->mapToGlobal(clickPlace(button));
                out += QStringLiteral("button %1 @%2,%3\n").arg(oneLine(button->text())).arg(at.x()).arg(at.y());
                if (button->isCheckable())
                    out += button->isChecked() ? QStringLiteral("  checked\n") : QStringLiteral("  unchecked\n");
            }
        // A text the dialog shows to be read (a status, a history): its first lines.
        for (auto *text : top->findChildren<QAbstractScrollArea *>()) {
            auto *plain = qobject_cast<QPlainTextEdit *>(text);
            auto *rich = qobject_cast<QTextEdit *>(text);
            if (!(plain || rich) || !text->isVisible() || !(plain ? plain->isReadOnly() : rich->isReadOnly()))
                continue;
            const QStringList lines = (plain ? plain->toPlainText() : rich->toPlainText()).split(QLatin1Char('\n'));
            out += QStringLiteral("  text %1 %2 lines\n").arg(text->objectName()).arg(lines.size());
            for (qsizetype i = 0; i < std::min<qsizetype>(lines.size(), 60); ++i)
                out += QStringLiteral("    line %1\n").arg(oneLine(lines.at(i)));
        }
    }
    for (auto *dock : top->findChildren<OmbrelDockWindow *>()) {
        if (dock->window() != top)
            continue;
        if (dock->isVisible()) {
            out += QStringLiteral("dock %1 %2\n").arg(dock->objectName(), oneLine(dock->caption()));
            // The keyboard in the window (a command that brings a shown window forward gives it).
            if (QWidget *focus = QApplication::focusWidget(); focus && dock->isAncestorOf(focus))
                out += QStringLiteral("  focused\n");
            dumpPlace(out, dock);
            dumpTools(out, dock);
            dumpContents(out, dock);
            continue;
        }
        // A hidden window's text log still holds what it was given (the terminal after a run).
        const QList<TextLogWidget *> logs = dock->findChildren<TextLogWidget *>();
        if (logs.isEmpty())
            continue;
        out += QStringLiteral("dock %1 %2\n  hidden\n").arg(dock->objectName(), oneLine(dock->caption()));
        for (TextLogWidget *log : logs) {
            out += QStringLiteral("  log %1 %2 lines\n").arg(QString::fromLatin1(log->metaObject()->className())).arg(log->lines());
            for (int i = std::max(0, log->lines() - maxLogLines); i < log->lines(); ++i)
                out += QStringLiteral("    line %1\n").arg(oneLine(log->text(i)));
        }
    }
    if (auto *dock = qobject_cast<OmbrelDockWindow *>(top)) {
        out += QStringLiteral("dock %1 %2\n").arg(dock->objectName(), oneLine(dock->caption()));
        dumpTools(out, dock);
        dumpContents(out, dock);
    }
    if (qobject_cast<QMainWindow *>(top))
        for (QAction *command : top->findChildren<QAction *>())
            if (!command->shortcut().isEmpty() && !command->objectName().isEmpty())
                out += QStringLiteral("command %1 %2 %3\n")
                           .arg(command->objectName(), command->shortcut().toString(),
                                command->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
    // Lines count from 1 (execution 0: no execution line); the caret's place on the screen;
    // whether the editor has the keyboard; the lines its margin marks with a breakpoint (set or
    // disabled), of the first lines only; on a line of its own the margin's place and the marks
    // drawn disabled.
    for (auto *editor : top->findChildren<CodeEdit *>())
        if (editor->isVisible() && !editor->filePath().isEmpty()) {
            const Bookmark place = editor->bookmark();
            const QPoint at = editor->mapToGlobal(editor->caretRect(editor->caret()).center());
            QStringList marked, disabled;
            for (int line = 0; line < std::min(editor->lineCount(), maxEditorLines); ++line) {
                const int state = editor->breakpointState(line, nullptr);
                if (state == CodeEdit::BreakpointActive || state == CodeEdit::BreakpointInactive)
                    marked << QString::number(line + 1);
                if (state == CodeEdit::BreakpointInactive)
                    disabled << QString::number(line + 1);
            }
            out += QStringLiteral("editor %1 caret=%2 execution=%3 @%4,%5 focus=%6 breakpoints=%7\n")
                       .arg(editor->filePath().osPathQString())
                       .arg(place.line())
                       .arg(editor->executionLine() + 1)
                       .arg(at.x())
                       .arg(at.y())
                       .arg(editor->hasFocus() ? 1 : 0)
                       .arg(marked.join(QLatin1Char(',')));
            // Unsaved edits, as the document's tab marks them.
            if (editor->modified())
                out += QStringLiteral("  modified\n");
            // A listing (the disassembly of a load or ELF file) shows its first lines too.
            if (editor->editorKind() == CodeEdit::DisassemblyKind) {
                out += QStringLiteral("  listing %1 lines\n").arg(editor->lineCount());
                const QStringList lines = editor->lines();
                const bool ofFile = editor->filePath().osPathQString() != QLatin1String("disassembly");
                const int shown = ofFile ? maxFileListingLines : maxListingLines;
                for (int line = 0; line < std::min(int(lines.size()), shown); ++line)
                    out += QStringLiteral("    line %1\n").arg(oneLine(lines.at(line)));
            }
            // The selected text (of one line) and the lines a bookmark marks (Mark All's marks).
            if (editor->selecting()) {
                const QString selected = editor->getSelectedText();
                if (!selected.contains(QLatin1Char('\n')))
                    out += QStringLiteral("  selected %1\n").arg(oneLine(selected.left(maxSelectedText)));
            }
            QStringList bookmarks, digits;
            for (int line = editor->bookmarkFind(0, 1); line >= 0 && line < maxEditorLines;
                 line = editor->bookmarkFind(line + 1, 1)) {
                bookmarks << QString::number(line + 1);
                if (const int digit = editor->bookmarkDigit(line); digit > 0)
                    digits << QStringLiteral("%1:%2").arg(line + 1).arg(digit);
            }
            if (!bookmarks.isEmpty())
                out += QStringLiteral("  bookmarks %1\n").arg(bookmarks.join(QLatin1Char(',')));
            // The digits the margin draws on numbered bookmarks' marks (line:digit).
            if (!digits.isEmpty())
                out += QStringLiteral("  bookmark digits %1\n").arg(digits.join(QLatin1Char(',')));
            // Where the margin is on the screen (its left edge and width), which of the marked
            // lines it draws in the disabled form, and how many characters of text the editor
            // shows across (its fixed font).
            const int digit = std::max(1, QFontMetrics(editor->fontVariant(0)).horizontalAdvance(QLatin1Char('0')));
            out += QStringLiteral("  margin @%1 width=%2 disabled=%3 columns=%4\n")
                       .arg(editor->mapToGlobal(QPoint(0, 0)).x())
                       .arg(editor->marginWidth())
                       .arg(disabled.join(QLatin1Char(',')))
                       .arg(editor->editorWidth() / digit);
            // The editor's place on the screen and its size, frame and margin included.
            const QPoint corner = editor->mapToGlobal(QPoint(0, 0));
            out += QStringLiteral("  area @%1,%2 %3x%4\n").arg(corner.x()).arg(corner.y()).arg(editor->width()).arg(editor->height());
            // (Last: readers find the unsaved mark and a listing on the lines after the editor's.)
            // What the editor holds and where its caret and view stand: its lines, a digest of its
            // text, the caret's column, the selection's length, the first line it shows and whether
            // it draws its white space.
            {
                const QStringList lines = editor->lines();
                const QString selected = editor->selecting() ? editor->getSelectedText() : QString();
                out += QStringLiteral("  content lines=%1 digest=%2 column=%3 selected=%4 top=%5 whitespace=%6\n")
                           .arg(lines.size())
                           .arg(qHash(lines.join(QLatin1Char('\n'))), 0, 16)
                           .arg(editor->caret().column)
                           .arg(selected.size())
                           .arg(editor->topLine())
                           .arg(int(editor->viewingWhitespace()));
            }
        }
}

} // namespace

QString windowDump()
{
    QString out;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible())
            dumpTopLevel(out, top);
    // Which window has the keyboard, and which widget in it.
    if (QWidget *active = QApplication::activeWindow())
        out += QStringLiteral("active %1 %2\n").arg(QString::fromLatin1(active->metaObject()->className()),
                                                   oneLine(active->windowTitle()));
    if (QWidget *focus = QApplication::focusWidget())
        out += QStringLiteral("focus %1 %2\n").arg(QString::fromLatin1(focus->metaObject()->className()), focus->objectName());
    out += QStringLiteral("setting-changes %1\n").arg(settingChanges);
    out += QStringLiteral("evaluations-off-window %1\n").arg(evaluationsOffWindow.load());
    for (const QString &change : std::as_const(changedSettings))
        out += QStringLiteral("setting-changed %1\n").arg(oneLine(change));
    out += QStringLiteral("end\n");
    return out;
}

void installWindowDump(QWidget *owner)
{
    const QString path = qEnvironmentVariable("DRAVOOMBREL_WINDOW_DUMP");
    if (path.isEmpty())
        return;
    ARMDebugger::setEvaluationWatch([] {
        if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread())
            ++evaluationsOffWindow;
    });
    if (auto *main = qobject_cast<QMainWindow *>(owner); main && main->statusBar())
        QObject::connect(main->statusBar(), &QStatusBar::messageChanged, owner, [](const QString &text) {
            if (text.isEmpty())
                return;
            ++statusMessages;
            recentStatusMessages << text;
            if (recentStatusMessages.size() > 16)
                recentStatusMessages.removeFirst();
        });
    if (auto *main = qobject_cast<QMainWindow *>(owner))
        if (auto *bar = qobject_cast<OmbrelStatusBar *>(main->statusBar()))
            QObject::connect(bar, &OmbrelStatusBar::posted, owner, [](int kind, const QString &text) {
                if (text.isEmpty() || (kind != OmbrelStatusBar::Warning && kind != OmbrelStatusBar::Error))
                    return;
                postedStatusErrors << text;
                if (postedStatusErrors.size() > 16)
                    postedStatusErrors.removeFirst();
            });
    if (auto *main = qobject_cast<QMainWindow *>(owner))
        if (auto *bar = qobject_cast<OmbrelStatusBar *>(main->statusBar()))
            QObject::connect(bar, &OmbrelStatusBar::said, owner, [](const QString &text) {
                ++saidMessages;
                saidStatusMessages << text;
                if (saidStatusMessages.size() > 16)
                    saidStatusMessages.removeFirst();
            });
    if (environment)
        QObject::connect(environment, &EnvironmentSettings::settingChanged, owner, [](const QString &key) {
            // The text the store now holds under the key (the IDE's own store first), or that
            // it holds none (a setting back at its default is removed).
            QString stored = QStringLiteral(" (removed)");
            for (int scope : {1, 0}) {
                bool found = false;
                const Settings *store = environment->getSettings(scope);
                const QString text = store ? store->readEntry(key, QString(), &found) : QString();
                if (found) {
                    stored = QStringLiteral(" = ") + text;
                    break;
                }
            }
            ++settingChanges;
            changedSettings << key + stored;
            if (changedSettings.size() > 32)
                changedSettings.removeFirst();
        });
    qApp->installEventFilter(new MenuChoiceWatcher(owner));
    // A request is looked for every 20 ms: a road test asks for a dump after each of its
    // clicks and keys, so this period is part of every step it takes (the look is one stat).
    auto *timer = new QTimer(owner);
    timer->setInterval(20);
    // The dump only reads the windows: it answers during a long operation too (a start-up
    // script that runs until Escape), when other timers wait for the operation's end.
    timer->setProperty(InputFilter::runsWhileBusy, true);
    QObject::connect(timer, &QTimer::timeout, owner, [path] {
        const QString request = path + QStringLiteral(".request");
        if (!QFile::exists(request))
            return;
        QFile::remove(request);
        QTx::SaveDevice file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(windowDump().toUtf8());
            file.commit();
        }
    });
    timer->start();
}

} // namespace startup
