/*
 * Looks for the ELF signature first and only then has the debugger's reader work out the three
 * sizes.
 */
#include "ide/explorer/ObjectFileExplorerHost.h"

#include "debugger/elf/ElfDwarfObjectFileInterface.h"
#include "foundation/HException.h"

#include <QFile>

bool ObjectFileExplorerHost::objectFileSizes(const QString &path, std::uint32_t &code, std::uint32_t &data,
                                             std::uint32_t &constData)
{
    QFile file(path);
    // The literal is split because E is a hex digit and would otherwise be taken into the \x7f
    // escape.
    if (!file.open(QIODevice::ReadOnly) || file.read(4) != QByteArrayLiteral("\x7f" "ELF"))
        return false;
    file.close();
    try {
        ElfDwarfObjectFileInterface reader(Path(path), true);
        // Assigned one by one, so the outputs are meaningful only when true is returned.
        code = reader.codeSize();
        data = reader.dataSize();
        constData = reader.constSize();
        return true;
    } catch (const HException &) {
        // A damaged output shows no sizes rather than stopping the paint.
        return false;
    }
}
