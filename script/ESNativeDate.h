// The class of the built-in Date objects. A time value counts milliseconds from the start of
// Julian day 0 of the local wall clock (t = day number * 86400000 + milliseconds since
// midnight); there are no time zones, so the local and UTC forms of every method agree.
#pragma once

#include "foundation/QAzDate.h"
#include "script/ESClass.h"

class ESContext;

class ESNativeDate : public ESClass
{
public:
    enum Id {
        Constructor = 0, ToString, ToDateString, ToTimeString, ToLocaleString, ToLocaleDateString,
        ToLocaleTimeString, ValueOf, GetTime, GetFullYear, GetUTCFullYear, GetMonth, GetUTCMonth, GetDate,
        GetUTCDate, GetDay, GetUTCDay, GetHours, GetUTCHours, GetMinutes, GetUTCMinutes, GetSeconds,
        GetUTCSeconds, GetMilliseconds, GetUTCMilliseconds, GetTimezoneOffset, SetTime, SetMilliseconds,
        SetUTCMilliseconds, SetSeconds, SetUTCSeconds, SetMinutes, SetUTCMinutes, SetHours, SetUTCHours,
        SetDate, SetUTCDate, SetMonth, SetUTCMonth, SetFullYear, SetUTCFullYear, ToUTCString,
    };

    ESNativeDate() : ESClass("Date") {}
    // Defines the Date constructor and Date.prototype methods (run by mkexec).
    void install(ESContext *context);

    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;
    // No argument: the current local time; one: TimeClip of the number (a text gives NaN);
    // two to seven: year, month (0-based), day, hours, minutes, seconds, milliseconds.
    ESObject *construct(ESContext *context, ESObject *function, int argc, ESValue *args) override;

    // The calendar date and time of a time value. The date is invalid for a value that is not
    // finite or lies before 14 September 1752.
    static QAzDateTime qdate(double t);
    // The same for a Date object; raises the TypeError "Date object required" for another.
    static QAzDateTime qdate(ESContext *context, ESObject *object);
    // The time value of a date and time; NaN for an invalid date.
    static double esdate(const QAzDateTime &dateTime);
    // The date by the engine's calendar rules: a year 0 to 99 is 1900 to 1999; a date before
    // 14 September 1752 or outside its month (no carrying) is invalid (a null date).
    static QDate calendarDate(double year, double month, double day);

    // The operations of ECMA-262 on this time scale.
    static double MakeDay(double year, double month, double date);
    static double MakeTime(double hour, double min, double sec, double ms);
    static double MakeDate(double day, double time) { return day * 86400000.0 + time; }
    static double TimeClip(double t);
};
