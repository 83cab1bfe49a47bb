/*
 * Shows two texts in panes whose rows line up, and can build a merged text from them. setup runs
 * the diff, writes both panes with blank fillers opposite unmatched lines, and records a row range
 * for each difference. An index of the current difference drives the rest: next and previous move
 * it, locateDifference selects its rows and brings the merged text up to it, and the keep slots
 * add one side's lines. Diff entries count lines from 1, while rows and list indexes count from 0.
 * Signals are blocked where one pane moves another, so they do not answer each other.
 */
#include "ide/toolwindows/DiffDisplayWidget.h"

#include "foundation/gui/TextUtilsGui.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimer>

DiffTextView::DiffTextView(DiffDisplayWidget *owner, Side side, QWidget *parent, const char *name)
    : TextLogWidget(parent, name)
    , m_owner(owner)
    , m_side(side)
{
    setCaretStyle(NoCaret);
    setAlwaysShowHorizontalScrollBar(true);
    // addLine puts escape codes into the text to colour it, and these must not show as characters.
    setEscapeCodesUserVisible(false);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setFont(monospaceFont(-1));
    // Readable on the base colour: the bright greens and blues of a terminal are too light.
    setPaletteColor(1, true, QColor(205, 0, 0));
    setPaletteColor(2, true, QColor(0, 140, 0));
    setPaletteColor(4, true, QColor(0, 0, 220));
}

// The line break goes in front of each row but the first, so the pane never ends in an empty row
// that its neighbour lacks. The number is right-aligned to m_numberWidth, and the closing code
// stops the colour from running on. The text is joined on after formatting, so percent signs in it
// stay as they are.
void DiffTextView::addLine(int number, int code, const QString &text)
{
    const QString prefix = QString::asprintf("%*d \x1b[1;%dm", m_numberWidth, number, code);
    append((m_rows == 0 ? QString() : QStringLiteral("\n")) + prefix + text + QStringLiteral("\x1b[0m"));
    ++m_rows;
}

void DiffTextView::addFiller()
{
    // A fresh pane's first line is already there, empty.
    if (m_rows != 0)
        append(QStringLiteral("\n"));
    // Counted even when nothing was appended, so that the next line starts with a line break and
    // leaves the first row blank.
    ++m_rows;
}

// The row count must go back to 0 with the text, or the first new line would start with a line
// break.
void DiffTextView::clear()
{
    TextLogWidget::clear();
    m_rows = 0;
}

// Builds a new menu on each call for the state of the moment; the caller deletes it. Moving
// between differences is offered from two on, locating from one on, and keeping a change only when
// there is a merged pane.
OmbrelPopupMenu *DiffTextView::makeContextMenu()
{
    auto *menu = new OmbrelPopupMenu(this);
    addContextMenuItems(menu);
    const int differences = m_owner->numberOfDifferentLines();
    if (differences >= 1) {
        menu->addSeparator();
        if (differences >= 2) {
            menu->addAction(tr("&Next Difference"), m_owner, &DiffDisplayWidget::nextDifference);
            menu->addAction(tr("P&revious Difference"), m_owner, &DiffDisplayWidget::prevDifference);
        }
        menu->addAction(tr("&Locate Difference"), m_owner, &DiffDisplayWidget::locateDifference);
    }
    if (m_owner->mergedPane()) {
        menu->addSeparator();
        QAction *keep = menu->addAction(tr("&Keep Change"));
        if (m_side == LeftSide)
            connect(keep, &QAction::triggered, m_owner, &DiffDisplayWidget::keepLeftChange);
        else if (m_side == RightSide)
            connect(keep, &QAction::triggered, m_owner, &DiffDisplayWidget::keepRightChange);
    }
    // Must follow the last addAction, so that it covers every entry.
    menu->removeAccelerators();
    return menu;
}

void DiffTextView::contextMenuEvent(QContextMenuEvent *event)
{
    // exec returns only when the menu has closed, so it can be deleted right after.
    OmbrelPopupMenu *menu = makeContextMenu();
    menu->exec(event->globalPos());
    delete menu;
}

