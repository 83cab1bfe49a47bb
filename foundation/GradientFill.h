// The numbers of the built-in gradient fills, as bookmarks and history files store them. The
// widget kit paints them (OmbrelLinearGradient, which carries these names as its own).
#pragma once

struct GradientFill
{
    // Stored in bookmarks and history files as 32-bit integers: append only.
    enum Fill : int {
        NoFill = 0,
        Red,
        Orange,
        Yellow,
        Green,
        Blue,
        Purple,
        Steel,
        Grey,
    };
};
