// Value walks as the debugger reports them, turned into script values and read back by a script.
#include "debugger/JavaScriptVariableView.h"

#include "script/ESContext.h"
#include "script/ESErrors.h"
#include "script/ESString.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Counts the markers alive: the view disposes of every marker it is handed.
struct CountedMarker : MarkerType
{
    // The parameter hides the member of the same name, but both refer to the same counter, so the
    // body counts up the test's own variable.
    explicit CountedMarker(int &live) : live(live) { ++live; }
    ~CountedMarker() override { --live; }
    QString getValueAsString() override { return QString(); }
    ExpressionType getValue() override { return ExpressionType(); }
    bool equiv(const MarkerType *) const override { return false; }
    bool lt(const MarkerType *) const override { return false; }
    void setValue(const QString &) override {}
    // A reference to the test's counter, which must outlive every marker that holds it. The walk
    // test therefore declares the counter before the view that may still delete markers in its
    // destructor.
    int &live;
};

// The second argument stays 4 whatever type name the walk passes along, so the nested case uses
// this helper for its char element as well.
ExpressionType integer(long long v)
{
    return ExpressionType(v, 4);
}

// One walk and the script that reads its result. The walk gets the view to fill and the marker
// counter, which only cases that create markers use.
struct WalkCase
{
    const char *what;
    std::function<void(JavaScriptVariableView &, int &)> walk;
    const char *script; // reads the built value as v
    const char *expected;
};

// A description of v that shows its type, its enumerable members (by name) and its length.
const char *const describe = R"(
function d(x) {
    if (typeof x != "object")
        return typeof x + ":" + x;
    var parts = [];
    for (var k in x)
        parts.push(k + "=" + d(x[k]));
    parts.sort();
    return "{" + parts.join(",") + "}#" + x.length;
}
)";

