// The fixture of the window tests: a settings store and user folder of the test's own, and the
// pictures the windows are rendered to.
#pragma once

#include "properties/EnvironmentSettings.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QWidget;

class WindowsTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Shows the widget at the size, lets it lay out and paints it into the build tree's
    // ide/debugviews/pictures/<name>.png ("<name>@<factor>.png" under QT_SCALE_FACTOR).
    QImage render(QWidget *w, const QString &name, QSize size);

    QTemporaryDir dir;
    std::unique_ptr<EnvironmentSettings> settings;
};
