// The tool options file build_options.xml: option property classes that an installation adds to
// the compiler and linker properties.
#pragma once

#include "properties/PropertyClass.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace ToolOptionsFile {

// Reads the file at path. Every child element of the root, in document order, is one option
// made with the property-element constructor of PropertyClass; the walk stops at the first
// child that is not an element (the document keeps no text or comments, so that is a CDATA
// section). By the option's "tool" attribute: "compiler" appends it to compiler, "linker" to
// linker, then either (and any other value) hands it to enter, which takes it over; an option
// without "tool" is destroyed.
//
// Nothing is reported: a missing, unreadable or malformed file, or one without a root element,
// adds nothing. When problems is given it receives "<file>:<line>: <detail>" for what kept the
// file from being read in full: a load failure, an option without tool, an unknown type name,
// a save name registered before (the option is then shadowed for lookups by name) and
// elements that the stop at a non-element child leaves unread. A missing file is no problem.
void read(const QString &path, PropertyClassList &compiler, PropertyClassList &linker,
          const std::function<void(PropertyClass *)> &enter, QStringList *problems = nullptr);

} // namespace ToolOptionsFile
