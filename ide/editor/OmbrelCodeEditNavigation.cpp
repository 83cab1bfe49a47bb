// The IDE editor's jumps: include files, definitions through clang, the previous and next
// function, and the choosers of include files, functions, bookmarks and breakpoints.
#include "ide/editor/OmbrelCodeEdit.h"

#include "buildsystem/BuildSystem.h"
#include "foundation/Release.h"
#include "foundation/QTxHost.h"
#include "foundation/images/ImageGetters.h"
#include "ide/editor/OmbrelCodeEditPrivate.h"
#include "ide/editor/clang/ClangNavigation.h"
#include "ide/editor/clang/CodeCompletionThread.h"
#include "project/ProjectSystem.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/dialogs/OmbrelDialog.h"
#include "ui/docking/dialogs/OmbrelMessageBox.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/guibuilder/MenuTitle.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/TextIconLabel.h"

#include <QApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QWidgetAction>

#include <climits>

namespace {

// Shared by all editors. While it is empty, runMenu falls back on QMenu::exec.
OmbrelCodeEdit::MenuRunner s_menuRunner;

OmbrelAction *command(const char *name)
{
    return qobject_cast<OmbrelAction *>(Actions::find(QString::fromLatin1(name)));
}

} // namespace

// Replaces the runner for every editor at once; passing an empty one brings back the normal exec.
void OmbrelCodeEdit::setMenuRunner(MenuRunner runner)
{
    s_menuRunner = std::move(runner);
}

// A runner must act like exec and finish with the menu before it returns, because the context menu
// handlers destroy their menu right after this call. It must not keep the pointer either.
void OmbrelCodeEdit::runMenu(QMenu *menu, const QPoint &globalPosition)
{
    if (s_menuRunner)
        s_menuRunner(menu, globalPosition);
    else
        menu->exec(globalPosition);
}

void OmbrelCodeEdit::createNavigationMenus()
{
    // These menus are children of the editor and are reused, unlike the main menu, which is built
    // anew for each click. They must exist before the first context menu, which uses them without
    // a null test.
    m_includeFilesMenu = new OmbrelPopupMenu(this, "IncludeFilesMenu");
    m_gotoFunctionMenu = new OmbrelPopupMenu(this, "GotoFunctionMenu");
    m_gotoBookmarkMenu = new OmbrelPopupMenu(this, "GotoBookmarkMenu");
    m_gotoBreakpointMenu = new OmbrelPopupMenu(this, "GotoBreakpointMenu");
    m_objectMenu = new OmbrelPopupMenu(this, "ObjectMenu");
    // Four of the menus are filled only when about to open, so their entries are current. The
    // object menu has no such handler; populateObjectMenu fills it while the main menu is being
    // built.
    connect(m_includeFilesMenu, &QMenu::aboutToShow, this, &OmbrelCodeEdit::includeFilesMenuAboutToShow);
    connect(m_gotoFunctionMenu, &QMenu::aboutToShow, this, &OmbrelCodeEdit::gotoFunctionMenuAboutToShow);
    connect(m_gotoBookmarkMenu, &QMenu::aboutToShow, this, &OmbrelCodeEdit::gotoBookmarkMenuAboutToShow);
    connect(m_gotoBreakpointMenu, &QMenu::aboutToShow, this, &OmbrelCodeEdit::gotoBreakpointMenuAboutToShow);
    for (OmbrelPopupMenu *menu : {m_gotoBookmarkMenu, m_gotoBreakpointMenu}) {
        // Here an item's id is its zero-based line. Hovering only scrolls to the line, while
        // choosing the item jumps there: id 11 leads to gotoLine(12). Items with a negative id
        // stand for no line and are ignored.
        connect(menu, &QMenu::hovered, this, [this, menu](QAction *a) { preview(menu->idOf(a)); });
        connect(menu, &QMenu::triggered, this, [this, menu](QAction *a) {
            if (const int line = menu->idOf(a); line >= 0)
                gotoLine(line + 1, -1);
        });
    }
}

// ---------------------------------------------------------------------------------------------
// Include files

