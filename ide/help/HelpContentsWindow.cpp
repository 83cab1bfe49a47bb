/*
 * Shows the help contents tree, the search results and the word index as pages of one stacked
 * widget, and passes the addresses the user picks to helpHost. The data stays in the HelpStore: a
 * tree row remembers an entry's serial number and looks the entry up when it needs it. After a
 * change to the store, contentsChanged() has to run so that the index model and the tree follow.
 * The Previous and Next commands work on whichever page is showing, and updateActions() recomputes
 * whether they have a target after a move, a search or a page change.
 */
#include "ide/help/HelpContentsWindow.h"

#include "foundation/QTxHost.h"
#include "foundation/Seams.h"
#include "foundation/images/ImageGetters.h"
#include "ide/help/model/HelpContents.h"
#include "ide/help/model/HelpIndexModel.h"
#include "ide/help/model/HelpStore.h"
#include "ide/help/model/HelpText.h"
#include "ui/docking/commands/Actions.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/SearchBox.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QVBoxLayout>

// The destructor of the window it points to sets it back to null, so a null test tells whether
// that window is still there.
HelpContentsWindow *helpContentsWindow = nullptr;

// What the part's row makes, for the start-up's wiring report.
DRAVO_SEAM("helpContentsWindow", "help", "Help > Contents shows no contents",
           [] { return helpContentsWindow != nullptr; });
// The origin of the words read from package caches (HelpStore::load).
constexpr int packageCacheOrigin = 1;
// helpHost starts out pointing here, so the calls through it in this file need no null check. The
// seam at the end of the file counts the host as filled once the pointer differs from this object.
static HelpHost defaultHost;
HelpHost *helpHost = &defaultHost;

// Stores the serial number instead of the entry pointer, so a row left over after its entry is
// deleted holds no dangling pointer. Address, extra text and tags go into columns 1 to 3, which
// the one-column view does not show.
ContentsListViewItem::ContentsListViewItem(QTreeWidget *view, QTreeWidgetItem *after, HelpEntry *entry)
    : OmbrelListViewItem(view, after, {entry->title(), entry->url(), entry->extra(), entry->ctags()}, Type),
      m_serial(entry->serial()), m_contents(entry->contents())
{
}

ContentsListViewItem::ContentsListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, HelpEntry *entry)
    : OmbrelListViewItem(parent, after, {entry->title(), entry->url(), entry->extra(), entry->ctags()}, Type),
      m_serial(entry->serial()), m_contents(entry->contents())
{
}

// Looks the entry up afresh on each call. The result can be null when the contents no longer hold
// that serial, so callers test it before use.
HelpEntry *ContentsListViewItem::entry() const
{
    return m_contents->entry(m_serial);
}

QPixmap ContentsListViewItem::icon() const
{
    const HelpEntry *e = entry();
    if (!e || !e->parent())
        return QPixmap();
    if (e->childCount())
        return isExpanded() ? *getHelpOpenBookIconPixmap() : *getHelpClosedBookIconPixmap();
    const QString url = e->url();
    if (url.startsWith(QLatin1String("dynamic:")))
        return *getPackageLinkPixmap();
    if (url.endsWith(QLatin1String(".htm")) || url.endsWith(QLatin1String(".html")))
        return e->isExternal() ? *getHelpPageIconExternalPixmap() : *getHelpClosedBookIconPixmap();
    return *getGenericWebDocumentPixmap();
}

