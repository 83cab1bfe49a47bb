/*
 * Turns the text of a C-like expression into a tree of Expression nodes by recursive descent, and
 * can evaluate it at once. parseText loads the lexer and calls expression at the lowest level;
 * that climbs through the precedence levels to unary, which reads one operand and hands it to
 * postfix for indexes, members, calls and postfix increments. After a '(' the type functions get
 * the first try, and a null from them means an ordinary expression follows. The functions share
 * the lexer's current token: each starts on its first token and leaves the lexer on the first one
 * it did not use. m_nesting and m_budget bound the depth and the size of the whole parse.
 */
#include "expr/ExpressionParser.h"

#include <cstdint>

namespace {

// Being [[noreturn]] lets a switch end in fail without a return after it, as compoundOperation and
// binaryOperation do. Messages have to be Latin-1.
[[noreturn]] void fail(const char *message)
{
    throw ParserException(QString::fromLatin1(message));
}

// The text of a string token without its quotes.
QString unquoted(const QString &token)
{
    // Removes one character at each end and nothing more: "ab" with its quotes has size 4, so
    // mid(1, 2) is left. Escape sequences inside stay as written.
    return token.mid(1, token.size() - 2);
}

// An operation node over a target that the enclosing assignment owns.
ExpressionPtr compoundOperation(int code, Expression *target, ExpressionPtr value)
{
    // Each node is built with the constructor that borrows its left operand, so target stays owned
    // by the caller's tree while value moves into the new node. For x += 2 the result is a
    // PlusExpression of the borrowed x and 2.
    switch (code) {
    case Tok::PlusAssign: return std::make_unique<PlusExpression>(target, std::move(value));
    case Tok::MinusAssign: return std::make_unique<MinusExpression>(target, std::move(value));
    case Tok::StarAssign: return std::make_unique<MultiplyExpression>(target, std::move(value));
    case Tok::SlashAssign: return std::make_unique<DivideExpression>(target, std::move(value));
    case Tok::PercentAssign: return std::make_unique<ModExpression>(target, std::move(value));
    case Tok::ShlAssign: return std::make_unique<LshiftExpression>(target, std::move(value));
    case Tok::ShrAssign: return std::make_unique<RshiftExpression>(target, std::move(value));
    case Tok::AmpAssign: return std::make_unique<BitAndExpression>(target, std::move(value));
    case Tok::CaretAssign: return std::make_unique<BitXorExpression>(target, std::move(value));
    case Tok::PipeAssign: return std::make_unique<BitOrExpression>(target, std::move(value));
    default: fail("operator not supported");
    }
}

// Owns both operands from the start, so the default branch frees them when it throws. The operator
// is checked only here, after its right operand has been parsed; a syntax error in that operand is
// therefore reported first.
ExpressionPtr binaryOperation(int code, ExpressionPtr l, ExpressionPtr r)
{
    switch (code) {
    case Tok::OrOr: return std::make_unique<LogicalOrExpression>(std::move(l), std::move(r));
    case Tok::AndAnd: return std::make_unique<LogicalAndExpression>(std::move(l), std::move(r));
    case Tok::Pipe: return std::make_unique<BitOrExpression>(std::move(l), std::move(r));
    case Tok::Caret: return std::make_unique<BitXorExpression>(std::move(l), std::move(r));
    case Tok::Amp: return std::make_unique<BitAndExpression>(std::move(l), std::move(r));
    case Tok::EqEq: return std::make_unique<EqExpression>(std::move(l), std::move(r));
    case Tok::NotEq: return std::make_unique<NeExpression>(std::move(l), std::move(r));
    case Tok::Lt: return std::make_unique<LtExpression>(std::move(l), std::move(r));
    case Tok::Le: return std::make_unique<LeExpression>(std::move(l), std::move(r));
    case Tok::Gt: return std::make_unique<GtExpression>(std::move(l), std::move(r));
    case Tok::Ge: return std::make_unique<GeExpression>(std::move(l), std::move(r));
    case Tok::Shl: return std::make_unique<LshiftExpression>(std::move(l), std::move(r));
    case Tok::Shr: return std::make_unique<RshiftExpression>(std::move(l), std::move(r));
    case Tok::Plus: return std::make_unique<PlusExpression>(std::move(l), std::move(r));
    case Tok::Minus: return std::make_unique<MinusExpression>(std::move(l), std::move(r));
    case Tok::Star: return std::make_unique<MultiplyExpression>(std::move(l), std::move(r));
    case Tok::Slash: return std::make_unique<DivideExpression>(std::move(l), std::move(r));
    case Tok::Percent: return std::make_unique<ModExpression>(std::move(l), std::move(r));
    default: fail("operator not supported"); // ',', '?', '>>>'
    }
}

// An integer literal with C's type on the ARM EABI (int and long 4 bytes, long long 8): the
// first of its candidate types that holds the value. A decimal literal without a u suffix is
// signed (int, long, long long); an octal, hexadecimal or binary one, or one with a u suffix,
// also takes the unsigned type of each rank (unsigned int after int, and so on); an l suffix
// starts at long, ll at long long, u allows unsigned types only. A value no candidate holds is
// an unsigned long long, as gcc and gdb take it.
ExpressionType cIntegerLiteral(const QString &text, uint64_t value)
{
    const QString t = text.toLower();
    // A leading 0 makes the literal octal only when a digit follows, so 0 and 0u count as decimal
    // while 010 does not. The distinction matters for values past the signed range: 2147483648
    // becomes a signed 8-byte value, but 0x80000000 fits unsigned int and stays at 4 bytes.
    const bool decimal = !t.startsWith(QLatin1String("0x")) && !t.startsWith(QLatin1String("0b"))
                         && !(t.size() > 1 && t.at(0) == QLatin1Char('0') && t.at(1).isDigit());
    // Searching the whole text is enough, since u and l are not digits in any of the bases;
    // neither can be mistaken for part of the number.
    const bool unsignedSuffix = t.contains(QLatin1Char('u'));
    const int longs = int(t.count(QLatin1Char('l')));
    // The count of l letters is the starting rank: 0 for int, 1 for long, 2 for long long. Ranks 0
    // and 1 both test 4 bytes, so 10ul is unsigned with 4 bytes and 10ull unsigned with 8.
    for (int rank = longs; rank <= 2; ++rank) {
        const unsigned size = rank == 2 ? 8 : 4;
        const uint64_t signedMax = size == 8 ? uint64_t(INT64_MAX) : uint64_t(INT32_MAX);
        const uint64_t unsignedMax = size == 8 ? UINT64_MAX : uint64_t(UINT32_MAX);
        if (!unsignedSuffix && value <= signedMax)
            return ExpressionType(static_cast<long long>(value), size);
        if ((unsignedSuffix || !decimal) && value <= unsignedMax)
            return ExpressionType(static_cast<unsigned long long>(value), size);
    }
    // Reached, for example, by the decimal 9223372036854775808: it is one above INT64_MAX, and
    // without a u suffix no unsigned type was tried.
    return ExpressionType(static_cast<unsigned long long>(value), 8u);
}

// An integer literal of the plain evaluator: 8 bytes, unsigned with a u suffix as C makes it
// (10u, 0x1llu), else signed (a value past the signed range keeps its bits).
ExpressionType plainIntegerLiteral(const QString &text, uint64_t value)
{
    // As an example of kept bits, 0xffffffffffffffff without a suffix becomes -1 in the signed
    // return below, while 0xffffffffffffffffu keeps its full value.
    if (text.contains(QLatin1Char('u'), Qt::CaseInsensitive))
        return ExpressionType(static_cast<unsigned long long>(value), 8u);
    return ExpressionType(static_cast<long long>(value), 8u);
}

// The step of ++ and --, and the operand that sizeof(type) casts. It returns a new node each time
// because the node that receives it takes ownership.
ExpressionPtr integerOne()
{
    return std::make_unique<IntegerConstantExpression>(ExpressionType(1LL, 8u));
}

} // namespace

