// The diagnostic parsers line by line: the location prefix, the keyword table, the linker forms,
// include chains, the lines the GCC parser drops, and the regular-expression parser.
#include "buildsystem/DiagnosticParser.h"
#include "buildsystem/GCCDiagnosticParser.h"
#include "buildsystem/RegexpDiagnosticParser.h"
#include "buildsystem/StandardDiagnosticParser.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace dravo::test;

namespace {

TEST(LocationPrefix, ReadsFileLineColumnAndWhereTheRestStarts)
{
    struct Case {
        const char *text;
        bool found;
        const char *file;
        int line;
        int column;
        const char *rest;
    };
    const Case cases[] = {
        {"src/main.c:12:5: error: x", true, "src/main.c", 12, 5, ": error: x"},
        {"In file included from /a/b.h:3,", true, "/a/b.h", 3, -1, ","},
        {"make: *** No rule", true, "make", -1, -1, " *** No rule"},
        {"no colon at all", false, "", -1, -1, ""},
        // The name starts at a "/" or "./" that follows a space, not at one inside a word.
        {"from ./inc/a.h:7:2", true, "./inc/a.h", 7, 2, ""},
        {"x/y.c:4: z", true, "x/y.c", 4, -1, ": z"},
        // A colon after the line without a digit after it is no column.
        {"a.c:12: note", true, "a.c", 12, -1, ": note"},
        {"a.c:12:", true, "a.c", 12, -1, ":"},
        {"b.c:(.text+0x0): m", true, "b.c", -1, -1, "(.text+0x0): m"},
        // A name with a line number wins over an earlier-tried one without.
        {"main.c:1:10: fatal error: /no/such.h: No such file", true, "main.c", 1, 10,
         ": fatal error: /no/such.h: No such file"},
        {"main.c:5: error: a / b", true, "main.c", 5, -1, ": error: a / b"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QByteArray file = "stale";
        int line = 0;
        int column = 0;
        const QByteArray text(c.text);
        const std::optional<qsizetype> pos = findFilenameAndLineColumn(text, file, line, column);
        ASSERT_EQ(pos.has_value(), c.found);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(column, c.column);
        if (c.found) {
            EXPECT_EQ(file, QByteArray(c.file));
            EXPECT_EQ(text.mid(*pos), QByteArray(c.rest));
        }
    }
}

// A working directory with main.c and inc/b.h; the tests run from another directory, so a name
// found there is found through the working directory alone.
class ParserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        work = dir.path() + "/work";
        writeFile(work + "/main.c", "int main(void) { return 0; }\n");
        writeFile(work + "/inc/b.h", "int b;\n");
        writeFile(work + "/app.ld", "SECTIONS { }\n");
        writeFile(work + "/bin/arm-none-eabi-ld", "#!/bin/sh\n");
        QFile::setPermissions(work + "/bin/arm-none-eabi-ld", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeFile(work + QString::fromUtf8("/данные.c"), "int d;\n");
        ASSERT_NE(QDir::currentPath(), work);
    }
    QString expand(const char *text) const { return QString::fromUtf8(text).replace("%W", work); }

    QTemporaryDir dir;
    QString work;
};

enum Parsers { Gcc = 1, Standard = 2, Both = 3 };

struct LineCase {
    const char *name;
    int parsers;
    const char *generator;
    const char *line;  // %W: the working directory
    bool fromStandardError;
    bool recognised;
    const char *url;  // %W as above; "" for no location
    int line_;
    int column;
    Bookmark::Level level;
    const char *title;
};

TEST_F(ParserTest, LinesBecomeBookmarks)
{
    const LineCase cases[] = {
        {"error with column", Both, "cc1", "main.c:12:5: error: 'x' undeclared", true, true, "%W/main.c", 12, 5,
         Bookmark::Error, "'x' undeclared"},
        {"file not in the working directory", Both, "cc1", "gone.c:12:5: error: msg", true, true, "", 12, 5,
         Bookmark::Error, "msg"},
        {"warning without column", Both, "cc1", "main.c:7: warning: msg", true, true, "%W/main.c", 7, -1,
         Bookmark::Warning, "msg"},
        // Names outside Latin-1 survive the 8-bit reading of the line.
        {"non-ASCII name", Both, "cc1", "данные.c:2:1: error: x", true, true,
         "%W/данные.c", 2, 1, Bookmark::Error, "x"},
        {"absolute note", Both, "cc1", "%W/inc/b.h:4: note: msg", true, true, "%W/inc/b.h", 4, -1, Bookmark::Note,
         "msg"},
        {"assembler Error and Warning", Both, "as", "main.c:3: Error: bad instruction", true, true, "%W/main.c", 3,
         -1, Bookmark::Error, "bad instruction"},
        {"Info", Both, "tool", "main.c:3: Info: fine", false, true, "%W/main.c", 3, -1, Bookmark::Note, "fine"},
        // The keyword table decides by the order of its rows, not by the order in the line.
        {"error after warning", Both, "cc1", "main.c:3:1: warning: a error: b", true, true, "%W/main.c", 3, 1,
         Bookmark::Error, "b"},
        // A line number followed by text is an error even without a keyword.
        {"located text", Standard, "tool", "main.c:9: something odd", false, true, "%W/main.c", 9, -1,
         Bookmark::Error, " something odd"},
        {"located text without its blank", Gcc, "tool", "main.c:9: something odd", false, true, "%W/main.c", 9, -1,
         Bookmark::Error, "something odd"},
        {"fatal error naming an absolute header", Both, "cc1",
         "main.c:1:10: fatal error: /no/such/header.h: No such file or directory", true, true, "%W/main.c", 1, 10,
         Bookmark::Error, "/no/such/header.h: No such file or directory"},
        // No message: the record takes the file name as its title.
        {"context line", Standard, "cc1", "main.c: In function 'main':", true, true, "%W/main.c", -1, -1,
         Bookmark::NoLevel, "main.c"},
        {"no colon", Both, "cc1", "compilation terminated.", true, false, "", -1, -1, Bookmark::NoLevel, ""},
        {"make line", Both, "make", "make: *** No rule to make target 'x'.  Stop.", true, true, "", -1, -1,
         Bookmark::NoLevel, ""},
        // Include chains: the first line names the including file, at level 1.
        {"include chain, absolute, any case", Gcc, "cc1", "IN FILE INCLUDED FROM %W/inc/b.h:10,", true, true,
         "%W/inc/b.h", 10, -1, Bookmark::Find, "b.h"},
        {"include chain, relative to the working directory", Gcc, "cc1", "In file included from inc/b.h:2,", true,
         true, "%W/inc/b.h", 2, -1, Bookmark::Find, "b.h"},
        // The chain's further files, one per line.
        {"include chain, further file", Gcc, "cc1", "                 from inc/b.h:3,", true, true, "%W/inc/b.h", 3,
         -1, Bookmark::Find, "b.h"},
        {"include chain, last file", Gcc, "cc1", "                 from main.c:1:", true, true, "%W/main.c", 1, -1,
         Bookmark::Find, "main.c"},
        {"include chain, missing header", Gcc, "cc1", "In file included from inc/none.h:2,", true, true, "", 2, -1,
         Bookmark::NoLevel, ""},
        {"include chain, standard parser", Standard, "cc1", "In file included from inc/b.h:2,", true, true, "", 2,
         -1, Bookmark::NoLevel, ""},
        // The linker: standard error is an error, the text after "ld: " its message.
        {"ld on standard error", Gcc, "ld", "ld: cannot find -lfoo: No such file or directory", true, true, "", -1,
         -1, Bookmark::Error, "cannot find -lfoo: No such file or directory"},
        {"ld on standard output", Gcc, "ld", "ld: cannot find -lfoo", false, true, "", -1, -1, Bookmark::NoLevel,
         ""},
        {"ld on standard error, standard parser", Standard, "ld", "ld: cannot find -lfoo", true, true, "", -1, -1,
         Bookmark::NoLevel, ""},
        {"ld without its name", Gcc, "ld", "region `ROM' overflowed", true, true, "", -1, -1, Bookmark::Error,
         "region `ROM' overflowed"},
        // The compiler driver's linker writes on the driver's stream: its lines, by the
        // linker's name, are the linker's errors; other programs' lines are not.
        {"the driver's linker", Gcc, "arm-none-eabi-g++",
         "/usr/lib/gcc/arm-none-eabi/bin/ld: cannot find -lstdc++: No such file or directory", true, true, "", -1,
         -1, Bookmark::Error, "cannot find -lstdc++: No such file or directory"},
        {"another program under the driver", Gcc, "arm-none-eabi-g++", "cc1plus: cannot find -lfoo", true, true, "",
         -1, -1, Bookmark::NoLevel, ""},
        // A message without a source position is not located at the linker program; a script the
        // text names is its place.
        {"the linker program is no location", Gcc, "ld", "%W/bin/arm-none-eabi-ld: region `ROM' overflowed by 4 bytes",
         true, true, "", -1, -1, Bookmark::Error, "region `ROM' overflowed by 4 bytes"},
        {"the named script is the location", Gcc, "ld",
         "%W/bin/arm-none-eabi-ld: app.ld: file format not recognized", true, true, "%W/app.ld", -1, -1,
         Bookmark::Error, "app.ld: file format not recognized"},
        {"a place in the script", Gcc, "ld", "arm-none-eabi-ld:app.ld:4: syntax error", true, true, "%W/app.ld", 4,
         -1, Bookmark::Error, "syntax error"},
        {"a warning in the script", Gcc, "ld", "%W/bin/arm-none-eabi-ld:app.ld:3: warning: region not declared",
         true, true, "%W/app.ld", 3, -1, Bookmark::Warning, "region not declared"},
        {"first defined here, relative", Gcc, "ld", "a.o:inc/b.h:5: first defined here", false, true,
         "%W/inc/b.h", 5, -1, Bookmark::Find, "b.h"},
        {"first defined here, missing file", Gcc, "ld", "a.o:gone.c:5: first defined here", false, true, "", -1,
         -1, Bookmark::NoLevel, ""},
        // On standard error such a line is still the linker's error, located at its first file.
        {"multiple definition on one line", Gcc, "ld",
         "main.c:(.text+0x0): multiple definition of `f'; a.o:gone.c:(.text+0x0): first defined here", true, true,
         "%W/main.c", -1, -1, Bookmark::Error,
         "main.c:(.text+0x0): multiple definition of `f'; a.o:gone.c:(.text+0x0): first defined here"},
        {"undefined reference from the compiler driver", Gcc, "gcc",
         "main.o:(.text+0x8): undefined reference to `f'", false, true, "", -1, -1, Bookmark::Error,
         "main.o:(.text+0x8): undefined reference to `f'"},
        {"undefined reference, standard parser", Standard, "gcc", "main.o:(.text+0x8): undefined reference to `f'",
         false, true, "", -1, -1, Bookmark::NoLevel, ""},
        // A keyword without a location is a diagnostic of its level, listed and counted.
        {"linker warning without a location", Both, "ld",
         "arm-none-eabi-ld: warning: /out/app.elf has a LOAD segment with RWX permissions", true, true, "", -1, -1,
         Bookmark::Warning, "/out/app.elf has a LOAD segment with RWX permissions"},
        {"keyword without a location on standard output", Both, "cc1", "cc1: error: /no/such.h: unreadable", false,
         true, "", -1, -1, Bookmark::Error, "/no/such.h: unreadable"},
        // "cannot open" and "is full" make any line an error with the whole line as message.
        {"cannot open overrides a warning", Gcc, "cc1", "main.c:3: warning: cannot open x", true, true,
         "%W/main.c", 3, -1, Bookmark::Error, "main.c:3: warning: cannot open x"},
        {"cannot open, standard parser", Standard, "cc1", "main.c:3: warning: cannot open x", true, true,
         "%W/main.c", 3, -1, Bookmark::Warning, "cannot open x"},
        {"is full", Gcc, "ld", "ld: region ROM is full", false, true, "", -1, -1, Bookmark::Error,
         "ld: region ROM is full"},
    };
    for (const LineCase &c : cases) {
        for (int which : {Gcc, Standard}) {
            if (!(c.parsers & which))
                continue;
            SCOPED_TRACE(std::string(c.name) + (which == Gcc ? " (GCC)" : " (standard)"));
            std::unique_ptr<DiagnosticParser> parser;
            if (which == Gcc)
                parser = std::make_unique<GCCDiagnosticParser>();
            else
                parser = std::make_unique<StandardDiagnosticParser>();
            Bookmark b(QStringLiteral("/stale"), 99, 99, QStringLiteral("stale"), Bookmark::Fatal);
            const bool recognised = parser->parse(work, c.generator, expand(c.line), b, c.fromStandardError);
            EXPECT_EQ(recognised, c.recognised);
            EXPECT_EQ(b.url(), expand(c.url));
            EXPECT_EQ(b.line(), c.line_);
            EXPECT_EQ(b.column(), c.column);
            EXPECT_EQ(b.level(), c.level);
            EXPECT_EQ(b.title(), QString::fromUtf8(c.title));
            EXPECT_EQ(b.rating(), 0);
            EXPECT_EQ(b.highlight(), GradientFill::NoFill);
            EXPECT_TRUE(b.channel().isNull());
        }
    }
}

TEST(DiagnosticFilter, GCCDropsContextLinesAndSourceExcerpts)
{
    struct Case {
        const char *line;
        bool dropped;
    };
    const Case cases[] = {
        {"main.c: In function 'main':", true},
        {"inc/b.h: At top level:", true},
        // Quoted source and caret lines: their text is the user's, whatever keywords it holds.
        {"    6 |     return x + \"error: here\";", true},
        {"      |            ^", true},
        {"12345 | int warning: 1;", true},
        {"      |            ^~~~~~~~~~~~~~", true},
        {"main.c:6:12: error: 'x' undeclared (first use in this function)", false},
        {"main.c:6:12: error: invalid operands to binary | (have 'int' and 'int')", false},
        {"In file included from inc/a.h:1,", false},
        {"make: *** [Makefile:2: all] Error 1", false},
        // Typographic quotes (a UTF-8 locale) are not the compiler's C-locale context line.
        {"main.c: In function \u2018main\u2019:", false},
    };
    GCCDiagnosticParser gcc;
    StandardDiagnosticParser standard;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const QString line = QString::fromUtf8(c.line);
        EXPECT_EQ(gcc.filterOut("/w", "cc1", line), c.dropped);
        EXPECT_FALSE(standard.filterOut("/w", "cc1", line));
    }

