// Golden listings of the code generator, and its 16-bit limits.
#include "script/ESCode.h"
#include "script/ESCompiler.h"
#include "script/ESContext.h"
#include "script/ESString.h"
#include "script/tests/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// The listing of the program and its functions, with tabs as blanks and the numbers that depend
// on the rest of the process (global slots, temporary-name counter) replaced by "n".
QString listing(const QString &source)
{
    // The compiler works on this context, so it is declared first and destroyed last. A new one
    // for each call keeps the globals that one case creates out of the listings of the next.
    ScriptContext context;
    ESCompiler compiler(context.get());
    compiler.setSource(source);
    // parse() hands over a reference that the caller must drop. The listing is read from the code
    // object, so its text has to be taken before deref().
    ESCode *code = compiler.parse();
    QString text = listingOf(context.get(), code);
    code->deref();
    // The listing separates an opcode from its operand with a tab, while the expected texts are
    // written with a blank there.
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    // The global's name in front of the number stays, so a listing still tells which global an
    // instruction uses, but not whether two instructions that name it agree on the slot.
    text.replace(QRegularExpression(QStringLiteral("\\[idx=\\d+\\]")), QStringLiteral("[idx=n]"));
    // The word boundaries limit this to whole names such as CG12. Every temporary becomes the same
    // CGn, so a case with two of them could not tell one from the other, and a variable that a
    // test source itself called CG1 would be masked too.
    text.replace(QRegularExpression(QStringLiteral("\\bCG\\d+\\b")), QStringLiteral("CGn"));
    return text;
}

// The listing of the first function of a program that only declares it.
QString functionListing(const QString &source)
{
    const QString text = listing(source);
    // The first match is the outermost function, because a nested function is listed after the
    // code of the function that holds it.
    const qsizetype at = text.indexOf(QStringLiteral("function #0:\n"));
    // Without a function the whole listing comes back behind a marker, so the comparison fails and
    // shows what was compiled instead.
    if (at < 0)
        return QStringLiteral("no function: ") + text;
    // 13 is the length of the heading searched for above: twelve characters and the newline. The
    // two have to change together.
    QString body = text.mid(at + 13);
    // Exactly one level of indentation goes: two blanks at the start of each line, where the
    // multiline option lets ^ match. The code of a nested function goes from four blanks to two,
    // which is how the closure cases expect it.
    body.replace(QRegularExpression(QStringLiteral("^  "), QRegularExpression::MultilineOption), QString());
    return body;
}

// One golden case. The source is compiled and never run, so names such as f, g or o need not
// exist. The expected listing is written in the masked form, with blanks, [idx=n] and CGn.
struct ListingCase {
    const char *name;
    const char *source;
    const char *listing;
};