DiffDisplayWidget::DiffDisplayWidget(QWidget *parent, const char *name, Qt::WindowFlags flags, bool merge)
    : QWidget(parent, flags)
{
    setObjectName(QString::fromLatin1(name));
    m_left = new DiffTextView(this, DiffTextView::LeftSide, this, "diff-left-pane");
    if (merge)
        m_merged = new DiffTextView(this, DiffTextView::MergedSide, this, "diff-merged-pane");
    m_right = new DiffTextView(this, DiffTextView::RightSide, this, "diff-right-pane");
    const QString square(QChar(0x25A0));
    m_legend[0] = new QLabel(square + tr(" Deleted"), this);
    m_legend[1] = new QLabel(square + tr(" Changed"), this);
    m_legend[2] = new QLabel(square + tr(" Inserted"), this);
    m_status = new QLabel(this);
    m_status->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (DiffTextView *pane : {m_left, m_merged, m_right}) {
        // The merged pane is null unless merging was asked for.
        if (!pane)
            continue;
        connect(pane, &TextLogWidget::contentsMoving, this, [this, pane](int x, int y) { scrollOther(pane, x, y); });
        connect(pane, &TextLogWidget::selectionChanged, this, [this, pane] { clearOther(pane); });
    }
    viewSideBySide();
}

QString DiffDisplayWidget::statusText() const
{
    return m_status->text();
}

// Writes both panes so that row n on the left faces row n on the right. Every branch below must
// add the same number of rows to each pane, since one row counter serves both.
void DiffDisplayWidget::setup(const QStringList &left, const QStringList &right)
{
    m_entries = m_engine.diff(left, right);
    m_leftLines = left;
    m_rightLines = right;
    m_left->clear();
    m_right->clear();
    const int count = int(m_entries.size());
    m_status->setText(count == 0 ? tr("Files are identical")
                      : count == 1 ? tr("Files have 1 difference")
                                   : tr("Files have %1 differences").arg(count));
    m_left->setEnsureCaretVisibleOnAppend(false);
    m_right->setEnsureCaretVisibleOnAppend(false);
    m_ranges.clear();
    m_kinds.clear();
    m_mergedLeft = 1;
    m_keptFor = -1;

    m_left->beginUpdate();
    m_right->beginUpdate();
    // i and j are the next left and right line to write, counted from 1; r is the next row,
    // counted from 0. Only writes to the left pane advance r.
    int i = 1;
    int j = 1;
    int r = 0;
    auto leftLine = [&](int code) { m_left->addLine(i, code, m_leftLines[i - 1]); ++i; ++r; };
    auto rightLine = [&](int code) { m_right->addLine(j, code, m_rightLines[j - 1]); ++j; };
    for (const DiffEntry &e : std::as_const(m_entries)) {
        m_kinds.push_back(e.kind);
        while (i < e.leftStart)
            leftLine(DiffTextView::Unchanged);
        while (j < e.rightStart)
            rightLine(DiffTextView::Unchanged);
        int first = r;
        switch (e.kind) {
        // For an insertion, leftStart is the left line it follows, or 0 if it comes before the
        // first. With left A, B and right A, X, B the entry has leftStart 1 and rightStart 2: A is
        // written on the left, then a filler opposite X.
        case DiffEntry::Inserted:
            while (j <= e.rightEnd)
                rightLine(DiffTextView::InsertedCode);
            if (e.leftStart != 0)
                leftLine(DiffTextView::Unchanged);
            // Taken again because the left line just written comes before the insertion. In the
            // example above the range is rows 1 to 2.
            first = r;
            for (int k = e.rightStart; k <= e.rightEnd; ++k, ++r)
                m_left->addFiller();
            break;
        // The mirror case: rightStart is the right line before the gap, or 0 if the deletion is at
        // the very top.
        case DiffEntry::Deleted:
            while (i <= e.leftEnd)
                leftLine(DiffTextView::DeletedCode);
            if (e.rightStart != 0)
                rightLine(DiffTextView::Unchanged);
            for (int k = e.leftStart; k <= e.leftEnd; ++k)
                m_right->addFiller();
            break;
        default: {
            while (i <= e.leftEnd)
                leftLine(DiffTextView::ChangedCode);
            while (j <= e.rightEnd)
                rightLine(DiffTextView::ChangedCode);
            const int nL = e.leftEnd - e.leftStart;
            const int nR = e.rightEnd - e.rightStart;
            for (int k = 0; k < std::max(nL, nR) - nL; ++k, ++r)
                m_left->addFiller();
            for (int k = 0; k < std::max(nL, nR) - nR; ++k)
                m_right->addFiller();
            break;
        }
        }
        // The end is exclusive: r already stands on the row after the difference.
        m_ranges.emplace_back(first, r);
    }
    while (i <= int(m_leftLines.size()))
        leftLine(DiffTextView::Unchanged);
    while (j <= int(m_rightLines.size()))
        rightLine(DiffTextView::Unchanged);
    m_left->endUpdate(TextLogWidget::RepaintNow | TextLogWidget::ScrollBarsChanged);
    m_right->endUpdate(TextLogWidget::RepaintNow | TextLogWidget::ScrollBarsChanged);
    {
        // Without the blockers, moving one pane would emit contentsMoving and scrollOther would
        // move the other in turn.
        const QSignalBlocker blockLeft(m_left);
        const QSignalBlocker blockRight(m_right);
        m_left->setContentsPos(0, 0);
        m_right->setContentsPos(0, 0);
    }

    m_current = 0;
    if (!m_ranges.empty())
        QTimer::singleShot(0, this, &DiffDisplayWidget::locateDifference);
    else
        emit note(tr("Files are identical"));
}

