// The expression tree. Nodes know nothing of symbols, memory or registers: nodes that need
// them call the hooks of the ExpressionParser that built them. Every node owns its children.
//
// Binary operator nodes evaluate their right operand before the left one, except && and ||,
// which evaluate the left operand first and skip the right one when it cannot change the
// result (p && p->x never reads through a null p). Failures are ParserException or whatever
// the hooks throw.
#pragma once

#include "expr/ExpressionType.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Forward declarations are enough because this header holds only pointers to both types.
// Destroying a std::unique_ptr<BaseType> needs the complete type, so CastExpression declares its
// constructor and destructor here and leaves their bodies to a source file that includes it.
class BaseType;
class ExpressionParser;

// Copying is deleted because nodes own their children, some through raw pointers: a member-wise
// copy would leave two nodes deleting the same child. Trees are held as ExpressionPtr and deleted
// through this base, which is why the destructor has to be virtual. evaluate is const, so a tree
// is built once and can be evaluated again.
class Expression
{
public:
    Expression() = default;
    Expression(const Expression &) = delete;
    Expression &operator=(const Expression &) = delete;
    virtual ExpressionType evaluate() const = 0;
    virtual QString dump() const = 0;
    virtual ~Expression();
};

using ExpressionPtr = std::unique_ptr<Expression>;

// The value is fixed when the tree is built. evaluate returns a copy of it and calls no parser
// hook, so constants work with any parser. The unary * uses this class directly for its index of
// 0.
class ConstantExpression : public Expression
{
public:
    explicit ConstantExpression(const ExpressionType &value) : m_value(value) {}
    ExpressionType evaluate() const override { return m_value; }
    QString dump() const override;
    const ExpressionType &value() const { return m_value; }

private:
    ExpressionType m_value;
};

// Adds no state and no behaviour. This class and its float and string siblings inherit evaluate
// and dump unchanged and differ only in their dynamic type, which code can test to learn what kind
// of literal was written.
class IntegerConstantExpression : public ConstantExpression
{
public:
    using ConstantExpression::ConstantExpression;
};

class FloatConstantExpression : public ConstantExpression
{
public:
    using ConstantExpression::ConstantExpression;
};

class StringConstantExpression : public ConstantExpression
{
public:
    using ConstantExpression::ConstantExpression;
};

class IdentifierExpression : public Expression
{
public:
    IdentifierExpression(const QString &name, ExpressionParser *parser);
    ExpressionType evaluate() const override;
    QString dump() const override;
    const QString &name() const { return m_name; }

private:
    QString m_name;
    QByteArray m_name8;
    // Not owned. The tree keeps the raw pointer of the parser that built it, so that parser has to
    // live at least until the last evaluate of the tree. The same holds for m_parser in the other
    // nodes.
    ExpressionParser *m_parser;
};

// The names of a::b::c in source order. The list can also hold a single name: ::x gives just x,
// and the node's class is what tells it from the plain x of an IdentifierExpression. The leading
// :: is not stored, so ::a::b and a::b build equal lists.
class ScopedIdentifierExpression : public Expression
{
public:
    ScopedIdentifierExpression(const QStringList &names, ExpressionParser *parser)
        : m_names(names), m_parser(parser) {}
    ExpressionType evaluate() const override;
    QString dump() const override;
    const QStringList &names() const { return m_names; }

private:
    QStringList m_names;
    ExpressionParser *m_parser;
};

// A register named with '@'; the name is kept without the at-sign.
class RegisterExpression : public Expression
{
public:
    RegisterExpression(const QString &name, ExpressionParser *parser);
    ExpressionType evaluate() const override;
    QString dump() const override;
    const QString &name() const { return m_name; }

private:
    QString m_name;
    QByteArray m_name8;
    ExpressionParser *m_parser;
};

// The operand is fixed at construction, but cConversions is not a constructor argument: it starts
// false and ExpressionParser::withConversions sets it afterwards. A node built without that call
// keeps the plain behaviour.
class UnaryExpression : public Expression
{
public:
    explicit UnaryExpression(ExpressionPtr operand) : m_operand(std::move(operand)) {}
    QString dump() const override;
    const Expression *operand() const { return m_operand.get(); }
    // The operand takes C's integer promotions first (ExpressionType::promote).
    bool cConversions = false;

protected:
    // A label for the kind of node. DRAVO_UNARY_NODE overrides it with the class name, so a
    // NegateExpression returns "NegateExpression".
    virtual const char *prefix() const { return ""; }
    ExpressionPtr m_operand;
};

