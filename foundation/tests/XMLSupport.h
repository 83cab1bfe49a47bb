// A compact text form of an own-model tree, so that parse results compare as one string.
#pragma once

#include "foundation/XMLDocument.h"

#include <string>

// Element: tag{name=value,...}[children]; text: "text"; comment: !text; CDATA: C"text".
// A null attribute value shows as name=(null). With lines, each tag is followed by "@" and the
// element's line; without comments, comments are left out.
std::string dumpXML(const XMLNode *node, bool lines = false, bool comments = true);