void DiffDisplayWidget::locateDifference()
{
    if (m_ranges.empty() || m_current >= int(m_ranges.size()))
        return;
    const auto [first, last] = m_ranges[size_t(m_current)];
    for (DiffTextView *pane : {m_left, m_right}) {
        // Selecting in one pane would otherwise reach clearOther and wipe the selection just made
        // in the other.
        const QSignalBlocker block(pane);
        pane->setSelection(TextLogPosition{first, 0}, TextLogPosition{last, 0});
        pane->setContentsCenterLine((first + last) / 2);
    }
    const int kind = m_kinds[size_t(m_current)];
    emit message(kind == DiffEntry::Deleted ? tr("Lines deleted")
                 : kind == DiffEntry::Inserted ? tr("Lines inserted")
                                               : tr("Lines changed"));
    if (m_merged) {
        // The left lines up to the current difference join the merged text once.
        const DiffEntry &e = m_entries[m_current];
        const int before = e.kind == DiffEntry::Inserted ? e.leftStart + 1 : e.leftStart;
        QStringList lines;
        while (m_mergedLeft < before && m_mergedLeft <= int(m_leftLines.size()))
            lines << m_leftLines[m_mergedLeft++ - 1];
        appendMerged(lines);
    }
}

void DiffDisplayWidget::nextDifference()
{
    // The size is cast to int before 1 is taken off, as an unsigned 0 - 1 would wrap to a huge
    // number.
    if (m_ranges.empty() || m_current >= int(m_ranges.size()) - 1) {
        emit note(tr("No more differences"));
        return;
    }
    ++m_current;
    locateDifference();
}

void DiffDisplayWidget::prevDifference()
{
    if (m_current == 0) {
        emit note(tr("No previous differences"));
        return;
    }
    --m_current;
    locateDifference();
}

