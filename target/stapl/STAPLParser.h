// The STAPL player: lexer, recursive-descent parser, checker and tree-walking interpreter of
// one run, in one object per run. A run lexes and parses the text, checks the names, and runs
// every action against the current JTAG target, reporting everything to the STAPL log.
#pragma once

#include "target/stapl/STAPLLog.h"
#include "target/stapl/STAPLTree.h"

#include <QMap>
#include <QString>

#include <functional>

class TargetInterface;
class TargetJTAGInterface;

// What the run start needs of the host's current target.
struct STAPLCurrentTarget
{
    bool present = false;   // the host has a current target
    bool connected = false; // and it reports being connected
    // The target as a TargetJTAGInterface (a run-time cast); null when it has no JTAG side.
    TargetJTAGInterface *jtag = nullptr;

    // The state of a target interface (null: none), its JTAG side found by a run-time cast.
    static STAPLCurrentTarget of(TargetInterface *target);
};

class STAPLParser
{
public:
    // Limits that keep hostile or broken programs from exhausting the stack or hanging.
    static constexpr int maxNesting = 256;      // statements, blocks and expressions, in the parser
    static constexpr int maxCallDepth = 1000;   // procedures active at once
    static constexpr int cancelInterval = 256;  // statements between polls of the cancel flag
    static constexpr int maxArrayElements = 16384;

    STAPLParser();

    // ---- the host's hooks (process-wide) -------------------------------------------------
    // The STAPL log every run reports to (a process-wide STAPLTextLog until one is set).
    static void setLog(STAPLLog *log);
    static STAPLLog *log();
    // The host's current target; without a hook there is none.
    static void setCurrentTarget(std::function<STAPLCurrentTarget()> hook);
    // The same from the host's current target interface (the main window's), read at each
    // run start.
    static void setCurrentTargetInterface(std::function<TargetInterface *()> hook);

    // One complete run of text; fileName is used in messages. The outcome is in the log.
    void parse(const QString &fileName, const QString &text);
    // Runs the program file at path (each byte one ISO 8859-1 character, the canonical path
    // in messages). False only when the file cannot be read; the log is then untouched and
    // the caller tells the user ("Can't open file").
    static bool runFile(const QString &path);
    // Whether the script command sends an open document of this canonical path to the player
    // rather than to the script engine (".jam", ".stapl" or ".stp", case-sensitive).
    static bool isSTAPLPath(const QString &canonicalPath);
    // The script command's run of an open document: when the canonical path names a STAPL
    // program, one complete run of text (the outcome in the log) and true; else nothing is done
    // and false (the text is for the script engine).
    static bool runScript(const QString &canonicalPath, const QString &text);

    // ---- lexer --------------------------------------------------------------------------
    int getChar();
    STAPLToken getToken();
    void parseBinaryConstant();
    void parseHexConstant();
    void parseDecimalConstant();
    QString tokenName(int token) const;

    // ---- parser -------------------------------------------------------------------------
    void error(const QString &message);
    bool acceptToken(int token);
    bool acceptToken(int token, QString &text);
    bool requireToken(int token);
    bool requireToken(int token, QString &text);
    STAPLTree *parseStatement();
    STAPLTree *parseExpression(int level = 11);
    STAPLTree *parseIndex(STAPLTree *name);
    STAPLTree *parseStatementSequence();
    STAPLTree *parseWAIT();
    void parseProgram();
    STAPLTree *parsePROCEDURE();
    STAPLTree *parseDATA();
    STAPLTree *parseACTION();
    STAPLTree *parseDataDeclaration(STAPLToken kind);
    STAPLTree *findProcedure(const QString &name) const;
    STAPLDataBlock *findData(const QString &name) const;

    // ---- checker ------------------------------------------------------------------------
    void check(STAPLContext &programContext);
    void addUse(STAPLContext &context, STAPLTree *node);
    void processUses(STAPLTree *uses, STAPLContext &context);
    void processDeclarations(STAPLTree *node, STAPLContext &context);
    void checkUndefineds(STAPLTree *node, STAPLContext &context);

    // ---- interpreter --------------------------------------------------------------------
    void compile();
    void executeProcedure(STAPLTree *procedure, STAPLContext &context);
    void executeStatement(STAPLTree *statement, STAPLContext &context);
    STAPLValue evaluateExpression(STAPLTree *node, STAPLContext &context);
    std::int32_t evaluateInteger(STAPLTree *node, STAPLContext &context);
    STAPLValue evaluateBooleanArray(STAPLTree *node, STAPLContext &context);
    void assignTo(STAPLTree *target, const STAPLValue &value, STAPLContext &context);
    void executeIRDRSCAN(STAPLTree *scan, STAPLContext &context);
    static STAPLValue typeCheck(STAPLTree *node, const STAPLValue &value, STAPLValue::Type type);
    static std::int32_t checkBooleanValue(STAPLTree *node, const STAPLValue &value);
    static bool isEqual(STAPLTree *node, const STAPLValue &a, const STAPLValue &b);
    static STAPLValue arrayIndex(const STAPLValue &array, std::int64_t index);
    void goToState(STAPLToken state);
    void executeWAIT(STAPLTree *wait, STAPLContext &context);
    // The TMS level of the next step from state toward destination (both TAP states).
    static bool tmsToward(STAPLToken state, STAPLToken destination);
    static STAPLToken nextTAPState(STAPLToken state, bool tms);

    // ---- lexer state --------------------------------------------------------------------
    unsigned pos = 0;
    std::int32_t number = 0;
    std::int32_t line = 1;
    QString source;
    QString tokenText;
    QString fileName;
    std::int32_t ch = 0;
    STAPLToken token = STAPL_TOKEN_EOF;
    STAPLTree *program = nullptr;
    QMap<QString, STAPLToken> keywords;

    // The last binary or hexadecimal constant scanned, shared by all parser objects.
    static STAPLValue constantValue;

    // ---- run state (process-wide: one run at a time) -------------------------------------
    static TargetJTAGInterface *target;
    static STAPLToken currentState;
    static STAPLToken irStopState;
    static STAPLToken drStopState;
    static QList<STAPLTree *> usedDataBlocks;

private:
    // Thrown by EXIT, caught at the run start.
    struct Exit
    {
        std::int32_t status;
    };
    // Counts one more nesting level for as long as it lives; past maxNesting it reports once
    // and makes the parser read the rest of the text as its end.
    class Nesting;
    bool enterNesting();
    void pollCancel(STAPLTree *node);
    void checkStack(STAPLTree *node);
    STAPLValue evaluateOperator(STAPLTree *node, STAPLContext &context);
    STAPLValue slice(STAPLTree *node, const STAPLValue &base, STAPLContext &context);
    QString printItem(STAPLTree *item, STAPLContext &context);

    int m_nesting = 0;
    bool m_abandoned = false; // the nesting limit was passed: no more messages or tokens
    int m_callDepth = 0;
    int m_statements = 0;
    const char *m_stackBase = nullptr;
};
