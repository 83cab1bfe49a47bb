#include "ui/docking/docking/WindowLayout.h"

#include "ui/docking/docking/DockingServices.h"
#include "ui/docking/docking/GroupSettingPrivate.h"
#include "ui/docking/docking/OmbrelDockWindow.h"
#include "ui/docking/docking/OmbrelSplitter.h"
#include "ui/docking/docking/WindowGroup.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <vector>

namespace {

struct LayoutState
{
    std::map<QString, GroupSetting> stateMap;    // perspective + "/" + caption
    std::map<QString, GroupSetting> positionMap; // the same key form
};

// Never destroyed: the settings registries it would leave at exit may be gone before it.
LayoutState &layout()
{
    static LayoutState *s = new LayoutState;
    return *s;
}

// The setting of a (perspective, dock window) pair in one of the two maps, made on first use
// with the class makeClass gives and read from the store at once.
PropertyValue *perspectiveEntry(std::map<QString, GroupSetting> &map, const QString &perspective,
                                const OmbrelDockWindow *window,
                                const std::function<std::unique_ptr<PropertyClass>()> &makeClass)
{
    const QString key = perspective + u'/' + window->caption();
    auto it = map.find(key);
    if (it == map.end()) {
        GroupSetting s;
        s.propertyClass = makeClass();
        s.value = std::make_unique<EnvironmentPropertyValue>(s.propertyClass.get(), EnvironmentPropertyValue::ProductScope);
        s.value->propertyValue();
        it = map.emplace(key, std::move(s)).first;
    }
    return it->second.value.get();
}

struct Follower
{
    PerspectiveStep step;
    QPointer<QObject> context;
    std::function<void(const QString &)> run;
};

std::vector<Follower> &followers()
{
    static std::vector<Follower> list;
    return list;
}

} // namespace

PropertyValue *WindowLayout::state(const QString &perspective, QWidget *widget)
{
    auto *window = qobject_cast<OmbrelDockWindow *>(widget);
    if (!window)
        return nullptr;
    return perspectiveEntry(layout().stateMap, perspective, window, [&] {
        const QString internal = QStringLiteral("(Internal)");
        const QStringList choices = {QStringLiteral("Hide"), QStringLiteral("Show"), QStringLiteral("Active")};
        return std::make_unique<PropertyClass>(
            QStringLiteral("Environment/%1/Perspectives/%2/State").arg(window->caption(), perspective),
            PropertyClass::Enumeration, choices, internal, internal, internal, internal,
            choices.value(qBound(0, window->initialDockState(perspective), 2)));
    });
}

PropertyValue *WindowLayout::dockSiteHost(const QString &perspective, OmbrelDockWindow *window)
{
    if (!window)
        return nullptr;
    return perspectiveEntry(layout().positionMap, perspective, window, [&] {
        const QString internal = QStringLiteral("(Internal)");
        return std::make_unique<PropertyClass>(
            QStringLiteral("Environment/%1/Perspectives/%2/Dock Site Host").arg(window->caption(), perspective),
            PropertyClass::String, internal, internal, internal, internal, window->initialDockSite(perspective));
    });
}

void WindowLayout::forget()
{
    LayoutState &s = layout();
    s.stateMap.clear();
    s.positionMap.clear();
}

void addPerspectiveFollower(PerspectiveStep step, QObject *context, std::function<void(const QString &)> follower)
{
    followers().push_back({step, context, std::move(follower)});
}

void switchPerspective(const QString &perspective)
{
    QWidget *main = docking::mainWindow();
    if (!main || !dockingWindowServices || perspective == dockingWindowServices->activePerspective())
        return;
    main->setUpdatesEnabled(false);
    const QString old = dockingWindowServices->activePerspective();
    const QList<OmbrelSplitter *> splitters = main->findChildren<OmbrelSplitter *>();
    for (OmbrelSplitter *s : splitters)
        s->saveState(old);
    dockingWindowServices->setActivePerspective(perspective);
    auto &list = followers();
    std::erase_if(list, [](const Follower &f) { return f.context.isNull(); });
    const auto runFollowers = [&](PerspectiveStep step) {
        const std::vector<Follower> copy = list;
        for (const Follower &f : copy) {
            if (f.step == step && f.context)
                f.run(perspective);
        }
    };
    if (docking::hasDockWindowList()) {
        const QList<WindowGroup *> groups = WindowGroup::groupList();
        for (WindowGroup *g : groups)
            g->setPerspective(perspective);
        runFollowers(PerspectiveStep::ToolBars);
    }
    for (OmbrelSplitter *s : splitters)
        s->loadState(perspective);
    runFollowers(PerspectiveStep::Displays);
    main->setUpdatesEnabled(true);
}
