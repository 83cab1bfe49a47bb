/*
 * Evaluates a parsed expression tree by recursion: a node evaluates its operands, then combines
 * the results itself or asks the parser to do what needs the target or its symbols. Objects travel
 * between nodes as markers and plain results as numbers, so nodes that need an object check for a
 * marker first. The operators follow one of two rule sets, chosen by cConversions: C's promotions
 * and conversions, or plainer rules that leave most operands as they are. Failures are thrown as
 * ParserException and pass up through the tree, and dump() renders the same tree as text.
 */
#include "expr/Expression.h"

#include "expr/BaseType.h"
#include "expr/ExpressionParser.h"

namespace {

[[noreturn]] void fail(const char *message)
{
    throw ParserException(QString::fromLatin1(message));
}

// The message is the caller's, so that the error fits the operator. Callers here keep the value in
// a local for as long as they use the pointer.
MarkerType *requireMarker(const ExpressionType &value, const char *message)
{
    if (value.getType() != ExpressionType::Marker)
        fail(message);
    return value.getMarker();
}

} // namespace

Expression::~Expression() = default;

QString ConstantExpression::dump() const
{
    return QStringLiteral("Constant(") + m_value.toStr(10, false, false, nullptr) + QLatin1Char(')');
}

// The Latin-1 form is kept as a member because the parser takes a char pointer; converting once
// avoids doing it at each evaluation.
IdentifierExpression::IdentifierExpression(const QString &name, ExpressionParser *parser)
    : m_name(name), m_name8(name.toLatin1()), m_parser(parser)
{
}

ExpressionType IdentifierExpression::evaluate() const
{
    // The name is resolved at each evaluation, not when the node is built.
    return ExpressionType(m_parser->getIdentifier(m_name8.constData()));
}

QString IdentifierExpression::dump() const
{
    return QStringLiteral("Identifier(") + m_name + QLatin1Char(')');
}

ExpressionType ScopedIdentifierExpression::evaluate() const
{
    return ExpressionType(m_parser->getScopedIdentifier(m_names));
}

QString ScopedIdentifierExpression::dump() const
{
    return QStringLiteral("Identifier(") + m_names.join(QStringLiteral("::")) + QLatin1Char(')');
}

RegisterExpression::RegisterExpression(const QString &name, ExpressionParser *parser)
    : m_name(name), m_name8(name.toLatin1()), m_parser(parser)
{
}

ExpressionType RegisterExpression::evaluate() const
{
    return ExpressionType(m_parser->getRegister(m_name8.constData()));
}

// Plain, scoped and register names share the Identifier label, so the text does not tell them
// apart.
QString RegisterExpression::dump() const
{
    return QStringLiteral("Identifier(") + m_name + QLatin1Char(')');
}

QString UnaryExpression::dump() const
{
    return QLatin1String(prefix()) + QLatin1Char('(') + m_operand->dump() + QLatin1Char(')');
}

ExpressionType LogicalNotExpression::evaluate() const
{
    ExpressionType v = m_operand->evaluate();
    if (cConversions)
        v.promote(); // the value at its size, not bits a computation left above it
    return !v;
}

ExpressionType BitNotExpression::evaluate() const
{
    ExpressionType v = m_operand->evaluate();
    // C promotes before it complements: for an unsigned char 0x0F the result is the int -16, not
    // 0xF0.
    if (cConversions)
        v.promote();
    return ~v;
}

ExpressionType NegateExpression::evaluate() const
{
    ExpressionType v = m_operand->evaluate();
    if (cConversions)
        v.promote();
    return -v;
}

BinaryExpression::BinaryExpression(ExpressionPtr left, ExpressionPtr right)
    : m_left(left.release()), m_right(right.release()), m_ownsLeft(true)
{
}

// The left operand belongs to someone else, who must keep it alive as long as this node is
// evaluated or dumped. This lets one subtree serve as an operand in two places.
BinaryExpression::BinaryExpression(Expression *sharedLeft, ExpressionPtr right)
    : m_left(sharedLeft), m_right(right.release()), m_ownsLeft(false)
{
}

