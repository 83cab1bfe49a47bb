/*
 * Decides for each item of the tree whether the current mode installs or removes it, and runs the
 * passes that do so. willInstall is the central decision, drawn from the platform, the parents,
 * the level, the selection and the mode of the current InstallApplication; passes, counts and
 * announcements rest on it. checkInstalled and load set the states and selections that install and
 * uninstall then weigh against it. The passes report to the root when that is an
 * InstallConfigurationList, and leave by exception on cancel or shutdown.
 */
#include "setup/core/InstallConfigurationItem.h"

#include "foundation/SaveDevice.h"
#include "foundation/XmlObject.h"
#include "setup/core/InstallApplication.h"
#include "setup/core/InstallException.h"
#include "setup/core/InstallMacros.h"
#include "setup/core/InstallPrompts.h"

#include <QDomDocument>
#include <QFile>

// Minimal and typical items start selected, full and optional ones do not. Children keep their
// creation order, which fixes the order of the passes and of the record.
InstallConfigurationItem::InstallConfigurationItem(InstallConfigurationItem *parent, const QString &name,
                                                   const QString &description, InstallationLevel level,
                                                   bool visible, OsType osTypes)
    : QObject(parent), m_name(InstallMacros::expand(name)), m_description(InstallMacros::expand(description)),
      m_level(level), m_visible(visible), m_osTypes(osTypes),
      m_selected(level == minimalInstallation || level == typicalInstallation)
{
    if (parent)
        parent->m_children.append(this);
}

InstallConfigurationItem *InstallConfigurationItem::parent() const
{
    return qobject_cast<InstallConfigurationItem *>(QObject::parent());
}

InstallConfigurationItem *InstallConfigurationItem::root()
{
    InstallConfigurationItem *item = this;
    while (InstallConfigurationItem *up = item->parent())
        item = up;
    return item;
}

// Null when the topmost item is not a list; the passes then run without starting and finished
// signals.
InstallConfigurationList *InstallConfigurationItem::rootConfigurationList()
{
    return qobject_cast<InstallConfigurationList *>(root());
}

bool InstallConfigurationItem::isVisible() const
{
    return isOsType(m_osTypes) && m_visible;
}

// A parent that will not be installed rules out its whole subtree, whatever is selected there.
// Below that, an optional item goes by its selection alone and the others by the mode: a full item
// gives 2 <= 1 in Typical, so no, and 2 <= 2 in Full, so yes. Remove falls to the default and
// gives no.
bool InstallConfigurationItem::willInstall() const
{
    if (!isOsType(m_osTypes))
        return false;
    if (InstallConfigurationItem *up = parent(); up && !up->willInstall())
        return false;
    if (m_level == optionalInstallation)
        return m_selected;
    InstallApplication *application = InstallApplication::current();
    if (!application)
        return false;
    switch (application->mode()) {
    case InstallApplication::Minimal:
        return m_level == minimalInstallation;
    case InstallApplication::Typical:
        return m_level <= typicalInstallation;
    case InstallApplication::Full:
        return m_level <= fullInstallation;
    case InstallApplication::Custom:
    case InstallApplication::Modify:
    case InstallApplication::Repair:
    case InstallApplication::Upgrade:
        return m_selected;
    default:
        return false;
    }
}

// Repair and Upgrade remove an item even though it will be installed, so that the install pass
// finds it not installed and puts it back. In the other modes only what is not to be installed
// goes.
bool InstallConfigurationItem::willUninstall() const
{
    if (!m_uninstallAllowed)
        return false;
    InstallApplication *application = InstallApplication::current();
    if (application && (application->mode() == InstallApplication::Repair || application->mode() == InstallApplication::Upgrade))
        return true;
    return !willInstall();
}

bool InstallConfigurationItem::isActive() const
{
    InstallConfigurationItem *up = parent();
    return !up || up->willInstall();
}

// A minimal item still counts when something below it has a higher level, since that part can be
// chosen.
bool InstallConfigurationItem::isConfigurable() const
{
    if (m_level > minimalInstallation)
        return true;
    for (InstallConfigurationItem *child : m_children)
        if (child->isConfigurable())
            return true;
    return false;
}

