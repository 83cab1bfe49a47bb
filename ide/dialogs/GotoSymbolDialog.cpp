/*
 * Finds symbols by name while the user types and hands the chosen one's location to a navigation
 * handler. Typing, a change of strategy and a header click all end in populateSymbols(), which
 * rebuilds the matcher and the list, picks a row and enables or disables Go To. Pattern and
 * strategy live in two settings shared by all instances of the dialog; populateSymbols() reads the
 * strategy from its setting, so a new choice must be stored before it runs. The database source
 * and the navigation handler are process-wide functions installed through static setters.
 */
#include "ide/dialogs/GotoSymbolDialog.h"

#include "foundation/Seams.h"
#include "foundation/images/ImageGetters.h"
#include "ide/navigation/SourceBrowserDatabase.h"
#include "ide/navigation/gui/SourceBrowserWindow.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

// Both are made together in the constructor, so a test of this one stands for the pair. Until a
// first dialog has been constructed, the static accessors return null.
EnvironmentPropertyValue *GotoSymbolDialog::m_fileNameProperty = nullptr;
EnvironmentPropertyValue *GotoSymbolDialog::m_methodProperty = nullptr;

namespace {

// The function object is built on the first call, so it can be installed or queried at any point
// of the start-up, whatever the order in which other statics are initialised.
GotoSymbolDialog::DatabaseSource &databaseSource()
{
    static GotoSymbolDialog::DatabaseSource source;
    return source;
}

GotoSymbolDialog::GoTo &goToHandler()
{
    static GotoSymbolDialog::GoTo handler;
    return handler;
}

// An installed source wins outright: its result is returned even when it is null, with no fall
// back to the browser window. Without a source, the window is validated before its database is
// read, and no window means null, which populateSymbols() shows as an empty list.
SourceBrowserDatabase *currentDatabase()
{
    if (databaseSource())
        return databaseSource()();
    if (!sourceBrowserWindow())
        return nullptr;
    sourceBrowserWindow()->validate();
    return sourceBrowserWindow()->database();
}

// A parent of NoPhylum counts as no container, so such a symbol gets an empty Container column
// and, when grouped by container, lands under the row with the empty name.
const SourceBrowserObject *containerOf(const SourceBrowserObject *o)
{
    return o->parent && o->parent->phylum != SourceBrowserObject::NoPhylum ? o->parent : nullptr;
}

// The image getters hand out pointers, and a null one becomes a null icon here instead of being
// dereferenced.
QIcon iconOf(QPixmap *pixmap)
{
    return pixmap ? QIcon(*pixmap) : QIcon();
}

} // namespace

// ---- GotoSymbolItem ----

GotoSymbolItem::GotoSymbolItem(QTreeWidgetItem *parent, SourceBrowserObject *o)
    : OmbrelListViewItem(parent), object(o)
{
    fill();
}

GotoSymbolItem::GotoSymbolItem(QTreeWidget *view, SourceBrowserObject *o)
    : OmbrelListViewItem(view), object(o)
{
    fill();
}

// File and line are taken as a pair from one place: the definition when it has a file name, else
// the declaration. The member keeps the path as stored, because accept() passes it on, while
// column 2 shows only its last part: src/a/Font.cpp appears as Font.cpp.
void GotoSymbolItem::fill()
{
    if (!object->definitionFile.isEmpty()) {
        file = object->definitionFile;
        line = object->definitionLine;
    } else {
        file = object->declarationFile;
        line = object->declarationLine;
    }
    setText(0, object->name);
    setPixmap(0, iconFor(object).pixmap(16, 16));
    if (const SourceBrowserObject *container = containerOf(object)) {
        setText(1, container->name);
        setPixmap(1, iconFor(container).pixmap(16, 16));
    }
    setText(2, QFileInfo(file).fileName());
}

QIcon GotoSymbolItem::iconFor(const SourceBrowserObject *o)
{
    switch (o->phylum) {
    case SourceBrowserObject::ClassPhylum:
    case SourceBrowserObject::StructPhylum:
    case SourceBrowserObject::NamespacePhylum:
        return iconOf(getSourceBrowserPublicClassIconPixmap());
    case SourceBrowserObject::MethodPhylum:
        // Protected is tested before private, and anything that is neither gets the public image.
        return iconOf(o->isProtected() ? getSourceBrowserProtectedFunctionPixmap()
                    : o->isPrivate() ? getSourceBrowserPrivateFunctionPixmap()
                                     : getSourceBrowserPublicFunctionPixmap());
    case SourceBrowserObject::VariablePhylum:
    case SourceBrowserObject::TypedefPhylum:
    case SourceBrowserObject::EnumPhylum:
        return iconOf(o->isProtected() ? getSourceBrowserProtectedVariablePixmap()
                    : o->isPrivate() ? getSourceBrowserPrivateVariablePixmap()
                                     : getSourceBrowserPublicVariablePixmap());
    default:
        return QIcon();
    }
}

