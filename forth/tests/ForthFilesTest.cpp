// File sources and the file words: ids, iors, includes and what a file's lines look like.
#include "forth/tests/ForthSupport.h"

#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cerrno>

namespace {

class ForthFiles : public ::testing::Test
{
protected:
    QString file(const char *name, const QByteArray &text)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        dravo::test::writeFile(path, text);
        return path;
    }

    QTemporaryDir dir;
    ForthRun forth;
};

TEST_F(ForthFiles, IdsAndIors)
{
    const QString a = file("a.fs", "1\n");
    const QString b = file("b.fs", "2\n");
    const QString missing = dir.filePath(QStringLiteral("missing.fs"));
    EXPECT_EQ(forth.run(QStringLiteral("S\" %1\" R/O OPEN-FILE NIP").arg(missing)), QString::number(ENOENT));
    EXPECT_EQ(forth.run(QStringLiteral("S\" %1\" R/O OPEN-FILE S\" %2\" R/O OPEN-FILE").arg(a, b)), "2 0 0 1 0");
    forth.context->dataStack.set_depth(0);
    EXPECT_EQ(forth.run(QStringLiteral("0 FILE-POSITION 1 FILE-POSITION")), "0 0 0 0");
    forth.context->dataStack.set_depth(0);
    EXPECT_EQ(forth.run(QStringLiteral("0 CLOSE-FILE 0 CLOSE-FILE 9 CLOSE-FILE 9 FILE-POSITION NIP")), "0 -1 -1 -1");
    forth.context->dataStack.set_depth(0);
    EXPECT_EQ(forth.run(QStringLiteral("S\" %1\" R/O OPEN-FILE 9 INCLUDE-FILE").arg(a)), "2 0");
    forth.context->dataStack.set_depth(0);
    EXPECT_EQ(forth.run(QStringLiteral("S\" x\" 8 OPEN-FILE S\" x\" -1 OPEN-FILE")), "0 -1 0 -1");
    forth.context->dataStack.set_depth(0);
    EXPECT_EQ(forth.run(QStringLiteral("R/O BIN W/O BIN R/W BIN BIN R/O")), "3 5 7 2");
    forth.context->dataStack.set_depth(0);
    EXPECT_EQ(forth.run(QStringLiteral("1 2 3 REPOSITION-FILE")), "1 2");
}

TEST_F(ForthFiles, CreateWriteAndDelete)
{
    const QString path = dir.filePath(QStringLiteral("New.txt"));
    EXPECT_EQ(forth.run(QStringLiteral("S\" %1\" W/O CREATE-FILE NIP").arg(path)), "0");
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(forth.run(QStringLiteral("S\" %1\" R/W OPEN-FILE NIP").arg(path)), "0 0");
    EXPECT_EQ(forth.run(QStringLiteral("S\" %1\" DELETE-FILE S\" %1\" DELETE-FILE").arg(path)),
              QStringLiteral("0 0 0 %1").arg(ENOENT));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(ForthFiles, IncludesNestAndRestoreTheSource)
{
    const QString inner = file("Inner.fs", "SOURCE-ID 10 ( a comment\nover lines ) 20 \\ rest 30\n  40\n");
    const QString outer = file("outer.fs", QByteArray("1 INCLUDE ") + inner.toLocal8Bit() + " SOURCE-ID 2\n");
    EXPECT_EQ(forth.run(QStringLiteral("S\" %1\" INCLUDED SOURCE-ID").arg(outer)), "1 1 10 20 40 0 2 0");
    EXPECT_EQ(forth.eval(QStringLiteral("INCLUDE %1").arg(dir.filePath(QStringLiteral("none.fs")))),
              QStringLiteral("i/o error %1").arg(ENOENT));

    ForthRun direct;
    interpret_file(direct.context.get(), dir.filePath(QStringLiteral("none.fs")).toLocal8Bit().constData());
    EXPECT_EQ(direct.sink.messages, QStringList({QStringLiteral("i/o error: %1").arg(ENOENT)}));
}

TEST_F(ForthFiles, AnErrorStopsOnlyTheFile)
{
    const QString bad = file("bad.fs", "1 FOO 2\n3\n");
    EXPECT_EQ(forth.run(QStringLiteral("S\" %1\" INCLUDED 4").arg(bad)), "1 4");
    EXPECT_EQ(forth.sink.messages, QStringList({"undefined word: FOO"}));
}

TEST_F(ForthFiles, LinesAndConditionals)
{
    const QString crlf = file("crlf.fs", "1\r\n2\r\n");
    FSContext *c = forth.context.get();
    long long id = -1, ior = -1;
    file_open(c, crlf, "r", &id, &ior);
    ASSERT_EQ(ior, 0);
    FileSource *source = c->files[qsizetype(id)];
    QStringList lines;
    while (source->refill(c))
        lines << QString::fromLatin1(source->buffer);
    EXPECT_EQ(lines, QStringList({"1", "", "2", ""}));
    EXPECT_EQ(source->line, 4);

    const QString conditional = file("cond.fs", "0 [IF] 1 \\ [THEN]\n 2 [ELSE] 3 [THEN] 4\n0 [IF]\n");
    ForthRun run;
    interpret_file(run.context.get(), conditional.toLocal8Bit().constData());
    EXPECT_EQ(run.stack(), "3 4");
    EXPECT_EQ(run.sink.messages, QStringList({"[IF] has no matching [THEN]"}));
}

} // namespace