ExpressionParser::ExpressionParser(Lexer *lexer) : lexer(lexer) {}

ExpressionParser::~ExpressionParser() = default;

// Marks only the node passed in; its operands were marked when they were built. Nodes that are
// neither binary nor unary pass through unchanged, so a ConditionalExpression, which has a flag of
// its own, gets it set in expression.
ExpressionPtr ExpressionParser::withConversions(ExpressionPtr node) const
{
    if (usesCConversions()) {
        if (auto *binary = dynamic_cast<BinaryExpression *>(node.get()))
            binary->cConversions = true;
        else if (auto *unary = dynamic_cast<UnaryExpression *>(node.get()))
            unary->cConversions = true;
    }
    return node;
}

// This hook and the three after it throw unless a subclass overrides them. Nothing here calls them
// while parsing, so a parser without them still builds trees with & or sizeof.
ExpressionType ExpressionParser::getAddressof(MarkerType *)
{
    fail("addressof not implemented");
}

ExpressionType ExpressionParser::getSizeof(MarkerType *)
{
    fail("sizeof not implemented");
}

ExpressionType ExpressionParser::getAddressofLine(const QString &, unsigned)
{
    fail("addressof not implemented");
}

ExpressionType ExpressionParser::callFunction(MarkerType *, QList<ExpressionType> &)
{
    fail("function calling not implemented");
}

