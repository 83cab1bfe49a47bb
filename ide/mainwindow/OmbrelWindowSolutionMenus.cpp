// The active-project and build-configuration menus and the configuration finder: choosing the
// project that builds and the configuration it builds in from a menu or a pop-up beside the
// document.
#include "ide/mainwindow/OmbrelWindow.h"

#include "foundation/TextUtils.h"
#include "foundation/images/ImageGetters.h"
#include "ide/dialogs/BatchBuildConfigurationsDialog.h"
#include "ide/explorer/gui/ProjectWindow.h"
#include "project/ProjectSystem.h"
#include "ui/docking/commands/Actions.h"
#include "ui/docking/docking/WindowGroup.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/guibuilder/GUIBuilder.h"
#include "ui/toolkit/guibuilder/MenuTitle.h"
#include "ui/toolkit/widgets/OmbrelComboBox.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"
#include "ui/toolkit/widgets/TextIconLabel.h"

#include <QApplication>
#include <QWidgetAction>

namespace {

QMenu *registeredMenu(const char *name)
{
    return qobject_cast<QMenu *>(GUIBuilder::findObject(QString::fromLatin1(name)));
}

// The top widget of the window group that holds the focus, else of the editor group.
QWidget *focusedGroupTop(WindowGroup *fallback)
{
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto *group = qobject_cast<WindowGroup *>(w))
            return group->topWidget();
    return fallback ? fallback->topWidget() : nullptr;
}

void addWidgetItem(QMenu *menu, QWidget *widget)
{
    auto *item = new QWidgetAction(menu);
    item->setDefaultWidget(widget);
    menu->addAction(item);
}

} // namespace

void OmbrelWindow::connectSolutionMenus()
{
    if (QMenu *projects = registeredMenu("ActiveProjectMenu"))
        connect(projects, &QMenu::aboutToShow, this, &OmbrelWindow::activeProjectMenuAboutToShow, Qt::UniqueConnection);
    if (QMenu *configurations = registeredMenu("BuildConfigurationMenu"))
        connect(configurations, &QMenu::aboutToShow, this, &OmbrelWindow::activeConfigurationMenuAboutToShow,
                Qt::UniqueConnection);
}

void OmbrelWindow::activeProjectMenuAboutToShow()
{
    QMenu *menu = registeredMenu("ActiveProjectMenu");
    if (!menu)
        return;
    menu->clear();
    const QStringList names = projectSystem ? projectSystem->projectNames : QStringList();
    if (names.isEmpty()) {
        menu->addAction(QStringLiteral("(No Projects)"))->setEnabled(false);
        return;
    }
    for (int i = 0; i < names.size(); ++i) {
        QAction *item = menu->addAction(numberedMenuText(i, names.at(i)));
        item->setData(names.at(i));
        item->setCheckable(true);
        item->setChecked(names.at(i) == m_activeProjectCombo->currentText());
        connect(item, &QAction::triggered, this, [this, i] { activeProjectSelected(i); });
    }
}

void OmbrelWindow::activeProjectSelected(int id)
{
    QMenu *menu = registeredMenu("ActiveProjectMenu");
    const QList<QAction *> items = menu ? menu->actions() : QList<QAction *>();
    if (id < 0 || id >= items.size())
        return;
    if (auto *explorer = ::projectWindow)
        explorer->setActiveProject(items.at(id)->data().toString());
}

void OmbrelWindow::activeConfigurationMenuAboutToShow()
{
    QMenu *menu = registeredMenu("BuildConfigurationMenu");
    if (!menu)
        return;
    menu->clear();
    // The combo box holds the selectable configurations, then a separator and the edit entry.
    const bool none = m_configurationCombo->count() <= 2;
    if (none) {
        menu->addAction(QStringLiteral("(No Configurations)"))->setEnabled(false);
        return;
    }
    auto *selector = new ConfigurationSelector(menu);
    selector->setMinimumWidth(350);
    selector->setMargin(1);
    addWidgetItem(menu, selector);
    menu->setFocusProxy(selector);
    OmbrelAction *find = ::actions ? ::actions->command(QStringLiteral("BuildFindConfiguration")) : nullptr;
    if (find && !find->shortcut().isEmpty()) {
        addWidgetItem(menu, new MenuTitle(QStringLiteral("Tip"), menu));
        auto *tip = new TextIconLabel(menu);
        tip->setText(0, QStringLiteral(" You can access this quickly using ") + find->shortcut().toString(QKeySequence::NativeText));
        if (QPixmap *info = getSmallInfoIconPixmap())
            tip->setIconSet(0, *info);
        tip->setBackgroundRole(QPalette::Base);
        tip->setAutoFillBackground(true);
        addWidgetItem(menu, tip);
    }
}

void OmbrelWindow::activeConfigurationSelected(int id)
{
    QMenu *menu = registeredMenu("BuildConfigurationMenu");
    const QList<QAction *> items = menu ? menu->actions() : QList<QAction *>();
    if (id >= 0 && id < items.size())
        setBuildConfiguration(items.at(id)->text());
}

void OmbrelWindow::findBuildConfiguration()
{
    QWidget *top = focusedGroupTop(m_editGroup);
    if (!top || !projectSystem || !projectSystem->haveSolution())
        return;
    auto *selector = new ConfigurationSelector(nullptr, "configuration-finder",
                                               Qt::Popup | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    selector->setAttribute(Qt::WA_DeleteOnClose);
    const QPoint corner = top->mapToGlobal(QPoint(top->width(), 0));
    selector->move(corner.x() - 380, corner.y());
    selector->setFixedWidth(350);
    selector->show();
    selector->setFocus(Qt::PopupFocusReason);
}
