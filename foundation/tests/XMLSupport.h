// A compact text form of an own-model tree, so that parse results compare as one string.
#pragma once

#include "foundation/XMLDocument.h"

#include <string>

// Element: tag{name=value,...}[children]; text: "text"; comment: !text; CDATA: C"text".
// A null attribute value shows as name=(null).
std::string dumpXML(const XMLNode *node);