// Addresses are hexadecimal byte offsets, and an instruction takes one byte plus two for each
// operand: CALLA f, #0 at 0000 puts GETA at 0005, LT at 0008 and RET at 0009. Changing the size of
// one instruction therefore moves the later addresses and jump targets of a listing. For loops
// enter with a J to the test, which stands below the body and jumps back up. In the last case g()
// is emitted three times: before the RET, after the normal end, and in the handler at 001a, which
// keeps the exception in CGn meanwhile and then throws it again.
const ListingCase functionCases[] = {
    {"a > f() calls f before a is loaded", "function t(a, f) { return a > f(); }",
     "0000:  CALLA f, #0\n"
     "0005:  GETA a\n"
     "0008:  LT\n"
     "0009:  RET\n"
     "000a:  RETU\n"},
    {"o.p = f() calls f before o is loaded", "function t(o, f) { o.p = f(); }",
     "0000:  CALLA f, #0\n"
     "0005:  GETA o\n"
     "0008:  PUTF p\n"
     "000b:  RETU\n"},
    {"a for loop on i < n ends with a jump on less-than that takes the local and the parameter",
     "function t(n) { for (var i = 0; i < n; i++) g(); }",
     "0000:  NUM_0\n"
     "0001:  PUTL i\n"
     "0004:  J 0010\n"
     "0007:  CALLG g [idx=n], #0\n"
     "000c:  DROP\n"
     "000d:  INCL i\n"
     "0010:  JLTLA i, n, 0007\n"
     "0017:  RETU\n"},
    {"a for loop on i < o.n ends with JLT", "function t(o) { for (var i = 0; i < o.n; i++) g(); }",
     "0000:  NUM_0\n"
     "0001:  PUTL i\n"
     "0004:  J 0010\n"
     "0007:  CALLG g [idx=n], #0\n"
     "000c:  DROP\n"
     "000d:  INCL i\n"
     "0010:  GETL i\n"
     "0013:  GETA o\n"
     "0016:  GETF n\n"
     "0019:  JLT 0007\n"
     "001c:  RETU\n"},
    {"loops on locals, parameters and constants jump with both operands or the bound fused in",
     "function t(p) { var i = 0, k = 9; for (; i < k; i++); for (; i < 20; i++); for (; p < k; p++); "
     "for (; p < 30; p++); }",
     "0000:  NUM_0\n"
     "0001:  PUTL i\n"
     "0004:  NUM 9\n"
     "0007:  PUTL k\n"
     "000a:  J 0010\n"
     "000d:  INCL i\n"
     "0010:  JLTLL i, k, 000d\n"
     "0017:  J 001d\n"
     "001a:  INCL i\n"
     "001d:  JLTLN i, 20, 001a\n"
     "0024:  J 002a\n"
     "0027:  INCA p\n"
     "002a:  GETA p\n"
     "002d:  JLTL k, 0027\n"
     "0032:  J 0038\n"
     "0035:  INCA p\n"
     "0038:  GETA p\n"
     "003b:  JLTN 30, 0035\n"
     "0040:  RETU\n"},
    {"arithmetic on locals or a number constant takes them as its operands; parameters, globals, "
     "captured locals and other operators do not",
     "function t(a) { var s = 0, u = 1; s = (s + u) % 7 - a * g; s = a - s * 2; return s & u; }",
     "0000:  NUM_0\n"
     "0001:  PUTL s\n"
     "0004:  NUM_1\n"
     "0005:  PUTL u\n"
     "0008:  ADDLL s, u\n"
     "000d:  MODN 7\n"
     "0010:  GETA a\n"
     "0013:  GETG g [idx=n]\n"
     "0016:  MUL\n"
     "0017:  SUB\n"
     "0018:  PUTL s\n"
     "001b:  GETA a\n"
     "001e:  GETL s\n"
     "0021:  MULN 2\n"
     "0024:  SUB\n"
     "0025:  PUTL s\n"
     "0028:  GETL s\n"
     "002b:  GETL u\n"
     "002e:  BITAND\n"
     "002f:  RET\n"
     "0030:  RETU\n"},
    {"operands on another line than their operator keep their loads",
     "function t() { var s = 0, u = 1; s = s\n + u\n % 3; return s; }",
     "0000:  NUM_0\n"
     "0001:  PUTL s\n"
     "0004:  NUM_1\n"
     "0005:  PUTL u\n"
     "0008:  GETL s\n"
     "000b:  GETL u\n"
     "000e:  MODN 3\n"
     "0011:  ADD\n"
     "0012:  PUTL s\n"
     "0015:  GETL s\n"
     "0018:  RET\n"
     "0019:  RETU\n"},
    {"a local that a closure captures is not fused",
     "function t() { var s = 1; var f = function () { return s; }; return s + s; }",
     "0000:  NUM_1\n"
     "0001:  PUTLM s\n"
     "0004:  CLOSURE #0\n"
     "0007:  PUTLM f\n"
     "000a:  GETLM s\n"
     "000d:  GETLM s\n"
     "0010:  ADD\n"
     "0011:  RET\n"
     "0012:  RETU\n"
     "function #0:\n"
     "  0000:  GETW s\n"
     "  0003:  RET\n"
     "  0004:  RETU\n"},
    {"a for loop without condition jumps back unconditionally", "function t() { for (;;) g(); }",
     "0000:  J 0009\n"
     "0003:  CALLG g [idx=n], #0\n"
     "0008:  DROP\n"
     "0009:  J 0003\n"
     "000c:  RETU\n"},
    {"cases are compared in source order before the default is taken",
     "function t(x) { switch (x) { case 1: a(); default: b(); case 2: c(); } }",
     "0000:  GETA x\n"
     "0003:  DUP\n"
     "0004:  NUM_1\n"
     "0005:  IDENTITY\n"
     "0006:  JT_DROP 0013\n"
     "0009:  DUP\n"
     "000a:  NUM_2\n"
     "000b:  IDENTITY\n"
     "000c:  JT_DROP 001f\n"
     "000f:  DROP\n"
     "0010:  J 0019\n"
     "0013:  CALLG a [idx=n], #0\n"
     "0018:  DROP\n"
     "0019:  CALLG b [idx=n], #0\n"
     "001e:  DROP\n"
     "001f:  CALLG c [idx=n], #0\n"
     "0024:  DROP\n"
     "0025:  RETU\n"},
    {"variables used by a nested function take the activation forms",
     "function t(p) { var v = 1; p++; return function () { return p + v; }; }",
     "0000:  NUM_1\n"
     "0001:  PUTLM v\n"
     "0004:  INCM p\n"
     "0007:  CLOSURE #0\n"
     "000a:  RET\n"
     "000b:  RETU\n"
     "function #0:\n"
     "  0000:  GETW p\n"
     "  0003:  GETW v\n"
     "  0006:  ADD\n"
     "  0007:  RET\n"
     "  0008:  RETU\n"},
    {"a function using arguments is regenerated with the store at entry",
     "function t(a) { return arguments.length + a; }",
     "0000:  PUTLM arguments\n"
     "0003:  GETLM arguments\n"
     "0006:  GETF length\n"
     "0009:  GETAM a\n"
     "000c:  ADD\n"
     "000d:  RET\n"
     "000e:  RETU\n"},
    {"a with makes names go by name", "function t(o, x) { with (o) x = 1; return x; }",
     "0000:  GETAM o\n"
     "0003:  WITH\n"
     "0004:  NUM_1\n"
     "0005:  PUTW x\n"
     "0008:  ENDWITH\n"
     "0009:  GETAM x\n"
     "000c:  RET\n"
     "000d:  RETU\n"},
    {"break and continue leaving a with end it", "function t(o) { while (1) { with (o) { if (a) break; continue; } } }",
     "0000:  NUM_1\n"
     "0001:  JF 001a\n"
     "0004:  GETAM o\n"
     "0007:  WITH\n"
     "0008:  GETW a\n"
     "000b:  JF 0012\n"
     "000e:  ENDWITH\n"
     "000f:  J 001a\n"
     "0012:  ENDWITH\n"
     "0013:  J 0000\n"
     "0016:  ENDWITH\n"
     "0017:  J 0000\n"
     "001a:  RETU\n"},
    {"postfix increment of a variable gives the old value as a number", "function t(s) { return s++; }",
     "0000:  GETA s\n"
     "0003:  POS\n"
     "0004:  INCA s\n"
     "0007:  RET\n"
     "0008:  RETU\n"},
    {"compound assignments", "function t(o, k, v) { v += 2; o.p -= v; o[k] *= 3; }",
     "0000:  GETA v\n"
     "0003:  NUM_2\n"
     "0004:  ADD\n"
     "0005:  PUTA v\n"
     "0008:  GETA v\n"
     "000b:  GETA o\n"
     "000e:  STR p\n"
     "0011:  SUBX\n"
     "0012:  DROP\n"
     "0013:  NUM_3\n"
     "0014:  GETA o\n"
     "0017:  GETA k\n"
     "001a:  MULX\n"
     "001b:  DROP\n"
     "001c:  RETU\n"},
    {"a continue in do-while jumps to the condition", "function t() { do { if (x) continue; y(); } while (z); }",
     "0000:  GETG x [idx=n]\n"
     "0003:  JF 0009\n"
     "0006:  J 000f\n"
     "0009:  CALLG y [idx=n], #0\n"
     "000e:  DROP\n"
     "000f:  GETG z [idx=n]\n"
     "0012:  JT 0000\n"
     "0015:  RETU\n"},
    {"a return leaving a try runs its finally block first",
     "function t() { try { return f(); } finally { g(); } }",
     "0000:  TRY 001a\n"
     "0003:  CALLG f [idx=n], #0\n"
     "0008:  ENDTRY\n"
     "0009:  CALLG g [idx=n], #0\n"
     "000e:  DROP\n"
     "000f:  RET\n"
     "0010:  ENDTRY\n"
     "0011:  CALLG g [idx=n], #0\n"
     "0016:  DROP\n"
     "0017:  J 0027\n"
     "001a:  PUTL CGn\n"
     "001d:  CALLG g [idx=n], #0\n"
     "0022:  DROP\n"
     "0023:  GETL CGn\n"
     "0026:  THROW\n"
     "0027:  RETU\n"},
};