// Each operand costs one level while it is being read, and so does each open parenthesis around
// it: 255 nested parentheses around x reach depth 256 and pass, one more fails. A level is costly
// in stack, since a parenthesised expression goes through expression at levels -4 to 9 before it
// reaches unary again.
const int maximumNesting = 256;
// Bounds what the nesting limit cannot see. 1+1+1... is read in a loop without deepening the
// parser, yet the tree grows one level per operator, and walking or deleting it recurses that
// deep. 5000 operands with 4999 plus signs count 9999 and pass; one more of each fails.
const int maximumSize = 10000;

// The public parsing operations may be called by subclasses on a lexer they reset
// themselves: an outermost call starts a fresh count.
void ExpressionParser::startIfOutermost()
{
    // The count is 0 again even after a failed parse, because ExpressionNesting lowers it while
    // the exception unwinds. A call made from inside a running parse finds it above 0 and goes on
    // with the same budget.
    if (m_nesting == 0)
        m_budget = 0;
}

// Counts one operand or operator of the text being parsed.
void ExpressionParser::spend()
{
    if (++m_budget > maximumSize)
        fail("expression too long");
}

// The common path of both parse and both parseAndEvaluate overloads. A caller that passes consumed
// accepts text after the expression and gets the lexer's position; without it, anything left over
// is an error.
ExpressionPtr ExpressionParser::parseText(const QString &text, int *consumed)
{
    m_nesting = 0;
    m_budget = 0;
    // Has to leave the first token loaded, because expression looks at currentToken before it asks
    // for another.
    lexer->reset(text);
    ExpressionPtr root = expression(-4);
    // The rest is put together from the current token and the input after position, since the
    // lexer has already moved past that token: for "1 2" the tree is 1, the current token is 2 and
    // the message names 2.
    if (consumed) {
        *consumed = lexer->position;
    } else if (lexer->currentToken != Tok::End) {
        // Text that cannot continue the expression is an error, as in gdb, never dropped.
        const QString rest = lexer->currentText + lexer->input.mid(lexer->position);
        throw ParserException(QStringLiteral("A syntax error in expression, near `%1'.").arg(rest.trimmed()));
    }
    return root;
}

// Null or empty text returns a null pointer and leaves consumed untouched; a syntax error throws
// instead. The caller owns the returned tree.
Expression *ExpressionParser::parse(const char *text, int *consumed)
{
    if (!text || !*text)
        return nullptr;
    return parseText(QString::fromLatin1(text), consumed).release();
}

Expression *ExpressionParser::parse(const QString &text, int *consumed)
{
    if (text.isEmpty())
        return nullptr;
    return parseText(text, consumed).release();
}

// The temporary tree lives until evaluate has returned and is freed also when evaluate throws.
// consumed is written before evaluation starts, so it is set even if evaluation fails. Null or
// empty text yields a default ExpressionType, not an error.
ExpressionType ExpressionParser::parseAndEvaluate(const char *text, int *consumed)
{
    if (!text || !*text)
        return ExpressionType();
    return parseText(QString::fromLatin1(text), consumed)->evaluate();
}

ExpressionType ExpressionParser::parseAndEvaluate(const QString &text, int *consumed)
{
    if (text.isEmpty())
        return ExpressionType();
    return parseText(text, consumed)->evaluate();
}

// For callers that have already put the lexer on the first token of the expression. Tokens after
// the expression are left in the lexer and not reported, and the caller owns the result.
Expression *ExpressionParser::parseExpression(int level)
{
    startIfOutermost();
    return expression(level).release();
}

Expression *ExpressionParser::parseExpr10()
{
    startIfOutermost();
    return unary().release();
}

// Takes ownership of e at once, so e is freed if parsing throws; the caller must not use or delete
// it afterwards.
Expression *ExpressionParser::parsePostfix(Expression *e)
{
    startIfOutermost();
    return postfix(ExpressionPtr(e)).release();
}

// Pass true when a leading :: has already been read; the lexer has to stand on the name after it.
Expression *ExpressionParser::parseIdentifier(bool global)
{
    startIfOutermost();
    return identifier(global).release();
}

// The lexer must be just past the '('. A null result means that no type starts there and that no
// token was used.
Expression *ExpressionParser::parseCast()
{
    startIfOutermost();
    return castAfterParenthesis().release();
}

BaseType *ExpressionParser::parseSimpleType()
{
    startIfOutermost();
    return simpleType().release();
}

// The lexer must stand on the word struct, because structType skips the current token without
// looking at it. parseRegisterType relies on the word register in the same way.
BaseType *ExpressionParser::parseStructType()
{
    startIfOutermost();
    return structType().release();
}

BaseType *ExpressionParser::parseRegisterType()
{
    startIfOutermost();
    return registerType().release();
}

// Takes ownership of type, as parsePostfix does with its expression.
BaseType *ExpressionParser::parsePostfixType(BaseType *type)
{
    startIfOutermost();
    return postfixType(std::unique_ptr<BaseType>(type)).release();
}

