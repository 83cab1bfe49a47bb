// The build macro map of projects and files, and the settings read with it expanded.
#include "BuildEngineSupport.h"

#include "buildsystem/StandardBuildSystem.h"
#include "foundation/MacroSystem.h"
#include "project/ProjectElement.h"

#include <gtest/gtest.h>

#include <QDir>

#include <functional>

namespace {

// A solution "my.app.wzp" in a directory with a space, a project "Blinky Board" in "blinky"
// below it and three files.
class MacroTest : public testing::Test
{
protected:
    // Runs after the members are constructed, so the rules already exist when the two global
    // pointers are set. The names are chosen to be awkward: spaces in the directory and the
    // project name, and two dots in the solution name and in one file name.
    void SetUp() override
    {
        projectSystem = &system;
        macroSystem = &globalMacros;
        root = dir.filePath("work space");
        solution = system.createSolution("my.app", root);
        project = system.createProject(solution, "Blinky Board", root + "/blinky", "Executable");
        main = system.addFile(project, "src/main.c");
        twoDots = system.addFile(project, "lib/fast.math.s");
        // This path lies outside the project directory, so it cannot be written relative to the
        // project without going up.
        absolute = system.addFile(project, root + "/shared/board.h");
    }
    void TearDown() override
    {
        // The solution is closed while projectSystem is still set. Both pointers are cleared
        // because the objects they point to are members and die with the fixture.
        system.closeSolution();
        projectSystem = nullptr;
        macroSystem = nullptr;
    }
    void set(ProjectElement *element, const PropertyClass *property, const QString &value,
             const QString &configuration = "Common")
    {
        system.setProperty(element, property, configuration, value, false);
    }

