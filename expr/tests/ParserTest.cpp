#include "expr/ExpressionParser.h"

#include "ExpressionRecordingSupport.h"

#include <gtest/gtest.h>

using namespace exprtest;

namespace {

struct DumpCase {
    const char *text;
    const char *dump;
};

void checkDumps(const std::vector<DumpCase> &cases)
{
    for (const DumpCase &c : cases) {
        RecordingParser parser;
        EXPECT_EQ(parser.dumpOf(c.text), c.dump) << c.text;
        EXPECT_TRUE(parser.log.isEmpty()) << "parsing called hooks: " << c.text;
    }
}

TEST(Parser, GroupingAndPrecedence)
{
    checkDumps({
        {"1+2*3", "PlusExpression(Constant(1),MultiplyExpression(Constant(2),Constant(3)))"},
        {"a-b-c", "MinusExpression(MinusExpression(Identifier(a),Identifier(b)),Identifier(c))"},
        {"a=b=c", "=(=(Identifier(a),Identifier(b)),Identifier(c))"},
        {"a&&b||c", "LogicalOrExpression(LogicalAndExpression(Identifier(a),Identifier(b)),Identifier(c))"},
        {"a<<1+2", "LshiftExpression(Identifier(a),PlusExpression(Constant(1),Constant(2)))"},
        {"a|b^c&d", "BitOrExpression(Identifier(a),BitXorExpression(Identifier(b),BitAndExpression(Identifier(c),Identifier(d))))"},
        {"a==b<c", "EqExpression(Identifier(a),LtExpression(Identifier(b),Identifier(c)))"},
        {"a!=b>=c>d<=e", "NeExpression(Identifier(a),LeExpression(GtExpression(GeExpression(Identifier(b),Identifier(c)),Identifier(d)),Identifier(e)))"},
        {"a>>b%c/d", "RshiftExpression(Identifier(a),DivideExpression(ModExpression(Identifier(b),Identifier(c)),Identifier(d)))"},
        {"(1+2)*3", "MultiplyExpression(PlusExpression(Constant(1),Constant(2)),Constant(3))"},
        {"-a[1]", "NegateExpression(LeftSquareBracket(Identifier(a),Constant(1)))"},
        {"!~-x", "LogicalNotExpression(BitNotExpression(NegateExpression(Identifier(x))))"},
        {"+x", "Identifier(x)"},
        {"-x*2", "MultiplyExpression(NegateExpression(Identifier(x)),Constant(2))"},
    });
}

TEST(Parser, OperandsAndPostfixForms)
{
    checkDumps({
        {"a[2]", "LeftSquareBracket(Identifier(a),Constant(2))"},
        {"*p", "LeftSquareBracket(Identifier(p),Constant(0))"},
        {"&a[1]", "&LeftSquareBracket(Identifier(a),Constant(1))"},
        {"s.m", "Dot(Identifier(s),Identifier(m))"},
        {"s->m", "Dot(Identifier(s),Identifier(m))"},
        {"s.a::b", "Dot(Identifier(s),Identifier(a::b))"},
        {"a.b[1].c", "Dot(LeftSquareBracket(Dot(Identifier(a),Identifier(b)),Constant(1)),Identifier(c))"},
        {"x += 2", "=(Identifier(x),PlusExpression(Identifier(x),Constant(2)))"},
        {"x <<= 1", "=(Identifier(x),LshiftExpression(Identifier(x),Constant(1)))"},
        // Compound assignments group from the left too: (x |= y) ^= 3.
        {"x |= y ^= 3", "=(=(Identifier(x),BitOrExpression(Identifier(x),Identifier(y))),BitXorExpression(=(Identifier(x),BitOrExpression(Identifier(x),Identifier(y))),Constant(3)))"},
        {"x++", "=(Identifier(x),PlusExpression(Identifier(x),Constant(1)))"},
        {"++x", "=(Identifier(x),PlusExpression(Identifier(x),Constant(1)))"},
        {"x--", "=(Identifier(x),MinusExpression(Identifier(x),Constant(1)))"},
        {"f(1,2)", "Identifier(f)(Constant(1)Constant(2))"},
        {"f(1 2)", "Identifier(f)(Constant(1)Constant(2))"},
        {"f(1,2,)", "Identifier(f)(Constant(1)Constant(2))"},
        {"f()", "Identifier(f)()"},
        {"f(a+b)", "Identifier(f)(Identifier(a)Identifier(b))"},
        {"f((a+b))", "Identifier(f)(PlusExpression(Identifier(a),Identifier(b)))"},
        {"f(1)(2)", "Identifier(f)(Constant(1))(Constant(2))"},
        {"a::b::c", "Identifier(a::b::c)"},
        {"::g", "Identifier(g)"},
        {"@r0", "Identifier(r0)"},
        {"sizeof(x)", "sizeof(Identifier(x))"},
        {"sizeofx", "Identifier(sizeofx)"},
        {"sizeof x[1]", "sizeof(LeftSquareBracket(Identifier(x),Constant(1)))"},
        {"addressof(\"main.c\", 10)", "addressof(\"main.c\", 10)"},
        {"\"abc\"", "Constant(abc)"},
        {"010", "Constant(8)"},
        {"0x", "Constant(0)"},
        {"0xFFFFFFFFFFFFFFFF", "Constant(-1)"},
        {"0b11", "Constant(3)"},
        {"2.5", "Constant(2.5)"},
        {"(x)", "Identifier(x)"},
    });
}

TEST(Parser, CastsAndTypeNames)
{
    checkDumps({
        // A cast applies to the unary expression after it, as in C.
        {"(int)a + b", "PlusExpression((int)Identifier(a),Identifier(b))"},
        {"(char)x == 1", "EqExpression((char)Identifier(x),Constant(1))"},
        {"a ? b : c ? d : e", "Conditional(Identifier(a),Identifier(b),Conditional(Identifier(c),Identifier(d),Identifier(e)))"},
        {"a || b ? 1 : 2", "Conditional(LogicalOrExpression(Identifier(a),Identifier(b)),Constant(1),Constant(2))"},
        {"(unsigned)x", "(unsigned int)Identifier(x)"},
        {"(unsigned int)x", "(unsigned int)Identifier(x)"},
        {"(unsigned long long)x", "(unsigned long long)Identifier(x)"},
        {"(long)x", "(long)Identifier(x)"},
        {"(long int)x", "(int)Identifier(x)"},
        {"(signed char)x", "(signed char)Identifier(x)"}, // a type of its own, apart from plain char
        {"(unsigned short)x", "(unsigned short)Identifier(x)"},
        {"(volatile unsigned char *)p", "(*unsigned char)Identifier(p)"},
        {"(const char*)p", "(*char)Identifier(p)"},
        {"(long**)p", "(**long)Identifier(p)"},
        {"(T)x", "(T)Identifier(x)"},
        {"(u32 const)x", "!')' expected"},
        {"(int*[3])x", "(*int[Constant(3)])Identifier(x)"},
        {"(char[2][3])x", "(char[Constant(2)][Constant(3)])Identifier(x)"},
        {"(struct s*)p", "(*struct s)Identifier(p)"},
        {"(struct { int a; char b:3; })v", "(int a;char b:3;)Identifier(v)"},
        {"(struct { int a; unsigned b : 3; })v", "(int a;unsigned int b:3;)Identifier(v)"},
        {"(struct { T; })v", "(T ;)Identifier(v)"},
        {"(register 32 EN 0 1 MODE 1 3;)x", "(32 EN 0 1 MODE 1 3)Identifier(x)"},
        {"(register 8 A 0 1 \"B C\" 1 2;)v", "(8 A 0 1 \"B C\" 1 2)Identifier(v)"},
        {"(register 16;)v", "(16)Identifier(v)"},
    });
    // A name that is no type leaves the parenthesis to the expression; x is left unused.
    RecordingParser parser;
    int consumed = -1;
    std::unique_ptr<Expression> tree(parser.parse("(U)x", &consumed));
    EXPECT_EQ(tree->dump(), QStringLiteral("Identifier(U)"));
    EXPECT_EQ(consumed, 4);
}

TEST(Parser, EveryParseErrorMessage)
{
    struct Case {
        const char *text;
        const char *message;
    };
    const Case cases[] = {
        {" ", "expression expected"},
        {"1 +", "expression expected"},
        {")", "expression expected"},
        {"f(,1)", "expression expected"},
        {"f(1", "expression expected"},
        {"(int[])x", "expression expected"},
        {"a ? b c", "':' expected"},
        {"a, b", "operator not supported"},
        {"a >>> 1", "operator not supported"},
        {"a >>>= 1", "operator not supported"},
        {"(1+2", "')' expected"},
        {"(int x", "')' expected"},
        {"(short int)x", "')' expected"},
        {"sizeof(x", "')' expected"},
        {"addressof(\"f\", 1", "')' expected"},
        {"sizeof", "expression expected"},
        {"addressof \"f\"", "'(' expected"},
        {"addressof(f, 1)", "string expected"},
        {"addressof(\"f\" 1)", "',' expected"},
        {"addressof(\"main.c\", 0x10)", "int expected"},
        {"a[1", "expected ']'"},
        {"s.", "identifier expected"},
        {"s->1", "identifier expected"},
        {"::", "identifier expected"},
        {"a::", "identifier expected after '::'"},
        {"a::1", "identifier expected after '::'"},
        {"1 # 2", "unrecognised token: # 2"},
        {"(struct q)p", "struct type not found"},
        {"(struct x { int a; })p", "struct type not found"},
        {"(struct { x; })p", "struct parse error"},
        {"(struct { int a;", "struct parse error"},
        {"(struct { int a : b; })p", "integer must follow ':'"},
        {"(struct { int *p; })v", "';' expected"},
        {"(struct ; )v", "'{' expected"},
        {"(register x)v", "size expected"},
        {"(register 8 1 2 3;)v", "fieldname expected"},
        {"(register 8 A 0 1", "fieldname expected"},
        {"(register 8 A B 1;)v", "bitoffset expected"},
        {"(register 8 A 0 ;)v", "bitsize expected"},
        {"(int[4)x", "']' expected"},
    };
    for (const Case &c : cases) {
        RecordingParser parser;
        EXPECT_EQ(parser.dumpOf(c.text), std::string("!") + c.message) << c.text;
    }
}

TEST(Parser, ConsumedCountsTheFirstUnusedToken)
{
    struct Case {
        const char *text;
        int consumed;
        const char *dump;
    };
    const Case cases[] = {
        {"1 2", 3, "Constant(1)"},
        {"12 34", 5, "Constant(12)"},
        {"a+b", 3, "PlusExpression(Identifier(a),Identifier(b))"},
        {"x  ", 3, "Identifier(x)"},
        {"1 ) + 2", 3, "Constant(1)"},
        {"f(x) ; rest", 6, "Identifier(f)(Identifier(x))"},
    };
    for (const Case &c : cases) {
        RecordingParser parser;
        int consumed = -1;
        std::unique_ptr<Expression> tree(parser.parse(c.text, &consumed));
        ASSERT_TRUE(tree) << c.text;
        EXPECT_EQ(tree->dump().toStdString(), c.dump) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }

    RecordingParser parser;
    int consumed = 77;
    EXPECT_EQ(parser.parse(static_cast<const char *>(nullptr), &consumed), nullptr);
    EXPECT_EQ(parser.parse("", &consumed), nullptr);
    EXPECT_EQ(consumed, 77);
    EXPECT_EQ(parser.parseAndEvaluate("", &consumed).getType(), ExpressionType::None);
    EXPECT_EQ(parser.parseAndEvaluate(QString(), &consumed).getType(), ExpressionType::None);
    EXPECT_EQ(consumed, 77);
}

// Input from files and users cannot exhaust the stack in parsing, evaluation or destruction.
TEST(Parser, DeepAndLongTextsAreRejectedNotCrashed)
{
    auto repeat = [](const std::string &s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    struct Case {
        std::string text;
        const char *value;
    };
    const Case cases[] = {
        {repeat("(", 200) + "7" + repeat(")", 200), "Integer:7/8"},
        {repeat("- ", 100) + "7", "Integer:7/8"},
        {repeat("(", 100000) + "7", "!expression too deeply nested"},
        {repeat("~", 300) + "7", "!expression too deeply nested"},
        {repeat("a[", 300) + "1", "!expression too deeply nested"},
        {"0" + repeat("+1", 4000), "Integer:4000/8"},
        {"0" + repeat("+1", 200000), "!expression too long"},
        {"f(" + repeat("1 ", 20000) + ")", "!expression too long"},
    };
    RecordingParser parser;
    for (const Case &c : cases) {
        EXPECT_EQ(parser.valueOf(c.text.c_str()), c.value) << c.text.substr(0, 40);
        // The same parser goes on working after a rejected text.
        EXPECT_EQ(parser.valueOf("1+2"), "Integer:3/8");
    }
}

TEST(Parser, TypeDescriptionsAreTheirOwnClasses)
{
    RecordingParser parser;
    std::unique_ptr<Expression> tree(
        parser.parse("(struct { unsigned long long a; u32 b : 4; })v", nullptr));
    auto *cast = dynamic_cast<CastExpression *>(tree.get());
    ASSERT_TRUE(cast);
    auto *structure = dynamic_cast<StructType *>(cast->type());
    ASSERT_TRUE(structure);
    ASSERT_EQ(structure->fields.size(), 2);
    auto *first = dynamic_cast<SimpleType *>(structure->fields[0]->type);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind, SimpleType::LongLong);
    EXPECT_TRUE(first->isUnsigned);
    EXPECT_EQ(structure->fields[0]->bits, 0);
    auto *second = dynamic_cast<UserType *>(structure->fields[1]->type);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->name, QStringLiteral("u32"));
    EXPECT_EQ(structure->fields[1]->name, QStringLiteral("b"));
    EXPECT_EQ(structure->fields[1]->bits, 4);

    tree.reset(parser.parse("(register 32 EN 0 1 MODE 1 3;)x", nullptr));
    auto *reg = dynamic_cast<RegisterType *>(static_cast<CastExpression *>(tree.get())->type());
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->size, 32);
    ASSERT_EQ(reg->fields.size(), 2);
    EXPECT_EQ(reg->fields[1]->name, QStringLiteral("MODE"));
    EXPECT_EQ(reg->fields[1]->bitOffset, 1);
    EXPECT_EQ(reg->fields[1]->bitSize, 3);

    tree.reset(parser.parse("(int*[3])x", nullptr));
    auto *array = dynamic_cast<ArrayType *>(static_cast<CastExpression *>(tree.get())->type());
    ASSERT_TRUE(array);
    EXPECT_TRUE(dynamic_cast<PointerType *>(array->elementType));
    EXPECT_EQ(array->bound->dump(), QStringLiteral("Constant(3)"));
}

} // namespace
