// The rules of the value tree, the display modes and the autos scanner, driven through the
// builder operations the debugger's evaluator calls.
#include "ide/debugviews/DebugViewsHost.h"
#include "ide/debugviews/ValueFormat.h"
#include "ide/debugviews/VariableTrees.h"

#include <gtest/gtest.h>

#include <QDomDocument>

using valueformat::DataCommand;

namespace {

// A marker at an address; equal addresses are the same object.
class AddressMarker : public MarkerType
{
public:
    explicit AddressMarker(unsigned address) : address(address) {}
    // Pads to eight hex digits, so address 0x100 reads "0x00000100".
    QString getValueAsString() override { return QStringLiteral("0x%1").arg(address, 8, 16, QLatin1Char('0')); }
    ExpressionType getValue() override { return ExpressionType((unsigned long long)address, 4u); }
    // Two markers made separately for one address compare equal, which is how a later update
    // recognises an object that it described before with another marker instance.
    bool equiv(const MarkerType *other) const override
    {
        // The cast gives null for a null pointer and for a marker of another class, so both count
        // as a different object.
        auto *o = dynamic_cast<const AddressMarker *>(other);
        return o && o->address == address;
    }
    bool lt(const MarkerType *other) const override
    {
        // A null or foreign marker is never ordered after this one; only two address markers are
        // compared, and as unsigned addresses.
        auto *o = dynamic_cast<const AddressMarker *>(other);
        return o && address < o->address;
    }
    // Edits through the marker are ignored: the values of these tests live in the fields of
    // ReplayTree.
    void setValue(const QString &) override {}
    unsigned address;
};

// Four bytes wide, which gives the hexadecimal text its eight digits: 30 reads "0x0000001e".
ExpressionType integer(long long v)
{
    return ExpressionType(v, 4u);
}

// A tree whose update replays a fixed description: a structure s {a, b[2]} and an int n.
class ReplayTree : public WatchTree
{
public:
    // Plays the part of the target's memory: a test assigns one of these between two updates to
    // imitate a value that changed between stops.
    int a = 1, b0 = 2, b1 = 3, n = 7;
    // Address of s and of its first member a; b starts at +4 and b[1] is at +8, so the three ints
    // fill the 12 bytes given for s.
    unsigned sAddress = 0x100;
    // Makes the calls of an evaluator: each begin is matched by an end, and before describing
    // members it asks the tree whether they are wanted. What appears below s and s.b is thus
    // decided by the interpretations set on the tree.
    void describe()
    {
        void *h = beginObject("s", "s", ExpressionType(QStringLiteral("@0x100"), 4), "struct S", new AddressMarker(sAddress), 12);
        // False until a test has set an interpretation for "s", so a new tree gets the structure's
        // row without members.
        if (getStructEvalMode("s", "struct S")) {
            addPrimitive("a", "s.a", integer(a), "int", new AddressMarker(sAddress));
            // Goes in as the array's real length and may come back smaller: with a remembered
            // count of 1, only b[0] is described below.
            unsigned count = 2;
            void *ha = beginArray("b", "s.b", ExpressionType(QStringLiteral("@0x104"), 4), "int[2]", new AddressMarker(sAddress + 4), 8);
            if (getArrayEvalMode("s.b", "int[2]", count) == ShowArray) {
                addPrimitive("[0]", "s.b[0]", integer(b0), "int", new AddressMarker(sAddress + 4));
                if (count > 1)
                    addPrimitive("[1]", "s.b[1]", integer(b1), "int", new AddressMarker(sAddress + 8));
            }
            endArray(ha);
        }
        // Reached whether or not the members were described, so that n, which follows, is added at
        // the top level and not inside s.
        endObject(h);
        addPrimitive("n", "n", integer(n), "int", new AddressMarker(0x50));
    }
    // The frame is not used, so the tests can pass null. The order matters: invalidate opens the
    // new round, describe reports again what still exists, and cleanup then drops what was not
    // reported.
    void update(Frame *) override
    {
        invalidate();
        describe();
        cleanup();
    }
};

// Flattens the tree into one text per row, in display order: a dot per level of depth, the
// expression, and the state as a number. "..s.b[1]:1" is a row two levels down that is marked
// changed; 0 is an unchanged one.
QStringList states(VariableTree &tree)
{
    QStringList out;
    tree.forEach([&](VariableNode *n) {
        out << QStringLiteral("%1%2:%3").arg(QString(n->depth(), QLatin1Char('.')), n->expression).arg(int(n->state));
    });
    return out;
}

TEST(VariableTree, ChangesMarkTheRowAndItsAncestorsOnly)
{
    ReplayTree t;
    t.update(nullptr);
    // Structures and arrays first appear collapsed: no members.
    EXPECT_EQ(states(t), (QStringList{"s:0", "n:0"}));
    // Interpretations are kept by expression and not by row, so the one for s.b can be set while
    // s.b has no row yet. Both take effect at the next update.
    t.setInterpretation("s", VariableTree::Structure, VariableListBuilder::Dereference, 0);
    t.setInterpretation("s.b", VariableTree::Array, VariableListBuilder::ShowArray, 2);
    t.update(nullptr);
    // Rows that appear because their parent was opened are not changes: they start at 0 and leave
    // s at 0.
    EXPECT_EQ(states(t), (QStringList{"s:0", ".s.a:0", ".s.b:0", "..s.b[0]:0", "..s.b[1]:0", "n:0"}));
    t.update(nullptr);
    EXPECT_EQ(states(t), (QStringList{"s:0", ".s.a:0", ".s.b:0", "..s.b[0]:0", "..s.b[1]:0", "n:0"}));
    // Only b[1] differs at the next update, 3 before and 30 after. The mark climbs from s.b[1] to
    // s.b and s, while the siblings s.a and s.b[0] and the unrelated n stay at 0.
    t.b1 = 30;
    t.update(nullptr);
    EXPECT_EQ(states(t), (QStringList{"s:1", ".s.a:0", ".s.b:1", "..s.b[0]:0", "..s.b[1]:1", "n:0"}));
    // The row keeps the value of the stop before, next to the new one.
    EXPECT_EQ(t.findDisplayed("s.b[1]")->previousValue.getInteger(), 3);
    EXPECT_EQ(t.findDisplayed("s.b[1]")->valueText, QStringLiteral("0x0000001e"));
    // The next stop with the same values clears the marks.
    t.update(nullptr);
    EXPECT_EQ(states(t), (QStringList{"s:0", ".s.a:0", ".s.b:0", "..s.b[0]:0", "..s.b[1]:0", "n:0"}));
}

TEST(VariableTree, ARedefinedRowDropsItsChildrenAndKeepsItsNeighbours)
{
    ReplayTree t;
    // Set before the first update, so s already has its members when the redefinition comes and
    // there are children to drop.
    t.setInterpretation("s", VariableTree::Structure, VariableListBuilder::Dereference, 0);
    t.update(nullptr);
    // The node pointers are kept to check identity below: the rows must be reused, not replaced by
    // equal ones.
    VariableNode *n = t.findDisplayed("n");
    VariableNode *s = t.findDisplayed("s");
    // The same name at another address (another function's local): redefined in place.
    t.invalidate();
    // The name and type match the old s, but the marker does not: 0x900 against 0x100. No members
    // are described this time, so the old children have nothing to renew them.
    t.beginObject("s", "s", ExpressionType(), "struct S", new AddressMarker(0x900), 12);
    t.endObject(nullptr);
    // Same address and same value as in the first update, so n must come through as unchanged
    // although its neighbour was redefined.
    t.addPrimitive("n", "n", integer(7), "int", new AddressMarker(0x50));
    t.cleanup();
    EXPECT_EQ(t.findDisplayed("s"), s);
    EXPECT_EQ(s->state, VariableNode::Changed);
    EXPECT_TRUE(s->children.empty());
    EXPECT_EQ(t.findDisplayed("s.a"), nullptr);
    EXPECT_EQ(t.findDisplayed("n"), n);
    EXPECT_EQ(n->state, VariableNode::Unchanged);
}

TEST(VariableTree, PendingRowsCountAsChangedAndEntriesOutliveRows)
{
    ReplayTree t;
    // A row made by hand needs addDisplayed as well: that enters it under its expression, where
    // the builder calls look for an existing row to fill.
    VariableNode *row = t.createRow(VariableNode::Pending, Path(), 0, "n", "n", QString(), -1);
    t.addDisplayed(row);
    t.addPrimitive("n", "n", ExpressionType(), "int", nullptr);
    EXPECT_EQ(row->state, VariableNode::Changed) << "a Pending row's first evaluation is a change";

    // The choices for an array stay when its row goes, and come back with the next row.
    t.update(nullptr);
    t.setInterpretation("s", VariableTree::Structure, VariableListBuilder::Dereference, 0);
    // Asks for one element of the two that describe offers, so that the count can be recognised
    // when the row returns.
    t.setInterpretation("s.b", VariableTree::Array, VariableListBuilder::ShowArray, 1);
    t.setRadix("s.b", valueformat::Octal);
    t.update(nullptr);
    // Takes away the row only. The entry for "s.b", with its mode, count and radix, stays for the
    // next row of that expression.
    t.removeRow(t.findDisplayed("s.b"));
    ASSERT_EQ(t.findDisplayed("s.b"), nullptr);
    t.update(nullptr);
    VariableNode *b = t.findDisplayed("s.b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->radix, valueformat::Octal);
    EXPECT_EQ(b->children.size(), 1u) << "the remembered count";
    // An expression that leaves the scope goes with its entry.
    t.invalidate();
    // Only n is reported in this round. Since s is missing, cleanup removes its entry too, and
    // nothing chosen for it is remembered.
    t.addPrimitive("n", "n", integer(7), "int", new AddressMarker(0x50));
    t.cleanup();
    EXPECT_EQ(t.displayed.count("s"), 0u);
    EXPECT_EQ(t.displayed.count("n"), 1u);
}

TEST(VariableTree, ARowReadAgainAfterAFailedReadIsEditableAgain)
{
    // A watch whose value could not be read (a probe's read still to come) shows the failure
    // and cannot be edited; read again, its value can be edited as before, unless it is a
    // string or an array.
    struct Case {
        const char *what;
        ExpressionType value;
        bool array;
        bool editable;
    };
    const Case cases[] = {
        {"an int", integer(5), false, true},
        {"a string", ExpressionType(QStringLiteral("text"), 4), false, false},
        {"an array", ExpressionType(QStringLiteral("@0x104"), 4), true, false},
    };
    for (const Case &c : cases) {
        ReplayTree t;
        VariableNode *row = t.createRow(VariableNode::Pending, Path(), 0, "v", "v", QString(), -1);
        t.addDisplayed(row);
        // A first good read, which makes the row editable, so that the loss and the return of that
        // property can both be seen.
        t.addPrimitive("v", "v", integer(1), "int", new AddressMarker(0x50));
        ASSERT_TRUE(row->valueEditable) << c.what;
        // The failed read, as the watch tree's update marks it.
        row->state = VariableNode::Pending;
        row->valueEditable = false;
        // An array reaches the row through the begin and end calls, not through addPrimitive, so
        // both ways have to restore the flag correctly.
        if (c.array)
            t.endArray(t.beginArray("v", "v", c.value, "int", new AddressMarker(0x50), 8));
        else
            t.addPrimitive("v", "v", c.value, "int", new AddressMarker(0x50));
        EXPECT_EQ(row->valueEditable, c.editable) << c.what;
        // The Pending state alone makes this a change, whatever value was read before the failure.
        EXPECT_EQ(row->state, VariableNode::Changed) << c.what;
    }
}

// Each newGeneration ages the rows by one, and a row that is found again is set back to 0. With n
// renewed each time, s is at 1 after the first scan and survives trimGeneration(2); after the
// second it is at 2 and goes. A limit of 0 removes even the rows just renewed.
TEST(VariableTree, GenerationsKeepTheRowsOfTheLastTwoScans)
{
    ReplayTree t;
    t.update(nullptr);
    t.newGeneration();
    t.findDisplayed("n")->generation = 0;
    t.trimGeneration(2);
    EXPECT_EQ(t.roots().size(), 2u);
    t.newGeneration();
    t.findDisplayed("n")->generation = 0;
    t.trimGeneration(2);
    EXPECT_EQ(states(t), QStringList{"n:0"});
    EXPECT_EQ(t.displayed.count("s"), 0u) << "a trimmed row loses its entry";
    t.trimGeneration(0);
    EXPECT_TRUE(t.roots().empty());
}

TEST(VariableTree, SortOrder)
{
    ReplayTree t;
    // The rows of this test are handed straight to compare, so they need no entry among the
    // displayed expressions.
    VariableNode *blank = t.createRow(VariableNode::Unchanged, Path(), 0, QString(), QString(), QString(), -1);
    VariableNode *reg = t.createRow(VariableNode::Unchanged, Path(), 0, "r0", "r0", QString(), -1);
    VariableNode *high = t.createRow(VariableNode::Unchanged, Path(), 0, "alpha", "alpha", QString(), -1);
    // The addresses run against the alphabet: alpha is at 0x200 and zeta at 0x100, so sorting by
    // name and by address must give opposite results.
    high->marker = std::make_unique<AddressMarker>(0x200);
    VariableNode *low = t.createRow(VariableNode::Unchanged, Path(), 0, "zeta", "zeta", QString(), -1);
    low->marker = std::make_unique<AddressMarker>(0x100);
    struct Case {
        const VariableNode *a, *b;
        bool byName;
        int expected;
    };
    // The blank row comes last in either order. By address, a row without marker, such as a
    // register, precedes those with one; by name the markers do not count, so alpha precedes zeta.
    for (const Case &c : {Case{blank, reg, true, 1}, Case{reg, blank, false, -1}, Case{reg, low, false, -1},
                          Case{low, high, false, -1}, Case{high, low, false, 1}, Case{high, low, true, -1},
                          Case{low, low, false, 0}})
        EXPECT_EQ(VariableTree::compare(c.a, c.b, c.byName), c.expected) << c.a->name.toStdString() << " "
                                                                          << c.b->name.toStdString();
}

TEST(ValueFormat, ModesAndTexts)
{
    // A text that is no known mode falls back to octal, as "nonsense" shows.
    for (const auto &[text, mode] : {std::pair{"Hexadecimal", 16}, {"Decimal", 10}, {"Binary", 2},
                                     {"Unsigned Decimal", 11}, {"ASCII", 1}, {"Octal", 8}, {"nonsense", 8}})
        EXPECT_EQ(valueformat::displayModeOf(QLatin1String(text)), mode) << text;
    const ExpressionType f(2.5, 8u);
    // The radix -1 means the default mode, here 16, which a floating value does not follow.
    EXPECT_EQ(valueformat::valueString(f, -1, 16, "%g"), QStringLiteral("2.5")) << "floats follow decimal";
    // Asked for explicitly, hexadecimal shows the bytes of the double: 2.5 is 1.25 times 2, which
    // gives the exponent bits 0x400 and a fraction starting with 4.
    EXPECT_EQ(valueformat::valueString(f, 16, 16, "%g"), QStringLiteral("0x4004000000000000"));
    const ExpressionType minus(-1ll, 1u);
    // Unsigned decimal is cut to the value's own size: -1 in one byte is 0xff, hence 255 and not a
    // 32-bit or 64-bit maximum.
    EXPECT_EQ(valueformat::valueString(minus, 11, 16, "%g"), QStringLiteral("255"));
    EXPECT_EQ(valueformat::valueString(minus, 10, 16, "%g"), QStringLiteral("-1"));
    EXPECT_EQ(valueformat::valueString(ExpressionType(65ll, 1u), 1, 16, "%g"), QStringLiteral("A"));
    EXPECT_EQ(valueformat::formattedValueString(ExpressionType(true), "#000000"), QStringLiteral("true"));
    // The tip's rows in their order (the default switches: decimal, hexadecimal, binary, ASCII).
    const QString rows = valueformat::formattedValueString(ExpressionType(66ll, 1u), "#123456");
    EXPECT_EQ(rows.count(QStringLiteral("<tr>")), 4);
    EXPECT_LT(rows.indexOf(QStringLiteral("decimal")), rows.indexOf(QStringLiteral("hexadecimal")));
    EXPECT_LT(rows.indexOf(QStringLiteral("hexadecimal")), rows.indexOf(QStringLiteral("binary")));
    EXPECT_LT(rows.indexOf(QStringLiteral("binary")), rows.indexOf(QStringLiteral("ASCII")));
    EXPECT_TRUE(rows.contains(QStringLiteral("color=\"#123456\"")));
}

// The data commands keep the row's expression whole: for *p the increment is (*p)++, which
// increments the object, where *p++ would move the pointer.
TEST(ValueFormat, DataCommandsParenthesiseTheExpression)
{
    for (const auto &[command, text] :
         {std::pair{DataCommand::SetToZero, "(*p)=0"}, {DataCommand::SetToOne, "(*p)=1"},
          {DataCommand::Increment, "(*p)++"}, {DataCommand::Decrement, "(*p)--"},
          {DataCommand::Invert, "(*p)=~(*p)"}, {DataCommand::Negate, "(*p)=-(*p)"}})
        EXPECT_EQ(valueformat::dataCommandText(command, "*p"), QLatin1String(text));
    // Without the parentheses, ~a[i]+1 would invert a[i] alone: for a[i] = 1 that is -1, while
    // ~(a[i]+1) is -3.
    EXPECT_EQ(valueformat::dataCommandText(DataCommand::Invert, "a[i]+1"), QStringLiteral("(a[i]+1)=~(a[i]+1)"));
}

TEST(ValueFormat, EditingACharacter)
{
    const ExpressionType old(0ll, 1u);
    EXPECT_EQ(valueformat::editedValue(old, "A", 1).getInteger(), 65);
    // The code 0xe9 is 233, which as a signed byte is 233 - 256 = -23.
    EXPECT_EQ(valueformat::editedValue(old, QString(QChar(0xe9)), 1).getInteger(), -23);
    // A character that does not fit in one byte gives 0. It is not cut to its low byte, which
    // would be 0x3a, or 58.
    EXPECT_EQ(valueformat::editedValue(old, QString(QChar(0x263a)), 1).getInteger(), 0);
    EXPECT_EQ(valueformat::editedValue(old, QString(), 1).getInteger(), 0);
    EXPECT_EQ(valueformat::editedValue(ExpressionType(5ll, 4u), "0x10", 16).getInteger(), 16);
}

TEST(AutosScanner, ExpressionsOfALine)
{
    // Each line lists the expected expressions in order: a part comes before the whole it belongs
    // to, so h and i precede h[i], and h[i] precedes h[i].k. Names that are called, such as sum, f
    // and g, and numbers with their suffix are left out, and stray brackets yield nothing.
    const std::pair<const char *, QStringList> cases[] = {
        {"total = sum(values[3]) + s.count;", {"total", "values", "values[3]", "s", "s.count"}},
        {"p->next = q;", {"p", "next", "q"}},
        {"a[3]", {"a", "a[3]"}},
        {"x = 0x10u + y2;", {"x", "y2"}},
        {"f(g(h[i].k));", {"h", "i", "h[i]", "h[i].k"}},
        {"", {}},
        {")]).(", {}},
    };
    for (const auto &[line, expected] : cases)
        EXPECT_EQ(AutosScanner(QLatin1String(line)).expressions(), expected) << line;
    // Deep nesting ends without exhausting the stack.
    const QString deep = QString(100000, QLatin1Char('(')) + QStringLiteral("x") + QString(100000, QLatin1Char(')'));
    EXPECT_EQ(AutosScanner(deep).expressions(), QStringList{"x"});
}

TEST(WatchTree, BlankRowEditsAndScopes)
{
    DebugViewsHost host;
    ReplayTree t;
    // The host receives the messages of refused edits, which are read back through lastError
    // below.
    t.setHost(&host);
    VariableNode *blank = t.ensureBlankItem();
    // Asking again returns the same row, so there is never a second blank one.
    EXPECT_EQ(t.ensureBlankItem(), blank);
    EXPECT_EQ(t.del(blank), blank) << "the blank row is not removed";
    VariableNode *a = t.createRow(VariableNode::Pending, Path("/src/a.c"), 12, "x", "x", QString(), -1);
    t.addDisplayed(a);
    VariableNode *b = t.createRow(VariableNode::Pending, Path("/src/a.c"), 9, "y", "y", QString(), -1);
    t.addDisplayed(b);
    VariableNode *c = t.createRow(VariableNode::Pending, Path("/src/b.c"), 12, "z", "z", QString(), -1);
    t.addDisplayed(c);
    t.linesInserted(Path("/src/a.c"), 10, 3);
    EXPECT_EQ(a->line, 15);
    EXPECT_EQ(b->line, 9);
    EXPECT_EQ(c->line, 12);
    t.linesDeleted(Path("/src/a.c"), 10, 3);
    EXPECT_EQ(a->line, 12);
    t.linesDeleted(Path("/src/a.c"), 11, 3);
    EXPECT_EQ(a->state, VariableNode::Stale);
    t.cleanup();
    EXPECT_EQ(t.findDisplayed("x"), nullptr);

    // An edit that would duplicate a watch is refused and the text put back.
    t.renamed(b, 0, "z", "y");
    EXPECT_EQ(host.lastError(), QStringLiteral("'z' already watched"));
    EXPECT_EQ(b->name, QStringLiteral("y"));
    // Clearing the text removes the watch; a blank row stays.
    t.renamed(b, 0, "  ", "y");
    EXPECT_EQ(t.findDisplayed("y"), nullptr);
    EXPECT_NE(t.blankItem(), nullptr);
}

TEST(WatchTree, SessionKeepsWatchesModesAndInterpretations)
{
    ReplayTree t;
    t.ensureBlankItem();
    VariableNode *p = t.createRow(VariableNode::Pending, Path("/src/main.c"), 42, "p", "p", QString(), 8);
    t.addDisplayed(p);
    // A pointer shown as an array of 25 elements; mode, kind and count all have to survive the way
    // through the XML.
    t.setInterpretation("p", VariableTree::Pointer, VariableListBuilder::ShowArray, 25);
    VariableNode *n = t.createRow(VariableNode::Pending, Path(), 0, "count", "count", QString(), -1);
    t.addDisplayed(n);
    t.resetRows();
    QDomDocument doc;
    QDomElement watches = doc.createElement("Watches");
    doc.appendChild(watches);
    t.saveSession(doc, watches);
    // An indent of -1 writes the XML without added line breaks or spaces.
    const QString xml = doc.toString(-1);
    EXPECT_TRUE(xml.contains(QStringLiteral("evalMode=\"2\""))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("numelements=\"25\""))) << xml.toStdString();

    // A watch without line number reads line 0; one without name is dropped; radix 0 is -1.
    QDomElement extra = doc.createElement("Watchpoint");
    extra.setAttribute("name", "q");
    extra.setAttribute("expression", "q");
    extra.setAttribute("radix", "0");
    watches.appendChild(extra);
    QDomElement bad = doc.createElement("Watchpoint");
    bad.setAttribute("expression", "r");
    watches.appendChild(bad);

    ReplayTree loaded;
    loaded.loadSession(watches);
    QStringList rows;
    for (const auto &r : loaded.roots())
        rows << QStringLiteral("%1|%2|%3|%4").arg(r->name, r->file.osPathQString()).arg(r->line).arg(r->radix);
    // The saved watches come first in their order, then the hand-made q. The nameless r is
    // missing, and loading leaves one blank row at the end.
    EXPECT_EQ(rows, (QStringList{"p|/src/main.c|42|8", "count||0|-1", "q||0|-1", "||0|-1"}));
    int mode = 0;
    // Starts as a kind other than the expected one, so the check below can only pass if isPointer
    // has filled it in.
    VariableTree::PointerType kind = VariableTree::Plain;
    ASSERT_TRUE(loaded.isPointer("p", mode, kind));
    EXPECT_EQ(mode, VariableListBuilder::ShowArray);
    EXPECT_EQ(kind, VariableTree::Pointer);
    EXPECT_EQ(loaded.getNumElements("p"), 25);
}

} // namespace
