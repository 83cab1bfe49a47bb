// The main window's tool bar: remembers per perspective whether the user wants it shown (one
// Boolean setting "Environment/<caption> Toolbar/Perspectives/<perspective>/Show" of the
// product store per tool bar and perspective) and applies that choice when the perspective
// changes. ToolBarDecoration is the 3-pixel strip of its own background that ends it.
#pragma once

#include <QMap>
#include <QToolBar>

#include <memory>

class EnvironmentPropertyValue;
class PropertyClass;
class PropertyValue;
class QMainWindow;

class OmbrelToolBar : public QToolBar
{
    Q_OBJECT

public:
    OmbrelToolBar(QMainWindow *mainWindow, const char *name);
    OmbrelToolBar(const QString &label, QMainWindow *mainWindow, QWidget *parent, bool newLine = false,
                  const char *name = nullptr);
    ~OmbrelToolBar() override;

    // The setting of the perspective, made on first request (default Yes) and kept; never null.
    PropertyValue *getProperty(const QString &perspective);
    // Shows or hides the bar as the perspective's setting says, without recording it.
    void setPerspective(const QString &perspective);
    // Makes the settings of the comma-separated perspectives (names used as written, empty
    // ones dropped); shows or hides nothing.
    void setPerspectiveVisibility(const QString &perspectives);
    // Ends the bar with a ToolBarDecoration.
    void decorateToolBar();

    // Set while the main window restores its saved layout: shows and hides are not recorded.
    static bool g_globalInhibit;

public slots:
    // Records a show or hide as the choice of the active perspective.
    void toolbarVisibilityChanged(bool visible);

private:
    void init();

    struct Setting
    {
        std::unique_ptr<PropertyClass> propertyClass;
        std::unique_ptr<EnvironmentPropertyValue> value;
    };
    QMap<QString, std::shared_ptr<Setting>> m_settings;
};

class ToolBarDecoration : public QWidget
{
    Q_OBJECT

public:
    explicit ToolBarDecoration(QWidget *parent = nullptr);
    ~ToolBarDecoration() override;
};
