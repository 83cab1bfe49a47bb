/*
 * Implements a floating frame that keeps its own state in the settings: its geometry, its
 * visibility per perspective and its place in the list of displays. Construction enters the
 * display in s_hudList, rewrites the stored list and subscribes to perspective changes. show() and
 * hide() record the visibility and then act, while setPerspective() only reads it. A display is
 * discarded in two steps: garbageCollect() marks it with m_closing and defers the deletion, and
 * the destructor then removes it from the stored list and drops its visibility settings.
 */
#include "ui/docking/docking/HUD.h"

#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "ui/docking/docking/DockingServices.h"
#include "ui/docking/docking/OmbrelSplitter.h"
#include "ui/docking/docking/WindowGroup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

QList<HUD *> HUD::s_hudList;

namespace {

const QString internal = QStringLiteral("(Internal)");

} // namespace

HUD::HUD(QWidget *parent, const QUuid &identifier)
    : QFrame(parent, Qt::Tool | Qt::Dialog)
    , m_identifier(identifier)
    , m_name(QStringLiteral("HUD ") + identifier.toString())
{
    setObjectName(m_name);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QString());

    // Has to exist before the first geometry change, since moveEvent and resizeEvent store through
    // it without a null test.
    m_geometry.propertyClass = std::make_unique<PropertyClass>(QStringLiteral("Environment/%1/Geometry").arg(m_name),
                                                               PropertyClass::String, internal, internal, internal,
                                                               internal, QString());
    m_geometry.value =
        std::make_unique<EnvironmentPropertyValue>(m_geometry.propertyClass.get(), EnvironmentPropertyValue::ProductScope);
    const QRect stored = m_geometry.value->toRect();
    // With nothing stored the rectangle is null and the frame keeps its default geometry.
    if (!stored.isNull())
        setGeometry(stored);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QByteArray splitterName = QStringLiteral("%1 Splitter").arg(m_name).toUtf8();
    m_splitter = new OmbrelSplitter({0.33f, 0.33f, 0.33f}, Qt::Horizontal, this, splitterName.constData());
    layout->addWidget(m_splitter);
    m_splitter->show();
    m_left = new WindowGroup(m_splitter, QStringLiteral("%1 Left").arg(m_name), QString());
    m_middle = new WindowGroup(m_splitter, QStringLiteral("%1 Middle").arg(m_name), QString());
    m_right = new WindowGroup(m_splitter, QStringLiteral("%1 Right").arg(m_name), QString());
    for (WindowGroup *group : {m_left, m_middle, m_right})
        group->hide();

    // Entered before the list is written, because updateHUDList() writes what s_hudList holds.
    s_hudList.append(this);
    updateHUDList();
    // Connected after the groups were hidden above; a signal from that step would run hide() and
    // overwrite the stored visibility with false.
    connect(m_splitter, &OmbrelSplitter::allWidgetsHidden, this, [this] { hide(); });
    addPerspectiveFollower(PerspectiveStep::Displays, this, [this](const QString &p) { setPerspective(p); });
}

HUD::~HUD()
{
    // Must precede updateHUDList(), or the discarded identifier would be written back.
    s_hudList.removeAll(this);
    // A display that goes with the program keeps its stored list entry and visibility, so that
    // it comes back after a restart; only a discarded one takes its settings with it.
    if (m_closing && !QCoreApplication::closingDown()) {
        updateHUDList();
        for (auto &entry : m_visibility)
            entry.second.value->removePropertyValue();
    }
}

const QList<HUD *> &HUD::groupList()
{
    return s_hudList;
}

EnvironmentPropertyValue *HUD::visibilitySetting(const QString &perspective)
{
    auto it = m_visibility.find(perspective);
    if (it == m_visibility.end()) {
        Setting s;
        s.propertyClass = std::make_unique<PropertyClass>(
            QStringLiteral("Environment/%1/Perspectives/%2").arg(m_name, perspective), PropertyClass::Boolean, internal,
            internal, internal, internal, QStringLiteral("No"));
        s.value = std::make_unique<EnvironmentPropertyValue>(s.propertyClass.get(), EnvironmentPropertyValue::ProductScope);
        // The move leaves the class at its heap address, so the bare pointer the value was given
        // stays valid.
        it = m_visibility.emplace(perspective, std::move(s)).first;
    }
    return it->second.value.get();
}

void HUD::setPerspective(const QString &perspective)
{
    // A discarded display lives on until the event loop deletes it, and a perspective switch in
    // between must not bring it back.
    if (m_closing)
        return;
    QFrame::setVisible(visibilitySetting(perspective)->toBool());
}

void HUD::show()
{
    if (m_closing)
        return;
    visibilitySetting(docking::activePerspective())->setValue(true);
    QFrame::show();
}

void HUD::hide()
{
    if (m_closing)
        return;
    visibilitySetting(docking::activePerspective())->setValue(false);
    QFrame::hide();
}

bool HUD::hostsWidgetsInPerspective(const QString &perspective) const
{
    return m_middle->hostsWidgetsInPerspective(perspective) || m_left->hostsWidgetsInPerspective(perspective) ||
           m_right->hostsWidgetsInPerspective(perspective);
}

void HUD::garbageCollect()
{
    const QList<HUD *> displays = s_hudList;
    for (HUD *hud : displays) {
        if (hud->m_closing)
            continue;
        bool hosts = false;
        // One hosting perspective is enough: a display that is empty now but holds a window in
        // another perspective stays.
        for (const QString &perspective : WindowGroup::perspectives())
            if ((hosts = hud->hostsWidgetsInPerspective(perspective)))
                break;
        if (hosts)
            continue;
        // Set before hiding, so that a hide() triggered through the splitter returns early and
        // records nothing. The destructor also reads it to tell a discarded display from one that
        // merely goes with the program.
        hud->m_closing = true;
        hud->QFrame::hide();
        hud->deleteLater();
    }
}

void HUD::updateHUDList()
{
    if (!environment || !environment->hudList)
        return;
    QStringList identifiers;
    for (const HUD *hud : std::as_const(s_hudList))
        identifiers.append(hud->m_identifier.toString());
    environment->hudList->setValue(identifiers);
}

void HUD::createStoredDisplays(QWidget *parent)
{
    if (!environment || !environment->hudList)
        return;
    // A local copy is needed because each constructor below rewrites the stored list: with three
    // identifiers stored, it holds just one after the first display is made.
    const QStringList identifiers = environment->hudList->toStringList(false);
    for (const QString &identifier : identifiers) {
        const QUuid uuid(identifier);
        // An entry that is no valid identifier gives a null one and is skipped. The new display is
        // owned by its parent and reached through s_hudList.
        if (!uuid.isNull())
            new HUD(parent, uuid);
    }
}

void HUD::storeGeometry()
{
    m_geometry.value->setValue(geometry());
}

void HUD::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
}

void HUD::moveEvent(QMoveEvent *event)
{
    QFrame::moveEvent(event);
    storeGeometry();
}

void HUD::resizeEvent(QResizeEvent *event)
{
    storeGeometry();
    QFrame::resizeEvent(event);
}

HUD *createHUD()
{
    auto *hud = new HUD(docking::mainWindow(), QUuid::createUuid());
    // The caller has to dock a window before the next garbageCollect(), which discards displays
    // that host nothing.
    hud->hide();
    return hud;
}