TEST(ESCodeGen, FunctionListings)
{
    for (const ListingCase &c : functionCases) {
        // The trace adds the case's name to a failure. As the comparison is an EXPECT, the loop
        // goes on, and one run reports every case that a change in the generator affects.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(functionListing(QString::fromUtf8(c.source)), QString::fromUtf8(c.listing));
    }
}

// A program returns the value of its final statement if that is an expression, and otherwise
// UNDEFINED, as the empty program and the for-in show. This decides which values are kept: in the
// literals case x = [...] just stores its array, while the final y = {...} gets a DUP before PUTG
// so that a copy is left for RET. Array elements are pushed in order, a hole as UNDEFINED, and
// MKARRAY #3 then takes the three of them.
const ListingCase programCases[] = {
    {"an empty program", "", "0000:  UNDEFINED\n0001:  RET\n"},
    {"an else-if chain: every then part jumps to the one end",
     "if (a) b = 1; else if (c) b = 2; else if (d) b = 3; else b = 4; b",
     "0000:  GETG a [idx=n]\n"
     "0003:  JF 000d\n"
     "0006:  NUM_1\n"
     "0007:  PUTG b [idx=n]\n"
     "000a:  J 002b\n"
     "000d:  GETG c [idx=n]\n"
     "0010:  JF 001a\n"
     "0013:  NUM_2\n"
     "0014:  PUTG b [idx=n]\n"
     "0017:  J 002b\n"
     "001a:  GETG d [idx=n]\n"
     "001d:  JF 0027\n"
     "0020:  NUM_3\n"
     "0021:  PUTG b [idx=n]\n"
     "0024:  J 002b\n"
     "0027:  NUM_4\n"
     "0028:  PUTG b [idx=n]\n"
     "002b:  GETG b [idx=n]\n"
     "002e:  RET\n"},
    {"a chain that ends without else", "if (a) b = 1; else if (c) b = 2; b",
     "0000:  GETG a [idx=n]\n"
     "0003:  JF 000d\n"
     "0006:  NUM_1\n"
     "0007:  PUTG b [idx=n]\n"
     "000a:  J 0017\n"
     "000d:  GETG c [idx=n]\n"
     "0010:  JF 0017\n"
     "0013:  NUM_2\n"
     "0014:  PUTG b [idx=n]\n"
     "0017:  GETG b [idx=n]\n"
     "001a:  RET\n"},
    {"the last statement of a trailing block is the result", "{ 1; 2 }", "0000:  NUM_2\n0001:  RET\n"},
    {"statements without side effects produce nothing; the others keep the stack balanced",
     "x; 1 + 2; f(); o.n++; new K(); typeof f(); [f()]; 0",
     "0000:  CALLG f [idx=n], #0\n"
     "0005:  DROP\n"
     "0006:  GETG o [idx=n]\n"
     "0009:  STR n\n"
     "000c:  POSTINCP\n"
     "000d:  DROP\n"
     "000e:  GETG K [idx=n]\n"
     "0011:  NEWA #0\n"
     "0014:  DROP\n"
     "0015:  CALLG f [idx=n], #0\n"
     "001a:  TYPEOF\n"
     "001b:  DROP\n"
     "001c:  CALLG f [idx=n], #0\n"
     "0021:  MKARRAY #1\n"
     "0024:  DROP\n"
     "0025:  NUM_0\n"
     "0026:  RET\n"},
    {"a for-in at top level keeps its enumeration in a CG global", "for (var k in o) f(k);",
     "0000:  GETG o [idx=n]\n"
     "0003:  ENUM\n"
     "0004:  PUTG CGn [idx=n]\n"
     "0007:  J 0016\n"
     "000a:  PUTG k [idx=n]\n"
     "000d:  GETG k [idx=n]\n"
     "0010:  CALLG f [idx=n], #1\n"
     "0015:  DROP\n"
     "0016:  GETG CGn [idx=n]\n"
     "0019:  NEXT 000a\n"
     "001c:  UNDEFINED\n"
     "001d:  RET\n"},
    {"a callee that is neither a name nor a member is called with CALLV", "(function () {})(); f()();",
     "0000:  CLOSURE #0\n"
     "0003:  CALLV #0\n"
     "0006:  DROP\n"
     "0007:  CALLG f [idx=n], #0\n"
     "000c:  CALLV #0\n"
     "000f:  RET\n"
     "function #0:\n"
     "  0000:  RETU\n"},
    {"literals", "x = [1, , 'a']; y = {p: 4, q: -1, r: 2.5}",
     "0000:  NUM_1\n"
     "0001:  UNDEFINED\n"
     "0002:  STR a\n"
     "0005:  MKARRAY #3\n"
     "0008:  PUTG x [idx=n]\n"
     "000b:  NEWOBJ\n"
     "000c:  NUM_4\n"
     "000d:  INITF p\n"
     "0010:  NUM_1\n"
     "0011:  NEG\n"
     "0012:  INITF q\n"
     "0015:  NUM 2.5\n"
     "0018:  INITF r\n"
     "001b:  DUP\n"
     "001c:  PUTG y [idx=n]\n"
     "001f:  RET\n"},
};

