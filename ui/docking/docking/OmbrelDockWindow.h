// The base of every dockable tool window: its four commands, the optional tool bar strip, the
// frame layout for its contents, Tab cycling inside the window, and its default place per
// perspective.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <memory>

class EnvironmentPropertyValue;
class OmbrelAction;
class PropertyClass;
class QVBoxLayout;
class WidgetStrip;

class OmbrelDockWindow : public QWidget
{
    Q_OBJECT

public:
    // Append only: the numbers are passed between windows, groups and the main window.
    enum DockFlags {
        DockHide = 0,   // docked but not shown, no tab button; stored as "Hide"
        DockShow = 1,   // shown with a tab button, not raised; "Show"
        DockActive = 2, // shown and raised; "Active"
        DockFocus = 3,  // as DockActive, and given the keyboard focus; stored as "Active"
    };

    // title may carry "&" mnemonics; name is the stem of the commands "Show<name>",
    // "Hide<name>", "Focus<name>" and "Toggle<name>"; objectName is the help anchor. The
    // commands and their relays are children of the main window (of this window while there
    // is none). The window starts hidden and undocked.
    OmbrelDockWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                     const QString &objectName, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OmbrelDockWindow() override;

    // The dock site of the window in a perspective: a window group's name, prefixed by "*"
    // (shown) or "^" (active), unprefixed for hidden. Answers every name, known or not.
    virtual QString dockSite(const QString &perspective) const = 0;
    // The width the window asks of its column in a perspective's first layout, before the user
    // has sized the column (0: no wish); the splitter's shares decide the rest.
    virtual int defaultLayoutWidth() const { return 0; }
    // The same for the height the window asks of its row.
    virtual int defaultLayoutHeight() const { return 0; }
    // dockSite without its prefix.
    QString initialDockSite(const QString &perspective) const;
    // DockShow for "*", DockActive for "^", else DockHide.
    int initialDockState(const QString &perspective) const;
    // The same two answers for a dock site string.
    static QString siteOf(const QString &dockSite);
    static int stateOf(const QString &dockSite);

    // The title without its "&": the window's identity in every layout setting.
    QString caption() const { return m_caption; }
    // The title with "&" removed.
    static QString captionOf(const QString &title);

    QVBoxLayout *frameLayout() const { return m_frameLayout; }
    // The tool bar strip "DockToolbar", made and appended to the frame layout on the first
    // call, shown or hidden by the tool bar setting.
    WidgetStrip *toolbar();
    bool hasToolbar() const { return m_toolbar != nullptr; }
    // "Environment/<caption>/Dock Toolbar".
    EnvironmentPropertyValue *toolbarSetting() const { return m_toolbarSetting.get(); }

    OmbrelAction *showAction() const { return m_showAction; }
    OmbrelAction *hideAction() const { return m_hideAction; }
    OmbrelAction *focusAction() const { return m_focusAction; }
    OmbrelAction *toggleAction() const { return m_toggleAction; }

    // The widget icon, and an icon set of it for the four commands.
    virtual void setIcon(const QPixmap &icon);
    // Showing and hiding by any path keeps the toggle command's on state equal to the
    // visibility, without running the toggle command.
    void setVisible(bool visible) override;

public slots:
    void showToolbar();
    void hideToolbar();
    void settingChanged(const QString &key);

protected:
    void paintEvent(QPaintEvent *event) override;
    // Tab and Shift+Tab stay inside the window. Always true.
    bool focusNextPrevChild(bool next) override;

private:
    void applyToolbarSetting();

    QString m_caption;
    QVBoxLayout *m_frameLayout = nullptr;
    WidgetStrip *m_toolbar = nullptr;
    std::unique_ptr<PropertyClass> m_toolbarClass;
    std::unique_ptr<EnvironmentPropertyValue> m_toolbarSetting;
    OmbrelAction *m_showAction = nullptr;
    OmbrelAction *m_hideAction = nullptr;
    OmbrelAction *m_focusAction = nullptr;
    OmbrelAction *m_toggleAction = nullptr;
};
