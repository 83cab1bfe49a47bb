/*
 * Checks how CodeEditRegistry finds parsers and syntax checkers by extension and by description.
 * The registry is static, so the fixture empties it around each test; the registered objects are
 * locals of the test bodies, and lookups are judged by which address comes back.
 */
#include "ide/editor/core/CodeEditParser.h"
#include "ide/editor/core/CodeEditRegistry.h"
#include "ide/editor/core/CodeSyntaxChecker.h"

#include <gtest/gtest.h>

namespace {

// Copies the line without any style mark. The tests use only the addresses of its instances.
struct StandIn : CodeEditParser {
    void parse(const ushort *line, ushort *out, int &) override
    {
        while (*line)
            *out++ = *line++;
        *out = 0;
    }
};

struct Checker : CodeSyntaxChecker {
    bool check(const QString &, QString *, int *, int *, int) override { return true; }
};

// Clearing beforehand removes entries made elsewhere in the program; clearing afterwards drops
// pointers to objects that ended with the test body.
struct Registry : ::testing::Test {
    void SetUp() override { CodeEditRegistry::clear(); }
    void TearDown() override { CodeEditRegistry::clear(); }
};

TEST_F(Registry, ExtensionsAreLoweredOnLookupOnly)
{
    StandIn c, upper;
    CodeEditRegistry::registerParser({QStringLiteral("c"), QStringLiteral("cpp")}, QStringLiteral("&C/C++"), &c);
    CodeEditRegistry::registerParser({QStringLiteral("CPP2")}, QStringLiteral("Upper"), &upper);
    // "CPP" finds the parser of "cpp" because the lookup lowers its argument. Registration does
    // not lower, so the key "CPP2" stays in capitals and neither spelling reaches it.
    const struct {
        const char *extension;
        CodeEditParser *expected;
    } cases[] = {{"c", &c}, {"cpp", &c}, {"CPP", &c}, {"Cpp", &c}, {"CPP2", nullptr}, {"cpp2", nullptr}, {"", nullptr}, {"h", nullptr}};
    for (const auto &t : cases)
        EXPECT_EQ(CodeEditRegistry::parserForExtension(QString::fromLatin1(t.extension)), t.expected) << t.extension;
    // Descriptions are exact: the accelerator mark is part of the key.
    EXPECT_EQ(CodeEditRegistry::parserForDescription(QStringLiteral("&C/C++")), &c);
    EXPECT_EQ(CodeEditRegistry::parserForDescription(QStringLiteral("C/C++")), nullptr);
    // An empty extension is found only when registered.
    CodeEditRegistry::registerParser({QString()}, QStringLiteral("Plain"), &upper);
    EXPECT_EQ(CodeEditRegistry::parserForExtension(QString()), &upper);
}

TEST_F(Registry, LaterRegistrationsReplaceByKeyAndDescriptionsSortByCodeUnits)
{
    // The third parser takes over the extension "xc", but the first stays reachable by its own
    // description "XC". In the sorted list "&" comes before all letters, so "&C/C++" leads.
    StandIn first, second, third;
    CodeEditRegistry::registerParser({QStringLiteral("xc")}, QStringLiteral("XC"), &first);
    CodeEditRegistry::registerParser({QStringLiteral("c")}, QStringLiteral("&C/C++"), &second);
    CodeEditRegistry::registerParser({QStringLiteral("js"), QStringLiteral("xc")}, QStringLiteral("JavaScri&pt"), &third);
    EXPECT_EQ(CodeEditRegistry::registeredParserDescriptions(),
              QStringList({QStringLiteral("&C/C++"), QStringLiteral("JavaScri&pt"), QStringLiteral("XC")}));
    EXPECT_EQ(CodeEditRegistry::parserForExtension(QStringLiteral("xc")), &third);
    EXPECT_EQ(CodeEditRegistry::parserForDescription(QStringLiteral("XC")), &first);
}

TEST_F(Registry, CheckersHaveTheirOwnTables)
{
    // "xml" is registered in both tables, yet each list of descriptions shows only its own kind.
    // Lookups of checkers lower the extension as well, so "XSL" finds "xsl".
    Checker xml;
    StandIn parser;
    CodeEditRegistry::registerParser({QStringLiteral("xml")}, QStringLiteral("&XML and HTML"), &parser);
    CodeEditRegistry::registerSyntaxChecker({QStringLiteral("xml"), QStringLiteral("xsl")}, QStringLiteral("&XML"), &xml);
    EXPECT_EQ(CodeEditRegistry::syntaxCheckerForExtension(QStringLiteral("XSL")), &xml);
    EXPECT_EQ(CodeEditRegistry::syntaxCheckerForExtension(QStringLiteral("c")), nullptr);
    EXPECT_EQ(CodeEditRegistry::syntaxCheckerForDescription(QStringLiteral("&XML")), &xml);
    EXPECT_EQ(CodeEditRegistry::registeredSyntaxCheckerDescriptions(), QStringList(QStringLiteral("&XML")));
    EXPECT_EQ(CodeEditRegistry::registeredParserDescriptions(), QStringList(QStringLiteral("&XML and HTML")));
}

} // namespace