TEST(ESCodeGen, ProgramListings)
{
    for (const ListingCase &c : programCases) {
        SCOPED_TRACE(c.name);
        // The top-level code is part of the comparison here, so nested functions keep their
        // heading and indentation, as in the CALLV case.
        EXPECT_EQ(listing(QString::fromUtf8(c.source)), QString::fromUtf8(c.listing));
    }
}

TEST(ESCodeGen, UndeclaredNamesBecomeGlobalProperties)
{
    ScriptContext context;
    ESString *name = ESStringPool::intern(QStringLiteral("mentionedOnlyHere"));
    // The name must be unknown beforehand, or the last check would prove nothing. The context is
    // new, so this holds unless the set-up itself defines such a property.
    EXPECT_LT(context->global->findOwn(name), 0);
    ESCompiler compiler(context.get());
    compiler.setSource(QStringLiteral("if (0) f(mentionedOnlyHere);"));
    // The code is released without being run: the property has to come from compiling alone. The
    // name even stands in a branch that would not be taken.
    compiler.parse()->deref();
    // The property belongs to the global object and outlasts the code object that caused it.
    EXPECT_GE(context->global->findOwn(name), 0);
}

// Gives the message of a fatal error, which arrives as a C++ exception, or else a description of
// the completion behind a fixed prefix. Tests can thus also expect success, as with "no fatal
// error: 1".
QString fatalText(ScriptContext &context, const QString &source)
{
    try {
        const ESCompletion completion = context->eval(source);
        return QStringLiteral("no fatal error: ") + context.describe(completion);
    } catch (const ESFatalError &e) {
        return e.message;
    }
}

