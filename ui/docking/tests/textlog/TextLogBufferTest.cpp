// The text log's line store and escape parser, without a display: real coloured compiler output
// against what sed leaves of it, and the store's edge cases as tables.
#include "ui/docking/output/textlog/TextLogBuffer.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

using namespace TextLogEscapes;

// Kept as a string of its own so that expected sequences can be put together with +, as in ESC +
// "[K", which also makes the concatenation a QString.
const QString ESC = QStringLiteral("\x1b");

// Runs a tool to its end and returns everything it printed. The exit code is left unchecked, since
// gcc has to fail on the faulty source; a tool that can't start or takes longer than 60 s fails
// the test, but the function still returns what was read.
QString run(const QString &program, const QStringList &arguments, const QByteArray &input,
            const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // gcc writes its diagnostics to standard error, so the two channels are merged to catch them
    // with one readAll().
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForStarted()) << program.toStdString() << " is missing";
    process.write(input);
    // sed reads until end of input: without this close it would wait for more and the wait below
    // would run out.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    // Latin-1 maps each byte to one character and back, so compilerOutput() can hand the text to
    // sed through toLatin1() without changing a byte.
    return QString::fromLatin1(process.readAll());
}

// The attributes in force just before stored column `column` of a line.
TextLogDisplayAttributes attributesAt(const TextLogBuffer &buffer, int line, int column)
{
    // Starts from the state stored for the beginning of the line, which holds what earlier lines
    // left in force, and then applies only the sequences to the left of the column.
    TextLogDisplayAttributes attributes = buffer.lineAt(line).attributes;
    parseAttributesInLine(QStringView(buffer.text(line)).left(column), attributes);
    return attributes;
}

// Both texts come from one gcc run, so they can be compared line by line.
struct Diagnostics
{
    QString coloured; // the compiler's output with colours
    QString plain;    // what sed leaves of it
};

// Compiles a file with an error, a warning and a note, colours forced; the colours are chosen
// through GCC_COLORS so the test knows them.
Diagnostics compilerOutput(const QString &colours)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("bad.c"));
    QFile file(source);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("int f(int x)\n{\n\tint unused;\n\treturn x +;\n}\n"
               "int g(void) { int a[2]; return a[3] + undeclared; }\n");
    // Closing writes the buffered text out; gcc, a separate process, could otherwise read an empty
    // or partial file.
    file.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GCC_COLORS"), colours);
    // The C locale keeps the words "error:", "warning:" and "note:" untranslated, and the test
    // looks for exactly these.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    Diagnostics d;
    d.coloured = run(QStringLiteral("gcc"),
                     {QStringLiteral("-fdiagnostics-color=always"), QStringLiteral("-Wall"), QStringLiteral("-O2"),
                      QStringLiteral("-c"), source, QStringLiteral("-o"), dir.filePath(QStringLiteral("bad.o"))},
                     QByteArray(), environment);
    // The doubled backslashes leave \x1b and \[ for sed itself to interpret. The pattern takes
    // only sequences of digits and semicolons that end in m, so ESC[K passes through.
    d.plain = run(QStringLiteral("sed"), {QStringLiteral("s/\\x1b\\[[0-9;]*m//g")}, d.coloured.toLatin1());
    return d;
}