void OmbrelCodeEdit::openIncludeFile(const QString &operand)
{
    // The operand comes with its delimiters, which are cut off below: <vector> becomes vector.
    // Anything under two characters cannot hold both.
    if (operand.size() < 2)
        return;
    const QString name = operand.mid(1, operand.size() - 2);
    const bool angle = operand.startsWith(QLatin1Char('<'));
    CodeEditWindowServices &window = OmbrelCodeEditServices::window();
    QString found;
    // The build system is asked first, since it can take the project element, the configuration
    // and the angle or quote form into account. If any of these objects is missing, or nothing is
    // found, the plain search below takes over.
    if (projectSystem && projectSystem->haveSolution() && buildSystem) {
        if (ProjectElement *element = window.selectedElement())
            found = buildSystem->findIncludeFile(angle, name, element, window.buildConfiguration());
    }
    if (found.isEmpty()) {
        // The order sets the priority, as the first existing path wins: the name as written
        // (absolute, or relative to the process's working directory), then the folder of the
        // edited file, then the include folder under the QTx root.
        const QStringList candidates{name, filePath().dirPath(true) + QLatin1Char('/') + name,
                                     QTx::rootDirectory() + QStringLiteral("/include/") + name};
        for (const QString &c : candidates) {
            if (QFileInfo::exists(c)) {
                found = c;
                break;
            }
        }
        if (found.isEmpty()) {
            OmbrelMessageBox::popup(OmbrelMessageBox::Warning, QApplication::activeWindow(),
                                    QString::fromUtf8(Get_OMBREL_BRANDING()), QStringLiteral("Can't find include file"),
                                    QStringLiteral("Can't find the file '%1' for reading in any directory.").arg(name),
                                    OmbrelDialog::Ok);
            return;
        }
    }
    window.goToBookmarkWithSnapback(Bookmark(Path(found), 1, -1, QString(), Bookmark::NoLevel), QString());
}

void OmbrelCodeEdit::openIncludeFile(int id)
{
    // The item's text must be a whole operand with its brackets or quotes, because the other
    // overload strips the first and last character. An unknown id does nothing.
    if (QAction *item = m_includeFilesMenu->findItem(id))
        openIncludeFile(item->text());
}

// ---------------------------------------------------------------------------------------------
// Definitions

void OmbrelCodeEdit::goToDefinition()
{
    // A non-empty selection skips the include check, so selected text on an #include line is
    // looked up as a symbol.
    QString text = selecting() ? getSelectedText() : QString();
    if (text.isEmpty()) {
        if (caret().line < 0 || caret().line >= lineCount())
            return;
        const QString line = m_buffer.text(caret().line);
        // simplified() removes leading blanks, so an indented #include is recognised too. The
        // expression then runs on the raw line and captures the name with its delimiters, as
        // openIncludeFile expects.
        if (line.simplified().startsWith(QLatin1String("#include"))) {
            static const QRegularExpression include(QStringLiteral("#include\\s*(<.*>|\".*\")"));
            const QRegularExpressionMatch m = include.match(line);
            if (m.hasMatch())
                openIncludeFile(m.captured(1));
            // An #include line ends here even when no file name matched, for instance when a macro
            // stands in its place; it is not looked up as a symbol.
            return;
        }
    }
    // The text only decides whether there is anything to look up and fills the warning below. The
    // lookup itself goes by the caret's position.
    text = getCurrentText();
    if (text.isEmpty())
        return;
    CodeEditWindowServices &window = OmbrelCodeEditServices::window();
    // Without an index the user gets a warning bookmark at the caret, with lines and columns
    // counted from one.
    if (!m_index) {
        window.locateBookmark(Bookmark(canonicalFileName(), caret().line + 1, caret().column + 1,
                                       QStringLiteral("Definition of '%1' not found [no indexer loaded]").arg(text),
                                       Bookmark::Warning));
        return;
    }
    indexFile();
    // definitionAt reads m_unit, so it has to come after the indexing has finished.
    waitForIndexThread();
    const std::optional<ClangPlace> target =
        definitionAt(m_unit, canonicalFileName(), caret().line + 1, caret().column + 1);
    if (!target)
        return;
    window.goToBookmarkWithSnapback(Bookmark(target->file, target->line, target->column, QString(), Bookmark::NoLevel),
                                    QString());
}

// ---------------------------------------------------------------------------------------------
// Functions

void OmbrelCodeEdit::findPrevFunction()
{
    // The file as stored: changes not yet saved are not seen.
    int best = -1;
    // The list need not be sorted: the loop keeps the largest line above the caret. With functions
    // at 4, 20 and 35 and the caret on 20, the strict comparison skips 20 and picks 4, so gotoLine
    // gets 5. As 0 is a valid line, -1 marks "none".
    for (int line : OmbrelCodeEditServices::window().functionLines(filePath())) {
        if (line < caret().line && line > best)
            best = line;
    }
    if (best >= 0)
        gotoLine(best + 1, -1);
    else
        emit message(QStringLiteral("No previous procedure"));
}

