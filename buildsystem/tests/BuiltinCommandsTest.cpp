// The built-in command words, their shell forms, and the removal of build products.
#include "StepLoopSupport.h"

#include "foundation/QTxHost.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

using namespace dravo::test;

namespace {

// Checks how a StandardBuildSystem handles built-in command words, both run in process and turned
// into shell lines, and how it joins paths and removes build products. Tests that need files take
// a StepLoopWorld, whose directory holds them and whose builder records the messages that cleaning
// gives. Expected results sit mostly in tables, while exported lines with awkward names are also
// run in bash. Table rows for chmod share one file and run in order, so each starts from the
// permission the row before it left.
bool ownerWritable(const QString &path)
{
    // Reads the owner's mode bit itself; isWritable() would also be true for the superuser on a
    // read-only file.
    return QFileInfo(path).permissions() & QFile::WriteOwner;
}

TEST(BuiltinCommands, InProcessWordsAndRewrites)
{
    StepLoopWorld w;
    StandardBuildSystem &rules = w.rules;
    w.write("out/app.bin", "x");
    const QString file = w.path("out/app.bin");
    const QString root = QTx::rootDirectory();

    struct Case {
        QStringList args;
        bool inProcess;
        QStringList argsAfter; // empty: unchanged
        // Compared only for chmod rows that expect no error; elsewhere the value has no effect.
        bool writableAfter;
        QString error;         // "@" for the directory
    };
    // Only the exact mode "+w" is expected to set the bit here. Row two leaves the file writable,
    // then "u+w" must leave it read-only, and "+x" does the same after the next "+w".
    const Case cases[] = {
        {{"chmod", "-w", "out/app.bin"}, true, {}, false, ""},
        {{"chmod", "+w", "out/app.bin"}, true, {}, true, ""},
        {{"chmod", "u+w", "out/app.bin"}, true, {}, false, ""},
        {{"chmod", "+w", file}, true, {}, true, ""},
        {{"chmod", "+x", "out/app.bin"}, true, {}, false, ""},
        {{"chmod", "+w", "out/none.bin"}, true, {}, false, "chmod failed: can't make \"@/out/none.bin\" writable"},
        {{"chmod", "+w"}, true, {}, false, "chmod failed: missing operand"},
        {{"docgen", "a", "b"}, true, {}, false, ""},
        {{"rm", "x.o"}, true, {}, false, "rm failed: can't remove \"@/x.o\""},
        {{"rm", "/nowhere/x.o"}, true, {}, false, "rm failed: can't remove \"/nowhere/x.o\""},
        {{"rm"}, true, {}, false, "rm failed: missing operand"},
        {{"dravocopy", "my notes.txt", "out.txt"}, false, {root + "/bin/dravocopy", "my notes.txt", "out.txt"}, false, ""},
        {{"dravoxml", "a.xml"}, false, {root + "/bin/dravoxml", "a.xml"}, false, ""},
        {{"dravohdr", "-o", "h.h"}, false, {root + "/bin/dravohdr", "-o", "h.h"}, false, ""},
        {{"Rm", "x.o"}, false, {}, false, ""},
        {{"./rm", "x.o"}, false, {}, false, ""},
        {{"gcc", "-c"}, false, {}, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // The call may rewrite its argument list, as when "dravoxml" becomes a full path under the
        // root, so it gets a copy and the row keeps the original for comparison.
        QStringList args = c.args;
        QString error;
        EXPECT_EQ(rules.builtinCommand(w.dir.path(), args, error), c.inProcess);
        EXPECT_EQ(args, c.argsAfter.isEmpty() ? c.args : c.argsAfter);
        EXPECT_EQ(error, QString(c.error).replace("@", w.dir.path()));
        if (c.args.first() == u"chmod" && c.error.isEmpty()) {
            EXPECT_EQ(ownerWritable(file), c.writableAfter);
        }
    }
    EXPECT_TRUE(QFile::exists(file)) << "docgen and failed words touch nothing";

    // The file is read-only by now, left so by the "+x" row, and must still go. "out/other" was
    // never created, yet no error is expected: only the first operand counts.
    QStringList removeIt{"rm", "out/app.bin", "out/other"};
    QString error;
    EXPECT_TRUE(rules.builtinCommand(w.dir.path(), removeIt, error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(file));
}

TEST(BuiltinCommands, ExportedShellForms)
{
    StepLoopWorld w;
    StandardBuildSystem &rules = w.rules;
    const QString root = QTx::rootDirectory();
    struct Case {
        QStringList args;
        bool exportable;
        QString text;
    };
    // For rm just the first operand is exported, and in quotes even when plain. The other words
    // are quoted only where needed: out.txt stays bare, text already in quotes is kept, and an
    // empty word leaves a trailing blank.
    const Case cases[] = {
        {{"dravocopy", "my notes.txt", "out.txt"}, true, root + "/bin/dravocopy \"my notes.txt\" out.txt"},
        {{"dravoxml", "\"already quoted\"", ""}, true, root + "/bin/dravoxml \"already quoted\" "},
        {{"dravohdr", "a$(b).h"}, true, root + "/bin/dravohdr \"a\\$(b).h\""},
        {{"rm", "obj/x.o"}, true, "rm -f \"obj/x.o\""},
        {{"rm", "obj/`id`.o", "more"}, true, "rm -f \"obj/\\`id\\`.o\""},
        {{"chmod", "-w", "x"}, false, "unchanged"},
        {{"docgen"}, false, "unchanged"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // A marker value, so that a refused command is seen to leave the caller's text alone.
        QString text = "unchanged";
        EXPECT_EQ(rules.getExportableBuiltinCommand("/p", c.args, text), c.exportable);
        EXPECT_EQ(text, c.text);
    }
    EXPECT_EQ(rules.exportCommand("/p", {"gcc", "-DX=\"a b\"", "$HOME", "plain.c"}),
              "gcc \"-DX=\\\"a b\\\"\" \"\\$HOME\" plain.c");
}

// Names taken from a project reach the program unchanged when bash runs the exported line, and
// never run anything of their own.
TEST(BuiltinCommands, ExportedLinesKeepAwkwardNamesIntact)
{
    DRAVO_REQUIRE_TOOL("bash");
    StepLoopWorld w;
    const QStringList names = {"my notes.txt", "a\"b.c", "$HOME.c", "`touch pwned`.c", "x;touch pwned", "back\\slash",
                               "it's.c", "*.c", "tab\there", "!bang"};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString line = w.rules.exportCommand(w.dir.path(), {"printf", "%s", name});
        // With -n bash only parses the line, so broken quoting stops the test before anything
        // runs.
        ASSERT_EQ(runTool("bash", {"-n", "-c", line}).exitCode, 0) << line.toStdString();
        // Runs in the test directory, so a "touch pwned" that got loose would leave its file where
        // the last check looks.
        const ToolResult r = runTool("bash", {"-c", line}, {}, 10000, w.dir.path());
        EXPECT_EQ(QString::fromUtf8(r.out), name) << line.toStdString();

        writeFile(w.path(name), "x");
        QString removal;
        ASSERT_TRUE(w.rules.getExportableBuiltinCommand(w.dir.path(), {"rm", name}, removal));
        EXPECT_EQ(runTool("bash", {"-c", removal}, {}, 10000, w.dir.path()).exitCode, 0) << removal.toStdString();
        // rm -f also exits with 0 when the file is missing, so this check is what proves that the
        // quoted name reached the right file.
        EXPECT_FALSE(QFile::exists(w.path(name)));
    }
    EXPECT_FALSE(QFile::exists(w.path("pwned")));
}

TEST(BuiltinCommands, AbsolutePathRule)
{
    // Paths are joined as text and not normalised: ".." and "//" stay, and an empty name gives the
    // directory with a slash.
    EXPECT_EQ(StandardBuildSystem::getAbsPath("/p", "out/../x.o"), "/p/out/../x.o");
    EXPECT_EQ(StandardBuildSystem::getAbsPath("/p", ""), "/p/");
    EXPECT_EQ(StandardBuildSystem::getAbsPath("/p", "/abs//x.o"), "/abs//x.o");
}

TEST(BuiltinCommands, CleanFileReportsOnlyExistingFiles)
{
    DRAVO_REQUIRE_TOOL("chmod");
    StepLoopWorld w;
    w.write("sub/x.o", "x");
    w.write("locked/y.o", "y");
    // Removing a file needs write permission on its directory, so this is what makes y.o
    // impossible to remove for an ordinary user.
    ASSERT_EQ(runTool("chmod", {"a-w", w.path("locked")}).exitCode, 0);
    const bool root = QFileInfo(w.path("locked")).isWritable(); // the superuser may remove anyway

    w.rules.cleanFile(w.path("missing.o"), false, &w.builder);
    w.rules.cleanFile(w.path("sub/x.o"), false, &w.builder);
    // The true flag silences the call. An ordinary user gets the error from the next call only;
    // for the superuser this one removes the file without a note and the next finds nothing to
    // report.
    w.rules.cleanFile(w.path("locked/y.o"), true, &w.builder);
    w.rules.cleanFile(w.path("locked/y.o"), false, &w.builder);
    QStringList expected{"note Remove " + w.path("sub/x.o")};
    if (!root)
        expected.append("error Cannot remove " + w.path("locked/y.o"));
    EXPECT_EQ(w.builder.calls, expected);
    EXPECT_FALSE(QFile::exists(w.path("sub/x.o")));
    // Without the write bit back, an ordinary user could not delete y.o or the directory holding
    // it.
    runTool("chmod", {"u+w", w.path("locked")});
}

} // namespace
