// dravocopy: copies one file to another, as bytes or as text with $(Name) macros expanded.
#include "foundation/ArgParse.h"
#include "foundation/FileCopier.h"
#include "foundation/MacroSystem.h"
#include "foundation/Path.h"
#include "foundation/QTxFiles.h"
#include "foundation/QTxHost.h"
#include "programs/dravocopy/Usage.h"
#include "programs/launcher/ProgramBody.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

// Thrown by -help: the usage text has been written and the program ends with status 0.
struct HelpShown {};

class DravocopyArgParse : public ArgParse
{
public:
    DravocopyArgParse()
    {
        onOptionGetArgAndCall("-D", false, &DravocopyArgParse::onDefineMacro, 1);
        onOptionCall("-help", &DravocopyArgParse::onHelp, 1);
        onOptionSetFlag("-expandmacros", &expandMacros, 1);
        onOptionSetFlag("-makedir", &makeDir, 1);
        onOptionSetFlag("-verbose", &verbose, 1);
    }

    QStringList files;
    QStringList definitions;
    bool expandMacros = false;
    bool makeDir = false;
    bool verbose = false;

protected:
    void onArgument(const char *argument) override { files.append(QString::fromLocal8Bit(argument)); }

private:
    void onDefineMacro(const char *, const char *value) { definitions.append(QString::fromLocal8Bit(value)); }
    void onHelp(const char *, const char *)
    {
        printUsage();
        throw HelpShown();
    }
};

} // namespace

int dravoProgramBody(int argc, char **argv)
{
    // The usage needs none of the set-up below.
    if (argc < 2) {
        printUsage();
        return 0;
    }
    QCoreApplication app(argc, argv);
    MacroSystem macros;
    macroSystem = &macros;
    ErrorReporter reporter(argv[0]);
    report = &reporter;

    DravocopyArgParse parser;
    try {
        parser.parse(argc - 1, argv + 1, 1);
    } catch (const HelpShown &) {
        return 0;
    }
    if (reporter.errorCount > 0)
        return 1;
    if (parser.files.size() != 2) {
        printUsage();
        return 0;
    }
    const QString source = parser.files.at(0);
    const QString destination = parser.files.at(1);

    if (parser.makeDir)
        QTx::makeDir(QFileInfo(destination).path());

    FileCopier::Result result;
    QString reason;
    if (!parser.expandMacros) {
        result = FileCopier::copy(source, destination, &reason);
    } else {
        QTx::setApplicationPath(QTx::appPath().toLocal8Bit().constData(), 1);
        macros.setSystemMacroPath(QStringLiteral("OmbrelDir"), Path(QTx::rootDirectory()), QString());
        result = FileCopier::copyExpandingMacros(source, destination,
                                                 macros.macrosFromStringList(parser.definitions), &reason);
    }
    if (result != FileCopier::Copied) {
        std::fprintf(stderr, "%s\n", FileCopier::message(result, source, destination).toLocal8Bit().constData());
        // The file and the system's reason; the destination is as it was.
        if (!reason.isEmpty())
            std::fprintf(stderr, "%s\n", reason.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
