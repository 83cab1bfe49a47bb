// The generic build property classes and the descriptions of the build macros: the part of the
// project property catalogue that no tool chain owns.
#include "buildsystem/BuildSystem.h"

#include "properties/PropertyTable.h"

#include "foundation/MacroSystem.h"
#include "properties/MacroPropertyClass.h"

using namespace BuildPropertyTable;

namespace {

// The built-in copy: copies the input file to the stage output path.
const QString stageCommand =
    QStringLiteral("dravocopy \"$(RelInputPath)\" \"$(StageOutputFilePath)\"");

// In creation order, which is the order of registration: build_quietly comes before
// build_debug_information (they are declared the other way round).
const Row<BuildSystem> genericProperties[] = {
    {&BuildSystem::build_treat_warnings_as_errors, "build_treat_warnings_as_errors", T::Boolean, "Build", "Build Options",
     "Treat Warnings as Errors", "No",
     "Treat all warnings as errors."},
    {&BuildSystem::build_suppress_warnings, "build_suppress_warnings", T::Boolean, "Build", "Build Options",
     "Suppress Warnings", "No",
     "Don't report warnings."},
    {&BuildSystem::build_intermediate_directory, "build_intermediate_directory", T::FileName, "Build", "Build Options",
     "Intermediate Directory", "$(Configuration)",
     "Specifies a relative path to the intermediate file directory. This property will have macro expansion applied to it. The macro $(IntDir) is set to this value."},
    {&BuildSystem::build_output_directory, "build_output_directory", T::FileName, "Build", "Build Options",
     "Output Directory", "$(Configuration)",
     "Specifies a relative path to the output file directory. This property will have macro expansion applied to it. The macro $(OutDir) is set to this value. The macro $(RootRelativeOutDir) is set relative to the <b>Root Output Directory</b> if specified."},
    {&BuildSystem::build_root_output_directory, "build_root_output_directory", T::FileName, "Build", "Build Options",
     "Root Output Directory", "",
     "Allows a common root output directory to be specified that can be referenced using the $(RootOutDir) macro."},
    {&BuildSystem::build_object_file_name, "build_object_file_name", T::FileName, "C/C++", "Compiler Options",
     "Object File Name", "$(IntDir)/$(InputName)$(OBJ)",
     "Specifies a name to override the default object file name."},
    {&BuildSystem::build_output_file_name_exe, "build_output_file_name", T::FileName, "Linker", "Linker Options",
     "Executable File Name", "$(OutDir)/$(ProjectName)$(EXE)",
     "Specifies a name to override the default executable file name."},
    {&BuildSystem::build_output_file_name_lib, "build_output_file_name", T::FileName, "Library", "Library Options",
     "Library File Name", "$(OutDir)/$(ProjectName)$(LIB)",
     "Specifies a name to override the default library file name."},
    {&BuildSystem::build_quietly, "build_quietly", T::Boolean, "Build", "Build Options",
     "Build Quietly", "Yes",
     "Suppress the display of startup banners and information messages."},
    {&BuildSystem::build_debug_information, "build_debug_information", T::Boolean, "Build", "Build Options",
     "Include Debug Information", "Yes",
     "Specifies whether symbolic debug information is generated."},
    {&BuildSystem::build_exclude_from_build, "build_exclude_from_build", T::Boolean, "Build", "Build Options",
     "Exclude From Build", "No",
     "Specifies whether or not to exclude the project/folder/file from the build."},
    {&BuildSystem::build_always_rebuild, "build_always_rebuild", T::Boolean, "Build", "Build Options",
     "Always Rebuild", "No",
     "Specifies whether or not to always rebuild the project/folder/file."},
    {&BuildSystem::stage_output_filepath, "stage_output_filepath", T::String, "Staging", "Staging Options",
     "Output File Path", "$(OutDir)/$(RelInputPath)",
     "The output file path the stage command will create. This property will have macro expansion applied to it."},
    {&BuildSystem::stage_command, "stage_command", T::String, "Staging", "Staging Options",
     "Stage Command", stageCommand,
     "The command to execute. This property will have macro expansion applied to it with the additional <b>$(StageOutputFilePath)</b> macro set to the output filepath of the stage command."},
    {&BuildSystem::stage_command_wd, "stage_command_wd", T::String, "Staging", "Staging Options",
     "Stage Command Working Directory", "$(ProjectDir)",
     "The working directory in which the stage command is run. This property will have macro expansion applied to it."},
    {&BuildSystem::stage_set_readonly, "stage_set_readonly", T::Boolean, "Staging", "Staging Options",
     "Set To Read-only", "No",
     "Set the output file to read only or read/write."},
    {&BuildSystem::stage_post_build_command, "stage_post_build_command", T::String, "Staging", "Staging Options",
     "Stage Post-Build Command", "",
     "The command to execute after staging commands have executed. This property will have macro expansion applied to it."},
    {&BuildSystem::stage_post_build_command_wd, "stage_post_build_command_wd", T::String, "Staging", "Staging Options",
     "Stage Post-Build Command Working Directory", "$(ProjectDir)",
     "The working directory where the post build command runs. This property will have macro expansion applied to it."},
    {&BuildSystem::combine_output_filepath, "combine_output_filepath", T::String, "Combining", "Combining Options",
     "Output File Path", "",
     "The output file path the combine command will create. This property will have macro expansion applied to it."},
    {&BuildSystem::combine_command, "combine_command", T::String, "Combining", "Combining Options",
     "Combine Command", "",
     "The command to execute. This property will have macro expansion applied to it with the macro <b>$(CombiningOutputFilePath)</b> set to the output filepath of the combine command and the macro <b>$(CombiningRelInputPaths)</b> is set to the (project relative) names of all of the files in the project."},
    {&BuildSystem::combine_command_wd, "combine_command_wd", T::String, "Combining", "Combining Options",
     "Combine Command Working Directory", "$(ProjectDir)",
     "The working directory in which the combine command is run. This property will have macro expansion applied to it."},
    {&BuildSystem::combine_set_readonly, "combine_set_readonly", T::Boolean, "Combining", "Combining Options",
     "Set To Read-only", "No",
     "Set the output file to read only or read/write."},
};

// In the order of the macro descriptions list; RelInputPath follows RootRelativeOutDir.
const MacroRow<BuildSystem, MacroPropertyClass> buildMacros[] = {
    {&BuildSystem::configurationMacro, "Configuration",
     "The build configuration e.g. ARM Flash Debug."},
    {&BuildSystem::exeMacro, "EXE",
     "The default file extension for an executable file including the dot e.g. .elf."},
    {&BuildSystem::inputDirMacro, "InputDir",
     "The absolute directory of the input file."},
    {&BuildSystem::inputExtMacro, "InputExt",
     "The extension of an input file not including the dot e.g cpp."},
    {&BuildSystem::inputFileNameMacro, "InputFileName",
     "The name of an input file relative to the project directory."},
    {&BuildSystem::inputNameMacro, "InputName",
     "The name of an input file relative to the project directory without the extension."},
    {&BuildSystem::inputPathMacro, "InputPath",
     "The absolute name of an input file including the extension."},
    {&BuildSystem::intDirMacro, "IntDir",
     "The macro-expanded value of the <b>Intermediate Directory</b> project property."},
    {&BuildSystem::libMacro, "LIB",
     "The default file extension for a library file including the dot e.g. .lib."},
    {&BuildSystem::objMacro, "OBJ",
     "The default file extension for an object file including the dot e.g. .o."},
    {&BuildSystem::outDirMacro, "OutDir",
     "The macro-expanded value of the <b>Output Directory</b> project property."},
    {&BuildSystem::packageExtMacro, "PackageExt",
     "The file extension of a DravoWorks package file e.g. wzq."},
    {&BuildSystem::projectDirMacro, "ProjectDir",
     "The absolute value of the <b>Project Directory</b> project property of the current project. If this isn't set then the directory containing the solution file."},
    {&BuildSystem::projectNameMacro, "ProjectName",
     "The project name of the current project."},
    {&BuildSystem::projectNodeNameMacro, "ProjectNodeName",
     "The name of the selected project node."},
    {&BuildSystem::rootOutDirMacro, "RootOutDir",
     "The macro-expanded value of the <b>Root Output Directory</b> project property."},
    {&BuildSystem::rootRelativeOutDirMacro, "RootRelativeOutDir",
     "The relative path to get from the path specified by the <b>Output Directory</b> project property to the path specified by the <b>Root Output Directory</b> project property."},
    {&BuildSystem::relInputPathMacro, "RelInputPath",
     "The relative path of the input file to the project directory."},
    {&BuildSystem::solutionDirMacro, "SolutionDir",
     "The absolute path of the directory containing the solution file."},
    {&BuildSystem::solutionExtMacro, "SolutionExt",
     "The extension of the solution file without the dot."},
    {&BuildSystem::solutionFileNameMacro, "SolutionFileName",
     "The filename of the solution file."},
    {&BuildSystem::solutionNameMacro, "SolutionName",
     "The basename of the solution file."},
    {&BuildSystem::solutionPathMacro, "SolutionPath",
     "The absolute path of the solution file."},
};

} // namespace