// ---- GotoSymbolDialog ----

GotoSymbolDialog::GotoSymbolDialog(QWidget *parent, const QString &pattern)
    : OmbrelDialog(parent, "GotoSymbolDialog", true, "Goto Symbol Dialog", QSize(400, 300))
{
    setWindowTitle(QStringLiteral("Go To Symbol"));
    SourceBrowserDatabase *database = currentDatabase();
    Q_UNUSED(database);

    if (!m_fileNameProperty) {
        const QString internal = QStringLiteral("(Internal)");
        // Kept for the run, as the settings they describe.
        static PropertyClass nameClass(QStringLiteral("Environment/Goto Symbol Dialog/Symbol Name Match"),
                                       PropertyClass::String, internal, internal, internal, internal, QString());
        // The order of these names is a contract: the setting's integer value is used as the
        // combo's index and as the Method value, so Natural, Wildcard and Regexp must stay at 0, 1
        // and 2 here and in the enum.
        static PropertyClass methodClass(
            QStringLiteral("Environment/Goto Symbol Dialog/Match Strategy"), PropertyClass::Enumeration,
            QStringList{QStringLiteral("Natural"), QStringLiteral("Wildcard"), QStringLiteral("Regexp")}, internal,
            internal, internal, internal, QStringLiteral("Wildcard"));
        m_fileNameProperty = new EnvironmentPropertyValue(&nameClass, EnvironmentPropertyValue::ProductScope);
        m_methodProperty = new EnvironmentPropertyValue(&methodClass, EnvironmentPropertyValue::ProductScope);
    }
    // The settings object may have been made again since (a new store): read afresh.
    m_fileNameProperty->unload();
    m_methodProperty->unload();

    auto *header = new QHBoxLayout(headerPart());
    header->setContentsMargins(8, 8, 8, 8);
    header->setSpacing(6);
    header->addWidget(new QLabel(QStringLiteral("Match:"), headerPart()));
    m_methodCombo = new OmbrelComboBox(false, headerPart(), "match-method-combo:flat");
    m_methodCombo->setFocusPolicy(Qt::NoFocus);
    m_methodCombo->addItems(m_methodProperty->propertyClass()->enumerates());
    m_methodCombo->setCurrentIndex(m_methodProperty->toInt());
    header->addWidget(m_methodCombo);
    header->addSpacing(14);
    m_countLabel = new QLabel(headerPart());
    header->addWidget(m_countLabel);
    header->addStretch(100);

    auto *layout = new QVBoxLayout(mainPart());
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(0);
    auto *listLabel = new QLabel(QStringLiteral("Matched symbols:"), mainPart());
    layout->addWidget(listLabel);
    layout->addSpacing(2);
    m_symbolList = new OmbrelListView(mainPart(), "goto-symbol-list:flat");
    m_symbolList->setBranchStyle(0x800);
    m_symbolList->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_symbolList->setLineWidth(1);
    m_symbolList->setAllColumnsShowFocus(true);
    m_symbolList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_symbolList->setColumnCount(3);
    m_symbolList->setHeaderLabels({QStringLiteral("Symbol"), QStringLiteral("Container"), QStringLiteral("File")});
    m_symbolList->header()->setStretchLastSection(true);
    m_symbolList->header()->setSectionsClickable(true);
    m_symbolList->header()->setSortIndicatorShown(false);
    listLabel->setBuddy(m_symbolList);
    layout->addWidget(m_symbolList, 1);
    layout->addSpacing(6);
    // A pattern given by the caller takes precedence over the remembered one, and the first
    // populateSymbols() then stores it as the new remembered pattern.
    m_nameEdit = new OmbrelLineEdit(pattern.isEmpty() ? m_fileNameProperty->toString() : pattern, mainPart(),
                                    "goto-symbol-line-edit:flat");
    m_nameEdit->setDescription(QStringLiteral("Enter Symbol Name"));
    m_nameEdit->installEventFilter(this);
    layout->addWidget(m_nameEdit);

    createButtonBar(Ok | Default | NoResultOnClick, Cancel | Escape | RejectOnClick);
    pushButton(Ok)->setText(QStringLiteral("Go To"));
    connect(pushButton(Ok), &QPushButton::clicked, this, &GotoSymbolDialog::accept);

    connect(m_symbolList->header(), &QHeaderView::sectionClicked, this, &GotoSymbolDialog::headerClicked);
    connect(m_methodCombo, qOverload<int>(&QComboBox::activated), this, &GotoSymbolDialog::methodSelected);
    connect(m_nameEdit, &QLineEdit::textChanged, this, &GotoSymbolDialog::populateSymbols);
    connect(m_nameEdit, &QLineEdit::returnPressed, this, &GotoSymbolDialog::accept);
    connect(m_symbolList, &QTreeWidget::itemActivated, this, &GotoSymbolDialog::accept);

    // This has to come after the button bar is created, since updateGoTo() uses the Ok button, and
    // after the settings, the combo and the list exist. The edit got its initial text before
    // textChanged was connected, so this call is what fills the list for the first time.
    populateSymbols();
    m_nameEdit->setFocus(Qt::OtherFocusReason);
}

