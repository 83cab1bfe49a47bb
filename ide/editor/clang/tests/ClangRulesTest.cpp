// The rules that turn the editor's state into clang's input and clang's answer into lists,
// tested on their own.
#include "ide/editor/clang/CodeCompletionCollation.h"
#include "ide/editor/clang/CodeCompletionThread.h"
#include "ide/editor/clang/CommandLineBuilder.h"

#include <gtest/gtest.h>

namespace {

// With nothing recorded this path is itself the first argument, and in the argument vector it
// replaces each word that is not an option.
const QString file = QStringLiteral("/work/src/main.c");

TEST(CompletionArguments, FormedFromTheRecordedCommandOrTheFileAlone)
{
    struct Case {
        const char *name;
        // No value and an empty list are different cases: the first is passed as a null pointer
        // and gives the file, -I. and -Wall, the second is a recorded command without words and
        // gives -Wall alone.
        std::optional<QStringList> recorded;
        QStringList arguments;
    } cases[] = {
        {"no project", std::nullopt, {file, "-I.", "-Wall"}},
        {"preprocess, processor and output options removed",
         QStringList{"arm-none-eabi-gcc", "-E", "-mcpu=cortex-m3", "-Iinclude", "-o", "main.i", "src/main.c"},
         {"-Iinclude", "src/main.c", "-Wall"}},
        {"a trailing -o goes alone", QStringList{"gcc", "-DX=1", "-o"}, {"-DX=1", "-Wall"}},
        {"-mthumb and -marm both go", QStringList{"gcc", "-mthumb", "-marm", "-O2", "a.c"}, {"-O2", "a.c", "-Wall"}},
        {"nothing recorded", QStringList{}, {"-Wall"}},
    };
    for (const Case &c : cases) {
        // The pointer refers to the list inside the case, which outlives the call.
        const QStringList got = CodeCompletionThread::formArguments(c.recorded ? &*c.recorded : nullptr, file);
        EXPECT_EQ(got, c.arguments) << c.name;
    }
}

TEST(CompletionArguments, VectorNamesTheEditorsFileForEveryWordThatIsNoOption)
{
    // The test calls setup and argumentVector directly and does not start the thread, so null
    // handles are enough.
    CXIndex index = nullptr;
    CXTranslationUnit unit = nullptr;
    CXCodeCompleteResults *results = nullptr;
    CodeCompletionThread thread(index, unit, results);
    const QStringList recorded{"gcc", "-E", "-mthumb", "-Iinc", "-o", "x.i", "other.c", "-include", "config.h"};
    const QStringList arguments = CodeCompletionThread::formArguments(&recorded, file);
    thread.setup(nullptr, file, arguments, {});
    QList<QByteArray> vector = thread.argumentVector();
    // The distribution's library may be told its resource directory last.
    if (!vector.isEmpty() && vector.last().startsWith("-resource-dir="))
        vector.removeLast();
    // gcc, -E, -mthumb and the pair -o x.i are dropped first. Of the rest, other.c and config.h do
    // not begin with a dash, so both become the editor's file, even though config.h is the operand
    // of -include.
    const QList<QByteArray> expected{"-Iinc", file.toLatin1(), "-include", file.toLatin1(), "-Wall"};
    EXPECT_EQ(vector, expected);
    // Asking twice gives the same list: nothing accumulates.
    thread.setup(nullptr, file, CodeCompletionThread::formArguments(&recorded, file), {});
    EXPECT_EQ(thread.arguments(), arguments);
}

TEST(CompletionArguments, TheRecordingBuilderKeepsOnlyTheLastCommand)
{
    CommandLineBuilder b;
    EXPECT_TRUE(b.command().isEmpty());
    b.init();
    b.setCommand({"gcc", "-E", "a.c"});
    b.setCommand({"gcc", "-E", "b.c"});
    b.doit();
    // The command comes back whole, with the compiler's name and -E still in it; formArguments is
    // what strips those.
    EXPECT_EQ(b.command(), (QStringList{"gcc", "-E", "b.c"}));
}

TEST(CompletionSnapshot, EveryLineEndsWithALineFeedInLatin1)
{
    EXPECT_EQ(CodeCompletionThread::snapshot({"a", "bc"}), QByteArray("a\nbc\n"));
    // One line feed per line, the last included: 1 + 1 + 2 + 1 = 5 bytes.
    EXPECT_EQ(CodeCompletionThread::snapshot({"a", "bc"}).size(), 5);
    // No lines give no bytes at all, not a lone line feed.
    EXPECT_EQ(CodeCompletionThread::snapshot({}), QByteArray());
    EXPECT_EQ(CodeCompletionThread::snapshot({QString::fromUtf8("caf\u00e9")}), QByteArray("caf\xe9\n"));
    // Beyond Latin-1 (a BMP character, a surrogate pair, an empty line): as QString::toLatin1
    // converts each line.
    const QStringList wide{QString::fromUtf8("\u20ac 1"), QString(), QString::fromUtf8("a\U0001F600b"), QStringLiteral("\t")};
    // Qt leaves the result of toLatin1 undefined for characters outside Latin-1, so the expected
    // bytes come from the same conversion, line by line, instead of being spelled out.
    QByteArray expected;
    for (const QString &l : wide)
        expected += l.toLatin1() + '\n';
    EXPECT_EQ(CodeCompletionThread::snapshot(wide), expected);
}

TEST(CompletionPlace, IdentifierBeforeTheCaretAndThePlaceBeforeIt)
{
    // start is where the identifier before the caret begins, place is where the blanks before it
    // begin, and prefix is the identifier up to the caret in lower case. In the foo(a,   PRI line
    // the word starts at 15 and the three blanks after the comma at 12. After a dot or an arrow
    // there are no blanks to skip, so both are equal.
    struct Case {
        const char *line;
        int caret;
        int start, place;
        const char *prefix;
    } cases[] = {
        {"    pri", 7, 4, 0, "pri"},
        {"    return p.", 13, 13, 13, ""},
        {"  s->wi", 7, 5, 5, "wi"},
        {"  x = foo(a,   PRI", 18, 15, 12, "pri"},
        {"  Shape_Add", 9, 2, 0, "shape_a"},
        {"abc", 0, 0, 0, ""},
        {"abc", 10, 0, 0, "abc"}, // a caret past the end counts as at the end
    };
    for (const Case &c : cases) {
        const CompletionPlace p = completionPlace(QString::fromLatin1(c.line), c.caret);
        EXPECT_EQ(p.start, c.start) << c.line;
        EXPECT_EQ(p.place, c.place) << c.line;
        EXPECT_EQ(p.prefix, QString::fromLatin1(c.prefix)) << c.line;
    }
}

TEST(CompletionFilter, LooseContainmentKeepsTheOrderOfTheTypedLetters)
{
    // The letters of s must occur in t in the same order, with gaps allowed, and each one uses up
    // a letter of t: aa is not in a. The comparison is case-sensitive, and an empty s is contained
    // in nothing.
    struct Case {
        const char *s, *t;
        bool contained;
    } cases[] = {
        {"pf", "printf", true}, {"pf", "sprintf", true}, {"pf", "pop", false},  {"", "printf", false},
        {"pri", "priu32", true}, {"pri", "PRIu32", false}, {"aa", "a", false},  {"aa", "banana", true},
        {"fp", "printf", false}, {"x", "", false},          {"ab", "ab", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(looselyConatained(QString::fromLatin1(c.s), QString::fromLatin1(c.t)), c.contained)
            << c.s << " in " << c.t;
}

TEST(CompletionFilter, DiagnosticSeveritiesBecomeBookmarkLevels)
{
    EXPECT_EQ(diagnosticLevel(CXDiagnostic_Ignored), Bookmark::NoLevel);
    EXPECT_EQ(diagnosticLevel(CXDiagnostic_Note), Bookmark::Note);
    EXPECT_EQ(diagnosticLevel(CXDiagnostic_Warning), Bookmark::Warning);
    EXPECT_EQ(diagnosticLevel(CXDiagnostic_Error), Bookmark::Error);
    EXPECT_EQ(diagnosticLevel(CXDiagnostic_Fatal), Bookmark::Fatal);
    // A null result list is accepted and collates to no suggestions.
    EXPECT_EQ(collateCompletion(nullptr, QStringLiteral("a"), file, 0).suggestions.size(), 0);
}

} // namespace