BinaryExpression::~BinaryExpression()
{
    // Deleting a shared left operand here would destroy it a second time when its owner goes. The
    // right operand is owned in both cases.
    if (m_ownsLeft)
        delete m_left;
    delete m_right;
}

QString BinaryExpression::dump() const
{
    return QLatin1String(prefix()) + QLatin1Char('(') + m_left->dump() + QLatin1Char(',')
        + m_right->dump() + QLatin1Char(')');
}

namespace {

// The plain rules' one conversion: of a signed and an unsigned integer of 8 bytes (the plain
// evaluator's literals) both are unsigned, as C has it for one rank. Objects are left alone.
void plainSignedness(ExpressionType &l, ExpressionType &r)
{
    const auto type = [](const ExpressionType &v) { return v.getType(); };
    // Exactly one operand is signed in a mixed pair, so the loop below converts just that one.
    // With 8-byte values, -1 becomes 0xFFFFFFFFFFFFFFFF, and -1 < 1u is false as in C.
    const bool mixed = (type(l) == ExpressionType::Integer && type(r) == ExpressionType::UInteger)
                       || (type(l) == ExpressionType::UInteger && type(r) == ExpressionType::Integer);
    if (!mixed || l.getSizeInBytes() != 8 || r.getSizeInBytes() != 8)
        return;
    for (ExpressionType *v : {&l, &r})
        if (v->getType() == ExpressionType::Integer)
            *v = ExpressionType(static_cast<unsigned long long>(v->getInteger()), 8u);
}

// A shift's count of the plain rules: an unsigned one (5u) counts as the signed number of it.
ExpressionType plainShiftCount(ExpressionType count)
{
    // Clearing bit 63 keeps the cast to long long from turning a huge count negative; 5u simply
    // becomes 5 at the same size.
    if (count.getType() == ExpressionType::UInteger)
        return ExpressionType(static_cast<long long>(count.getUInteger() & 0x7FFFFFFFFFFFFFFFull),
                              unsigned(count.getSizeInBytes()));
    return count;
}

} // namespace

// The right operand is evaluated before the left one.
#define DRAVO_BINARY_EVALUATE(Name, op, conversion)                                        \
    ExpressionType Name::evaluate() const                                                  \
    {                                                                                      \
        ExpressionType r = m_right->evaluate();                                            \
        ExpressionType l = m_left->evaluate();                                             \
        if (cConversions)                                                                  \
            ExpressionType::usualConversions(l, r, conversion);                            \
        else                                                                               \
            plainSignedness(l, r);                                                         \
        return l op std::move(r);                                                          \
    }

// Both operands must be evaluated before either is converted, since the conversion depends on the
// two types together. The order shows when operands have effects: in (i = 1) + (i = 2) the right
// assignment is carried out first. The comparisons pass Relation and the others Arithmetic, which
// matters only under C conversions.
DRAVO_BINARY_EVALUATE(PlusExpression, +, ExpressionType::Conversion::Arithmetic)
DRAVO_BINARY_EVALUATE(MinusExpression, -, ExpressionType::Conversion::Arithmetic)
DRAVO_BINARY_EVALUATE(MultiplyExpression, *, ExpressionType::Conversion::Arithmetic)
DRAVO_BINARY_EVALUATE(DivideExpression, /, ExpressionType::Conversion::Arithmetic)
DRAVO_BINARY_EVALUATE(ModExpression, %, ExpressionType::Conversion::Arithmetic)
DRAVO_BINARY_EVALUATE(BitAndExpression, &, ExpressionType::Conversion::Arithmetic)
DRAVO_BINARY_EVALUATE(BitOrExpression, |, ExpressionType::Conversion::Arithmetic)
DRAVO_BINARY_EVALUATE(BitXorExpression, ^, ExpressionType::Conversion::Arithmetic)
DRAVO_BINARY_EVALUATE(EqExpression, ==, ExpressionType::Conversion::Relation)
DRAVO_BINARY_EVALUATE(NeExpression, !=, ExpressionType::Conversion::Relation)
DRAVO_BINARY_EVALUATE(LtExpression, <, ExpressionType::Conversion::Relation)
DRAVO_BINARY_EVALUATE(LeExpression, <=, ExpressionType::Conversion::Relation)
DRAVO_BINARY_EVALUATE(GtExpression, >, ExpressionType::Conversion::Relation)
DRAVO_BINARY_EVALUATE(GeExpression, >=, ExpressionType::Conversion::Relation)
#undef DRAVO_BINARY_EVALUATE

