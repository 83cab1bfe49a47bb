// Lets the tools that read sources line by line see the open editors' text, unsaved changes
// included: the main window names the editor open on a path, and the line iterator reads that
// editor's buffer instead of the file.
#pragma once

#include "foundation/Path.h"

#include <functional>

class CodeEdit;

// The editor open on the path, or null. Other kinds of document window count as not open.
using CodeEditFinder = std::function<CodeEdit *(const Path &)>;
void installOpenDocumentLines(CodeEditFinder finder);