namespace {

// One level of nesting (an operand, a conditional's branch) while an expression is parsed; the
// levels are bounded so that no input can exhaust the stack.
struct ExpressionNesting {
    int &depth;
    explicit ExpressionNesting(int &d) : depth(d)
    {
        if (++depth > maximumNesting) {
            // A destructor does not run for an object whose constructor throws, so the increment
            // has to be undone here; otherwise m_nesting would never return to 0 and
            // startIfOutermost would stop resetting the budget.
            --depth;
            fail("expression too deeply nested");
        }
    }
    ~ExpressionNesting() { --depth; }
};

} // namespace

// Precedence climbing: operands come from the next higher level, and the loop joins them while the
// current token belongs to this level. 10 - 4 - 3 becomes (10 - 4) - 3, and in 1 + 2 * 3 the
// product is finished as an operand of the plus before the sum is built. With no operator of this
// level, the operand is returned as it is.
ExpressionPtr ExpressionParser::expression(int level)
{
    auto operand = [this, level]() { return level >= 9 ? unary() : expression(level + 1); };
    ExpressionPtr tree = operand();
    while (lexer->currentToken != Tok::End && lexer->currentPrecedence == level) {
        spend();
        // gettok overwrites the current token, so the operator is kept for choosing the node once
        // its right operand has been read.
        const int code = lexer->currentToken;
        lexer->gettok();
        if (code == Tok::Question) {
            // A chain of conditionals nests through its branches, not through an operand.
            ExpressionNesting nesting(m_nesting);
            // condition ? then : otherwise, grouping to the right.
            ExpressionPtr then = expression(-4);
            if (lexer->currentToken != Tok::Colon)
                fail("':' expected");
            lexer->gettok();
            // Starting at -1 lets a further ?: join the otherwise branch but leaves out the
            // assignments of levels -2 and -3. The then branch is enclosed by ? and :, so it can
            // start at the lowest level.
            ExpressionPtr otherwise = expression(-1);
            auto conditional = std::make_unique<ConditionalExpression>(std::move(tree), std::move(then),
                                                                       std::move(otherwise));
            conditional->cConversions = usesCConversions();
            tree = std::move(conditional);
            continue;
        }
        ExpressionPtr right = operand();
        if (level == -3) {
            // The address is taken before tree is moved into the assignment. Moving the unique_ptr
            // does not move the node, so the operation's borrowed pointer stays valid, and the
            // assignment built next owns both the target and the operation.
            Expression *target = tree.get();
            ExpressionPtr operation = withConversions(compoundOperation(code, target, std::move(right)));
            tree = std::make_unique<AssignExpression>(std::move(tree), std::move(operation), this);
        } else if (level == -2) {
            tree = std::make_unique<AssignExpression>(std::move(tree), std::move(right), this);
        } else {
            tree = withConversions(binaryOperation(code, std::move(tree), std::move(right)));
        }
    }
    return tree;
}

