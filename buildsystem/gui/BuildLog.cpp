/*
 * Shows build output as a tree of rows and as plain text, stacked so that one of the two is
 * visible. New rows go after m_lastTaskItem inside m_currentGroup, and their levels are counted
 * into the groups around them. Diagnostics are also kept in m_diagnostics, which the locate and
 * query methods walk; each entry points to its row, so entries must go when their rows are
 * deleted. During a batch, output rows may wait in m_waitingRows; opening, ending or cancelling a
 * group, clear and setContext place them first.
 */
#include "buildsystem/gui/BuildLog.h"

#include "buildsystem/DiagnosticParser.h"
#include "buildsystem/gui/BuildLogServices.h"
#include "buildsystem/gui/BuildLogLineTracker.h"
#include "foundation/Seams.h"
#include "foundation/images/ImageGetters.h"
#include "properties/EnvironmentSettings.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/output/OutputLog.h"
#include "ui/toolkit/actions/PropertyAction.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

#include <functional>

// The destructor resets this when it points to the log being destroyed. isMainLog compares with
// it, which decides whether group counts are sent on and which notes and menu entries appear.
BuildLog *buildLog = nullptr;

// The build's log, made by the IDE's start-up (its step "build log").
DRAVO_SEAM("buildLog", "build log",
           "a build, a download or a tool shows no log, and its errors reach neither the Errors window nor "
           "the editor",
           [] { return buildLog != nullptr; });


namespace {

// Takes a pointer to member, so one helper serves any setting; a missing environment or setting
// reads as off.
bool settingOn(EnvironmentPropertyValue *EnvironmentSettings::*member)
{
    return environment && environment->*member && (environment->*member)->toBool();
}

// "Text Editor/Diagnostic Cycle Mode": 0 by severity, anything else in list order.
int cycleMode()
{
    if (!environment || !environment->textEditorDiagnosticCycleMode)
        return 0;
    // Both the number and the label are accepted for the severity mode, and an empty value selects
    // it too.
    const QString value = environment->textEditorDiagnosticCycleMode->propertyValue();
    return value.isEmpty() || value == u"0" || value == u"By Severity" ? 0 : 1;
}

// Returns a reference, so a level without an icon needs a static null pixmap to refer to; has
// tells the caller not to use it.
const QPixmap &levelIcon(int level, bool &has)
{
    has = true;
    switch (level) {
    case Bookmark::NoLevel: return *getSmallGreenRightArrowPixmap();
    case Bookmark::Note: return *getSmallInfoIconPixmap();
    case Bookmark::Warning: return *getSmallWarningIconPixmap();
    case Bookmark::Error:
    case Bookmark::Fatal: return *getSmallErrorIconPixmap();
    default: break;
    }
    has = false;
    static const QPixmap none;
    return none;
}

// The drag text of a bookmark: one field per line (URL, line, column, level, title).
QByteArray encodeBookmark(const Bookmark &b)
{
    // Newlines separate the fields, so those inside the title become spaces.
    QString title = b.title();
    title.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return (b.url() + QLatin1Char('\n') + QString::number(b.line()) + QLatin1Char('\n')
            + QString::number(b.column()) + QLatin1Char('\n') + QString::number(int(b.level())) + QLatin1Char('\n')
            + title)
        .toUtf8();
}

} // namespace

// ---- The task list --------------------------------------------------------------------------

BuildLogListView::BuildLogListView(QWidget *parent, const char *name)
    : OmbrelListView(parent, name, Qt::WindowFlags(), 0)
{
    // Rows can be dragged out but not dropped here, so dragging cannot reorder the log.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
}

BuildLogListView::~BuildLogListView() = default;

// Builds the drag data of the first selected row, or returns null when the row has no level above
// NoLevel or no bookmark, in which case startDrag starts nothing. The caller owns the result.
QMimeData *BuildLogListView::dragObject() const
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    BuildLogItem *item = selected.isEmpty() ? nullptr : BuildLogItem::fromItem(selected.first());
    if (!item || item->m_bookmark.level() <= Bookmark::NoLevel || item->m_bookmark.isNull())
        return nullptr;
    auto *data = new QMimeData;
    data->setData(QLatin1String(bookmarkMimeType), encodeBookmark(item->m_bookmark));
    // The file URL lets a drop target that does not know the bookmark format take the file itself.
    data->setUrls({QUrl::fromLocalFile(item->m_bookmark.url())});
    return data;
}

Bookmark BuildLogListView::bookmarkFromMime(const QMimeData *data)
{
    if (!data || !data->hasFormat(QLatin1String(bookmarkMimeType)))
        return Bookmark();
    const QStringList f = QString::fromUtf8(data->data(QLatin1String(bookmarkMimeType))).split(QLatin1Char('\n'));
    if (f.size() < 5)
        return Bookmark();
    const int level = f[3].toInt();
    return Bookmark(f[0], f[1].toInt(), f[2].toInt(), f.mid(4).join(QLatin1Char(' ')),
                    Bookmark::Level(level >= 0 && level <= 5 ? level : 0));
}

void BuildLogListView::startDrag(Qt::DropActions)
{
    QMimeData *data = dragObject();
    if (!data)
        return;
    // QDrag owns the data once it is set, and Qt deletes the drag object when the drag is over.
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
}

void BuildLogListView::keyPressEvent(QKeyEvent *event)
{
    // With a current row the key is consumed here and does not reach the base class; without one
    // it is handled there like any other key.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        emit returnPressed(currentItem());
        return;
    }
    OmbrelListView::keyPressEvent(event);
}

