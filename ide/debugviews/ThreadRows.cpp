/*
 * Keeps a list of thread, queue and message rows that a loaded script fills through a global
 * object named Threads. Loading builds a fresh script context, binds the object's methods to this
 * list and runs the text; later requests are small calls such as "update()" evaluated in that same
 * context. Results thus come back by two ways, as rows the script adds and as the value of the
 * call. Script errors end up as message rows, and without a context a request gives nothing.
 */
#include "ide/debugviews/ThreadRows.h"

#include "script/ESClass.h"
#include "script/ESContext.h"
#include "script/ESNativeGlobal.h"
#include "script/ESString.h"

#include <QFile>

QString ThreadRow::stateIcon() const
{
    // The third text is searched, with regard to case, and the first match wins: a state
    // containing both "runnable" and "wait" is yellow.
    const QString state = text(2);
    if (state.contains(QLatin1String("runnable")))
        return QStringLiteral("yellow");
    if (state.contains(QLatin1String("executing")))
        return QStringLiteral("green");
    if (state.contains(QLatin1String("wait")))
        return QStringLiteral("red");
    return QStringLiteral("steel");
}

// The methods of the Threads object, by their builtin ids.
class ThreadRows::ScriptClass : public ESClass
{
public:
    enum { Clear = 0, NewQueue = 1, Add = 2, SetColumns = 3, SetSortByNumber = 4 };
    explicit ScriptClass(ThreadRows &rows) : ESClass("Object"), m_rows(rows) {}

    void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override
    {
        // All arguments are turned into text before the method is chosen, so the texts of an added
        // row include that of a trailing id or register array.
        QStringList texts;
        for (int i = 0; i < argc; ++i)
            texts << context->toString(args[i]);
        switch (function->builtinId) {
        case Clear:
            m_rows.scriptClear();
            break;
        case NewQueue:
            // A missing argument reads as the text of undefined, as if the script had passed that
            // value.
            m_rows.scriptNewQueue(texts.value(0, context->toString(g_undefined)));
            break;
        case Add: {
            std::uint32_t id = 0;
            std::unique_ptr<std::uint32_t[]> words;
            int count = -1; // no registers given
            // The last argument's kind decides: a number is the thread's id, an object the
            // register array. Anything else leaves id 0 and no registers.
            if (argc > 0) {
                const ESValue &last = args[argc - 1];
                if (last.isNumber()) {
                    id = context->toUint32(last);
                } else if (last.isObject()) {
                    // Throws "array argument expected" into the script for other objects.
                    words.reset(context->toWordArray(last, count));
                }
            }
            m_rows.scriptAdd(texts, id, words.get(), count);
            break;
        }
        case SetColumns:
            m_rows.scriptSetColumns(texts);
            break;
        case SetSortByNumber:
            m_rows.scriptSetSortByNumber(texts.value(0, context->toString(g_undefined)));
            break;
        default:
            ESClass::call(context, function, thisObject, argc, args);
            return;
        }
        // The result goes back through args[0], which is written even for a call without
        // arguments, so the array needs room for at least one value.
        args[0] = g_undefined;
    }

private:
    ThreadRows &m_rows;
};

// The class refers back to this object, and one instance serves every context that is loaded
// later.
ThreadRows::ThreadRows() : m_class(std::make_unique<ScriptClass>(*this)) {}

// Defined here because destroying the owned ScriptClass needs its full definition.
ThreadRows::~ThreadRows() = default;

// ---------------------------------------------------------------------------------------------
// The script

void ThreadRows::load(const QString &path)
{
    // Each load starts on an empty list: a script that stays unreadable says so once.
    scriptClear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        addMessage(QStringLiteral("Cannot open: ") + path);
        return;
    }
    // The added newline ends the last line even when the file does not.
    const QString text = QString::fromUtf8(file.readAll()) + QLatin1Char('\n');
    loadText(text);
}