// Uses sed as an independent judge of the stored text, then checks widths, colours and column
// mapping on the same lines. It needs gcc and sed on the machine.
TEST(TextLogCompilerOutput, StoredLinesShowWhatSedLeavesAndCarryTheColours)
{
    // The second number of each colour is 30 plus the foreground expected in the table below: 31
    // gives 1 for errors, 35 gives 5 for warnings, 36 gives 6 for notes. The 01 is bold.
    const Diagnostics d =
        compilerOutput(QStringLiteral("error=01;31:warning=01;35:note=01;36:caret=01;32:locus=01:quote=01"));
    ASSERT_TRUE(d.coloured.contains(ESC + "[01;31m")) << "gcc wrote no colours:\n" << d.coloured.toStdString();
    ASSERT_NE(d.coloured, d.plain);

    // Appended in uneven chunks, cut through escape sequences and line feeds alike.
    TextLogBuffer buffer;
    // Seven has no relation to the length of lines or sequences, so the cuts drift through the
    // text; the parser must carry an unfinished sequence from one append to the next. The last
    // chunk may be shorter, as mid() stops at the end.
    for (qsizetype at = 0; at < d.coloured.size(); at += 7)
        buffer.append(QStringView(d.coloured).mid(at, 7));
    // sed leaves the erase-to-end-of-line sequence ESC[K that gcc writes after each colour; the
    // log hides every sequence, whatever its final character.
    ASSERT_TRUE(d.plain.contains(ESC + "[K"));
    // remove() edits in place, hence the copy of the const text. split() keeps the empty piece
    // after a final line feed, which matches the empty last line the buffer opens there.
    const QStringList expected = QString(d.plain).remove(ESC + "[K").split(QLatin1Char('\n'));
    // Must stop the test on a mismatch, because the loop indexes expected with the buffer's line
    // numbers.
    ASSERT_EQ(buffer.lineCount(), expected.size());
    int errors = 0, warnings = 0, notes = 0;
    for (int line = 0; line < buffer.lineCount(); ++line) {
        const QString stored = buffer.text(line);
        SCOPED_TRACE(stored.toStdString());
        EXPECT_EQ(stripped(stored), expected[line]);
        // Tabs of the echoed source line expand to the next multiple of 8 on screen.
        int columns = 0;
        // At column 3 a tab goes to (3 / 8 + 1) * 8 = 8; at column 8, already on a stop, it goes
        // on to 16.
        for (QChar c : expected[line])
            columns = c == QLatin1Char('\t') ? (columns / 8 + 1) * 8 : columns + 1;
        EXPECT_EQ(screenColumns(stored), columns);
        const struct
        {
            const char *word;
            int foreground;
            int *count;
        } kinds[] = {{"error:", 1, &errors}, {"warning:", 5, &warnings}, {"note:", 6, &notes}};
        for (const auto &kind : kinds) {
            const qsizetype at = stored.indexOf(QLatin1String(kind.word));
            if (at < 0)
                continue;
            // The index counts the hidden sequences too, as attributesAt() expects a stored column
            // and not a screen column.
            const TextLogDisplayAttributes a = attributesAt(buffer, line, int(at));
            EXPECT_EQ(a.foreground(), kind.foreground) << kind.word;
            EXPECT_TRUE(a.bold()) << kind.word;
            EXPECT_EQ(a.background(), 0);
            ++*kind.count;
        }
        // Every line of gcc's ends its colours: the next line starts in the reset state.
        EXPECT_EQ(buffer.lineAt(line).attributes.bits, TextLogDisplayAttributes::resetValue);
    }
    // Only lower bounds: how many diagnostics the source draws depends on the gcc installed. They
    // also prove that the colour checks in the loop ran at least once for each kind.
    EXPECT_GE(errors, 1);
    EXPECT_GE(warnings, 1);
    EXPECT_GE(notes, 1);

    // Columns map back and forth through the hidden sequences.
    for (int line = 0; line < buffer.lineCount(); ++line) {
        const QString stored = buffer.text(line);
        // Runs up to and including the width, so the boundary after the last character is tested
        // as well.
        for (int column = 0; column <= screenColumns(stored); ++column) {
            const int x = bufferX(stored, column);
            // Not an equality, because a column inside a tab maps to the place after it: in
            // "abc\tx" column 5 gives index 4, which is back at screen column 8.
            EXPECT_GE(screenX(stored, x), column) << stored.toStdString() << " column " << column;
        }
    }
}

// The rows show the layout of the attribute byte: the low three bits are the foreground, the next
// three the background, 0x40 is bold and 0x80 underline. So 7 is the reset state, and ESC[44m
// turns it into 4 * 8 + 7 = 0x27.
TEST(TextLogEscapes, ParametersTable)
{
    const struct
    {
        const char *sequence;
        quint8 before;
        quint8 after;
        // Tells what changed: 1 for the foreground, 2 for the background, 4 for bold or underline.
        // Bold counts for 1 as well, so ESC[22m on 0x41 gives 5 although the colour stays. An
        // empty parameter acts as 0: ESC[;32m resets first, then sets 2. Unsupported parameters
        // and other final characters give 0.
        int mask;
    } cases[] = {
        {"\x1b[31m", 7, 1, 1},       {"\x1b[1;31m", 7, 0x41, 5},  {"\x1b[0m", 0xc1, 7, 5},
        {"\x1b[m", 0xc1, 7, 5},      {"\x1b[22m", 0x41, 1, 5},    {"\x1b[4m", 7, 0x87, 4},
        {"\x1b[24m", 0x87, 7, 4},    {"\x1b[44m", 7, 0x27, 2},    {"\x1b[37;40m", 0x21, 7, 3},
        {"\x1b[5m", 7, 7, 0},        {"\x1b[12H", 7, 7, 0},       {"\x1b[38m", 7, 7, 0},
        {"\x1b[01;35m", 7, 0x45, 5}, {"\x1b[;32m", 0x41, 2, 5},
    };
    for (const auto &c : cases) {
        TextLogDisplayAttributes a{c.before};
        const QString text = QString::fromLatin1(c.sequence);
        EXPECT_EQ(processSequence(a, text, 0), c.mask) << text.mid(1).toStdString();
        EXPECT_EQ(a.bits, c.after) << text.mid(1).toStdString();
        // Even a sequence that changes nothing is hidden in full.
        EXPECT_EQ(screenColumns(text), 0) << text.mid(1).toStdString();
    }
}

