/*
 * Draws and times the rows of the task list. A top-level row is painted here as a two-line task
 * card, while a nested row leaves its painting and height to the base list item. Each row holds
 * its own counts, steps, flags and status; updateTime turns the start time and steps into the
 * elapsed and rate texts that statusLine and the card show. Those texts are an estimate of the
 * time left until m_completed is set, so that flag must be set before updateTime is called for the
 * final figures. Painting also changes state: it can complete a bare row, and it stores the cut
 * texts that data returns as the tool tip.
 */
#include "buildsystem/gui/BuildLogItem.h"

#include "buildsystem/gui/BuildLog.h"
#include "buildsystem/gui/BuildRun.h"
#include "foundation/TextUtils.h"
#include "foundation/images/ImageGetters.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/styles/OmbrelLinearGradient.h"
#include "ui/toolkit/styles/OmbrelOffice2007Style.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>

#include <algorithm>
#include <climits>

#include <cmath>

// Replaces the wall clock that updateTime reads through now(). While it is set, updateTime also
// keeps to millisecond timing, even for byte cards. startClock reads the system time directly.
QDateTime (*BuildLogItem::s_now)() = nullptr;
qint64 (*BuildLogItem::s_nanoseconds)() = nullptr;

namespace {

QDateTime now()
{
    return BuildLogItem::s_now ? BuildLogItem::s_now() : QDateTime::currentDateTime();
}

// The values count from the first call, not from any calendar time, so only the difference between
// two of them means anything.
qint64 nanosecondsNow()
{
    if (BuildLogItem::s_nanoseconds)
        return BuildLogItem::s_nanoseconds();
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.nsecsElapsed();
}

// Four fifths of the base size in whole points, but at least 8: 12 gives 9, and 9 gives 7, raised
// to 8. A font sized in pixels reports a point size of -1, and 10 is taken as its base.
QFont smallFont(const QFont &base)
{
    QFont font = base;
    const int size = base.pointSize() > 0 ? base.pointSize() : 10;
    font.setPointSize(4 * size / 5 > 8 ? 4 * size / 5 : 8);
    return font;
}

// The clamp comes before the cast because a negative int would turn into a huge unsigned size.
QString sizeText(int value)
{
    return kbSize(unsigned(std::max(value, 0)), SizeUnitDecimal, QStringLiteral("B"), true, false);
}

} // namespace

// Cuts off rather than rounds, and shows less detail as times grow: 9340 ms gives "9.3s", 59999
// gives "59s" and 83000 gives "1:23s". Minutes are not split into hours.
QString buildLogTimeText(qint64 t)
{
    if (t <= 9999)
        return qCommaize(long(t / 1000)) + QLatin1Char('.') + qCommaize(long((t / 100) % 10)) + QLatin1Char('s');
    if (t <= 59999)
        return qCommaize(long(t / 1000)) + QLatin1Char('s');
    return QString::asprintf("%d:%02ds", int((t / 1000) / 60), int((t / 1000) % 60));
}

// From one second up it hands over to buildLogTimeText in milliseconds. Below that, 2500000 ns
// gives "2.50 ms" and 12340000 gives "12.3 ms"; a negative span counts as zero.
QString buildLogFineTimeText(qint64 nanoseconds)
{
    if (nanoseconds >= 1000000000)
        return buildLogTimeText(nanoseconds / 1000000);
    const double ms = double(std::max<qint64>(nanoseconds, 0)) / 1e6;
    return QString::number(ms, 'f', ms < 10 ? 2 : 1) + QStringLiteral(" ms");
}

// The start is stored twice so that updateTime can tell whether m_startTime is still the one taken
// here. If it has since been given another value, m_startNanoseconds no longer matches it and the
// fine clock is not used.
void BuildLogItem::startClock()
{
    m_startTime = QDateTime::currentDateTime();
    m_clockStartTime = m_startTime;
    m_startNanoseconds = nanosecondsNow();
}

BuildLogItem::BuildLogItem(QTreeWidget *view, QTreeWidgetItem *after, int diagnosticIndex)
    : OmbrelListViewItem(view, after, {}, Type)
{
    init(diagnosticIndex);
}

BuildLogItem::BuildLogItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, int diagnosticIndex)
    : OmbrelListViewItem(parent, after, {}, Type)
{
    init(diagnosticIndex);
}

BuildLogItem::BuildLogItem(QTreeWidget *view, int diagnosticIndex) : OmbrelListViewItem(view, {}, Type)
{
    init(diagnosticIndex);
}