ContentsListView::ContentsListView(HelpContents &contents, QWidget *parent)
    : OmbrelListView(parent, "help-contents-list-view"), m_contents(contents)
{
    setColumnCount(1);
    setHeaderLabels({QStringLiteral("Title")});
    header()->hide();
    setSorting(-1);
    setBranchStyle(0);
    setRootIsDecorated(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAllColumnsShowFocus(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area Qt reports this position in viewport coordinates, which is what itemAt()
    // expects and why the viewport does the mapping to the screen.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { showContextMenu(itemAt(pos), viewport()->mapToGlobal(pos)); });
    // The open state is written back to the entry, from where add() restores it when the tree is
    // rebuilt. The picture is set again because a book looks different open and closed.
    connect(this, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem *i) {
        if (auto *c = dynamic_cast<ContentsListViewItem *>(i)) {
            if (HelpEntry *e = c->entry())
                e->setOpen(true);
            c->setPixmap(0, c->icon());
        }
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem *i) {
        if (auto *c = dynamic_cast<ContentsListViewItem *>(i)) {
            if (HelpEntry *e = c->entry())
                e->setOpen(false);
            c->setPixmap(0, c->icon());
        }
    });
}

// Appends the entry behind the last row of its level and then adds its children recursively, so
// rows exist for closed branches as well. itemOf() and the topic stepping depend on that.
void ContentsListView::add(QTreeWidgetItem *parent, HelpEntry *entry)
{
    QTreeWidgetItem *after = parent ? (parent->childCount() ? parent->child(parent->childCount() - 1) : nullptr)
                                    : (topLevelItemCount() ? topLevelItem(topLevelItemCount() - 1) : nullptr);
    ContentsListViewItem *item = parent ? new ContentsListViewItem(parent, after, entry)
                                        : new ContentsListViewItem(this, after, entry);
    m_items.insert(entry->serial(), item);
    for (int i = 0; i < entry->childCount(); ++i)
        add(item, entry->child(i));
    item->setExpanded(entry->isOpen() && entry->childCount());
    // Must follow setExpanded(), because icon() reads the expanded state. During rebuild() the
    // signals are blocked, so the itemExpanded handler does not set the picture.
    item->setPixmap(0, item->icon());
}

void ContentsListView::rebuild()
{
    // The serial is kept because the rows are about to be deleted; 0 stands for no current entry.
    // If the entry is gone after the rebuild, the lookup at the end finds nothing and no row is
    // made current.
    const quint64 current = currentEntry() ? currentEntry()->serial() : 0;
    beginUpdate();
    // Without this, restoring the open state would run the expand handlers, and currentItemChanged
    // would reach the window while the tree is half built. The block lasts to the end of the
    // method, so the final setCurrentItem() is silent too and the caller has to update the
    // actions.
    const QSignalBlocker block(this);
    // Emptied before the rows are deleted, so itemOf() cannot hand out a pointer to a deleted row.
    m_items.clear();
    OmbrelListView::clear();
    for (int i = 0; i < m_contents.topLevelCount(); ++i)
        add(nullptr, m_contents.topLevel(i));
    endUpdate();
    if (ContentsListViewItem *c = m_items.value(current, nullptr))
        setCurrentItem(c);
}

ContentsListViewItem *ContentsListView::itemOf(const HelpEntry *entry) const
{
    return entry ? m_items.value(entry->serial(), nullptr) : nullptr;
}

HelpEntry *ContentsListView::currentEntry() const
{
    auto *c = dynamic_cast<ContentsListViewItem *>(currentItem());
    return c ? c->entry() : nullptr;
}

HelpEntry *ContentsListView::selectedEntry() const
{
    const QList<QTreeWidgetItem *> s = selectedItems();
    auto *c = s.isEmpty() ? nullptr : dynamic_cast<ContentsListViewItem *>(s.first());
    return c ? c->entry() : nullptr;
}

// Does nothing for a null entry or one without a row. Opening the ancestors also fires
// itemExpanded, which marks their entries open, so the path stays open after a later rebuild.
void ContentsListView::setCurrentEntry(HelpEntry *entry)
{
    if (ContentsListViewItem *i = itemOf(entry)) {
        for (QTreeWidgetItem *p = i->parent(); p; p = p->parent())
            p->setExpanded(true);
        setCurrentItem(i);
        scrollToItem(i);
    }
}

void ContentsListView::showContextMenu(QTreeWidgetItem *item, const QPoint &globalPos)
{
    auto *c = dynamic_cast<ContentsListViewItem *>(item);
    if (!c)
        return;
    // openWithExternalBrowser() acts on the selected entry, so the row under the mouse has to be
    // selected before the menu opens.
    c->setSelected(true);
    setCurrentItem(c);
    HelpEntry *e = c->entry();
    const QString url = e ? e->url(true) : QString();
    const QString scheme = HelpContents::protocol(url);
    // An address without a scheme passes, as do http, https and file. With another scheme or no
    // address the row is still selected, but no menu appears.
    if (url.isEmpty() || !(scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                           scheme == QLatin1String("file") || scheme.isEmpty()))
        return;
    OmbrelPopupMenu menu(this);
    menu.addAction(QStringLiteral("&Open With External Browser"), this, &ContentsListView::openWithExternalBrowser);
    menu.exec(globalPos);
}

void ContentsListView::openWithExternalBrowser()
{
    if (HelpEntry *e = selectedEntry())
        helpHost->externalBrowserShowURL(e->url(true));
}

HelpSearchList::HelpSearchList(QWidget *parent) : OmbrelListView(parent, "help-search-list-view")
{
    setColumnCount(1);
    setHeaderLabels({QStringLiteral("Topic")});
    header()->hide();
    setSorting(-1);
    setRootIsDecorated(false);
    setAllColumnsShowFocus(true);
    setItemMargin(1);
}

// Replaces the earlier results. The address goes into column 1, which is not displayed but is
// where the window reads the link from when a row is opened.
void HelpSearchList::show(const QList<HelpSearchResultList::Row> &rows)
{
    beginUpdate();
    clear();
    // Starts null for the first row and then follows the row just made, which keeps the results in
    // the order they were passed in.
    QTreeWidgetItem *after = nullptr;
    for (const auto &r : rows) {
        auto *item = new OmbrelListViewItem(this, after, {r.title, r.url, r.hits});
        item->setPixmap(0, *getHelpSearchResultPixmap());
        after = item;
    }
    endUpdate();
}

HelpContentsWindow::HelpContentsWindow(HelpStore &store, const QString &title, const QPixmap &icon,
                                       const QString &name, QWidget *parent, const QString &helpAnchor,
                                       Qt::WindowFlags flags)
    : OmbrelDockWindow(title, icon, name, parent, helpAnchor, flags), m_store(store)
{
    auto *searchAction = new OmbrelAction(this, "HelpSearch", false);
    connect(searchAction, &QAction::triggered, this, &HelpContentsWindow::focusSearchEdit);
    m_prev = Actions::find(QStringLiteral("HelpPrevTopic"));
    m_next = Actions::find(QStringLiteral("HelpNextTopic"));
    // Without the command table (tools, tests) the window makes its own two actions.
    if (!m_prev)
        m_prev = new OmbrelAction(QStringLiteral("Previous Topic"), QIcon(*getEditBookmarkPrevPixmap()),
                                  QStringLiteral("Previous Topic"), QKeySequence(), this, "HelpPrevTopic");
    if (!m_next)
        m_next = new OmbrelAction(QStringLiteral("Next Topic"), QIcon(*getEditBookmarkNextPixmap()),
                                  QStringLiteral("Next Topic"), QKeySequence(), this, "HelpNextTopic");
    // The table's two commands are served by this window; its own copies are plain actions.
    if (!::actions || !::actions->connectCommand(QStringLiteral("HelpPrevTopic"), this, [this] { previousTopic(); }))
        connect(m_prev, &QAction::triggered, this, &HelpContentsWindow::previousTopic);
    // The direct connection is made just when there is no command table or connectCommand()
    // returns false, so one trigger moves one topic and not two.
    if (!::actions || !::actions->connectCommand(QStringLiteral("HelpNextTopic"), this, [this] { nextTopic(); }))
        connect(m_next, &QAction::triggered, this, &HelpContentsWindow::nextTopic);
    WidgetStrip *strip = toolbar();
    // An action from the command table need not be an OmbrelAction; one of another type is left
    // off the tool bar but still enabled and disabled by updateActions().
    if (auto *a = qobject_cast<OmbrelAction *>(m_prev.data()))
        a->addTo(strip);
    if (auto *a = qobject_cast<OmbrelAction *>(m_next.data()))
        a->addTo(strip);

    m_searchBox = new SearchBox(strip, "help-search-line-edit:flat", SearchBox::ClearButton);
    m_searchBox->setDescription(QStringLiteral("Search Help"));
    m_searchBox->setMinimumWidth(150);
    connect(m_searchBox->lineEdit(), &QLineEdit::textChanged, this, &HelpContentsWindow::searchTextChanged);
    connect(m_searchBox->lineEdit(), &QLineEdit::returnPressed, this, &HelpContentsWindow::doSearch);
    strip->addSpacing(20);
    strip->addStretch(100);
    strip->addWidget(m_searchBox, 0, 0);

    m_stack = new QStackedWidget(this);
    m_contents = new ContentsListView(store.contents(), m_stack);
    m_search = new HelpSearchList(m_stack);
    m_search->setEmptyMessage(QStringLiteral("No results"));
    m_indexView = new QListView(m_stack);
    m_indexView->setObjectName(QStringLiteral("help-index-list-view"));
    m_indexView->setMinimumHeight(64);
    m_indexView->setUniformItemSizes(true);
    m_indexModel = new HelpIndexModel(store.index(), this);
    m_indexView->setModel(m_indexModel);
    m_stack->addWidget(m_contents);
    m_stack->addWidget(m_search);
    m_stack->addWidget(m_indexView);
    frameLayout()->addWidget(m_stack, 100);
    m_stack->setCurrentWidget(m_contents);

    // A click and an activation share one handler, so a result can be opened from the keyboard as
    // well as with the mouse. The contents tree below is wired in the same way.
    connect(m_search, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *i) { resultClicked(i); });
    connect(m_search, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *i) { resultClicked(i); });
    connect(m_contents, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *i) { contentsClicked(i); });
    connect(m_contents, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *i) { contentsClicked(i); });
    connect(m_contents, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *i) { contentsDoubleClicked(i); });
    connect(m_contents, &QTreeWidget::currentItemChanged, this, [this] { updateActions(); });
    // Focus given to the window or its tool bar lands in the tree. doSearch() therefore has to
    // focus the result list itself.
    setFocusProxy(m_contents);
    strip->setFocusProxy(m_contents);
    updateActions();
}

