/*
 * Runs a project window's source-control commands: it makes their actions, decides which are
 * enabled and carries each one out through the bound provider. A command first copies what it
 * needs from the tree, makes its provider calls in the work function given to startCommand, and
 * brings the results back in the done function. Tree rows can vanish in between, so the done
 * functions look for a node among the live ones before they touch it. Longer tasks are chains in
 * which one done function starts the next command, as in connecting: log in, find roots, map
 * roots, refresh. Questions go through the prompts object on the window's thread.
 */
#include "ide/explorer/gui/SourceControlCommands.h"

#include "ide/explorer/SourceCodeControlSystem.h"
#include "ide/explorer/gui/ProjectItem.h"
#include "ide/explorer/gui/ProjectWindow.h"
#include "ide/explorer/gui/ProjectWindowCommands.h"
#include "ide/explorer/gui/SourceControlDialogs.h"
#include "ide/explorer/gui/SourceControlExplorer.h"
#include "foundation/Release.h"
#include "foundation/images/ImageGetters.h"
#include "project/ProjectSystem.h"
#include "properties/EnvironmentSettings.h"
#include "ui/docking/commands/Actions.h"
#include "ui/toolkit/actions/OmbrelAction.h"
#include "ui/toolkit/listview/OmbrelListView.h"
#include "ui/toolkit/widgets/OmbrelPopupMenu.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// The name is the key shared by the command table, the handlers and the enabling rules. The text
// is used only when this class makes the action itself.
struct ActionInfo
{
    const char *name;
    const char *text;
};

// The commands in the order of the main window's source-control menu.
constexpr ActionInfo kActions[] = {
    {"SourceControlConnect", "&Connect..."},
    {"SourceControlDisconnect", "&Disconnect"},
    {"SourceControlOpenSolution", "&Open Solution From Source Control..."},
    {"SourceControlShowExplorer", "Source Control &Explorer..."},
    {"SourceControlRefreshStatus", "&Refresh Status"},
    {"SourceControlShowStatus", "Show &Status"},
    {"SourceControlShowHistory", "Show &History"},
    {"SourceControlGetLatest", "&Get Latest"},
    {"SourceControlCheckOut", "Check &Out"},
    {"SourceControlCheckIn", "Check &In"},
    {"SourceControlUndoCheckOut", "&Undo Check Out"},
    {"SourceControlAddToSourceControl", "&Add To Source Control"},
    {"SourceControlRemoveFromSourceControl", "Re&move From Source Control"},
    {"SourceControlGetLatestRecursive", "Get Latest (Recursive)"},
    {"SourceControlCheckOutRecursive", "Check Out (Recursive)"},
    {"SourceControlCheckInRecursive", "Check In (Recursive)"},
    {"SourceControlUndoCheckOutRecursive", "Undo Check Out (Recursive)"},
    {"SourceControlAddToSourceControlRecursive", "Add To Source Control (Recursive)"},
    {"SourceControlShowDiffs", "Show &Differences"},
    {"SourceControlMerge", "&Merge"},
};

bool settingIsYes(const EnvironmentPropertyValue *setting)
{
    // A missing setting counts as No, so the dialog it could suppress is shown.
    return setting && setting->propertyValue() == QLatin1String("Yes");
}

QStringList commandSetting(EnvironmentPropertyValue *setting)
{
    // A missing setting gives an empty list, the same as a setting without a command.
    return setting ? setting->toStringList(false) : QStringList();
}

// The questions of a run, asked with the dialogs and boxes through the prompts, on the window's
// thread. The run's progress is the command's own (the host's view): nothing shows here.
class DialogQuestions : public SourceControlQuestions
{
public:
    // Window and prompts are held as plain pointers and have to outlive the run.
    DialogQuestions(ProjectWindow *window, SourceControlPrompts *prompts) : m_window(window), m_prompts(prompts) {}

    int askDifferent(const QString &caption, const QString &text, bool allowMerge, bool &applyToAll) override
    {
        SourceCodeControlDifferentDialog dialog(m_window, caption, text, allowMerge);
        // Dismissing the dialog answers -1 and leaves applyToAll as the caller set it.
        if (m_prompts->exec(&dialog) != QDialog::Accepted)
            return -1;
        applyToAll = dialog.applyToAll();
        return dialog.getOperation();
    }
    int askOldVersion(const QString &text) override
    {
        // The answer is the button's index: 0 for Yes, 1 for No, 2 for all. No is both the default
        // and the Escape button.
        const int answer = m_prompts->information(m_window, QStringLiteral("Check In"), text,
                                                  {QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("Yes&All")},
                                                  1, 1);
        // A box closed without any of its buttons gives a negative index, which counts as No.
        return answer < 0 ? 1 : answer;
    }
    bool reportFailure(const QString &caption, const QString &text) override
    {
        // Only the first button lets the run go on. Escape is the same as Cancel.
        return m_prompts->information(m_window, caption, text, {QStringLiteral("&OK"), QStringLiteral("&Cancel")}, 0, 1)
            == 0;
    }
    void reportBatchFailure(const QString &caption, const QString &text) override
    {
        m_prompts->information(m_window, caption, text, {QStringLiteral("&OK")}, 0, 0);
    }

private:
    ProjectWindow *m_window;
    SourceControlPrompts *m_prompts;
};

// A question a command's thread asks: on the window's thread, or at once without the host.
void askOnWindowThread(const std::function<void()> &f)
{
    // The callers' lambdas hold references to local variables, so the question must be over, asked
    // or dropped, when this returns.
    if (sourceCodeControlSystem)
        sourceCodeControlSystem->onWindowThread(f);
    else
        f();
}

// The questions of a run on the command's thread: each is asked on the window's thread, and once
// the command is cancelled answered as stopped without asking.
class CommandThreadQuestions : public SourceControlQuestions
{
public:
    // Shared ownership keeps the window-side object alive for as long as the command's thread may
    // ask.
    explicit CommandThreadQuestions(std::shared_ptr<DialogQuestions> window) : m_window(std::move(window)) {}

    int askDifferent(const QString &caption, const QString &text, bool allowMerge, bool &applyToAll) override
    {
        // These starting values are the answers given when the question is never asked: no
        // operation, and not for all files.
        int answer = -1;
        bool all = false;
        ask([&] { answer = m_window->askDifferent(caption, text, allowMerge, all); });
        applyToAll = all;
        return answer;
    }
    int askOldVersion(const QString &text) override
    {
        // No is the answer when the question is dropped, so an old version is not checked in
        // unasked.
        int answer = 1;
        ask([&] { answer = m_window->askOldVersion(text); });
        return answer;
    }
    bool reportFailure(const QString &caption, const QString &text) override
    {
        // False ends the run when nobody was asked.
        bool goOn = false;
        ask([&] { goOn = m_window->reportFailure(caption, text); });
        return goOn;
    }
    void reportBatchFailure(const QString &caption, const QString &text) override
    {
        ask([&] { m_window->reportBatchFailure(caption, text); });
    }

private:
    static void ask(const std::function<void()> &f) { askOnWindowThread(f); }
    std::shared_ptr<DialogQuestions> m_window;
};

// Forwards what a compare or merge has to report to the prompts, with the project window as
// parent. Its methods are meant to be called on the window's thread.
class WindowCompareHost : public SourceControlCompareHost
{
public:
    WindowCompareHost(ProjectWindow *window, SourceControlPrompts *prompts) : m_window(window), m_prompts(prompts) {}
    void filesIdentical() override { m_prompts->filesIdentical(m_window); }
    void showDifferences(const QString &remoteTitle, const QString &localTitle, const QStringList &remote,
                         const QStringList &local) override
    {
        m_prompts->showDifferences(m_window, remoteTitle, localTitle, remote, local);
    }
    bool askSaveMerge(const QString &text) override
    {
        return m_prompts->question(m_window, QStringLiteral("Save Merge"), text);
    }
    void reportError(const QString &caption, const QString &text) override { m_prompts->warning(m_window, caption, text); }

private:
    ProjectWindow *m_window;
    SourceControlPrompts *m_prompts;
};

