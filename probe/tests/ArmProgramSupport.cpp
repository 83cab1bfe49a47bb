#include "probe/tests/ArmProgramSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool run(const QString &tool, const QStringList &args, QByteArray *out, QString &error)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error = tool + " " + args.join(' ') + ": " + p.readAllStandardError();
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

} // namespace

BuiltArmProgram buildArmProgram(const QStringList &cpu)
{
    BuiltArmProgram b;
    QTemporaryDir dir;
    const QString elf = dir.filePath("p.elf"), bin = dir.filePath("p.bin");
    const QString data = QStringLiteral(DRAVO_TEST_DATA "/");
    QString error;
    QStringList args = cpu;
    args << "-O1" << "-nostdlib" << "-nostartfiles" << "-ffreestanding" << "-T"
         << data + "program.ld" << "-o" << elf << data + "program.c";
    EXPECT_TRUE(run("arm-none-eabi-gcc", args, nullptr, error)) << error.toStdString();
    EXPECT_TRUE(run("arm-none-eabi-objcopy", {"-O", "binary", "-j", ".text", elf, bin}, nullptr, error))
        << error.toStdString();
    QByteArray nm;
    EXPECT_TRUE(run("arm-none-eabi-nm", {elf}, &nm, error)) << error.toStdString();
    for (const QByteArray &line : nm.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 3)
            b.symbols[f[2]] = f[0].toUInt(nullptr, 16);
    }
    QFile file(bin);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    b.image = file.readAll();
    return b;
}

std::vector<u32> expectedProgramResult()
{
    std::vector<u32> r;
    for (u32 i = 0; i < 8; ++i) {
        u32 a = 0, c = 1;
        for (u32 n = i + 10; n > 0; --n) {
            const u32 t = a + c;
            a = c;
            c = t;
        }
        r.push_back(a);
    }
    return r;
}
