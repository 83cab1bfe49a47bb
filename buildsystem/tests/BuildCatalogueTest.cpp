// The generic and standard build property catalogue and the build macro descriptions against
// the golden tables, and the lookups of the registry.
#include "BuildCatalogueSupport.h"

#include "buildsystem/StandardBuildSystem.h"
#include "foundation/MacroSystem.h"
#include "properties/MacroPropertyClass.h"
#include "tests/common/TestUtil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace dravo::test;

namespace {

// The lines of a tab-separated golden file without its comment lines, each split into fields,
// with the line number for messages.
std::vector<std::pair<int, QStringList>> readTable(const QString &name, int columns)
{
    std::vector<std::pair<int, QStringList>> rows;
    const QStringList lines = QString::fromUtf8(readFile(dataPath(name))).split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty() || lines[i].startsWith(u'#'))
            continue;
        const QStringList f = lines[i].split(u'\t');
        EXPECT_EQ(f.size(), columns) << name.toStdString() << ":" << i + 1;
        if (f.size() == columns)
            rows.emplace_back(i + 1, f);
    }
    return rows;
}

// Standard rules made in a program directory without a tool options file.
class CatalogueTest : public testing::Test
{
protected:
    QTemporaryDir programDir;
    ProgramDirectory program{programDir.path()};
};

// build-properties.tsv: no, save name, page, group, type, default, range ("min..max"), choices
// (";"-separated), short, long, notes ("suffix=...", "special=...", ";"-separated).
TEST_F(CatalogueTest, RegistryMatchesTheGoldenTableRowByRow)
{
    StandardBuildSystem rules(ideLoadFileTypes);
    const auto golden = readTable("build-properties.tsv", 11);
    const PropertyClassList &registry = BuildSystem::propertyClasses();
    ASSERT_EQ(golden.size(), 111u);
    ASSERT_EQ(registry.size(), 111) << "the registry holds the 22 generic and 89 standard classes only";

    for (size_t i = 0; i < golden.size(); ++i) {
        const auto &[line, f] = golden[i];
        SCOPED_TRACE("build-properties.tsv:" + std::to_string(line) + " " + f[1].toStdString());
        ASSERT_EQ(f[0].toInt(), int(i) + 1) << "golden rows out of order";
        const PropertyClass *c = registry[qsizetype(i)];
        EXPECT_EQ(c->saveName(), f[1]);
        EXPECT_EQ(c->page(), f[2]);
        EXPECT_EQ(c->group(), f[3]);
        EXPECT_EQ(c->typeAsString(), f[4]);
        EXPECT_EQ(c->defaultValue(), f[5]);
        const QStringList range = f[6].isEmpty() ? QStringList{"0", "0"} : f[6].split(QStringLiteral(".."));
        EXPECT_EQ(c->minimum(), range[0].toInt());
        EXPECT_EQ(c->maximum(), range[1].toInt());
        EXPECT_EQ(c->enumerates(), f[7].split(u';', Qt::SkipEmptyParts));
        EXPECT_EQ(c->shortDescription(), f[8]);
        EXPECT_EQ(c->longDescription(), f[9]);
        QString suffix, special;
        for (const QString &note : f[10].split(u';', Qt::SkipEmptyParts)) {
            if (note.startsWith(u"suffix="))
                suffix = note.mid(7);
            else if (note.startsWith(u"special="))
                special = note.mid(8);
            else
                ADD_FAILURE() << "unknown note " << note.toStdString();
        }
        EXPECT_EQ(c->suffix(), suffix);
        EXPECT_EQ(c->specialValueText(), special);
        EXPECT_FALSE(c->readOnly());
        EXPECT_TRUE(c->perConfiguration());
    }
}

