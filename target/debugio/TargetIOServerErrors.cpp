// The debug I/O requests that report to the debugger rather than ask the host for work: the
// run-time errors of the target library, a break, the program's exit and its symbol files.
#include "target/debugio/TargetIOServerRequests.h"

#include "target/debugio/DebugIOOperations.h"

#include <cstring>

using R = TargetIOServer::Requests;

void R::error(const char *message)
{
    if (m_helpers)
        m_helpers->errorOccurred(message);
}

void R::serveDivideByZero(unsigned)
{
    error("divide by zero");
}

void R::serveStackOverflow(unsigned)
{
    error("stack overflow");
}

void R::serveStackUnderflow(unsigned)
{
    error("stack underflow");
}

void R::serveAssertFailed(unsigned)
{
    error("assert() failed");
}

void R::serveRuntimeError(unsigned)
{
    const unsigned text = pointer();
    error(text ? dumpString(text, false) : "");
}

void R::servePerror(unsigned a)
{
    const char *prefix = getStringArg(nullptr);
    QByteArray text(prefix ? prefix : "");
    text += ": ";
    text += std::strerror(lastErrno);
    text += '\n';
    consoleOutput(text);
    writeResult(a, 0);
}

void R::serveBreak(unsigned)
{
    if (m_helpers)
        m_helpers->debugBreakOccurred();
}

void R::serveExit(unsigned)
{
    if (m_helpers)
        m_helpers->exitOccurred(word());
}

void R::serveLoadSymbols(unsigned a)
{
    const char *file = getStringArg(nullptr);
    const unsigned address = pointer();
    const char *extra = getStringArg(nullptr);
    if (m_helpers)
        m_helpers->loadSymbols(file, address, extra);
    writeResult(a, 0);
}

void R::serveUnloadSymbols(unsigned a)
{
    const char *file = getStringArg(nullptr);
    if (m_helpers)
        m_helpers->unloadSymbols(file);
    writeResult(a, 0);
}
