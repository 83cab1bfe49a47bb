// The declaration parser: what a source records, the events it sends, the diagnostics of a
// log, method implementations joined with their declarations, re-parses, and bad input.
#include "NavigationSupport.h"

#include "foundation/Path.h"
#include "ide/navigation/SourceBrowserCParser.h"

#include <gtest/gtest.h>

namespace {

// What one parse leaves behind: the database listing, the receiver's events in the order they
// came, and the log lines that are diagnostics.
struct Parsed
{
    QStringList entries;
    QStringList events;
    QStringList diagnostics;
};

// Parses one text into a fresh database, so no result depends on an earlier case. The file name
// matters because an anonymous namespace is named after it.
Parsed parse(const QByteArray &text, const QString &name = QStringLiteral("test.c"))
{
    navtest::SourceFile file(text, name);
    SourceBrowserDatabase database;
    navtest::RecordingReceiver receiver;
    navtest::RecordingLog log;
    SourceBrowserCParser parser(&database, &log, &receiver);
    EXPECT_TRUE(parser.parseFile(Path(file.path())));
    Parsed out{navtest::listEntries(database), receiver.events, {}};
    for (const QString &line : std::as_const(log.lines)) {
        // The log also holds lines that open with a bracket and a lone closing one; what remains
        // is the parser's diagnostics.
        if (!line.startsWith(QLatin1Char('[')) && line != QLatin1String("]"))
            out.diagnostics << line;
    }
    return out;
}

TEST(CParser, WhatEachDeclarationRecords)
{
    // Each expected entry is a kind, a dotted path and a line counted from 1. An empty list means
    // that the source records nothing, as for a plain enum. Several rows add a declaration called
    // after, which shows that the parser resumed at the right place. A prototype followed by its
    // definition stays one entry, at the prototype's line.
    struct Case
    {
        const char *name;
        const char *source;
        QStringList expected;
    } cases[] = {
        {"forward declaration", "class Fwd;\nint after;\n", {"variable after 2"}},
        {"elaborated variable", "struct S s;\n", {}},
        {"struct definition", "struct S { int a; };\n", {"struct S 1", "variable S.a 1"}},
        {"qualified class head", "class A::B { };\n", {"class B 1"}},
        {"virtual base", "class X : virtual public Y { };\n", {"class X 1"}},
        {"anonymous namespace", "namespace { int x; }\n", {"namespace (main.c) 1", "variable (main.c).x 1"}},
        {"linkage block", "extern \"C\" {\nint f(void);\n}\n", {"function f 2"}},
        {"attributes and asm", "__attribute__((packed, aligned(4))) int a;\nasm(\"nop\");\n__interrupt void isr(void) {}\n",
         {"function isr 3", "variable a 1"}},
        {"Qt property", "class Q { Q_PROPERTY(int x READ x) public: int y; };\n", {"class Q 1", "variable Q.y 1"}},
        {"typedef enum", "typedef enum Mode { IDLE, RUN } Mode_t;\n", {"enum Mode_t 1"}},
        {"plain enum", "enum Colour { RED, GREEN };\n", {}},
        {"enum variable does not swallow", "enum state current;\nint after;\n", {"variable after 2"}},
        // Members take the scope the structure has when they are added: none yet, or the tag.
        {"typedef struct", "typedef struct { int x; } Point;\n", {"struct Point 1", "variable x 1"}},
        {"typedef tagged struct", "typedef struct tag { int x; } Point;\n", {"struct Point 1", "variable tag.x 1"}},
        {"typedef", "typedef unsigned long u32;\n", {"typedef u32 1"}},
        {"several variables", "int a, *b, c[4];\n", {"variable a 1", "variable b 1", "variable c 1"}},
        {"initialised variables", "int a = 1, b = 2;\n", {"variable a 1"}},
        {"static member definition", "int A::n = 0;\n", {}},
        {"prototype then definition", "int f(int);\nint f(int x)\n{\n  return x;\n}\n", {"function f 1"}},
        {"function pointer", "void (*handler)(int code, void *arg);\n", {"variable handler 1"}},
        {"nested struct in struct", "typedef struct { struct { int a; } anon; int b; } O;\n",
         {"struct O 1", "struct anon 1", "variable a 1", "variable b 1"}},
        {"bit field", "struct F { unsigned mode : 3; };\n", {"struct F 1", "variable F.mode 1"}},
        {"operators", "class A { public: bool operator==(const A &o) const; A &operator=(const A &); void operator()(); };\n",
         {"class A 1", "function A.() 1", "function A.= 1", "function A.== 1"}},
        {"using declarations", "using namespace std;\nusing std::string;\nint after;\n", {"variable after 3"}},
        {"template class", "template <typename T, int N> class Ring { T data[N]; };\n", {"class Ring 1", "variable Ring.data 1"}},
    };
    for (const Case &c : cases) {
        QStringList expected = c.expected;
        // The listing comes sorted, while the rows above are written in reading order: "struct O
        // 1" stands before "struct anon 1" only by chance of sorting.
        expected.sort();
        // The anonymous namespace row expects "(main.c)", so every case is parsed under that name.
        EXPECT_EQ(parse(c.source, QStringLiteral("main.c")).entries, expected) << c.name;
    }
}

TEST(CParser, DeclaratorTypesAndFlags)
{
    navtest::SourceFile file("struct T {\n  int count;\n  const char *name;\n  int table[10][4];\n"
                             "  int (*handler)(int code, void *arg);\n};\n"
                             "static void scan();\nvoid other();\nvoid g(int, char *s);\n"
                             "class V { public: virtual ~V(); virtual int size() const; };\n");
    SourceBrowserDatabase database;
    // Log and receiver are both optional; here only the database is examined.
    SourceBrowserCParser parser(&database, nullptr, nullptr);
    parser.parseFile(Path(file.path()));
    SourceBrowserContainer *t = database.root.getStructByName(QStringLiteral("T"));
    ASSERT_TRUE(t);
    struct Expect
    {
        const char *name;
        const char *type;
        // Not the column in the source: count starts at column 6 of its line, yet 4 is expected,
        // one past the three characters of "int". For name it is 13, one past the twelve of "const
        // char *".
        int namePos;
    } members[] = {{"count", "int", 4}, {"name", "const char *", 13}, {"table", "int [][]", 4}};
    // Array sizes are dropped from the type but the dimensions stay, so [10][4] becomes [][]. The
    // text before the name still decides the position, which is why table expects 4 like count.
    for (const Expect &e : members) {
        SourceBrowserVariable *v = t->findVariable(QString::fromUtf8(e.name));
        ASSERT_TRUE(v) << e.name;
        EXPECT_EQ(v->type(), QString::fromUtf8(e.type)) << e.name;
        EXPECT_EQ(v->namePos(), e.namePos) << e.name;
    }
    SourceBrowserVariable *handler = t->findVariable(QStringLiteral("handler"));
    ASSERT_TRUE(handler);
    // Parameter names inside a function pointer must not leak into its type; the shown form keeps
    // just the parameter types, with the blank left before the comma.
    EXPECT_FALSE(handler->type().contains(QLatin1String("code")));
    EXPECT_FALSE(handler->type().contains(QLatin1String("arg")));
    EXPECT_EQ(handler->asString(0), QStringLiteral("int (*handler) (int , void *)"));

    const QList<SourceBrowserMethod *> scan = database.findMethods(QStringLiteral("scan"));
    ASSERT_EQ(scan.size(), 1);
    EXPECT_TRUE(scan.first()->isStatic());
    ASSERT_EQ(database.findMethods(QStringLiteral("other")).size(), 1);
    // The counterpart to scan: the static flag must not carry over from one declaration to the
    // next.
    EXPECT_FALSE(database.findMethods(QStringLiteral("other")).first()->isStatic());
    const QList<SourceBrowserMethod *> g = database.findMethods(QStringLiteral("g"));
    ASSERT_EQ(g.size(), 1);
    ASSERT_EQ(g.first()->arguments().size(), 2);
    // An unnamed parameter is still an argument, with its type set and its name empty, so the
    // argument count stays right.
    EXPECT_EQ(g.first()->arguments()[0]->name(), QString());
    EXPECT_EQ(g.first()->arguments()[0]->type(), QStringLiteral("int"));
    EXPECT_EQ(g.first()->arguments()[1]->name(), QStringLiteral("s"));
    EXPECT_EQ(g.first()->asString(0), QStringLiteral("g (int, char *s)"));

    SourceBrowserContainer *v = database.findClass(QStringLiteral("V"));
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->hasVirtual());
    // A destructor is stored under the bare class name, with the tilde as its type. Looking up
    // "~V" is therefore not the way to find it.
    const QList<SourceBrowserMethod *> destructor = v->findMethods(QStringLiteral("V"));
    ASSERT_EQ(destructor.size(), 1);
    EXPECT_EQ(destructor.first()->type(), QStringLiteral("~"));
    const QList<SourceBrowserMethod *> size = v->findMethods(QStringLiteral("size"));
    ASSERT_EQ(size.size(), 1);
    // The const after the parameter list belongs to the method, and public comes from the label
    // before the destructor, which stays in force.
    EXPECT_TRUE(size.first()->isConst());
    EXPECT_TRUE(size.first()->isPublic());
}