// Reads one operand with its prefix and postfix operators. A prefix operator calls unary again,
// and that inner call has already taken the postfix operators when it returns, so -a[0] negates
// the element. Every case must leave the lexer past its own last token, since postfix looks at the
// current token next.
ExpressionPtr ExpressionParser::unary()
{
    ExpressionNesting nesting(m_nesting);
    spend();
    ExpressionPtr result;
    switch (lexer->currentToken) {
    case Tok::Decimal:
    case Tok::Hex:
    case Tok::Binary:
        result = std::make_unique<IntegerConstantExpression>(
            usesCConversions() ? cIntegerLiteral(lexer->currentText, lexer->uintTok())
                               : plainIntegerLiteral(lexer->currentText, lexer->uintTok()));
        lexer->gettok();
        break;
    case Tok::Float:
        result = std::make_unique<FloatConstantExpression>(ExpressionType(lexer->doubleTok(), 8u));
        lexer->gettok();
        break;
    case Tok::Char: {
        const bool unsignedChar = usesCConversions();
        auto charCode = [unsignedChar](long long c) {
            // Cuts the code to one byte and then reads it as unsigned or signed: 200 stays 200
            // with C's conversions and becomes -56 without.
            return unsignedChar ? (long long)(unsigned char)(c & 0xff) : (long long)(signed char)(unsigned char)(c & 0xff);
        };
        // A character constant is an int of the character's code: the usual escapes, and
        // C's octal (up to three digits) and hex escapes, whose value is a char's. Without a
        // target a char is signed, as gdb takes it on the host ('\377' is -1); the debugger's
        // evaluator of ARM programs has C's conversions, and plain char is unsigned there
        // ('\377' is 255).
        const QString t = lexer->currentText.mid(1, lexer->currentText.size() - 2);
        // An empty constant gives 0; the test also keeps at(0) from reading an empty string.
        long long code = t.isEmpty() ? 0 : t.at(0).unicode();
        if (t.size() >= 2 && t.at(0) == QLatin1Char('\\')) {
            const QChar e = t.at(1);
            if (e >= QLatin1Char('0') && e <= QLatin1Char('7')) {
                // '\101' gives 65. charCode cuts a value above one byte: '\777' is 511, which
                // leaves 255, or -1 where char is signed.
                code = t.mid(1).toInt(nullptr, 8);
                code = charCode(code);
            } else if (e == QLatin1Char('x') && t.size() > 2) {
                bool ok = false;
                const QString digits = t.mid(2);
                // '\x41' gives 65 and '\x100' is refused as 256. More than eight digits skip the
                // conversion, leaving ok false, so they are refused whatever their value. A bare
                // '\x' has no digits and falls to the branch below, where it stands for the letter
                // x.
                code = digits.size() > 8 ? -1 : (long long)digits.toUInt(&ok, 16);
                if (!ok || code > 0xff)
                    fail("hex escape sequence out of range");
                code = charCode(code);
            } else {
                // Pairs of an escape letter and the character it stands for, walked two at a time
                // up to the terminating zero. An addition has to be a full pair without a zero in
                // it, or the later pairs shift or are cut off. A letter not found keeps its own
                // code, so '\q' is q.
                static const char escapes[] = "n\nt\tr\ra\ab\bf\fv\v\\\\''\"\"e\033";
                code = e.unicode();
                for (const char *x = escapes; x[0] && x[1]; x += 2)
                    if (e == QLatin1Char(x[0]))
                        code = (unsigned char)x[1];
            }
        }
        result = std::make_unique<IntegerConstantExpression>(ExpressionType(code, 4u));
        lexer->gettok();
        break;
    }
    case Tok::String:
        result = std::make_unique<StringConstantExpression>(
            ExpressionType(unquoted(lexer->currentText), 0));
        lexer->gettok();
        break;
    case Tok::Identifier:
        // sizeof and addressof reach the parser as plain identifiers and are recognised by their
        // text, ahead of the program's names.
        if (lexer->identIs("sizeof")) {
            lexer->gettok();
            // sizeof takes a unary expression, in parentheses or not, as in C.
            if (lexer->currentToken != Tok::LParen) {
                // Only the operand is taken: sizeof x + 1 is (sizeof x) + 1.
                result = std::make_unique<SizeofExpression>(unary(), this);
                break;
            }
            lexer->gettok();
            // sizeof(type): the size of an object of the type, made by casting 1 to it. A name
            // that is both a type and a variable (struct bits bits) is the variable when an
            // expression follows it: the lexer goes back then.
            const int savedToken = lexer->currentToken, savedPrecedence = lexer->currentPrecedence;
            const int savedPosition = lexer->position;
            const QString savedText = lexer->currentText;
            std::unique_ptr<BaseType> type;
            // After struct, union, enum or class only a type can follow: its error stands.
            const bool tagged = lexer->currentToken == Tok::Identifier
                                && (lexer->identIs("struct") || lexer->identIs("union") || lexer->identIs("enum")
                                    || lexer->identIs("class"));
            try {
                type = typeInParenthesis();
            } catch (const ParserException &) {
                // Going back would replace a message such as "struct type not found" by a less
                // useful one about the expression.
                if (tagged)
                    throw;
                lexer->currentToken = savedToken;
                lexer->currentPrecedence = savedPrecedence;
                lexer->position = savedPosition;
                lexer->currentText = savedText;
            }
            if (type) {
                // typeInParenthesis has already read the ')', so this path leaves without another
                // gettok, while the expression form below checks and skips it itself.
                result = std::make_unique<SizeofExpression>(
                    std::make_unique<CastExpression>(std::move(type), integerOne(), this), this);
                break;
            }
            ExpressionPtr operand = expression(-4);
            if (lexer->currentToken != Tok::RParen)
                fail("')' expected");
            result = std::make_unique<SizeofExpression>(std::move(operand), this);
            lexer->gettok();
        } else if (lexer->identIs("addressof")) {
            // Accepts only a quoted file name and a decimal line, as in addressof("main.c", 42);
            // the address of an object is written with & instead.
            lexer->gettok();
            if (lexer->currentToken != Tok::LParen)
                fail("'(' expected");
            lexer->gettok();
            if (lexer->currentToken != Tok::String)
                fail("string expected");
            const QString file = unquoted(lexer->currentText);
            lexer->gettok();
            if (lexer->currentToken != Tok::Comma)
                fail("',' expected");
            lexer->gettok();
            if (lexer->currentToken != Tok::Decimal)
                fail("int expected");
            const auto line = static_cast<uint32_t>(lexer->intTok());
            lexer->gettok();
            if (lexer->currentToken != Tok::RParen)
                fail("')' expected");
            result = std::make_unique<AddressofLineExpression>(file, line, this);
            lexer->gettok();
        } else {
            result = identifier(false);
        }
        break;
    case Tok::Scope:
        lexer->gettok();
        result = identifier(true);
        break;
    case Tok::Register:
        result = std::make_unique<RegisterExpression>(lexer->currentText.mid(1), this);
        lexer->gettok();
        break;
    case Tok::LParen:
        lexer->gettok();
        // The cast is tried first. When it returns null no token has been used, so expression can
        // start on the same one.
        result = castAfterParenthesis();
        if (!result) {
            result = expression(-4);
            if (lexer->currentToken != Tok::RParen)
                fail("')' expected");
            lexer->gettok();
        }
        break;
    case Tok::PlusPlus:
    case Tok::MinusMinus: {
        const bool plus = lexer->currentToken == Tok::PlusPlus;
        lexer->gettok();
        ExpressionPtr target = unary();
        // ++x is built as x = x + 1 with a single x node: the operation borrows it and the
        // assignment owns it. The pointer has to be taken before target is moved.
        Expression *shared = target.get();
        ExpressionPtr operation;
        if (plus)
            operation = std::make_unique<PlusExpression>(shared, integerOne());
        else
            operation = std::make_unique<MinusExpression>(shared, integerOne());
        result = std::make_unique<AssignExpression>(std::move(target), std::move(operation), this);
        break;
    }
    case Tok::Tilde:
        lexer->gettok();
        result = withConversions(std::make_unique<BitNotExpression>(unary()));
        break;
    case Tok::Not:
        lexer->gettok();
        result = withConversions(std::make_unique<LogicalNotExpression>(unary()));
        break;
    case Tok::Minus:
        lexer->gettok();
        // A minus is never part of a literal. With C's conversions -2147483648 is the 8-byte
        // literal 2147483648 with a negation over it.
        result = withConversions(std::make_unique<NegateExpression>(unary()));
        break;
    case Tok::Plus:
        lexer->gettok();
        result = unary();
        break;
    case Tok::Star: {
        lexer->gettok();
        // In *p++ this call takes p++ whole, so the index of 0 is applied to the value p had
        // before the increment.
        ExpressionPtr operand = unary();
        result = std::make_unique<LeftSquareBracketExpression>(
            std::move(operand),
            std::make_unique<ConstantExpression>(ExpressionType(0ULL, 2u)), this);
        break;
    }
    case Tok::Amp:
        lexer->gettok();
        result = std::make_unique<AddressofExpression>(unary(), this);
        break;
    default:
        // Also reached at the end of the text, so "1 +" and "()" fail here.
        fail("expression expected");
    }
    return postfix(std::move(result));
}