// The comparison keeps the global intact when a window other than the registered one is destroyed.
HelpContentsWindow::~HelpContentsWindow()
{
    if (helpContentsWindow == this)
        helpContentsWindow = nullptr;
}

QString HelpContentsWindow::dockSite(const QString &layout) const
{
    if (layout == QLatin1String("Help") || layout == QLatin1String("Standard"))
        return QStringLiteral("*DockRightTop");
    return QStringLiteral("DockRightTop");
}

QString HelpContentsWindow::homeURL()
{
    return QTx::rootDirectory() + QStringLiteral("/html/home.htm");
}

HelpEntry *HelpContentsWindow::findURL(const QString &url) const
{
    return m_store.contents().findUrl(m_store.contents().absoluteURL(url));
}

// Looks the address up exactly as given, whereas findURL() first turns it into an absolute one.
bool HelpContentsWindow::urlIsInContents(const QString &url) const
{
    return m_store.contents().findUrl(url) != nullptr;
}

void HelpContentsWindow::indexWord(const QString &word, HelpEntry *entry)
{
    m_store.index().addWord(word, entry);
}

// The word is lower-cased before the exact lookup, so "Editor" and "editor" give the same result.
int HelpContentsWindow::findIndexWord(const QString &word) const
{
    return m_store.index().findExact(word.toLower());
}

