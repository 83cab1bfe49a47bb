// The IDE editor's process-wide services, shared by its source files.
#pragma once

#include "ide/editor/OmbrelCodeEditServices.h"

namespace OmbrelCodeEditServices {
CodeEditDebugServices &debug();
CodeEditSourceControl &sourceControl();
CodeEditWindowServices &window();
} // namespace OmbrelCodeEditServices
