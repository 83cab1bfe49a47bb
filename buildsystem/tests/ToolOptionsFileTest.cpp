// The tool options file: which elements become options, which list takes them, where the walk
// stops, and the file that an installation ships.
#include "BuildCatalogueSupport.h"

#include "buildsystem/StandardBuildSystem.h"
#include "buildsystem/ToolOptionsFile.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

using namespace dravo::test;

namespace {

// Keeps the list's order and its duplicates, so each comparison made through it checks the
// sequence as well as the set of names. A class without a save name yields an empty string, not a
// gap.
QStringList names(const QList<PropertyClass *> &list)
{
    QStringList out;
    for (const PropertyClass *p : list)
        out.append(p->saveName());
    return out;
}

// Reads a file made from text and keeps what it gave.
struct Reading {
    // The whole read happens in the constructor; a test then only inspects the members. A null
    // `text` writes no file, while an empty one such as "" writes a file of no bytes, and the two
    // have different outcomes.
    explicit Reading(const QByteArray &text)
    {
        path = dir.filePath("build_options.xml");
        if (!text.isNull())
            writeFile(path, text);
        // The callback takes ownership of each class the moment it is handed over. The two lists
        // receive plain pointers to some of the same objects.
        ToolOptionsFile::read(path, compiler, linker,
                              [this](PropertyClass *p) { entered.emplace_back(p); }, &problems);
    }
    // `names()` takes a list of plain pointers, so the owning vector needs its own loop.
    QStringList enteredNames() const
    {
        QStringList out;
        for (const auto &p : entered)
            out.append(p->saveName());
        return out;
    }

