// The statement and expression half of the STAPL parser: error reporting, token routines, the
// statement forms and expressions by precedence.
#include "target/stapl/STAPLParser.h"

#include "foundation/Path.h"

// Counts one level of nesting for as long as the object lives. enterNesting() raises m_nesting
// even when it refuses, so the destructor lowers it in either case and the count stays balanced on
// every return path. The caller must test ok and stop descending when it is false.
class STAPLParser::Nesting
{
public:
    explicit Nesting(STAPLParser &parser) : m_parser(parser), ok(parser.enterNesting()) {}
    ~Nesting() { --m_parser.m_nesting; }
    Nesting(const Nesting &) = delete;
    Nesting &operator=(const Nesting &) = delete;

private:
    STAPLParser &m_parser;

public:
    const bool ok;
};

namespace {

// Decides whether parseStatementSequence() goes on. parseStatement() consumes at least the first
// token for every token listed here, which keeps that loop moving; a new entry needs a case there
// that does the same. Closing words such as ELSE, NEXT, WEND, UNTIL and END are left out, so they
// end the sequence and the caller deals with them.
bool isStatementStart(int token)
{
    switch (token) {
    case STAPL_TOKEN_IDENTIFIER: case STAPL_TOKEN_BOOLEAN: case STAPL_TOKEN_CALL: case STAPL_TOKEN_DRSCAN:
    case STAPL_TOKEN_DRSTOP: case STAPL_TOKEN_EXIT: case STAPL_TOKEN_FOR: case STAPL_TOKEN_GOTO:
    case STAPL_TOKEN_IF: case STAPL_TOKEN_INTEGER: case STAPL_TOKEN_IRSCAN: case STAPL_TOKEN_IRSTOP:
    case STAPL_TOKEN_POSTDR: case STAPL_TOKEN_POSTIR: case STAPL_TOKEN_PREDR: case STAPL_TOKEN_PREIR:
    case STAPL_TOKEN_PRINT: case STAPL_TOKEN_STATE: case STAPL_TOKEN_WAIT: case STAPL_TOKEN_BEGIN:
    case STAPL_TOKEN_WHILE: case STAPL_TOKEN_REPEAT:
        return true;
    default:
        return false;
    }
}

// The binary operators of each precedence level 2 to 11.
bool isOperatorOfLevel(int token, int level)
{
    switch (level) {
    case 2: return token == STAPL_TOKEN_MUL || token == STAPL_TOKEN_DIV || token == STAPL_TOKEN_MOD;
    case 3: return token == STAPL_TOKEN_PLUS || token == STAPL_TOKEN_MINUS;
    case 4: return token == STAPL_TOKEN_SHL || token == STAPL_TOKEN_SHR;
    case 5:
        return token == STAPL_TOKEN_LT || token == STAPL_TOKEN_LE || token == STAPL_TOKEN_GT
            || token == STAPL_TOKEN_GE;
    case 6: return token == STAPL_TOKEN_EQ || token == STAPL_TOKEN_NE;
    case 7: return token == STAPL_TOKEN_AND;
    case 8: return token == STAPL_TOKEN_XOR;
    case 9: return token == STAPL_TOKEN_OR;
    case 10: return token == STAPL_TOKEN_ANDAND;
    case 11: return token == STAPL_TOKEN_OROR;
    default: return false;
    }
}

// The TAP states in which a scan or a wait may rest: the controller stays in each of them while
// TMS is held constant. DRSHIFT and IRSHIFT can be held too, but they clock data through a
// register, and they are refused here.
bool isStopState(int token)
{
    return token == STAPL_TOKEN_RESET || token == STAPL_TOKEN_IDLE || token == STAPL_TOKEN_DRPAUSE
        || token == STAPL_TOKEN_IRPAUSE;
}

} // namespace

