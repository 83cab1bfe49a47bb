/*
 * Keeps a tree of rows in step with one code editor. setActive takes an editor, empties the list
 * and calls build, which picks a reader by file name; syncStructure then marks the caret's row.
 * Pressing or activating a row runs the other way and sends its line and name to the main window.
 * A forced rebuild first clears m_editor, because setActive skips an editor it already has. The
 * list and the preview share one stack, and the model's signals drop the cached row before it can
 * go stale.
 */
#include "ide/navigation/gui/OutlineWindow.h"

#include "foundation/Bookmark.h"
#include "foundation/Path.h"
#include "foundation/Seams.h"
#include "ide/editor/CodeEdit.h"
#include "ide/navigation/SourceBrowserCParser.h"
#include "ide/navigation/gui/CPreviewOutliner.h"
#include "ide/navigation/gui/NavigationMainWindow.h"
#include "ide/navigation/gui/OutlineListViewItem.h"
#include "ide/navigation/gui/XMLOutlineListViewItem.h"
#include "properties/EnvironmentSettings.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/docking/DockWindowRoster.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <functional>

OutlineWindow *outlineWindow()
{
    // The lookup name has to equal the first field of the window's row in NavigationPart.cpp; the
    // roster finds the window by it.
    return roster::made<OutlineWindow>("OutlineWindow");
}

// What the part's row makes, for the start-up's wiring report.
DRAVO_SEAM("outlineWindow", "navigation", "the outline does not follow the editors",
           [] { return outlineWindow() != nullptr; });

namespace {

OutlineDocumentation defaultDocumentation;
// Borrowed pointer: whoever installs a generator must reset it to null before destroying it, which
// brings the default back.
OutlineDocumentation *installedDocumentation = nullptr;

const char *const structureCommand = "OutlineWindowStructureView";
const char *const previewCommand = "OutlineWindowPreviewView";
const char *const refreshCommand = "OutlineWindowRefreshPreview";

// Every row in tree order: parent before children, children in order.
void visitRows(QTreeWidgetItem *item, const std::function<void(QTreeWidgetItem *)> &visit)
{
    // The item is visited before its children are read, so a visitor must not delete it or change
    // its children.
    visit(item);
    for (int i = 0; i < item->childCount(); ++i)
        visitRows(item->child(i), visit);
}

} // namespace

QString OutlineDocumentation::previewDocumentation(int, const Path &, QTreeWidget *, int)
{
    // With this default a C or C++ file gets the "no documentation comments" text from build,
    // since the returned HTML is empty.
    return {};
}

OutlineDocumentation *outlineDocumentation()
{
    return installedDocumentation ? installedDocumentation : &defaultDocumentation;
}

void setOutlineDocumentation(OutlineDocumentation *generator)
{
    installedDocumentation = generator;
}

OutlineWindow::OutlineWindow(const QString &title, const QPixmap &icon, const QString &windowName, QWidget *parent,
                             const QString &name, Qt::WindowFlags flags)
    : OmbrelDockWindow(title, icon, windowName, parent, name, flags)
{
    // The builder, the command table and the environment settings may each be null here; the
    // window then comes up without what they add.
    if (guiBuilder)
        guiBuilder->populate(toolbar(), QStringLiteral("OutlineWindowStrip"));

    m_stack = new QStackedWidget(this);
    frameLayout()->addWidget(m_stack, 100);

    m_listView = new OmbrelListView(m_stack, "outline-window-structure");
    m_listView->setColumnCount(1);
    m_listView->setHeaderLabels({QStringLiteral("Objects")});
    m_listView->setHeaderHidden(true);
    m_listView->setAllColumnsShowFocus(true);
    m_listView->setRootIsDecorated(true);
    m_listView->setSorting(-1);
    m_listView->header()->setStretchLastSection(true);
    m_stack->addWidget(m_listView);
    // The row found for the caret's line stays valid only while the rows stay.
    QAbstractItemModel *model = m_listView->model();
    auto forget = [this] {
        m_syncedLine = -1;
        m_boldRow = nullptr;
    };
    connect(model, &QAbstractItemModel::modelReset, this, forget);
    // Connected to the signal sent before removal, so m_boldRow is dropped while the row still
    // exists and never points to a deleted one.
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget);
    connect(model, &QAbstractItemModel::rowsInserted, this, forget);
    connect(model, &QAbstractItemModel::layoutChanged, this, forget);
    // Activation also covers the keyboard, which itemPressed does not; both end in doubleClicked.
    connect(m_listView, &QTreeWidget::itemActivated, this, &OutlineWindow::doubleClicked);
    connect(m_listView, &QTreeWidget::itemPressed, this, &OutlineWindow::itemPressed);

    m_helpView = new QTextBrowser(m_stack);
    m_helpView->setObjectName(QStringLiteral("outline-window-preview"));
    m_stack->addWidget(m_helpView);

    if (::actions) {
        ::actions->connectToggle(QLatin1String(structureCommand), this, [this](bool on) { viewStructureToggled(on); });
        ::actions->connectToggle(QLatin1String(previewCommand), this, [this](bool on) { viewPreviewToggled(on); });
        ::actions->connectCommand(QLatin1String(refreshCommand), this, [this] { refreshPreview(); });
    }

    if (environment) {
        // These settings change how the rows are grouped or named, so a change of one rebuilds the
        // whole outline. A setting that is null is skipped.
        for (EnvironmentPropertyValue *setting :
             {environment->windowsOutlineGroupIfs, environment->windowsOutlineGroupIncludes,
              environment->windowsOutlineGroupDefines, environment->windowsOutlineGroupTopLevelItems,
              environment->windowsOutlineGroupVisibility, environment->windowsOutlineHideRegionPrefix})
            if (setting)
                connect(setting, &EnvironmentPropertyValue::changed, this, [this] { refresh(); });
    }

    // Switching the structure command on shows the structure view; when it is on already, or
    // there is no command table, the view is brought up directly.
    QAction *structure = ::actions ? Actions::find(QLatin1String(structureCommand)) : nullptr;
    // The toggle handlers are connected by now, so checking the action reaches
    // viewStructureToggled. An action that is already checked would send no signal, hence the
    // direct call in the other branch.
    if (structure && structure->isCheckable() && !structure->isChecked())
        structure->setChecked(true);
    else
        viewStructureToggled(true);
    setFocusProxy(m_listView);
}

