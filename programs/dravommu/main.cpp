// dravommu: writes an ARM MMU first-level translation table, in GNU assembler form, in which
// the sections of the named memory segments are cacheable.
#include "foundation/ArgParse.h"
#include "foundation/QTxFiles.h"
#include "foundation/QTxHost.h"
#include "programs/dravommu/Usage.h"
#include "programs/launcher/ProgramBody.h"
#include "project/MMUTableGenerator.h"
#include "project/MemoryMap.h"
#include "project/ProgramStartup.h"

#include <QDate>
#include <QTextStream>

#include <cstdio>

namespace {

// No options: every plain word is a positional argument, every "-" word an error.
class MyArgParse : public ArgParse
{
public:
    QStringList arguments;

protected:
    void onArgument(const char *argument) override { arguments.append(QString::fromLocal8Bit(argument)); }
};

} // namespace

int dravoProgramBody(int argc, char **argv)
{
    // The help needs none of the set-up below.
    if (argc < 2) {
        printHelp();
        return 0;
    }
    ProgramStartup startup(argc, argv);
    ErrorReporter reporter(argv[0]);
    report = &reporter;

    MyArgParse parser;
    parser.parse(argc - 1, argv + 1, 1);
    if (reporter.errorCount > 0)
        return 1;
    if (parser.arguments.size() < 2) {
        reporter.error() << "input and output files required." << std::endl;
        return 1;
    }
    const QString input = parser.arguments.at(0);
    const QString output = parser.arguments.at(1);

    MemoryMap map;
    const QString mapMacros = parser.arguments.size() == 4 ? parser.arguments.at(3) : QString();
    if (!startup.loadMemoryMap(map, input, mapMacros, argv[0]))
        return 1;

    MMUTableGenerator generator;
    if (parser.arguments.size() >= 3)
        generator.createAddressRanges(map.getRoot(),
                                      parser.arguments.at(2).split(QLatin1Char(';'), Qt::SkipEmptyParts));
    QString table;
    {
        QTextStream out(&table);
        generator.writeTable(out, QDate::currentDate().year());
    }

    // The new table is written aside and renamed over the old one (which may be read-only)
    // only when complete: a full disk leaves the old table as it was, never a half one.
    QTx::SafeSaveFile file(output);
    file.setReplaceName(true);
    if (!file.open() || !file.write(table.toLocal8Bit()) || !file.commit()) {
        std::fprintf(stderr, "dravommu can't create %s\n%s\n", output.toLocal8Bit().constData(),
                     file.errorString().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
