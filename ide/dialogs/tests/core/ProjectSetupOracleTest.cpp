// The initial texts of new files by reference key, against xmllint's reading of the same files.
#include "ide/dialogs/core/ProjectSetupOracle.h"

#include "tests/common/TestUtil.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using dravo::test::runTool;

// What xmllint takes for the text of the last template of that reference.
QString xmllintText(const QString &file, const QString &reference)
{
    const QString xpath = QStringLiteral("string((//template[@reference='%1'])[last()])").arg(reference);
    const auto r = runTool(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), xpath, file});
    EXPECT_EQ(r.exitCode, 0) << "xmllint is needed: " << r.err.toStdString();
    // xmllint ends the string with a line feed of its own.
    QByteArray out = r.out;
    if (out.endsWith('\n'))
        out.chop(1);
    return QString::fromUtf8(out);
}

class ProjectSetupOracleTest : public ::testing::Test
{
protected:
    ~ProjectSetupOracleTest() override { ProjectSetupOracle::setTemplatesFile(QString()); }
    QString write(const QByteArray &content)
    {
        const QString path = dir.filePath(QStringLiteral("templates.xml"));
        dravo::test::writeFile(path, content);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(ProjectSetupOracleTest, LooksTemplatesUpByTheirExactReference)
{
    const QString file = write(R"(<templates>
  <template reference="A/One"><![CDATA[first one]]></template>
  <group><deeper><template reference="A/Two"><![CDATA[nested two]]></template></deeper></group>
  <template reference="A/One"><![CDATA[second one]]></template>
  <template reference="A/Spaced">
<![CDATA[after white space]]></template>
  <template reference="A/Plain">plain text</template>
</templates>)");
    ProjectSetupOracle::setTemplatesFile(file);
    struct Case
    {
        const char *reference;
        const char *expected; // null: a null text
    };
    const Case cases[] = {
        {"A/One", "second one"},  // the later of two wins
        {"A/Two", "nested two"},  // found at any depth
        {"a/one", nullptr},       // letter case counts
        {"A/Spaced", "after white space"}, // the reader drops white space between elements
        {"A/Plain", nullptr},     // no CDATA at all
        {"A/Missing", nullptr},
    };
    for (const Case &c : cases) {
        const QString text = ProjectSetupOracle::fileTemplateText(QString::fromLatin1(c.reference));
        if (c.expected)
            EXPECT_EQ(text.toStdString(), c.expected) << c.reference;
        else
            EXPECT_TRUE(text.isNull()) << c.reference << ": " << text.toStdString();
    }
}

TEST_F(ProjectSetupOracleTest, AMissingFileIsTriedAgainUntilItAppears)
{
    const QString path = dir.filePath(QStringLiteral("later.xml"));
    ProjectSetupOracle::setTemplatesFile(path);
    EXPECT_TRUE(ProjectSetupOracle::fileTemplateText(QStringLiteral("K/F")).isNull());
    dravo::test::writeFile(path, R"(<t><template reference="K/F"><![CDATA[now here]]></template></t>)");
    EXPECT_EQ(ProjectSetupOracle::fileTemplateText(QStringLiteral("K/F")).toStdString(), "now here");
    // Read once: a later change of the file is not seen.
    dravo::test::writeFile(path, R"(<t><template reference="K/F"><![CDATA[changed]]></template></t>)");
    EXPECT_EQ(ProjectSetupOracle::fileTemplateText(QStringLiteral("K/F")).toStdString(), "now here");
}

// The installation's file templates are well-formed and read as xmllint reads them.
TEST_F(ProjectSetupOracleTest, InstalledTemplatesAgreeWithXmllint)
{
    const QString installed = QStringLiteral(DRAVO_BINARY_DIR "/bin/templates.xml");
    const auto lint = runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), installed});
    EXPECT_EQ(lint.exitCode, 0) << lint.err.toStdString();
    ProjectSetupOracle::setTemplatesFile(installed);
    for (const char *reference : {"C C++/C File", "C C++/C++ File", "C C++/Header File", "Assembler/Assembly File"}) {
        const QString text = ProjectSetupOracle::fileTemplateText(QString::fromLatin1(reference));
        EXPECT_FALSE(text.isEmpty()) << reference;
        EXPECT_EQ(text.toStdString(), xmllintText(installed, QString::fromLatin1(reference)).toStdString()) << reference;
    }
}

} // namespace
