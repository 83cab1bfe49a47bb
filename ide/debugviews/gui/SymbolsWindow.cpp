/*
 * Browses the symbols of an executable as a filtered, grouped and sortable tree. Changes of
 * grouping, columns or filter lead to update(), which collects the object files, and from there to
 * executableSelected(), which fills the model and sizes the columns; grouping and column changes
 * wait while the window is hidden. m_guard holds back column refreshes while several actions are
 * switched, and m_sizing keeps the program's own resizing from being stored as the user's widths.
 * The commands work on the current row and pass over category rows. Printing runs in the order
 * initParameters, beginPrinting, totalPages, render.
 */
#include "ide/debugviews/gui/SymbolsWindow.h"

#include "debugger/symdbgif.h"
#include "foundation/Path.h"
#include "foundation/gui/TextUtilsGui.h"
#include "foundation/images/ImageGetters.h"
#include "ide/debugviews/BreakpointStore.h"
#include "ide/debugviews/DebugDisplaySettings.h"
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/debugviews/gui/WatchWindow.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "ui/docking/commands/Actions.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/SearchBox.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <algorithm>

#include <QActionGroup>
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The image getters return pointers that may be null; an empty pixmap then stands in, which QIcon
// accepts.
QPixmap pixmapOf(QPixmap *p)
{
    return p ? *p : QPixmap();
}

// The order is that of m_columnActions. The texts are part of the settings' keys, so changing one
// loses the stored choice.
const char *const columnKeys[5] = {"Value", "Range", "Size", "Section", "Data Type"};

// Index 2, for example, gives "Environment/Symbol Browser/Display Size".
QString columnKey(int i)
{
    return QStringLiteral("Environment/Symbol Browser/Display %1").arg(QLatin1String(columnKeys[i]));
}

// Sections have a single image; the other kinds differ by visibility. An unknown type gives an
// empty pixmap, and the row is then left without an icon.
QPixmap symbolPixmap(int type, bool isPublic)
{
    switch (type) {
    case SymbolInformation::Variable:
        return pixmapOf(isPublic ? getSymbolBrowserPublicVariablePixmap() : getSymbolBrowserPrivateVariablePixmap());
    case SymbolInformation::Section: return pixmapOf(getSymbolBrowserSectionPixmap());
    case SymbolInformation::Label:
        return pixmapOf(isPublic ? getSymbolBrowserPublicLabelPixmap() : getSymbolBrowserPrivateLabelPixmap());
    case SymbolInformation::Equate:
        return pixmapOf(isPublic ? getSymbolBrowserPublicEquatePixmap() : getSymbolBrowserPrivateEquatePixmap());
    case SymbolInformation::Function:
        return pixmapOf(isPublic ? getSymbolBrowserPublicFunctionPixmap() : getSymbolBrowserPrivateFunctionPixmap());
    default: return {};
    }
}

