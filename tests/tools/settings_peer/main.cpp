// settings_peer FILE [set NAME VALUE | remove NAME | sync]...
// Opens FILE as a settings store, applies the edits in order and ends; the store synchronises
// when it is destroyed. Prints "NAME=VALUE" for each "get NAME".
#include "foundation/Settings.h"
#include "programs/launcher/ProgramBody.h"
#include "tests/tools/settings_peer/Usage.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int dravoProgramBody(int argc, char **argv)
{
    if (argc < 2)
        return usage();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    Settings store;
    store.setPath(Path(args[1]));
    for (qsizetype i = 2; i < args.size(); ++i) {
        const QString &op = args[i];
        if (op == QLatin1String("set") && i + 2 < args.size()) {
            store.writeEntry(args[i + 1], args[i + 2]);
            i += 2;
        } else if (op == QLatin1String("remove") && i + 1 < args.size()) {
            store.removeEntry(args[++i]);
        } else if (op == QLatin1String("get") && i + 1 < args.size()) {
            const QString name = args[++i];
            std::printf("%s=%s\n", qPrintable(name), qPrintable(store.readEntry(name)));
        } else if (op == QLatin1String("sync")) {
            store.sync();
        } else {
            std::fprintf(stderr, "settings_peer: bad argument '%s'\n", qPrintable(op));
            return 2;
        }
    }
    return 0;
}