TEST(TextLogEscapes, ColumnMeasures)
{
    // An escape character without a bracket takes a column like any other, while a sequence cut
    // off at the end of the text is hidden already. The literal before "abc" is split because a, b
    // and c are hex digits and would be read as part of \x1b.
    const struct
    {
        const char *text;
        int columns;
    } cases[] = {
        {"\x1b[31mred\x1b[0m", 3}, {"abc\tx", 9},      {"abcdefgh\tx", 17}, {"\t\t", 16},
        {"\x1b" "abc", 4},         {"x\x1b[", 1},      {"x\x1b[12", 1},     {"\x1b[1m\t", 8},
    };
    for (const auto &c : cases)
        EXPECT_EQ(screenColumns(QString::fromLatin1(c.text)), c.columns) << c.text;

    const QString tab = QStringLiteral("abc\tx");
    EXPECT_EQ(screenX(tab, 4), 8);
    EXPECT_EQ(bufferX(tab, 5), 4); // inside the tab's span: just after the tab
    EXPECT_EQ(bufferX(tab, 8), 4);
    EXPECT_EQ(bufferX(tab, 9), 5);
    // The text has 5 characters on 9 columns, so column 12 lies 3 past the end and gives 5 + 3 =
    // 8; the next line is the way back.
    EXPECT_EQ(bufferX(tab, 12), 8); // past the end, one to one
    EXPECT_EQ(screenX(tab, 8), 12);
    const QString red = QStringLiteral("\x1b[31mred\x1b[0m");
    // Column 0 stays in front of the opening sequence, which is 5 characters long; column 1 lies
    // behind it and the first letter, at 5 + 1 = 6.
    EXPECT_EQ(bufferX(red, 0), 0);
    EXPECT_EQ(bufferX(red, 1), 6);
    EXPECT_EQ(bufferX(red, 3), 12); // the closing sequence belongs before the boundary
    EXPECT_EQ(screenX(red, 5), 0);
}

// Even empty text leaves one line, and a final line feed opens an empty one. ESC[2J drops every
// line stored so far along with the start of its own, and a second one directly after it changes
// nothing more.
TEST(TextLogStore, AppendSplitsAtLineFeeds)
{
    const struct
    {
        QStringList chunks;
        QStringList lines;
    } cases[] = {
        {{""}, {""}},
        {{"\n"}, {"", ""}},
        {{"a\nb"}, {"a", "b"}},
        {{"a", "b\n", "c"}, {"ab", "c"}},
        {{"x\n\n"}, {"x", "", ""}},
        {{"one\x1b[2Jtwo"}, {"two"}},
        {{"a\nb\n", "c\x1b[2J\x1b[2Jd\ne"}, {"d", "e"}},
    };
    for (const auto &c : cases) {
        TextLogBuffer buffer;
        for (const QString &chunk : c.chunks)
            buffer.append(chunk);
        QStringList lines;
        for (int i = 0; i < buffer.lineCount(); ++i)
            lines.append(buffer.text(i));
        EXPECT_EQ(lines, c.lines) << c.chunks.join("|").toStdString();
        // Joining puts line feeds between lines only, so a final empty line brings the closing
        // line feed back.
        EXPECT_EQ(buffer.text(), c.lines.join('\n'));
    }
}