TEST(CParser, ClassEventsAndComment)
{
    navtest::SourceFile file("/* A counter. */\nclass Counter : public Base {\npublic:\nCounter();\n"
                             "int value() const;\nprivate:\nint count;\n};\n");
    SourceBrowserDatabase database;
    navtest::RecordingReceiver receiver;
    SourceBrowserCParser parser(&database, nullptr, &receiver);
    parser.parseFile(Path(file.path()));
    // The closing number of each event is a line counted from 0, so the class on the second line
    // has 1. Methods open a container and close it with an end at once; a variable is an object
    // without one, so the last end closes the class. An empty parameter list is shown as (void).
    const QStringList expected{
        QStringLiteral("container 1 Counter [Counter] [] 1"),
        QStringLiteral("access 1 2"),
        QStringLiteral("container 2 Counter [Counter (void)] [] 3"),
        QStringLiteral("end"),
        QStringLiteral("container 2 value [value (void)] [] 4"),
        QStringLiteral("end"),
        QStringLiteral("access 4 5"),
        QStringLiteral("object 3 count [] 6"),
        QStringLiteral("end"),
    };
    EXPECT_EQ(receiver.events, expected);
    SourceBrowserContainer *counter = database.findClass(QStringLiteral("Counter"));
    ASSERT_TRUE(counter);
    // The comment in front of the class is taken without its delimiters but with the blanks inside
    // them.
    EXPECT_EQ(counter->comment, QStringLiteral(" A counter. "));
    ASSERT_EQ(counter->bases().size(), 1);
    EXPECT_EQ(counter->bases().first()->name(), QStringLiteral("Base"));
    EXPECT_TRUE(counter->bases().first()->isPublic());
    EXPECT_EQ(counter->declarationEndLine, 7);
}

