// Shared pieces of the target-layer tests: a byte-array memory that records its primitive
// calls, a host whose call-backs are recorded as lines, and a plain target over such memories.
#pragma once

#include "foundation/HException.h"
#include "target/debugio/TargetIOServer.h"
#include "target/TargetInterface.h"
#include "target/TargetMemoryInterface.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << "{\n";
    for (const QString &item : list)
        *os << "  \"" << item.toStdString() << "\"\n";
    *os << "}";
}

// Memory over a byte array at address `base`; every primitive call is recorded as
// "peek <address hex> <length>" or "poke <address hex> <length>". Accesses outside the array
// throw HException "memory access outside 0x<first>-0x<last>".
class ByteMemory : public TargetMemoryInterface
{
public:
    ByteMemory(unsigned size, Endian::EndianType order = Endian::Little, unsigned wordLength = 4,
               unsigned base = 0);

    void pokeBytes(unsigned address, unsigned length, const unsigned char *data) override;
    void peekBytes(unsigned address, unsigned length, unsigned char *data) override;

    QByteArray bytes;
    unsigned base;
    QStringList calls;

private:
    void check(unsigned address, unsigned length) const;
};

// Records every call-back as one line: "progress <done> <total> <operation> <unit>",
// "message <text>", "message/<flags hex> <text>", "begin/<flags hex> <title>", "end <status>",
// "error <text>", "script <source>". Cancel and the differential setting are programmable.
class RecordingHost : public TargetInterfaceHelperFunctions
{
public:
    void progress(int done, int total, const char *operation, const char *unit, bool flag) override;
    void message(const QString &text) override { lines.append("message " + text); }
    void error(const QString &text) override { lines.append("error " + text); }
    bool query(const QString &) override { return true; }
    void message(const QString &text, int flags) override
    {
        lines.append(QStringLiteral("message/%1 ").arg(flags, 0, 16) + text);
    }
    void success(const QString &text) override { lines.append("success " + text); }
    void beginGroup(const QString &title, int flags) override
    {
        lines.append(QStringLiteral("begin/%1 ").arg(flags, 0, 16) + title);
    }
    void endGroup(const QString &status) override { lines.append(status.isNull() ? QStringLiteral("end") : "end " + status); }
    void failGroup(const QString &reason) override { lines.append("fail " + reason); }
    bool checkCancelled() override { return cancelAfter >= 0 && ++cancelPolls > cancelAfter; }
    bool differentialDownloadEnabled() override { return differential; }
    bool debugStartupComplete() const override { return true; }
    unsigned evaluateExpression(const QString &) override { return 0; }
    bool getInstruction(unsigned, bool, unsigned &) override { return false; }
    void updateUI() override {}
    bool executeJavaScript(const QString &source) override;
    QStringList executeJavaScriptWithResult(const QString &source) override;

    // The lines that begin with prefix.
    QStringList linesStartingWith(const QString &prefix) const;

    QStringList lines;
    // checkCancelled answers true from poll number cancelAfter + 1 on; -1: never.
    int cancelAfter = -1;
    int cancelPolls = 0;
    bool differential = true;
    // What the script calls answer; scripts are only recorded unless runScript is set.
    bool scriptResult = true;
    QStringList scriptList;
    std::function<bool(const QString &)> runScript;
};

// A target over two memories (code and data may be the same object) with run control that
// only records; connected after connect() until disconnect().
class MemoryTarget : public TargetInterface
{
public:
    MemoryTarget(TargetMemoryInterface *code, TargetMemoryInterface *data, RecordingHost *host,
                 int capabilities = 0x14F, TargetMemoryInterface *ee = nullptr);

    bool connect(const QString &, bool) override { connected = true; return true; }
    void disconnect() override { connected = false; }
    bool isConnected() const override { return connected; }
    bool isStopped() override { return stopped; }
    void reset(bool, bool) override { events.append("reset"); }
    void go() override { events.append("go"); stopped = false; }
    void start(bool, unsigned) override { events.append("start"); }
    void step() override { events.append("step"); }
    void stop() override { events.append("stop"); stopped = true; }
    void clear() override {}
    TargetMemoryInterface *codeMemory() override { return code; }
    TargetMemoryInterface *dataMemory() override { return data; }
    TargetMemoryInterface *eeMemory() override { return ee; }
    void loadBeginInitial() override { events.append("loadBeginInitial"); }
    void loadEndFinal() override
    {
        events.append("loadEndFinal");
        if (throwAtLoadEnd)
            throw HException("load end failed");
    }

    TargetMemoryInterface *code;
    TargetMemoryInterface *data;
    TargetMemoryInterface *ee;
    bool connected = false;
    bool stopped = true;
    bool throwAtLoadEnd = false;
    QStringList events;
};

// Runs a script in a fresh engine context with the target installed as "TargetInterface";
// returns the completion value as text, "throw <text>" for a script exception and
// "HException <text>" for an HException out of a host method.
QString runTargetScript(TargetInterface &target, const QString &source);

// Sets the target property with that save name (as the script object's setTargetProperty does).
void setTargetProperty(TargetInterface &target, const QString &saveName, const QString &value);

// The debug I/O server's console and call-backs for a target program under test: output is
// collected, input lines are handed out one per request, the exit code and errors are kept.
class RecordingConsole : public TargetIOServerTerminalInterface, public TargetIOServerHelperFunctions
{
public:
    void addOutput(const QString &text) override { output += text; }
    QString getInputLine() override { return input.isEmpty() ? QString() : input.takeFirst(); }
    int inputLines() const override { return int(input.size()); }
    QChar getInputChar() override { return QChar(0); }
    bool inputCharAvailable() const override { return false; }
    void errorOccurred(const char *message) override { errors += QString::fromUtf8(message); }
    void debugBreakOccurred() override { ++breaks; }
    void inputRequested() override { ++inputRequests; }
    void outputUpdated() override {}
    void exitOccurred(int code) override { exitCode = code; }
    void loadSymbols(const char *, unsigned, const char *) override {}
    void unloadSymbols(const char *) override {}
    QString output, errors;
    QStringList input;
    int inputRequests = 0;
    int breaks = 0;
    int exitCode = -1;
};
