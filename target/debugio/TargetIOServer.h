// The host side of the target debug I/O channel: reads a request's arguments from target
// memory, does the work on the host (files, console, formatted I/O, arguments, environment,
// time, exit) and writes the result word back over the argument word.
#pragma once

#include "target/debugio/HostFormattedIO.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <list>

namespace DebugIOOperations {
struct Operation;
}

class AddressRanges;
class PropertyClass;
class PropertyValue;
class TargetMemoryInterface;

// The user-interface call-backs of the server.
class TargetIOServerHelperFunctions
{
public:
    virtual void errorOccurred(const char *message) = 0;
    virtual void debugBreakOccurred() = 0;
    virtual void inputRequested() = 0;
    virtual void outputUpdated() = 0;
    virtual void exitOccurred(int code) = 0;
    virtual void loadSymbols(const char *fileName, unsigned loadAddress, const char *extra) = 0;
    virtual void unloadSymbols(const char *fileName) = 0;

protected:
    ~TargetIOServerHelperFunctions() = default;
};

// Console text in and out.
class TargetIOServerTerminalInterface
{
public:
    virtual void addOutput(const QString &text) = 0;
    // The oldest complete line without its line end; null when none is queued.
    virtual QString getInputLine() = 0;
    virtual int inputLines() const = 0;
    // Character 10 for a line end; character 0 when nothing is queued.
    virtual QChar getInputChar() = 0;
    virtual bool inputCharAvailable() const = 0;
    // No more input will come (the end of a file or pipe): a console read that finds nothing
    // queued then answers end of file instead of asking for input again.
    virtual bool inputEnded() const { return false; }

protected:
    ~TargetIOServerTerminalInterface() = default;
};

class TargetIOServer
{
public:
    // The setting "Debug I/O/Target System Calls": whether a target program may run a command
    // in the host's command interpreter. Ask in the IDE; a command-line program uses Deny unless
    // its user allows it by an option.
    enum SystemCallPolicy { SystemCallsAsk, SystemCallsAllow, SystemCallsDeny };
    static constexpr const char *systemCallSettingName = "Debug I/O/Target System Calls";

    static constexpr int fileTableSize = 200;
    static constexpr int firstFileHandle = 3;
    // The largest host buffer a single request may ask for (fgets, fread, fwrite).
    static constexpr long long maximumTransfer = 16 * 1024 * 1024;

    // The requests served from now on reach this terminal and these helpers (the last server
    // made is the one that serves) until the server goes.
    TargetIOServer(TargetIOServerHelperFunctions *helpers, TargetIOServerTerminalInterface *terminal);
    // Requests served after it reach no terminal and no helpers, unless a later server took
    // over: the terminal and helpers usually go with the server.
    ~TargetIOServer();
    TargetIOServer(const TargetIOServer &) = delete;
    TargetIOServer &operator=(const TargetIOServer &) = delete;

    // Closes the streams of the previous run and keeps the arguments served to the program.
    static void init(const QStringList &arguments);
    // Serves one request. A failure of target memory passes out as that memory's exception and
    // leaves the request without a result word. argumentWord: the word at argumentAddress when
    // the transport has read it already (the memory-poll words come in one transfer).
    static void handleOperation(TargetMemoryInterface *data, TargetMemoryInterface *code,
                                unsigned operation, unsigned argumentAddress, bool alignLongLongDoubles,
                                const unsigned *argumentWord = nullptr);
    // Whether the last request was answered -2: no console input yet, the program will send it
    // again (a transport then waits for its next poll rather than serving it again at once).
    static bool awaitingInput() { return inputAwaited; }
    // The request a program using the memory-poll transport has posted in its control word (0:
    // none). When the communication word lies next to it, as the target library keeps them, both
    // come in one transfer and argument holds the communication word (argumentRead).
    static unsigned readMemoryPollRequest(TargetMemoryInterface *memory, unsigned controlAddress,
                                          unsigned commAddress, unsigned &argument, bool &argumentRead);
    static FILE *getOpenFile(int handle);
    static int lastError() { return lastErrno; }
    // Argument blocks are read ahead in one transfer of this many bytes (a slow probe pays a
    // round trip per access), and strings in windows of 256 bytes; 0 reads each argument and
    // string on its own.
    static void setReadAhead(unsigned bytes) { readAheadBytes = std::min(bytes, unsigned(sizeof blockCache)); }