// Wraps e once per operator, from left to right: a.b[1] becomes an index node over the
// DotExpression of a and b. It returns at the first token that is not a postfix operator and
// leaves that token to the caller.
ExpressionPtr ExpressionParser::postfix(ExpressionPtr e)
{
    for (;;) {
        const int code = lexer->currentToken;
        // Each postfix operator counts like a binary one: a chain of them nests the tree as
        // deeply as its length.
        if (code == Tok::LBracket || code == Tok::Dot || code == Tok::Arrow || code == Tok::PlusPlus
            || code == Tok::MinusMinus || code == Tok::LParen)
            spend();
        switch (code) {
        case Tok::LBracket: {
            lexer->gettok();
            ExpressionPtr index = expression(-4);
            if (lexer->currentToken != Tok::RBracket)
                fail("expected ']'");
            e = std::make_unique<LeftSquareBracketExpression>(std::move(e), std::move(index), this);
            lexer->gettok();
            break;
        }
        case Tok::Dot:
        case Tok::Arrow: {
            lexer->gettok();
            // Reads the member as a name and not as an expression, so a scoped one such as
            // obj.Base::x works and anything else throws.
            ExpressionPtr member = identifier(false);
            e = std::make_unique<DotExpression>(std::move(e), std::move(member), this);
            break;
        }
        case Tok::PlusPlus:
        case Tok::MinusMinus: {
            Expression *shared = e.get();
            ExpressionPtr operation;
            // Reads the current token again, so the gettok of this case has to come after the
            // operation is built.
            if (lexer->currentToken == Tok::PlusPlus)
                operation = std::make_unique<PlusExpression>(shared, integerOne());
            else
                operation = std::make_unique<MinusExpression>(shared, integerOne());
            e = std::make_unique<AssignExpression>(std::move(e), std::move(operation), this, true);
            lexer->gettok();
            break;
        }
        case Tok::LParen: {
            lexer->gettok();
            // Arguments are unary expressions; commas are optional separators.
            std::vector<ExpressionPtr> arguments;
            // f(a b) and f(a, b) give the same two arguments. Because the comma is optional, f(a -
            // b) is also two arguments, a and -b. If the text ends before the ')', unary throws,
            // so the loop cannot run on.
            while (lexer->currentToken != Tok::RParen) {
                arguments.push_back(unary());
                if (lexer->currentToken == Tok::Comma)
                    lexer->gettok();
            }
            e = std::make_unique<CallExpression>(std::move(e), std::move(arguments), this);
            lexer->gettok();
            break;
        }
        default:
            return e;
        }
    }
}

