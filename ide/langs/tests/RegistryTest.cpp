#include "ide/editor/core/CodeEditRegistry.h"
#include "ide/langs/CodeEditAssemblyParser.h"
#include "ide/langs/CodeEditCParser.h"
#include "ide/langs/CodeEditLanguages.h"
#include "ide/langs/CodeEditSVFParser.h"
#include "ide/langs/CodeSyntaxXMLChecker.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The language table registered as the main window does: every extension of the table finds
// its language's parser, the descriptions come out in code-unit order, and the XML checker is
// found by the XML extensions.
TEST(LanguageRegistry, TheWholeTableIsRegistered)
{
    CodeEditRegistry::clear();
    registerCodeEditLanguages(QStringLiteral("ARM"), true);
    QStringList descriptions;
    QList<CodeEditLanguage> languages = codeEditLanguages(QStringLiteral("ARM")) + codeEditTargetLanguages();
    for (const CodeEditLanguage &language : languages) {
        descriptions << language.description;
        CodeEditParser *byDescription = CodeEditRegistry::parserForDescription(language.description);
        ASSERT_NE(byDescription, nullptr) << language.description.toStdString();
        const std::unique_ptr<CodeEditParser> fresh = language.makeParser();
        EXPECT_EQ(typeid(*byDescription), typeid(*fresh)) << language.description.toStdString();
        for (const QString &extension : language.extensions) {
            EXPECT_EQ(CodeEditRegistry::parserForExtension(extension.toUpper()), byDescription) << extension.toStdString();
        }
    }
    std::sort(descriptions.begin(), descriptions.end());
    EXPECT_EQ(CodeEditRegistry::registeredParserDescriptions(), descriptions);
    EXPECT_NE(dynamic_cast<CodeEditAssemblyParser *>(CodeEditRegistry::parserForExtension(QStringLiteral("arm"))), nullptr);
    EXPECT_NE(dynamic_cast<CodeEditCParser *>(CodeEditRegistry::parserForExtension(QStringLiteral("cpp"))), nullptr);
    EXPECT_NE(dynamic_cast<CodeEditSVFParser *>(CodeEditRegistry::parserForExtension(QStringLiteral("svf"))), nullptr);
    CodeSyntaxChecker *xml = CodeEditRegistry::syntaxCheckerForExtension(QStringLiteral("xsl"));
    ASSERT_NE(dynamic_cast<CodeSyntaxXMLChecker *>(xml), nullptr);
    int line = 0, column = 0;
    QString message;
    EXPECT_FALSE(xml->check(QStringLiteral("<a>\n<b></a>"), &message, &line, &column, 0));
    EXPECT_EQ(line, 2);
    EXPECT_EQ(CodeEditRegistry::syntaxCheckerForExtension(QStringLiteral("c")), nullptr);
    CodeEditRegistry::clear();
}

} // namespace