    static void setSystemCallPolicy(SystemCallPolicy policy) { systemCallPolicy = policy; }
    static SystemCallPolicy systemCallsPolicy() { return systemCallPolicy; }
    // Asked with the command text under the Ask policy; true allows the call. Without an asker
    // Ask refuses.
    static void setSystemCallQuestion(std::function<bool(const QString &)> question)
    {
        systemCallQuestion = std::move(question);
    }
    static bool hasSystemCallQuestion() { return bool(systemCallQuestion); }
    // The policy a command line names ("Ask", "Allow", "Deny"); Deny for any other text.
    static SystemCallPolicy systemCallPolicyFromText(const QString &text);
    // The setting's property class: an enumeration of "Ask", "Allow" and "Deny" with the
    // default "Ask", for the IDE to hold as an environment setting. The server itself starts
    // with Deny, so a program that applies no setting (a command line) refuses system calls
    // unless its user allows them.
    static PropertyClass *systemCallPropertyClass();
    // Takes the policy from a value of that class.
    static void applySystemCallSetting(const PropertyValue &value);

    // The handlers of the requests, one per operation code; what they are is private to the
    // server's files (TargetIOServerRequests.h). The operation table holds their addresses.
    struct Requests;

private:
    static void handlePrintf(unsigned argumentAddress, bool floats, const char *format);
    static void handleFprintf(int handle, unsigned argumentAddress, bool floats, const char *format);
    static void handleScanf(unsigned argumentAddress, bool floats, const char *format);
    static void handleFscanf(int handle, unsigned argumentAddress, bool floats, const char *format);
    static void handleGetchar(unsigned argumentAddress);
    static void handleGets(unsigned argumentAddress, unsigned buffer, int size);
    // fgets on the console: at most size - 1 characters, up to and with the line end.
    static void handleConsoleFgets(unsigned argumentAddress, unsigned buffer, int size);
    // Nothing queued: -1 (end of file) once input has ended, else -2 and an input request.
    static void noConsoleInput(unsigned argumentAddress);
    static bool consoleInputEnded();
    // Console characters as bytes, at most `most`, up to and with a line end.
    static QByteArray takeConsoleBytes(long long most);
    // Sets the cursor up for the row's kind of argument and calls its handler.
    static void serve(const DebugIOOperations::Operation &row, unsigned argumentAddress, const unsigned *known);

    static void writeResult(unsigned argumentAddress, long long value);
    static const char *dumpString(unsigned address, bool fromCode);
    static int newHandle(FILE *stream);
    static void consoleOutput(const QByteArray &text);
    static void writeTarget(unsigned address, const QByteArray &bytes);

    // The cursor functions of the argument-access table.
    static int getIntArg(void *);
    static int getLongArg(void *);
    static long long getLongLongArg(void *);
    static double getDoubleArg(void *);
    static double getFloatArg(void *);
    static unsigned getPtrArg(void *);
    static const char *getStringArg(void *);
    static const char *getStringArg2(bool fromCode);
    static void setLongPtrArg(void *, int count);
    static void setIntPtrArg(void *, int count);
    static void writeNumber(unsigned address, unsigned size, long long value);
    static void alignCursor();
    static unsigned readableLength(TargetMemoryInterface *memory, unsigned address, unsigned length);
    static void forgetReads();
    static void readAhead();
    static QString readString(TargetMemoryInterface *memory, unsigned address);
    static unsigned long long readCursor(unsigned size);

    TargetIOServerHelperFunctions *m_ownHelpers;
    TargetIOServerTerminalInterface *m_ownTerminal;
    static TargetIOServerHelperFunctions *m_helpers;
    static TargetIOServerTerminalInterface *m_terminal;
    static TargetMemoryInterface *m_data;
    static TargetMemoryInterface *m_code;
    static bool m_alignLongLongDoubles;
    static unsigned argAddress;
    static FILE *openFiles[fileTableSize];
    static int lastErrno;
    static QStringList args;
    static std::list<QByteArray> allocatedStrings;
    static char iobuf[1024];
    static HostFormattedIO::crt::__printf_tag consolePrintf;
    static HostFormattedIO::crt::__printf_tag filePrintf;
    static HostFormattedIO::InputState consoleScanf;
    static HostFormattedIO::InputState fileScanf;
    static HostFormattedIO::ArgumentAccess va_listfns;
    static FILE *currentStream;
    static unsigned char blockCache[256];
    static unsigned blockCacheAddress;
    static unsigned blockCacheLength;
    static unsigned readAheadBytes;
    static bool inputAwaited;
    static unsigned char stringWindow[256];
    static unsigned stringWindowAddress;
    static unsigned stringWindowLength;
    // The address ranges of the memory read in the current request.
    static inline bool rangesKnown = false;
    static inline TargetMemoryInterface *rangesMemory = nullptr;
    static inline AddressRanges *requestRanges = nullptr;
    static TargetMemoryInterface *stringWindowMemory;
    static SystemCallPolicy systemCallPolicy;
    static std::function<bool(const QString &)> systemCallQuestion;
};