void BuildLogListView::mousePressEvent(QMouseEvent *event)
{
    // Row and column are looked up before the base class handles the press, because that may
    // scroll the view or change it and put another row under the same point.
    const QPoint pos = event->position().toPoint();
    QTreeWidgetItem *item = itemAt(pos);
    const int column = columnAt(pos.x());
    OmbrelListView::mousePressEvent(event);
    // Buttons are passed on as 1 for left, 2 for right and 4 for middle, with 0 for the rest;
    // taskMouseButtonPressed tests for 1.
    int button = 0;
    if (event->button() == Qt::LeftButton)
        button = 1;
    else if (event->button() == Qt::RightButton)
        button = 2;
    else if (event->button() == Qt::MiddleButton)
        button = 4;
    emit mouseButtonPressed(button, item, viewport()->mapToGlobal(pos), column);
}

void BuildLogListView::contextMenuEvent(QContextMenuEvent *event)
{
    // itemAt and columnAt expect viewport coordinates. Over empty space the row is null, and the
    // menu then has no entry for copying a line.
    const QPoint pos = viewport()->mapFromGlobal(event->globalPos());
    emit contextMenuRequested(itemAt(pos), event->globalPos(), columnAt(pos.x()));
}

// ---- The log --------------------------------------------------------------------------------

BuildLog::BuildLog(QWidget *parent, const char *name)
    : QStackedWidget(parent)
{
    if (name)
        setObjectName(QLatin1String(name));
    m_listView = new BuildLogListView(this, "build-log-list-view");
    m_listView->setColumnCount(2);
    m_listView->setHeaderLabels({QStringLiteral("Message"), QStringLiteral("Status")});
    m_listView->header()->setStretchLastSection(false);
    // The message column takes what the fixed status column leaves: a viewport 800 wide gives it
    // 620. The columns thus fit the width, and the horizontal scroll bar can stay off.
    m_listView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_listView->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    m_listView->header()->resizeSection(1, 180);
    m_listView->setBranchStyle(0);
    m_listView->setSorting(-1, true);
    m_listView->setRootIsDecorated(false);
    m_listView->setAllColumnsShowFocus(true);
    m_listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listView->setHeaderHidden(true);
    m_listView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_fileLineTracker = new BuildLogLineTracker(this, "output-log-file-line-tracker");
    m_outputLog = new OutputLog(this);
    m_outputLog->setFrameStyle(QFrame::NoFrame);
    addWidget(m_listView);
    addWidget(m_outputLog);
    // Double click and Return both end in taskDoubleClicked, so mouse and keyboard locate a row
    // the same way.
    connect(m_listView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        taskDoubleClicked(item);
    });
    connect(m_listView, &BuildLogListView::returnPressed, this, &BuildLog::taskDoubleClicked);
    connect(m_listView, &BuildLogListView::contextMenuRequested, this, &BuildLog::taskContextMenuRequested);
    connect(m_listView, &BuildLogListView::mouseButtonPressed, this, &BuildLog::taskMouseButtonPressed);
    setCurrentWidget(m_listView);
}

BuildLog::~BuildLog()
{
    // Waiting rows and a group that has not joined the list belong to no view, so destroying the
    // list view would not delete them. Waiting rows are not yet children of the group either, so
    // nothing is deleted twice.
    qDeleteAll(std::exchange(m_waitingRows, {}));
    delete std::exchange(m_wholeGroup, nullptr);
    if (buildLog == this)
        buildLog = nullptr;
    delete m_parser;
}

bool BuildLog::isMainLog() const
{
    return buildLog == this;
}

void BuildLog::setParser(DiagnosticParser *parser)
{
    // The log owns its parser: replacing it deletes the old one, and setting the same one again
    // keeps it. With null, processOutput shows each line as it came.
    if (m_parser && m_parser != parser)
        delete m_parser;
    m_parser = parser;
}

BuildLogItem *BuildLog::createItem(bool followEnd)
{
    // The row is numbered with the current count of diagnostics, which is the index the next
    // recorded one will get. m_lastTaskItem is not moved here; newSubItem does that.
    return placeItem(new BuildLogItem(int(m_diagnostics.size())), followEnd);
}

// Inserts a row after m_lastTaskItem, in the open group or at the top level when none is open. It
// leaves m_lastTaskItem alone, so a caller must set it to the new row if the next one is to
// follow. With mayWait, a row arriving in a batch may be held back and has no parent until
// placeWaitingRows runs.
BuildLogItem *BuildLog::placeItem(BuildLogItem *item, bool followEnd, bool mayWait)
{
    if (mayWait && m_batchDepth > 0 && m_currentGroup) {
        // A row may wait only if it would be appended at the end of the group, or the order would
        // be lost. With children A and B and B last, C waits; the caller makes C the last item, so
        // D follows a waiting row and waits as well. One later call then adds C and D.
        const bool followsWaiting = !m_waitingRows.isEmpty() && m_waitingRows.last() == m_lastTaskItem;
        const int count = m_currentGroup->childCount();
        const bool followsLast = m_waitingRows.isEmpty()
                                 && (m_lastTaskItem && count && m_currentGroup->child(count - 1) == m_lastTaskItem);
        if (followsWaiting || followsLast) {
            m_waitingRows.append(item);
            m_currentGroup->invalidateHeight();
            return item;
        }
    }
    // Rows that already wait came before this one and must go in first.
    placeWaitingRows();
    // Rows mostly follow the last row of their group: appending then spares the search for
    // it, which made a build of many output lines slow down with every line.
    if (m_currentGroup) {
        // When m_lastTaskItem is null, indexOfChild gives -1 and the row goes in at index 0; after
        // a row at index 2 it goes in at 3.
        const int count = m_currentGroup->childCount();
        if (m_lastTaskItem && count && m_currentGroup->child(count - 1) == m_lastTaskItem)
            m_currentGroup->addChild(item);
        else
            m_currentGroup->insertChild(m_currentGroup->indexOfChild(m_lastTaskItem) + 1, item);
        m_currentGroup->invalidateHeight();
    } else {
        bool follow = false;
        // The view follows new rows only if nothing is selected or the selection is on the last
        // shown row, so a user reading an earlier row is not moved away. This must be decided
        // before the insertion, which changes the last row.
        if (followEnd) {
            const QList<QTreeWidgetItem *> selected = m_listView->selectedItems();
            follow = selected.isEmpty() || selected.first() == lastShownRow(m_listView->topLevelItemCount());
        }
        const int count = m_listView->topLevelItemCount();
        // Finding a row's index searches the rows before it: the common case is known.
        int index = count;
        if (m_lastTaskItem && count && m_listView->topLevelItem(count - 1) == m_lastTaskItem)
            m_listView->addTopLevelItem(item);
        else
            m_listView->insertTopLevelItem(index = m_listView->indexOfTopLevelItem(m_lastTaskItem) + 1, item);
        // Making the row current also selects it, so the next top-level row finds the selection at
        // the end and follows too, as long as this one is still the last shown.
        if (follow) {
            m_listView->setCurrentItem(item);
            m_listView->scrollToItem(item);
        }
        completeAbove(item, index);
    }
    return item;
}

