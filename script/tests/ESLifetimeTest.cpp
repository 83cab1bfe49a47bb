// Destroying a context releases everything it made exactly once: checked by the code-object
// count here, by ASan in a sanitizer build, and by valgrind on the scenario below.
#include "ESAssemblerSupport.h"
#include "TestHostSupport.h"

#include "script/ESString.h"
#include "tests/common/TestUtil.h"

#include "tests/common/Sanitizers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace estest;

// Makes a context do a bit of everything that allocates (objects in several chunks, closures
// sharing code, activations, with cells, error objects, texts, arrays past the hash threshold,
// a failed evaluation) and destroys it; once without collections and once with many.
TEST(ESContextLifetimeScenario, EverythingIsReleasedWithTheContext)
{
    const int codesBefore = ESCode::liveCount();
    for (int round = 0; round < 2; ++round) {
        ESContext *c = mkexec();
        // In the second round the collector runs after every few allocations, so that it
        // reclaims objects, closures and texts before the context goes.
        if (round == 1)
            c->setCollectionInterval(7);
        TestHost host;
        host.installAll(c);
        ESCode *inner = assembleFunction({}, {}, QStringLiteral("GETW x\nSTR !\nADD\nRET"));
        ESCode *outer = assembleFunction({QStringLiteral("p")}, {QStringLiteral("x")},
                                         QStringLiteral("GETAM 0\nPUTLM 0\nNEWOBJ\nWITH\nCLOSURE 0\nENDWITH\nRET"), true,
                                         false, {inner});
        inner->deref();
        QString text = QStringLiteral("CLOSURE 0\nPUTW outer\n");
        for (int i = 0; i < 150; ++i)
            text += QStringLiteral("STR v\nCALLW outer, 1\nCALLV 0\nDROP\n");
        text += QStringLiteral("NUM_0\nNUM_1\nNUM_2\nMKARRAY 3\nPUTW arr\nNUM 20\nGETW arr\nSTR length\nADDX\nDROP\n"
                               "UNDEFINED\nRET");
        const ESCompletion ok = c->evaluate([&] { return assemble(text, {outer}); });
        EXPECT_EQ(ok.type, ESCompletion::Normal);
        const ESCompletion failed = c->evaluate([&] { return assemble(QStringLiteral("CALLW outer, 0\nCALLW nothing, 0\nRET"), {outer}); });
        EXPECT_EQ(failed.type, ESCompletion::Throw);
        outer->deref();

        // Incrementing a global whose valueOf adds many globals: the global table moves while
        // the slot's value is converted.
        const int slot = defineGlobal(c, QStringLiteral("counter"), ESValue());
        QString adds;
        for (int i = 0; i < 100; ++i)
            adds += QStringLiteral("NUM_1\nPUTW added%1\n").arg(i);
        ESCode *valueOf = assembleFunction({}, {}, adds + QStringLiteral("NUM_4\nRET"));
        const ESCompletion inc = c->evaluate([&] {
            return assemble(QStringLiteral("NEWOBJ\nCLOSURE 0\nINITF valueOf\nPUTG %1\nINCG %1\nGETG %1\nRET").arg(slot),
                            {valueOf});
        });
        valueOf->deref();
        EXPECT_EQ(inc.value.number, 5);
        EXPECT_GT(c->chunkCount(), round == 0 ? 2 : 0);
        if (round == 1) {
            EXPECT_GT(c->collectionCount(), 10);
        }
        delete c;
    }
    EXPECT_EQ(ESCode::liveCount(), codesBefore);
}

TEST(ESContextLifetime, CleanUnderValgrind)
{
#ifdef DRAVO_ASAN
    GTEST_SKIP() << "valgrind cannot run an AddressSanitizer binary; the sanitizer checks the scenario itself";
#endif
    DRAVO_REQUIRE_TOOL("valgrind");
    const QString self = QCoreApplication::applicationFilePath();
    const dravo::test::ToolResult r = dravo::test::runTool(
        QStringLiteral("valgrind"),
        {QStringLiteral("--error-exitcode=99"), QStringLiteral("--leak-check=full"),
         QStringLiteral("--errors-for-leak-kinds=definite"), QStringLiteral("--show-leak-kinds=definite"), self,
         QStringLiteral("--gtest_filter=ESContextLifetimeScenario.*")},
        QByteArray(), 300000);
    EXPECT_EQ(r.exitCode, 0) << r.err.right(4000).toStdString();
    EXPECT_TRUE(r.out.contains("[  PASSED  ] 1 test")) << r.out.toStdString();
}