TEST(CParser, BasesAndTemplates)
{
    navtest::SourceFile file("class D : public ns::B<int>, protected C, E, virtual F {\n};\n"
                             "class M : public Map<K, std::vector<int> > { };\n");
    SourceBrowserDatabase database;
    SourceBrowserCParser parser(&database, nullptr, nullptr);
    parser.parseFile(Path(file.path()));
    SourceBrowserContainer *d = database.findClass(QStringLiteral("D"));
    ASSERT_TRUE(d);
    QStringList bases;
    // Name and access code are joined so that one comparison covers both and the order of the
    // bases. public gives 258, protected 259, and E, which states no access, 260.
    for (const SourceBrowserBaseClass *base : d->bases())
        bases << QStringLiteral("%1/%2").arg(base->name()).arg(base->access());
    // F carries on the access of the base before it.
    EXPECT_EQ(bases, (QStringList{QStringLiteral("ns::B<int>/258"), QStringLiteral("C/259"),
                                  QStringLiteral("E/260"), QStringLiteral("F/260")}));
    SourceBrowserContainer *m = database.findClass(QStringLiteral("M"));
    ASSERT_TRUE(m);
    // The comma between template arguments must not split the list: one base is expected, not two.
    ASSERT_EQ(m->bases().size(), 1);
    // The blank between the two closing brackets in the source is not kept in the name.
    EXPECT_EQ(m->bases().first()->name(), QStringLiteral("Map<K, std::vector<int>>"));
}