TEST(TextLogStore, AttributesCarryOverLineBreaksAndEraseDisplay)
{
    TextLogBuffer buffer;
    buffer.append(QStringLiteral("\x1b[32ma\nb\nc"));
    EXPECT_EQ(buffer.lineAt(1).attributes.foreground(), 2);
    EXPECT_EQ(buffer.lineAt(2).attributes.foreground(), 2);
    bool widest = false;
    EXPECT_EQ(buffer.trimTo(1, widest), 2);
    // The line kept, "c", holds no sequence itself: the colour of "d" can only come from the
    // attributes stored with "c", which must survive the trim.
    buffer.append(QStringLiteral("\nd"));
    EXPECT_EQ(buffer.lineAt(1).attributes.foreground(), 2) << "after the first lines were trimmed";

    // ESC[2J: the new line starts with the attributes the old last line began with.
    TextLogBuffer erase;
    // Line "y" begins with foreground 3 and switches to 4 before the erase; "shown" must get the
    // 3.
    erase.append(QStringLiteral("\x1b[33mx\ny\x1b[34m z\x1b[2Jshown"));
    ASSERT_EQ(erase.lineCount(), 1);
    EXPECT_EQ(erase.text(0), QStringLiteral("shown"));
    EXPECT_EQ(erase.lineAt(0).attributes.foreground(), 3);
}

