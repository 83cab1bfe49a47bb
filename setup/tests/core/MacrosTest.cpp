// The macro table and the text helpers.
#include "setup/core/InstallException.h"
#include "setup/core/InstallMacros.h"
#include "setup/core/InstallTextUtilities.h"
#include "setup/core/InstallStandardLists.h"

#include "setup/tests/common/SetupTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Macros : testing::Test {
    void SetUp() override
    {
        InstallMacros::clear();
        InstallSetDefaultMacros(QStringLiteral("Brevane Limited"), QStringLiteral("DravoWorks for ARM"), QStringLiteral("2.2"),
                                QStringLiteral("/media/cd"), QStringLiteral("/usr/share/dravoworks_for_arm_2.2"),
                                QStringLiteral("$(Company)/$(Product) $(Version)"), QStringLiteral("$(DestDir)/bin"),
                                QStringLiteral("$(Company)/$(Product)"));
    }
    void TearDown() override
    {
        InstallMacros::clear();
        setInstallPrompter(nullptr);
    }
};

TEST_F(Macros, Expansion)
{
    struct Case {
        const char *text, *expected;
    } cases[] = {
        {"$(Product) $(Version) Setup", "DravoWorks for ARM 2.2 Setup"},
        {"$(ProgramFolderDir)", "Brevane Limited/DravoWorks for ARM 2.2"},
        {"$(InstallerDir)/IConf.xml", "/usr/share/dravoworks_for_arm_2.2/bin/IConf.xml"},
        {"$(ProductRegKey)/Installer/$(Version)", "Brevane Limited/DravoWorks for ARM/Installer/2.2"},
        {"$(Nothing) stays", "$(Nothing) stays"},
        {"$(product) differs in case", "$(product) differs in case"},
        {"$(Product", "$(Product"},
        {"no references", "no references"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(InstallMacros::expand(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST_F(Macros, ReadingAMissingNameAddsItEmpty)
{
    EXPECT_EQ(InstallMacros::expand(QStringLiteral("[$(Later)]")), QStringLiteral("[$(Later)]"));
    EXPECT_EQ(InstallMacros::get(QStringLiteral("Later")), QString());
    EXPECT_EQ(InstallMacros::expand(QStringLiteral("[$(Later)]")), QStringLiteral("[]"));
    InstallMacros::set(QStringLiteral("Count"), 42);
    EXPECT_EQ(InstallMacros::getInt(QStringLiteral("Count")), 42);
    EXPECT_EQ(InstallMacros::getInt(QStringLiteral("Product")), 0);
}

TEST_F(Macros, ASelfReferenceEndsAfterBoundedPasses)
{
    // A destination typed as a reference to itself and a subfolder.
    InstallMacros::setPath(QStringLiteral("DestDir"), QStringLiteral("$(DestDir)/x"));
    const QString result = InstallMacros::expand(QStringLiteral("$(DestDir)"));
    EXPECT_TRUE(result.startsWith(QLatin1String("$(DestDir)/x/x")));
    EXPECT_EQ(result.count(QLatin1String("/x")), InstallMacros::maximumPasses);
}

TEST_F(Macros, ProductDefaults)
{
    InstallMacros::clear();
    setProductDefaultMacros();
    EXPECT_EQ(InstallMacros::expand(QStringLiteral("$(DestDir)")), QStringLiteral("/usr/share/dravoworks_for_arm_2.2"));
    EXPECT_EQ(InstallMacros::expand(QStringLiteral("$(Product) $(Version)")), QStringLiteral("DravoWorks for ARM 2.2"));
    EXPECT_EQ(InstallMacros::expand(QStringLiteral("$(TmpDir)")).isEmpty(), false);
}

TEST_F(Macros, FindInstallationFileAsksUntilTheFileExistsOrTheUserGivesUp)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("real.bin")), "x");
    InstallMacros::setPath(QStringLiteral("SrcDir"), dir.path());
    ScriptedPrompter prompter;
    setInstallPrompter(&prompter);
    prompter.located = {QStringLiteral("$(SrcDir)/still-missing"), QStringLiteral("$(SrcDir)/real.bin")};
    EXPECT_EQ(findInstallationFile(QStringLiteral("$(SrcDir)/missing.bin")), dir.filePath(QStringLiteral("real.bin")));
    try {
        findInstallationFile(QStringLiteral("$(SrcDir)/gone.bin"));
        FAIL() << "no exception";
    } catch (const InstallException &e) {
        EXPECT_EQ(e.reason(), QStringLiteral("Cannot find file 'gone.bin'"));
    }
}

TEST(TextUtilities, LiteralRegularExpressions)
{
    EXPECT_EQ(literalRegularExpressionString(QStringLiteral("x.y")), QStringLiteral("x\\.y"));
    EXPECT_EQ(literalRegularExpressionString(QStringLiteral("a:b\\c")), QStringLiteral("a\\:b\\\\c"));
    EXPECT_EQ(literalRegularExpressionString(QStringLiteral("{}[]()?^$+*,")),
              QStringLiteral("\\{\\}\\[\\]\\(\\)\\?\\^\\$\\+\\*\\,"));
}

TEST(TextUtilities, RemoveSubString)
{
    struct Case {
        const char *text, *element, *separator, *expected;
    } cases[] = {
        {"x;y;z", "y", ";", "x;z"},       {"x;y;y;z", "y", ";", "x;y;z"}, {"y;z", "y", ";", "z"},
        {"x;y", "y", ";", "x"},           {"y", "y", ";", ""},            {"xy;z", "y", ";", "xy;z"},
        {"one:two:three", "two", ":", "one:three"}, {"onetwo:three", "two", ":", "onetwo:three"},
        {"a.b:c", "a.b", ":", "c"},       {"axb:c", "a.b", ":", "axb:c"},
    };
    for (const Case &c : cases) {
        QString text = QString::fromUtf8(c.text);
        removeSubString(text, QString::fromUtf8(c.element), QString::fromUtf8(c.separator));
        EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.text << " - " << c.element;
    }
}

} // namespace
