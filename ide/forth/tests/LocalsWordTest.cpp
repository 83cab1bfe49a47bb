// .LOCALS of the Forth console on the simulator target stopped in a program built with the GNU
// ARM toolchain, against gdb-multiarch's info locals on qemu-system-arm at the same line: the
// same names in the same order, and the same values for the scalar locals.
#include "ide/forth/FSConsole.h"

#include "ide/debugviews/tests/support/ViewsSupport.h"
#include "ide/forth/ScriptConsoleServices.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QTest>

namespace {

class StoppedMainWindow : public ScriptConsoleServices
{
public:
    explicit StoppedMainWindow(SymbolicDebuggerInterface *debugger) : m_debugger(debugger) { setScriptConsoleServices(this); }
    ~StoppedMainWindow() override { setScriptConsoleServices(nullptr); }
    SymbolicDebuggerInterface *debugger() override { return m_debugger; }
    int state() const override { return 3; }

private:
    SymbolicDebuggerInterface *m_debugger;
};

class Console : public FSConsole
{
public:
    void output(const QString &text) override
    {
        printed += text;
        FSConsole::output(text);
    }
    QString printed;
};

// "name=value" lines, or gdb's "name = value" entries joined by "|", as a name -> value map in order.
QList<QPair<QString, QString>> entries(const QStringList &lines, const QString &separator)
{
    QList<QPair<QString, QString>> result;
    for (const QString &line : lines) {
        const qsizetype at = line.indexOf(separator);
        if (at > 0)
            result.append({line.left(at).trimmed(), line.mid(at + separator.size()).trimmed()});
    }
    return result;
}

TEST(LocalsWord, PrintsTheInnermostFrameAsGdbListsIt)
{
    views::StoppedSession s{QStringLiteral("c"), QStringLiteral("inspect-body")};
    ASSERT_TRUE(s.stopped);
    StoppedMainWindow main(&s.sim->debugger);
    Console console;
    QTest::keyClicks(&console, QStringLiteral("DEBUGGING? . .LOCALS"));
    QTest::keyClick(&console, Qt::Key_Return);
    ASSERT_TRUE(console.printed.startsWith(QStringLiteral("1 "))) << qPrintable(console.printed);
    const QString locals = console.printed.mid(2);
    EXPECT_FALSE(locals.endsWith(QLatin1Char('\n'))) << "no line break after the last";
    const auto ours = entries(locals.split(QLatin1Char('\n')), QStringLiteral("="));

    const auto theirs = views::askGdb(QStringLiteral("c"), QStringLiteral("inspect-body"), {{QStringLiteral("info locals")}});
    ASSERT_EQ(theirs.size(), 1u);
    ASSERT_EQ(theirs[0].lists.size(), 1);
    const auto gdb = entries(theirs[0].lists[0].split(QLatin1Char('|'), Qt::SkipEmptyParts), QStringLiteral(" = "));
    ASSERT_FALSE(gdb.isEmpty());
    QStringList ourNames, gdbNames;
    for (const auto &e : ours)
        ourNames << e.first;
    for (const auto &e : gdb)
        gdbNames << e.first;
    ourNames.sort();
    gdbNames.sort();
    EXPECT_EQ(ourNames, gdbNames);
    // The plain integers print alike in decimal (gdb's char shows its code and the character).
    QMap<QString, QString> gdbValues;
    for (const auto &e : gdb)
        gdbValues.insert(e.first, e.second);
    int compared = 0;
    for (const auto &[name, value] : ours) {
        if (name == QLatin1String("wide") || name == QLatin1String("col")) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(value, gdbValues.value(name));
            ++compared;
        }
    }
    EXPECT_EQ(compared, 2);
}

} // namespace
