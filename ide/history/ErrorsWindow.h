// The "Error List" dock window: the diagnostics of the last build, fed by the build log, kept
// in a store of its own in memory only.
#pragma once

#include "ide/history/HistoryWindow.h"

#include <QTimer>

#include <memory>

class LocateInterface;
class ErrorsWindow;

// The window the roster made (its row "ErrorsWindow"), null before it is made and once it
// is gone.
ErrorsWindow *errorsWindow();

class ErrorsWindow : public HistoryWindow
{
    Q_OBJECT

public:
    ErrorsWindow(const QString &title, const QPixmap &icon, const char *windowName, QWidget *parent, const char *name,
                 Qt::WindowFlags flags = Qt::WindowFlags());
    ~ErrorsWindow() override;

    // Empties the list and the store.
    void clear();
    // Stores a diagnostic of level 1 or more; the list is rebuilt once for every burst of
    // diagnostics, when control next returns to the event loop (or at flush).
    void addBookmark(const Bookmark &diagnostic);
    // Rebuilds the list now when diagnostics arrived since the last rebuild.
    void flush();
    // Steps to the first diagnostic, or on from the selected one.
    void firstError();
    LocateInterface *locateInterface() const;
    QString dockSite(const QString &perspective) const override;

private:
    std::unique_ptr<HistoryManager> m_ownStore;
    QTimer m_rebuild;
};