BuildLogItem::BuildLogItem(QTreeWidgetItem *parent, int diagnosticIndex) : OmbrelListViewItem(parent, {}, Type)
{
    init(diagnosticIndex);
}

// Makes a row that belongs to no view yet. Without blankIcon only the index is stored and column 0
// gets no placeholder pixmap.
BuildLogItem::BuildLogItem(int diagnosticIndex, bool blankIcon) : OmbrelListViewItem(QStringList(), Type)
{
    if (blankIcon)
        init(diagnosticIndex);
    else
        m_diagnosticIndex = diagnosticIndex;
}

void BuildLogItem::init(int diagnosticIndex)
{
    m_diagnosticIndex = diagnosticIndex;
    setPixmap(0, *getBuildBlankIconPixmap());
}

// The type check is what makes the static_cast valid: null and rows of another item type both give
// null.
BuildLogItem *BuildLogItem::fromItem(QTreeWidgetItem *item)
{
    return item && item->type() == Type ? static_cast<BuildLogItem *>(item) : nullptr;
}

// Relies on the list being a direct child widget of its BuildLog. A row outside any view, or in a
// view with another parent, gives null, so callers must check.
BuildLog *BuildLogItem::log() const
{
    QTreeWidget *view = treeWidget();
    return view ? qobject_cast<BuildLog *>(view->parentWidget()) : nullptr;
}

// The column text is rebuilt before the width is reported as changed. The height depends on the
// text only when it wraps, so only then is it invalidated.
void BuildLogItem::setMessage(const QString &text)
{
    m_text = text;
    update();
    widthChanged();
    if (wordWrapping())
        invalidateHeight();
}

// A second call does nothing, so the time of the first completion stands.
void BuildLogItem::markCompleted()
{
    if (m_completed)
        return;
    // Must come before updateTime, which would otherwise compute the time left instead of the time
    // taken.
    m_completed = true;
    updateTime();
    m_status = QStringLiteral("Completed");
}

// A fatal diagnostic is counted as an error too, so m_errors already includes m_fatals and the two
// must not be added up. Levels not listed change no count.
void BuildLogItem::countLevel(int level)
{
    switch (level) {
    case Bookmark::Find: ++m_finds; break;
    case Bookmark::Note: ++m_notes; break;
    case Bookmark::Warning: ++m_warnings; break;
    case Bookmark::Error: ++m_errors; break;
    case Bookmark::Fatal:
        ++m_fatals;
        ++m_errors;
        break;
    default: break;
    }
}

