// Julian day numbers for the script engine's Date object, and the date texts of lists and views.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// A Gregorian date with conversion to and from Julian Day Numbers (proleptic Gregorian calendar).
class QAzDate
{
public:
    QAzDate() = default;
    QAzDate(const QDate &date) : m_date(date) {}
    // An impossible date gives the null date, as QDate does.
    QAzDate(int year, int month, int day) : m_date(year, month, day) {}

    const QDate &date() const { return m_date; }
    bool isNull() const { return m_date.isNull(); }

    // The Julian Day Number of the date (2000-01-01 gives 2451545), a whole number held in a
    // double. Years before 1 AD are counted astronomically (1 BC is year 0), so the result equals
    // QDate::toJulianDay. The null date gives 0.
    double julianDayNumber() const;

    // The Gregorian date of the whole part (floor) of a day number: the inverse of
    // julianDayNumber. A day number that is not finite or lies outside QDate's range gives the
    // null date.
    static QDate gregorianDate(double dayNumber);

private:
    QDate m_date;
};

// A date and time value beside QAzDate.
class QAzDateTime
{
public:
    QAzDateTime() = default;
    QAzDateTime(const QDateTime &dateTime) : m_dateTime(dateTime) {}
    QAzDateTime(const QDate &date, const QTime &time) : m_dateTime(date, time) {}

    const QDateTime &dateTime() const { return m_dateTime; }
    QAzDate date() const { return QAzDate(m_dateTime.date()); }

private:
    QDateTime m_dateTime;
};

// Date texts of the host services. "today" defaults to the current local date; tests pass a
// fixed one. None of them fails.
namespace QTx {

// "Today", "Yesterday", the weekday name for a date in the current ISO week, "MMM yyyy" for
// another year, else "MMM" (short form) or "MMM d". An invalid date gives the empty text.
QString friendlyDate(const QDate &date, bool shortForm, const QDate &today = QDate::currentDate());

// Coarse age group for grouping lists by date, from "Future" (group 1) through "Today" (0),
// "Yesterday" (-1), "Last Seven Days" (-2), "Last Week" (-10), "Two Weeks Ago" (-20),
// "Three Weeks Ago" (-30), "Last Month" (-40), "Older" (-50) to "Ancient" (-100). The group
// number is stored only when a pointer is given. An invalid (never set) date is "Ancient".
QString coarseDate(const QDate &date, int *group = nullptr, const QDate &today = QDate::currentDate());

// "dd/mm/yyyy hh:mm", or "(not available)" unless both date and time are valid.
QString shortDateTime(const QDateTime &dateTime);

} // namespace QTx