// Takes one level and tells whether it is within the limit: level maxNesting passes, the next one
// is refused. The count goes up in both cases and the caller gives it back, Nesting in its
// destructor and the operator loop of parseExpression() through its chain counter.
bool STAPLParser::enterNesting()
{
    ++m_nesting;
    if (m_nesting <= maxNesting)
        return true;
    if (!m_abandoned) {
        // Reported before m_abandoned is set, because error() is silent afterwards.
        error(QStringLiteral("program nested more than %1 levels deep").arg(maxNesting));
        // The rest of the text is not read: one message instead of one per level unwound.
        m_abandoned = true;
        // With EOF as the current token the skip loops stop at once and isStatementStart() is
        // false, so the open calls return without reading further.
        pos = unsigned(source.size());
        ch = 0;
        token = STAPL_TOKEN_EOF;
    }
    return false;
}

// Logs a message with file and line. Nothing more is reported once the parser is abandoned, so
// callers can go on reporting while they unwind.
void STAPLParser::error(const QString &message)
{
    if (m_abandoned)
        return;
    // The program rule stops after a hundred errors between its items; one item (or a run of
    // bad characters) can hold any number, so the limit also holds for each message.
    if (log()->errors() >= 100) {
        // The closing message goes straight to the log, since error() would now drop it; the
        // parser then ends as it does in enterNesting().
        m_abandoned = true;
        log()->processOutput(QStringLiteral("%1(%2): error: too many errors").arg(Path(fileName).osPathQString()).arg(line), true);
        pos = unsigned(source.size());
        ch = 0;
        token = STAPL_TOKEN_EOF;
        return;
    }
    // The arg() overload with several strings substitutes in one pass, so a percent sign followed
    // by a digit in the path or the message stays as it is.
    log()->processOutput(QStringLiteral("%1(%2): error: %3")
                             .arg(Path(fileName).osPathQString(), QString::number(line), message),
                         true);
}

// Consumes the current token only when it is t. On a mismatch nothing moves, so alternatives can
// be tried one after another, as CAPTURE and COMPARE are in a scan statement.
bool STAPLParser::acceptToken(int t)
{
    if (token != t)
        return false;
    getToken();
    return true;
}

// Also hands out the token's text, copied before getToken() moves on. On a mismatch text becomes a
// null string, by which parseStatement() recognises a missing name.
bool STAPLParser::acceptToken(int t, QString &text)
{
    if (token != t) {
        text = QString();
        return false;
    }
    text = tokenText;
    getToken();
    return true;
}

bool STAPLParser::requireToken(int t, QString &text)
{
    if (acceptToken(t, text))
        return true;
    error(QStringLiteral("%1 expected").arg(tokenName(t)));
    return false;
}

// A missing semicolon is also the point of recovery: the rest of the statement is skipped up to
// and including the next semicolon. In "A = 1 2; B = 3;" the 2 is reported and skipped, and
// parsing resumes at B. Any other missing token is only reported and the current one stays, so the
// rule carries on from there.
bool STAPLParser::requireToken(int t)
{
    if (acceptToken(t))
        return true;
    error(QStringLiteral("%1 expected").arg(tokenName(t)));
    if (t == STAPL_TOKEN_SEMICOLON) {
        while (token != STAPL_TOKEN_SEMICOLON && token != STAPL_TOKEN_EOF)
            getToken();
        getToken();
    }
    return false;
}

// Returns null when no statement follows, so an empty body is a null child and not an empty block.
// A statement that failed to parse can add a null entry to the block.
STAPLTree *STAPLParser::parseStatementSequence()
{
    STAPLTree *block = nullptr;
    while (isStatementStart(token) && !m_abandoned) {
        if (!block)
            block = new STAPLTree(STAPL_TOKEN_BEGIN);
        STAPLTree *statement = parseStatement();
        block->children.append(statement);
    }
    return block;
}

namespace {

// An indexed name counts too, as parseIndex() gives it an LBRACKET node. The null left by a bad
// expression is no variable.
bool isVariable(const STAPLTree *node)
{
    return node && (node->tag == STAPL_TOKEN_IDENTIFIER || node->tag == STAPL_TOKEN_LBRACKET);
}

} // namespace

