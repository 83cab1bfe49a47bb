// Two line lists side by side (or one above the other), aligned line for line by the line
// difference engine, the differing lines coloured, with a legend, a status line and stepping
// from difference to difference. In merge mode a third pane collects a merged text.
#pragma once

#include "ide/toolwindows/core/Diff.h"
#include "ui/docking/output/TextLogWidget.h"

#include <QStringList>
#include <QWidget>

#include <utility>
#include <vector>

class DiffDisplayWidget;
class OmbrelPopupMenu;
class QLabel;

class DiffTextView : public TextLogWidget
{
    Q_OBJECT

public:
    // Which keep slot the pane's "&Keep Change" entry calls.
    enum Side { LeftSide, RightSide, MergedSide };
    DiffTextView(DiffDisplayWidget *owner, Side side, QWidget *parent, const char *name);

    // Colour codes of the rows: drawn bold, so in the bright half of the palette.
    enum Code { Unchanged = 37, ChangedCode = 31, InsertedCode = 32, DeletedCode = 34 };
    // One numbered row: the line number right-aligned in four columns, a blank, the text.
    void addLine(int number, int code, const QString &text);
    // A row that shows nothing, level with a row of the other pane.
    void addFiller();

    // The context menu the pane shows (the caller deletes it).
    OmbrelPopupMenu *makeContextMenu();
    QColor selectionBackgroundColor() const override { return Qt::lightGray; }
    // Selected rows keep their own colours on the selection background.
    QColor selectionForegroundColor() const override { return QColor(); }
    bool displaySelection() const override { return true; }
    // Rows written since the last clear.
    int rows() const { return m_rows; }
    void clear() override;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    int m_numberWidth = 4;
    DiffDisplayWidget *m_owner;
    Side m_side;
    int m_rows = 0;
};

class DiffDisplayWidget : public QWidget
{
    Q_OBJECT

public:
    DiffDisplayWidget(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {},
                      bool merge = false);

    // Compares the two lists and shows the result; the first difference is located once
    // control returns to the event loop.
    void setup(const QStringList &left, const QStringList &right);
    int numberOfDifferentLines() const { return int(m_ranges.size()); }
    int currentDifference() const { return m_current; }
    // [first row, row after the last) of each difference.
    const std::vector<std::pair<int, int>> &differenceRows() const { return m_ranges; }
    const QList<DiffEntry> &entries() const { return m_entries; }
    QString statusText() const;

    DiffTextView *leftPane() const { return m_left; }
    DiffTextView *rightPane() const { return m_right; }
    DiffTextView *mergedPane() const { return m_merged; }
    // The merged text so far, and with the lines after the last difference added.
    QStringList mergedLines() const { return m_mergedLines; }
    QStringList finishedMerge() const;

public slots:
    void locateDifference();
    void nextDifference();
    void prevDifference();
    void keepLeftChange();
    void keepRightChange();
    void viewSideBySide();
    void viewAboveAndBelow();

signals:
    void note(const QString &text);
    void message(const QString &text);

protected slots:
    void setContentsPos(int x, int y);
    void selectionChanged();

private:
    void scrollOther(TextLogWidget *from, int x, int y);
    void clearOther(TextLogWidget *from);
    void layOut(bool sideBySide);
    void appendMerged(const QStringList &lines);

    Diff m_engine;
    DiffTextView *m_left = nullptr;
    DiffTextView *m_merged = nullptr;
    DiffTextView *m_right = nullptr;
    std::vector<std::pair<int, int>> m_ranges;
    std::vector<int> m_kinds;
    QList<DiffEntry> m_entries;
    QStringList m_leftLines;
    QStringList m_rightLines;
    int m_current = 0;
    QLabel *m_status = nullptr;
    QLabel *m_legend[3] = {};
    // Merge mode: the merged lines, and the left lines (1-based, exclusive) already taken.
    QStringList m_mergedLines;
    int m_mergedLeft = 1;
    int m_keptFor = -1;
};