// The compare and merge commands' host on the command's thread: what the user sees or answers
// goes to the window's thread; the external tools run where the command runs.
class CommandThreadCompareHost : public SourceControlCompareHost
{
public:
    // Shares the window-side host, so that host lives until the command's thread has finished with
    // it.
    explicit CommandThreadCompareHost(std::shared_ptr<WindowCompareHost> window) : m_window(std::move(window)) {}
    void filesIdentical() override { ask([&] { m_window->filesIdentical(); }); }
    void showDifferences(const QString &remoteTitle, const QString &localTitle, const QStringList &remote,
                         const QStringList &local) override
    {
        ask([&] { m_window->showDifferences(remoteTitle, localTitle, remote, local); });
    }
    bool askSaveMerge(const QString &text) override
    {
        // When the question is dropped, the merge result counts as not to be saved.
        bool save = false;
        ask([&] { save = m_window->askSaveMerge(text); });
        return save;
    }
    void reportError(const QString &caption, const QString &text) override
    {
        ask([&] { m_window->reportError(caption, text); });
    }
    // WindowCompareHost does not override filesChanged, so this ends in the base class's version,
    // called on the window's thread.
    void filesChanged() override { ask([&] { m_window->filesChanged(); }); }

private:
    static void ask(const std::function<void()> &f) { askOnWindowThread(f); }
    std::shared_ptr<WindowCompareHost> m_window;
};

// What a command's thread learnt of the provider's last failure, for the window to show.
struct ProviderError
{
    QString command;
    QString text;
    void take(SourceCodeControlSystemProviderInterface *provider)
    {
        // Both texts are copied into strings on the command's thread right after the failure,
        // since a later provider call may replace them.
        command = QString::fromLocal8Bit(provider->getLastErrorCommand());
        text = QString::fromLocal8Bit(provider->getLastError());
    }
};

// The status fetch of a copy on the command's thread.
void fetchCopy(SourceControlNodeCopy &copy, SourceCodeControlSystemProviderInterface *provider, bool open)
{
    // The path comes from the copy, so nothing is read from a tree row on the command's thread.
    refreshSourceControlStatus(copy, provider, open, copy.file);
}

} // namespace

int SourceControlPrompts::exec(QDialog *dialog)
{
    // The commands pass their dialogs here instead of running them directly, so that one object
    // deals with every dialog they build.
    return dialog->exec();
}

int SourceControlPrompts::information(QWidget *parent, const QString &caption, const QString &text,
                                      const QStringList &buttons, int defaultButton, int escapeButton)
{
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::NoButton, parent);
    QList<QAbstractButton *> made;
    for (int i = 0; i < buttons.size(); ++i) {
        // The buttons share one role, so the answer is found by position in the list of those
        // made, not by role.
        QPushButton *b = box.addButton(buttons[i], QMessageBox::ActionRole);
        made.append(b);
        if (i == defaultButton)
            box.setDefaultButton(b);
        if (i == escapeButton)
            box.setEscapeButton(b);
    }
    box.exec();
    // The result is an index into the buttons given. It is -1 when the box was closed and no
    // escape button was named.
    return int(made.indexOf(box.clickedButton()));
}

void SourceControlPrompts::warning(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox::warning(parent, caption, text);
}

bool SourceControlPrompts::question(QWidget *parent, const QString &caption, const QString &text)
{
    // A warning box that asks: any answer but Yes is false.
    return QMessageBox::warning(parent, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void SourceControlPrompts::showDifferences(QWidget *parent, const QString &remoteTitle, const QString &localTitle,
                                           const QStringList &remote, const QStringList &local)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Compare editor copy to source control copy"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *splitter = new QSplitter(Qt::Horizontal, &dialog);
    // The pairs fix the order: the repository's copy is on the left, the local one on the right.
    for (const auto &[title, lines] : {std::pair{remoteTitle, remote}, std::pair{localTitle, local}}) {
        auto *side = new QWidget(splitter);
        auto *v = new QVBoxLayout(side);
        v->setContentsMargins(0, 0, 0, 0);
        // A long repository path must not widen its side: it is cut, and shown whole as a tip.
        auto *label = new QLabel(title, side);
        label->setToolTip(title);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        v->addWidget(label);
        auto *text = new QPlainTextEdit(lines.join(QLatin1Char('\n')), side);
        text->setReadOnly(true);
        text->setLineWrapMode(QPlainTextEdit::NoWrap);
        text->setFont(QFont(QStringLiteral("Monospace")));
        v->addWidget(text);
    }
    // Two equal sizes make the splitter share its real width evenly; they are not meant as pixels.
    splitter->setSizes({1, 1});
    layout->addWidget(splitter);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    // The Close button has the reject role, so the box emits rejected and not accepted.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(800, 500);
    exec(&dialog);
}

void SourceControlPrompts::showText(QWidget *parent, const QString &caption, const QString &text)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("SourceControlText"));
    dialog.setWindowTitle(caption);
    auto *layout = new QVBoxLayout(&dialog);
    auto *view = new QPlainTextEdit(text, &dialog);
    view->setReadOnly(true);
    // Without wrapping, each line of the provider's output stays one line and its columns line up
    // in the fixed-width font.
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setFont(QFont(QStringLiteral("Monospace")));
    layout->addWidget(view);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(640, 400);
    exec(&dialog);
}

void SourceControlPrompts::filesIdentical(QWidget *parent)
{
    QMessageBox box(QMessageBox::Information, QString::fromUtf8(Get_OMBREL_BRANDING()), QStringLiteral("File Difference"),
                    QMessageBox::Ok, parent);
    box.setInformativeText(QStringLiteral("Files are identical."));
    box.exec();
}

// The window is the QObject parent, so this object is deleted with it at the latest and m_window
// stays valid throughout its life.
SourceControlCommands::SourceControlCommands(ProjectWindow *window) : QObject(window), m_window(window) {}

SourceControlCommands::~SourceControlCommands() = default;

void SourceControlCommands::setPrompts(SourceControlPrompts *prompts)
{
    // Null brings back the built-in prompts. The object passed in is not owned here and must live
    // as long as it is in use.
    m_prompts = prompts ? prompts : &m_defaultPrompts;
}

const QStringList &SourceControlCommands::actionNames()
{
    // Built once from kActions, so the names keep the order of that table.
    static const QStringList names = [] {
        QStringList n;
        for (const ActionInfo &a : kActions)
            n.append(QString::fromLatin1(a.name));
        return n;
    }();
    return names;
}

QAction *SourceControlCommands::action(const QString &name)
{
    // Each action is made at its first request and then reused. Making it again would connect its
    // handler a second time.
    if (QAction *a = m_actions.value(name))
        return a;
    for (const ActionInfo &info : kActions) {
        if (name != QLatin1String(info.name))
            continue;
        std::function<void()> handler = this->handler(name);
        // The IDE's table command of the name is this window's command, shared by the menu bar
        // and the context menu (opening a solution from source control is the main window's, as
        // it opens the solution too). Without the table (tests, tools) the commands are our own.
        QAction *a = nullptr;
        if (::actions && name != QLatin1String("SourceControlOpenSolution"))
            a = ::actions->command(name);
        if (a) {
            // The handler is connected through the table, not to the action, so that isHandled can
            // report the command as served.
            if (handler)
                ::actions->connectCommand(name, this, handler);
        } else {
            a = new QAction(QString::fromLatin1(info.text), m_window);
            a->setObjectName(name);
            if (handler)
                connect(a, &QAction::triggered, this, handler);
        }
        // Starts disabled, whether shared or made here, until updateSourceCodeControlActions has
        // judged the current node.
        a->setEnabled(false);
        m_actions.insert(name, a);
        return a;
    }
    // A name that is not in kActions gives null.
    return nullptr;
}

void SourceControlCommands::connectCommands()
{
    // The call is made for its side effect: the first request creates the action and connects its
    // handler.
    for (const QString &name : actionNames())
        action(name);
}

