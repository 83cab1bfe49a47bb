#include "debugger/gcclib.h"

#include "debugger/elf/ElfTables.h"

#include <cstdlib>

namespace gcclib {

QString demangle(const char *name, bool ads)
{
    if (!name)
        return QString();
    char *allocated = nullptr;
    const QString text = QString::fromLatin1(ElfTables::demangledName(name, ads, &allocated));
    std::free(allocated);
    return text;
}

}
