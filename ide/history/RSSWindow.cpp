#include "ide/history/RSSWindow.h"

#include "ide/history/HistoryPart.h"

#include "foundation/Seams.h"
#include "ide/history/HistoryListView.h"
#include "ide/history/core/HistoryManager.h"

#include "foundation/images/ImageGetters.h"
#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/WidgetStrip.h"

#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

std::function<void()> RSSWindow::updateFeeds;

namespace {

const char *const groupingKey = "Environment/Latest News/Grouping";

// A store for windows made before the main window's stores (an empty list).
HistoryManager *emptyStore()
{
    static HistoryManager none(QString(), HistoryManager::UrlAndTitleModel, HistoryManager::KeepOldRecords);
    return &none;
}

} // namespace

RSSWindow::RSSWindow(const QString &title, const QPixmap &icon, const char *windowName, QWidget *parent,
                     const char *name, Qt::WindowFlags flags, HistoryManager *store)
    : OmbrelDockWindow(title, icon, QString::fromLatin1(windowName), parent, QString::fromLatin1(name), flags)
    , m_store(store                                       ? store
              : ide::history::store("rssHistory") != nullptr ? ide::history::store("rssHistory")
                                                              : emptyStore())
{
    // The default is no choice: read as an index it counts as the first, by date.
    m_class = std::make_unique<PropertyClass>(
        QString::fromLatin1(groupingKey), PropertyClass::Enumeration,
        QStringList{QStringLiteral("Grouped by date"), QStringLiteral("Grouped by category"),
                    QStringLiteral("Grouped by feed")},
        QStringLiteral("Windows"), QStringLiteral("Latest News Options"), QStringLiteral("Article Grouping"),
        QStringLiteral("How to display the RSS feed articles."), QStringLiteral("Ordered by date"));
    m_setting = std::make_unique<EnvironmentPropertyValue>(m_class.get(), EnvironmentPropertyValue::ProductScope);
    EnvironmentSettings::registerProperty(QStringLiteral("Windows"), m_setting.get());

    m_list = new HistoryListView(m_store, this);
    m_list->newsView(currentSorter());

    // The strip is the parent from the start: the GUI definition only moves the two into place.
    WidgetStrip *strip = toolbar();
    strip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_grouping = new OmbrelComboBox(false, strip, "LatestNewsGroupingCombo:flat");
    m_grouping->setFocusPolicy(Qt::NoFocus);
    m_grouping->addItems(m_class->enumerates());
    m_grouping->setCurrentIndex(m_setting->toInt());
    connect(m_grouping, &QComboBox::textActivated, m_setting.get(), &EnvironmentPropertyValue::setPropertyValue);
    GUIBuilder::registerObject(m_grouping, QStringLiteral("LatestNewsGroupingCombo"));

    m_refresh = new QToolButton(strip);
    m_refresh->setObjectName(QStringLiteral("LatestNewsRefresh"));
    m_refresh->setIcon(QIcon(*getBlueCircleRefreshPixmap()));
    m_refresh->setAutoRaise(true);
    m_refresh->setToolTip(QStringLiteral("Refresh"));
    connect(m_refresh, &QToolButton::clicked, this, [] {
        if (updateFeeds)
            updateFeeds();
    });
    GUIBuilder::registerObject(m_refresh, QStringLiteral("LatestNewsRefresh"));

    // The GUI definition places both by name; without one they go on the strip in order.
    if (!guiBuilder || !guiBuilder->populate(strip, QStringLiteral("LatestNewsStrip"))) {
        strip->addWidget(m_grouping, 0, 0);
        strip->addWidget(m_refresh, 0, 0);
        strip->addStretch(100);
    }

    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_list);
    frameLayout()->addWidget(m_stack, 100);

    if (environment)
        connect(environment, &EnvironmentSettings::settingChanged, this, &RSSWindow::settingChanged);

    // A feed update changes the store: the list refills once the changes have settled.
    m_refill.setSingleShot(true);
    m_refill.setInterval(400);
    connect(&m_refill, &QTimer::timeout, m_list, &HistoryListView::populate);
    connect(m_store, &HistoryManager::changed, this, [this] { m_refill.start(); });
}

RSSWindow::~RSSWindow() = default;

BookmarkSorter RSSWindow::currentSorter() const
{
    switch (m_setting->toInt()) {
    case 0:
        return BookmarkSorter(Bookmark::Published, Bookmark::Title, Bookmark::NoField);
    case 1:
        return BookmarkSorter(Bookmark::Category, Bookmark::Title, Bookmark::NoField);
    default:
        return BookmarkSorter(Bookmark::Channel, Bookmark::Title, Bookmark::NoField);
    }
}

void RSSWindow::settingChanged(const QString &key)
{
    if (key == m_class->saveName())
        m_list->setSorter(currentSorter());
}

QString RSSWindow::dockSite(const QString &) const
{
    return QStringLiteral("DockRightMiddle");
}

// The seams this file defines, for the start-up's wiring report: each with the part that
// fills it and what the user gets while it is empty.
DRAVO_SEAM("RSSWindow::updateFeeds", "history", "Refresh of the news does nothing",
           [] { return bool(RSSWindow::updateFeeds); });