std::function<void()> SourceControlCommands::handler(const QString &name)
{
    if (name == QLatin1String("SourceControlConnect"))
        return [this] { openSourceCodeControlSystem(); };
    if (name == QLatin1String("SourceControlDisconnect"))
        return [this] { closeSourceCodeControlSystem(); };
    if (name == QLatin1String("SourceControlRefreshStatus"))
        return [this] { refreshSourceCodeControlStatus(); };
    if (name == QLatin1String("SourceControlShowExplorer"))
        return [this] { showSourceCodeControlExplorer(); };
    if (name == QLatin1String("SourceControlShowDiffs"))
        return [this] { showDifferences(); };
    if (name == QLatin1String("SourceControlMerge"))
        return [this] { merge(); };
    if (name == QLatin1String("SourceControlShowStatus"))
        return [this] { showStatus(); };
    if (name == QLatin1String("SourceControlShowHistory"))
        return [this] { showHistory(); };
    if (name == QLatin1String("SourceControlRemoveFromSourceControl"))
        return [this] { removeFromSourceControl(); };
    // The empty function means that no caller supplies a way to open solutions, so the project
    // window opens the chosen one.
    if (name == QLatin1String("SourceControlOpenSolution"))
        return [this] { openSolutionFromSourceCodeControl({}); };
    struct Op
    {
        const char *name;
        int operation;
        bool recursive;
    };
    // The plain and recursive forms of an operation share one code path and differ only in the
    // flag. A new operation of this sort needs a row here, and a case below when it has a setting.
    static constexpr Op ops[] = {
        {"SourceControlAddToSourceControl", SccAdd, false},
        {"SourceControlCheckOut", SccCheckOut, false},
        {"SourceControlCheckIn", SccCheckIn, false},
        {"SourceControlUndoCheckOut", SccUndoCheckOut, false},
        {"SourceControlGetLatest", SccGetLatest, false},
        {"SourceControlAddToSourceControlRecursive", SccAdd, true},
        {"SourceControlCheckOutRecursive", SccCheckOut, true},
        {"SourceControlCheckInRecursive", SccCheckIn, true},
        {"SourceControlUndoCheckOutRecursive", SccUndoCheckOut, true},
        {"SourceControlGetLatestRecursive", SccGetLatest, true},
    };
    for (const Op &op : ops) {
        if (name != QLatin1String(op.name))
            continue;
        const int operation = op.operation;
        const bool recursive = op.recursive;
        return [this, operation, recursive] {
            // The setting is looked up when the command is triggered, not when it is connected.
            // Without an environment it stays null: the dialog then always appears and offers no
            // way to suppress it.
            EnvironmentPropertyValue *setting = nullptr;
            if (EnvironmentSettings *e = environment) {
                switch (operation) {
                case SccAdd: setting = e->sourceCodeControlInhibitAddDialog; break;
                case SccCheckOut: setting = e->sourceCodeControlInhibitCheckoutDialog; break;
                case SccCheckIn: setting = e->sourceCodeControlInhibitCheckinDialog; break;
                case SccUndoCheckOut: setting = e->sourceCodeControlInhibitUndoCheckoutDialog; break;
                case SccGetLatest: setting = e->sourceCodeControlInhibitGetLatestDialog; break;
                }
            }
            executeSourceCodeControlAction(operation, recursive, setting);
        };
    }
    // An unknown name gives an empty function, which action tests before it connects.
    return {};
}

bool SourceControlCommands::open() const
{
    return m_window->sourceControlOpen();
}

ProjectItem *SourceControlCommands::currentNode() const
{
    // Configuration and property rows count as no node, so commands do nothing while one of them
    // is current.
    ProjectItem *node = ProjectItem::fromItem(m_window->listView()->currentItem());
    if (node && (node->isConfiguration() || node->isProperty()))
        return nullptr;
    return node;
}

void SourceControlCommands::forEachNode(const std::function<void(ProjectItem *)> &f)
{
    // A std::function is used because the lambda has to call itself. Parents come before their
    // children, and rows that are no ProjectItem are passed over while their children are still
    // visited. The rows are walked by index, so f must not add or remove any.
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
        if (ProjectItem *node = ProjectItem::fromItem(item))
            f(node);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    QTreeWidget *tree = m_window->listView();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i));
}

void SourceControlCommands::applyStatusToRow(ProjectItem *node)
{
    switch (node->sccPicture) {
    case SccCheckOutPicture: node->setPixmap(3, *getSourceControlCheckOutPixmap()); break;
    case SccServerPicture: node->setPixmap(3, *getSourceControlServerPixmap()); break;
    // A status without a picture clears the column, so an icon from an earlier status does not
    // linger.
    default: node->setPixmap(3, QPixmap()); break;
    }
    node->setBackgroundStyle(3, node->sccBackground);
    node->setText(3, QString());
}

void SourceControlCommands::refreshNode(ProjectItem *node)
{
    if (!node)
        return;
    // This asks the provider at once on the caller's thread, unlike fetchStatus. The caller has to
    // know that no command is using the provider.
    refreshSourceControlStatus(*node, sccsif, open(), node->getFile());
    applyStatusToRow(node);
}

void SourceControlCommands::resetAll()
{
    // Each row is redrawn along with its reset, so the tree shows no old status while the new one
    // is fetched.
    forEachNode([this](ProjectItem *node) {
        resetSourceControlStatus(*node);
        applyStatusToRow(node);
    });
}

bool SourceControlCommands::refuseWhileBusy(const QString &caption)
{
    // False means the caller may go on. Without the system object no command can be running.
    if (!sourceCodeControlSystem || !sourceCodeControlSystem->busy())
        return false;
    m_prompts->warning(m_window, caption, sourceCodeControlSystem->busyMessage());
    return true;
}

bool SourceControlCommands::busy() const
{
    return sourceCodeControlSystem && sourceCodeControlSystem->busy();
}

bool SourceControlCommands::startCommand(const QString &name, std::function<void()> work, std::function<void()> done)
{
    // Without the system object both parts run before this returns, so callers must have
    // everything ready and must not count on the done part coming later.
    if (!sourceCodeControlSystem) {
        work();
        done();
        return true;
    }
    // The done functions hold a plain this pointer. The guarded pointer keeps them from running
    // once this object is gone.
    QPointer<SourceControlCommands> self(this);
    return sourceCodeControlSystem->startCommand(name, std::move(work), [self, done = std::move(done)] {
        if (!self)
            return;
        // The command's own ending comes first, as it may start a follow-up; the saved files then
        // wait until that has ended too. They go one at a time: with a.c and b.c waiting, the
        // command for a.c starts here, and its ending takes b.c.
        done();
        // Files saved while the command ran are told to the provider now, one after the other.
        if (!self->busy() && !self->m_savedWhileBusy.isEmpty())
            self->fileSaved(self->m_savedWhileBusy.takeFirst());
    });
}

QSet<ProjectItem *> SourceControlCommands::liveNodes()
{
    // A node pointer kept across a command may point to a deleted row. It is only looked up in
    // this set and used when it is found.
    QSet<ProjectItem *> live;
    forEachNode([&](ProjectItem *node) { live.insert(node); });
    return live;
}

void SourceControlCommands::reportCancelled(const QString &caption)
{
    // Does nothing unless the last command was cancelled, so callers can call it without a test of
    // their own.
    if (!sourceCodeControlSystem || !sourceCodeControlSystem->commandCancelled())
        return;
    const QString client = sourceCodeControlSystem->cancelledText();
    m_prompts->warning(m_window, caption,
                       client.isEmpty() ? QStringLiteral("%1 was cancelled before it ended.").arg(caption)
                                        : QStringLiteral("%1 was cancelled before it ended: %2.").arg(caption, client));
}

void SourceControlCommands::reportFailure(const QString &caption, const QString &command, const QString &text)
{
    // A cancelled command fails as well. It is reported as cancelled, not with whatever error the
    // stopped client left behind.
    if (sourceCodeControlSystem && sourceCodeControlSystem->commandCancelled())
        reportCancelled(caption);
    else
        m_prompts->warning(m_window, command, text);
}

bool SourceControlCommands::fetchStatus(const QList<ProjectItem *> &nodes, std::function<void()> before,
                                        std::function<void()> then)
{
    // Each row pointer travels with a copy of its node. The command's thread works on the copy;
    // the pointer is used only in the done function.
    auto copies = std::make_shared<std::vector<std::pair<ProjectItem *, std::shared_ptr<SourceControlNodeCopy>>>>();
    for (ProjectItem *node : nodes)
        copies->emplace_back(node, std::make_shared<SourceControlNodeCopy>(*node, node->getFile()));
    // Provider and open state are read now, on the window's thread, and captured, so the work
    // function need not ask the window.
    SourceCodeControlSystemProviderInterface *provider = sccsif;
    const bool isOpen = open();
    return startCommand(
        QStringLiteral("Refresh Status"),
        [copies, provider, isOpen, before] {
            if (before)
                before();
            // One provider query per directory answers every node of it; the rest are cache
            // look-ups.
            for (auto &entry : *copies)
                fetchCopy(*entry.second, provider, isOpen);
        },
        [this, copies, then] {
            // The set is built once for all copies, as building it walks the whole tree.
            const QSet<ProjectItem *> live = liveNodes();
            for (auto &entry : *copies) {
                if (!live.contains(entry.first))
                    continue;
                entry.second->applyTo(*entry.first);
                applyStatusToRow(entry.first);
            }
            // Called after all rows have their new status, so it can rely on them and start the
            // next command.
            if (then)
                then();
        });
}

