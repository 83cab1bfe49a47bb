// Helpers of the tool window tests: pictures written to the build tree, row texts without
// their escape sequences, colour probes.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

class QWidget;
class TextLogWidget;

namespace toolwindows_test {

// Renders the widget to <build>/pictures/toolwindows/<name>.png ("<name>@2.png" under
// QT_SCALE_FACTOR=2) and returns the image.
QImage savePicture(QWidget *widget, const QString &name);
// A stored line of a text log with its escape sequences removed.
QString plainLine(const TextLogWidget *log, int line);
// Whether some pixel of the rectangle is within `tolerance` of the colour in every channel.
bool hasColour(const QImage &image, const QRect &rect, const QColor &colour, int tolerance = 0);
// Pixels of the rectangle within the tolerance of the colour.
int countColour(const QImage &image, const QRect &rect, const QColor &colour, int tolerance = 0);

} // namespace toolwindows_test