// A redefinition of a word that was read from a file points at both places: the new name, then
// the old one; a word defined elsewhere (built in, typed in) gives the one-line report. Each row
// defines in the first text and redefines in the second; a text in a file is included by name,
// "old.fs"/"new.fs" stand for the two files; columns count from 0 (where the name begins).
TEST_F(ForthFiles, RedefinitionsPointAtTheOldDefinition)
{
    struct Row {
        const char *first;      // included as old.fs, or typed when it starts with '>'
        const char *second;     // included as new.fs, or typed when it starts with '>'
        QStringList expected;
    };
    const Row rows[] = {
        {": SQ DUP * ;\n", "\n  : SQ 1 ;\n",
         {"new.fs:2:4: redefining SQ in vocabulary FORTH", "old.fs:1:2: SQ previously defined here"}},
        {"1 2 3\n5 CONSTANT K\n", "> 6 VALUE K",
         {":0:9: redefining K in vocabulary FORTH", "old.fs:2:11: K previously defined here"}},
        {"VARIABLE V  CREATE C\n", "1 CONSTANT C 2 VALUE V\n",
         {"new.fs:1:11: redefining C in vocabulary FORTH", "old.fs:1:19: C previously defined here",
          "new.fs:1:21: redefining V in vocabulary FORTH", "old.fs:1:9: V previously defined here"}},
        {": T ; : T 1 ;\n", "> : T 2 ;",
         {"old.fs:1:8: redefining T in vocabulary FORTH", "old.fs:1:2: T previously defined here",
          ":0:3: redefining T in vocabulary FORTH", "old.fs:1:8: T previously defined here"}},
        // The old entry carries no file: a built-in word, and a word typed in.
        {"> 1", ": DUP 1 ;\n", {"new.fs:1:2: redefining built-in DUP in vocabulary FORTH"}},
        {"> : Q ;", ": Q 1 ;\n", {"new.fs:1:2: redefining built-in Q in vocabulary FORTH"}},
        // A nameless list names its vocabulary ANON-WORDLIST.
        {"WORDLIST SET-CURRENT : W ;\n", ": W ;\n",
         {"new.fs:1:2: redefining W in vocabulary ANON-WORDLIST", "old.fs:1:23: W previously defined here"}},
    };
    const QString prefix = dir.path() + QLatin1Char('/');
    for (const Row &row : rows) {
        ForthRun fresh;
        int n = 0;
        for (const char *text : {row.first, row.second}) {
            const char *name = n++ == 0 ? "old.fs" : "new.fs";
            if (text[0] == '>')
                ASSERT_EQ(fresh.eval(QString::fromLatin1(text + 1)), QString()) << text;
            else
                ASSERT_EQ(fresh.eval(QStringLiteral("INCLUDE %1").arg(file(name, text))), QString()) << text;
        }
        EXPECT_EQ(fresh.sink.located.replaceInStrings(prefix, QString()), row.expected) << row.first << " / " << row.second;
    }
}