    QTemporaryDir dir;
    ProjectSystem system;
    MacroSystem globalMacros;
    // A single load-file type is enough, since no test here looks at the choices. Declared after
    // the project system and the global macros, the rules are destroyed before them.
    StandardBuildSystem rules{QStringList{"elf"}};
    QString root;
    ProjectElement *solution = nullptr;
    ProjectElement *project = nullptr;
    ProjectElement *main = nullptr;
    ProjectElement *twoDots = nullptr;
    ProjectElement *absolute = nullptr;
};

// Each row sets what it needs, asks for the map in Debug and checks the names it lists plus those
// of the solution. Names that are neither expected nor listed as absent are not checked, except
// for a null element.
TEST_F(MacroTest, MapOfProjectsAndFiles)
{
    const QString blinky = root + "/blinky";
    // The solution's file name is split at its first dot, "my" and "app.wzp", whereas an input
    // file's is split at its last: "fast.math.s" gives "fast.math" and "s".
    const QMap<QString, QString> solutionMacros = {
        {"SolutionDir", root},           {"SolutionName", "my"},
        {"SolutionFileName", "my.app.wzp"}, {"SolutionPath", root + "/my.app.wzp"},
        {"SolutionExt", "app.wzp"},      {"PackageExt", "wzq"},
    };
    struct Case {
        const char *name;
        // A function and not a pointer, so that the row's settings are made inside the loop, after
        // those of the row before have been removed.
        std::function<ProjectElement *()> element; // after setting what the case needs
        QMap<QString, QString> expected;           // on top of the solution macros unless null element
        // Names that must be missing from the map altogether, which is not the same as being
        // present with an empty value.
        QStringList absent;
    };
    const Case cases[] = {
        {"a file with the default directories",
         [&] { return main; },
         {{"ProjectNodeName", "main.c"}, {"ProjectDir", blinky}, {"ProjectName", "Blinky Board"},
          {"InputDir", blinky + "/src"}, {"InputName", "main"}, {"InputFileName", "main.c"}, {"InputExt", "c"},
          {"InputPath", blinky + "/src/main.c"}, {"RelInputPath", "src/main.c"}, {"Configuration", "Debug"},
          {"IntDir", "Debug"}, {"RootOutDir", ""}, {"OutDir", "Debug"}},
         {"RootRelativeOutDir", "TargetPath"}},
        {"a file name with two dots keeps the first in its name",
         [&] { return twoDots; },
         {{"InputName", "fast.math"}, {"InputExt", "s"}, {"InputFileName", "fast.math.s"},
          {"RelInputPath", "lib/fast.math.s"}, {"InputDir", blinky + "/lib"}},
         {}},
        {"a file written as an absolute path",
         [&] { return absolute; },
         {{"RelInputPath", root + "/shared/board.h"}, {"InputDir", root + "/shared"}, {"InputName", "board"}},
         {}},
        {"the project itself has no input macros",
         [&] { return project; },
         {{"ProjectNodeName", "Blinky Board"}, {"ProjectDir", blinky}},
         {"InputDir", "InputName", "InputFileName", "InputExt", "InputPath", "RelInputPath"}},
        {"empty directories are dot, an empty root gives no relative path",
         [&] {
             set(project, rules.build_intermediate_directory, "");
             set(project, rules.build_output_directory, "");
             // Empty intermediate and output directories become ".", but an empty root stays
             // empty, and RootRelativeOutDir is then left out of the map instead of being set to
             // nothing.
             return main;
         },
         {{"IntDir", "."}, {"OutDir", "."}, {"RootOutDir", ""}},
         {"RootRelativeOutDir"}},
        {"project macros give way to built-in ones but feed the directories",
         [&] {
             set(project, system.macrosClass(), "Configuration=X;OutDir=Y;Mine=mine;Esc=a\\;b");
             set(project, rules.build_output_directory, "$(Mine)/$(Configuration)");
             // The project's own Configuration=X and OutDir=Y lose to the built-in values. Mine is
             // new and so is kept, and "$(Mine)/$(Configuration)" expands to "mine/Debug". The
             // escaped semicolon in Esc is part of the value, not the end of it, so Esc reads
             // "a;b".
             return main;
         },
         {{"Configuration", "Debug"}, {"Mine", "mine"}, {"Esc", "a;b"}, {"OutDir", "mine/Debug"}},
         {}},
        {"the root output directory sees the intermediate one, the output directory both",
         [&] {
             set(project, rules.build_intermediate_directory, "obj $(Configuration)");
             set(project, rules.build_root_output_directory, "$(IntDir)/../root");
             set(project, rules.build_output_directory, "$(RootOutDir)/$(Configuration)");
             // The directories are worked out in a fixed order, each seeing the ones before it:
             // IntDir is "obj Debug", RootOutDir is "obj Debug/../root" and OutDir adds "/Debug"
             // to that. The root is one level above the output directory, so the relative path is
             // "..".
             return main;
         },
         {{"IntDir", "obj Debug"}, {"RootOutDir", "obj Debug/../root"}, {"OutDir", "obj Debug/../root/Debug"},
          {"RootRelativeOutDir", ".."}},
         {}},
        {"directories never see build-step macros, which replace everything else",
         [&] {
             set(project, rules.build_output_directory, "$(TargetPath)/x");
             // The output directory is expanded before this macro joins the map, so it keeps the
             // literal "$(TargetPath)" although TargetPath itself has a value.
             rules.addBuildStepMacro(rules.targetPathMacro, "/t/app.elf");
             rules.addBuildStepMacro(rules.configurationMacro, "Step");
             // Adding the same macro again replaces its value, so Configuration reads "Later".
             // IntDir remains "Debug", as the directories use the configuration that was asked
             // for.
             rules.addBuildStepMacro(rules.configurationMacro, "Later");
             return main;
         },
         {{"OutDir", "$(TargetPath)/x"}, {"TargetPath", "/t/app.elf"}, {"Configuration", "Later"},
          {"IntDir", "Debug"}},
         {}},
        {"a null element has only the names that need none",
         [&] { return nullptr; },
         {{"Configuration", "Debug"}, {"OBJ", ""}, {"EXE", ""}, {"LIB", ""}, {"PackageExt", "wzq"},
          {"IntDir", "Debug"}, {"RootOutDir", ""}, {"OutDir", "Debug"}},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one project, so the three directories and the macro list go back to unset
        // first; otherwise the values of one row would show in the next.
        for (ProjectElement *e : {project})
            for (const PropertyClass *p : {rules.build_intermediate_directory, rules.build_output_directory,
                                           rules.build_root_output_directory, system.macrosClass()})
                system.removeProperty(e, p, "Common");
        // Step macros are held by the rules and not by the project, so removing the properties
        // does not clear them.
        rules.clearBuildStepMacros();
        // Makes the row's settings as well as choosing the element, and so has to run after the
        // reset and before the map is read.
        ProjectElement *element = c.element();
        const MacroSystem::MacroMap map = rules.macros(element, "Debug");
        // The solution's names are expected for any real element; the row's own entries are added
        // on top and replace those with the same name.
        QMap<QString, QString> expected = element ? solutionMacros : QMap<QString, QString>();
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it)
            expected[it.key()] = it.value();
        // Without an element the complete list of keys is compared, so a name that needs a project
        // or file would fail the row by merely being there.
        if (!element) {
            EXPECT_EQ(map.keys(), expected.keys());
        }
        // The placeholder for a missing name keeps it apart from an empty value, which is what
        // RootOutDir must have in several rows.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            EXPECT_EQ(map.value(it.key(), "<absent>").toStdString(), it.value().toStdString()) << it.key().toStdString();
        for (const QString &name : c.absent)
            EXPECT_FALSE(map.contains(name)) << name.toStdString();
    }
}

// The next to last argument of stringListSetting turns expansion on, and the last one turns on the
// macro-list syntax, in which "\;" is a semicolon inside an item. Splitting comes before
// expansion, so the empty item between two semicolons is dropped, while "$(Empty:)" is an item
// when the text is split and leaves a bare "-D".
TEST_F(MacroTest, ExpandedSettings)
{
    set(project, rules.c_preprocessor_definitions, "A=$(ProjectName);;B=1\\;2;$(Empty:)");
    set(project, rules.c_user_include_directories, "inc;;$(InputDir)");
    set(project, rules.linker_additional_files, "");

    // Read as a list: without the macro-list syntax every ";" splits and nothing is unescaped.
    EXPECT_EQ(rules.stringListSetting("-D", main, rules.c_preprocessor_definitions, "Debug", true, true),
              QStringList({"-DA=Blinky Board", "-DB=1;2", "-D"}))
        << "an item that expands to nothing stays";
    // With both switched off, "B=1\;2" falls apart into "B=1\" and "2", and the macros stay as
    // written. The empty item is dropped here too.
    EXPECT_EQ(rules.stringListSetting("-D", main, rules.c_preprocessor_definitions, "Debug", false, false),
              QStringList({"-DA=$(ProjectName)", "-DB=1\\", "-D2", "-D$(Empty:)"}));
    // Expanded but without the list syntax. The directory holds a space and still comes back as
    // one item without quotes.
    EXPECT_EQ(rules.stringListSetting("-I", main, rules.c_user_include_directories, "Debug", true, false),
              QStringList({"-Iinc", "-I" + root + "/blinky/src"}));
    // An empty setting gives an empty list, not a single "-l" without a name.
    EXPECT_EQ(rules.stringListSetting("-l", main, rules.linker_additional_files, "Debug", true, false), QStringList());

    // Three outcomes: a known name is replaced, with OBJ empty under these rules; a name with an
    // empty default after the colon becomes nothing; an unknown name without a default stays as it
    // was written.
    EXPECT_EQ(rules.replaceStringListMacros(main, {"$(InputName)$(OBJ)", "$(Nothing:)", "$(Unknown)"}, "Release"),
              QStringList({"main", "", "$(Unknown)"}));
    EXPECT_EQ(rules.replaceMacros(main, "$(IntDir)/$(InputName).o", "Release"), "Release/main.o");
    // No object name is set, so the default is read and expanded for the file: the intermediate
    // directory "Release", then "main" and an empty OBJ.
    EXPECT_EQ(rules.settingForExpanded(main, rules.build_object_file_name, "Release"), "Release/main");
    EXPECT_EQ(rules.settingForExpanded(main, rules.debug_working_directory, "Release"), root + "/blinky");

    // A global macro fills a name the map does not have.
    globalMacros.setGlobalMacro("Empty", "global");
    // Empty is not in the file's map, so the search goes on to the global macros.
    EXPECT_EQ(rules.replaceMacros(main, "$(Empty)", "Debug"), "global");

    // The temporary file goes into the intermediate directory, which no build has made yet in this
    // test.
    ASSERT_TRUE(QDir().mkpath(root + "/blinky/Debug"));
    const QString tmp = rules.createTmpFile(main, "Debug");
    EXPECT_TRUE(tmp.startsWith(root + "/blinky/Debug/tmp")) << tmp.toStdString();
    // The name is "tmp" and six more characters. Only the length is checked, as the characters
    // differ from call to call.
    EXPECT_EQ(tmp.size(), (root + "/blinky/Debug/tmp").size() + 6);
}

} // namespace

