// The shared data of the STAPL player: the token set (also the tags of syntax-tree nodes), the
// syntax tree with its procedure and data-block nodes, run-time values, name scopes, the two
// exceptions of the checker and interpreter, and the registry that owns every node.
#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>
#include <vector>

// One numbering for tokens and node tags. Append only: the numbers are part of the tree's
// contract with every stage of the player.
enum STAPLToken {
    STAPL_TOKEN_EOF = 0, STAPL_TOKEN_LABEL, STAPL_TOKEN_IDENTIFIER, STAPL_TOKEN_NUMBER,
    STAPL_TOKEN_BIT_VECTOR, STAPL_TOKEN_INTEGER_VECTOR, STAPL_TOKEN_STRING, STAPL_TOKEN_SEMICOLON,
    STAPL_TOKEN_ASSIGN, STAPL_TOKEN_EQ, STAPL_TOKEN_NE, STAPL_TOKEN_LE, STAPL_TOKEN_GE, STAPL_TOKEN_LT,
    STAPL_TOKEN_GT, STAPL_TOKEN_COMMA, STAPL_TOKEN_LBRACKET, STAPL_TOKEN_RBRACKET, STAPL_TOKEN_LPAREN,
    STAPL_TOKEN_RPAREN, STAPL_TOKEN_MUL, STAPL_TOKEN_DIV, STAPL_TOKEN_PLUS, STAPL_TOKEN_MINUS,
    STAPL_TOKEN_MOD, STAPL_TOKEN_AND, STAPL_TOKEN_ANDAND, STAPL_TOKEN_OR, STAPL_TOKEN_OROR,
    STAPL_TOKEN_NOT, STAPL_TOKEN_TILDE, STAPL_TOKEN_XOR, STAPL_TOKEN_SHL, STAPL_TOKEN_SHR,
    STAPL_TOKEN_RANGE, STAPL_TOKEN_COLON,
    // Keywords (36 to 106).
    STAPL_TOKEN_ACTION, STAPL_TOKEN_BOOLEAN, STAPL_TOKEN_CALL, STAPL_TOKEN_CRC, STAPL_TOKEN_DATA,
    STAPL_TOKEN_DRSCAN, STAPL_TOKEN_DRSTOP, STAPL_TOKEN_ENDDATA, STAPL_TOKEN_ENDPROC, STAPL_TOKEN_EXIT,
    STAPL_TOKEN_EXPORT, STAPL_TOKEN_FOR, STAPL_TOKEN_GOTO, STAPL_TOKEN_IF, STAPL_TOKEN_INTEGER,
    STAPL_TOKEN_IRSCAN, STAPL_TOKEN_IRSTOP, STAPL_TOKEN_NEXT, STAPL_TOKEN_NOTE, STAPL_TOKEN_POP,
    STAPL_TOKEN_POSTDR, STAPL_TOKEN_POSTIR, STAPL_TOKEN_PREDR, STAPL_TOKEN_PREIR, STAPL_TOKEN_PRINT,
    STAPL_TOKEN_PROCEDURE, STAPL_TOKEN_PUSH, STAPL_TOKEN_STATE, STAPL_TOKEN_TRST, STAPL_TOKEN_WAIT,
    STAPL_TOKEN_BOOL, STAPL_TOKEN_CAPTURE, STAPL_TOKEN_CHR, STAPL_TOKEN_COMPARE, STAPL_TOKEN_CYCLES,
    STAPL_TOKEN_INT, STAPL_TOKEN_MAX, STAPL_TOKEN_OPTIONAL, STAPL_TOKEN_RECOMMENDED,
    STAPL_TOKEN_REQUIRED, // 75: no keyword; the tag of an action item without a qualifier
    STAPL_TOKEN_STEP, STAPL_TOKEN_THEN, STAPL_TOKEN_TO, STAPL_TOKEN_USES, STAPL_TOKEN_USEC,
    STAPL_TOKEN_VECTOR, STAPL_TOKEN_VMAP, STAPL_TOKEN_FREQUENCY, STAPL_TOKEN_BEGIN, STAPL_TOKEN_END,
    STAPL_TOKEN_ELSE, STAPL_TOKEN_WHILE, STAPL_TOKEN_WEND, STAPL_TOKEN_REPEAT, STAPL_TOKEN_UNTIL,
    // The sixteen TAP controller states (91 to 106), contiguous.
    STAPL_TOKEN_RESET, STAPL_TOKEN_IDLE, STAPL_TOKEN_DRSELECT, STAPL_TOKEN_DRCAPTURE, STAPL_TOKEN_DRSHIFT,
    STAPL_TOKEN_DREXIT1, STAPL_TOKEN_DRPAUSE, STAPL_TOKEN_DREXIT2, STAPL_TOKEN_DRUPDATE,
    STAPL_TOKEN_IRSELECT, STAPL_TOKEN_IRCAPTURE, STAPL_TOKEN_IRSHIFT, STAPL_TOKEN_IREXIT1,
    STAPL_TOKEN_IRPAUSE, STAPL_TOKEN_IREXIT2, STAPL_TOKEN_IRUPDATE
};