// build-macros.tsv: no, macro name, save name and title, group, description.
TEST_F(CatalogueTest, MacroDescriptionsMatchTheGoldenTable)
{
    StandardBuildSystem rules(ideLoadFileTypes);
    const auto golden = readTable("build-macros.tsv", 5);
    const PropertyClassList &macros = rules.macroClasses();
    ASSERT_EQ(golden.size(), 27u);
    ASSERT_EQ(macros.size(), 27);
    for (size_t i = 0; i < golden.size(); ++i) {
        const auto &[line, f] = golden[i];
        SCOPED_TRACE("build-macros.tsv:" + std::to_string(line) + " " + f[1].toStdString());
        const auto *m = dynamic_cast<const MacroPropertyClass *>(macros[qsizetype(i)]);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->macroName(), f[1]);
        EXPECT_EQ(m->saveName(), f[2]);
        EXPECT_EQ(m->shortDescription(), f[2]);
        EXPECT_EQ(m->group(), f[3]);
        EXPECT_EQ(m->longDescription(), f[4]);
        EXPECT_EQ(m->typeAsString(), "String");
        EXPECT_TRUE(m->page().isEmpty());
        EXPECT_TRUE(m->defaultValue().isEmpty());
        EXPECT_FALSE(BuildSystem::propertyClasses().contains(macros[qsizetype(i)]))
            << "macro descriptions are not build properties";
    }
}

// A bare generic engine has its 22 classes and 23 macro descriptions, nothing of the
// standard rules; the members point to the registered classes of their names.
TEST_F(CatalogueTest, GenericEngineAloneAndItsMembers)
{
    BuildSystem generic;
    const auto golden = readTable("build-properties.tsv", 11);
    ASSERT_EQ(BuildSystem::propertyClasses().size(), 22);
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(BuildSystem::propertyClasses()[i]->saveName(), golden[size_t(i)].second[1]);
    ASSERT_EQ(generic.macroClasses().size(), 23);
    EXPECT_EQ(generic.macroClasses().first(), generic.configurationMacro);
    EXPECT_EQ(generic.macroClasses().last(), generic.solutionPathMacro);
    EXPECT_EQ(generic.macroClasses()[17], generic.relInputPathMacro) << "RelInputPath after RootRelativeOutDir";

    const std::pair<PropertyClass *, const char *> members[] = {
        {generic.build_quietly, "build_quietly"},
        {generic.build_debug_information, "build_debug_information"},
        {generic.build_output_file_name_exe, "build_output_file_name"},
        {generic.stage_command, "stage_command"},
        {generic.combine_set_readonly, "combine_set_readonly"},
    };
    for (const auto &[member, name] : members)
        EXPECT_EQ(member, BuildSystem::findPropertyClass(name)) << name;
    EXPECT_EQ(generic.build_output_file_name_lib->page(), "Library");
}

TEST_F(CatalogueTest, LookupByNameFindsTheFirstRegistration)
{
    StandardBuildSystem rules(ideLoadFileTypes);
    PropertyClass *exe = BuildSystem::findPropertyClass("build_output_file_name");
    ASSERT_NE(exe, nullptr);
    EXPECT_EQ(exe->shortDescription(), "Executable File Name");
    EXPECT_EQ(exe, rules.build_output_file_name_exe);
    EXPECT_EQ(BuildSystem::findPropertyClass("Build_Output_File_Name"), nullptr) << "names compare exactly";
    EXPECT_EQ(BuildSystem::findPropertyClass("no_such_property"), nullptr);

    // Removing a name registered twice uncovers the second registration.
    BuildSystem::removePropertyClass("build_output_file_name");
    EXPECT_EQ(BuildSystem::findPropertyClass("build_output_file_name"), rules.build_output_file_name_lib);
    BuildSystem::removePropertyClass("no_such_property");
    EXPECT_EQ(BuildSystem::propertyClasses().size(), 110);
}