namespace {

// The two forms of build_output_file_name store one value; an unset one reads the default of
// the form it is read through. A new project reads the catalogue's defaults.
TEST_F(MacroTest, DefaultsReadThroughTheProjectModel)
{
    // Both defaults are read before anything is set; the stored value below would hide them.
    EXPECT_EQ(system.settingFor(project, rules.build_output_file_name_lib, "Debug"), "$(OutDir)/$(ProjectName)$(LIB)");
    EXPECT_EQ(system.settingFor(project, rules.build_output_file_name_exe, "Debug"), "$(OutDir)/$(ProjectName)$(EXE)");
    set(project, rules.build_output_file_name_lib, "out/libx.a");
    // The value was stored through the library form. Both forms have the same save name, so the
    // executable form finds it and its own default no longer counts.
    EXPECT_EQ(system.settingFor(project, rules.build_output_file_name_exe, "Debug"), "out/libx.a");
    EXPECT_EQ(system.settingFor(project, rules.build_output_file_name_lib, "Debug"), "out/libx.a");

    // These are unexpanded texts, just as the catalogue holds them. The command arguments are also
    // expanded below, to "Blinky Board", because EXE is empty under these rules.
    const std::pair<const PropertyClass *, const char *> defaults[] = {
        {rules.c_system_include_directories, "$(OmbrelDir)/include;$(PackagesDir)/include"},
        {rules.c_user_include_directories, "."},
        {rules.c_enforce_ansi_checking, "Yes"},
        {rules.default_vector_section, ".vectors"},
        {rules.link_IOLibraryName, "target"},
        {rules.linker_printf_fmt_level, "int"},
        {rules.arm_linker_jtag_pad_post_dr, "0"},
        {rules.debug_command_arguments, "$(ProjectName)$(EXE)"},
        {rules.compile_post_build_command, ""},
    };
    // Read through a file on which nothing is set, nor on its project, for these properties, so
    // the lookup goes up through the parents and ends at the default.
    for (const auto &[property, value] : defaults)
        EXPECT_EQ(system.settingFor(main, property, "Debug"), value) << property->saveName().toStdString();
    // Expanded when read.
    EXPECT_EQ(rules.settingForExpanded(main, rules.debug_command_arguments, "Debug"), "Blinky Board");
}

} // namespace

