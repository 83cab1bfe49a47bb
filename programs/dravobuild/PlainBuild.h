#pragma once

// Which starts of dravobuild are plain up-to-date checks of a solution, whose answer a stamp of
// an earlier run may give (foundation/uptodate/UpToDateStamp.h). Shared by the executable, which
// replays stamps, and the body, which records them (C library only).

#include "foundation/uptodate/UpToDateStamp.h"

// The options such a start may carry, exactly as spelt: none that shows, forces, cleans, writes
// or makes a project (-show, -rebuild, -clean, -template, -type, -file, -property,
// -templatesfile, -help), and no "@file" of further arguments. -echo may: it prints the command
// lines of the steps that run, and a no-op runs none.
extern const UpToDateOption plainBuildOptions[];
