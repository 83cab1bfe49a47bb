// Helpers of the STAPL tests: a run of a program text on a simulated chain with a text log,
// and a readable form of syntax trees.
#pragma once

#include "target/stapl/STAPLParser.h"
#include "target/SimulatedJTAGTarget.h"
#include "target/tests/TargetTestSupport.h" // PrintTo for QString

#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>

inline std::ostream &operator<<(std::ostream &os, const QString &s)
{
    return os << s.toStdString();
}

// One device nearest TDO... as configured; by default one ARM7TDMI-like TAP with IDCODE
// 0x3f0f0f0f, a 4-bit instruction register and an 8-bit data register under instruction 0x2.
QList<SimulatedJTAGTarget::Device> defaultChain();

class STAPLRun
{
public:
    explicit STAPLRun(const QList<SimulatedJTAGTarget::Device> &chain = defaultChain());
    ~STAPLRun();

    // Runs the text as the file "t.stp" and returns the log as text.
    QString run(const QString &text);
    // The plain messages of the execution group (PRINT output and the error that ended the run).
    QStringList executed() const;

    STAPLTextLog log;
    std::unique_ptr<SimulatedJTAGTarget> chain;
    STAPLCurrentTarget current;
};

// The tree as an S-expression: numbers and names bare, bit vectors as #bits (element 0
// first), labels as NAME:, null children as "-".
QString dumpTree(const STAPLTree *tree);

// Parses the text as a whole program with the parser's lexer set up as a run does; the log
// receives the messages. The nodes stay until STAPLTreeRegistry::clear().
STAPLTree *parseProgramText(STAPLParser &parser, const QString &text);
// The body of "PROCEDURE P; <statements> ENDPROC;" as a tree dump.
QString dumpStatements(const QString &statements);
