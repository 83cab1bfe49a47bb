#include "script/ESNativeDate.h"

#include "script/ESContext.h"
#include "script/ESString.h"

#include <cmath>
#include <ctime>

namespace {

constexpr double MsPerDay = 86400000.0;
// 14 September 1752: the first day of the calendar.
constexpr double FirstDay = 2361222.0;

// Results are texts of the context, not pool strings.
ESValue computed(ESContext *context, const QString &text)
{
    return context->mktext(text);
}

// The abbreviated day or month name of the current locale, as strftime gives it.
QString localeName(const char *format, int weekday, int month)
{
    std::tm tm{};
    tm.tm_wday = weekday;
    tm.tm_mon = month;
    tm.tm_mday = 1;
    tm.tm_year = 100;
    char buffer[64];
    const std::size_t n = std::strftime(buffer, sizeof buffer, format, &tm);
    return QString::fromLocal8Bit(buffer, qsizetype(n));
}

// "Wed Dec 16" of a valid date.
QString dayAndMonth(const QDate &date)
{
    return localeName("%a", date.dayOfWeek() % 7, 0) + QLatin1Char(' ') + localeName("%b", 0, date.month() - 1)
           + QLatin1Char(' ') + QString::number(date.day());
}

QString timeText(const QTime &time)
{
    return QString::asprintf("%.2d:%.2d:%.2d", time.hour(), time.minute(), time.second());
}

} // namespace

QDate ESNativeDate::calendarDate(double year, double month, double day)
{
    if (!(std::fabs(year) < 2e9) || !(std::fabs(month) < 100) || !(std::fabs(day) < 100))
        return QDate();
    int y = int(year);
    if (y >= 0 && y <= 99)
        y += 1900;
    if (!QDate::isValid(y, int(month), int(day)))
        return QDate();
    const QDate date(y, int(month), int(day));
    return QAzDate(date).julianDayNumber() < FirstDay ? QDate() : date;
}

