// Pictures of widgets for a look: <build>/ui/docking/renders/<name>.png.
#pragma once

#include <QDir>
#include <QImage>
#include <QWidget>

namespace dravo::test {

inline QString renderDir()
{
    const QString dir = QStringLiteral(DRAVO_BINARY_DIR "/ui/docking/renders");
    QDir().mkpath(dir);
    return dir;
}

// Renders the widget over white at its current size; false when the file cannot be written.
inline bool saveRender(QWidget *widget, const QString &name)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    widget->render(&image);
    return image.save(renderDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace dravo::test
