// A program run without the debugger on the Cortex-M3 simulator, built with arm-none-eabi-gcc: its
// memory-poll debug I/O channel served between the simulator's turns (console output, a line of
// input it waits for, its exit), and what ended a run that ended some other way, at the address
// arm-none-eabi-nm gives.
#include "ide/targetviews/core/ProgramRun.h"

#include "arm/target/tests/SimulatorTargetSupport.h"
#include "target/debugio/TargetIOServer.h"
#include "target/tests/TargetTestSupport.h"

#include <QFile>
#include <QLatin1Char>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using ide::targetviews::ProgramChannel;
using ide::targetviews::ProgramRun;
using ide::targetviews::programChannel;

// The channel as the target runtime libraries make it: the argument word, then the request word
// with the alignment flag, and a wait until the host clears it; a request answered -2 (no input
// yet) is made again.
const char *const servedProgram = R"c(
volatile unsigned dbgCommWord, dbgCntrlWord_mempoll;
volatile int __dbgEnabled;
/* The start-up works a while before it clears the bss (as a C library's does): the first polls
   come before the channel's words are cleared. */
extern unsigned _sbss, _ebss, _estack;
int main(void);
void Reset_Handler(void)
{
    for (volatile int i = 0; i < 2000; ++i)
        ;
    for (unsigned *p = &_sbss; p < &_ebss;)
        *p++ = 0;
    main();
    for (;;)
        ;
}
__attribute__((section(".vectors"), used)) void (*const vectors[2])(void) = {
    (void (*)(void))&_estack, Reset_Handler};
static int request(int op, unsigned word)
{
    int r;
    do {
        dbgCommWord = word;
        dbgCntrlWord_mempoll = (unsigned)op | 0x80;
        while (dbgCntrlWord_mempoll)
            ;
        r = (int)dbgCommWord;
    } while (r == -2);
    return r;
}
static char line[64];
int main(void)
{
    request(24, (unsigned)"served hello");
    request(22, (unsigned)line);
    request(24, (unsigned)line);
    int length = 0;
    while (line[length])
        ++length;
    request(46, (unsigned)length);
    for (;;)
        ;
}
)c";

const char *const stoppingProgram = R"c(
void __attribute__((naked, noinline)) stop_here(void) { __asm volatile("bkpt 0x12"); }
void __attribute__((naked, noinline)) exit_here(void)
{
    __asm volatile("movs r0, #0x18\n ldr r1, =0x20026\n bkpt 0xab\n .ltorg");
}
/* Which way to end: a word the host writes, outside the data and bss the start-up sets. */
#define how (*(volatile int *)0x20008000)
int main(void)
{
    if (how == 1)
        stop_here();
    exit_here();
    return 0;
}
)c";

QString source(const QTemporaryDir &dir, const char *name, const char *text)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
    return path;
}

class ProgramRunTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    SimSession session{simCore("CortexM3")};
    RecordingConsole console;
};

TEST_F(ProgramRunTest, TheChannelIsServedUntilTheProgramsExit)
{
    const SimProgram program =
        buildSimProgram(dir, session.core, {source(dir, "served.c", servedProgram)}, QStringLiteral("p"), true);
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    session.connect();
    const ProgramChannel channel = programChannel(program.elf);
    ASSERT_TRUE(channel.present());
    EXPECT_EQ(channel.control, program.symbol("dbgCntrlWord_mempoll"));
    EXPECT_EQ(channel.comm, program.symbol("dbgCommWord"));
    EXPECT_EQ(channel.enabledFlag, program.symbol("__dbgEnabled"));

    TargetIOServer server(&console, &console);
    // Run twice: the second run's start finds the first one's exit still posted in the memory
    // the reset keeps, and must not take it for its own.
    for (const QString &typed : {QStringLiteral("typed line"), QStringLiteral("ab")}) {
        SCOPED_TRACE(typed.toStdString());
        console.output.clear();
        console.inputRequests = 0;
        session.download(program);
        TargetIOServer::init({});
        ProgramRun run(session.target.get(), channel);
        run.begin();
        // The line is typed only once the program has asked for it twice: it waited meanwhile.
        bool given = false;
        session.host.onUpdateUI = [&] {
            run.serve();
            if (console.inputRequests >= 2 && !given) {
                console.input << typed;
                given = true;
            }
        };
        session.target->go();
        EXPECT_TRUE(run.exitedByChannel());
        EXPECT_EQ(console.output, QStringLiteral("served hello\n") + typed + QLatin1Char('\n'));
        EXPECT_GE(console.inputRequests, 2);
        const ide::targetviews::ProgramEnd end = run.end();
        EXPECT_TRUE(end.exited);
        EXPECT_EQ(end.status, typed.size());
        EXPECT_EQ(end.text, QStringLiteral("Program exited with status %1").arg(typed.size()));
    }
}

TEST_F(ProgramRunTest, ARunThatEndsWithoutTheChannelIsToldHowItEnded)
{
    const SimProgram program = session.start(dir, {source(dir, "stops.c", stoppingProgram)});
    ASSERT_TRUE(program.ok) << program.error.toStdString();
    // No channel in this program: nothing is served, and nothing is read of its memory for it.
    ASSERT_FALSE(programChannel(program.elf).present());
    struct Case
    {
        int how;
        bool exited;
        QString text;
    };
    const Case cases[] = {
        {0, true, QStringLiteral("Program exited with status 0")},
        {1, false, QString::asprintf("The program stopped at 0x%08X", program.symbol("stop_here") & ~1u)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        session.download(program);
        session.target->pokeUint32(0x20008000, unsigned(c.how));
        ProgramRun run(session.target.get(), programChannel(program.elf));
        run.begin();
        session.host.onUpdateUI = [&] { run.serve(); };
        session.target->go();
        const ide::targetviews::ProgramEnd end = run.end();
        EXPECT_EQ(end.exited, c.exited);
        EXPECT_EQ(end.text, c.text);
    }
}

TEST_F(ProgramRunTest, AFileWithoutTheChannelHasNone)
{
    const QString text = source(dir, "not-elf.elf", "not an ELF file at all");
    QFile truncated(dir.filePath(QStringLiteral("truncated.elf")));
    ASSERT_TRUE(truncated.open(QIODevice::WriteOnly));
    truncated.write("\x7f" "ELF\x01\x01\x01", 7);
    truncated.close();
    for (const QString &path : {QString(), dir.filePath(QStringLiteral("missing.elf")), text, truncated.fileName()}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(programChannel(path).present());
    }
}

} // namespace
