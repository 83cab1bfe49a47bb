// The parser of the C-like expression language. Everything that needs symbols, registers,
// types or target memory is a hook that a subclass answers; the tree's nodes call the hooks
// when they are evaluated.
//
// Grammar (binary levels are the lexer's precedences; every level groups from the left):
//   expr(-4)  := expr(-3) { ',' ... }            ',' -> "operator not supported"
//   expr(-3)  := expr(-2) { op= expr(-2) }        x op= y builds x = (x op y) over one x
//   expr(-2)  := expr(-1) { '=' expr(-1) }
//   expr(-1)  := expr(0) { '?' ... }              '?' -> "operator not supported"
//   expr(n)   := expr(n+1) { op(n) expr(n+1) }    n = 0 (||) ... 9 (* / %)
//   expr(10)  := unary postfix*
//   unary     := number | string | @reg | name | '::' name | '(' cast-or-expr ')'
//              | sizeof '(' expr ')' | addressof '(' "file" ',' decimal ')'
//              | ('++' | '--' | '~' | '!' | '-' | '+' | '*' | '&') unary
//   postfix   := '[' expr ']' | ('.' | '->') name | '++' | '--' | '(' { unary [','] } ')'
//   cast      := '(' type ')' expr(-4)           a cast takes the whole rest of the text
// Every failure throws ParserException. Text nested more than 256 operands deep, or with more
// than 10,000 operands and operators, is rejected so that parsing, evaluating and destroying
// a tree never exhausts the stack.
#pragma once

#include "expr/BaseType.h"
#include "expr/Expression.h"
#include "expr/ExpressionType.h"
#include "expr/Lexer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class ExpressionParser
{
public:
    explicit ExpressionParser(Lexer *lexer);
    ExpressionParser(const ExpressionParser &) = delete;
    ExpressionParser &operator=(const ExpressionParser &) = delete;

    virtual MarkerType *getScopedIdentifier(const QStringList &names) = 0;
    virtual MarkerType *getIdentifier(const char *name) = 0;
    virtual MarkerType *getRegister(const char *name) = 0;
    virtual bool isUserTypeName(const char *name) = 0;
    virtual ExpressionType cast(BaseType *type, const ExpressionType &value) = 0;
    virtual ExpressionType getDereference(MarkerType *object, unsigned index) = 0;
    virtual ExpressionType getDereference(MarkerType *object, const char *member) = 0;
    virtual ExpressionType getDereference(MarkerType *object, const QStringList &member) = 0;
    // Defaults throw "addressof not implemented", "sizeof not implemented",
    // "addressof not implemented" and "function calling not implemented".
    virtual ExpressionType getAddressof(MarkerType *object);
    virtual ExpressionType getSizeof(MarkerType *object);
    virtual ExpressionType getAddressofLine(const QString &fileName, unsigned line);
    virtual ExpressionType assign(MarkerType *target, const ExpressionType &value) = 0;
    virtual ExpressionType getValue(MarkerType *object) = 0;
    virtual ExpressionType callFunction(MarkerType *function, QList<ExpressionType> &arguments);
    // Whether operators convert their operands as C does (integer promotions, an integer
    // with a floating operand made floating) before the value rules of ExpressionType. The
    // debugger's evaluator of program objects does; the default keeps the plain rules.
    virtual bool usesCConversions() const { return false; }
    virtual ~ExpressionParser();

    // Above 0 while the operand of a sizeof is evaluated: C evaluates nothing there, only the
    // type counts, so an object the compiler removed still has its size.
    bool typeOnly() const { return m_typeOnly > 0; }
    // The scope of a sizeof's operand (nested ones count).
    class TypeOnlyScope
    {
    public:
        explicit TypeOnlyScope(ExpressionParser *parser) : m_parser(parser) { ++m_parser->m_typeOnly; }
        ~TypeOnlyScope() { --m_parser->m_typeOnly; }
        TypeOnlyScope(const TypeOnlyScope &) = delete;
        TypeOnlyScope &operator=(const TypeOnlyScope &) = delete;

    private:
        ExpressionParser *m_parser;
    };

    // The tree of the text, owned by the caller; null for a null or empty text (consumed is
    // then not written). consumed receives the index just past the last token read, which is
    // the first unused token when the text goes on after a complete expression.
    Expression *parse(const char *text, int *consumed = nullptr);
    Expression *parse(const QString &text, int *consumed = nullptr);
    // The value of the text; the None value for a null or empty text.
    ExpressionType parseAndEvaluate(const char *text, int *consumed = nullptr);
    ExpressionType parseAndEvaluate(const QString &text, int *consumed = nullptr);

    Expression *parseExpression(int level);
    Expression *parseExpr10();
    Expression *parsePostfix(Expression *e);
    Expression *parseIdentifier(bool global);
    // A cast after '(' (its operand included), or null when the parenthesis starts no type.
    Expression *parseCast();

    BaseType *parseSimpleType();
    BaseType *parseStructType();
    BaseType *parseRegisterType();
    BaseType *parsePostfixType(BaseType *type);

protected:
    Lexer *lexer;

private:
    ExpressionPtr expression(int level);
    ExpressionPtr unary();
    ExpressionPtr postfix(ExpressionPtr e);
    ExpressionPtr identifier(bool global);
    ExpressionPtr castAfterParenthesis();
    // A type name and the closing parenthesis after "(" (consumed); null, nothing consumed, when
    // no type name follows.
    std::unique_ptr<BaseType> typeInParenthesis();
    std::unique_ptr<BaseType> simpleType();
    std::unique_ptr<BaseType> structType();
    std::unique_ptr<BaseType> taggedType();
    std::unique_ptr<BaseType> registerType();
    std::unique_ptr<BaseType> postfixType(std::unique_ptr<BaseType> type);
    ExpressionPtr parseText(const QString &text, int *consumed);
    // The operator node marked to convert as C does where usesCConversions().
    ExpressionPtr withConversions(ExpressionPtr node) const;
    void spend();
    void startIfOutermost();

    int m_nesting = 0;
    int m_budget = 0;
    int m_typeOnly = 0;
};
