// helpcache's executable: the usage without any set-up, else the body.
#include "programs/launcher/ProgramBody.h"
#include "tests/tools/helpcache/Usage.h"

int main(int argc, char **argv)
{
    if (argc < 2)
        return usage();
    return runProgramBody(DRAVO_PROGRAM_BODY_FILE, argc, argv);
}