// Parses one statement with its semicolon and returns its node. The number and order of a node's
// children are fixed for the conditional, loop and scan forms, with null for an optional part that
// is not written, so a reader can address them by index. Null is returned for an empty block, a
// bad statement or one past the nesting limit.
STAPLTree *STAPLParser::parseStatement()
{
    const Nesting nesting(*this);
    if (!nesting.ok)
        return nullptr;
    const STAPLToken first = token;
    QString name;
    switch (first) {
    case STAPL_TOKEN_IDENTIFIER: {
        // Saved before reading on, because only the next token tells a label from an assignment. A
        // label is a statement of its own and takes no semicolon.
        name = tokenText;
        getToken();
        if (acceptToken(STAPL_TOKEN_COLON))
            return new STAPLTree(STAPL_TOKEN_LABEL, name);
        STAPLTree *target = new STAPLTree(STAPL_TOKEN_IDENTIFIER, name);
        if (acceptToken(STAPL_TOKEN_LBRACKET))
            target = parseIndex(target);
        requireToken(STAPL_TOKEN_ASSIGN);
        STAPLTree *value = parseExpression();
        requireToken(STAPL_TOKEN_SEMICOLON);
        return new STAPLTree(STAPL_TOKEN_ASSIGN, target, value);
    }
    case STAPL_TOKEN_BOOLEAN:
    case STAPL_TOKEN_INTEGER:
        getToken();
        return parseDataDeclaration(first);
    case STAPL_TOKEN_CALL:
    case STAPL_TOKEN_GOTO: {
        getToken();
        requireToken(STAPL_TOKEN_IDENTIFIER, name);
        requireToken(STAPL_TOKEN_SEMICOLON);
        return new STAPLTree(first, name.isNull() ? QString(QLatin1String("")) : name);
    }
    case STAPL_TOKEN_EXIT: {
        getToken();
        STAPLTree *node = new STAPLTree(STAPL_TOKEN_EXIT);
        node->children.append(parseExpression());
        requireToken(STAPL_TOKEN_SEMICOLON);
        return node;
    }
    case STAPL_TOKEN_IF: {
        getToken();
        STAPLTree *node = new STAPLTree(STAPL_TOKEN_IF);
        node->children.append(parseExpression());
        requireToken(STAPL_TOKEN_THEN);
        node->children.append(parseStatement());
        // The inner statement is read first and takes an ELSE that follows it, so in "IF a THEN IF
        // b THEN x = 1; ELSE x = 2;" the ELSE belongs to the test of b.
        node->children.append(acceptToken(STAPL_TOKEN_ELSE) ? parseStatement() : nullptr);
        return node;
    }
    case STAPL_TOKEN_FOR: {
        getToken();
        STAPLTree *node = new STAPLTree(STAPL_TOKEN_FOR);
        requireToken(STAPL_TOKEN_IDENTIFIER, name);
        node->children.append(new STAPLTree(STAPL_TOKEN_IDENTIFIER, name.isNull() ? QString(QLatin1String("")) : name));
        requireToken(STAPL_TOKEN_ASSIGN);
        node->children.append(parseExpression());
        requireToken(STAPL_TOKEN_TO);
        node->children.append(parseExpression());
        if (acceptToken(STAPL_TOKEN_STEP)) {
            node->children.append(parseExpression());
        } else {
            // A missing STEP is written into the tree as the number 1, so the node has the same
            // five children either way: variable, start, end, step and body.
            STAPLTree *one = new STAPLTree(STAPL_TOKEN_NUMBER);
            one->number = 1;
            node->children.append(one);
        }
        requireToken(STAPL_TOKEN_SEMICOLON);
        node->children.append(parseStatementSequence());
        requireToken(STAPL_TOKEN_NEXT);
        requireToken(STAPL_TOKEN_IDENTIFIER, name);
        requireToken(STAPL_TOKEN_SEMICOLON);
        return node;
    }
    case STAPL_TOKEN_WHILE: {
        getToken();
        STAPLTree *node = new STAPLTree(STAPL_TOKEN_WHILE);
        node->children.append(parseExpression());
        requireToken(STAPL_TOKEN_SEMICOLON);
        node->children.append(parseStatementSequence());
        requireToken(STAPL_TOKEN_WEND);
        requireToken(STAPL_TOKEN_SEMICOLON);
        return node;
    }
    case STAPL_TOKEN_REPEAT: {
        getToken();
        STAPLTree *node = new STAPLTree(STAPL_TOKEN_REPEAT);
        requireToken(STAPL_TOKEN_SEMICOLON);
        node->children.append(parseStatementSequence());
        requireToken(STAPL_TOKEN_UNTIL);
        node->children.append(parseExpression());
        requireToken(STAPL_TOKEN_SEMICOLON);
        return node;
    }
    case STAPL_TOKEN_BEGIN: {
        getToken();
        STAPLTree *block = parseStatementSequence();
        requireToken(STAPL_TOKEN_END);
        requireToken(STAPL_TOKEN_SEMICOLON);
        return block;
    }
    case STAPL_TOKEN_PREDR:
    case STAPL_TOKEN_PREIR:
    case STAPL_TOKEN_POSTDR:
    case STAPL_TOKEN_POSTIR: {
        getToken();
        STAPLTree *node = new STAPLTree(first);
        node->children.append(parseExpression());
        node->children.append(acceptToken(STAPL_TOKEN_COMMA) ? parseExpression() : nullptr);
        requireToken(STAPL_TOKEN_SEMICOLON);
        return node;
    }
    case STAPL_TOKEN_DRSCAN:
    case STAPL_TOKEN_IRSCAN: {
        getToken();
        STAPLTree *node = new STAPLTree(first);
        node->children.append(parseExpression());
        requireToken(STAPL_TOKEN_COMMA);
        node->children.append(parseExpression());
        STAPLTree *capture = nullptr, *compare = nullptr;
        // Reads a whole expression and checks its node afterwards. Parentheses leave no node of
        // their own, so a variable in parentheses passes as well.
        auto variable = [&] {
            STAPLTree *v = parseExpression();
            if (!isVariable(v))
                error(QStringLiteral("variable expected"));
            return v;
        };
        auto compareClause = [&] {
            STAPLTree *c = new STAPLTree(STAPL_TOKEN_COMPARE);
            c->children.append(parseExpression());
            requireToken(STAPL_TOKEN_COMMA);
            c->children.append(parseExpression());
            requireToken(STAPL_TOKEN_COMMA);
            c->children.append(variable());
            return c;
        };
        if (acceptToken(STAPL_TOKEN_COMMA)) {
            if (acceptToken(STAPL_TOKEN_CAPTURE)) {
                capture = new STAPLTree(STAPL_TOKEN_CAPTURE);
                capture->children.append(variable());
                if (acceptToken(STAPL_TOKEN_COMMA)) {
                    requireToken(STAPL_TOKEN_COMPARE);
                    compare = compareClause();
                }
            } else if (acceptToken(STAPL_TOKEN_COMPARE)) {
                compare = compareClause();
            } else {
                error(QStringLiteral("expected 'CAPTURE' or 'COMPARE'"));
            }
        }
        // Both entries are appended even when null: child 2 is the capture and child 3 the compare
        // clause, whichever was written.
        node->children.append(capture);
        node->children.append(compare);
        requireToken(STAPL_TOKEN_SEMICOLON);
        return node;
    }
    case STAPL_TOKEN_DRSTOP:
    case STAPL_TOKEN_IRSTOP: {
        getToken();
        // Stays in force after an error, so the node has a stop state in every case.
        STAPLToken stop = STAPL_TOKEN_IDLE;
        if (isStopState(token)) {
            stop = token;
            getToken();
        } else if (isSTAPLState(token)) {
            error(QStringLiteral("invalid stop state"));
        } else {
            error(QStringLiteral("expected JTAG state machine state"));
            if (token != STAPL_TOKEN_SEMICOLON)
                getToken();
        }
        requireToken(STAPL_TOKEN_SEMICOLON);
        STAPLTree *node = new STAPLTree(first);
        node->children.append(new STAPLTree(stop));
        return node;
    }
    case STAPL_TOKEN_STATE: {
        getToken();
        STAPLTree *last = nullptr;
        if (!isSTAPLState(token))
            error(QStringLiteral("bad state requested"));
        while (isSTAPLState(token)) {
            // Each state holds the one before it as its child, so the list is linked backwards:
            // "STATE RESET IDLE DRPAUSE;" gives DRPAUSE, then IDLE, then RESET, whose child is
            // null. The STATE node points to the last state, and the path has to be followed from
            // the innermost node outwards.
            STAPLTree *state = new STAPLTree(token);
            state->children.append(last);
            last = state;
            getToken();
        }
        requireToken(STAPL_TOKEN_SEMICOLON);
        STAPLTree *node = new STAPLTree(STAPL_TOKEN_STATE);
        node->children.append(last);
        return node;
    }
    case STAPL_TOKEN_PRINT: {
        getToken();
        STAPLTree *node = new STAPLTree(STAPL_TOKEN_PRINT);
        if (acceptToken(STAPL_TOKEN_SEMICOLON))
            return node;
        do {
            // Strings are taken here because parseExpression() has no case for them and would
            // report a bad expression.
            if (token == STAPL_TOKEN_STRING) {
                node->children.append(new STAPLTree(STAPL_TOKEN_STRING, tokenText));
                getToken();
            } else {
                node->children.append(parseExpression());
            }
        } while (acceptToken(STAPL_TOKEN_COMMA));
        requireToken(STAPL_TOKEN_SEMICOLON);
        return node;
    }
    case STAPL_TOKEN_WAIT:
        getToken();
        return parseWAIT();
    case STAPL_TOKEN_PUSH:
    case STAPL_TOKEN_POP:
        getToken();
        return nullptr;
    default:
        // Reached from the branches of an IF, which call parseStatement() without asking
        // isStatementStart() first.
        error(QStringLiteral("bad statement"));
        while (token != STAPL_TOKEN_SEMICOLON && token != STAPL_TOKEN_EOF)
            getToken();
        getToken();
        return nullptr;
    }
}