// Column 0: the symbol's image, and the filter's match drawn in red.
class SymbolDelegate : public QStyledItemDelegate
{
public:
    SymbolDelegate(QObject *parent, int grouping) : QStyledItemDelegate(parent), grouping(grouping) {}
    // Decides the image of category rows; setUpGrouping must keep it equal to the window's
    // m_grouping.
    int grouping;

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() != 0)
            return;
        // The role packs two values: the type in the low 16 bits and the visibility above them,
        // where 0 means public. So 0x10003 is type 3, not public. Zero means the row has no
        // symbol, and it gets a folder, document or section image instead.
        const int t = index.data(SymbolsModel::SymbolTypeRole).toInt();
        QPixmap pm;
        if (t)
            pm = symbolPixmap(t & 0xFFFF, (t >> 16) == 0);
        else if (index.data(SymbolsModel::FolderRole).toBool())
            pm = pixmapOf(getGenericClosedFolderPixmap());
        else if (grouping == SymbolRows::BySourceFile)
            pm = pixmapOf(getGenericTextDocumentPixmap());
        else
            pm = pixmapOf(getSymbolBrowserSectionPixmap());
        if (!pm.isNull()) {
            option->icon = QIcon(pm);
            option->features |= QStyleOptionViewItem::HasDecoration;
            option->decorationSize = pm.size();
        }
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The match is a QPoint used as a pair, x the start and y the length. Rows without one,
        // and the other columns, are left to the standard painting.
        const QVariant match = index.data(SymbolsModel::MatchRole);
        if (index.column() != 0 || !match.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The option passed in has not been filled yet, so the text, icon and font are fetched
        // here. The text is then taken out and the style draws the rest of the cell, background,
        // selection and icon, leaving the text to be drawn in pieces on top.
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QString text = o.text;
        o.text.clear();
        const QWidget *w = o.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &o, painter, w);
        const QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &o, w).adjusted(2, 0, -2, 0);
        const QPoint m = match.toPoint();
        const QFontMetrics fm(o.font);
        // For "main_loop" and a match of (5, 4) the parts are "main_", "loop" and an empty rest.
        const QString before = text.left(m.x()), mid = text.mid(m.x(), m.y()), after = text.mid(m.x() + m.y());
        painter->save();
        painter->setFont(o.font);
        const bool selected = o.state & QStyle::State_Selected;
        // The unmatched parts follow the selection's text colour, so they stay readable on a
        // highlighted row.
        const QColor normal = o.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        int x = r.left();
        // drawText takes the baseline, not the top: in a row 20 high with a font height of 16 and
        // an ascent of 12, the text is drawn 14 below the top.
        const int y = r.top() + (r.height() - fm.height()) / 2 + fm.ascent();
        painter->setPen(normal);
        painter->drawText(x, y, before);
        // Each part starts where the previous one ended, measured with the same font it is drawn
        // in.
        x += fm.horizontalAdvance(before);
        painter->setPen(QColor(Qt::red));
        painter->drawText(x, y, mid);
        x += fm.horizontalAdvance(mid);
        painter->setPen(normal);
        painter->drawText(x, y, after);
        // The view uses one painter for all its cells, so the font and pen must be put back.
        painter->restore();
    }
};

} // namespace