namespace {

// While the step loop keeps maps, every file of a folder expands as with its own fresh map:
// the files' own macros, directories that name them, a file with settings of its own, and a
// setting changed between steps.
TEST_F(MacroTest, KeptMapsExpandAsFreshOnes)
{
    // The files share a folder, so they inherit the same directory settings and differ only in
    // their own names, which is where a map kept for one file could wrongly serve another.
    ProjectElement *folder = system.createFolder(project, "drivers", "", false);
    ProjectElement *uart = system.addFile(folder, "drivers/uart.c");
    ProjectElement *spi = system.addFile(folder, "drivers/spi.cpp");
    // This file has an intermediate directory of its own, so what is worked out for the other
    // files of the folder must not be used for it.
    ProjectElement *own = system.addFile(folder, "drivers/own.c");
    set(own, rules.build_intermediate_directory, "own/$(Configuration)");
    set(project, system.macrosClass(), "Where=$(InputName);Fixed=f");
    // One text that holds every name of interest, so a single comparison covers them all.
    // RootRelativeOutDir has the default "-", which shows in the text when the name is missing
    // from the map.
    const QString probe = "$(ProjectNodeName)|$(InputDir)|$(InputName)|$(InputFileName)|$(InputExt)|$(InputPath)|"
                          "$(RelInputPath)|$(IntDir)|$(OutDir)|$(RootOutDir)|$(RootRelativeOutDir:-)|$(Where)|"
                          "$(Fixed)|$(Configuration)|$(ProjectName)";
    // The expected text: the map is asked for directly and expanded by the macro system, without
    // going through the rules' replaceMacros, which is the call under test.
    const auto fresh = [&](ProjectElement *e, const QString &configuration) {
        return globalMacros.replaceMacros(rules.macros(e, configuration), probe, true, true);
    };
    struct Case {
        const char *intermediate;
        const char *root;
        const char *output;
    };
    // The rows make the directories depend on the file more and more indirectly. The first depends
    // on the configuration alone, the second names the file, the third reaches the file's
    // extension through RootOutDir, and the last goes through the project macro Where, which
    // itself names the file.
    const Case cases[] = {
        {"$(Configuration)", "", "$(Configuration)"},
        {"$(Configuration)/$(InputName)", "out", "out/$(ProjectNodeName)"},
        {"obj", "$(IntDir)/$(InputExt)", "$(RootOutDir)/x"},
        {"$(Where)", "$(Fixed)", "$(Where:$(InputFileName))"},
    };
    // Files of one folder in turn, as the step loop visits them, and again after the other's.
    const QList<ProjectElement *> order = {uart, spi, own, uart, spi, main, twoDots, absolute, main};
    // The reverse order makes a different file the first to be asked after the change, so the
    // result cannot depend on which file filled the kept map.
    const QList<ProjectElement *> back(order.crbegin(), order.crend());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.intermediate);
        set(folder, rules.build_intermediate_directory, c.intermediate);
        set(project, rules.build_root_output_directory, c.root);
        set(folder, rules.build_output_directory, c.output);
        // Switched on only after the row's settings are made, so nothing kept can be older than
        // they are.
        rules.setCachingStepMacros(true);
        // Debug and then Release with the same files: a map kept for one configuration must not
        // answer for the other.
        for (const QString configuration : {"Debug", "Release"})
            for (ProjectElement *e : order)
                EXPECT_EQ(rules.replaceMacros(e, probe, configuration), fresh(e, configuration))
                    << e->getName().toStdString() << " " << configuration.toStdString();
        // A setting changed while maps are kept is seen after the step that may have changed it.
        set(folder, rules.build_intermediate_directory, "changed/$(InputName)");
        set(project, rules.build_root_output_directory, "changed");
        // Tells the rules that a step has run and may have changed settings. Kept maps are dropped
        // at this point and not when a property is set, so the checks that follow depend on this
        // call.
        rules.stepRan();
        // Begins with Release, the configuration used last before the change, where an outdated
        // map would be the most likely to be reused.
        for (const QString configuration : {"Release", "Debug"})
            for (ProjectElement *e : back)
                EXPECT_EQ(rules.replaceMacros(e, probe, configuration), fresh(e, configuration))
                    << e->getName().toStdString() << " " << configuration.toStdString();
        // Off again before the next row changes settings, because changes made while maps are kept
        // need a stepRan to be seen.
        rules.setCachingStepMacros(false);
    }
    // The loop leaves the folder with "changed/$(InputName)", so this shows that the change really
    // took effect; the comparisons above would also hold if both sides had missed it.
    EXPECT_TRUE(rules.replaceMacros(uart, "$(IntDir)", "Debug").startsWith("changed/uart"));
}