// Passing an empty function removes the source, and currentDatabase() goes back to the source
// browser window.
void GotoSymbolDialog::setDatabaseSource(DatabaseSource source)
{
    databaseSource() = std::move(source);
}

bool GotoSymbolDialog::hasDatabaseSource()
{
    return bool(databaseSource());
}

void GotoSymbolDialog::setGoTo(GoTo goTo)
{
    goToHandler() = std::move(goTo);
}

// Builds a fresh expression from the pattern and adds case-insensitivity to whatever options it
// has. A malformed pattern is not rejected here: the result is then invalid, and fill() tests for
// that.
QRegularExpression GotoSymbolDialog::matcherFor(const QString &pattern, int method, const QRegularExpression &previous)
{
    QRegularExpression e;
    switch (method) {
    case Natural: {
        // Every character in order with anything between; characters keep any special meaning.
        QString text;
        // The pattern "mt" becomes ".*m.*t", which matches "makeTab". An empty pattern leaves the
        // text empty, and that matches every name.
        for (const QChar c : pattern)
            text += QStringLiteral(".*%1").arg(c);
        e.setPattern(text);
        break;
    }
    // Unanchored conversion lets the pattern match inside a name, so "Item" finds
    // "GotoSymbolItem"; an anchored one would demand that the whole name fit.
    case Wildcard:
        e.setPattern(QRegularExpression::wildcardToRegularExpression(
            pattern, QRegularExpression::UnanchoredWildcardConversion));
        break;
    case Regexp: e.setPattern(pattern); break;
    default: e = previous; break;
    }
    e.setPatternOptions(e.patternOptions() | QRegularExpression::CaseInsensitiveOption);
    // Every name of the database is matched on every keystroke: compile once, up front.
    e.optimize();
    return e;
}

// Rebuilds everything from the edit's text and the stored strategy. The pattern is remembered on
// each run, so it is kept even if the dialog is cancelled later.
void GotoSymbolDialog::populateSymbols()
{
    const QString stripped = m_nameEdit->text().trimmed();
    m_fileNameProperty->setValue(stripped);
    m_method = m_methodProperty->toInt();
    m_pattern = stripped;
    // The current matcher goes in as the previous one, so a stored strategy outside the known
    // values leaves the last expression in force.
    m_matcher = matcherFor(m_pattern, m_method, m_matcher);
    {
        const QSignalBlocker block(m_methodCombo);
        m_methodCombo->setCurrentIndex(m_method);
    }
    m_symbolList->clear();
    m_symbolList->beginUpdate();
    if (SourceBrowserDatabase *database = currentDatabase())
        fill(database);
    // Sorting once after filling orders the rows at each level, and it must precede the loop
    // below, which looks for the first suitable row in list order.
    m_symbolList->sortItems(0, Qt::AscendingOrder);
    m_symbolList->endUpdate();
    m_symbolList->resizeColumnToContents(0);
    m_symbolList->resizeColumnToContents(1);

    GotoSymbolItem *first = nullptr;
    GotoSymbolItem *starting = nullptr;
    for (QTreeWidgetItemIterator it(m_symbolList); *it && !starting; ++it) {
        // Group rows are not GotoSymbolItem objects, so the cast skips them and only a real symbol
        // can be picked.
        auto *item = dynamic_cast<GotoSymbolItem *>(*it);
        if (!item)
            continue;
        if (!first)
            first = item;
        // This compares the typed text literally and with case, unlike the matcher. For "get" with
        // the rows "forget" and "getFont", the first row is "forget" but "getFont" is picked. An
        // empty pattern starts every name, so the first symbol is taken.
        if (item->text(0).startsWith(m_pattern))
            starting = item;
    }
    if (GotoSymbolItem *pick = starting ? starting : (m_symbolList->selectedItems().isEmpty() ? first : nullptr)) {
        m_symbolList->setCurrentItem(pick);
        pick->setSelected(true);
        m_symbolList->scrollToItem(pick);
    }
    updateGoTo();
}