    // The linker's context line, which its standard-error rule would count as an error.
    struct LinkerCase {
        const char *generator;
        const char *line;
        bool dropped;
    };
    const LinkerCase linkerCases[] = {
        {"ld", "/usr/bin/ld: b.o: in function `dup':", true},
        {"ld", "ld: main.o: in function `main':", true},
        {"ld", "b.c:(.text+0x0): multiple definition of `dup'; a.o:a.c:(.text+0x0): first defined here", false},
        {"ld", "ld: cannot find -lfoo: No such file or directory", false},
        // Linking through the compiler driver: the linker's lines reach the log under the
        // driver's name, with and without the linker's own.
        {"arm-none-eabi-gcc", "/usr/bin/arm-none-eabi-ld: b.o: in function `dup':", true},
        {"gcc", "main.o: in function `main':", true},
        {"gcc", "libc.a(lib_a-exit.o): in function `exit':", true},
        {"gcc", "main.c: in function `main' is not a context line", false},
    };
    for (const LinkerCase &c : linkerCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(gcc.filterOut("/w", c.generator, c.line), c.dropped);
        EXPECT_FALSE(standard.filterOut("/w", c.generator, c.line));
    }
}

TEST(RegexpParser, FirstMatchingLevelMakesTheBookmark)
{
    RegexpDiagnosticParser parser;
    const Bookmark before(QStringLiteral("/kept"), 5, 6, QStringLiteral("kept"), Bookmark::Warning);
    Bookmark b = before;
    EXPECT_FALSE(parser.parse("/w", "tool", "x.stp(12): error: bad", b, true));
    EXPECT_EQ(b.uuid(), before.uuid());
    EXPECT_EQ(b.url(), "/kept");

    parser.setRegexp(Bookmark::Error, QRegularExpression(R"(^(\S+)\((\w+)\): error: (.*)$)"));
    parser.setRegexp(Bookmark::Warning, QRegularExpression(R"((\S+)\((\d+)\): \w+: (.*)$)"));
    parser.setRegexp(Bookmark::Note, QRegularExpression(R"(([)"));  // invalid: takes no part

    struct Case {
        const char *line;
        bool matched;
        const char *url;
        int line_;
        Bookmark::Level level;
        const char *title;
    };
    const Case cases[] = {
        // The warning expression matches errors too and comes first.
        {"x.stp(12): error: bad", true, "x.stp", 12, Bookmark::Warning, "bad"},
        {"x.stp(zz): error: bad", true, "x.stp", 0, Bookmark::Error, "bad"},
        // The file is taken as written, not resolved.
        {"  sub/y.stp(3): warning: w", true, "sub/y.stp", 3, Bookmark::Warning, "w"},
        {"nothing here", false, "/kept", 5, Bookmark::Warning, "kept"},
    };
    WarningCapture warnings;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        b = before;
        EXPECT_EQ(parser.parse("/w", "tool", c.line, b, true), c.matched);
        EXPECT_EQ(b.url(), c.url);
        EXPECT_EQ(b.line(), c.line_);
        EXPECT_EQ(b.column(), c.matched ? -1 : 6);
        EXPECT_EQ(b.level(), c.level);
        EXPECT_EQ(b.title(), c.title);
    }
    EXPECT_TRUE(warnings.messages().isEmpty()) << warnings.messages().join('\n').toStdString();

    // A later expression replaces the one of its level.
    parser.setRegexp(Bookmark::Warning, QRegularExpression());
    b = before;
    EXPECT_TRUE(parser.parse("/w", "tool", "x.stp(12): error: bad", b, true));
    EXPECT_EQ(b.level(), Bookmark::Error);
}

} // namespace
