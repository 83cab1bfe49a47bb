// Helpers shared by the script engine tests.
#pragma once

#include <QString>

#include <memory>
#include <ostream>

class ESCode;
class ESContext;
struct ESCompletion;

// Readable QString values in test failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// A context made ready with mkexec, destroyed with the helper.
class ScriptContext
{
public:
    ScriptContext();
    ~ScriptContext();
    ScriptContext(const ScriptContext &) = delete;
    ScriptContext &operator=(const ScriptContext &) = delete;

    ESContext *operator->() const { return m_context; }
    ESContext *get() const { return m_context; }

    // Evaluates the text: the completion value as text, or for a thrown completion "throw "
    // and, for an error object, its name, ": " and its message (else the value as text).
    QString run(const QString &source);
    // The text form of a completion as run gives it.
    QString describe(const ESCompletion &completion);

private:
    ESContext *m_context;
};

// The listing of the code object (one instruction a line) and of every function code object it
// holds, each after a line "function #<index>:", inner ones indented by two blanks per level.
QString listingOf(ESContext *context, const ESCode *code);