void InstallConfigurationItem::setTotalSteps(int steps)
{
    // Receivers get at least 2 steps: 0 or 1 is announced as 2.
    emit totalSteps(std::max(steps, 2));
}

void InstallConfigurationItem::setProgress(int step)
{
    emit progress(step);
}

int InstallConfigurationItem::count() const
{
    int n = 1;
    for (InstallConfigurationItem *child : m_children)
        n += child->count();
    return n;
}

// count(notInstalled, true) plus count(partiallyInstalled, true) is the number of items the
// install pass will start on.
int InstallConfigurationItem::count(InstalledState state, bool install) const
{
    int n = (m_installed == state && willInstall() == install) ? 1 : 0;
    for (InstallConfigurationItem *child : m_children)
        n += child->count(state, install);
    return n;
}

void InstallConfigurationItem::find(const QString &className, QList<InstallConfigurationItem *> &items)
{
    if (inherits(className.toLatin1().constData()))
        items.append(this);
    for (InstallConfigurationItem *child : std::as_const(m_children))
        child->find(className, items);
}

// An invisible item hides everything below it, visible children included. With includeSelf false
// the children are added directly under the given context.
void InstallConfigurationItem::buildVisible(InstallConfigurationItemBuilder *builder, void *context, bool includeSelf)
{
    if (!isVisible())
        return;
    if (includeSelf)
        context = builder->add(context, this);
    for (InstallConfigurationItem *child : std::as_const(m_children))
        child->buildVisible(builder, context, true);
}

// Newly selecting an item also selects its minimal and typical children, and so on down, stopping
// at a child that was already selected. Deselecting leaves the children's own selections;
// willInstall rules them out through the parent. With recursive the whole subtree gets the same
// value, full and optional items too.
void InstallConfigurationItem::setInstall(bool install, bool recursive)
{
    if (install != m_selected) {
        m_selected = install;
        if (install)
            for (InstallConfigurationItem *child : std::as_const(m_children))
                if (child->m_level == minimalInstallation || child->m_level == typicalInstallation)
                    child->setInstall(true, false);
        checkWillInstall();
    }
    if (recursive)
        for (InstallConfigurationItem *child : std::as_const(m_children))
            child->setInstall(install, true);
}

void InstallConfigurationItem::setInstalled(InstalledState state, bool recursive)
{
    m_installed = state;
    if (recursive)
        for (InstallConfigurationItem *child : std::as_const(m_children))
            child->setInstalled(state, true);
}

void InstallConfigurationItem::checkWillInstall()
{
    // Each item announces its own change. The children are visited even when this item has
    // not changed: a new mode (Typical to Full) changes items below an unchanged parent.
    const int now = willInstall() ? 1 : 0;
    // m_lastAnnounced starts at -1, so the first call announces 0 as well as 1.
    if (now != m_lastAnnounced) {
        m_lastAnnounced = now;
        emit willInstallChanged(now);
    }
    for (InstallConfigurationItem *child : std::as_const(m_children))
        child->checkWillInstall();
}

// A parent is installed before its children, so they can build on it. After a failure answered
// with No, the state stays as it was and the children are still visited.
bool InstallConfigurationItem::install()
{
    InstallConfigurationList *list = rootConfigurationList();
    if (willInstall() && m_installed != fullyInstalled) {
        if (list)
            list->emitStarting(this);
        // Outside the try block, so a shutdown is never offered as a failed item with the choice
        // to continue.
        InstallApplication::checkShutdown();
        try {
            installItem();
            m_installed = fullyInstalled;
        } catch (const InstallException &e) {
            const int answer = installAsk(
                m_name + QStringLiteral(" Installation Failed"),
                QStringLiteral("<p>The installation of the ") + m_name + QStringLiteral(" component has failed.</p><p>") +
                    e.reason() +
                    QStringLiteral(".</p><p>Do you want to terminate the installation? Click Yes to terminate "
                                   "installation or No to continue.</p>"),
                InstallYes | InstallNo, InstallYes);
            if (answer == InstallYes)
                throw InstallUserCancelException();
        }
        if (list)
            list->emitFinished(this);
    }
    for (InstallConfigurationItem *child : std::as_const(m_children))
        if (!child->install())
            return false;
    return true;
}