void ThreadRows::loadText(const QString &text)
{
    // The old context goes before the host classes it may use are cleared further down; unload
    // keeps the same order.
    m_context.reset();
    std::unique_ptr<ESContext> context(mkexec());
    ESObject *threads = context->mkobj();
    context->valinstant(context->global, DontEnum, ESStringPool::intern(QStringLiteral("Threads")), ESValue::fromObject(threads));
    const Builtin methods[] = {
        {"clear", "Debug.prototype.clear", 0, false, ScriptClass::Clear},
        {"newqueue", "Debug.prototype.newqueue", 1, false, ScriptClass::NewQueue},
        {"add", "Debug.prototype.add", 1, false, ScriptClass::Add},
        {"setColumns", "Debug.prototype.setColumns", 1, false, ScriptClass::SetColumns},
        {"setSortByNumber", "Debug.prototype.setSortByNumber", 1, false, ScriptClass::SetSortByNumber},
    };
    for (const Builtin &b : methods)
        biinst(context.get(), threads, b, context->functionPrototype, m_class.get());
    if (!m_rootDirectory.isEmpty())
        context->globalClass->addToLoadPath(m_rootDirectory);
    m_hostClasses.clear();
    if (m_hostObjects)
        m_hostObjects(context.get(), m_hostClasses);
    // The context is handed over only when fully set up, and before the text runs, because
    // evaluate works on the member.
    m_context = std::move(context);
    evaluateScript(text);
}

std::optional<ESValue> ThreadRows::evaluate(const QString &text)
{
    if (!m_context)
        return std::nullopt;
    ESCompletion completion;
    try {
        completion = m_context->eval(text);
    } catch (const ESFatalError &e) {
        addMessage(QString::fromUtf8(e.what()));
        return std::nullopt;
    }
    // A script exception is reported here and not passed on. An error object shows its message
    // alone; any other thrown value, such as a string, gets the prefix.
    if (completion.type == ESCompletion::Throw) {
        const ESValue &thrown = completion.value;
        if (m_context->isPrototypeOf(m_context->errorClass->prototype(), thrown))
            addMessage(m_context->toString(m_context->get(thrown.object, ESStringPool::intern(QStringLiteral("message")))));
        else
            addMessage(QStringLiteral("Uncaught exception: ") + m_context->toString(thrown));
        return std::nullopt;
    }
    return completion.value;
}

void ThreadRows::evaluateScript(const QString &text)
{
    const std::optional<ESValue> value = evaluate(text);
    // A value other than undefined becomes a message row, so whatever "update()" returns is shown
    // in the list.
    if (value && !value->isUndefined())
        addMessage(m_context->toString(*value));
}

void ThreadRows::init()
{
    // The bare name is evaluated first, and the function is called only if that gives something
    // other than undefined.
    const std::optional<ESValue> defined = evaluate(QStringLiteral("init\n"));
    if (defined && !defined->isUndefined())
        evaluateScript(QStringLiteral("init()\n"));
}

void ThreadRows::update()
{
    // The selection is dropped before the script runs. The rows are not emptied here; that is left
    // to the script's own clear call.
    m_selected = nullptr;
    evaluateScript(QStringLiteral("update()\n"));
}

std::optional<QString> ThreadRows::threadLocalStorage(std::optional<std::uint32_t> id)
{
    // Id 5 evaluates "gettls(5)" and no id "gettls(null)"; only a string result is passed on.
    const QString argument = id ? QString::number(*id) : QStringLiteral("null");
    const std::optional<ESValue> value = evaluate(QStringLiteral("gettls(") + argument + QStringLiteral(")\n"));
    if (!value || !value->isString())
        return std::nullopt;
    return m_context->toString(*value);
}

void ThreadRows::unload()
{
    m_context.reset();
    m_hostClasses.clear();
    scriptClear();
}

void ThreadRows::reset()
{
    unload();
    m_numericMask = 0;
}

// ---------------------------------------------------------------------------------------------
// Rows

void ThreadRows::addMessage(const QString &text)
{
    auto row = std::make_unique<ThreadRow>();
    row->kind = ThreadRow::Message;
    row->texts = QStringList{text};
    // Messages go to the top level, even while a queue is current.
    append(std::move(row), nullptr);
}

ThreadRow *ThreadRows::append(std::unique_ptr<ThreadRow> row, ThreadRow *parent)
{
    auto &siblings = parent ? parent->children : m_rows;
    row->parent = parent;
    siblings.push_back(std::move(row));
    // Numbered from 1 within its own parent, after the push; column 0 sorts by this number.
    siblings.back()->sequence = std::uint32_t(siblings.size());
    return siblings.back().get();
}