SymbolsWindow::SymbolsWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                             const QString &objectName)
    : OmbrelDockWindow(title, icon, name, parent, objectName)
{
    m_printFont = monospaceFont(10);
    m_printFont.setPointSize(8);
    // The stored number is used as an index into m_groupingActions, so a value outside 0 to 3 has
    // to be clamped before use.
    m_grouping = std::clamp(debugsettings::number(QStringLiteral("Environment/Symbol Browser/Grouping"), 0), 0, 3);

    m_goToDefinition = new OmbrelAction(tr("Go To Definition"), QIcon(pixmapOf(getActionGoToDefinitionPixmap())),
                                        tr("Go To &Definition"), QKeySequence(), this, "SymbolBrowserGoToDefinition");
    m_goToDefinition->setStatusTip(tr("Displays a symbol definition"));
    connect(m_goToDefinition, &QAction::triggered, this, &SymbolsWindow::goToDefinition);
    m_goToDisassembly = new OmbrelAction(tr("Go To Disassembly"), tr("Go To Disassembly"), QKeySequence(), this,
                                         "DebugLocateDisassembly");
    connect(m_goToDisassembly, &QAction::triggered, this, &SymbolsWindow::locateDisassembly);
    m_export = new OmbrelAction(tr("Export as Text"), QIcon(pixmapOf(getGenericTextDocumentPixmap())),
                                tr("Export as Text"), QKeySequence(), this, "SymbolBrowserExportAsText");
    m_export->setStatusTip(tr("Exports the contents of the Symbol Browser to a new text editor"));
    connect(m_export, &QAction::triggered, this, &SymbolsWindow::exportAsText);

    // The group is exclusive, so checking one grouping action unchecks the previous one;
    // setUpGrouping relies on this.
    m_groupingGroup = new QActionGroup(this);
    m_groupingGroup->setExclusive(true);
    struct G {
        const char *text, *menu, *object, *tip;
        QPixmap *(*icon)();
        void (SymbolsWindow::*slot)();
    } const groupings[4] = {
        {"Group By Section", "Group By &Section", "SymbolBrowserGroupBySection",
         "Displays symbols grouped by the section they are defined in", getSymbolBrowserGroupBySectionPixmap,
         &SymbolsWindow::groupBySection},
        {"Group By Source File", "Group By Source &File", "SymbolBrowserGroupByFile",
         "Displays symbols grouped by the file they are defined in", getSymbolBrowserGroupBySourceFilePixmap,
         &SymbolsWindow::groupBySourceFile},
        {"Group By Type", "Group By &Type", "SymbolBrowserGroupByType", "Displays symbols grouped by their type",
         getSymbolBrowserGroupByTypePixmap, &SymbolsWindow::groupByType},
        {"Sort Alphabetically", "Sort &Alphabetically", "SymbolBrowserSortAlphabetically",
         "Displays symbols sorted on their name", getSourceBrowserSortAlphabeticallyPixmap, &SymbolsWindow::groupByNone},
    };
    // An action's place in the table is its grouping number, so the rows must keep the order of
    // the SymbolRows groupings. The slots hang on triggered, which setChecked does not emit, so
    // setUpGrouping can check an action without being called again.
    for (int i = 0; i < 4; ++i) {
        auto *a = new OmbrelAction(tr(groupings[i].text), QIcon(pixmapOf(groupings[i].icon())), tr(groupings[i].menu),
                                   QKeySequence(), m_groupingGroup, groupings[i].object, true);
        a->setObjectName(QString::fromLatin1(groupings[i].object));
        a->setStatusTip(tr(groupings[i].tip));
        connect(a, &QAction::triggered, this, groupings[i].slot);
        m_groupingActions[i] = a;
    }
    struct C {
        const char *text, *menu, *object, *tip;
    } const columns[5] = {
        {"Value", "&Value", "SymbolBrowserValueColumn", "Displays the symbol value field."},
        {"Range", "&Range", "SymbolBrowserRangeColumn",
         "Displays the range of values of the data item addressed by the symbol"},
        {"Size", "Si&ze", "SymbolBrowserSizeColumn", "Displays the symbol size field."},
        {"Section", "&Section", "SymbolBrowserSectionColumn", "Displays the symbol section field."},
        {"Type", "&Type", "SymbolBrowserDataTypeColumn", "Displays the symbol data type field."},
    };
    // The actions are not connected here: their toggled signals are connected further down, after
    // the stored states have been set.
    for (int i = 0; i < 5; ++i) {
        auto *a = new OmbrelAction(tr(columns[i].text), tr(columns[i].menu), QKeySequence(), this, columns[i].object, true);
        a->setObjectName(QString::fromLatin1(columns[i].object));
        a->setStatusTip(tr(columns[i].tip));
        m_columnActions[i] = a;
    }
    auto *all = new OmbrelAction(tr("All"), tr("&All"), QKeySequence(), this, "SymbolBrowserAllFields");
    all->setStatusTip(tr("Displays all symbol fields."));
    connect(all, &QAction::triggered, this, &SymbolsWindow::allColumns);
    auto *none = new OmbrelAction(tr("None"), tr("&None"), QKeySequence(), this, "SymbolBrowserNoFields");
    none->setStatusTip(tr("Displays no symbol fields."));
    connect(none, &QAction::triggered, this, &SymbolsWindow::noColumns);

    WidgetStrip *strip = toolbar();
    m_executables = new OmbrelComboBox(strip, "executables-combo-box:flat");
    m_executables->setObjectName(QStringLiteral("executables-combo-box:flat"));
    strip->addWidget(m_executables);
    m_cycle = new QToolButton(strip);
    m_cycle->setObjectName(QStringLiteral("group"));
    m_cycle->setAutoRaise(true);
    m_cycle->setToolTip(tr("Cycle Grouping"));
    m_cycle->setStatusTip(tr("Cycle through the ways the symbols can be grouped"));
    auto *cycleMenu = new OmbrelPopupMenu(m_cycle);
    // The menu lists the groupings in the order in which the button cycles through them, not in
    // table order.
    cycleMenu->addAction(m_groupingActions[1]);
    cycleMenu->addAction(m_groupingActions[2]);
    cycleMenu->addAction(m_groupingActions[0]);
    cycleMenu->addSeparator();
    cycleMenu->addAction(m_groupingActions[3]);
    m_cycle->setMenu(cycleMenu);
    // A click on the button itself cycles the grouping; only its arrow opens the menu.
    m_cycle->setPopupMode(QToolButton::MenuButtonPopup);
    connect(m_cycle, &QToolButton::clicked, this, &SymbolsWindow::cycleGroupByType);
    strip->addWidget(m_cycle);
    auto *def = new QToolButton(strip);
    def->setAutoRaise(true);
    def->setDefaultAction(m_goToDefinition);
    strip->addWidget(def);
    strip->addSeparator();
    m_columns = new QToolButton(strip);
    m_columns->setObjectName(QStringLiteral("columns"));
    m_columns->setAutoRaise(true);
    m_columns->setIcon(QIcon(pixmapOf(getPropertySettingsPixmap())));
    m_columns->setToolTip(tr("Field Chooser"));
    m_columns->setStatusTip(tr("Select which fields are displayed"));
    auto *columnMenu = new OmbrelPopupMenu(m_columns);
    for (OmbrelAction *a : m_columnActions)
        columnMenu->addAction(a);
    columnMenu->addSeparator();
    columnMenu->addAction(all);
    columnMenu->addAction(none);
    m_columns->setMenu(columnMenu);
    m_columns->setPopupMode(QToolButton::InstantPopup);
    strip->addWidget(m_columns);
    strip->addStretch(100);
    auto *exportButton = new QToolButton(strip);
    exportButton->setAutoRaise(true);
    exportButton->setDefaultAction(m_export);
    strip->addWidget(exportButton);
    strip->addSeparator();
    m_search = new SearchBox(strip, "symbol-browser-filter:flat", SearchBox::ClearButton);
    m_search->setObjectName(QStringLiteral("symbol-browser-filter:flat"));
    m_search->setDescription(tr("Search Symbols"));
    m_search->setMinimumWidth(150);
    strip->addWidget(m_search);

    m_view = new QTreeView(this);
    // setModel does not take ownership: the model is a member of the window. It also creates the
    // selection model, so the connection to currentChanged below has to come after it.
    m_view->setModel(&m_model);
    m_view->setItemDelegate(new SymbolDelegate(m_view, m_grouping));
    m_view->setUniformRowHeights(true);
    m_view->setAllColumnsShowFocus(true);
    // The view's own sorting stays off because the header's signal is passed to the model directly
    // here; with both in use the model would be asked to sort twice.
    m_view->setSortingEnabled(false);
    m_view->header()->setSortIndicatorShown(true);
    m_view->header()->setSectionsClickable(true);
    m_view->header()->setSectionsMovable(false);
    connect(m_view->header(), &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) { m_model.sort(column, order); });
    m_view->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_view->header()->setStretchLastSection(true);
    connect(m_view->header(), &QHeaderView::sectionResized, this,
            [this](int section, int, int newSize) { columnResized(section, newSize); });
    const QString headerKey = QStringLiteral("Environment/Symbol Browser/Headers/Symbols");
    m_headerClass = std::make_unique<PropertyClass>(headerKey, PropertyClass::String, QString(), QString(), QString(),
                                                    QString(), QString());
    // The setting is given a raw pointer to the property class, so the class must be made first.
    m_headerSetting = std::make_unique<EnvironmentPropertyValue>(m_headerClass.get(),
                                                                 EnvironmentPropertyValue::ProductScope);
    // A part that is not a number, or past the sixth, gives no width.
    const QStringList stored = m_headerSetting->propertyValue().split(QLatin1Char(','));
    // A width of 0 stands for "not set by the user", and fitColumns then measures the column. A
    // stored "120,abc,9000" is read as 120, 0 and 4000.
    for (int i = 0; i < stored.size() && i < int(m_userWidths.size()); ++i)
        m_userWidths[size_t(i)] = std::clamp(stored[i].toInt(), 0, 4000);
    frameLayout()->addWidget(m_view, 10);
    setFocusProxy(m_view);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // No menu is built for a category or for the empty area below the rows.
        if (OmbrelPopupMenu *menu = buildMenu(m_view->indexAt(pos))) {
            menu->exec(m_view->viewport()->mapToGlobal(pos));
            delete menu;
        }
    });
    connect(m_view, &QTreeView::doubleClicked, this, &SymbolsWindow::goToDefinition);
    connect(m_view, &QTreeView::activated, this, &SymbolsWindow::goToDefinition);
    // Moving to another row, by mouse, keyboard or setCurrent, sends its properties to the host.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, &SymbolsWindow::showProperties);
    connect(m_executables, &QComboBox::activated, this, &SymbolsWindow::executableSelected);
    // A change of the filter text goes through the whole of update(), so the list of executables
    // is built again too.
    connect(m_search->lineEdit(), &QLineEdit::textChanged, this, &SymbolsWindow::update);

    m_guard = true;
    // Without a stored choice only the first two columns, Value and Range, are shown.
    for (int i = 0; i < 5; ++i)
        m_columnActions[i]->setChecked(debugsettings::flag(columnKey(i), i < 2));
    m_guard = false;
    for (OmbrelAction *a : m_columnActions)
        connect(a, &QAction::toggled, this, &SymbolsWindow::columnDisplayChanged);
    // The window is not visible yet, so both calls only mark the content stale; the symbols are
    // read when it is first shown.
    setUpGrouping();
    setUpColumns();
}

