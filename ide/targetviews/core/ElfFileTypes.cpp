/*
 * Builds the file types and filter texts for ELF files from two extension lists. Both lists are
 * normalised first, and the same cleaned entries then feed the type registration and the filters,
 * so these agree.
 */
#include "ide/targetviews/core/ElfFileTypes.h"

namespace ElfFileTypes {

namespace {

// Blanks go before dots, since a leading blank would hide the dot: " .elf " becomes "elf", and "."
// vanishes. Order, letter case and duplicates are kept.
QStringList cleaned(const QStringList &extensions)
{
    QStringList out;
    for (QString e : extensions) {
        e = e.trimmed();
        while (e.startsWith(QLatin1Char('.')))
            e.remove(0, 1);
        if (!e.isEmpty())
            out << e;
    }
    return out;
}

// "elf" and "axf" give "*.elf;*.axf"; an empty list gives an empty string.
QString patterns(const QStringList &extensions)
{
    QStringList p;
    for (const QString &e : extensions)
        p << QStringLiteral("*.") + e;
    return p.join(QLatin1Char(';'));
}

} // namespace

Registration registerTypes(FileTypes &types, const QStringList &objectExtensions,
                           const QStringList &executableExtensions, FileTypeHandler *handler)
{
    Registration r;
    const QStringList objects = cleaned(objectExtensions), executables = cleaned(executableExtensions);
    // Every extension gets a type object of its own. One named in both lists is added twice, the
    // executable type second.
    for (const QString &e : objects)
        types.add(e, new ElfObjectFileType(QStringLiteral("ELF Object File"), false, FileType::Disassemble,
                                           FileType::Disassemble, true, handler));
    r.filterGroups << QStringLiteral("Object Files|") + objects.join(QLatin1Char(';'));
    r.dialogFilters.append({QStringLiteral("Elf Object Files"), patterns(objects)});
    // The library extension is fixed and gets filters only; no type is registered for it here.
    r.filterGroups << QStringLiteral("Elf Library Files|a");
    r.dialogFilters.append({QStringLiteral("Library Files"), QStringLiteral("*.a")});
    for (const QString &e : executables) {
        auto *type = new ElfExecutableFileType(QStringLiteral("ELF Object File"), false, FileType::Disassemble,
                                               FileType::Disassemble, true, handler);
        type->setDescription(QStringLiteral("ELF Executable File"));
        type->addOperation(FileType::Run);
        types.add(e, type);
    }
    r.filterGroups << QStringLiteral("Executable Files|") + executables.join(QLatin1Char(';'));
    // Kept separately as well as in the dialog filters, so a caller can get at it without
    // searching by title.
    r.executableFilter = patterns(executables);
    r.dialogFilters.append({QStringLiteral("Elf Executable Files"), r.executableFilter});
    return r;
}

} // namespace ElfFileTypes
