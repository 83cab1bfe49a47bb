#include "target/tests/STAPLTestSupport.h"

QList<SimulatedJTAGTarget::Device> defaultChain()
{
    SimulatedJTAGTarget::Device d;
    d.irLength = 4;
    d.idcode = 0x3f0f0f0f;
    d.dataRegisters.insert(0x2, 8);
    return {d};
}

STAPLRun::STAPLRun(const QList<SimulatedJTAGTarget::Device> &devices)
    : chain(std::make_unique<SimulatedJTAGTarget>(devices))
{
    current.present = true;
    current.connected = true;
    current.jtag = chain.get();
    STAPLParser::setLog(&log);
    STAPLParser::setCurrentTarget([this] { return current; });
}

STAPLRun::~STAPLRun()
{
    STAPLParser::setCurrentTarget({});
    STAPLParser::setLog(nullptr);
}

QString STAPLRun::run(const QString &text)
{
    STAPLParser parser;
    parser.parse(QStringLiteral("t.stp"), text);
    return log.text();
}

QStringList STAPLRun::executed() const
{
    QStringList lines;
    bool inside = false;
    for (const STAPLTextLog::Entry &e : log.entries()) {
        if (e.kind == STAPLTextLog::Entry::GroupBegin)
            inside = e.text == QLatin1String("Executing script");
        else if (e.kind == STAPLTextLog::Entry::GroupEnd)
            inside = false;
        else if (inside)
            lines << (e.kind == STAPLTextLog::Entry::Error ? QStringLiteral("error: ") + e.text : e.text);
    }
    return lines;
}

QString dumpTree(const STAPLTree *tree)
{
    if (!tree)
        return QStringLiteral("-");
    switch (tree->tag) {
    case STAPL_TOKEN_NUMBER:
        return QString::number(tree->number);
    case STAPL_TOKEN_IDENTIFIER:
        return tree->text;
    case STAPL_TOKEN_LABEL:
        return tree->text + QLatin1Char(':');
    case STAPL_TOKEN_STRING:
        return QLatin1Char('"') + tree->text + QLatin1Char('"');
    case STAPL_TOKEN_BIT_VECTOR:
    case STAPL_TOKEN_INTEGER_VECTOR: {
        QString out = tree->tag == STAPL_TOKEN_BIT_VECTOR ? QStringLiteral("#") : QStringLiteral("ivec");
        for (std::int32_t e : tree->value.elements)
            out += QString::number(e);
        return out;
    }
    default:
        break;
    }
    static const STAPLParser names;
    QString out(QLatin1Char('('));
    out += tree->tag == STAPL_TOKEN_REQUIRED ? QStringLiteral("REQUIRED") : names.tokenName(tree->tag);
    if (!tree->text.isEmpty())
        out += QLatin1Char(' ') + tree->text;
    for (const STAPLTree *child : tree->children)
        out += QLatin1Char(' ') + dumpTree(child);
    return out + QLatin1Char(')');
}

STAPLTree *parseProgramText(STAPLParser &parser, const QString &text)
{
    STAPLTreeRegistry::setAutoDelete(true);
    parser.fileName = QStringLiteral("t.stp");
    parser.source = text;
    parser.pos = 0;
    parser.line = 1;
    parser.getChar();
    parser.getToken();
    parser.parseProgram();
    return parser.program;
}

QString dumpStatements(const QString &statements)
{
    STAPLTextLog log;
    STAPLParser::setLog(&log);
    STAPLParser parser;
    STAPLTree *program = parseProgramText(parser, QStringLiteral("PROCEDURE P;\n") + statements + QStringLiteral("\nENDPROC;"));
    QString out = program && program->child(0) ? dumpTree(program->child(0)->child(1)) : QStringLiteral("no program");
    STAPLTreeRegistry::clear();
    STAPLParser::setLog(nullptr);
    return out;
}
