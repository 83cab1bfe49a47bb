// dravohdr: writes the C register header of a memory-map file.
#include "foundation/ArgParse.h"
#include "foundation/QTxFiles.h"
#include "foundation/QTxHost.h"
#include "programs/dravohdr/Usage.h"
#include "programs/launcher/ProgramBody.h"
#include "project/HeaderGenerator.h"
#include "project/MemoryMap.h"
#include "project/ProgramStartup.h"

#include <QDate>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class MyArgParse : public ArgParse
{
public:
    explicit MyArgParse(HeaderGenerator::Options &options) : m_options(options)
    {
        onOptionGetArgAndCall("-bitband", false, &MyArgParse::onBitband, 1);
        onOptionGetArgAndCall("-defprefixstring", false, &MyArgParse::onDefPrefixString, 1);
        onOptionGetArgAndCall("-excludebitfield", false, &MyArgParse::onExcludeBitfield, 1);
        onOptionSetFlag("-fixdefs", &options.fixDefs, 1);
        onOptionSetFlag("-nobitfields", &options.noBitfields, 1);
        onOptionSetFlag("-prependreggroup", &options.prependRegGroup, 1);
        onOptionSetFlag("-regbaseoffs", &options.regBaseOffs, 1);
        onOptionGetArgAndCall("-regbasestring", false, &MyArgParse::onRegBaseString, 1);
        onOptionGetArgAndCall("-regoffsetstring", false, &MyArgParse::onRegOffsetString, 1);
        onOptionGetArgAndCall("-regstring", false, &MyArgParse::onRegString, 1);
    }

    QStringList arguments;

protected:
    void onArgument(const char *argument) override { arguments.append(QString::fromLocal8Bit(argument)); }

private:
    void onRegBaseString(const char *, const char *value) { m_options.regBaseString = QString::fromLocal8Bit(value); }
    void onDefPrefixString(const char *, const char *value) { m_options.defPrefixString = QString::fromLocal8Bit(value); }
    void onRegOffsetString(const char *, const char *value) { m_options.regOffsetString = QString::fromLocal8Bit(value); }
    void onRegString(const char *, const char *value) { m_options.regString = QString::fromLocal8Bit(value); }
    void onExcludeBitfield(const char *, const char *value) { m_options.excludeBitfield = QString::fromLocal8Bit(value); }
    // A number as strtoul reads it with base 0; text that is no number gives 0.
    void onBitband(const char *, const char *value)
    {
        m_options.bitbandBase = uint32_t(std::strtoul(value, nullptr, 0));
        m_options.bitbandSize = HeaderGenerator::kBitbandRegionSize;
    }

    HeaderGenerator::Options &m_options;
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

    HeaderGenerator::Options options;
    MyArgParse parser(options);
    parser.parse(argc - 1, argv + 1, 1);
    // The prefix and suffixes are written into names: they must keep them C identifiers.
    const struct {
        const char *option;
        const QString &text;
    } parts[] = {{"-defprefixstring", options.defPrefixString}, {"-regstring", options.regString},
                 {"-regbasestring", options.regBaseString}, {"-regoffsetstring", options.regOffsetString}};
    for (const auto &part : parts) {
        QString fixed = part.text;
        HeaderGenerator::makeIdentifier(fixed);
        const bool leadingDigit = part.text != fixed && fixed == QLatin1Char('_') + part.text;
        if (part.text != fixed && !(leadingDigit && std::strcmp(part.option, "-defprefixstring") != 0))
            reporter.error() << part.option << " '" << part.text.toLocal8Bit().constData()
                             << "' would make names that are no C identifiers" << std::endl;
    }
    if (!options.excludeBitfield.isEmpty()) {
        const QRegularExpression pattern(options.excludeBitfield);
        if (!pattern.isValid())
            reporter.error() << "invalid pattern '" << options.excludeBitfield.toLocal8Bit().constData()
                             << "' for -excludebitfield: " << pattern.errorString().toLocal8Bit().constData()
                             << " at offset " << pattern.patternErrorOffset() << std::endl;
    }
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

    HeaderGenerator generator(options);
    QString header;
    {
        QTextStream out(&header);
        generator.writeHeader(out, map.getRoot(), output,
                              parser.arguments.size() >= 3 ? parser.arguments.at(2) : QString(),
                              QDate::currentDate().year());
    }
    for (const QString &warning : generator.warnings())
        std::fprintf(stderr, "%s\n", warning.toLocal8Bit().constData());
    // A header without one of the map's registers would build code that reaches the other
    // one: none is written, and the old one stays as it was.
    for (const QString &error : generator.errors())
        reporter.error() << error.toLocal8Bit().constData() << std::endl;
    if (!generator.errors().isEmpty())
        return 1;

    // The new header is written aside and renamed over the old one (which may be read-only)
    // only when complete: a full disk leaves the old header as it was, never a half one.
    QTx::SafeSaveFile file(output);
    file.setReplaceName(true);
    if (!file.open() || !file.write(header.toLocal8Bit()) || !file.commit()) {
        std::fprintf(stderr, "dravohdr can't create %s\n%s\n", output.toLocal8Bit().constData(),
                     file.errorString().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