inline bool isSTAPLState(int token)
{
    return token >= STAPL_TOKEN_RESET && token <= STAPL_TOKEN_IRUPDATE;
}

// A run-time value. The elements are implicitly shared: a copy keeps its bits when the value
// it was copied from changes (copy on write).
struct STAPLValue
{
    enum Type { Scalar = 0, IntegerArray = 1, BooleanArray = 2 };

    Type type = Scalar;
    std::int32_t scalar = 0;
    QList<std::int32_t> elements;
};

class STAPLTree;

// A name scope: upper-case names to the nodes that declare them.
struct STAPLContext
{
    QMap<QString, STAPLTree *> variables;
    QMap<QString, STAPLTree *> procedures;
    QMap<QString, STAPLTree *> labels;
    QMap<QString, STAPLTree *> dataBlocks;
};

// A node of the syntax tree. Every node registers itself with the registry, which owns it;
// children are non-owning and may be null where a construct is absent.
class STAPLTree
{
public:
    STAPLTree(STAPLToken tag, const QString &text);
    STAPLTree(STAPLToken tag, STAPLTree *first, STAPLTree *second);
    explicit STAPLTree(STAPLToken tag);
    virtual ~STAPLTree();
    STAPLTree(const STAPLTree &) = delete;
    STAPLTree &operator=(const STAPLTree &) = delete;

    // Lets a run-time type check tell procedure and data-block nodes from plain ones.
    virtual void forcePolymorphic() {}

    STAPLTree *child(int i) const { return i < children.size() ? children[i] : nullptr; }

    STAPLToken tag;
    std::int32_t number = 0;
    QString text;
    QList<STAPLTree *> children;
    STAPLValue value;
};

class STAPLProcedure : public STAPLTree
{
public:
    explicit STAPLProcedure(const QString &name) : STAPLTree(STAPL_TOKEN_PROCEDURE, name) {}
    STAPLContext context;
};

class STAPLDataBlock : public STAPLTree
{
public:
    explicit STAPLDataBlock(const QString &name) : STAPLTree(STAPL_TOKEN_DATA, name) {}
    STAPLContext context;
};

// The error of the checker and interpreter: the node being processed (null when none) and the
// message the driver reports.
struct STAPLException
{
    STAPLException(STAPLTree *tree, const QString &message) : tree(tree), message(message) {}
    STAPLTree *tree;
    QString message;
};

// The transfer of control of a GOTO, resolved by the block that holds the label.
struct STAPLTransfer
{
    explicit STAPLTransfer(const QString &label) : label(label) {}
    QString label;
};

// The process-wide owner of every node. One run at a time: the driver switches auto-deletion
// on when a run starts and clears the registry when it ends.
class STAPLTreeRegistry
{
public:
    static void add(STAPLTree *tree);
    static void setAutoDelete(bool on);
    // Deletes every node when auto-deletion is on, else forgets them.
    static void clear();
    static qsizetype count();
};