// Adds all held rows in one call, so the view handles one insertion instead of one for each row.
// They go to whichever group is open now, so this must run before m_currentGroup changes.
void BuildLog::placeWaitingRows()
{
    if (m_waitingRows.isEmpty())
        return;
    // They all follow the last row of the group that was open when they came, which is still
    // open: nothing else changes the list while rows wait.
    const QList<QTreeWidgetItem *> rows = std::exchange(m_waitingRows, {});
    m_currentGroup->addChildren(rows);
}

// Finds the last visible row among the top-level rows before topLevelEnd, then goes down through
// expanded rows to their last visible child. With an end of 3, row 2 hidden and row 1 expanded
// with four visible, closed children, the result is the fourth child of row 1. Passing a new row's
// index gives the row shown just above it.
QTreeWidgetItem *BuildLog::lastShownRow(int topLevelEnd) const
{
    // Read from the tree itself: asking the view for the row below or above a row lays the
    // whole list out first, once per new row.
    QTreeWidgetItem *last = nullptr;
    for (int i = topLevelEnd - 1; i >= 0 && !last; --i)
        if (!m_listView->topLevelItem(i)->isHidden())
            last = m_listView->topLevelItem(i);
    while (last && last->isExpanded()) {
        QTreeWidgetItem *child = nullptr;
        for (int i = last->childCount() - 1; i >= 0 && !child; --i)
            if (!last->child(i)->isHidden())
                child = last->child(i);
        if (!child)
            break;
        last = child;
    }
    return last;
}

// A new top-level row marks the row shown above it as completed, since the work of that row is
// taken to be over when the next begins. A row completed earlier is left as it is.
void BuildLog::completeAbove(BuildLogItem *item, int topLevelIndex)
{
    QTreeWidgetItem *row = item->parent() ? item->itemAbove() : lastShownRow(topLevelIndex);
    BuildLogItem *above = BuildLogItem::fromItem(row);
    if (!above || above->m_completed)
        return;
    above->markCompleted();
    if (!above->parent())
        above->repaintNow();
}

BuildLogItem *BuildLog::newSubItem()
{
    BuildLogItem *item = createItem(true);
    m_lastTaskItem = item;
    return item;
}

void BuildLog::applyFlags(BuildLogItem *item, int flags)
{
    // The flags are stored as well as applied: a row outside the view cannot open yet, and
    // joinWholeGroup reads Open from here later.
    item->m_flags = flags;
    item->setBold(flags & Bold);
    item->setUnderline(flags & Underline);
    item->setMonospace(flags & FixedPitch);
    item->setWordWrapping(flags & WordWrap);
    if (flags & Open)
        item->setOpen(true);
    if (flags & StartClock)
        item->startClock();
}

BuildLogItem *BuildLog::beginGroup(const QString &text, int flags)
{
    // Held rows belong to the group open until now and must be placed before m_currentGroup
    // changes.
    placeWaitingRows();
    m_outputLog->append(text + QLatin1Char('\n'), Qt::black);
    BuildLogItem *group = nullptr;
    // An outermost group with JoinsWhenEnded is built outside the list and inserted whole by
    // endGroup, which spares the view a change for each row. m_wholeAfter remembers the row it has
    // to follow. Inside another group the flag has no such effect and the group is inserted at
    // once.
    if ((flags & JoinsWhenEnded) && !m_currentGroup) {
        group = new BuildLogItem(int(m_diagnostics.size()));
        m_wholeGroup = group;
        m_wholeAfter = m_lastTaskItem;
    } else {
        group = newSubItem();
    }
    m_currentGroup = group;
    group->setMessage(text);
    applyFlags(group, flags);
    group->setPixmap(0, *getBuildProgressingIconPixmap());
    group->repaintNow();
    // With no last item, the first row of the group goes in at index 0, and at once even during a
    // batch; later rows can wait behind it.
    m_lastTaskItem = nullptr;
    return group;
}

void BuildLog::endGroup()
{
    endGroup(QString());
}