// WAIT [wait-state,] count CYCLES [, time USEC] [[,] end-state];  or  WAIT [wait-state,] time
// USEC [[,] end-state];  The node's children: the wait state, the cycle count, the time in
// microseconds and the end state, each null when not written.
STAPLTree *STAPLParser::parseWAIT()
{
    STAPLTree *node = new STAPLTree(STAPL_TOKEN_WAIT);
    STAPLTree *waitState = nullptr, *cycles = nullptr, *usec = nullptr, *endState = nullptr;
    if (isSTAPLState(token)) {
        if (isStopState(token)) {
            waitState = new STAPLTree(token);
            getToken();
        } else {
            error(QStringLiteral("invalid wait-state for WAIT"));
            getToken(); // dropped: the rest of the statement reads on
        }
        if (token != STAPL_TOKEN_SEMICOLON)
            requireToken(STAPL_TOKEN_COMMA);
    }
    STAPLTree *amount = parseExpression();
    if (acceptToken(STAPL_TOKEN_CYCLES)) {
        cycles = amount;
        if (token != STAPL_TOKEN_SEMICOLON) {
            requireToken(STAPL_TOKEN_COMMA);
            // In "WAIT 100 CYCLES, DRPAUSE;" the comma is followed by a state, so no time is read
            // and DRPAUSE is left for the end state below. In "WAIT 100 CYCLES, 5 USEC, DRPAUSE;"
            // the 5 becomes the time.
            if (!isSTAPLState(token)) {
                usec = parseExpression();
                requireToken(STAPL_TOKEN_USEC);
            }
        }
    } else {
        usec = amount;
        requireToken(STAPL_TOKEN_USEC);
    }
    acceptToken(STAPL_TOKEN_COMMA);
    if (isSTAPLState(token)) {
        if (isStopState(token)) {
            endState = new STAPLTree(token);
            getToken();
        } else {
            error(QStringLiteral("invalid end-state for WAIT"));
            getToken();
        }
    }
    requireToken(STAPL_TOKEN_SEMICOLON);
    node->children << waitState << cycles << usec << endState;
    return node;
}

