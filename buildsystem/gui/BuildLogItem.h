// One row of the build log's task list. A top-level row is a task card painted over both
// columns (outcome icon, bold title, status line, count badges, progress bar or spinner, times,
// rate and a result pill); rows below it are plain list lines with an icon and a tint.
#pragma once

#include "foundation/Bookmark.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"

#include <QDateTime>
#include <QPixmap>
#include <QString>

class BuildLog;

class BuildLogItem : public OmbrelListViewItem
{
public:
    static constexpr int Type = OmbrelListViewItem::Type + 1;

    // Inserted after `after` (first when it is null); diagnosticIndex: the size of the log's
    // diagnostic list now.
    BuildLogItem(QTreeWidget *view, QTreeWidgetItem *after, int diagnosticIndex);
    BuildLogItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, int diagnosticIndex);
    // Appended as the last row of the view or the group (no search for a row to follow).
    BuildLogItem(QTreeWidget *view, int diagnosticIndex);
    BuildLogItem(QTreeWidgetItem *parent, int diagnosticIndex);
    // Outside any view, to be filled and then inserted in one step; without the blank icon
    // when the maker gives the row its icon itself.
    explicit BuildLogItem(int diagnosticIndex, bool blankIcon = true);

    static BuildLogItem *fromItem(QTreeWidgetItem *item);

    // The position in the log's diagnostic list (the list size when the item was made).
    int rtti() const { return m_diagnosticIndex; }

    void setMessage(const QString &text);
    const QString &message() const { return m_text; }
    // Completes the item (status "Completed", times fixed); nothing when already completed.
    void markCompleted();
    bool completed() const { return m_completed; }
    void countLevel(int level);
    // Repaints a top-level item synchronously while its log updates immediately.
    void repaintNow();
    // Brings column 0 (icon, text, tint) up to date after a change of the text or counts.
    void update();
    // Recomputes the elapsed or remaining time and the rate of a timed item.
    void updateTime();
    void setupHeight() override;
    QPixmap badge(int column, int index) const override;
    void paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment) override;
    // A task card's painted column 1 as accessible text: its outcome ("running", "failed" or
    // "succeeded", as the outcome icon shows it), its second line and its error and warning
    // counts, comma-separated.
    QVariant data(int column, int role) const override;

    enum class Outcome { Running, Failed, Succeeded };
    // What the outcome icon of a task card shows.
    Outcome outcome() const;

    // The log that shows the item, or null.
    BuildLog *log() const;

    // The flags word: the level in the low byte and the bits of BuildLog::Flags.
    int m_fatals = 0;
    int m_errors = 0;
    int m_warnings = 0;
    int m_notes = 0;
    int m_finds = 0;
    int m_flags = 0;
    int m_diagnosticIndex = 0;
    int m_spinnerPhase = 0;
    bool m_progressing = false;
    bool m_completed = false;
    QDateTime m_startTime;
    // The fine clock's reading when startClock set m_startTime (to that value).
    qint64 m_startNanoseconds = -1;
    QDateTime m_clockStartTime;
    QString m_text;
    // The texts of the card the last paint had to cut (its title, then its second line; empty
    // when both fitted): the row's tool tip shows them whole.
    mutable QString m_cutTexts;
    // Where a diagnostic of the tool output is ("main.c:20:5"), shown before its text.
    QString m_place;
    QString m_status;
    QString m_elapsedText;
    QString m_rateText;
    QPixmap m_pixmap;
    Bookmark m_bookmark;
    int m_totalSteps = 0;
    int m_progress = 0;

    // Starts the item's clock now: m_startTime and the fine clock that times the work of a card
    // that counts bytes (a download of a few hundred bytes takes a fraction of a millisecond).
    void startClock();

    // Testing hooks: the clock that updateTime reads (null means the current time; a test that
    // sets it times every card to the millisecond), and the fine clock in nanoseconds (null: the
    // system's monotonic clock).
    static QDateTime (*s_now)();
    static qint64 (*s_nanoseconds)();

private:
    void init(int diagnosticIndex);
    QString statusLine() const;
    void paintTaskCard(QPainter *painter, const QPalette &palette, int column, int width);
};

// The time texts of a task: t in milliseconds.
QString buildLogTimeText(qint64 t);
// The time text of a card that counts bytes, from nanoseconds: under a second in milliseconds
// ("0.41 ms", "412.5 ms"), else as buildLogTimeText.
QString buildLogFineTimeText(qint64 nanoseconds);
