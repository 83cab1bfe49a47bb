// The built-in gradient fills of markers, tool buttons and highlighted list items.
#pragma once

class QPixmap;

class OmbrelLinearGradient
{
public:
    // The built-in fills. Stored in bookmarks and history files as 32-bit integers: append only.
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

    // A shared 16x16 image painted with the gradient of the fill, made on the first request for
    // that fill and kept for the program's life; never null (no fill, or a number that names no
    // fill, gives a transparent image).
    static QPixmap *toolbuttonPixmap(Fill fill);
};
