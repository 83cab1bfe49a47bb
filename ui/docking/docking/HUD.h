// A heads-up display: a floating tool frame above the main window holding three window groups
// side by side. It is made when a dragged window is dropped where no group is; it remembers its
// geometry and, per perspective, whether it is shown; a display that hosts nothing in any
// perspective is discarded. "Environment/HUD List" keeps the identifiers over restarts.
#pragma once

#include <QFrame>
#include <QList>
#include <QUuid>

#include <map>
#include <memory>

class EnvironmentPropertyValue;
class OmbrelSplitter;
class PropertyClass;
class WindowGroup;

class HUD : public QFrame
{
    Q_OBJECT

public:
    HUD(QWidget *parent, const QUuid &identifier);
    ~HUD() override;

    QUuid uuid() const { return m_identifier; }
    QString name() const { return m_name; }
    WindowGroup *windowGroup() const { return m_middle; }
    WindowGroup *leftGroup() const { return m_left; }
    WindowGroup *rightGroup() const { return m_right; }
    OmbrelSplitter *splitter() const { return m_splitter; }
    bool closing() const { return m_closing; }
    static const QList<HUD *> &groupList();

    // "Environment/<name>/Perspectives/<perspective>", made on first use (default false).
    EnvironmentPropertyValue *visibilitySetting(const QString &perspective);
    // Shows or hides the frame by the perspective's setting, writing nothing.
    void setPerspective(const QString &perspective);
    // Record the state for the active perspective, then show or hide.
    void show();
    void hide();
    bool hostsWidgetsInPerspective(const QString &perspective) const;

    // Discards every display that hosts nothing in any perspective (deleted later).
    static void garbageCollect();
    // Writes the identifiers of all displays into "Environment/HUD List".
    static void updateHUDList();
    // One display per identifier stored in "Environment/HUD List", in order.
    static void createStoredDisplays(QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Setting
    {
        std::unique_ptr<PropertyClass> propertyClass;
        std::unique_ptr<EnvironmentPropertyValue> value;
    };
    void storeGeometry();

    QUuid m_identifier;
    QString m_name;
    Setting m_geometry;
    OmbrelSplitter *m_splitter = nullptr;
    std::map<QString, Setting> m_visibility;
    WindowGroup *m_middle = nullptr;
    WindowGroup *m_left = nullptr;
    WindowGroup *m_right = nullptr;
    bool m_closing = false;
    static QList<HUD *> s_hudList;
};

// A new display with a fresh identifier under the main window, hidden (recorded as hidden for
// the active perspective); what the main window's createHUD does.
HUD *createHUD();
