// Shared by the window tests: settings in a temporary directory, the main window's services
// recorded, records made in one line, and pictures written to the build tree.
#pragma once

#include "ide/history/HistoryServices.h"

#include "foundation/Bookmark.h"
#include "foundation/EnvironmentService.h"
#include "properties/EnvironmentSettings.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QList>
#include <QTemporaryDir>

#include <memory>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace dravo::test {

class RecordingHistoryServices : public HistoryServices
{
public:
    void locateBookmark(const Bookmark &record) override;
    void linkClicked(const Bookmark &record) override { linked << record; }
    void editBookmark(HistoryManager *, const Bookmark &record, QWidget *) override { edited << record; }

    QList<Bookmark> located;
    QList<Bookmark> linked;
    QList<Bookmark> edited;
    // Whether the store of the last located record had its updates off at the time.
    HistoryManager *watched = nullptr;
    QList<bool> updatesWhileLocating;
};

class NumberedMenus : public EnvironmentService
{
public:
    bool numberMenus() const override { return on; }
    std::optional<QStringList> globalMacros() const override { return std::nullopt; }
    bool on = true;
};

class HistoryGuiFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QTemporaryDir dir;
    std::unique_ptr<EnvironmentSettings> settings;
    RecordingHistoryServices services;
    NumberedMenus numbered;
};

Bookmark makeRecord(const QString &url, const QString &title, int line = -1,
                    Bookmark::Level level = Bookmark::NoLevel, const QString &channel = QString());

// Every row of a tree in display order (children of open rows after their parent), with its
// depth, as "  text" lines: column 0's text indented by two blanks per level.
QStringList rowTexts(const QTreeWidget *view, int column = 0);
// Renders a widget into an image at its device pixel ratio.
QImage grab(QWidget *widget);
// Writes the picture to <build>/pictures/history/<name>.png (and @2x under QT_SCALE_FACTOR=2).
void savePicture(QWidget *widget, const QString &name);

} // namespace dravo::test
