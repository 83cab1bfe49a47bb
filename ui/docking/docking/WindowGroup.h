// A dock site hosting dock windows and editors in a stack with tab buttons. Which group hosts a
// dock window in each perspective, and in which state, is the layout memory's (WindowLayout.h).
#pragma once

#include "ui/docking/docking/WindowLayout.h"
#include "ui/toolkit/widgets/OmbrelFrame.h"
#include "ui/toolkit/widgets/OmbrelToolButton.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QToolButton>

#include <functional>
#include <memory>

class EnvironmentPropertyValue;
class OmbrelDockWindow;
class OmbrelListView;
class OmbrelPopupMenu;
class PropertyValue;
class QHBoxLayout;
class QKeyEvent;
class QMouseEvent;
class QStackedWidget;
class QVBoxLayout;
class WidgetStrip;
class WindowGroup;

// A tab button of a window group: it stands for one hosted widget.
class WindowGroupButton : public OmbrelToolButton
{
    Q_OBJECT

public:
    WindowGroupButton(QWidget *widget, QWidget *parent, const char *name = nullptr);
    ~WindowGroupButton() override;
    QWidget *widget() const { return m_widget; }

private:
    QPointer<QWidget> m_widget;
};

// An entry of the editors menu: it stands for one editor.
class WindowButton : public QToolButton
{
    Q_OBJECT

public:
    WindowButton(QWidget *window, QWidget *parent);
    QWidget *window() const { return m_window; }

private:
    QPointer<QWidget> m_window;
};

// The drag machinery's side of a group's mouse and key events; installed once by the drag
// code, absent otherwise (then tabs are only clicked, never dragged).
class WindowGroupDragHandler
{
public:
    virtual ~WindowGroupDragHandler() = default;
    // Each answers whether it consumed the event.
    virtual bool mousePress(WindowGroup *group, QMouseEvent *event) = 0;
    virtual bool mouseMove(WindowGroup *group, QMouseEvent *event) = 0;
    virtual bool mouseRelease(WindowGroup *group, QMouseEvent *event) = 0;
    virtual bool key(WindowGroup *group, QKeyEvent *event) = 0;
    // A drag is moving: context-menu requests are consumed.
    virtual bool moving() const = 0;
    // A floating group exists: tab buttons that go are hidden and handed to deleteOnRelease.
    virtual bool dragInProgress() const = 0;
    virtual void deleteOnRelease(QToolButton *button) = 0;
};

class WindowGroup : public OmbrelFrame
{
    Q_OBJECT

public:
    // name is the group's dock site name, caption its display title.
    WindowGroup(QWidget *parent, const QString &name, const QString &caption,
                Qt::WindowFlags flags = Qt::WindowFlags());
    ~WindowGroup() override;

    // The ten groups of the main window, (name, title) in creation order.
    static const QList<QPair<QString, QString>> &mainWindowGroups();
    // The perspectives in the order the chooser lists them.
    static const QStringList &perspectives();

    // Moves the widget into this group (from its old host, if any) and sets its state there.
    void dockWidget(QWidget *widget, int flags);
    // Hides (0), shows (1) or activates (2, 3 with focus) a widget hosted here. A null widget
    // is ignored; one hosted elsewhere is only raised in this stack when flags >= 0.
    void setWidgetState(QWidget *widget, int flags);
    // Hides the widget and forgets it; it stays a child of the stack.
    void removeWidget(QWidget *widget);
    // The visible widget of the stack, or null (never the placeholder).
    QWidget *topWidget() const;
    // Position in the shown list, -1 when not shown.
    int widgetIndex(QWidget *widget) const;
    // The shown widgets except the visible one, in shown order.
    QList<QWidget *> otherWidgets() const;

