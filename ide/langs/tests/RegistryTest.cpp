/*
 * Two tests register the language table in the static CodeEditRegistry and look languages up
 * again, first by description and extension, then by colouring a C line whose comment holds a
 * misspelt word. The registry, the environment pointer and mySpell are state shared by the whole
 * process. The tests therefore clear the registry before registering and again at the end, so that
 * entries of one do not satisfy lookups of the other.
 */
#include "LangsSupport.h"

#include "foundation/UserData.h"
#include "ide/editor/core/CodeEditRegistry.h"
#include "ide/langs/MySpell.h"
#include "properties/EnvironmentSettings.h"
#include "ide/langs/CodeEditAssemblyParser.h"
#include "ide/langs/CodeEditCParser.h"
#include "ide/langs/CodeEditLanguages.h"
#include "ide/langs/CodeEditSVFParser.h"
#include "ide/langs/CodeSyntaxXMLChecker.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace langs_test;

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
        // An assertion that stops the test is needed here, because the typeid comparison below
        // dereferences the pointer.
        ASSERT_NE(byDescription, nullptr) << language.description.toStdString();
        const std::unique_ptr<CodeEditParser> fresh = language.makeParser();
        // The registry holds its own parser object, so its address cannot equal that of a new one.
        // Dereferencing both inside typeid compares their dynamic classes instead.
        EXPECT_EQ(typeid(*byDescription), typeid(*fresh)) << language.description.toStdString();
        for (const QString &extension : language.extensions) {
            // The upper-case spelling shows that the lookup ignores case, and comparing pointers
            // shows that extension and description lead to the same parser object.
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

// The registration also installs the spell checker: with "Text Editor/Spell Checking" on, a
// misspelt comment word of a C line is marked, as hunspell itself judges it; off, nothing is.
TEST(LanguageRegistry, TheSpellCheckerOfCommentsIsInstalled)
{
    QTemporaryDir root;
    setRootUserDataDir(root.path());
    EnvironmentSettings settings;
    environment = &settings;
    settings.createEntries();
    // Emptied first, so that a checker found after the registration must have been installed by
    // it.
    mySpell = nullptr;
    CodeEditRegistry::clear();
    registerCodeEditLanguages(QStringLiteral("ARM"));
    ASSERT_NE(mySpell, nullptr) << "no dictionary (hunspell-en-us, scripts/install-deps)";
    const QString line = QStringLiteral("int x; // the wrnog word");
    int exitCode = -1;
    const QByteArray verdict = run(QStringLiteral("hunspell"), {QStringLiteral("-d"), MySpell::systemDictionaryBase(),
                                                                QStringLiteral("-l")},
                                   QByteArray("the wrnog word\n"), &exitCode);
    ASSERT_EQ(exitCode, 0);
    ASSERT_EQ(verdict.trimmed(), QByteArray("wrnog")) << "hunspell's own list of misspelt words";
    CodeEditParser *c = CodeEditRegistry::parserForExtension(QStringLiteral("c"));
    ASSERT_NE(c, nullptr);
    settings.textEditorSpellChecking->setValue(true);
    EXPECT_EQ(colour(*c, 0, line).runs.toStdString(), QStringLiteral(R"x(K"int" T" x" O";" T" " C"// the " C~"wrnog" C" word")x").toStdString());
    settings.textEditorSpellChecking->setValue(false);
    EXPECT_EQ(colour(*c, 0, line).runs.toStdString(), QStringLiteral(R"x(K"int" T" x" O";" T" " C"// the wrnog word")x").toStdString());
    CodeEditRegistry::clear();
    // The settings object lives on this test's stack, so the global pointer is reset before the
    // object goes away.
    environment = nullptr;
}

} // namespace
