// Menu paths and keys of IDE commands from the GUI definition: the rules on a small fixture,
// then every command of the IDE's own menus against xmllint's reading of the same file.
#include "ide/help/docgen/DocGen.h"
#include "ide/help/tests/docgen/DocGenSupport.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using dravo::test::runTool;

namespace {

class DocGenMenus : public ::testing::Test
{
protected:
    void SetUp() override { resetDocGenGlobals(); }
    void TearDown() override { resetDocGenGlobals(); }
};

TEST_F(DocGenMenus, PathsAndKeysFromTheFixture)
{
    DocGen::loadOmbrelXML(QStringLiteral(DRAVO_TEST_DATA "/gui.xml"));
    EXPECT_EQ(DocGen::m_messageMap.value(QStringLiteral("FileOpen.key")), QStringLiteral("Ctrl+O"));
    EXPECT_EQ(DocGen::m_messageMap.value(QStringLiteral("FileOpen.tip")), QStringLiteral("Opens a file"));
    EXPECT_EQ(DocGen::m_messageMap.value(QStringLiteral("Build.text")), QStringLiteral("Build (key scheme)"))
        << "key-scheme entries replace message-scheme ones";
    EXPECT_FALSE(DocGen::m_messageMap.contains(QStringLiteral("Ignored.text"))) << "only the first scheme counts";
    EXPECT_TRUE(DocGen::m_messageMap.value(QStringLiteral("NoText.text")).isEmpty());

    const struct
    {
        const char *item;
        const char *path;
    } cases[] = {
        {"FileOpen", "File > &Open..."},
        {"Deep", "File > Recent Things > Deep Command"},
        {"Twice", "File > Twice"},
        {"Build", "Build > Build (key scheme)"},
        {"BarOnly", "On the Bar"},
        {"ToolOnly", ""},
        {"NoText", ""},
        {"Unknown", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(DocGen::menuPath(QString::fromLatin1(c.item)), QString::fromLatin1(c.path));
    }

    DocGen g;
    g.pageMode = 0;
    // "choose" opens no paragraph of its own.
    EXPECT_EQ(g.documentationSource(QStringLiteral("\\choose FileOpen and \\key FileOpen, \\menu{A > B}"), nullptr),
              QStringLiteral("Choose <b>File > &Open...</b> or press <b>Ctrl+O</b><p>and <b>Ctrl+O</b>, "
                             "<b>A &gt; B</b></p>"));
}

TEST_F(DocGenMenus, TheIdeMenusAgreeWithXmllint)
{
    // The command texts live in a file the definition includes into its message scheme.
    const QString gui = dravo::test::sourcePath(QStringLiteral("ui/toolkit/data/ombrel.xml"));
    const QString commands = dravo::test::sourcePath(QStringLiteral("ui/toolkit/data/commands.xml"));
    DocGen::loadOmbrelXML(gui);
    const auto names = runTool(QStringLiteral("xmllint"),
                               {QStringLiteral("--xpath"), QStringLiteral("//definemenu/item/@name"), gui});
    ASSERT_EQ(names.exitCode, 0) << names.err.toStdString();
    QStringList items;
    const QRegularExpression attribute(QStringLiteral("name=\"([^\"]+)\""));
    for (auto match = attribute.globalMatch(QString::fromUtf8(names.out)); match.hasNext();)
        items.append(match.next().captured(1));
    ASSERT_GT(items.size(), 20);

    int compared = 0;
    for (const QString &item : std::as_const(items)) {
        SCOPED_TRACE(item.toStdString());
        const auto xpath = [&](const QString &expression, const QString &file) {
            const auto result = runTool(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), expression, file});
            QString out = QString::fromUtf8(result.out);
            if (out.endsWith(QLatin1Char('\n')))
                out.chop(1); // xmllint ends its answer with a line break
            return out;
        };
        QString text = xpath(QStringLiteral("string(//messagescheme/item[@name=\"%1\"]/text)").arg(item), gui);
        if (text.isEmpty())
            text = xpath(QStringLiteral("string(/commands/item[@name=\"%1\"]/text)").arg(item), commands);
        if (text.isEmpty() ||
            !xpath(QStringLiteral("string(//keyscheme/item[@name=\"%1\"]/text)").arg(item), gui).isEmpty())
            continue; // a setting-bound command, or one whose key scheme renames it
        const QString caption =
            xpath(QStringLiteral("string(//definemenu[item[@name=\"%1\"]][1]/@caption)").arg(item), gui);
        const QString firstMenu =
            xpath(QStringLiteral("name((//definemenu//item[@name=\"%1\"])[1]/..)").arg(item), gui);
        if (firstMenu != QLatin1String("definemenu"))
            continue; // first met inside a submenu
        EXPECT_EQ(DocGen::menuPath(item), QString(caption).remove(QLatin1Char('&')) + QStringLiteral(" > ") + text);
        ++compared;
    }
    EXPECT_GT(compared, 20);
}

} // namespace