// The object names, settings and actions the step loop keeps for a settings epoch are those
// worked out afresh, file after file of a folder, and a setting changed before a step ran is
// seen after it.
TEST_F(MacroTest, KeptObjectNamesSettingsAndActionsMatchFreshOnes)
{
    // The files cover the ways a name can be split: no extension at all, several dots, different
    // extensions, a setting of its own, and three files outside the folder, one of them by
    // absolute path.
    ProjectElement *folder = system.createFolder(project, "drivers", "", false);
    const QList<ProjectElement *> files = {
        system.addFile(folder, "drivers/uart.c"),      system.addFile(folder, "drivers/spi.cpp"),
        system.addFile(folder, "drivers/no_extension"), system.addFile(folder, "drivers/a.b.c.c"),
        system.addFile(folder, "drivers/own.c"),        system.addFile(folder, "drivers/last.s"),
        main,                                           twoDots,
        absolute,
    };
    // Taken by position, so a file inserted earlier in the list would move the setting to another
    // file.
    ProjectElement *own = files[4];
    set(own, rules.build_intermediate_directory, "own/$(Configuration)");
    // Works out the object name without the rules' output: the pattern is read from the project
    // system and expanded with the file's map, and a relative result is placed below the project
    // directory. The default in Debug gives "Debug/uart" there.
    const auto fresh = [&](ProjectElement *e, const QString &configuration) {
        const QString text = globalMacros.replaceMacros(rules.macros(e, configuration),
                                                        system.settingFor(e, rules.build_object_file_name,
                                                                          configuration),
                                                        true, true);
        return QDir(root + "/blinky").isAbsolutePath(text) ? text : root + "/blinky/" + text;
    };
    // Two settings that decide the directory and the exclusion, the object name pattern, and one
    // list setting. What is kept for one property must not be returned for another.
    const PropertyClass *settings[] = {rules.build_intermediate_directory, rules.build_exclude_from_build,
                                       rules.build_object_file_name, rules.c_preprocessor_definitions};
    struct Case {
        const char *what;
        std::function<void()> change;
    };
    // The changes add up, as nothing is reset between rows: the folder directory of the second row
    // is still in force when the project's object pattern changes in the third. Moving a row
    // therefore changes what the later ones test.
    const Case cases[] = {
        {"the defaults", [] {}},
        {"a folder directory with the file's name",
         [&] { set(folder, rules.build_intermediate_directory, "obj/$(InputName)/$(Configuration)"); }},
        {"a project object pattern of its own", [&] { set(project, rules.build_object_file_name, "$(IntDir)/x_$(InputFileName).o"); }},
        {"the usual pattern set on one file",
         [&] {
             set(project, rules.build_object_file_name, "$(IntDir)/$(InputName)$(OBJ)");
             set(files[1], rules.build_object_file_name, "$(IntDir)/$(InputName)$(OBJ)", "Debug");
         }},
        {"list and single values at several levels",
         [&] {
             set(folder, rules.c_preprocessor_definitions, "F=1", "Debug");
             set(project, rules.c_preprocessor_definitions, "P=1");
             set(files[2], rules.build_exclude_from_build, "Yes", "Release");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Made while nothing is being kept; the stepRan after it starts a new epoch, so results of
        // the row before cannot be used again.
        c.change();
        rules.stepRan();
        // What the step loop keeps, files of a folder in turn and then again, all in one
        // epoch; then the same worked out afresh.
        struct Kept {
            StandardBuildSystem::BuildAction action;
            QString output;
            QStringList settings;
        };
        QList<Kept> kept;
        rules.setCachingStepMacros(true);
        // The first round fills what is kept and the second reads it back, so both the storing and
        // the reuse are tested.
        for (int round = 0; round < 2; ++round)
            for (const QString configuration : {"Debug", "Release"})
                for (ProjectElement *e : files) {
                    Kept k{rules.buildAction(e, configuration),
                           rules.output(StandardBuildSystem::CompileC, e, configuration, true), {}};
                    for (const PropertyClass *p : settings)
                        k.settings.append(rules.settingFor(e, p, configuration));
                    kept.append(k);
                }
        // From here on the rules work out each answer anew, which makes the calls in the second
        // pass a valid expectation for the first.
        rules.setCachingStepMacros(false);
        // Walks the kept results in the order they were added. Both passes must loop over round,
        // configuration and file in the same way, 2 x 2 x 9 = 36 entries, or results would be
        // compared with those of another file.
        qsizetype next = 0;
        for (int round = 0; round < 2; ++round)
            for (const QString configuration : {"Debug", "Release"})
                for (ProjectElement *e : files) {
                    const std::string where = e->getName().toStdString() + " " + configuration.toStdString();
                    const Kept &k = kept[next++];
                    EXPECT_EQ(k.action, rules.buildAction(e, configuration)) << where;
                    EXPECT_EQ(k.output.toStdString(), fresh(e, configuration).toStdString()) << where;
                    // The position in the list of results is the position in settings. The
                    // expected value is read from the project system and not through the rules,
                    // whose settingFor is the one that keeps values.
                    for (qsizetype i = 0; i < k.settings.size(); ++i)
                        EXPECT_EQ(k.settings[i], system.settingFor(e, settings[i], configuration))
                            << where << " " << settings[i]->saveName().toStdString();
                }
    }
    // A change made while results are kept shows once a step has run.
    rules.setCachingStepMacros(true);
    // Makes sure the file was not excluded to begin with; otherwise the check after the change
    // would prove nothing.
    EXPECT_NE(rules.buildAction(files[0], "Debug"), StandardBuildSystem::ExcludedFromBuild);
    // Asked for while results are being kept, so there is an old answer that could be returned by
    // mistake later.
    const QString before = rules.output(StandardBuildSystem::CompileC, files[0], "Debug", false);
    set(folder, rules.build_exclude_from_build, "Yes");
    set(folder, rules.build_intermediate_directory, "moved");
    // Ends the epoch. Without it the two changes above need not show while results are kept.
    rules.stepRan();
    EXPECT_EQ(rules.buildAction(files[0], "Debug"), StandardBuildSystem::ExcludedFromBuild);
    // The folder's directory was "obj/$(InputName)/$(Configuration)" until now, so the object name
    // goes from "obj/uart/Debug/uart" to "moved/uart" below the project.
    EXPECT_NE(rules.output(StandardBuildSystem::CompileC, files[0], "Debug", false), before);
    // The value was set on the folder in "Common" and must reach the file in Debug, past the "No"
    // or default that was kept for it.
    EXPECT_EQ(rules.settingFor(files[0], rules.build_exclude_from_build, "Debug"), "Yes");
    rules.setCachingStepMacros(false);
}

} // namespace
