// Debug.evaluate's script values against gdb-multiarch on qemu-system-arm: the debugger on the
// simulator walks a structure, an array, an array of structures and a structure holding arrays
// into a JavaScriptVariableView; the script's rendering of each value in gdb's print notation
// equals what gdb prints for the same expression at the same line of the same program.
#include "debugger/JavaScriptVariableView.h"
#include "ide/debugviews/tests/support/ViewsSupport.h"
#include "script/ESContext.h"
#include "script/ESString.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// gdb's notation: members as "name = value", elements bare, both in braces joined by ", ";
// numbers in decimal. A structure's and an array's own "length" is not enumerable.
const char *const gdbNotation = R"(
// An array's members are its indices; a structure's are its member names.
function indexed(x) {
    for (var k in x)
        return k == "0";
    return false;
}
function g(x) {
    if (typeof x != "object")
        return "" + x;
    var parts = [];
    if (indexed(x)) {
        for (var i = 0; i < x.length; ++i)
            parts.push(g(x[i]));
    } else {
        for (var k in x)
            parts.push(k + " = " + g(x[k]));
    }
    return "{" + parts.join(", ") + "}";
}
g(v)
)";

TEST(ScriptValueGdb, StructuresAndArraysMatchGdbsPrint)
{
    const QStringList expressions = {QStringLiteral("local"), QStringLiteral("values"), QStringLiteral("f"),
                                     QStringLiteral("shapes[0].corners"), QStringLiteral("origin"),
                                     QStringLiteral("shapes[1].corners[2]")};
    QStringList ours;
    {
        views::StoppedSession s{QStringLiteral("c"), QStringLiteral("inspect-body")};
        ASSERT_TRUE(s.stopped);
        for (const QString &expression : expressions) {
            std::unique_ptr<ESContext> context(mkexec());
            JavaScriptVariableView view;
            view.init(context.get());
            ExpressionContext where;
            where.frame = s.host.selectedFrame();
            EXPECT_TRUE(s.sim->debugger.evaluateExpression(where, expression, expression, &view))
                << expression.toStdString();
            context->valinstant(context->global, 0, ESStringPool::intern(QStringLiteral("v")), view.getESValue());
            const ESCompletion result = context->eval(QString::fromLatin1(gdbNotation));
            EXPECT_EQ(result.type, ESCompletion::Normal) << expression.toStdString();
            ours.append(context->toString(result.value));
        }
    }
    QStringList prints;
    for (const QString &expression : expressions)
        prints.append(QStringLiteral("print ") + expression);
    const auto theirs = views::askGdb(QStringLiteral("c"), QStringLiteral("inspect-body"), {prints});
    ASSERT_EQ(theirs.size(), 1u);
    ASSERT_EQ(theirs[0].values.size(), expressions.size());
    for (qsizetype i = 0; i < expressions.size(); ++i)
        EXPECT_EQ(ours[i], theirs[0].values[i]) << "print " << expressions[i].toStdString();
}

} // namespace
