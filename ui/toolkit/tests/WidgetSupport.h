// Helpers of the widget tests: painting a widget into an image, colour probes, a catalogue.
#pragma once

#include "ui/toolkit/guibuilder/GUIBuilder.h"

#include <QImage>
#include <QWidget>

#include <memory>

namespace dravo::test {

// The widget painted into an ARGB32 image of its size (resized to its size hint when empty).
QImage paintWidget(QWidget *widget);

// Paints the widget into <name> under $DRAVO_RENDER_DIR when that is set (for looking at).
void renderToFile(QWidget *widget, const QString &name);

// How many pixels of the image have exactly this colour (alpha ignored) inside the rectangle
// (the whole image when null).
int countColour(const QImage &image, const QColor &colour, const QRect &area = QRect());

// A GUI definition loaded from a text for the test's lifetime, installed as guiBuilder.
class CatalogueScope
{
public:
    explicit CatalogueScope(const QByteArray &definition);
    ~CatalogueScope();

private:
    std::unique_ptr<GUIBuilder> m_builder;
};

} // namespace dravo::test