#define DRAVO_SHIFT_EVALUATE(Name, op, leftShift)                                          \
    ExpressionType Name::evaluate() const                                                  \
    {                                                                                      \
        ExpressionType r = m_right->evaluate();                                            \
        ExpressionType l = m_left->evaluate();                                             \
        if (!cConversions)                                                                 \
            return l op plainShiftCount(std::move(r));                                     \
        ExpressionType::usualConversions(l, r, ExpressionType::Conversion::Shift);         \
        return ExpressionType::shiftAsC(leftShift, l, r);                                  \
    }

DRAVO_SHIFT_EVALUATE(LshiftExpression, <<, true)
DRAVO_SHIFT_EVALUATE(RshiftExpression, >>, false)
#undef DRAVO_SHIFT_EVALUATE

namespace {

// Whether an operand of &&, || or ?: is true, or throws the operator's own error for a kind
// that the operator rejects (string, none; floating unless it converts as C does, where a
// floating value is true when it is not 0).
bool leftTruth(const ExpressionType &l, bool c = false)
{
    switch (l.getType()) {
    case ExpressionType::Boolean:
        return l.getBoolean();
    case ExpressionType::Integer:
    case ExpressionType::UInteger:
        return l.rawBits() != 0;
    case ExpressionType::Floating:
        // Comparing with 0.0 makes -0.0 false and a NaN true, as in C.
        if (c)
            return l.getFloating() != 0.0;
        [[fallthrough]];
    default:
        fail("unsupported binary numeric operation");
    }
}

// The truth of && or || with a floating operand, C's int 0 or 1.
ExpressionType truthValue(bool truth)
{
    // The size of 4 bytes is what makes the result an int, whatever the operands' sizes were.
    return ExpressionType(truth ? 1LL : 0LL, 4u);
}

// The result of && or || as C has it where it converts as C does: an int 0 or 1; else the
// operator's own result.
ExpressionType asCTruth(const ExpressionType &result, bool c)
{
    if (!c)
        return result;
    // The operator may answer with a Boolean or with an integer, so the truth is taken from
    // whichever it gave and rebuilt as an int.
    const bool truth = result.getType() == ExpressionType::Boolean ? result.getBoolean() : result.rawBits() != 0;
    return ExpressionType(truth ? 1LL : 0LL, 4u);
}

} // namespace

// The right operand is evaluated only when the left one is true, so its effects, target reads and
// errors do not occur otherwise. In 0 && (i = 3) nothing is assigned.
ExpressionType LogicalAndExpression::evaluate() const
{
    ExpressionType l = m_left->evaluate();
    // leftTruth accepts only Booleans and numbers, so the left value has to be reduced to a number
    // before it is tested.
    l.evaluateNumber();
    if (cConversions)
        l.promote();
    if (!leftTruth(l, cConversions)) {
        // A floating value gets this far only under C conversions, because leftTruth throws for it
        // otherwise.
        if (l.getType() == ExpressionType::Floating)
            return truthValue(false);
        // The result is decided: a false value of the left operand's kind and size.
        ExpressionType same = l;
        return asCTruth(l && same, cConversions);
    }
    ExpressionType r = m_right->evaluate();
    if (cConversions)
        r.promote();
    r.evaluateNumber();
    // The left operand is known to be true here, so the right one alone decides: 2 && 0.5 gives
    // the int 1, and 2 && 0.0 gives 0.
    if (cConversions && (l.getType() == ExpressionType::Floating || r.getType() == ExpressionType::Floating))
        return truthValue(leftTruth(r, true));
    return asCTruth(l && std::move(r), cConversions);
}

ExpressionType ConditionalExpression::evaluate() const
{
    ExpressionType c = m_condition->evaluate();
    c.evaluateNumber();
    if (cConversions)
        c.promote();
    // Just the chosen branch is evaluated, so an assignment or a failing read in the other has no
    // effect. The result is passed on as that branch gave it.
    return leftTruth(c, cConversions) ? m_then->evaluate() : m_otherwise->evaluate();
}