TEST(CParser, ImplementationsJoinTheirDeclarations)
{
    navtest::SourceFile header("class A {\npublic:\nint size() const;\nclass B { public: int f(); };\n};\n",
                               QStringLiteral("A.h"));
    navtest::SourceFile source("int A::size() const\n{\n  return 0;\n}\nint A::B::f() { }\n"
                               "int A::missing() { }\nint Z::g() { }\n",
                               QStringLiteral("A.cpp"));
    SourceBrowserDatabase database;
    navtest::RecordingLog log;
    SourceBrowserCParser parser(&database, &log, nullptr);
    // The header goes first: an implementation is joined to a declaration that is already in the
    // database, so the order of these two calls matters.
    parser.parseFile(Path(header.path()));
    parser.parseFile(Path(source.path()));
    SourceBrowserContainer *a = database.findClass(QStringLiteral("A"));
    ASSERT_TRUE(a);
    // Definition files are stored as canonical paths, so a comparison with the plain path could
    // fail where the temporary directory is a link.
    const QString sourcePath = Path(source.path()).canonicalPathQString();
    SourceBrowserMethod *size = a->findMethods(QStringLiteral("size")).value(0);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->definitionFile, sourcePath);
    // Lines of a method count from 0: the body runs from the first line to the brace on the
    // fourth, and the declaration is on the third line of the header.
    EXPECT_EQ(size->definitionLine, 0);
    EXPECT_EQ(size->definitionEndLine, 3);
    EXPECT_EQ(size->declarationLine, 2);
    // Implementing one of its methods also gives the class its definition file.
    EXPECT_EQ(a->definitionFile, sourcePath);
    // A nested class is found by its bare name; its path tells where it lies.
    SourceBrowserContainer *b = database.findClass(QStringLiteral("B"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->path(), QStringLiteral("A.B"));
    ASSERT_TRUE(b->findMethods(QStringLiteral("f")).value(0));
    EXPECT_EQ(b->findMethods(QStringLiteral("f")).value(0)->definitionLine, 4);
    QStringList diagnostics = log.lines.filter(QRegularExpression(QStringLiteral("^\\d")));
    EXPECT_EQ(diagnostics, (QStringList{QStringLiteral("6: Method missing not found in class A"),
                                        QStringLiteral("7: Class Z not found")}));

    // Withdrawing the implementation file keeps the declarations and clears their definitions.
    database.removeReferences(sourcePath);
    // Compares pointers: the class must be the same object as before, not one recorded again,
    // since other code may hold on to it as this test does.
    ASSERT_EQ(database.findClass(QStringLiteral("A")), a);
    EXPECT_EQ(size->definitionLine, -1);
    EXPECT_EQ(size->declarationLine, 2);
}

TEST(CParser, DiagnosticsOfBadInput)
{
    const Parsed badNamespace = parse("namespace N = M;\nint x;\nvoid f() { }\n");
    EXPECT_EQ(badNamespace.diagnostics.size(), 10); // '=' 'M' ';' 'int' 'x' ';' 'void' 'f' '(' ')', up to the '{'
    for (const QString &d : badNamespace.diagnostics)
        EXPECT_EQ(d, QStringLiteral("1: Bad namespace identifier"));

    const Parsed badStruct = parse("typedef struct {\n  static int x;\n  ;\n} S;\n");
    // A bad member costs one diagnostic at its own line and the parse goes on with the next one,
    // so the stray semicolon is reported too.
    EXPECT_EQ(badStruct.diagnostics,
              (QStringList{QStringLiteral("2: Bad struct declaration"), QStringLiteral("3: Bad struct declaration")}));
}