void BuildLog::endGroup(const QString &text)
{
    placeWaitingRows();
    BuildLogItem *group = m_currentGroup;
    if (!group)
        return;
    group->markCompleted();
    // A null text keeps the group's message and writes nothing to the output log, while an empty
    // one that is not null replaces the message.
    if (!text.isNull()) {
        group->setMessage(text);
        m_outputLog->append(text + QLatin1Char('\n'), Qt::black);
    }
    group->repaintNow();
    // An icon given through BuildLog::setPixmap is kept in m_pixmap and stays. Otherwise the most
    // severe level counted decides: no errors, two warnings and five notes give the warning icon.
    if (group->m_pixmap.isNull()) {
        if (group->m_fatals || group->m_errors)
            group->setPixmap(0, *getSmallErrorIconPixmap());
        else if (group->m_warnings)
            group->setPixmap(0, *getSmallWarningIconPixmap());
        else if (group->m_notes)
            group->setPixmap(0, *getSmallInfoIconPixmap());
        else
            group->setPixmap(0, *getSmallGreenRightArrowPixmap());
    }
    // Joining comes before the two assignments below, because it sets m_currentGroup and
    // m_lastTaskItem itself.
    if (group == m_wholeGroup)
        joinWholeGroup();
    m_lastTaskItem = group;
    m_currentGroup = BuildLogItem::fromItem(group->parent());
    // Later items of the outer level come after its last item.
    QTreeWidgetItem *parent = group->parent();
    const int count = parent ? parent->childCount() : m_listView->topLevelItemCount();
    if (count > 0)
        m_lastTaskItem = parent ? parent->child(count - 1) : m_listView->topLevelItem(count - 1);
}

void BuildLog::openGroupsAbove(BuildLogItem *item)
{
    for (QTreeWidgetItem *row = item ? item->parent() : nullptr; row; row = row->parent()) {
        if (BuildLogItem *group = BuildLogItem::fromItem(row))
            group->m_flags |= Open;
        // Outside a view this does nothing: joinWholeGroup opens the group's open rows.
        row->setExpanded(true);
    }
}

void BuildLog::joinWholeGroup()
{
    // m_wholeGroup is cleared because the list owns the group from now on, and clear or the
    // destructor would otherwise delete it a second time. m_currentGroup must be null for
    // placeItem to insert at the top level, and the restored m_lastTaskItem puts the group where
    // it was begun.
    BuildLogItem *group = std::exchange(m_wholeGroup, nullptr);
    m_currentGroup = nullptr;
    m_lastTaskItem = std::exchange(m_wholeAfter, nullptr);
    placeItem(group, true);
    // Only a row in a view opens: the open ones among the group's rows open now.
    const std::function<void(QTreeWidgetItem *)> open = [&open](QTreeWidgetItem *row) {
        const BuildLogItem *item = BuildLogItem::fromItem(row);
        if (!item)
            return;
        if (item->m_flags & Open)
            row->setExpanded(true);
        // The walk also goes below closed rows, so an open row inside a closed group appears open
        // once the user opens that group.
        for (int i = 0; i < row->childCount(); ++i)
            open(row->child(i));
    };
    open(group);
}

void BuildLog::endGroup(const Bookmark &associatedFile)
{
    // Taken first, because endGroup moves m_currentGroup to the outer level.
    BuildLogItem *group = m_currentGroup;
    endGroup(QString());
    // Only a group that ended without rows takes the file's bookmark, so that a double click on it
    // locates the file. The test comes after endGroup, which has placed any waiting rows and so
    // made them count as children.
    if (group && group->childCount() == 0) {
        group->m_bookmark = associatedFile;
        group->setFlags(associatedFile.isNull() ? group->flags() & ~Qt::ItemIsDragEnabled
                                                : group->flags() | Qt::ItemIsDragEnabled);
    }
}

void BuildLog::cancelGroup()
{
    // Held rows become children of the group here, so deleting it below deletes them too.
    placeWaitingRows();
    BuildLogItem *group = m_currentGroup;
    if (!group)
        return;
    m_currentGroup = BuildLogItem::fromItem(group->parent());
    // The group is about to be deleted, so no pointer may keep marking it as the one to join.
    if (group == m_wholeGroup) {
        m_wholeGroup = nullptr;
        m_wholeAfter = nullptr;
    }
    // Walks up the parents from the row itself, so the group's own row counts as beneath it.
    const auto beneath = [group](const QTreeWidgetItem *item) {
        for (; item; item = item->parent())
            if (item == group)
                return true;
        return false;
    };
    // Must come before the delete: the test follows each entry's row pointer, and entries left
    // behind would point to deleted rows.
    std::erase_if(m_diagnostics, [&](const DiagnosticInfo &d) { return beneath(d.item); });
    // If two of five diagnostics go, a context of 4 lies past the remaining three and becomes -1,
    // meaning none; a context of 2 stays.
    if (m_context >= int(m_diagnostics.size()))
        m_context = -1;
    delete group;
    // The old last item may have been deleted with the group, so it is read again from the end of
    // the outer level.
    if (m_currentGroup)
        m_lastTaskItem = m_currentGroup->childCount() ? m_currentGroup->child(m_currentGroup->childCount() - 1) : nullptr;
    else
        m_lastTaskItem = m_listView->topLevelItemCount()
                             ? m_listView->topLevelItem(m_listView->topLevelItemCount() - 1)
                             : nullptr;
}

// Climbs from the open group to the outermost one, so an error in a target group inside a build
// group is counted in both. The main log sends on the counts of the outermost group only, which
// cover everything within it. A row outside any group is counted nowhere here.
void BuildLog::countIntoGroups(int level)
{
    for (BuildLogItem *g = m_currentGroup; g; g = BuildLogItem::fromItem(g->parent())) {
        g->m_bookmark.setLevel(Bookmark::Level(level));
        g->countLevel(level);
        g->update();
        if (isMainLog() && !g->parent() && buildLogServices)
            buildLogServices->setBuildErrorCounts(g->m_errors, g->m_warnings, g->m_notes);
    }
}

BuildLogItem *BuildLog::addMessage(const QString &text, int flags)
{
    m_outputLog->append(text + QLatin1Char('\n'), Qt::black);
    BuildLogItem *item = newSubItem();
    item->setMessage(text);
    applyFlags(item, flags);
    // The low eight bits of flags carry the level; addNote, addWarning and addError pass theirs
    // this way.
    const int level = flags & 0xFF;
    bool has = false;
    const QPixmap &icon = levelIcon(level, has);
    if (has)
        item->setPixmap(0, icon);
    // NotCounted keeps the level's icon on the row but leaves the counts of the groups alone.
    if (!(flags & NotCounted) && level >= Bookmark::NoLevel && level <= Bookmark::Fatal)
        countIntoGroups(level);
    item->repaintNow();
    return item;
}

