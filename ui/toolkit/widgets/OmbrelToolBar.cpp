/*
 * Ties the bar's visibility to one stored setting per perspective. A show or hide reaches
 * toolbarVisibilityChanged() through Qt's signal and is written to the active perspective's
 * setting, while setPerspective() goes the other way, from setting to visibility, with signals
 * blocked. Both get the setting from getProperty(), which builds it from the window title, so the
 * title must be set before the first request.
 */
#include "ui/toolkit/widgets/OmbrelToolBar.h"

#include "properties/EnvironmentSettings.h"
#include "properties/PropertyClass.h"
#include "ui/toolkit/guibuilder/ToolkitServices.h"

#include <QLayout>
#include <QMainWindow>

// One flag for all tool bars: while it is set, none of them records anything.
bool OmbrelToolBar::g_globalInhibit = false;

OmbrelToolBar::OmbrelToolBar(QMainWindow *mainWindow, const char *name)
    : QToolBar(mainWindow)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    init();
    if (layout()) {
        layout()->setContentsMargins(1, 1, 1, 1);
        layout()->setSpacing(0);
    }
}

OmbrelToolBar::OmbrelToolBar(const QString &label, QMainWindow *mainWindow, QWidget *parent, bool /*newLine*/,
                             const char *name)
    : QToolBar(label, parent ? parent : mainWindow)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    init();
}

void OmbrelToolBar::init()
{
    connect(this, &QToolBar::visibilityChanged, this, &OmbrelToolBar::toolbarVisibilityChanged);
}

OmbrelToolBar::~OmbrelToolBar() = default;

PropertyValue *OmbrelToolBar::getProperty(const QString &perspective)
{
    auto it = m_settings.find(perspective);
    if (it == m_settings.end()) {
        const QString caption = windowTitle();
        auto setting = std::make_shared<Setting>();
        // Caption "Debug" and perspective "Coding" give "Environment/Debug
        // Toolbar/Perspectives/Coding/Show". The caption is read only now; a later title does not
        // rename a setting already made.
        setting->propertyClass = std::make_unique<PropertyClass>(
            QStringLiteral("Environment/%1 Toolbar/Perspectives/%2/Show").arg(caption, perspective), QString(),
            QStringLiteral("Perspective Settings"), QStringLiteral("Show ") + caption + QStringLiteral(" Toolbar"),
            QStringLiteral("Show or hide the ") + caption + QStringLiteral(" toolbar in the ") + perspective
                + QStringLiteral(" perspective"),
            true);
        // The value is given a plain pointer to the class, so both are kept in one Setting, which
        // declares the class first and therefore destroys it last.
        setting->value = std::make_unique<EnvironmentPropertyValue>(setting->propertyClass.get(),
                                                                    EnvironmentPropertyValue::ProductScope);
        it = m_settings.insert(perspective, setting);
    }
    return (*it)->value.get();
}

void OmbrelToolBar::setPerspective(const QString &perspective)
{
    // Otherwise the change would be recorded as the user's choice, and under the active
    // perspective, which need not be the one applied here.
    const bool wasBlocked = blockSignals(true);
    setVisible(getProperty(perspective)->toBool());
    blockSignals(wasBlocked);
}

void OmbrelToolBar::setPerspectiveVisibility(const QString &perspectives)
{
    // Qt shows the window title as the bar's name in the main window's tool-bar menu.
    setWindowTitle(windowTitle());
    const QStringList names = perspectives.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &name : names)
        getProperty(name);
}

void OmbrelToolBar::toolbarVisibilityChanged(bool visible)
{
    if (g_globalInhibit)
        return;
    getProperty(toolkit::activePerspective())->setValue(visible);
}

void OmbrelToolBar::decorateToolBar()
{
    auto *decoration = new ToolBarDecoration(this);
    decoration->setFixedWidth(3);
    decoration->setAutoFillBackground(false);
    // The strip goes behind the items present now, so this call belongs after the last button is
    // added.
    addWidget(decoration);
}

ToolBarDecoration::ToolBarDecoration(QWidget *parent)
    : QWidget(parent)
{
}

ToolBarDecoration::~ToolBarDecoration() = default;
