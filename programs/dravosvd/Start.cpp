// dravosvd's executable: the usage without any set-up (no file named), else the body.
#include "programs/dravosvd/Usage.h"
#include "programs/launcher/ProgramBody.h"

int main(int argc, char **argv)
{
    if (argc < 2) {
        printUsage();
        return 1;
    }
    return runProgramBody(DRAVO_PROGRAM_BODY_FILE, argc, argv);
}