QStringList HelpContentsWindow::path(const HelpEntry *entry) const
{
    return m_store.contents().path(entry);
}

// Call this after the store has changed, not before. The begin and end pair announces to the index
// model a change that is already made, and rebuild() replaces the tree rows. The actions need
// their own update because rebuild() blocks the tree's signals.
void HelpContentsWindow::contentsChanged()
{
    m_indexModel->beginChange();
    m_indexModel->endChange();
    m_contents->rebuild();
    updateActions();
}

void HelpContentsWindow::clear()
{
    m_store.clear();
    // The serial belonged to an entry the store has just dropped. With 0 here, the next
    // populatePackages() looks for a root under no old serial and makes a new one.
    m_packageRoot = 0;
    contentsChanged();
}

void HelpContentsWindow::focusSearchEdit()
{
    // The window and its tool bar are brought up first because the search box sits on that tool
    // bar. Clearing a filled box fires textChanged, which brings the contents page back.
    helpHost->focusWindow(this);
    showToolbar();
    m_searchBox->lineEdit()->clear();
    m_searchBox->lineEdit()->setFocus();
}

// Typing does not search; that waits for Return. This just returns to the contents once the text
// holds no words, and until then earlier results stay on screen.
void HelpContentsWindow::searchTextChanged()
{
    if (HelpText::getWordList(m_searchBox->lineEdit()->text().toLatin1()).isEmpty()) {
        m_stack->setCurrentWidget(m_contents);
        updateActions();
    }
}

