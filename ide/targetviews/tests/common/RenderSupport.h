// Pictures of the target views for a look: <build>/ide/targetviews/renders/<name>[@<scale>].png,
// painted over magenta so that unpainted pixels stand out.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

namespace targetviews::test {

inline QString renderDir()
{
    const QString dir = QStringLiteral(DRAVO_BINARY_DIR "/ide/targetviews/renders");
    QDir().mkpath(dir);
    return dir;
}

// The widget painted at its device pixel ratio, after pending events have run.
inline QImage grab(QWidget *widget)
{
    for (int round = 0; round < 5; ++round)
        QApplication::processEvents();
    QImage image(widget->size() * widget->devicePixelRatioF(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(widget->devicePixelRatioF());
    image.fill(Qt::magenta);
    widget->render(&image);
    return image;
}

// Shows the widget (unless show is false) and saves its picture; the name gets "@<factor>" when
// QT_SCALE_FACTOR is set.
inline void render(QWidget *widget, const QString &name, bool show = true)
{
    if (show)
        widget->show();
    const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? QStringLiteral("@") + qgetenv("QT_SCALE_FACTOR") : QString();
    EXPECT_TRUE(grab(widget).save(renderDir() + "/" + name + scale + ".png"));
}

} // namespace targetviews::test
