/*
 * Frees a syntax tree and renders it as text. Both walks start at one node and follow its four
 * child slots, and both treat child 1 of a switch specially, because the clause chain in child 2
 * reaches the same node. The destructor uses a work list, while the dump recurses and passes down
 * the code object whose number table the literals index.
 */
#include "script/ESNode.h"

#include "script/ESCode.h"
#include "script/ESLexer.h"
#include "script/ESString.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <vector>

// Statement lists and element chains nest as deep as they are long, so the tree is freed with
// a work list instead of recursion: every node deleted here has no children left.
ESNode::~ESNode()
{
    std::vector<ESNode *> pending;
    auto detach = [&pending](ESNode *n) {
        for (int i = 0; i < 4; ++i) {
            ESNode *c = n->child[i];
            // The slot is cleared before the child is deleted, so the child's own destructor finds
            // nothing to free and the recursion stays one level deep.
            n->child[i] = nullptr;
            // Queuing the default clause here as well would delete it twice.
            if (c && !(n->kind == T_SWITCH && i == 1))
                pending.push_back(c);
        }
    };
    detach(this);
    while (!pending.empty()) {
        ESNode *n = pending.back();
        pending.pop_back();
        detach(n);
        delete n;
    }
}

namespace {

QString kindName(int kind)
{
    switch (kind) {
    case T_IDENT: return QStringLiteral("ident");
    case T_STRING: return QStringLiteral("string");
    case T_FUNCTION: return QStringLiteral("function");
    case T_ARRAYINIT: return QStringLiteral("array");
    case T_OBJECTINIT: return QStringLiteral("object");
    case T_CALL: return QStringLiteral("call");
    case T_NEW: return QStringLiteral("new");
    case T_NEG: return QStringLiteral("neg");
    case T_POS: return QStringLiteral("pos");
    case T_POSTINC: return QStringLiteral("post++");
    case T_POSTDEC: return QStringLiteral("post--");
    case T_FORIN: return QStringLiteral("forin");
    case T_LABEL: return QStringLiteral("label");
    case T_HOLE: return QStringLiteral("hole");
    case T_TRUE: return QStringLiteral("true");
    case T_FALSE: return QStringLiteral("false");
    case T_NULL: return QStringLiteral("null");
    default: return ESLexer::tokname(kind);
    }
}

QString quoted(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            out += QLatin1Char('\\') + c;
        else if (c.unicode() < 32 || c.unicode() > 126)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

QString dumpNode(const ESNode *n, const ESCode *code)
{
    if (!n)
        return QStringLiteral("nil");
    switch (n->kind) {
    case T_NUMBER: {
        const size_t i = size_t(n->number);
        // Without a usable table entry the index itself is printed, such as #3.
        if (!code || i >= code->numbers.size())
            return QStringLiteral("#%1").arg(i);
        // Prints the fewest digits that read back as the same double.
        return QString::number(code->numbers[i], 'g', QLocale::FloatingPointShortest);
    }
    case T_IDENT:
        return n->name ? n->name->text : QStringLiteral("?");
    case T_STRING:
        return quoted(n->name ? n->name->text : QString());
    case T_THIS:
    case T_TRUE:
    case T_FALSE:
    case T_NULL:
    case T_HOLE:
        return kindName(n->kind);
    default:
        break;
    }
    QStringList parts{kindName(n->kind)};
    if (n->name && n->kind != T_IDENT)
        parts << n->name->text;
    // The dash holds the name's place, so the body is not taken for a name.
    if (n->kind == T_FUNCTION && !n->name)
        parts << QStringLiteral("-");
    // Literals in a function body index that function's own number table, not the enclosing one.
    const ESCode *inner = n->kind == T_FUNCTION ? n->code : code;
    // A statement list always shows both parts.
    int last = n->kind == ';' ? 1 : -1;
    // Finds the last child present, so trailing nulls are dropped but gaps before it print as nil:
    // a T_FORIN node gives (forin left object nil body).
    for (int i = 0; i < 4; ++i) {
        if (n->child[i] && !(n->kind == T_SWITCH && i == 1))
            last = std::max(last, i);
    }
    for (int i = 0; i <= last; ++i) {
        // Only a marker is printed, since the clause appears in full within child 2.
        if (n->kind == T_SWITCH && i == 1)
            parts << (n->child[1] ? QStringLiteral("#default") : QStringLiteral("nil"));
        else
            parts << dumpNode(n->child[i], inner);
    }
    return QLatin1Char('(') + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
}

} // namespace

QString ESNode::dump(const ESCode *code) const
{
    return dumpNode(this, code);
}
