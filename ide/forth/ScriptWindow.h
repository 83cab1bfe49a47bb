// The script console window: interactive consoles as pages of a stack, chosen in the tool bar.
// Its first page is the ECMAScript console; the IDE start-up adds the Forth console.
#pragma once

#include "script/ESContext.h"
#include "ui/docking/docking/OmbrelDockWindow.h"
#include "ui/docking/output/ConsoleWidget.h"

#include <QSet>
#include <memory>
#include <vector>

class ESClass;
class OmbrelComboBox;
class OmbrelPopupMenu;
class QContextMenuEvent;
class QStackedWidget;

// The console's script context: lets the event loop run at every 11th check, so the IDE stays
// responsive and "Stop" can be chosen while a line runs.
class MyESContext2 : public ESContext
{
public:
    bool carryOnExecuting() override;

    int tick = 0;
    bool running = false;
};

class JavaScriptConsole : public ConsoleWidget, public AutocompleteInterface
{
    Q_OBJECT

public:
    explicit JavaScriptConsole(QWidget *parent = nullptr, const char *name = nullptr, unsigned flags = 0);
    ~JavaScriptConsole() override;

    MyESContext2 *context() const { return m_context.get(); }
    bool running() const { return m_context && m_context->running; }
    // The context menu as it would be shown (the caller owns it).
    OmbrelPopupMenu *buildContextMenu();
    // AutocompleteInterface: the names of the script context that begin with the word (case
    // kept), sorted, each once; the context is made when there is none yet.
    QStringList match(const QString &prefix) override;

public Q_SLOTS:
    // Drops the script context: the next line runs in a new one. While a line runs the context
    // is dropped once that line has ended.
    void deleteContext();

protected Q_SLOTS:
    void process(const QString &line);
    void stop();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void makeContext();
    void evaluate(const QString &line);
    // The engine gives every name a line mentions a global of its own, undefined until it is
    // assigned (its documented deviation): a name nothing defines reads as undefined instead
    // of raising. For a line whose value is undefined or NaN, the first name it reads such a
    // global by (not under typeof, not declared by var or function in this context, not a
    // parameter or caught exception, not "undefined" itself); empty: none.
    QString undefinedName(const QString &line);
    void noteDeclarations(const QString &line);

    // The host classes outlive the context that uses them (members go in reverse order).
    std::vector<std::unique_ptr<ESClass>> m_classes;
    std::unique_ptr<MyESContext2> m_context;
    bool m_processing = false;
    bool m_deletePending = false;
    QSet<QString> m_declared; // names declared by var or function in the context
};

class ScriptWindow : public OmbrelDockWindow
{
    Q_OBJECT

public:
    ScriptWindow(const QString &title, const QPixmap &icon, const QString &name, QWidget *parent,
                 const QString &objectName, Qt::WindowFlags flags = Qt::WindowFlags());
    ~ScriptWindow() override;

    // Adds a page; its name (without "&") goes into the page selector at the page's index.
    void addWidget(const QString &name, QWidget *page);
    QString dockSite(const QString &perspective) const override;
    static QString removeAmpersands(const QString &text);

    JavaScriptConsole *javaScriptConsole() const { return m_javaScript; }
    OmbrelComboBox *pageCombo() const { return m_pageCombo; }
    QStackedWidget *pages() const { return m_pages; }

public Q_SLOTS:
    void raiseWidget(int index);

private:
    OmbrelComboBox *m_pageCombo;
    QStackedWidget *m_pages;
    JavaScriptConsole *m_javaScript;
    int m_nextPageId = 0;
};

// The ECMAScript console of the one script window, through which the main window drops the
// console's context when it connects a target interface; null while there is none.
extern JavaScriptConsole *javaScriptConsole;