void SourceControlCommands::refreshSourceCodeControlStatus()
{
    if (refuseWhileBusy(QStringLiteral("Refresh Status")))
        return;
    // Resetting comes before the copies are made, so every copy starts from a cleared status.
    resetAll();
    QList<ProjectItem *> nodes;
    // While closed the list stays empty: no node is queried, but the provider is still told to
    // refresh.
    if (open())
        forEachNode([&](ProjectItem *node) { nodes.append(node); });
    SourceCodeControlSystemProviderInterface *provider = sccsif;
    const auto shown = [this] {
        m_window->refresh();
        updateSourceCodeControlActions();
    };
    // Without a provider there is nothing to run, so only the window and the enabled commands are
    // brought up to date.
    if (!provider) {
        shown();
        return;
    }
    // The provider's refresh goes in as the first step of the work, ahead of the status queries.
    fetchStatus(nodes, [provider] { provider->refresh(); }, shown);
}

void SourceControlCommands::fileSaved(const QString &path)
{
    if (!open() || !sccsif)
        return;
    // A path saved several times meanwhile is kept once.
    if (busy()) {
        // The provider belongs to the command that runs: it hears of the file once that ends.
        if (!m_savedWhileBusy.contains(path))
            m_savedWhileBusy.append(path);
        return;
    }
    ProjectItem *found = nullptr;
    // The first file or solution node with this path wins. Projects and folders are left out, even
    // when they report the same path.
    forEachNode([&](ProjectItem *node) {
        if (!found && (node->isFile() || node->isSolution()) && node->getFile() == path)
            found = node;
    });
    // A file that no row shows has no status to renew, so only the window is refreshed.
    if (!found) {
        m_window->refresh();
        return;
    }
    auto copy = std::make_shared<SourceControlNodeCopy>(*found, found->getFile());
    auto error = std::make_shared<ProviderError>();
    auto failed = std::make_shared<bool>(false);
    SourceCodeControlSystemProviderInterface *provider = sccsif;
    const bool isOpen = open();
    startCommand(
        QStringLiteral("Refresh Status"),
        [copy, error, failed, provider, isOpen] {
            // State 1 means not fetched yet. Without this first fetch neither the state nor the
            // relative path tested next would be known.
            if (copy->sccState == 1)
                fetchCopy(*copy, provider, isOpen);
            // Only a file in state 2, under source control, is announced to the provider. The
            // error is taken here, before the fetch that follows can replace it.
            if (copy->sccState == 2 && !provider->saved(copy->sccRelativePath.toLocal8Bit().constData())) {
                *failed = true;
                error->take(provider);
            }
            // Fetched again, so that the row shows the status after the provider has heard of the
            // save.
            fetchCopy(*copy, provider, isOpen);
        },
        [this, found, copy, error, failed] {
            if (liveNodes().contains(found)) {
                copy->applyTo(*found);
                applyStatusToRow(found);
            }
            // The failure is reported from the done function because the warning box belongs on
            // the window's thread.
            if (*failed)
                m_prompts->warning(m_window, error->command, error->text);
            m_window->refresh();
        });
}

void SourceControlCommands::addSourceCodeControlActions(ProjectItem *node, OmbrelPopupMenu *menu, bool asSubmenu)
{
    // While source control is closed the menu gets no entries at all.
    if (!open() || !node || !sccsif)
        return;
    // A submenu has the given menu as its parent and goes with it. Otherwise the entries are put
    // straight into the given menu.
    OmbrelPopupMenu *target = asSubmenu ? new OmbrelPopupMenu(menu) : menu;
    const bool supported = sccsif->checkOutSupported();
    if (node->isSolution() || node->isFile()) {
        // A file gets this block only, a project or folder the recursive block only, and the
        // solution both, parted by a separator.
        target->addAction(action(QStringLiteral("SourceControlGetLatest")));
        // Check-out entries appear only for providers that support checking out.
        if (supported)
            target->addAction(action(QStringLiteral("SourceControlCheckOut")));
        target->addAction(action(QStringLiteral("SourceControlCheckIn")));
        if (supported)
            target->addAction(action(QStringLiteral("SourceControlUndoCheckOut")));
        target->addSeparator();
        target->addAction(action(QStringLiteral("SourceControlAddToSourceControl")));
        target->addSeparator();
        target->addAction(action(QStringLiteral("SourceControlShowDiffs")));
        target->addAction(action(QStringLiteral("SourceControlMerge")));
        if (node->isSolution())
            target->addSeparator();
    }
    if (node->isSolution() || node->isProject() || node->isFolder()) {
        target->addAction(action(QStringLiteral("SourceControlGetLatestRecursive")));
        if (supported)
            target->addAction(action(QStringLiteral("SourceControlCheckOutRecursive")));
        target->addAction(action(QStringLiteral("SourceControlCheckInRecursive")));
        if (supported)
            target->addAction(action(QStringLiteral("SourceControlUndoCheckOutRecursive")));
        target->addSeparator();
        target->addAction(action(QStringLiteral("SourceControlAddToSourceControlRecursive")));
    }
    if (asSubmenu) {
        target->setTitle(QStringLiteral("Source Control"));
        menu->addMenu(target);
        menu->addSeparator();
    }
    // The actions are shared with other menus, so their enabled state is settled again for the
    // current node.
    updateSourceCodeControlActions();
}

void SourceControlCommands::updateSourceCodeControlActions()
{
    ProjectItem *node = currentNode();
    // A status not fetched yet is fetched by a command of its own, and the commands enabled
    // again once it is known; meanwhile the node enables what a node of unknown status does.
    if (node && node->sccState == 1 && open() && sccsif && !busy())
        fetchStatus({node}, {}, [this] { updateSourceCodeControlActions(); });
    // The number of files below the node is reduced to yes or no for the enabling rules.
    const bool holdsFiles = node && m_window->countFiles(node) > 0;
    // A missing environment and an empty setting both count as no merge command.
    const bool mergeSet = environment && !commandSetting(environment->sourceCodeControlMergeCommand).isEmpty();
    // The rules get everything as arguments and answer with the names to enable. A name missing
    // from the answer is disabled below.
    const QSet<QString> on = sourceControlEnabledCommands(node, sccsif != nullptr, open(), holdsFiles,
                                                          sccsif && sccsif->checkOutSupported(), mergeSet);
    for (const QString &name : actionNames()) {
        QAction *a = action(name);
        // A table command nobody serves stays disabled whatever the node allows.
        const bool served = !::actions || ::actions->command(name) != a || ::actions->isHandled(name);
        a->setEnabled(on.contains(name) && served);
    }
    // Opening a solution from source control is the main window's command (it closes the open
    // solution first): it too needs a bound provider.
    const QString openSolution = QStringLiteral("SourceControlOpenSolution");
    // action never takes this command from the table, so the table's own action is a different
    // object and must be set separately.
    if (::actions)
        if (QAction *a = ::actions->command(openSolution); a && a != action(openSolution))
            a->setEnabled(on.contains(openSolution) && ::actions->isHandled(openSolution));
}

bool SourceControlCommands::loginWith(const QString &user, const QString &password, const QString &repository)
{
    // The temporary byte arrays live until the whole call has ended, so the provider must copy
    // what it wants to keep.
    return sccsif && sccsif->login(user.toLocal8Bit().constData(), password.toLocal8Bit().constData(),
                                   repository.toLocal8Bit().constData());
}

void SourceControlCommands::openSourceCodeControlSystem()
{
    if (refuseWhileBusy(QStringLiteral("Connect")))
        return;
    // Without a provider nobody can log in. The stored login is kept, the connection marked closed
    // and the rows cleared.
    if (!sccsif) {
        SourceCodeControlLogin stored = m_window->sourceControlLogin();
        m_window->setSourceControlLogin(stored, false);
        refreshSourceCodeControlStatus();
        return;
    }
    SourceCodeControlLogin stored = m_window->sourceControlLogin();
    // Made on the heap, since it has to survive until the login command has ended and may be shown
    // again. The guarded pointer turns null if the dialog is deleted earlier.
    QPointer<SourceCodeControlLoginDialog> dialog = new SourceCodeControlLoginDialog(
        m_window, stored.user, stored.password, stored.database, sccsif,
        sourceCodeControlSystem ? sourceCodeControlSystem->currentProvider() : nullptr);
    askLogin(
        dialog, QStringLiteral("Connect"), [this] { connectRoots(); },
        [this] {
            SourceCodeControlLogin stored = m_window->sourceControlLogin();
            // Declining the login marks the connection as closed, even if it was open before.
            m_window->setSourceControlLogin(stored, false);
            refreshSourceCodeControlStatus();
        });
}