// Each case gets a context of its own. The walk fills the view, the finished value becomes the
// global v, and the case's script turns v into a text for comparison.
TEST(JavaScriptVariableView, WalksBecomeScriptValues)
{
    const WalkCase cases[] = {
        {"a structure's members become properties, with a hidden length",
         [](JavaScriptVariableView &view, int &live) {
             // This case hands over two markers, one with the structure and one with member a, so
             // the counter reaches 2 and must be back at 0 once the view is gone. Member b shows
             // that a null marker is accepted.
             view.beginObject("s", "s", ExpressionType(), "struct s", new CountedMarker(live), 8);
             view.addPrimitive("a", "s.a", integer(1), "int", new CountedMarker(live));
             view.addPrimitive("b", "s.b", ExpressionType(true), "bool", nullptr);
             view.endObject(nullptr);
         },
         "d(v)", "{a=number:1,b=boolean:true}#2"},
        {"an array's elements are indexed in order",
         [](JavaScriptVariableView &view, int &) {
             // The elements have no names, so their indices come from the order of the calls: 10,
             // 20 and 30 land at 0, 1 and 2, and v[0] + v[2] gives 40.
             view.beginArray("p", "p", ExpressionType(), "int [3]", nullptr, 12);
             for (int i = 0; i < 3; ++i)
                 view.addPrimitive(QString(), "p[i]", integer(10 * (i + 1)), "int", nullptr);
             view.endArray(nullptr);
         },
         "d(v) + ' ' + v.join('+') + ' ' + (v[0] + v[2])", "{0=number:10,1=number:20,2=number:30}#3 10+20+30 40"},
        {"a single plain value is the root",
         [](JavaScriptVariableView &view, int &) {
             // With no object or array open, the primitive itself becomes the result instead of a
             // property of something.
             view.addPrimitive("x", "x", ExpressionType(2.5, 8), "double", nullptr);
         },
         "d(v)", "number:2.5"},
        {"an unsigned value beyond 32 bits stays a number",
         [](JavaScriptVariableView &view, int &) {
             // 0x100000000 is 4294967296, one more than 32 bits can hold; cut to 32 bits it would
             // read as 0.
             view.addPrimitive("x", "x", ExpressionType(0x100000000ull, 8), "unsigned long long", nullptr);
         },
         "d(v)", "number:4294967296"},
        {"a string value is a text",
         [](JavaScriptVariableView &view, int &) {
             view.addPrimitive("t", "t", ExpressionType(QStringLiteral("ombrel"), 7), "char *", nullptr);
         },
         "d(v) + ' ' + v.length", "string:ombrel 6"},
        {"a nested structure is an object property with a length of its own",
         [](JavaScriptVariableView &view, int &) {
             // The outer length counts direct members only: n, in and a make 3, while in has 3 and
             // a has 1 of their own. The walk adds n first, but d sorts its parts, so the expected
             // text begins with a.
             view.beginObject("o", "o", ExpressionType(), "struct o", nullptr, 16);
             view.addPrimitive("n", "o.n", integer(-3), "int", nullptr);
             view.beginObject("in", "o.in", ExpressionType(), "struct in", nullptr, 8);
             view.addPrimitive("x", "o.in.x", integer(4), "int", nullptr);
             view.addPrimitive("y", "o.in.y", integer(5), "int", nullptr);
             view.addPrimitive("z", "o.in.z", integer(6), "int", nullptr);
             view.endObject(nullptr);
             view.beginArray("a", "o.a", ExpressionType(), "char [2]", nullptr, 2);
             view.addPrimitive(QString(), "o.a[0]", integer(7), "char", nullptr);
             view.endArray(nullptr);
             view.endObject(nullptr);
         },
         "d(v)", "{a={0=number:7}#1,in={x=number:4,y=number:5,z=number:6}#3,n=number:-3}#3"},
        {"a marker value is undefined",
         [](JavaScriptVariableView &view, int &live) {
             // This marker travels inside the value and not as the marker argument, so the case
             // deletes it itself. The view must not use the pointer after addPrimitive returns.
             auto *object = new CountedMarker(live);
             view.addPrimitive("m", "m", ExpressionType(static_cast<MarkerType *>(object)), "", nullptr);
             delete object;
         },
         "d(v)", "undefined:undefined"},
        {"nothing built is undefined", [](JavaScriptVariableView &, int &) {}, "d(v)", "undefined:undefined"},
    };
    for (const WalkCase &c : cases) {
        std::unique_ptr<ESContext> context(mkexec());
        // A collection at every allocation: what the walk has built must stay reachable.
        context->setCollectionInterval(1);
        int live = 0;
        ESValue value;
        {
            // The inner scope ends the view before the markers are counted, while v is stored on
            // the global object with the view still alive.
            JavaScriptVariableView view;
            view.init(context.get());
            c.walk(view, live);
            value = view.getESValue();
            context->valinstant(context->global, 0, ESStringPool::intern(QStringLiteral("v")), value);
        }
        // Checked only after the view's destructor has run, so markers may be disposed of during
        // the walk or at its end.
        EXPECT_EQ(live, 0) << c.what;
        // The definition of d comes first and the case's expression last, so the completion value
        // of the whole text is the value of that expression.
        const ESCompletion result = context->eval(QString::fromLatin1(describe) + QString::fromLatin1(c.script));
        ASSERT_EQ(result.type, ESCompletion::Normal) << c.what;
        EXPECT_EQ(context->toString(result.value), QString::fromLatin1(c.expected)) << c.what;
    }
}

// The view is used without init here: choosing a display mode needs no script context.
TEST(JavaScriptVariableView, CharacterPointersAndArraysAreStrings)
{
    JavaScriptVariableView view;
    unsigned count = 4;
    struct Mode
    {
        // The pointed-to or element type, a pointer value, and the modes expected when that type
        // is behind a pointer and when it is in an array.
        const char *type;
        unsigned pointer;
        int pointerMode;
        int arrayMode;
    };
    // The third row is the edge case: a null char pointer is shown as a value because there is no
    // text to read, while a char array is still a string. An unsigned char gets no string
    // treatment in either form.
    const Mode modes[] = {
        {"char", 0x2000, VariableListBuilder::ShowString, VariableListBuilder::ShowString},
        {"const char", 0x2000, VariableListBuilder::ShowString, VariableListBuilder::ShowString},
        {"char", 0, VariableListBuilder::ShowValue, VariableListBuilder::ShowString},
        {"unsigned char", 0x2000, VariableListBuilder::ShowValue, VariableListBuilder::ShowArray},
        {"int", 0x2000, VariableListBuilder::ShowValue, VariableListBuilder::ShowArray},
    };
    for (const Mode &m : modes) {
        EXPECT_EQ(view.getPointerEvalMode("p", m.type, m.pointer, count), m.pointerMode) << m.type << m.pointer;
        EXPECT_EQ(view.getArrayEvalMode("a", m.type, count), m.arrayMode) << m.type;
        // Neither call may change the element count, so the next row starts from 4 again.
        EXPECT_EQ(count, 4u);
    }
}

} // namespace
