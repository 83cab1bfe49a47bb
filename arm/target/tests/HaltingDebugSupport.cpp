/*
 * Turns core state into values the tests can compare, and gets matching values from gdb attached
 * to qemu. One half reads the simulator's or target's registers into a Stop, a vector or text. The
 * other half has gdb print marked lines through runUnderQemu and keeps what follows the marker, so
 * both sides yield the same zero-padded hexadecimal text.
 */
#include "HaltingDebugSupport.h"

#include <QFile>

std::ostream &operator<<(std::ostream &os, const Stop &s)
{
    return os << QStringLiteral("pc=%1 r0=%2 r1=%3 lr=%4").arg(s.pc, 8, 16, QLatin1Char('0')).arg(s.r0, 8, 16, QLatin1Char('0'))
                     .arg(s.r1, 8, 16, QLatin1Char('0')).arg(s.lr, 8, 16, QLatin1Char('0')).toStdString();
}

Stop stopOf(ARMRegisters &r)
{
    using C = ARMRegisters::CurrentModeRegister;
    return {r.getPC(), r.getCurrentModeRegister(C(0)), r.getCurrentModeRegister(C(1)),
            r.getCurrentModeRegister(ARMRegisters::CurrentLR)};
}

std::vector<unsigned> currentRegisters(ARMRegisters &r)
{
    std::vector<unsigned> v;
    // The bound is inclusive: 17 values, with index 16 the status register after r0-r15.
    for (unsigned i = 0; i <= 16; ++i)
        v.push_back(r.getCurrentModeRegister(ARMRegisters::CurrentModeRegister(i)));
    return v;
}


QStringList qemuWatchStops(const QTemporaryDir &dir, const SimCore &core, const SimProgram &program, QString &error)
{
    const unsigned finished = program.symbol("finished");
    const QString script = dir.filePath("watchstops.gdb");
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("cannot write %1").arg(script);
        return {};
    }
    // The watches are set only once main is reached, so start-up accesses add no stops. At
    // "finished" $n becomes 40, then 41, which ends the loop. arg() fills the lowest-numbered
    // marker first, so the printf's %08x is left alone by these two calls.
    file.write(QStringLiteral("tbreak *main\ncontinue\nbreak *finished\nwatch buffer[2]\nrwatch buffer[5]\nset $n = 0\n"
                              "while $n < %1\n  continue\n  printf \"STOP %08x\\n\", $pc\n"
                              "  if $pc == %2\n    set $n = %1\n  end\n  set $n = $n + 1\nend\n")
                   .arg(kMaxStops)
                   .arg(finished)
                   .toLatin1());
    // Closing flushes the script to disk before gdb sources it.
    file.close();
    QStringList stops;
    const QByteArray out = runUnderQemu(core, program, {"source " + script}, error);
    for (const QByteArray &line : out.split('\n'))
        if (line.startsWith("STOP "))
            stops << QString::fromLatin1(line.mid(5)).trimmed();
    // With no stop and no error reported, gdb's own output becomes the error text.
    if (stops.isEmpty() && error.isEmpty())
        error = QString::fromLocal8Bit(out);
    return stops;
}

QString caughtStop(ARMRegisters &r)
{
    return QStringLiteral("%1 %2 %3")
        .arg(r.getPC(), 8, 16, QLatin1Char('0'))
        .arg(r.getCurrentModeRegister(ARMRegisters::CurrentLR), 8, 16, QLatin1Char('0'))
        .arg(r.getRegister(ARMRegisters::cpsr), 8, 16, QLatin1Char('0'));
}

QString qemuCaughtStop(const SimCore &core, const SimProgram &program, QString &error)
{
    // Address 8 is the supervisor call's vector, the third word of the table, matching bit 2 in
    // setVectorCatch.
    const QByteArray out = runUnderQemu(core, program, {"break *8", "continue", "printf \"CAUGHT %08x %08x %08x\\n\", $pc, $lr, $cpsr"},
                                        error);
    for (const QByteArray &line : out.split('\n'))
        if (line.startsWith("CAUGHT "))
            return QString::fromLatin1(line.mid(7)).trimmed();
    if (error.isEmpty())
        error = QString::fromLocal8Bit(out);
    return QString();
}