QString repeated(const char *statement, int count)
{
    return QString::fromLatin1(statement).repeated(count);
}

// The function is only declared, so its error comes from compiling and not from a call. All three
// sources go through one context: the last one must still evaluate normally after two fatal
// errors.
TEST(ESCodeGen, SixteenBitLimits)
{
    ScriptContext context;
    // 17000 four-byte statements: a function body beyond 64 KiB.
    EXPECT_EQ(fatalText(context, QStringLiteral("function big() {") + repeated("x=1;", 17000) + QStringLiteral("}")),
              QStringLiteral("compiler error: patch constant too large"));
    // 65531 bytes of straight code, GETG y, and a JF whose operand would sit at 0xffff, where
    // it would end its own chain and never be patched.
    const QString prefix = repeated("x=!1;", 3) + repeated("x=1;", 16379);
    // An assignment of 1 takes four bytes (NUM_1, PUTG) and one of !1 takes five. Four-byte
    // statements alone can't end at 65531, which is three more than a multiple of four; three
    // five-byte ones supply the odd part: 15 + 16379 * 4 = 65531. GETG y then fills the bytes up
    // to 65533, JF sits at 0xfffe and its operand at 0xffff. Changing either statement's encoding
    // calls for new counts.
    EXPECT_EQ(fatalText(context, prefix + QStringLiteral("if (y) z();")),
              QStringLiteral("compiler error: patch constant too large"));
    // Long straight top-level code without jumps is fine.
    EXPECT_EQ(fatalText(context, repeated("x=1;", 17000) + QStringLiteral("x")), QStringLiteral("no fatal error: 1"));
}

