// The "Latest News" dock window: the articles of the news store in the flat presentation, with
// a grouping choice (by date, category or feed) kept in a setting, and a refresh button.
#pragma once

#include "foundation/Bookmark.h"
#include "ui/docking/docking/OmbrelDockWindow.h"

#include <QTimer>

#include <functional>
#include <memory>

class EnvironmentPropertyValue;
class HistoryListView;
class HistoryManager;
class OmbrelComboBox;
class PropertyClass;
class QStackedWidget;
class QToolButton;

class RSSWindow : public OmbrelDockWindow
{
    Q_OBJECT

public:
    // Every news window shows the store given, else the history's news store
    // (ide::history::store("rssHistory")).
    RSSWindow(const QString &title, const QPixmap &icon, const char *windowName, QWidget *parent, const char *name,
              Qt::WindowFlags flags = Qt::WindowFlags(), HistoryManager *store = nullptr);
    ~RSSWindow() override;

    // The refresh button runs the main window's feed update (installed by it); the list then
    // refills as the store changes.
    static std::function<void()> updateFeeds;

    // The sort order of the grouping setting's choice: (12, 1, 0) by date, (9, 1, 0) by
    // category, (16, 1, 0) by feed.
    BookmarkSorter currentSorter() const;
    QString dockSite(const QString &perspective) const override;

    HistoryListView *listView() const { return m_list; }
    OmbrelComboBox *groupingBox() const { return m_grouping; }
    QToolButton *refreshButton() const { return m_refresh; }
    EnvironmentPropertyValue *groupingSetting() const { return m_setting.get(); }
    // The single-shot refill that changes of the store restart.
    const QTimer &refillTimer() const { return m_refill; }

public slots:
    void settingChanged(const QString &key);

signals:
    void linkClicked(const QString &url);

private:
    HistoryManager *m_store;
    HistoryListView *m_list;
    QStackedWidget *m_stack;
    OmbrelComboBox *m_grouping;
    QToolButton *m_refresh;
    std::unique_ptr<PropertyClass> m_class;
    std::unique_ptr<EnvironmentPropertyValue> m_setting;
    QTimer m_refill;
};
