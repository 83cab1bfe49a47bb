/*
 * Converts Gregorian dates to day numbers and back in integer arithmetic, and words dates for
 * display. Both conversions rely on floorDiv, so days before the epoch round the same way as later
 * ones, and both step over the year 0 that QDate lacks. friendlyDate and coarseDate compare a date
 * with the given today, and the first matching case wins, so the order of their tests matters.
 */
#include "foundation/QAzDate.h"

#include <cmath>
#include <cstdint>

namespace {

// Division rounded towards minus infinity (the calendar formulas need floor, not truncation).
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    // C++ division truncates: -7 / 2 gives -3 with a remainder, and the differing signs lower it
    // to -4.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

double QAzDate::julianDayNumber() const
{
    if (!m_date.isValid())
        return 0;
    // QDate has no year 0: 1 BC is year -1. The formula counts years astronomically.
    std::int64_t y = m_date.year();
    if (y < 0)
        ++y;
    const std::int64_t m = m_date.month();
    const std::int64_t d = m_date.day();
    // Months counted from March of the year -4800.
    const std::int64_t k = 12 * y + m + 57597;
    // March is 0 and February 11, which puts the leap day at the year's end.
    const std::int64_t kMod12 = k - 12 * floorDiv(k, 12);
    // k / 48 adds a leap day every 4 years, k / 1200 drops the century ones and k / 4800 restores
    // every 400th. 2000-01-01 has k = 81598: 2481941 + 1 + 1699 - 32083 + 16 - 67 + 38 = 2451545.
    const std::int64_t jdn = floorDiv(365 * k + 2 * kMod12 + 7, 12) + d + floorDiv(k, 48) - 32083
                             + floorDiv(k, 4800) - floorDiv(k, 1200) + 38;
    return double(jdn);
}

QDate QAzDate::gregorianDate(double dayNumber)
{
    if (!std::isfinite(dayNumber))
        return QDate();
    const double whole = std::floor(dayNumber);
    // Well inside both QDate's range and the int64 arithmetic below.
    if (whole < -1.0e12 || whole > 1.0e12)
        return QDate();
    // Fliegel and Van Flandern's inverse.
    const std::int64_t j = std::int64_t(whole);
    std::int64_t l = j + 68569;
    // 400 years have 146097 days, so n counts centuries; 2451545 gives 68.
    const std::int64_t n = floorDiv(4 * l, 146097);
    l = l - floorDiv(146097 * n + 3, 4);
    const std::int64_t i = floorDiv(4000 * (l + 1), 1461001);
    l = l - floorDiv(1461 * i, 4) + 31;
    const std::int64_t jj = floorDiv(80 * l, 2447);
    const std::int64_t day = l - floorDiv(2447 * jj, 80);
    // January and February come out as jj 11 and 12; l = 1 then carries them into the next year.
    l = floorDiv(jj, 11);
    const std::int64_t month = jj + 2 - 12 * l;
    std::int64_t year = 100 * (n - 49) + i + l;
    if (year <= 0)
        --year; // astronomical year 0 is QDate's -1 (1 BC)
    // Still needed after the first range check: 1.0e12 days are about 2.7 billion years, more than
    // an int holds.
    if (year < INT32_MIN || year > INT32_MAX)
        return QDate();
    return QDate(int(year), int(month), int(day));
}

QString QTx::friendlyDate(const QDate &date, bool shortForm, const QDate &today)
{
    if (!date.isValid())
        return QString();
    if (date == today)
        return QStringLiteral("Today");
    if (date == today.addDays(-1))
        return QStringLiteral("Yesterday");
    if (date.weekNumber() == today.weekNumber() && date.year() == today.year())
        return date.toString(QStringLiteral("dddd"));
    if (date.year() != today.year())
        return date.toString(QStringLiteral("MMM yyyy"));
    return date.toString(shortForm ? QStringLiteral("MMM") : QStringLiteral("MMM d"));
}

QString QTx::coarseDate(const QDate &date, int *group, const QDate &today)
{
    auto result = [group](const char *text, int number) {
        if (group)
            *group = number;
        return QString::fromLatin1(text);
    };
    // Must come first: daysTo gives 0 for an invalid date, which would read as "Today".
    if (!date.isValid())
        return result("Ancient", -100);
    const qint64 daysBefore = date.daysTo(today); // positive for past dates
    if (daysBefore < 0)
        return result("Future", 1);
    if (daysBefore == 0)
        return result("Today", 0);
    if (daysBefore == 1)
        return result("Yesterday", -1);
    if (daysBefore <= 6)
        return result("Last Seven Days", -2);
    // Monday of today's week; k counts from it, so -7 to -1 is the whole week before.
    const QDate monday = today.addDays(-(today.dayOfWeek() - 1));
    const qint64 k = monday.daysTo(date);
    if (k >= -7 && k <= -1)
        return result("Last Week", -10);
    if (k >= -14 && k <= -8)
        return result("Two Weeks Ago", -20);
    if (k >= -21 && k <= -15)
        return result("Three Weeks Ago", -30);
    const QDate lastOfPreviousMonth = today.addDays(-today.day());
    const QDate firstOfPreviousMonth = lastOfPreviousMonth.addDays(-(lastOfPreviousMonth.day() - 1));
    if (date >= firstOfPreviousMonth)
        return result("Last Month", -40);
    if (daysBefore < 365)
        return result("Older", -50);
    return result("Ancient", -100);
}

QString QTx::shortDateTime(const QDateTime &dateTime)
{
    const QDate d = dateTime.date();
    const QTime t = dateTime.time();
    if (!d.isValid() || !t.isValid())
        return QStringLiteral("(not available)");
    return QString::asprintf("%02d/%02d/%02d %02d:%02d", d.day(), d.month(), d.year(), t.hour(),
                             t.minute());
}
