// Go To Symbol: lists, as the user types, the symbols of the project's sources whose names match
// a pattern (natural, wildcard or regular expression), and goes to the chosen one's definition.
#pragma once

#include "foundation/Bookmark.h"
#include "ui/docking/dialogs/OmbrelDialog.h"
#include "ui/toolkit/listview/OmbrelListViewItem.h"

#include <QRegularExpression>

#include <functional>

class EnvironmentPropertyValue;
class OmbrelComboBox;
class OmbrelLineEdit;
class OmbrelListView;
class QLabel;
class SourceBrowserDatabase;
class SourceBrowserObject;

// One match: the entry, and the file and line that Go To opens (the definition, else the
// declaration).
class GotoSymbolItem : public OmbrelListViewItem
{
public:
    GotoSymbolItem(QTreeWidgetItem *parent, SourceBrowserObject *object);
    GotoSymbolItem(QTreeWidget *view, SourceBrowserObject *object);

    QString file;
    int line = -1;
    SourceBrowserObject *object;

    // The icon of an entry by its kind and access; null for kind 0.
    static QIcon iconFor(const SourceBrowserObject *object);

private:
    void fill();
};

class GotoSymbolDialog : public OmbrelDialog
{
    Q_OBJECT

public:
    enum Method { Natural = 0, Wildcard = 1, Regexp = 2 };
    enum Grouping { Flat = 0, ByContainer = 1, OneGroup = 2 };

    // An empty pattern takes the remembered one.
    GotoSymbolDialog(QWidget *parent, const QString &pattern);

    // The database searched: the source browser's, brought up to date, when none is set.
    using DatabaseSource = std::function<SourceBrowserDatabase *()>;
    static void setDatabaseSource(DatabaseSource source);
    static bool hasDatabaseSource();
    // Where Go To goes: the main window's bookmark navigation, recording the way back (the
    // bookmark and the symbol's name as the title). Nothing happens without one.
    using GoTo = std::function<void(const Bookmark &, const QString &)>;
    static void setGoTo(GoTo goTo);

    // The expression a pattern gives for a strategy (case-insensitive); an unknown strategy
    // gives `previous`.
    static QRegularExpression matcherFor(const QString &pattern, int method,
                                         const QRegularExpression &previous = QRegularExpression());

    OmbrelListView *symbolList() const { return m_symbolList; }
    OmbrelLineEdit *nameEdit() const { return m_nameEdit; }
    OmbrelComboBox *methodCombo() const { return m_methodCombo; }
    int grouping() const { return m_grouping; }
    const QRegularExpression &matcher() const { return m_matcher; }
    // The selected row when it is a symbol row.
    GotoSymbolItem *selectedSymbol() const;

    static EnvironmentPropertyValue *patternSetting() { return m_fileNameProperty; }
    static EnvironmentPropertyValue *methodSetting() { return m_methodProperty; }

public slots:
    void accept() override;

protected slots:
    void populateSymbols();
    void saveAndPopulateSymbols();
    void headerClicked(int column);
    void methodSelected(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill(SourceBrowserDatabase *database);
    void updateGoTo();

    OmbrelListView *m_symbolList = nullptr;
    OmbrelLineEdit *m_nameEdit = nullptr;
    OmbrelComboBox *m_methodCombo = nullptr;
    QLabel *m_countLabel = nullptr;
    int m_grouping = Flat;
    QString m_pattern;
    QRegularExpression m_matcher;
    int m_method = Wildcard;

    // Made by the first dialog, kept for the run.
    static EnvironmentPropertyValue *m_fileNameProperty;
    static EnvironmentPropertyValue *m_methodProperty;
};
