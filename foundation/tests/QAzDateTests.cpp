/*
 * Checks the wording of dates ("Today", "Last Week", "Mar 5") and the conversion between dates and
 * Julian day numbers. The wording tests run tables that pass in the day to count from, so the
 * results do not depend on the clock. The day numbers are compared with the date command and then
 * with Qt's own count over a long range, and each number is also turned back into its date.
 */
#include "foundation/QAzDate.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QStringList>

using dravo::test::runTool;

namespace {

// A Wednesday, so that the week tests reach back across two weekends.
const QDate wednesday(2026, 12, 16);

TEST(QAzDate, CoarseDateGroupsAgeFromNewestToOldest)
{
    struct Case {
        const char *name;
        QDate today;
        QDate date;
        const char *text;
        // Falls as the date gets older, from 1 for the future down to -100 for a year or more, so
        // sorting by it keeps the headings in order of age.
        int group;
    };
    // Order of the tests matters where groups overlap. Seen from Wednesday 16 December, Sunday the
    // 13th belongs to the previous Monday-to-Sunday week but is only 3 days back, so "Last Seven
    // Days" wins. 30 November is in the previous month, yet the week group "Two Weeks Ago" wins
    // over "Last Month".
    const Case cases[] = {
        {"tomorrow", wednesday, wednesday.addDays(1), "Future", 1},
        {"far future", wednesday, QDate(2030, 1, 1), "Future", 1},
        {"today", wednesday, wednesday, "Today", 0},
        {"yesterday", wednesday, wednesday.addDays(-1), "Yesterday", -1},
        {"last sunday, 3 days ago", wednesday, QDate(2026, 12, 13), "Last Seven Days", -2},
        {"6 days ago", wednesday, wednesday.addDays(-6), "Last Seven Days", -2},
        {"last week's tuesday, 8 days ago", wednesday, QDate(2026, 12, 8), "Last Week", -10},
        {"last week's monday, 9 days ago", wednesday, QDate(2026, 12, 7), "Last Week", -10},
        {"sunday 10 days ago", wednesday, QDate(2026, 12, 6), "Two Weeks Ago", -20},
        {"monday 16 days ago", wednesday, QDate(2026, 11, 30), "Two Weeks Ago", -20},
        {"sunday 17 days ago", wednesday, QDate(2026, 11, 29), "Three Weeks Ago", -30},
        {"monday 23 days ago", wednesday, QDate(2026, 11, 23), "Three Weeks Ago", -30},
        {"first of previous month", wednesday, QDate(2026, 11, 1), "Last Month", -40},
        {"last day of month before", wednesday, QDate(2026, 10, 31), "Older", -50},
        {"200 days ago", wednesday, wednesday.addDays(-200), "Older", -50},
        {"364 days ago", wednesday, wednesday.addDays(-364), "Older", -50},
        {"365 days ago", wednesday, wednesday.addDays(-365), "Ancient", -100},
        {"a little over a year ago", wednesday, wednesday.addDays(-380), "Ancient", -100},
        // In January the previous month lies in the previous year.
        {"december seen from january", QDate(2027, 1, 31), QDate(2026, 12, 1), "Last Month", -40},
        // Seen from a Monday, yesterday (a Sunday) is still "Yesterday", not "Last Week".
        {"yesterday across the week", QDate(2026, 12, 14), QDate(2026, 12, 13), "Yesterday", -1},
        // Seen from a Sunday, the Monday 6 days ago is in the current week.
        {"monday seen from sunday", QDate(2026, 12, 20), QDate(2026, 12, 14), "Last Seven Days", -2},
        {"never set", wednesday, QDate(), "Ancient", -100},
    };
    for (const Case &c : cases) {
        // Starts with a value that no case expects, so a call that leaves the group unwritten
        // fails.
        int group = 12345;
        EXPECT_EQ(QTx::coarseDate(c.date, &group, c.today), QLatin1String(c.text)) << c.name;
        EXPECT_EQ(group, c.group) << c.name;
        // The group pointer is optional: null must give the same text.
        EXPECT_EQ(QTx::coarseDate(c.date, nullptr, c.today), QLatin1String(c.text)) << c.name;
    }
}

TEST(QAzDate, FriendlyDateNamesRecentDays)
{
    struct Case {
        const char *name;
        QDate today;
        QDate date;
        bool shortForm;
        const char *text;
    };
    // "Yesterday" is tested before week and year: 31 December 2026 seen from 1 January 2027 is in
    // the same week but another year, and is still "Yesterday". The short form only drops the day
    // number within the current year. An invalid date gives an empty text here, where coarseDate
    // says "Ancient".
    const Case cases[] = {
        {"today", wednesday, wednesday, false, "Today"},
        {"yesterday", wednesday, wednesday.addDays(-1), false, "Yesterday"},
        {"yesterday in previous week", QDate(2026, 12, 14), QDate(2026, 12, 13), false, "Yesterday"},
        {"yesterday in previous year", QDate(2027, 1, 1), QDate(2026, 12, 31), true, "Yesterday"},
        {"same week", wednesday, QDate(2026, 12, 14), false, "Monday"},
        {"same week, future", wednesday, QDate(2026, 12, 19), true, "Saturday"},
        {"same year", wednesday, QDate(2026, 3, 5), false, "Mar 5"},
        {"same year, short", wednesday, QDate(2026, 3, 5), true, "Mar"},
        {"other year", wednesday, QDate(2025, 12, 16), false, "Dec 2025"},
        {"other year, short", wednesday, QDate(2019, 7, 4), true, "Jul 2019"},
        {"invalid", wednesday, QDate(), false, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QTx::friendlyDate(c.date, c.shortForm, c.today), QLatin1String(c.text))
            << c.name;
}

TEST(QAzDate, ShortDateTimeNeedsBothParts)
{
    EXPECT_EQ(QTx::shortDateTime(QDateTime(QDate(2026, 12, 17), QTime(9, 5))),
              QLatin1String("17/12/2026 09:05"));
    // Day and month are padded to two digits but the year is not, and seconds are cut off, not
    // rounded: 23:59:59 stays 23:59.
    EXPECT_EQ(QTx::shortDateTime(QDateTime(QDate(999, 1, 2), QTime(23, 59, 59))),
              QLatin1String("02/01/999 23:59"));
    EXPECT_EQ(QTx::shortDateTime(QDateTime()), QLatin1String("(not available)"));
    EXPECT_EQ(QTx::shortDateTime(QDateTime(QDate(), QTime(9, 5))),
              QLatin1String("(not available)"));
}

// GNU date counts seconds since 1970-01-01 in the proleptic Gregorian calendar; the day number
// is seconds / 86400 + 2440588.
TEST(QAzDate, JulianDayNumberAgreesWithGnuDate)
{
    DRAVO_REQUIRE_TOOL("date");
    // Fifteen chosen dates sit at the edges: both sides of the 1582 calendar change, the leap day
    // of 2000, the end of February in 1900, which has none, and both sides of 1970. The loop below
    // adds 35 more, from year 37 to 7211, with days no higher than 28 so that each one exists in
    // its month.
    QList<QDate> dates = {QDate(1582, 10, 15), QDate(1582, 10, 14), QDate(1970, 1, 1),
                          QDate(1969, 12, 31), QDate(2000, 1, 1),   QDate(2000, 2, 29),
                          QDate(1900, 2, 28),  QDate(1900, 3, 1),   QDate(2100, 3, 1),
                          QDate(1600, 2, 29),  QDate(1, 1, 1),      QDate(9999, 12, 31),
                          QDate(2026, 12, 17), QDate(1858, 11, 17), QDate(2038, 1, 19)};
    // Spread the rest over the centuries with varying months and days.
    for (int i = 0; dates.size() < 50; ++i)
        dates.append(QDate(37 + i * 211, 1 + (i * 5) % 12, 1 + (i * 7) % 28));

    // One line for each date, in list order, because output line i is later matched with dates[i].
    QByteArray input;
    for (const QDate &d : std::as_const(dates))
        input += d.toString(Qt::ISODate).toLatin1() + " 00:00:00\n";
    // One run of date for all of them: write the list to a file for -f.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString list = dir.filePath(QStringLiteral("dates.txt"));
    dravo::test::writeFile(list, input);
    // With -u the midnights are read as UTC. In local time the zone offset would enter the seconds
    // and they would no longer be whole days.
    const auto r = runTool(QStringLiteral("date"), {QStringLiteral("-u"), QStringLiteral("-f"), list,
                                                    QStringLiteral("+%s")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), dates.size());
    for (qsizetype i = 0; i < dates.size(); ++i) {
        bool ok = false;
        const qint64 seconds = lines[i].toLongLong(&ok);
        ASSERT_TRUE(ok) << lines[i].constData();
        // The division below truncates towards zero, which is exact only for whole days.
        // 1969-12-31 gives -86400 seconds, so -1 day and number 2440587.
        ASSERT_EQ(seconds % 86400, 0);
        const double expected = double(seconds / 86400 + 2440588);
        EXPECT_EQ(QAzDate(dates[i]).julianDayNumber(), expected) << qPrintable(dates[i].toString(Qt::ISODate));
        EXPECT_EQ(QAzDate::gregorianDate(expected), dates[i]) << qPrintable(dates[i].toString(Qt::ISODate));
    }
}

TEST(QAzDate, GregorianDateInvertsDayNumbers)
{
    EXPECT_EQ(QAzDate(1582, 10, 15).julianDayNumber(), 2299161.0);
    EXPECT_EQ(QAzDate(2000, 1, 1).julianDayNumber(), 2451545.0);
    // The fraction is cut off downwards, not rounded: 2451544.999 is still the last day of 1999.
    EXPECT_EQ(QAzDate::gregorianDate(2299161.7), QDate(1582, 10, 15));
    EXPECT_EQ(QAzDate::gregorianDate(2451544.999), QDate(1999, 12, 31));

    // Qt counts the same days; across the era boundary (no year 0) and far back.
    for (qint64 jd = -400000; jd < 3000000; jd += 997) {
        // The odd step of 997 days lands on changing weekdays, days and months, so the range is
        // sampled without testing every day.
        const QDate d = QDate::fromJulianDay(jd);
        ASSERT_EQ(QAzDate(d).julianDayNumber(), double(jd)) << jd;
        // Half a day is added to require rounding down for negative numbers too: -399999.5 must
        // give day -400000, while truncation would give -399999, one day late.
        ASSERT_EQ(QAzDate::gregorianDate(double(jd) + 0.5), d) << jd;
    }
    // Qt has no year 0, so this is the day directly before 1 January of year 1.
    EXPECT_EQ(QAzDate::gregorianDate(double(QDate(-1, 12, 31).toJulianDay())), QDate(-1, 12, 31));
    EXPECT_EQ(QAzDate::gregorianDate(double(QDate(1, 1, 1).toJulianDay())), QDate(1, 1, 1));

    // Nonsense in gives the null date, never a crash.
    EXPECT_TRUE(QAzDate::gregorianDate(std::numeric_limits<double>::quiet_NaN()).isNull());
    EXPECT_TRUE(QAzDate::gregorianDate(std::numeric_limits<double>::infinity()).isNull());
    // Finite, but far beyond any 64-bit integer, so the range has to be checked before the number
    // is converted.
    EXPECT_TRUE(QAzDate::gregorianDate(1e300).isNull());
    EXPECT_TRUE(QAzDate(2026, 2, 30).isNull());
    // 0.0 also lies within the range of real day numbers, so a null date is recognised by isNull,
    // not by this value.
    EXPECT_EQ(QAzDate().julianDayNumber(), 0.0);
}

} // namespace