void HelpContentsWindow::doSearch()
{
    const QString text = m_searchBox->lineEdit()->text();
    if (HelpText::getWordList(text.toLatin1()).isEmpty()) {
        m_stack->setCurrentWidget(m_contents);
    } else {
        m_search->show(m_store.index().search(text));
        if (m_search->topLevelItemCount()) {
            // The first hit becomes both current and selected, so the arrow keys and the Next
            // command start from it. With no hits the list shows its "No results" message instead.
            m_search->setCurrentItem(m_search->topLevelItem(0));
            m_search->topLevelItem(0)->setSelected(true);
        }
        m_stack->setCurrentWidget(m_search);
        m_search->setFocus();
    }
    updateActions();
}

// Walks the entries in the order getNext() or getPrev() gives and passes over those without an
// address, such as plain headings. If A and C have addresses and B between them has none, the step
// after A is C. Null means no further topic in that direction.
static HelpEntry *stepTopic(HelpEntry *e, bool next)
{
    for (e = next ? e->getNext() : e->getPrev(); e; e = next ? e->getNext() : e->getPrev())
        if (!e->url(true).isEmpty())
            return e;
    return nullptr;
}

QTreeWidgetItem *HelpContentsWindow::getNextTopic() const
{
    // In the results the neighbour is the row below the selected one, or below the current one if
    // nothing is selected.
    if (m_stack->currentWidget() == m_search) {
        const QList<QTreeWidgetItem *> s = m_search->selectedItems();
        QTreeWidgetItem *i = s.isEmpty() ? m_search->currentItem() : s.first();
        return i ? m_search->itemBelow(i) : nullptr;
    }
    // In the contents the step goes through the entries, not the visible rows, so topics inside
    // closed books are reached too. The selected entry comes before the current one here as well.
    HelpEntry *e = m_contents->selectedEntry();
    if (!e)
        e = m_contents->currentEntry();
    return e ? m_contents->itemOf(stepTopic(e, true)) : nullptr;
}

QTreeWidgetItem *HelpContentsWindow::getPreviousTopic() const
{
    if (m_stack->currentWidget() == m_search) {
        const QList<QTreeWidgetItem *> s = m_search->selectedItems();
        QTreeWidgetItem *i = s.isEmpty() ? m_search->currentItem() : s.first();
        return i ? m_search->itemAbove(i) : nullptr;
    }
    HelpEntry *e = m_contents->selectedEntry();
    if (!e)
        e = m_contents->currentEntry();
    return e ? m_contents->itemOf(stepTopic(e, false)) : nullptr;
}

// Works out the real targets to decide whether the commands are enabled, so it has to run after
// the selection, the page or the rows change. Either action pointer may be null.
void HelpContentsWindow::updateActions()
{
    if (m_next)
        m_next->setEnabled(getNextTopic() != nullptr);
    if (m_prev)
        m_prev->setEnabled(getPreviousTopic() != nullptr);
}

void HelpContentsWindow::nextTopic()
{
    setTopic(getNextTopic());
}

void HelpContentsWindow::previousTopic()
{
    setTopic(getPreviousTopic());
}

void HelpContentsWindow::setTopic(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // The row must belong to the page now showing; a row of the other list changes nothing but the
    // actions. The static_cast below holds because add() fills this tree with ContentsListViewItem
    // rows.
    if (m_stack->currentWidget() == m_contents && item->treeWidget() == m_contents) {
        auto *c = static_cast<ContentsListViewItem *>(item);
        m_contents->setCurrentEntry(c->entry());
        // Leaves the target as the one selected row. getNextTopic() and getPreviousTopic() read
        // the first selected row, so a leftover selection would make the next step start from the
        // wrong place.
        m_contents->clearSelection();
        item->setSelected(true);
        // Going through the click handler gives stepping the same rules as a click: an external
        // page is selected but not opened, and a .wzp address asks first.
        contentsClicked(item);
    } else if (m_stack->currentWidget() == m_search && item->treeWidget() == m_search) {
        m_search->setCurrentItem(item);
        m_search->clearSelection();
        item->setSelected(true);
        m_search->scrollToItem(item);
        helpHost->linkClicked(item->text(1));
    }
    updateActions();
}

