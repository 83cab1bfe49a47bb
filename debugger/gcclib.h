// C++ name demangling over libiberty's demangler.
#pragma once

#include <QString>

namespace gcclib {

// The demangled form of a linker symbol name. `ads` selects the ARM (cfront) scheme of images
// linked by the ADS 1.2 linker, otherwise the GNU version 3 (Itanium C++ ABI) scheme. A name
// written with a doubled leading underscore ("__Z...") loses one first. A name that does not
// demangle comes back unchanged; in the GNU scheme only names starting with "_Z" are given to
// the demangler, so that a C name such as "i" or "x" is not read as a type encoding.
QString demangle(const char *name, bool ads);

// A demangled function name without its parameter list and what follows it (" const"):
// "geo::Ring<int, 4>::push(int const&)" -> "geo::Ring<int, 4>::push". The list starts at the
// first '(' outside template arguments that does not end an operator's name ("operator()").
// A name without one comes back unchanged.
QString withoutParameters(const QString &name);

}