BuildLogItem *BuildLog::addMessage(const QString &text)
{
    return addMessage(text, 0);
}

BuildLogItem *BuildLog::addSuccess(const QString &text, int flags)
{
    BuildLogItem *item = addMessage(text, flags);
    item->markCompleted();
    return item;
}

BuildLogItem *BuildLog::addSuccess(const QString &text)
{
    return addSuccess(text, 0);
}

BuildLogItem *BuildLog::addSuccess(const QString &text, int flags, const QDateTime &startTime, int steps)
{
    // Describes work already finished: progress equals the total, and start time and steps are set
    // before markCompleted so that the row is completed with them in place.
    BuildLogItem *item = addMessage(text, flags);
    item->m_startTime = startTime;
    item->m_totalSteps = item->m_progress = steps;
    item->markCompleted();
    return item;
}

BuildLogItem *BuildLog::addNote(const QString &text, int flags)
{
    // flags should carry no level of its own, since combining two levels with OR can yield a
    // third. The same holds for addWarning and addError.
    BuildLogItem *item = addMessage(text, flags | Bookmark::Note);
    item->markCompleted();
    return item;
}

BuildLogItem *BuildLog::addNote(const QString &text)
{
    return addNote(text, 0);
}

BuildLogItem *BuildLog::addWarning(const QString &text, int flags)
{
    BuildLogItem *item = addMessage(text, flags | Bookmark::Warning);
    item->markCompleted();
    return item;
}

BuildLogItem *BuildLog::addWarning(const QString &text)
{
    return addWarning(text, 0);
}

BuildLogItem *BuildLog::addError(const QString &text, int flags)
{
    BuildLogItem *item = addMessage(text, flags | Bookmark::Error);
    item->markCompleted();
    return item;
}

BuildLogItem *BuildLog::addError(const QString &text)
{
    return addError(text, 0);
}

BuildLogItem *BuildLog::processOutput(const QString &text, bool isErrorOutput)
{
    // A filtered line leaves no trace in the list or in the output log, and the caller gets null
    // instead of a row.
    if (m_parser && m_parser->filterOut(m_workingDirectory, m_generator, text))
        return nullptr;
    m_outputLog->append(text + QLatin1Char('\n'), Qt::black);
    // The row is made whole before it joins the list: one insertion, instead of a change
    // announced to the view for each of its fields.
    auto *item = new BuildLogItem(int(m_diagnostics.size()), false);
    item->setWordWrapping(true);
    Bookmark bookmark;
    const bool parsed = m_parser && m_parser->parse(m_workingDirectory, m_generator, text, bookmark, isErrorOutput);
    if (parsed) {
        bookmark.setField(Bookmark::Category, QStringLiteral("Build Results"));
        bookmark.setField(Bookmark::Channel, m_projectName);
        // The parsed bookmark was made just now.
        bookmark.setPublishedAtCreation();
    }
    // Decides only what the row displays. A diagnostic with an empty title, or any while the raw
    // output setting is on, shows the original text but is still counted and recorded below.
    const bool showParsed = parsed && !bookmark.title().isEmpty()
                            && !settingOn(&EnvironmentSettings::buildShowUnparsedErrorOutput);
    // A located diagnostic says where it is: file, line and column.
    if (showParsed && !bookmark.url().isEmpty() && bookmark.line() >= 1) {
        item->m_place = bookmark.field(Bookmark::File).toString() + QLatin1Char(':') + QString::number(bookmark.line());
        if (bookmark.column() >= 1)
            item->m_place += QLatin1Char(':') + QString::number(bookmark.column());
    }
    item->setMessage(showParsed ? bookmark.title() : text);
    if (parsed) {
        item->m_bookmark = bookmark;
        if (!bookmark.isNull())
            item->setFlags(item->flags() | Qt::ItemIsDragEnabled);
        // Counts the level on the row itself; countIntoGroups below starts at the open group and
        // does not count this row again.
        item->countLevel(bookmark.level());
        item->update();
    }
    // The blank icon of a row without a level's own.
    if (item->data(0, Qt::DecorationRole).isNull())
        item->setPixmap(0, *getBuildBlankIconPixmap());
    // The row may wait here, so a batch of output lines reaches the view as one insertion. It does
    // not move the selection to follow the end.
    placeItem(item, false, true);
    // Set even while the row still waits, which is how placeItem recognises that the next line
    // follows it.
    m_lastTaskItem = item;

    if (parsed) {
        const int level = bookmark.level();
        countIntoGroups(level);
        if (m_echoToErrorsWindow && buildLogServices)
            buildLogServices->addToErrorsWindow(bookmark);
        // Only diagnostics with a file and a line are tracked; the tracker later turns the
        // recorded line into the current one.
        if (!bookmark.url().isEmpty() && level >= 1 && bookmark.line() >= 1)
            m_fileLineTracker->track(bookmark.url(), bookmark.line());
        // Recorded last, so the index of the entry equals the number the row was given when it was
        // made.
        if (level >= 1)
            m_diagnostics.push_back({bookmark, item});
    }
    return item;
}