TEST(TextLogStore, LineLimitKeepsTheLastLinesAndMovesAnchors)
{
    TextLogBuffer buffer;
    QString text;
    for (int i = 0; i < 150; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    // Without the last line feed the store holds 1 + 150 = 151 lines; with it an empty line would
    // make 152 and shift every number below.
    text.chop(1);
    buffer.append(QStringLiteral("a much wider first line than the others\n"));
    buffer.append(text);
    buffer.setSelection({0, 2}, {60, 3});
    bool widestRemoved = false;
    EXPECT_EQ(buffer.trimTo(100, widestRemoved), 51);
    EXPECT_TRUE(widestRemoved);
    EXPECT_EQ(buffer.lineCount(), 100);
    EXPECT_EQ(buffer.text(0), QStringLiteral("line 50"));
    EXPECT_EQ(buffer.text(99), QStringLiteral("line 149"));
    EXPECT_EQ(buffer.anchor(0), TextLogPosition()); // its line was removed
    EXPECT_EQ(buffer.anchor(1), (TextLogPosition{9, 3}));
    buffer.recomputeWidestLine();
    EXPECT_EQ(buffer.widestLine(), 9);

    // A maximum of zero or less means no limit, not an empty store.
    for (int maximum : {0, -5}) {
        EXPECT_EQ(buffer.trimTo(maximum, widestRemoved), 0);
        EXPECT_EQ(buffer.lineCount(), 100);
    }
}

// With lineBreaks true a line break uses up one of the count: 3 from "ab\ncd" takes d, c and the
// break. With false breaks go uncounted, so the same 3 also takes the b. Too large a count leaves
// one empty line; zero or less deletes nothing.
TEST(TextLogStore, DeletingFromTheEnd)
{
    const struct
    {
        const char *text;
        int count;
        bool lineBreaks;
        QStringList left;
    } cases[] = {
        {"ab\n", 1, true, {"ab"}},        {"ab\n", 1, false, {"a"}},    {"ab\ncd", 3, true, {"ab"}},
        {"ab\ncd", 3, false, {"a"}},      {"ab\ncd", 99, true, {""}},    {"ab", 0, true, {"ab"}},
        {"ab\ncd", -1, true, {"ab", "cd"}},
    };
    for (const auto &c : cases) {
        TextLogBuffer buffer;
        buffer.append(QString::fromLatin1(c.text));
        buffer.deleteChars(c.count, c.lineBreaks);
        QStringList lines;
        for (int i = 0; i < buffer.lineCount(); ++i)
            lines.append(buffer.text(i));
        EXPECT_EQ(lines, c.left) << c.text << " " << c.count;
    }
    TextLogBuffer buffer;
    buffer.append(QStringLiteral("\x1b[31ma\nb\nc"));
    buffer.deleteLines(2);
    ASSERT_EQ(buffer.lineCount(), 2);
    EXPECT_EQ(buffer.text(0), QString("\x1b[31ma"));
    // The line after "a" still starts in the colour set on the first line, so deleting from the
    // end must not reset the carried attributes.
    EXPECT_EQ(buffer.lineAt(1).attributes.foreground(), 1);
    // A count above the number of lines stops with one line left.
    buffer.deleteLines(10);
    EXPECT_EQ(buffer.lineCount(), 1);
}

// The ends may come in either order, and the later one is exclusive. A line before the first
// becomes the very start of the text, whatever its column; a line after the last becomes the very
// end, so {7, 1} takes all of "third". Columns are clamped to their line: 99 on "second" becomes
// 6.
TEST(TextLogStore, SelectionTextAndClamping)
{
    TextLogBuffer buffer;
    buffer.append(QStringLiteral("first\nsecond\nthird"));
    const struct
    {
        TextLogPosition a, b;
        const char *text;
    } cases[] = {
        {{0, 1}, {0, 3}, "ir"},          {{0, 3}, {0, 1}, "ir"},          {{0, 2}, {2, 2}, "rst\nsecond\nth"},
        {{1, 0}, {2, 0}, "second\n"},    {{-3, 4}, {0, 2}, "fi"},         {{1, 99}, {7, 1}, "\nthird"},
        {{1, -2}, {1, 3}, "sec"},        {{1, 1}, {1, 1}, ""},
    };
    for (const auto &c : cases) {
        buffer.setSelection(c.a, c.b);
        EXPECT_EQ(buffer.selectedText(), QString::fromLatin1(c.text)) << c.text;
        EXPECT_EQ(buffer.hasSelection(), *c.text != 0);
    }
    // Relies on the last row of the table, whose two ends are equal: with nothing selected the
    // text is null, not merely empty. A new row placed after it must select nothing too.
    EXPECT_TRUE(buffer.selectedText().isNull());
    buffer.setSelection({0, 1}, {1, 2});
    EXPECT_TRUE(buffer.isInSelection({0, 1}));
    EXPECT_TRUE(buffer.isInSelection({1, 1}));
    EXPECT_FALSE(buffer.isInSelection({1, 2}));
    EXPECT_FALSE(buffer.isInSelection({0, 0}));
}

TEST(TextLogStore, FindWrapsAndMovesOnFromTheSelection)
{
    TextLogBuffer buffer;
    buffer.append(QStringLiteral("alpha beta\ngamma\nbeta delta\nepsilon"));
    const QRegularExpression beta(QStringLiteral("beta"));
    const struct
    {
        TextLogPosition caret;
        TextLogPosition selA, selB; // equal: no selection
        bool backwards;
        TextLogPosition expected;
    } cases[] = {
        {{0, 0}, {}, {}, false, {0, 6}},
        {{1, 0}, {}, {}, false, {2, 0}},
        {{3, 0}, {}, {}, false, {0, 6}},             // wraps from the last line
        {{0, 0}, {0, 6}, {0, 10}, false, {2, 0}},    // moves on from the match
        {{0, 0}, {2, 0}, {2, 4}, false, {0, 6}},
        {{0, 0}, {2, 0}, {2, 4}, true, {0, 6}},      // column -1 finds nothing on the line
        {{0, 0}, {0, 6}, {0, 10}, true, {2, 0}},     // wraps from line 0 to the end
        {{1, 2}, {}, {}, true, {0, 6}},
    };
    for (const auto &c : cases) {
        // One buffer serves all rows, so both are set each time; a row with equal ends clears the
        // selection left by the row before. Where there is a selection, the search starts from it
        // and not from the caret.
        buffer.setCaret(c.caret);
        buffer.setSelection(c.selA, c.selB);
        TextLogPosition match;
        int length = 0;
        ASSERT_TRUE(buffer.find(beta, c.backwards, false, match, length));
        EXPECT_EQ(match, c.expected) << c.caret.line << ":" << c.caret.column << " back " << c.backwards;
        EXPECT_EQ(length, 4);
    }

    // The only match, selected: found again after wrapping.
    TextLogBuffer one;
    one.append(QStringLiteral("x\nneedle\ny"));
    one.setSelection({1, 0}, {1, 6});
    TextLogPosition match;
    int length = 0;
    ASSERT_TRUE(one.find(QRegularExpression(QStringLiteral("needle")), false, false, match, length));
    EXPECT_EQ(match, (TextLogPosition{1, 0}));
    ASSERT_TRUE(one.find(QRegularExpression(QStringLiteral("needle")), true, false, match, length));
    EXPECT_EQ(match, (TextLogPosition{1, 0}));
    // The pattern is matched with the rest of the line in view: "need" is followed by "l", so \b
    // finds no word boundary there.
    EXPECT_FALSE(one.find(QRegularExpression(QStringLiteral("need\\b")), false, false, match, length));
    EXPECT_FALSE(one.find(QRegularExpression(QStringLiteral("eed")), false, true, match, length))
        << "whole words only";

    // With nothing ever appended the search must still end, in both directions, instead of
    // wrapping on.
    TextLogBuffer empty;
    EXPECT_FALSE(empty.find(QRegularExpression(QStringLiteral("a")), false, false, match, length));
    EXPECT_FALSE(empty.find(QRegularExpression(QStringLiteral("a")), true, false, match, length));
}

} // namespace
