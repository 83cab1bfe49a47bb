// dravommu: writes an ARM MMU first-level translation table, in GNU assembler form, in which
// the sections of the named memory segments are cacheable.
#include "foundation/ArgParse.h"
#include "foundation/MacroSystem.h"
#include "foundation/Path.h"
#include "foundation/QTxFiles.h"
#include "foundation/QTxHost.h"
#include "programs/dravommu/Usage.h"
#include "programs/launcher/ProgramBody.h"
#include "project/MMUTableGenerator.h"
#include "project/MemoryMap.h"
#include "properties/EnvironmentSettings.h"

#include <QCoreApplication>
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
    QCoreApplication app(argc, argv);
    MacroSystem macros;
    macroSystem = &macros;
    QTx::setApplicationPath(QTx::appPath().toLocal8Bit().constData(), 1);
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

    macros.setSystemMacroPath(QStringLiteral("OmbrelDir"), Path(QTx::rootDirectory()), QString());
    // The settings are declared as in every program; this one changes none, so it saves none.
    EnvironmentSettings settings;
    environment = &settings;
    settings.setSaveSettings(false);
    settings.createEntries();

    MemoryMap map;
    const QString mapMacros = parser.arguments.size() == 4 ? parser.arguments.at(3) : QString();
    const QString refused = map.loadForGenerating(input, mapMacros, QString::fromLocal8Bit(argv[0]));
    if (!refused.isEmpty()) {
        std::fputs(refused.toLocal8Bit().constData(), stderr);
        return 1;
    }

    MMUTableGenerator generator;
    if (parser.arguments.size() >= 3)
        generator.createAddressRanges(map.getRoot(),
                                      parser.arguments.at(2).split(QLatin1Char(';'), Qt::SkipEmptyParts));
    QString table;
    {
        QTextStream out(&table);
        generator.writeTable(out, QDate::currentDate().year());
    }

    // The old table goes first (it may be read-only); the new one is written aside and renamed
    // into place, so a full disk leaves no half table for the next build to assemble.
    QTx::removeFile(output);
    QTx::SafeSaveFile file(output);
    if (!file.open() || !file.write(table.toLocal8Bit()) || !file.commit()) {
        std::fprintf(stderr, "dravommu can't create %s\n", output.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