// The reverse of install: children go before their parent, the last created first. Partially
// installed items are removed too.
bool InstallConfigurationItem::uninstall()
{
    for (qsizetype i = m_children.size() - 1; i >= 0; --i)
        if (!m_children.at(i)->uninstall())
            return false;
    if (m_installed != notInstalled && willUninstall()) {
        InstallConfigurationList *list = rootConfigurationList();
        if (list)
            list->emitStarting(this);
        InstallApplication::checkShutdown();
        try {
            uninstallItem();
            m_installed = notInstalled;
        } catch (const InstallException &e) {
            InstallApplication *application = InstallApplication::current();
            // In Repair a failed removal is passed over without a question; the item keeps its
            // state.
            if (!application || application->mode() != InstallApplication::Repair) {
                const int answer = installAsk(
                    m_name + QStringLiteral(" Removal Failed"),
                    QStringLiteral("The removal of the ") + m_name + QStringLiteral(" component has failed.<p>") +
                        e.reason() +
                        QStringLiteral(".<p>Do you want to terminate the installation? Click Yes to terminate "
                                       "installation or No to continue."),
                    InstallYes | InstallNo, InstallYes);
                if (answer == InstallYes)
                    throw InstallUserCancelException();
            }
        }
        if (list)
            list->emitFinished(this);
    }
    return true;
}

bool InstallConfigurationItem::checkInstalled()
{
    InstallConfigurationList *list = rootConfigurationList();
    for (qsizetype i = m_children.size() - 1; i >= 0; --i) {
        if (list)
            list->emitStarting(this);
        const bool ok = m_children.at(i)->checkInstalled();
        if (list)
            list->emitFinished(this);
        InstallApplication::checkShutdown();
        if (!ok) {
            if (list)
                list->emitSkipped(count() - 1);
            return false;
        }
    }
    installedItem();
    // An item found on the system becomes selected. Otherwise the modes that go by the selection,
    // such as Modify, would take it for one to remove.
    if (m_installed != notInstalled && !m_selected)
        setInstall(true, false);
    return true;
}

bool InstallConfigurationItem::save(QDomDocument &doc, QDomElement &parent)
{
    QDomElement element;
    if (!XmlObject::store(doc, parent, this, element, nullptr))
        return false;
    for (InstallConfigurationItem *child : std::as_const(m_children))
        if (!child->save(doc, element))
            return false;
    return true;
}

bool InstallConfigurationItem::save(const QString &fileName)
{
    QDomDocument doc(QStringLiteral("Install"));
    // The root item's element becomes the first child of this one, which is where load looks for
    // it.
    QDomElement top = doc.createElement(QStringLiteral("configuration"));
    doc.appendChild(top);
    if (!save(doc, top))
        return false;
    // The record is replaced only once written whole: a full disk keeps the previous one.
    QTx::SaveDevice file(InstallMacros::expand(fileName));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(doc.toString(1).toLatin1());
    return file.commit();
}

// Elements and items are matched by position, not by name. With two child elements for three
// children, the third finds a null node and load fails, while the first two keep what they have
// read. The parent is restored before its children, since setting its install property can select
// them and their own values must come last.
bool InstallConfigurationItem::load(QDomDocument &doc, QDomElement &element)
{
    if (!XmlObject::restore(doc, element, this))
        return false;
    QDomNode node = element.firstChild();
    for (InstallConfigurationItem *child : std::as_const(m_children)) {
        if (node.isNull())
            return false;
        QDomElement e = node.toElement();
        if (!child->load(doc, e))
            return false;
        node = node.nextSibling();
    }
    return true;
}

bool InstallConfigurationItem::load(const QString &fileName)
{
    QDomDocument doc(QStringLiteral("Install"));
    QFile file(InstallMacros::expand(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (!doc.setContent(&file)) {
        file.close();
        return false;
    }
    file.close();
    QDomElement e = doc.namedItem(QStringLiteral("configuration")).firstChild().toElement();
    return load(doc, e);
}

// The root is minimal, on every platform and selected from the start, so among the modes only
// Remove makes it hold back its subtree.
InstallConfigurationList::InstallConfigurationList()
    : InstallConfigurationItem(nullptr, QStringLiteral("Install Configuration List"), QString(), minimalInstallation,
                               true, allOsTypes)
{
}
