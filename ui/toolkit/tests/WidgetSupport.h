// Helpers of the widget tests: painting a widget into an image, colour probes, a catalogue.
#pragma once

#include "ui/toolkit/guibuilder/GUIBuilder.h"

class EnvironmentSettings;

#include <QImage>
#include <QTemporaryDir>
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

// Environment settings over fresh stores in a temporary user data directory, installed as
// environment while the scope lives.
class SettingsScope
{
public:
    SettingsScope();
    ~SettingsScope();
    EnvironmentSettings *get() const { return m_settings.get(); }
    EnvironmentSettings *operator->() const { return m_settings.get(); }

private:
    QTemporaryDir m_root;
    std::unique_ptr<EnvironmentSettings> m_settings;
};

} // namespace dravo::test