void OmbrelCodeEdit::findNextFunction()
{
    // The mirror image of findPrevFunction: the smallest line below the caret wins, and INT_MAX
    // means none was found. With functions at 4, 20 and 35 and the caret on 20, the result is 35.
    int best = INT_MAX;
    for (int line : OmbrelCodeEditServices::window().functionLines(filePath())) {
        if (line > caret().line && line < best)
            best = line;
    }
    if (best != INT_MAX)
        gotoLine(best + 1, -1);
    else
        emit message(QStringLiteral("No next procedure"));
}

// ---------------------------------------------------------------------------------------------
// Choosers

void OmbrelCodeEdit::fillChooserMenu(OmbrelPopupMenu *menu, bool methods)
{
    menu->clear();
    if (CodeEditFindDialogs *dialogs = findDialogs()) {
        dialogs->fillChooserMenu(menu, this, methods);
        // Runs before the tip is added, so only the chooser's own widgets are widened and given
        // the menu's keyboard focus. If there are several, the last one gets the focus.
        for (QAction *a : menu->actions()) {
            if (auto *holder = qobject_cast<QWidgetAction *>(a); holder && holder->defaultWidget()) {
                holder->defaultWidget()->setMinimumWidth(350);
                menu->setFocusProxy(holder->defaultWidget());
            }
        }
    }
    OmbrelAction *action = command(methods ? "EditFindMethod" : "EditFindInclude");
    // The tip exists to teach the shortcut, so it is left out when the command is unknown or has
    // no shortcut.
    if (action && !action->shortcut().isEmpty()) {
        auto *title = new QWidgetAction(menu);
        title->setDefaultWidget(new MenuTitle(QStringLiteral("Tip"), menu));
        menu->addAction(title);
        auto *tip = new TextIconLabel(menu);
        tip->setText(0, QStringLiteral(" You can access this quickly using ") + action->shortcut().toString(QKeySequence::NativeText));
        tip->setIconSet(0, *getSmallInfoIconPixmap());
        tip->setBackgroundRole(QPalette::Base);
        tip->setAutoFillBackground(true);
        auto *holder = new QWidgetAction(menu);
        holder->setDefaultWidget(tip);
        menu->addAction(holder);
    }
}

void OmbrelCodeEdit::includeFilesMenuAboutToShow()
{
    fillChooserMenu(m_includeFilesMenu, false);
}

void OmbrelCodeEdit::gotoFunctionMenuAboutToShow()
{
    fillChooserMenu(m_gotoFunctionMenu, true);
}

void OmbrelCodeEdit::fillMarkMenu(OmbrelPopupMenu *menu, const QList<int> &lines, const QString &none,
                                  const char *commandName)
{
    menu->clear();
    for (int line : lines)
        menu->insertItem(QStringLiteral("Line %1").arg(line + 1), line);
    // Has to be tested before the separator and the command go in, while the menu holds nothing
    // but line entries. The placeholder is disabled so that it cannot be chosen.
    if (menu->count() == 0)
        menu->insertItem(none)->setEnabled(false);
    menu->addSeparator();
    if (OmbrelAction *a = command(commandName))
        a->addTo(menu);
    menu->removeAccelerators();
}

void OmbrelCodeEdit::gotoBookmarkMenuAboutToShow()
{
    fillMarkMenu(m_gotoBookmarkMenu, bookmarkLines(), QStringLiteral("(No Bookmarks)"), "BookmarkClearAll");
}

void OmbrelCodeEdit::gotoBreakpointMenuAboutToShow()
{
    fillMarkMenu(m_gotoBreakpointMenu, breakpointLines(), QStringLiteral("(No Breakpoints)"), "BreakpointDeleteAll");
}

QList<int> OmbrelCodeEdit::bookmarkLines() const
{
    QList<int> lines;
    const QList<QCodeLine> &all = m_buffer.lines();
    for (int i = 0; i < all.size(); ++i) {
        // The mark is a set of bits, so a line that carries other marks besides the bookmark is
        // still found.
        if (all.at(i).mark & QCodeLine::Bookmark)
            lines << i;
    }
    return lines;
}

QList<int> OmbrelCodeEdit::breakpointLines() const
{
    QList<int> lines;
    // The cast allows getLine to be called on the buffer from this const method.
    auto &buffer = const_cast<QCodeBuffer &>(m_buffer);
    for (int i = 0; i < lineCount(); ++i) {
        const int state = breakpointState(i, buffer.getLine(i));
        // Lists a line for active, inactive and invalid breakpoints alike; any other state leaves
        // the line out.
        if (state == BreakpointActive || state == BreakpointInactive || state == BreakpointInvalid)
            lines << i;
    }
    return lines;
}

void OmbrelCodeEdit::preview(int id)
{
    if (id >= 0)
        setTopLine(id - linesInWindow() / 2);
}
