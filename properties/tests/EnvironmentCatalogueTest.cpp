// The catalogue of the 191 base settings against the golden table and the GUI definition.
#include "EnvironmentFixture.h"

#include "foundation/QTxHost.h"
#include "foundation/TextUtils.h"
#include "tests/common/TestUtil.h"

#include <QFile>

using namespace dravo::test;

namespace {

// One line of environment-settings.tsv: no, key, type, default, range, choices, page, group,
// label, description, notes, scope. "<none>" is the null text, "<empty>" the empty one,
// "<catalogue>" a text of the GUI definition, "<any>" an unchecked placeholder and
// "<computed:x>" a value computed while the settings are made.
struct GoldenRow {
    int line;
    QStringList f;
};

std::vector<GoldenRow> readGolden()
{
    std::vector<GoldenRow> rows;
    const QStringList lines =
        QString::fromUtf8(readFile(dataPath("environment-settings.tsv"))).split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty() || lines[i].startsWith(u'#'))
            continue;
        const QStringList f = lines[i].split(u'\t');
        EXPECT_EQ(f.size(), 12) << "environment-settings.tsv:" << i + 1;
        if (f.size() == 12)
            rows.push_back({i + 1, f});
    }
    return rows;
}

// Compares a text with a golden field; "<any>" matches everything.
void expectText(const QString &actual, const QString &golden, const char *what)
{
    if (golden == u"<any>")
        return;
    if (golden == u"<none>") {
        EXPECT_TRUE(actual.isNull()) << what << " is '" << actual.toStdString() << "'";
    } else if (golden == u"<empty>") {
        EXPECT_TRUE(actual.isEmpty() && !actual.isNull()) << what << " is not the empty text";
    } else {
        EXPECT_EQ(actual, golden) << what;
    }
}

} // namespace

