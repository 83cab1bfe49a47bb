// Where the functions of a C or C++ file stand, as the editor's previous-function and
// next-function commands need them.
#pragma once

#include "foundation/Path.h"

#include <QList>

// The 0-based lines of the file's functions, as stored on disk, parsed by the source browser's
// C parser: the lines where their definitions start (prototypes are left out). A file that cannot be read gives none.
QList<int> sourceFunctionLines(const Path &file);
