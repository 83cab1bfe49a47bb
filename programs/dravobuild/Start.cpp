// dravobuild's executable: the usage without any set-up; the recorded answer of a plain build
// when nothing it consulted has changed since; else the body.
#include "programs/dravobuild/PlainBuild.h"
#include "programs/dravobuild/Usage.h"
#include "programs/launcher/ProgramBody.h"

#include <climits>

int main(int argc, char **argv)
{
    if (argc < 2) {
        printHelp();
        return 0;
    }
    char body[PATH_MAX];
    if (programBodyPath(DRAVO_PROGRAM_BODY_FILE, body, sizeof body)) {
        const int replayed = upToDateReplay(argc, argv, plainBuildOptions, body);
        if (replayed >= 0)
            return replayed;
    }
    return runProgramBody(DRAVO_PROGRAM_BODY_FILE, argc, argv);
}