// Called with the opening bracket already consumed. The second child of the result is the index
// expression, a RANGE node with both bounds in written order, or a RANGE node without children
// when the brackets are empty.
STAPLTree *STAPLParser::parseIndex(STAPLTree *name)
{
    const Nesting nesting(*this);
    if (!nesting.ok)
        return new STAPLTree(STAPL_TOKEN_LBRACKET, name, nullptr);
    STAPLTree *index;
    if (acceptToken(STAPL_TOKEN_RBRACKET)) {
        index = new STAPLTree(STAPL_TOKEN_RANGE);
    } else {
        index = parseExpression();
        if (acceptToken(STAPL_TOKEN_RANGE))
            index = new STAPLTree(STAPL_TOKEN_RANGE, index, parseExpression());
        requireToken(STAPL_TOKEN_RBRACKET);
    }
    return new STAPLTree(STAPL_TOKEN_LBRACKET, name, index);
}

// Levels: 0 primary, 1 prefix ! ~, 2 * / %, 3 + -, 4 << >>, 5 < <= > >=, 6 == !=, 7 &, 8 ^,
// 9 |, 10 &&, 11 ||; the binary levels are left-associative.
STAPLTree *STAPLParser::parseExpression(int level)
{
    // A binary level reads its operands one level down, so tighter operators end up deeper in the
    // tree. "1 + 2 * 3" becomes PLUS(1, MUL(2, 3)), and "8 - 4 - 2" becomes MINUS(MINUS(8, 4), 2)
    // because the loop below keeps wrapping what it has so far.
    if (level == 0) {
        switch (token) {
        case STAPL_TOKEN_NUMBER: {
            STAPLTree *node = new STAPLTree(STAPL_TOKEN_NUMBER);
            node->number = number;
            getToken();
            return node;
        }
        case STAPL_TOKEN_BIT_VECTOR: {
            STAPLTree *node = new STAPLTree(STAPL_TOKEN_BIT_VECTOR);
            node->value = constantValue;
            getToken();
            return node;
        }
        case STAPL_TOKEN_IDENTIFIER: {
            STAPLTree *node = new STAPLTree(STAPL_TOKEN_IDENTIFIER, tokenText);
            getToken();
            if (acceptToken(STAPL_TOKEN_LBRACKET))
                node = parseIndex(node);
            return node;
        }
        case STAPL_TOKEN_LPAREN: {
            const Nesting nesting(*this);
            if (!nesting.ok)
                return nullptr;
            getToken();
            STAPLTree *node = parseExpression(11);
            requireToken(STAPL_TOKEN_RPAREN);
            return node;
        }
        default:
            // The token is not consumed: in "X = ;" the semicolon is still there to end the
            // statement after the message.
            error(QStringLiteral("bad expression"));
            return nullptr;
        }
    }
    if (level == 1) {
        if (token == STAPL_TOKEN_NOT || token == STAPL_TOKEN_TILDE) {
            const Nesting nesting(*this);
            if (!nesting.ok)
                return nullptr;
            STAPLTree *node = new STAPLTree(token);
            getToken();
            node->children.append(parseExpression(0));
            return node;
        }
        return parseExpression(0);
    }
    STAPLTree *left = parseExpression(level - 1);
    // Each operator of a chain deepens the tree by one level: counted like any other nesting.
    int chain = 0;
    while (isOperatorOfLevel(token, level) && !m_abandoned) {
        // Counted before the call because enterNesting() raises m_nesting even when it fails; the
        // subtraction after the loop then matches exactly.
        ++chain;
        if (!enterNesting())
            break;
        const STAPLToken op = token;
        getToken();
        left = new STAPLTree(op, left, parseExpression(level - 1));
    }
    m_nesting -= chain;
    return left;
}
