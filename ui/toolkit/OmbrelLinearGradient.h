// The built-in gradient fills of markers, tool buttons and highlighted list items.
#pragma once

#include "foundation/GradientFill.h"

class QPixmap;

// The fills (Fill, NoFill, Red, ...) are the foundation's numbers, which bookmarks store.
class OmbrelLinearGradient : public GradientFill
{
public:
    // A shared 16x16 image painted with the gradient of the fill, made on the first request for
    // that fill and kept for the program's life; never null (no fill, or a number that names no
    // fill, gives a transparent image).
    static QPixmap *toolbuttonPixmap(Fill fill);
};
