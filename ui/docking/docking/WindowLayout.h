// The IDE's layout memory: per dock window and perspective, the window group hosting it
// ("Dock Site Host") and its state there ("State"), kept as product-wide environment settings;
// and the perspective switch that saves the layout of one perspective and restores another's.
#pragma once

#include <QString>

#include <functional>

class OmbrelDockWindow;
class PropertyValue;
class QObject;
class QWidget;

class WindowLayout
{
public:
    // The "State" setting of a dock window in a perspective ("Hide", "Show", "Active"), made
    // on first use with the window's default and read from the store at once. Null for a
    // widget that is no dock window.
    static PropertyValue *state(const QString &perspective, QWidget *widget);
    // Its "Dock Site Host" setting, made on first use with the window's default group. Null
    // for a null window.
    static PropertyValue *dockSiteHost(const QString &perspective, OmbrelDockWindow *window);
    // Drops the setting objects made so far; the next use makes them again from the store.
    static void forget();
};

// The main window's perspective switch, in its order: every OmbrelSplitter below the main
// window saves its sizes for the old perspective; the new one becomes active; every group,
// in creation order, re-docks its windows; the named tool bars follow; every splitter loads
// its sizes for the new one; the heads-up displays follow. Nothing when the name is the
// active one or there is no main window. Updates of the main window are off meanwhile.
void switchPerspective(const QString &perspective);
// A follower of every switch, called with the new perspective while the context lives: the
// named tool bars' step (before the splitters load) or the heads-up displays' step (after).
enum class PerspectiveStep { ToolBars, Displays };
void addPerspectiveFollower(PerspectiveStep step, QObject *context, std::function<void(const QString &)> follower);
