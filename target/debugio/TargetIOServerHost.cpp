// The debug I/O requests of the host around the program: its clock, its environment, the
// program's arguments and the command interpreter (under the system-call policy).
#include "target/debugio/TargetIOServerRequests.h"

#include "target/debugio/DebugIOOperations.h"
#include "target/TargetMemoryInterface.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

using R = TargetIOServer::Requests;

void R::serveTime(unsigned a)
{
    writeNumber(pointer(), 4, (long long)std::time(nullptr));
    writeResult(a, 0);
}

void R::serveGetenv(unsigned a)
{
    const char *name = getStringArg(nullptr);
    const unsigned buffer = pointer();
    const int size = word();
    const char *value = name ? std::getenv(name) : nullptr;
    if (!value || (long long)std::strlen(value) + 1 > size) {
        writeResult(a, -1);
        return;
    }
    writeTarget(buffer, QByteArray(value, int(std::strlen(value) + 1)));
    writeResult(a, 0);
}

void R::serveSystem(unsigned a)
{
    const char *command = getStringArg(nullptr);
    bool allowed = systemCallPolicy == SystemCallsAllow;
    if (systemCallPolicy == SystemCallsAsk && systemCallQuestion)
        allowed = systemCallQuestion(command ? QString::fromLatin1(command) : QString());
    if (!allowed) {
        // A refused call: no interpreter for the null command, -1 for a command.
        writeResult(a, command ? -1 : 0);
        return;
    }
    writeResult(a, std::system(command));
}

void R::serveGetArgs(unsigned a)
{
    const unsigned buffer = pointer();
    const long long size = (unsigned)word();
    const unsigned W = m_data->wordLength();
    if (size < (long long)W || W == 0) {
        writeResult(a, 0);
        return;
    }
    long long remaining = size - W;
    int n = 0;
    while (n < args.size() && remaining > 0) {
        const long long need = W + latin1(args[n]).size() + 1;
        if (need > remaining)
            break;
        remaining -= need;
        ++n;
    }
    unsigned text = buffer + unsigned(n + 1) * W;
    for (int i = 0; i < n; ++i) {
        const QByteArray bytes = latin1(args[i]) + '\0';
        m_data->pokeWord(buffer + unsigned(i) * W, text);
        writeTarget(text, bytes);
        text += unsigned(bytes.size());
    }
    m_data->pokeWord(buffer + unsigned(n) * W, 0);
    writeResult(a, n);
}