SymbolsWindow::~SymbolsWindow() = default;

QString SymbolsWindow::dockSite(const QString &perspective) const
{
    return perspective == QLatin1String("Browse") ? QStringLiteral("*DockRightMiddle") : QStringLiteral("DockRightMiddle");
}

QAction *SymbolsWindow::groupingAction(int grouping) const
{
    // Numbers outside 0 to 3 give null.
    return grouping >= 0 && grouping < 4 ? m_groupingActions[grouping] : nullptr;
}

QAction *SymbolsWindow::columnAction(int column) const
{
    // Columns are numbered after the name, so Value, column 1, is action 0. The name column is
    // always shown and has no action; asking for it gives null.
    return column >= SymbolRows::Value && column <= SymbolRows::DataType ? m_columnActions[column - 1] : nullptr;
}

QAction *SymbolsWindow::goToDefinitionAction() const
{
    return m_goToDefinition;
}

void SymbolsWindow::showEvent(QShowEvent *event)
{
    OmbrelDockWindow::showEvent(event);
    // Content marked stale while the window was hidden is read now.
    validate();
}

void SymbolsWindow::validate()
{
    if (!m_valid) {
        update();
        m_valid = true;
    }
}

void SymbolsWindow::invalidate()
{
    // Cleared before the visibility test, so that a hidden window is filled by validate() when it
    // is next shown.
    m_valid = false;
    if (isVisible()) {
        update();
        m_valid = true;
    }
}