// Fills the catalogue by walking the two tables above, so adding a property or a macro takes a
// declared member and a row, with no further code here. The member pointer in a row decides which
// field receives the result, and the name beside it is separate text that need not match:
// build_output_file_name stands in two rows, one filling build_output_file_name_exe with the
// $(EXE) default and the other build_output_file_name_lib with the $(LIB) default. A row that
// points at the wrong member of the right type still compiles, and the later assignment then
// replaces the earlier one.
BuildSystem::BuildSystem()
{
    // Runs before either table is walked, so this constructor has not yet assigned any member
    // named in the rows. Code reached from here must not read build_quietly, configurationMacro or
    // their neighbours. As in any constructor, a virtual call made from here reaches at most the
    // BuildSystem version, not an override in a derived class.
    installLoadFileSettings();
    // Each row is turned into a property by make, handed to ownAndRegister, and the result is kept
    // in the member the row names, so moving a row changes the registration order. Defaults are
    // stored with their macros unexpanded and build on one another. With a Configuration of Debug,
    // the intermediate directory default $(Configuration) makes $(IntDir) Debug, and for an input
    // named main and an $(OBJ) of .o the object file default $(IntDir)/$(InputName)$(OBJ) becomes
    // Debug/main.o. stageCommand has to stay defined above the table, because objects of one
    // source file are initialised in the order of their definitions.
    for (const Row<BuildSystem> &row : genericProperties)
        this->*row.member = ownAndRegister(make(row));
    // These rows supply only a name and a help text, and no value is computed here. Names are
    // written bare, as OutDir, while the property defaults refer to them as $(OutDir), so renaming
    // a macro means changing the defaults and descriptions that mention it as well. Not every
    // macro has a row: StageOutputFilePath, CombiningOutputFilePath and CombiningRelInputPaths are
    // mentioned only in the stage and combine properties, whose descriptions say they are set for
    // those commands. This loop makes no description for them.
    for (const auto &row : buildMacros)
        this->*row.member = addMacroDescription(row.name, row.description);
}