void SourceControlCommands::askLogin(QPointer<SourceCodeControlLoginDialog> dialog, const QString &caption,
                                     std::function<void()> loggedIn, std::function<void()> declined)
{
    // The same dialog comes through here once per attempt. Each way out of the sequence releases
    // it with deleteLater, and a vanished dialog or provider counts as declined.
    if (!dialog || !sccsif || m_prompts->exec(dialog) != QDialog::Accepted) {
        if (dialog)
            dialog->deleteLater();
        if (declined)
            declined();
        return;
    }
    // The fields are read now, on the window's thread. The work function gets the copies and never
    // touches the dialog.
    const QString user = dialog->user(), password = dialog->password(), repository = dialog->repository();
    auto ok = std::make_shared<bool>(false);
    auto error = std::make_shared<ProviderError>();
    SourceCodeControlSystemProviderInterface *provider = sccsif;
    startCommand(
        caption,
        [=] {
            *ok = provider->login(user.toLocal8Bit().constData(), password.toLocal8Bit().constData(),
                                  repository.toLocal8Bit().constData());
            if (!*ok)
                error->take(provider);
        },
        [=] {
            if (!*ok) {
                // The refusal, captioned with the client's failed sub-command; then the dialog
                // again.
                reportFailure(caption, error->command, error->text);
                // The attempt is repeated with the same dialog, which still holds what was typed,
                // until the login succeeds or the user gives up. A cancelled login comes this way
                // too.
                askLogin(dialog, caption, loggedIn, declined);
                return;
            }
            if (dialog)
                dialog->deleteLater();
            // The stored login is read again and only the fields below are replaced, so the roots
            // in it are kept.
            SourceCodeControlLogin stored = m_window->sourceControlLogin();
            stored.user = user;
            stored.password = password;
            stored.database = repository;
            if (sourceCodeControlSystem && sourceCodeControlSystem->currentProvider())
                stored.provider = sourceCodeControlSystem->currentProvider()->name;
            // The open flag stays as it was: a login alone does not open the connection, mapping
            // the roots does.
            m_window->setSourceControlLogin(stored, open());
            if (loggedIn)
                loggedIn();
        });
}

void SourceControlCommands::connectRoots()
{
    SourceCodeControlLogin stored = m_window->sourceControlLogin();
    const bool haveSolution = projectSystem && projectSystem->haveSolution();
    // The roots kept from before belong to the solution they were mapped for: a solution that
    // does not lie below that local root (another one opened since) gets its own roots.
    if (haveSolution && !stored.localRoot.isEmpty()
        && !sourceControlPathUnder(projectSystem->solutionDirectory(), stored.localRoot)) {
        // The two roots form a pair, so both go. With the local root /work/a and a solution in
        // /work/b, neither is used again.
        stored.localRoot.clear();
        stored.repositoryRoot.clear();
    }
    // The provider is asked for roots only when one is missing, a solution is open and a provider
    // is bound. In all other cases the stored pair goes straight to the dialog.
    if (!((stored.localRoot.isEmpty() || stored.repositoryRoot.isEmpty()) && haveSolution && sccsif)) {
        mapRoots(stored);
        return;
    }
    // The provider offers the roots of the solution's folder.
    stored.localRoot = projectSystem->solutionDirectory();
    struct Offered
    {
        bool found = false;
        QString local, remote;
    };
    auto offered = std::make_shared<Offered>();
    SourceCodeControlSystemProviderInterface *provider = sccsif;
    const QString local = stored.localRoot;
    startCommand(
        QStringLiteral("Connect"),
        [offered, provider, local] {
            // With the local root alone, the provider works out the matching repository root from
            // the folder.
            offered->found = provider->setRoots(local.toLocal8Bit().constData());
            if (offered->found) {
                offered->local = QString::fromLocal8Bit(provider->getLocalRoot());
                offered->remote = QString::fromLocal8Bit(provider->getRemoteRoot());
            }
        },
        [this, offered, stored]() mutable {
            // If the provider found nothing, the dialog opens with the solution's folder as local
            // root. Either way the user confirms the pair in mapRoots.
            if (offered->found) {
                stored.localRoot = offered->local;
                stored.repositoryRoot = offered->remote;
            }
            mapRoots(stored);
        });
}

void SourceControlCommands::mapRoots(SourceCodeControlLogin stored)
{
    // Tested again, because this may run at the end of a command and the provider can have changed
    // since.
    if (!sccsif)
        return;
    SourceCodeControlRootMappingsDialog dialog(m_window, stored.localRoot, stored.repositoryRoot, sccsif);
    // Remembered before the dialog, since every way out below depends on whether a connection was
    // open already.
    const bool wasOpen = open();
    SourceCodeControlSystemProviderInterface *provider = sccsif;
    if (m_prompts->exec(&dialog) == QDialog::Accepted) {
        // The confirmed pair goes into the local copy first, so the command and the stored login
        // use the same roots.
        stored.localRoot = dialog.localRoot();
        stored.repositoryRoot = dialog.remoteRoot();
        auto ok = std::make_shared<bool>(false);
        auto error = std::make_shared<ProviderError>();
        startCommand(
            QStringLiteral("Connect"),
            [ok, error, provider, stored] {
                *ok = provider->setRoots(stored.localRoot.toLocal8Bit().constData(),
                                         stored.repositoryRoot.toLocal8Bit().constData());
                if (!*ok)
                    error->take(provider);
            },
            [this, ok, error, stored, wasOpen] {
                // The failure is shown, and the roots are stored all the same.
                if (!*ok)
                    m_prompts->warning(m_window, error->command, error->text);
                // A refused mapping opens nothing new, but it does not close a connection that was
                // open either.
                m_window->setSourceControlLogin(stored, *ok || wasOpen);
                refreshSourceCodeControlStatus();
            });
    } else if (wasOpen) {
        // Rejecting the mapping of an open connection ends it: the provider is logged out and the
        // statuses are cleared.
        provider->logout();
        m_window->setSourceControlLogin(stored, false);
        refreshSourceCodeControlStatus();
    } else {
        // Nothing was open, so there is no one to log out. The login details are stored and the
        // connection stays closed.
        m_window->setSourceControlLogin(stored, false);
    }
}

void SourceControlCommands::closeSourceCodeControlSystem()
{
    // The open state is tested first, so no busy message appears when there is nothing to
    // disconnect.
    if (!open() || refuseWhileBusy(QStringLiteral("Disconnect")))
        return;
    if (sccsif)
        sccsif->logout();
    // The login details are kept and only the flag changes, so the next Connect can offer them
    // again.
    m_window->setSourceControlLogin(m_window->sourceControlLogin(), false);
    refreshSourceCodeControlStatus();
}

// The parameter open, which loads the solution, hides the method of the same name in here. That
// holds for chooseSolution and the functions it leads to as well.
void SourceControlCommands::openSolutionFromSourceCodeControl(std::function<bool(const QString &)> open)
{
    const QString caption = QStringLiteral("Open Solution From Source Control");
    if (!sccsif || refuseWhileBusy(caption))
        return;
    SourceCodeControlLogin stored = m_window->sourceControlLogin();
    QPointer<SourceCodeControlLoginDialog> dialog = new SourceCodeControlLoginDialog(
        m_window, stored.user, stored.password, stored.database, sccsif,
        sourceCodeControlSystem ? sourceCodeControlSystem->currentProvider() : nullptr);
    // No function is given for a declined login, so nothing changes in that case.
    askLogin(dialog, caption, [this, open] { chooseSolution(open); }, {});
}