// Keeps the list that finishedMerge starts from and the text in the pane in step. An empty list
// returns early, since joining it would still add a blank line.
void DiffDisplayWidget::appendMerged(const QStringList &lines)
{
    if (!m_merged || lines.isEmpty())
        return;
    m_mergedLines << lines;
    m_merged->append(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void DiffDisplayWidget::keepLeftChange()
{
    if (!m_merged || m_ranges.empty())
        return;
    const DiffEntry &e = m_entries[m_current];
    // An insertion has no lines on the left, so there is nothing to keep.
    if (e.kind != DiffEntry::Deleted && e.kind != DiffEntry::Changed)
        return;
    appendMerged(m_leftLines.mid(e.leftStart - 1, e.leftEnd - e.leftStart + 1));
    m_mergedLeft = std::max(m_mergedLeft, e.leftEnd + 1);
}

void DiffDisplayWidget::keepRightChange()
{
    if (!m_merged || m_ranges.empty())
        return;
    const DiffEntry &e = m_entries[m_current];
    if (e.kind != DiffEntry::Inserted && e.kind != DiffEntry::Changed)
        return;
    appendMerged(m_rightLines.mid(e.rightStart - 1, e.rightEnd - e.rightStart + 1));
    // A change replaces its left lines, so these are skipped. An insertion replaces none, and the
    // position stays where it is.
    if (e.kind == DiffEntry::Changed)
        m_mergedLeft = std::max(m_mergedLeft, e.leftEnd + 1);
}

QStringList DiffDisplayWidget::finishedMerge() const
{
    // Left lines past the last difference that the merge did not reach yet.
    QStringList out = m_mergedLines;
    int from = m_mergedLeft;
    if (!m_entries.isEmpty()) {
        const DiffEntry &last = m_entries.last();
        from = std::max(from, last.kind == DiffEntry::Inserted ? last.leftStart + 1 : last.leftEnd + 1);
    }
    for (int k = from; k <= int(m_leftLines.size()); ++k)
        out << m_leftLines[k - 1];
    return out;
}

void DiffDisplayWidget::setContentsPos(int x, int y)
{
    scrollOther(m_left, x, y);
}

void DiffDisplayWidget::selectionChanged()
{
    clearOther(m_left);
}

// The left and merged panes move the right one, and the right pane moves the left.
void DiffDisplayWidget::scrollOther(TextLogWidget *from, int x, int y)
{
    TextLogWidget *other = from == m_right ? static_cast<TextLogWidget *>(m_left) : m_right;
    m_left->beginUpdate();
    m_right->beginUpdate();
    {
        const QSignalBlocker block(other);
        other->setContentsPos(x, y);
    }
    m_left->endUpdate(TextLogWidget::RepaintNow);
    m_right->endUpdate(TextLogWidget::RepaintNow);
}

// Keeps a user's selection to one of the two outer panes; selecting in the merged pane leaves both
// alone.
void DiffDisplayWidget::clearOther(TextLogWidget *from)
{
    if (from == m_merged)
        return;
    TextLogWidget *other = from == m_right ? static_cast<TextLogWidget *>(m_left) : m_right;
    const QSignalBlocker block(other);
    other->invalidateSelection();
}

void DiffDisplayWidget::layOut(bool sideBySide)
{
    // A widget holds only one layout, so the old one must go before a new one is set. Deleting it
    // leaves the panes and labels alive, as they are children of the widget. On the first call it
    // is null.
    delete layout();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panes = new QBoxLayout(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    panes->addWidget(m_left);
    panes->addSpacing(15);
    if (m_merged) {
        // Stacked, the merged pane is only hidden: it still exists and appendMerged goes on
        // filling it.
        m_merged->setVisible(sideBySide);
        if (sideBySide) {
            panes->addWidget(m_merged);
            panes->addSpacing(15);
        }
    }
    panes->addWidget(m_right);
    outer->addLayout(panes, 100);
    outer->addSpacing(5);
    auto *legend = new QHBoxLayout;
    legend->setSpacing(10);
    for (QLabel *label : m_legend)
        legend->addWidget(label);
    legend->addStretch(10);
    legend->addWidget(m_status);
    outer->addLayout(legend);
    updateGeometry();
}

void DiffDisplayWidget::viewSideBySide()
{
    layOut(true);
}

void DiffDisplayWidget::viewAboveAndBelow()
{
    layOut(false);
}
