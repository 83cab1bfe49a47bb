// The symbol entries' renderings and equality, and the containers' placement, lookup, removal
// and ownership rules.
#include "NavigationSupport.h"

#include "foundation/Path.h"
#include "ide/navigation/SourceBrowserDatabase.h"

#include <gtest/gtest.h>

namespace {

// Returns an unowned heap object: the caller hands it to a container or wraps it in a unique_ptr.
// namePos is the index in the type text at which the name is inserted; -1 leaves the name to
// follow the type.
SourceBrowserVariable *variable(const char *type, const char *name, int namePos = -1,
                                SourceBrowserObject::Phylum phylum = SourceBrowserObject::VariablePhylum)
{
    auto *v = new SourceBrowserVariable(phylum);
    v->setType(QString::fromUtf8(type));
    v->name = QString::fromUtf8(name);
    v->setNamePos(namePos);
    return v;
}

// Builds a method from pairs of type and name, in the order of its parameters. An empty list
// stands for a function without parameters, which the renderings show as (void).
SourceBrowserMethod *method(const char *returnType, const char *name,
                            std::initializer_list<std::pair<const char *, const char *>> arguments)
{
    auto *m = new SourceBrowserMethod;
    m->setType(QString::fromUtf8(returnType));
    m->name = QString::fromUtf8(name);
    for (const auto &[type, argumentName] : arguments) {
        auto *a = new SourceBrowserArgument;
        a->setType(QString::fromUtf8(type));
        a->setName(QString::fromUtf8(argumentName));
        m->addArgument(a);
    }
    return m;
}

TEST(SymbolObjects, VariableRenderings)
{
    // For "int []" with position 4 the name goes in after "int ", giving "int a[]". In "void
    // (*)()" position 7 is just behind the star, and the empty parameter list is written out as
    // (void). Position 99 lies past the end of "int", so the name is appended as if no position
    // were set. A pointer type takes the name without a space, while an empty name leaves the
    // separating space at the end.
    struct Case
    {
        const char *type;
        const char *name;
        int namePos;
        SourceBrowserObject::Phylum phylum;
        const char *expected;
    } cases[] = {
        {"char *", "p", -1, SourceBrowserObject::VariablePhylum, "char *p"},
        {"int []", "a", 4, SourceBrowserObject::VariablePhylum, "int a[]"},
        {"void (*)()", "cb", 7, SourceBrowserObject::VariablePhylum, "void (*cb)(void)"},
        {"unsigned long", "u32", -1, SourceBrowserObject::TypedefPhylum, "typedef unsigned long u32"},
        {"unsigned", "", -1, SourceBrowserObject::VariablePhylum, "unsigned "},
        {"int", "n", 99, SourceBrowserObject::VariablePhylum, "int n"},
    };
    for (const Case &c : cases) {
        std::unique_ptr<SourceBrowserVariable> v(variable(c.type, c.name, c.namePos, c.phylum));
        EXPECT_EQ(v->asString(0), QString::fromUtf8(c.expected)) << c.type << " " << c.name;
    }
}

TEST(SymbolObjects, MethodAndArgumentRenderings)
{
    // Flags of 0 leave out the return type. With 23 it appears, the space before the parenthesis
    // goes, and each further argument starts a new line under the first: "int f(" is six
    // characters, hence six spaces.
    std::unique_ptr<SourceBrowserMethod> f(method("int", "f", {{"int", "a"}, {"char *", "b"}}));
    EXPECT_EQ(f->asString(0), QStringLiteral("f (int a, char *b)"));
    EXPECT_EQ(f->asString(23), QStringLiteral("int f(int a,\n      char *b)"));

    std::unique_ptr<SourceBrowserMethod> g(method("void", "f", {}));
    EXPECT_EQ(g->asString(0), QStringLiteral("f (void)"));
    EXPECT_EQ(g->asString(23), QStringLiteral("void f(void)"));

    // With 1 the return type is added but the arguments stay on one line, and the space before the
    // parenthesis remains.
    std::unique_ptr<SourceBrowserMethod> h(method("char *", "f", {}));
    EXPECT_EQ(h->asString(1), QStringLiteral("char *f (void)"));

    // The separator after the return type is written even if that type is empty, so the text
    // starts with a space.
    std::unique_ptr<SourceBrowserMethod> constructor(method("", "A", {}));
    EXPECT_TRUE(constructor->asString(1).startsWith(QLatin1Char(' ')));

    SourceBrowserArgument s;
    s.setType(QStringLiteral("const char *"));
    s.setName(QStringLiteral("__s"));
    // With 16 the leading underscores of the argument name are dropped; with 0 the name stays as
    // it was set.
    EXPECT_EQ(s.toString(16), QStringLiteral("const char *s"));
    EXPECT_EQ(s.toString(0), QStringLiteral("const char *__s"));
    // Runs of spaces in the type shrink to one and the ends are trimmed. Unlike a variable without
    // a name, an unnamed argument leaves no space at the end.
    SourceBrowserArgument unnamed;
    unnamed.setType(QStringLiteral("  unsigned   int "));
    EXPECT_EQ(unnamed.toString(0), QStringLiteral("unsigned int"));
}

TEST(SymbolObjects, EnumAndStructRenderings)
{
    SourceBrowserEnum colour(SourceBrowserObject::EnumPhylum);
    colour.name = QStringLiteral("Colour");
    // Each value is kept as written, initialiser included, and the rendering puts a comma after
    // each one but the last.
    colour.values = QStringList{QStringLiteral("RED"), QStringLiteral("GREEN = 2")};
    EXPECT_EQ(colour.asString(0), QStringLiteral("typedef enum {\n  RED,\n  GREEN = 2\n} Colour"));

    SourceBrowserContainer s;
    s.phylum = SourceBrowserObject::StructPhylum;
    s.name = QStringLiteral("S");
    s.addObject(variable("int", "a"));
    s.addObject(variable("char *", "p"));
    // Without flags a struct is just its name; with 1 it is written out with its members in the
    // order they were added.
    EXPECT_EQ(s.asString(0), QStringLiteral("S"));
    EXPECT_EQ(s.asString(1), QStringLiteral("typedef struct {\n  int a;\n  char *p;\n} S"));
}

TEST(SymbolObjects, Equality)
{
    std::unique_ptr<SourceBrowserMethod> fInt(method("void", "f", {{"int", "a"}}));
    std::unique_ptr<SourceBrowserMethod> fIntB(method("long", "f", {{"int", "b"}}));
    std::unique_ptr<SourceBrowserMethod> fLong(method("void", "f", {{"long", "a"}}));
    std::unique_ptr<SourceBrowserVariable> fVariable(variable("int", "f"));
    // Methods are equal when name and argument types agree; void f(int a) and long f(int b) differ
    // only in return type and argument name, which do not count.
    EXPECT_TRUE(fInt->isEqual(fIntB.get()));
    EXPECT_FALSE(fInt->isEqual(fLong.get()));
    EXPECT_FALSE(fInt->isEqual(fVariable.get()));
    // The comparison is not symmetric: a method refuses a variable of the same name, while the
    // variable accepts the method. The object on which isEqual is called decides the rule.
    EXPECT_TRUE(fVariable->isEqual(fInt.get()));
    EXPECT_FALSE(fVariable->isEqual(nullptr));

    SourceBrowserVariable x(SourceBrowserObject::VariablePhylum);
    x.name = QStringLiteral("x");
    x.scopePath = QStringLiteral("ns.A");
    // The scope path already has its parts joined by dots; path() adds one more dot and the name.
    EXPECT_EQ(x.path(), QStringLiteral("ns.A.x"));
}

// Adding a second entry of the same name has a different effect by kind: variables and namespaces
// are replaced, classes are kept side by side.
TEST(SymbolContainers, PlacementReplacesOrShadows)
{
    SourceBrowserDatabase database;
    auto *first = variable("int", "x");
    database.addObject(first);
    auto *second = variable("long", "x");
    database.addObject(second);
    ASSERT_EQ(database.root.variablesList().size(), 1);
    // The later entry wins; first is no longer listed and is not used again below.
    EXPECT_EQ(database.findVariable(QStringLiteral("x")), second);

    auto *classA = new SourceBrowserContainer;
    classA->phylum = SourceBrowserObject::ClassPhylum;
    classA->name = QStringLiteral("A");
    auto *classA2 = new SourceBrowserContainer;
    classA2->phylum = SourceBrowserObject::ClassPhylum;
    classA2->name = QStringLiteral("A");
    database.addObject(classA);
    database.addObject(classA2);
    // Both classes stay in the list, but the lookup by name finds the one added last.
    EXPECT_EQ(database.root.classList().size(), 2);
    EXPECT_EQ(database.findClass(QStringLiteral("A")), classA2);

    auto *n1 = new SourceBrowserContainer;
    n1->phylum = SourceBrowserObject::NamespacePhylum;
    n1->name = QStringLiteral("n");
    // Gives the first namespace a content, so what gets replaced is not just an empty container.
    n1->addObject(variable("int", "inner"));
    database.addObject(n1);
    auto *n2 = new SourceBrowserContainer;
    n2->phylum = SourceBrowserObject::NamespacePhylum;
    n2->name = QStringLiteral("n");
    database.addObject(n2);
    EXPECT_EQ(database.root.scopeList().size(), 1);
    EXPECT_EQ(database.findScope(QStringLiteral("n")), n2);
}

// An entry has two places, declaration and definition. Removing a file clears the places that lie
// in it, and the entry itself goes only when no place is left.
TEST(SymbolContainers, RemoveReferencesKeepsTheOtherPlace)
{
    SourceBrowserDatabase database;
    auto *klass = new SourceBrowserContainer;
    klass->phylum = SourceBrowserObject::ClassPhylum;
    klass->name = QStringLiteral("A");
    klass->declarationFile = QStringLiteral("/a.h");
    klass->definitionFile = QStringLiteral("/a.cpp");
    database.addObject(klass);
    auto *split = method("void", "split", {});
    split->declarationFile = QStringLiteral("/a.h");
    split->declarationLine = 3;
    split->definitionFile = QStringLiteral("/a.cpp");
    split->definitionLine = 10;
    klass->addObject(split);
    // Declared and defined in the same header, so removing that header leaves it nothing.
    auto *local = method("void", "local", {});
    local->declarationFile = QStringLiteral("/a.h");
    local->definitionFile = QStringLiteral("/a.h");
    klass->addObject(local);
    // Has a declaration only, so its definition file is unset from the start.
    auto *undefined = method("void", "undefined", {});
    undefined->declarationFile = QStringLiteral("/a.h");
    klass->addObject(undefined);

    database.removeReferences(QStringLiteral("/a.cpp"));
    ASSERT_EQ(database.findClass(QStringLiteral("A")), klass);
    // All three methods are still declared in /a.h. Only split had a place in /a.cpp, and that one
    // is reset to a null file name and line -1.
    ASSERT_EQ(klass->methodList().size(), 3);
    EXPECT_TRUE(split->definitionFile.isNull());
    EXPECT_EQ(split->definitionLine, -1);
    EXPECT_EQ(split->declarationLine, 3);

    split->definitionFile = QStringLiteral("/a.cpp");
    split->definitionLine = 10;
    // Called on the class and not on the database, so its members are examined while klass itself
    // stays usable for the checks below.
    klass->removeReferences(QStringLiteral("/a.h"));
    ASSERT_EQ(klass->methodList().size(), 1);
    EXPECT_EQ(klass->methodList().first(), split);
    EXPECT_TRUE(split->declarationFile.isNull());
    EXPECT_EQ(split->definitionLine, 10);
}

TEST(SymbolContainers, FindMatchingListsEveryWay)
{
    SourceBrowserDatabase database;
    auto *klass = new SourceBrowserContainer;
    klass->phylum = SourceBrowserObject::ClassPhylum;
    klass->name = QStringLiteral("Holder");
    klass->addObject(method("int", "getA", {}));
    auto *scope = new SourceBrowserContainer;
    scope->phylum = SourceBrowserObject::NamespacePhylum;
    scope->name = QStringLiteral("space");
    database.addObject(scope);
    database.addObject(klass);
    // The class now stands in two tables, the root's and the namespace's.
    scope->addObject(klass);

    const QList<SourceBrowserObject *> found = database.root.findMatching(QRegularExpression(QStringLiteral("^get")));
    ASSERT_EQ(found.size(), 2);
    // The search does not filter out repeats: getA is reached once through each table, and both
    // results are the same object.
    EXPECT_EQ(found[0], found[1]);
    EXPECT_EQ(database.root.findMatching(QRegularExpression()).size(), 6); // root, scope, class twice, method twice
}

TEST(SymbolContainers, MetricsUseTheCanonicalPath)
{
    navtest::SourceFile file("int x;\n", QStringLiteral("m.c"));
    SourceBrowserDatabase database;
    Metrics record;
    record.lines = 7;
    database.setMetrics(file.path(), record);
    // Leaves the temporary directory with ".." and enters it again by its name, so a different
    // spelling leads to the same file. The file has to exist, because Qt gives an empty canonical
    // path for a missing one.
    const QString otherForm = QFileInfo(file.path()).absolutePath() + QStringLiteral("/./../") +
                              QFileInfo(QFileInfo(file.path()).absolutePath()).fileName() + QStringLiteral("/m.c");
    Metrics out;
    ASSERT_TRUE(database.getMetrics(otherForm, out));
    EXPECT_EQ(out.lines, 7);
    Metrics untouched;
    // A marker value: a failed lookup must return false and leave the caller's record as it was.
    untouched.lines = 42;
    EXPECT_FALSE(database.getMetrics(QStringLiteral("/no/such/file.c"), untouched));
    EXPECT_EQ(untouched.lines, 42);
}

// Class, struct, typedef and enumeration entries are listed in several tables and owned by
// none of them; the database frees each once the last table lets it go. Run under the leak
// checker, this shows no entry is lost; a double free would crash here.
TEST(SymbolContainers, SharedEntriesAreFreedOnce)
{
    // Every round builds the same entries and lets go of them in another way.
    for (int round = 0; round < 3; ++round) {
        SourceBrowserDatabase database;
        auto *outer = new SourceBrowserContainer;
        outer->phylum = SourceBrowserObject::ClassPhylum;
        outer->name = QStringLiteral("Outer");
        // Both places lie in /x.h, so removing that one file in round 0 leaves the class without a
        // place.
        outer->declarationFile = outer->definitionFile = QStringLiteral("/x.h");
        database.addObject(outer);
        auto *inner = new SourceBrowserContainer;
        inner->phylum = SourceBrowserObject::ClassPhylum;
        inner->name = QStringLiteral("Inner");
        inner->declarationFile = inner->definitionFile = QStringLiteral("/x.h");
        database.addObject(inner);
        // Inner is now listed by the database and by Outer, so either table may be the last to let
        // it go.
        outer->addObject(inner);
        auto *alias = variable("int", "T", -1, SourceBrowserObject::TypedefPhylum);
        database.addObject(alias);
        database.addObject(variable("long", "T", -1, SourceBrowserObject::TypedefPhylum)); // frees alias
        auto *structure = new SourceBrowserContainer;
        structure->phylum = SourceBrowserObject::StructPhylum;
        structure->name = QStringLiteral("S");
        database.addObject(structure);
        if (round == 0) {
            database.removeReferences(QStringLiteral("/x.h"));
            EXPECT_FALSE(database.hasClass(QStringLiteral("Outer")));
            EXPECT_FALSE(database.hasClass(QStringLiteral("Inner")));
            // Taken out by name instead of through a file. The destructor still runs at the end of
            // the round and must not free it again.
            database.root.removeStruct(QStringLiteral("S"));
        } else if (round == 1) {
            database.clear();
        }
        // round 2: the database's destructor frees everything.
    }
}

} // namespace
