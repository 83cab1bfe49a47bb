// The catalogue of built-in property classes, against the expected rows in a data file.
#include "project/ProjectBuildServices.h"
#include "project/ProjectSystem.h"
#include "properties/PropertyClass.h"

#include "foundation/TextUtils.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace dravo::test;

namespace {

// One class of the catalogue: eight fields split at "|", and the long description from a line of
// its own, because that text may be long.
struct Row {
    QStringList fields;
    QString longText;
};

QList<Row> expectedRows()
{
    QList<Row> rows;
    const QStringList lines = QString::fromUtf8(readFile(dataPath("builtin_properties.txt"))).split('\n');
    for (const QString &line : lines) {
        if (line.startsWith('#') || line.isEmpty())
            continue;
        // Belongs to the row read last, so it must follow one in the data file. Six characters are
        // cut, the length of the prefix with its blank; a row without such a line keeps an empty
        // text.
        if (line.startsWith("long: "))
            rows.last().longText = line.mid(6);
        else
            rows.append({line.split('|'), QString()});
    }
    return rows;
}

TEST(BuiltInProperties, CatalogueRowsTextsAndRegistration)
{
    // Set before the system is made, so that the flag names are there for the file flag class.
    ProjectSystem::setFlagNamesProvider([] { return QStringList{"None", "Red", "Green"}; });
    // The list may already hold other classes, so the checks below compare against this count and
    // not against zero.
    const qsizetype registeredBefore = projectBuildServices().propertyClasses().size();
    {
        ProjectSystem system({"C", "Assembly"}, {"Executable", "Library"});
        const QList<Row> rows = expectedRows();
        const auto &classes = system.builtInClasses();
        ASSERT_EQ(qsizetype(classes.size()), rows.size());
        QList<PropertyClass *> registered;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QStringList &f = rows[i].fields;
            // Stops the test before the fields are indexed up to f[7].
            ASSERT_EQ(f.size(), 8) << i;
            const PropertyClass *c = classes[size_t(i)];
            SCOPED_TRACE(f[0].toStdString());
            EXPECT_EQ(c->saveName(), f[0]);
            EXPECT_EQ(c->typeAsString(), f[1]);
            EXPECT_EQ(c->page(), f[2]);
            EXPECT_EQ(c->group(), f[3]);
            EXPECT_EQ(c->shortDescription(), f[4]);
            EXPECT_EQ(c->defaultValue(), f[5]);
            // The seventh field holds one mark: "RO" for read-only, "NPC" for not per
            // configuration. Other text means neither.
            EXPECT_EQ(c->readOnly(), f[6] == "RO");
            EXPECT_EQ(c->perConfiguration(), f[6] != "NPC");
            EXPECT_EQ(c->longDescription(), rows[i].longText);
            // Only classes marked "yes" are expected in the build engine's list; the others exist
            // in the system alone.
            if (f[7] == "yes")
                registered.append(const_cast<PropertyClass *>(c));
        }
        const QList<PropertyClass *> all = projectBuildServices().propertyClasses();
        // Skips the classes that were there before, leaving what this system added, in order.
        EXPECT_EQ(all.mid(registeredBefore), registered) << "registered in catalogue order";
        EXPECT_EQ(projectBuildServices().findPropertyClass("filter"), system.folderFilterClass());
        EXPECT_EQ(system.folderFilterClass()->type(), PropertyClass::StringList);

        EXPECT_EQ(system.fileTypeClass()->enumerates(), QStringList({"Default", "C", "Assembly"}));
        EXPECT_EQ(system.projectTypeClass()->enumerates(), QStringList({"Executable", "Library"}));
        EXPECT_EQ(system.fileCodecClass()->enumerates(), knownCodecList());
        EXPECT_EQ(system.fileFlagClass()->enumerates(), QStringList({"None", "Red", "Green"}));
        EXPECT_EQ(system.fileOpenWithClass()->enumerates(),
                  QStringList({"Default", "Text Editor", "Binary Editor", "Datasheet Viewer", "Web Browser",
                               "Run File"}));
        EXPECT_EQ(system.dynamicFolderRecurseClass()->enumerates(), QStringList({"No", "Yes"}));
    }
    EXPECT_EQ(projectBuildServices().propertyClasses().size(), registeredBefore)
        << "a project system that goes takes its classes out of the build engine's list";
    // Removes the provider, so that the next test sees only "None" among the flags.
    ProjectSystem::setFlagNamesProvider({});
}

TEST(BuiltInProperties, EmptyTypeListsGiveDefaultOnly)
{
    ProjectSystem system;
    EXPECT_EQ(system.fileTypeClass()->enumerates(), QStringList({"Default"}));
    EXPECT_TRUE(system.projectTypeClass()->enumerates().isEmpty());
    // With no project types the joined list of options is empty, but its tags remain.
    EXPECT_EQ(system.projectTypeClass()->longDescription(),
              "Specifies the type of project to build. The options are <b></b>.");
    EXPECT_EQ(system.fileFlagClass()->enumerates(), QStringList({"None"}));
}

} // namespace
