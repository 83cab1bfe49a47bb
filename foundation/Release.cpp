#include "foundation/Release.h"

#include <cstdio>

// The build date (year, month, day and a two-digit daily sequence) and the build number are
// fixed for a build; a release build passes its own through the compiler definitions.
#ifndef DRAVO_BUILD_DATE
#define DRAVO_BUILD_DATE "2026122101"
#endif
#ifndef DRAVO_BUILD_NUMBER
#define DRAVO_BUILD_NUMBER "1"
#endif

#define DRAVO_RELEASE_MAJOR 2
#define DRAVO_RELEASE_MINOR 2
#define DRAVO_RELEASE_REVISION 0
#define DRAVO_STR2(x) #x
#define DRAVO_STR(x) DRAVO_STR2(x)

const char *Get_OMBREL_BRANDING() { return "DravoOmbrel for ARM"; }
const char *Get_OMBREL_NAME() { return "DravoOmbrel"; }
const char *Get_PRODUCT_GENERIC_NAME() { return "DravoWorks for ARM"; }
const char *Get_OWNER() { return "Brevane Limited"; }
const char *Get_COPYRIGHT() { return "Copyright (c) 2026 Brevane Limited. All rights reserved."; }

const char *Get_SOFTWARE_RELEASE()
{
    return DRAVO_STR(DRAVO_RELEASE_MAJOR) "." DRAVO_STR(DRAVO_RELEASE_MINOR);
}

int Get_RELEASE_MAJOR_NUMBER() { return DRAVO_RELEASE_MAJOR; }
const char *Get_RELEASE_MAJOR_STRING() { return DRAVO_STR(DRAVO_RELEASE_MAJOR) "."; }
int Get_RELEASE_MINOR_NUMBER() { return DRAVO_RELEASE_MINOR; }
const char *Get_RELEASE_MINOR_STRING() { return DRAVO_STR(DRAVO_RELEASE_MINOR); }
int Get_RELEASE_REVISION_NUMBER() { return DRAVO_RELEASE_REVISION; }
const char *Get_RELEASE_REVISION_STRING() { return DRAVO_STR(DRAVO_RELEASE_REVISION); }

const char *Get_PLATFORM() { return "ARM"; }
unsigned Get_TARGET_PROCESSOR() { return 8; }
bool Get_TARGET_CPP() { return true; }
const char *Get_ASM_FILE_EXTENSION() { return "arm"; }

const char *Get_FULL_BUILD_VERSION()
{
    return DRAVO_STR(DRAVO_RELEASE_MAJOR) "." DRAVO_STR(DRAVO_RELEASE_MINOR) "." DRAVO_STR(
        DRAVO_RELEASE_REVISION) "." DRAVO_BUILD_DATE "." DRAVO_BUILD_NUMBER;
}

static void printVersion(std::FILE *stream, const char *program)
{
    std::fprintf(stream, "%s %s - Release %s\n%s\n", Get_PRODUCT_GENERIC_NAME(), program ? program : "",
                 Get_FULL_BUILD_VERSION(), Get_COPYRIGHT());
    std::fflush(stream);
}

void RELEASE_printVersionToStderr(const char *program)
{
    printVersion(stderr, program);
}

void RELEASE_printVersionToStdout(const char *program)
{
    printVersion(stdout, program);
}
