// The small images of the property views, drawn in code: the grouped, alphabetic and
// description buttons, the row and heading marks and the font-style buttons.
#pragma once

#include <QPixmap>

namespace PropertyIcons {
QPixmap grouped();
QPixmap alphabetical();
QPixmap viewDetails();
QPixmap htmlData();
QPixmap htmlHeading();
// 'B', 'I' or 'U' in the matching style.
QPixmap fontStyle(char which);
} // namespace PropertyIcons