int ThreadRows::compare(const ThreadRow &a, const ThreadRow &b, int column) const
{
    auto sign = [](auto x, auto y) { return x < y ? -1 : (x > y ? 1 : 0); };
    if (column == 0)
        return sign(a.sequence, b.sequence);
    // The bound keeps the shift within 32 bits. In a numeric column "9" comes before "10"; as text
    // "10" would come first.
    if (column >= 0 && column < 32 && (m_numericMask & (1u << column))) {
        // Unsigned decimal; anything else (a sign, a blank, more than 32 bits) reads 0.
        bool ok = false;
        const std::uint32_t x = a.text(column).toUInt(&ok, 10);
        const std::uint32_t xa = ok ? x : 0;
        const std::uint32_t y = b.text(column).toUInt(&ok, 10);
        const std::uint32_t ya = ok ? y : 0;
        return sign(xa, ya);
    }
    return sign(QString::compare(a.text(column), b.text(column)), 0);
}

bool ThreadRows::contains(const ThreadRow *row) const
{
    // Two levels are enough, since rows are appended either at the top or under a queue.
    for (const auto &r : m_rows) {
        if (r.get() == row)
            return true;
        for (const auto &c : r->children)
            if (c.get() == row)
                return true;
    }
    return false;
}

ThreadRows::Switch ThreadRows::switchTo(ThreadRow *row)
{
    Switch s;
    if (!row || row->kind != ThreadRow::Thread || !contains(row))
        return s;
    // Registers are asked for once and then kept in the row, so a later switch to it runs no
    // script.
    if (!row->registers && row->id != 0) {
        const std::optional<ESValue> value =
            evaluate(QStringLiteral("getregs(") + QString::number(row->id) + QStringLiteral(")\n"));
        if (!value || !value->isObject())
            return s;
        // Exactly r0-r15 and the status register: the debugger unwinds from 17 words.
        if (value->object->esClass != m_context->arrayClass
            || m_context->toUint32(m_context->get(value->object, ESStringPool::intern(QStringLiteral("length")))) != 17) {
            addMessage(QStringLiteral("getregs: 17 registers expected"));
            return s;
        }
        int count = 0;
        std::unique_ptr<std::uint32_t[]> words(m_context->toWordArray(*value, count));
        ThreadRow::Registers registers{};
        std::copy(words.get(), words.get() + 17, registers.begin());
        row->registers = registers;
    }
    // A thread without registers and with id 0 is taken as the one whose registers the processor
    // itself holds.
    if (row->registers) {
        s.action = Switch::Registers;
        s.registers = *row->registers;
        m_selected = row;
    } else {
        s.action = Switch::Processor;
        m_selected = nullptr;
    }
    return s;
}

// ---------------------------------------------------------------------------------------------
// The Threads object

void ThreadRows::scriptClear()
{
    m_rows.clear();
    // These point into the rows just freed, so they are reset together.
    m_lastThread = m_queue = m_selected = nullptr;
}

void ThreadRows::scriptNewQueue(const QString &name)
{
    auto row = std::make_unique<ThreadRow>();
    row->kind = ThreadRow::Queue;
    row->texts = QStringList{name};
    // Threads added from now on go under this queue, until another one is made or the list is
    // cleared.
    m_queue = append(std::move(row), nullptr);
}

void ThreadRows::scriptAdd(const QStringList &texts, std::uint32_t id, const std::uint32_t *registers, int count)
{
    // A count of -1 means that no registers were given and is accepted; an empty array has count 0
    // and is refused.
    if (count >= 0 && count != 17) {
        addMessage(QStringLiteral("add: 17 registers expected"));
        return;
    }
    auto row = std::make_unique<ThreadRow>();
    row->kind = ThreadRow::Thread;
    row->texts = texts;
    row->id = count == 17 ? 0 : id;
    if (count == 17) {
        ThreadRow::Registers r{};
        // The words are copied because the caller frees its array when the call ends.
        std::copy(registers, registers + 17, r.begin());
        row->registers = r;
    }
    m_lastThread = append(std::move(row), m_queue);
}

void ThreadRows::scriptSetColumns(const QStringList &titles)
{
    m_columns << titles;
}

void ThreadRows::scriptSetSortByNumber(const QString &title)
{
    // Only titles already set can be found, so the script has to set the columns first. The third
    // title is column 2 and sets the mask bit 1 << 2 = 4; an unknown title is ignored.
    const qsizetype column = m_columns.indexOf(title);
    if (column >= 0 && column < 32)
        m_numericMask |= 1u << column;
}