TEST_F(CatalogueTest, LookupByPage)
{
    StandardBuildSystem rules(ideLoadFileTypes);
    struct Case {
        const char *page;
        std::vector<const char *> first; // the first classes found, in order
        int count;
    };
    const Case cases[] = {
        {"Library", {"build_output_file_name"}, 1},
        {"Staging", {"stage_output_filepath", "stage_command", "stage_command_wd"}, 6},
        {"Build", {"build_treat_warnings_as_errors", "build_suppress_warnings"}, 13},
        {"C/C++", {"build_object_file_name", "c_enforce_ansi_checking"}, 29},
        {"Debugger", {"target_reset_script"}, 21},
        {"library", {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        PropertyClassList found;
        BuildSystem::findPropertyClasses(c.page, found);
        ASSERT_EQ(found.size(), c.count);
        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(found[qsizetype(i)]->saveName(), c.first[i]);
        for (const PropertyClass *p : found)
            EXPECT_EQ(p->page(), c.page);
    }

    // The library form is the only class of its page; appending again adds nothing.
    PropertyClassList found;
    BuildSystem::findPropertyClasses("Library", found);
    BuildSystem::findPropertyClasses("Library", found);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first(), rules.build_output_file_name_lib);
    EXPECT_EQ(found.first()->defaultValue(), "$(OutDir)/$(ProjectName)$(LIB)");
    EXPECT_EQ(rules.build_output_file_name_exe->defaultValue(), "$(OutDir)/$(ProjectName)$(EXE)");
}

// The load-file list becomes the choices (after "Detect") and the help of both load-file type
// classes; an empty list leaves "Detect" alone.
TEST_F(CatalogueTest, LoadFileTypeChoicesFollowTheConstructorsList)
{
    struct Case {
        QStringList types;
        QStringList choices;
        QString named;
    };
    const Case cases[] = {
        {{}, {"Detect"}, "Detect"},
        {{"elf"}, {"Detect", "elf"}, "Detect, elf"},
        {ideLoadFileTypes, {"Detect", "elf", "bin", "ihex", "hex", "tihex", "srec"},
         "Detect, elf, bin, ihex, hex, tihex, srec"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.named.toStdString());
        StandardBuildSystem rules(c.types);
        EXPECT_EQ(rules.external_load_file_type->enumerates(), c.choices);
        EXPECT_EQ(rules.debug_additional_load_file_type->enumerates(), c.choices);
        EXPECT_EQ(rules.external_load_file_type->longDescription(),
                  "The file type of the externally built executable. The options are <b>" + c.named + "</b>.");
        EXPECT_EQ(rules.debug_additional_load_file_type->longDescription(),
                  "The file type of the additional load file. The options are <b>" + c.named + "</b>.");
        EXPECT_EQ(rules.external_load_file_type->defaultValue(), "Detect");
    }
}

// Every object registers its own classes and takes them out again when destroyed, so a later
// object starts from an empty registry.
TEST_F(CatalogueTest, EachRulesObjectRegistersAndWithdrawsItsOwnClasses)
{
    {
        StandardBuildSystem first(ideLoadFileTypes);
        EXPECT_EQ(first.linker_output_format->enumerates(), QStringList());
        EXPECT_EQ(first.linker_output_format->defaultValue(), "");
        // A change the derived rules make stays with that object.
        first.linker_output_format->setDefault("None");
    }
    EXPECT_TRUE(BuildSystem::propertyClasses().isEmpty());
    StandardBuildSystem second(ideLoadFileTypes);
    EXPECT_EQ(BuildSystem::propertyClasses().size(), 111);
    EXPECT_EQ(BuildSystem::findPropertyClass("linker_output_format")->defaultValue(), "");
}

// The bare engine's load-file classes, used by the load-file list, are the standard rules' ones.
TEST_F(CatalogueTest, LoadFilePropertiesOfABareEngine)
{
    QList<std::tuple<QString, QString, QStringList, QString>> standard;
    {
        StandardBuildSystem rules({"bin", "srec"});
        for (const char *name : {"external_start_address", "external_load_address", "external_load_file_type",
                                 "debug_additional_load_file", "debug_additional_load_file_address",
                                 "debug_additional_load_file_type"}) {
            const PropertyClass *c = BuildSystem::findPropertyClass(name);
            standard.append({c->saveName(), c->shortDescription(), c->enumerates(), c->longDescription()});
        }
    }
    BuildSystem bare;
    bare.createLoadFileProperties({"bin", "srec"});
    ASSERT_EQ(BuildSystem::propertyClasses().size(), 28);
    for (const auto &[name, title, choices, help] : standard) {
        const PropertyClass *c = bare.findProperty(name);
        ASSERT_NE(c, nullptr) << name.toStdString();
        EXPECT_EQ(c->shortDescription(), title);
        EXPECT_EQ(c->enumerates(), choices);
        EXPECT_EQ(c->longDescription(), help);
    }
}

} // namespace
