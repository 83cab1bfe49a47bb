// dravoxml: copies an XML file through the XML preprocessor (includes, definitions,
// conditionals, loops and macros resolved) into a new file.
#include "expr/SimpleExpressionParser.h"
#include "foundation/MacroSystem.h"
#include "foundation/Path.h"
#include "foundation/QTxHost.h"
#include "foundation/XMLPP2.h"
#include "programs/dravoxml/Usage.h"
#include "programs/launcher/ProgramBody.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// Every preprocessor warning ends the copy: a half-processed document is not written.
class MyXMLPP2 : public XMLPP2
{
public:
    MyXMLPP2() : XMLPP2(true) {}
    void warning(const QString &message) override
    {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        std::fflush(stderr);
        std::exit(1);
    }
};

} // namespace

int dravoProgramBody(int argc, char **argv)
{
    // The usage needs none of the set-up below.
    if (argc < 3) {
        printUsage(argv[0]);
        return 1;
    }
    QCoreApplication app(argc, argv);
    MacroSystem macros;
    macroSystem = &macros;
    QTx::setApplicationPath(QTx::appPath().toLocal8Bit().constData(), 1);

    macros.setSystemMacroPath(QStringLiteral("OmbrelDir"), Path(QTx::rootDirectory()), QString());
    // The directives' expressions (for, define, ifex) are evaluated by the expression library.
    SimpleExpressionParser::install();

    MyXMLPP2 document;
    // The copy is read strictly: what a lenient reading would drop (an element left open, a
    // second root, bytes that are not UTF-8) must not vanish from the output unnoticed. The
    // nesting limit is xmllint's default.
    document.setStrict(true);
    document.setMaxDepth(256);
    // The preprocessor expands the macros of its list only: the installation root goes first in
    // the list, so that $(OmbrelDir) reaches it and a definition on the command line still wins.
    QString macroList = QStringLiteral("OmbrelDir=") + macros.systemMacro(QStringLiteral("OmbrelDir"));
    if (argc > 3)
        macroList += QLatin1Char(';') + QString::fromLocal8Bit(argv[3]);
    if (!document.load(QString::fromLocal8Bit(argv[1]), macroList, true)) {
        std::fprintf(stderr, "load error %s\n", document.errorMessage().c_str());
        return 1;
    }
    // A failed write is an error of its own: a build step must not report success without
    // its output.
    if (!document.save(QString::fromLocal8Bit(argv[2]), 2)) {
        std::fprintf(stderr, "error: %s\n", document.errorText());
        return 1;
    }
    return 0;
}