// Statement lists, literals and operator chains nest as deep as they are long; long ones compile and free without
// deep recursion, and counts beyond 16 bits are refused.
TEST(ESCodeGen, LongListsAndLiterals)
{
    ScriptContext context;
    // Even at one byte for each statement this code is longer than 64 KiB, which is allowed
    // because it is straight top-level code.
    EXPECT_EQ(context.run(QStringLiteral("var n = 0;") + repeated("n++;", 200000) + QStringLiteral("n")),
              QStringLiteral("200000"));
    // The elements wait on the value stack until MKARRAY collects them, so 901 values are on it at
    // once: 900 repeated ones and the last.
    EXPECT_EQ(context.run(QStringLiteral("var a = [") + repeated("1,", 900) + QStringLiteral("1]; a.length")),
              QStringLiteral("901"));
    // The trailing comma adds no element, so the count is 70000, above the 65535 that MKARRAY's
    // operand can hold. Compiling stops with an error instead of cutting the count to 16 bits.
    EXPECT_EQ(fatalText(context, QStringLiteral("[") + repeated("1,", 70000) + QStringLiteral("]")),
              QStringLiteral("compiler error: operand too large"));
    // Operator chains nest to the left as well.
    EXPECT_EQ(context.run(QStringLiteral("0") + repeated("+1", 100000)), QStringLiteral("100000"));
    // Each 0 is false, so evaluation has to pass through the whole chain before it reaches the
    // text at its end.
    EXPECT_EQ(context.run(QStringLiteral("0") + repeated("||0", 10000) + QStringLiteral("||'last'")), QStringLiteral("last"));
    EXPECT_EQ(context.run(QStringLiteral("var c = 0;") + repeated("c++,", 100000) + QStringLiteral("c")), QStringLiteral("100000"));
}

// Globals whose slot does not fit a 16-bit operand are reached by name.
TEST(ESCodeGen, GlobalSlotsBeyondSixteenBits)
{
    ScriptContext context;
    // Starting at the present size makes each filler's number its slot and fills the table through
    // slot 65536. The next global thus gets at least slot 65537, while an operand ends at 65535.
    for (int i = context->global->properties.size(); i <= 0x10000; ++i)
        context->global->properties.append(ESStringPool::intern(QStringLiteral("filler%1").arg(i)), 0, ESValue());
    // Storing, incrementing and reading must all find the same property without a slot operand.
    EXPECT_EQ(context.run(QStringLiteral("farGlobal = 41; farGlobal++; farGlobal")), QStringLiteral("42"));
    ESCompiler compiler(context.get());
    compiler.setSource(QStringLiteral("farGlobal"));
    ESCode *code = compiler.parse();
    // This listing is not masked, hence the tab. A global with a slot in range would show GETG and
    // its idx here; GETW carries just the name and takes the same three bytes.
    EXPECT_EQ(esListing(context->global, code), QStringLiteral("0000:  GETW\tfarGlobal\n0003:  RET\n"));
    code->deref();
}

} // namespace
