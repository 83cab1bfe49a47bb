// The target side of the debug I/O channel on its own, independent of the host server: a
// Cortex-M3 program run under qemu-system-arm, with gdb-multiarch stopping in the memory-poll
// wait loop, reading the request word and argument word, writing a result and releasing the
// request; each function must return what its result mapping makes of that answer.
#include "TargetBuildSupport.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace dravo::test;
using namespace targetlib::test;

namespace {

// A localhost port nobody listens on now.
int freePort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr *>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

struct Request {
    unsigned control, argument;
    std::vector<unsigned> block;
};

TEST(DebugChannel, MemoryPollRequestsUnderQemuAndGdb)
{
    DRAVO_REQUIRE_TOOL("qemu-system-arm");
    DRAVO_REQUIRE_TOOL("gdb-multiarch");
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    QTemporaryDir dir;
    const QString ext = "_v7m_t_le_eabi";
    const BuiltProgram program = buildProgram(
        dir.path(), "requests", ext, {dataPath("debugio/requests.c"), dataPath("debugio/startup_m3.s")},
        {"-T", dataPath("debugio/m3.ld"), "-Wl,--defsym=__do_debug_operation=__do_debug_operation_mempoll",
         "-Wl,-u__do_debug_operation_mempoll", installedLibrary("hostchan", ext)});
    ASSERT_TRUE(program.ok) << program.log.toStdString();

    const int port = freePort();
    QProcess qemu;
    qemu.start("qemu-system-arm", {"-M", "lm3s6965evb", "-nographic", "-monitor", "none", "-serial", "none", "-S",
                                   "-gdb", QStringLiteral("tcp:127.0.0.1:%1").arg(port), "-kernel", program.elf});
    ASSERT_TRUE(qemu.waitForStarted(10000));
    EnvironmentGuard env;
    env.set("DRAVO_GDB_PORT", QByteArray::number(port).constData());
    const ToolResult gdb = runTool("gdb-multiarch", {"-batch", "-nx", "-x", dataPath("debugio/serve.py"), program.elf},
                                   {}, 60000);
    qemu.kill();
    qemu.waitForFinished(5000);
    const QString out = QString::fromUtf8(gdb.out);

    std::vector<Request> requests;
    const QRegularExpression line("^REQUEST (0x[0-9a-f]+|0) (0x[0-9a-f]+|0)((?: (?:0x[0-9a-f]+|0))*) ?$",
                                  QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        Request r{m.captured(1).toUInt(nullptr, 0), m.captured(2).toUInt(nullptr, 0), {}};
        for (const QString &w : m.captured(3).split(' ', Qt::SkipEmptyParts))
            r.block.push_back(w.toUInt(nullptr, 0));
        requests.push_back(r);
    }
    // EABI build: bit 7 set on every request word.
    const unsigned expectedControls[] = {0x97, 0x97, 0x95, 0x95, 0x95, 0x86, 0x86, 0x88, 0x92, 0x96,
                                         0xAF, 0xA4, 0xBA, 0xB9, 0xD2, 0xD1, 0xD4, 0xCA};
    ASSERT_EQ(requests.size(), std::size(expectedControls)) << out.toStdString() << gdb.err.constData();
    for (std::size_t k = 0; k < requests.size(); k++)
        EXPECT_EQ(requests[k].control, expectedControls[k]) << "request " << k;
    EXPECT_EQ(requests[0].argument, 'A');
    EXPECT_EQ(requests[2].argument, 0u);
    EXPECT_EQ(requests[7].argument, 5u);                              // fclose: the handle itself
    ASSERT_EQ(requests[8].block.size(), 4u);                          // fgets: buf, n, handle
    EXPECT_EQ(requests[8].block[1], 32u);
    EXPECT_EQ(requests[8].block[2], 0u);
    EXPECT_EQ(requests[9].argument, requests[8].block[0]);            // gets: the same buffer
    ASSERT_EQ(requests[12].block.size(), 4u);                         // vprintf: fmt, va_list
    const unsigned ap = requests[12].block[1];
    EXPECT_GE(ap, 0x20000000u);
    ASSERT_EQ(requests[13].block.size(), 4u);                         // vfprintf on stderr
    EXPECT_EQ(requests[13].block[0], 2u);
    EXPECT_EQ(requests[14].block[2], 1024u);                          // getenv: name, buffer, 1024
    EXPECT_EQ(requests[15].block[1], 256u);                           // tmpnam: buffer, 256
    EXPECT_EQ(requests[16].block[0], requests[9].argument);           // getargs: buf first, then size
    EXPECT_EQ(requests[16].block[1], 64u);
    EXPECT_EQ(requests[17].block[0], 4u);

    const QRegularExpressionMatch results = QRegularExpression("^RESULTS (.*)$", QRegularExpression::MultilineOption).match(out);
    ASSERT_TRUE(results.hasMatch()) << out.toStdString();
    const QStringList values = results.captured(1).split(' ');
    const QStringList expected = {"65", "-1", "66", "0", "7", "0", "1", "1", "12345", "99", "6", "1",
                                  "1", "1", "2", "0", "1", QString::number(int(0x44332211)), QString::number(0x4523)};
    EXPECT_EQ(values, expected) << out.toStdString();
}

} // namespace
