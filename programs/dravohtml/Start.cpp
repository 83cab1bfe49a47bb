// dravohtml's executable: the help without any set-up, else the body.
#include "programs/dravohtml/Usage.h"
#include "programs/launcher/ProgramBody.h"

int main(int argc, char **argv)
{
    if (argc < 2) {
        printHelp();
        return 0;
    }
    return runProgramBody(DRAVO_PROGRAM_BODY_FILE, argc, argv);
}