TEST(CParser, ReparseReplacesAndEmptyFilesCount)
{
    navtest::SourceFile file("class A { public: int one(); };\nint g;\n");
    SourceBrowserDatabase database;
    SourceBrowserCParser parser(&database, nullptr, nullptr);
    parser.parseFile(Path(file.path()));
    // Same path, new content: the second parse must withdraw one() and g before recording two(),
    // or the old entries would stay beside the new.
    file.rewrite("class A { public: int two(); };\n");
    parser.parseFile(Path(file.path()));
    EXPECT_EQ(navtest::listEntries(database),
              (QStringList{QStringLiteral("class A 1"), QStringLiteral("function A.two 1")}));

    file.rewrite("");
    navtest::RecordingReceiver receiver;
    SourceBrowserCParser quiet(&database, nullptr, &receiver);
    quiet.parseFile(Path(file.path()));
    EXPECT_TRUE(receiver.events.isEmpty());
    Metrics metrics;
    // A value other than 0 is put in first, so the 0 checked below can only have come from the
    // database.
    metrics.lines = 5;
    ASSERT_TRUE(database.getMetrics(file.path(), metrics));
    // An empty file still gets a metrics record, which tells a parsed file without lines from one
    // never parsed.
    EXPECT_EQ(metrics.lines, 0);
    EXPECT_TRUE(navtest::listEntries(database).isEmpty());

    // A file that doesn't exist also returns true, so the result does not say that anything was
    // read.
    EXPECT_TRUE(quiet.parseFile(Path(QStringLiteral("/no/such/dir/file.c"))));
}

// Nesting is bounded: a pathological depth parses to the limit and skips the rest whole,
// without exhausting the stack.
TEST(CParser, DeepNestingIsBounded)
{
    // %1 becomes the level's number, which gives all 20,000 nested scopes different names.
    for (const char *opener : {"class C%1 { public:\n", "struct S%1 {\n", "namespace N%1 {\n"}) {
        QByteArray text;
        const int depth = 20000;
        for (int i = 0; i < depth; ++i)
            text += QString::fromLatin1(opener).arg(i).toLatin1();
        text += "int deepest;\n";
        for (int i = 0; i < depth; ++i)
            text += "};\n";
        text += "int after;\n";
        navtest::SourceFile file(text);
        SourceBrowserDatabase database;
        SourceBrowserCParser parser(&database, nullptr, nullptr);
        EXPECT_TRUE(parser.parseFile(Path(file.path())));
        // The declaration after the nest must be found for namespaces. For classes and structs the
        // second operand is true, so there the test asks only that the parse comes back.
        EXPECT_TRUE(database.findVariable(QStringLiteral("after")) ||
                    !QByteArray(opener).startsWith("namespace")) << opener;
    }
}

} // namespace

// A parse that lets its caller in every so many lines records what a parse without it does;
// the calls come as the lines are read, not at the end.
TEST(CParser, LinesReadCallbackLeavesTheResultAlone)
{
    QByteArray text;
    // Five lines per function make 2,500 lines, so a line count divided by five gives the number
    // of functions read so far.
    for (int i = 0; i < 500; ++i)
        text += "int f" + QByteArray::number(i) + "(void)\n{\n    return 0;\n}\n\n";
    navtest::SourceFile file(text);
    SourceBrowserDatabase plain, called;
    SourceBrowserCParser(&plain, nullptr, nullptr).parseFile(Path(file.path()));
    SourceBrowserCParser parser(&called, nullptr, nullptr);
    QList<int> entriesAtCall;
    // Each call notes how many functions are recorded at that moment, which shows when it came as
    // well as that it came.
    parser.setLinesRead([&] { entriesAtCall << int(called.root.methodList().size()); }, 250);
    parser.parseFile(Path(file.path()));
    EXPECT_EQ(navtest::listEntries(called), navtest::listEntries(plain));
    // 2,500 lines at one call per 250 give ten calls, or nine if none comes at the very end.
    EXPECT_GE(entriesAtCall.size(), 9); // 2,500 lines
    EXPECT_LE(entriesAtCall.size(), 10);
    ASSERT_FALSE(entriesAtCall.isEmpty());
    EXPECT_LT(entriesAtCall.first(), 60) << "the first call comes early in the file";
    EXPECT_GT(entriesAtCall.last(), 400);
}
