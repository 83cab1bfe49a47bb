// dravoload's executable: the usage without any set-up, else the body.
#include "loader/ARMTargetInterfaces.h"
#include "loader/LoaderUsage.h"
#include "programs/launcher/ProgramBody.h"

#include <iterator>

int main(int argc, char **argv)
{
    // The target kinds are the table the body's factory starts with.
    if (argc < 2) {
        printLoaderUsage("Loader", kARMTargetInterfaces, std::size(kARMTargetInterfaces));
        return 0;
    }
    return runProgramBody(DRAVO_PROGRAM_BODY_FILE, argc, argv);
}
