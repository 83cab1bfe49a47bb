// dravoxml's executable: the usage without any set-up, else the body.
#include "programs/dravoxml/Usage.h"
#include "programs/launcher/ProgramBody.h"

int main(int argc, char **argv)
{
    if (argc < 3) {
        printUsage(argv[0]);
        return 1;
    }
    return runProgramBody(DRAVO_PROGRAM_BODY_FILE, argc, argv);
}