    QTemporaryDir dir;
    QString path;
    PropertyClassList compiler;
    PropertyClassList linker;
    // Sole owner of the classes. The pointers in `compiler` and `linker` are valid only as long as
    // this object lives, so nothing taken from them may outlast the Reading.
    std::vector<std::unique_ptr<PropertyClass>> entered;
    QStringList problems;
};

// Each row states all four results of a read, so an option that lands in the right list but is
// also reported, or entered twice, fails too.
TEST(ToolOptionsFile, ToolDecidesWhereAnOptionGoes)
{
    struct Case {
        const char *name;
        QByteArray text;
        QStringList compiler, linker, entered;
        QStringList problems; // each "<line>: <detail>"
    };
    const Case cases[] = {
        {"empty root", "<options/>", {}, {}, {}, {}},
        {"four tools",
         "<options>\n"
         "  <o name=\"cc\" tool=\"compiler\"/>\n"
         "  <o name=\"ld\" tool=\"linker\"/>\n"
         "  <o name=\"as\" tool=\"assembler\"/>\n"
         "  <o name=\"none\"/>\n"
         "</options>",
         {"cc"}, {"ld"}, {"cc", "ld", "as"},
         {"5: option \"none\" has no tool and is ignored"}},
        {"tool compared exactly, empty tool kept",
         "<r><a name=\"a\" tool=\"Compiler\"/><b name=\"b\" tool=\"\"/><c name=\"c\" tool=\"linker \"/></r>",
         {}, {}, {"a", "b", "c"}, {}},
        {"any element name, no save name", "<r><whatever tool=\"compiler\"/></r>", {""}, {}, {""}, {}},
        {"comments and white space are not kept",
         "<r>\n  <!-- one -->\n  <a name=\"a\" tool=\"compiler\"/>\n  <!-- two -->\n  <b name=\"b\" tool=\"linker\"/>\n</r>",
         {"a"}, {"b"}, {"a", "b"}, {}},
        {"CDATA ends the walk",
         "<r>\n<a name=\"a\" tool=\"compiler\"/>\n<![CDATA[x]]>\n<b name=\"b\" tool=\"compiler\"/>\n</r>",
         {"a"}, {}, {"a"},
         {"3: the options end at this node; the elements after it are not read"}},
        {"CDATA at the end reads everything", "<r><a name=\"a\" tool=\"linker\"/><![CDATA[x]]></r>",
         {}, {"a"}, {"a"}, {}},
        {"children of options are not options", "<r><a name=\"a\" tool=\"linker\"><b name=\"b\" tool=\"linker\"/></a></r>",
         {}, {"a"}, {"a"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Reading r(c.text);
        EXPECT_EQ(names(r.compiler), c.compiler);
        EXPECT_EQ(names(r.linker), c.linker);
        EXPECT_EQ(r.enteredNames(), c.entered);
        QStringList expected;
        // The rows hold only the part from the line number on, because the temporary directory in
        // front of it differs with each run.
        for (const QString &p : c.problems)
            expected.append(r.path + ":" + p);
        // Joined into one text so that order and count are compared as well, and a failure prints
        // the messages readably.
        EXPECT_EQ(r.problems.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
        // The lists hold the very classes that were entered.
        for (const PropertyClass *p : r.compiler + r.linker)
            EXPECT_TRUE(std::any_of(r.entered.begin(), r.entered.end(), [&](const auto &e) { return e.get() == p; }));
    }
}

TEST(ToolOptionsFile, AnUnreadableFileAddsNothing)
{
    struct Case {
        const char *name;
        QByteArray text; // null: no file at all
        bool problem;
    };
    // Only a missing file is silent; the others give exactly one problem. In "mismatched closing
    // tag" the start tag of "a" is complete before the error, yet nothing may be entered: a broken
    // file gives no options at all, not those read up to the fault.
    const Case cases[] = {
        {"missing file", QByteArray(), false},
        {"empty file", "", true},
        {"mismatched closing tag", "<r><a name=\"a\" tool=\"compiler\"></b></r>", true},
        {"bad tag name", "<r><$a name=\"a\" tool=\"compiler\"/></r>", true},
        {"no root element", "<!-- nothing -->", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Reading r(c.text);
        EXPECT_TRUE(r.compiler.isEmpty());
        EXPECT_TRUE(r.linker.isEmpty());
        EXPECT_TRUE(r.entered.empty());
        EXPECT_EQ(r.problems.size(), c.problem ? 1 : 0) << r.problems.join('\n').toStdString();
        // Only the path in front is checked, so the wording of the error is left open.
        for (const QString &p : r.problems)
            EXPECT_TRUE(p.startsWith(r.path + ":")) << p.toStdString();
    }
}

// The option's attributes, read as a property element: type names compared exactly, choices
// without empty pieces, limits only when given, and no page and no Boolean default.
TEST(ToolOptionsFile, AttributesOfAnOption)
{
    struct Case {
        const char *name;
        QByteArray element;
        QString type, defaultValue;
        QStringList choices;
        int minimum, maximum;
        QString special;
        bool unknownType;
    };
    // "boolean" does not match "Boolean", so the type falls back to Boolean and one problem is
    // reported; leaving the type out gives the same fallback silently. A Boolean brings its own
    // choices, No and Yes. The text "a;;b;" splits into "a" and "b", as the empty pieces are
    // dropped. Limits that are not given read as 0.
    const Case cases[] = {
        {"lower-case type", "<o name=\"x\" tool=\"compiler\" type=\"boolean\"/>", "Boolean", "", {"No", "Yes"}, 0, 0, "", true},
        {"no type", "<o name=\"x\" tool=\"compiler\" default=\"Yes\"/>", "Boolean", "Yes", {"No", "Yes"}, 0, 0, "", false},
        {"choices", "<o name=\"x\" tool=\"compiler\" type=\"Enumeration\" enumeration=\"a;;b;\" default=\"a\"/>",
         "Enumeration", "a", {"a", "b"}, 0, 0, "", false},
        {"range", "<o name=\"x\" tool=\"linker\" type=\"IntegerRange\" minimum=\"2\" maximum=\"64\" default=\"8\"/>",
         "IntegerRange", "8", {}, 2, 64, "", false},
        {"special value", "<o name=\"x\" tool=\"linker\" type=\"StringList\" specialvalue=\"L\"/>", "StringList", "", {}, 0, 0,
         "L", false},
        {"every type name", "<o name=\"x\" tool=\"linker\" type=\"FixedPitchFont\"/>", "FixedPitchFont", "", {}, 0, 0, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Reading r("<options>" + c.element + "</options>");
        // Must stop the test here, because `front()` on an empty vector is undefined.
        ASSERT_EQ(r.entered.size(), 1u);
        const PropertyClass &p = *r.entered.front();
        EXPECT_EQ(p.typeAsString(), c.type);
        EXPECT_EQ(p.defaultValue(), c.defaultValue);
        EXPECT_EQ(p.enumerates(), c.choices);
        EXPECT_EQ(p.minimum(), c.minimum);
        EXPECT_EQ(p.maximum(), c.maximum);
        EXPECT_EQ(p.specialValueText(), c.special);
        EXPECT_TRUE(p.page().isEmpty());
        EXPECT_FALSE(p.readOnly());
        EXPECT_TRUE(p.perConfiguration());
        EXPECT_EQ(r.problems.size(), c.unknownType ? 1 : 0) << r.problems.join(u'\n').toStdString();
    }
}

// Every one of the fifteen type names is known by its exact spelling.
TEST(ToolOptionsFile, TypeNames)
{
    QByteArray text = "<options>";
    // Relies on the enumerators running without gaps from Boolean to Custom. These options have no
    // name and no limits, which is accepted without a problem.
    for (int t = PropertyClass::Boolean; t <= PropertyClass::Custom; ++t)
        text += "<o tool=\"compiler\" type=\"" + PropertyClass::typeName(t).toUtf8() + "\"/>";
    Reading r(text + "</options>");
    // Holds only when Boolean is 0, which lets the loop below use the type as an index. It stops
    // the test on a short list, before an index could run past the end.
    ASSERT_EQ(r.compiler.size(), PropertyClass::Custom + 1);
    for (int t = PropertyClass::Boolean; t <= PropertyClass::Custom; ++t)
        EXPECT_EQ(int(r.compiler[t]->type()), t);
    EXPECT_TRUE(r.problems.isEmpty());
}

// Through the standard rules: the options follow the 89 classes in the registry, before the
// build-step macro descriptions; one that reuses a standard name stays in its list but is
// shadowed for lookups by name.
TEST(ToolOptionsFile, OptionsOfTheRulesAndShadowing)
{
    QTemporaryDir dir;
    // The file is in place and the program directory set before the rules are built. The path in
    // the problem expected further down shows that this copy was the one read.
    writeFile(dir.filePath("build_options.xml"),
              "<options>\n"
              "<o name=\"cc_extra\" tool=\"compiler\" type=\"String\" specialvalue=\"f\"/>\n"
              "<o name=\"c_enforce_ansi_checking\" tool=\"compiler\" default=\"No\"/>\n"
              "<o name=\"ld_extra\" tool=\"linker\" type=\"StringList\" specialvalue=\"L\"/>\n"
              "<o name=\"as_extra\" tool=\"assembler\"/>\n"
              "</options>\n");
    ProgramDirectory program(dir.path());
    StandardBuildSystem rules({"elf"});
    // The registry is reached through the class, not through `rules`. The exact size below thus
    // also requires that rules built by other tests have left no options in it.
    const PropertyClassList &registry = BuildSystem::propertyClasses();
    ASSERT_EQ(registry.size(), 111 + 4) << rules.toolOptionsProblems().join(u'\n').toStdString();
    // Indexes 0 to 110 belong to classes registered earlier, so the four options take 111 to 114,
    // in file order whatever their tool. "as_extra" is registered although neither tool list has
    // it.
    EXPECT_EQ(names(registry.mid(111)), QStringList({"cc_extra", "c_enforce_ansi_checking", "ld_extra", "as_extra"}));
    EXPECT_EQ(names(rules.compilerToolOptions()), QStringList({"cc_extra", "c_enforce_ansi_checking"}));
    EXPECT_EQ(names(rules.linkerToolOptions()), QStringList({"ld_extra"}));
    // Compares pointers: the lookup must give the standard class, registered first, and not the
    // option of the same name.
    EXPECT_EQ(BuildSystem::findPropertyClass("c_enforce_ansi_checking"), rules.c_enforce_ansi_checking);
    // The shadowed option keeps the default from its own element and its place in the compiler
    // list.
    EXPECT_EQ(rules.compilerToolOptions()[1]->defaultValue(), "No");
    EXPECT_EQ(rules.toolOptionsProblems(),
              QStringList({dir.filePath("build_options.xml")
                           + ":3: option \"c_enforce_ansi_checking\" has the name of a class registered before it"}));
    EXPECT_EQ(rules.macroClasses().size(), 27);
}

// The file a fresh installation ships: well-formed for xmllint, read in full without a
// problem or a warning, and every option as an independent XML reader sees it.
TEST(ToolOptionsFile, ShippedFileLoadsCleanly)
{
    DRAVO_REQUIRE_TOOL("xmllint");
    DRAVO_REQUIRE_TOOL("python3");
    const QString shipped = sourcePath("buildsystem/data/build_options.xml");
    const ToolResult lint = runTool("xmllint", {"--noout", shipped});
    EXPECT_EQ(lint.exitCode, 0) << lint.err.toStdString();
    EXPECT_TRUE(lint.err.isEmpty()) << lint.err.toStdString();

    // Lists the attributes of the root's direct children in document order, the same elements the
    // reader treats as options.
    const ToolResult py = runTool(
        "python3", {"-c",
                    "import json, sys, xml.etree.ElementTree as E\n"
                    "root = E.parse(sys.argv[1]).getroot()\n"
                    "print(json.dumps([dict(e.attrib) for e in root]))\n",
                    shipped});
    ASSERT_EQ(py.exitCode, 0) << py.err.toStdString();
    const QJsonArray options = QJsonDocument::fromJson(py.out).array();
    // Output that is not JSON also ends up as an empty array, so this keeps the comparisons below
    // from passing with nothing to compare.
    ASSERT_FALSE(options.isEmpty());

    QTemporaryDir dir;
    writeFile(dir.filePath("build_options.xml"), readFile(shipped));
    ProgramDirectory program(dir.path());
    // Has to exist before the rules are built, or warnings given during their construction would
    // be missed.
    WarningCapture warnings;
    StandardBuildSystem rules(ideLoadFileTypes);
    EXPECT_TRUE(warnings.messages().isEmpty()) << warnings.messages().join('\n').toStdString();
    EXPECT_TRUE(rules.toolOptionsProblems().isEmpty()) << rules.toolOptionsProblems().join('\n').toStdString();

    const QList<PropertyClass *> all = rules.compilerToolOptions() + rules.linkerToolOptions();
    ASSERT_EQ(all.size(), options.size()) << "every shipped option is for the compiler or the linker";
    // The registry follows the file, while `all` puts compiler options before linker options. The
    // two agree only if the shipped file lists every compiler option ahead of the first linker
    // option; the index-by-index comparison below needs that too.
    EXPECT_EQ(BuildSystem::propertyClasses().mid(111), all);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QJsonObject o = options[i].toObject();
        const PropertyClass *p = all[i];
        SCOPED_TRACE(p->saveName().toStdString());
        EXPECT_EQ(p->saveName(), o["name"].toString());
        // An attribute missing from the file reads as an empty string here. The type must
        // therefore be written out for every shipped option, since a reader that falls back to
        // Boolean would not match "".
        EXPECT_EQ(p->typeAsString(), o["type"].toString());
        EXPECT_EQ(p->shortDescription(), o["short"].toString());
        EXPECT_EQ(p->longDescription(), o["long"].toString());
        EXPECT_EQ(p->defaultValue(), o["default"].toString());
        EXPECT_EQ(p->specialValueText(), o["specialvalue"].toString());
        // A Boolean option without an enumeration attribute would fail here, as its choices are No
        // and Yes and not an empty list.
        EXPECT_EQ(p->enumerates(), o["enumeration"].toString().split(';', Qt::SkipEmptyParts));
        EXPECT_EQ(rules.compilerToolOptions().contains(p), o["tool"].toString() == "compiler");
        // An enumeration's default is one of its choices, and every other choice names its option.
        if (p->type() == PropertyClass::Enumeration) {
            EXPECT_TRUE(p->enumerates().contains(p->defaultValue()));
            // Only the default may be plain text; any other choice has to end with a closing
            // parenthesis.
            for (const QString &choice : p->enumerates())
                EXPECT_TRUE(choice == p->defaultValue() || choice.endsWith(')')) << choice.toStdString();
        } else {
            EXPECT_FALSE(p->specialValueText().isEmpty()) << "an option without its text adds nothing";
        }
    }
}

} // namespace
