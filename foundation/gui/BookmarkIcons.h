// The GUI side of Bookmark: the fixed choices of a field with their images.
#pragma once

#include "foundation/Bookmark.h"

#include <QPixmap>
#include <QString>

// One choice of a field with a fixed set of values (Importance, Rating).
struct DecoratedEnumerate
{
    QPixmap pixmap; // may be empty
    QString text;
};
