// dravobuild's executable: the usage without any set-up, else the body.
#include "programs/dravobuild/Usage.h"
#include "programs/launcher/ProgramBody.h"

int main(int argc, char **argv)
{
    if (argc < 2) {
        printHelp();
        return 0;
    }
    return runProgramBody(DRAVO_PROGRAM_BODY_FILE, argc, argv);
}
