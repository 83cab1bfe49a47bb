// The locals, globals and autos windows: the selected frame's locals (and optionally the
// registers), the globals visible from it, and the expressions named on the caret's line.
#pragma once

#include "ide/debugviews/gui/DisplayWindow.h"
#include "ide/debugviews/gui/VariableView.h"

class WatchTree;

class LocalsVariableView : public VariableView
{
    Q_OBJECT
public:
    explicit LocalsVariableView(QWidget *parent);
};

class GlobalsVariableView : public VariableView
{
    Q_OBJECT
public:
    explicit GlobalsVariableView(QWidget *parent);
};

// The watch window's list (also the autos window's): rows of expressions, a blank row to type
// a new one into, and the removal of the selected watch.
class WatchVariableView : public VariableView
{
    Q_OBJECT
public:
    explicit WatchVariableView(QWidget *parent);
    WatchTree &watches() const;

public Q_SLOTS:
    void del();

protected:
    void nameEdited(VariableNode *node, const QString &text, const QString &before) override;
};

// The shared frame of the three windows: the view, its tool bar and the state texts.
class VariableWindow : public DisplayWindow
{
    Q_OBJECT
public:
    VariableWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                   const QString &objectName, Qt::WindowFlags flags, VariableView *view,
                   const QString &emptyText, bool sortActions);
    VariableView *view() const { return m_view; }

protected:
    VariableView *m_view;
};

class LocalsWindow : public VariableWindow
{
    Q_OBJECT
public:
    LocalsWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                 const QString &objectName, Qt::WindowFlags flags = Qt::WindowFlags());
    QString dockSite(const QString &perspective) const override;
    void update() override;
    void reset() override;

private Q_SLOTS:
    void settingChanged(const QString &key);
};

class GlobalsWindow : public VariableWindow
{
    Q_OBJECT
public:
    GlobalsWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                  const QString &objectName, Qt::WindowFlags flags = Qt::WindowFlags());
    QString dockSite(const QString &perspective) const override;
    void update() override;
    void reset() override;
};

class AutosWindow : public VariableWindow
{
    Q_OBJECT
public:
    AutosWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                const QString &objectName, Qt::WindowFlags flags = Qt::WindowFlags());
    QString dockSite(const QString &perspective) const override;
    void update() override;
    void reset() override;
    // The next update keeps the rows (the main window calls it before refreshing after a stop).
    void sameAutos() { m_keepRows = true; }
    void addAutos();

private:
    void watch(const QString &expression, const QStringList &keywords);
    WatchTree &watches() const;
    bool m_keepRows = false;
};
