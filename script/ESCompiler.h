// The script compiler: parser, code generator and driver over the lexer.
#pragma once

#include "script/ESLexer.h"
#include "script/ESNode.h"
#include "script/ESOpcodes.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class ESCode;
class ESContext;
class ESObject;
class ESString;

// Debug switches of the compiler; bit value 2 prints the listing of every code object that a
// compilation completes through the debug print routine. Zero, and nothing sets it.
extern int flag_debug;

// One compilation for one context: construct, then setSource and parse, or parseFunction.
// Syntax errors leave as ESException holding a SyntaxError object whose message starts with
// "line N: "; internal limits as ESFatalError "compiler error: ...". Declarations made before an
// error (global properties, variable-table entries) stay.
class ESCompiler : public ESLexer
{
public:
    explicit ESCompiler(ESContext *context);
    ~ESCompiler() override;

    // Compiles the whole source into a new top-level code object, which the caller owns (one
    // reference). Function code objects are held by the code objects that contain them.
    ESCode *parse();
    // The Function constructor's back end: a comma-separated parameter list and a body.
    ESObject *parseFunction(const QString &parameters, const QString &body);

    // Parses the whole source into its tree without generating code; the top-level code object
    // that receives declarations and literals is returned through code, set before parsing
    // starts (the caller owns one reference, also when parsing fails). For tree dumps.
    std::unique_ptr<ESNode> parseTree(ESCode **code);

    // The listing line of the instruction at the position, through the debug print routine;
    // returns the position of the next instruction.
    static std::int32_t printInsn(const ESObject *global, const ESCode *code, std::int32_t position);
    // The listing of the current code object, one instruction a line.
    void dumpcode();

    [[noreturn]] void error(const QString &message) override;
    [[noreturn]] static void fatal(ESContext *context, const QString &message);

    // Sets both jump chains of the node and of all its descendants to empty.
    static void reset(ESNode *node);

    // Makes the text the source and restarts the scan at line 1, outside any function body.
    void setSource(const QString &text);

    // Declares a name in the current scope: at top level an own property of the global object
    // (kept when present), and in the current code object's variable table.
    void codevar(ESString *name, int attributes, bool rename);
    // A fresh temporary name "CG<n>"; the counter is process-wide and never restarts.
    static ESString *mktempnam();

    // Where an identifier lives.
    struct ESLocation {
        enum Kind { Global = 0, Argument = 1, Local = 2, ByName = 3 };
        Kind kind = ByName;
        std::int32_t index = 0;
    };

    // How deeply a source may nest statements, expressions, function literals and chains of
    // calls or members. The parser and the code generator recurse once per level, so deeper
    // nesting would exhaust the stack; it is a syntax error naming the line where the limit is
    // passed instead. Chosen so that the deepest case holds in a sanitizer build on an 8 MB stack
    // with room to spare for the interpreter below the compiler.
    static constexpr int maxNesting = 1000;

protected:
    int strlook(const QString &text) override;
    int numlook(double value) override;

private:
    struct State {
        ESNode *function;
        ESCode *code;
    };

    // Counts nesting levels for as long as it lives (see maxNesting).
    class Nesting
    {
    public:
        explicit Nesting(ESCompiler *compiler, int levels = 1) : m_compiler(compiler) { add(levels); }
        ~Nesting() { m_compiler->m_nesting -= m_levels; }
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;
        void add(int levels = 1);

    private:
        ESCompiler *m_compiler;
        int m_levels = 0;
    };

