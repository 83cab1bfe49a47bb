// The GUI side of Bookmark: the fixed choices of a field with their images.
#pragma once

#include "foundation/Bookmark.h"

#include <QPixmap>
#include <QString>

// The record icons that come from higher layers: the widget kit's gradient images of the
// highlight fills and the main window's file-type icons. The main window installs them.
class BookmarkIconServices
{
public:
    virtual ~BookmarkIconServices() = default;

    // The shared 16x16 image of the fill, never null.
    virtual const QPixmap *fillPixmap(GradientFill::Fill fill) = 0;
    // The icon of the file type registered for the path's extension, or null.
    virtual const QPixmap *fileTypePixmap(const Path &path) = 0;
};

// Null until the main window installs them; highlighted records and files of registered types
// then take the images that follow in the icon rules.
extern BookmarkIconServices *bookmarkIconServices;

// One choice of a field with a fixed set of values (Importance, Rating).
struct DecoratedEnumerate
{
    QPixmap pixmap; // may be empty
    QString text;
};