// Opens the entry's address unless it has none or is external; external entries wait for
// contentsDoubleClicked(). A .wzp address needs the user's consent through
// confirmSolutionChange(), and a refusal leaves the shown page alone.
void HelpContentsWindow::contentsClicked(QTreeWidgetItem *item)
{
    updateActions();
    auto *c = dynamic_cast<ContentsListViewItem *>(item);
    HelpEntry *e = c ? c->entry() : nullptr;
    if (!e || e->url(true).isEmpty() || e->isExternal())
        return;
    if (e->url(true).endsWith(QLatin1String(".wzp")) && !helpHost->confirmSolutionChange(e->title()))
        return;
    helpHost->linkClicked(e->url(true));
}

void HelpContentsWindow::contentsDoubleClicked(QTreeWidgetItem *item)
{
    auto *c = dynamic_cast<ContentsListViewItem *>(item);
    HelpEntry *e = c ? c->entry() : nullptr;
    if (e && !e->url(true).isEmpty() && e->isExternal())
        helpHost->linkClicked(e->url(true));
}

void HelpContentsWindow::resultClicked(QTreeWidgetItem *item)
{
    // Column 1 holds the result's address, put there by HelpSearchList::show().
    if (item)
        helpHost->linkClicked(item->text(1));
    updateActions();
}

HelpEntry *HelpContentsWindow::syncContents(const QString &url)
{
    HelpContents &contents = m_store.contents();
    HelpEntry *e = contents.findUrl(contents.absoluteURL(url));
    // An address with an anchor that has no entry of its own falls back to its page:
    // "guide.htm#setup" is looked up again as "guide.htm". If that fails too, the page and the
    // search box stay as they are and null is returned.
    if (!e && url.contains(QLatin1Char('#')))
        e = contents.findUrl(url.section(QLatin1Char('#'), 0, 0));
    if (e) {
        m_searchBox->lineEdit()->clear();
        m_stack->setCurrentWidget(m_contents);
        m_contents->setCurrentEntry(e);
    }
    updateActions();
    return e;
}

void HelpContentsWindow::showHelpOnKeyword(const QString &keyword)
{
    // A word no page holds is said where the user looks, and the keyboard stays where it was.
    const QString word = keyword.simplified();
    // The search runs once here as a test, before the window is shown or focus moves, and again in
    // doSearch() to fill the list. The empty word is tested first because it gets a message of its
    // own.
    if (word.isEmpty() || HelpText::getWordList(word.toLatin1()).isEmpty() || m_store.index().search(word).isEmpty()) {
        helpHost->showMessage(word.isEmpty() ? QStringLiteral("No word to look up in the help")
                                             : QStringLiteral("No help for '%1'").arg(word));
        return;
    }
    helpHost->showWindow(this);
    m_searchBox->lineEdit()->setText(keyword.simplified());
    doSearch();
    // The first hit is opened at once, so the user sees a page and not just a list of results.
    if (m_search->topLevelItemCount()) {
        helpHost->linkClicked(m_search->topLevelItem(0)->text(1));
        updateActions();
    }
}