ExpressionPtr ExpressionParser::identifier(bool global)
{
    if (lexer->currentToken != Tok::Identifier)
        fail("identifier expected");
    QStringList names{lexer->currentText};
    lexer->gettok();
    while (lexer->currentToken == Tok::Scope) {
        lexer->gettok();
        if (lexer->currentToken != Tok::Identifier)
            fail("identifier expected after '::'");
        names.append(lexer->currentText);
        lexer->gettok();
    }
    // A lone name needs global to tell x from ::x, since the list of names would be the same for
    // both.
    if (names.size() == 1 && !global)
        return std::make_unique<IdentifierExpression>(names.first(), this);
    return std::make_unique<ScopedIdentifierExpression>(names, this);
}

// Returns null only when no type starts at the current token, and then no token has been used;
// castAfterParenthesis and unary depend on that to go on with an expression. Once a type has been
// read, a missing ')' throws. On success the ')' has been read too.
std::unique_ptr<BaseType> ExpressionParser::typeInParenthesis()
{
    if (lexer->currentToken != Tok::Identifier)
        return nullptr;
    std::unique_ptr<BaseType> type;
    if (lexer->identIs("struct"))
        type = structType();
    else if (lexer->identIs("union") || lexer->identIs("enum") || lexer->identIs("class"))
        type = taggedType();
    else if (lexer->identIs("register"))
        type = registerType();
    else
        type = simpleType();
    if (!type)
        return nullptr;
    type = postfixType(std::move(type));
    if (lexer->currentToken != Tok::RParen)
        fail("')' expected");
    lexer->gettok();
    return type;
}

ExpressionPtr ExpressionParser::castAfterParenthesis()
{
    std::unique_ptr<BaseType> type = typeInParenthesis();
    if (!type)
        return nullptr;
    // A cast applies to the unary expression after it, as in C: (float)1/3 divides a float.
    ExpressionPtr operand = unary();
    return std::make_unique<CastExpression>(std::move(type), std::move(operand), this);
}

// Reads modifiers up to the first base word. unsigned short ends at short, and the second long of
// long long ends the type at once. Returns null without using a token when the first word is
// neither a modifier nor a type. The signedness goes into the constructor, so it has to be known
// before the base word.
std::unique_ptr<BaseType> ExpressionParser::simpleType()
{
    std::unique_ptr<BaseType> result;
    bool modifier = false;
    bool isUnsigned = false;
    bool isSigned = false;
    bool longSeen = false;
    while (lexer->currentToken == Tok::Identifier) {
        if (lexer->identIs("long")) {
            if (longSeen)
                result = std::make_unique<SimpleType>(SimpleType::LongLong, isUnsigned);
            longSeen = modifier = true;
        } else if (lexer->identIs("int")) {
            result = std::make_unique<SimpleType>(SimpleType::Int, isUnsigned);
        } else if (lexer->identIs("short")) {
            result = std::make_unique<SimpleType>(SimpleType::Short, isUnsigned);
        } else if (lexer->identIs("char")) {
            // Char alone receives both flags, because in C plain char, signed char and unsigned
            // char are three different types.
            result = std::make_unique<SimpleType>(SimpleType::Char, isUnsigned, isSigned);
        } else if (lexer->identIs("unsigned")) {
            isUnsigned = modifier = true;
        } else if (lexer->identIs("signed")) {
            isSigned = modifier = true;
        } else if (lexer->identIs("const") || lexer->identIs("volatile")) {
            modifier = true;
        } else if (isUserTypeName(lexer->strTok())) {
            result = std::make_unique<UserType>(lexer->currentText);
        } else {
            break;
        }
        lexer->gettok();
        if (result)
            return result; // the first base word ends the type
    }
    if (result)
        return result;
    if (!modifier)
        return nullptr;
    // Only modifiers were seen: unsigned alone is an unsigned int and unsigned long an unsigned
    // Long. This also serves a field like "unsigned a": a is not a type name, so it ends the loop
    // and is left for structType to read.
    return std::make_unique<SimpleType>(longSeen ? SimpleType::Long : SimpleType::Int, isUnsigned);
}

