// Release constants of every program of the system and the version banner of the
// command-line programs. The texts are zero-terminated and have static lifetime.
#pragma once

const char *Get_OMBREL_BRANDING();
const char *Get_OMBREL_NAME();
const char *Get_PRODUCT_GENERIC_NAME();
const char *Get_OWNER();
const char *Get_COPYRIGHT();
const char *Get_SOFTWARE_RELEASE();
int Get_RELEASE_MAJOR_NUMBER();
const char *Get_RELEASE_MAJOR_STRING(); // with its trailing dot: "2."
int Get_RELEASE_MINOR_NUMBER();
const char *Get_RELEASE_MINOR_STRING();
int Get_RELEASE_REVISION_NUMBER();
const char *Get_RELEASE_REVISION_STRING();

// The platform name of the release ("ARM") and its target processor code.
const char *Get_PLATFORM();
unsigned Get_TARGET_PROCESSOR();
// Whether target programs may be written in C++ as well (true), and the target assembler's
// source-file extension without the dot ("arm"; null in a program without one).
bool Get_TARGET_CPP();
const char *Get_ASM_FILE_EXTENSION();

// Release, revision, build date with its two-digit daily sequence, and build number, joined
// by dots: "2.2.0.2026122101.1".
const char *Get_FULL_BUILD_VERSION();

// "DravoWorks for ARM <program> - Release <full build version>", then the copyright notice on
// a line of its own; the stream is flushed.
void RELEASE_printVersionToStderr(const char *program);
void RELEASE_printVersionToStdout(const char *program);
