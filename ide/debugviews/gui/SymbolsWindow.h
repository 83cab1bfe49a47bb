// The symbols window: the symbols of one executable in a tree grouped by section, source file
// or type, or sorted by name, narrowed by a filter box; export as text and printing; the
// operations on a symbol (definition, disassembly, memory, watch, breakpoint, properties).
#pragma once

#include "ide/debugviews/SymbolRows.h"
#include "ide/editor/PrintInterface.h"
#include "ui/docking/docking/OmbrelDockWindow.h"

#include <QFont>

#include <array>
#include <functional>
#include <memory>

class BreakpointStore;
class EnvironmentPropertyValue;
class OmbrelAction;
class OmbrelComboBox;
class OmbrelPopupMenu;
class PropertyClass;
class QActionGroup;
class QToolButton;
class QTreeView;
class SearchBox;

class SymbolsWindow : public OmbrelDockWindow, public PrintInterface
{
    Q_OBJECT

public:
    SymbolsWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                  const QString &objectName);
    ~SymbolsWindow() override;

    QString dockSite(const QString &perspective) const override;
    int grouping() const { return m_grouping; }
    SymbolsModel &model() { return m_model; }
    QTreeView *view() const { return m_view; }
    SearchBox *searchBox() const { return m_search; }
    OmbrelComboBox *executables() const { return m_executables; }
    QToolButton *cycleButton() const { return m_cycle; }
    QAction *groupingAction(int grouping) const;
    QAction *columnAction(int column) const; // SymbolRows::Value .. DataType
    QAction *goToDefinitionAction() const;
    // The context menu of a row as it would open (owned by the caller); null for a category or
    // no row.
    OmbrelPopupMenu *buildMenu(const QModelIndex &index);
    SymbolNode *currentNode() const;
    void setCurrent(const SymbolNode *node);

    // Outside the debugger: the active project's executable and its path (the main window
    // installs them; empty by default). The breakpoint store the symbol's breakpoints go to.
    std::function<ObjectFileInterface *()> currentExecutable;
    std::function<QString()> currentExecutablePath;
    BreakpointStore *breakpoints = nullptr;

    // PrintInterface. A print area under one line prints no page and reports "Print area too
    // small" (printError, and the host's showError).
    void initParameters(PrintParameters &parameters) override;
    void beginPrinting(const PrintParameters &parameters) override;
    int totalPages() override;
    void render(int page) override;
    void endPrinting() override {}
    QString printError() const { return m_printError; }
    const QFont &printFont() const { return m_printFont; }

public Q_SLOTS:
    void update();
    void invalidate();
    void validate();
    void find();
    void exportAsText();
    void groupByType() { setGrouping(SymbolRows::ByType); }
    void groupBySection() { setGrouping(SymbolRows::BySection); }
    void groupBySourceFile() { setGrouping(SymbolRows::BySourceFile); }
    void groupByNone() { setGrouping(SymbolRows::Alphabetical); }
    void cycleGroupByType();
    void allColumns() { setAllColumns(true); }
    void noColumns() { setAllColumns(false); }
    void executableSelected(int index);
    void goToDefinition();
    void setExpressionBreakpoint();
    void addToWatch();
    void locateMemory();
    void locateDisassembly();
    void showProperties();
    void properties();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setGrouping(int grouping);
    void setAllColumns(bool on);
    void columnDisplayChanged();
    void setUpColumns();
    void setUpGrouping();
    // The list's column widths. A column the user has not sized fits its contents (and its
    // title), the name column to at most two thirds of the list's width; a width the user gives by
    // dragging is kept in "Environment/Symbol Browser/Headers/Symbols" as "w0,...,w5", the
    // widths of SymbolRows' six columns in their order (0: none given), and comes back in the
    // next session. The last column shown takes the free width and is never stored.
    void fitColumns();
    void columnResized(int section, int newSize);

    SymbolsModel m_model;
    std::unique_ptr<PropertyClass> m_headerClass;
    std::unique_ptr<EnvironmentPropertyValue> m_headerSetting;
    std::array<int, 6> m_userWidths{}; // by SymbolRows::Column; 0 where the user gave none
    bool m_sizing = false;            // the window itself sizes the columns
    QTreeView *m_view = nullptr;
    OmbrelComboBox *m_executables = nullptr;
    QToolButton *m_cycle = nullptr;
    QToolButton *m_columns = nullptr;
    SearchBox *m_search = nullptr;
    QActionGroup *m_groupingGroup = nullptr;
    OmbrelAction *m_groupingActions[4] = {};
    OmbrelAction *m_columnActions[5] = {};
    OmbrelAction *m_goToDefinition = nullptr;
    OmbrelAction *m_goToDisassembly = nullptr;
    OmbrelAction *m_export = nullptr;
    std::vector<ObjectFileInterface *> m_files;
    int m_grouping = SymbolRows::BySection;
    bool m_guard = false;
    bool m_valid = false;

    QFont m_printFont;
    PrintParameters m_print;
    int m_lineSpacing = 0;
    int m_ascent = 0;
    int m_linesPerPage = 0;
    QStringList m_printLines;
    QString m_printError;
};
