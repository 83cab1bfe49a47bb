// The "Find And Replace" dock window: the find field with its scope, the options (replacement,
// folder and file patterns, four option boxes), the recent searches, and the results log with
// a filter that narrows it. The search itself is FindInFilesSearch.
#pragma once

#include "ide/history/core/FindInFiles.h"

#include "foundation/FindParameters.h"
#include "ui/docking/docking/OmbrelDockWindow.h"
#include "ui/docking/output/OutputWindow.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"

#include <QTimer>

#include <memory>

class BuildLog;
class BuildLogItem;
class CodeEdit;
class DisclosureWidget;
class FileSelectorComboBox;
class FindComboBox;
class FindWindow;
class OmbrelComboBox;
class OmbrelListView;
class PropertyCheckBox;
class QToolButton;
class SearchBox;

// What the find window needs of the main window. The defaults do nothing: no editor, and the
// event loop runs between files.
class FindWindowServices
{
public:
    virtual ~FindWindowServices();
    // Shows the dock window without moving the focus.
    virtual void showWindow(QWidget * /*window*/, bool /*activate*/) {}
    // The code editor with the focus, or the one in front of the current document group.
    virtual CodeEdit *currentCodeEditor() { return nullptr; }
    virtual void focusWindow(QWidget * /*window*/) {}
    // Lets pending events through between the files of a search.
    virtual void processEvents();
};

// Installed by the main window; null gives the defaults.
extern FindWindowServices *findWindowServices;
// The scope of searches (editors, project, solution, all sources); null searches only folders.
extern FindInFilesScope *findInFilesScope;
// The window the roster made (its row "FindWindow"), null before it is made and once it
// is gone.
FindWindow *findWindow();

// A recent search: its title, and the request it re-runs.
class RecentSearchItem : public OmbrelListViewItem
{
public:
    RecentSearchItem(QTreeWidget *view, const FindParameters &parameters, const QString &title);
    ~RecentSearchItem() override;
    const FindParameters &parameters() const { return m_parameters; }
    static constexpr int itemType = OmbrelListViewItem::Type + 112;

private:
    FindParameters m_parameters;
};

class FindWindow : public OmbrelDockWindow, public LocateInterface
{
    Q_OBJECT

public:
    FindWindow(const QString &title, const QPixmap &icon, const char *windowName, QWidget *parent, const char *name,
               Qt::WindowFlags flags = Qt::WindowFlags());
    ~FindWindow() override;

    // Starts a search with the request; nothing while one runs. The results arrive from the
    // event loop, and searchFinished is emitted once the search ended or was stopped.
    void findAll(const FindParameters &parameters);
    // Replaces every match of the request over its scope (files on disk, open documents through
    // the scope) and reports in the results log: one line per file that could not be written
    // and a closing summary. Nothing while a search runs; returns what was done.
    FindInFilesSearch::ReplaceOutcome replaceInFiles(const FindParameters &parameters);
    // A non-empty text goes into the find field.
    void startDocumentFind(const QString &text);
    void startDocumentReplace(const QString &text);
    // Replace in files: the options open on the replace row, whose button then replaces every
    // match over the chosen scope (replaceInFiles) instead of in the current editor; a
    // non-empty text goes into the find field. The keyboard goes to the find field, or to the
    // replace field when the find text is there already.
    void startReplaceInFiles(const QString &text);
    bool replacingInFiles() const { return m_replaceInFiles; }
    // The request the controls make now (the replacement included).
    FindParameters parametersFromControls() const;
    void updateHistories();
    BuildLog *buildLog() const { return m_log; }
    void locateNext() override;
    void locatePrevious() override;
    QString dockSite(const QString &perspective) const override;

    const FindInFilesSearch &search() const { return *m_search; }
    bool running() const { return m_search->running(); }
    // The results summary as shown on the results section.
    QString resultsTitle() const;
    void updateResults();

    FindComboBox *findField() const { return m_findField; }
    FindComboBox *replaceField() const { return m_replaceField; }
    OmbrelComboBox *scopeBox() const { return m_scope; }
    QToolButton *findButton() const { return m_findButton; }
    QToolButton *replaceButton() const { return m_replaceButton; }
    DisclosureWidget *optionsSection() const { return m_options; }
    DisclosureWidget *recentSection() const { return m_recent; }
    DisclosureWidget *resultsSection() const { return m_results; }
    QWidget *folderBox() const { return m_folderBox; }
    FileSelectorComboBox *folderField() const { return m_folder; }
    OmbrelComboBox *fileMatchBox() const { return m_fileMatch; }
    OmbrelListView *recentList() const { return m_recentList; }
    SearchBox *refineBox() const { return m_refine; }
    PropertyCheckBox *matchCaseBox() const { return m_matchCase; }
    PropertyCheckBox *wholeWordBox() const { return m_wholeWord; }
    PropertyCheckBox *regexpBox() const { return m_useRegexp; }
    PropertyCheckBox *dependenciesBox() const { return m_dependencies; }

public slots:
    void findAll();
    void stopFind();

signals:
    // A search ended, by itself or by Stop: its results and closing row are listed.
    void searchFinished();

protected slots:
    void findAllOrStop();
    void replaceAll();
    void findStringChanged(const QString &text);
    void findStringReturnPressed();
    void recentSearchDoubleClicked(QTreeWidgetItem *item);
    void refineResultsConcealed();
    void refineResultsRevealed();
    void filterResults();
    void updateTitle();
    void updateAppearance();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Find (or Stop) is enabled as the field and the search allow.
    void updateFindButton();
    class LogSink;
    void showParameters(const FindParameters &p);
    void recordRecentSearch(const FindParameters &p);

    // The log's closing row, once the search ended.
    void searchEnded();
    // Reports the files read so far.
    void resumeSearch();
    static constexpr int resumeInterval = 20; // milliseconds
    QTimer m_resumeTimer;

    bool m_replaceInFiles = false;
    bool m_searching = false; // the window's search has not ended yet
    std::unique_ptr<LogSink> m_sink;
    std::unique_ptr<FindInFilesScope> m_noScope;
    std::unique_ptr<FindInFilesSearch> m_search;
    FindComboBox *m_findField;
    OmbrelComboBox *m_scope;
    QToolButton *m_findButton;
    DisclosureWidget *m_options;
    QWidget *m_optionsBox;
    FindComboBox *m_replaceField;
    QToolButton *m_replaceButton;
    QWidget *m_folderBox;
    FileSelectorComboBox *m_folder;
    OmbrelComboBox *m_fileMatch;
    PropertyCheckBox *m_matchCase;
    PropertyCheckBox *m_wholeWord;
    PropertyCheckBox *m_useRegexp;
    PropertyCheckBox *m_dependencies;
    DisclosureWidget *m_recent;
    OmbrelListView *m_recentList;
    DisclosureWidget *m_results;
    SearchBox *m_refine;
    BuildLog *m_log;
};
