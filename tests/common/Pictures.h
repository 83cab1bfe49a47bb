// The pictures of widget tests: what a widget shows, painted now, saved in the build tree to be
// looked at.
#pragma once

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

namespace dravo::test {

// Saves the widget as <directory>/<name>.png, or <name>@<scale>.png while QT_SCALE_FACTOR is set.
// False when the file cannot be written.
inline bool savePicture(QWidget *widget, const QString &directory, const QString &name)
{
    QApplication::processEvents();
    QDir().mkpath(directory);
    const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                              ? QStringLiteral("@") + qEnvironmentVariable("QT_SCALE_FACTOR") : QString();
    return widget->grab().toImage().save(directory + QLatin1Char('/') + name + scale + QStringLiteral(".png"));
}

} // namespace dravo::test