void SourceControlCommands::chooseSolution(std::function<bool(const QString &)> open)
{
    const QString caption = QStringLiteral("Open Solution From Source Control");
    if (!sccsif)
        return;
    // The names are kept outside the block so that the explorer is gone before the next dialog
    // opens.
    QString directory, file;
    {
        SourceCodeControlExplorer explorer(m_window, QStringLiteral("Select solution (.wzp) file"), sccsif);
        if (m_prompts->exec(&explorer) != QDialog::Accepted)
            return;
        directory = explorer.getSelectedDirectoryName().join(QLatin1Char('/'));
        file = explorer.getSelectedFileName();
    }
    SourceCodeControlLogin stored = m_window->sourceControlLogin();
    stored.repositoryRoot = directory;
    // The local root of the solution used before does not fit the chosen one, so the user has to
    // name a new one in the dialog.
    stored.localRoot.clear();
    {
        SourceCodeControlRootMappingsDialog mapping(m_window, stored.localRoot, stored.repositoryRoot, sccsif);
        if (m_prompts->exec(&mapping) != QDialog::Accepted)
            return;
        stored.localRoot = mapping.localRoot();
        stored.repositoryRoot = mapping.remoteRoot();
    }
    auto ok = std::make_shared<bool>(false);
    auto error = std::make_shared<ProviderError>();
    SourceCodeControlSystemProviderInterface *provider = sccsif;
    startCommand(
        caption,
        [ok, error, provider, stored] {
            *ok = provider->setRoots(stored.localRoot.toLocal8Bit().constData(),
                                     stored.repositoryRoot.toLocal8Bit().constData());
            if (!*ok)
                error->take(provider);
        },
        [this, ok, error, stored, directory, file, open, caption] {
            if (!*ok) {
                reportFailure(caption, error->command, error->text);
                return;
            }
            // Marked as open before the solution is loaded, because the statuses fetched
            // afterwards depend on it.
            m_window->setSourceControlLogin(stored, true);
            // The chosen file below the mapped repository root: the directory's components after
            // the root's, then the file name.
            if (file.isEmpty())
                return;
            const QStringList chosen = sourceControlPathComponents(directory);
            const QStringList rootParts = sourceControlPathComponents(stored.repositoryRoot);
            // Whole components are compared, so proj/app2 is not mistaken for a folder below
            // proj/app. If the chosen folder lies outside the mapped root, the solution has no
            // place in the working copy and the command ends.
            if (chosen.size() < rootParts.size() || chosen.mid(0, rootParts.size()) != rootParts)
                return;
            // With the chosen folder proj/app/main, the repository root proj/app and the local
            // root /work/app, the file x.wzp has the relative path main/x.wzp and is looked for at
            // /work/app/main/x.wzp.
            QStringList relative = chosen.mid(rootParts.size());
            relative.append(file);
            const QString solutionPath = stored.localRoot + QLatin1Char('/') + relative.join(QLatin1Char('/'));
            if (QFileInfo::exists(solutionPath)) {
                openChosenSolution(solutionPath, open);
                return;
            }
            // The working copy lacks the solution file: it is got from the repository first, as
            // a command of its own, and opened once it is there.
            getChosenSolution(relative.join(QLatin1Char('/')), solutionPath, open);
        });
}

void SourceControlCommands::getChosenSolution(const QString &relative, const QString &solutionPath,
                                              std::function<bool(const QString &)> open)
{
    const QString caption = QStringLiteral("Open Solution From Source Control");
    if (!sccsif)
        return;
    auto ok = std::make_shared<bool>(false);
    auto error = std::make_shared<ProviderError>();
    SourceCodeControlSystemProviderInterface *provider = sccsif;
    // The byte array is captured by value, so the pointer given to the provider stays valid on the
    // command's thread.
    const QByteArray path = relative.toLocal8Bit();
    startCommand(
        caption,
        [ok, error, provider, path] {
            *ok = provider->getFile(path.constData(), false);
            if (!*ok)
                error->take(provider);
        },
        [this, ok, error, solutionPath, open, caption] {
            if (!*ok) {
                reportFailure(caption, error->command, error->text);
                return;
            }
            // The provider's success is not taken as proof that the file arrived. Loading starts
            // only when it is there.
            if (!QFileInfo::exists(solutionPath)) {
                m_prompts->warning(m_window, caption,
                                   QStringLiteral("%1 is not in the repository.").arg(QDir::toNativeSeparators(solutionPath)));
                return;
            }
            openChosenSolution(solutionPath, open);
        });
}

void SourceControlCommands::openChosenSolution(QString solutionPath, const std::function<bool(const QString &)> &open)
{
    // A solution file it imports that the working copy lacks stops the load: that file is got
    // from the repository by a command of its own, then the solution is loaded again.
    struct Getting
    {
        ProjectWindow *window;
        // Clears the flag on every way out, also when opening throws an exception.
        ~Getting() { window->setGettingMissingFiles(false); }
    } getting{m_window};
    m_window->setGettingMissingFiles(true);
    // A missing file noted by an earlier load is thrown away, so the one taken after opening
    // belongs to this load.
    m_window->takeMissingSolutionFile();
    // Without the main window (tools, tests) the project window opens it.
    const bool opened = open ? open(solutionPath) : m_window->commands()->openSolution(m_window, solutionPath);
    // Cleared already here, because getMissingSolutionFile may lead back into this method before
    // it returns.
    m_window->setGettingMissingFiles(false);
    const ProjectWindow::MissingSolutionFile missing = m_window->takeMissingSolutionFile();
    // A load that failed for another reason than a missing file ends here without a further
    // message.
    if (!opened) {
        if (!missing.path.isEmpty())
            getMissingSolutionFile(missing, solutionPath, open);
        return;
    }
    // Once the solution is open, all that lies below its first row is got from the repository. The
    // null setting means the file list is always shown first.
    if (ProjectItem *top = ProjectItem::fromItem(m_window->listView()->topLevelItem(0)))
        executeSourceCodeControlOperation(SccGetFromSourceControl, top, true, nullptr);
}

void SourceControlCommands::getMissingSolutionFile(const ProjectWindow::MissingSolutionFile &missing,
                                                   const QString &solutionPath,
                                                   std::function<bool(const QString &)> open)
{
    const QString caption = QStringLiteral("Open Solution From Source Control");
    if (!sccsif)
        return;
    const QString file = QDir::toNativeSeparators(missing.path);
    // The text is the start of a sentence that the messages below finish. If another file imports
    // the missing one, the clause ends in a comma so that the rest can follow.
    const QString named = missing.importedBy.isEmpty()
        ? QStringLiteral("The solution file %1").arg(file)
        : QStringLiteral("The solution file %1, which %2 imports on line %3,")
              .arg(file, QDir::toNativeSeparators(missing.importedBy))
              .arg(missing.importLine);
    auto ok = std::make_shared<bool>(false);
    auto error = std::make_shared<ProviderError>();
    SourceCodeControlSystemProviderInterface *provider = sccsif;
    const QByteArray path = missing.relative.toLocal8Bit();
    startCommand(
        caption,
        [ok, error, provider, path] {
            *ok = provider->getFile(path.constData(), false);
            if (!*ok)
                error->take(provider);
        },
        [this, ok, error, missing, named, solutionPath, open, caption] {
            if (!*ok) {
                // reportFailure is not used here, since the message must also say which file is
                // missing and that the solution is not open.
                if (sourceCodeControlSystem && sourceCodeControlSystem->commandCancelled()) {
                    const QString client = sourceCodeControlSystem->cancelledText();
                    m_prompts->warning(m_window, caption,
                                       (client.isEmpty() ? QStringLiteral("%1 was cancelled before it ended.").arg(caption)
                                                         : QStringLiteral("%1 was cancelled before it ended: %2.")
                                                               .arg(caption, client))
                                           + QStringLiteral(" %1 is not in the working copy: the solution is not open.")
                                                 .arg(named));
                } else {
                    // The program's own caption stands in when the provider names no failed
                    // command.
                    m_prompts->warning(m_window, error->command.isEmpty() ? caption : error->command,
                                       QStringLiteral("%1 could not be got from source control: the solution is not "
                                                      "open.\n\n%2")
                                           .arg(named, error->text));
                }
                return;
            }
            if (!QFileInfo::exists(missing.path)) {
                m_prompts->warning(m_window, caption,
                                   QStringLiteral("%1 is not in the repository: the solution is not open.").arg(named));
                return;
            }
            // The load starts over and may stop at another missing file, which brings a further
            // round: two missing imports take three loads.
            openChosenSolution(solutionPath, open);
        });
}

void SourceControlCommands::addProjectItem(SourceCodeControlMultiDialog *dialog, int operation, ProjectItem *node,
                                           bool recursive, QTreeWidgetItem *&last)
{
    bool listed = false;
    for (int i = 0; i < dialog->fileList()->topLevelItemCount(); ++i) {
        // The cast holds because this method is what fills the dialog's list, with items of this
        // class.
        auto *item = static_cast<SourceCodeControlMultiDialogCheckBoxItem *>(dialog->fileList()->topLevelItem(i));
        // A file can appear in the tree more than once but is offered once, recognised by its
        // repository path. That path is compared only in states 2 and 3, where the node's place in
        // the repository is known.
        if (item->text(1) == node->sccRemotePath && (node->sccState == 2 || node->sccState == 3)) {
            listed = true;
            break;
        }
    }
    // Each new item is placed after the last one. The reference carries that position through the
    // recursion, so the list keeps the order of the tree.
    if (!listed && sourceControlEligible(operation, *node, sccsif->checkOutSupported()))
        last = new SourceCodeControlMultiDialogCheckBoxItem(dialog->fileList(), last, node, node->getFile(), node->sccRemotePath);
    // The children are visited even when the node itself was not eligible.
    if (recursive && (node->isSolution() || node->isProject() || node->isFolder())) {
        for (int i = 0; i < node->childCount(); ++i)
            if (ProjectItem *child = ProjectItem::fromItem(node->child(i)))
                addProjectItem(dialog, operation, child, recursive, last);
    }
}

