/*
 * Prints dravobuild's help to standard error: a version line first, then a fixed table of lines
 * sent through one batching writer.
 */
#include "programs/dravobuild/Usage.h"

#include "foundation/BatchedOutput.h"
#include "foundation/Release.h"

// Entries carry no newline, since printHelp adds one after each, so an empty string prints as a
// blank line. The loop takes its bounds from the array, so a line can be added without a count or
// end marker to update. The parser in main.cpp registers its options separately; a new option has
// to be entered in both places.
const char *const helpLines[] = {
    "",
    "Usage: dravobuild [option] <project>.wzp",
    "",
    "  -batch                 batch build",
    "  -config 'name'         build in 'name' configuration",
    "  -clean                 remove output files as build occurs",
    "  -D macro=value         set the value of a dravoworks global macro",
    "  -echo                  show command lines as they are executed",
    "  -nostderr              redirect output from stderr to stdout",
    "  -packagesdir 'name'    set $(PackagesDir) to 'name'",
    "  -project 'name'        build/batch build 'name' project",
    "  -rebuild               always do the build step",
    "  -rootuserdir 'name'    set the root user data directory to 'name'",
    "  -show                  show command lines but don't execute them",
    "  -ombreldir 'name'      set $(OmbrelDir) to 'name'",
    "  -solution 'name'       build/batch build 'name' solution",
    "  -templatesfile 'name'  get project templates from file 'name'",
    "  -verbose               show build information",
    "  -keepgoing             keep building when errors occur",
    "",
    "Usage: dravobuild [option] -template 'name' -project 'name'",
    "       dravobuild [option] -type 'type' -project 'name'",
    "",
    "  -template 'name'     create the project from the template 'name'",
    "  -type     'type'     create the project from the project 'type'",
    "  -file     'name'     add file 'name' to template-created project",
    "  -property name=value set project property 'name' to 'value'",
};

// Does not end the process: onHelp exits with 0 itself, while the starts without arguments return
// 0.
void printHelp()
{
    RELEASE_printVersionToStderr("DravoBuild");
    BatchedOutput out(stderr);
    for (const char *line : helpLines) {
        out.put(line);
        out.put("\n");
    }
}