TEST_F(EnvironmentTest, CatalogueMatchesTheGoldenTable)
{
    const std::vector<GoldenRow> golden = readGolden();
    const QList<EnvironmentPropertyValue *> made = settings->settingsInOrder();
    ASSERT_EQ(golden.size(), 191u);
    ASSERT_EQ(made.size(), 191);

    QString server;
    int port = 0;
    QTx::getProxyServerAndPort(server, port);
    const QHash<QString, QString> computed = {
        {"<computed:solution-directory>",
         QTx::userDocumentsDirectory() + QStringLiteral("/DravoWorks Projects/")},
        {"<computed:source-url>", EnvironmentSettings::packageSiteAddress() + "arm/packages"},
        {"<computed:proxy-port>", QString::number(port)},
    };

    for (size_t i = 0; i < golden.size(); ++i) {
        const QStringList &f = golden[i].f;
        SCOPED_TRACE("environment-settings.tsv:" + std::to_string(golden[i].line) + " "
                     + f[1].toStdString());
        ASSERT_EQ(f[0].toInt(), int(i) + 1) << "golden rows out of order";
        const EnvironmentPropertyValue *v = made[qsizetype(i)];
        const PropertyClass *c = v->propertyClass();
        ASSERT_NE(c, nullptr);
        const auto message = [&](const char *suffix) {
            return catalogue->message(f[1] + QLatin1String(suffix));
        };

        EXPECT_EQ(c->saveName(), f[1]);
        EXPECT_EQ(c->typeAsString(), f[2]);

        // Default.
        if (f[3] == u"<catalogue>")
            expectText(c->defaultValue(), message(".default").isNull() ? "<none>" : message(".default"),
                       "catalogue default");
        else if (f[3] == u"<computed:proxy-server>")
            EXPECT_TRUE(c->defaultValue().isNull()) << "no system proxy on this host";
        else if (f[3].startsWith(u"<computed:"))
            EXPECT_EQ(c->defaultValue(), computed.value(f[3])) << f[3].toStdString();
        else
            expectText(c->defaultValue(), f[3], "default");

        // Range.
        if (!f[4].isEmpty()) {
            const QStringList r = f[4].split(QStringLiteral(".."));
            EXPECT_EQ(c->minimum(), r[0].toInt());
            EXPECT_EQ(c->maximum(), r[1].toInt());
        } else if (f[3] != u"<catalogue>" || c->type() != PropertyClass::IntegerRange) {
            EXPECT_EQ(c->minimum(), 0);
            EXPECT_EQ(c->maximum(), 0);
        }

        // Choices.
        if (f[5] == u"<catalogue>") {
            QStringList expected = message(".enumerates").split(u';', Qt::SkipEmptyParts);
            if (c->type() == PropertyClass::Boolean && expected.isEmpty())
                expected = QStringList{"No", "Yes"};
            EXPECT_EQ(c->enumerates(), expected);
        } else if (f[5] == u"<computed:known-codecs>") {
            EXPECT_EQ(c->enumerates(), knownCodecList());
            EXPECT_TRUE(c->enumerates().contains("Default"));
        } else if (f[5] == u"<computed:bookmark-gradients>") {
            EXPECT_TRUE(c->enumerates().contains(c->defaultValue()));
            for (const char *excluded : {"Steel", "Dark Steel", "Gray", "Dark Gray", "Charcoal"})
                EXPECT_FALSE(c->enumerates().contains(excluded));
        } else if (f[5] == u"<empty>" || f[5].isEmpty()) {
            if (c->type() == PropertyClass::Boolean)
                EXPECT_EQ(c->enumerates(), (QStringList{"No", "Yes"}));
            else
                EXPECT_TRUE(c->enumerates().isEmpty());
        } else {
            EXPECT_EQ(c->enumerates(), f[5].split(QStringLiteral(" | ")));
        }

        // Texts.
        const char *suffixes[] = {".page", ".group", ".short", ".long"};
        const QString actual[] = {c->page(), c->group(), c->shortDescription(),
                                  c->longDescription()};
        for (int t = 0; t < 4; ++t) {
            if (f[6 + t] == u"<catalogue>")
                EXPECT_EQ(actual[t], message(suffixes[t])) << suffixes[t];
            else
                expectText(actual[t], f[6 + t], suffixes[t]);
        }

        // Notes: special value text, suffix, listing page.
        QString special, suffix, listing;
        for (const QString &note : f[10].split(u';', Qt::SkipEmptyParts)) {
            const qsizetype eq = note.indexOf(u'=');
            const QString name = note.left(eq), value = note.mid(eq + 1);
            (name == u"special" ? special : name == u"suffix" ? suffix : listing) = value;
        }
        EXPECT_EQ(c->specialValueText(), special);
        if (!suffix.isNull())
            EXPECT_EQ(c->suffix(), suffix);
        else if (f[6] == u"<catalogue>")
            EXPECT_EQ(c->suffix(), message(".suffix"));
        else
            EXPECT_TRUE(c->suffix().isNull());
        if (!listing.isNull()) {
            ASSERT_TRUE(g_globalPropertySettings.contains(listing));
            EXPECT_TRUE(g_globalPropertySettings[listing]->contains(const_cast<EnvironmentPropertyValue *>(v)));
        }

        // Findable exactly when on a page or listed.
        const bool onPage = !c->page().isEmpty() && c->page() != u"(Internal)";
        EXPECT_EQ(EnvironmentSettings::findProperty(c->saveName()) == v, onPage || !listing.isNull());

        EXPECT_EQ(v->scope(), f[11] == u"Root" ? EnvironmentPropertyValue::RootScope
                                               : EnvironmentPropertyValue::ProductScope);
        EXPECT_FALSE(c->readOnly());
        EXPECT_FALSE(v->readOnly());
        EXPECT_FALSE(v->loaded()) << "creating the settings reads nothing";
    }
}

TEST_F(EnvironmentTest, MembersAndPagesFollowCreationOrder)
{
    const QList<EnvironmentPropertyValue *> made = settings->settingsInOrder();
    const char *modes[] = {"ASCII", "Binary", "Octal", "Decimal", "Unsigned Decimal",
                           "Hexadecimal"};
    for (int i = 0; i < 6; ++i) {
        ASSERT_NE(settings->extendedTooltipModes[i], nullptr);
        EXPECT_EQ(settings->extendedTooltipModes[i]->propertyClass()->saveName(),
                  QStringLiteral("Environment/Debugger/Extended Tooltip Display Mode/") + modes[i]);
        EXPECT_EQ(made[133 + i], settings->extendedTooltipModes[i]);
    }
    struct Member {
        PropertyValue *value;
        int number;
    } members[] = {
        {settings->mainWindowState, 1},       {settings->globalMacros, 12},
        {settings->launcherEnabled, 21},      {settings->numberMenus, 51},
        {settings->textEditorFindHistory, 96}, {settings->findInFilesSearchDependencies, 111},
        {settings->packageDestinationDirectory, 189},
        {settings->internetTransferTimeout, 190}, {settings->internetMaxDownloadSize, 191},
    };
    for (const Member &m : members)
        EXPECT_EQ(m.value, made[m.number - 1]) << m.number;

    // An options page lists its settings in creation order, each once.
    for (auto it = g_globalPropertySettings.constBegin(); it != g_globalPropertySettings.constEnd();
         ++it) {
        const PropertyValueList &list = **it;
        qsizetype last = -1;
        for (PropertyValue *value : list) {
            const qsizetype at = made.indexOf(static_cast<EnvironmentPropertyValue *>(value));
            ASSERT_GE(at, 0) << it.key().toStdString();
            EXPECT_GT(at, last) << it.key().toStdString();
            last = at;
        }
    }
    EXPECT_FALSE(g_globalPropertySettings.contains("(Internal)"));
    EXPECT_EQ(EnvironmentSettings::findProperty("Environment/Main Window/State"), nullptr);
    EXPECT_EQ(EnvironmentSettings::findProperty("Environment/Call Stack/Show Call Address"),
              nullptr); // catalogue-defined, on "(Internal)"
    EXPECT_EQ(EnvironmentSettings::findProperty("Text Editor/Backup File Depth"), made[8]);
}