QAzDateTime ESNativeDate::qdate(double t)
{
    if (!std::isfinite(t))
        return QAzDateTime(QDate(), QTime());
    const double day = std::floor(t / MsPerDay);
    // Whole milliseconds of the time of day; before the calendar starts the time is still read.
    double r = std::trunc(std::fmod(t, MsPerDay));
    if (r < 0)
        r += MsPerDay;
    const int ms = int(r);
    const QTime time(ms / 3600000 % 24, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    const QDate date = day < FirstDay ? QDate() : QAzDate::gregorianDate(day);
    return QAzDateTime(date, time);
}

QAzDateTime ESNativeDate::qdate(ESContext *context, ESObject *object)
{
    if (!context->isdateobj(object))
        context->throwTypeError(QStringLiteral("Date object required"));
    return qdate(context->ToNumber(object->value));
}

double ESNativeDate::esdate(const QAzDateTime &dateTime)
{
    const QDate date = dateTime.dateTime().date();
    const QTime time = dateTime.dateTime().time();
    if (!date.isValid() || !time.isValid())
        return NaN;
    return QAzDate(date).julianDayNumber() * MsPerDay + time.msecsSinceStartOfDay();
}

double ESNativeDate::MakeDay(double year, double month, double date)
{
    if (!std::isfinite(year) || !std::isfinite(month) || !std::isfinite(date))
        return NaN;
    const QDate d = calendarDate(std::trunc(year), std::trunc(month) + 1, std::trunc(date));
    return d.isValid() ? QAzDate(d).julianDayNumber() : NaN;
}

double ESNativeDate::MakeTime(double hour, double min, double sec, double ms)
{
    return std::floor(hour) * 3600000.0 + std::floor(min) * 60000.0 + std::floor(sec) * 1000.0 + std::floor(ms);
}

double ESNativeDate::TimeClip(double t)
{
    // No lower bound: only values above the range are cut off; -0 becomes +0.
    if (std::isfinite(t) && t > 8.64e15)
        return NaN;
    return t + 0.0;
}

void ESNativeDate::install(ESContext *context)
{
    ESObject *prototype = context->datePrototype;
    prototype->value = ESValue::fromNumber(NaN);
    mkbiobj(context, Builtin("Date", "Date", 1, true, Constructor), prototype, this);
    static const struct {
        const char *name;
        int count;
    } rows[] = {
        {"toString", 0}, {"toDateString", 0}, {"toTimeString", 0}, {"toLocaleString", 0},
        {"toLocaleDateString", 0}, {"toLocaleTimeString", 0}, {"valueOf", 0}, {"getTime", 0},
        {"getFullYear", 0}, {"getUTCFullYear", 0}, {"getMonth", 0}, {"getUTCMonth", 0},
        {"getDate", 0}, {"getUTCDate", 0}, {"getDay", 0}, {"getUTCDay", 0},
        {"getHours", 0}, {"getUTCHours", 0}, {"getMinutes", 0}, {"getUTCMinutes", 0},
        {"getSeconds", 0}, {"getUTCSeconds", 0}, {"getMilliseconds", 0}, {"getUTCMilliseconds", 0},
        {"getTimezoneOffset", 0}, {"setTime", 1}, {"setMilliseconds", 1}, {"setUTCMilliseconds", 1},
        {"setSeconds", 2}, {"setUTCSeconds", 2}, {"setMinutes", 2}, {"setUTCMinutes", 3},
        {"setHours", 4}, {"setUTCHours", 4}, {"setDate", 1}, {"setUTCDate", 1},
        {"setMonth", 2}, {"setUTCMonth", 2}, {"setFullYear", 3}, {"setUTCFullYear", 3},
        {"toUTCString", 0},
    };
    int id = ToString;
    for (const auto &row : rows) {
        const QString name = QLatin1String(row.name);
        biinst(context, prototype, Builtin(name, QStringLiteral("Date.prototype.") + name, row.count, false, id++),
               context->functionPrototype, this, DontEnum);
    }
    context->valinstant(prototype, ReadOnly | DontEnum | DontDelete, g_lengthString, ESValue::fromNumber(7));
}

ESObject *ESNativeDate::construct(ESContext *context, ESObject *function, int argc, ESValue *args)
{
    if (function->builtinId != Constructor)
        context->throwError(QStringLiteral("bad signature in builtin construct"));
    double t;
    if (argc == 0) {
        t = esdate(QAzDateTime(QDateTime::currentDateTime()));
    } else if (argc == 1) {
        const ESValue v = context->ToPrimitive(args[0], HintNone);
        t = v.isString() ? NaN : TimeClip(context->ToNumber(v));
    } else {
        double field[7] = {0, 0, 1, 0, 0, 0, 0};
        for (int i = 0; i < argc && i < 7; ++i)
            field[i] = context->ToNumber(args[i]);
        t = TimeClip(MakeDate(MakeDay(field[0], field[1], field[2]), MakeTime(field[3], field[4], field[5], field[6])));
    }
    return context->mkobj(context->datePrototype, this, ESValue::fromNumber(t));
}

void ESNativeDate::call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
    const int id = function->builtinId;
    if (id < ToString || id > ToUTCString) {
        ESClass::call(context, function, thisObject, argc, args);
        return;
    }
    if (id == GetTimezoneOffset) {
        args[0] = ESValue::fromNumber(0);
        return;
    }
    // The setters convert their first argument before the this object is checked.
    const double first = id >= SetTime && id <= SetUTCFullYear ? context->ToNumber(args[0]) : 0.0;
    const QAzDateTime dateTime = qdate(context, thisObject);
    const double t = context->ToNumber(thisObject->value);
    const QDate date = dateTime.dateTime().date();
    const QTime time = dateTime.dateTime().time();
    auto number = [args](double d) { args[0] = ESValue::fromNumber(d); };
    // Fields of an invalid date (NaN, an infinity, before the calendar) read as NaN.
    auto dateField = [&](int value) { number(date.isValid() ? double(value) : NaN); };
    auto timeField = [&](int value) { number(date.isValid() && time.isValid() ? double(value) : NaN); };
    auto store = [&](double value) {
        thisObject->value = ESValue::fromNumber(value);
        number(value);
    };

    switch (id) {
    case ToString:
    case ToLocaleString:
    case ToUTCString:
        args[0] = computed(context, date.isValid() ? dayAndMonth(date) + QLatin1Char(' ') + timeText(time) + QLatin1Char(' ')
                                                + QString::number(date.year())
                                          : QString());
        return;
    case ToDateString:
    case ToLocaleDateString:
        args[0] = computed(context, date.isValid() ? dayAndMonth(date) + QLatin1Char(' ') + QString::number(date.year()) : QString());
        return;
    case ToTimeString:
    case ToLocaleTimeString:
        args[0] = computed(context, time.isValid() ? timeText(time) : QString());
        return;
    case ValueOf:
        number(t);
        return;
    case GetTime:
        number(esdate(dateTime));
        return;
    case GetFullYear:
    case GetUTCFullYear:
        dateField(date.year());
        return;
    case GetMonth:
    case GetUTCMonth:
        dateField(date.month() - 1);
        return;
    case GetDate:
    case GetUTCDate:
        dateField(date.day());
        return;
    case GetDay:
    case GetUTCDay:
        dateField(date.dayOfWeek()); // 1 Monday to 7 Sunday
        return;
    case GetHours:
    case GetUTCHours:
        timeField(time.hour());
        return;
    case GetMinutes:
    case GetUTCMinutes:
        timeField(time.minute());
        return;
    case GetSeconds:
    case GetUTCSeconds:
        timeField(time.second());
        return;
    case GetMilliseconds:
    case GetUTCMilliseconds:
        timeField(time.msec());
        return;
    case SetTime:
        store(TimeClip(first));
        return;
    default:
        break;
    }

    const double u = esdate(dateTime);
    // An argument counts when the caller supplied it; the others keep the current component.
    auto given = [&](int index, double current) { return index < argc ? context->ToNumber(args[index]) : current; };
    if (id <= SetUTCHours) {
        double h = time.hour(), m = time.minute(), s = time.second(), ms = time.msec();
        switch (id) {
        case SetMilliseconds:
        case SetUTCMilliseconds:
            ms = first;
            break;
        case SetSeconds:
        case SetUTCSeconds:
            s = first;
            ms = given(1, ms);
            break;
        case SetMinutes:
        case SetUTCMinutes:
            // The second argument is the milliseconds, the third the seconds.
            m = first;
            ms = given(1, ms);
            s = given(2, s);
            break;
        default:
            // The second argument is the milliseconds, then the seconds and the minutes.
            h = first;
            ms = given(1, ms);
            s = given(2, s);
            m = given(3, m);
            break;
        }
        store(TimeClip(std::isnan(u) ? NaN : std::floor(u / MsPerDay) * MsPerDay + MakeTime(h, m, s, ms)));
        return;
    }
    double year = date.year(), month = date.month() - 1, day = date.day();
    switch (id) {
    case SetDate:
    case SetUTCDate:
        day = first;
        break;
    case SetMonth:
    case SetUTCMonth:
        month = first;
        day = given(1, day);
        break;
    default:
        year = first;
        month = given(1, month);
        day = given(2, day);
        break;
    }
    store(TimeClip(std::isnan(u) ? NaN : MakeDay(year, month, day) * MsPerDay + std::fmod(u, MsPerDay)));
}