void SourceControlCommands::collectUnfetched(ProjectItem *node, bool recursive, QList<ProjectItem *> &unfetched)
{
    if (node->sccState == 1)
        unfetched.append(node);
    // The same nodes are followed as in addProjectItem, so each status it judges has been asked
    // for beforehand.
    if (recursive && (node->isSolution() || node->isProject() || node->isFolder()))
        for (int i = 0; i < node->childCount(); ++i)
            if (ProjectItem *child = ProjectItem::fromItem(node->child(i)))
                collectUnfetched(child, recursive, unfetched);
}

// True says that a command was started. When statuses have to be fetched first, it speaks of that
// fetch only. The function finished is not called on the early returns; it runs when the
// operation's own command ends.
bool SourceControlCommands::executeSourceCodeControlOperation(int operation, ProjectItem *node, bool recursive,
                                                              EnvironmentPropertyValue *inhibitSetting,
                                                              std::function<void()> finished)
{
    if (!sccsif || !node)
        return false;
    const QString name = sourceCodeControlMultiOperationString(operation);
    if (refuseWhileBusy(name))
        return false;
    // The dialog lists files by their status: statuses not fetched yet are fetched first.
    QList<ProjectItem *> unfetched;
    collectUnfetched(node, recursive, unfetched);
    if (!unfetched.isEmpty() && open()) {
        // After the fetch the method starts again from the top, with the statuses known. The node
        // may have left the tree meanwhile, and then nothing more happens.
        return fetchStatus(unfetched, {}, [=] {
            if (liveNodes().contains(node))
                executeSourceCodeControlOperation(operation, node, recursive, inhibitSetting, finished);
        });
    }
    // The choice not to show the dialog again is offered only when there is a setting to keep it
    // in.
    SourceCodeControlMultiDialog dialog(m_window, operation, inhibitSetting != nullptr);
    QTreeWidgetItem *last = nullptr;
    addProjectItem(&dialog, operation, node, recursive, last);
    if (dialog.fileList()->topLevelItemCount() == 0) {
        m_prompts->information(m_window, name, QStringLiteral("No files for operation"), {QStringLiteral("&OK")}, 0, 0);
        return false;
    }
    // With the setting at Yes the dialog is never shown, and its items are taken as they were
    // first ticked.
    if (!settingIsYes(inhibitSetting)) {
        if (m_prompts->exec(&dialog) != QDialog::Accepted)
            return false;
        // Written after an accepted dialog only, so cancelling does not change the setting.
        if (inhibitSetting)
            inhibitSetting->setPropertyValue(dialog.getDontShowThisAgain() ? QStringLiteral("Yes") : QStringLiteral("No"));
    }
    // The run works on copies of the listed nodes; the tree gets their states when it ends.
    struct Run
    {
        std::vector<std::pair<ProjectItem *, std::shared_ptr<SourceControlNodeCopy>>> copies;
        std::vector<SourceControlRunItem> items;
        bool result = false;
    };
    auto run = std::make_shared<Run>();
    for (int i = 0; i < dialog.fileList()->topLevelItemCount(); ++i) {
        auto *item = static_cast<SourceCodeControlMultiDialogCheckBoxItem *>(dialog.fileList()->topLevelItem(i));
        // The dialog is read completely before the command starts, so the command's thread needs
        // none of its widgets.
        auto *listed = static_cast<ProjectItem *>(item->node());
        auto copy = std::make_shared<SourceControlNodeCopy>(*listed, listed->getFile());
        run->copies.emplace_back(listed, copy);
        // The run item holds a plain pointer to the copy. The entry in copies, kept by the same
        // Run object, is what keeps it valid.
        run->items.push_back({copy.get(), item->text(0), item->isOn()});
    }
    const QString comment = dialog.getComment();
    auto questions = std::make_shared<DialogQuestions>(m_window, m_prompts);
    SourceCodeControlSystemProviderInterface *provider = sccsif;
    SourceCodeControlSystemProviderExtension *extension = sccExtension;
    const bool isOpen = open();
    return startCommand(
        name,
        [run, operation, comment, questions, provider, extension, isOpen] {
            // Wraps the window's questions for this thread. It lives on the stack, so the
            // operation may use it only until it returns.
            CommandThreadQuestions asked(questions);
            run->result = runSourceControlOperation(
                operation, run->items, comment, provider, asked,
                [provider, isOpen](ProjectNode &n) { fetchCopy(static_cast<SourceControlNodeCopy &>(n), provider, isOpen); },
                extension);
        },
        [this, run, name, finished] {
            const QSet<ProjectItem *> live = liveNodes();
            for (auto &[listed, copy] : run->copies) {
                if (!live.contains(listed))
                    continue;
                copy->applyTo(*listed);
                applyStatusToRow(listed);
            }
            // Noted before the calls below, because updating the actions can start a new command
            // and the system would then speak of that one.
            const bool cancelled = sourceCodeControlSystem && sourceCodeControlSystem->commandCancelled();
            reportCancelled(name);
            m_window->refresh();
            updateSourceCodeControlActions();
            if (cancelled && open() && sccsif) {
                // What a stopped client left is the provider's to say: the files' statuses again.
                QList<ProjectItem *> again;
                for (auto &[listed, copy] : run->copies)
                    if (live.contains(listed)) {
                        // The statuses are reset before the copies for the new fetch are made, so
                        // nothing learnt before the stop is carried over.
                        resetSourceControlStatus(*listed);
                        again.append(listed);
                    }
                fetchStatus(again, {}, [this] {
                    m_window->refresh();
                    updateSourceCodeControlActions();
                });
            }
            // Called whether the operation succeeded, failed or was cancelled. The outcome is not
            // passed on, so the caller must read it from the nodes.
            if (finished)
                finished();
        });
}

void SourceControlCommands::executeSourceCodeControlAction(int operation, bool recursive,
                                                           EnvironmentPropertyValue *inhibitSetting)
{
    ProjectItem *node = currentNode();
    if (!node)
        return;
    // The returned value is not used, as the user has already seen any message about it.
    executeSourceCodeControlOperation(operation, node, recursive, inhibitSetting);
}

void SourceControlCommands::checkOutOnEdit(ProjectItem *node, EnvironmentPropertyValue *inhibitSetting)
{
    // Keys typed while a command runs (the check-out the first key asked for, most often) ask
    // nothing more: the editor takes them as it does in a file that needs no check-out.
    if (!node || !open() || busy())
        return;
    // An unknown status is fetched first, and the method then decides again. If the fetch leaves
    // the status unknown it stops, as it would otherwise fetch for ever.
    if (node->sccState == 1) {
        fetchStatus({node}, {}, [=] {
            if (liveNodes().contains(node) && node->sccState != 1)
                checkOutOnEdit(node, inhibitSetting);
        });
        return;
    }
    // Only a file that is under source control and not yet checked out needs asking.
    if (node->sccState != 2 || node->sccCheckedOut)
        return;
    executeSourceCodeControlOperation(SccCheckOut, node, false, inhibitSetting);
}

