#include "ide/targetviews/core/TargetSession.h"

#include <QRegularExpression>

namespace targetsession {

Capabilities capabilitiesOf(bool held, unsigned c)
{
    Capabilities r;
    r.canDebug = c & Debug;
    r.canAttach = c & Attach;
    r.canExecute = c & Execute;
    r.canLoad = c & Load;
    r.canVerify = (c & (Verify | NoVerify)) == Verify;
    // Memory access and reset need the target itself, not a remembered one.
    r.canAccessMemory = held && (c & (MemoryRead | MemoryWrite)) == (MemoryRead | MemoryWrite);
    r.canReset = held && (c & Reset);
    r.countsCycles = c & (CycleCount | InstructionCount);
    r.hasInterrupts = c & Interrupts;
    return r;
}

TargetFacts targetFacts(bool held, bool connected, unsigned capabilities, const QString &autoConnectTarget)
{
    const Capabilities c = capabilitiesOf(held, capabilities);
    TargetFacts f;
    f.connected = held && connected;
    f.canAutoConnect = !autoConnectTarget.isEmpty();
    f.canDebug = c.canDebug;
    f.canAttach = c.canAttach;
    f.canExecute = c.canExecute;
    f.canLoad = c.canLoad;
    f.canAccessMemory = c.canAccessMemory;
    f.canVerify = c.canVerify;
    f.interfaceExists = held;
    f.capabilities = capabilities;
    return f;
}

QString indicatorText(bool held, const QString &deviceId, const QString &name)
{
    if (!held)
        return QStringLiteral(" Disconnected ");
    if (!deviceId.isEmpty())
        return QStringLiteral(" %1 on %2 ").arg(deviceId, name);
    return QStringLiteral(" %1 ").arg(name);
}

StartPlan startPlan(int flags)
{
    StartPlan p;
    p.attach = !(flags & (ResetFlag | LoadFlag));
    p.load = flags & LoadFlag;
    p.resetLoading = p.load;
    p.stopAtEntry = flags & StopAtEntryFlag;
    return p;
}

QString entryPoint(const QString &entrySymbol, bool haveMainLoadFile, bool hasEntryPoint, uint32_t entry)
{
    if (!entrySymbol.isEmpty())
        return entrySymbol;
    if (haveMainLoadFile && hasEntryPoint)
        return QStringLiteral("0x") + QString::number(entry, 16);
    return QString();
}

bool wantInitialBreakpoint(const QString &expression, bool attach, const QString &mode, int breakpointsSet)
{
    if (expression.isEmpty() || attach)
        return false;
    return mode == QLatin1String("Always") ||
           (mode == QLatin1String("Only With No Breakpoints Set") && breakpointsSet == 0);
}

StopDecision stopDecision(bool startupComplete, bool completionMatched, int matchedCount, bool resumeAfterStartup)
{
    StopDecision d;
    if (startupComplete || !completionMatched)
        return d;
    d.completeStartup = true;
    if (resumeAfterStartup && matchedCount == 1) {
        d.resume = true;
        d.report = false;
    }
    return d;
}

QStringList commandArguments(const QString &text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

uint32_t unsignedFromText(const QString &text)
{
    const QString t = text.trimmed();
    int base = 10;
    int i = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) && t.size() > 2 && QChar(t[2]).isLetterOrNumber() &&
        QStringLiteral("0123456789abcdefABCDEF").contains(t[2])) {
        base = 16;
        i = 2;
    } else if (t.startsWith(QLatin1Char('0'))) {
        base = 8;
    }
    uint64_t value = 0;
    for (; i < t.size(); ++i) {
        const int digit = QStringLiteral("0123456789abcdef").indexOf(t[i].toLower());
        if (digit < 0 || digit >= base)
            break;
        value = value * uint64_t(base) + uint64_t(digit);
        if (value > 0xFFFFFFFFu)
            return 0xFFFFFFFFu;
    }
    return uint32_t(value);
}

QString paddingText(unsigned count)
{
    return QString::number(count);
}

} // namespace targetsession
