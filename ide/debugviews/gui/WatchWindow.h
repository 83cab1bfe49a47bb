// The four watch windows: expressions typed into the blank row or added from elsewhere,
// evaluated at every stop and optionally at a fixed rate while the program runs, kept when
// debugging ends and in the session file.
#pragma once

#include "ide/debugviews/gui/DisplayWindow.h"
#include "ide/debugviews/gui/VariableWindows.h"
#include "project/SessionObject.h"

class OmbrelComboBox;
class QTimer;

class WatchWindow : public DisplayWindow, public SessionObject
{
    Q_OBJECT

public:
    WatchWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                const QString &objectName, Qt::WindowFlags flags = Qt::WindowFlags());
    ~WatchWindow() override;

    QString dockSite(const QString &perspective) const override;
    void update() override;
    void start(ProjectElement *project, const QString &configuration) override;
    void reset() override;
    void saveSession(QDomDocument &document, QDomElement &element) override;
    void loadSession(QDomDocument &document, QDomElement &element) override;

    void addWatch(const Path &file, int line, const QString &name, const QString &expression);
    void addWatch(const QString &expression) { addWatch(Path(), 0, expression, expression); }
    void addWatch(const QString &name, const QString &expression) { addWatch(Path(), 0, name, expression); }
    void removeWatch(const Path &file, int line, const QString &name);
    void ensureBlankItem();

    WatchVariableView *view() const { return m_view; }
    QTimer *updateTimer() const { return m_updateTimer; }
    OmbrelComboBox *frequencyCombo() const { return m_frequencyCombo; }

    // The periods of the update frequencies (index 0 "Never" has none).
    static int periodOf(int index);

public Q_SLOTS:
    void removeFromWatch();
    void clearAllWatches();
    void editorLinesChanged(const Path &file, int line, int delta);
    void timerUpdate();
    // The reads a running look asked for are in: the rows show them.
    void runningReadsDone();

private Q_SLOTS:
    void comboActivated(int index);

private:
    WatchVariableView *m_view;
    QTimer *m_updateTimer;
    OmbrelComboBox *m_frequencyCombo;
};

// The four windows and the one that receives watches added from elsewhere.
extern WatchWindow *watchWindows[4];
extern WatchWindow *activeWatchWindow;