// "union u", "enum e", "class c": the program's type of that name.
std::unique_ptr<BaseType> ExpressionParser::taggedType()
{
    const QString keyword = lexer->currentText;
    lexer->gettok();
    if (lexer->currentToken != Tok::Identifier)
        fail("type name expected");
    const QString name = keyword + QLatin1Char(' ') + lexer->currentText;
    // The pointer belongs to a temporary that dies with this condition, so isUserTypeName must not
    // keep it.
    if (!isUserTypeName(name.toLatin1().constData()))
        throw ParserException(QStringLiteral("No %1 type named %2.").arg(keyword, lexer->currentText));
    lexer->gettok();
    return std::make_unique<UserType>(name);
}

// Handles two forms: struct name, which must be known to isUserTypeName under "struct name", and a
// layout written in place, such as struct { int a:3; unsigned b:5; }. The current token is skipped
// unchecked, so the lexer must stand on the keyword.
std::unique_ptr<BaseType> ExpressionParser::structType()
{
    lexer->gettok();
    if (lexer->currentToken == Tok::Identifier) {
        const QString name = QStringLiteral("struct ") + lexer->currentText;
        if (!isUserTypeName(name.toLatin1().constData()))
            fail("struct type not found");
        lexer->gettok();
        return std::make_unique<UserType>(name);
    }
    if (lexer->currentToken != Tok::LBrace)
        fail("'{' expected");
    lexer->gettok();
    auto structure = std::make_unique<StructType>();
    // Each field is a simple type, an optional name, an optional width and a required semicolon;
    // pointers and nested structs are not read here. An empty pair of braces gives a structure
    // without fields. At the end of the text simpleType returns null, which ends the loop with an
    // error.
    while (lexer->currentToken != Tok::RBrace) {
        std::unique_ptr<BaseType> fieldType = simpleType();
        if (!fieldType)
            fail("struct parse error");
        auto field = std::make_unique<FieldType>();
        if (lexer->currentToken == Tok::Identifier) {
            field->name = lexer->currentText;
            lexer->gettok();
        }
        if (lexer->currentToken == Tok::Colon) {
            lexer->gettok();
            if (lexer->currentToken != Tok::Decimal)
                fail("integer must follow ':'");
            field->bits = static_cast<int32_t>(lexer->intTok());
            lexer->gettok();
        }
        if (lexer->currentToken != Tok::Semicolon)
            fail("';' expected");
        // Ownership leaves the unique_ptrs only after the last check of the field, so a syntax
        // error anywhere before frees both the type and the field.
        field->type = fieldType.release();
        structure->fields.append(field.release());
        lexer->gettok();
    }
    lexer->gettok();
    return structure;
}

// Reads a size, then fields of name, bit offset and bit size, and a closing semicolon: register 32
// EN 0 1 MODE 4 3; has size 32, EN at offset 0 with size 1 and MODE at offset 4 with size 3. The
// semicolon is required even before the ')', since nothing else ends the list.
std::unique_ptr<BaseType> ExpressionParser::registerType()
{
    lexer->gettok();
    if (lexer->currentToken != Tok::Decimal)
        fail("size expected");
    auto reg = std::make_unique<RegisterType>(static_cast<int32_t>(lexer->intTok()));
    lexer->gettok();
    while (lexer->currentToken != Tok::Semicolon) {
        if (lexer->currentToken != Tok::String && lexer->currentToken != Tok::Identifier)
            fail("fieldname expected");
        auto field = std::make_unique<BitFieldType>();
        field->name = lexer->currentText;
        lexer->gettok();
        if (lexer->currentToken != Tok::Decimal)
            fail("bitoffset expected");
        field->bitOffset = static_cast<int32_t>(lexer->intTok());
        lexer->gettok();
        if (lexer->currentToken != Tok::Decimal)
            fail("bitsize expected");
        field->bitSize = static_cast<int32_t>(lexer->intTok());
        reg->fields.append(field.release());
        lexer->gettok();
    }
    lexer->gettok();
    return reg;
}

// Each suffix wraps the type read so far: int ** is a pointer to a pointer, and int *[4] an array
// of four pointers. Without a suffix the type comes back unchanged.
std::unique_ptr<BaseType> ExpressionParser::postfixType(std::unique_ptr<BaseType> type)
{
    for (;;) {
        if (lexer->currentToken == Tok::Star) {
            type = std::make_unique<PointerType>(std::move(type));
            lexer->gettok();
        } else if (lexer->currentToken == Tok::LBracket) {
            lexer->gettok();
            // The bound is a full expression that the array type takes over as a tree. It is not
            // evaluated here, so it may name variables.
            ExpressionPtr bound = expression(-4);
            type = std::make_unique<ArrayType>(std::move(type), std::move(bound));
            if (lexer->currentToken != Tok::RBracket)
                fail("']' expected");
            lexer->gettok();
        } else {
            return type;
        }
    }
}