class BinaryExpression : public Expression
{
public:
    // Takes ownership of both operands, unlike the constructor below, which takes ownership of the
    // right one only.
    BinaryExpression(ExpressionPtr left, ExpressionPtr right);
    // A node whose left operand belongs to another node (the target of a compound assignment,
    // which the assignment node owns).
    BinaryExpression(Expression *sharedLeft, ExpressionPtr right);
    ~BinaryExpression() override;
    QString dump() const override;
    const Expression *left() const { return m_left; }
    const Expression *right() const { return m_right; }
    // The operands take C's usual arithmetic conversions first
    // (ExpressionType::usualConversions).
    bool cConversions = false;

protected:
    virtual const char *prefix() const { return ""; }
    // Raw pointers rather than ExpressionPtr, because the left operand may be borrowed. m_ownsLeft
    // records which case applies: in a compound assignment the AssignExpression deletes the
    // target, so deleting it here as well would free it twice.
    Expression *m_left;
    Expression *m_right;
    bool m_ownsLeft;
};

// Declares a node class whose constructors are inherited and whose evaluate still needs a
// definition in a source file, one for each use of the macro. The binary macro below works the
// same way; inheriting both BinaryExpression constructors is what lets an operator node also serve
// as the operation of a compound assignment.
#define DRAVO_UNARY_NODE(Name)                                                             \
    class Name : public UnaryExpression                                                    \
    {                                                                                      \
    public:                                                                                \
        using UnaryExpression::UnaryExpression;                                            \
        ExpressionType evaluate() const override;                                          \
                                                                                           \
    protected:                                                                             \
        const char *prefix() const override { return #Name; }                              \
    };

DRAVO_UNARY_NODE(LogicalNotExpression)
DRAVO_UNARY_NODE(BitNotExpression)
DRAVO_UNARY_NODE(NegateExpression)
#undef DRAVO_UNARY_NODE

#define DRAVO_BINARY_NODE(Name)                                                            \
    class Name : public BinaryExpression                                                   \
    {                                                                                      \
    public:                                                                                \
        using BinaryExpression::BinaryExpression;                                          \
        ExpressionType evaluate() const override;                                          \
                                                                                           \
    protected:                                                                             \
        const char *prefix() const override { return #Name; }                              \
    };

DRAVO_BINARY_NODE(PlusExpression)
DRAVO_BINARY_NODE(MinusExpression)
DRAVO_BINARY_NODE(MultiplyExpression)
DRAVO_BINARY_NODE(DivideExpression)
DRAVO_BINARY_NODE(ModExpression)
DRAVO_BINARY_NODE(LogicalAndExpression)
DRAVO_BINARY_NODE(LogicalOrExpression)
DRAVO_BINARY_NODE(BitAndExpression)
DRAVO_BINARY_NODE(BitOrExpression)
DRAVO_BINARY_NODE(BitXorExpression)
DRAVO_BINARY_NODE(EqExpression)
DRAVO_BINARY_NODE(NeExpression)
DRAVO_BINARY_NODE(LtExpression)
DRAVO_BINARY_NODE(LeExpression)
DRAVO_BINARY_NODE(GtExpression)
DRAVO_BINARY_NODE(GeExpression)
DRAVO_BINARY_NODE(LshiftExpression)
DRAVO_BINARY_NODE(RshiftExpression)
#undef DRAVO_BINARY_NODE

// left[right]; the unary * is built as an index of 0.
class LeftSquareBracketExpression : public BinaryExpression
{
public:
    LeftSquareBracketExpression(ExpressionPtr left, ExpressionPtr right, ExpressionParser *parser)
        : BinaryExpression(std::move(left), std::move(right)), m_parser(parser) {}
    ExpressionType evaluate() const override;

protected:
    const char *prefix() const override { return "LeftSquareBracket"; }

private:
    ExpressionParser *m_parser;
};

// left.right and left->right alike; right is an IdentifierExpression or a
// ScopedIdentifierExpression and is never evaluated.
class DotExpression : public BinaryExpression
{
public:
    DotExpression(ExpressionPtr left, ExpressionPtr right, ExpressionParser *parser)
        : BinaryExpression(std::move(left), std::move(right)), m_parser(parser) {}
    ExpressionType evaluate() const override;

protected:
    const char *prefix() const override { return "Dot"; }

private:
    ExpressionParser *m_parser;
};

// For x = 5 the right operand is simply the value. For x += 2 it is a PlusExpression whose left
// operand is this node's own left, borrowed, and whose right is 2; ++x is the same with a constant
// 1. The right operand then points into the left one, so the two must stay together and the left
// must not be replaced alone.
class AssignExpression : public BinaryExpression
{
public:
    // yieldsOld: a postfix x++ or x--, whose value is the object's value before the write.
    AssignExpression(ExpressionPtr left, ExpressionPtr right, ExpressionParser *parser, bool yieldsOld = false)
        : BinaryExpression(std::move(left), std::move(right)), m_parser(parser), m_yieldsOld(yieldsOld) {}
    ExpressionType evaluate() const override;

protected:
    const char *prefix() const override { return "="; }

private:
    ExpressionParser *m_parser;
    bool m_yieldsOld;
};

// The operand is a unary expression with its postfix operators already attached, so &a[1] holds
// the whole a[1] and not just a.
class AddressofExpression : public Expression
{
public:
    AddressofExpression(ExpressionPtr operand, ExpressionParser *parser)
        : m_operand(std::move(operand)), m_parser(parser) {}
    ExpressionType evaluate() const override;
    QString dump() const override;
    const Expression *operand() const { return m_operand.get(); }

private:
    ExpressionPtr m_operand;
    ExpressionParser *m_parser;
};

// condition ? then : otherwise; only the chosen operand is evaluated.
class ConditionalExpression : public Expression
{
public:
    // Both branches are parsed and owned whichever is chosen later, so a syntax error in the
    // branch that would not be taken still stops the parse.
    ConditionalExpression(ExpressionPtr condition, ExpressionPtr then, ExpressionPtr otherwise)
        : m_condition(std::move(condition)), m_then(std::move(then)), m_otherwise(std::move(otherwise)) {}
    ExpressionType evaluate() const override;
    QString dump() const override;
    const Expression *condition() const { return m_condition.get(); }
    const Expression *then() const { return m_then.get(); }
    const Expression *otherwise() const { return m_otherwise.get(); }
    // The condition takes C's integer promotions first (ExpressionType::promote).
    bool cConversions = false;

private:
    ExpressionPtr m_condition, m_then, m_otherwise;
};

// The operand is an expression even when a type was written: sizeof(int) holds a CastExpression of
// the constant 1 to int, so one node serves both forms.
class SizeofExpression : public Expression
{
public:
    SizeofExpression(ExpressionPtr operand, ExpressionParser *parser)
        : m_operand(std::move(operand)), m_parser(parser) {}
    ExpressionType evaluate() const override;
    QString dump() const override;
    const Expression *operand() const { return m_operand.get(); }

private:
    ExpressionPtr m_operand;
    ExpressionParser *m_parser;
};

// (type)operand; the node owns its type description.
class CastExpression : public Expression
{
public:
    CastExpression(std::unique_ptr<BaseType> type, ExpressionPtr operand, ExpressionParser *parser);
    ~CastExpression() override;
    ExpressionType evaluate() const override;
    QString dump() const override;
    // Borrowed: the pointer is valid while this node lives, and the caller must not delete it.
    BaseType *type() const { return m_type.get(); }
    const Expression *operand() const { return m_operand.get(); }

private:
    std::unique_ptr<BaseType> m_type;
    ExpressionPtr m_operand;
    ExpressionParser *m_parser;
};

// addressof("file", line): the code address of a source line.
class AddressofLineExpression : public Expression
{
public:
    // Only stores its arguments. Nothing is looked up while parsing, so an unknown file or line
    // cannot show before evaluate.
    AddressofLineExpression(const QString &fileName, uint32_t line, ExpressionParser *parser)
        : m_fileName(fileName), m_line(line), m_parser(parser) {}
    ExpressionType evaluate() const override;
    QString dump() const override;
    const QString &fileName() const { return m_fileName; }
    uint32_t line() const { return m_line; }

private:
    QString m_fileName;
    uint32_t m_line;
    ExpressionParser *m_parser;
};

// The function is whatever expression stood before the parenthesis, not only a name. The arguments
// are in source order and the vector is empty for f(). The parser reads each argument as a unary
// expression, so a sum passed as one argument needs parentheses of its own: f((a + b)).
class CallExpression : public Expression
{
public:
    CallExpression(ExpressionPtr function, std::vector<ExpressionPtr> arguments,
                   ExpressionParser *parser)
        : m_function(std::move(function)), m_arguments(std::move(arguments)), m_parser(parser) {}
    ~CallExpression() override;
    ExpressionType evaluate() const override;
    QString dump() const override;
    const Expression *function() const { return m_function.get(); }
    const std::vector<ExpressionPtr> &arguments() const { return m_arguments; }

private:
    ExpressionPtr m_function;
    std::vector<ExpressionPtr> m_arguments;
    ExpressionParser *m_parser;
};