void HelpContentsWindow::populatePackages()
{
    HelpContents &contents = m_store.contents();
    contents.clearUrlIndex();
    // The root is found again by its serial and emptied, which keeps the entry itself from one
    // refresh to the next. A new one is made when the serial finds nothing, as after clear().
    HelpEntry *root = contents.entry(m_packageRoot);
    if (root) {
        root->clear();
    } else {
        root = contents.create(nullptr, nullptr, QStringLiteral("Support Packages"), QStringLiteral("dynamic://packages"),
                               QString());
        root->setOpen(true);
        m_packageRoot = root->serial();
    }
    // The words of the package caches read last time go with their entries.
    m_store.index().removeOrigin(packageCacheOrigin);
    QList<Bookmark> docs = helpHost->packageDocuments();
    // Internal tags, then category, then title.
    std::stable_sort(docs.begin(), docs.end(), [](const Bookmark &a, const Bookmark &b) {
        if (a.internalTags() != b.internalTags())
            return a.internalTags() < b.internalTags();
        if (a.category() != b.category())
            return a.category() < b.category();
        return a.title() < b.title();
    });
    HelpEntry *package = nullptr, *category = nullptr, *last = nullptr;
    QString tags, categoryName;
    for (const Bookmark &b : std::as_const(docs)) {
        const QStringList parts = b.internalTags().split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (!package || b.internalTags() != tags) {
            tags = b.internalTags();
            // A new package must not inherit the last category, even if its first category has the
            // same name; otherwise its documents would land under the previous package.
            category = last = nullptr;
            categoryName.clear();
            Bookmark pb = b;
            pb.setField(Bookmark::Title, parts.value(1));
            pb.setField(Bookmark::Url, QStringLiteral("dynamic://packages/docs/") + parts.value(0));
            package = contents.create(root, nullptr, pb, QString());
            package->setDragEnabled(true);
        }
        // Such a document gets no row of its own. Its file is loaded beneath the package entry,
        // with the origin that removeOrigin() above uses to drop its words at the next refresh.
        if (b.category() == QLatin1String("(Internal)")) {
            m_store.load(b.url(), package, packageCacheOrigin);
            continue;
        }
        if (!category || b.category() != categoryName) {
            categoryName = b.category();
            // Just this category has an address, the same as its package. The other headings get
            // an empty one, which also turns dragging off for them.
            const QString url = categoryName == QLatin1String("Package Documentation")
                                    ? QStringLiteral("dynamic://packages/docs/") + parts.value(0)
                                    : QString();
            Bookmark cb = package->bookmark();
            cb.setField(Bookmark::Url, url);
            cb.setField(Bookmark::Title, categoryName);
            cb.setField(Bookmark::Category, categoryName);
            category = contents.create(package, nullptr, cb, QString());
            category->setOpen(true);
            category->setDragEnabled(!url.isEmpty());
            last = nullptr;
        }
        // Each document is placed after the one before it, which keeps the sorted order. `last` is
        // reset with the category because it must be a child of the same parent.
        last = contents.create(category, last, b, QString());
        last->setDragEnabled(!b.url().isEmpty());
    }
    contentsChanged();
}

QList<HelpSpotlightHit> HelpContentsWindow::spotlightFind(const QString &text)
{
    QList<HelpSpotlightHit> hits;
    const QList<HelpEntry *> all = m_store.contents().preorder();
    const QString key = text.toLower();
    // An ASCII title lower-cased holds an ASCII key as the title holds it ignoring ASCII case.
    const bool asciiKey = QtPrivate::isAscii(QStringView(key));
    for (HelpEntry *e : all) {
        const QString &title = e->title();
        // When key and title are both ASCII, the search ignores case in place and saves a
        // lower-cased copy of the title; otherwise the title is lower-cased in full.
        const bool holds = asciiKey && QtPrivate::isAscii(QStringView(title)) ? title.contains(key, Qt::CaseInsensitive)
                                                                             : title.toLower().contains(key);
        if (!holds || e->url(true).isEmpty())
            continue;
        // Drops a leading section number from the shown title: for "2.1 Editor" d stops at 3 and
        // the rest, " Editor", is simplified to "Editor". The match above used the full title, so
        // typing "2.1" finds it too.
        qsizetype d = 0;
        while (d < e->title().size() && (e->title().at(d).isDigit() || e->title().at(d) == QLatin1Char('.')))
            ++d;
        HelpSpotlightHit h;
        h.bookmark = Bookmark(e->url(true), -1, -1, e->title().mid(d).simplified(), Bookmark::Find,
                              GradientFill::NoFill, 0, QStringLiteral("Contents"), 0);
        hits.append(h);
    }
    // Hits from the word index follow those from the contents titles.
    hits.append(m_store.index().spotlightFind(text));
    return hits;
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("helpHost", "main window services", "help links open nothing", [] { return helpHost != &defaultHost; });
