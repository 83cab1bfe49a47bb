#include "ui/docking/docking/OmbrelSplitter.h"

#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "ui/docking/docking/OmbrelDockWindow.h"
#include "ui/docking/docking/WindowGroup.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <cstdlib>
#include <numeric>

OmbrelSplitter::OmbrelSplitter(const QList<float> &fractions, Qt::Orientation orientation, QWidget *parent,
                               const char *name)
    : QSplitter(orientation, parent)
    , m_fractions(fractions)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    initWidget();
}

OmbrelSplitter::OmbrelSplitter(const QList<float> &fractions, QWidget *parent, const char *name)
    : OmbrelSplitter(fractions, Qt::Horizontal, parent, name)
{
}

OmbrelSplitter::~OmbrelSplitter()
{
    if (!m_perspectiveSensitive)
        saveOwnState();
}

void OmbrelSplitter::saveOwnState()
{
    // Panes that are all hidden give sizes of 0, which would come back as squeezed panes.
    const QList<int> current = sizes();
    if (std::any_of(current.cbegin(), current.cend(), [](int size) { return size > 0; }))
        saveState(QString());
}

void OmbrelSplitter::initWidget()
{
    setOpaqueResize(true);
    setChildrenCollapsible(false);
    connect(this, &QSplitter::splitterMoved, this, [this] { m_shares.clear(); });
}

QString OmbrelSplitter::settingKey(const QString &name) const
{
    const QWidget *owner = nullptr;
    for (const QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (w->inherits("QDialog") || w->inherits("HUD")) {
            owner = w;
            break;
        }
        owner = w;
    }
    const QString ownerName = owner ? owner->objectName() : QString();
    QString key = QStringLiteral("Environment/%1/Splitters/%2").arg(ownerName, objectName());
    if (m_perspectiveSensitive)
        key += u'/' + name;
    return key;
}

PropertyValue *OmbrelSplitter::property(const QString &name)
{
    const QString key = settingKey(name);
    auto it = m_settings.find(key);
    if (it == m_settings.end()) {
        const QString internal = QStringLiteral("(Internal)");
        Setting setting;
        setting.propertyClass =
            std::make_unique<PropertyClass>(key, PropertyClass::String, internal, internal, internal, internal, QString());
        setting.value = std::make_unique<EnvironmentPropertyValue>(setting.propertyClass.get(),
                                                                   EnvironmentPropertyValue::ProductScope);
        it = m_settings.emplace(key, std::move(setting)).first;
    }
    return it->second.value.get();
}

QString OmbrelSplitter::formatSizes(const QList<int> &sizes)
{
    QStringList pieces;
    for (int size : sizes)
        pieces << QString::number(size);
    return pieces.join(u',');
}

QList<int> OmbrelSplitter::parseSizes(const QString &text)
{
    QList<int> sizes;
    const QStringList pieces = text.split(u',', Qt::SkipEmptyParts);
    for (const QString &piece : pieces)
        sizes << piece.toInt(); // 0 for a piece that is not a number
    return sizes;
}

void OmbrelSplitter::saveState(const QString &name)
{
    property(name)->setValue(formatSizes(sizes()));
}

void OmbrelSplitter::loadState(const QString &name)
{
    const QString text = property(name)->toString();
    m_sharesFromFractions = text.isEmpty();
    const QList<int> sizes = m_sharesFromFractions ? fractionSizes() : parseSizes(text);
    setSizes(sizes);
    if (m_perspectiveSensitive && std::any_of(sizes.cbegin(), sizes.cend(), [](int size) { return size > 0; })) {
        m_shares = sizes;
        m_sharesExtent = extent();
        m_sharesShown = shownPanes();
    } else {
        m_shares.clear();
    }
}

int OmbrelSplitter::extent() const
{
    return orientation() == Qt::Horizontal ? width() : height();
}

QList<int> OmbrelSplitter::fractionSizes() const
{
    const int total = extent() + 1;
    QList<int> sizes;
    for (float fraction : std::as_const(m_fractions))
        sizes << int(fraction * float(total));
    widenToDefaultExtents(sizes);
    return sizes;
}

QList<bool> OmbrelSplitter::shownPanes() const
{
    QList<bool> shown;
    for (int i = 0; i < count(); ++i)
        shown << !widget(i)->isHidden();
    return shown;
}