// Paints a top-level row at once instead of waiting for the event loop, when its log asks for
// immediate updates. A row that is not visible has an empty rectangle and is skipped. Pending
// events other than user input may run before this returns, so callers can find the log changed
// afterwards.
void BuildLogItem::repaintNow()
{
    if (parent())
        return;
    BuildLog *owner = log();
    if (!owner || !owner->immediateUpdate())
        return;
    QTreeWidget *view = treeWidget();
    const QRect rect = view->visualItemRect(this);
    if (!rect.isEmpty()) {
        view->viewport()->repaint(QRect(0, rect.top(), view->viewport()->width(), rect.height()));
        // Inside a build run the walk gives the thread back to the event loop itself.
        if (!BuildRun::current())
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

// Rebuilds what column 0 shows from the fields. A row without children takes the icon and
// background of its worst diagnostic and puts its place before the text, as in "main.cpp:
// message"; a row with children shows the bare text, and its counts appear as badges instead.
void BuildLogItem::update()
{
    if (childCount() == 0) {
        // A pixmap given to the row itself wins over the severity icons.
        if (m_pixmap.isNull()) {
            if (m_fatals || m_errors)
                setPixmap(0, *getSmallErrorIconPixmap());
            else if (m_warnings)
                setPixmap(0, *getSmallWarningIconPixmap());
            else if (m_notes)
                setPixmap(0, *getSmallInfoIconPixmap());
        }
        setText(0, m_place.isEmpty() ? m_text : m_place + QStringLiteral(": ") + m_text);
        if (m_errors)
            setTextBackgroundStyle(0, 0xF10);
        else if (m_warnings)
            setTextBackgroundStyle(0, 0xF04);
    } else {
        setText(0, m_text);
    }
}

// Refreshes m_elapsedText and m_rateText and asks for a repaint; does nothing for a row without
// StartClock.
void BuildLogItem::updateTime()
{
    if (!(m_flags & BuildLog::StartClock))
        return;
    // A card that counts bytes is timed by the fine clock (when its start is the clock's own and
    // no test holds the millisecond clock): its time and rate are the measured ones.
    if ((m_flags & BuildLog::StepsAreBytes) && m_completed && !s_now && m_startNanoseconds >= 0
        && m_startTime == m_clockStartTime) {
        // At least 1 ns, since the rate divides by it.
        const qint64 ns = std::max<qint64>(nanosecondsNow() - m_startNanoseconds, 1);
        m_elapsedText = buildLogFineTimeText(ns);
        const double rate = double(m_totalSteps) * 1e9 / double(ns);
        // sizeText takes an int, so the rate is capped before the cast: 6000000 bytes in 2 ms is
        // 3000000000 a second and is shown as INT_MAX bytes.
        m_rateText = QStringLiteral("%1/s").arg(sizeText(int(std::min(rate + 0.5, double(INT_MAX)))));
        repaint();
        return;
    }
    const QDateTime current = now();
    // The difference in time of day can be negative, and the days make up for it. From 23:59:59 to
    // 00:00:01 the next day is -86398000 + 86400000 = 2000 ms.
    qint64 e = qint64(m_startTime.time().msecsTo(current.time()))
               + qint64(86400000) * m_startTime.date().daysTo(current.date());
    // A job that ends within the same millisecond still needs a time above zero to give a rate.
    if (e == 0)
        e = 1;
    qint64 t = e;
    // Time left, taking the steps to come to be as slow as those so far. With 3 of 10 steps done
    // after 8000 ms it is 8000 / 4 * 7 = 14000 ms. The step in progress counts as one, which also
    // avoids dividing by zero before the first step is done.
    if (!m_completed)
        t = qint64(double(e) / double(m_progress + 1) * double(m_totalSteps - m_progress));
    m_elapsedText = buildLogTimeText(t);
    // The rate is shown only once completed, when t is the elapsed time; t never divides by 0.
    const qint64 r = t > 0 ? qint64(1000.0 * m_totalSteps / double(t) + 0.5) : 0;
    if (m_flags & BuildLog::StepsAreFiles)
        m_rateText = QStringLiteral("%1 files/s").arg(r);
    else if (m_flags & BuildLog::StepsAreTargets)
        m_rateText = QStringLiteral("%1 targets/s").arg(r);
    else if (m_flags & BuildLog::StepsAreProjects)
        m_rateText = QStringLiteral("%1 projects/s").arg(r);
    else if (m_flags & BuildLog::StepsAreBytes)
        m_rateText = QStringLiteral("%1/s").arg(sizeText(int(std::min<qint64>(r, INT_MAX))));
    else
        m_rateText = QString();
    repaint();
}

// A card is two lines of the view's font plus 8 pixels, so a font 16 high gives 40. paintTaskCard
// divides this height between its title and second line.
void BuildLogItem::setupHeight()
{
    if (parent()) {
        OmbrelListViewItem::setupHeight();
        return;
    }
    // A row outside any view is measured when it joins one (nor is a row made outside the
    // list, to be placed in a group, a task card).
    const QTreeWidget *view = treeWidget();
    if (!view)
        return;
    setHeight(2 * QFontMetrics(view->font()).height() + 8);
}

// Index 0 is errors, 1 warnings and 2 notes. A zero count, another column or a row without
// children gives a null pixmap, which the painting loop skips without leaving a gap.
QPixmap BuildLogItem::badge(int column, int index) const
{
    if (column != 0 || childCount() == 0)
        return QPixmap();
    QString label;
    if (index == 0 && m_errors)
        label = m_errors == 1 ? QStringLiteral("1 Error") : QStringLiteral("%1 Errors").arg(m_errors);
    else if (index == 1 && m_warnings)
        label = m_warnings == 1 ? QStringLiteral("1 Warning") : QStringLiteral("%1 Warnings").arg(m_warnings);
    else if (index == 2 && m_notes)
        label = m_notes == 1 ? QStringLiteral("1 Note") : QStringLiteral("%1 Notes").arg(m_notes);
    if (label.isEmpty())
        return QPixmap();
    const QTreeWidget *view = treeWidget();
    QFont font = view ? view->font() : QApplication::font();
    // A pixel-sized font has point size -1, which scales to 0, and setPointSize needs a value
    // above zero.
    font.setPointSize(std::max(1, int(font.pointSize() * 0.9)));
    const bool focused = view && view->hasFocus();
    return OmbrelLinearGradient::badgeGradient(focused, isSelected(), isHovering())
        .statusPixmap(label, font, 5, 0);
}

// The step count with its time: "3 of 10, ETA 14s" while running, "500 files in 2.0s" when
// completed. m_elapsedText holds an estimate or a duration depending on m_completed, and the words
// before it follow the same flag.
QString BuildLogItem::statusLine() const
{
    QString s;
    if (m_flags & BuildLog::StepsAreFiles)
        s = m_completed ? QStringLiteral("%1 files").arg(m_totalSteps)
                        : QStringLiteral("%1 of %2").arg(m_progress).arg(m_totalSteps);
    else if (m_flags & BuildLog::StepsAreTargets)
        s = m_completed ? QStringLiteral("%1 targets").arg(m_totalSteps)
                        : QStringLiteral("%1 of %2").arg(m_progress).arg(m_totalSteps);
    else if (m_flags & BuildLog::StepsAreProjects)
        s = m_completed ? QStringLiteral("%1 projects").arg(m_totalSteps)
                        : QStringLiteral("%1 of %2").arg(m_progress).arg(m_totalSteps);
    else if (m_flags & BuildLog::StepsAreBytes)
        s = m_completed ? sizeText(m_totalSteps)
                        : QStringLiteral("%1 of %2").arg(sizeText(m_progress), sizeText(m_totalSteps));
    else if (m_totalSteps != 0)
        s = QStringLiteral("%1 of %2").arg(m_progress).arg(m_totalSteps);
    // Without steps there is nothing to estimate. A completed row then replaces any text built
    // above, such as "0 files", with "Completed in" and its time.
    if (m_totalSteps != 0)
        s += (m_completed ? QStringLiteral(" in ") : QStringLiteral(", ETA ")) + m_elapsedText;
    else if (m_completed)
        s = QStringLiteral("Completed in ") + m_elapsedText;
    return s;
}

// The card changes pen, brush and font, so the painter is saved and restored around it to keep
// those from reaching the next cell.
void BuildLogItem::paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment)
{
    if (parent()) {
        OmbrelListViewItem::paintCell(painter, palette, column, width, alignment);
        return;
    }
    painter->save();
    paintTaskCard(painter, palette, column, width);
    painter->restore();
}

// A row is running while no visible row lies below it and it has no status. Otherwise it has
// failed if it counted an error or if the level in the low byte of its flags is above 3, and
// succeeded if neither holds. A row outside any view is never running.
BuildLogItem::Outcome BuildLogItem::outcome() const
{
    const QTreeWidget *view = treeWidget();
    if (view && !view->itemBelow(this) && m_status.isEmpty())
        return Outcome::Running;
    if (m_errors != 0 || (m_flags & 0xFF) > 3)
        return Outcome::Failed;
    return Outcome::Succeeded;
}

// Adds two things to the base item's data for top-level rows: a tool tip on column 0 with the
// texts the last painting had to cut, and a spoken summary on column 1, such as "failed, Linking,
// 2 errors, 1 warning".
QVariant BuildLogItem::data(int column, int role) const
{
    if (role == Qt::ToolTipRole && column == 0 && !parent() && !m_cutTexts.isEmpty())
        return m_cutTexts;
    if (role != Qt::AccessibleTextRole || column != 1 || parent())
        return OmbrelListViewItem::data(column, role);
    const Outcome shown = outcome();
    QStringList parts{shown == Outcome::Running  ? QStringLiteral("running")
                      : shown == Outcome::Failed ? QStringLiteral("failed")
                                                 : QStringLiteral("succeeded")};
    // The second line as painted, without painting's own completion of a bare row.
    QString second = m_status;
    // The last row at the deepest level stands for the current work, the same choice paintTaskCard
    // makes for its second line.
    if (second.isEmpty() && childCount() > 0) {
        const QTreeWidgetItem *leaf = child(childCount() - 1);
        while (leaf->childCount() > 0)
            leaf = leaf->child(leaf->childCount() - 1);
        second = leaf->type() == Type ? static_cast<const BuildLogItem *>(leaf)->m_text : leaf->text(0);
    }
    if (!second.isEmpty())
        parts << second;
    if (m_errors > 0)
        parts << (m_errors == 1 ? QStringLiteral("1 error") : QStringLiteral("%1 errors").arg(m_errors));
    if (m_warnings > 0)
        parts << (m_warnings == 1 ? QStringLiteral("1 warning") : QStringLiteral("%1 warnings").arg(m_warnings));
    return parts.join(QLatin1String(", "));
}

// Column 1 holds progress, times and the result; column 0 holds the icon, title, second line and
// badges. Coordinates are relative to the cell, with W and H as its size.
void BuildLogItem::paintTaskCard(QPainter *p, const QPalette &palette, int column, int W)
{
    QTreeWidget *view = treeWidget();
    const int H = height();
    const QRect cell(0, 0, W, H);

    // Background.
    bool highlighted = false;
    const bool office = view && dynamic_cast<OmbrelOffice2007Style *>(view->style());
    // The current row in a focused list takes precedence over hovering. Under other styles neither
    // is drawn and the card keeps the plain base colour.
    if (office && view->currentItem() == this && view->hasFocus()) {
        paintSelected(p, palette, cell);
        highlighted = true;
    } else if (office && isHovering()) {
        OmbrelLinearGradient hover(27);
        hover.setColorAt(OmbrelLinearGradient::BorderLeft, QColor());
        hover.setColorAt(OmbrelLinearGradient::BorderRight, QColor());
        hover.drawGradientDown(p, cell);
        highlighted = true;
    } else {
        p->fillRect(cell, palette.color(QPalette::Base));
    }

    const QFont small = smallFont(p->font());
    const int fh = QFontMetrics(small).height();

    if (column == 1) {
        p->setPen(palette.color(QPalette::Text));
        // The line that separates the status text above from the rate below. A progress bar moves
        // it down to H - 4, which leaves no room for a rate, but the rate is drawn only on
        // completed rows and those have no bar.
        int m = H / 2;
        if (m_totalSteps > 0 && !m_completed) {
            const int x = (W - 160) / 2;
            const int y = (H - 14 - fh - 4) / 2;
            p->setPen(QColor(164, 191, 229));
            p->setBrush(Qt::NoBrush);
            p->drawRect(x, y, 159, 13);
            // The frame is 160 pixels wide and leaves 158 inside: 3 of 10 steps fill 158 * 3 / 10
            // = 47 and leave 111. The product is taken in 64 bits so large byte counts don't
            // overflow, and progress below zero or past the total stays within the frame.
            const int done = int(std::min<qint64>(158, qint64(158) * std::max(m_progress, 0) / m_totalSteps));
            if (done > 0)
                OmbrelLinearGradient(48).drawGradientDown(p, QRect(x + 1, y + 1, done, 12));
            if (158 - done > 0)
                OmbrelLinearGradient(50).drawGradientDown(p, QRect(x + 1 + done, y + 1, 158 - done, 12));
            p->setPen(palette.color(QPalette::Text));
            m = H - 4;
        }
        if (m_flags & BuildLog::StartClock) {
            const QString s = statusLine();
            if (!s.isEmpty()) {
                p->setFont(small);
                p->drawText(QRect(QPoint(10, m - fh - 1), QPoint(W - 1, m - 2)),
                            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, s);
            }
            if (m_completed && !m_rateText.isEmpty()) {
                QFont bold = small;
                bold.setWeight(QFont::Bold);
                p->setFont(bold);
                p->drawText(QRect(QPoint(10, m + 1), QPoint(W - 1, m + fh)),
                            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_rateText);
            }
        }
        if (m_progressing && !m_completed) {
            const QPointF centre(W - 25, H / 2);
            const int inner = (H - 10) / 4, outer = (H - 10) / 2;
            for (int i = 0; i < 12; ++i) {
                // The factor comes to about 0.5236 radians, or 30 degrees, so the twelve spokes
                // make a full circle and raising the phase by one turns it by one spoke. The greys
                // run from 128 to 216, which makes the turning visible.
                const double a = (i + m_spinnerPhase) * 188.495556 / 360.0;
                const int g = 128 + 8 * i;
                p->setPen(QPen(QColor(g, g, g), 3));
                p->drawLine(QPointF(centre.x() + int(std::cos(a) * inner), centre.y() + int(std::sin(a) * inner)),
                            QPointF(centre.x() + int(std::cos(a) * outer), centre.y() + int(std::sin(a) * outer)));
            }
        }
        // While the row runs, only the worse kind is shown: any errors hide the warning count.
        if (!m_completed && (m_errors > 0 || m_warnings > 0)) {
            const bool errors = m_errors > 0;
            const QString label = QStringLiteral(" %1 ").arg(errors ? m_errors : m_warnings);
            const QPixmap pill = OmbrelLinearGradient(errors ? 0xF10 : 0xF04).statusPixmap(label, small, 5, 0);
            p->drawPixmap(W - 11 - pill.width(), m - 2 - pill.height(), pill);
        }
        // The result box shows the first count that isn't zero, in the order errors, warnings,
        // finds, and "OK" when there is none. A completed row with no time and none of these
        // counts gets no box.
        if (m_completed && (!m_elapsedText.isEmpty() || m_errors || m_warnings || m_finds)) {
            int gradient = 0xF1C;
            QString label = QStringLiteral("OK");
            if (m_errors > 0) {
                gradient = 0xF10;
                label = QString::number(m_errors);
            } else if (m_warnings > 0) {
                gradient = 0xF04;
                label = QString::number(m_warnings);
            } else if (m_finds > 0) {
                gradient = 0xF18;
                label = QString::number(m_finds);
            }
            p->drawPixmap(W - 40, 5, OmbrelLinearGradient(gradient).statusPixmap(30, H - 10, label, small));
        }
    } else {
        p->setPen(palette.color(QPalette::Text));
        const Outcome shown = outcome();
        const QPixmap *icon = shown == Outcome::Running  ? getTaskInProgressIconPixmap()
                              : shown == Outcome::Failed ? getTaskRedCrossPixmap()
                                                         : getTaskGreenTickPixmap();
        p->drawPixmap(7, 4, *icon);
        const int iw = icon->width();

        QString s = m_status;
        if (s.isEmpty()) {
            if (childCount() > 0) {
                QTreeWidgetItem *leaf = child(childCount() - 1);
                while (leaf->childCount() > 0)
                    leaf = leaf->child(leaf->childCount() - 1);
                if (BuildLogItem *l = fromItem(leaf))
                    s = l->m_text;
                else
                    s = leaf->text(0);
            } else if (view->indexOfTopLevelItem(this) + 1 < view->topLevelItemCount() && !m_completed) {
                // A row with no children and no status is taken as finished once another top-level
                // row follows it. This happens during painting, and the status set here keeps it
                // from happening again.
                m_completed = true;
                updateTime();
                m_status = QStringLiteral("Completed");
                s = m_status;
            }
        }
        QFont title = p->font();
        title.setWeight(QFont::Bold);
        p->setFont(title);
        // Texts wider than the column end in an ellipsis; the row's tool tip gives them whole.
        const int room = std::max(0, W - (iw + 13) - 4);
        // The rectangles below reach past the right edge of the cell, so it is this cut to room
        // that keeps the text inside.
        const QString titleShown = QFontMetrics(title).elidedText(m_text, Qt::ElideRight, room);
        p->drawText(QRect(iw + 13, 2, W - 13, H / 2), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    titleShown);
        QFont second = p->font();
        second.setWeight(QFont::Normal);
        second.setPointSize(small.pointSize());
        p->setFont(second);
        const QString secondShown = QFontMetrics(second).elidedText(s, Qt::ElideRight, room);
        p->drawText(QRect(iw + 13, H / 2, W - 13, H / 2 - 2), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    secondShown);
        // Emptied when both lines fit, so the tool tip goes away once the column is wide enough.
        m_cutTexts = titleShown == m_text && secondShown == s ? QString()
                     : s.isEmpty()                            ? m_text
                                                              : m_text + QLatin1Char('\n') + s;
        // The badges are placed after the text as drawn, so the cut version is the one to measure.
        s = secondShown;
        if (m_completed) {
            int x = iw + 13 + QFontMetrics(second).horizontalAdvance(s) + 8;
            for (int index = 0; index < 3; ++index) {
                const QPixmap b = badge(column, index);
                if (b.isNull())
                    continue;
                x += 8;
                // Centres the badge on the lower half of the card: with H = 40 and a badge 14
                // high, y is (60 - 14) / 2 = 23 and its middle is at 30.
                p->drawPixmap(x, (3 * H / 2 - b.height()) / 2, b);
                x += b.width();
            }
        }
        if (childCount() > 0)
            p->drawPixmap(20, H - 16, isExpanded() ? *getFolderArrowOpenPixmap() : *getFolderArrowClosedPixmap());
    }

    // A thin line separates the card from the row above; the first row has none, and a highlighted
    // card goes without it.
    if (itemAbove() && !highlighted) {
        p->setPen(QColor(240, 240, 240));
        p->drawLine(0, 0, W - 1, 0);
    }
}