void GotoSymbolDialog::fill(SourceBrowserDatabase *database)
{
    // An invalid expression matches nothing.
    if (!m_matcher.isValid())
        return;
    QHash<QString, QTreeWidgetItem *> groups;
    const QList<SourceBrowserObject *> found = database->root.findMatching(m_matcher);
    for (SourceBrowserObject *o : found) {
        if (o->phylum == SourceBrowserObject::NoPhylum)
            continue;
        GotoSymbolItem *item = nullptr;
        if (m_grouping == Flat) {
            item = new GotoSymbolItem(m_symbolList, o);
        } else {
            QString key;
            if (m_grouping == ByContainer)
                if (const SourceBrowserObject *container = containerOf(o))
                    key = container->name;
            // This is a reference into the hash: a new key yields a null pointer, and assigning
            // through it records the row for later symbols. Groups are keyed by name, so
            // containers of the same name share a row. With OneGroup the key stays empty and all
            // symbols share one row.
            QTreeWidgetItem *&group = groups[key];
            if (!group) {
                auto *row = new OmbrelListViewItem(m_symbolList, QStringList{key});
                row->setRendition(OmbrelListViewItem::RenderStyle(1));
                row->setExpanded(true);
                group = row;
            }
            item = new GotoSymbolItem(group, o);
        }
        // The name is matched again to learn which part to mark. The wildcard "Item" marks 4
        // characters from position 10 of "GotoSymbolItem"; the natural "mt" marks "makeT" in
        // "makeTab", since its leading ".*" makes the match begin at 0.
        const QRegularExpressionMatch match = m_matcher.match(o->name);
        if (match.hasMatch())
            item->setTextSelection(int(match.capturedStart()), int(match.capturedLength()), Qt::red);
    }
}

// Null means either no selection or a selected group row; callers treat both as nothing to go to.
GotoSymbolItem *GotoSymbolDialog::selectedSymbol() const
{
    const QList<QTreeWidgetItem *> selected = m_symbolList->selectedItems();
    return selected.isEmpty() ? nullptr : dynamic_cast<GotoSymbolItem *>(selected.first());
}

void GotoSymbolDialog::updateGoTo()
{
    pushButton(Ok)->setEnabled(selectedSymbol() != nullptr);
}

// Return in the edit and activating a row arrive here without passing through the Ok button, so
// its disabled state is not enough: with no symbol selected the dialog simply stays open.
void GotoSymbolDialog::accept()
{
    GotoSymbolItem *item = selectedSymbol();
    if (!item)
        return;
    // The values are copied out first, so nothing after the dialog closes depends on the row or
    // its object.
    const QString file = item->file;
    const int line = item->line;
    const QString name = item->object->name;
    OmbrelDialog::accept();
    // The bookmark's line is one higher than the row's: 41 becomes 42.
    const Bookmark bookmark(file, line + 1, -1, QString(), Bookmark::NoLevel);
    if (goToHandler())
        goToHandler()(bookmark, name);
}

void GotoSymbolDialog::saveAndPopulateSymbols()
{
    // The setting must be written first. populateSymbols() sets the combo from it and would
    // otherwise put the old strategy back.
    m_methodProperty->setValue(m_methodCombo->currentIndex());
    populateSymbols();
}

void GotoSymbolDialog::methodSelected(int)
{
    saveAndPopulateSymbols();
}

void GotoSymbolDialog::headerClicked(int column)
{
    // Column numbers double as Grouping values: Symbol gives Flat, Container gives ByContainer and
    // File gives OneGroup. The choice lasts as long as this dialog, as it is not stored in a
    // setting.
    m_grouping = column;
    populateSymbols();
}

bool GotoSymbolDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_nameEdit && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            // Presses and releases of these keys are both passed to the list, so the selection
            // moves while the focus and the typed text stay in the edit. Returning true keeps the
            // edit from handling them as well.
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
            QApplication::sendEvent(m_symbolList, &copy);
            return true;
        }
        default: break;
        }
    }
    return OmbrelDialog::eventFilter(watched, event);
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("GotoSymbolDialog::setDatabaseSource", "window providers", "Go To Symbol reads the navigator by itself",
           [] { return GotoSymbolDialog::hasDatabaseSource(); });
