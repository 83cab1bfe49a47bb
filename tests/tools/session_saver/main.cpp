// session_saver FILE COUNT [ROUNDS]
// Saves a session to FILE over and over until killed (or ROUNDS times), alternating between
// COUNT and 2 x COUNT editors (every registered window holding a few texts); prints "saved"
// after the first save.
#include "programs/launcher/ProgramBody.h"
#include "project/tests/SessionSupport.h"
#include "tests/tools/session_saver/Usage.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int dravoProgramBody(int argc, char **argv)
{
    if (argc != 3 && argc != 4)
        return usage();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int count = args[2].toInt();
    const unsigned rounds = argc == 4 ? args[3].toUInt() : 0; // 0: until killed
    if (count <= 0 || (argc == 4 && rounds == 0))
        return usage();
    dravo::test::FakeSessionWindow window;
    SessionManager manager(&window);
    dravo::test::FakeSessionObject objects[19];
    const QStringList names = dravo::test::sessionObjectNames();
    for (int i = 0; i < names.size(); ++i) {
        objects[i].items = {QStringLiteral("item of %1").arg(names[i]), QStringLiteral("second")};
        manager.registerObject(&objects[i], names[i]);
    }
    for (unsigned round = 0; rounds == 0 || round < rounds; ++round) {
        window.editors.clear();
        const int n = (round % 2) ? 2 * count : count;
        for (int i = 0; i < n; ++i)
            window.add(QStringLiteral("code"), QStringLiteral("/src/file%1.c").arg(i));
        if (!manager.save(args[1])) {
            std::fprintf(stderr, "%s\n", qPrintable(manager.errorString()));
            return 1;
        }
        if (round == 0) {
            std::printf("saved\n");
            std::fflush(stdout);
        }
    }
    return 0;
}