OutlineWindow::~OutlineWindow()
{
    // The list outlives this part of the window (its parent deletes it later) and resets its
    // model as it goes: nothing of it may reach this window then.
    disconnect(m_listView, nullptr, this, nullptr);
    disconnect(m_listView->model(), nullptr, this, nullptr);
}

CodeEdit *OutlineWindow::editor() const
{
    return m_editor;
}

QString OutlineWindow::dockSite(const QString &) const
{
    return QStringLiteral("DockLeftMiddle");
}

OutlineWindow::DocumentKind OutlineWindow::documentKind(const QString &fileName)
{
    // The directory is cut off first and case is ignored, so "src.xml/Main.CPP" is a CDocument. An
    // ending that is not listed, such as ".cc", gives OtherDocument and an empty outline.
    const QString lower = QFileInfo(fileName).fileName().toLower();
    const auto endsWithAny = [&](std::initializer_list<const char *> endings) {
        for (const char *ending : endings)
            if (lower.endsWith(QLatin1String(ending)))
                return true;
        return false;
    };
    if (lower.endsWith(QLatin1String(".dg")))
        return DocGenDocument;
    if (endsWithAny({".cpp", ".c", ".h", ".hpp"}))
        return CDocument;
    if (endsWithAny({".htm", ".html", ".fo", ".xsl", ".xml", ".wzp"}))
        return XMLDocument;
    return OtherDocument;
}

void OutlineWindow::setActive(CodeEdit *e)
{
    // A hidden window also forgets its editor. When it is shown again, setActive has to be called
    // with an editor before rows appear.
    if (!e || !isVisible()) {
        // Asked after every key while the window is hidden: an empty list is left as it is.
        if (m_editor || m_listView->topLevelItemCount() > 0)
            m_listView->clear();
        m_editor = nullptr;
        return;
    }
    // Edits in the same editor do not rebuild the rows here; refresh and refreshPreview get past
    // this test by clearing m_editor first.
    if (e == m_editor)
        return;
    // Must be set before build and syncStructure, as both read the document and the caret through
    // m_editor.
    m_editor = e;
    m_listView->clear();
    m_listView->beginUpdate();
    build();
    m_listView->endUpdate();
    // Clearing and filling the list has reset m_syncedLine to -1, so this call walks the new rows
    // even if the caret's line number is the same as in the previous editor.
    syncStructure();
}

void OutlineWindow::build()
{
    const Path file = m_editor->filePath();
    const int caretLine = m_editor->caret().line;
    switch (documentKind(file.osPathQString())) {
    case DocGenDocument:
        m_helpView->setHtml(outlineDocumentation()->previewDocumentation(0, file, m_listView, caretLine));
        break;
    case CDocument: {
        {
            // The parser holds pointers to the database and the outliner, so it is declared last
            // and destroyed first. The inner block ends all three before the preview is made.
            CPreviewOutliner outliner(m_listView, nullptr);
            SourceBrowserDatabase database;
            SourceBrowserCParser parser(&database, nullptr, &outliner);
            // The parser is given the file's path, whereas the XML branch passes the text held by
            // the editor.
            parser.parseFile(file);
        }
        QString html = outlineDocumentation()->previewDocumentation(0, file, m_listView, caretLine);
        // A file without documentation comments says so instead of showing an empty page.
        if (html.trimmed().isEmpty())
            html = QStringLiteral("<p>%1 has no documentation comments.</p><p>A comment that starts with "
                                  "<code>/*!</code> before a declaration is shown here as its documentation.</p>")
                       .arg(QFileInfo(file.osPathQString()).fileName().toHtmlEscaped());
        m_helpView->setHtml(html);
        break;
    }
    case XMLDocument:
        // The text goes to the reader whole, so that no character is lost on the way.
        loadXMLStructure(m_listView, m_editor->text());
        break;
    case OtherDocument:
        break;
    }
}

