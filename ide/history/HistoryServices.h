// What the history windows and menus need of the main window: going to a record and editing
// one. The main window installs an implementation; without one these requests do nothing.
#pragma once

class Bookmark;
class HistoryManager;
class QString;
class QWidget;

class HistoryServices
{
public:
    virtual ~HistoryServices() = default;

    // Opens the record's file at its line (a diagnostic shows its message), or its web or help
    // page, with the message in the status bar.
    virtual void locateBookmark(const Bookmark &record) = 0;
    // Goes to the record as a followed link: its file, its solution or its page.
    virtual void linkClicked(const Bookmark &record) = 0;
    // Runs the bookmark edit dialog over a copy of the record; the dialog stores the changes
    // in the store itself.
    virtual void editBookmark(HistoryManager *store, const Bookmark &record, QWidget *parent) = 0;
    // Tells a fault (a news feed that cannot be fetched or read) on the window's error line.
    virtual void showError(const QString &) {}
};

// Null until the main window installs its services.
extern HistoryServices *historyServices;
