// The value tree of the locals and globals windows and the call stack's rows on the simulator
// target, against gdb-multiarch on qemu-system-arm stopped at the same lines of the same
// programs: every row fully expanded, in each display mode, against gdb's print in the
// matching format; the names of the locals against info locals; which rows are marked changed
// between two stops against the values gdb prints at both; the call stack's frames, parameters
// and locations against bt and info args; and the data commands against gdb's (*p)++ and *p++.
#include "debugger/TextVariableView.h"
#include "debugger/symdbgif.h"
#include "ide/debugviews/CallStackRows.h"
#include "ide/debugviews/VariableTrees.h"
#include "ide/debugviews/tests/support/ViewsSupport.h"
#include "expr/NumberText.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>


using valueformat::DataCommand;

namespace {

// Opens every row that can be opened, until nothing more appears; arrays longer than `limit`
// stay closed.
void expandAll(VariableTree &tree, int limit = 64)
{
    for (int round = 0; round < 8; ++round) {
        std::vector<QString> closed;
        tree.forEach([&](VariableNode *n) {
            if (n->expandable && n->children.empty() && tree.getNumElements(n->expression) <= limit)
                closed.push_back(n->expression);
        });
        if (closed.empty())
            return;
        for (const QString &e : closed)
            tree.expand(tree.findDisplayed(e), [](int &) { return true; });
    }
}

struct Leaf {
    QString expression;
    ExpressionType value;
    unsigned size;
};

// The rows without children whose value is a number (the rows gdb's formats apply to).
std::vector<Leaf> numberLeaves(VariableTree &tree)
{
    std::vector<Leaf> leaves;
    tree.forEach([&](VariableNode *n) {
        const auto t = n->value.getType();
        if (n->children.empty() && (t == ExpressionType::Integer || t == ExpressionType::UInteger))
            leaves.push_back({n->expression, n->value, n->sizeInBytes});
    });
    return leaves;
}

// Our value text of a row in a mode.
QString textIn(VariableTree &tree, const QString &expression, int radix)
{
    VariableNode *n = tree.findDisplayed(expression);
    if (!n)
        return QStringLiteral("<no row>");
    tree.setNodeRadix(n, radix);
    return n->valueText;
}

// gdb's /c answer is "97 'a'": the code before the quote.
long long gdbCharCode(const QString &text)
{
    return text.section(QLatin1Char(' '), 0, 0).toLongLong();
}

// Ours in mode 1: the character itself for codes 32 to 126, else "\u" and four hex digits.
long long ourCharCode(const QString &text)
{
    if (text.startsWith(QLatin1String("\\u")) && text.size() == 6)
        return text.mid(2).toLongLong(nullptr, 16);
    return text.isEmpty() ? -1 : text.at(0).unicode();
}

const char *const formats[] = {"x", "o", "t", "d", "u", "c"};

// Compares every number row of the tree in the six modes with gdb's answers (six per leaf,
// in the order of `formats`, starting at `first`).
void compareRadixes(VariableTree &tree, const std::vector<Leaf> &leaves, const QStringList &gdb, qsizetype first)
{
    for (size_t i = 0; i < leaves.size(); ++i) {
        const Leaf &leaf = leaves[i];
        SCOPED_TRACE(leaf.expression.toStdString());
        for (int f = 0; f < 6; ++f) {
            const QString theirs = gdb.value(first + qsizetype(i) * 6 + f);
            QString ours;
            bool same = false;
            if (f == 5) {
                // Characters only for char-sized objects (gdb cuts wider ones to a char).
                if (leaf.size != 1)
                    continue;
                ours = textIn(tree, leaf.expression, valueformat::Ascii);
                // The character's code within the char's 8 bits.
                same = (ourCharCode(ours) & 0xff) == (gdbCharCode(theirs) & 0xff);
            } else {
                // gdb's /d reads every value as signed; the views' Decimal shows an unsigned
                // value unsigned, which is gdb's /u.
                const bool unsignedValue = leaf.value.getType() == ExpressionType::UInteger;
                const int radix = f == 0 ? 16 : f == 1 ? 8 : f == 2 ? 2 : f == 3 ? 10 : 11;
                if (f == 3 && unsignedValue)
                    continue;
                ours = textIn(tree, leaf.expression, radix);
                same = views::digits(ours) == views::digits(theirs);
            }
            EXPECT_TRUE(same) << "p/" << formats[f] << ": ours " << ours.toStdString() << ", gdb "
                              << theirs.toStdString();
        }
    }
}

QStringList radixCommands(const std::vector<Leaf> &leaves)
{
    QStringList commands;
    for (const Leaf &leaf : leaves)
        for (const char *f : formats)
            commands << QStringLiteral("print /%1 %2").arg(QLatin1String(f), leaf.expression);
    return commands;
}

// "name = value" entries of an info locals or info args list.
QStringList namesOf(const QString &list)
{
    QStringList names;
    for (const QString &entry : list.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        names << entry.section(QStringLiteral(" = "), 0, 0).trimmed();
    return names;
}

QStringList topNames(const VariableTree &tree)
{
    QStringList names;
    for (const auto &r : tree.roots())
        names << r->name;
    return names;
}

// Locals of the C program's inspect at both arrivals and of the C++ program's take: every row
// in every mode against gdb, and the top-level names against info locals.
TEST(ValueTreeGdb, LocalsRowsInEveryModeEqualGdb)
{
    for (const auto &[program, marker, arrivals] :
         {std::tuple{"c", "inspect-body", 2}, std::tuple{"cpp", "take-body", 2}}) {
        SCOPED_TRACE(program);
        views::StoppedSession s{QLatin1String(program), QLatin1String(marker)};
        ASSERT_TRUE(s.stopped);
        std::vector<std::unique_ptr<LocalsTree>> trees;
        std::vector<std::vector<Leaf>> leaves;
        std::vector<QStringList> commands;
        for (int a = 0; a < arrivals; ++a) {
            if (a > 0) {
                ASSERT_TRUE(s.next());
            }
            trees.push_back(std::make_unique<LocalsTree>());
            trees.back()->update(s.host.selectedFrame());
            expandAll(*trees.back());
            leaves.push_back(numberLeaves(*trees.back()));
            ASSERT_GE(leaves.back().size(), 3u);
            commands.push_back(QStringList{QStringLiteral("info locals")} + radixCommands(leaves.back()));
        }
        const auto theirs = views::askGdb(QLatin1String(program), QLatin1String(marker), commands);
        ASSERT_EQ(theirs.size(), size_t(arrivals));
        for (int a = 0; a < arrivals; ++a) {
            SCOPED_TRACE(a + 1);
            ASSERT_EQ(theirs[size_t(a)].lists.size(), 1);
            QStringList gdbNames = namesOf(theirs[size_t(a)].lists[0]);
            QStringList ours = topNames(*trees[size_t(a)]);
            gdbNames.sort();
            ours.sort();
            EXPECT_EQ(ours, gdbNames);
            compareRadixes(*trees[size_t(a)], leaves[size_t(a)], theirs[size_t(a)].values, 0);
        }
    }
}

// The rows that are marked changed after the second stop are exactly the rows whose value gdb
// prints differently at the two stops; the rest are unchanged.
TEST(ValueTreeGdb, ChangedRowsBetweenStopsAreThoseGdbSeesChange)
{
    views::StoppedSession s{QStringLiteral("c"), QStringLiteral("inspect-body")};
    ASSERT_TRUE(s.stopped);
    LocalsTree tree;
    tree.update(s.host.selectedFrame());
    expandAll(tree);
    const std::vector<Leaf> leaves = numberLeaves(tree);
    QStringList prints;
    for (const Leaf &leaf : leaves)
        prints << QStringLiteral("print /x ") + leaf.expression;
    ASSERT_TRUE(s.next());
    tree.update(s.host.selectedFrame());
    const auto theirs = views::askGdb(QStringLiteral("c"), QStringLiteral("inspect-body"), {prints, prints});
    ASSERT_EQ(theirs.size(), 2u);
    int changed = 0;
    for (size_t i = 0; i < leaves.size(); ++i) {
        SCOPED_TRACE(leaves[i].expression.toStdString());
        VariableNode *row = tree.findDisplayed(leaves[i].expression);
        ASSERT_NE(row, nullptr);
        const bool gdbChanged = theirs[0].values.value(qsizetype(i)) != theirs[1].values.value(qsizetype(i));
        EXPECT_EQ(row->state == VariableNode::Changed, gdbChanged);
        changed += gdbChanged;
        // A changed row marks every row above it.
        if (row->state == VariableNode::Changed) {
            for (VariableNode *p = row->parentItem; p; p = p->parentItem)
                EXPECT_EQ(p->state, VariableNode::Changed) << p->expression.toStdString();
        }
    }
    EXPECT_GT(changed, 3);
    EXPECT_LT(changed, int(leaves.size()));
}

// The program's globals: structures, arrays of structures, a union, bit fields, pointers, a
// string pointer, doubles and a 10,000-element array, against gdb's print of each row.
TEST(ValueTreeGdb, GlobalsRowsEqualGdb)
{
    views::StoppedSession s(QStringLiteral("c"), QStringLiteral("inspect-body"));
    ASSERT_TRUE(s.stopped);
    GlobalsTree tree;
    tree.update(s.host.selectedFrame());
    for (const char *name : {"origin", "shapes", "big", "sink", "depth_reached"})
        ASSERT_NE(tree.findDisplayed(QLatin1String(name)), nullptr) << name;
    expandAll(tree);
    EXPECT_TRUE(tree.findDisplayed(QStringLiteral("big"))->children.empty()) << "10,000 elements stay closed";
    std::vector<Leaf> leaves;
    QStringList floats;
    for (const Leaf &leaf : numberLeaves(tree))
        if (leaf.expression.startsWith(QLatin1String("shapes")) || leaf.expression.startsWith(QLatin1String("origin")))
            leaves.push_back(leaf);
    tree.forEach([&](VariableNode *n) {
        if (n->value.getType() == ExpressionType::Floating)
            floats << n->expression;
    });
    ASSERT_EQ(floats.size(), 2);
    QStringList commands = radixCommands(leaves);
    for (const QString &f : std::as_const(floats))
        commands << QStringLiteral("print ") + f;
    const auto theirs = views::askGdb(QStringLiteral("c"), QStringLiteral("inspect-body"), {commands});
    ASSERT_EQ(theirs.size(), 1u);
    compareRadixes(tree, leaves, theirs[0].values, 0);
    for (qsizetype i = 0; i < floats.size(); ++i) {
        // Floating values follow the default mode as decimal through "%g".
        VariableNode *row = tree.findDisplayed(floats[i]);
        tree.setNodeRadix(row, -1);
        EXPECT_EQ(row->valueText, theirs[0].values.value(qsizetype(leaves.size()) * 6 + i)) << floats[i].toStdString();
    }
}

// The call stack at the bottom of a 500-call recursion: one row per frame, outermost first,
// with the functions and lines of gdb's bt; and at inspect, the parameter texts against
// info args of each frame.
TEST(ValueTreeGdb, CallStackRowsEqualBacktrace)
{
    {
        views::StoppedSession s(QStringLiteral("c"), QStringLiteral("recurse-base"));
        ASSERT_TRUE(s.stopped);
        const auto theirs = views::askGdb(QStringLiteral("c"), QStringLiteral("recurse-base"), {{}});
        ASSERT_EQ(theirs.size(), 1u);
        std::vector<session::FrameRecord> gdbFrames = theirs[0].frames;
        SymbolicDebuggerInterface *d = &s.sim->debugger;
        const int n = d->numcalls();
        // The debugger lists at most "Maximum Backtrace Calls" + 1 frames, the innermost; the
        // recording has gdb's innermost frames.
        ASSERT_EQ(n, 101);
        ASSERT_GE(gdbFrames.size(), 20u);
        for (int row = 0; row < n; ++row) {
            const int index = n - 1 - row; // the first row is the outermost frame
            if (size_t(index) >= gdbFrames.size())
                continue;
            const CallStackRow r = CallStackRow::locate(d, index);
            const session::FrameRecord &g = gdbFrames[size_t(index)];
            EXPECT_EQ(session::bareName(r.function), g.function) << "row " << row;
            EXPECT_EQ(r.fileText(), QStringLiteral("%1 : %2").arg(g.file).arg(g.line)) << "row " << row;
        }
    }
    views::StoppedSession s(QStringLiteral("c"), QStringLiteral("inspect-body"));
    ASSERT_TRUE(s.stopped);
    SymbolicDebuggerInterface *d = &s.sim->debugger;
    QStringList commands;
    for (int f = 0; f < d->numcalls(); ++f) {
        if (f > 0)
            commands << QStringLiteral("up %1").arg(f);
        commands << QStringLiteral("info args");
        if (f > 0)
            commands << QStringLiteral("down %1").arg(f);
    }
    const auto theirs = views::askGdb(QStringLiteral("c"), QStringLiteral("inspect-body"), {commands});
    ASSERT_EQ(theirs.size(), 1u);
    ASSERT_EQ(theirs[0].lists.size(), d->numcalls());
    for (int f = 0; f < d->numcalls(); ++f) {
        const CallStackRow r = CallStackRow::locate(d, f);
        // Parameters as name=value pairs; gdb's "c = 97 'a'" is the character's code in decimal
        // and its pointers carry the symbol they point at.
        QStringList gdbPairs;
        for (const QString &entry : theirs[0].lists[f].split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            QString value = entry.section(QStringLiteral(" = "), 1);
            value.remove(QRegularExpression(QStringLiteral(" (<[^>]*>|'[^']*')$")));
            gdbPairs << entry.section(QStringLiteral(" = "), 0, 0) + QLatin1Char('=') + value;
        }
        const QString ours = r.functionText(d);
        if (gdbPairs.isEmpty() && !r.located)
            continue;
        // Mode 16 is the default: gdb's decimal integers are compared by value.
        QStringList ourPairs = ours.mid(ours.indexOf(QLatin1Char('(')) + 1).chopped(1).split(QStringLiteral(", "),
                                                                                            Qt::SkipEmptyParts);
        ASSERT_EQ(ourPairs.size(), gdbPairs.size()) << ours.toStdString();
        for (qsizetype i = 0; i < ourPairs.size(); ++i) {
            const QString name = ourPairs[i].section(QLatin1Char('='), 0, 0);
            const QString value = ourPairs[i].section(QLatin1Char('='), 1);
            EXPECT_EQ(name, gdbPairs[i].section(QLatin1Char('='), 0, 0));
            const QString g = gdbPairs[i].section(QLatin1Char('='), 1);
            const unsigned long long gv =
                g.startsWith(QLatin1String("0x")) ? g.mid(2).toULongLong(nullptr, 16) : quint64(g.toLongLong());
            const unsigned long long ov = value.mid(2).toULongLong(nullptr, 16);
            const int bits = (value.size() - 2) * 4;
            const unsigned long long mask = bits >= 64 ? ~0ull : (1ull << bits) - 1;
            EXPECT_EQ(ov, gv & mask) << name.toStdString() << ": ours " << value.toStdString() << ", gdb "
                                     << g.toStdString();
        }
    }
}

// The increment command on the row of a dereferenced pointer changes the object, as gdb's
// (*p)++ does, and leaves the pointer alone; the unparenthesised *p++ would move the pointer.
TEST(ValueTreeGdb, DataCommandsChangeTheObjectNotThePointer)
{
    views::StoppedSession s(QStringLiteral("c"), QStringLiteral("inspect-body"));
    ASSERT_TRUE(s.stopped);
    LocalsTree tree;
    tree.update(s.host.selectedFrame());
    tree.expand(tree.findDisplayed(QStringLiteral("p")), nullptr);
    VariableNode *pointee = tree.findDisplayed(QStringLiteral("(*p)"));
    ASSERT_NE(pointee, nullptr);
    SymbolicDebuggerInterface *d = &s.sim->debugger;
    ExpressionContext ctx;
    ctx.frame = s.host.selectedFrame();
    const auto valueOf = [&](const QString &expression) {
        TextVariableView text(16, 0, false, false, true, false, "%g", true, false, false);
        ctx.frame = s.host.selectedFrame();
        EXPECT_TRUE(d->evaluateExpression(ctx, expression, expression, &text));
        return text.text;
    };
    const QString before = valueOf(QStringLiteral("p"));

    for (DataCommand c : {DataCommand::Increment, DataCommand::Increment, DataCommand::Increment,
                          DataCommand::Invert, DataCommand::Negate})
        tree.dataCommand(pointee, c);
    const QString p = valueOf(QStringLiteral("p"));
    const QString object = valueOf(QStringLiteral("values[1]"));

    const auto theirs = views::askGdb(
        QStringLiteral("c"), QStringLiteral("inspect-body"),
        {{QStringLiteral("print (*p)++"), QStringLiteral("print (*p)++"), QStringLiteral("print (*p)++"),
          QStringLiteral("print (*p)=~(*p)"), QStringLiteral("print (*p)=-(*p)"), QStringLiteral("print /x p"),
          QStringLiteral("print values[1]"), QStringLiteral("print *p++"), QStringLiteral("print /x p")}});
    ASSERT_EQ(theirs.size(), 1u);
    QStringList g = theirs[0].values;
    ASSERT_EQ(g.size(), 9);
    g.removeAt(4);
    EXPECT_EQ(g[5], QStringLiteral("2")) << "gdb's object after the five commands";
    EXPECT_EQ(views::digits(p), views::digits(g[4]));
    EXPECT_EQ(p, before) << "the pointer did not move";
    EXPECT_EQ(qint32(object.toUInt(nullptr, 16)), g[5].toInt()) << object.toStdString();
    EXPECT_NE(g[7], g[4]) << "gdb: *p++ moves the pointer";
    // The rows show the new value after the refresh the command asks for.
    tree.update(s.host.selectedFrame());
    EXPECT_EQ(tree.findDisplayed(QStringLiteral("values"))->state, VariableNode::Unchanged);
}

} // namespace

namespace {

// A watch that cannot be evaluated shows why, in gdb's words ("No symbol \"nosuchname\" in
// current context.", as gdb's print says over the same program), not a bare "cannot evaluate";
// registers by gdb's $ names have gdb's values.
TEST(ValueTreeGdb, WatchRowsSayWhyAnExpressionHasNoValue)
{
    views::StoppedSession s(QStringLiteral("c"), QStringLiteral("inspect-body"));
    ASSERT_TRUE(s.stopped);
    const dravo::test::ToolResult gdb = dravo::test::runTool(
        QStringLiteral("gdb-multiarch"), {"-nx", "-batch", "-ex", "print nosuchname", views::program(QStringLiteral("c"))});
    const QString message = QString::fromUtf8(gdb.err).trimmed();
    ASSERT_EQ(message, QStringLiteral("No symbol \"nosuchname\" in current context."));
    WatchTree tree;
    tree.addWatch(QStringLiteral("nosuchname"));
    tree.addWatch(QStringLiteral("$sp"));
    tree.update(s.host.selectedFrame());
    VariableNode *missing = nullptr, *sp = nullptr;
    for (const auto &r : tree.roots()) {
        if (r->expression == QLatin1String("nosuchname"))
            missing = r.get();
        if (r->expression == QLatin1String("$sp"))
            sp = r.get();
    }
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->valueText, message);
    ASSERT_NE(sp, nullptr);
    const auto theirs = views::askGdb(QStringLiteral("c"), QStringLiteral("inspect-body"), {{QStringLiteral("print /x $sp")}});
    ASSERT_EQ(theirs.size(), 1u);
    ASSERT_EQ(theirs[0].values.size(), 1);
    EXPECT_EQ(sp->value.getUInteger() & 0xFFFFFFFFu, theirs[0].values[0].mid(2).toUInt(nullptr, 16)) << sp->valueText.toStdString();
}

} // namespace

