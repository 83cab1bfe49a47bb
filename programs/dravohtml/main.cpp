// dravohtml: a C-family source as a coloured HTML page, or (-docgen) the documentation pages
// of a documentation source or a documented C header.
#include "foundation/ArgParse.h"
#include "foundation/MacroSystem.h"
#include "foundation/Path.h"
#include "foundation/QTxHost.h"
#include "foundation/SaveDevice.h"
#include "ide/help/docgen/DocGen.h"
#include "ide/help/docgen/DocGenOutput.h"
#include "ide/help/docgen/SourceToHtml.h"
#include "programs/dravohtml/Usage.h"
#include "programs/launcher/ProgramBody.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

class DravoHTMLArgParse : public ArgParse
{
public:
    DravoHTMLArgParse() { onOptionSetFlag("-docgen", &docgen, 1); }

    QString inputFile;
    QString outputFile;
    bool docgen = false;

protected:
    void onArgument(const char *argument) override
    {
        if (inputFile.isEmpty())
            inputFile = QString::fromLocal8Bit(argument);
        else
            outputFile = QString::fromLocal8Bit(argument);
    }
};

int cannotOpen(const QString &name)
{
    std::printf("Can't open %s\n", name.toLocal8Bit().constData());
    std::fflush(stdout);
    return 1;
}

// The file and the reason, e.g. Could not save "page.html": No space left on device.
int cannotWrite(const QTx::SaveDevice &output)
{
    std::fprintf(stderr, "%s\n", output.errorString().toLocal8Bit().constData());
    std::printf("Can't open %s\n", output.fileName().toLocal8Bit().constData());
    std::fflush(stdout);
    return 1;
}

int convert(const QString &inputFile, const QString &outputFile)
{
    QFile input(inputFile);
    if (!input.open(QIODevice::ReadOnly))
        return cannotOpen(inputFile);
    // The page replaces the old one only once it is complete.
    QTx::SaveDevice output(outputFile);
    if (!output.open(QIODevice::WriteOnly))
        return cannotWrite(output);
    QTextStream lines(&input);
    SourceToHtml page;
    output.write(SourceToHtml::begin());
    QString line;
    while (lines.readLineInto(&line))
        output.write(page.line(line));
    output.write(page.end());
    if (!output.commit())
        return cannotWrite(output);
    return 0;
}

int generate(const QString &inputFile)
{
    // A source that cannot be read gives no pages: nothing already written is replaced.
    {
        QFile input(inputFile);
        if (QFileInfo(inputFile).isDir() || !input.open(QIODevice::ReadOnly))
            return cannotOpen(inputFile);
    }
    // The pages go to the current directory, where the documented order of the arguments
    // (-docgen, then the input) puts them.
    const QString outputDirectory = QDir::currentPath();
    QList<GeneratedFile> files;
    DocGen generator;
    generator.generateDocs(1, Path(inputFile), outputDirectory, &files);
    QStringList refused;
    QString failed;
    const bool written = DocGenOutput::writeFiles(files, outputDirectory, &refused, &failed);
    for (const QString &line : std::as_const(refused))
        std::fprintf(stderr, "dravohtml: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
    if (!written)
        return cannotOpen(failed);
    return refused.isEmpty() ? 0 : 1;
}

} // namespace

int dravoProgramBody(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTx::setApplicationPath(QTx::appPath().toLocal8Bit().constData(), 1);
    ErrorReporter reporter(argv[0]);
    report = &reporter;
    // Documentation sources expand @(Name) references from the system macros as well.
    MacroSystem macros;
    macroSystem = &macros;

    DravoHTMLArgParse arguments;
    if (argc < 2) {
        printHelp();
        return 0;
    }
    arguments.parse(argc - 1, argv + 1, 1);
    if (reporter.errorCount > 0)
        return 1;
    if (arguments.inputFile.isEmpty()) {
        printHelp();
        return 0;
    }
    if (arguments.docgen)
        return generate(arguments.inputFile);
    if (arguments.outputFile.isEmpty()) {
        printHelp();
        return 0;
    }
    return convert(arguments.inputFile, arguments.outputFile);
}