    const QList<QWidget *> &hostedWidgets() const { return m_hosted; }
    const QList<QWidget *> &shownWidgets() const { return m_shown; }
    const QList<QWidget *> &editors() const { return m_editors; }
    const QList<QWidget *> &history() const { return m_history; }
    QToolButton *tabButton(QWidget *widget) const { return m_tabButtons.value(widget); }
    OmbrelToolButton *titleButton() const { return m_titleButton; }
    QToolButton *closeButton() const { return m_closeButton; }
    QToolButton *editorsButton() const { return m_editorsButton; }
    QFrame *heading() const { return m_heading; }
    WidgetStrip *tabStrip() const { return m_tabStrip; }
    QStackedWidget *widgetStack() const { return m_widgetStack; }
    QStackedWidget *toolbarStack() const { return m_toolbarStack; }
    OmbrelPopupMenu *windowMenu() const { return m_windowMenu; }
    OmbrelPopupMenu *editorsMenu() const { return m_editorsMenu; }
    int documentButtonsMode() const { return m_documentButtons; }

    void updateTitle(QWidget *widget);
    void updateTitleButtons();
    void createDocumentButton(QWidget *editor);
    void updateToolbar();
    void setAppearance();

    // True when an editor is shown here now, or a dock window's host for the perspective is
    // this group. False while the main window has no dock window list.
    bool hostsWidgetsInPerspective(const QString &perspective) const;
    // Re-docks into this group every dock window whose host for the perspective is this group,
    // with its stored state, writing no setting.
    void setPerspective(const QString &perspective);

    // Every group in creation order; a group by its name, or null.
    static const QList<WindowGroup *> &groupList();
    static WindowGroup *group(const QString &name);
    // The nearest window group above the widget, or null.
    static WindowGroup *hostOf(const QWidget *widget);
    // Docks every dock window below the main window into its default group for the
    // perspective, rewriting both its settings for it; then setAppearance on every group.
    static void resetWindows(const QString &perspective);
    // updateToolbar on every group (the main window's working state changed).
    static void updateToolbars();
    // Drops the per-perspective setting objects made so far and the two group settings; the
    // next use makes them again from the store. For a program's end and for tests.
    static void forgetSettings();
    static bool changingPerspective() { return s_changingPerspective; }
    static void setDragHandler(WindowGroupDragHandler *handler);
    static WindowGroupDragHandler *dragHandler();

public slots:
    void windowForward();
    void windowBack();
    void showWidget(QWidget *widget, bool focus);
    void showWidget(QWidget *widget);
    void hideWidget(QWidget *widget);
    void showDockToolbars();
    void hideDockToolbars();
    // View > Dock Windows > Single Document Button and Document Buttons: the one of the mode
    // in use is disabled.
    static void updateDocumentButtonCommands();
    void singleDocumentButton();
    void multipleDocumentButtons();
    void toggleDockTitles();
    void closeActive();
    void windowMenuAboutToShow();
    void windowMenuActivated(int position);
    void buttonToggled(bool on);
    void closeAllWindows();
    void toggleToolbar();
    void widgetRaised(QWidget *widget);
    void allFilesMenuAboutToShow();
    void allFilesMenuActivated(int id);
    void settingChanged(const QString &key);
    void windowButtonClicked();

public:
    // moveFocus(n): back for n < 1, forward otherwise.
    void moveFocus(int n);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void forget(QWidget *widget);
    void dropButton(QWidget *widget);
    QToolButton *makeTabButton(QWidget *widget);
    void buttonClicked(QToolButton *button);
    void showWindowMenu(const QPoint &globalPos);

    QString m_caption;
    OmbrelToolButton *m_titleButton = nullptr;
    OmbrelPopupMenu *m_windowMenu = nullptr;
    OmbrelPopupMenu *m_editorsMenu = nullptr;
    QStackedWidget *m_toolbarStack = nullptr;
    QStackedWidget *m_widgetStack = nullptr;
    OmbrelToolButton *m_closeButton = nullptr;
    WidgetStrip *m_tabStrip = nullptr;
    QFrame *m_heading = nullptr;
    QList<QWidget *> m_hosted;
    QList<QWidget *> m_shown;
    QList<QWidget *> m_editors;
    QHBoxLayout *m_headingLayout = nullptr;
    QMap<QWidget *, QToolButton *> m_tabButtons;
    QMap<QString, WidgetStrip *> m_contextStrips;
    QList<QWidget *> m_history;
    OmbrelListView *m_placeholder = nullptr;
    QToolButton *m_editorsButton = nullptr;
    QHBoxLayout *m_documentButtonsLayout = nullptr;
    int m_documentButtons = 0;

    static bool s_changingPerspective;
};