namespace {

// The members of a watched *s are C's members of the object, (*s).weight, not *(s.weight): the
// Set To One command reaches the member, as gdb's "print (*s).weight = 1" does.
TEST(ValueTreeGdb, MembersOfADereferencedPointerAreTheObjectsMembers)
{
    views::StoppedSession s(QStringLiteral("c"), QStringLiteral("inspect-body"));
    ASSERT_TRUE(s.stopped);
    WatchTree tree;
    tree.addWatch(QStringLiteral("*s"));
    tree.update(s.host.selectedFrame());
    VariableNode *object = tree.findDisplayed(QStringLiteral("*s"));
    ASSERT_NE(object, nullptr);
    tree.expand(object, nullptr);
    VariableNode *weight = nullptr;
    for (const auto &c : object->children)
        if (c->name == QLatin1String("weight"))
            weight = c.get();
    ASSERT_NE(weight, nullptr);
    EXPECT_EQ(weight->expression, QStringLiteral("(*s).weight"));
    tree.dataCommand(weight, DataCommand::SetToOne);
    SymbolicDebuggerInterface *d = &s.sim->debugger;
    ExpressionContext ctx;
    ctx.frame = s.host.selectedFrame();
    ExpressionType after;
    ASSERT_TRUE(d->evaluateExpression(ctx, QStringLiteral("s->weight"), after));
    after.evaluate();
    const auto theirs = views::askGdb(QStringLiteral("c"), QStringLiteral("inspect-body"),
                                      {{QStringLiteral("print (*s).weight = 1"), QStringLiteral("print s->weight")}});
    ASSERT_EQ(theirs.size(), 1u);
    ASSERT_EQ(theirs[0].values.size(), 2);
    EXPECT_EQ(QString::fromLatin1(toStringFromDouble(after.getFloating(), "%g")), theirs[0].values[1]);
}

} // namespace