QString ConditionalExpression::dump() const
{
    return QStringLiteral("Conditional(") + m_condition->dump() + QLatin1Char(',') + m_then->dump() + QLatin1Char(',')
        + m_otherwise->dump() + QLatin1Char(')');
}

// The mirror of the && evaluation: a true left operand settles the result, and the right one is
// then left unevaluated, so 1 || (i = 3) assigns nothing.
ExpressionType LogicalOrExpression::evaluate() const
{
    ExpressionType l = m_left->evaluate();
    l.evaluateNumber();
    if (cConversions)
        l.promote();
    if (leftTruth(l, cConversions)) {
        if (l.getType() == ExpressionType::Floating)
            return truthValue(true);
        // Combining the left value with a copy of itself gives the operator's own kind of result
        // without needing a right operand.
        ExpressionType same = l;
        return asCTruth(l || same, cConversions);
    }
    ExpressionType r = m_right->evaluate();
    if (cConversions)
        r.promote();
    r.evaluateNumber();
    // The left operand is known to be false here, so the right one alone decides: 0 || 0.0 gives
    // the int 0, and 0 || 0.5 gives 1.
    if (cConversions && (l.getType() == ExpressionType::Floating || r.getType() == ExpressionType::Floating))
        return truthValue(leftTruth(r, true));
    return asCTruth(l || std::move(r), cConversions);
}

ExpressionType LeftSquareBracketExpression::evaluate() const
{
    const ExpressionType object = m_left->evaluate();
    MarkerType *marker = requireMarker(object, "bad expression type");
    ExpressionType index = m_right->evaluate();
    // An index that names an object, such as i in a[i], arrives as a marker and has to be read
    // from the target before it can be used as a number.
    if (index.getType() == ExpressionType::Marker)
        index = m_parser->getValue(index.getMarker());
    index.evaluateNumber();
    if (index.getType() != ExpressionType::Integer && index.getType() != ExpressionType::UInteger)
        fail("bad index type");
    // The parser takes an unsigned index, so a negative one is passed wrapped: with 32 bits, -1
    // goes in as 0xFFFFFFFF.
    return m_parser->getDereference(marker, static_cast<unsigned>(index.getInteger()));
}

ExpressionType DotExpression::evaluate() const
{
    const ExpressionType object = m_left->evaluate();
    MarkerType *marker = requireMarker(object, "bad expression type");
    // The right operand is never evaluated, only asked for its name, so a member is not mistaken
    // for a variable of the same name. The temporary Latin-1 copy lives until the call returns,
    // which is as long as the pointer into it is needed.
    if (auto *name = dynamic_cast<const IdentifierExpression *>(m_right))
        return m_parser->getDereference(marker, name->name().toLatin1().constData());
    // A qualified member, as in object.Base::member, is passed as its list of names.
    if (auto *scoped = dynamic_cast<const ScopedIdentifierExpression *>(m_right))
        return m_parser->getDereference(marker, scoped->names());
    fail("identifier expected");
}

// Unlike the binary operators, this evaluates the left side first, so a target that is no object
// is rejected before the right side can have any effect.
ExpressionType AssignExpression::evaluate() const
{
    const ExpressionType target = m_left->evaluate();
    MarkerType *marker = requireMarker(target, "bad expression type");
    // The operand of a sizeof is not evaluated: nothing is written, the object is the result.
    if (m_parser->typeOnly())
        return target;
    // The old value must be read before the right side is evaluated and the object written, since
    // either can change it. For i++ with i at 5, old is 5, 6 is written, and 5 is the result.
    const ExpressionType old = m_yieldsOld ? m_parser->getValue(marker) : ExpressionType();
    ExpressionType value = m_right->evaluate();
    // The right side may itself name an object, and assign() is given that object's value rather
    // than its marker.
    if (value.getType() == ExpressionType::Marker)
        value = m_parser->getValue(value.getMarker());
    ExpressionType written = m_parser->assign(marker, value);
    return m_yieldsOld ? old : written;
}