BuildLogItem *BuildLog::addResult(const Bookmark &result, int flags)
{
    // Made whole, without an icon, before it joins the list: one insertion instead of a change
    // announced for each field.
    auto *item = new BuildLogItem(int(m_diagnostics.size()), false);
    item->m_bookmark = result;
    if (!result.isNull())
        item->setFlags(item->flags() | Qt::ItemIsDragEnabled);
    item->setMessage(result.title());
    applyFlags(item, flags);
    // The row must not wait, because the loop below finds the enclosing groups through parent(),
    // which a waiting row does not have yet.
    placeItem(item, true);
    m_lastTaskItem = item;
    m_fileLineTracker->track(result.url(), result.line());
    const int level = result.level();
    // The climb starts at the row itself, so this one loop counts both the row and its groups. The
    // counts are not sent on to the services as countIntoGroups does.
    for (BuildLogItem *g = item; g; g = BuildLogItem::fromItem(g->parent())) {
        g->m_bookmark.setLevel(result.level());
        g->countLevel(level);
        g->update();
    }
    if (m_echoToErrorsWindow && buildLogServices)
        buildLogServices->addToErrorsWindow(result);
    // A result is recorded whatever its level, unlike a parsed output line, which needs level 1 or
    // higher.
    m_diagnostics.push_back({result, item});
    return item;
}

BuildLogItem *BuildLog::addResult(const Bookmark &result, int flags, int pos, int len)
{
    BuildLogItem *item = addResult(result, flags);
    item->setTextSelection(pos, len, QColor(0, 102, 204));
    return item;
}

void BuildLog::clear()
{
    // Placed while their group is still open, so the held rows are deleted with it and none is
    // left over for a later group.
    placeWaitingRows();
    m_fileLineTracker->clear();
    m_currentGroup = nullptr;
    m_lastTaskItem = nullptr;
    // A group that has not joined is not in the list view, so clearing the view would not delete
    // it.
    delete std::exchange(m_wholeGroup, nullptr);
    m_wholeAfter = nullptr;
    m_listView->clear();
    m_outputLog->clear();
    m_diagnostics.clear();
    m_editorIndex = 0;
    if (m_echoToErrorsWindow && buildLogServices) {
        buildLogServices->setBuildErrorCounts(0, 0, 0);
        buildLogServices->clearErrorsWindow();
    }
    m_context = -1;
}

void BuildLog::setPixmap(BuildLogItem *item, const QPixmap &pixmap)
{
    if (!item)
        return;
    // Remembered so that endGroup keeps this icon. A null pixmap only forgets it: the icon on
    // display stays until endGroup picks one by level.
    item->m_pixmap = pixmap;
    if (!pixmap.isNull())
        item->OmbrelListViewItem::setPixmap(0, pixmap);
}

void BuildLog::setTotalSteps(BuildLogItem *item, int steps)
{
    if (!item || item->m_totalSteps == steps)
        return;
    item->m_totalSteps = steps;
    item->repaint();
}

void BuildLog::resetTotalSteps(BuildLogItem *item, int steps)
{
    if (!item)
        return;
    // Unlike setTotalSteps, this also puts progress back to 0 and repaints when the total is
    // unchanged, so a row can be used for a second run of the same length.
    item->m_totalSteps = steps;
    item->m_progress = 0;
    item->repaint();
}

void BuildLog::setProgress(BuildLogItem *item, int progress)
{
    if (!item || item->m_progress == progress)
        return;
    item->m_progress = progress;
    item->updateTime();
    item->repaint();
}

void BuildLog::nextStep(BuildLogItem *item)
{
    if (!item)
        return;
    // Progress stops at the total: with three steps, a fourth call leaves it at 3.
    if (item->m_progress < item->m_totalSteps) {
        ++item->m_progress;
        item->updateTime();
        item->repaint();
    }
    // Steps 1 to 6 ask for the immediate repaint at 2, 4 and 6 only, which halves its cost in a
    // long run of steps.
    if (item->m_progress % 2 == 0)
        item->repaintNow();
}

void BuildLog::progressing()
{
    // Works on the main log whichever log it is called for. A group with a step total shows its
    // progress that way and gets no spinner.
    if (!buildLog || !buildLog->m_currentGroup || buildLog->m_currentGroup->m_totalSteps > 0)
        return;
    BuildLogItem *group = buildLog->m_currentGroup;
    group->m_progressing = true;
    // Twelve phases that wrap around: 10, 11, 0, 1.
    group->m_spinnerPhase = (group->m_spinnerPhase + 1) % 12;
    group->repaint();
    group->repaintNow();
}

void BuildLog::top()
{
    if (m_listView->topLevelItemCount()) {
        m_listView->scrollToItem(m_listView->topLevelItem(0));
        m_listView->setCurrentItem(m_listView->topLevelItem(0));
    }
    m_outputLog->setContentsPos(0, 0);
}

BuildLogItem *BuildLog::firstTask() const
{
    return m_listView->topLevelItemCount() ? BuildLogItem::fromItem(m_listView->topLevelItem(0)) : nullptr;
}

// The total is that of the first top-level row, which gathers the counts of the rows inside it;
// later top-level rows do not contribute. A group begun with JoinsWhenEnded is not in the list
// until it ends, so its counts are not seen before that. warnings and notes work the same way.
int BuildLog::errors() const
{
    const BuildLogItem *first = firstTask();
    return first ? first->m_errors : 0;
}

int BuildLog::warnings() const
{
    const BuildLogItem *first = firstTask();
    return first ? first->m_warnings : 0;
}

int BuildLog::notes() const
{
    const BuildLogItem *first = firstTask();
    return first ? first->m_notes : 0;
}

void BuildLog::showView(int view)
{
    m_view = view;
    setCurrentWidget(view == OutputView ? static_cast<QWidget *>(m_outputLog) : m_listView);
}