void OmbrelSplitter::keepShares()
{
    if (m_shares.isEmpty())
        return;
    const int now = extent();
    const QList<bool> shown = shownPanes();
    if (m_sharesFromFractions) {
        // The fractions of the extent the splitter has now, with the panes' wishes as they are
        // now (a window laid out since asks its real room).
        const QList<int> wanted = fractionSizes();
        const QList<int> current = sizes();
        bool differs = false;
        for (int i = 0; i < int(wanted.size()) && i < int(current.size()); ++i)
            differs = differs || (shown.value(i) && std::abs(wanted[i] - current[i]) > 1);
        if (differs || now != m_sharesExtent || shown != m_sharesShown)
            setSizes(wanted);
    } else if (now != m_sharesExtent || shown != m_sharesShown) {
        // A saved size of 0 is a pane that was hidden when the sizes were saved: shown now, it
        // gets its fraction of the whole, not a strip.
        QList<int> wanted = m_shares;
        const int total = std::accumulate(wanted.cbegin(), wanted.cend(), 0);
        for (int i = 0; i < int(wanted.size()); ++i)
            if (wanted[i] <= 0 && shown.value(i))
                wanted[i] = int(m_fractions.value(i) * float(total));
        // QSplitter shares out what the given sizes do not cover by their weights, hidden panes
        // left out: the shares hold at any extent.
        setSizes(wanted);
    }
    m_sharesExtent = now;
    m_sharesShown = shown;
}

namespace {

// The room a pane's shown windows ask in a first layout along the splitter's orientation: a
// group's window on top; across the splitter, the largest wish of the crossing splitter's shown
// panes.
int defaultExtentOf(QWidget *pane, Qt::Orientation orientation)
{
    if (!pane || pane->isHidden())
        return 0;
    if (auto *dock = qobject_cast<OmbrelDockWindow *>(pane))
        return orientation == Qt::Horizontal ? dock->defaultLayoutWidth() : dock->defaultLayoutHeight();
    if (auto *group = qobject_cast<WindowGroup *>(pane))
        return defaultExtentOf(group->topWidget(), orientation);
    int largest = 0;
    if (auto *splitter = qobject_cast<QSplitter *>(pane); splitter && splitter->orientation() != orientation)
        for (int i = 0; i < splitter->count(); ++i)
            largest = std::max(largest, defaultExtentOf(splitter->widget(i), orientation));
    return largest;
}

} // namespace

void OmbrelSplitter::widenToDefaultExtents(QList<int> &sizes) const
{
    for (int i = 0; i < int(sizes.size()) && i < count(); ++i) {
        const int wanted = defaultExtentOf(widget(i), orientation());
        if (wanted <= sizes[i])
            continue;
        int donor = -1;
        for (int j = 0; j < int(sizes.size()) && j < count(); ++j)
            if (j != i && !widget(j)->isHidden() && (donor < 0 || sizes[j] > sizes[donor]))
                donor = j;
        if (donor < 0)
            continue;
        // The donor keeps at least two thirds of its share.
        const int given = std::min(wanted - sizes[i], sizes[donor] / 3);
        sizes[i] += given;
        sizes[donor] -= given;
    }
}

bool OmbrelSplitter::event(QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        const bool done = QSplitter::event(event);
        keepShares();
        return done;
    }
    switch (event->type()) {
    case QEvent::LayoutRequest:
        if (!m_perspectiveSensitive && m_loadPending) {
            m_loadPending = false;
            loadState(QString());
        }
        if (isVisible()) {
            bool anyVisible = false;
            for (QObject *child : children()) {
                if (child->isWidgetType() && static_cast<QWidget *>(child)->isVisible()) {
                    anyVisible = true;
                    break;
                }
            }
            if (!anyVisible) {
                emit allWidgetsHidden();
                hide();
            }
        }
        break;
    case QEvent::Show:
        // Showing need not bring a hint of its own; the load waits for the hint posted here.
        if (!m_perspectiveSensitive) {
            m_loadPending = true;
            QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
        }
        break;
    case QEvent::Hide:
        // What the user dragged survives a later show, which loads again.
        if (!m_perspectiveSensitive && !m_loadPending)
            saveOwnState();
        break;
    default:
        break;
    }
    const bool done = QSplitter::event(event);
    if (event->type() == QEvent::LayoutRequest && isVisible())
        keepShares();
    return done;
}
