#include "debugger/gcclib.h"

#include <cstdlib>
#include <cstring>

extern "C" char *cplus_demangle(const char *mangled, int options);

namespace gcclib {

namespace {
// libiberty's option bits: parameter lists (1), type encodings (0x10) and the style: 0x800 the
// ARM scheme, 0x4000 GNU version 3.
constexpr int armStyle = 0x811;
constexpr int gnuV3Style = 0x4011;
}

QString demangle(const char *name, bool ads)
{
    if (!name)
        return QString();
    if (std::strncmp(name, "__Z", 3) == 0)
        ++name;
    if (!ads && std::strncmp(name, "_Z", 2) != 0)
        return QString::fromLatin1(name);
    char *result = cplus_demangle(name, ads ? armStyle : gnuV3Style);
    if (!result)
        return QString::fromLatin1(name);
    QString text = QString::fromLatin1(result);
    std::free(result);
    return text;
}

}
