// The numbers and user names of the built-in gradient fills, as bookmarks, history files and
// project files store them. The widget kit paints them (OmbrelLinearGradient, which carries
// these names as its own); the settings catalogue offers the names.
#pragma once

#include <QString>
#include <QStringList>

struct GradientFill
{
    // Stored in bookmarks, history files and project files (file_flag): the numbers are fixed,
    // append only. 26 is unassigned.
    enum Fill : int {
        FillNone = 0,
        FillRed = 1,
        FillOrange = 2,
        FillPeach = 3,
        FillYellow = 4,
        FillGreen = 5,
        FillTeal = 6,
        FillOlive = 7,
        FillBlue = 8,
        FillPurple = 9,
        FillMaroon = 10,
        FillSteel = 11,
        FillDarkSteel = 12,
        FillGray = 13,
        FillDarkGray = 14,
        FillCharcoal = 15,
        FillDarkRed = 16,
        FillDarkOrange = 17,
        FillDarkPeach = 18,
        FillDarkYellow = 19,
        FillDarkGreen = 20,
        FillDarkTeal = 21,
        FillDarkOlive = 22,
        FillDarkBlue = 23,
        FillDarkPurple = 24,
        FillDarkMaroon = 25,
        FillIce = 27,
        FillSky = 28,
        FillWhiteFramed = 29,
        FillMist = 30,
        FillLime = 31,
        FillWhite = 32,
        FillBadge = 33,
        FillBadgeDark = 34,
        FillMatch = 35,
        FillGreenBar = 36,
        FillAmberBar = 37,
        FillRedBar = 38,
        FillGrayBar = 39,
        FillBlueBar = 40,
        FillGoldBar = 41,
        FillScarletBar = 42,
        FillDisplay = 43,
        FillActiveBlue = 44,
        FillLightGray = 45,
        FillAquaGlass = 46,
        FillPaleSteel = 47,
        FillGreenGlass = 48,
        FillRedGlass = 49,
        FillGrayGlass = 50,
        // The name the location records use for "no highlight".
        NoFill = FillNone,
    };
    static constexpr int lastFill = FillGrayGlass;

    // The 25 user gradient names ("Red" ... "Dark Maroon") in the order of their numbers 1..25.
    static QStringList userGradientList();
    // The user names without "Steel", "Dark Steel", "Gray", "Dark Gray" and "Charcoal" (20).
    static QStringList bookmarkGradientList();
    // The number of a user gradient name (exact, case-sensitive), or 0 for any other text.
    // Needs no earlier call of userGradientList.
    static int decodeGradient(const QString &name);
};