void SymbolsWindow::find()
{
    m_search->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void SymbolsWindow::update()
{
    // The combo box and m_files are parallel: an entry's index is the index of its object file.
    // They must be cleared and filled together.
    m_executables->clear();
    m_files.clear();
    DebugViewsHost *host = debugViewsHostInstance();
    const int state = host->state();
    SymbolicDebuggerInterface *d = host->debugger();
    int select = 0;
    // During a debugging the debugger names the executables; otherwise the current executable is
    // used, if there is one. A debugger that names none leaves the list empty and does not fall
    // back on the current executable.
    if ((state == DebugViewsHost::Running || state == DebugViewsHost::Stopped) && d) {
        for (const QString &name : d->executableNames()) {
            m_executables->addItem(Path(name).fileName());
            m_files.push_back(d->getObjectFileInterface(name));
        }
        // The last executable is preselected: of three, index 2. With none this is -1, but the
        // empty case below returns before it is used.
        select = int(m_files.size()) - 1;
    } else if (ObjectFileInterface *f = currentExecutable ? currentExecutable() : nullptr) {
        m_executables->addItem(Path(currentExecutablePath ? currentExecutablePath() : QString()).fileName());
        m_files.push_back(f);
    }
    if (m_files.empty()) {
        m_sizing = true;
        // Filling from null empties the model, so no symbols of an earlier executable remain.
        m_model.fill(nullptr, m_grouping, QString());
        m_sizing = false;
        fitColumns();
        return;
    }
    m_executables->show();
    m_executables->setCurrentIndex(select);
    // setCurrentIndex does not emit activated, which reports only the user's choice, so the
    // filling is called directly.
    executableSelected(select);
}

void SymbolsWindow::executableSelected(int index)
{
    // The index may be -1 or come from the combo box, so it is checked before it is used on
    // m_files.
    if (index < 0 || size_t(index) >= m_files.size())
        return;
    // The wait cursor and the halted updates are both undone at the end; a return added in between
    // would leave the cursor and the view stuck.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_view->setUpdatesEnabled(false);
    // Refilling may resize header sections, and without the flag columnResized would store those
    // sizes as the user's.
    m_sizing = true;
    m_model.fill(m_files[size_t(index)], m_grouping, m_search->lineEdit()->text());
    m_sizing = false;
    // Categories open or closed as made.
    for (int r = 0; r < m_model.rowCount(); ++r) {
        const QModelIndex i = m_model.index(r, 0);
        if (SymbolNode *n = m_model.node(i); n && n->isCategory() && n->open)
            m_view->setExpanded(i, true);
    }
    // Each filling goes back to the names in ascending order.
    m_view->header()->setSortIndicator(0, Qt::AscendingOrder);
    // The widths are measured after the categories have been opened, since the measure takes in
    // the rows laid out and their indentation.
    fitColumns();
    m_view->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
}

// The number is not checked here and is used as an array index, so it must be 0 to 3.
void SymbolsWindow::setGrouping(int grouping)
{
    m_grouping = grouping;
    setUpGrouping();
}

void SymbolsWindow::cycleGroupByType()
{
    // Source file, type, section, alphabetical, source file.
    if (m_groupingActions[SymbolRows::BySourceFile]->isChecked())
        m_grouping = SymbolRows::ByType;
    else if (m_groupingActions[SymbolRows::ByType]->isChecked())
        m_grouping = SymbolRows::BySection;
    else if (m_groupingActions[SymbolRows::BySection]->isChecked())
        m_grouping = SymbolRows::Alphabetical;
    else
        m_grouping = SymbolRows::BySourceFile;
    setUpGrouping();
}

void SymbolsWindow::setUpGrouping()
{
    m_cycle->setIcon(m_groupingActions[m_grouping]->icon());
    // The marks for opening and closing top rows are shown only for the groupings by section and
    // by source file.
    m_view->setRootIsDecorated(m_grouping == SymbolRows::BySection || m_grouping == SymbolRows::BySourceFile);
    m_groupingActions[m_grouping]->setChecked(true);
    // The cast relies on the constructor having installed a SymbolDelegate before this runs. The
    // delegate learns the new grouping before the rows are filled again, so the category images
    // match.
    static_cast<SymbolDelegate *>(m_view->itemDelegate())->grouping = m_grouping;
    invalidate();
}

void SymbolsWindow::setAllColumns(bool on)
{
    // Switching up to five actions would emit as many toggled signals; the guard holds them back
    // so that the columns are set up once, below.
    m_guard = true;
    for (OmbrelAction *a : m_columnActions)
        a->setChecked(on);
    m_guard = false;
    setUpColumns();
}

void SymbolsWindow::columnDisplayChanged()
{
    if (!m_guard)
        setUpColumns();
}

void SymbolsWindow::setUpColumns()
{
    if (m_guard)
        return;
    // Adding or removing columns makes the header resize its sections, which must not count as
    // resizing by the user.
    m_sizing = true;
    m_model.setColumns(m_columnActions[0]->isChecked(), m_columnActions[1]->isChecked(), m_columnActions[2]->isChecked(),
                       m_columnActions[3]->isChecked(), m_columnActions[4]->isChecked());
    m_sizing = false;
    invalidate();
    // A hidden window is not filled by invalidate(), so the widths for the new set of columns are
    // set here.
    fitColumns();
}

void SymbolsWindow::fitColumns()
{
    QHeaderView *header = m_view->header();
    const std::vector<SymbolRows::Column> &shown = m_model.rows().columns();
    const int count = header->count();
    // The names are what the list is read by: up to two thirds of a narrow list.
    const int share = std::max(m_view->viewport()->width() * 2 / 3, m_view->fontMetrics().averageCharWidth() * 16);
    m_sizing = true;
    // The last section is left out because the header stretches it over the remaining width.
    for (int c = 0; c + 1 < count; ++c) {
        // A section's position depends on which columns are shown, while widths are kept per
        // column: with only Value and Size shown, section 2 is Size.
        const size_t column = c == 0 ? size_t(SymbolRows::Name) : size_t(shown[size_t(c - 1)]);
        // A width chosen by the user is taken as it is; the measuring and the cap on the name
        // apply only without one.
        int width = m_userWidths[column];
        if (width <= 0) {
            // QTreeView's measure (rows laid out, their indentation), public in its base.
            const QAbstractItemView *view = m_view;
            // Wide enough for both the contents and the header's own text.
            width = std::max(view->sizeHintForColumn(c), header->sectionSizeHint(c));
            if (c == 0)
                width = std::min(width, share);
        }
        header->resizeSection(c, width);
    }
    m_sizing = false;
}

void SymbolsWindow::columnResized(int section, int newSize)
{
    // The last column shown follows the list's width, not the user's hand.
    QHeaderView *header = m_view->header();
    // Changes made under m_sizing come from the program and are ignored, and so is a size of 0,
    // which would read as "not set".
    if (m_sizing || section + 1 >= header->count() || newSize <= 0)
        return;
    const std::vector<SymbolRows::Column> &shown = m_model.rows().columns();
    // During a change of columns the header can have more sections than the model lists, so the
    // lookup is checked first.
    if (section > 0 && size_t(section - 1) >= shown.size())
        return;
    m_userWidths[section == 0 ? size_t(SymbolRows::Name) : size_t(shown[size_t(section - 1)])] = newSize;
    QStringList widths;
    for (int w : m_userWidths)
        widths << QString::number(w);
    // The widths are written as one list in column order, hidden columns included:
    // "220,0,80,0,0,0" is a name 220 wide, a Range 80 wide and the rest measured.
    m_headerSetting->setPropertyValue(widths.join(QLatin1Char(',')));
}

SymbolNode *SymbolsWindow::currentNode() const
{
    // The node is looked up through column 0, whichever cell is current. Callers must expect null
    // when no row is current.
    return m_model.node(m_view->currentIndex().siblingAtColumn(0));
}

void SymbolsWindow::setCurrent(const SymbolNode *node)
{
    // Through currentChanged this also shows the node's properties.
    m_view->setCurrentIndex(m_model.indexOf(node));
}

OmbrelPopupMenu *SymbolsWindow::buildMenu(const QModelIndex &index)
{
    SymbolNode *n = m_model.node(index);
    if (!n || n->isCategory())
        return nullptr;
    // The commands act on the current row, not on the index passed in, so the clicked row is made
    // current first.
    m_view->setCurrentIndex(index.siblingAtColumn(0));
    auto *menu = new OmbrelPopupMenu(this);
    // The action is shared with the toolbar, so its button there is enabled or disabled along with
    // the menu entry.
    m_goToDefinition->setEnabled(!n->symbol->fileNameString().isEmpty());
    menu->addAction(m_goToDefinition);
    menu->addSeparator();
    // The application's own command is used when it is registered, and then its existing
    // connections apply, not the slot given. Otherwise a local action is made with the menu as its
    // parent, so it goes when the menu is deleted.
    auto global = [&](const char *name, const QString &text, void (SymbolsWindow::*slot)()) {
        OmbrelAction *a = ::actions ? ::actions->command(QString::fromLatin1(name)) : nullptr;
        if (!a) {
            a = new OmbrelAction(text, text, QKeySequence(), menu, name);
            a->setObjectName(QString::fromLatin1(name));
            connect(a, &QAction::triggered, this, slot);
        }
        menu->addAction(a);
        return a;
    };
    global("DebugAddToWatch", tr("Add To Watch"), &SymbolsWindow::addToWatch);
    global("DebugLocateMemory", tr("Locate Memory"), &SymbolsWindow::locateMemory);
    menu->addAction(m_goToDisassembly);
    OmbrelAction *bp = global("SetExpressionBreakpoint", tr("Set Expression Breakpoint"), &SymbolsWindow::setExpressionBreakpoint);
    // The symbol's name is passed in quotes. A registered command is shared between menus, so its
    // argument has to be set for each one.
    bp->setArgument(QLatin1Char('"') + n->name + QLatin1Char('"'));
    menu->addSeparator();
    QAction *props = menu->addAction(tr("Pr&operties"));
    props->setObjectName(QStringLiteral("symbol-properties"));
    connect(props, &QAction::triggered, this, &SymbolsWindow::properties);
    menu->removeAccelerators();
    return menu;
}

void SymbolsWindow::goToDefinition()
{
    SymbolNode *n = currentNode();
    // Categories are turned away before n->symbol is read; the other commands do the same.
    if (!n || n->isCategory())
        return;
    const QString file = n->symbol->fileNameString();
    if (!file.isEmpty())
        debugViewsHostInstance()->locateTextEditor(Path(file), 0, n->symbol->line());
}

void SymbolsWindow::setExpressionBreakpoint()
{
    SymbolNode *n = currentNode();
    // An empty path and line -1 mean that the breakpoint is tied to no source line, only to the
    // symbol's name.
    if (n && !n->isCategory() && breakpoints)
        breakpoints->setBreakpoint(Path(), -1, n->name);
}

void SymbolsWindow::addToWatch()
{
    SymbolNode *n = currentNode();
    // Without an active watch window the command does nothing. The name serves as both of the last
    // two arguments, as in the editors' addWatch.
    if (n && !n->isCategory() && activeWatchWindow)
        activeWatchWindow->addWatch(Path(Path(n->symbol->fileNameString()).osPathQString()), n->symbol->line(), n->name,
                                    n->name);
}

void SymbolsWindow::locateMemory()
{
    SymbolNode *n = currentNode();
    // The address goes out in hexadecimal and the size in decimal: a start of 4096 and a size of
    // 32 become "0x1000" and "32".
    if (n && !n->isCategory())
        debugViewsHostInstance()->locateMemory(QStringLiteral("0x%1").arg(n->symbol->start(), 0, 16),
                                               QString::number(n->symbol->size()));
}

void SymbolsWindow::locateDisassembly()
{
    SymbolNode *n = currentNode();
    if (n && !n->isCategory())
        debugViewsHostInstance()->locateDisassembly(n->symbol->start());
}

void SymbolsWindow::showProperties()
{
    SymbolNode *n = currentNode();
    // Unlike the commands, this accepts categories too, as it reads the node and not n->symbol.
    if (!n)
        return;
    debugViewsHostInstance()->showProperties(QStringLiteral("symbol-properties"),
                                             QStringLiteral("Symbol Properties [%1]").arg(n->name),
                                             SymbolRows::properties(*n));
}

void SymbolsWindow::properties()
{
    // Only moves the focus: the contents were already sent by showProperties when the row became
    // current.
    debugViewsHostInstance()->focusProperties(QStringLiteral("symbol-properties"));
}

void SymbolsWindow::exportAsText()
{
    // Nothing is exported without an executable or without rows, for example when the filter
    // matches no symbol.
    if (m_executables->currentText().isEmpty() || m_model.rows().top().empty())
        return;
    debugViewsHostInstance()->createNewTextEditor(m_executables->currentText(), m_model.rows().exportLines());
}

void SymbolsWindow::initParameters(PrintParameters &parameters)
{
    if (!parameters.painter)
        return;
    // The font is set before the metrics are read, so the line spacing and ascent are those of the
    // device printed on. beginPrinting and render use both values, so this has to run first.
    parameters.painter->setFont(m_printFont);
    const QFontMetrics fm = parameters.painter->fontMetrics();
    m_lineSpacing = fm.lineSpacing();
    m_ascent = fm.ascent();
}

void SymbolsWindow::beginPrinting(const PrintParameters &parameters)
{
    m_print = parameters;
    m_printError.clear();
    // Top and bottom are both part of the page, hence the + 1: 0 to 799 is 800 high.
    m_linesPerPage = SymbolRows::linesPerPage(parameters.bottom - parameters.top + 1, m_lineSpacing);
    // The lines are taken once, so the pages stay consistent if the tree changes while printing.
    m_printLines = m_model.rows().exportLines();
    // A page that holds no line is an error only if there is something to print; an empty list
    // passes silently.
    if (m_linesPerPage == 0 && !m_printLines.isEmpty()) {
        m_printError = SymbolRows::printAreaTooSmall();
        debugViewsHostInstance()->showError(m_printError);
    }
}

int SymbolsWindow::totalPages()
{
    return SymbolRows::pageCount(int(m_printLines.size()), m_linesPerPage);
}

void SymbolsWindow::render(int page)
{
    QPainter *p = m_print.painter;
    // Also covers the page too small for a line, where no lines per page were found.
    if (!p || m_linesPerPage <= 0 || page < 0)
        return;
    p->setPen(Qt::black);
    p->setFont(m_printFont);
    const QStringList lines = m_printLines.mid(page * m_linesPerPage, m_linesPerPage);
    // The ascent puts the first baseline a full letter height below the top: with an ascent of 10
    // and a spacing of 13, row 3 is drawn at 49.
    for (int r = 0; r < lines.size(); ++r)
        p->drawText(0, m_ascent + r * m_lineSpacing, lines[r]);
}
