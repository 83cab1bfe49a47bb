/*
 * Turns linker symbols into readable Qt strings, and cuts the parameter list off a demangled
 * function name in one scan that tracks template brackets.
 */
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
    // The QString already holds its own copy, so the block can go; free does nothing when
    // allocated is null.
    std::free(allocated);
    return text;
}

QString withoutParameters(const QString &name)
{
    static const QString operatorCharacters = QStringLiteral("+-*/%^&|~!=<>,[]");
    int depth = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (name.mid(i, 8) == QLatin1String("operator")
            && (i == 0 || !(name.at(i - 1).isLetterOrNumber() || name.at(i - 1) == QLatin1Char('_')))) {
            // The operator's own characters ("operator<", "operator()") are no brackets.
            i += 8;
            if (name.mid(i, 2) == QLatin1String("()"))
                i += 2;
            while (i < name.size() && operatorCharacters.contains(name.at(i)))
                ++i;
            // Steps back for the loop's own ++i: "operator()(int)" resumes at index 10, the second
            // '(', and yields "operator()".
            --i;
            continue;
        }
        if (c == QLatin1Char('<'))
            ++depth;
        else if (c == QLatin1Char('>'))
            --depth;
        else if (c == QLatin1Char('(') && depth == 0 && i > 0)
            return name.left(i);
    }
    return name;
}

}