PropertyAction *const *BuildLog::getOptions(QObject *parent)
{
    // Filled once and shared by all callers, so the parent of the call that fills it is used and
    // later ones are ignored. At most four of the five entries are set, and the null after them
    // ends the list. While ::actions is null nothing is marked as made, and a later call tries
    // again.
    static PropertyAction *options[5] = {};
    static bool made = false;
    if (!made && ::actions) {
        made = true;
        int n = 0;
        // n advances only for a command that is found, so a missing one leaves no gap that would
        // end the list early.
        for (const char *name : {"BuildShowCommandLinesOn", "BuildShowRawErrorOutput", "BuildShowBuildInformation"})
            if (auto *action = qobject_cast<PropertyAction *>(::actions->command(QLatin1String(name))))
                options[n++] = action;
        if (environment && environment->buildShowErrorWindowOnBuildError)
            options[n++] = new PropertyAction(environment->buildShowErrorWindowOnBuildError, QIcon(), parent,
                                              "BuildShowErrorsWindowsOnBuildError");
    }
    return options;
}

// ---- Diagnostics ----------------------------------------------------------------------------

bool BuildLog::getFirstDiagnostic(Bookmark &bookmark)
{
    if (m_diagnostics.empty()) {
        m_editorIndex = 0;
        return false;
    }
    bookmark = m_diagnostics.front().bookmark;
    // Entry 0 has just been handed out, so getNextDiagnostic goes on with 1. With three entries it
    // returns 1 and 2, then false. This position is separate from m_context, so the walk does not
    // move the selection.
    m_editorIndex = 1;
    return true;
}

bool BuildLog::getNextDiagnostic(Bookmark &bookmark)
{
    if (m_editorIndex >= int(m_diagnostics.size()))
        return false;
    bookmark = m_diagnostics[size_t(m_editorIndex++)].bookmark;
    return true;
}

bool BuildLog::getInfo(const QString &path, int line, QString &text) const
{
    text = QString();
    for (const DiagnosticInfo &d : m_diagnostics) {
        if (d.bookmark.url() != path)
            continue;
        int l = d.bookmark.line();
        if (l >= 0)
            l = m_fileLineTracker->getLineNumber(path, l);
        if (l == line) {
            if (!text.isEmpty())
                text += QLatin1Char('\n');
            text += d.bookmark.title();
        }
    }
    return !text.isEmpty();
}

int BuildLog::findNextDiagnosticAt(int level, int start) const
{
    // Searches the given level from start, then each lower level from the beginning, skipping
    // entries without a title. With warning, error, warning at 0, 1 and 2, the search after the
    // error finds no further error and returns 0; the next one, from 1 at warning level, returns
    // 2.
    for (; level >= 0; --level, start = 0)
        for (int i = std::max(start, 0); i < int(m_diagnostics.size()); ++i)
            if (m_diagnostics[size_t(i)].bookmark.level() == level && !m_diagnostics[size_t(i)].bookmark.title().isEmpty())
                return i;
    return -1;
}

int BuildLog::findPreviousDiagnosticAt(int level, int start) const
{
    // Scans backwards within a level, and each lower level starts again from the last entry. A
    // start of -1 finds nothing at its own level and goes on to the next lower one.
    for (; level >= 0; --level, start = int(m_diagnostics.size()) - 1)
        for (int i = std::min(start, int(m_diagnostics.size()) - 1); i >= 0; --i)
            if (m_diagnostics[size_t(i)].bookmark.level() == level && !m_diagnostics[size_t(i)].bookmark.title().isEmpty())
                return i;
    return -1;
}

void BuildLog::setContext(int index)
{
    // The diagnostic's row may still be waiting, and only a row in the list can be made current
    // and scrolled to.
    placeWaitingRows();
    // Stored even when out of range: -1 means no current diagnostic, and then nothing is selected
    // or located.
    m_context = index;
    if (index < 0 || index >= int(m_diagnostics.size()))
        return;
    const DiagnosticInfo &d = m_diagnostics[size_t(index)];
    m_listView->setCurrentItem(d.item);
    m_listView->scrollToItem(d.item);
    const Bookmark &b = d.bookmark;
    int line = b.line(), column = b.column(), length = b.length();
    if (line >= 1) {
        // Maps the recorded line to where it is now. When the tracker gives no line of 1 or more,
        // line becomes 0 and column and length -1, so the file is located without a position in
        // it.
        const int mapped = m_fileLineTracker->getLineNumber(b.url(), line);
        if (mapped >= 1)
            line = mapped;
        else
            line = 0;
    }
    if (line < 1) {
        line = 0;
        column = -1;
        length = -1;
    }
    // Sends a new bookmark with the mapped line; the recorded one must keep its original line,
    // because each later lookup maps from that.
    emit locateBookmark(Bookmark(b.url(), line, column, b.title(), b.level(), b.highlight(), b.rating(),
                                 b.channel(), length));
}

void BuildLog::beginBatch()
{
    // Batches nest, and each beginBatch needs its own endBatch, which also ends one update of both
    // views.
    ++m_batchDepth;
    m_listView->beginUpdate();
    m_outputLog->beginUpdate();
}

void BuildLog::endBatch()
{
    // Only the outermost end places the held rows, and it does so before endUpdate so that the
    // insertion still falls within the held update.
    if (--m_batchDepth == 0)
        placeWaitingRows();
    m_outputLog->endUpdate(0);
    m_listView->endUpdate();
}

void BuildLog::deselect()
{
    m_listView->clearSelection();
}

void BuildLog::locateNext()
{
    const int size = int(m_diagnostics.size());
    const int current = m_context;
    int result = current;
    if (size > 0) {
        // List order with three entries goes 0, 1, 2, then -1 with the note that there are no
        // more, and the next call begins at 0 again. In severity order a search without a valid
        // context starts at Fatal.
        if (cycleMode() != 0)
            result = current + 1 >= size ? -1 : current + 1;
        else if (current < 0 || current >= size)
            result = findNextDiagnosticAt(Bookmark::Fatal, 0);
        else
            result = findNextDiagnosticAt(m_diagnostics[size_t(current)].bookmark.level(), current + 1);
    }
    setContext(result);
    if (result < 0) {
        if (isMainLog()) {
            emit note(QStringLiteral("No more errors"));
            if (buildLogServices)
                buildLogServices->clearEditorDiagnostic();
        } else {
            emit note(QStringLiteral("No more tags"));
        }
        deselect();
    }
}

