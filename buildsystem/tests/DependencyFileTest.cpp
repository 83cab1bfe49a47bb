// The reader of compilers' dependency files, checked against GNU make on the same files, and
// the search for included files.
#include "StepLoopSupport.h"

#include "buildsystem/DependencyFile.h"
#include "project/ProjectElement.h"
#include "project/ProjectSystem.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSet>

using namespace dravo::test;

namespace {

TEST(DependencyFile, NameCutAtTheLastDot)
{
    const QString cwd = QDir::currentPath();
    const std::pair<const char *, QString> cases[] = {
        {"/x/a.o", "/x/a.d"},
        {"/x/a.test.o", "/x/a.test.d"},
        {"/x/y.z/a", "/x/y.z/a.d"},
        {"out/a.b.c.o", cwd + "/out/a.b.c.d"},
    };
    for (const auto &[object, expected] : cases)
        EXPECT_EQ(DependencyFile::pathFor(object), expected) << object;
    // Every form of object name splits as QFileInfo splits it.
    for (const char *object : {"/x/a.o", "/x/.o", "/x/..o", "/x/.a.o", "/x/a", "/x/a.", "/a.o", "/x//a.o",
                               "/x/./a.o", "/x/y/../a.o", "a.o", "./a.o", "/x/a..o", "/x/a.b/"}) {
        const QFileInfo info(QString::fromUtf8(object));
        EXPECT_EQ(DependencyFile::pathFor(object), info.absolutePath() + "/" + info.completeBaseName() + ".d")
            << object;
    }
}

TEST(DependencyFile, ParsesWhatCompilersWrite)
{
    const QByteArray text = "obj/a.o obj/a.d: src/a.c \\\n  inc/x.h /abs/y.h \\\r\n inc/with\\ space.h\n"
                            "\n# a comment\ninc/x.h:\n\n/abs/y.h:\ncost$$1.h:\n"
                            "obj/b.o: src/a.c inc/z.h\n";
    EXPECT_EQ(DependencyFile::parse(text, "/p"),
              (QStringList{"/p/src/a.c", "/p/inc/x.h", "/abs/y.h", "/p/inc/with space.h", "/p/inc/z.h"}));
    EXPECT_TRUE(DependencyFile::read("/nonexistent/a.d", "/p").isEmpty());
}

// A file is read whole whatever its size (the reader grows its buffer as it goes), and what
// cannot be read as a file gives nothing.
TEST(DependencyFile, ReadsFilesOfEverySizeWhole)
{
    StepLoopWorld w;
    for (const int headers : {0, 1, 400, 9000}) {
        QByteArray text = "a.o: a.c";
        for (int h = 0; h < headers; ++h)
            text += " \\\n /inc/header" + QByteArray::number(h) + ".h";
        text += '\n';
        w.write("a.d", text);
        const QStringList names = DependencyFile::read(w.path("a.d"), "/p");
        EXPECT_EQ(names.size(), headers + 1) << text.size() << " bytes";
        EXPECT_EQ(names, DependencyFile::parse(text, "/p")) << text.size() << " bytes";
    }
    EXPECT_TRUE(DependencyFile::read(w.dir.path(), "/p").isEmpty()) << "a directory";
}

// Each way of writing a character in a name, and each way of ending one, read the same at every
// place in a long name (the scanner takes plain runs many bytes at a time).
TEST(DependencyFile, EscapesAndEndsReadTheSameAtEveryOffset)
{
    struct Case {
        QByteArray written;
        QStringList read; // the names around it: "<before>" + read[0], ..., read.last() + "<after>"
    };
    const Case cases[] = {
        {"\\ ", {" "}},           {"$$", {"$"}},          {"\\#", {"#"}},     {"\\\t", {"\t"}},
        {"\\\\x", {"\\\\x"}}, {"x#y", {"x#y"}},       {":", {":"}},        {"\\\\ ", {"\\", ""}},
        {" ", {"", ""}},           {"\t", {"", ""}},       {"\\\n ", {"", ""}}, {"\\\r\n ", {"", ""}},
        {"\r\nb.o: ", {"", ""}}, {"\n#c\nb.o: ", {"", ""}},
    };
    for (const Case &c : cases) {
        for (int before = 0; before < 40; ++before) {
            for (const int after : {0, 1, 15, 16, 17, 33}) {
                const QByteArray head = "/d/" + QByteArray(before, 'b');
                const QByteArray tail = QByteArray(after, 'a') + ".h";
                const QByteArray text = "a.o: " + head + c.written + tail + "\n";
                QStringList expected;
                for (qsizetype k = 0; k < c.read.size(); ++k)
                    expected.append((k == 0 ? QString::fromLatin1(head) : QString()) + c.read[k]
                                    + (k == c.read.size() - 1 ? QString::fromLatin1(tail) : QString()));
                expected.removeAll(QString());
                for (QString &name : expected)
                    if (!name.startsWith('/'))
                        name = "/p/" + name;
                EXPECT_EQ(DependencyFile::parse(text, "/p"), expected) << text.toStdString();
            }
        }
    }
}

// The names kept from file to file (one shared text per header) change nothing in what each
// file lists: two spellings of one path are one name, a target of one file can be a
// prerequisite of the next, and a name listed by an earlier file is listed again.
TEST(DependencyFile, NamesKeptAcrossFilesListWhatEachFileLists)
{
    const QByteArray longName = QByteArray(5000, 'n') + ".h";
    const QByteArray texts[] = {
        "a.o: a.c inc/x.h /abs/y.h\\\n inc/x.h\n",
        "b.o: b.c /p/inc/x.h inc/x.h ./inc/x.h\ninc/x.h:\n",
        "",
        "c.o: c.c a.o \\\n /abs/y.h " + longName + "\n",
        "inc/x.h: b.c\n# inc/x.h: q.h\nd.o: with\\ space.h with\\\\ space.h $$d.h\n",
        "e.o: " + longName + " /abs/y.h a.c\n",
    };
    DependencyFile::Names kept("/p");
    StepLoopWorld w;
    DependencyFile::Names keptOnDisk("/p");
    int file = 0;
    QSet<QString> distinct;
    for (const QByteArray &text : texts) {
        SCOPED_TRACE(text.left(40).toStdString());
        const QStringList fresh = DependencyFile::parse(text, "/p");
        distinct.unite(QSet<QString>(fresh.cbegin(), fresh.cend()));
        EXPECT_EQ(DependencyFile::parse(text, kept), fresh);
        const QString path = w.path(QStringLiteral("f%1.d").arg(file++));
        w.write(path.mid(w.dir.path().size() + 1), text);
        EXPECT_EQ(DependencyFile::read(path, keptOnDisk), fresh);
    }
    EXPECT_EQ(DependencyFile::parse(texts[1], kept), (QStringList{"/p/b.c", "/p/inc/x.h", "/p/./inc/x.h"}));
    EXPECT_EQ(kept.size(), distinct.size()) << "one text per name";
    EXPECT_TRUE(DependencyFile::read(w.path("missing.d"), keptOnDisk).isEmpty());
}

// Room made for fewer names than the files list, or for many more, changes nothing either: the
// tables grow past the room as they would from empty.
TEST(DependencyFile, NamesListTheSameWhateverRoomIsMade)
{
    QList<QByteArray> texts;
    for (int f = 0; f < 40; ++f) {
        QByteArray text = QByteArray("o") + QByteArray::number(f) + ".o:";
        for (int k = 0; k < 20; ++k) {
            const int h = (f * 37 + k * 11) % 500;
            // Every third header also under its absolute spelling: one name for both.
            text += (h % 3 ? " inc/h" : " /p/inc/h") + QByteArray::number(h) + ".h";
        }
        texts.append(text + "\n");
    }
    for (const qsizetype room : {qsizetype(0), qsizetype(1), qsizetype(64), qsizetype(5000)}) {
        SCOPED_TRACE(room);
        DependencyFile::Names kept("/p");
        kept.reserve(room);
        QSet<QString> distinct;
        for (const QByteArray &text : std::as_const(texts)) {
            const QStringList fresh = DependencyFile::parse(text, "/p");
            distinct.unite(QSet<QString>(fresh.cbegin(), fresh.cend()));
            ASSERT_EQ(DependencyFile::parse(text, kept), fresh) << text.left(40).toStdString();
        }
        EXPECT_GT(distinct.size(), 256) << "more names than the least room holds";
        EXPECT_EQ(kept.size(), distinct.size());
    }
}

// A text made known beforehand (a source's own path) is the text the lists hold wherever a
// file names that path, under any spelling that reads as it; the lists are what they are
// without it, and texts naming other paths (or a file that names none) change nothing.
TEST(DependencyFile, KnownTextsAreSharedAndListTheSame)
{
    const struct {
        QString known;
        QByteArray text;
        qsizetype shared; // the index of the known text in the list; -1 when not listed
    } cases[] = {
        {"/p/a.c", "a.o: /p/a.c inc/x.h\\\n /abs/y.h\n", 0},
        {"/p/a.c", "a.o: a.c inc/x.h\n", 0},
        {"/p/a.c", "a.o: inc/x.h /p/a.c /p/a.c\n", 1},
        {"/p/with space.c", "w.o: with\\ space.c\n", 0},
        {"/p/a.c", "b.o: b.c inc/x.h\n", -1},
        {"/p/./a.c", "a.o: a.c ./a.c\n", 1},
        {"relative.c", "r.o: relative.c\n", -1},
        {"/p/a.c", "", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QStringList fresh = DependencyFile::parse(c.text, "/p");
        DependencyFile::Names kept("/p");
        kept.know(c.known);
        kept.know(QString(c.known.constData(), c.known.size())); // a copy of its own: the first stays
        const QStringList listed = DependencyFile::parse(c.text, kept);
        EXPECT_EQ(listed, fresh);
        if (c.shared >= 0) {
            ASSERT_LT(c.shared, listed.size());
            EXPECT_EQ(listed.at(c.shared).constData(), c.known.constData()) << "the known text itself";
        }
        for (qsizetype i = 0; i < listed.size(); ++i) {
            if (i != c.shared) {
                EXPECT_NE(listed.at(i).constData(), c.known.constData());
            }
        }
        // A second file naming the path lists the same text again.
        EXPECT_EQ(DependencyFile::parse(c.text, kept), fresh);
    }
}

// Objects, their dependency files and headers; make and the engine decide from the same files
// which objects a header change makes out of date.
TEST(DependencyFile, AgreesWithMake)
{
    DRAVO_REQUIRE_TOOL("make");
    DRAVO_REQUIRE_TOOL("touch");
    StepLoopWorld w;
    struct Object {
        const char *name;
        const char *dependencyFile;
    };
    const Object objects[] = {
        {"a.o", "a.o: a.c old.h \\\n  sub/new.h\n"},
        {"b.o", "b.o b.d: b.c \\\n old.h\nold.h:\n"},
        {"c.o", "c.o: c.c with\\ space.h\nwith\\ space.h:\n"},
        {"c.test.o", "c.test.o: c.c\n"},
        {"d.o", "d.o: d.c gone.h\ngone.h:\n"},
        {"e.o", "e.o: e.c \\\n  sub/deep/newer.h \\\n  old.h\n"},
        {"f.o", "f.o: f.c cost$$1.h\n"},
        {"g.o", "g.o: \\\n g.c\n"},
        // Backslashes as the compiler writes them: "\\<TAB>" for a tab, doubled before a blank.
        {"h.o", "h.o: h.c tab\\\tname.h a\\\\b.h two\\\\\\ sp.h\ntab\\\tname.h:\n"},
        {"i.o", "i.o: i.c new\\\ttab.h\n"},
    };
    const char *older[] = {"a.c", "b.c", "c.c", "d.c", "e.c", "f.c", "g.c", "old.h", "with space.h", "cost$1.h",
                           "h.c", "i.c", "tab\tname.h", "a\\\\b.h", "two\\ sp.h"};
    const char *newer[] = {"sub/new.h", "sub/deep/newer.h", "g.c", "new\ttab.h"};
    QByteArray makefile = ".PHONY: all\nall:";
    for (const Object &o : objects) {
        writeFile(w.path(o.name), "o");
        writeFile(DependencyFile::pathFor(w.path(o.name)), o.dependencyFile);
        makefile += QByteArray(" ") + o.name;
    }
    makefile += "\n%.o:\n\t@echo $@\n";
    for (const Object &o : objects)
        makefile += "-include " + QFileInfo(DependencyFile::pathFor(w.path(o.name))).fileName().toLatin1() + "\n";
    writeFile(w.path("Makefile"), makefile);
    for (const char *f : older)
        writeFile(w.path(f), "s");
    for (const char *f : newer)
        writeFile(w.path(f), "s");
    for (const Object &o : objects)
        ASSERT_EQ(runTool("touch", {"-d", "2026-03-01 12:00:00", w.path(o.name)}).exitCode, 0);
    for (const char *f : older)
        ASSERT_EQ(runTool("touch", {"-d", "2026-03-01 11:00:00", w.path(f)}).exitCode, 0);
    for (const char *f : newer)
        ASSERT_EQ(runTool("touch", {"-d", "2026-03-01 12:00:00.000000001", w.path(f)}).exitCode, 0);

    const ToolResult make = runTool("make", {"-s", "-f", "Makefile", "all"}, {}, 60000, w.dir.path());
    ASSERT_EQ(make.exitCode, 0) << make.err.toStdString();
    QStringList byMake = QString::fromUtf8(make.out).split('\n', Qt::SkipEmptyParts);
    byMake.sort();

    QStringList byEngine;
    for (const Object &o : objects) {
        const QString object = w.path(o.name);
        const QStringList dependencies = DependencyFile::read(DependencyFile::pathFor(object), w.dir.path());
        FileTime time;
        ASSERT_TRUE(FileTime::ofFile(object, time));
        if (!w.rules.upToDate(w.dir.path(), object, time, dependencies, nullptr, true))
            byEngine.append(o.name);
    }
    byEngine.sort();
    EXPECT_EQ(byEngine, byMake);
    EXPECT_EQ(byMake, (QStringList{"a.o", "d.o", "e.o", "g.o", "i.o"})) << "the fixture shows every kind of change";
}

// Names are host paths: one that begins with ':' (no Qt resource here) is relative like any
// other. The dependency file is the compiler's own.
TEST(DependencyFile, ReadsHostPathsThatBeginWithAColon)
{
    DRAVO_REQUIRE_TOOL("arm-none-eabi-gcc");
    StepLoopWorld w;
    w.write("src/:colon.h", "int x;\n");
    w.write("src/main.c", "#include \":colon.h\"\nint main(void) { return x; }\n");
    const ToolResult cc = runTool("arm-none-eabi-gcc", {"-MD", "-c", "src/main.c", "-o", "main.o"}, {}, 60000,
                                  w.dir.path());
    ASSERT_EQ(cc.exitCode, 0) << cc.err.toStdString();
    EXPECT_EQ(DependencyFile::read(DependencyFile::pathFor(w.path("main.o")), w.dir.path()),
              (QStringList{w.path("src/main.c"), w.path("src/:colon.h")}));
    EXPECT_EQ(DependencyFile::parse("a.o: :x.h /abs/:y.h\n", "/p"), (QStringList{"/p/:x.h", "/abs/:y.h"}));
}

TEST(IncludeSearch, DirectoriesInOrder)
{
    StepLoopWorld w;
    const auto file = [&](const QString &name) { w.write(name, "x"); };
    file("app/src/here.h");
    file("app/both.h");
    file("app/src/both.h");
    file("app/proj.h");
    file("app/sys/angle_only_user.h");
    file("app/usr/angle_only_user.h");
    file("app/sysinc/system_only.h");
    file("app/src/main.c");
    w.load(R"x(<solution Name="S"><configuration Name="Debug"/>
        <project Name="app" project_type="Executable" project_directory="app"
                 c_system_include_directories="$(ProjectDir)/sysinc;nosuch"
                 c_user_include_directories=".;usr">
          <file file_name="src/main.c"/></project></solution>)x");
    ProjectElement *main = w.find("main.c");
    StandardBuildSystem &r = w.rules;
    struct Case {
        bool angle;
        const char *name;
        QString found; // "@" for the directory; empty: not found
    };
    const Case cases[] = {
        {false, "here.h", "@/app/src/./here.h"},
        {false, "both.h", "@/app/src/./both.h"},
        {false, "proj.h", "@/app/./proj.h"},
        {true, "angle_only_user.h", "@/app/usr/angle_only_user.h"},
        {true, "system_only.h", "@/app/sysinc/system_only.h"},
        {false, "system_only.h", ""},
        {false, "nowhere.h", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(r.findIncludeFile(c.angle, c.name, main, "Debug"), QString(c.found).replace("@", w.dir.path()));
    }
    EXPECT_EQ(r.findIncludeFile(false, w.path("app/proj.h"), main, "Debug"), w.path("app/proj.h"));
    EXPECT_TRUE(r.findIncludeFile(false, "proj.h", nullptr, "Debug").isNull());
}

} // namespace

namespace {

// A list kept for a dependency file reads back the same, names with blanks, commas, percent
// signs, tabs and characters past ASCII included, for that file's size and time only; names
// that are not absolute are not kept, and a damaged word reads as nothing.
TEST(DependencyFile, KeptListsReadBackForTheirFileOnly)
{
    const QList<QStringList> lists = {
        {},
        {"/p/a.c", "/p/inc/a.h"},
        {"/p/with space.c", "/p/a,b%41.h", "/p/tab\tname.h", QString::fromUtf8("/p/caf\xc3\xa9.h"), "/p/$$.h"},
    };
    for (const QStringList &list : lists) {
        SCOPED_TRACE(list.join('|').toStdString());
        const QByteArray word = DependencyFile::keptList(list, 120, 1767225600123456789);
        ASSERT_FALSE(word.isEmpty());
        EXPECT_FALSE(word.contains(' ') || word.contains('\n') || word.contains('\t'));
        DependencyFile::Names names("/p");
        QStringList out;
        EXPECT_TRUE(DependencyFile::listFromKept(word, 120, 1767225600123456789, names, out));
        EXPECT_EQ(out, list);
        EXPECT_FALSE(DependencyFile::listFromKept(word, 121, 1767225600123456789, names, out)) << "another size";
        EXPECT_FALSE(DependencyFile::listFromKept(word, 120, 1767225600123456788, names, out)) << "another time";
    }
    EXPECT_TRUE(DependencyFile::keptList({"/p/a.c", "inc/a.h"}, 1, 2).isEmpty()) << "a relative name";
    const char *damaged[] = {"", "1", "1.", ".2", "1.2x", "1.2,", "1.2,/a,", "1.2,a", "1.2,/a%4", "1.2,/a%zz", "1.2,/a%4g"};
    for (const char *word : damaged) {
        DependencyFile::Names names("/p");
        QStringList out;
        EXPECT_FALSE(DependencyFile::listFromKept(QByteArrayView(word), 1, 2, names, out)) << word;
    }
}

} // namespace