void SourceControlCommands::compareCommand(const QString &caption, bool merging)
{
    ProjectItem *node = currentNode();
    // The tests run from left to right: the item is saved only when the command can start. Saving
    // puts the editor's text on disk, where the comparison reads the file. If it fails, the
    // command ends.
    if (!node || !sccsif || refuseWhileBusy(caption) || !m_window->saveProjectItem(node))
        return;
    auto copy = std::make_shared<SourceControlNodeCopy>(*node, node->getFile());
    auto host = std::make_shared<WindowCompareHost>(m_window, m_prompts);
    // Without an environment or a configured tool the command is empty, and the compare and merge
    // functions receive it as such.
    const QStringList command = commandSetting(
        environment ? (merging ? environment->sourceCodeControlMergeCommand : environment->sourceCodeControlDiffCommand)
                    : nullptr);
    SourceCodeControlSystemProviderInterface *provider = sccsif;
    const bool isOpen = open();
    startCommand(
        caption,
        [copy, host, command, provider, isOpen, merging] {
            CommandThreadCompareHost asked(host);
            // Only merging gets a way to fetch the status again, as it can change the local file.
            // Showing differences leaves the status alone.
            if (merging)
                mergeSourceControlFile(*copy, copy->file, command, provider, asked,
                                       [provider, isOpen](ProjectNode &n) {
                                           fetchCopy(static_cast<SourceControlNodeCopy &>(n), provider, isOpen);
                                       });
            else
                showSourceControlDifferences(*copy, copy->file, command, provider, asked);
        },
        [this, node, copy, caption] {
            // The copy's status goes back to the row, provided the row still exists.
            if (liveNodes().contains(node)) {
                copy->applyTo(*node);
                applyStatusToRow(node);
            }
            // Other errors were reported through the host while the command ran, so only a
            // cancellation is left to tell.
            reportCancelled(caption);
            m_window->refresh();
            updateSourceCodeControlActions();
        });
}

void SourceControlCommands::showDifferences()
{
    compareCommand(QStringLiteral("Show Differences"), false);
}

void SourceControlCommands::merge()
{
    compareCommand(QStringLiteral("Merge"), true);
}

void SourceControlCommands::showSourceCodeControlExplorer()
{
    // The explorer is handed the provider itself, so it must not open while a command is using it.
    if (!sccsif || refuseWhileBusy(QStringLiteral("Source Control Explorer")))
        return;
    SourceCodeControlExplorer explorer(m_window, QStringLiteral("Source Control Explorer"), sccsif);
    m_prompts->exec(&explorer);
}

// Silent while a command runs, because the provider's last error may then be changing on another
// thread.
void SourceControlCommands::showLastSourceCodeControlError()
{
    // Captioned with the client's failed sub-command, the client's own error lines as its text.
    if (sccsif && !busy())
        m_prompts->warning(m_window, QString::fromLocal8Bit(sccsif->getLastErrorCommand()),
                           QString::fromLocal8Bit(sccsif->getLastError()));
}

QString SourceControlCommands::statusText(const ProjectItem &node)
{
    const auto yesNo = [](bool on) { return on ? QStringLiteral("Yes") : QStringLiteral("No"); };
    QStringList lines;
    lines << QStringLiteral("File: %1").arg(node.getFile());
    // State 2 is a file under source control, with all its details. State 3 is a file below the
    // root that the repository does not know. Anything else has no status, and the text differs
    // for nodes that can never have one.
    switch (node.sccState) {
    case 2:
        lines << QStringLiteral("Repository path: %1").arg(node.sccRemotePath)
              << QStringLiteral("Status: %1").arg(node.sccProviderStatus)
              << QStringLiteral("Local revision: %1").arg(node.sccLocalRevision)
              << QStringLiteral("Repository revision: %1").arg(node.sccRemoteRevision)
              << QStringLiteral("Checked out: %1").arg(yesNo(node.sccCheckedOut))
              << QStringLiteral("Changed locally: %1").arg(yesNo(node.sccDifferent))
              << QStringLiteral("Newer version in the repository: %1").arg(yesNo(node.sccOldVersion));
        break;
    case 3: lines << QStringLiteral("Status: not under source control"); break;
    default:
        lines << (node.isFile() || node.isSolution() ? QStringLiteral("Status: outside the source control root")
                                                     : QStringLiteral("Status: none (only files and the solution have one)"));
        break;
    }
    return lines.join(QLatin1Char('\n'));
}

void SourceControlCommands::showStatus()
{
    ProjectItem *node = currentNode();
    if (!node || !sccsif || refuseWhileBusy(QStringLiteral("Show Status")))
        return;
    // What the provider says now, not what the tree last showed: the file may have changed
    // since the provider last read its directory.
    auto copy = std::make_shared<SourceControlNodeCopy>(*node, node->getFile());
    SourceCodeControlSystemProviderInterface *provider = sccsif;
    const bool isOpen = open();
    startCommand(
        QStringLiteral("Show Status"),
        [copy, provider, isOpen] {
            // A node not fetched yet has no relative path to give to the provider, so it is
            // fetched once beforehand.
            if (copy->sccState == 1)
                fetchCopy(*copy, provider, isOpen);
            if (!copy->sccRelativePath.isEmpty())
                provider->saved(copy->sccRelativePath.toLocal8Bit().constData());
            // The old status is cleared so that the next fetch fills it in anew.
            resetSourceControlStatus(*copy);
            fetchCopy(*copy, provider, isOpen);
        },
        [this, node, copy] {
            // If the row has gone there is nothing left to describe, so no text appears.
            if (!liveNodes().contains(node))
                return;
            copy->applyTo(*node);
            applyStatusToRow(node);
            // After a cancellation the status may be incomplete, so the cancellation is reported
            // in its place.
            if (sourceCodeControlSystem && sourceCodeControlSystem->commandCancelled())
                reportCancelled(QStringLiteral("Show Status"));
            else
                m_prompts->showText(m_window, QStringLiteral("Source Control Status"), statusText(*node));
            updateSourceCodeControlActions();
        });
}

// The common entry of commands that need the provider's extension. Null means stop: either there
// is no node or provider, or the user has already been told why.
ProjectItem *SourceControlCommands::extensionNode(const QString &caption, const QString &missing)
{
    ProjectItem *node = currentNode();
    if (!node || !sccsif || refuseWhileBusy(caption))
        return nullptr;
    // Tested after the busy check, so during a run the user hears of the run and not of the
    // missing ability.
    if (!sccExtension) {
        m_prompts->warning(m_window, caption, missing);
        return nullptr;
    }
    return node;
}

void SourceControlCommands::showHistory()
{
    ProjectItem *node = extensionNode(QStringLiteral("Show History"),
                                      QStringLiteral("The source control provider keeps no history of files."));
    if (!node)
        return;
    struct History
    {
        bool found = false;
        QString text;
        ProviderError error;
    };
    auto copy = std::make_shared<SourceControlNodeCopy>(*node, node->getFile());
    auto history = std::make_shared<History>();
    SourceCodeControlSystemProviderInterface *provider = sccsif;
    SourceCodeControlSystemProviderExtension *extension = sccExtension;
    const bool isOpen = open();
    startCommand(
        QStringLiteral("Show History"),
        [copy, history, provider, extension, isOpen] {
            // The history is asked for by relative path, which an unfetched node does not have
            // yet.
            if (copy->sccState == 1)
                fetchCopy(*copy, provider, isOpen);
            const char *text = extension->history(copy->sccRelativePath.toLocal8Bit().constData());
            // A null pointer means failure. An empty history counts as found and is shown as an
            // empty text.
            history->found = text != nullptr;
            if (text) {
                // A file with a very long history shows its newest part.
                constexpr qsizetype maximum = qsizetype(4) << 20;
                // Decoded before the cut, so the limit of 4 * 1,048,576 = 4,194,304 counts
                // characters of the string and no multi-byte character is split. The beginning is
                // kept.
                history->text = QString::fromLocal8Bit(text);
                if (history->text.size() > maximum)
                    history->text = history->text.left(maximum) + QStringLiteral("\n...");
            } else {
                history->error.take(provider);
            }
        },
        [this, node, copy, history] {
            // The history is shown even if the row has gone meanwhile, since the title takes the
            // file name from the copy. Only the row's update depends on the node.
            const bool live = liveNodes().contains(node);
            if (live) {
                copy->applyTo(*node);
                applyStatusToRow(node);
            }
            // Cancellation is tested first, because a stopped command usually leaves no history
            // and would otherwise look like a provider error.
            if (sourceCodeControlSystem && sourceCodeControlSystem->commandCancelled())
                reportCancelled(QStringLiteral("Show History"));
            else if (!history->found)
                m_prompts->warning(m_window, history->error.command, history->error.text);
            else
                m_prompts->showText(m_window, QStringLiteral("History of %1").arg(QFileInfo(copy->file).fileName()),
                                    history->text);
        });
}

void SourceControlCommands::removeFromSourceControl()
{
    ProjectItem *node = extensionNode(QStringLiteral("Remove From Source Control"),
                                      QStringLiteral("The source control provider cannot remove files."));
    if (!node)
        return;
    // Never recursive, so only the current node is offered. With no setting the dialog appears
    // each time and cannot be switched off.
    executeSourceCodeControlOperation(SccRemove, node, false, nullptr);
}