void BuildLog::locatePrevious()
{
    const int size = int(m_diagnostics.size());
    const QList<QTreeWidgetItem *> selected = m_listView->selectedItems();
    BuildLogItem *sel = selected.isEmpty() ? nullptr : BuildLogItem::fromItem(selected.first());
    // Stepping back starts from the selected row, so a click on a row moves the starting point. In
    // severity mode the level to search still comes from m_context. With no diagnostics and no
    // selection this is -1, which leads to the note below.
    const int s = sel ? sel->rtti() : size - 1;
    int result = s;
    if (size > 0) {
        if (cycleMode() != 0)
            result = s - 1;
        else if (m_context < 0 || m_context >= size)
            result = findPreviousDiagnosticAt(Bookmark::Fatal, std::min(s + 1, size - 1));
        else
            result = findPreviousDiagnosticAt(m_diagnostics[size_t(m_context)].bookmark.level(), s - 1);
    }
    setContext(result);
    if (result < 0) {
        if (isMainLog()) {
            emit note(QStringLiteral("No previous errors"));
            if (buildLogServices)
                buildLogServices->clearEditorDiagnostic();
        } else {
            emit note(QStringLiteral("No previous tags"));
        }
        deselect();
    }
}

void BuildLog::locateResult(BuildLogItem *item)
{
    // Rows without a file, such as plain messages, locate nothing. Unlike setContext, this leaves
    // m_context alone, so locateNext goes on from where it was.
    if (!item || item->m_bookmark.url().isEmpty())
        return;
    const Bookmark &b = item->m_bookmark;
    int line = b.line();
    if (line >= 1)
        line = m_fileLineTracker->getLineNumber(b.url(), line);
    emit locateBookmark(Bookmark(b.url(), line, b.column(), b.title(), b.level()));
}

void BuildLog::fileLinesChanged(const QString &filename, int line, int delta)
{
    // Line changes must be reported here for getInfo, setContext and locateResult to find
    // diagnostics whose lines have moved.
    m_fileLineTracker->changed(filename, line, delta);
}

void BuildLog::taskDoubleClicked(QTreeWidgetItem *item)
{
    locateResult(BuildLogItem::fromItem(item));
}

void BuildLog::taskMouseButtonPressed(int button, QTreeWidgetItem *item, const QPoint &pos, int col)
{
    BuildLogItem *task = BuildLogItem::fromItem(item);
    // Only a left press in the message column of a top-level row with children can toggle it.
    if (button != 1 || col != 0 || !task || task->parent() || task->childCount() == 0)
        return;
    // Top-level rows have no branch decoration, so the left edge of the row serves to open and
    // close it: a press at x 29 toggles, one at 30 does not.
    if (mapFromGlobal(pos).x() <= 29)
        task->setOpen(!task->isOpen());
}

// ---- Commands -------------------------------------------------------------------------------

void BuildLog::copy()
{
    const QList<QTreeWidgetItem *> selected = m_listView->selectedItems();
    if (selected.isEmpty())
        return;
    QApplication::clipboard()->setText(selected.first()->text(0));
}

void BuildLog::copyAll()
{
    QStringList lines;
    // Each level below the top adds two spaces, so a row two groups deep is indented by four. The
    // walk covers closed groups too, and only the message column is copied.
    const std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int indent) {
        lines.append(QString(indent, QLatin1Char(' ')) + item->text(0));
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), indent + 2);
    };
    for (int i = 0; i < m_listView->topLevelItemCount(); ++i)
        walk(m_listView->topLevelItem(i), 0);
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

void BuildLog::taskContextMenuRequested(QTreeWidgetItem *item, const QPoint &pos, int)
{
    OmbrelPopupMenu menu(this);
    if (item)
        menu.addAction(QIcon(*getEditCopyPixmap()), QStringLiteral("&Copy Line"), this, &BuildLog::copy);
    menu.addAction(QStringLiteral("Copy &All"), this, &BuildLog::copyAll);
    menu.addAction(QStringLiteral("Clea&r"), this, &BuildLog::clear);
    BuildLogItem *task = BuildLogItem::fromItem(item);
    QAction *locate = nullptr;
    // The locate entry has no slot: its action is compared with the chosen one after the menu
    // closes. It stays null for rows without a file.
    if (task && !task->m_bookmark.url().isEmpty()) {
        menu.addSeparator();
        QString text = QStringLiteral("&Locate \"") + task->m_bookmark.path().fileName() + QLatin1Char('"');
        if (task->m_bookmark.line() >= 1)
            text += QStringLiteral(", line ") + QString::number(task->m_bookmark.line());
        locate = menu.addAction(text);
    }
    // These commands concern the build, so other logs do not offer them; a command that is not
    // registered is left out.
    if (isMainLog() && ::actions) {
        menu.addSeparator();
        for (const char *name : {"BuildShowCommandLinesOn", "BuildShowBuildInformation", "BuildShowRawErrorOutput"})
            if (QAction *action = ::actions->command(QLatin1String(name)))
                menu.addAction(action);
    }
    QAction *chosen = menu.exec(pos);
    // A dismissed menu returns null, which would equal a null locate, hence the first test. After
    // "Clear" the row is deleted, but chosen then differs from locate and task is not used.
    if (chosen && chosen == locate)
        locateResult(task);
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("BuildLog::locateBookmark", "build log locate to the main window",
           "double-click and F4 on a build-log error open nothing",
           [] { return seams::isConnected("BuildLog::locateBookmark"); });