    // Parser.
    ESNode *node(int kind, ESNode *c0 = nullptr, ESNode *c1 = nullptr, ESNode *c2 = nullptr, ESNode *c3 = nullptr);
    ESNode *stmts(int terminator);
    ESNode *stmt();
    ESNode *block();
    ESNode *varlist();
    ESNode *fundecl(bool isExpression);
    ESNode *exp();
    ESNode *zexp();
    ESNode *asexp();
    ESNode *condexp();
    ESNode *ororexp();
    ESNode *andandexp();
    ESNode *laexp(int minimumLevel);
    ESNode *unexp();
    ESNode *postexp();
    ESNode *lhsexp();
    ESNode *memberexp();
    ESNode *memberSuffix(ESNode *object);
    ESNode *primexp();
    ESNode *args();
    ESNode *trystmt();
    ESNode *switchstmt();
    ESNode *forstmt();
    void semi();
    ESString *numberName(int numberIndex);

    // Code generator.
    void gen0(ESVmOpcode op, int line);
    void gen1(ESVmOpcode op, unsigned operand, int line);
    void gen2(ESVmOpcode op, unsigned operand1, unsigned operand2, int line);
    void plant(ESVmOpcode op, std::int32_t &chain, int line);
    // A jump whose target is its second operand, planted on the chain like plant's.
    void plant2(ESVmOpcode op, unsigned operand, std::int32_t &chain, int line);
    void plant3(ESVmOpcode op, unsigned operand1, unsigned operand2, std::int32_t &chain, int line);
    // A right operand that a fused instruction can take: a parameter or local of the frame
    // (as genget would load it with GETA or GETL) or a number literal.
    bool frameVariable(const ESNode *n, ESLocation &location) const;
    // Emits the operator with a right operand of that kind fused into it, if it has a fused
    // form; false when the operand and the operator are to be emitted as they are.
    bool genfusedoperator(ESVmOpcode op, ESNode *right, int line);
    // The same for an operator on two locals of the frame, both fused into it.
    bool genfusedpair(ESVmOpcode op, ESNode *left, ESNode *right, int line);
    void genjumpto(ESVmOpcode op, std::int32_t target, int line);
    void patch(std::int32_t chain);
    void patch(std::int32_t chain, std::int32_t target);
    void gencond(ESNode *node, bool jumpIfTrue, std::int32_t &chain);
    void genexpr(ESNode *node, bool valueWanted);
    void genstmt(ESNode *node, bool valueWanted);
    void genstmtexpr(ESNode *list);
    void genget(ESNode *target);
    void genput(ESNode *target);
    void geninc(int kind, ESNode *target, bool valueWanted);
    void genassign(ESNode *node, bool valueWanted);
    void genbinaryassign(ESNode *node, bool valueWanted);
    void gendelete(ESNode *target, bool valueWanted);
    void gencall(ESNode *node, bool valueWanted);
    void genlist(ESNode *list, int &count);
    void genputlist(ESNode *property);
    void gencasecompares(ESNode *clause);
    void gencasestmts(ESNode *clause);
    void gentry(ESNode *node);
    void genjump(ESNode *node);
    void genleave(ESNode *target, bool inclusive);
    void genfunction(ESNode *function, int line, bool always);
    void genargumentsstore(int line);
    void checkTarget(ESNode *target);
    void resolve(ESString *name, ESLocation &location);
    static bool sideEffectFree(const ESNode *node);
    void needframe();
    void needargs();
    unsigned stringOperand(ESString *string);
    ESVmOpcode variableOp(ESVmOpcode plain, ESVmOpcode activation) const;

    void compilePending(int line);
    void clearPending();

    ESContext *m_context;
    ESObject *m_global;
    ESNode *m_currentFunction = nullptr;
    ESCode *m_currentCode = nullptr;
    QList<State> m_stateStack;
    // Statements being generated, innermost first.
    QList<ESNode *> m_enclosingStatements;
    int m_functionDepth = 0;
    int m_withDepth = 0;
    // with and catch blocks being parsed.
    int m_parseWithDepth = 0;
    // Levels of nesting open in the parser (see maxNesting).
    int m_nesting = 0;
    int m_pass = 1;
    // Function nodes in the order their parse finished; compiled by parse and parseFunction.
    std::vector<ESNode *> m_functions;
};