void OutlineWindow::editingFinished()
{
    syncStructure();
}

void OutlineWindow::editorSaved(Edit *e)
{
    // Converted to the base type so that both sides compare as Edit pointers; without an outlined
    // editor the result is null and a save of any real editor is ignored.
    const Edit *outlined = m_editor ? static_cast<Edit *>(m_editor.data()) : nullptr;
    if (e != outlined)
        return;
    if (environment && environment->windowsOutlinePreviewRefreshMode &&
        environment->windowsOutlinePreviewRefreshMode->toInt() == 1)
        refresh();
}

void OutlineWindow::viewStructureToggled(bool on)
{
    if (!on)
        return;
    // Passing the current editor changes nothing while the window is visible; while it is hidden,
    // this empties the outline.
    setActive(m_editor);
    m_stack->setCurrentWidget(m_listView);
}

void OutlineWindow::viewPreviewToggled(bool on)
{
    if (!on)
        return;
    setActive(m_editor);
    m_stack->setCurrentWidget(m_helpView);
}

void OutlineWindow::refreshPreview()
{
    // The outline and the preview are made again from the document, and the preview shown
    // (the structure view gives way).
    CodeEdit *e = m_editor;
    // Without this, setActive would see the same editor and return before rebuilding. The pointer
    // is kept in a local first.
    m_editor = nullptr;
    setActive(e);
    QAction *preview = ::actions ? Actions::find(QLatin1String(previewCommand)) : nullptr;
    // Checking the action switches the page through viewPreviewToggled, whose own setActive call
    // is then a no-op because the editor was just set. If the action is already checked, the page
    // is switched directly.
    if (preview && preview->isCheckable() && !preview->isChecked())
        preview->setChecked(true);
    else
        m_stack->setCurrentWidget(m_helpView);
}

void OutlineWindow::refresh()
{
    CodeEdit *e = m_editor;
    m_editor = nullptr;
    setActive(e);
}

void OutlineWindow::syncStructure()
{
    if (!m_editor)
        return;
    const int caretLine = m_editor->caret().line;
    // Called after every key: the rows are walked only when the caret changed lines (or the
    // rows changed), and only the row that was bold and the one that becomes bold change.
    if (caretLine != m_syncedLine) {
        // Starts with the first row, so a caret above every row still marks something. An empty
        // list gives null.
        OutlineListViewItem *candidate =
            m_listView->topLevelItemCount() > 0 ? dynamic_cast<OutlineListViewItem *>(m_listView->topLevelItem(0)) : nullptr;
        bool boldElsewhere = false;
        for (int i = 0; i < m_listView->topLevelItemCount(); ++i)
            visitRows(m_listView->topLevelItem(i), [&](QTreeWidgetItem *item) {
                auto *row = dynamic_cast<OutlineListViewItem *>(item);
                if (!row)
                    return;
                if (row->line() >= 0 && row->line() <= caretLine)
                    candidate = row;
                // Finds bold rows that the cache does not know about. After a forget, m_boldRow is
                // null, so a row left bold by an earlier sync counts and triggers the full
                // clearing below.
                boldElsewhere = boldElsewhere || (row != m_boldRow && row->bold());
            });
        m_listView->beginUpdate();
        if (boldElsewhere) {
            for (int i = 0; i < m_listView->topLevelItemCount(); ++i)
                visitRows(m_listView->topLevelItem(i), [](QTreeWidgetItem *item) {
                    if (auto *row = dynamic_cast<OutlineListViewItem *>(item))
                        row->setBold(false);
                });
        } else if (m_boldRow && m_boldRow != candidate) {
            // The cheap case: the cached row is the sole bold one, so nothing else has to be
            // touched.
            m_boldRow->setBold(false);
        }
        if (candidate)
            candidate->setBold(true);
        m_listView->endUpdate();
        // Stored after the rows have been changed, so a forget set off by the bolding cannot erase
        // the new values.
        m_boldRow = candidate;
        m_syncedLine = caretLine;
    }
    // Reached even when the caret's line is unchanged, so a selection the user moved elsewhere in
    // the list returns to the caret's row.
    OutlineListViewItem *const candidate = m_boldRow;
    if (!candidate)
        return;
    // Selecting the row from code must not look like a user's choice to listeners. The former
    // state is restored instead of plain false, so an outer block stays in force.
    const bool blocked = m_listView->blockSignals(true);
    m_listView->setCurrentItem(candidate);
    m_listView->scrollToItem(candidate);
    m_listView->blockSignals(blocked);
}

void OutlineWindow::doubleClicked(QTreeWidgetItem *item)
{
    auto *row = dynamic_cast<OutlineListViewItem *>(item);
    // The list may hold rows of other types, which the documentation generator can add; the cast
    // yields null for them and the press does nothing.
    if (!row || !m_editor)
        return;
    const Bookmark place(m_editor->filePath(), row->line() + 1, -1);
    navigationMainWindow()->goToBookmark(place, row->context());
}

void OutlineWindow::itemPressed(QTreeWidgetItem *item, int column)
{
    if (column == 0)
        doubleClicked(item);
}
