// The threads window's model: a project's threads script run in a script context of its own,
// which fills the rows (queue headings and thread rows) through the host object "Threads" and
// answers a thread's saved registers (getregs) and its thread-local storage expression (gettls).
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ESClass;
class ESContext;
struct ESValue;

class ThreadRow
{
public:
    enum Kind { Message, Queue, Thread };
    // r0 to r15, then the status register (CPSR, or xPSR on Cortex-M).
    using Registers = std::array<std::uint32_t, 17>;

    Kind kind = Message;
    QStringList texts;
    std::uint32_t id = 0; // the script's thread id; 0: none
    std::optional<Registers> registers;
    // The row's 1-based position among its parent's rows in insertion order.
    std::uint32_t sequence = 0;
    ThreadRow *parent = nullptr;
    std::vector<std::unique_ptr<ThreadRow>> children;

    QString text(int column) const { return column < texts.size() ? texts.at(column) : QString(); }
    // The icon's name by the state text of column 2: "yellow" (runnable), "green" (executing),
    // "red" (wait) or "steel".
    QString stateIcon() const;
};

class ThreadRows
{
public:
    ThreadRows();
    ~ThreadRows();
    ThreadRows(const ThreadRows &) = delete;
    ThreadRows &operator=(const ThreadRows &) = delete;

    // The installation's root directory, added to every new context's load path.
    void setRootDirectory(const QString &directory) { m_rootDirectory = directory; }
    // Installs the host objects every script of the IDE gets ("Ombrel", "Debug", "DWSys", ...)
    // into each new context, keeping their classes for as long as the context lives; none:
    // the script has the object "Threads" and the language's own objects only.
    using HostObjects = std::function<void(ESContext *, std::vector<std::unique_ptr<ESClass>> &)>;
    void setHostObjects(HostObjects install) { m_hostObjects = std::move(install); }

    // --- The script ---
    // Empties the rows, reads the file into a fresh context and runs it; a file that cannot be
    // read gives the row "Cannot open: <path>" and no context.
    void load(const QString &path);
    void loadText(const QString &text);
    bool hasContext() const { return m_context != nullptr; }
    // Runs init() when the script defines one.
    void init();
    // Runs update() (the script rebuilds the rows); forgets the selected thread.
    void update();
    // Evaluates the text; a thrown error or a value other than undefined becomes a message row.
    void evaluateScript(const QString &text);
    // gettls(id), or gettls(null) without one: the expression when the script answers a string.
    std::optional<QString> threadLocalStorage(std::optional<std::uint32_t> id);
    // The context and the rows go; the columns and the numeric-sort columns stay (keep: a
    // reload keeps the script's sort choice).
    void unload();
    // unload, and the numeric-sort mask is cleared too (the debugging ended).
    void reset();

    // --- Rows ---
    const std::vector<std::unique_ptr<ThreadRow>> &rows() const { return m_rows; }
    const QStringList &columns() const { return m_columns; }
    // Every column the script defined is dropped (a new script defines its own).
    void clearColumns() { m_columns.clear(); }
    std::uint32_t numericSortMask() const { return m_numericMask; }
    // Row order on a column: column 0 by sequence number, a numeric-sort column by the texts as
    // unsigned decimal numbers (text that is no number reads 0), others by text. -1, 0 or 1.
    int compare(const ThreadRow &a, const ThreadRow &b, int column) const;
    void addMessage(const QString &text);

    // --- Switching ---
    // What the debugger should unwind for the row: its registers (the row becomes the selected
    // thread), the processor's own ones (id 0 and no registers: no thread is selected), or
    // nothing (not a thread row, or getregs gave no 17 registers: nothing changes).
    struct Switch {
        enum Action { Nothing, Processor, Registers } action = Nothing;
        ThreadRow::Registers registers{};
    };
    Switch switchTo(ThreadRow *row);
    ThreadRow *selectedThread() const { return m_selected; }
    bool contains(const ThreadRow *row) const;

    // --- Called by the Threads object ---
    void scriptClear();
    void scriptNewQueue(const QString &name);
    // The texts of every argument; the last argument's id or registers. A register array
    // that is not exactly 17 words adds the message row "add: 17 registers expected" instead.
    void scriptAdd(const QStringList &texts, std::uint32_t id, const std::uint32_t *registers, int count);
    void scriptSetColumns(const QStringList &titles);
    void scriptSetSortByNumber(const QString &title);

private:
    // Evaluates and hands back the completion's value; a throw becomes a message row and
    // gives nullopt.
    std::optional<ESValue> evaluate(const QString &text);
    ThreadRow *append(std::unique_ptr<ThreadRow> row, ThreadRow *parent);

    class ScriptClass;
    std::unique_ptr<ScriptClass> m_class;
    HostObjects m_hostObjects;
    // Declared before the context: the context goes first.
    std::vector<std::unique_ptr<ESClass>> m_hostClasses;
    std::unique_ptr<ESContext> m_context;
    QString m_rootDirectory;
    std::vector<std::unique_ptr<ThreadRow>> m_rows;
    QStringList m_columns;
    std::uint32_t m_numericMask = 0;
    ThreadRow *m_lastThread = nullptr;
    ThreadRow *m_queue = nullptr;
    ThreadRow *m_selected = nullptr;
};
