/*
 * Lets the user pick a file from a list of entries that a store supplies for the current place.
 * Both constructors build the widgets in init and then set the place; place buttons, Back, Forward
 * and directory rows then move the store, and its refreshVisuals signal comes back to the dialog.
 * That signal invalidates the cached entries, so refreshVisuals rereads them through reloadEntries
 * before it filters and fills the list, while typing only filters the cache again. openFile serves
 * OK, Return and row activation: it enters a directory, or closes the dialog and opens the file.
 */
#include "ide/dialogs/ProjectOpenDialog.h"

#include "foundation/QAzDate.h"
#include "foundation/TextUtils.h"
#include "foundation/images/ImageGetters.h"
#include "ide/dialogs/WizardServices.h"
#include "project/ProjectSystem.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/OmbrelFrame.h"
#include "ui/toolkit/widgets/OmbrelLineEdit.h"
#include "ui/toolkit/widgets/SearchBox.h"
#include "ui/toolkit/widgets/Separators.h"

#include <QApplication>
#include <QCollator>

#include <algorithm>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

// One value shared by all instances of the dialog. The first init creates it, and each
// refreshVisuals writes the typed text to it, which is how the next dialog can start with the last
// filter.
EnvironmentPropertyValue *ProjectOpenDialog::m_matchSetting = nullptr;

namespace {

// Puts three pixmaps into one icon, so that the button itself swaps them: Qt draws the Active one
// under the mouse and the Disabled one when there is no history in that direction. All three
// pointers are dereferenced, so none may be null.
QIcon arrowIcon(const QPixmap *normal, const QPixmap *hot, const QPixmap *disabled)
{
    QIcon icon(*normal);
    icon.addPixmap(*hot, QIcon::Active);
    icon.addPixmap(*disabled, QIcon::Disabled);
    return icon;
}

// Any icon value without a case of its own gets the text document picture.
const QPixmap &entryPixmap(PlaceEntry::Icon icon)
{
    switch (icon) {
    case PlaceEntry::FolderIcon: return *getGenericClosedFolderPixmap();
    case PlaceEntry::OpenFolderIcon: return *getGenericOpenFolderPixmap();
    case PlaceEntry::RootIcon: return *getMyComputerPixmap();
    default: return *getGenericTextDocumentPixmap();
    }
}

// Falls back to decimal units while there is no environment or it has no size unit setting.
SizeUnitFormat sizeFormat()
{
    if (environment && environment->sizeDisplayUnit)
        return SizeUnitFormat(environment->sizeDisplayUnit->toInt());
    return SizeUnitDecimal;
}

} // namespace

// ---- rows -------------------------------------------------------------------------------------

ProjectOpenItem::ProjectOpenItem(const QFileInfo &info, const QString &displayName, const QString &sizeText,
                                 const QString &modifiedText, const QPixmap &image)
    : OmbrelListViewItem(static_cast<QTreeWidget *>(nullptr),
                         {displayName.isEmpty() ? info.fileName() : displayName, sizeText, modifiedText,
                          info.absolutePath()},
                         Type)
    , m_info(info)
{
    setPixmap(0, image);
    setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
}

// The type number tells file rows from other rows without a dynamic cast. Null and the "more"
// note, which has the plain row type, both give null, so callers need one test only.
ProjectOpenItem *ProjectOpenItem::fromItem(QTreeWidgetItem *item)
{
    return item && item->type() == Type ? static_cast<ProjectOpenItem *>(item) : nullptr;
}

