// session_saver's executable: the usage without any set-up, else the body.
#include "programs/launcher/ProgramBody.h"
#include "tests/tools/session_saver/Usage.h"

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 4)
        return usage();
    return runProgramBody(DRAVO_PROGRAM_BODY_FILE, argc, argv);
}
