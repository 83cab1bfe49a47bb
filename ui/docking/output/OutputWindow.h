// The window at the bottom of the IDE that holds the build transcript and the other log pages:
// a stack of pages chosen from "Show:", the "Tasks"/"Output" view of build-log pages (kept in
// "Environment/Output Window View"), each page's option commands in an "Options" menu, and
// stepping through the diagnostics of the shown build log.
#pragma once

#include "ui/docking/docking/OmbrelDockWindow.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>

class BuildLogInterface;
class DropdownAction;
class OmbrelComboBox;
class OmbrelPopupMenu;
class PropertyAction;
class QStackedWidget;
class WidgetStrip;

// Windows that step through entries.
class LocateInterface
{
public:
    virtual ~LocateInterface() = default;
    virtual void locateNext() = 0;
    virtual void locatePrevious() = 0;
};

class OutputWindow : public OmbrelDockWindow, public LocateInterface
{
    Q_OBJECT

public:
    // Title (with "&"), icon, command-name stem, parent, help anchor (the object name), flags.
    OutputWindow(const QString &title, const QPixmap &icon, const char *commandStem, QWidget *parent,
                 const char *helpAnchor, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OutputWindow() override;

    // Docked in the bottom group, hidden, in every perspective.
    QString dockSite(const QString &perspective) const override;
    // Eight rows of the shown page's list, once the window has been laid out.
    int defaultLayoutHeight() const override;

    // Adds a page (not raised). `options` is a null-terminated array of option commands, or
    // null for a page without an options menu.
    void addWidget(const QString &caption, QWidget *widget, PropertyAction *const *options = nullptr);
    // Shows the page whose chooser entry is the caption without "&" (the last such page);
    // nothing when none is.
    void showTab(const QString &caption);
    int currentView() const { return m_currentView; }
    void setVisibleWidgetView(int view);
    void locateNext() override;
    void locatePrevious() override;
    // The page added under the caption, else the one whose caption without "&" is the caption
    // without "&"; null when none.
    QWidget *find(const QString &caption) const;
    bool isCurrentWidgetCaption(const QString &caption) const;
    QStringList menuEntryCaptions() const;
    QStringList captions() const;
    static QString removeAmpersands(const QString &text);
    bool fullyConstructed() const { return m_fullyConstructed; }

    OmbrelComboBox *pageChooser() const { return m_pageChooser; }
    OmbrelComboBox *viewChooser() const { return m_viewChooser; }
    OmbrelPopupMenu *optionsMenu() const { return m_optionsMenu; }
    QWidget *currentPage() const;

private slots:
    void raiseWidget(int page);
    void showView(int view);
    void clearAll();

private:
    BuildLogInterface *shownBuildLog() const;

    bool m_fullyConstructed = false;
    QStackedWidget *m_pages = nullptr;
    OmbrelComboBox *m_pageChooser = nullptr;
    OmbrelComboBox *m_viewChooser = nullptr;
    OmbrelPopupMenu *m_optionsMenu = nullptr;
    DropdownAction *m_optionsAction = nullptr;
    int m_pageCount = 0;
    QHash<QString, QWidget *> m_pagesByCaption;
    // By caption without "&"; a page added without options has no entry.
    QHash<QString, QList<PropertyAction *>> m_pageOptions;
    int m_currentView = 0;
};

// The window the roster made (its row "OutputWindow"), null before it is made and once it
// is gone.
OutputWindow *outputWindow();
