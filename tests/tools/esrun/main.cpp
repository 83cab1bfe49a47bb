// esrun [--collect-every N] FILE: runs the script file in a fresh context whose global print(...) writes its
// arguments as text, separated by blanks, with a line end. An uncaught exception prints
// "uncaught exception" (and its message on standard error) and gives exit code 1; a fatal engine error prints its text and gives 2.
#include "programs/launcher/ProgramBody.h"
#include "script/ESClass.h"
#include "script/ESContext.h"
#include "script/ESNativeGlobal.h"
#include "script/ESString.h"
#include "script/tests/PrintFunction.h"
#include "tests/tools/esrun/Usage.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>


int dravoProgramBody(int argc, char **argv)
{
    // --collect-every N: the collector runs after every N allocations (tests of the collector).
    long collectEvery = 0;
    if (argc == 4 && std::strcmp(argv[1], "--collect-every") == 0) {
        collectEvery = std::strtol(argv[2], nullptr, 10);
        argv += 2;
        argc -= 2;
    }
    if (argc != 2 || collectEvery < 0)
        return usage();
    PrintFunction print([](const QString &line) {
        const QByteArray bytes = line.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    });
    std::unique_ptr<ESContext> context(mkexec());
    if (collectEvery > 0)
        context->setCollectionInterval(std::size_t(collectEvery));
    print.install(context.get());
    try {
        ESCompletion completion;
        if (!context->globalClass->evalFromFile(context.get(), QString::fromLocal8Bit(argv[1]), completion)) {
            std::fprintf(stderr, "esrun: cannot open %s\n", argv[1]);
            return 2;
        }
        std::fflush(stdout);
        if (completion.type != ESCompletion::Normal) {
            const ESValue &v = completion.value;
            ESValue message = v;
            if (v.isObject())
                message = context->get(v.object, ESStringPool::intern(QStringLiteral("message")));
            std::fprintf(stderr, "esrun: %s\n", qPrintable(context->toString(message)));
            std::printf("uncaught exception\n");
            return 1;
        }
    } catch (const ESFatalError &e) {
        std::fflush(stdout);
        std::printf("fatal: %s\n", e.what());
        return 2;
    }
    return 0;
}