ExpressionType AddressofExpression::evaluate() const
{
    ExpressionType object;
    try {
        object = m_operand->evaluate();
    } catch (const ParserException &e) {
        // A named object the compiler kept nowhere has no address, in gdb's words.
        const auto *name = dynamic_cast<const IdentifierExpression *>(m_operand.get());
        // The match is on the exact text of the cause, so it has to stay the same as the text
        // thrown for such objects. Operands that are not plain names keep their original error.
        if (name && e.getCause() == QLatin1String("<optimized out>"))
            throw ParserException(QStringLiteral("Can't take address of \"%1\" which isn't an lvalue.").arg(name->name()));
        // A bare throw passes on the original exception object, with its dynamic type intact.
        throw;
    }
    return m_parser->getAddressof(requireMarker(object, "cannot take address of a constant"));
}

QString AddressofExpression::dump() const
{
    return QLatin1Char('&') + m_operand->dump();
}

ExpressionType SizeofExpression::evaluate() const
{
    // The lambda limits the type-only mode to the operand's evaluation. The scope object ends when
    // the lambda returns or throws, so getSizeof() and later evaluations run in the mode that was
    // set before.
    const ExpressionType object = [this] {
        ExpressionParser::TypeOnlyScope typeOnly(m_parser);
        return m_operand->evaluate();
    }();
    // sizeof(type) is the size of a value cast to the type, which a conversion may give as a
    // plain number (a floating type).
    if (dynamic_cast<const CastExpression *>(m_operand.get()) && object.getType() != ExpressionType::Marker
        && object.getSizeInBytes() > 0)
        return ExpressionType(static_cast<unsigned long long>(object.getSizeInBytes()), 4u);
    return m_parser->getSizeof(requireMarker(object, "cannot determine sizeof of a constant"));
}

QString SizeofExpression::dump() const
{
    return QStringLiteral("sizeof(") + m_operand->dump() + QLatin1Char(')');
}

CastExpression::CastExpression(std::unique_ptr<BaseType> type, ExpressionPtr operand,
                               ExpressionParser *parser)
    : m_type(std::move(type)), m_operand(std::move(operand)), m_parser(parser)
{
}

// Defined here because destroying the unique_ptr needs BaseType to be a complete type, which
// expr/BaseType.h provides.
CastExpression::~CastExpression() = default;

ExpressionType CastExpression::evaluate() const
{
    // The parser gets a plain pointer while the node keeps ownership of the type, so cast() must
    // not delete it; the same tree can then be evaluated again.
    return m_parser->cast(m_type.get(), m_operand->evaluate());
}

QString CastExpression::dump() const
{
    return QLatin1Char('(') + m_type->dump() + QLatin1Char(')') + m_operand->dump();
}

ExpressionType AddressofLineExpression::evaluate() const
{
    return m_parser->getAddressofLine(m_fileName, m_line);
}

QString AddressofLineExpression::dump() const
{
    return QStringLiteral("addressof(\"") + m_fileName + QStringLiteral("\", ")
        + QString::number(m_line) + QLatin1Char(')');
}

CallExpression::~CallExpression()
{
    // Resetting the members by hand fixes the order of destruction: the function first, then the
    // arguments from first to last.
    m_function.reset();
    for (ExpressionPtr &argument : m_arguments)
        argument.reset();
}

ExpressionType CallExpression::evaluate() const
{
    // The function is evaluated and checked before the arguments, so calling something that is no
    // object fails before an argument can have an effect.
    const ExpressionType function = m_function->evaluate();
    MarkerType *marker = requireMarker(function, "function expected");
    QList<ExpressionType> values;
    values.reserve(qsizetype(m_arguments.size()));
    // Arguments are evaluated from left to right, all of them before the call. Their results are
    // passed on unread: an argument that evaluates to a marker reaches callFunction() as a marker,
    // not as the object's value.
    for (const ExpressionPtr &argument : m_arguments)
        values.append(argument->evaluate());
    return m_parser->callFunction(marker, values);
}

QString CallExpression::dump() const
{
    QString text = m_function->dump() + QLatin1Char('(');
    for (const ExpressionPtr &argument : m_arguments)
        text += argument->dump();
    return text + QLatin1Char(')');
}