// Sizes and dates are compared by value because their column texts do not sort as numbers or
// times. The name and path columns, and a comparison with a row that is not a ProjectOpenItem, go
// to the base class.
int ProjectOpenItem::compare(const OmbrelListViewItem *other, int column, bool ascending) const
{
    const auto *o = fromItem(const_cast<OmbrelListViewItem *>(other));
    if (o && column == 1) {
        // A directory counts as -1, one below the smallest file size, so directories stay together
        // ahead of empty files (0) in ascending order.
        const qint64 a = m_info.isDir() ? -1 : m_info.size();
        const qint64 b = o->m_info.isDir() ? -1 : o->m_info.size();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    if (o && column == 2) {
        const QDateTime a = m_info.lastModified(), b = o->m_info.lastModified();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    return OmbrelListViewItem::compare(other, column, ascending);
}

// ---- the dialog -------------------------------------------------------------------------------

ProjectOpenDialog::ProjectOpenDialog(QWidget *parent, Where::Place place)
    : OmbrelDialog(parent, "ProjectOpenDialog", true, "Project Open Dialog", QSize(500, 300))
{
    // The place is set after init because the store reports back through a signal that init
    // connects, and the slot behind it uses the list and the search field.
    init();
    setWhere(Where(place));
}

ProjectOpenDialog::ProjectOpenDialog(QWidget *parent, const QDir &directory)
    : OmbrelDialog(parent, "ProjectOpenDialog", true, "Project Open Dialog", QSize(500, 300))
{
    init();
    setWhere(Where(directory));
}

ProjectOpenDialog::~ProjectOpenDialog() = default;

int ProjectOpenDialog::run(QWidget *parent, int place)
{
    ProjectOpenDialog dialog(parent, Where::Place(place));
    return dialog.exec();
}

// Appends the button to both the layout and m_placeButtons, so the order of the calls in init is
// the order on screen and the order placeButtons returns.
QToolButton *ProjectOpenDialog::createToolButton(const QString &text, const QPixmap &image)
{
    auto *b = new QToolButton(m_places);
    b->setText(text);
    b->setIcon(QIcon(image));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setAutoFillBackground(true);
    QPalette pal = b->palette();
    pal.setColor(QPalette::Button, Qt::white);
    pal.setColor(QPalette::Window, Qt::white);
    b->setPalette(pal);
    m_placesLayout->addWidget(b);
    m_placeButtons.append(b);
    return b;
}

void ProjectOpenDialog::init()
{
    setWindowTitle(QStringLiteral("Open File"));
    // Done once per program run. The class description is a local static because the value keeps
    // being used by later dialogs, long after this call has returned.
    if (!m_matchSetting) {
        const QString internal = QStringLiteral("(Internal)");
        static PropertyClass matchClass(QStringLiteral("Environment/Project Open Dialog/File Name Match"),
                                        PropertyClass::String, internal, internal, internal, internal, QString());
        m_matchSetting = new EnvironmentPropertyValue(&matchClass, EnvironmentPropertyValue::ProductScope);
    }
    m_matchSetting->unload();

    auto *header = new QHBoxLayout(headerPart());
    header->setContentsMargins(8, 8, 8, 8);
    m_back = new QToolButton(headerPart());
    m_back->setObjectName(QStringLiteral("project-open-back-no-background"));
    m_back->setAutoRaise(true);
    m_back->setIconSize(QSize(24, 24));
    m_back->setIcon(arrowIcon(getVistaArrowLeftPixmap(), getVistaArrowLeftHotPixmap(), getVistaArrowLeftDisabledPixmap()));
    m_back->setToolTip(QStringLiteral("Back"));
    m_back->setEnabled(false);
    m_forward = new QToolButton(headerPart());
    m_forward->setObjectName(QStringLiteral("project-open-forward-no-background"));
    m_forward->setAutoRaise(true);
    m_forward->setIconSize(QSize(24, 24));
    m_forward->setIcon(
        arrowIcon(getVistaArrowRightPixmap(), getVistaArrowRightHotPixmap(), getVistaArrowRightDisabledPixmap()));
    m_forward->setToolTip(QStringLiteral("Forward"));
    m_forward->setEnabled(false);
    header->addWidget(m_back);
    header->addWidget(m_forward);
    header->addSpacing(6);
    header->addStretch(100);
    connect(m_back, &QToolButton::clicked, &m_store, [this] { m_store.back(); });
    connect(m_forward, &QToolButton::clicked, &m_store, [this] { m_store.forward(); });

    auto *mainLayout = new QVBoxLayout(mainPart());
    mainLayout->setContentsMargins(12, 12, 12, 12);
    auto *splitter = new QSplitter(Qt::Horizontal, mainPart());
    splitter->setOpaqueResize(true);
    splitter->setHandleWidth(10);
    splitter->setChildrenCollapsible(false);
    mainLayout->addWidget(splitter, 100);

    auto *places = new OmbrelFrame(splitter);
    places->setAutoFillBackground(true);
    QPalette white = places->palette();
    white.setColor(QPalette::Window, Qt::white);
    places->setPalette(white);
    m_places = places;
    m_placesLayout = new QVBoxLayout(places);
    m_placesLayout->setContentsMargins(2, 2, 2, 2);
    m_placesLayout->setSpacing(0);
    // Tested once, while the buttons are made: a place whose directory is missing at that moment
    // has no button for the life of this dialog.
    auto exists = [](const QString &dir) { return !dir.isEmpty() && QFileInfo(dir).isDir(); };
    const bool haveSolution = projectSystem && projectSystem->haveSolution();
    auto separator = [this] { m_placesLayout->addWidget(new OmbrelMenuSeparator(m_places)); };

    connect(createToolButton(QStringLiteral("Recent Projects"), *getViewProjectExplorerPixmap()), &QToolButton::clicked,
            &m_store, &VirtualStore::forwardToRecentProjects);
    if (exists(Where::solutionDirectorySetting()))
        connect(createToolButton(QStringLiteral("My Projects"), *getGenericClosedFolderPixmap()), &QToolButton::clicked,
                this, &ProjectOpenDialog::forwardToMyProjects);
    separator();
    connect(createToolButton(QStringLiteral("Recent Files"), *getProjectAddExistingItemPixmap()), &QToolButton::clicked,
            &m_store, &VirtualStore::forwardToRecentFiles);
    // The two buttons that list files of a project or a solution are left out without an open
    // solution, including when there is no project system at all.
    if (haveSolution) {
        connect(createToolButton(QStringLiteral("Files in Project"), *getProjectIconPixmap()), &QToolButton::clicked,
                this, &ProjectOpenDialog::forwardToFilesInProject);
        connect(createToolButton(QStringLiteral("Files in Solution"), *getSolutionIconPixmap()), &QToolButton::clicked,
                this, &ProjectOpenDialog::forwardToFilesInSolution);
    }
    separator();
    if (exists(Where(Where::Home).dir().path()))
        connect(createToolButton(QStringLiteral("Home Folder"), *getWebHomePixmap()), &QToolButton::clicked, &m_store,
                &VirtualStore::forwardToHome);
    if (exists(Where(Where::Desktop).dir().path()))
        connect(createToolButton(QStringLiteral("Desktop"), *getGenericClosedFolderPixmap()), &QToolButton::clicked,
                &m_store, &VirtualStore::forwardToDesktop);
    connect(createToolButton(QStringLiteral("Computer"), *getMyComputerPixmap()), &QToolButton::clicked, &m_store,
            &VirtualStore::forwardToComputer);
    separator();
    connect(createToolButton(QStringLiteral("Packages"), *getGenericClosedFolderPixmap()), &QToolButton::clicked,
            &m_store, &VirtualStore::forwardToPackages);
    connect(createToolButton(QStringLiteral("Samples"), *getGenericClosedFolderPixmap()), &QToolButton::clicked,
            &m_store, &VirtualStore::forwardToSamples);
    if (exists(Where(Where::Documents).dir().path()))
        connect(createToolButton(QStringLiteral("Documents"), *getGenericClosedFolderPixmap()), &QToolButton::clicked,
                &m_store, &VirtualStore::forwardToDocuments);
    connect(createToolButton(QStringLiteral("Ombrel"), *getGenericClosedFolderPixmap()), &QToolButton::clicked,
            &m_store, &VirtualStore::forwardToOmbrel);
    m_placesLayout->addStretch(100);

    auto *listFrame = new OmbrelFrame(splitter);
    listFrame->setFrameStyle(QFrame::NoFrame);
    auto *listBox = new QVBoxLayout(listFrame);
    listBox->setContentsMargins(0, 0, 0, 0);
    listBox->setSpacing(0);
    listBox->addWidget(new QLabel(QStringLiteral("Matched files:"), listFrame));
    listBox->addSpacing(2);
    m_list = new OmbrelListView(listFrame, "Project Open List View");
    m_list->setColumnCount(4);
    m_list->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Size"), QStringLiteral("Modified"),
                             QStringLiteral("Path")});
    m_list->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    m_list->setBranchStyle(0x800);
    m_list->setAllColumnsShowFocus(true);
    m_list->setRootIsDecorated(false);
    // The rows arrive sorted; a click on a header sorts them by that column.
    m_list->setSorting(-1);
    m_list->header()->setSortIndicatorShown(true);
    // Matches the initial m_sortColumn and m_sortOrder, and the order in which reloadEntries
    // leaves the entries. These have to agree, since refreshVisuals does not sort for column 0
    // ascending.
    m_list->header()->setSortIndicator(0, Qt::AscendingOrder);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->header()->setStretchLastSection(true);
    m_list->setUniformRowHeights(true);
    // Room for the size and the date without measuring every row.
    const QFontMetrics fm(m_list->font());
    m_list->header()->resizeSection(0, fm.horizontalAdvance(QStringLiteral("a_file_name.c")) + 40);
    m_list->header()->resizeSection(1, fm.horizontalAdvance(QStringLiteral(" 999 kB ")) + 16);
    m_list->header()->resizeSection(2, fm.horizontalAdvance(QStringLiteral("  00/00/00 00:00 ")) + 16);
    listBox->addWidget(m_list, 100);
    listBox->addSpacing(6);
    m_search = new SearchBox(listFrame, "OpenFromSolutionLineEdit:flat", SearchBox::ClearButton);
    listBox->addWidget(m_search);
    splitter->setSizes({100, 600});

    // OK must not end the dialog by itself: its click goes to openFile, which accepts only for a
    // file. With a directory chosen, the same button enters it and the dialog stays open.
    createButtonBar(OmbrelDialog::Ok | OmbrelDialog::Default | OmbrelDialog::NoResultOnClick,
                    OmbrelDialog::Cancel | OmbrelDialog::Escape);
    if (QPushButton *ok = okButton())
        connect(ok, &QPushButton::clicked, this, &ProjectOpenDialog::openFile);

    // The saved text is set before textChanged is connected, so restoring it does not fill the
    // list. The first fill comes from setting the place, after init.
    m_search->lineEdit()->setText(m_matchSetting->toString());
    connect(m_list->header(), &QHeaderView::sectionClicked, this, &ProjectOpenDialog::headerClicked);
    connect(m_search->lineEdit(), &QLineEdit::textChanged, this, &ProjectOpenDialog::textChanged);
    connect(m_search->lineEdit(), &QLineEdit::returnPressed, this, &ProjectOpenDialog::openFile);
    connect(m_list, &QTreeWidget::itemActivated, this, [this] { openFile(); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &ProjectOpenDialog::selectionChanged);
    // The cache is dropped only here, when the store announces a change. textChanged calls
    // refreshVisuals directly and so keeps the entries already read.
    connect(&m_store, &VirtualStore::refreshVisuals, this, [this] {
        m_entriesValid = false;
        refreshVisuals();
    });
    // The field keeps the focus while the user moves through the list: eventFilter hands the
    // navigation keys on to the list.
    m_search->lineEdit()->installEventFilter(this);
    m_search->lineEdit()->setFocus();
}

QPushButton *ProjectOpenDialog::okButton()
{
    return pushButton(OmbrelDialog::Ok);
}

QStringList ProjectOpenDialog::placeButtons() const
{
    QStringList texts;
    for (QToolButton *b : m_placeButtons)
        texts.append(b->text());
    return texts;
}

QToolButton *ProjectOpenDialog::placeButton(const QString &text) const
{
    for (QToolButton *b : m_placeButtons)
        if (b->text() == text)
            return b;
    return nullptr;
}

void ProjectOpenDialog::setWhere(const Where &where)
{
    m_store.setWhere(where);
}

void ProjectOpenDialog::forwardToFilesInSolution() { m_store.forward(Where(Where::SolutionFiles)); }
void ProjectOpenDialog::forwardToFilesInProject() { m_store.forward(Where(Where::ProjectFiles)); }
void ProjectOpenDialog::forwardToMyProjects() { m_store.forward(QDir(Where::solutionDirectorySetting())); }

// "Src/Main.Test.cpp" becomes "src/main.test.cpp", then "main.test.cpp" after the slash at 3. The
// dots are at 4 and 9, so the name part is "main" and the extension part the 9 - 4 - 1 = 4
// characters "test"; the rest is ignored. Without a dot the whole text is the name part and the
// extension part is empty.
void ProjectOpenDialog::splitFilter(const QString &text, QString &namePart, QString &extensionPart)
{
    QString t = text.simplified().toLower();
    const qsizetype slash = t.indexOf(QRegularExpression(QStringLiteral("[/\\\\]")));
    if (slash >= 0)
        t = t.mid(slash + 1);
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    namePart = dot < 0 ? t : t.left(dot);
    extensionPart.clear();
    if (dot >= 0) {
        const qsizetype second = t.indexOf(QLatin1Char('.'), dot + 1);
        extensionPart = second < 0 ? t.mid(dot + 1) : t.mid(dot + 1, second - dot - 1);
    }
}

// Expects all three strings in lower case already, since the comparisons are case-sensitive. The
// filter "main.c" passes "main.cpp" and "domain.cc" but not "main.h".
bool ProjectOpenDialog::passes(const QString &lowerName, const QString &namePart, const QString &extensionPart)
{
    // This also covers text that ends in its dot: "main." filters just like "main". The name part
    // may then match anywhere, the entry's extension included, so "cpp" finds "main.cpp".
    if (extensionPart.isEmpty())
        return namePart.isEmpty() || lowerName.contains(namePart);
    // With an extension part the name part narrows the base name, and the typed extension is a
    // prefix of the entry's own (after its last ".").
    const qsizetype dot = lowerName.lastIndexOf(QLatin1Char('.'));
    // A name without a dot has no extension to match, so "make.f" does not find "makefile".
    if (dot < 0)
        return false;
    return QStringView(lowerName).mid(dot + 1).startsWith(extensionPart)
        && (namePart.isEmpty() || QStringView(lowerName).left(dot).contains(namePart));
}

// The store's entries with what the rows show, read once per place: a keystroke narrows these
// without touching the file system again.
void ProjectOpenDialog::reloadEntries()
{
    m_entries.clear();
    const QList<PlaceEntry> &matches = m_store.matches();
    m_entries.reserve(std::size_t(matches.size()));
    const SizeUnitFormat format = sizeFormat();
    for (const PlaceEntry &m : matches) {
        Entry e;
        // An entry without a path is looked up by its text, so that the row still has a file to
        // show and open.
        e.info = QFileInfo(m.path.isEmpty() ? m.text : m.path);
        e.displayName = m.text;
        e.lowerName = m.text.toLower();
        e.icon = m.icon;
        // Asked before the directory test, because a root is a directory too and would otherwise
        // keep the icon the store gave it. Roots and other directories are left with an empty size
        // text.
        if (e.info.isRoot()) {
            e.icon = PlaceEntry::RootIcon;
        } else if (!e.info.isDir()) {
            // The size is capped before it is narrowed to unsigned. Without the cap, 5000000000
            // bytes would wrap to 705032704; with it the text is made from 4294967295. Sorting by
            // size uses the full value from the file info instead.
            e.size = coarseKBSize(unsigned(qMin<qint64>(e.info.size(), 0xffffffffLL)), format, QStringLiteral("B"), true)
                + QLatin1Char(' ');
        }
        e.modified = QLatin1Char(' ') + QTx::shortDateTime(e.info.lastModified());
        m_entries.push_back(std::move(e));
    }
    // In the list's own order (column 0 ascending, compared as the list compares texts), so
    // that a keystroke appends rows without sorting them again.
    QCollator collator;
    // Each name is turned into a sort key once, which spares a full collation in every comparison.
    // The index next to the key leads back to the entry, so the sort moves these small pairs and
    // not the entries.
    std::vector<std::pair<QCollatorSortKey, std::size_t>> keys;
    keys.reserve(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const Entry &e = m_entries[i];
        keys.emplace_back(collator.sortKey(e.displayName.isEmpty() ? e.info.fileName() : e.displayName), i);
    }
    // The stable sort keeps entries with equal names in the order the store gave them.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
    std::vector<Entry> sorted;
    sorted.reserve(m_entries.size());
    // Each index occurs exactly once among the keys, so every entry can be moved out without being
    // read again.
    for (const auto &k : keys)
        sorted.push_back(std::move(m_entries[k.second]));
    m_entries = std::move(sorted);
    m_entriesValid = true;
}

void ProjectOpenDialog::updateHistoryButtons()
{
    m_back->setEnabled(m_store.backAvailable());
    m_forward->setEnabled(m_store.forwardAvailable());
}

// Rebuilds the rows for the current text and place: it stores and splits the text, rereads the
// entries if they are stale, adds the passing rows, restores the chosen sort and picks a row.
// Existing rows are deleted by this, so callers must not hold on to a row across it.
void ProjectOpenDialog::refreshVisuals()
{
    const QString typed = m_search->lineEdit()->text();
    if (m_matchSetting)
        m_matchSetting->setValue(typed.trimmed());
    splitFilter(typed, m_namePart, m_extensionPart);
    if (!m_entriesValid)
        reloadEntries();

    m_list->beginUpdate();
    m_list->clear();
    QList<QTreeWidgetItem *> rows;
    int more = 0;
    for (const Entry &e : m_entries) {
        if (!passes(e.lowerName, m_namePart, m_extensionPart))
            continue;
        // Past the cap, matches are still counted but get no row. With maxRows at 5000, 5003
        // matches give 5000 rows and a note that says 3 more. The cap applies in name order,
        // before any sort by another column.
        if (rows.size() >= maxRows) {
            ++more;
            continue;
        }
        rows.append(new ProjectOpenItem(e.info, e.displayName, e.size, e.modified, entryPixmap(e.icon)));
    }
    if (more) {
        auto *note = new OmbrelListViewItem(static_cast<QTreeWidget *>(nullptr),
                                            {QStringLiteral("(%1 more: type to narrow the list)").arg(more)});
        note->setDisabled(true);
        rows.append(note);
    }
    m_list->addTopLevelItems(rows);
    // The rows were added by ascending name, so only another column or direction chosen through
    // headerClicked needs a sort.
    if (m_sortColumn != 0 || m_sortOrder != Qt::AscendingOrder)
        m_list->sortItems(m_sortColumn, m_sortOrder);
    m_list->endUpdate();

    // Prefers the first row that begins with the name part over one that merely contains it: for
    // "main", "main.cpp" is chosen even if "domain.cpp" stands above it. With an empty name part
    // every row qualifies, and the first is taken.
    QTreeWidgetItem *chosen = nullptr;
    for (int i = 0; i < m_list->topLevelItemCount() && !chosen; ++i)
        if (m_list->topLevelItem(i)->text(0).toLower().startsWith(m_namePart))
            chosen = m_list->topLevelItem(i);
    if (!chosen && m_list->topLevelItemCount())
        chosen = m_list->topLevelItem(0);
    if (chosen) {
        m_list->setCurrentItem(chosen);
        chosen->setSelected(true);
        m_list->scrollToItem(chosen);
    }
    updateHistoryButtons();
    // Called directly because an empty list sets no current row; OK must be disabled in that case
    // too.
    selectionChanged();
}

void ProjectOpenDialog::headerClicked(int section)
{
    // Decided before m_sortColumn is overwritten, since it needs the previous column. Clicking
    // Size three times gives ascending, descending, ascending; changing to another column starts
    // at ascending again.
    m_sortOrder = section == m_sortColumn && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                : Qt::AscendingOrder;
    m_sortColumn = section;
    m_list->header()->setSortIndicator(section, m_sortOrder);
    m_list->sortItems(section, m_sortOrder);
}

void ProjectOpenDialog::selectionChanged()
{
    QTreeWidgetItem *row = m_list->currentItem();
    // The "more" note is not a ProjectOpenItem, so OK stays disabled on it. openFile repeats these
    // tests, because Return and row activation reach it without the button.
    const bool selected = row && row->isSelected() && ProjectOpenItem::fromItem(row);
    if (QPushButton *ok = okButton())
        ok->setEnabled(selected);
}

void ProjectOpenDialog::textChanged(const QString &)
{
    refreshVisuals();
}

void ProjectOpenDialog::openFile()
{
    ProjectOpenItem *row = ProjectOpenItem::fromItem(m_list->currentItem());
    if (!row || !row->isSelected())
        return;
    // A copy, not a reference into the row: moving the store to another place makes refreshVisuals
    // delete the rows.
    const QFileInfo info = row->fileInfo();
    if (info.isDir()) {
        m_store.forward(QDir(info.absoluteFilePath()));
        return;
    }
    // An entry with no file behind it leaves the dialog open and m_opened as it was.
    if (!info.exists())
        return;
    // The path is recorded and the dialog accepted before the file is opened, so the opening runs
    // with the dialog already finished.
    m_opened = info.absoluteFilePath();
    OmbrelDialog::accept();
    wizardServices()->openFile(m_opened);
}

// Up, Down, Page Up and Page Down typed in the search field move the current row of the list.
// Presses and releases are both passed on, so the list sees complete key strokes; returning true
// keeps them from the field. Other keys take the normal way.
bool ProjectOpenDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search->lineEdit() && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
            QApplication::sendEvent(m_list, &copy);
            return true;
        }
        default: break;
        }
    }
    return OmbrelDialog::eventFilter(watched, event);
}