TEST_F(EnvironmentTest, CatalogueChoicesKeepTheOrderTheirReadersNeed)
{
    // Readers take these by index; the first choices carry the meanings noted.
    struct Case {
        const char *key;
        QStringList choices;
    } cases[] = {
        {"Environment/Splash Screen", {"Never", "Fade In", "Show Immediately"}},
        {"Environment/Size Display Unit",
         {"Decimal (1000 = 1k)", "Binary (1024 = 1K)", "Binary IEC (1024 = 1Ki)"}},
        {"Environment/Error Display Mode", {"Message Box", "Status Bar"}},
        {"Text Editor/HScroll Bar", {"Off", "On"}},
        {"Text Editor/VScroll Bar", {"Off", "On"}},
        {"Text Editor/Cleanup Tabs On Save", {"None", "Tabs To Spaces", "Spaces To Tabs"}},
        {"Text Editor/Diagnostic Cycle Mode", {"By Severity", "In List Order"}},
        {"Text Editor/Cut Action", {"Cut Nothing", "Cut Line", "Cut Word"}},
        {"Text Editor/Copy Action", {"Copy Nothing", "Copy Line", "Copy Word"}},
        {"Environment/Project Explorer/Dependencies Display",
         {"None", "Under Node", "In Dependencies Folder"}},
        {"Environment/Project Explorer/Properties Display",
         {"None", "Under Node", "In Properties Folder"}},
        {"Environment/Windows/Grouping", {"By Document Type", "Alphabetically"}},
        {"Windows/Outline/Preview Refresh Mode", {"Manually", "On Save"}},
        {"Environment/Browser/Text Size", {"Smallest", "Smaller", "Medium", "Larger", "Largest"}},
    };
    const QList<EnvironmentPropertyValue *> made = settings->settingsInOrder();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const auto it = std::find_if(made.begin(), made.end(), [&](EnvironmentPropertyValue *v) {
            return v->propertyClass()->saveName() == QLatin1String(c.key);
        });
        ASSERT_NE(it, made.end());
        const PropertyClass *cls = (*it)->propertyClass();
        EXPECT_EQ(cls->enumerates(), c.choices);
        EXPECT_TRUE(cls->enumerates().contains(cls->defaultValue())) << "default is a choice";
    }
    // The two booleans read from scroll-bar choices: first false, second true.
    EXPECT_FALSE(SimplePropertyValue(settings->textEditorHScrollBar->propertyClass(), "Off").toBool());
    EXPECT_TRUE(SimplePropertyValue(settings->textEditorHScrollBar->propertyClass(), "On").toBool());

    // Every catalogue-defined Boolean has a Yes/No default; every catalogue-defined choice
    // has its choices; the destination directory keeps its own default whatever the file says.
    for (EnvironmentPropertyValue *v : made) {
        const PropertyClass *cls = v->propertyClass();
        if (cls->type() == PropertyClass::Boolean) {
            EXPECT_TRUE(cls->defaultValue() == u"Yes" || cls->defaultValue() == u"No")
                << cls->saveName().toStdString();
        }
    }
    EXPECT_EQ(settings->packageDestinationDirectory->toString(),
              QStringLiteral("$(OmbrelUserDir)/packages"));
}

TEST(EnvironmentCatalogueFile, GuiDefinitionIsWellFormedXml)
{
    DRAVO_REQUIRE_TOOL("xmllint");
    const ToolResult r = runTool("xmllint", {"--noout", guiDefinitionPath()});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    // Each catalogue-defined setting has one item (settings keys hold a "/", command and widget
    // names do not); xmllint counts them independently.
    const ToolResult count = runTool(
        "xmllint", {"--xpath", "count(/ombrel/messagescheme/item[contains(@name, '/')])", guiDefinitionPath()});
    EXPECT_EQ(count.out.trimmed(), QByteArray("89"));
    EXPECT_EQ(readMessageCatalogue(guiDefinitionPath()).value("Environment/Number Menus.short"),
              QStringLiteral("Number Menu Items"));
}
