#include "loader/LoaderUsage.h"

#include "foundation/BatchedOutput.h"
#include "foundation/Release.h"

void printLoaderUsage(const char *programName, const TargetInterfaceInfo *rows, std::size_t count)
{
    RELEASE_printVersionToStderr(programName ? programName : "Loader");
    static const char *const lines[] = {
        "\n",
        "Usage: dravoload [options] [files...]\n",
        "\n",
        "       dravoload [options] [files...] -serve [arguments...]\n",
        "\n",
        "Options:\n",
        "  -break 'symbol'          Stop at symbol\n",
        "  -config 'config'         Use build configuration 'config'\n",
        "  -debug                   Do debugging\n",
        "  -filetype 'type'         Specify the load file type\n",
        "  -help                    Print options help\n",
        "  -listfiletypes           List all the supported file types\n",
        "  -listprops               List target properties of selected target\n",
        "  -listtargets             List all the supported target interfaces\n",
        "  -loadaddress 'address'   Specify the address at which to load the load file\n",
        "  -loader 'config'         Use loader specified by 'config'\n",
        "  -nodisconnect            Do not disconnect target interface when finished\n",
        "  -nodownload              Do not carry out download\n",
        "  -noverify                Do not carry out verification of download\n",
        "  -rootuserdir 'directory' Set the root user data directory to be 'directory'\n",
        "  -packagesdir 'directory' Set $(PackagesDir) to be 'directory'\n",
        "  -project 'name'          Use project 'name' contained within solution file\n",
        "  -quiet                   Do not output any progress messages\n",
        "  -script 'file'           Load 'file' containing debug commands\n",
        "  -serve                   Serve DravoOmbrel debug I/O operations\n",
        "  -setprop 'prop'='val'    Set a target property 'prop' to 'val'\n",
        "  -solution 'file'         Use DravoOmbrel solution file 'file'\n",
        "  -ombreldir 'directory'   Set $(OmbrelDir) to be 'directory'\n",
        "  -target 'target'         The target interface to use\n",
        "  -templatesfile 'name'    Get project templates from file 'name'\n",
        "  -verbose                 Produce verbose output\n",
        "\n",
        "Examples\n",
        "--------\n\n",
    };
    BatchedOutput out(stderr);
    for (const char *line : lines)
        out.put(line);
    auto nameOf = [](const TargetInterfaceInfo &row) {
        return row.shortname && *row.shortname ? row.shortname : row.classname;
    };
    const char *first = count == 0 ? "'target'" : nameOf(rows[0]);
    out.print("  Download a DravoOmbrel project using target interface \"%s\":\n\n", first);
    out.print("    dravoload -target \"%s\" -solution MySolution.wzp -project MyProject -config \"Debug\"\n\n",
                 first);
    out.print("  Download MyApp.s19 using the target settings from a DravoOmbrel project:\n\n");
    out.print(
                 "    dravoload -target \"%s\" -solution MySolution.wzp -project MyProject -config \"Release\" "
                 "MyApp.s19\n\n",
                 first);
    for (std::size_t i = 0; i < count; ++i) {
        const TargetInterfaceInfo &row = rows[i];
        if (!row.flag) {
            out.print("  Download MyApp.hex using target interface \"%s\":\n\n", nameOf(row));
            out.print("    dravoload -target %s MyApp.hex\n\n", nameOf(row));
            break;
        }
    }
}
