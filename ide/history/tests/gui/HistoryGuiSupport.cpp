#include "ide/history/tests/gui/HistoryGuiSupport.h"

#include "ide/history/core/HistoryManager.h"

#include "foundation/UserData.h"

#include <QDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWidget>

namespace dravo::test {

void RecordingHistoryServices::locateBookmark(const Bookmark &record)
{
    located << record;
    if (watched)
        updatesWhileLocating << watched->updatesEnabled();
}

void HistoryGuiFixture::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    setRootUserDataDir(dir.filePath(QStringLiteral("user")));
    settings = std::make_unique<EnvironmentSettings>();
    environment = settings.get();
    historyServices = &services;
    environmentService = &numbered;
}

void HistoryGuiFixture::TearDown()
{
    environmentService = nullptr;
    historyServices = nullptr;
    environment = nullptr;
    settings.reset();
}

Bookmark makeRecord(const QString &url, const QString &title, int line, Bookmark::Level level, const QString &channel)
{
    return Bookmark(url, line, -1, title, level, GradientFill::NoFill, 0, channel);
}

QStringList rowTexts(const QTreeWidget *view, int column)
{
    QStringList out;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(view)); *it; ++it) {
        int depth = 0;
        for (QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
            ++depth;
        out << QString(2 * depth, QLatin1Char(' ')) + (*it)->text(column);
    }
    return out;
}

QImage grab(QWidget *widget)
{
    return widget->grab().toImage();
}

void savePicture(QWidget *widget, const QString &name)
{
    const QString dir = QStringLiteral(DRAVO_BINARY_DIR "/pictures/history");
    QDir().mkpath(dir);
    const bool doubled = qEnvironmentVariable("QT_SCALE_FACTOR") == QLatin1String("2");
    widget->grab().save(dir + QLatin1Char('/') + name + (doubled ? QStringLiteral("@2x") : QString()) + QStringLiteral(".png"));
}

} // namespace dravo::test
