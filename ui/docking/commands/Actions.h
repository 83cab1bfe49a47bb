// The command table: the IDE's 410 named commands, created once by the main window, and the
// process-wide registry in which every named command can be found by its object name.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class DeferredOmbrelAction;
class OmbrelAction;
class PropertyValue;
class QAction;
class QActionGroup;
class QUrl;

class Actions : public QObject
{
    Q_OBJECT

public:
    // The number of commands the table makes and of the deferred build commands among them.
    static constexpr int commandCount = 411;
    static constexpr int buildCommandCount = 28;

    // Creates every command and both exclusive groups, each a Qt child of `parent` (group members
    // are children of their group, the groups children of `parent`), registered under its
    // object name. Texts and keys come from the GUI definition's catalogue (guiBuilder); the
    // setting-bound commands are bound to the environment settings (environment), or, when
    // there are none, to values of the table's own that start off. Connects nothing.
    explicit Actions(QObject *parent);
    // Deletes no command: they belong to the parent.
    ~Actions() override;

    // Runs the command of that object name (exact, case-sensitive): when it exists and is
    // enabled, emits its activated() signal once; a toggle command is not switched. An unknown
    // or disabled name does nothing.
    void activate(const QString &name);

    // The command of that object name among those the table made, or null.
    OmbrelAction *command(const QString &name) const;
    // Every command in creation order.
    const QList<OmbrelAction *> &commands() const { return m_commands; }
    // The deferred build command at a position of the build block (0..27), in the order that the
    // main window's build operation receives as its code.
    DeferredOmbrelAction *buildCommand(int position) const { return m_build.at(position); }
    // Its position in the build block, -1 for any other command.
    int buildPosition(const QAction *action) const;
    // "EditSetArgument%1" by its digit.
    OmbrelAction *setArgumentCommand(int digit) const { return m_setArgument.at(digit); }
    QActionGroup *outlineViewGroup() const { return m_outlineGroup; }
    QActionGroup *textSizeGroup() const { return m_textSizeGroup; }

    // Connects the handler of a command: a deferred build command's deferredActivated(), a
    // toggle command's toggled(bool) (the handler then gets the new state through `onToggle`), any
    // other command's activated(); the connection lives while `context` does. Marks the command
    // handled. False (nothing connected) for a name the table has not made.
    bool connectCommand(const QString &name, const QObject *context, std::function<void()> handler);
    bool connectToggle(const QString &name, const QObject *context, std::function<void(bool)> onToggle);
    // Marks a command whose work is connected some other way as handled.
    void setHandled(const QString &name);
    bool isHandled(const QString &name) const { return m_handled.contains(name); }
    // How many names are marked handled (a name once marked stays so): what a caller that keeps
    // isHandled answers compares to know that none changed.
    qsizetype handledCount() const { return m_handled.size(); }
    // The names handlers were linked to (connectCommand, connectToggle, setHandled) that the
    // table has no command of: a mistyped name, sorted.
    QStringList unknownCommandLinks() const;
    // Disables every command that no handler was connected to, so that a command of a part of
    // the IDE that is not there yet shows disabled and does nothing when triggered. The
    // setting-bound commands count as handled: switching one writes its setting.
    void disableUnhandled();

    // The help directory of the installation: QTx::rootDirectory() + "/html".
    static QString helpDirectory();
    // Whether a page may run commands through its links: only a local file (after symbolic
    // links are resolved) inside the help directory qualifies, never a page of a downloaded
    // package, a feed, the web or a generated page.
    static bool isTrustedPage(const QUrl &page, const QString &helpDirectory);
    // The command name of an "action://" link: the text from its tenth character on, with every
    // "/" and "\" removed; null for another scheme.
    static QString linkCommandName(const QString &link);
    // Runs the command of an "action://" link shown on `page`, when the page is trusted
    // (isTrustedPage with helpDirectory()). True when the link was an action link of a trusted
    // page (whether or not a command ran); false when it was refused or no action link.
    bool activateLink(const QString &link, const QUrl &page);

    // ---- The registry of named commands (process-wide) ---------------------------------

    // Registers the action under the name, replacing an earlier one; the registry does not own
    // it and forgets it when it is destroyed. The table registers each of its commands.
    static void add(const QString &name, QAction *action);
    static void remove(const QString &name);
    // The action registered under that name, or null.
    static QAction *find(const QString &name);
    // Enables or disables the named action; nothing happens when there is none.
    static void setEnabled(const QString &name, bool enabled);

private:
    void add(OmbrelAction *command);

    QList<OmbrelAction *> m_commands;
    QHash<QString, OmbrelAction *> m_byName;
    std::array<DeferredOmbrelAction *, buildCommandCount> m_build{};
    std::array<OmbrelAction *, 10> m_setArgument{};
    QActionGroup *m_outlineGroup = nullptr;
    QActionGroup *m_textSizeGroup = nullptr;
    QSet<QString> m_handled;
    QSet<QString> m_unknownLinks;
    // Setting-bound commands made without environment settings hold these values.
    std::vector<std::unique_ptr<PropertyValue>> m_ownValues;
};

// The one command table of the IDE; set by the main window right after it creates it, null in
// programs without one.
extern Actions *actions;
